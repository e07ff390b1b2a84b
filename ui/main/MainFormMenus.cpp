// The main menu and its commands. Every command checks the login and level itself (the access
// bands only enable or disable the items), writes what it is doing into panel 1 of the status
// bar, then opens a window, starts an outside program or arranges the child windows. All run on
// the GUI thread.
#include "ui/main/MainForm.h"

#include "core/GlobalVariable.h"
#include "core/StringTable.h"
#include "dblink/ReprintBinSlipLabel.h"
#include "lifespan/LifespanCounter.h"
#include "links/scan/DetapeForm.h"
#include "links/scan/Scanner.h"
#include "links/tester/MC300B.h"
#include "links/tester/Tester.h"
#include "links/vision/TestBinSummaryLog.h"
#include "links/vision/Vision.h"
#include "links/vision/VisionBinSummaryLog.h"
#include "model/CodeTable.h"
#include "model/FlexiBinForm.h"
#include "model/HandlerBinSorter.h"
#include "model/LotCtrl.h"
#include "model/LotManagement.h"
#include "plc/PCPLC.h"
#include "plc/PLCHYBDB.h"
#include "plc/PLCUserSettings.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Dialogs.h"
#include "station/MotionHold.h"
#include "ui/bins/DisplayBinsQty.h"
#include "ui/main/RunProgram.h"
#include "ui/lot/AliasMapping.h"
#include "ui/lot/BinDef.h"
#include "ui/lot/LimitSetting.h"
#include "ui/lot/ProductDirectory.h"
#include "ui/lot/ReelSetup.h"
#include "ui/lot/Shift.h"
#include "ui/lot/StartLot.h"
#include "ui/main/EditErrorMsg.h"
#include "ui/main/ErrHistory.h"
#include "ui/main/ErrorMsg.h"
#include "ui/manual/ManualMode.h"
#include "ui/manual/PLCIOCtrl.h"
#include "ui/setup/AboutBox.h"
#include "ui/setup/ApplicationAccessLevel.h"
#include "ui/setup/EditPassword.h"
#include "ui/setup/MachineDataSetup.h"
#include "ui/setup/ModuleSetupForm.h"
#include "ui/setup/MultiBinModuleSetup.h"
#include "ui/setup/OtherRejectBinMapQM.h"
#include "ui/setup/PLCUserSettings.h"
#include "ui/setup/SetupLinks.h"
#include "ui/setup/Password.h"
#include "ui/setup/SystemSetupForm.h"
#include "ui/setup/VisionRejectBinMap.h"

using vcl::TForm;
using vcl::TMenuItem;
using vcl::TObject;

namespace {

constexpr const char* kRefused = "Master password is not valid ! ";
constexpr const char* kPasswordRefused = "Password is not valid ! ";
constexpr const char* kDone = " ";
// Used instead of the item's Tag when CustomerRule sets fixedLevel. Product Directory, with Tag 8
// in the table, then refuses a user of level 8 or 9 and opens only from level 10.
constexpr int kCustomerRuleLevel = 10;

// What follows a command's window.
enum After : unsigned {
    // The values are bits, so a command can join them, as in kClearText | kLogOut | kTile. Zero
    // makes Command::End do nothing, which leaves the opening text in the status bar.
    kKeepText = 0,
    kClearText = 1u << 0,  // a single blank replaces the opening text
    kLogOut = 1u << 1,     // the operator must log in again
    kTile = 1u << 2,       // the child windows are tiled
};

// How a window is brought up.
enum class Bring { AsIs, Restored, Maximized, RestoredNotShown };

// Changes the state only of a minimized window: one that is already open at normal size stays so
// even with Bring::Maximized. AsIs shows a minimized window without restoring it. A null form is
// passed over, so callers need not test for it.
void BringUp(TForm* form, Bring how)
{
    if (!form) return;
    if (form->WindowState() == vcl::wsMinimized) {
        if (how == Bring::Maximized)
            form->setWindowState(vcl::wsMaximized);
        else if (how != Bring::AsIs)
            form->setWindowState(vcl::wsNormal);
    }
    // RestoredNotShown undoes a minimize but never calls Show, so a form that is hidden stays
    // hidden.
    if (how != Bring::RestoredNotShown) form->Show();
}

// One line of the menu table in CreateMenu. The pointers to members let a single loop fill the
// form's item fields, find each parent and bind each handler, so a new item needs only a new row
// here besides its field and handler.
struct MenuRow {
    TMenuItem* TfrmMainForm::*member;  // nullptr: a separator or a submenu item kept by name only
    // Read through the form when the row is reached, so the parent's own row must stand earlier in
    // the table. The diagnostic item, for example, can go under mnuTesterOnline only because that
    // row precedes it.
    TMenuItem* TfrmMainForm::*parent;  // nullptr: the menu bar
    const char* name;
    const char* caption;
    // Becomes the item's Tag, which most handlers read at the click as the least access level.
    // Because they read the item and not this table, a Tag changed at run time counts from the
    // next click.
    int tag;
    // Null for separators, for headings that only open a submenu and for items without a command.
    void (TfrmMainForm::*handler)(TObject*);
    bool enabled = true;
};

}  // namespace

