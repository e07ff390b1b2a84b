// The variant program with both QM host links activated, judged from outside: halbreck-variant
// beside the soft PLC laid out as the variant's and the QM host's simulator; the program connects
// both channels at its start, a host alarm stops the machine in auto and its release lets the
// machine be started again; the host's Dunmir table reaches the tester window's sorter; the host's
// bin maps fill the tester window's flexible bins, a location bin that reaches its threshold is
// told to the host; the host's pre-runs run under the master-host options.
#include "platform/db/Pxlib.h"
#include "sim/masterdata/MasterDataSim.h"
#include "sim/qmclient/QmClient.h"
#include "sim/qmhost/QmHost.h"
#include "sim/secsgem/Converter.h"
#include "sim/softplc/ControlClient.h"
#include "tests/app/ProgramProcess.h"
#include "tests/variant/app/VariantRun.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using varianttest::Answer;
using varianttest::LinkKey;
using varianttest::Payloads;

const std::string kKavron = "HKEY_LOCAL_MACHINE\\Software\\Velmarke\\Kavron";

class QmHostRunTest : public ::testing::Test, protected varianttest::ProgramRun {
protected:
    void SetUp() override { home_ = apptest::FreshProgramHome(); }

    std::string Ask(const std::string& line)
    {
        const softplc::ControlClient::Reply r = plc_.Command(line);
        EXPECT_TRUE(r.ok) << line << ": " << r.text;
        return r.text;
    }
    long Status(const std::string& field) { return apptest::StatusField(Ask("STATUS"), field); }

    // The QM host listening and the soft PLC laid out as the variant's, its block list in the home.
    void StartSimulators(qmhostsim::QmHost& host)
    {
        std::string error;
        ASSERT_TRUE(host.Start(&error)) << error;
        ASSERT_TRUE(StartSimulator());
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
        if (!modal_.empty()) env["KAVRON_TEST_MODAL"] = modal_;
        auto program = std::make_unique<apptest::ProgramProcess>(
            KAVRON_VARIANT_EXE, std::vector<std::string>{}, home_, env, "run.log");
        if (op && !op->ConnectWithin(socket, 120s)) return nullptr;
        return program;
    }

    // The simulators, the QM link's settings with `settings`, then the program (its operator on
    // `op` when given) once it has connected to the host's lot channel; null when it did not.
    std::unique_ptr<apptest::ProgramProcess> StartWithLotChannel(qmhostsim::QmHost& host,
                                                                 const std::string& settings,
                                                                 softplc::ControlClient* op)
    {
        StartSimulators(host);
        if (::testing::Test::HasFatalFailure() ||
            !varianttest::ImportSettings(home_, LinkKey("QM", host.LotPort()) + settings))
            return nullptr;
        auto program = StartProgram(op);
        if (!program || !LotChannelUp(host)) return nullptr;
        return program;
    }

    static size_t Count(qmhostsim::QmHost& host, const std::string& payload)
    {
        const std::vector<std::string> p = Payloads(host);
        return size_t(std::count(p.begin(), p.end(), payload));
    }
    // A pre-run of chip type "CHIP-A" begun and ended by the host, the master-host option
    // "PreRunEndHandlerClear" as given.
    void PreRun(bool handlerClear);
    std::string PreRunBits()
    {
        return Ask("GET DB52.DBX150.0") + Ask("GET DB52.DBX151.3") + Ask("GET DB52.DBX151.4");
    }

