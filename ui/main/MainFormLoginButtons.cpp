// The command buttons of the main window's two tool strips: each calls the handler of its menu
// item (the manual mode and detape buttons their own), so it checks and refuses as the item
// does; which are enabled is the level bands' matter (MainFormAccess.cpp). The production strip
// "pnlProdInfo" holds them after the references and the error reset, the system strip
// "pnlSystem" below it the master data and the system's setup. The captions are short words,
// the hints the commands' names (ToolButtonTexts.h).
#include "platform/vcl/Design.h"
#include "ui/main/MainForm.h"
#include "ui/main/ToolButtonTexts.h"

namespace {

using F = TfrmMainForm;

struct ToolButton {
    vcl::TBitBtn* F::*member;
    const char* name;
    void (F::*handler)(vcl::TObject*);
};

// After the references and the reset (0 to 276); the detape button last, so that while it is
// hidden no gap stands in the strip.
const ToolButton kProductionButtons[] = {
    {&F::btnPassword, "btnPassword", &F::mnuLogoutClick},
    {&F::btnStartLot, "btnStartLot", &F::mnuStartLotClick},
    {&F::btnManualMode, "btnManualMode", &F::btnManualModeClick},
    {&F::btnMachineSetup, "btnMachineSetup", &F::mnuMachineSetupClick},
    {&F::btnBinSorter, "btnBinSorter", &F::mnuBinSorterQtyClick},
    {&F::btnTester, "btnTester", &F::mnuTesterOnlineClick},
    {&F::btnBarcode, "btnBarcode", &F::mnuScannerOnlineClick},
    {&F::btnErrMsgHistory, "btnErrMsgHistory", &F::mnuErrorHistoryClick},
    {&F::btnDetape, "btnDetape", &F::btnDetapeClick},
};

const ToolButton kSystemButtons[] = {
    {&F::btnProductDirectory, "btnProductDirectory", &F::mnuProductDirectoryClick},
    {&F::btnBinDef, "btnBinDef", &F::mnuBinDefClick},
    {&F::btnReelType, "btnReelType", &F::mnuReelSetupClick},
    {&F::btnShiftSetup, "btnShiftSetup", &F::mnuShiftSetupClick},
    {&F::btnLotControl, "btnLotControl", &F::mnuLotControlClick},
    {&F::btnEditErrMsg, "btnEditErrMsg", &F::mnuErrorMsgSetupClick},
    {&F::btnSysSetup, "btnSysSetup", &F::mnuSystemSetupClick},
    {&F::btnSysPwdSetup, "btnSysPwdSetup", &F::mnuSystemPasswordClick},
    {&F::btnExit, "btnExit", &F::mnuExitClick},
};

constexpr int kWidth = 72, kGap = 2;

template <size_t N>
void AddButtons(std::vector<vcl::design::Row<F>>& rows, const ToolButton (&buttons)[N],
                const char* strip, int left)
{
    for (const ToolButton& b : buttons) {
        const toolbuttons::Text& text = toolbuttons::Of(b.name);
        rows.push_back(vcl::design::MakeMemberRow<vcl::TBitBtn>(b.member, b.name)
                           .In(strip)
                           .Caption(text.caption)
                           .Hint(text.hint)
                           .ShowHint(true)
                           .Bounds(left, 2, kWidth, 36)
                           .OnClick(b.handler));
        left += kWidth + kGap;
    }
}

}  // namespace

void TfrmMainForm::BuildToolButtons()
{
    using namespace vcl;
    // Below the production strip, above the user panel.
    std::vector<design::Row<F>> rows = {
        VCL_ROW(pnlSystem).Caption("").Align(alTop).Bounds(0, 40, 800, 40),
    };
    AddButtons(rows, kProductionButtons, "pnlProdInfo", 278);
    AddButtons(rows, kSystemButtons, "pnlSystem", 2);
    Build(*this, FormRow("frmMainForm"), rows);
}