// Builds the whole menu from one table in a single pass. The order of rows is the order on screen.
// It must run before any handler here is called, since the handlers read Tag() through the item
// pointers it fills without testing them.
void TfrmMainForm::CreateMenu()
{
    using F = TfrmMainForm;
    // The form is given as owner of the menu, and below of each item, so the form frees them and
    // nothing here deletes them.
    mnuMainMenu = new vcl::TMainMenu(this);
    mnuMainMenu->setName("mnuMainMenu");
    // The menu as designed, in order; a row with a parent goes under that item.
    const MenuRow rows[] = {
        {&F::mnuFile, nullptr, "mnuFile", "&File", 8, nullptr},
        {&F::mnuStartLot, &F::mnuFile, "mnuStartLot", "Start &Lot", 0, &F::mnuStartLotClick},
        {&F::mnuAlert, &F::mnuFile, "mnuAlert", "&Alert", 8, &F::mnuAlertClick},
        {&F::mnuLine1, &F::mnuFile, "mnuLine1", "-", 0, nullptr},
        {&F::mnuPassword, &F::mnuFile, "mnuPassword", "Pass&word", 0, &F::mnuPasswordClick},
        {&F::mnuLogout, &F::mnuFile, "mnuLogout", "&Logout", 0, &F::mnuLogoutClick},
        {&F::mnuLine2, &F::mnuFile, "mnuLine2", "-", 0, nullptr},
        {&F::mnuNew, &F::mnuFile, "mnuNew", "&New", 0, nullptr, false},
        {&F::mnuOpen, &F::mnuFile, "mnuOpen", "&Open", 0, nullptr, false},
        {&F::mnuSave, &F::mnuFile, "mnuSave", "&Save", 0, nullptr, false},
        {&F::mnuSaveAs, &F::mnuFile, "mnuSaveAs", "Save &As...", 0, nullptr, false},
        {&F::mnuPrint, &F::mnuFile, "mnuPrint", "&Print...", 0, nullptr, false},
        {&F::mnuPrintSetup, &F::mnuFile, "mnuPrintSetup", "P&rint Setup...", 0, nullptr, false},
        {&F::mnuLine3, &F::mnuFile, "mnuLine3", "-", 0, nullptr},
        {&F::mnuExit, &F::mnuFile, "mnuExit", "E&xit", 8, &F::mnuExitClick},

        {&F::mnuEdit, nullptr, "mnuEdit", "&Edit", 0, nullptr},
        {&F::mnuProductDirectory, &F::mnuEdit, "mnuProductDirectory", "&Product Directory", 8,
         &F::mnuProductDirectoryClick},
        {&F::mnuBinDef, &F::mnuEdit, "mnuBinDef", "&Bin Defination", 8, &F::mnuBinDefClick},
        {&F::mnuReelSetup, &F::mnuEdit, "mnuReelSetup", "&Reel Setup", 8, &F::mnuReelSetupClick},
        {&F::mnuLine4, &F::mnuEdit, "mnuLine4", "-", 0, nullptr},
        {&F::mnuShiftSetup, &F::mnuEdit, "mnuShiftSetup", "S&hift Setup", 8,
         &F::mnuShiftSetupClick},
        {&F::mnuLotControl, &F::mnuEdit, "mnuLotControl", "Lot Control", 8, &F::mnuLotControlClick},
        {&F::mnuLine5, &F::mnuEdit, "mnuLine5", "-", 0, nullptr},
        {&F::mnuErrorMsgSetup, &F::mnuEdit, "mnuErrorMsgSetup", "&Error Message Setup", 8,
         &F::mnuErrorMsgSetupClick},
        {&F::mnuLine6, &F::mnuEdit, "mnuLine6", "-", 0, nullptr},
        {&F::mnuSystemSetup, &F::mnuEdit, "mnuSystemSetup", "&System Setup", 8,
         &F::mnuSystemSetupClick},
        {&F::mnuSystemPassword, &F::mnuEdit, "mnuSystemPassword", "System Pass&word", 8,
         &F::mnuSystemPasswordClick},
        {&F::mnuSystemAccessLevelSetup, &F::mnuEdit, "mnuSystemAccessLevelSetup",
         "System &Access Level Setup", 10, &F::mnuSystemAccessLevelSetupClick},
        {&F::mnuLine7, &F::mnuEdit, "mnuLine7", "-", 0, nullptr},
        {&F::mnuModuleSetup, &F::mnuEdit, "mnuModuleSetup", "&Modules Setup", 8,
         &F::mnuModuleSetupClick},
        {&F::mnuAliasMapping, &F::mnuEdit, "mnuAliasMapping", "&Alias Mapping", 8,
         &F::mnuAliasMappingClick},
        {&F::mnuUserPLCSettings, &F::mnuEdit, "mnuUserPLCSettings", "&User PLC Settings", 8,
         &F::mnuUserPLCSettingsClick},
        {&F::mnuCodeTable, &F::mnuEdit, "mnuCodeTable", "&CodeTable", 8, &F::mnuCodeTableClick},
        {&F::mnuOtherRejectBinMap, &F::mnuEdit, "mnuOtherRejectBinMap", "&Other Reject Bin Map", 8,
         &F::mnuOtherRejectBinMapClick},
        {&F::mnuVisionRejectBinMap, &F::mnuEdit, "mnuVisionRejectBinMap", "&Vision Reject Bin Map",
         8, &F::mnuVisionRejectBinMapClick},
        {&F::mnuMultiBinSetup, &F::mnuEdit, "mnuMultiBinSetup", "&Handler Multi Bin Setup", 7,
         &F::mnuMultiBinSetupClick},
        {&F::mnuBinSlipReprint, &F::mnuEdit, "mnuBinSlipReprint", "&Reprint Bin Slip Label", 7,
         &F::mnuBinSlipReprintClick},
        {&F::mnuLifespanCounter, &F::mnuEdit, "mnuLifespanCounter", "&Lifespan Counter", 5,
         &F::mnuLifespanCounterClick},

        {&F::mnuRun, nullptr, "mnuRun", "&Run", 0, nullptr},
        {&F::mnuRunMES, &F::mnuRun, "mnuRunMES", "&MES", 8, &F::mnuRunMESClick},
        {&F::mnuRunIPCOMM, &F::mnuRun, "mnuRunIPCOMM", "&IPCOMM", 8, &F::btnApp2Click},
        {&F::mnuRunQDrive, &F::mnuRun, "mnuRunQDrive", "&Q Drive", 8, &F::btnApp3Click},

        {&F::mnuSpecial, nullptr, "mnuSpecial", "&Special", 0, nullptr},
        {&F::mnuTesterOnline, &F::mnuSpecial, "mnuTesterOnline", "&Tester", 5,
         &F::mnuTesterOnlineClick},
        {&F::mnuTesterOnlineDiagnostic, &F::mnuTesterOnline, "mnuTesterOnlineDiagnostic",
         "Tester Online (Diagnostic)", 5, &F::mnuTesterOnlineDiagnosticClick},
        {&F::mnuTestBinSummaryLog, &F::mnuTesterOnline, "mnuTestBinSummaryLog",
         "Test Bin Summary Log (*Optional)", 5, &F::mnuTestBinSummaryLogClick},
        {&F::mnuScannerOnline, &F::mnuSpecial, "mnuScannerOnline", "&Scanner Online", 5,
         &F::mnuScannerOnlineClick},
        {&F::mnuVisionOnline, &F::mnuSpecial, "mnuVisionOnline", "Vision", 5,
         &F::mnuVisionOnlineClick},
        {&F::mnuVisionOnlineDiagnostic, &F::mnuVisionOnline, "mnuVisionOnlineDiagnostic",
         "&Vision Online (Diagnostic)", 5, &F::mnuVisionOnlineDiagnosticClick},
        {&F::mnuVisionBinSummaryLog, &F::mnuVisionOnline, "mnuVisionBinSummaryLog",
         "Vision Bin Summary Log (*Optional)", 5, &F::mnuVisionBinSummaryLogClick},
        {&F::mnuLine8, &F::mnuSpecial, "mnuLine8", "-", 0, nullptr},
        {&F::mnuMachineSetup, &F::mnuSpecial, "mnuMachineSetup", "Ma&chine Setup", 0,
         &F::mnuMachineSetupClick},
        {&F::mnuManualMode, &F::mnuSpecial, "mnuManualMode", "&Manual Mode Control", 0,
         &F::mnuManualModeClick},
        {&F::mnuBinSorterQty, &F::mnuSpecial, "mnuBinSorterQty", "Display &BinSorter Qty", 0,
         &F::mnuBinSorterQtyClick},
        {&F::mnuErrorHistory, &F::mnuSpecial, "mnuErrorHistory", "Show &Error History", 0,
         &F::mnuErrorHistoryClick},
        {&F::mnuPLCIOMonitor, &F::mnuSpecial, "mnuPLCIOMonitor", "&PLC IO Monitor", 8,
         &F::mnuPLCIOMonitorClick},
        {&F::mnuFlexiBinSorterMap, &F::mnuSpecial, "mnuFlexiBinSorterMap",
         "&Display FlexiBin Sorter Map", 5, &F::mnuFlexiBinSorterMapClick},

        {&F::mnuWindow, nullptr, "mnuWindow", "&Window", 0, nullptr},
        {&F::mnuCascade, &F::mnuWindow, "mnuCascade", "&Cascade", 0, &F::mnuCascadeClick},
        {&F::mnuTile, &F::mnuWindow, "mnuTile", "&Tile", 0, &F::mnuTileClick},

        {&F::mnuHelp, nullptr, "mnuHelp", "&Help", 0, nullptr},
        {&F::mnuContents, &F::mnuHelp, "mnuContents", "&Contents", 0, nullptr},
        {&F::mnuSearchforHelpOn, &F::mnuHelp, "mnuSearchforHelpOn", "&Search for Help On...", 0,
         nullptr},
        {&F::mnuHowtoUseHelp, &F::mnuHelp, "mnuHowtoUseHelp", "&How to Use Help", 0, nullptr},
        {&F::mnuAbout, &F::mnuHelp, "mnuAbout", "&About...", 0, &F::mnuAboutClick},
    };
    // Each item is made, filled in, hung under its parent and only then stored in its field. A row
    // without a parent goes on the menu bar itself.
    for (const MenuRow& row : rows) {
        auto* item = new TMenuItem(this);
        item->setName(row.name);
        item->setCaption(row.caption);
        item->setTag(row.tag);
        item->setEnabled(row.enabled);
        // The handler is copied into the lambda because the rows array is local and gone once this
        // function returns; a captured reference to the row would dangle at the first click.
        // Without a handler OnClick stays unset.
        if (row.handler)
            item->OnClick = [this, handler = row.handler](TObject* sender) {
                (this->*handler)(sender);
            };
        (row.parent ? this->*row.parent : mnuMainMenu->Items())->Add(item);
        // The stored pointer is what later rows use to find their parent, and what the handlers
        // use to read Tag and Checked.
        this->*row.member = item;
    }
}

