// The variant main window, judged from outside: halbreck-variant beside the soft PLC laid out as
// the variant's, a TCP tester and the SECS/GEM converter. The start opens its links and releases
// the result hand-over once DB52's start-up bits are written; the run panel refuses a start while
// an activated link is down and tells that link to connect; the link rows show each link's state;
// the machine state lives in the registry and every change of status reaches the SECS/GEM host.
#include "sim/secsgem/Converter.h"
#include "sim/shinko/ControllerBank.h"
#include "sim/softplc/ControlClient.h"
#include "sim/tcptester/TcpTester.h"
#include "tests/app/ProgramProcess.h"
#include "tests/support/PtyPair.h"
#include "tests/variant/app/VariantRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string kKavron = "HKEY_LOCAL_MACHINE\\Software\\Velmarke\\Kavron";
const std::string kTesterA1Down =
    "posted 1676 : Kavron : TesterA1 TCP Disconnected and is reconnecting... Press START button "
    "to run machine again !";

std::string Hex(int n)
{
    char text[16];
    std::snprintf(text, sizeof text, "%08x", unsigned(n));
    return text;
}

// A client link's address rows on 127.0.0.1 and the port.
std::string Address(int port)
{
    return "\"IPAddressA\"=\"127\"\r\n\"IPAddressB\"=\"0\"\r\n\"IPAddressC\"=\"0\"\r\n"
           "\"IPAddressD\"=\"1\"\r\n\"IPPort\"=dword:" +
           Hex(port) + "\r\n";
}

// The program runs in a home of its own, its operator socket there.
class MainWindowRunTest : public ::testing::Test, protected varianttest::ProgramRun {
protected:
    void SetUp() override { ASSERT_TRUE(StartSimulator()); }
    void Start() { ASSERT_TRUE(StartProgram()) << "no operator socket"; }

    size_t TraceIndex(const std::string& line) const
    {
        const std::vector<std::string> t = Trace();
        return size_t(std::find(t.begin(), t.end(), line) - t.begin());
    }
    std::vector<apptest::Box> Boxes() const { return apptest::ReadBoxes(home_ / "dialogs.txt"); }
    long Stopped() { return apptest::StatusField(plc_.Command("STATUS").text, "stopped"); }
    // Auto, as the machine's start does it: a rising AutoRun bit, raised until the machine runs.
    ::testing::AssertionResult IntoAuto() { return ProgramRun::IntoAuto(60s); }
    // The run panel's Stop, until the soft PLC has stopped.
    bool Stop()
    {
        if (!op_.Command("CLICK frmMainForm btnStopRun").ok) return false;
        return kvtest::WaitFor(
            [&] {
                plc_.Command("SYNC 2");
                return Stopped() == 1;
            },
            30s);
    }

    // The system setup window shown from the main window, as its supervisor opens it from there,
    // once its activation has filled it: the activation sends the QA sample quantity in force to
    // DB51, over a word set to no quantity beforehand.
    ::testing::AssertionResult ShowSystemSetup()
    {
        if (!plc_.Command("SET DB51.DBW14 9999").ok) return ::testing::AssertionFailure() << "SET";
        if (!op_.Command("SHOW frmMainForm").ok) return ::testing::AssertionFailure() << "main";
        if (auto shown = ShownBySupervisor("frmSystemSetupForm"); !shown) return shown;
        if (!kvtest::WaitFor([&] { return Get("DB51.DBW14") != 9999; }, 30s))
            return ::testing::AssertionFailure() << "no activation";
        return ::testing::AssertionSuccess();
    }
    // Exit ran on the machine stopped: its line is the newest of the error history (a refused
    // Exit writes its refusal after it), and the stop it raises reached the soft PLC. The stop
    // is a level the soft PLC sees at any scan; the alarm Exit raises with it is a one-exchange
    // pulse, which a soft PLC that scans late on a loaded machine never sees.
    bool ExitRan()
    {
        const auto history = op_.Command("LINES frmErrHistory txtLine");
        const std::string exitLine = "@# : 1676 : KAVRON(Main GUI): Exit button is press !";
        if (!history.ok || history.lines.empty()) return false;
        const std::string& newest = history.lines[0];
        if (newest.size() < exitLine.size() ||
            newest.compare(newest.size() - exitLine.size(), exitLine.size(), exitLine) != 0)
            return false;
        return kvtest::WaitFor([&] { return Get("DB1.DBX2.0") == 1; }, 30s);
    }

    // The program with tester A1 activated while its tester refuses, once the link has given up
    // reconnecting.
    void StartWithTesterA1GivenUp(tcptester::TcpTester& tester)
    {
        std::string error;
        ASSERT_TRUE(tester.Start(&error)) << error;
        ASSERT_TRUE(tester.SetRefusing(true));
        ASSERT_TRUE(varianttest::ImportSettings(
            home_, "[" + kKavron + "\\TCPClient\\1]\r\n" + Address(tester.Port()) +
                       "\"ConnectTester\"=dword:00000001\r\n\"NumberOfRetry\"=dword:00000000\r\n"));
        Start();
        ASSERT_TRUE(kvtest::WaitFor([&] { return RowsShow("Reconnect timeout=red"); }, 60s))
            << LinkRows();
    }

    // The program ends as the machine's shutdown ends it, with status 0 and well inside its
    // waits for the worker thread.
    void Terminate()
    {
        const auto before = std::chrono::steady_clock::now();
        program_->Signal(SIGTERM);
        EXPECT_EQ(program_->Wait(), 0);
        EXPECT_LT(std::chrono::steady_clock::now() - before, 20s);
    }
};

// Tester A1 is down and has given up reconnecting; Auto Run posts its text, asks nothing of the
// PLC link and tells the link to connect. Once its panel is green the next press passes the
// links and reaches the PLC link's own start precondition (no test program verified yet).
TEST_F(MainWindowRunTest, AStartWithADownTesterLinkIsRefusedAndTellsItToConnect)
{
    tcptester::Options o;
    o.port = 0;
    tcptester::TcpTester tester(o);
    ASSERT_NO_FATAL_FAILURE(StartWithTesterA1GivenUp(tester));
    ASSERT_TRUE(tester.SetRefusing(false));
    EXPECT_EQ(tester.Peer().Accepted(), 0) << "the link gave up; nothing connects by itself";

    const auto refused = op_.Command("CLICK frmMainForm btnAutoRun");
    ASSERT_TRUE(refused.ok) << refused.text;
    EXPECT_TRUE(Traced(kTesterA1Down));
    ASSERT_TRUE(kvtest::WaitFor([&] { return tester.Peer().Accepted() == 1; }, 30s))
        << "the refused link is not told to connect";
    ASSERT_TRUE(kvtest::WaitFor([&] { return RowsShow("Tester A1: Connected=green"); }, 30s))
        << LinkRows();
    // The refusal asked nothing of the PLC link: its only box so far is the give-up.
    const std::vector<apptest::Box> before = Boxes();
    ASSERT_EQ(before.size(), 1u);
    EXPECT_EQ(before[0].caption, "Tester A1 Disconnected");

    const auto passed = op_.Command("CLICK frmMainForm btnAutoRun");
    ASSERT_TRUE(passed.ok) << passed.text;
    const std::vector<std::string> t = Trace();
    EXPECT_EQ(std::count(t.begin(), t.end(), kTesterA1Down), 1);
    const std::vector<apptest::Box> after = Boxes();
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[1].caption, "Manual Mode");
    Terminate();
}