    // The stepper reference of `button` ("form control") with the Dunmir format as given:
    // `request` the only frame to the host, then the confirmation captioned `caption` and the
    // soft PLC's request bit.
    void StepperReferenceSummary(const std::string& button, const std::string& caption, bool dunmir,
                                 const std::string& request);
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
    softplc::ControlClient op;
    auto program = StartWithLotChannel(host, "", &op);
    ASSERT_TRUE(program) << "no operator socket, or the program does not connect to the QM host";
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
        ASSERT_TRUE(Signal("TURRET", "DB52.DBX155.3"))
            << "table index " << Ask("GET DB53.DBX1.7") << Ask("GET DB52.DBX151.6") << ", "
            << host.RecordCount() << " records, home " << home_;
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
    auto program = StartWithLotChannel(host, "", nullptr);
    ASSERT_TRUE(program) << "the program does not connect to the QM host";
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
    auto program = StartWithLotChannel(
        host,
        "[" + kKavron + "\\QuelmMaster]\r\n\"Activated\"=dword:00000001\r\n\r\n[" + kKavron +
            "\\Orvonet\\Settings]\r\n\"LotID\"=\"LOTQM7\"\r\n\r\n",
        nullptr);
    ASSERT_TRUE(program) << "the program does not connect to the QM host";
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
    softplc::ControlClient op;
    auto started = StartWithLotChannel(host, "", &op);
    ASSERT_TRUE(started) << "no operator socket, or the program does not connect to the QM host";
    apptest::ProgramProcess& program = *started;
    Ask("SYNC 2");
    EXPECT_EQ(Ask("GET DB1.DBX2.0"), "0") << "a stop before the window";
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
    // The window holds the machine: the program's exchanges raise the stop and hold the alarm.
    EXPECT_TRUE(kvtest::WaitFor(
        [&] {
            Ask("SYNC 2");
            return Ask("GET DB1.DBX2.0") == "1" && Ask("GET DB1.DBX2.6") == "1";
        },
        30s))
        << "stop " << Ask("GET DB1.DBX2.0") << ", alarm " << Ask("GET DB1.DBX2.6");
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
    softplc::ControlClient op;
    // Manual mode's presses ask the level of the one pressing: an operator logs in first.
    ASSERT_TRUE(varianttest::WriteUsers(home_, {{"OP5", "Bo Tan", 5, "5151"}}));
    modal_ = "frmPassword|txtEditStaffID=OP5|txtEditPassword=5151|btnPasswordOK\n";
    auto started =
        StartWithLotChannel(host,
                            "[" + kKavron + "\\QuelmMaster]\r\n\"ActivateDunmirFormat\"=dword:" +
                                varianttest::Hex(dunmir ? 1 : 0) + "\r\n",
                            &op);
    ASSERT_TRUE(started) << "no operator socket, or the program does not connect to the QM host";
    apptest::ProgramProcess& program = *started;
    // Two of the program's exchanges, so its PLC link knows the machine stopped.
    ASSERT_TRUE(TwoExchanges());
    ASSERT_TRUE(op.Command("MENU frmMainForm mnuLogout").ok);  // nobody logged in: the login
    Ask("LOG CLEAR");
    // The operator brings up the button's window first.
    ASSERT_TRUE(op.Command("SHOW " + button.substr(0, button.find(' '))).ok);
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

// The host's full bin map in the real program: taken whole and answered with its records; a
// second map while one is set, or a map the tester window cannot take, is answered with its error
// and leaves the location map empty, so the next full map is taken. The single-bin maps show
// what the map holds: a location bin the last map set opens its re-assignment window, one the
// refused map had set is free again.
TEST_F(QmHostRunTest, AFullBinMapIsTakenWholeAndARefusedOneLeavesTheLocationMapEmpty)
{
    qmhostsim::QmHost host("127.0.0.1", 0, 0);
    softplc::ControlClient op;
    auto started = StartWithLotChannel(host, "", &op);
    ASSERT_TRUE(started) << "the program does not connect to the QM host";

    EXPECT_EQ(Answer(host, "RMF;PB0012,LB0005;PB0013,LB0006", "RMF;"),
              "RMF;PB0012,LB0005;PB0013,LB0006");
    const struct {
        const char* map;
        const char* answer;
    } refused[] = {
        {"RMF;PB0020,LB0007", "RMF;11"},  // a map is set: refused, and the map is emptied
        {"RMF;PB0020,LB00", "RMF;12"},    // not whole records
        {"RMF;PB0020,LB0200", "RMF;16"},  // beyond the sorter's 128 bins
        {"RMF;PB0020;LB0007", "RMF;15"},  // no ",LB"
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.map);
        EXPECT_EQ(Answer(host, r.map, "RMF;"), r.answer);
    }
    EXPECT_EQ(Answer(host, "RMF;PB0020,LB0007", "RMF;"), "RMF;PB0020,LB0007");

