// The serial testers in the variant program, judged from outside: halbreck-variant beside the soft
// PLC laid out as the variant's and the tester simulator on a pseudo-terminal for testers 1 and
// 2. The start opens each activated tester on the port its settings name and gives it the type
// they name; the type decides which tester hears the host requests of the QM host behind a tester
// port; tester 2's single-bin maps are applied, refused or left to the re-assignment window; the
// system setup's OK saves the type it gave a tester; a result tester 1 cannot hand to the PLC is
// told in the log whatever the diagnostics mode; the tape reel reports to the QM host behind
// tester 1 go out as complete or incomplete by the taped quantity and are sent at most three times,
// and so do the detape reports of a reel loaded at the detape window; a report given up is never
// told as acknowledged.
#include "sim/detapescanner/DetapeScannerSim.h"
#include "sim/tester/TesterSim.h"
#include "tests/support/PtyPair.h"
#include "tests/variant/app/VariantRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

const std::string kKavron = "HKEY_LOCAL_MACHINE\\Software\\Velmarke\\Kavron";
const std::string kComPort = "HKEY_CURRENT_USER\\Software\\ORVO\\COMPORT";

std::string Dword(long v) { return "dword:" + varianttest::Hex(v); }

// A tester's five port values at 19200 baud, 8N1, and its type.
std::string TesterPort(int n, const std::string& port, int type)
{
    const std::string p = "\"ComPortTesterNo" + std::to_string(n);
    return p + "Port\"=\"" + port + "\"\r\n" + p + "BaudRate\"=" + Dword(19200) + "\r\n" + p +
           "DataBits\"=" + Dword(4) + "\r\n" + p + "Parity\"=" + Dword(0) + "\r\n" + p +
           "StopBits\"=" + Dword(0) + "\r\n\"TesterNo" + std::to_string(n) +
           "Type\"=" + Dword(type) + "\r\n";
}

class SerialTesterRunTest : public ::testing::Test, protected varianttest::ProgramRun {
protected:
    void SetUp() override { ASSERT_TRUE(StartSimulator()); }
    void TearDown() override
    {
        if (program_ && !ended_) {
            program_->Signal(SIGTERM);
            EXPECT_EQ(program_->Wait(), 0);
        }
    }

