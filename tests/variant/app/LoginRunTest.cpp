// The variant program's login, judged from outside: halbreck-variant beside the soft PLC laid out
// as the variant's, its user table "access.DB" in the home's "DB\" folder, the login dialog
// answered by a modal script as an operator types. A login fills the main window's user panel and
// enables the menu items of the user's level; what only a logged-in operator reaches is then
// reached from the program: Exit ending it, the User PLC Settings behind their own level, the
// start checks of the PC interlock and the open lot, and the lot start's host file link steps.
#include "sim/softplc/ControlClient.h"
#include "tests/app/ProgramProcess.h"
#include "tests/variant/app/VariantRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string kKavron = "HKEY_LOCAL_MACHINE\\Software\\Velmarke\\Kavron";
const std::string kValid = "message Master password is valid ! ";
const std::string kRefused = "message Master password is not valid ! ";

// The dialog as an operator fills it: the staff ID, the password, OK.
std::string Login(const std::string& staffId, const std::string& password)
{
    return "frmPassword|txtEditStaffID=" + staffId + "|txtEditPassword=" + password +
           "|btnPasswordOK\n";
}

class LoginRunTest : public ::testing::Test, protected varianttest::ProgramRun {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StartSimulator());
        ASSERT_TRUE(varianttest::WriteUsers(home_, {{"SUP8", "Ann Lee", 8, "954"},
                                                    {"OP5", "Bo Tan", 5, "5151"},
                                                    {"TOP10", "Cy Ng", 10, "1010"}}));
    }
    // The program, once its start is through (the result hand-over released).
    void Start()
    {
        ASSERT_TRUE(StartProgram()) << "no operator socket";
        ASSERT_TRUE(kvtest::WaitFor([&] { return Traced("show hand-over released"); }, 60s));
    }

    std::vector<std::string> Trace() const { return apptest::ReadLines(home_ / "trace.txt"); }
    bool Traced(const std::string& line) const
    {
        const std::vector<std::string> t = Trace();
        return std::find(t.begin(), t.end(), line) != t.end();
    }
    // The program message's last change as the master timer traced it.
    std::string LastMessage() const
    {
        std::string last;
        for (const std::string& line : Trace())
            if (line.rfind("message ", 0) == 0) last = line;
        return last;
    }
    bool MessageBecomes(const std::string& message) const
    {
        return kvtest::WaitFor([&] { return LastMessage() == message; }, 30s);
    }
    // The boxes and the modal forms shown so far; the modal forms of one name.
    std::vector<apptest::Box> Boxes() const { return apptest::ReadBoxes(home_ / "dialogs.txt"); }
    size_t Shown(const std::string& form) const
    {
        const std::vector<apptest::Box> all = Boxes();
        return size_t(std::count_if(all.begin(), all.end(), [&](const apptest::Box& b) {
            return b.kind == "ModalForm" && b.text == form;
        }));
    }
    std::vector<apptest::Box> MessageBoxes() const
    {
        std::vector<apptest::Box> out;
        for (const apptest::Box& b : Boxes())
            if (b.kind != "ModalForm") out.push_back(b);
        return out;
    }
    // Logout while nobody is logged in shows the login dialog.
    void LogIn() { ASSERT_EQ(Menu("mnuLogout"), ""); }
    void Terminate()
    {
        program_->Signal(SIGTERM);
        EXPECT_EQ(program_->Wait(), 0);
    }
};