    // Location bin 5 lost program bin 12 with the refusal: mapped at once.
    EXPECT_EQ(Answer(host, "RMS;PB0030,LB0005", "RMS;"), "RMS;PB0030,LB0005,PR0000,QT0000,QT0000");
    // Location bin 7 holds program bin 20: the window asks the operator, the host waits.
    const size_t before = host.LotFrameCount();
    ASSERT_TRUE(host.SendOrder("RMS;PB0031,LB0007"));
    EXPECT_TRUE(kvtest::WaitFor(
        [&] {
            return op.Command("TEXT frmReassignBin edPB").text == "31" &&
                   op.Command("TEXT frmReassignBin edLB").text == "7";
        },
        30s))
        << op.Command("TEXT frmReassignBin edPB").text;
    EXPECT_EQ(host.LotFrameCount(), before);
    started->Signal(SIGTERM);
    ASSERT_EQ(started->Wait(), 0);
}

// A location bin's notice to the host once its count reaches the flexible bins' threshold
// (SmartBin on a machine with drawers A and B, drawer A not all mapped): "LFR", an empty field,
// then the program bin the host mapped there and the location bin; once only, the bin's flag kept
// in the registry.
TEST_F(QmHostRunTest, ALocationBinAtItsThresholdIsToldToTheHostOnce)
{
    qmhostsim::QmHost host("127.0.0.1", 0, 0);
    softplc::ControlClient op;
    auto started = StartWithLotChannel(
        host,
        "[" + kKavron + "]\r\n\"MachineType\"=dword:00000002\r\n\r\n[" + kKavron +
            "\\FlexiBin]\r\n\"SmartBinActivated\"=dword:00000001\r\n"
            "\"BinFullReachThreshold\"=dword:00000003\r\n\r\n",
        &op);
    ASSERT_TRUE(started) << "the program does not connect to the QM host";
    ASSERT_EQ(Answer(host, "RMF;PB0012,LB0005", "RMF;"), "RMF;PB0012,LB0005");
    // The map gave location bin 5 the kind program bin 12 has (none); the host's bin definitions
    // make it a good bin. The single-bin map after them is answered once they are taken.
    ASSERT_TRUE(host.SendOrder("DADUDO;BIN DEFINITIONS\r\nBIN  NAME\r\nG005          G/GOOD\r\n"));
    ASSERT_EQ(Answer(host, "RMS;PB0040,LB0009", "RMS;"), "RMS;PB0040,LB0009,PR0000,QT0000,QT0000");

    const std::string notice = "LFR;;PB0012,LB0005";
    auto shown = [&](const std::string& count) {
        return kvtest::WaitFor(
            [&] {
                Ask("SYNC 2");
                return op.Command("TEXT frmDisplayBinsQty txtMEditSortBin5Qty").text == count;
            },
            30s);
    };
    Ask("BIN 5 2");
    ASSERT_TRUE(shown("2"));
    EXPECT_EQ(Count(host, notice), 0u) << "told below the threshold";
    Ask("BIN 5");
    EXPECT_TRUE(kvtest::WaitFor([&] { return Count(host, notice) == 1; }, 30s))
        << testing::PrintToString(Payloads(host));
    Ask("BIN 5");
    ASSERT_TRUE(shown("4"));
    // Bin 6 has no program bin and no kind: never told.
    Ask("BIN 6 5");
    ASSERT_TRUE(kvtest::WaitFor(
        [&] {
            Ask("SYNC 2");
            return op.Command("TEXT frmDisplayBinsQty txtMEditSortBin6Qty").text == "5";
        },
        30s));
    started->Signal(SIGTERM);
    ASSERT_EQ(started->Wait(), 0);
    std::vector<std::string> notices;
    for (const std::string& p : Payloads(host))
        if (p.rfind("LFR", 0) == 0) notices.push_back(p);
    EXPECT_EQ(notices, std::vector<std::string>{notice});
    const auto flags = varianttest::ExportIntegers(home_, kKavron + "\\FlexiBin");
    const auto flag = flags.find(kKavron + "\\FlexiBin\\SendBinFullReachCommand[5]");
    ASSERT_NE(flag, flags.end());
    EXPECT_EQ(flag->second, 1);
}