// ---- Shared steps ----

void TfrmMainForm::SetCommandStatus(const AnsiString& text)
{
    // The text is kept in the form as well as shown, so CommandStatus holds the latest text even
    // when no status bar of that name is found.
    CommandStatus = text;
    // The bar is looked up by its component name, so renaming it would stop the texts from
    // appearing without any error. Panels count from 0, so Items(1) is the second one.
    if (auto* bar = dynamic_cast<vcl::TStatusBar*>(FindComponent("barMainStatusBar")))
        if (vcl::TStatusPanel* panel = bar->Panels()->Items(1)) panel->setText(text);
}

// Both the login flag and the level must hold. Level 0 therefore still needs a login: with
// PasswordOk false it is refused, with PasswordOk true an AccessLevel of 0 is enough. For a Tag of
// 8, level 7 is refused and 8 passes. Without GlobalVar the answer is no.
bool TfrmMainForm::CommandAllowed(int level) const
{
    return GlobalVar && GlobalVar->PasswordOk && int(GlobalVar->AccessLevel) >= level;
}

// Used on logout and on exit. Minimized children are left out of the list and so are not closed
// here.
void TfrmMainForm::CloseOpenChildren()
{
    // Closing a child may reorder the list, so the open ones are collected first.
    std::vector<TForm*> open;
    for (int i = 0; i < MDIChildCount(); ++i) {
        TForm* child = MDIChildren(i);
        if (child && child->WindowState() != vcl::wsMinimized) open.push_back(child);
    }
    // Works only on the collected pointers and no longer on MDIChildren, whose indexes may shift
    // with each Close.
    for (TForm* child : open) child->Close();
}