// Logged out, the operator band leaves Exit disabled. A wrong password closes the dialog without a
// box: the user panel shows "Invalid User" and no staff ID, Exit stays disabled. The right one
// shows the staff ID and name, enables Exit at the user's level 8, and Exit on the stopped
// machine ends the program, keeping the staff ID as the last use's.
TEST_F(LoginRunTest, ALoginFillsTheUserPanelAndItsLevelsExitEndsTheProgram)
{
    modal_ = Login("SUP8", "999") + Login("SUP8", "954");
    Start();
    EXPECT_EQ(Menu("mnuExit"), "mnuExit is disabled");

    LogIn();
    EXPECT_EQ(Shown("frmPassword"), 1u);
    EXPECT_EQ(Text("frmMainForm", "lblOperator"), "Invalid User");
    EXPECT_EQ(Text("frmMainForm", "txtStaffID"), "");
    EXPECT_TRUE(MessageBecomes(kRefused)) << LastMessage();
    EXPECT_EQ(Menu("mnuExit"), "mnuExit is disabled");
    EXPECT_EQ(MessageBoxes(), std::vector<apptest::Box>{}) << "a wrong password shows no box";

    LogIn();
    EXPECT_EQ(Shown("frmPassword"), 2u);
    EXPECT_EQ(Text("frmMainForm", "txtStaffID"), "SUP8");
    EXPECT_EQ(Text("frmMainForm", "lblOperator"), "Ann Lee");
    EXPECT_TRUE(MessageBecomes(kValid)) << LastMessage();
    ASSERT_TRUE(TwoExchanges());
    op_.Command("MENU frmMainForm mnuExit");  // the program may be gone before it answers
    EXPECT_EQ(program_->Wait(), 0);
    const std::string lastUse = "HKEY_CURRENT_USER\\Software\\ORVO\\LastUseData";
    EXPECT_EQ(varianttest::ExportStrings(home_, lastUse)[lastUse + "\\StaffID"], "SUP8");
}

// Logged out, the Start Lot menu item is disabled, and the scripted operator cannot open its
// window past it either: SHOW is refused while the item refuses, so the window's buttons (its
// SECS/GEM New Lot among them) stay out of reach. Logged in, the item opens the window, and
// SHOW of the window the operator may open is taken.
TEST_F(LoginRunTest, LoggedOutTheStartLotWindowOpensNeitherByItsMenuNorPastIt)
{
    modal_ = Login("OP5", "5151") + "frmStartLot|btnClose\n";
    Start();
    EXPECT_EQ(Menu("mnuStartLot"), "mnuStartLot is disabled");
    const auto shown = op_.Command("SHOW frmStartLot");
    EXPECT_FALSE(shown.ok) << shown.text;
    EXPECT_EQ(shown.text,
              "frmStartLot is opened by its menu item, which refuses: mnuStartLot is disabled");
    const auto click = op_.Command("CLICK frmStartLot btnSecsGemNewLot");
    EXPECT_FALSE(click.ok) << click.text;
    EXPECT_EQ(Shown("frmStartLot"), 0u);
    EXPECT_EQ(Shown("frmSECSGEMCreateNewLot"), 0u);

    LogIn();
    ASSERT_EQ(Text("frmMainForm", "txtStaffID"), "OP5");
    EXPECT_EQ(Menu("mnuStartLot"), "");
    EXPECT_EQ(Shown("frmStartLot"), 1u);
    EXPECT_TRUE(op_.Command("SHOW frmStartLot").ok);
    Terminate();
}

// The windows behind a level are refused to the scripted operator as their menu items refuse
// the one logged in: logged out every one; at level 5 those of the setup list (level 8), while
// the Start Lot window of level 5 is taken; at level 8 those too. A window once shown is taken.
TEST_F(LoginRunTest, AWindowBehindALevelIsShownOnlyToALevelItsMenuItemLetsIn)
{
    struct Row {
        const char* form;
        const char* item;
        int level;
    };
    const Row rows[] = {{"frmStartLot", "mnuStartLot", 5},
                        {"frmSystemSetupForm", "mnuSystemSetup", 8},
                        {"frmModuleSetupForm", "mnuModules", 8},
                        {"frmCodeTable", "mnuCodeTable", 8},
                        // An icon from the start: shown, but not brought up.
                        {"frmMachineDataSetup", "mnuMachineSetup", 5},
                        {"frmManualMode", "mnuOnlineManual", 5}};
    modal_ = Login("OP5", "5151") + Login("SUP8", "954");
    Start();
    const auto expect = [&](int level) {
        for (const Row& r : rows) {
            SCOPED_TRACE(std::string(r.form) + " at level " + std::to_string(level));
            const auto shown = op_.Command(std::string("SHOW ") + r.form);
            if (level >= r.level) {
                EXPECT_TRUE(shown.ok) << shown.text;
                continue;
            }
            EXPECT_FALSE(shown.ok);
            EXPECT_EQ(shown.text, std::string(r.form) +
                                      " is opened by its menu item, which refuses: " + r.item +
                                      " is disabled");
        }
    };
    expect(0);
    LogIn();
    ASSERT_EQ(Text("frmMainForm", "txtStaffID"), "OP5");
    expect(5);
    ASSERT_EQ(Menu("mnuLogout"), "");  // the logout, then the next login
    LogIn();
    ASSERT_EQ(Text("frmMainForm", "txtStaffID"), "SUP8");
    expect(8);
    Terminate();
}