// The host's pre-run in the real program: a chip type the product directory does not hold is
// refused ("02", the pre-run bits down); one it holds begins the pre-run ("00", DB52's three
// pre-run bits up). The pre-run end then follows the master-host option: answered at once, or,
// with the handler's clear, by the main sequence's QM reference once the machine stands, which
// goes on to the stepper reference (its host summary asked first). The bits go down either way.
void QmHostRunTest::PreRun(bool handlerClear)
{
    {
        qmhostsim::QmHost host("127.0.0.1", 0, 0);
        ASSERT_EQ(masterdatasim::WriteTable(
                      home_ / "DB" / "Chip_Type.DB",
                      {{"ChipType", pxfAlpha, 30},
                       {"ControlFile", pxfAlpha, 60},
                       {"ZU300No1TestFile", pxfAlpha, 60},
                       {"ZU300No1CalFile", pxfAlpha, 60},
                       {"ZU300No2TestFile", pxfAlpha, 60},
                       {"ZU300No2CalFile", pxfAlpha, 60}},
                      1,
                      {{std::string("CHIP-A"), std::string("#C1#FT#AR"), std::string("A1.PRG"),
                        std::string("A1.CAL"), std::string("A2.PRG"), std::string("A2.CAL")}}),
                  "");
        auto program = StartWithLotChannel(
            host,
            "[" + kKavron +
                "\\QuelmMaster]\r\n\"Activated\"=dword:00000001\r\n"
                "\"PreRunEndHandlerClear\"=dword:0000000" +
                (handlerClear ? "1" : "0") + "\r\n\r\n[" + kKavron +
                "\\Orvonet\\Settings]\r\n\"AllowMachineToRun\"=dword:00000000\r\n\r\n",
            nullptr);
        ASSERT_TRUE(program) << "the program does not connect to the QM host";

        EXPECT_EQ(Answer(host, "LPB;NO-SUCH-CHIP", "LPB;"), "LPB;02");
        EXPECT_EQ(PreRunBits(), "000");
        EXPECT_EQ(Answer(host, "LPB;CHIP-A", "LPB;"), "LPB;00");
        EXPECT_TRUE(kvtest::WaitFor([&] { return PreRunBits() == "111"; }, 30s)) << PreRunBits();

        ASSERT_TRUE(host.SendOrder("LPE"));
        EXPECT_TRUE(kvtest::WaitFor([&] { return Count(host, "LPE;00") == 1; }, 30s));
        EXPECT_TRUE(kvtest::WaitFor([&] { return PreRunBits() == "000"; }, 30s)) << PreRunBits();
        if (handlerClear) {
            // The stepper reference asks the host for its summary before its confirmation.
            EXPECT_TRUE(kvtest::WaitFor([&] { return Count(host, "DADUDO?") == 1; }, 30s));
            const std::vector<std::string> p = Payloads(host);
            EXPECT_LT(std::find(p.begin(), p.end(), "LPE;00"),
                      std::find(p.begin(), p.end(), "DADUDO?"));
        }
        program->Signal(SIGTERM);
        ASSERT_EQ(program->Wait(), 0);
        if (!handlerClear) EXPECT_EQ(Count(host, "DADUDO?"), 0u);
        // The chip type's control codes reached the tester window: the flexible bins and their
        // serial test results on ("#FT", "#AR").
        const auto values = varianttest::ExportIntegers(home_, kKavron);
        auto value = [&values](const std::string& name) {
            const auto it = values.find(kKavron + "\\" + name);
            return it == values.end() ? -1L : it->second;
        };
        EXPECT_EQ(value("FlexiBin\\Activated"), 1);
        EXPECT_EQ(value("FlexiBin\\RS232TestResultActivated"), 1);
    }
}

