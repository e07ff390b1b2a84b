// The variant main window's show and master timer, judged from outside: halbreck-variant beside
// the soft PLC laid out as the variant's. The show leaves its windows minimised in their order and
// the bin display maximised; each tick shows the time, closes the windows above the user's level
// (the child windows and those shown modally at a level), walks "RUN" across its label, saves the
// error history at its scheduled hours and shows manual mode's test sites from DB53; the close lets
// the host file link's restart marker pass.
#include "sim/softplc/ControlClient.h"
#include "tests/app/ProgramProcess.h"
#include "tests/variant/app/VariantRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string kKavron = "HKEY_LOCAL_MACHINE\\Software\\Velmarke\\Kavron";

std::string Login(const std::string& staffId, const std::string& password)
{
    return "frmPassword|txtEditStaffID=" + staffId + "|txtEditPassword=" + password +
           "|btnPasswordOK\n";
}

class MasterTimerRunTest : public ::testing::Test, protected varianttest::ProgramRun {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StartSimulator());
        ASSERT_TRUE(varianttest::WriteUsers(home_, {{"SUP8", "Ann Lee", 8, "954"},
                                                    {"OP5", "Bo Tan", 5, "5151"},
                                                    {"ENG9", "Di Wu", 9, "9090"},
                                                    {"TOP10", "Cy Ng", 10, "1010"}}));
    }
    void Start()
    {
        ASSERT_TRUE(StartProgram()) << "no operator socket";
        ASSERT_TRUE(HandOverReleased()) << "the start did not end";
    }
    void Terminate()
    {
        program_->Signal(SIGTERM);
        EXPECT_EQ(program_->Wait(), 0);
    }
    std::string Ask(const std::string& line)
    {
        const softplc::ControlClient::Reply r = op_.Command(line);
        return r.ok ? r.text : "ERR " + r.text;
    }
    // The home's file names, for a failure's message.
    std::string Files() const
    {
        std::string out;
        for (const fs::directory_entry& e : fs::directory_iterator(home_))
            out += e.path().filename().string() + " ";
        return out;
    }
    std::string State(const std::string& form) { return Ask("STATE " + form); }
    // The main window's first status panel, the time.
    std::string TimePanel()
    {
        const std::string panels = Ask("TEXT frmMainForm barMainStatusBar");
        return panels.substr(0, panels.find('|'));
    }
    // Logged in by the modal script, the user opens `items`: `gated` (a window with a level) and
    // `kept` (one without) stay open through two ticks; once the user logs out `gated` is closed
    // (minimised) at the next tick and `kept` stays open.
    void OpenThenLogOut(const std::vector<std::string>& items, const std::string& gated,
                        const std::string& kept)
    {
        ASSERT_EQ(Menu("mnuLogout"), "");  // nobody logged in: the login dialog
        for (const std::string& item : items) ASSERT_EQ(Menu(item), "") << item;
        ASSERT_EQ(State(gated), "normal");
        ASSERT_TRUE(TwoTicks());
        EXPECT_EQ(State(gated), "normal") << "closed at the user's own level";

        ASSERT_EQ(Menu("mnuLogout"), "");  // logged in: logs out
        EXPECT_TRUE(kvtest::WaitFor([&] { return State(gated) == "minimized"; }, 30s))
            << State(gated);
        ASSERT_TRUE(TwoTicks());
        EXPECT_EQ(State(kept), "normal");
    }
    // Two more ticks of the master timer: the time panel changed twice.
    bool TwoTicks() { return Ticks(2); }
    // `n` more ticks: the panel is set at the start of a tick, and a command runs between ticks,
    // so each change seen is a whole tick done.
    bool Ticks(int n)
    {
        for (int i = 0; i < n; ++i) {
            const std::string shown = TimePanel();
            if (!kvtest::WaitFor([&] { return TimePanel() != shown; }, 30s)) return false;
        }
        return true;
    }
};

