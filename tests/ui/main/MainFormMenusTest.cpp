// The main menu's commands: each one's own access check and refusal text, its status texts, the
// windows it opens, Exit with the machine stopped and running, the Run menu's programs.
#include "ui/main/MainForm.h"

#include "links/tester/StatusIndication.h"
#include "station/MotionHold.h"
#include "links/tester/Tester.h"
#include "model/HandlerBin.h"
#include "model/LotManagement.h"
#include "platform/rtl/Files.h"
#include "platform/vcl/Buttons.h"
#include "plc/PCPLC.h"
#include "plc/PLCManager.h"
#include "tests/ui/main/ErrorWindowSupport.h"
#include "dblink/ReprintBinSlipLabel.h"
#include "model/CodeTable.h"
#include "model/HandlerBinSorter.h"
#include "model/CreateNewLot.h"
#include "model/LotCtrl.h"
#include "ui/lot/AliasMapping.h"
#include "ui/lot/BinDef.h"
#include "ui/lot/ProductDirectory.h"
#include "ui/lot/ReelSetup.h"
#include "ui/lot/Shift.h"
#include "ui/lot/StartLot.h"
#include "ui/main/EditErrorMsg.h"
#include "ui/manual/PLCDBList.h"
#include "ui/setup/AboutBox.h"
#include "ui/setup/ApplicationAccessLevel.h"
#include "ui/setup/EditPassword.h"
#include "ui/setup/ModuleSetupForm.h"
#include "ui/setup/MultiBinModuleSetup.h"
#include "ui/setup/OtherRejectBinMapQM.h"
#include "ui/setup/PLCUserSettings.h"
#include "ui/setup/Password.h"
#include "ui/setup/SystemSetupForm.h"
#include "ui/setup/VisionRejectBinMap.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Base fixture of the menu tests. The commands find their windows through global frm pointers, so
// the constructor creates those windows and publishes them. A test then sets the login directly,
// calls a handler or clicks a button, and reads the result from CommandStatus, GlobalVar and the
// recorded dialogs. main_, dialogs_ and the PLC, history and error-window helpers are not declared
// here; they are inherited.
class MainFormMenusTest : public kvtest::ErrorWindowFixture {
protected:
    // Runs after the base constructor and before each test body, so no handler meets an unset
    // pointer for these windows. A command that opens a further window needs its form made here or
    // in a derived fixture.
    MainFormMenusTest()
    {
        Make(setup_, frmSystemSetupForm);
        Make(access_, frmApplicationAccessLevel);
        Make(binDef_, frmBinDef);
        Make(startLot_, frmStartLot);
        Make(password_, frmPassword);
        Make(about_, frmAboutBox);
        Make(directory_, frmProductDirectory);
        Make(reel_, frmReelSetup);
        Make(shift_, frmShift);
        Make(lotCtrl_, frmLotCtrl);
        Make(errors_, frmEditErrorMsg);
        Make(users_, frmEditPassword);
    }
    // The body runs before the unique_ptr members are destroyed, so each global is already null
    // when its form goes away. A form added to the constructor needs its line here too, or its
    // global would dangle into the next test.
    ~MainFormMenusTest() override
    {
        frmProductDirectory = nullptr;
        frmReelSetup = nullptr;
        frmShift = nullptr;
        frmLotCtrl = nullptr;
        frmEditErrorMsg = nullptr;
        frmEditPassword = nullptr;
        frmSystemSetupForm = nullptr;
        frmApplicationAccessLevel = nullptr;
        frmBinDef = nullptr;
        frmStartLot = nullptr;
        frmPassword = nullptr;
        frmAboutBox = nullptr;
    }
    // Ties one owner to one global: the unique_ptr deletes the form and the global only borrows
    // it. Both are taken by reference because both are written. F is deduced from the two
    // arguments together, so a member paired with the global of another form type does not
    // compile.
    template <class F>
    static void Make(std::unique_ptr<F>& form, F*& pointer)
    {
        form = std::make_unique<F>(nullptr);
        pointer = form.get();
    }
    TfrmMainForm& Main() { return *main_; }
    // Sets the login state without the password dialog. The level is narrowed to 16 bits but stays
    // signed, so the -1 that the level-0 cases below pass in survives as -1.
    void LogIn(bool loggedIn, int level)
    {
        Main().GlobalVar->PasswordOk = loggedIn;
        Main().GlobalVar->AccessLevel = std::int16_t(level);
    }
    // The names of the forms shown modally since the last call.
    std::vector<std::string> Modals()
    {
        std::vector<std::string> names;
        // Message boxes are skipped here but dropped by the clear below, so a test that wants to
        // check a box has to read dialogs_ before it calls this. A second call in a row returns an
        // empty list.
        for (const vcl::DialogBox& b : dialogs_.boxes())
            if (b.kind == vcl::DialogBox::kModalForm) names.push_back(b.text);
        dialogs_.clear();
        return names;
    }
    // A program that notes each run in ran.txt.
    std::string Program()
    {
        // The absolute path of ran.txt is written into the script, so a run is counted whatever
        // working directory the script is started in. Appending with >> gives one line for each
        // run. The stream is a temporary that closes at the end of its statement, so the script is
        // complete on disk before it is made executable or started.
        const fs::path path = fs::current_path() / "program.sh";
        std::ofstream(path) << "#!/bin/sh\necho ran >> \""
                            << (fs::current_path() / "ran.txt").string() << "\"\n";
        fs::permissions(path, fs::perms::owner_all);
        return path.string();
    }
    // Counts lines, one for each run. If no program has run, the file does not exist, the first
    // getline fails and the result is 0. The count is a total, not a difference, so it relies on a
    // working directory without a ran.txt from an earlier test.
    int Runs() const
    {
        std::ifstream in("ran.txt");
        int n = 0;
        for (std::string line; std::getline(in, line);) ++n;
        return n;
    }