// The manual mode's audit lines quote the user panel: after a login at the settings' level 9 or
// more, switching the lifespan counters on is written to the audit trail with the operator's staff
// ID and name. The window stays up as it was across a log-out: there the same buttons ask the
// level of the one pressing, change and store nothing and write no line; a lower user's login
// no longer shows them.
TEST_F(LoginRunTest, TheManualModesAuditLineQuotesTheLoggedInOperatorWhoseLevelThePressesAsk)
{
    modal_ = Login("TOP10", "1010") + Login("OP5", "5151");
    Start();
    LogIn();
    ASSERT_TRUE(op_.Command("SHOW frmManualMode").ok);
    ASSERT_TRUE(OnItsPage("CHECK frmManualMode chkActivateLifeSpanCounter 1").ok);
    ASSERT_TRUE(op_.Command("CLICK frmManualMode btnChangeActivation").ok);
    const auto audit = op_.Command("LINES frmSystemLog txtRESystemLog");
    ASSERT_TRUE(audit.ok) << audit.text;
    const auto manualLines = [](const std::vector<std::string>& lines) {
        return std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
            return l.find("Manual Mode (") != std::string::npos;
        });
    };
    EXPECT_TRUE(std::any_of(audit.lines.begin(), audit.lines.end(), [](const std::string& l) {
        return l.find(", TOP10, Cy Ng, Manual Mode (LifeSpan Counter Limit): \"") !=
                   std::string::npos &&
               l.find("\", Before: \"0\", After: \"1\"") != std::string::npos;
    })) << (audit.lines.empty() ? std::string("no line") : audit.lines.front());
    // The line reaches the audit trail's file, not only its window.
    const fs::path file = home_ / "SystemLog" / "SystemLog.txt";
    EXPECT_TRUE(kvtest::WaitFor(
        [&] {
            const std::vector<std::string> lines = apptest::ReadLines(file);
            return std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
                return l.find(", TOP10, Cy Ng, Manual Mode (LifeSpan Counter Limit): \"") !=
                       std::string::npos;
            });
        },
        30s))
        << file << " lacks the line";

    const std::vector<std::string> loggedOut = {"SET frmManualMode meditSetLimitPasswordLevel 0",
                                                "CHECK frmManualMode chkActivateLifeSpanCounter 0",
                                                "CLICK frmManualMode btnChangeActivation"};
    ASSERT_EQ(Menu("mnuLogout"), "");  // logs out; the window stays as it was
    for (const std::string& step : loggedOut) {
        const auto r = OnItsPage(step);
        ASSERT_TRUE(r.ok) << step << ": " << r.text;
    }
    LogIn();  // level 5
    ASSERT_EQ(Text("frmMainForm", "txtStaffID"), "OP5");
    // A level-5 user is not shown the page's level edits and buttons: nothing to press.
    for (const char* control : {"meditResetErrorPasswordLevel", "btnChangeLabelAndLimitCounter"})
        EXPECT_EQ(op_.Command(std::string("CLICK frmManualMode ") + control).text,
                  std::string(control) + " cannot be reached: it is hidden");
    const std::vector<apptest::Box> boxes = MessageBoxes();
    EXPECT_EQ(std::count_if(boxes.begin(), boxes.end(),
                            [](const apptest::Box& b) {
                                return b.caption == "Manual Mode - LifeSpan Counter Limit" &&
                                       b.text == "Master password is not valid (>= Level 9)";
                            }),
              1)
        << ::testing::PrintToString(boxes);
    const auto after = op_.Command("LINES frmSystemLog txtRESystemLog");
    EXPECT_EQ(manualLines(after.lines), manualLines(audit.lines)) << "no line for a refused press";
    Terminate();
    const std::string key = kKavron + "\\LifeSpanCounter";
    std::map<std::string, long> stored = varianttest::ExportIntegers(home_, key);
    EXPECT_EQ(stored[key + "\\SetLimitPasswordLevel"], 9);
}

