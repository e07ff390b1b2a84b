// The variant program with both QM host links activated, judged from outside: halbreck-variant
// beside the soft PLC laid out as the variant's and the QM host's simulator; the program connects
// both channels at its start, a host alarm stops the machine in auto and its release lets the
// machine be started again; the host's Dunmir table reaches the tester window's sorter.
#include "sim/qmhost/QmHost.h"
#include "sim/softplc/ControlClient.h"
#include "tests/app/ProgramProcess.h"
#include "tests/variant/app/VariantRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string LinkKey(const std::string& name, int port)
{
    char dword[16];
    std::snprintf(dword, sizeof dword, "%08x", unsigned(port));
    return "[HKEY_LOCAL_MACHINE\\Software\\Velmarke\\Kavron\\TCPClient\\" + name +
           "]\r\n\"IPAddressA\"=\"127\"\r\n\"IPAddressB\"=\"0\"\r\n\"IPAddressC\"=\"0\"\r\n"
           "\"IPAddressD\"=\"1\"\r\n\"PortNo\"=dword:" +
           dword + "\r\n\"Activate\"=dword:00000001\r\n\r\n";
}

class QmHostRunTest : public ::testing::Test {
protected:
    void SetUp() override { home_ = apptest::FreshProgramHome(); }

    std::string Ask(const std::string& line)
    {
        const softplc::ControlClient::Reply r = plc_.Command(line);
        EXPECT_TRUE(r.ok) << line << ": " << r.text;
        return r.text;
    }
    long Status(const std::string& field) { return apptest::StatusField(Ask("STATUS"), field); }

    bool IntoAuto()
    {
        return kvtest::WaitFor(
            [&] {
                Ask("SET DB1.DBX2.4 1");
                Ask("SYNC 2");
                return Status("stopped") == 0;
            },
            30s);
    }

    // The QM host listening and the soft PLC laid out as the variant's, its block list in the home.
    void StartSimulators(qmhostsim::QmHost& host)
    {
        std::string error;
        ASSERT_TRUE(host.Start(&error)) << error;
        plcProcess_ =
            std::make_unique<kvtest::SoftPlcProcess>(std::vector<std::string>{"--variant"});
        ASSERT_TRUE(plc_.ConnectWithin(kvtest::SoftPlcControlPath(), 20s));
        ASSERT_TRUE(varianttest::RegisterYieldBlock(home_));
    }
    static bool LotChannelUp(qmhostsim::QmHost& host)
    {
        return kvtest::WaitFor([&] { return host.Lot().HasClient(); }, 60s);
    }
    // The program, its boxes answered and written to the home; with `op`, its scripted operator
    // connected to `op` (null when the socket does not come).
    std::unique_ptr<apptest::ProgramProcess> StartProgram(softplc::ControlClient* op = nullptr)
    {
        const std::string socket = (home_ / "operator.sock").string();
        apptest::Environment env = apptest::ProgramEnvironment(home_);
        env["KAVRON_TEST_DIALOGS"] = (home_ / "dialogs.txt").string();
        if (op) env["KAVRON_TEST_OPERATOR"] = socket;
        auto program = std::make_unique<apptest::ProgramProcess>(
            KAVRON_VARIANT_EXE, std::vector<std::string>{}, home_, env, "run.log");
        if (op && !op->ConnectWithin(socket, 120s)) return nullptr;
        return program;
    }

    // The stepper reference of `button` ("form control") with the Dunmir format as given:
    // `request` the only frame to the host, then the confirmation captioned `caption` and the
    // soft PLC's request bit.
    void StepperReferenceSummary(const std::string& button, const std::string& caption, bool dunmir,
                                 const std::string& request);

    fs::path home_;
    std::unique_ptr<kvtest::SoftPlcProcess> plcProcess_;
    softplc::ControlClient plc_;
};

