// The variant main window's menus, each gated by the logged-in user's level against the item's
// Tag, and the two rows of link states its master timer draws once a second.
#include "app/ExchangeBinding.h"
#include "app/ErrorMsgBinding.h"
#include "app/FormShells.h"
#include "app/MainForm.h"
#include "app/QmHostBinding.h"
#include "core/GlobalVariable.h"
#include "core/StringTable.h"
#include "links/scan/Scanner.h"
#include "links/tester/MC300B.h"
#include "links/tester/TestTCPIP.h"
#include "links/tester/TestTCPIPServer.h"
#include "links/tester/Tester.h"
#include "links/vision/Vision.h"
#include "model/FlexiBinForm.h"
#include "platform/vcl/Dialogs.h"
#include "plc/PCPLC.h"
#include "plc/PLCUserSettings.h"
#include "qmhost/QMCombineDatalogTCPIP.h"
#include "qmhost/QMTCPIP.h"
#include "secsgem/SecsGemClient.h"
#include "secsgem/SecsGemForm.h"
#include "tapemotor/HiwinTapeMotorForm.h"
#include "station/MotionHold.h"
#include "station/Station.h"
#include "ui/lot/LimitSetting.h"
#include "ui/setup/SetupLinks.h"
#include "ui/lot/StartLot.h"
#include "ui/main/ErrHistory.h"
#include "ui/main/RunProgram.h"
#include "visiontcp/VisionBinMapSecsGemQM.h"
#include "visiontcp/VisionTCPIP.h"

using vcl::TMenuItem;
using vcl::TObject;

namespace {

// MainFormAccess.cpp holds its own constant with the same text, used by the Password and User PLC
// Settings items. Change both together, or the refusals will read differently from one item to the
// next.
constexpr const char* kRefused = "Master password is not valid ! ";

// One row makes one item. The two member pointers let MakeMenus store the new item in its own
// field and read the parent back from the parent's field, so a single loop builds the bar, the
// menus and the nested submenus.
struct MenuRow {
    TMenuItem* TfrmMainForm::*member;
    TMenuItem* TfrmMainForm::*parent;  // nullptr: the menu bar
    const char* name;
    const char* caption;
    // The lowest AccessLevel that MenuAllowed accepts for this item. A 0 does not open the item to
    // everybody: MenuAllowed still asks for a login.
    int tag;
    // nullptr for headings, submenu parents and items that do nothing when clicked; they get no
    // OnClick at all.
    void (TfrmMainForm::*handler)(TObject*);
    bool enabled = true;
};

// Accepts a null form. Only a minimised window is changed: a maximised one keeps its size, and a
// hidden one stays hidden, so callers that need it on screen also call Show.
void Restore(vcl::TForm* form)
{
    if (form && form->WindowState() == vcl::wsMinimized) form->setWindowState(vcl::wsNormal);
}

// One panel drawn from its link: its text and colour, and whether the link is down.
struct PanelView {
    AnsiString text;
    vcl::TColor colour = vcl::clWindowText;
    // Kept apart from the colour because red alone does not mean a lost link: CommState 1 is drawn
    // red with down false. DrawLinkRows raises the stop request from this flag and never from the
    // colour.
    bool down = false;
};

// A TCP client link: green connected, red disconnected or reconnecting; any other state keeps
// the bar's colour.
PanelView ClientPanel(int state, const AnsiString& text)
{
    PanelView v;
    v.text = text;
    if (state == 1) v.colour = vcl::clGreen;
    // Both states count as down, so a link passing from 2 to 3 while it retries is still the same
    // loss and does not ask for a second stop.
    if (state == 2 || state == 3) {
        v.colour = vcl::clRed;
        v.down = true;
    }
    return v;
}

// The server numbers its states differently from the client links, so ClientPanel cannot draw it.
// State 2 alone counts as down; 4 is drawn black and does not stop the machine. State 3 and
// unknown values give a blank panel that is not down.
PanelView ServerPanel(const TTestTCPIPServer& server)
{
    switch (server.ServerState()) {
        case 0:
            return {"QMHost Disabled", vcl::clBlack, false};
        case 1:
            return {"QM Connected", vcl::clGreen, false};
        case 2:
            return {"QM Disconnected", vcl::clRed, true};
        case 4:
            return {"QMHost Ready", vcl::clBlack, false};
        default:
            return {};
    }
}

// No state here sets down. The SECS/GEM link has its own panel, drawn by ClientPanel, and that one
// asks for the stop, so a host that is connected but not communicating shows red while the machine
// runs on.
PanelView CommStatePanel(int state)
{
    switch (state) {
        case 0:
            return {"CommState: 0=Disabled", vcl::clBlack, false};
        case 1:
            return {"CommState: 1=Enabled-Not Communicating", vcl::clRed, false};
        case 2:
            return {"CommState: 2=Enabled-Communicating", vcl::clGreen, false};
        default:
            return {};
    }
}

// The state is the index into the table, so the order of the entries matters. The range test comes
// before the lookup: -1 or 6 gives an empty panel instead of a read outside the array.
PanelView ControlStatePanel(int state)
{
    static const PanelView views[] = {
        {"ControlState: 0=Disabled", vcl::clBlack, false},
        {"ControlState: 1=Off-line, equipment off-line", vcl::clBlack, false},
        {"ControlState: 2=Off-line, attempt on-line", vcl::clBlack, false},
        {"ControlState: 3=off-line, host off-line", vcl::clRed, false},
        {"ControlState: 4=On-line, local", vcl::clGreen, false},
        {"ControlState: 5=On-line, remote", vcl::clGreen, false},
    };
    return state >= 0 && state <= 5 ? views[state] : PanelView{};
}

}  // namespace