// The error history reviews the line the operator picks: with image review on, the release of the
// mouse over the newest line (the run panel's line of the Auto Run press, "@# : 1676 :
// KAVRON(Main GUI): Start button is press !") shows the review window with its number and the
// text after the number; image review off closes it again.
TEST_F(MainWindowRunTest, TheErrorHistoryShowsThePickedErrorInTheReviewWindow)
{
    tcptester::Options o;
    o.port = 0;
    tcptester::TcpTester tester(o);
    ASSERT_NO_FATAL_FAILURE(StartWithTesterA1GivenUp(tester));
    ASSERT_TRUE(op_.Command("CLICK frmMainForm btnAutoRun").ok);
    ASSERT_TRUE(Traced(kTesterA1Down));
    const auto ask = [&](const std::string& line) {
        const softplc::ControlClient::Reply r = op_.Command(line);
        return r.ok ? r.text : "ERR " + r.text;
    };
    ASSERT_EQ(ask("SHOW frmErrHistory"), "");
    // Image review off: a picked line shows nothing.
    ASSERT_EQ(ask("MOUSEUP frmErrHistory txtLine"), "");
    EXPECT_EQ(ask("VISIBLE frmErrorReview"), "0");

    ASSERT_EQ(ask("CLICK frmErrHistory btnShowErrorImage"), "");
    ASSERT_EQ(ask("MOUSEUP frmErrHistory txtLine"), "");
    EXPECT_EQ(ask("VISIBLE frmErrorReview"), "1");
    EXPECT_EQ(ask("TEXT frmErrorReview lblErrorMsg"),
              "1676 : KAVRON(Main GUI): Start button is press !");

    ASSERT_EQ(ask("CLICK frmErrHistory btnHideErrorImage"), "");
    EXPECT_EQ(ask("VISIBLE frmErrorReview"), "0");
    Terminate();
}

// A tester's reply that does not begin with STX is its link's error report: in the error window
// as TCP/IP error 1677, and it stops the machine (DB1.DBX2.0).
TEST_F(MainWindowRunTest, AGarbledTesterReplyIsPostedAndStopsTheMachine)
{
    tcptester::Options o;
    o.port = 0;
    tcptester::TcpTester tester(o);
    std::string error;
    ASSERT_TRUE(tester.Start(&error)) << error;
    ASSERT_TRUE(varianttest::ImportSettings(home_, "[" + kKavron + "\\TCPClient\\1]\r\n" +
                                                       Address(tester.Port()) +
                                                       "\"ConnectTester\"=dword:00000001\r\n"));
    Start();
    ASSERT_TRUE(kvtest::WaitFor([&] { return RowsShow("Tester A1: Connected=green"); }, 60s))
        << LinkRows();
    ASSERT_TRUE(TwoExchanges());
    ASSERT_EQ(Get("DB1.DBX2.0"), 0) << "no stop request before the reply";
    ASSERT_TRUE(tester.SendRaw("x\x03"));
    EXPECT_TRUE(kvtest::WaitFor([&] { return Get("DB1.DBX2.0") == 1; }, 30s));
    const auto lines = op_.Command("LINES frmErrorMsg txtErrorMsg");
    ASSERT_TRUE(lines.ok) << lines.text;
    ASSERT_EQ(lines.lines.size(), 1u);
    EXPECT_NE(lines.lines[0].find("1677 : TcpIp : Tester received raw data dont begin with STX !"),
              std::string::npos)
        << lines.lines[0];
    Terminate();
}

// The start's order: the ports, the worker thread, DB52's start-up bits, then the hand-over's
// release. The SECS/GEM row shows the converter's link; the tester panels of links in use show
// theirs, the others "Disabled".
TEST_F(MainWindowRunTest, StartOpensLinksThenReleasesTheHandOver)
{
    tcptester::Options o;
    o.port = 0;
    tcptester::TcpTester tester(o);
    secsgemsim::Converter converter("127.0.0.1", 0);
    std::string error;
    ASSERT_TRUE(tester.Start(&error)) << error;
    ASSERT_TRUE(converter.Start(&error)) << error;
    ASSERT_TRUE(varianttest::ImportSettings(
        home_, "[" + kKavron + "\\TCPClient\\2]\r\n" + Address(tester.Port()) +
                   "\"ConnectTester\"=dword:00000001\r\n\r\n[" + kKavron + "\\VelmSECSGEM]\r\n" +
                   Address(converter.Port()) + "\"Activate\"=dword:00000001\r\n"));
    Start();
    ASSERT_TRUE(kvtest::WaitFor([&] { return Traced("show hand-over released"); }, 60s));
    const size_t ports = TraceIndex("show ports opened"),
                 worker = TraceIndex("show worker started"),
                 bits = TraceIndex("show db52 start-up bits written"),
                 released = TraceIndex("show hand-over released");
    EXPECT_LT(ports, worker);
    EXPECT_LT(worker, bits);
    EXPECT_LT(bits, released);
    ASSERT_TRUE(kvtest::WaitFor(
        [&] {
            return RowsShow("Disabled=text|Tester A2: Connected=green|Disabled=text") &&
                   RowsShow(" / ") &&
                   LinkRows().find(": Connected=green", LinkRows().find(" / ")) !=
                       std::string::npos;
        },
        60s))
        << LinkRows();
    EXPECT_TRUE(converter.HasHandler());
    EXPECT_TRUE(tester.Peer().HasClient());
    Terminate();
}

// The start sends the soft PLC every switch and word it counts with from the first unit, each
// over what the soft PLC held before: the pre-run bits (no master host: off), the count report's
// bin count (DB52.DBW122, 64 bins), the QA sample quantity (DB51.DBW14, 25), the tape log switch
// (DB52.DBX153.0), the other-reject bins (DB52.DBX155.1, off), and the full TCP/IP testers' bits
// of groups 2 and 7 (off), which the hand-over writes with its first pass.
TEST_F(MainWindowRunTest, TheStartSendsEachOfItsStartUpWordsToTheSoftPlc)
{
    for (const char* set : {"SET DB51.DBW14 9999", "SET DB52.DBW122 7", "SET DB52.DBX150.0 1",
                            "SET DB52.DBX151.3 1", "SET DB52.DBX151.4 1", "SET DB52.DBX153.0 0",
                            "SET DB52.DBX155.1 1", "SET DB52.DBB152 126", "SET DB52.DBB157 126"})
        ASSERT_TRUE(plc_.Command(set).ok) << set;
    ASSERT_TRUE(varianttest::ImportSettings(home_,
                                            "[HKEY_CURRENT_USER\\Software\\Kavron\\Modules]\r\n"
                                            "\"ActivateTapeLogFeature\"=dword:00000001\r\n"));
    Start();
    ASSERT_TRUE(kvtest::WaitFor([&] { return Traced("show hand-over released"); }, 60s));
    EXPECT_EQ(Get("DB51.DBW14"), 25) << "the QA sample quantity";
    EXPECT_EQ(Get("DB52.DBW122"), 64) << "the count report's bin count";
    for (const char* bit : {"DB52.DBX150.0", "DB52.DBX151.3", "DB52.DBX151.4", "DB52.DBX155.1"})
        EXPECT_EQ(Get(bit), 0) << bit;
    EXPECT_EQ(Get("DB52.DBX153.0"), 1) << "the tape log switch";
    EXPECT_TRUE(kvtest::WaitFor(
        [&] { return (Get("DB52.DBB152") & 0x7E) == 0 && (Get("DB52.DBB157") & 0x7E) == 0; }, 30s))
        << "the full TCP/IP testers' bits";
    Terminate();
}

// A fresh machine's first start writes its type 0, the status 3 and no lot. The machine put in
// auto is reported to the SECS/GEM host as event 5 (running after 0) and the status 2 stored;
// stopped again, 0 after 2.
// The host's query of the machine's totals: the yield table's total as read from DB3 (150), the
// assist watch's downtime and count (151, 152) and the flexible bins' threshold (153).
TEST_F(MainWindowRunTest, TheHostsVariableQueryReadsTheYieldTotalAssistWatchAndBinThreshold)
{
    secsgemsim::Converter converter("127.0.0.1", 0);
    std::string error;
    ASSERT_TRUE(converter.Start(&error)) << error;
    ASSERT_TRUE(varianttest::ImportSettings(
        home_, "[" + kKavron + "\\VelmSECSGEM]\r\n" + Address(converter.Port()) +
                   "\"Activate\"=dword:00000001\r\n\r\n[" + kKavron +
                   "\\FlexiBin]\r\n\"BinFullReachThreshold\"=dword:0000004b\r\n"));
    Start();
    ASSERT_TRUE(kvtest::WaitFor([&] { return converter.HasHandler(); }, 60s));
    // After the start, which puts the registry's saved counts into DB3.
    ASSERT_TRUE(TwoExchanges());
    ASSERT_TRUE(plc_.Command("SET DB3.DBD84 777").ok);
    std::string values;
    ASSERT_TRUE(kvtest::WaitFor(
        [&] {
            static int tid = 60;
            const std::string t = std::to_string(++tid);
            secsgemsim::Frame reply;
            if (!converter.SendCommand("VID_QUERY", "EQ01", t, "150,151,152,153") ||
                !kvtest::WaitFor([&] { return converter.FindReply("VID_QUERY_REPLY", t, reply); },
                                 30s))
                return false;
            values = reply.Value("VID_VALUE");
            return values.rfind("777,", 0) == 0;  // once the worker's yield refresh has read DB3
        },
        60s))
        << values;
    EXPECT_EQ(values, "777,0s,0,75");
    Terminate();
}

