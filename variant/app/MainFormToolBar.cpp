// The variant main window's tool bar: a button for each of the commands an operator reaches
// most, each acting as its menu item does (checks and refusals included), enabled by the level
// bands of MainFormAccess.cpp. The detape button shows only while detaper 1 is in use.
#include "app/MainForm.h"
#include "links/scan/DetapeForm.h"

namespace {

using F = TfrmMainForm;

struct ToolButton {
    vcl::TButton* F::*member;
    const char* name;
    const char* caption;
    const char* hint;
    void (F::*handler)(vcl::TObject*);
};

const ToolButton kToolButtons[] = {
    {&F::btnPassword, "btnPassword", "Login", "Login or Logout", &F::mnuLogoutClick},
    {&F::btnExit, "btnExit", "Exit", "Exit Application", &F::mnuExitClick},
    {&F::btnStartLot, "btnStartLot", "Start Lot", "Start New Production Lot", &F::mnuStartLotClick},
    {&F::btnBinSorter, "btnBinSorter", "Bins", "Bin Sorter/ Tubes Information",
     &F::mnuBinSorterQtyClick},
    {&F::btnMachineSetup, "btnMachineSetup", "Machine", "Machine Setup", &F::mnuMachineSetupClick},
    {&F::btnManualMode, "btnManualMode", "Manual", "Manual Mode Control", &F::btnManualModeClick},
    {&F::btnErrMsgHistory, "btnErrMsgHistory", "History", "View Error Message History",
     &F::mnuErrorHistoryClick},
    {&F::btnTester, "btnTester", "Tester", "Tester Diagnostic Mode", &F::mnuTesterOnlineClick},
    {&F::btnBarcode, "btnBarcode", "Scanner", "Barcode Diagnostic Mode", &F::mnuBarcodeClick},
    {&F::btnDetape, "btnDetape", "Detape", "View Detape Information", &F::btnDetapeClick},
    {&F::btnProductDirectory, "btnProductDirectory", "Product", "Chip Type Setup",
     &F::mnuProductDirectoryClick},
    {&F::btnBinDef, "btnBinDef", "Bin Def", "Bin No Defination Setup", &F::mnuBinDefClick},
    {&F::btnReelType, "btnReelType", "Reel", "Reel Type Setup", &F::mnuReelSetupClick},
    {&F::btnShiftSetup, "btnShiftSetup", "Shift", "Shift Information Setup",
     &F::mnuShiftSetupClick},
    {&F::btnLotControl, "btnLotControl", "Lot Ctrl", "Production Lot Control ",
     &F::mnuLotControlClick},
    {&F::btnEditErrMsg, "btnEditErrMsg", "Errors", "Error Code / Message Setup",
     &F::mnuErrorMsgSetupClick},
    {&F::btnSysSetup, "btnSysSetup", "System", "System Application Setup", &F::mnuSystemSetupClick},
    {&F::btnSysPwdSetup, "btnSysPwdSetup", "Users", "System Password Setup",
     &F::mnuSystemPasswordClick},
};

}  // namespace

// Side by side along the tool bar, in the order of the table.
void TfrmMainForm::MakeToolBar()
{
    constexpr int kWidth = 54, kGap = 2;
    int left = kGap;
    for (const ToolButton& t : kToolButtons) {
        auto* b = new vcl::TButton(this);
        b->setName(t.name);
        b->setParent(pnlToolBar);
        b->SetBounds(left, 2, kWidth, 36);
        left += kWidth + kGap;
        b->setCaption(t.caption);
        b->setHint(t.hint);
        b->setShowHint(true);
        b->OnClick = [this, handler = t.handler](vcl::TObject* sender) {
            (this->*handler)(sender);
        };
        this->*t.member = b;
    }
}

bool TfrmMainForm::DetapeInUse() const
{
    return frmDetape && frmDetape->objDetape[0] && frmDetape->objDetape[0]->DetapeActivated;
}

// The manual mode as its menu item opens it.
void TfrmMainForm::btnManualModeClick(vcl::TObject* Sender) { mnuOnlineManualClick(Sender); }

// Nothing while detaper 1 is off; its window from the machine setup's level.
void TfrmMainForm::btnDetapeClick(vcl::TObject*)
{
    if (!DetapeInUse()) return;
    if (!MenuAllowed(mnuMachineSetup)) return;
    SetProgramMessage("Opening form for detape information ");
    if (frmDetape->WindowState() == vcl::wsMinimized) frmDetape->setWindowState(vcl::wsNormal);
    frmDetape->Show();
    SetProgramMessage(" ");
    Tile();
}