TEST_F(QmHostRunTest, BothChannelsConnectAtTheStartAndAHostAlarmStopsTheMachineUntilReleased)
{
    qmhostsim::QmHost host("127.0.0.1", 0, 0);
    ASSERT_NO_FATAL_FAILURE(StartSimulators(host));
    ASSERT_TRUE(varianttest::ImportSettings(
        home_, LinkKey("QM", host.LotPort()) + LinkKey("QMCombineDatalog", host.DatalogPort())));
    auto program = StartProgram();
    ASSERT_TRUE(
        kvtest::WaitFor([&] { return host.Lot().HasClient() && host.Datalog().HasClient(); }, 60s))
        << "the program does not connect to the QM host";

    ASSERT_TRUE(IntoAuto()) << "the machine does not go into auto";
    ASSERT_TRUE(host.SendOrder("RAL01"));
    EXPECT_TRUE(kvtest::WaitFor([&] { return Status("stopped") == 1; }, 30s))
        << "the host's alarm does not stop the machine";
    ASSERT_TRUE(host.SendOrder("RAL00"));
    EXPECT_TRUE(IntoAuto()) << "the machine does not start again once the alarm is released";

    program->Signal(SIGTERM);
    ASSERT_EQ(program->Wait(), 0);
    EXPECT_EQ(apptest::ReadBoxes(home_ / "dialogs.txt"), std::vector<apptest::Box>{});
    // The links' settings were kept, the port the host listens on among them.
    const auto values = varianttest::ExportIntegers(
        home_, "HKEY_LOCAL_MACHINE\\Software\\Velmarke\\Kavron\\TCPClient");
    const auto port =
        values.find("HKEY_LOCAL_MACHINE\\Software\\Velmarke\\Kavron\\TCPClient\\QM\\PortNo");
    ASSERT_NE(port, values.end());
    EXPECT_EQ(port->second, host.LotPort());
}

// The host's alarm shows the QM alert window, "Quelm Master Alert" with its two panels; a second
// alarm leaves it shown, the alarm's end closes it, and a second end leaves it closed.
TEST_F(QmHostRunTest, TheHostsAlarmShowsTheQmAlertWindowUntilTheAlarmEnds)
{
    qmhostsim::QmHost host("127.0.0.1", 0, 0);
    ASSERT_NO_FATAL_FAILURE(StartSimulators(host));
    ASSERT_TRUE(varianttest::ImportSettings(home_, LinkKey("QM", host.LotPort())));
    softplc::ControlClient op;
    auto program = StartProgram(&op);
    ASSERT_TRUE(program) << "no operator socket";
    ASSERT_TRUE(LotChannelUp(host)) << "the program does not connect to the QM host";
    const auto ask = [&op](const std::string& line) {
        const softplc::ControlClient::Reply r = op.Command(line);
        return r.ok ? r.text : "ERR " + r.text;
    };
    ASSERT_EQ(ask("VISIBLE frmQMAlert"), "0");
    EXPECT_EQ(ask("TEXT frmQMAlert Panel1"), "QUELMaster ALERT");
    EXPECT_EQ(ask("TEXT frmQMAlert paMessage"),
              "Please check at QUELMaster Terminal for further instructions!");

    for (int turn = 1; turn <= 2; ++turn) {
        SCOPED_TRACE("RAL01 number " + std::to_string(turn));
        ASSERT_TRUE(host.SendOrder("RAL01"));
        EXPECT_TRUE(kvtest::WaitFor([&] { return ask("VISIBLE frmQMAlert") == "1"; }, 30s))
            << "the host's alarm does not show the alert window";
    }
    for (int turn = 1; turn <= 2; ++turn) {
        SCOPED_TRACE("RAL00 number " + std::to_string(turn));
        ASSERT_TRUE(host.SendOrder("RAL00"));
        EXPECT_TRUE(kvtest::WaitFor([&] { return ask("VISIBLE frmQMAlert") == "0"; }, 30s))
            << "the alarm's end does not close the alert window";
    }
    program->Signal(SIGTERM);
    ASSERT_EQ(program->Wait(), 0);
    EXPECT_EQ(apptest::ReadBoxes(home_ / "dialogs.txt"), std::vector<apptest::Box>{});
}