    // These own the windows that the globals point to. They are released only after the destructor
    // body has cleared the globals.
    std::unique_ptr<TfrmSystemSetupForm> setup_;
    std::unique_ptr<TfrmApplicationAccessLevel> access_;
    std::unique_ptr<TfrmBinDef> binDef_;
    std::unique_ptr<TfrmStartLot> startLot_;
    std::unique_ptr<TfrmPassword> password_;
    std::unique_ptr<TfrmAboutBox> about_;
    std::unique_ptr<TfrmProductDirectory> directory_;
    std::unique_ptr<TfrmReelSetup> reel_;
    std::unique_ptr<TfrmShift> shift_;
    std::unique_ptr<TfrmLotCtrl> lotCtrl_;
    std::unique_ptr<TfrmEditErrorMsg> errors_;
    std::unique_ptr<TfrmEditPassword> users_;
};

// Pins the parts of the menu that the other tests and the operators depend on: the order of the
// top-level captions, the Tags that serve as access levels, one item's place in its submenu, and
// the captions letter for letter, spelling included.
TEST_F(MainFormMenusTest, TheMenuIsItsDesign)
{
    vcl::TMenuItem* bar = Main().mnuMainMenu->Items();
    std::vector<std::string> top;
    for (int i = 0; i < bar->Count(); ++i) top.push_back(bar->Items(i)->Caption());
    EXPECT_EQ(top,
              (std::vector<std::string>{"&File", "&Edit", "&Run", "&Special", "&Window", "&Help"}));
    EXPECT_EQ(Main().mnuFile->Tag(), 8);
    EXPECT_EQ(Main().mnuSystemAccessLevelSetup->Tag(), 10);
    EXPECT_EQ(Main().mnuMultiBinSetup->Tag(), 7);
    EXPECT_EQ(Main().mnuTestBinSummaryLog->Parent(), Main().mnuTesterOnline);
    EXPECT_FALSE(Main().mnuSaveAs->Enabled());
    // A caption of a single dash is how a VCL menu item becomes a separator line.
    EXPECT_EQ(Main().mnuLine3->Caption(), "-");
    EXPECT_EQ(Main().mnuBinDef->Caption(), "&Bin Defination");
}

// One row of the access test. tag is the lowest level that opens the window, opening is the status
// text while it is shown, and logsOut tells whether the command ends the login when the window
// closes.
struct AccessCase {
    const char* name;
    // A pointer to member lets the loop call the handler directly with a null sender, so the
    // result depends on the login alone and not on which item was clicked.
    void (TfrmMainForm::*handler)(vcl::TObject*);
    int tag;
    const char* opening;
    const char* form;
    bool logsOut;
};

TEST_F(MainFormMenusTest, EachCommandChecksItsLevelAndSaysWhatItOpens)
{
    const AccessCase cases[] = {
        {"System Setup", &TfrmMainForm::mnuSystemSetupClick, 8, "Opening screen for System Setup",
         "frmSystemSetupForm", false},
        {"Access Level Setup", &TfrmMainForm::mnuSystemAccessLevelSetupClick, 10,
         "Opening screen for System Access Level Setup", "frmApplicationAccessLevel", false},
        {"Bin Definition", &TfrmMainForm::mnuBinDefClick, 8,
         "Opening form for editing ZU300 Bin Defination Setup ", "frmBinDef", true},
    };
    for (const AccessCase& c : cases) {
        // For a row with tag 8 the loop below tries level 7 logged in, then level 8 logged out.
        // Both have to be refused, which shows that the level and the login are each needed.
        SCOPED_TRACE(c.name);
        // One level short, or logged out with the level: refused, nothing opens.
        for (auto [loggedIn, level] : {std::pair{true, c.tag - 1}, std::pair{false, c.tag}}) {
            LogIn(loggedIn, level);
            (Main().*c.handler)(nullptr);
            EXPECT_EQ(Main().CommandStatus, "Master password is not valid ! ");
            EXPECT_EQ(Modals(), std::vector<std::string>{});
        }
        // The level itself is enough.
        LogIn(true, c.tag);
        // The opening text has to be caught while the window is up, because the command replaces
        // it with a single blank once the window closes. Collecting it in a vector also proves
        // that the window was shown exactly once.
        std::vector<std::string> during;
        dialogs_.onModal(c.form, [&](vcl::TForm&) { during.push_back(Main().CommandStatus); });
        (Main().*c.handler)(nullptr);
        EXPECT_EQ(during, std::vector<std::string>{c.opening});
        EXPECT_EQ(Modals(), std::vector<std::string>{c.form});
        EXPECT_EQ(Main().CommandStatus, " ");
        // Only the bin definition row expects the login to be gone; the two system windows leave
        // it in place.
        EXPECT_EQ(Main().GlobalVar->PasswordOk, !c.logsOut);
    }
}