// The show's windows wait minimised, in the start's order; the error window stays hidden and the
// production screen, the bin display, is maximised.
TEST_F(MasterTimerRunTest, TheShowMinimisesItsWindowsInOrderAndMaximisesTheBinDisplay)
{
    Start();
    const std::vector<std::string> order = {
        "frmErrHistory",     "frmManualMode",       "frmTester",    "frmScanner",
        "frmVision",         "frmMachineDataSetup", "frmSystemLog", "frmSECSGEM",
        "frmTemperatureLog", "frmMachineDatalog"};
    std::vector<std::string> shown;
    for (const std::string& line : Trace())
        if (line.rfind("show minimised ", 0) == 0) shown.push_back(line.substr(15));
    EXPECT_EQ(shown, order);
    for (const std::string& form : order) EXPECT_EQ(State(form), "minimized") << form;
    EXPECT_EQ(State("frmDisplayBinsQty"), "maximized");
    EXPECT_EQ(Ask("VISIBLE frmErrorMsg"), "0");
    Terminate();
}

// A window above the user's level closes at the next tick: the machine data setup (level 5) stays
// open for an operator of level 5 and is minimised once the operator logs out; the error history
// (no level) stays open. A window left minimised is not touched.
TEST_F(MasterTimerRunTest, WindowsAboveTheUsersLevelCloseAtTheNextTick)
{
    modal_ = Login("OP5", "5151");
    Start();
    OpenThenLogOut({"mnuMachineSetup", "mnuErrorHistory"}, "frmMachineDataSetup", "frmErrHistory");
    EXPECT_EQ(State("frmSystemLog"), "minimized");
    Terminate();
}

// Each window the menu shows modally at a level, and those a window so shown shows from its
// buttons (the module setup's block list, the lot start's new-lot dialog), stays open through a
// tick while the user keeps the level it was opened at, and the first tick after the user logs out
// closes it. The modal scripts keep each window up (a step waiting for a control it has not) until
// something else closes it.
TEST_F(MasterTimerRunTest, EveryModalWindowOfALevelIsClosedByTheTickAfterTheLogOut)
{
    ASSERT_TRUE(varianttest::ImportSettings(
        home_,
        "[" + kKavron + "\\PLC\\UserSettings]\r\n\"SetLimitPasswordLevel\"=dword:00000009\r\n"));
    struct User {
        const char* staffId;
        const char* password;
    };
    const User op5{"OP5", "5151"}, sup8{"SUP8", "954"}, eng9{"ENG9", "9090"},
        top10{"TOP10", "1010"};
    const struct {
        const char* item;
        User user;
        // The windows shown, outermost first, each with the steps taken in it before it waits.
        std::vector<std::string> shown;
    } cases[] = {
        {"mnuStartLot", op5, {"frmStartLot"}},
        {"mnuProductDirectory", sup8, {"frmProductDirectory"}},
        {"mnuBinDef", sup8, {"frmBinDef"}},
        {"mnuReelSetup", sup8, {"frmReelSetup"}},
        {"mnuShiftSetup", sup8, {"frmShift"}},
        {"mnuLotControl", sup8, {"frmLotCtrl"}},
        {"mnuErrorMsgSetup", sup8, {"frmEditErrorMsg"}},
        {"mnuSystemSetup", sup8, {"frmSystemSetupForm"}},
        {"mnuSystemPassword", top10, {"frmEditPassword"}},
        {"mnuModules", sup8, {"frmModuleSetupForm"}},
        {"mnuAliasMapping", sup8, {"frmAliasMapping"}},
        {"mnuUserPLCSettings", eng9, {"frmPLCUserSettings"}},
        {"mnuCodeTable", sup8, {"frmCodeTable"}},
        {"mnuVisionBinMapSecsGemQM", sup8, {"frmVisionBinMapSecsGemQM"}},
        {"mnuOtherRejectBinMapQM", sup8, {"frmOtherRejectBinMapQM"}},
        {"mnuHiwinTapeMotorSetup", op5, {"frmHiwinTapeMotorConfiguration"}},
        {"mnuModules", sup8, {"frmModuleSetupForm|ctlTab10|btnRegisterDB", "frmPLCDBList"}},
        {"mnuStartLot", op5, {"frmStartLot|btnNewLot", "frmCreateNewLot"}},
    };
    // A window named in several cases takes its lines in turn, as the cases show it.
    for (const auto& c : cases) {
        modal_ += Login(c.user.staffId, c.user.password);
        for (const std::string& shown : c.shown) modal_ += shown + "|~heldOpen\n";
    }
    Start();
    for (const auto& c : cases) {
        std::vector<std::string> windows;
        std::string named = c.item;
        for (const std::string& shown : c.shown) {
            windows.push_back(shown.substr(0, shown.find('|')));
            named += " " + windows.back();
        }
        SCOPED_TRACE(named);
        const auto all = [&](const std::string& visible) {
            for (const std::string& w : windows)
                if (Ask("VISIBLE " + w) != visible) return false;
            return true;
        };
        ASSERT_EQ(Menu("mnuLogout"), "");  // nobody logged in: the login dialog
        ASSERT_EQ(Text("frmMainForm", "txtStaffID"), c.user.staffId);
        const auto posted = op_.Command("POST frmMainForm " + std::string(c.item));
        ASSERT_TRUE(posted.ok) << posted.text;
        ASSERT_TRUE(kvtest::WaitFor([&] { return all("1"); }, 30s)) << "not shown";
        ASSERT_TRUE(Ticks(1));
        EXPECT_TRUE(all("1")) << "closed at the user's own level";

        ASSERT_EQ(Menu("mnuLogout"), "");  // logged in: logs out
        if (!kvtest::WaitFor([&] { return all("0"); }, 30s)) {
            ADD_FAILURE() << "left open after the log-out";
            // Each window's own wait (60 s, the outer one's after the inner's) ends at last: the
            // next case starts with nothing shown.
            ASSERT_TRUE(kvtest::WaitFor([&] { return all("0"); }, 130s));
        }
    }
    Terminate();
}