// Builds the menu from the table and fills the item fields that the click handlers read their Tags
// from. It must therefore run before any handler, and before BindMainWindow's SystemPasswordLevel
// hook reads mnuSystemPassword.
void TfrmMainForm::MakeMenus()
{
    mnuMainMenu = new vcl::TMainMenu(this);
    mnuMainMenu->setName("mnuMainMenu");
    using F = TfrmMainForm;
    // A parent's row must stand above its children's, because the loop reads the parent's field
    // when it reaches the child: mnuEdit, then mnuMachineParameterSetup, mnuMotor, mnuHiwinModel
    // and last mnuHiwinTapeMotorSetup. Row order is also the order on screen.
    const MenuRow rows[] = {
        {&F::mnuFile, nullptr, "mnuFile", "&File", 8, nullptr},
        {&F::mnuStartLot, &F::mnuFile, "mnuStartLot", "Start &Lot", 0, &F::mnuStartLotClick},
        {&F::mnuAlert, &F::mnuFile, "mnuAlert", "&Alert", 8, &F::mnuAlertClick},
        {&F::mnuPassword, &F::mnuFile, "mnuPassword", "Pass&word", 0, &F::mnuPasswordClick},
        {&F::mnuLogout, &F::mnuFile, "mnuLogout", "&Logout", 0, &F::mnuLogoutClick},
        {&F::mnuNew, &F::mnuFile, "mnuNew", "&New", 0, nullptr, false},
        {&F::mnuOpen, &F::mnuFile, "mnuOpen", "&Open", 0, nullptr, false},
        {&F::mnuSave, &F::mnuFile, "mnuSave", "&Save", 0, nullptr, false},
        {&F::mnuSaveAs, &F::mnuFile, "mnuSaveAs", "Save &As...", 0, nullptr, false},
        {&F::mnuPrint, &F::mnuFile, "mnuPrint", "&Print...", 0, nullptr, false},
        {&F::mnuPrintSetup, &F::mnuFile, "mnuPrintSetup", "P&rint Setup...", 0, nullptr, false},
        {&F::mnuLanguage, &F::mnuFile, "mnuLanguage", "Language", 8, nullptr, false},
        {&F::mnuEnglish, &F::mnuLanguage, "mnuEnglish", "English", 0, &F::mnuEnglishClick},
        {&F::mnuChinese, &F::mnuLanguage, "mnuChinese", "Chinese", 0, &F::mnuChineseClick},
        {&F::mnuExit, &F::mnuFile, "mnuExit", "E&xit", 8, &F::mnuExitClick},
        {&F::mnuEdit, nullptr, "mnuEdit", "&Edit", 0, nullptr},
        {&F::mnuProductDirectory, &F::mnuEdit, "mnuProductDirectory", "&Product Directory", 8,
         &F::mnuProductDirectoryClick},
        {&F::mnuBinDef, &F::mnuEdit, "mnuBinDef", "&Bin Defination", 8, &F::mnuBinDefClick},
        {&F::mnuReelSetup, &F::mnuEdit, "mnuReelSetup", "&Reel Setup", 8, &F::mnuReelSetupClick},
        {&F::mnuShiftSetup, &F::mnuEdit, "mnuShiftSetup", "S&hift Setup", 8,
         &F::mnuShiftSetupClick},
        {&F::mnuLotControl, &F::mnuEdit, "mnuLotControl", "Lot Control", 8, &F::mnuLotControlClick},
        {&F::mnuErrorMsgSetup, &F::mnuEdit, "mnuErrorMsgSetup", "&Error Message Setup", 8,
         &F::mnuErrorMsgSetupClick},
        {&F::mnuSystemSetup, &F::mnuEdit, "mnuSystemSetup", "&System Setup", 8,
         &F::mnuSystemSetupClick},
        {&F::mnuSystemPassword, &F::mnuEdit, "mnuSystemPassword", "System Pass&word", 8,
         &F::mnuSystemPasswordClick},
        {&F::mnuModules, &F::mnuEdit, "mnuModules", "&Modules Setup", 8, &F::mnuModulesClick},
        {&F::mnuAliasMapping, &F::mnuEdit, "mnuAliasMapping", "&Alias Mapping", 8,
         &F::mnuAliasMappingClick},
        {&F::mnuUserPLCSettings, &F::mnuEdit, "mnuUserPLCSettings", "&User PLC Settings", 8,
         &F::mnuUserPLCSettingsClick},
        {&F::mnuCodeTable, &F::mnuEdit, "mnuCodeTable", "CodeTable", 8, &F::mnuCodeTableClick},
        {&F::mnuVisionBinMapSecsGemQM, &F::mnuEdit, "mnuVisionBinMapSecsGemQM",
         "Vision Bin Map (SECSGEM QM)", 8, &F::mnuVisionBinMapSecsGemQMClick},
        {&F::mnuOtherRejectBinMapQM, &F::mnuEdit, "mnuOtherRejectBinMapQM",
         "Other Reject Bin Map (QM)", 8, &F::mnuOtherRejectBinMapQMClick},
        {&F::mnuMachineParameterSetup, &F::mnuEdit, "mnuMachineParameterSetup",
         "Machine Parameter Setup", 8, nullptr},
        {&F::mnuMotor, &F::mnuMachineParameterSetup, "mnuMotor", "Motor", 0, nullptr},
        {&F::mnuHiwinModel, &F::mnuMotor, "mnuHiwinModel", "Hiwin", 0, nullptr},
        {&F::mnuHiwinTapeMotorSetup, &F::mnuHiwinModel, "mnuHiwinTapeMotorSetup",
         "Tape (Torque Limit)", 0, &F::mnuHiwinTapeMotorSetupClick},
        {&F::mnuRun, nullptr, "mnuRun", "&Run", 0, nullptr},
        {&F::mnuRunMES, &F::mnuRun, "mnuRunMES", "&MES", 8, &F::mnuRunMESClick},
        {&F::mnuRunIPCOMM, &F::mnuRun, "mnuRunIPCOMM", "&IPCOMM", 8, &F::btnApp2Click},
        {&F::mnuRunQDrive, &F::mnuRun, "mnuRunQDrive", "&Q Drive", 8, &F::btnApp3Click},
        {&F::mnuSpecial, nullptr, "mnuSpecial", "&Special", 0, nullptr},
        {&F::mnuTesterOnline, &F::mnuSpecial, "mnuTesterOnline", "Tester &Online", 5,
         &F::mnuTesterOnlineClick},
        {&F::mnuBarcode, &F::mnuSpecial, "mnuBarcode", "&Scanner Online", 5, &F::mnuBarcodeClick},
        {&F::mnuVisionOnline, &F::mnuSpecial, "mnuVisionOnline", "&Vision Online", 5,
         &F::mnuVisionOnlineClick},
        {&F::mnuSecsGemOnline, &F::mnuSpecial, "mnuSecsGemOnline", "&SecsGem Online", 0,
         &F::mnuSecsGemOnlineClick},
        {&F::mnuMachineSetup, &F::mnuSpecial, "mnuMachineSetup", "Ma&chine Setup", 0,
         &F::mnuMachineSetupClick},
        {&F::mnuOnlineManual, &F::mnuSpecial, "mnuOnlineManual", "&Manual Mode Control", 0,
         &F::mnuOnlineManualClick},
        {&F::mnuBinSorterQty, &F::mnuSpecial, "mnuBinSorterQty", "Display &BinSorter Qty", 0,
         &F::mnuBinSorterQtyClick},
        {&F::mnuErrorHistory, &F::mnuSpecial, "mnuErrorHistory", "Show &Error History", 0,
         &F::mnuErrorHistoryClick},
        {&F::mnuPLCIOMonitor, &F::mnuSpecial, "mnuPLCIOMonitor", "&PLC IO Monitor", 8,
         &F::mnuPLCIOMonitorClick},
        {&F::mnuFlexiBinSorterMap, &F::mnuSpecial, "mnuFlexiBinSorterMap", "&FlexiBin Sorter Map",
         5, &F::mnuFlexiBinSorterMapClick},
        {&F::mnuWindow, nullptr, "mnuWindow", "&Window", 0, nullptr},
        {&F::mnuCascade, &F::mnuWindow, "mnuCascade", "&Cascade", 0, &F::mnuCascadeClick},
        {&F::mnuTile, &F::mnuWindow, "mnuTile", "&Tile", 0, &F::mnuTileClick},
        {&F::mnuHelp, nullptr, "mnuHelp", "&Help", 0, nullptr},
        {&F::mnuAbout, &F::mnuHelp, "mnuAbout", "&About...", 0, &F::mnuAboutClick},
    };
    for (const MenuRow& row : rows) {
        auto* item = new TMenuItem(this);
        // ApplyAccessLevel looks items up by this name in kBands and passes over names it does not
        // find. Renaming an item here without its kBands entry gives no error; the item just stops
        // following the login level.
        item->setName(row.name);
        item->setCaption(row.caption);
        // The Tag and the kBands floor are separate tests. At level 6, mnuRunMES is enabled (band
        // 1) but a click is refused, since 6 is below its Tag of 8. At level 3, mnuStartLot is
        // greyed although its Tag of 0 would pass.
        item->setTag(row.tag);
        // Items greyed in the table, such as mnuNew and mnuLanguage, have no kBands entry, so
        // ApplyAccessLevel never enables them. For items that are listed there, this is just the
        // state until the first call.
        item->setEnabled(row.enabled);
        // The lambda copies the handler pointer instead of referring to the row, because the rows
        // array is gone once this function returns while the item lives on.
        if (row.handler)
            item->OnClick = [this, handler = row.handler](TObject* sender) {
                (this->*handler)(sender);
            };
        (row.parent ? this->*row.parent : mnuMainMenu->Items())->Add(item);
        // Stored before the next row is handled, since that row may name this item as its parent.
        this->*row.member = item;
    }
}