TEST_F(MainWindowRunTest, EachChangeOfMachineStatusReachesTheHostAndTheRegistry)
{
    secsgemsim::Converter converter("127.0.0.1", 0);
    std::string error;
    ASSERT_TRUE(converter.Start(&error)) << error;
    ASSERT_TRUE(varianttest::ImportSettings(home_, "[" + kKavron + "\\VelmSECSGEM]\r\n" +
                                                       Address(converter.Port()) +
                                                       "\"Activate\"=dword:00000001\r\n"));
    Start();
    ASSERT_TRUE(kvtest::WaitFor([&] { return converter.HasHandler(); }, 60s));
    const auto state = [&] { return varianttest::ExportIntegers(home_, kKavron); };
    ASSERT_TRUE(
        kvtest::WaitFor([&] { return state().count(kKavron + "\\MachineStatus") > 0; }, 30s));
    std::map<std::string, long> first = state();
    EXPECT_EQ(first[kKavron + "\\MachineType"], 0);
    EXPECT_EQ(first[kKavron + "\\MachineStatus"], 3);
    EXPECT_EQ(first[kKavron + "\\LotActive"], 0);

    const auto statusEvent = [&](const std::string& vid) {
        for (const secsgemsim::Frame& f : converter.Frames())
            if (f.Command() == "EVENT_REPORT" && f.Value("EVENT_ID") == "5" &&
                f.Value("VID") == vid)
                return true;
        return false;
    };
    // Auto, as the machine's start does it: a rising AutoRun bit, raised until the machine runs.
    ASSERT_TRUE(kvtest::WaitFor(
        [&] {
            varianttest::RaiseAutoRun(
                [&](const std::string& line) { return plc_.Command(line).text; });
            return statusEvent("43,2;42,0");
        },
        60s))
        << "no running event; frames: " << [&] {
               std::string all;
               for (const secsgemsim::Frame& f : converter.Frames()) all += f.raw + "\n";
               return all;
           }();
    Terminate();
    EXPECT_EQ(state()[kKavron + "\\MachineStatus"], 2);
}

// The worker shows the machine's state on the run panel: RUN with Stop enabled while the soft PLC
// runs, STOP with Stop disabled once it has stopped.
TEST_F(MainWindowRunTest, TheRunPanelFollowsTheMachinesStateThroughTheWorker)
{
    Start();
    const auto status = [&] { return op_.Command("TEXT frmMainForm labelMachineStatus").text; };
    ASSERT_TRUE(IntoAuto()) << "the machine does not go into auto";
    EXPECT_TRUE(kvtest::WaitFor([&] { return status() == "RUN"; }, 30s)) << status();
    ASSERT_TRUE(Stop());
    EXPECT_TRUE(kvtest::WaitFor([&] { return status() == "STOP"; }, 30s)) << status();
    const auto stop = op_.Command("CLICK frmMainForm btnStopRun");
    EXPECT_FALSE(stop.ok);
    EXPECT_EQ(stop.text, "btnStopRun is disabled");
    Terminate();
}

// Logged out, the operator band of the access rights disables the setup items; the items outside
// its lists stay and refuse in the program-message panel, SecsGem Online too though its own Tag is
// 0. A logout after a login at Exit's level leaves Exit enabled: while the machine runs it leaves
// the program up with its box; stopped, Exit raises the alarm but the close refuses the
// logged-out user.
TEST_F(MainWindowRunTest, LoggedOutMenusRefuseAndExitWaitsForAStop)
{
    ASSERT_TRUE(varianttest::WriteUsers(home_, {{"SUP8", "Ann Lee", 8, "954"}}));
    modal_ = "frmPassword|txtEditStaffID=SUP8|txtEditPassword=954|btnPasswordOK\n";
    Start();
    const auto menu = op_.Command("MENU frmMainForm mnuSecsGemOnline");
    ASSERT_TRUE(menu.ok) << menu.text;
    EXPECT_TRUE(
        kvtest::WaitFor([&] { return Traced("message Master password is not valid ! "); }, 30s));
    // The setup windows: none opens (a modal one would hold the reply), none writes its text.
    for (const char* item :
         {"mnuProductDirectory", "mnuBinDef", "mnuReelSetup", "mnuShiftSetup", "mnuLotControl",
          "mnuErrorMsgSetup", "mnuSystemSetup", "mnuSystemPassword", "mnuAliasMapping",
          "mnuCodeTable", "mnuExit", "mnuAlert", "mnuRunMES", "mnuRunIPCOMM", "mnuRunQDrive",
          "mnuFlexiBinSorterMap", "mnuUserPLCSettings", "mnuPLCIOMonitor"}) {
        const auto r = op_.Command(std::string("MENU frmMainForm ") + item);
        EXPECT_FALSE(r.ok) << item;
        EXPECT_EQ(r.text, std::string(item) + " is disabled");
    }
    for (const char* item :
         {"mnuVisionBinMapSecsGemQM", "mnuOtherRejectBinMapQM", "mnuHiwinTapeMotorSetup"}) {
        const auto r = op_.Command(std::string("MENU frmMainForm ") + item);
        EXPECT_TRUE(r.ok) << item << ": " << r.text;
    }
    ASSERT_TRUE(TwoExchanges());
    for (const std::string& line : Trace())
        EXPECT_EQ(line.find("message Opening"), std::string::npos) << line;
    // Logged in, then out: the rights of level 8 stay applied.
    ASSERT_TRUE(op_.Command("MENU frmMainForm mnuLogout").ok);
    ASSERT_TRUE(op_.Command("MENU frmMainForm mnuLogout").ok);
    const auto boxesOnly = [&] {
        std::vector<apptest::Box> out;
        for (const apptest::Box& b : Boxes())
            if (b.kind != "ModalForm") out.push_back(b);
        return out;
    };
    // Enabled by those rights, the alert limits and the Run menu's programs refuse the
    // logged-out user; the flexible bin map in its own words. None opens or starts anything.
    for (const char* item : {"mnuAlert", "mnuRunMES", "mnuRunIPCOMM", "mnuRunQDrive"}) {
        const auto r = op_.Command(std::string("MENU frmMainForm ") + item);
        EXPECT_TRUE(r.ok) << item << ": " << r.text;
    }
    ASSERT_TRUE(op_.Command("MENU frmMainForm mnuFlexiBinSorterMap").ok);
    EXPECT_TRUE(kvtest::WaitFor([&] { return Traced("message Password is not valid ! "); }, 30s));
    ASSERT_TRUE(TwoExchanges());
    for (const std::string& line : Trace()) {
        EXPECT_EQ(line.find("message Opening Alert"), std::string::npos) << line;
        EXPECT_EQ(line.find("message Attempting"), std::string::npos) << line;
    }

    ASSERT_TRUE(IntoAuto()) << "the machine does not go into auto";
    ASSERT_TRUE(TwoExchanges());
    const auto refused = op_.Command("MENU frmMainForm mnuExit");
    ASSERT_TRUE(refused.ok) << refused.text;
    const std::vector<apptest::Box> boxes = boxesOnly();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "MainForm - Exit KAVRON");
    EXPECT_EQ(boxes[0].text, "Machine is not STOP yet, please STOP machine before Exit KAVRON !");
    EXPECT_TRUE(op_.Command("PING").ok) << "the program went";

    // Stopped, Exit raises the stop and the alarm; the close then needs a user of Exit's level,
    // so logged out the program stays.
    ASSERT_TRUE(Stop());
    ASSERT_TRUE(TwoExchanges());
    const auto exit = op_.Command("MENU frmMainForm mnuExit");
    ASSERT_TRUE(exit.ok) << exit.text;
    EXPECT_TRUE(ExitRan());
    EXPECT_TRUE(op_.Command("PING").ok) << "a logged-out close ended the program";
    const std::vector<apptest::Box> all = boxesOnly();
    EXPECT_EQ(all.size(), 1u) << all.back().caption << ": " << all.back().text;
    Terminate();
}

