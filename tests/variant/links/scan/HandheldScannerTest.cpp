// The variant's handheld bin-barcode scanner: no multi-bin, single-bin or V-container scans, so
// "MBinA" and "SBin A" are invalid and "Bin V.." reaches the plain bin event with its "V".
#include "links/scan/CommHandheldScanner.h"
#include "platform/serial/ComDevice.h"
#include "sim/handheld/HandheldSim.h"
#include "tests/support/EventLoop.h"
#include "tests/support/PtyPair.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Only this number resolves to the simulator's pty; the resolver below returns an empty path for
// other ports.
constexpr unsigned kPort = 21;

class VariantHandheldLine : public ::testing::Test {
protected:
    // The resolver has to be in place before OpenConnection, which looks the port up, and the
    // handlers are bound before it so that no early scan is lost.
    VariantHandheldLine() : sim_(pty_.FarFd()), scanner_(nullptr)
    {
        const std::string device = pty_.DevicePath();
        serial::SetComDeviceResolver(
            [device](unsigned n) { return n == kPort ? device : std::string(); });
        // Tags the text with the family that raised it, so one vector keeps the order of events
        // across families: "Bin B5" is stored as "B:5".
        const auto record = [this](const char* kind) {
            return [this, kind](vcl::TObject*, AnsiString text) {
                events_.push_back(std::string(kind) + ":" + text);
            };
        };
        scanner_.OnBinBarcodeRcv = record("Bin");
        scanner_.OnBinBBarcodeRcv = record("B");
        scanner_.OnBinRDBarcodeRcv = record("RD");
        scanner_.OnBinHBarcodeRcv = record("H");
        scanner_.OnBinMBarcodeRcv = record("M");
        scanner_.OnBinSBarcodeRcv = record("S");
        scanner_.OnBinVBarcodeRcv = record("V");
        scanner_.On64TrolleyBarcodeRcv = record("Trolley");
        scanner_.OnInvalidMsg = record("Invalid");
        EXPECT_TRUE(scanner_.OpenConnection(kPort, "9600,n,8,1", CommDeviceRS232::fcKeep));
    }
    // The body runs before the members are destroyed, so the port closes while the pty and the
    // simulator still exist.
    ~VariantHandheldLine() override
    {
        scanner_.CloseConnection();
        serial::SetComDeviceResolver({});
    }

    // The scans and a last one that tells they all arrived.
    void ScanAll(const std::string& scans)
    {
        // Old events go first, or a leftover "Bin:999" would end the wait at once. The closing
        // "Bin A999" arrives as "Bin:999" and is popped again, so a scan list must not contain it
        // itself.
        events_.clear();
        ASSERT_EQ(sim_.Execute("SCANS " + scans + "|Bin A999").rfind("OK", 0), 0u);
        ASSERT_TRUE(kvtest::SpinUntil([&] {
            return !events_.empty() && events_.back() == "Bin:999";
        })) << "events so far: "
            << events_.size();
        events_.pop_back();
    }

    kvtest::PtyPair pty_;
    handheldsim::Handheld sim_;
    TCommHandheldScanner scanner_;
    std::vector<std::string> events_;
};

TEST_F(VariantHandheldLine, ContainerScansAreNoFamiliesOfTheirOwn)
{
    // Nine scans give eight events: "Can X9" raises none, not even an invalid one, which the
    // comparison of the whole vector proves.
    ScanAll("BIN V77|Bin V3|MBinA12-3|SBin A12|Bin B5|Bin RD2|Can H07|Can X9|TR064A1");
    EXPECT_EQ(events_,
              (std::vector<std::string>{"Bin:V77", "Bin:V3", "Invalid:MBinA12-3",
                                        "Invalid:SBin A12", "B:5", "RD:2", "H:07", "Trolley:A1"}));
}

}  // namespace