// Writes the second panel of the main status bar; panels count from 0. If there is no such panel
// the text is dropped.
void TfrmMainForm::SetProgramMessage(const AnsiString& text)
{
    if (vcl::TStatusPanel* p = barMainStatusBar->Panels()->Items(1)) p->setText(text);
}

// Passes when someone is logged in and the level is at least the Tag: level 8 opens an item tagged
// 8, level 7 does not. PasswordOk needs its own test because OpenSetup can end a login and leave
// AccessLevel at its old value. A refusal also overwrites the status text, so callers simply
// return.
bool TfrmMainForm::MenuAllowed(const TMenuItem* item)
{
    const TGlobalVariable* g = GlobalVariable.get();
    if (g && g->PasswordOk && item && g->AccessLevel >= item->Tag()) return true;
    SetProgramMessage(kRefused);
    return false;
}

// The shared path of the modal setups: test the level, show the opening text, run the form until
// it closes, then do what the bits in after ask for. A null form skips the dialog but not those
// closing steps, so kLogOut ends the login even then.
void TfrmMainForm::OpenSetup(const TMenuItem* item, const char* opening, vcl::TForm* form,
                             unsigned after)
{
    if (!MenuAllowed(item)) return;
    SetProgramMessage(opening);
    if (form) {
        // Has to be a named local: it lives to the end of this block and so covers the whole
        // ShowModal call. It carries the item's Tag as the level the form was opened for.
        const setup::ModalOpening held(form, item->Tag());
        form->ShowModal();
    }
    if (after & kClearText) SetProgramMessage(" ");
    // Clears PasswordOk alone. AccessLevel, the staff ID and the panel captions stay as they were,
    // and the items are not greyed here; the next click is stopped by MenuAllowed instead.
    if ((after & kLogOut) && GlobalVariable) GlobalVariable->PasswordOk = false;
    if (after & kTile) Tile();
}