void TfrmMainForm::TileChildren() { Tile(); }

namespace {

// One command: the check of the governing level, the opening text, the window, and what
// follows it. Answers whether the command ran.
struct Command {
    // Held by reference. The commands are temporaries or locals of a click handler, so the form
    // outlives them; a Command must not be stored beyond the handler.
    TfrmMainForm& main;
    // Normally the Tag of the governing item. Zero is not the same as negative: it skips no check
    // and still asks for a login.
    int level;           // negative: no check
    AnsiString opening;  // empty: none written
    // Commands that give only three values get this wording; the PLC settings and the FlexiBin map
    // pass kPasswordRefused, and RecipeEditor overwrites it when the fixed level applies.
    AnsiString refusal = kRefused;

    // The check comes before the opening text, so a refused command shows only its refusal.
    // Callers must stop on false and not call End, which could otherwise wipe the refusal or log
    // the user out.
    bool Begin() const
    {
        if (level >= 0 && !main.CommandAllowed(level)) {
            main.SetCommandStatus(refusal);
            return false;
        }
        if (!opening.empty()) main.SetCommandStatus(opening);
        return true;
    }
    // Carries out the flags after the window was opened or closed. Call it only after Begin
    // answered true.
    void End(unsigned after) const
    {
        if (after & kClearText) main.SetCommandStatus(kDone);
        // Drops only the login flag and leaves AccessLevel as it is. That is enough to refuse the
        // next command, because CommandAllowed asks for both.
        if ((after & kLogOut) && main.GlobalVar) main.GlobalVar->PasswordOk = false;
        if (after & kTile) main.TileChildren();
    }
    // For dialogs: ShowModal returns when the window is closed, so the opening text stands as long
    // as the dialog is up and End runs afterwards. A null form opens nothing, but End still
    // applies its flags.
    void Modal(TForm* form, unsigned after) const
    {
        if (!Begin()) return;
        if (form) {
            // The object lives to the end of this block, so it spans the whole ShowModal call and
            // is gone before End can log the user out. A command without a level check passes null
            // in place of the form.
            const setup::ModalOpening opening(level >= 0 ? form : nullptr, level);
            form->ShowModal();
        }
        End(after);
    }
    // For windows that stay open: Show returns at once, so End runs while the window is still up.
    // With kClearText the opening text is therefore replaced immediately; commands that want it to
    // stay leave that flag out.
    void Shown(TForm* form, Bring how, unsigned after) const
    {
        if (!Begin()) return;
        BringUp(form, how);
        End(after);
    }
};

}  // namespace

// ---- File ----

void TfrmMainForm::mnuStartLotClick(TObject*)
{
    // Written out instead of using Modal because the dialog's answer matters here: only mrYes
    // clears the text and refreshes the lot identity.
    const Command c{*this, mnuStartLot->Tag(),
                    "Opening Start-Lot form for editing or starting new lot information "};
    // Begin stands first so that a refusal is written even when a form or GlobalVar is absent.
    if (!c.Begin() || !frmStartLot || !GlobalVar) return;
    const setup::ModalOpening opening(frmStartLot, c.level);
    if (frmStartLot->ShowModal() != vcl::mrYes) return;
    SetCommandStatus(kDone);
    ShowLotIdentity();
}

void TfrmMainForm::mnuAlertClick(TObject*)
{
    // The limits stay up beside the machine: only while the user keeps the item's level.
    if (frmLimitSetting) setup::NoteShownFor(*frmLimitSetting, mnuAlert->Tag());
    Command{*this, mnuAlert->Tag(),
            "Opening Alert form for editing and display online information "}
        .Shown(frmLimitSetting, Bring::AsIs, kClearText);
}

// Has no level check, since this is how a user gets logged in. The result is read from PasswordOk
// after the dialog closes and not from the dialog's answer, so closing it while the flag is still
// set reports a valid password.
void TfrmMainForm::mnuPasswordClick(TObject*)
{
    SetCommandStatus("Opening password dialog screen ");
    if (frmPassword) frmPassword->ShowModal();
    SetCommandStatus(GlobalVar && GlobalVar->PasswordOk ? "Master password is valid ! "
                                                        : "Master password is not valid ! ");
}