// The tool bar runs the menu items' commands within the level bands: logged out only the error
// history (of the band's buttons) answers; the login button opens the login dialog, and at level
// 8 the scanner window opens while the user table's button stays off; the detape button does
// nothing while detaper 1 is off; the login button logs out again, after which a command refuses.
TEST_F(MainWindowRunTest, TheToolBarRunsTheMenuCommandsWithinTheLevelBands)
{
    ASSERT_TRUE(varianttest::WriteUsers(home_, {{"SUP8", "Ann Lee", 8, "954"}}));
    modal_ = "frmPassword|txtEditStaffID=SUP8|txtEditPassword=954|btnPasswordOK\n";
    Start();
    const auto click = [&](const char* button) {
        return op_.Command(std::string("CLICK frmMainForm ") + button);
    };
    for (const char* off :
         {"btnStartLot", "btnBinSorter", "btnMachineSetup", "btnManualMode", "btnTester",
          "btnBarcode", "btnSysSetup", "btnExit", "btnSysPwdSetup"}) {
        const auto r = click(off);
        EXPECT_FALSE(r.ok) << off;
        EXPECT_EQ(r.text, std::string(off) + " is disabled");
    }
    // Detaper 1 off: its tool button is not on the tool bar at all.
    EXPECT_EQ(click("btnDetape").text, "btnDetape cannot be reached: it is hidden");
    EXPECT_TRUE(click("btnErrMsgHistory").ok);

    ASSERT_TRUE(click("btnPassword").ok);
    ASSERT_TRUE(
        kvtest::WaitFor([&] { return Traced("message Master password is valid ! "); }, 30s));
    const auto level8 = click("btnSysPwdSetup");
    EXPECT_FALSE(level8.ok);
    EXPECT_EQ(level8.text, "btnSysPwdSetup is disabled");
    EXPECT_EQ(click("btnDetape").text, "btnDetape cannot be reached: it is hidden");
    // The window itself comes up, not only the status line's text: minimised as the start left
    // it, then shown out of its icon.
    EXPECT_EQ(op_.Command("STATE frmScanner").text, "minimized");
    ASSERT_TRUE(click("btnBarcode").ok);
    EXPECT_TRUE(
        kvtest::WaitFor([&] { return Traced("message Diagnostic Scanners Communication"); }, 30s));
    EXPECT_EQ(op_.Command("VISIBLE frmScanner").text, "1");
    EXPECT_NE(op_.Command("STATE frmScanner").text, "minimized");
    for (const std::string& line : Trace())
        EXPECT_EQ(line.find("message Opening form for detape"), std::string::npos) << line;

    const auto refusals = [&] {
        const std::vector<std::string> t = Trace();
        return std::count(t.begin(), t.end(), "message Master password is not valid ! ");
    };
    const auto before = refusals();
    ASSERT_TRUE(click("btnPassword").ok);
    ASSERT_TRUE(click("btnBarcode").ok);
    EXPECT_TRUE(kvtest::WaitFor([&] { return refusals() == before + 1; }, 30s));
    Terminate();
}

// The worker's refresh after a run is the manual-mode window's own. The operator's refresh shows
// test probe 3 past its limit; the run's start posts it and turns its edit red; once the machine
// has stopped, the pages show DB18 as the soft PLC holds it then and the store has saved it.
TEST_F(MainWindowRunTest, AfterARunTheManualModePagesShowTheSoftPlcsLifespanCounters)
{
    ASSERT_TRUE(varianttest::ImportSettings(
        home_, "[" + kKavron +
                   "\\LifeSpanCounter]\r\n\"Activated\"=dword:00000001\r\n"
                   "\"TestProbeCounterLimit3\"=dword:000003e8\r\n"));
    // Manual mode is for a logged-in user: nobody's windows of a level close again each tick.
    ASSERT_TRUE(varianttest::WriteUsers(home_, {{"TOP10", "Cy Ng", 10, "1010"}}));
    modal_ = "frmPassword|txtEditStaffID=TOP10|txtEditPassword=1010|btnPasswordOK\n";
    Start();
    ASSERT_TRUE(kvtest::WaitFor([&] { return Traced("show hand-over released"); }, 60s));
    ASSERT_EQ(Menu("mnuLogout"), "");  // nobody logged in: the login dialog
    const auto text = [&](const std::string& control) {
        const auto r = op_.Command("TEXT frmManualMode " + control);
        return r.ok ? r.text : "ERR " + r.text;
    };
    const auto colour = [&] { return op_.Command("COLOR frmManualMode txtTestProbe3").text; };
    const std::string red = std::to_string(0x0000FF);
    ASSERT_TRUE(plc_.Command("SET DB18.DBD8 1234").ok);  // test probe 3
    ASSERT_TRUE(op_.Command("SHOW frmManualMode").ok);
    ASSERT_TRUE(OnItsPage("CLICK frmManualMode btnRefreshReadCounter").ok);
    EXPECT_EQ(text("txtTestProbe3"), "1234");
    EXPECT_NE(colour(), red) << "red before the run's check";
    ASSERT_TRUE(plc_.Command("SET DB18.DBD8 1500").ok);
    ASSERT_TRUE(plc_.Command("SET DB18.DBD56 4321").ok);  // its accumulated counter

    // The post names the counter by its label as the window shows it: the stored label, which
    // the window's first showing at the start put in place of the design's caption.
    const std::string label = text("lblDescription3");
    ASSERT_EQ(label.rfind("Test Probe", 0), 0u) << label;
    ASSERT_TRUE(IntoAuto()) << "the machine does not go into auto";
    EXPECT_TRUE(kvtest::WaitFor(
        [&] {
            const auto errors = op_.Command("LINES frmErrorMsg txtErrorMsg");
            return errors.ok && std::any_of(errors.lines.begin(), errors.lines.end(), [&](auto& l) {
                       return l.find(" : " + label +
                                     " reach lifespan limit!! Please CHANGE material!!") !=
                              std::string::npos;
                   });
        },
        30s))
        << [&] {
               std::string all;
               for (const std::string& l : op_.Command("LINES frmErrorMsg txtErrorMsg").lines)
                   all += l + "\n";
               return all;
           }();
    EXPECT_EQ(colour(), red);
    EXPECT_EQ(text("txtTestProbe3"), "1234") << "refreshed while running";

    ASSERT_TRUE(Stop());
    EXPECT_TRUE(kvtest::WaitFor([&] { return text("txtTestProbe3") == "1500"; }, 30s))
        << text("txtTestProbe3");
    EXPECT_EQ(text("txtActualTestProbeCounter3"), "4321");
    EXPECT_EQ(colour(), red) << "a refresh leaves the colour";
    const std::string saved = kKavron + "\\LifeSpanCounter\\TestProbeCounterSave3";
    EXPECT_TRUE(kvtest::WaitFor(
        [&] {
            return varianttest::ExportIntegers(home_, kKavron + "\\LifeSpanCounter")[saved] == 1500;
        },
        30s));
    Terminate();
}

// With the unit-ID counters activated, the saved counts go back into DB201/211/221 at the start,
// and after a run the manual-mode window's unit-ID page shows the soft PLC's counts and the
// registry keeps them.
TEST_F(MainWindowRunTest, AfterARunTheUnitIdPageShowsAndSavesTheSoftPlcsCounters)
{
    const std::string key = kKavron + "\\PLCUnitIDCounter";
    ASSERT_TRUE(
        varianttest::ImportSettings(home_, "[" + key +
                                               "]\r\n\"Activated\"=dword:00000001\r\n"
                                               "\"UnitIDSideACounterDB211\"=dword:00000457\r\n"));
    Start();
    ASSERT_TRUE(kvtest::WaitFor([&] { return Traced("show hand-over released"); }, 60s));
    EXPECT_EQ(Get("DB211.DBD164"), 0x457) << "the saved count restored";
    const auto text = [&](const std::string& control) {
        const auto r = op_.Command("TEXT frmManualMode " + control);
        return r.ok ? r.text : "ERR " + r.text;
    };
    ASSERT_TRUE(IntoAuto()) << "the machine does not go into auto";
    ASSERT_TRUE(plc_.Command("SET DB201.DBD164 4711").ok);
    ASSERT_TRUE(plc_.Command("SET DB221.DBD168 99").ok);
    ASSERT_TRUE(Stop());
    EXPECT_TRUE(kvtest::WaitFor([&] { return text("txtUnitIDSideADB201") == "4711"; }, 30s))
        << text("txtUnitIDSideADB201");
    EXPECT_EQ(text("txtUnitIDSideADB211"), "1111");
    EXPECT_EQ(text("txtUnitIDSideBDB221"), "99");
    EXPECT_TRUE(kvtest::WaitFor(
        [&] {
            auto saved = varianttest::ExportIntegers(home_, key);
            return saved[key + "\\UnitIDSideACounterDB201"] == 4711 &&
                   saved[key + "\\UnitIDSideBCounterDB221"] == 99;
        },
        30s));
    Terminate();
}