// Product directory, reel setup and the setups shared with the primary program end the login
// when they close, so each use needs a new one.
void TfrmMainForm::mnuProductDirectoryClick(TObject*)
{
    OpenSetup(mnuProductDirectory,
              "Opening form Product Directory for editing or creating new item ",
              frmProductDirectory, kClearText | kLogOut);
}

void TfrmMainForm::mnuReelSetupClick(TObject*)
{
    OpenSetup(mnuReelSetup, "Opening form for editing Reel Infor Setup ", frmReelSetup,
              kClearText | kLogOut);
}

void TfrmMainForm::mnuBinDefClick(TObject*)
{
    OpenSetup(mnuBinDef, "Opening form for editing ZU300 Bin Defination Setup ", frmBinDef,
              kClearText | kLogOut);
}

void TfrmMainForm::mnuShiftSetupClick(TObject*)
{
    // Shift setup and lot control also tile the child windows once they close, after the login has
    // ended.
    OpenSetup(mnuShiftSetup, "Opening form for editing shift data setup ", frmShift,
              kClearText | kLogOut | kTile);
}

void TfrmMainForm::mnuLotControlClick(TObject*)
{
    OpenSetup(mnuLotControl, "Opening form for editing lot data", frmLotCtrl,
              kClearText | kLogOut | kTile);
}

