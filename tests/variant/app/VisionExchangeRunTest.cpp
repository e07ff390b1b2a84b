// The variant program's vision results, judged from outside: halbreck-variant beside the soft PLC
// laid out as the variant's, the vision PC's simulator and a TCP tester's simulator as tester link
// 2 (A2). Top vision A's result of a unit reaches the soft PLC at its end-of-vision signal as the
// vision bin map's handler bin, and the unit's ID reaches the tester that the table index brings
// the unit to.
#include "sim/softplc/ControlClient.h"
#include "sim/tcptester/TcpTester.h"
#include "sim/visionpc/VisionPC.h"
#include "tests/app/ProgramProcess.h"
#include "tests/variant/app/VariantRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <memory>
#include <string>

namespace {

using namespace std::chrono_literals;

const std::string kKavron = "HKEY_LOCAL_MACHINE\\Software\\Velmarke\\Kavron";
const std::string kLoopback =
    "\"IPAddressA\"=\"127\"\r\n\"IPAddressB\"=\"0\"\r\n\"IPAddressC\"=\"0\"\r\n"
    "\"IPAddressD\"=\"1\"\r\n";

using varianttest::Hex;
using varianttest::Key;

class VisionExchangeRunTest : public ::testing::Test, protected varianttest::ProgramRun {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(vision_.Start(&error)) << error;
        tcptester::Options o;
        o.port = 0;
        o.device = "QM0002";
        tester_ = std::make_unique<tcptester::TcpTester>(o);
        ASSERT_TRUE(tester_->Start(&error)) << error;
        ASSERT_TRUE(StartSimulator());
    }
    size_t SetStrsHolding(const std::string& text)
    {
        size_t n = 0;
        for (const tcptester::Frame& f : tester_->Frames())
            if (f.command == "SETSTR  " && f.body.find(text) != std::string::npos) ++n;
        return n;
    }

    visionpcsim::VisionPC vision_{"127.0.0.1", 0};
    std::unique_ptr<tcptester::TcpTester> tester_;
};

// Top vision A inspects at position 0 and reports defect 3 for unit "DMC0001": with the vision
// bin map's first-start rows (row n's handler bin n) the end-of-vision signal DB53.DBX5.4 gets 3
// in DB52.DBW136 with DB52.DBX156.0, then 99 once the signal falls. The table index moves the
// unit to position 1, where tester A2 stands: its SETSTR carries the unit's ID.
TEST_F(VisionExchangeRunTest, AVisionResultReachesThePlcAndItsUnitIDTheTester)
{
    std::string testers;
    for (int n = 1; n <= 6; ++n)
        testers += Key(kKavron + "\\TCPClient\\" + std::to_string(n),
                       std::string("\"IOEOT\"=dword:00000001\r\n") +
                           (n == 1 ? "\"ActivateSendUnitIDToTester\"=dword:00000001\r\n" : "") +
                           (n == 2 ? kLoopback + "\"IPPort\"=dword:" + Hex(tester_->Port()) +
                                         "\r\n\"ConnectTester\"=dword:00000001\r\n"
                                         "\"PositionTester\"=dword:00000001\r\n"
                                   : ""));
    ASSERT_TRUE(LayOut(
        Key(kKavron + "\\VisionTCPClient", kLoopback + "\"IPPort\"=dword:" + Hex(vision_.Port()) +
                                               "\r\n\"ConnectVision\"=dword:00000001\r\n"
                                               "\"TopVisionAPosition\"=dword:00000000\r\n") +
        Key(kKavron + "\\PLC\\ReadDB53", "\"Activated\"=dword:00000001\r\n") + testers));
    ASSERT_TRUE(StartProgram()) << "no operator socket";
    ASSERT_TRUE(HandOverReleased());
    ASSERT_TRUE(
        kvtest::WaitFor([&] { return vision_.HasHandler() && tester_->Peer().HasClient(); }, 60s))
        << "the program does not connect to the vision PC and tester A2";

    ASSERT_TRUE(vision_.SendTopResult("TopVisionA", "DMC0001", 3));
    ASSERT_TRUE(Signal("EOV TOPA", "DB52.DBX156.0"));
    EXPECT_EQ(Answered("EOV TOPA RESULT 3"), 1u) << "the code the program answered with";
    EXPECT_EQ(Get("DB52.DBW136"), 99);

    ASSERT_TRUE(Signal("INDEX", "DB52.DBX151.6"));
    EXPECT_TRUE(kvtest::WaitFor([&] { return SetStrsHolding("Value=\"DMC0001\"") == 1; }, 30s))
        << tester_->Frames().size() << " frames at tester A2";

    program_->Signal(SIGTERM);
    EXPECT_EQ(program_->Wait(), 0);
}

}  // namespace