// Works as a switch: with a login present it logs out, without one it opens the password dialog.
// The Password button of the production strip uses it too.
void TfrmMainForm::mnuLogoutClick(TObject* Sender)
{
    // Decides in both branches whether the high yield group is refreshed. A null PLCHYBDB counts
    // as not activated.
    const bool highYield = PLCHYBDB && PLCHYBDB->Activated;
    if (GlobalVar && GlobalVar->PasswordOk) {
        // Flag and level are reset before the refresh and the closing of the children, so whatever
        // these run already finds the user logged out. Unlike kLogOut, this also sets the level to
        // 0.
        GlobalVar->PasswordOk = false;
        GlobalVar->AccessLevel = 0;
        if (highYield && MenuLinks.RefreshHighYieldGroup) MenuLinks.RefreshHighYieldGroup();
        CloseOpenChildren();
    } else {
        mnuPasswordClick(Sender);
        // PasswordOk is asked again because the dialog may have been left without a valid
        // password; then there is nothing new to refresh.
        if (GlobalVar && GlobalVar->PasswordOk && highYield && MenuLinks.RefreshHighYieldGroup)
            MenuLinks.RefreshHighYieldGroup();
    }
    // Runs after both branches, once the login state is final, so the enabled items can follow it.
    // It is also reached after a failed login.
    if (MenuLinks.ApplyMenuLevels) MenuLinks.ApplyMenuLevels();
}

void TfrmMainForm::mnuExitClick(TObject* Sender)
{
    // Each line gets its time stamp at the moment of writing. Without the history window the line
    // is dropped and the exit goes on.
    const auto history = [](const char* text) {
        if (frmErrHistory) frmErrHistory->AddLine(ErrorLineStamp() + text);
    };
    // Logged before any check, so a press that is refused below is on record as well.
    history("1676 : KAVRON(Main GUI): Exit button is press !");
    // An exit inside a step's wait would end the program under it: an end lot cut short, a bag's
    // label printed with its count never cleared, a setup's OK half stored.
    if (station::RefuseMotion("MainForm - Exit KAVRON")) return;
    // The machine must report that it has stopped. A null PCPLC counts as not stopped and leads to
    // the message at the end.
    if (PCPLC && PCPLC->MachineStopped) {
        if (frmErrorMsg) frmErrorMsg->btnResetErrorClick(Sender);
        if (auto* reset = dynamic_cast<vcl::TControl*>(FindComponent("btnResetError")))
            reset->setEnabled(false);
        // The order matters: the children are closed first, then the handshake goes to the PLC,
        // and Close comes last because closing the main window ends the program.
        CloseOpenChildren();
        PCPLC->SendExitHandshake();
        Close();
        return;
    }
    history(
        "1676 : KAVRON(Main GUI): Machine is not STOP yet, please STOP machine before exit "
        "KAVRON !");
    vcl::Dialogs::MessageBox("Machine is not STOP yet, please STOP machine before Exit KAVRON !",
                             "MainForm - Exit KAVRON", vcl::MB_OK);
}

// ---- Edit ----

namespace {

// With customer 1, lot management and the server's recipe management on, the product directory
// and the reel setup are locked while the lot management lets the machine run, and need level
// 10 otherwise. Answers whether the command goes on; `fixedLevel` then says whether the fixed
// level replaces the item's Tag.
bool CustomerRule(const TfrmMainForm& main, bool& fixedLevel)
{
    // Set at the start so that each early return leaves the caller with the item's own Tag.
    fixedLevel = false;
    // Customer 0 is never bound by the rule. Any other number goes on to the switches below, and
    // with one of them off the Tag applies there too.
    if (main.CustomerID == 0) return true;
    const CLotManagement* lots = frmTester ? frmTester->LotManagement : nullptr;
    if (!lots || !lots->ActivateLotManagement || !lots->ActivateTHServerRecipeManagement)
        return true;
    // False here means locked at any level: the caller returns before it builds a Command, so no
    // text is written to the status bar. Once the machine may not run, the editor opens again, but
    // from level 10.
    if (lots->AllowMachineToRun) return false;
    fixedLevel = true;
    return true;
}

// Shared by Product Directory and Reel Setup. It settles first whether the command goes on at all,
// then which level counts, and leaves the rest to Command::Modal. Both editors end with a logout,
// so the password is needed again for the next command.
void RecipeEditor(TfrmMainForm& main, TMenuItem* item, const char* opening, TForm* form,
                  bool appliesToCustomerZeroOnly)
{
    // With customer 0 the Tag counts. With customer 1, all switches on and the machine not allowed
    // to run, the level is 10 and the longer refusal is used. With customer 2, Product Directory
    // does nothing while Reel Setup still goes through CustomerRule.
    bool fixedLevel = false;
    // Product Directory keeps the table's command for any identity other than 0 and 1.
    if (appliesToCustomerZeroOnly && main.CustomerID != 0 && main.CustomerID != 1) return;
    if (!CustomerRule(main, fixedLevel)) return;
    Command c{main, fixedLevel ? kCustomerRuleLevel : item->Tag(), opening};
    if (fixedLevel) c.refusal = "Master password is not valid or not authorise to access !";
    c.Modal(form, kClearText | kLogOut);
}

}  // namespace

void TfrmMainForm::mnuProductDirectoryClick(TObject*)
{
    RecipeEditor(*this, mnuProductDirectory,
                 "Opening form Product Directory for editing or creating new item ",
                 frmProductDirectory, true);
}

void TfrmMainForm::mnuReelSetupClick(TObject*)
{
    RecipeEditor(*this, mnuReelSetup, "Opening form for editing Reel Infor Setup ", frmReelSetup,
                 false);
}