    // Testers 1 and 2 on COM21 and COM22 (the simulators' lines) with the types given, tester 3
    // activated on COM99, which no device stands behind; `extra` more lines of settings.
    void Settings(int type1, int type2, const std::string& extra = "")
    {
        // A first start writes the groups' values; the testers' are then set among them.
        apptest::Environment first = apptest::ProgramEnvironment(home_);
        first["KAVRON_TEST_DIALOGS"] = (home_ / "first-dialogs.txt").string();
        ASSERT_EQ(apptest::FirstStart(KAVRON_VARIANT_EXE, home_, first), 0);
        ASSERT_TRUE(varianttest::ImportSettings(
            home_, "[" + kKavron + "\\SerialPorts]\r\n\"COM21\"=\"" + pty1_.DevicePath() +
                       "\"\r\n\"COM22\"=\"" + pty2_.DevicePath() +
                       "\"\r\n\r\n[HKEY_CURRENT_USER\\Software\\ORVO\\SOFTWARE]\r\n"
                       "\"ActivateTesterNo1\"=dword:00000001\r\n"
                       "\"ActivateTesterNo2\"=dword:00000001\r\n"
                       "\"ActivateTesterNo3\"=dword:00000001\r\n\r\n[" +
                       kComPort + "]\r\n" + TesterPort(1, "COM21", type1) +
                       TesterPort(2, "COM22", type2) + TesterPort(3, "COM99", 0) + "\r\n" + extra));
    }
    void Start()
    {
        ASSERT_TRUE(StartProgram()) << "no operator socket";
        ASSERT_TRUE(HandOverReleased());
    }
    // Tester 2 the QM host (type 5), with the flexible bins' sorter on or off and the tester
    // form's diagnostic lines on.
    void StartWithHostOnTesterTwo(bool sorter)
    {
        ASSERT_TRUE(tester2_.SetKnob("type", 5));
        Settings(0, 5,
                 sorter
                     ? "[" + kKavron + "\\FlexiBin]\r\n\"SorterActivated\"=dword:00000001\r\n\r\n"
                     : std::string());
        // The tester form's diagnostic box is for a logged-in user: nobody's windows of a level
        // are closed again on each tick.
        ASSERT_TRUE(varianttest::WriteUsers(home_, {{"TOP10", "Cy Ng", 10, "1010"}}));
        modal_ += "frmPassword|txtEditStaffID=TOP10|txtEditPassword=1010|btnPasswordOK\n";
        Start();
        ASSERT_EQ(Menu("mnuLogout"), "");  // nobody logged in: the login dialog
        ASSERT_TRUE(BringUpOrvonet());
        const auto tick = OnItsPage("CHECK frmOrvonet chkDiagnosticMode 1");
        ASSERT_TRUE(tick.ok) << tick.text;
    }
    std::vector<std::string> TesterLog()
    {
        const auto r = op_.Command("LINES frmTester txtRETester");
        return r.lines;
    }
    bool Logged(const std::string& line)
    {
        const std::vector<std::string> lines = TesterLog();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    std::string Text(const std::string& form, const std::string& control)
    {
        const auto r = op_.Command("TEXT " + form + " " + control);
        return r.ok ? r.text : "ERR " + r.text;
    }
    // The host file link window waits minimised while nobody is logged in; the operator brings it
    // back from its title bar, whose new size refreshes it for the level now logged in.
    bool BringUpOrvonet()
    {
        return op_.Command("SHOW frmOrvonet").ok && op_.Command("RESTORE frmOrvonet").ok;
    }
    // The host file link window's diagnostic mode, which the tester form's lines follow.
    bool Diagnostics()
    {
        return BringUpOrvonet() && OnItsPage("CHECK frmOrvonet chkDiagnosticMode 1").ok;
    }
    std::vector<apptest::Box> Boxes() const { return apptest::ReadBoxes(home_ / "dialogs.txt"); }

    kvtest::PtyPair pty1_, pty2_;
    testersim::TesterSim tester1_{pty1_.FarFd()};
    testersim::TesterSim tester2_{pty2_.FarFd()};
    bool ended_ = false;
};

// Each activated tester opens on the port of its settings: testers 1 and 2 say so in the tester
// log (without a time in front), tester 3's port, which has no device, is told in its box and
// the start goes on. The setup's tester pages show the types in force.
TEST_F(SerialTesterRunTest, TheStartOpensEachActivatedTesterOnItsStoredPort)
{
    // Testers 3 to 6 on ports with no device behind them: each tells its own failure, in order.
    std::string more = "[HKEY_CURRENT_USER\\Software\\ORVO\\SOFTWARE]\r\n";
    for (int n = 4; n <= 6; ++n)
        more += "\"ActivateTesterNo" + std::to_string(n) + "\"=dword:00000001\r\n";
    more += "\r\n[" + kComPort + "]\r\n" + TesterPort(4, "COM97", 0) + TesterPort(5, "COM98", 0) +
            TesterPort(6, "COM96", 0) + "\r\n";
    Settings(5, 2, more);
    ASSERT_TRUE(WithSupervisor());
    Start();
    EXPECT_TRUE(Logged("Tester1: Com port opened successfully.")) << TesterLog().size();
    EXPECT_TRUE(Logged("Tester2: Com port opened successfully."));
    EXPECT_FALSE(Logged("Tester3: Com port opened successfully."));
    std::vector<apptest::Box> testerBoxes;
    for (const apptest::Box& b : Boxes())
        if (b.caption.rfind("Tester", 0) == 0) testerBoxes.push_back(b);
    ASSERT_EQ(testerBoxes.size(), 4u);
    for (int n = 3; n <= 6; ++n) {
        EXPECT_EQ(testerBoxes[size_t(n - 3)].caption, "Tester No" + std::to_string(n));
        EXPECT_EQ(testerBoxes[size_t(n - 3)].text, "Com port cannot open !");
    }

    ASSERT_TRUE(ShownBySupervisor("frmSystemSetupForm"));
    EXPECT_EQ(Text("frmSystemSetupForm", "rgTester1Type"), "QM");
    EXPECT_EQ(Text("frmSystemSetupForm", "rgTester2Type"), "ZT");
    EXPECT_EQ(Text("frmSystemSetupForm", "rgTester3Type"), "Def");
}

// Tester 2's single-bin maps with the flexible bins' sorter on: a free location bin is mapped at
// once and answered with zero quantities; the same location bin asked for another program bin
// opens the re-assignment window with both bins, requested by "Tester2", and the answer waits for
// the operator's close; a further map meanwhile is ignored without an answer.
TEST_F(SerialTesterRunTest, TesterTwosSingleBinMapToAnOccupiedBinOpensTheReassignmentWindow)
{
    StartWithHostOnTesterTwo(true);
    ASSERT_TRUE(tester2_.SendFrame('R', "MS,PB0012,LB0005"));
    const std::string free = "\x1bRMS,PB0012,LB0005,PR0000,QT0000,QT0000\r\n";
    EXPECT_TRUE(tester2_.WaitForTail(free, 30s))
        << testersim::TesterSim::Printable(tester2_.Received());

    tester2_.ClearReceived();
    ASSERT_TRUE(tester2_.SendFrame('R', "MS,PB0013,LB0005"));
    EXPECT_TRUE(kvtest::WaitFor(
        [&] {
            return Text("frmReassignBin", "edPB") == "13" && Text("frmReassignBin", "edLB") == "5";
        },
        30s))
        << Text("frmReassignBin", "edPB");
    // Another map while the window is open: only the diagnostic line, no answer.
    ASSERT_TRUE(tester2_.SendFrame('R', "MS,PB0014,LB0006"));
    EXPECT_TRUE(kvtest::WaitFor(
        [&] {
            return Logged(
                "Tester2: Remote - RMS process error: Reassignment form still visible. Command "
                "ignored until user assist.");
        },
        30s));
    EXPECT_EQ(tester2_.Received(), "") << testersim::TesterSim::Printable(tester2_.Received());
    EXPECT_EQ(Text("frmReassignBin", "edPB"), "13");
}

// Maps the tester's text cannot carry are answered with their error code (single sorter): a
// length that is no multiple of 14, a record without ",PB", a location bin beyond the sorter.
TEST_F(SerialTesterRunTest, TesterTwosBadSingleBinMapsAreAnsweredWithTheirErrorCode)
{
    StartWithHostOnTesterTwo(true);
    const struct {
        const char* map;
        const char* code;
    } cases[] = {
        {",PB0012", "11"},
        {",XX0012,LB0005", "12"},
        {",PB0012,LB0200", "14"},
    };
    for (const auto& c : cases) {
        tester2_.ClearReceived();
        ASSERT_TRUE(tester2_.SendFrame('R', std::string("MS") + c.map));
        EXPECT_TRUE(tester2_.WaitForTail(std::string("\x1bRMS") + c.code + "\r\n", 30s))
            << c.map << ": " << testersim::TesterSim::Printable(tester2_.Received());
    }
}

// The sorter option off: a map is only logged, never answered.
TEST_F(SerialTesterRunTest, WithoutTheFlexibleBinSorterTesterTwosMapIsNotAnswered)
{
    StartWithHostOnTesterTwo(false);
    ASSERT_TRUE(tester2_.SendFrame('R', "MS,PB0012,LB0005"));
    EXPECT_TRUE(kvtest::WaitFor(
        [&] { return Logged("Tester2: Remote Control - FlexiBin sorter option not activated!"); },
        30s));
    EXPECT_TRUE(Logged("Tester2: Remote Control - Received: MS,PB0012,LB0005"));
    EXPECT_EQ(tester2_.Received(), "") << testersim::TesterSim::Printable(tester2_.Received());
}

// The setup's OK gives a tester the type picked on its page, and the settings saved by that OK
// carry it: "TesterNo2Type" becomes 5 (QM) where the start had 0.
TEST_F(SerialTesterRunTest, TheSetupsOkSavesTheTesterTypeItGave)
{
    Settings(0, 0);
    ASSERT_TRUE(WithSupervisor());
    Start();
    ASSERT_TRUE(TwoExchanges());
    ASSERT_TRUE(ShownBySupervisor("frmSystemSetupForm"));
    ASSERT_EQ(Text("frmSystemSetupForm", "rgTester2Type"), "Def");
    const auto set = OnItsPage("SET frmSystemSetupForm rgTester2Type QM");
    ASSERT_TRUE(set.ok) << set.text;
    ASSERT_TRUE(op_.Command("POST frmSystemSetupForm btnOK").ok);
    // OK has saved once its notice is shown (the exit it then asks for is the main window's).
    ASSERT_TRUE(kvtest::WaitFor(
        [&] {
            for (const apptest::Box& b : Boxes())
                if (b.caption == "System Setup" && b.text.rfind("Note: Setting saved !", 0) == 0)
                    return true;
            return false;
        },
        30s));
    program_->Signal(SIGTERM);
    EXPECT_EQ(program_->Wait(), 0);
    ended_ = true;
    const auto saved = varianttest::ExportIntegers(home_, kComPort);
    EXPECT_EQ(saved.at(kComPort + "\\TesterNo2Type"), 5);
    EXPECT_EQ(saved.at(kComPort + "\\TesterNo1Type"), 0);
}

// The stepper reference of the manual-mode window without the QM host's TCP link asks the QM host
// behind a tester port for its Dadudo summary: tester 1 when it is of type 5, else tester 2 when
// it is; with neither of type 5 nobody is asked.
struct DadudoCase {
    int type1, type2;
    bool asks1, asks2;
};

class SerialTesterDadudoRunTest : public SerialTesterRunTest,
                                  public ::testing::WithParamInterface<DadudoCase> {};

TEST_P(SerialTesterDadudoRunTest, TheStepperReferenceAsksTheTesterOfType5ForItsDadudoSummary)
{
    const DadudoCase& c = GetParam();
    ASSERT_TRUE(tester1_.SetKnob("type", c.type1));
    ASSERT_TRUE(tester2_.SetKnob("type", c.type2));
    Settings(c.type1, c.type2);
    // The presses ask the level of the one pressing: an operator logs in first.
    ASSERT_TRUE(varianttest::WriteUsers(home_, {{"OP5", "Bo Tan", 5, "5151"}}));
    modal_ = "frmPassword|txtEditStaffID=OP5|txtEditPassword=5151|btnPasswordOK\n";
    Start();
    ASSERT_TRUE(TwoExchanges());
    ASSERT_EQ(Menu("mnuLogout"), "");  // nobody logged in: the login dialog
    tester1_.ClearReceived();
    tester2_.ClearReceived();
    ASSERT_TRUE(plc_.Command("LOG CLEAR").ok);
    ASSERT_TRUE(op_.Command("SHOW frmManualMode").ok);
    ASSERT_TRUE(OnItsPage("POST frmManualMode btnReferenceWithoutTurntable").ok);
    // The confirmation comes after the request: once the soft PLC has the reference request,
    // the request has gone.
    EXPECT_TRUE(kvtest::WaitFor(
        [&] {
            plc_.Command("SYNC 2");
            const std::vector<std::string> lines = plc_.Command("LOG").lines;
            return std::find(lines.begin(), lines.end(), "REQUEST DBX2.6") != lines.end();
        },
        30s))
        << "no stepper reference request";
    const std::string request = "\x1bJM213X\r\n";
    EXPECT_EQ(tester1_.Received() == request, c.asks1)
        << testersim::TesterSim::Printable(tester1_.Received());
    EXPECT_EQ(tester2_.Received() == request, c.asks2)
        << testersim::TesterSim::Printable(tester2_.Received());
    if (!c.asks1) {
        EXPECT_EQ(tester1_.Received(), "");
    }
    if (!c.asks2) {
        EXPECT_EQ(tester2_.Received(), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Types, SerialTesterDadudoRunTest,
                         ::testing::Values(DadudoCase{5, 5, true, false},
                                           DadudoCase{0, 5, false, true},
                                           DadudoCase{2, 0, false, false}),
                         [](const ::testing::TestParamInfo<DadudoCase>& info) {
                             return "Tester1Type" + std::to_string(info.param.type1) +
                                    "Tester2Type" + std::to_string(info.param.type2);
                         });

// The QM host behind tester 1 (type 5) asks for the lot's summary with "PROTOCOL": the program
// answers on that port with host-file-link side 1's block between ESC "D1" and ESC "D2".
TEST_F(SerialTesterRunTest, TheHostsProtocolRequestOnTesterOneGetsTheLotSummary)
{
    const std::string esc(1, '\x1b');
    ASSERT_TRUE(tester1_.SetKnob("type", 5));
    Settings(5, 0);
    Start();
    tester1_.ClearReceived();
    ASSERT_TRUE(tester1_.Send(esc + "LPROTOCOL" + std::string(1, '\0')));
    ASSERT_TRUE(kvtest::WaitFor(
        [&] { return tester1_.Received().find(esc + "D2") != std::string::npos; }, 30s))
        << testersim::TesterSim::Printable(tester1_.Received());
    const std::string got = tester1_.Received();
    EXPECT_EQ(got.rfind(esc + "D1Lot id         : ", 0), 0u)
        << testersim::TesterSim::Printable(got);
    EXPECT_NE(got.find("\r\nTotal units    : "), std::string::npos)
        << testersim::TesterSim::Printable(got);
    EXPECT_EQ(tester2_.Received(), "");
}

// Two checksummed results of tester 1 in one write: the program reads them together, so the
// second meets station A1's hand-over of the first still running (it takes passes of the 1 ms
// thread and a PLC scan): the first is armed, the second is refused and told by the ungated line,
// with diagnostics mode off, in which the gated refusal line stays out. The PLC's exchanges are
// not slowed: that would starve the window's own thread, which reads the port and the log.
TEST_F(SerialTesterRunTest, TesterOnesResultThatCannotReachThePlcIsToldInTheLog)
{
    Settings(0, 0,
             "[" + kKavron + "\\FlexiBin]\r\n\"RS232TestResultActivated\"=dword:00000001\r\n\r\n");
    Start();
    ASSERT_TRUE(TwoExchanges());
    const std::string head = "* Tester1Error | ";
    const std::string tail =
        " | Fail to transfer RS232 test result to PLC. Return value error = 0 .";
    const auto errorLines = [&] {
        std::vector<std::string> found;
        for (const std::string& l : TesterLog())
            if (l.rfind(head, 0) == 0) found.push_back(l);
        return found;
    };
    ASSERT_TRUE(errorLines().empty());
    const std::string result =
        "\x1b"
        "C9" +
        std::string(1, '\0') + char(testersim::TesterSim::Checksum("9"));
    ASSERT_TRUE(tester1_.Send(result + result));
    EXPECT_TRUE(kvtest::WaitFor([&] { return !errorLines().empty(); }, 60s)) << TesterLog().size();
    // The first result reached the PLC at station A1.
    EXPECT_TRUE(kvtest::WaitFor(
        [&] {
            const std::vector<std::string> log = plc_.Command("LOG").lines;
            return std::find(log.begin(), log.end(), "RESULT 1 9 0") != log.end();
        },
        60s));
    const std::vector<std::string> lines = errorLines();
    ASSERT_EQ(lines.size(), 1u);
    const std::string& line = lines[0];
    ASSERT_GE(line.size(), head.size() + tail.size());
    EXPECT_EQ(line.substr(line.size() - tail.size()), tail) << line;
    // The date and the time between the two bars, joined by ":".
    const std::string stamp = line.substr(head.size(), line.size() - head.size() - tail.size());
    EXPECT_NE(stamp.find(':'), std::string::npos) << line;
    for (const std::string& l : TesterLog())
        EXPECT_EQ(l.find("Cannot start executing result exchange with PLC."), std::string::npos)
            << l;
}

// The tape reel reports to the QM host behind tester 1 (type 5), reached from the soft PLC's tape
// 1 abort: station 1 shows its reel (Bau No. and the required 25), its scanner is on and the
// running lot's control file has "#BS", which ticks the lot start's barcode-scan option. A reel
// that holds the required quantity goes out as complete (TCR) and the host's acknowledgement is
// logged; the next reel, one unit short, goes out as incomplete (TAR) with its own count, not the
// last reel's; three refusals: two re-sends of the same frame, then the give-up line and no fourth
// send, and the hand-over thread tells no acknowledgement for them.
class SerialTesterReelReportRunTest : public SerialTesterRunTest {
protected:
    // `extra` more lines of settings.
    void StartWithHostOnTesterOne(const std::string& extra = "")
    {
        ASSERT_TRUE(tester1_.SetKnob("type", 5));
        Settings(5, 0,
                 extra + "[" + kKavron +
                     "\\QuelmMaster]\r\n\"Activated\"=dword:00000001\r\n"
                     "\"PartialOrFullReelAbortFeature\"=dword:00000001\r\n\r\n[" +
                     kKavron +
                     "\\PLC\\ReadDB53]\r\n\"Activated\"=dword:00000001\r\n\r\n"
                     "[HKEY_CURRENT_USER\\Software\\ORVO\\SOFTWARE]\r\n"
                     "\"ActivateScanner1\"=dword:00000001\r\n\r\n"
                     "[HKEY_CURRENT_USER\\Software\\ORVO\\LastUseData]\r\n"
                     "\"Tape1ScanLotNo\"=\"BAU-4711\"\r\n\"Tape1ScanQty\"=\"25\"\r\n"
                     "\"ControlFile\"=\"#BS\"\r\n\r\n");
        // The supervisor opens the Start Lot window here and the tester window later.
        ASSERT_TRUE(WithSupervisor(2));
        Start();
        ASSERT_TRUE(TwoExchanges());
        ASSERT_EQ(Text("frmMainForm", "lblTape1BauNo"), "BAU-4711");
        ASSERT_EQ(Text("frmMainForm", "lblTape1Qty"), "25");
        // The running lot's control file asks for the scan: the lot start's box shows it.
        ASSERT_TRUE(ShownBySupervisor("frmStartLot"));
        const auto ticked = [&] {
            const auto r = op_.Command("STATE frmStartLot cbScanOption");
            return r.ok && r.text == "1";
        };
        ASSERT_TRUE(kvtest::WaitFor(ticked, 30s));
    }
    // Tape 1 holding `taped` units aborts, the abort handing over `detape` (tape 1's detape
    // words, "detaper running splice taped"; none: as they stand): once the program answers, the
    // PLC drops its request and the answer falls.
    bool AbortTapeOne(int taped, const std::string& detape = "")
    {
        // The count with tape 1's change bit, which has the program read the counters again.
        if (!plc_.Command("SET DB12.DBW46 " + std::to_string(taped)).ok) return false;
        if (!plc_.Command("SET DB1.DBX6.5 1").ok) return false;
        if (!kvtest::WaitFor([&] { return Get("DB1.DBX6.5") == 0; }, 60s)) return false;
        if (!TwoExchanges()) return false;
        return bool(Signal("TAPEABORT 1", "DB52.DBX153.1", detape, 60s));
    }
    // A line of the tester log: the time, ": " and `text`.
    bool LoggedAfterTime(const std::string& text)
    {
        for (const std::string& l : TesterLog())
            if (l.size() > text.size() + 2 && l.substr(l.size() - text.size() - 2) == ": " + text)
                return true;
        return false;
    }
    // The tester log's lines holding `part`.
    int Count(const std::string& part)
    {
        const std::vector<std::string> lines = TesterLog();
        return int(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
            return l.find(part) != std::string::npos;
        }));
    }
    // The hand-over thread's own lines shown, the ends of its jobs among them.
    // The supervisor brings the tester window up to tick its box.
    ::testing::AssertionResult SystemLines()
    {
        if (auto shown = ShownBySupervisor("frmTester"); !shown) return shown;
        const auto r = op_.Command("CHECK frmTester cbTestSystemDiagnostic 1");
        if (r.ok) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << r.text;
    }
};

TEST_F(SerialTesterReelReportRunTest, TheReelGoesOutCompleteOrIncompleteByItsTapedQuantity)
{
    StartWithHostOnTesterOne();
    // In turn: the second reel's report must carry its own count, not the first one's.
    const struct {
        int taped;
        const char* frame;  // station, rest, second and first label field (none scanned), taped
        const char* ack;
        const char* never;  // the other kind, which this reel must not go out as
    } reels[] = {
        {25, "\x1bTCR,1,,,,25\r\n", "Tester1: Received Tape1 TCR ACK command from QM !", "TAR"},
        {24, "\x1bTAR,1,,,,24\r\n", "Tester1: Received Tape1 TAR ACK command from QM !", "TCR"},
    };
    for (const auto& r : reels) {
        SCOPED_TRACE(r.frame);
        tester1_.ClearReceived();
        ASSERT_TRUE(AbortTapeOne(r.taped));
        EXPECT_TRUE(tester1_.WaitForTail(r.frame, 30s))
            << testersim::TesterSim::Printable(tester1_.Received());
        EXPECT_TRUE(kvtest::WaitFor([&] { return LoggedAfterTime(r.ack); }, 30s));
        EXPECT_EQ(tester1_.Received().find(r.never), std::string::npos)
            << testersim::TesterSim::Printable(tester1_.Received());
    }
}

TEST_F(SerialTesterReelReportRunTest, ThreeRefusalsGiveTwoResendsThenTheGiveUpLine)
{
    StartWithHostOnTesterOne();
    ASSERT_TRUE(SystemLines());
    const struct {
        int taped;
        const char* frame;
        const char* giveUp;
    } cases[] = {
        {25, "\x1bTCR,1,,,,25\r\n",
         "Tester1: Received Tape1 TCR -1 command from QM after sent at 3 times !"},
        {7, "\x1bTAR,1,,,,7\r\n",
         "Tester1: Received Tape1 TAR -1 command from QM after sent at 3 times !!"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(tester1_.SetKnob("reelrefuse", 3));
        tester1_.ClearReceived();
        const int before = tester1_.ReelReports();
        ASSERT_TRUE(AbortTapeOne(c.taped)) << c.frame;
        EXPECT_TRUE(kvtest::WaitFor([&] { return LoggedAfterTime(c.giveUp); }, 30s)) << c.giveUp;
        EXPECT_TRUE(tester1_.WaitForReelReports(before + 3, 30s));
        std::string three;
        for (int i = 0; i < 3; ++i) three += c.frame;
        EXPECT_EQ(tester1_.Received(), three)
            << testersim::TesterSim::Printable(tester1_.Received());
        // The give-up settles the report: nothing more goes out while the host keeps still.
        EXPECT_TRUE(TwoExchanges());
        EXPECT_EQ(tester1_.ReelReports(), before + 3);
    }
    // The hand-over thread tells an acknowledgement only for the reel the host acknowledged; that
    // job could start only once the refused reels' jobs had ended.
    const std::string acknowledged = "Successful receive Tape1 ACK from QM (";
    ASSERT_TRUE(AbortTapeOne(25));
    EXPECT_TRUE(kvtest::WaitFor([&] { return Count(acknowledged) > 0; }, 30s));
    EXPECT_EQ(Count(acknowledged), 1);
}

// The detape reports to the QM host behind tester 1, reached as the operator and the soft PLC
// reach them: detaper 1 on with its label reader on the simulator's line, tape station 1 on with
// the reel group "G1" the detape labels carry. A reel scanned at the detape window is loaded (its
// DB52 reel-loaded bit raised); tape 1's abort then reports the tape reel with the detaped reels
// it holds, and the detape window's abort reports the detape reel with what is left on it.
class SerialTesterDetapeReportRunTest : public SerialTesterReelReportRunTest {
protected:
    void SetUp() override
    {
        SerialTesterReelReportRunTest::SetUp();
        StartWithHostOnTesterOne(
            "[" + kKavron + "\\SerialPorts]\r\n\"COM1\"=\"" + readerPty_.DevicePath() +
            "\"\r\n\r\n[" + kKavron +
            "\\Detape\\1]\r\n\"DetapeActivated\"=dword:00000001\r\n\r\n[" + kKavron +
            "\\DetapeScanner\\1]\r\n\"ActivateDetapeScanner\"=dword:00000001\r\n"
            "\"DetapeScannerComPort\"=dword:00000000\r\n\r\n"
            "[HKEY_CURRENT_USER\\Software\\ORVO\\DEFAULT]\r\n\"ActivatedTS1\"=dword:"
            "00000001\r\n\r\n"
            "[HKEY_CURRENT_USER\\Software\\ORVO\\LastUseData]\r\n\"Tape1ScanGroup\"=\"G1\"\r\n"
            "\"StartLotNo\"=\"LOTD7\"\r\n\r\n");
    }
    // The reel of `label` scanned at detaper 1 and loaded: true once its reel-loaded bit stands.
    ::testing::AssertionResult LoadReel(const std::string& label)
    {
        const std::string set = reader_.Execute("LABEL " + label);
        if (set != "OK") return ::testing::AssertionFailure() << "reader: " << set;
        if (!op_.Command("CLICK frmDetape btnDetapeScanner1").ok)
            return ::testing::AssertionFailure() << "no scan button";
        if (!kvtest::WaitFor([&] { return Get("DB52.DBX154.2") == 1; }, 30s)) {
            ::testing::AssertionResult r = ::testing::AssertionFailure() << "not loaded:";
            for (const apptest::Box& b : Boxes()) r << " [" << b.caption << ": " << b.text << "]";
            return r;
        }
        return ::testing::AssertionSuccess();
    }
    std::string TapedRecordFile() const
    {
        std::ifstream in(home_ / "Detape" / "DetapeTaped1.txt", std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    kvtest::PtyPair readerPty_;
    detapesim::DetapeScanner reader_{readerPty_.FarFd()};
};

// Tape 1 aborts holding `taped` units, `detaped` of them from the loaded reel (running ID 1): the
// report is complete (DTCR) when the taped quantity is the required 25, else incomplete (DTAR),
// and its last field lists the one detaped reel as lot ";" quantity. Three refusals give two
// re-sends of the same frame, then the give-up line and no fourth send; an acknowledgement is
// logged. Either way the tape's list of detaped reels is emptied, in its file too, so each reel
// lists only its own; the hand-over thread tells an acknowledgement only for the acknowledged
// (each refused reel's job has ended once the next reel's has).
TEST_F(SerialTesterDetapeReportRunTest, TheTapeReelGoesOutWithTheDetapedReelsItHolds)
{
    ASSERT_TRUE(SystemLines());
    ASSERT_TRUE(LoadReel("L1|D1|P1|G1|1000|200|"));
    const struct {
        int taped, detaped, refusals;
        const char* frame;  // tape, rest, second and first label field (none scanned), taped, list
        const char* line;
    } cases[] = {
        {25, 20, 3,
         "\x1b"
         "DTCR,1,,,,25,L1;20\r\n",
         "Tester1: Received Tape1 DTCR -1 command from QM after sent at 3 times !"},
        {25, 40, 0,
         "\x1b"
         "DTCR,1,,,,25,L1;40\r\n",
         "Tester1: Received Tape1 DTCR ACK commanad from QM !"},
        {7, 10, 3,
         "\x1b"
         "DTAR,1,,,,7,L1;10\r\n",
         "Tester1: Received Tape1 DTAR -1 command from QM after sent at 3 times !!"},
        {24, 30, 0,
         "\x1b"
         "DTAR,1,,,,24,L1;30\r\n",
         "Tester1: Received Tape1 DTAR ACK command from QM !"},
    };
    const std::string acknowledged = "Successful receive Tape1 ACK from QM (";
    int acks = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        ASSERT_TRUE(tester1_.SetKnob("reelrefuse", c.refusals));
        tester1_.ClearReceived();
        const int before = tester1_.ReelReports();
        // DB53 words 12 to 15 of tape 1: detaper, running ID, splice, taped from the reel.
        ASSERT_TRUE(AbortTapeOne(c.taped, "1 1 2 " + std::to_string(c.detaped)));
        EXPECT_TRUE(kvtest::WaitFor([&] { return LoggedAfterTime(c.line); }, 30s))
            << testersim::TesterSim::Printable(tester1_.Received());
        const int sends = c.refusals ? 3 : 1;
        EXPECT_TRUE(tester1_.WaitForReelReports(before + sends, 30s));
        std::string all;
        for (int i = 0; i < sends; ++i) all += c.frame;
        EXPECT_EQ(tester1_.Received(), all) << testersim::TesterSim::Printable(tester1_.Received());
        EXPECT_TRUE(kvtest::WaitFor([&] { return TapedRecordFile() == "\r\n"; }, 30s))
            << TapedRecordFile();
        if (!c.refusals) {
            ++acks;
            EXPECT_TRUE(kvtest::WaitFor([&] { return Count(acknowledged) >= acks; }, 30s));
        }
        EXPECT_EQ(Count(acknowledged), acks);
        EXPECT_TRUE(TwoExchanges());
        EXPECT_EQ(tester1_.ReelReports(), before + sends);
    }
}

// The operator aborts the loaded reel at the stopped machine: the report carries the reel's
// four label fields, what is left of it (its total less the soft PLC's detaped count) and the
// lot with that rest; the reel-loaded bit falls, so the next reel can be scanned. Refused three
// times: two re-sends, then the give-up line; acknowledged: its line. The hand-over thread tells
// the acknowledgement of the second only.
TEST_F(SerialTesterDetapeReportRunTest, TheAbortedDetapeReelGoesOutWithWhatIsLeftOnIt)
{
    ASSERT_TRUE(SystemLines());
    const struct {
        const char* label;
        int count;  // added to the soft PLC's detaper 1 counter
        const char* shown;
        int refusals;
        const char* frame;
        const char* line;
    } cases[] = {
        {"L1|D1|P1|G1|1000|200|", 25, "25", 3,
         "\x1b"
         "DDAR,1,L1,D1,P1,G1,975,L1;975\r\n",
         "Tester1: Received Detape1 DAR -1 command from QM after sent at 3 times !"},
        {"L2|D2|P2|G1|500|0|", 75, "100", 0,
         "\x1b"
         "DDAR,1,L2,D2,P2,G1,400,L2;400\r\n",
         "Tester1: Received Detape1 DAR ACK command from QM !"},
    };
    const std::string acknowledged = "Successful receive Detape datalog ACK from QM (";
    int acks = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_TRUE(LoadReel(c.label));
        ASSERT_TRUE(plc_.Command("DETAPE 1 " + std::to_string(c.count)).ok);
        ASSERT_TRUE(kvtest::WaitFor(
            [&] { return Text("frmDetape", "lblDetape1DetapedQty") == c.shown; }, 30s))
            << Text("frmDetape", "lblDetape1DetapedQty");
        ASSERT_TRUE(tester1_.SetKnob("reelrefuse", c.refusals));
        tester1_.ClearReceived();
        const int before = tester1_.ReelReports();
        ASSERT_TRUE(op_.Command("CLICK frmDetape btnAbortDetape1").ok);
        EXPECT_TRUE(kvtest::WaitFor([&] { return LoggedAfterTime(c.line); }, 30s))
            << testersim::TesterSim::Printable(tester1_.Received());
        const int sends = c.refusals ? 3 : 1;
        EXPECT_TRUE(tester1_.WaitForReelReports(before + sends, 30s));
        std::string all;
        for (int i = 0; i < sends; ++i) all += c.frame;
        EXPECT_EQ(tester1_.Received(), all) << testersim::TesterSim::Printable(tester1_.Received());
        EXPECT_TRUE(kvtest::WaitFor([&] { return Get("DB52.DBX154.2") == 0; }, 30s));
        if (!c.refusals) {
            ++acks;
            EXPECT_TRUE(kvtest::WaitFor([&] { return Count(acknowledged) >= acks; }, 30s));
        }
        EXPECT_EQ(Count(acknowledged), acks);
        EXPECT_TRUE(TwoExchanges());
        EXPECT_EQ(tester1_.ReelReports(), before + sends);
    }
}

}  // namespace
