// The variant program's combined datalog, judged from outside: halbreck-variant beside the soft
// PLC laid out as the variant's, a TCP tester's simulator as tester link 2 (A2) and the QM host's
// simulator. A tester's result reaches the QM host in the station record of the unit it tested:
// its bin as the record's THBin and its reply's data in the test block named after the tester.
#include "sim/qmhost/QmHost.h"
#include "sim/softplc/ControlClient.h"
#include "sim/tcptester/TcpTester.h"
#include "tests/app/ProgramProcess.h"
#include "tests/variant/app/VariantRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace {

using namespace std::chrono_literals;

const std::string kKavron = "HKEY_LOCAL_MACHINE\\Software\\Velmarke\\Kavron";
const std::string kLoopback =
    "\"IPAddressA\"=\"127\"\r\n\"IPAddressB\"=\"0\"\r\n\"IPAddressC\"=\"0\"\r\n"
    "\"IPAddressD\"=\"1\"\r\n";

using varianttest::Hex;
using varianttest::Key;

class CombineDatalogRunTest : public ::testing::Test, protected varianttest::ProgramRun {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(host_.Start(&error)) << error;
        tcptester::Options o;
        o.port = 0;
        o.device = "QM0002";
        o.bin = 7;
        o.program = "PRG_A2";
        o.vars = {{"IR", "0.02"}};
        tester_ = std::make_unique<tcptester::TcpTester>(o);
        ASSERT_TRUE(tester_->Start(&error)) << error;
        ASSERT_TRUE(StartSimulator());
    }
    bool SoftPlcLogged(const std::string& prefix)
    {
        for (const std::string& line : plc_.Command("LOG").lines)
            if (line.find(prefix) != std::string::npos) return true;
        return false;
    }

    qmhostsim::QmHost host_{"127.0.0.1", 0, 0};
    std::unique_ptr<tcptester::TcpTester> tester_;
};

// Tester A2 tests the unit at table A1's position 3 and answers its end of test with bin 7. The
// unit leaves the table at that position into the turret's transfer-in A (position 6), the
// turret's index takes it to the sorter, and the sorter's record to the host carries tester A2's
// test block (its settings' device name, its reply's data) and the tester's bin as the unit's
// bin: with the default test datalog type, "Test 2 + 3", the second test of side A decides.
TEST_F(CombineDatalogRunTest, ATestersBinAndReplyReachTheSortersStationRecord)
{
    std::string testers;
    for (int n = 1; n <= 6; ++n)
        testers += Key(kKavron + "\\TCPClient\\" + std::to_string(n),
                       std::string("\"IOEOT\"=dword:00000001\r\n") +
                           (n == 2 ? kLoopback + "\"IPPort\"=dword:" + Hex(tester_->Port()) +
                                         "\r\n\"ConnectTester\"=dword:00000001\r\n"
                                         "\"PositionTester\"=dword:00000003\r\n"
                                         "\"DeviceName\"=\"BENCH-A2\"\r\n"
                                   : ""));
    ASSERT_TRUE(LayOut(
        Key(kKavron + "\\TCPClient\\QMCombineDatalog",
            kLoopback + "\"PortNo\"=dword:" + Hex(host_.DatalogPort()) +
                "\r\n\"Activate\"=dword:00000001\r\n") +
        Key(kKavron + "\\PLC\\ReadDB53", "\"Activated\"=dword:00000001\r\n") + testers +
        Key(kKavron + "\\MachineDatalog\\TableDriveA1",
            "\"TransferOutPosition\"=dword:00000003\r\n") +
        Key(kKavron + "\\MachineDatalog\\TurretA1",
            "\"LastPositionInDriveStation\"=dword:0000000a\r\n"
            "\"TransferIn1Position\"=dword:00000006\r\n\"SorterBinPosition\"=dword:00000006\r\n")));
    // The sorter's presence flag (its position + 1, flag 6 of DB110's double word at byte 156).
    ASSERT_TRUE(plc_.Command("SET DB110.DBX156.5 1").ok);
    ASSERT_TRUE(StartProgram()) << "no operator socket";
    ASSERT_TRUE(kvtest::WaitFor([&] { return Traced("show hand-over released"); }, 60s));
    ASSERT_TRUE(kvtest::WaitFor(
        [&] { return host_.Datalog().HasClient() && tester_->Peer().HasClient(); }, 60s))
        << "the program does not connect to the combined-datalog channel and tester A2";
    ASSERT_TRUE(IntoAuto()) << "the machine does not go into auto";

    // Tester A2's end of test over the I/O: the program asks the tester for its data, and the
    // bin goes on to the soft PLC after the result went into the unit's record.
    ASSERT_TRUE(plc_.Command("LOG CLEAR").ok);
    ASSERT_TRUE(Signal("EOT 2", "DB52.DBX152.2"));
    ASSERT_TRUE(kvtest::WaitFor([&] { return SoftPlcLogged("RESULT 2 "); }, 30s))
        << tester_->Results() << " results from the tester; the tester window:\n"
        << [&] {
               std::string out;
               for (const std::string& l : op_.Command("LINES frmTester txtRETester").lines)
                   out += l + "\n";
               return out;
           }();
    // Transfer-in A, then the turret's index.
    ASSERT_TRUE(Signal("TRANSFERIN A", "DB52.DBX155.4"));
    ASSERT_TRUE(Signal("TURRET", "DB52.DBX155.3"));

    std::optional<qmhostsim::Record> found;
    ASSERT_TRUE(kvtest::WaitFor(
        [&] {
            for (const qmhostsim::Record& r : host_.Records())
                if (std::find(r.stations.begin(), r.stations.end(), "BENCH-A2") != r.stations.end())
                    found = r;
            return found.has_value();
        },
        30s))
        << [&] {
               std::string out = std::to_string(host_.RecordCount()) + " records:";
               for (const qmhostsim::Record& r : host_.Records())
                   for (const std::string& id : r.stations) out += " [" + id + "]";
               return out;
           }();
    const qmhostsim::Record& record = *found;
    EXPECT_TRUE(record.parsed) << record.fault;
    EXPECT_EQ(record.thBin, "7");
    EXPECT_EQ(record.values.count("BENCH-A2/IR"), 1u) << record.raw;
    if (record.values.count("BENCH-A2/IR")) EXPECT_EQ(record.values.at("BENCH-A2/IR"), "0.02");
    // The block holds the tester's reply whole from its data element on.
    EXPECT_NE(record.raw.find("<Station ID=\"BENCH-A2\"><Data DataID=\"1\"><Info Bin=\"7\" />"
                              "<ProgramInfo Name=\"PRG_A2\" /><VarList><Var Name=\"IR\" "
                              "Value=\"0.02\" /></VarList></Data></Station>"),
              std::string::npos)
        << record.raw;

    program_->Signal(SIGTERM);
    EXPECT_EQ(program_->Wait(), 0);
}

}  // namespace