// The vision bin map's audit line quotes the logged-in user as the user panel shows it.
TEST_F(LoginRunTest, TheVisionBinMapsAuditLineQuotesTheLoggedInSupervisor)
{
    modal_ = Login("SUP8", "954") + "frmVisionBinMapSecsGemQM|meTHVisionBinNo3=0012|btnOK\n";
    Start();
    LogIn();
    ASSERT_TRUE(MessageBecomes(kValid)) << LastMessage();
    EXPECT_EQ(Menu("mnuVisionBinMapSecsGemQM"), "");
    const auto audit = op_.Command("LINES frmSystemLog txtRESystemLog");
    ASSERT_TRUE(audit.ok) << audit.text;
    EXPECT_TRUE(std::any_of(audit.lines.begin(), audit.lines.end(), [](const std::string& l) {
        return l.find(", SUP8, Ann Lee, Vision Bin Mapping 3: ") != std::string::npos &&
               l.find("BinID (TH) Before: \"3\", BinID (TH) After: \"12\"") != std::string::npos;
    })) << (audit.lines.empty() ? std::string("no line") : audit.lines.front());
    Terminate();
}

// The alert limits open from the File menu beside the machine; their OK's audit line quotes the
// logged-in user as the user panel shows it, and the minimum reaches the registry.
TEST_F(LoginRunTest, TheAlertLimitsOpenForASupervisorAndTheirAuditQuotesThePanel)
{
    modal_ = Login("SUP8", "954");
    Start();
    EXPECT_EQ(Menu("mnuAlert"), "mnuAlert is disabled");
    LogIn();
    ASSERT_TRUE(MessageBecomes(kValid)) << LastMessage();
    // An edit nobody saved (typed, then Cancel): the next showing fills the window again from
    // the store.
    ASSERT_EQ(Menu("mnuAlert"), "");
    ASSERT_TRUE(op_.Command("SET frmLimitSetting meNumerMinQty 099").ok);
    ASSERT_TRUE(op_.Command("CLICK frmLimitSetting btnCancel").ok);
    EXPECT_EQ(Menu("mnuAlert"), "");
    EXPECT_EQ(Text("frmLimitSetting", "meNumerMinQty"), "010") << "not shown again";
    ASSERT_TRUE(op_.Command("SET frmLimitSetting meNumerMinQty 025").ok);
    ASSERT_TRUE(op_.Command("CLICK frmLimitSetting btnOK").ok);
    const auto audit = op_.Command("LINES frmSystemLog txtRESystemLog");
    ASSERT_TRUE(audit.ok) << audit.text;
    EXPECT_TRUE(std::any_of(audit.lines.begin(), audit.lines.end(), [](const std::string& l) {
        return l.find(
                   ", SUP8, Ann Lee, Alert Limit: \"Minimum Qty )\", Before: \"10\", After: "
                   "\"25\"") != std::string::npos;
    })) << (audit.lines.empty() ? std::string("no line") : audit.lines.front());
    Terminate();
    const std::string key = "HKEY_CURRENT_USER\\Software\\KAVRON\\Alert";
    EXPECT_EQ(varianttest::ExportIntegers(home_, key)[key + "\\NumerMinQty"], 25);
}

// The alert limits opened at level 8 stay up beside the machine only while the user has that level:
// the log-out closes them at the next tick of the master timer.
TEST_F(LoginRunTest, TheAlertLimitsCloseBelowTheLevelTheyWereOpenedFor)
{
    modal_ = Login("SUP8", "954");
    Start();
    const auto shown = [&] { return op_.Command("VISIBLE frmLimitSetting").text; };
    LogIn();
    ASSERT_TRUE(MessageBecomes(kValid)) << LastMessage();
    ASSERT_EQ(Menu("mnuAlert"), "");
    ASSERT_EQ(shown(), "1");
    ASSERT_EQ(Menu("mnuLogout"), "");  // logs out
    EXPECT_TRUE(kvtest::WaitFor([&] { return shown() == "0"; }, 30s)) << "left open logged out";
    Terminate();
}