// Every window made to live inside the main window is one of its MDI children: the frame places
// them (tile, cascade) and the master timer's gate reaches them. The dialogs are not.
TEST_F(MasterTimerRunTest, TheWindowsInsideTheMainWindowAreItsChildren)
{
    Start();
    std::vector<std::string> want = {"frmDisplayBinsQty", "frmErrHistory",
                                     "frmHourlyStats",    "frmMachineDataSetup",
                                     "frmMachineDatalog", "frmMachineStats",
                                     "frmManualMode",     "frmModuleSignalTimeMeasurement",
                                     "frmModuleTimer",    "frmOrvonet",
                                     "frmPLCIOCtrl",      "frmReportGenerate",
                                     "frmSECSGEM",        "frmScanner",
                                     "frmSystemLog",      "frmTemperatureLog",
                                     "frmTester",         "frmVision",
                                     "TfrmOrvonetOnline", "TfrmVarianceCount"};
    std::sort(want.begin(), want.end());
    std::string text;
    for (const std::string& name : want) text += " " + name;
    EXPECT_EQ(Ask("CHILDREN frmMainForm"), text.substr(1));
    Terminate();
}

// Scanner Diagnostic (level 5) shown for a supervisor is closed, that is minimised, by the tick
// after the log-out; the vision window (no level) stays open.
TEST_F(MasterTimerRunTest, ALogOutClosesTheScannerWindow)
{
    modal_ = Login("SUP8", "954");
    Start();
    OpenThenLogOut({"mnuBarcode", "mnuVisionOnline"}, "frmScanner", "frmVision");
    Terminate();
}

// With the machine running the status label reads "RUN" and moves one alignment a tick: left,
// centre, right and round again.
TEST_F(MasterTimerRunTest, RunWalksAcrossItsLabelOneStepATick)
{
    Start();
    ASSERT_TRUE(IntoAuto()) << "the machine does not go into auto";
    ASSERT_TRUE(
        kvtest::WaitFor([&] { return Ask("TEXT frmMainForm labelMachineStatus") == "RUN"; }, 30s))
        << Ask("TEXT frmMainForm labelMachineStatus");
    std::set<std::string> seen;
    std::vector<std::string> steps;
    EXPECT_TRUE(kvtest::WaitFor(
        [&] {
            const std::string a = Ask("STATE frmMainForm labelMachineStatus");
            if (steps.empty() || steps.back() != a) steps.push_back(a);
            seen.insert(a);
            return steps.size() >= 4;
        },
        60s));
    EXPECT_EQ(seen, (std::set<std::string>{"left", "center", "right"}));
    const std::vector<std::string> next = {"left", "center", "right"};
    for (size_t i = 1; i < steps.size(); ++i) {
        const size_t at = size_t(std::find(next.begin(), next.end(), steps[i - 1]) - next.begin());
        EXPECT_EQ(steps[i], next[(at + 1) % 3]) << "after " << steps[i - 1];
    }
    Terminate();
}