void TfrmMainForm::mnuErrorMsgSetupClick(TObject*)
{
    OpenSetup(mnuErrorMsgSetup, "Opening form for editing Machine Error Messages ", frmEditErrorMsg,
              kClearText | kLogOut);
}

void TfrmMainForm::mnuPLCIOMonitorClick(TObject*)
{
    // Does not go through OpenSetup because the monitor is modeless: Show returns at once, so the
    // status text is cleared and the windows are tiled while it is still open. The login is kept.
    if (!MenuAllowed(mnuPLCIOMonitor)) return;
    SetProgramMessage("PLC IO Monitor.");
    if (frmPLCIOCtrl) {
        frmPLCIOCtrl->Show();
        frmPLCIOCtrl->setWindowState(vcl::wsNormal);
    }
    SetProgramMessage(" ");
    Tile();
}

void TfrmMainForm::mnuSystemSetupClick(TObject*)
{
    // Without kLogOut the login outlives the form, so the user can go on to another setup without
    // a new password. The system password, alias mapping, code table and two bin map items do the
    // same.
    OpenSetup(mnuSystemSetup, "Opening screen for System Setup", frmSystemSetupForm, kClearText);
}

void TfrmMainForm::mnuSystemPasswordClick(TObject*)
{
    OpenSetup(mnuSystemPassword, "Opening screen for System Password Edit ", frmEditPassword,
              kClearText);
}

void TfrmMainForm::mnuAliasMappingClick(TObject*)
{
    OpenSetup(mnuAliasMapping, "Opening form for alias mapping", frmAliasMapping, kClearText);
}

void TfrmMainForm::mnuCodeTableClick(TObject*)
{
    OpenSetup(mnuCodeTable, "Opening form for Code Table", frmCodeTable, kClearText);
}

void TfrmMainForm::mnuVisionBinMapSecsGemQMClick(TObject*)
{
    OpenSetup(mnuVisionBinMapSecsGemQM, "Opening screen for Vision BinMap for SECSGEM QM",
              frmVisionBinMapSecsGemQM, kClearText);
}

void TfrmMainForm::mnuOtherRejectBinMapQMClick(TObject*)
{
    OpenSetup(mnuOtherRejectBinMapQM, "Opening screen for Other Reject Bin Map for QM",
              frmOtherRejectBinMapQM, kClearText);
}

// The opening text stays once the window closes.
void TfrmMainForm::mnuHiwinTapeMotorSetupClick(TObject*)
{
    OpenSetup(mnuHiwinTapeMotorSetup, "Opening Hiwin Tape Motor setup form. ",
              frmHiwinTapeMotorConfiguration, 0);
}

// The alert limits stay open beside the machine: they show each watched bin's yield as it runs.
void TfrmMainForm::mnuAlertClick(TObject*)
{
    // The window is modeless, so the status text is blanked as soon as it is up and not when it
    // closes.
    if (!MenuAllowed(mnuAlert)) return;
    SetProgramMessage("Opening Alert form for editing and display online information ");
    // The limits stay up beside the machine: only while the user keeps the item's level.
    if (frmLimitSetting) {
        setup::NoteShownFor(*frmLimitSetting, mnuAlert->Tag());
        frmLimitSetting->Show();
    }
    SetProgramMessage(" ");
}

// The flexible bin map has its own refusal text and leaves the status as it was.
void TfrmMainForm::mnuFlexiBinSorterMapClick(TObject*)
{
    const TGlobalVariable* g = GlobalVariable.get();
    if (!g || !g->PasswordOk || g->AccessLevel < mnuFlexiBinSorterMap->Tag()) {
        SetProgramMessage("Password is not valid ! ");
        return;
    }
    if (frmFlexiBin) frmFlexiBin->Show();
}

// The language items are there as designed; the texts come from the string table alone.
void TfrmMainForm::mnuEnglishClick(TObject*) {}
void TfrmMainForm::mnuChineseClick(TObject*) {}