TEST_F(QmHostRunTest, APreRunEndWithoutTheHandlersClearIsAnsweredAtOnce) { PreRun(false); }

TEST_F(QmHostRunTest, APreRunEndWithTheHandlersClearRunsTheQmReference) { PreRun(true); }

// A TCP port of this machine no one listens on now.
int UnusedPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    const bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
                    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n) == 0;
    ::close(fd);
    return ok ? ntohs(a.sin_port) : 0;
}

// The QM-host datalog server of the tester window in the real program: it listens on the port
// its settings keep, the QM host connects, and each table index's datalog job goes the server's
// way (the combined-datalog link is off): with no tester result to send it asks no reply and
// releases the soft PLC at once, index after index.
TEST_F(QmHostRunTest, TheDatalogServerListensOnItsPortAndEachTableIndexTakesItsWay)
{
    const int port = UnusedPort();
    ASSERT_NE(port, 0);
    ASSERT_TRUE(StartSimulator());
    // The index jobs run once the testers' end of test comes over the I/O.
    std::string testers;
    for (int n = 1; n <= 6; ++n)
        testers += "[" + kKavron + "\\TCPClient\\" + std::to_string(n) +
                   "]\r\n\"IOEOT\"=dword:00000001\r\n\r\n";
    ASSERT_TRUE(varianttest::ImportSettings(
        home_, testers + "[" + kKavron +
                   "\\PLC\\ReadDB53]\r\n\"Activated\"=dword:00000001\r\n\r\n[" + kKavron +
                   "\\TCPServer]\r\n\"ConnectServer\"=dword:00000001\r\n" +
                   "\"ServerPort\"=dword:" + varianttest::Hex(port) +
                   "\r\n\"DATALogType\"=dword:00000003\r\n\r\n"));
    auto program = StartProgram();
    qmclient::QmClient host;
    ASSERT_TRUE(kvtest::WaitFor(
        [&] {
            std::string error;
            return host.Connect("127.0.0.1", port, &error);
        },
        60s))
        << "the program does not listen on " << port;
    ASSERT_TRUE(IntoAuto()) << "the machine does not go into auto";
    for (int i = 1; i <= 5; ++i) {
        SCOPED_TRACE("index " + std::to_string(i));
        Ask("SIGNAL INDEX");
        ASSERT_TRUE(Signal("TURRET", "DB52.DBX155.3"));
        ASSERT_TRUE(kvtest::WaitFor(
            [&] { return Ask("GET DB53.DBX1.7") == "0" && Ask("GET DB52.DBX152.7") == "0"; }, 30s));
        Ask("SYNC 2");
    }
    EXPECT_EQ(host.Count(), 0u);
    program->Signal(SIGTERM);
    ASSERT_EQ(program->Wait(), 0);
    EXPECT_EQ(apptest::ReadBoxes(home_ / "dialogs.txt"), std::vector<apptest::Box>{});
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

namespace {

// The tester window opened from the menu during a lot closes both QM host links' datalog files
// but keeps their names: each link's next line is logged on in the same file, and the registry
// still names the file at the program's end.
TEST_F(QmHostRunTest, TheTesterWindowClosesTheQmDatalogFilesAndKeepsTheirNames)
{
    qmhostsim::QmHost host("127.0.0.1", 0, 0);
    StartSimulators(host);
    struct Channel {
        const char* link;
        const char* option;
        const char* folder;
        const char* name;
        std::function<bool(const std::string&)> send;  // bytes from the host on the channel
    };
    const Channel channels[] = {
        {"QM", "ActivateQMTcpIpLogOption", "QMTcpDatalog", "QMTcpIpDatalogFileName",
         [&](const std::string& b) { return host.Lot().Send(b); }},
        {"QMCombineDatalog", "ActivateCombineDatalogLogOption", "QMCombineDatalog",
         "CombineDatalogFileName", [&](const std::string& b) { return host.Datalog().Send(b); }},
    };
    std::string settings;
    for (const Channel& c : channels)
        settings +=
            LinkKey(c.link, std::string(c.link) == "QM" ? host.LotPort() : host.DatalogPort()) +
            "[" + kKavron + "\\TCPClient\\" + c.link + "]\r\n\"" + c.option +
            "\"=dword:00000001\r\n\r\n";
    // The lot the datalog files are named after (with no lot number they name none).
    settings +=
        "[HKEY_CURRENT_USER\\Software\\ORVO\\LastUseData]\r\n\"StartLotNo\"=\"LOTQM\"\r\n\r\n";
    ASSERT_TRUE(varianttest::WriteUsers(home_, {{"SUP8", "Ann Lee", 8, "954"}}));
    ASSERT_TRUE(varianttest::ImportSettings(home_, settings));
    modal_ = "frmPassword|txtEditStaffID=SUP8|txtEditPassword=954|btnPasswordOK\n";
    ASSERT_TRUE(ProgramRun::StartProgram()) << "no operator socket";
    ASSERT_TRUE(
        kvtest::WaitFor([&] { return host.Lot().HasClient() && host.Datalog().HasClient(); }, 60s))
        << "the program does not connect to the QM host";
    ASSERT_EQ(Menu("mnuLogout"), "");  // the login

    const auto files = [&](const Channel& c) {
        std::vector<fs::path> out;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(home_ / "Datalog" / c.folder, ec))
            out.push_back(e.path());
        return out;
    };
    const auto size = [](const fs::path& p) {
        std::error_code ec;
        const auto n = fs::file_size(p, ec);
        return ec ? size_t(0) : size_t(n);
    };
    std::vector<fs::path> logs;
    for (const Channel& c : channels) {
        SCOPED_TRACE(c.link);
        ASSERT_TRUE(c.send("\x02NOSUCH;1\x03"));
        ASSERT_TRUE(
            kvtest::WaitFor([&] { return files(c).size() == 1 && size(files(c)[0]) > 0; }, 30s))
            << "no datalog file";
        logs.push_back(files(c)[0]);
    }
    ASSERT_EQ(Menu("mnuTesterOnline"), "");
    for (size_t i = 0; i < logs.size(); ++i) {
        const Channel& c = channels[i];
        SCOPED_TRACE(c.link);
        const size_t before = size(logs[i]);
        ASSERT_TRUE(c.send("\x02NOSUCH;2\x03"));
        EXPECT_TRUE(kvtest::WaitFor([&] { return size(logs[i]) > before; }, 30s))
            << "not logged on";
        EXPECT_EQ(files(c), std::vector<fs::path>{logs[i]});
    }
    ASSERT_EQ(Menu("mnuTesterOnline"), "");

    program_->Signal(SIGTERM);
    ASSERT_EQ(program_->Wait(), 0);
    for (size_t i = 0; i < logs.size(); ++i) {
        const std::string key = kKavron + "\\TCPClient\\" + channels[i].link;
        EXPECT_EQ(varianttest::ExportStrings(home_, key)[key + "\\" + channels[i].name],
                  logs[i].filename().string())
            << channels[i].link;
    }
}

// The lot start's "S.GEM New Lot " button, while the SECS/GEM host has the machine online, opens
// the offline new-lot dialog: the operator's entries go to the QM host as its new-lot request,
// upper-cased; the host's refusal ends the wait with the wait box's Cancel and the dialog's box,
// and the dialog stays open until the operator leaves it.
TEST_F(QmHostRunTest, TheLotStartsSecsGemButtonAsksTheQmHostForTheOperatorsNewLot)
{
    qmhostsim::QmHost host("127.0.0.1", 0, 0);
    secsgemsim::Converter converter("127.0.0.1", 0);
    StartSimulators(host);
    std::string error;
    ASSERT_TRUE(converter.Start(&error)) << error;
    ASSERT_TRUE(varianttest::WriteUsers(home_, {{"SUP8", "Ann Lee", 8, "954"}}));
    ASSERT_TRUE(varianttest::ImportSettings(
        home_, LinkKey("QM", host.LotPort()) + "[" + kKavron +
                   "\\VelmSECSGEM]\r\n\"IPAddressA\"=\"127\"\r\n\"IPAddressB\"=\"0\"\r\n"
                   "\"IPAddressC\"=\"0\"\r\n\"IPAddressD\"=\"1\"\r\n\"IPPort\"=dword:" +
                   varianttest::Hex(converter.Port()) +
                   "\r\n\"Activate\"=dword:00000001\r\n\r\n"
                   // No lot open: a lot still open refuses the operator's new lot before the QM
                   // host is asked.
                   "[" +
                   kKavron +
                   "\\Orvonet\\Settings]\r\n\"AllowMachineToRun\"=dword:00000000\r\n\r\n"));
    modal_ =
        "frmPassword|txtEditStaffID=SUP8|txtEditPassword=954|btnPasswordOK\n"
        "frmStartLot|btnSecsGemNewLot|btnClose\n"
        "frmSecsGEMCreateNewLot|txtPPID=rcp1|txtLotID=l-9.a|txtOperatorID=op9|"
        "txtProductNo=p5|btnOK|btnCancel\n"
        "frmVisionWait|~btnCancel\n";
    host.Script("HLNP", {qmhostsim::Verdict::Nak});
    ASSERT_TRUE(ProgramRun::StartProgram()) << "no operator socket";
    ASSERT_TRUE(
        kvtest::WaitFor([&] { return host.Lot().HasClient() && converter.HasHandler(); }, 60s))
        << "the program does not connect to both hosts";
    // The SECS/GEM host puts the machine online (control state 3).
    ASSERT_TRUE(converter.SendCommand("VID_UPDATE", "EQ01", "7", "20,3"));
    secsgemsim::Frame ack;
    ASSERT_TRUE(
        kvtest::WaitFor([&] { return converter.FindReply("VID_UPDATE_ACK", "7", ack); }, 30s));
    ASSERT_EQ(ack.Value("ECD"), "0") << ack.raw;
    ASSERT_EQ(Menu("mnuLogout"), "");  // the login
    ASSERT_EQ(Menu("mnuStartLot"), "");

    const std::string request =
        "HLNP;PPID,RCP1|LOTID,L-9.A|OPID,OP9|LOTQTY,|DEVICE,|PROFILE,|FAMILY,|SUBFAMILY,|"
        "OPERATION,|EPA,|PRODUCT,P5|FACILITY,|CHIPTYPE,|OPNAME,";
    EXPECT_TRUE(kvtest::WaitFor([&] { return Count(host, request) == 1; }, 30s))
        << (host.LotFrameCount() ? host.LotFrames().back().payload : std::string("no frame"));
    const auto refused = [&] {
        for (const apptest::Box& b : apptest::ReadBoxes(home_ / "dialogs.txt"))
            if (b.text.find("Unable to trigger Start New Lot by QM !!") != std::string::npos)
                return true;
        return false;
    };
    EXPECT_TRUE(kvtest::WaitFor(refused, 30s)) << "no box of the QM host's refusal";
    EXPECT_EQ(host.LotFrameCount(), 1u);  // no lot, so no "LNP;"
    program_->Signal(SIGTERM);
    ASSERT_EQ(program_->Wait(), 0);
}

}  // namespace