// At 06:00 of 4 March 2026 the time panel shows the hour, and schedule A (hour 6) saves the error
// history into "EH04032026A.RTF"; schedule B on the same hour is left to A, and schedule C (hour
// 7) has not come.
TEST_F(MasterTimerRunTest, TheErrorHistoryIsSavedAtItsScheduledHour)
{
    ASSERT_TRUE(LayOut(
        "[HKEY_CURRENT_USER\\Software\\ORVO\\Test]\r\n"
        "\"AutoErrorHistorySaveSchA\"=dword:00000006\r\n\"SchAActivate\"=dword:00000001\r\n"
        "\"AutoErrorHistorySaveSchB\"=dword:00000006\r\n\"SchBActivate\"=dword:00000001\r\n"
        "\"AutoErrorHistorySaveSchC\"=dword:00000007\r\n\"SchCActivate\"=dword:00000001\r\n"));
    env_["KAVRON_TEST_CLOCK"] = "2026-03-04 06:00:00";
    Start();
    EXPECT_EQ(TimePanel().rfind("06:0", 0), 0u) << TimePanel();
    EXPECT_TRUE(kvtest::WaitFor([&] { return fs::exists(home_ / "EH04032026A.RTF"); }, 60s))
        << "schedule A saved nothing; the home holds " << Files();
    ASSERT_TRUE(TwoTicks());
    EXPECT_FALSE(fs::exists(home_ / "EH04032026B.RTF"));
    EXPECT_FALSE(fs::exists(home_ / "EH04032026C.RTF"));
    Terminate();
}

// While the machine stands, manual mode's test-site boxes follow DB53's group 1: sites 1 and 3 on.
TEST_F(MasterTimerRunTest, ManualModesTestSitesFollowDb53WhileTheMachineStands)
{
    ASSERT_TRUE(varianttest::ImportSettings(
        home_, "[" + kKavron + "\\PLC\\ReadDB53]\r\n\"Activated\"=dword:00000001\r\n"));
    Start();
    ASSERT_TRUE(TwoExchanges());
    ASSERT_TRUE(plc_.Command("SET DB53.DBX1.0 1").ok);
    ASSERT_TRUE(plc_.Command("SET DB53.DBX1.2 1").ok);
    const auto sites = [&] {
        std::string out;
        for (int n = 1; n <= 6; ++n)
            out += Ask("STATE frmManualMode cbEmptyIndexTest" + std::to_string(n));
        return out;
    };
    EXPECT_TRUE(kvtest::WaitFor([&] { return sites() == "101000"; }, 30s)) << sites();
    Terminate();
}

// Closing needs a user of Exit's level: the product directory ends the login, so the next Exit
// is refused with the status text and the program runs on. Once the host file link's restart
// marker is in its product directory the same Exit closes the program.
TEST_F(MasterTimerRunTest, TheHostsRestartMarkerLetsTheCloseThrough)
{
    const fs::path product = home_ / "drives" / "C" / "SHARE" / "PRODUCT";
    fs::create_directories(product);
    ASSERT_TRUE(varianttest::ImportSettings(
        home_,
        "[" + kKavron +
            "\\Orvonet\\Settings]\r\n\"ProductDirectoryPath\"=\"C:\\\\SHARE\\\\PRODUCT\\\\\"\r\n"));
    modal_ = Login("SUP8", "954");
    Start();
    ASSERT_EQ(Menu("mnuLogout"), "");
    ASSERT_EQ(Menu("mnuProductDirectory"), "");
    ASSERT_TRUE(TwoExchanges());  // the PLC link knows the machine stopped
    ASSERT_EQ(Menu("mnuExit"), "");
    EXPECT_TRUE(
        kvtest::WaitFor([&] { return Traced("message Master password is not valid ! "); }, 30s));
    ASSERT_TRUE(op_.Command("PING").ok) << "the refused close ended the program";

    std::ofstream(product / "restart.cmd") << "restart\r\n";
    op_.Command("MENU frmMainForm mnuExit");  // the program may be gone before it answers
    EXPECT_EQ(program_->Wait(), 0);
}

}  // namespace