// After the dialog closes the user is logged out, so opening it a second time needs the password
// again. The shift, lot control and error message editors do the same.
void TfrmMainForm::mnuBinDefClick(TObject*)
{
    Command{*this, mnuBinDef->Tag(), "Opening form for editing ZU300 Bin Defination Setup "}.Modal(
        frmBinDef, kClearText | kLogOut);
}

void TfrmMainForm::mnuShiftSetupClick(TObject*)
{
    Command{*this, mnuShiftSetup->Tag(), "Opening form for editing shift data setup "}.Modal(
        frmShift, kClearText | kLogOut | kTile);
}

void TfrmMainForm::mnuLotControlClick(TObject*)
{
    Command{*this, mnuLotControl->Tag(), "Opening form for editing lot data"}.Modal(
        frmLotCtrl, kClearText | kLogOut | kTile);
}

void TfrmMainForm::mnuErrorMsgSetupClick(TObject*)
{
    Command{*this, mnuErrorMsgSetup->Tag(), "Opening form for editing Machine Error Messages "}
        .Modal(frmEditErrorMsg, kClearText | kLogOut);
}

// Leaves out kLogOut, unlike the editors above, so the login survives and several setup windows
// can be opened one after another.
void TfrmMainForm::mnuSystemSetupClick(TObject*)
{
    Command{*this, mnuSystemSetup->Tag(), "Opening screen for System Setup"}.Modal(
        frmSystemSetupForm, kClearText);
}

void TfrmMainForm::mnuSystemPasswordClick(TObject*)
{
    Command{*this, mnuSystemPassword->Tag(), "Opening screen for System Password Edit "}.Modal(
        frmEditPassword, kClearText);
}

void TfrmMainForm::mnuSystemAccessLevelSetupClick(TObject*)
{
    Command{*this, mnuSystemAccessLevelSetup->Tag(), "Opening screen for System Access Level Setup"}
        .Modal(frmApplicationAccessLevel, kClearText);
}

void TfrmMainForm::mnuModuleSetupClick(TObject*)
{
    Command{*this, mnuModuleSetup->Tag(), "Opening modules setup form for machine configuration "}
        .Modal(frmModuleSetupForm, kClearText);
}

void TfrmMainForm::mnuAliasMappingClick(TObject*)
{
    Command{*this, mnuAliasMapping->Tag(), "Opening form for alias mapping"}.Modal(frmAliasMapping,
                                                                                   kClearText);
}

void TfrmMainForm::mnuCodeTableClick(TObject*)
{
    Command{*this, mnuCodeTable->Tag(), "Opening form for Code Table"}.Modal(frmCodeTable,
                                                                             kClearText);
}

void TfrmMainForm::mnuOtherRejectBinMapClick(TObject*)
{
    Command{*this, mnuOtherRejectBinMap->Tag(),
            "Opening screen for Other Reject Bin Map Configuration."}
        .Modal(frmOtherRejectBinMapQM, kClearText);
}

void TfrmMainForm::mnuVisionRejectBinMapClick(TObject*)
{
    Command{*this, mnuVisionRejectBinMap->Tag(),
            "Opening screen for Vision Reject Bin Map Configuration."}
        .Modal(frmVisionRejectBinMap, kClearText);
}

void TfrmMainForm::mnuUserPLCSettingsClick(TObject*)
{
    // The level comes from the PLC user settings and not from the item's Tag; changing the Tag in
    // the menu table does not change what is asked here. Without the settings object it is 9.
    const int level = PLCUserSettings ? PLCUserSettings->SetLimitPasswordLevel : 9;
    Command c{*this, level, "Opening form for User PLC Settings", kPasswordRefused};
    if (!c.Begin()) return;
    if (frmPLCUserSettings) {
        // The configurator's own switches are never changed from here; its page only for a user
        // of the configurator's level.
        for (const char* name :
             {"meditConfiguratorPasswordLevel", "chkAllowChangeDescriptionLabels",
              "chkActivatePLCUserSettings", "chkActivateReadPLCDB53", "chkActivatePLCHYBDB"})
            if (auto* control =
                    dynamic_cast<vcl::TControl*>(frmPLCUserSettings->FindComponent(name)))
                control->setEnabled(false);
        // A second, separate level for the configurator page. With a set-limit level of 7 and a
        // configurator level of 9, a user of level 8 gets the window without that page.
        const int configurator = PLCUserSettings ? PLCUserSettings->ConfiguratorPasswordLevel : 9;
        const bool page = GlobalVar && int(GlobalVar->AccessLevel) >= configurator;
        // Set in both directions at each opening, because the same form is used again and the next
        // user may have another level. Only hiding it would keep it hidden for a later user who
        // may see it.
        if (auto* tab = dynamic_cast<vcl::TTabSheet*>(
                frmPLCUserSettings->FindComponent("tabConfigurator"))) {
            tab->setTabVisible(page);
            tab->setEnabled(page);
            tab->setVisible(page);
        }
        const setup::ModalOpening opening(frmPLCUserSettings, level);
        frmPLCUserSettings->ShowModal();
    }
    c.End(kClearText);
}