void TfrmMainForm::mnuRunMESClick(TObject*)
{
    if (!MenuAllowed(mnuRunMES)) return;
    SetProgramMessage("Attempting to run ZU300 test programming platform");
    // Unlike the other two programs, this one is started through the call that also takes the
    // tester form, so it cannot share RunApplication. A false result brings up the message box.
    if (!mainmenu::RunHandingOverTesterPorts(
            frmTester, GlobalVariable ? GlobalVariable->Application1 : AnsiString()))
        vcl::Dialogs::MessageBox(StringTable->GetMsgMESProgramRunError(), "Run MES message",
                                 vcl::MB_OK);
    SetProgramMessage(" ");
}

// The level tested is the menu item's, whichever control was clicked. The status text returns to
// blank after both a successful and a failed run.
void TfrmMainForm::RunApplication(const TMenuItem* item, const char* opening,
                                  const AnsiString& path)
{
    if (!MenuAllowed(item)) return;
    SetProgramMessage(opening);
    if (!mainmenu::RunAndWait(path))
        vcl::Dialogs::MessageBox(StringTable->GetMsgProgramRunError(), "Application Shell",
                                 vcl::MB_OK);
    SetProgramMessage(" ");
}

void TfrmMainForm::btnApp2Click(TObject*)
{
    // The path argument is evaluated before RunApplication tests the login, so GlobalVariable may
    // still be null at this point and needs its own check. The same holds for btnApp3Click.
    RunApplication(mnuRunIPCOMM, "Attempting to run IPCOMM program",
                   GlobalVariable ? GlobalVariable->Application2 : AnsiString());
}

void TfrmMainForm::btnApp3Click(TObject*)
{
    RunApplication(mnuRunQDrive, "Attempting to run Q-Drive program",
                   GlobalVariable ? GlobalVariable->Application3 : AnsiString());
}

// The lot start is shown modally; its own buttons decide what a new lot does.
void TfrmMainForm::mnuStartLotClick(TObject*)
{
    // The worker thread's StartLot hook ends here too, so a lot start from there needs a logged-in
    // user just as a click does. The gate is tested first, so a refusal shows its text even when
    // the form does not exist.
    if (!MenuAllowed(mnuStartLot) || !frmStartLot) return;
    const setup::ModalOpening held(frmStartLot, mnuStartLot->Tag());
    frmStartLot->ShowModal();
}

void TfrmMainForm::mnuLogoutClick(TObject*)
{
    TGlobalVariable* g = GlobalVariable.get();
    if (!g) return;
    // The item works both ways: with a login it ends it and returns, without one it opens the
    // password dialog, as the Password item does.
    if (g->PasswordOk) {
        g->PasswordOk = false;
        g->AccessLevel = 0;
        return;
    }
    SetProgramMessage("Opening password dialog screen ");
    if (frmPassword) frmPassword->ShowModal();
    // Read again after the dialog closes, because a login reaches this same object through
    // SetLoginState. With no password form nothing has changed and the refusal is shown.
    SetProgramMessage(g->PasswordOk ? "Master password is valid ! " : kRefused);
}

// Exit: only a stopped machine closes; a running one is told so, and the QM host hears of both.
void TfrmMainForm::mnuExitClick(TObject*)
{
    // Written before any test, so the history records the press even when the exit is then
    // refused.
    HistoryLine("Exit button is press !");
    // An exit inside a step's wait would end the program under it: an end lot cut short, a bag's
    // label printed with its count never cleared, a host's lot start half made.
    if (station::RefuseMotion("MainForm - Exit KAVRON")) return;
    TQMTCPIP* qm = QmHostLink();
    // A null PCPLC counts as a machine that is not stopped, so the exit is refused rather than
    // allowed on an unknown state.
    if (PCPLC && PCPLC->MachineStopped) {
        ResetErrorWindow();
        PCPLC->StopRequest = true;
        PCPLC->AlarmRequest = true;
        if (qm && qm->Activate) qm->SendErrorMsg("W", "1676", "KAVRON: Exit button pressed !");
        // The last step: the stop and alarm requests are set and the QM host has its message
        // before the window begins to close.
        Close();
        return;
    }
    // The wording sent to the history and the host. The box below has its own copy, which differs
    // in the capital of "Exit", so a change of text has to be made in both.
    const AnsiString refusal = "Machine is not STOP yet, please STOP machine before exit KAVRON !";
    vcl::Dialogs::MessageBox("Machine is not STOP yet, please STOP machine before Exit KAVRON !",
                             "MainForm - Exit KAVRON", vcl::MB_OK);
    HistoryLine(refusal);
    if (qm && qm->Activate) qm->SendErrorMsg("W", "1676", "KAVRON: " + refusal);
}