// Table and turret indexes of the running machine with the combined datalog on: each reject and
// sort station whose presence flag the soft PLC has set sends the unit's record, the host reads
// every one and acknowledges it, and both datalog jobs release the soft PLC (a job that misses an
// acknowledgement leaves its bit set).
TEST_F(QmHostRunTest, EachIndexSendsTheStationRecordsAndEveryOneIsAcknowledged)
{
    qmhostsim::QmHost host("127.0.0.1", 0, 0);
    ASSERT_NO_FATAL_FAILURE(StartSimulators(host));
    auto positions = [](const std::string& drive, const std::string& body) {
        return "[HKEY_LOCAL_MACHINE\\Software\\Velmarke\\Kavron\\MachineDatalog\\" + drive +
               "]\r\n" + body + "\r\n";
    };
    // The index jobs run in auto once the testers' end of test comes over the I/O, with the
    // DB53 reader switched on as on the machine.
    std::string testers =
        "[HKEY_LOCAL_MACHINE\\Software\\Velmarke\\Kavron\\PLC\\ReadDB53]\r\n"
        "\"Activated\"=dword:00000001\r\n\r\n";
    for (int n = 1; n <= 6; ++n)
        testers += "[HKEY_LOCAL_MACHINE\\Software\\Velmarke\\Kavron\\TCPClient\\" +
                   std::to_string(n) + "]\r\n\"IOEOT\"=dword:00000001\r\n\r\n";
    ASSERT_TRUE(varianttest::ImportSettings(
        home_, LinkKey("QMCombineDatalog", host.DatalogPort()) + testers +
                   positions("TableDriveA1",
                             "\"TopVisionRejectBinPosition\"=dword:00000002\r\n"
                             "\"TopVisionRejectBin2Position\"=dword:00000004\r\n") +
                   positions("TurretA1",
                             "\"SorterBinPosition\"=dword:00000006\r\n"
                             "\"5SVisionRejectPosition\"=dword:00000008\r\n")));
    // Presence flags: position n is flag n - 1 of DB100/DB110's double word at byte 128 + 4n.
    for (const char* flag :
         {"DB100.DBX140.1", "DB100.DBX148.3", "DB110.DBX156.5", "DB110.DBX164.7"})
        Ask(std::string("SET ") + flag + " 1");
    auto program = StartProgram();
    ASSERT_TRUE(kvtest::WaitFor([&] { return host.Datalog().HasClient(); }, 60s))
        << "the program does not connect to the combined-datalog channel";
    ASSERT_TRUE(IntoAuto()) << "the machine does not go into auto";

    constexpr int kIndexes = 100;
    for (int i = 1; i <= kIndexes; ++i) {
        SCOPED_TRACE("index " + std::to_string(i));
        Ask("SIGNAL INDEX");
        Ask("SET DB53.DBX5.1 1");
        ASSERT_TRUE(kvtest::WaitFor([&] { return Ask("GET DB52.DBX155.3") == "1"; }, 30s))
            << "table index " << Ask("GET DB53.DBX1.7") << Ask("GET DB52.DBX151.6") << ", "
            << host.RecordCount() << " records, home " << home_;
        Ask("SET DB53.DBX5.1 0");
        // Machine type 0: table drive A1's two reject stations, then the turret's two.
        ASSERT_TRUE(kvtest::WaitFor(
            [&] {
                return host.RecordCount() >= size_t(4 * i) && Ask("GET DB53.DBX1.7") == "0" &&
                       Ask("GET DB52.DBX152.7") == "0" && Ask("GET DB52.DBX155.6") == "0";
            },
            30s))
            << host.RecordCount() << " records";
        // A datalog job ends in the pass after it releases the soft PLC, and an index that comes
        // while it still stands is not armed again: the machine's next index comes a scan later.
        Ask("SYNC 2");
    }
    const auto records = host.Records();
    EXPECT_EQ(records.size(), size_t(4 * kIndexes));
    EXPECT_EQ(host.Unparsed(), 0u);
    EXPECT_EQ(host.Answered(), records.size());
    for (const auto& r : records) EXPECT_TRUE(r.parsed) << r.fault;

    program->Signal(SIGTERM);
    ASSERT_EQ(program->Wait(), 0);
    EXPECT_EQ(apptest::ReadBoxes(home_ / "dialogs.txt"), std::vector<apptest::Box>{});
}

}  // namespace

