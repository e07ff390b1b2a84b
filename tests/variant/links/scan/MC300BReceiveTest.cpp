// The variant's serial tester link receiving from the tester simulator on a pty: no Aemulus
// paths and no low-yield trigger, so a type-4 link answers "#", "C" and "I" as every other link
// does, and "S" and "Y" are unknown codes.
#include "links/tester/MC300B.h"
#include "platform/serial/ComDevice.h"
#include "sim/tester/TesterSim.h"
#include "tests/support/EventLoop.h"
#include "tests/support/PtyPair.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr unsigned kPort = 4;
const std::string E = "\x1b";
// Built by count, since a string made from the literal "\0" would end at the NUL and be empty.
const std::string Z(1, '\0');

class VariantTesterReceive : public ::testing::Test {
protected:
    // Every handler writes its event as text into one vector, so a test compares both content and
    // order. The port opens last, when the simulator and all handlers are in place.
    void SetUp() override
    {
        serial::SetComDeviceResolver(
            [this](unsigned n) { return n == kPort ? pty.DevicePath() : std::string(); });
        sim = std::make_unique<testersim::TesterSim>(pty.FarFd());
        // The handlers copy this lambda, because the local one is gone when SetUp returns while
        // they stay bound to the tester.
        auto add = [this](std::string s) { events.push_back(std::move(s)); };
        tester.OnZU300BResponse = [add](vcl::TObject*, EnumMCResponse c) {
            add("Response(" + std::to_string(c) + ")");
        };
        // std::to_string turns the bool into 1 or 0, which gives the sentinel its form
        // "Bin(1,9999)".
        tester.OnBinResult = [add](vcl::TObject*, bool r, int n) {
            add("Bin(" + std::to_string(r) + "," + std::to_string(n) + ")");
        };
        tester.OnRS232BinResult = [add](vcl::TObject*, int bin, int sum, int size, bool valid) {
            add("RS232(" + std::to_string(bin) + "," + std::to_string(sum) + "," +
                std::to_string(size) + "," + std::to_string(valid) + ")");
        };
        tester.OnUnknownEscData = [add](vcl::TObject*, const AnsiString& s) {
            add("Unknown(" + testersim::TesterSim::Printable(s) + ")");
        };
        // Bound although no row expects it: if the link did raise it, the extra entry would make a
        // comparison fail. The Aemulus handler below serves the same end.
        tester.OnTestLowYieldLimitTrigger = [add](vcl::TObject*, const AnsiString&) {
            add("LowYield");
        };
        tester.OnConsecutiveTestFailTrigger = [add](vcl::TObject*, const AnsiString&) {
            add("ConsecutiveFail");
        };
        tester.OnAemulusResponse = [add](vcl::TObject*, EnumMCResponse, const AnsiString&) {
            add("Aemulus");
        };
        ASSERT_TRUE(tester.OpenConnection(kPort, "9600,n,8,1", CommDeviceRS232::fcKeep));
    }
    // The tester lets go of the line before the simulator behind it is destroyed. The resolver
    // captures this fixture and so must not outlive it.
    void TearDown() override
    {
        tester.CloseConnection();
        sim.reset();
        serial::SetComDeviceResolver({});
    }
    // The frame's events, judged once a sentinel frame behind it has arrived.
    std::vector<std::string> Receive(const std::string& bytes)
    {
        events.clear();
        // The sentinel comes back as "Bin(1,9999)" and is removed before the return. A frame that
        // raises nothing therefore gives an empty list without waiting for a time-out, but a
        // tested frame must not produce that same event.
        const std::string sentinel = E + "HG9999" + Z;
        EXPECT_TRUE(sim->Send(bytes + sentinel));
        EXPECT_TRUE(
            kvtest::SpinUntil([&] { return !events.empty() && events.back() == "Bin(1,9999)"; }));
        if (!events.empty()) events.pop_back();
        return events;
    }

    // Declared ahead of the simulator, which works on its far descriptor, so it is also destroyed
    // after it.
    kvtest::PtyPair pty;
    std::unique_ptr<testersim::TesterSim> sim;
    TMC300B tester{nullptr};
    std::vector<std::string> events;
};

TEST_F(VariantTesterReceive, ATypeFourLinkAnswersAsEveryOther)
{
    struct Row {
        std::string bytes;
        std::vector<std::string> events;
    };
    // In the "C12" row the byte behind the NUL belongs to the frame: 0x83 comes back as 131, so it
    // is read as unsigned. The unknown codes are reported with their ESC and text but without the
    // closing NUL.
    const Row rows[] = {
        {E + "I07" + Z, {"Response(7)"}},
        {E + "I01;3" + Z, {"Response(1)"}},  // the two characters after the code
        {E + "C12" + Z + "\x83", {"RS232(12,131,1,1)"}},
        {E + "Y" + Z, {"Unknown(<ESC>Y)"}},
        {E + "SSITE;7" + Z, {"Unknown(<ESC>SSITE;7)"}},
    };
    // Both types run over the same open connection and the same rows, so a difference between them
    // can come from TesterType alone.
    for (int type : {4, 1}) {
        tester.TesterType = static_cast<unsigned char>(type);
        for (const Row& row : rows)
            EXPECT_EQ(Receive(row.bytes), row.events)
                << "type " << type << " " << testersim::TesterSim::Printable(row.bytes);
    }
}

TEST_F(VariantTesterReceive, ATypeFourLinkSendsItsLotBackForTheLotRequest)
{
    tester.TesterType = 4;
    tester.LotID = "LOT9";
    EXPECT_EQ(Receive(E + "#01" + Z), std::vector<std::string>{});
    // The answer is eight bytes long: ESC, "L", the four of "LOT9", CR and LF. Waiting for fewer
    // could compare half an answer.
    ASSERT_TRUE(kvtest::SpinUntil([&] { return sim->ReceivedSize() >= 8; }));
    EXPECT_EQ(sim->Received(), E + "LLOT9\r\n");
}

}  // namespace