// Ten master-timer ticks after the start's paint the soft PLC, alive, is initialised: the
// clear-error command "AC" goes through the mailbox; a frozen one gets the link box instead and
// no command.
TEST_F(MainWindowRunTest, TheSoftPlcIsInitialisedTenTicksAfterTheStart)
{
    Start();
    const auto logged = [&](const std::string& line) {
        const std::vector<std::string> lines = plc_.Command("LOG").lines;
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    EXPECT_TRUE(kvtest::WaitFor([&] { return logged("MAILBOX AC 0"); }, 60s));
    for (const apptest::Box& b : Boxes()) EXPECT_NE(b.caption, "PC<>PLC Link Error") << b.text;
    Terminate();
}

TEST_F(MainWindowRunTest, AFrozenSoftPlcAtTheInitialisationGetsTheLinkBox)
{
    Start();
    ASSERT_TRUE(kvtest::WaitFor([&] { return Traced("show hand-over released"); }, 60s));
    ASSERT_TRUE(plc_.Command("FREEZE ON").ok);
    ASSERT_TRUE(plc_.Command("LOG CLEAR").ok);
    const auto linkBox = [&] {
        for (const apptest::Box& b : Boxes())
            if (b.caption == "PC<>PLC Link Error") return b.text;
        return std::string();
    };
    EXPECT_TRUE(kvtest::WaitFor([&] { return !linkBox().empty(); }, 60s));
    EXPECT_EQ(linkBox(), "There is no link between PC and PLC");
    const std::vector<std::string> lines = plc_.Command("LOG").lines;
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "MAILBOX AC 0"), 0);
    ASSERT_TRUE(plc_.Command("FREEZE OFF").ok);
    Terminate();
}

// The servo reference asks first, then needs a stopped machine: running, its refusal and no
// request; stopped, the request bit DB9.DBX2.4 in the soft PLC.
TEST_F(MainWindowRunTest, TheServoReferenceRunsOnlyOnAStoppedMachine)
{
    Start();
    ASSERT_TRUE(kvtest::WaitFor([&] { return Traced("show hand-over released"); }, 60s));
    const auto requested = [&] {
        plc_.Command("SYNC 2");
        const std::vector<std::string> lines = plc_.Command("LOG").lines;
        return std::find(lines.begin(), lines.end(), "REQUEST DBX2.4") != lines.end();
    };
    ASSERT_TRUE(IntoAuto()) << "the machine does not go into auto";
    ASSERT_TRUE(TwoExchanges());
    ASSERT_TRUE(plc_.Command("LOG CLEAR").ok);
    ASSERT_TRUE(op_.Command("CLICK frmMainForm btnServoRef").ok);
    std::vector<apptest::Box> boxes = Boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].caption, "Servo Motor");
    EXPECT_EQ(boxes[0].text, "Are you sure want to do servo motor reference ?");
    EXPECT_EQ(boxes[1].caption, "MainForm - Servo Motor Reference");
    EXPECT_EQ(
        boxes[1].text,
        "Machine is not STOP yet, please STOP machine before perform servo motor reference !");
    ASSERT_TRUE(TwoExchanges());
    EXPECT_FALSE(requested());

    ASSERT_TRUE(Stop());
    ASSERT_TRUE(TwoExchanges());
    ASSERT_TRUE(op_.Command("CLICK frmMainForm btnServoRef").ok);
    EXPECT_TRUE(kvtest::WaitFor(requested, 30s));
    EXPECT_EQ(Boxes().size(), 3u);
    Terminate();
}

// With the IXE tape-motor controller activated and its port absent, the start tells it in its box
// and goes on.
TEST_F(MainWindowRunTest, AnActivatedIxeWhosePortDoesNotOpenIsToldAndTheStartGoesOn)
{
    // A first start writes the group's values; the switch is then turned on among them.
    apptest::Environment first = apptest::ProgramEnvironment(home_);
    first["KAVRON_TEST_DIALOGS"] = (home_ / "first-dialogs.txt").string();
    ASSERT_EQ(apptest::FirstStart(KAVRON_VARIANT_EXE, home_, first), 0);
    ASSERT_TRUE(varianttest::ImportSettings(
        home_,
        "[HKEY_CURRENT_USER\\Software\\ORVO\\SOFTWARE]\r\n\"ActivateIXE\"=dword:00000001\r\n"));
    ASSERT_TRUE(varianttest::WriteUsers(home_, {{"SUP8", "Ann Lee", 8, "954"}}));
    modal_ = "frmPassword|txtEditStaffID=SUP8|txtEditPassword=954|btnPasswordOK\n";
    Start();
    ASSERT_TRUE(kvtest::WaitFor([&] { return Traced("show hand-over released"); }, 60s));
    const std::vector<apptest::Box> boxes = Boxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes[0].caption, "KAVRON");
    EXPECT_EQ(boxes[0].text, "Cannot open serial port for IXE ");
    // Logged in, the manual mode's menu item tries the port again for its own commands and says
    // so.
    ASSERT_TRUE(op_.Command("MENU frmMainForm mnuLogout").ok);
    const auto menu = op_.Command("MENU frmMainForm mnuOnlineManual");
    ASSERT_TRUE(menu.ok) << menu.text;
    // The port's own box is looked for among the new ones: another may come meanwhile.
    const auto portBox = [&] {
        const std::vector<apptest::Box> now = Boxes();
        return std::any_of(
            now.begin() + std::ptrdiff_t(boxes.size()), now.end(), [](const apptest::Box& b) {
                return b.caption == "Manual Mode" && b.text == "Com port cannot open !";
            });
    };
    EXPECT_TRUE(kvtest::WaitFor(portBox, 30s))
        << Boxes().back().caption << ": " << Boxes().back().text;
    Terminate();
}

// End Lot with the shipped settings (no clear-feeding question): "LE" with "01" (the two
// characters in the mailbox's value word) to the soft PLC, then the Auto Run sequence with its
// history line and its own refusal (no test program verified yet).
TEST_F(MainWindowRunTest, EndLotSendsLeAndRunsTheAutoRunSequence)
{
    Start();
    ASSERT_TRUE(TwoExchanges());
    ASSERT_TRUE(plc_.Command("LOG CLEAR").ok);
    const auto click = op_.Command("CLICK frmMainForm btnEndLot");
    ASSERT_TRUE(click.ok) << click.text;
    const auto logged = [&](const std::string& line) {
        const std::vector<std::string> lines = plc_.Command("LOG").lines;
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    EXPECT_TRUE(kvtest::WaitFor([&] { return logged("MAILBOX LE 12337"); }, 30s));
    const std::vector<apptest::Box> boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Manual Mode");
    EXPECT_EQ(boxes[0].text, "Verify Test Program through 'Continue Lot' or 'New Lot'");
    EXPECT_TRUE(op_.Command("CLICK frmMainForm btnEndLot").ok) << "End Lot is enabled again";
    Terminate();
}

// The system setup window in the program: its activation sends the QA sample quantity in force
// to DB51; OK with a new quantity stores and saves it, sends it to DB51, says the program closes
// and runs Exit (the machine is stopped: the stop and the alarm are raised); logged out, the
// main window's close keeps the program up.
TEST_F(MainWindowRunTest, SystemSetupOkStoresTheQaSampleSendsItToTheSoftPlcAndRunsExit)
{
    ASSERT_TRUE(WithSupervisor());
    Start();
    ASSERT_TRUE(TwoExchanges());
    ASSERT_TRUE(plc_.Command("SET DB51.DBW14 0").ok);
    ASSERT_TRUE(ShownBySupervisor("frmSystemSetupForm"));
    EXPECT_TRUE(kvtest::WaitFor([&] { return Get("DB51.DBW14") == 25; }, 30s))
        << "the activation sends the quantity in force";
    const auto shown = op_.Command("TEXT frmSystemSetupForm txtSampleQty");
    ASSERT_TRUE(shown.ok);
    EXPECT_EQ(shown.text, "25");
    ASSERT_TRUE(OnItsPage("SET frmSystemSetupForm txtSampleQty 40").ok);
    ASSERT_TRUE(op_.Command("CLICK frmSystemSetupForm btnOK").ok);
    EXPECT_EQ(Get("DB51.DBW14"), 40);
    EXPECT_TRUE(ExitRan());
    const std::vector<apptest::Box> boxes = MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "System Setup");
    EXPECT_EQ(boxes[0].text,
              "Note: Setting saved !\nKAVRON will be close for setting to be taken effect.\nAfter "
              "re-launch KAVRON, please perform stepper and servo reference");
    const std::string test = "HKEY_CURRENT_USER\\Software\\ORVO\\Test";
    EXPECT_EQ(varianttest::ExportIntegers(home_, test)[test + "\\QASampleValue"], 40);
    EXPECT_TRUE(op_.Command("PING").ok) << "a logged-out close ended the program";
    Terminate();
}