namespace {

// The host's Dunmir table reaches the tester window's sorter: a table it can read is taken
// without a word, one without a column is answered with the error and its reason.
TEST_F(QmHostRunTest, TheHostsDunmirTableGoesIntoTheTesterWindowsSorter)
{
    qmhostsim::QmHost host("127.0.0.1", 0, 0);
    ASSERT_NO_FATAL_FAILURE(StartSimulators(host));
    ASSERT_TRUE(varianttest::ImportSettings(home_, LinkKey("QM", host.LotPort())));
    auto program = StartProgram();
    ASSERT_TRUE(kvtest::WaitFor([&] { return host.Lot().HasClient(); }, 60s))
        << "the program does not connect to the QM host";
    auto errors = [&] {
        std::vector<std::string> out;
        for (const qmhostsim::LotFrame& f : host.LotFrames())
            if (f.payload.rfind("E;", 0) == 0) out.push_back(f.payload);
        return out;
    };
    // Orders are answered in turn: when the second refusal is in, the good table's answer (none)
    // would have come before it.
    ASSERT_TRUE(host.SendOrder("DUNMIR;no columns here"));
    ASSERT_TRUE(
        host.SendOrder("DUNMIR;TYPE\tPRODUCT NO\tBRIGHTNESS GROUP\tBINNING\r\n"
                       "A\tP1\tG1\t5\r\n"));
    ASSERT_TRUE(host.SendOrder("DUNMIR;no columns either"));
    ASSERT_TRUE(kvtest::WaitFor([&] { return errors().size() >= 2; }, 30s));
    const std::string refused = "E;1676;Response Code: No column exist in Dunmir !";
    EXPECT_EQ(errors(), (std::vector<std::string>{refused, refused}));
    program->Signal(SIGTERM);
    ASSERT_EQ(program->Wait(), 0);
}

// The host's "LPROTOCOL" in the real program: the lot summary of host-file-link side 1 goes back
// as "PROTOCOL" (its lot id, its total, an empty line; no vision PC connected).
TEST_F(QmHostRunTest, TheHostsProtocolRequestIsAnsweredWithSideOnesLotSummary)
{
    qmhostsim::QmHost host("127.0.0.1", 0, 0);
    ASSERT_NO_FATAL_FAILURE(StartSimulators(host));
    ASSERT_TRUE(varianttest::ImportSettings(
        home_, LinkKey("QM", host.LotPort()) +
                   "[HKEY_LOCAL_MACHINE\\Software\\Velmarke\\Kavron\\QuelmMaster]\r\n"
                   "\"Activated\"=dword:00000001\r\n\r\n"
                   "[HKEY_LOCAL_MACHINE\\Software\\Velmarke\\Kavron\\Orvonet\\Settings]\r\n"
                   "\"LotID\"=\"LOTQM7\"\r\n\r\n"));
    auto program = StartProgram();
    ASSERT_TRUE(kvtest::WaitFor([&] { return host.Lot().HasClient(); }, 60s))
        << "the program does not connect to the QM host";
    ASSERT_TRUE(host.SendOrder("LPROTOCOL"));
    std::string protocol;
    ASSERT_TRUE(kvtest::WaitFor(
        [&] {
            for (const qmhostsim::LotFrame& f : host.LotFrames())
                if (f.payload.rfind("PROTOCOL;", 0) == 0) protocol = f.payload;
            return !protocol.empty();
        },
        30s))
        << "no protocol summary";
    EXPECT_EQ(protocol.rfind("PROTOCOL;Lot id         : LOTQM7\r\nTotal units    : 0\r\n\r\n", 0),
              0u)
        << protocol;
    program->Signal(SIGTERM);
    ASSERT_EQ(program->Wait(), 0);
}

// The host's single-bin map in the real program: a free location bin is mapped at once and
// answered with zero quantities; the same location bin asked for another program bin opens the
// drawer's re-assignment window showing both bins, which holds the machine and leaves the
// answer to the operator's close.
TEST_F(QmHostRunTest, ASingleBinMapToAnOccupiedLocationBinOpensTheReassignmentWindow)
{
    qmhostsim::QmHost host("127.0.0.1", 0, 0);
    ASSERT_NO_FATAL_FAILURE(StartSimulators(host));
    ASSERT_TRUE(varianttest::ImportSettings(home_, LinkKey("QM", host.LotPort())));
    softplc::ControlClient op;
    auto started = StartProgram(&op);
    ASSERT_TRUE(started) << "no operator socket";
    apptest::ProgramProcess& program = *started;
    ASSERT_TRUE(LotChannelUp(host)) << "the program does not connect to the QM host";
    ASSERT_TRUE(host.SendOrder("RMS;PB0012,LB0005"));
    ASSERT_TRUE(kvtest::WaitFor([&] { return host.LotFrameCount() >= 1; }, 30s));
    EXPECT_EQ(host.LotFrames()[0].payload, "RMS;PB0012,LB0005,PR0000,QT0000,QT0000");

    ASSERT_TRUE(host.SendOrder("RMS;PB0013,LB0005"));
    EXPECT_TRUE(kvtest::WaitFor(
        [&] {
            return op.Command("TEXT frmReassignBin edPB").text == "13" &&
                   op.Command("TEXT frmReassignBin edLB").text == "5";
        },
        30s))
        << op.Command("TEXT frmReassignBin edPB").text;
    EXPECT_EQ(host.LotFrameCount(), 1u);  // the answer waits for the operator
    program.Signal(SIGTERM);
    ASSERT_EQ(program.Wait(), 0);
}

// The stepper reference of the manual-mode window asks the host for its summary before its
// confirmation, by the QM master's Dunmir format: "DADUDO?" without it, "DUNMIR?" with it (its
// wait box closed by the host's table). Confirmed, the reference request reaches the soft PLC.
void QmHostRunTest::StepperReferenceSummary(const std::string& button, const std::string& caption,
                                            bool dunmir, const std::string& request)
{
    qmhostsim::QmHost host("127.0.0.1", 0, 0);
    host.DunmirTable = "TYPE\tPRODUCT NO\tBRIGHTNESS GROUP\tBINNING\r\nA\tP1\tG1\t5\r\n";
    ASSERT_NO_FATAL_FAILURE(StartSimulators(host));
    ASSERT_TRUE(varianttest::ImportSettings(
        home_, LinkKey("QM", host.LotPort()) +
                   "[HKEY_LOCAL_MACHINE\\Software\\Velmarke\\Kavron\\QuelmMaster]\r\n"
                   "\"ActivateDunmirFormat\"=dword:0000000" +
                   (dunmir ? "1" : "0") + "\r\n"));
    softplc::ControlClient op;
    auto started = StartProgram(&op);
    ASSERT_TRUE(started) << "no operator socket";
    apptest::ProgramProcess& program = *started;
    ASSERT_TRUE(LotChannelUp(host)) << "the program does not connect to the QM host";
    // Two of the program's exchanges (each writes DB1.DBB2 whole, its bit 2 always set), so its
    // PLC link knows the machine stopped.
    for (int i = 0; i < 2; ++i) {
        Ask("SET DB1.DBX2.2 0");
        ASSERT_TRUE(kvtest::WaitFor([&] { return Ask("GET DB1.DBX2.2") == "1"; }, 30s));
    }
    Ask("LOG CLEAR");
    ASSERT_TRUE(op.Command("POST " + button).ok);
    const auto requested = [&] {
        for (const qmhostsim::LotFrame& f : host.LotFrames())
            if (f.payload == request) return true;
        return false;
    };
    EXPECT_TRUE(kvtest::WaitFor(requested, 30s));
    const auto referenced = [&] {
        Ask("SYNC 2");
        const std::vector<std::string> lines = plc_.Command("LOG").lines;
        return std::find(lines.begin(), lines.end(), "REQUEST DBX2.6") != lines.end();
    };
    EXPECT_TRUE(kvtest::WaitFor(referenced, 30s)) << "no stepper reference request";
    for (const qmhostsim::LotFrame& f : host.LotFrames())
        EXPECT_TRUE(f.payload == request) << "also sent: " << f.payload;
    const std::vector<apptest::Box> boxes = apptest::ReadBoxes(home_ / "dialogs.txt");
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().caption, caption);
    EXPECT_EQ(boxes.back().text, "Are you sure want to do stepper motor reference ?");
    program.Signal(SIGTERM);
    ASSERT_EQ(program.Wait(), 0);
}

TEST_F(QmHostRunTest, TheStepperReferenceAsksForTheDadudoSummaryWithoutTheDunmirFormat)
{
    StepperReferenceSummary("frmManualMode btnReferenceWithoutTurntable",
                            "Manual Mode - Stepper Reference", false, "DADUDO?");
}

TEST_F(QmHostRunTest, TheStepperReferenceAsksForTheDunmirTableWithTheDunmirFormat)
{
    StepperReferenceSummary("frmManualMode btnReferenceWithoutTurntable",
                            "Manual Mode - Stepper Reference", true, "DUNMIR?");
}

// The main window's stepper reference asks the host the same way.
TEST_F(QmHostRunTest, TheMainWindowsStepperReferenceAsksTheHostByTheDunmirFormat)
{
    StepperReferenceSummary("frmMainForm btnStepperRef", "Stepper Motor", true, "DUNMIR?");
}

}  // namespace