// The menu items follow the level: at 8 the setup list is enabled but System Password (10) is
// not. User PLC Settings pass their own level (9 here), not the item's Tag of 8: refused at 8
// with nothing opened, opened modally at 10. Logout while logged in only logs out.
TEST_F(LoginRunTest, UserPlcSettingsAskTheirOwnLevelAndSystemPasswordLevelTen)
{
    ASSERT_TRUE(varianttest::ImportSettings(
        home_,
        "[" + kKavron + "\\PLC\\UserSettings]\r\n\"SetLimitPasswordLevel\"=dword:00000009\r\n"));
    modal_ = Login("SUP8", "954") + Login("TOP10", "1010");
    Start();
    EXPECT_EQ(Menu("mnuUserPLCSettings"), "mnuUserPLCSettings is disabled");
    LogIn();
    ASSERT_TRUE(MessageBecomes(kValid)) << LastMessage();
    EXPECT_EQ(Menu("mnuSystemPassword"), "mnuSystemPassword is disabled");
    EXPECT_EQ(Menu("mnuUserPLCSettings"), "");
    EXPECT_TRUE(MessageBecomes(kRefused)) << LastMessage();
    EXPECT_EQ(Shown("frmPLCUserSettings"), 0u);

    // Logged in, Logout logs out and shows nothing.
    EXPECT_EQ(Menu("mnuLogout"), "");
    EXPECT_EQ(Shown("frmPassword"), 1u);
    EXPECT_EQ(Text("frmMainForm", "txtStaffID"), "SUP8") << "the panel stays as it was";
    EXPECT_EQ(Menu("mnuUserPLCSettings"), "");
    EXPECT_EQ(Shown("frmPLCUserSettings"), 0u) << "logged out, the level no longer counts";

    LogIn();
    EXPECT_EQ(Shown("frmPassword"), 2u);
    EXPECT_EQ(Text("frmMainForm", "lblOperator"), "Cy Ng");
    EXPECT_EQ(Menu("mnuUserPLCSettings"), "");
    EXPECT_EQ(Shown("frmPLCUserSettings"), 1u);
    EXPECT_EQ(Menu("mnuSystemPassword"), "");
    EXPECT_EQ(Shown("frmEditPassword"), 1u);
    Terminate();
}

// The start checks a logged-in operator meets: the PC interlock, set from the manual mode window
// (level 5), refuses Auto Run with its box before anything else; released, the next check is the
// lot: side 1 of the host file link has none open, so Auto Run and Cycle Run both stop at "Machine
// not allow to run or is End Lot !" and the soft PLC is asked for no run.
TEST_F(LoginRunTest, AStartMeetsThePcInterlockThenTheHostLinksClosedLot)
{
    ASSERT_TRUE(varianttest::ImportSettings(
        home_, "[" + kKavron + "\\Orvonet\\Settings]\r\n\"AllowMachineToRun\"=dword:00000000\r\n"));
    modal_ = Login("OP5", "5151");
    Start();
    LogIn();
    ASSERT_EQ(Text("frmMainForm", "lblOperator"), "Bo Tan");
    ASSERT_TRUE(op_.Command("SHOW frmManualMode").ok);
    ASSERT_TRUE(OnItsPage("CLICK frmManualMode btnRefStop").ok);
    ASSERT_TRUE(TwoExchanges());
    EXPECT_EQ(Get("DB1.DBX3.3"), 1) << "the PC interlock reaches the soft PLC";

    ASSERT_TRUE(plc_.Command("LOG CLEAR").ok);
    ASSERT_TRUE(op_.Command("CLICK frmMainForm btnAutoRun").ok);
    std::vector<apptest::Box> boxes = MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Manual Mode - PC Interlock");
    EXPECT_EQ(
        boxes[0].text,
        "Cannot start machine due to PC Interlock. Go to [Manual Mode] to cancel Interlock !");

    ASSERT_TRUE(op_.Command("CLICK frmManualMode btnRefReady").ok);
    ASSERT_TRUE(TwoExchanges());
    EXPECT_EQ(Get("DB1.DBX3.3"), 0);
    const size_t before = MessageBoxes().size();
    for (const char* button : {"btnAutoRun", "btnCycleRun"}) {
        ASSERT_TRUE(op_.Command(std::string("CLICK frmMainForm ") + button).ok);
        boxes = MessageBoxes();
        ASSERT_GT(boxes.size(), before) << button;
        EXPECT_EQ(boxes.back().caption, "Machine Action") << button;
        EXPECT_EQ(boxes.back().text, "Machine not allow to run or is End Lot !") << button;
        EXPECT_EQ(boxes.back().icon, "warning") << button;
    }
    ASSERT_TRUE(TwoExchanges());
    const std::vector<std::string> log = plc_.Command("LOG").lines;
    for (const char* run : {"AUTORUN", "CYCLERUN"})
        EXPECT_EQ(std::count(log.begin(), log.end(), run), 0) << run;
    Terminate();
}