// Takes the same steps as OpenSetup with kClearText but does not call it, so a change made there
// has to be repeated here.
void TfrmMainForm::mnuModulesClick(TObject*)
{
    if (!MenuAllowed(mnuModules)) return;
    SetProgramMessage("Opening modules setup form for machine configuration ");
    if (frmModuleSetupForm) {
        const setup::ModalOpening held(frmModuleSetupForm, mnuModules->Tag());
        frmModuleSetupForm->ShowModal();
    }
    SetProgramMessage(" ");
}

// Each diagnostic window is brought up tiled; the links' datalog files are closed so the
// engineer reads them whole. The QM host links keep their file's name: the lot's next line
// opens the same file again and appends.
void TfrmMainForm::mnuTesterOnlineClick(TObject*)
{
    if (!MenuAllowed(mnuTesterOnline)) return;
    SetProgramMessage("Diagnostic ZU300 Communication");
    if (!frmTester) return;
    Restore(frmTester);
    frmTester->Show();
    Tile();
    // Tester links are numbered from 1 to 6, and a station without a link is skipped.
    for (int n = 1; n <= 6; ++n)
        if (TTestTCPIP* link = ExchangeTester(n)) link->CloseTestDatalogFile();
    if (TQMCombineDatalogTCPIP* log = QmCombineDatalogLink();
        log && log->Activate && log->ActivateCombineDatalogLogOption)
        log->CloseDatalogHandle();
    if (TQMTCPIP* qm = QmHostLink(); qm && qm->Activate && qm->ActivateQMTcpIpLogOption)
        qm->CloseDatalogHandle();
}

void TfrmMainForm::mnuBarcodeClick(TObject*)
{
    if (!MenuAllowed(mnuBarcode)) return;
    SetProgramMessage("Diagnostic Scanners Communication");
    // Brings the scanner window back if it was minimised but does not call Show. The vision item
    // below works the same way.
    Restore(frmScanner);
    Tile();
}

void TfrmMainForm::mnuVisionOnlineClick(TObject*)
{
    if (!MenuAllowed(mnuVisionOnline)) return;
    SetProgramMessage("Vision Diagnostic");
    Restore(frmVision);
    Tile();
    if (TVisionTCPIP* vision = VisionLink();
        vision && vision->ConnectVision() && vision->ActivateVisionDatalogLogOption())
        vision->CloseLogFile();
}

// Gated by Tester Online's level: its own Tag is 0.
void TfrmMainForm::mnuSecsGemOnlineClick(TObject*)
{
    if (!MenuAllowed(mnuTesterOnline)) return;
    SetProgramMessage("SECSGEM Communication");
    if (!frmSECSGEM) return;
    Restore(frmSECSGEM);
    frmSECSGEM->Show();
    Tile();
    if (TSecsGemTHDataClientTCPIP* secs = frmSECSGEM->Client();
        secs && secs->Activate && secs->ActivateDatalog)
        secs->CloseDatalogFile();
}

// Each allowed click flips the item's mark. Setting it depends on OpenIXEPort: if that returns
// false the mark stays clear, though the window is shown all the same. The manual mode can also
// clear the mark itself, through the UncheckMenuItem link set in FinishMainWindow.
void TfrmMainForm::mnuOnlineManualClick(TObject*)
{
    if (!MenuAllowed(mnuOnlineManual)) return;
    SetProgramMessage("Setting PC<->PLC for Online diagnostic");
    if (!frmManualMode) return;
    // Restore is not used here because it would bring the window back at normal size, and this one
    // goes from minimised to maximised.
    if (frmManualMode->WindowState() == vcl::wsMinimized)
        frmManualMode->setWindowState(vcl::wsMaximized);
    frmManualMode->Show();
    // The mark says the IXE port is held for the manual mode's tape-motor commands.
    if (mnuOnlineManual->Checked())
        mnuOnlineManual->setChecked(false);
    else if (frmManualMode->OpenIXEPort())
        mnuOnlineManual->setChecked(true);
    Tile();
}

void TfrmMainForm::mnuBinSorterQtyClick(TObject*)
{
    if (!MenuAllowed(mnuBinSorterQty) || !frmDisplayBinsQty) return;
    frmDisplayBinsQty->Show();
    // Maximised after Show, and no Tile follows as it does for the other diagnostic windows.
    frmDisplayBinsQty->setWindowState(vcl::wsMaximized);
}

void TfrmMainForm::mnuErrorHistoryClick(TObject*)
{
    if (!MenuAllowed(mnuErrorHistory) || !frmErrHistory) return;
    Restore(frmErrHistory);
    frmErrHistory->Show();
    Tile();
}

