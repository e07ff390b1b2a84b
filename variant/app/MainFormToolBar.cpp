// The variant main window's tool bar: a button for each of the commands an operator reaches
// most, each acting as its menu item does (checks and refusals included), enabled by the level
// bands of MainFormAccess.cpp. The detape button shows only while detaper 1 is in use.
#include "app/MainForm.h"
#include "links/scan/DetapeForm.h"
#include "ui/main/ToolButtonTexts.h"

namespace {

using F = TfrmMainForm;

struct ToolButton {
    vcl::TButton* F::*member;
    const char* name;
    void (F::*handler)(vcl::TObject*);
};

const ToolButton kToolButtons[] = {
    {&F::btnPassword, "btnPassword", &F::mnuLogoutClick},
    {&F::btnExit, "btnExit", &F::mnuExitClick},
    {&F::btnStartLot, "btnStartLot", &F::mnuStartLotClick},
    {&F::btnBinSorter, "btnBinSorter", &F::mnuBinSorterQtyClick},
    {&F::btnMachineSetup, "btnMachineSetup", &F::mnuMachineSetupClick},
    {&F::btnManualMode, "btnManualMode", &F::btnManualModeClick},
    {&F::btnErrMsgHistory, "btnErrMsgHistory", &F::mnuErrorHistoryClick},
    {&F::btnTester, "btnTester", &F::mnuTesterOnlineClick},
    {&F::btnBarcode, "btnBarcode", &F::mnuBarcodeClick},
    {&F::btnDetape, "btnDetape", &F::btnDetapeClick},
    {&F::btnProductDirectory, "btnProductDirectory", &F::mnuProductDirectoryClick},
    {&F::btnBinDef, "btnBinDef", &F::mnuBinDefClick},
    {&F::btnReelType, "btnReelType", &F::mnuReelSetupClick},
    {&F::btnShiftSetup, "btnShiftSetup", &F::mnuShiftSetupClick},
    {&F::btnLotControl, "btnLotControl", &F::mnuLotControlClick},
    {&F::btnEditErrMsg, "btnEditErrMsg", &F::mnuErrorMsgSetupClick},
    {&F::btnSysSetup, "btnSysSetup", &F::mnuSystemSetupClick},
    {&F::btnSysPwdSetup, "btnSysPwdSetup", &F::mnuSystemPasswordClick},
};

constexpr int kWidth = 54, kGap = 2;

}  // namespace

// In the order of the table.
void TfrmMainForm::MakeToolBar()
{
    for (const ToolButton& t : kToolButtons) {
        auto* b = new vcl::TButton(this);
        b->setName(t.name);
        b->setParent(pnlToolBar);
        b->SetBounds(0, 2, kWidth, 36);
        const toolbuttons::Text& text = toolbuttons::Of(t.name);
        b->setCaption(text.caption);
        b->setHint(text.hint);
        b->setShowHint(true);
        b->OnClick = [this, handler = t.handler](vcl::TObject* sender) {
            (this->*handler)(sender);
        };
        this->*t.member = b;
    }
    PlaceToolButtons();
}

void TfrmMainForm::PlaceToolButtons()
{
    int left = kGap;
    for (const ToolButton& t : kToolButtons) {
        vcl::TButton* b = this->*t.member;
        if (!b->Visible()) continue;
        b->SetBounds(left, 2, kWidth, 36);
        left += kWidth + kGap;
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