// The lot start opens only after a login; its activation runs the host file link's upload and
// program check: a site program newer here than on the server is named in the online log and
// told in the link's box.
TEST_F(LoginRunTest, TheLotStartsActivationRunsTheHostLinksProgramCheck)
{
    const fs::path drives = home_ / "drives" / "C";
    const fs::path local = drives / "ZU300" / "PROGRAM" / "FIRST";
    const fs::path server = drives / "SERVER" / "PROG" / "FIRST";
    fs::create_directories(local);
    fs::create_directories(server);
    std::ofstream(server / "SOT23A.PRG") << "SERVER COPY\r\n";
    std::ofstream(local / "SOT23A.PRG") << "LOCAL COPY\r\n";
    fs::last_write_time(server / "SOT23A.PRG", fs::last_write_time(local / "SOT23A.PRG") - 2h);
    ASSERT_TRUE(varianttest::ImportSettings(
        home_, "[" + kKavron +
                   "\\Orvonet\\Settings]\r\n\"ActivateOrvoNet\"=dword:00000001\r\n"
                   "\"TestProgramPath\"=\"C:\\\\SERVER\\\\PROG\\\\\"\r\n"));
    modal_ = Login("OP5", "5151") + "frmStartLot|btnClose\n";
    Start();
    EXPECT_EQ(Menu("mnuStartLot"), "mnuStartLot is disabled");
    EXPECT_EQ(Shown("frmStartLot"), 0u);
    LogIn();
    EXPECT_EQ(Menu("mnuStartLot"), "");
    EXPECT_EQ(Shown("frmStartLot"), 1u);
    const std::vector<apptest::Box> boxes = MessageBoxes();
    const auto check = std::find_if(boxes.begin(), boxes.end(),
                                    [](const apptest::Box& b) { return b.caption == "OrvoNet"; });
    ASSERT_NE(check, boxes.end());
    EXPECT_EQ(check->text,
              "Local test programs is newer than server copy.\nPlease consult supervisor before "
              "proceed!!");
    EXPECT_EQ(check->icon, "error");
    const std::string named = " # OrvoNet: C:\\ZU300\\PROGRAM\\FIRST\\SOT23A.PRG is newer.";
    const auto online = op_.Command("LINES TfrmOrvonetOnline txtREOrvonet");
    ASSERT_TRUE(online.ok) << online.text;
    EXPECT_TRUE(std::any_of(online.lines.begin(), online.lines.end(), [&](const std::string& l) {
        return l.find(named) != std::string::npos;
    })) << (online.lines.empty() ? std::string("no line") : online.lines.front());
    Terminate();
}

