// The variant main window's tool bar: a button for each of the commands an operator reaches
// most, each acting as its menu item does (checks and refusals included), enabled by the level
// bands of MainFormAccess.cpp. The detape button shows only while detaper 1 is in use.
#include "app/MainForm.h"
#include "links/scan/DetapeForm.h"
#include "ui/main/ToolButtonTexts.h"

namespace {

using F = TfrmMainForm;

using ToolButton = toolbuttons::Binding<F, vcl::TButton>;

// clang-format off
const ToolButton kToolButtons[] = {
    KV_TOOL_BUTTON(btnPassword, mnuLogoutClick)
    KV_TOOL_BUTTON(btnExit, mnuExitClick)
    KV_TOOL_BUTTON(btnStartLot, mnuStartLotClick)
    KV_TOOL_BUTTON(btnBinSorter, mnuBinSorterQtyClick)
    KV_TOOL_BUTTON(btnMachineSetup, mnuMachineSetupClick)
    KV_TOOL_BUTTON(btnManualMode, btnManualModeClick)
    KV_TOOL_BUTTON(btnErrMsgHistory, mnuErrorHistoryClick)
    KV_TOOL_BUTTON(btnTester, mnuTesterOnlineClick)
    KV_TOOL_BUTTON(btnBarcode, mnuBarcodeClick)
    KV_TOOL_BUTTON(btnDetape, btnDetapeClick)
#include "ui/main/SystemToolButtons.def"
};
// clang-format on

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