// The system setup's device pages in the program: OK hands the module positions to the machine
// datalog form's tables, the vision positions to the vision link (mirrored into table drive A1)
// and the SECS/GEM port to its link, each saving its key.
TEST_F(MainWindowRunTest, SystemSetupOkStoresThePositionsAndTheLinksOfTheDevicePages)
{
    ASSERT_TRUE(WithSupervisor());
    Start();
    ASSERT_TRUE(TwoExchanges());
    ASSERT_TRUE(ShownBySupervisor("frmSystemSetupForm"));
    for (const char* set : {"SET frmSystemSetupForm txtEditTransferInAPositionDatalog 12",
                            "SET frmSystemSetupForm txtEditTopVisionAPosition 007",
                            "SET frmSystemSetupForm txtEditSecsGemIPPort 98"})
        ASSERT_TRUE(OnItsPage(set).ok) << set;
    ASSERT_TRUE(op_.Command("CLICK frmSystemSetupForm btnOK").ok);
    EXPECT_EQ(op_.Command("TEXT frmSystemSetupForm txtEditTopVisionAPositionDatalog").text, "7");
    const std::string root = "HKEY_LOCAL_MACHINE\\Software\\Velmarke\\Kavron\\";
    const std::string a1 = root + "MachineDatalog\\TableDriveA1";
    auto table = varianttest::ExportIntegers(home_, a1);
    EXPECT_EQ(table[a1 + "\\TransferIn1Position"], 12);
    EXPECT_EQ(table[a1 + "\\TopVisionPosition"], 7);
    const std::string vision = root + "VisionTCPClient";
    EXPECT_EQ(varianttest::ExportIntegers(home_, vision)[vision + "\\TopVisionAPosition"], 7);
    const std::string secsGem = root + "VelmSECSGEM";
    EXPECT_EQ(varianttest::ExportIntegers(home_, secsGem)[secsGem + "\\IPPort"], 98);
    Terminate();
}

// While the machine runs the system setup's OK is refused with its box: nothing is stored or
// saved, the tester link keeps the port in force (its tester keeps the one client it had, the
// tester on the port typed sees none), and the window opened again shows the values in force.
TEST_F(MainWindowRunTest, SystemSetupOkWhileTheMachineRunsIsRefusedAndStoresNothing)
{
    tcptester::Options o;
    o.port = 0;
    tcptester::TcpTester first(o), second(o);
    std::string error;
    ASSERT_TRUE(first.Start(&error)) << error;
    ASSERT_TRUE(second.Start(&error)) << error;
    ASSERT_TRUE(varianttest::ImportSettings(home_, "[" + kKavron + "\\TCPClient\\1]\r\n" +
                                                       Address(first.Port()) +
                                                       "\"ConnectTester\"=dword:00000001\r\n"));
    ASSERT_TRUE(WithSupervisor(2));
    Start();
    ASSERT_TRUE(kvtest::WaitFor([&] { return RowsShow("Tester A1: Connected=green"); }, 60s))
        << LinkRows();
    ASSERT_TRUE(IntoAuto()) << "the machine does not go into auto";
    ASSERT_TRUE(
        kvtest::WaitFor([&] { return Text("frmMainForm", "labelMachineStatus") == "RUN"; }, 30s));
    ASSERT_TRUE(ShowSystemSetup());
    const std::string port = std::to_string(first.Port());
    ASSERT_EQ(Text("frmSystemSetupForm", "txtEditTesterNo1IPPort"), port);
    ASSERT_EQ(Text("frmSystemSetupForm", "txtSampleQty"), "25");
    for (const std::string& set :
         {"SET frmSystemSetupForm txtEditTesterNo1IPPort " + std::to_string(second.Port()),
          std::string("SET frmSystemSetupForm txtSampleQty 40")})
        ASSERT_TRUE(OnItsPage(set).ok) << set;
    ASSERT_TRUE(op_.Command("CLICK frmSystemSetupForm btnOK").ok);

    std::vector<apptest::Box> setup;
    for (const apptest::Box& b : Boxes())
        if (b.caption == "System Setup") setup.push_back(b);
    ASSERT_EQ(setup.size(), 1u) << "no notice of saved settings";
    EXPECT_EQ(setup[0].text, "Not allow to click OK while machine is running !!");
    EXPECT_EQ(op_.Command("VISIBLE frmSystemSetupForm").text, "1") << "the window stays open";
    const std::string client = kKavron + "\\TCPClient\\1";
    EXPECT_EQ(varianttest::ExportIntegers(home_, client)[client + "\\IPPort"], first.Port());
    const std::string test = "HKEY_CURRENT_USER\\Software\\ORVO\\Test";
    EXPECT_EQ(varianttest::ExportIntegers(home_, test)[test + "\\QASampleValue"], 25);
    EXPECT_TRUE(first.Peer().HasClient());
    EXPECT_EQ(first.Peer().Accepted(), 1) << "the link was not made again";
    EXPECT_EQ(second.Peer().Accepted(), 0);

    ASSERT_TRUE(op_.Command("CLICK frmSystemSetupForm btnCancel").ok);
    ASSERT_TRUE(ShowSystemSetup());
    EXPECT_EQ(Text("frmSystemSetupForm", "txtEditTesterNo1IPPort"), port);
    EXPECT_EQ(Text("frmSystemSetupForm", "txtSampleQty"), "25");
    EXPECT_EQ(second.Peer().Accepted(), 0);
    Terminate();
}

// The system setup's "Backup" page in the program: Backup writes the three settings trees to
// "D:\KAVRONBackup" and OK then changes a value in the per-user tree and one in the machine's.
// Restore stays out of the operator's reach: pressing it is refused and neither tree changes
// (what a restore does is shown on the form itself).
TEST_F(MainWindowRunTest, SystemSetupBackupWritesTheTreesAndRestoreIsOutOfReach)
{
    fs::create_directories(home_ / "drives" / "D");
    ASSERT_TRUE(WithSupervisor(2));
    Start();
    ASSERT_TRUE(TwoExchanges());
    const std::string test = "HKEY_CURRENT_USER\\Software\\ORVO\\Test";
    const std::string secsGem = kKavron + "\\VelmSECSGEM";
    const auto qa = [&] {
        return varianttest::ExportIntegers(home_, test)[test + "\\QASampleValue"];
    };
    const auto secsGemPort = [&] {
        return varianttest::ExportIntegers(home_, secsGem)[secsGem + "\\IPPort"];
    };
    ASSERT_EQ(qa(), 25);
    const long port = secsGemPort();
    ASSERT_NE(port, 98);
    const auto lastBox = [&] {
        const std::vector<apptest::Box> boxes = Boxes();
        return boxes.empty() ? apptest::Box{} : boxes.back();
    };

    ASSERT_TRUE(ShowSystemSetup());
    ASSERT_TRUE(OnItsPage("CLICK frmSystemSetupForm btnBackup").ok);
    EXPECT_EQ(lastBox().caption, "KAVRON Registry Backup Manager");
    EXPECT_EQ(lastBox().text, "Backup Done");
    const fs::path folder = home_ / "drives" / "D" / "KAVRONBackup";
    for (const char* name : {"Velmarke.reg", "ORVO.reg", "KAVRON.reg"})
        ASSERT_TRUE(fs::exists(folder / name)) << name;
    for (const char* set : {"SET frmSystemSetupForm txtSampleQty 40",
                            "SET frmSystemSetupForm txtEditSecsGemIPPort 98"})
        ASSERT_TRUE(OnItsPage(set).ok) << set;
    ASSERT_TRUE(op_.Command("CLICK frmSystemSetupForm btnOK").ok);
    ASSERT_TRUE(ExitRan());
    // The program's settings store reaches its file in its own time.
    ASSERT_TRUE(kvtest::WaitFor([&] { return qa() == 40 && secsGemPort() == 98; }, 30s));

    // Restore is hidden on the variant's page and nothing shows it: no operator reaches it, and
    // the trees stay as OK left them.
    ASSERT_TRUE(ShowSystemSetup());
    const std::size_t boxesBefore = Boxes().size();
    const auto restore = OnItsPage("CLICK frmSystemSetupForm btnRestore");
    EXPECT_FALSE(restore.ok);
    EXPECT_EQ(restore.text.rfind("btnRestore cannot be reached", 0), 0u) << restore.text;
    EXPECT_EQ(Boxes().size(), boxesBefore);
    EXPECT_EQ(qa(), 40);
    EXPECT_EQ(secsGemPort(), 98);
    Terminate();
}

