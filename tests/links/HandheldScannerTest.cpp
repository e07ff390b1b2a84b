/*
 * Feeds barcode scans to the classifier and the framer directly, then to a complete scanner link
 * whose serial port is one side of a pty, with a simulator writing on the other. The fixture turns
 * four of the link's events into "kind:text" strings, so a test can compare what arrived and in
 * which order. ScanAll closes its batch with a marker scan and spins until the marker's event is
 * there; by then the scans before it have been handled.
 */
#include "links/scan/CommHandheldScanner.h"
#include "platform/serial/ComDevice.h"
#include "sim/handheld/HandheldSim.h"
#include "tests/support/EventLoop.h"
#include "tests/support/PtyPair.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr unsigned kPort = 21;

TEST(HandheldScan, EachPrefixHandsItsRestToItsEvent)
{
    using K = HandheldScanKind;
    struct Case {
        const char* scan;
        K kind;
        const char* text;
    };
    // The longest matching prefix decides: "Bin RA005" is a BinRA with "005", while "Bin R005"
    // matches no longer prefix and stays a Bin with "R005". Case counts: "BIN A001" passes and
    // "bin A001" does not.
    const Case cases[] = {
        {"Bin A012", K::Bin, "012"},
        {"BinA012", K::Bin, "012"},
        {"Bin 012", K::Bin, "012"},
        {"BIN A001", K::Bin, "001"},
        {"bin A001", K::Invalid, "bin A001"},
        {"Bin R005", K::Bin, "R005"},
        {"Bin RA005", K::BinRA, "005"},
        {"Bin RB1", K::BinRB, "1"},
        {"Bin RC1", K::BinRC, "1"},
        {"Bin RD1", K::BinRD, "1"},
        {"Bin B5", K::BinB, "5"},
        {"Bin C5", K::BinC, "5"},
        {"Bin D5", K::BinD, "5"},
        {"Bin V3", K::BinV, "3"},
        {"Bin", K::Bin, ""},
        {"Bin A", K::Bin, ""},
        {"Bin R", K::Bin, "R"},
        {"Can H07", K::BinH, "07"},
        {"Can X", K::Dropped, ""},
        {"Can", K::Dropped, ""},
        {"PBAG12", K::Plastic, "12"},
        {"TR064A1", K::Trolley64, "A1"},
        {"MBinA12-3", K::BinM, "12-3"},
        {"SBin A12", K::BinS, "12"},
        {"SBinA12", K::Invalid, "SBinA12"},
        {"", K::Invalid, ""},
        {"Ca", K::Invalid, "Ca"},
    };
    for (const auto& c : cases) {
        const HandheldScan s = ClassifyHandheldScan(c.scan);
        EXPECT_EQ(s.kind, c.kind) << c.scan;
        EXPECT_EQ(s.text, c.text) << c.scan;
    }
}

TEST(ScanLineFramer, AnEndlessScanIsDroppedUpToItsEnd)
{
    CScanLineFramer framer;
    EXPECT_FALSE(framer.Take(std::string(CScanLineFramer::kCap + 1, 'x'), false));
    EXPECT_TRUE(framer.Buffer().empty()) << "an endless scan is not kept";
    // The framer has to remember the overflow: its buffer is already empty, and the tail would
    // otherwise pass as a scan of its own.
    EXPECT_FALSE(framer.Take("its tail", true)) << "dropped up to its end";
    EXPECT_EQ(framer.Take("Bin A1", true), "Bin A1") << "the next scan is whole";
    // The literal is split because \x01 followed directly by B would be read as one longer hex
    // escape.
    EXPECT_EQ(CScanLineFramer::Trim("\n \x01"
                                    "Bin A1 \t"),
              "Bin A1");
}

class HandheldLine : public ::testing::Test {
protected:
    HandheldLine() : sim_(pty_.FarFd()), scanner_(nullptr)
    {
        const std::string device = pty_.DevicePath();
        serial::SetComDeviceResolver(
            [device](unsigned n) { return n == kPort ? device : std::string(); });
        const auto record = [this](const char* kind) {
            return [this, kind](vcl::TObject* sender, AnsiString text) {
                EXPECT_EQ(sender, &scanner_);
                events_.push_back(std::string(kind) + ":" + text);
            };
        };
        scanner_.OnBinBarcodeRcv = record("Bin");
        scanner_.OnBinRABarcodeRcv = record("RA");
        scanner_.OnBinHBarcodeRcv = record("H");
        scanner_.OnInvalidMsg = record("Invalid");
        // A constructor cannot hold an ASSERT, so a failed open is recorded and the test body
        // still runs.
        EXPECT_TRUE(scanner_.OpenConnection(kPort, "9600,n,8,1", CommDeviceRS232::fcKeep));
    }
    ~HandheldLine() override
    {
        // The handlers write to events_, which is destroyed before scanner_, so the link is closed
        // while both exist.
        scanner_.CloseConnection();
        serial::SetComDeviceResolver({});
    }

    // The scans and a last one that tells they all arrived.
    void ScanAll(const std::string& scans)
    {
        events_.clear();
        ASSERT_EQ(sim_.Execute("SCANS " + scans + "|Bin A999").rfind("OK", 0), 0u);
        ASSERT_TRUE(kvtest::SpinUntil([&] {
            return !events_.empty() && events_.back() == "Bin:999";
        })) << "events so far: "
            << events_.size();
        events_.pop_back();
    }

    // Must stay ahead of sim_, which is built from its far descriptor.
    kvtest::PtyPair pty_;
    handheldsim::Handheld sim_;
    TCommHandheldScanner scanner_;
    std::vector<std::string> events_;
};

TEST_F(HandheldLine, ScansSplitAtEveryChunkSizeFireOnceEach)
{
    // "Can X" raises none of the recorded events. The "|" at the end of the batch makes an empty
    // scan, hence the bare "Invalid:".
    const std::vector<std::string> expected = {"Bin:012", "Bin:R005", "Invalid:bin A001",
                                               "Invalid:"};
    for (const char* ending : {"CR", "CRLF"}) {
        ASSERT_EQ(sim_.Execute(std::string("ENDING ") + ending), "OK");
        for (int split = 0; split <= 12; ++split) {
            ASSERT_EQ(sim_.Execute(split ? "SPLIT " + std::to_string(split) : "SPLIT OFF"), "OK");
            ScanAll("Bin A012|Bin R005|bin A001|Can X|");
            EXPECT_EQ(events_, expected) << ending << " split " << split;
            // With CRLF the LF behind the last CR may still be waiting here; it is trimmed off the
            // front of the next scan.
            EXPECT_TRUE(scanner_.PendingScan().empty() || scanner_.PendingScan() == "\n");
        }
    }
}

TEST_F(HandheldLine, GluedScansAreHandledOneAfterTheOther)
{
    ASSERT_EQ(sim_.Execute("GLUE ON"), "OK");
    ScanAll("Bin RA005|Can H07|Bin A7");
    EXPECT_EQ(events_, (std::vector<std::string>{"RA:005", "H:07", "Bin:7"}));
}

}  // namespace