// The Edit menu's windows of levels 8 and 10: a supervisor's "Other Reject Bin Map (QM)" opens the
// NG bin map, whose OK keeps a row's TH bin code, QM bin number and description under the QM
// master's key; a level-10 user's "System Password" opens the user-table editor.
TEST_F(LoginRunTest, TheEditMenusNgBinMapAndUserTableEditorOpenAtTheirLevels)
{
    modal_ = Login("SUP8", "954") +
             "frmOtherRejectBinMapQM|editTHBinInfo1=AV10|meQMBinNo1=0012|editBinDescription1=Chip "
             "Out|btnOK\n" +
             Login("TOP10", "1010") + "frmEditPassword|btnCancel\n";
    Start();
    LogIn();
    ASSERT_EQ(Text("frmMainForm", "txtStaffID"), "SUP8");
    ASSERT_EQ(Menu("mnuOtherRejectBinMapQM"), "");
    ASSERT_EQ(Shown("frmOtherRejectBinMapQM"), 1u);
    const std::vector<apptest::Box> boxes = Boxes();
    const auto map = std::find_if(boxes.begin(), boxes.end(), [](const apptest::Box& b) {
        return b.text == "frmOtherRejectBinMapQM";
    });
    ASSERT_NE(map, boxes.end());
    EXPECT_EQ(map->caption, "Test Handler NG Bin Configuration For QM");
    // The registry reaches its file at most 200 ms behind.
    const std::string key = kKavron + "\\QuelmMaster\\NGBinConfiguration";
    const auto row = [&] {
        auto texts = varianttest::ExportStrings(home_, key);
        auto numbers = varianttest::ExportIntegers(home_, key);
        return texts[key + "\\THBinInfo1"] + "|" + std::to_string(numbers[key + "\\QMBinNumber1"]) +
               "|" + texts[key + "\\QMBinNumberDescription1"];
    };
    EXPECT_TRUE(kvtest::WaitFor([&] { return row() == "AV10|12|Chip Out"; }, 30s)) << row();

    ASSERT_EQ(Menu("mnuLogout"), "");
    LogIn();
    ASSERT_EQ(Text("frmMainForm", "txtStaffID"), "TOP10");
    ASSERT_EQ(Menu("mnuSystemPassword"), "");
    EXPECT_EQ(Shown("frmEditPassword"), 1u);
    Terminate();
}

}  // namespace