// The temperature controllers' page in the program, its link opened at the start on COM11:
// a set value above its station's high limit refuses OK with the station's box and reaches no
// controller; OK with values inside the limits gives each activated station (2 and 5) its low
// limit, high limit and set value in that order, saves the controllers' key and runs Exit.
TEST_F(MainWindowRunTest, SystemSetupOkSendsTheTemperatureLimitsOfTheActivatedStations)
{
    kvtest::PtyPair line;
    shinkosim::ControllerBank controllers{line.FarFd()};
    env_["KAVRON_SERIAL_MAP"] = "COM11=" + line.DevicePath();
    ASSERT_TRUE(LayOut("[" + kKavron +
                       "\\ShinkoTempController]\r\n\"Activate\"=dword:00000001\r\n\r\n"
                       "[HKEY_CURRENT_USER\\Software\\ORVO\\DEFAULT]\r\n"
                       "\"ActivatedTS2\"=dword:00000001\r\n\"ActivatedTS5\"=dword:00000001\r\n"));
    ASSERT_TRUE(WithSupervisor());
    Start();
    ASSERT_TRUE(TwoExchanges());
    ASSERT_TRUE(ShownBySupervisor("frmSystemSetupForm"));
    EXPECT_EQ(op_.Command("TEXT frmSystemSetupForm meditTape2SetValue").text, "1800");
    ASSERT_TRUE(OnItsPage("SET frmSystemSetupForm meditTape2SetValue 2100").ok);
    ASSERT_TRUE(op_.Command("CLICK frmSystemSetupForm btnOK").ok);
    std::vector<apptest::Box> boxes = MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text,
              "Tape2: Set Value should fall in between SV Low Limit and SV High Limit");
    EXPECT_TRUE(controllers.Frames().empty()) << "a refused OK sends nothing";
    EXPECT_TRUE(op_.Command("PING").ok);

    for (const char* set : {"SET frmSystemSetupForm meditTape2SetValue 1700",
                            "SET frmSystemSetupForm meditTape5SetValue 1900",
                            "SET frmSystemSetupForm meditTape5LowLimitValue 1650"})
        ASSERT_TRUE(OnItsPage(set).ok) << set;
    ASSERT_TRUE(op_.Command("CLICK frmSystemSetupForm btnOK").ok);
    ASSERT_TRUE(controllers.WaitForFrames(6, 60s)) << controllers.Frames().size() << " frames";
    // Set frames: STX, the address 0x20 + n, the sub-address blank, "P", the item.
    std::vector<std::string> sent;
    for (const std::string& f : controllers.Frames()) sent.push_back(f.substr(1, 7));
    EXPECT_EQ(sent, (std::vector<std::string>{"\" P0004", "\" P0003", "\" P0001", "% P0004",
                                              "% P0003", "% P0001"}));
    EXPECT_EQ(controllers.Get(2).sv, 1700);
    EXPECT_EQ(controllers.Get(5).sv, 1900);
    EXPECT_EQ(controllers.Get(5).low, 1650);
    const std::string key = kKavron + "\\ShinkoTempController";
    auto saved = varianttest::ExportIntegers(home_, key);
    EXPECT_EQ(saved[key + "\\Tape5SetValue"], 1900);
    EXPECT_EQ(saved[key + "\\Tape5LowLimitValue"], 1650);
    EXPECT_TRUE(ExitRan());
    Terminate();
}

// The TCP settings page shows the QM-host server's reply time-out in force; OK with a new one
// writes its audit line and saves it under the server's key, the other server values as they were.
TEST_F(MainWindowRunTest, SystemSetupOkAuditsAndSavesTheQmHostServersMessageTimeout)
{
    const std::string server = kKavron + "\\TCPServer";
    ASSERT_TRUE(varianttest::ImportSettings(
        home_, "[" + server + "]\r\n\"QMReplyTimeout\"=dword:00000032\r\n"));
    ASSERT_TRUE(WithSupervisor());
    Start();
    ASSERT_TRUE(TwoExchanges());
    ASSERT_TRUE(ShownBySupervisor("frmSystemSetupForm"));
    EXPECT_EQ(op_.Command("TEXT frmSystemSetupForm txtEditServerMessageTimeout").text, "50");
    ASSERT_TRUE(OnItsPage("SET frmSystemSetupForm txtEditServerMessageTimeout 075").ok);
    ASSERT_TRUE(op_.Command("CLICK frmSystemSetupForm btnOK").ok);
    const auto audit = op_.Command("LINES frmSystemLog txtRESystemLog");
    ASSERT_TRUE(audit.ok) << audit.text;
    const std::string line =
        "System Setup (PC-Tester(TCP Server - QM)): \"Message Timeout (ms) \", Before: \"50\", "
        "After: \"75\"";
    EXPECT_EQ(std::count_if(audit.lines.begin(), audit.lines.end(),
                            [&](const std::string& l) {
                                return l.size() >= line.size() &&
                                       l.compare(l.size() - line.size(), line.size(), line) == 0;
                            }),
              1)
        << (audit.lines.empty() ? std::string("no line") : audit.lines.back());
    auto saved = varianttest::ExportIntegers(home_, server);
    EXPECT_EQ(saved[server + "\\QMReplyTimeout"], 75);
    EXPECT_EQ(saved[server + "\\ServerPort"], 8910);
    Terminate();
}

// The worker's every cycle brings DB3 onto the bin display's yield pages: total 8, bin 1 at 1 and
// bin 65 at 3 (the A+B pair 4), 2 units above bin 128. Logged out, a bin's edit refuses its
// clear with the level box and sends nothing.
TEST_F(MainWindowRunTest, TheBinDisplayShowsTheSoftPlcsYieldsAndRefusesAClearLoggedOut)
{
    Start();
    for (const char* set :
         {"SET DB3.DBD84 8", "SET DB3.DBD0 1", "SET DB3.DBD296 3", "SET DB3.DBD552 2"})
        ASSERT_TRUE(plc_.Command(set).ok) << set;
    const auto text = [&](const std::string& control) {
        return op_.Command("TEXT frmDisplayBinsQty " + control).text;
    };
    ASSERT_TRUE(kvtest::WaitFor([&] { return text("lblpBin1") == "12.50"; }, 60s))
        << text("lblpBin1");
    EXPECT_EQ(text("lblBin65"), "3");
    EXPECT_EQ(text("lblpBin65"), "37.50");
    EXPECT_EQ(text("lblBinAB1"), "4");
    EXPECT_EQ(text("lblpBinAB1"), "50.00");
    EXPECT_EQ(text("lblBinGreaterThan128"), "2");
    EXPECT_EQ(text("lblpBinGreaterThan128"), "25.00");
    EXPECT_EQ(text("lblTotal"), "8");

    ASSERT_TRUE(plc_.Command("LOG CLEAR").ok);
    const auto clear = op_.Command("DBLCLICK frmDisplayBinsQty txtMEditSortBin5Qty");
    ASSERT_TRUE(clear.ok) << clear.text;
    const std::vector<apptest::Box> boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Sorting Bin");
    EXPECT_EQ(boxes[0].text, "Master password is not valid (>= Level 5)");
    ASSERT_TRUE(TwoExchanges());
    for (const std::string& line : plc_.Command("LOG").lines)
        EXPECT_EQ(line.find("MAILBOX US"), std::string::npos) << line;
    Terminate();
}