void TfrmMainForm::mnuMachineSetupClick(TObject*)
{
    if (!MenuAllowed(mnuMachineSetup) || !frmMachineDataSetup) return;
    SetProgramMessage("Opening form for machine data setup ");
    Restore(frmMachineDataSetup);
    frmMachineDataSetup->Show();
    SetProgramMessage(" ");
    Tile();
}

// Not gated: the box reads and writes nothing.
void TfrmMainForm::mnuAboutClick(TObject*)
{
    if (frmAboutBox) frmAboutBox->ShowModal();
}

void TfrmMainForm::mnuCascadeClick(TObject*) { Cascade(); }
void TfrmMainForm::mnuTileClick(TObject*) { Tile(); }

// ---- The link rows ----

void TfrmMainForm::MakeLinkRows()
{
    // Makes one status bar under the given name, with as many panels as there are widths.
    const auto row = [this](const char* name, std::initializer_list<int> widths) {
        auto* bar = new vcl::TStatusBar(this);
        bar->setName(name);
        bar->setParent(this);
        for (int width : widths) bar->Panels()->Add()->setWidth(width);
        return bar;
    };
    // Seven panels here and five in the row below match the twelve views of DrawLinkRows, which
    // addresses them by position. Adding or removing a width means changing the array size and the
    // split at 7 there as well.
    barMainStatusBar2 = row("barMainStatusBar2", {148, 148, 148, 148, 148, 148, 148});
    barMainStatusBar3 = row("barMainStatusBar3", {175, 290, 285, 145, 145});
    // The third row's font is bold; the SECS/GEM states between the links are regular.
    for (int i : {0, 3, 4}) barMainStatusBar3->Panels()->Items(i)->setBold(true);
}

// Drawn from each link's state once a tick. A link that goes down raises the stop request once,
// at the tick that sees it go, not at every repaint.
void TfrmMainForm::DrawLinkRows()
{
    // Entries 0 to 5 are the testers, 6 the QM server or datalog, 7 to 9 SECS/GEM, 10 vision and
    // 11 the QM host. An entry whose form or link is missing keeps its defaults: blank text and
    // not down, so it cannot stop the machine.
    std::array<PanelView, 12> views{};
    if (frmTester) {
        for (int n = 1; n <= 6; ++n)
            if (const TTestTCPIP* t = ExchangeTester(n))
                views[size_t(n - 1)] = ClientPanel(t->ConnectionStatus, t->StatusText);
        // One panel serves two links. The tester form's server comes first when it is switched on,
        // then the combined datalog link if active; with neither, the panel says the log is
        // disabled. The link not drawn is not watched for a loss either.
        if (frmTester->TcpServer && frmTester->TcpServer->ConnectServer)
            views[6] = ServerPanel(*frmTester->TcpServer);
        else if (TQMCombineDatalogTCPIP* log = QmCombineDatalogLink(); log && log->Activate)
            views[6] = ClientPanel(log->LinkState, log->StatusText);
        else
            views[6] = {"QMLog Disabled", vcl::clWindowText, false};
    }
    if (TSecsGemTHDataClientTCPIP* secs = frmSECSGEM ? frmSECSGEM->Client() : nullptr) {
        // Of the three SECS/GEM panels this is the one that can report a loss; the two state
        // panels below are for display.
        views[7] = ClientPanel(secs->LinkState, secs->StatusText);
        views[8] = CommStatePanel(secs->CommState);
        views[9] = ControlStatePanel(secs->ControlState);
    }
    if (TVisionTCPIP* vision = VisionLink())
        views[10] = ClientPanel(vision->ConnectionState(), vision->StatusText());
    if (TQMTCPIP* qm = QmHostLink()) views[11] = ClientPanel(qm->LinkState, qm->StatusText);

    for (size_t i = 0; i < views.size(); ++i) {
        vcl::TStatusBar* bar = i < 7 ? barMainStatusBar2 : barMainStatusBar3;
        // Turns the view's index into a place in its row: view 6 is the last panel of the upper
        // row, view 7 is panel 0 of the lower row and view 11 its panel 4.
        vcl::TStatusPanel* p = bar->Panels()->Items(int(i < 7 ? i : i - 7));
        p->setText(views[i].text);
        p->setFontColor(views[i].colour);
        // Compares this tick with the last. For a client link whose state runs 1, 2, 3, 1, 2 from
        // tick to tick, down runs false, true, true, false, true, so the stop is requested at the
        // second and fifth ticks only.
        if (views[i].down && !linkDown_[i] && PCPLC) PCPLC->StopRequest = true;
        // Must follow the test above; stored earlier, the old and new values would be equal and no
        // loss would ever be seen. It is also written while the link is up, which arms the test
        // for the next loss.
        linkDown_[i] = views[i].down;
    }
}