void TfrmMainForm::mnuMultiBinSetupClick(TObject*)
{
    // Begin and End are called by hand because the feature check and the window states come
    // between them. The login is checked first, so a refused user does not see the message about
    // the feature.
    const Command c{*this, mnuMultiBinSetup->Tag(),
                    "Opening screen for Handler Multi Bin Configuration."};
    if (!c.Begin()) return;
    const CHandlerBinSorter* handlerBin = frmTester ? frmTester->HandlerBinSorter : nullptr;
    if (!handlerBin || !handlerBin->Activated) {
        vcl::Dialogs::MessageBox(
            "Handler multi bin feature is not activated !\nPlease activate "
            "this feature before proceeding with the setup !",
            "Handler Bin - Multi Bin Option", vcl::MB_OK);
        return;
    }
    // The quantity display is minimized before the setup opens modally, and is not restored here
    // afterwards; its own command brings it up again.
    if (frmDisplayBinsQty && frmDisplayBinsQty->WindowState() != vcl::wsMinimized)
        frmDisplayBinsQty->setWindowState(vcl::wsMinimized);
    if (frmMultiBinModuleSetup) {
        if (frmMultiBinModuleSetup->WindowState() != vcl::wsNormal)
            frmMultiBinModuleSetup->setWindowState(vcl::wsNormal);
        const setup::ModalOpening opening(frmMultiBinModuleSetup, c.level);
        frmMultiBinModuleSetup->ShowModal();
    }
    c.End(kClearText);
}

void TfrmMainForm::mnuBinSlipReprintClick(TObject*)
{
    // Checked by its Tag like every other master-data command: a reprint puts a slip with a
    // lot's quantities into an operator's hands.
    const Command c{*this, mnuBinSlipReprint->Tag(),
                    "Opening screen for Bin Slip - Reprint Label."};
    if (!c.Begin()) return;
    // A hook that was never set counts as the feature being off, and is tested before the call
    // because calling an empty hook would fail.
    if (!MenuLinks.BinSlipActivated || !MenuLinks.BinSlipActivated()) {
        vcl::Dialogs::MessageBox("Must activate Bin Slip feature to use this feature !!",
                                 "Bin Slip Feature - Reprint Label", vcl::MB_OK);
        return;
    }
    if (frmReprintBinSlipLabel) {
        if (frmReprintBinSlipLabel->WindowState() != vcl::wsNormal)
            frmReprintBinSlipLabel->setWindowState(vcl::wsNormal);
        const setup::ModalOpening opening(frmReprintBinSlipLabel, c.level);
        frmReprintBinSlipLabel->ShowModal();
    }
    c.End(kClearText);
}

// ---- Run ----

void TfrmMainForm::mnuRunMESClick(TObject*)
{
    const Command c{*this, mnuRunMES->Tag(), "Attempting to run ZU300 test programming platform"};
    if (!c.Begin()) return;
    // A false answer leads to the message box; the text is cleared in either case. Without
    // GlobalVar an empty path is handed on.
    if (!mainmenu::RunHandingOverTesterPorts(frmTester,
                                             GlobalVar ? GlobalVar->Application1 : AnsiString()))
        vcl::Dialogs::MessageBox(StringTable->GetMsgMESProgramRunError(), "Run MES message",
                                 vcl::MB_OK);
    c.End(kClearText);
}

namespace {

// Common part of the two application commands, which differ in item, text and path. The level is
// that of the menu item.
void RunApplication(TfrmMainForm& main, TMenuItem* item, const char* opening,
                    const AnsiString& path)
{
    const Command c{main, item->Tag(), opening};
    if (!c.Begin()) return;
    // The opening text stands until this call returns, and also while the message box about a
    // failed start is open.
    if (!mainmenu::RunAndWait(path))
        vcl::Dialogs::MessageBox(main.StringTable->GetMsgProgramRunError(), "Application Shell",
                                 vcl::MB_OK);
    c.End(kClearText);
}

}  // namespace

// Bound to the IPCOMM row of the menu table, in spite of its button name.
void TfrmMainForm::btnApp2Click(TObject*)
{
    RunApplication(*this, mnuRunIPCOMM, "Attempting to run IPCOMM program",
                   GlobalVar ? GlobalVar->Application2 : AnsiString());
}

void TfrmMainForm::btnApp3Click(TObject*)
{
    RunApplication(*this, mnuRunQDrive, "Attempting to run Q-Drive program",
                   GlobalVar ? GlobalVar->Application3 : AnsiString());
}

// ---- Special ----

void TfrmMainForm::mnuTesterOnlineClick(TObject*)
{
    // Only opens its submenu; a refusal is still written.
    Command{*this, mnuTesterOnline->Tag(), ""}.Begin();
}

// Like the tester's item, this opens no window: the empty text keeps Begin from writing anything
// on success.
void TfrmMainForm::mnuVisionOnlineClick(TObject*)
{
    Command{*this, mnuVisionOnline->Tag(), ""}.Begin();
}

// Takes its level from mnuTesterOnline, the item above it, and not from its own row; the table
// gives both 5. The text stays in the status bar because kClearText is not set.
void TfrmMainForm::mnuTesterOnlineDiagnosticClick(TObject*)
{
    Command{*this, mnuTesterOnline->Tag(), "Diagnostic ZU300 Communication"}.Shown(
        frmTester, Bring::Restored, kTile);
}

void TfrmMainForm::mnuTestBinSummaryLogClick(TObject*)
{
    Command{*this, mnuTestBinSummaryLog->Tag(), "Test Bin Summary Log (*Optional)"}.Shown(
        frmTestBinSummaryLog, Bring::Restored, kTile);
    // Shown does not tell whether the command ran, so the level is asked again; a refused click
    // must not close the data loggers. The window is brought up before they are closed.
    if (CommandAllowed(mnuTestBinSummaryLog->Tag()) && MenuLinks.CloseTestBinDataLoggers)
        MenuLinks.CloseTestBinDataLoggers();
}