// The bin display's "HYB" page in the program, with the high-yield block and DB53 in use and
// container 3 mapped to test bin 9: a map typed in by hand reaches DB88 and the block's key; a
// pre-run started there raises DB52's pre-run bit with its quantity in DB88 word 0, and its Save
// takes the soft PLC's proposal (DB86) once DB53 says the map is ready.
TEST_F(MainWindowRunTest, TheHighYieldPageSavesATypedMapAndAPreRunsProposal)
{
    ASSERT_TRUE(varianttest::ImportSettings(
        home_, "[" + kKavron +
                   "\\PLC\\HYBDB]\r\n\"Activated\"=dword:00000001\r\n"
                   "\"DB88DBW[ref+3]\"=dword:00000009\r\n\r\n[" +
                   kKavron + "\\PLC\\ReadDB53]\r\n\"Activated\"=dword:00000001\r\n\r\n"));
    // The page's presses are the bin display's, for a logged-in level 5: an operator logs in.
    ASSERT_TRUE(varianttest::WriteUsers(home_, {{"OP5", "Bo Tan", 5, "5151"}}));
    modal_ = "frmPassword|txtEditStaffID=OP5|txtEditPassword=5151|btnPasswordOK\n";
    Start();
    ASSERT_EQ(Menu("mnuLogout"), "");  // nobody logged in: the login dialog
    ASSERT_TRUE(TwoExchanges());
    const auto text = [&](const std::string& control) {
        return op_.Command("TEXT frmDisplayBinsQty " + control).text;
    };
    const auto click = [&](const std::string& control) {
        const auto r = OnItsPage("CLICK frmDisplayBinsQty " + control);
        EXPECT_TRUE(r.ok) << control << ": " << r.text;
        // A click is queued to the window: the next command is answered once it has run.
        EXPECT_TRUE(op_.Command("TEXT frmDisplayBinsQty btHYBSave").ok);
    };
    ASSERT_TRUE(op_.Command("SHOW frmDisplayBinsQty").ok);
    EXPECT_EQ(text("meAssignTestBin3"), "0009");
    EXPECT_EQ(Get("DB88.DBW6"), 9);

    click("btHYBManualAssign");
    ASSERT_TRUE(OnItsPage("SET frmDisplayBinsQty meAssignTestBin3 0041").ok);
    click("btHYBSave");
    EXPECT_EQ(Get("DB88.DBW6"), 41);
    const std::string key = kKavron + "\\PLC\\HYBDB";
    // The registry reaches its file a moment behind the program.
    EXPECT_TRUE(kvtest::WaitFor(
        [&] { return varianttest::ExportIntegers(home_, key)[key + "\\DB88DBW[ref+3]"] == 41; },
        10s));

    ASSERT_TRUE(op_.Command("SET frmDisplayBinsQty meHYBPreRunSettingQty 00250").ok);
    click("btnHYBPreRunStart");
    EXPECT_EQ(Get("DB88.DBW0"), 250);
    EXPECT_EQ(Get("DB52.DBX151.5"), 1);
    ASSERT_TRUE(plc_.Command("SET DB86.DBW6 7").ok);
    click("btHYBSave");
    // Not ready yet: the box, and the pre-run goes on.
    std::vector<apptest::Box> boxes = Boxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text,
              "Save PreRun test bin map fail due to PLC not ready. Pls try again later.");
    EXPECT_EQ(Get("DB88.DBW6"), 41);
    ASSERT_TRUE(plc_.Command("SET DB53.DBX1.6 1").ok);
    // The pre-run's units move the sorter counts: the worker's refresh reads the proposal.
    ASSERT_TRUE(plc_.Command("SET DB1.DBB4 1").ok);
    ASSERT_TRUE(kvtest::WaitFor([&] { return Get("DB1.DBB4") == 0; }, 30s));
    ASSERT_TRUE(TwoExchanges());
    click("btHYBSave");
    EXPECT_EQ(Get("DB88.DBW6"), 7);
    EXPECT_EQ(Get("DB52.DBX151.5"), 0);
    EXPECT_EQ(text("meAssignTestBin3"), "0007");
    boxes = Boxes();
    size_t asked = 0;
    for (const apptest::Box& b : boxes) asked += b.text == "Are you sure to run HYB Pre-Run ?";
    EXPECT_EQ(asked, 1u);
    Terminate();
}

// The machine data setup window in the program: its making at the start hands the soft PLC the
// bin limit in force ("BL" 2000 on a fresh machine); on its "Bin Sorter" page, Save & Send with
// 1500, pressed by a supervisor (it asks the window's level 5), sends "BL" 1500, stores it in the
// window's key and says "Sending Done"; its audit line names the supervisor.
TEST_F(MainWindowRunTest, MachineSetupSaveAndSendHandsTheBinLimitToTheSoftPlc)
{
    ASSERT_TRUE(varianttest::WriteUsers(home_, {{"SUP8", "Ann Lee", 8, "954"}}));
    modal_ = "frmPassword|txtEditStaffID=SUP8|txtEditPassword=954|btnPasswordOK\n";
    Start();
    ASSERT_TRUE(TwoExchanges());
    ASSERT_TRUE(op_.Command("MENU frmMainForm mnuLogout").ok);  // nobody logged in: the login
    const auto mailbox = [&](const std::string& entry) {
        const std::vector<std::string> lines = plc_.Command("LOG").lines;
        return std::find(lines.begin(), lines.end(), entry) != lines.end();
    };
    EXPECT_TRUE(mailbox("MAILBOX BL 2000")) << "the making sends the limit in force";
    ASSERT_TRUE(plc_.Command("LOG CLEAR").ok);
    ASSERT_TRUE(op_.Command("CLICK frmMachineDataSetup ctlTabBinSorter").ok);
    ASSERT_TRUE(op_.Command("SET frmMachineDataSetup meBinLimit 01500").ok);
    const auto pressed = op_.Command("CLICK frmMachineDataSetup btnSaveAndSend");
    ASSERT_TRUE(pressed.ok) << pressed.text;
    EXPECT_TRUE(kvtest::WaitFor([&] { return mailbox("MAILBOX BL 1500"); }, 30s));
    const std::vector<apptest::Box> boxes = Boxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().caption, "Machine Data Setup");
    EXPECT_EQ(boxes.back().text, "Sending Done");
    const std::string key = "HKEY_CURRENT_USER\\Software\\KAVRON\\MachineData";
    // The store reaches the disk a moment after the write.
    EXPECT_TRUE(kvtest::WaitFor(
        [&] { return varianttest::ExportIntegers(home_, key)[key + "\\BinLimit"] == 1500; }, 30s));
    // The change's audit line quotes the supervisor as the user panel shows them.
    const auto audit = op_.Command("LINES frmSystemLog txtRESystemLog");
    ASSERT_TRUE(audit.ok) << audit.text;
    EXPECT_TRUE(std::any_of(audit.lines.begin(), audit.lines.end(), [](const std::string& l) {
        return l.find(
                   ", SUP8, Ann Lee, Machine Data Setup (Bin Sorter): \"Bin Sorter Limit \", "
                   "Before: \"2000\", After: \"1500\"") != std::string::npos;
    })) << (audit.lines.empty() ? std::string("no line") : audit.lines.back());
    Terminate();
}

// The Help menu's About box in the program: shown modally without a login, closed with OK, and
// the program goes on.
TEST_F(MainWindowRunTest, TheAboutBoxIsShownFromTheHelpMenuAndClosedWithOk)
{
    modal_ = "frmAboutBox|btnOK";
    Start();
    const auto shown = op_.Command("MENU frmMainForm mnuAbout");
    ASSERT_TRUE(shown.ok) << shown.text;
    const std::vector<apptest::Box> boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "About");
    EXPECT_EQ(boxes[0].text, "frmAboutBox");
    EXPECT_TRUE(op_.Command("PING").ok);
    Terminate();
}

}  // namespace