// The command buttons of the two tool strips: each on its strip with its hint, and its click
// doing what its menu item's command does: the opening text it leaves, the window it shows
// modally, the log-out after a master-data editor. Logged in at the top level with the detape
// feature off; the child windows beside the main window are not made here.
TEST_F(MainFormMenusTest, EachToolButtonCarriesItsHintAndRunsItsMenuCommand)
{
    // One row for each button. An empty modals list means that the click shows nothing modally,
    // and status is the text that remains when the click has returned, not the one shown while a
    // window was open.
    struct Case {
        const char* button;
        const char* strip;
        const char* hint;
        const char* status;  // left after the click ("before": nothing written)
        std::vector<std::string> modals;
        bool loggedInAfter;
    };
    // The start-lot row keeps its opening text because the dialog is not closed with Yes here. The
    // password row ends logged out because the click finds a user logged in and so acts as a
    // log-out. Most rows of the system strip log out after their editor, while the system and
    // password setups at the end do not.
    const Case cases[] = {
        {"btnStartLot",
         "pnlProdInfo",
         "Start New Production Lot",
         "Opening Start-Lot form for editing or starting new lot information ",
         {"frmStartLot"},
         true},
        {"btnManualMode",
         "pnlProdInfo",
         "Manual Mode Control",
         "Opening Manual Mode form for Manual Mode Control",
         {},
         true},
        {"btnMachineSetup", "pnlProdInfo", "Machine Setup", " ", {}, true},
        {"btnBinSorter",
         "pnlProdInfo",
         "Bin Sorter/ Tubes Information",
         "Bin Sorter's quantity display",
         {},
         true},
        {"btnTester", "pnlProdInfo", "Tester Diagnostic Mode", "before", {}, true},
        {"btnBarcode",
         "pnlProdInfo",
         "Barcode Diagnostic Mode",
         "Diagnostic Scanners Communication",
         {},
         true},
        {"btnErrMsgHistory", "pnlProdInfo", "View Error Message History", " ", {}, true},
        {"btnDetape", "pnlProdInfo", "View Detape Information", "before", {}, true},
        {"btnPassword", "pnlProdInfo", "Login or Logout", "before", {}, false},
        {"btnProductDirectory",
         "pnlSystem",
         "Chip Type Setup",
         " ",
         {"frmProductDirectory"},
         false},
        {"btnBinDef", "pnlSystem", "Bin No Defination Setup", " ", {"frmBinDef"}, false},
        {"btnReelType", "pnlSystem", "Reel Type Setup", " ", {"frmReelSetup"}, false},
        {"btnShiftSetup", "pnlSystem", "Shift Information Setup", " ", {"frmShift"}, false},
        {"btnLotControl", "pnlSystem", "Production Lot Control ", " ", {"frmLotCtrl"}, false},
        {"btnEditErrMsg",
         "pnlSystem",
         "Error Code / Message Setup",
         " ",
         {"frmEditErrorMsg"},
         false},
        {"btnSysSetup", "pnlSystem", "System Application Setup", " ", {"frmSystemSetupForm"}, true},
        {"btnSysPwdSetup", "pnlSystem", "System Password Setup", " ", {"frmEditPassword"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // The cast gives null both for a name that is not found and for a component of another
        // type, so the one check below covers both before the pointer is used.
        auto* button = dynamic_cast<vcl::TBitBtn*>(Main().FindComponent(c.button));
        ASSERT_NE(button, nullptr) << "no such button on the window";
        ASSERT_NE(button->Parent(), nullptr);
        EXPECT_EQ(button->Parent()->Name(), c.strip);
        EXPECT_EQ(button->Hint(), c.hint);
        EXPECT_TRUE(button->ShowHint());
        EXPECT_FALSE(button->Caption().empty());
        // The login is renewed for each row, since an earlier editor or the password button may
        // have ended it.
        LogIn(true, 10);
        // A known text is written first so that a command that writes no status can be told from
        // one that writes a blank.
        Main().SetCommandStatus("before");
        // Called only to discard what was recorded so far, so that the later call sees this
        // click's windows alone.
        Modals();
        button->Click();
        EXPECT_EQ(Main().CommandStatus, c.status);
        EXPECT_EQ(Modals(), c.modals);
        EXPECT_EQ(Main().GlobalVar->PasswordOk, c.loggedInAfter);
    }
    // A level short of the commands' Tag 8: the system strip's editors refuse as their items do.
    for (const char* name : {"btnProductDirectory", "btnBinDef", "btnReelType", "btnShiftSetup",
                             "btnLotControl", "btnEditErrMsg", "btnSysSetup", "btnSysPwdSetup"}) {
        // Level 7 is one short of 8. The status is reset for each button, so the refusal text
        // found afterwards was written by that button's own click and not left over from the one
        // before.
        SCOPED_TRACE(name);
        LogIn(true, 7);
        Main().SetCommandStatus("before");
        dynamic_cast<vcl::TBitBtn&>(*Main().FindComponent(name)).Click();
        EXPECT_EQ(Main().CommandStatus, "Master password is not valid ! ");
        EXPECT_EQ(Modals(), std::vector<std::string>{});
    }
}

// Exit's button is its menu item's: refused with its box while the machine runs.
TEST_F(MainFormMenusTest, TheExitButtonIsTheExitCommand)
{
    auto* button = dynamic_cast<vcl::TBitBtn*>(Main().FindComponent("btnExit"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->Parent()->Name(), "pnlSystem");
    EXPECT_EQ(button->Hint(), "Exit Application");
    // Selects the refusal path: with the machine running, the click ends in a message box and goes
    // no further.
    Plc().MachineStopped = false;
    button->Click();
    ASSERT_EQ(dialogs_.count(), 1u);
    EXPECT_EQ(dialogs_.boxes()[0].text,
              "Machine is not STOP yet, please STOP machine before Exit KAVRON !");
}

// The automatic log-off while a setup window is open: its OK no longer stores anything, and the
// master timer's next tick closes it.
TEST_F(MainFormMenusTest, ASetupWindowLeftOpenAtALowerLevelRefusesItsOKAndIsClosed)
{
    // Three openings of the same window follow: OK pressed after the level dropped, a timer tick
    // after the level dropped, and a tick with the level kept. Each callback runs while the window
    // is modal, which is the only time the level can change under it.
    LogIn(true, 8);
    dialogs_.onModal("frmSystemSetupForm", [&](vcl::TForm& f) {
        LogIn(true, 5);  // what the automatic log-off leaves
        // The callback receives the base form type. The cast holds because this callback is
        // registered under the name of the system setup form.
        static_cast<TfrmSystemSetupForm&>(f).btnOK->Click();
        EXPECT_NE(f.ModalResult(), vcl::mrNone) << "closed";
    });
    Main().mnuSystemSetupClick(nullptr);
    // The form object belongs to the fixture and outlives its modal showing, so its SettingsSaved
    // flag can still be read after the command has returned.
    EXPECT_FALSE(setup_->SettingsSaved);
    // The refusal may stand anywhere among the recorded dialogs, next to the entry for the setup
    // window itself, so the loop skips modal forms and looks for the text in the rest.
    bool refused = false;
    for (const vcl::DialogBox& b : dialogs_.boxes())
        refused |= b.kind != vcl::DialogBox::kModalForm &&
                   b.text.find("Master password is not valid !") != std::string::npos;
    EXPECT_TRUE(refused);
    dialogs_.clear();

    LogIn(true, 8);
    dialogs_.onModal("frmSystemSetupForm", [&](vcl::TForm& f) {
        LogIn(true, 5);
        // The tick is called by hand instead of waiting for a timer, so its effect on ModalResult
        // can be read inside the callback. Any value other than mrNone ends a modal form.
        Main().MasterTimerArmed = true;
        Main().sysMasterTimerTimer(nullptr);
        EXPECT_NE(f.ModalResult(), vcl::mrNone) << "closed by the tick";
    });
    Main().mnuSystemSetupClick(nullptr);
    // At the window's level the tick leaves it open.
    LogIn(true, 8);
    dialogs_.onModal("frmSystemSetupForm", [&](vcl::TForm& f) {
        Main().sysMasterTimerTimer(nullptr);
        EXPECT_EQ(f.ModalResult(), vcl::mrNone);
        // The tick has set no result here, so the callback cancels the window itself.
        f.setModalResult(vcl::mrCancel);
    });
    Main().mnuSystemSetupClick(nullptr);
}

// Level 0 is enough for this command as long as somebody is logged in. On any result but Yes the
// lot boxes stay untouched and the opening text remains; Yes copies StartLotNo and StaffID into
// the boxes and blanks the status.
TEST_F(MainFormMenusTest, StartLotFillsTheLotBoxesOnlyOnYes)
{
    LogIn(true, 0);
    Main().GlobalVar->StartLotNo = "LOT-7";
    Main().GlobalVar->StaffID = "4711";
    Main().txtLotNo->setCaption("before");
    Main().mnuStartLotClick(nullptr);  // closed with Cancel
    EXPECT_EQ(Main().txtLotNo->Caption(), "before");
    EXPECT_EQ(Main().CommandStatus,
              "Opening Start-Lot form for editing or starting new lot information ");

    dialogs_.onModal("frmStartLot", [](vcl::TForm& f) { f.setModalResult(vcl::mrYes); });
    Main().mnuStartLotClick(nullptr);
    EXPECT_EQ(Main().txtLotNo->Caption(), "LOT-7");
    EXPECT_EQ(Main().txtStaffID->Caption(), "4711");
    EXPECT_EQ(Main().CommandStatus, " ");
}

// Both menu items are covered. The log-out item opens the login dialog when nobody is logged in
// and otherwise logs out without a dialog, while the password item is tried with a login that
// fails.
TEST_F(MainFormMenusTest, PasswordAndLogoutToggleTheLogin)
{
    LogIn(false, 0);
    // Stands for a correct password: the callback sets the login as the dialog would, and the
    // command then reports by the state it finds after the dialog has closed.
    dialogs_.onModal("frmPassword", [this](vcl::TForm&) { LogIn(true, 9); });
    Main().mnuLogoutClick(nullptr);  // nobody logged in: the login dialog
    EXPECT_EQ(Modals(), std::vector<std::string>{"frmPassword"});
    EXPECT_EQ(Main().CommandStatus, "Master password is valid ! ");

    Main().mnuLogoutClick(nullptr);  // logged in: out, level 0
    EXPECT_FALSE(Main().GlobalVar->PasswordOk);
    EXPECT_EQ(Main().GlobalVar->AccessLevel, 0);
    EXPECT_EQ(Modals(), std::vector<std::string>{});

    // This callback leaves the login as it is, like a dialog closed without a valid password, so
    // the command has to report the refusal.
    dialogs_.onModal("frmPassword", [](vcl::TForm&) {});
    Main().mnuPasswordClick(nullptr);
    EXPECT_EQ(Main().CommandStatus, "Master password is not valid ! ");
}

// Runs everything logged out at level 0. TileVertical is checked before the cascade and after the
// tile, and the status shows that none of the three commands wrote a refusal.
TEST_F(MainFormMenusTest, AboutCascadeAndTileNeedNoLogin)
{
    LogIn(false, 0);
    Main().mnuAboutClick(nullptr);
    EXPECT_EQ(Modals(), std::vector<std::string>{"frmAboutBox"});
    EXPECT_FALSE(Main().TileVertical);
    Main().mnuCascadeClick(nullptr);
    Main().mnuTileClick(nullptr);
    EXPECT_TRUE(Main().TileVertical);
    EXPECT_EQ(Main().CommandStatus, "");
}

// Shows the order of the two checks. At level 6 the command stops at the access check, with a
// status text and no box. At level 7 it gets past that and meets the feature check, which answers
// with a box. This fixture does not switch the bin slip feature on.
TEST_F(MainFormMenusTest, TheReprintChecksItsLevelAndItsFeature)
{
    LogIn(true, 6);
    Main().mnuBinSlipReprintClick(nullptr);
    EXPECT_EQ(Main().CommandStatus, "Master password is not valid ! ");
    EXPECT_EQ(dialogs_.count(), 0u);
    LogIn(true, 7);
    Main().mnuBinSlipReprintClick(nullptr);
    ASSERT_EQ(dialogs_.count(), 1u);
    EXPECT_EQ(dialogs_.boxes()[0].text, "Must activate Bin Slip feature to use this feature !!");
    EXPECT_EQ(dialogs_.boxes()[0].caption, "Bin Slip Feature - Reprint Label");
}

TEST_F(MainFormMenusTest, ExitWhileTheMachineRunsIsRefusedWithABoxAndTwoHistoryLines)
{
    Plc().MachineStopped = false;
    Main().mnuExitClick(nullptr);
    ASSERT_EQ(dialogs_.count(), 1u);
    EXPECT_EQ(dialogs_.boxes()[0].text,
              "Machine is not STOP yet, please STOP machine before Exit KAVRON !");
    EXPECT_EQ(dialogs_.boxes()[0].caption, "MainForm - Exit KAVRON");
    // The history holds its newest entry at index 0. The button press is noted first and the
    // refusal second, so the press is found at index 1.
    ASSERT_EQ(History().Count(), 2);
    EXPECT_EQ(History().Strings(1), Stamp() + "1676 : KAVRON(Main GUI): Exit button is press !");
    EXPECT_EQ(History().Strings(0),
              Stamp() +
                  "1676 : KAVRON(Main GUI): Machine is not STOP yet, please STOP machine "
                  "before exit KAVRON !");
    // No stop is requested, so a refused exit leaves the PLC side as it was.
    EXPECT_FALSE(Plc().StopRequest);
}

// The posted error gives the reset something to remove; without it the empty memo below would
// prove nothing. MachineStopped decides the path, and StopRequest starts false so that the later
// true can only come from the exit.
TEST_F(MainFormMenusTest, ExitWithTheMachineStoppedResetsAndWritesTheExitHandshake)
{
    Plc().MachineStopped = true;
    Plc().StopRequest = false;
    Window().PostProgramError("pending");
    LogIn(false, 0);  // no check of its own
    Main().mnuExitClick(nullptr);
    // The first 24 characters are the stamp in front of the entry. They are cut off and only the
    // text after them is compared.
    EXPECT_EQ(History().Strings(0).substr(24), "1676 : KAVRON(Main GUI): Exit button is press !");
    EXPECT_EQ(Memo().Count(), 0);  // the error window's reset ran
    EXPECT_FALSE(Window().Visible());
    // The handshake is looked for only after the scans have run, since the log is expected to show
    // the exchange and not merely the request for it.
    Scans();
    EXPECT_EQ(LogCount("MAILBOX AC 0"), 1u);
    EXPECT_TRUE(Plc().StopRequest);  // the sign-off exchange
    EXPECT_FALSE(Plc().PcReady);
}

// Exit inside another step's wait (a bag's label before its clear, an end lot) would end the
// program under the step: for an operator whose level allows the exit, it is refused with a box
// naming the step, and nothing of the exit is done.
TEST_F(MainFormMenusTest, ExitInsideAStepsWaitIsRefusedWithABoxNamingTheStep)
{
    Plc().MachineStopped = true;
    Plc().StopRequest = false;
    Window().PostProgramError("pending");
    LogIn(true, 10);
    // The same refusal is checked with two step names because the box quotes the name it was
    // given: for the second one it reads "Unable to perform this action as end lot is in progress
    // !".
    for (const char* step : {"the label and clear of bag S12", "end lot"}) {
        SCOPED_TRACE(step);
        dialogs_.clear();
        {
            // The hold lasts as long as this object, so the command has to be called inside the
            // same braces. It needs a name: an unnamed temporary would end at its own semicolon,
            // before the exit is tried.
            const station::MotionHold holding(step);
            Main().mnuExitClick(nullptr);
        }
        ASSERT_EQ(dialogs_.count(), 1u);
        EXPECT_EQ(dialogs_.boxes()[0].caption, "MainForm - Exit KAVRON");
        EXPECT_EQ(dialogs_.boxes()[0].text, "Unable to perform this action as " +
                                                std::string(step) +
                                                " is in progress !\r\nPlease wait for the "
                                                "completion !");
        // The error was posted once, before the loop, so the second pass also proves that the
        // first refusal left it standing.
        EXPECT_GT(Memo().Count(), 0) << "the error window was reset";
        Scans();
        EXPECT_EQ(LogCount("MAILBOX AC 0"), 0u);
        EXPECT_FALSE(Plc().StopRequest);
    }
}

// The first two settings name the same script and the third a copy of it, and all of them append
// to the same ran.txt. The total therefore goes from 1 after the first command to 3 after the two
// buttons.
TEST_F(MainFormMenusTest, TheRunMenuStartsItsProgramsAndWaits)
{
    LogIn(true, 8);
    const std::string program = Program();
    Main().GlobalVar->Application1 = program;
    Main().GlobalVar->Application2 = program;
    // The settings hold the system's paths: drive C lies under the drive root.
    const fs::path onC = fs::path(rtl::DriveRoot()) / "C" / "Tools" / "qdrive.sh";
    // With this layout, C:\Tools\qdrive.sh in the settings stands for C/Tools/qdrive.sh below the
    // drive root. copy_file throws if the target already exists, so the drive root must not hold
    // this script from an earlier run.
    fs::create_directories(onC.parent_path());
    fs::copy_file(program, onC);
    Main().GlobalVar->Application3 = "C:\\Tools\\qdrive.sh";
    Main().mnuRunMESClick(nullptr);
    // Runs() is read straight after the call with no waiting, so it would still be 0 if the
    // command returned before its program had finished.
    EXPECT_EQ(Runs(), 1);  // it has ended when the command returns
    Main().btnApp2Click(nullptr);
    Main().btnApp3Click(nullptr);
    EXPECT_EQ(Runs(), 3);
    EXPECT_EQ(Main().CommandStatus, " ");
    EXPECT_EQ(dialogs_.count(), 0u);
}

// Each command reports a failed start with its own box text and caption, so the two entries also
// show which command produced which. The blank status shows that the command still ran to its end
// after the box.
TEST_F(MainFormMenusTest, AProgramThatCannotStartIsToldAndTheCommandCompletes)
{
    LogIn(true, 8);
    Main().GlobalVar->Application1 = "/nonexistent/mes";
    Main().GlobalVar->Application2 = "";
    Main().mnuRunMESClick(nullptr);
    Main().btnApp2Click(nullptr);
    ASSERT_EQ(dialogs_.count(), 2u);
    EXPECT_EQ(dialogs_.boxes()[0].text, "Error in running MES program");
    EXPECT_EQ(dialogs_.boxes()[0].caption, "Run MES message");
    EXPECT_EQ(dialogs_.boxes()[1].text, "Error in running program !");
    EXPECT_EQ(dialogs_.boxes()[1].caption, "Application Shell");
    EXPECT_EQ(Main().CommandStatus, " ");

    // A text that looks like a command line is a program name, never run through a shell.
    Main().GlobalVar->Application3 = Program() + "; touch injected";
    Main().btnApp3Click(nullptr);
    // Program() has just written a working script, so a shell given this text would run it and
    // then create the file. Both traces are checked: no file named injected, and no run counted.
    EXPECT_FALSE(fs::exists("injected"));
    EXPECT_EQ(Runs(), 0);
}

// These two commands refuse with a shorter text than the "Master password" one of the commands
// above, so their status is compared in full.
TEST_F(MainFormMenusTest, TheFlexiBinMapAndUserSettingsRefuseWithTheirOwnText)
{
    LogIn(true, 4);
    Main().mnuFlexiBinSorterMapClick(nullptr);
    EXPECT_EQ(Main().CommandStatus, "Password is not valid ! ");
    // Cleared so that the second check cannot pass on the text left by the first command.
    Main().CommandStatus = "";
    LogIn(true, 8);  // below the PLC user settings' level 9
    Main().mnuUserPLCSettingsClick(nullptr);
    EXPECT_EQ(Main().CommandStatus, "Password is not valid ! ");
}

}  // namespace

// The product directory and reel setup of customer 1 with the tester form's lot management.
class MenuCustomerRuleTest : public MainFormMenusTest {
protected:
    // Runs after the base constructor, so the main window and the editors already exist. Customer
    // 1 together with both recipe flags switches on the stricter access rule that the tests below
    // check.
    MenuCustomerRuleTest()
    {
        // The manager is a singleton shared by the whole process. Destroying it first means that
        // the two data blocks go into a new instance and not into one left by another test.
        CPLCManager::DestroyInstance();
        CPLCManager::GetInstance()->AddDataBlock(CHandlerBin::CountBlock);
        CPLCManager::GetInstance()->AddDataBlock(CHandlerBin::ResultBlock);
        status_ = std::make_unique<TfrmStatusIndication>(nullptr);
        frmStatusIndication = status_.get();
        // Built last, so that its constructor runs with the data blocks added and the status
        // window published.
        tester_ = std::make_unique<TfrmTester>(nullptr);
        frmTester = tester_.get();
        Main().CustomerID = 1;
        tester_->LotManagement->ActivateLotManagement = true;
        tester_->LotManagement->ActivateTHServerRecipeManagement = true;
    }
    // Takes things down in the reverse order of the constructor. The forms are reset explicitly
    // because members would otherwise be destroyed only after this body, when the manager is
    // already gone. Each global is cleared before its form is deleted.
    ~MenuCustomerRuleTest() override
    {
        frmTester = nullptr;
        tester_.reset();
        frmStatusIndication = nullptr;
        status_.reset();
        CPLCManager::DestroyInstance();
    }
    std::unique_ptr<TfrmStatusIndication> status_;
    std::unique_ptr<TfrmTester> tester_;
};

// Level 10 would satisfy the stricter rule, so what stops the editors is the running lot alone.
// They stop silently, with neither a refusal text nor a window.
TEST_F(MenuCustomerRuleTest, WhileTheLotRunsTheRecipeEditorsDoNothing)
{
    LogIn(true, 10);
    tester_->LotManagement->AllowMachineToRun = true;
    Main().mnuProductDirectoryClick(nullptr);
    Main().mnuReelSetupClick(nullptr);
    EXPECT_EQ(Main().CommandStatus, "");
    EXPECT_EQ(Modals(), std::vector<std::string>{});
}

// Level 9 separates the two rules: it would pass the ordinary Tag of 8 but not the 10 asked for
// here. The refusal has its own wording, and after a successful visit the editor still ends the
// login.
TEST_F(MenuCustomerRuleTest, OtherwiseTheyNeedLevelTen)
{
    tester_->LotManagement->AllowMachineToRun = false;
    LogIn(true, 9);  // above the items' Tag 8, below the rule's 10
    Main().mnuReelSetupClick(nullptr);
    EXPECT_EQ(Main().CommandStatus, "Master password is not valid or not authorise to access !");
    EXPECT_EQ(Modals(), std::vector<std::string>{});
    LogIn(true, 10);
    Main().mnuProductDirectoryClick(nullptr);
    EXPECT_EQ(Modals(), std::vector<std::string>{"frmProductDirectory"});
    EXPECT_EQ(Main().CommandStatus, " ");
    EXPECT_FALSE(Main().GlobalVar->PasswordOk);  // logged out after the editor
}

// Only the server recipe flag is taken back; the customer number and the lot management flag stay
// on. That is enough to make level 8 sufficient again.
TEST_F(MenuCustomerRuleTest, WithoutServerRecipesTheTagApplies)
{
    tester_->LotManagement->ActivateTHServerRecipeManagement = false;
    LogIn(true, 8);
    Main().mnuProductDirectoryClick(nullptr);
    EXPECT_EQ(Modals(), std::vector<std::string>{"frmProductDirectory"});
}

// Every window the menu shows modally for a level, with the features it asks for on.
class MenuModalsTest : public MenuCustomerRuleTest {
protected:
    // The first two settings undo the customer rule of the base fixture, so that the product
    // directory and reel setup open at level 8 again. The next two switch on features that some of
    // the items ask for; the reprint, for instance, otherwise answers with a box instead of its
    // window.
    MenuModalsTest()
    {
        Main().CustomerID = 0;
        tester_->LotManagement->ActivateLotManagement = false;
        tester_->HandlerBinSorter->Activated = true;
        Main().MenuLinks.BinSlipActivated = [] { return true; };
        Make(modules_, frmModuleSetupForm);
        Make(alias_, frmAliasMapping);
        Make(codes_, frmCodeTable);
        Make(otherReject_, frmOtherRejectBinMapQM);
        Make(visionReject_, frmVisionRejectBinMap);
        Make(userSettings_, frmPLCUserSettings);
        Make(multiBin_, frmMultiBinModuleSetup);
        Make(reprint_, frmReprintBinSlipLabel);
        // The block list and the new-lot dialog are not opened from the menu in these tests but
        // from a button inside another window, for the nested case at the end.
        Make(dbList_, frmPLCDBList);
        Make(newLot_, frmCreateNewLot);
    }
    // Clears the globals of this class before its members are destroyed. The base destructors then
    // run and do the same for their own windows.
    ~MenuModalsTest() override
    {
        frmModuleSetupForm = nullptr;
        frmAliasMapping = nullptr;
        frmCodeTable = nullptr;
        frmOtherRejectBinMapQM = nullptr;
        frmVisionRejectBinMap = nullptr;
        frmPLCUserSettings = nullptr;
        frmMultiBinModuleSetup = nullptr;
        frmReprintBinSlipLabel = nullptr;
        frmPLCDBList = nullptr;
        frmCreateNewLot = nullptr;
    }
    std::unique_ptr<TfrmModuleSetupForm> modules_;
    std::unique_ptr<TfrmAliasMapping> alias_;
    std::unique_ptr<TfrmCodeTable> codes_;
    std::unique_ptr<TfrmOtherRejectBinMapQM> otherReject_;
    std::unique_ptr<TfrmVisionRejectBinMap> visionReject_;
    std::unique_ptr<TfrmPLCUserSettings> userSettings_;
    std::unique_ptr<TfrmMultiBinModuleSetup> multiBin_;
    std::unique_ptr<TfrmReprintBinSlipLabel> reprint_;
    std::unique_ptr<TfrmPLCDBList> dbList_;
    std::unique_ptr<TfrmCreateNewLot> newLot_;
};

// The automatic log-off (or a log-out) while a window of the menu is shown modally: the master
// timer's next tick closes it, as it closes System Setup, and leaves it open while the user keeps
// the item's level.
TEST_F(MenuModalsTest, EveryModalWindowOfALevelIsClosedByTheTickOnceTheLevelIsGone)
{
    // level is the lowest one that opens the item. Start Lot has 0, so it has no lower level to
    // drop to and loses its window only through a log-out.
    const struct {
        const char* name;
        void (TfrmMainForm::*handler)(vcl::TObject*);
        int level;
        const char* form;
    } cases[] = {
        {"Start Lot", &TfrmMainForm::mnuStartLotClick, 0, "frmStartLot"},
        {"Product Directory", &TfrmMainForm::mnuProductDirectoryClick, 8, "frmProductDirectory"},
        {"Bin Definition", &TfrmMainForm::mnuBinDefClick, 8, "frmBinDef"},
        {"Reel Setup", &TfrmMainForm::mnuReelSetupClick, 8, "frmReelSetup"},
        {"Shift Setup", &TfrmMainForm::mnuShiftSetupClick, 8, "frmShift"},
        {"Lot Control", &TfrmMainForm::mnuLotControlClick, 8, "frmLotCtrl"},
        {"Error Message Setup", &TfrmMainForm::mnuErrorMsgSetupClick, 8, "frmEditErrorMsg"},
        {"System Setup", &TfrmMainForm::mnuSystemSetupClick, 8, "frmSystemSetupForm"},
        {"System Password", &TfrmMainForm::mnuSystemPasswordClick, 8, "frmEditPassword"},
        {"Access Level Setup", &TfrmMainForm::mnuSystemAccessLevelSetupClick, 10,
         "frmApplicationAccessLevel"},
        {"Modules Setup", &TfrmMainForm::mnuModuleSetupClick, 8, "frmModuleSetupForm"},
        {"Alias Mapping", &TfrmMainForm::mnuAliasMappingClick, 8, "frmAliasMapping"},
        {"Code Table", &TfrmMainForm::mnuCodeTableClick, 8, "frmCodeTable"},
        {"Other Reject Bin Map", &TfrmMainForm::mnuOtherRejectBinMapClick, 8,
         "frmOtherRejectBinMapQM"},
        {"Vision Reject Bin Map", &TfrmMainForm::mnuVisionRejectBinMapClick, 8,
         "frmVisionRejectBinMap"},
        {"User PLC Settings", &TfrmMainForm::mnuUserPLCSettingsClick, 9, "frmPLCUserSettings"},
        {"Handler Multi Bin Setup", &TfrmMainForm::mnuMultiBinSetupClick, 7,
         "frmMultiBinModuleSetup"},
        {"Reprint Bin Slip Label", &TfrmMainForm::mnuBinSlipReprintClick, 7,
         "frmReprintBinSlipLabel"},
    };
    Main().MasterTimerArmed = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // At the item's level the tick leaves the window open.
        LogIn(true, c.level);
        // The checks on ModalResult sit inside the callbacks and would be skipped without notice
        // if a command never showed its window. The count of 2 at the end proves that both
        // openings took place.
        int shown = 0;
        dialogs_.onModal(c.form, [&](vcl::TForm& f) {
            ++shown;
            Main().sysMasterTimerTimer(nullptr);
            EXPECT_EQ(f.ModalResult(), vcl::mrNone) << "closed at the item's level";
            f.setModalResult(vcl::mrCancel);
        });
        (Main().*c.handler)(nullptr);
        // Below it (logged out for a level-0 item) the tick closes it.
        LogIn(true, c.level);
        // The login was renewed just before this because several of these editors end it when they
        // close, and the second opening would then be refused.
        dialogs_.onModal(c.form, [&](vcl::TForm& f) {
            ++shown;
            // For an item of level 8 this leaves the user logged in at level 7; for level 0 it
            // gives logged out with level -1.
            LogIn(c.level > 0, c.level - 1);
            Main().sysMasterTimerTimer(nullptr);
            EXPECT_NE(f.ModalResult(), vcl::mrNone) << "left open for the operator";
        });
        (Main().*c.handler)(nullptr);
        EXPECT_EQ(shown, 2);
        dialogs_.clear();
    }
}

// The same windows inside one: a window a held setup shows modally from a button (the module
// setup's block list, the lot start's new-lot dialog) is held by its level too, so the tick does
// not leave it open above the setup it closes.
TEST_F(MenuModalsTest, AWindowShownFromAHeldSetupIsClosedWithIt)
{
    // press stands for the operator's click inside the outer window. Each lambda casts to the form
    // type that its own row names as outer, so the two have to be changed together.
    const struct {
        const char* outer;
        void (TfrmMainForm::*handler)(vcl::TObject*);
        int level;
        std::function<void(vcl::TForm&)> press;
        const char* inner;
    } cases[] = {
        {"frmModuleSetupForm", &TfrmMainForm::mnuModuleSetupClick, 8,
         [](vcl::TForm& f) { static_cast<TfrmModuleSetupForm&>(f).btnRegisterDBClick(nullptr); },
         "frmPLCDBList"},
        {"frmStartLot", &TfrmMainForm::mnuStartLotClick, 0,
         [](vcl::TForm& f) { static_cast<TfrmStartLot&>(f).btnNewLotClick(nullptr); },
         "frmCreateNewLot"},
    };
    Main().MasterTimerArmed = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.inner);
        LogIn(true, c.level);
        bool inner = false;
        // The calls nest: the command shows the outer window, whose callback presses the button,
        // which shows the inner window and runs the other callback before press returns. That is
        // why inner can be checked on the very next line, and why both callbacks are registered
        // before the command is called.
        dialogs_.onModal(c.outer, [&](vcl::TForm& f) {
            c.press(f);
            EXPECT_TRUE(inner);
            // The outer window is cancelled by its own callback, so the tick's effect is asserted
            // on the inner window only.
            f.setModalResult(vcl::mrCancel);
        });
        dialogs_.onModal(c.inner, [&](vcl::TForm& f) {
            inner = true;
            // Below the item's level (logged out for a level-0 item).
            LogIn(c.level > 0, c.level - 1);
            // The tick runs while both windows are open and the level has just been lost, which is
            // the situation where the inner one could stay behind.
            Main().sysMasterTimerTimer(nullptr);
            EXPECT_NE(f.ModalResult(), vcl::mrNone) << "left open above the closed setup";
        });
        (Main().*c.handler)(nullptr);
        dialogs_.clear();
    }
}