// Only restores the scanner window if it is minimized and then tiles; it does not call Show.
void TfrmMainForm::mnuScannerOnlineClick(TObject*)
{
    Command{*this, mnuScannerOnline->Tag(), "Diagnostic Scanners Communication"}.Shown(
        frmScanner, Bring::RestoredNotShown, kTile);
}

void TfrmMainForm::mnuVisionOnlineDiagnosticClick(TObject*)
{
    Command{*this, mnuVisionOnline->Tag(), "Vision Diagnostic"}.Shown(
        frmVision, Bring::RestoredNotShown, kTile);
}

void TfrmMainForm::mnuVisionBinSummaryLogClick(TObject*)
{
    Command{*this, mnuVisionBinSummaryLog->Tag(), "Vision Bin Summary Log (*Optional)"}.Shown(
        frmVisionBinSummaryLog, Bring::Restored, kTile);
    if (CommandAllowed(mnuVisionBinSummaryLog->Tag()) && MenuLinks.CloseVisionBinDataLogger)
        MenuLinks.CloseVisionBinDataLogger();
}

// The Tag is 0 in the table, so every logged-in user passes, whatever the level.
void TfrmMainForm::mnuMachineSetupClick(TObject*)
{
    Command{*this, mnuMachineSetup->Tag(), "Opening form for machine data setup "}.Shown(
        frmMachineDataSetup, Bring::Restored, kClearText | kTile);
}

void TfrmMainForm::btnDetapeClick(TObject*)
{
    // With the feature off, or its hook not set, the click ends without a word. The button has no
    // menu item of its own, so the level and the login check come from the Machine Setup item.
    if (!MenuLinks.DetapeActivated || !MenuLinks.DetapeActivated()) return;
    Command{*this, mnuMachineSetup->Tag(), "Opening form for detape information "}.Shown(
        frmDetape, Bring::Restored, kClearText | kTile);
}

void TfrmMainForm::mnuManualModeClick(TObject*)
{
    // This command also switches the item's check mark, which the strip's button for the same
    // window does not do.
    const Command c{*this, mnuManualMode->Tag(), "Setting PC<->PLC for Online diagnostic"};
    if (!c.Begin()) return;
    BringUp(frmManualMode, Bring::Maximized);
    // Each click flips the mark, while the window comes up every time. The first click calls
    // OpenIXEPort and sets the mark only if it answers true; a failed or unset hook leaves it off,
    // so the next click tries again. With the mark on, a click only removes it.
    if (mnuManualMode->Checked())
        mnuManualMode->setChecked(false);
    else if (MenuLinks.OpenIXEPort && MenuLinks.OpenIXEPort())
        mnuManualMode->setChecked(true);
    c.End(kTile);
}

// Brings up the same window at the same level as the menu item, but touches neither the check mark
// nor the port.
void TfrmMainForm::btnManualModeClick(TObject*)
{
    Command{*this, mnuManualMode->Tag(), "Opening Manual Mode form for Manual Mode Control"}.Shown(
        frmManualMode, Bring::Maximized, kTile);
}

void TfrmMainForm::mnuBinSorterQtyClick(TObject*)
{
    Command{*this, mnuBinSorterQty->Tag(), "Bin Sorter's quantity display"}.Shown(
        frmDisplayBinsQty, Bring::Maximized, kTile);
}

void TfrmMainForm::mnuErrorHistoryClick(TObject*)
{
    Command{*this, mnuErrorHistory->Tag(), "Display error history record."}.Shown(
        frmErrHistory, Bring::Restored, kClearText | kTile);
}

void TfrmMainForm::mnuPLCIOMonitorClick(TObject*)
{
    Command{*this, mnuPLCIOMonitor->Tag(), "PLC IO Monitor."}.Shown(frmPLCIOCtrl, Bring::Restored,
                                                                    kClearText | kTile);
}

void TfrmMainForm::mnuFlexiBinSorterMapClick(TObject*)
{
    // With an empty opening text and kKeepText, a permitted click leaves the status bar as it was;
    // only a refusal writes to it.
    Command{*this, mnuFlexiBinSorterMap->Tag(), "", kPasswordRefused}.Shown(frmFlexiBin,
                                                                            Bring::AsIs, kKeepText);
}

// The lifespan window's own gate (its level 5, the set-limit level for its limit pages) decides
// what it shows; the menu item asks the same least level.
void TfrmMainForm::mnuLifespanCounterClick(TObject*)
{
    Command{*this, mnuLifespanCounter->Tag(),
            "Opening Lifespan Counter form for Lifespan Counter Control"}
        .Shown(frmLifespanCounter, Bring::Maximized, kTile);
}

void TfrmMainForm::lblLifespanCriteriaClick(TObject*)
{
    // Level -1 makes Begin skip the check, so a click on the label opens the window even with
    // nobody logged in. What it then shows is left to the window's own gate.
    Command{*this, -1, "Opening Lifespan Counter form for Lifespan Counter Control"}.Shown(
        frmLifespanCounter, Bring::Maximized, kTile);
}

// ---- Window and Help ----

void TfrmMainForm::mnuCascadeClick(TObject*) { Cascade(); }

void TfrmMainForm::mnuTileClick(TObject*)
{
    // Must be set before tiling, which uses it. It is not set back here, so the tiling that
    // follows other commands is vertical from then on as well.
    TileVertical = true;
    TileChildren();
}

void TfrmMainForm::mnuAboutClick(TObject*)
{
    if (frmAboutBox) frmAboutBox->ShowModal();
}