// The access sweep of the variant's windows that stay up beside the others (the icons of the main
// window): each control that writes, its window brought up by a user of the control's level, the
// level then dropped with the window left open by a log-out or by a lower user's login, then the
// press. The press is refused with its box and nothing is written. (Modal windows take no menu
// while they are up, and this program has no automatic log-off; the program's boxes answer at
// once, so the drops while a press's question waits are in VariantAccessSweep, over the windows
// themselves.)
TEST_F(LoginRunTest, APressAfterTheLevelDroppedIsRefusedAndWritesNothing)
{
    struct Row {
        const char* name;
        const char* user;               // a user of the control's level
        const char* lower;              // a user below it
        std::vector<std::string> open;  // the window brought up, the change made ready
        std::string press;
        std::string refusal;              // the refusal's box
        std::function<size_t()> written;  // what the press writes, counted
    };
    const auto plcLogged = [this](const std::string& entry) {
        return [this, entry] {
            const std::vector<std::string> log = plc_.Command("LOG").lines;
            return size_t(std::count(log.begin(), log.end(), entry));
        };
    };
    const auto audited = [this](const std::string& part) {
        return [this, part] {
            const std::vector<std::string> lines =
                op_.Command("LINES frmSystemLog txtRESystemLog").lines;
            return size_t(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
                return l.find(part) != std::string::npos;
            }));
        };
    };
    const auto asked = [this](const std::string& question) {
        return [this, question] {
            const std::vector<apptest::Box> boxes = MessageBoxes();
            return size_t(std::count_if(boxes.begin(), boxes.end(),
                                        [&](const apptest::Box& b) { return b.text == question; }));
        };
    };
    const Row rows[] = {
        // The bin display's clear of bin 1 (level 5, a double click), its question answered Yes.
        {"bin display Clear Bin 1",
         "OP5",
         "OP4",
         {"SHOW frmDisplayBinsQty"},
         "DBLCLICK frmDisplayBinsQty txtMEditSortBin1Qty",
         "Master password is not valid (>= Level 5)",
         plcLogged("MAILBOX US 1")},
        // The Module Timer's Apply (level 10): a press let through asks its question and stores.
        {"Module Timer Apply",
         "TOP10",
         "SUP8",
         {"SHOW frmModuleTimer"},
         "CLICK frmModuleTimer btnChangeLabelAndTimer",
         "Access denied !!\nMake sure you have administrator access before continue !!",
         asked("Proceed to do changes on Label Description And Preset Timer?")},
        // Manual mode's lifespan activation (the limit level, 9).
        {"manual mode LifeSpan activation",
         "TOP10",
         "SUP8",
         {"SHOW frmManualMode", "CHECK frmManualMode chkActivateLifeSpanCounter 1"},
         "CLICK frmManualMode btnChangeActivation",
         "Master password is not valid (>= Level 9)",
         audited("Manual Mode (LifeSpan Counter Limit)")},
    };
    ASSERT_TRUE(varianttest::WriteUsers(home_, {{"SUP8", "Ann Lee", 8, "954"},
                                                {"OP5", "Bo Tan", 5, "5151"},
                                                {"OP4", "Di Lim", 4, "4141"},
                                                {"TOP10", "Cy Ng", 10, "1010"}}));
    const std::map<std::string, std::string> passwords = {
        {"SUP8", "954"}, {"OP5", "5151"}, {"OP4", "4141"}, {"TOP10", "1010"}};
    // Every case's logins in the order they come: the user, then for a lower login the lower one.
    for (const Row& r : rows)
        for (const bool lower : {false, true})
            modal_ += Login(r.user, passwords.at(r.user)) +
                      (lower ? Login(r.lower, passwords.at(r.lower)) : std::string());
    for (const Row& r : rows) modal_ += Login(r.user, passwords.at(r.user));
    Start();
    const auto opened = [&](const Row& r) {
        LogIn();
        ASSERT_EQ(Text("frmMainForm", "txtStaffID"), r.user);
        for (const std::string& step : r.open) {
            const auto reply = OnItsPage(step);
            ASSERT_TRUE(reply.ok) << step << ": " << reply.text;
        }
    };
    // The window closed (to its icon) as the operator closes it, so that the next case brings it
    // up afresh for its user, as its icon does.
    const auto closed = [&](const Row& r) {
        const std::string form = r.open.front().substr(5);  // "SHOW <form>"
        const auto reply = OnItsPage("CLICK " + form + " btnClose");
        EXPECT_TRUE(reply.ok) << reply.text;
    };
    for (const Row& r : rows)
        for (const bool lower : {false, true}) {
            SCOPED_TRACE(std::string(r.name) + (lower ? ", a lower login" : ", the log-out"));
            ASSERT_NO_FATAL_FAILURE(opened(r));
            ASSERT_EQ(Menu("mnuLogout"), "");  // logs out; the window stays up
            if (lower) {
                LogIn();
                ASSERT_EQ(Text("frmMainForm", "txtStaffID"), r.lower);
            }
            const size_t before = r.written(), boxes = MessageBoxes().size();
            const auto reply = OnItsPage(r.press);
            // A control the lower level no longer shows cannot be pressed: refused as well.
            if (reply.ok) {
                const std::vector<apptest::Box> after = MessageBoxes();
                ASSERT_GT(after.size(), boxes) << "no refusal's box";
                EXPECT_EQ(after.back().text, r.refusal);
            }
            EXPECT_EQ(r.written(), before);
            closed(r);
            if (lower) ASSERT_EQ(Menu("mnuLogout"), "");
        }
    // At its level each press writes: what the cases count is what a press changes.
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.name) + " at its level");
        ASSERT_NO_FATAL_FAILURE(opened(r));
        const size_t before = r.written();
        const auto reply = OnItsPage(r.press);
        ASSERT_TRUE(reply.ok) << reply.text;
        EXPECT_TRUE(kvtest::WaitFor([&] { return r.written() > before; }, 20s));
        closed(r);
        ASSERT_EQ(Menu("mnuLogout"), "");
    }
    Terminate();
}
