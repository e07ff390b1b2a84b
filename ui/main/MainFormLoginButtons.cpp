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

using ToolButton = toolbuttons::Binding<F, vcl::TBitBtn>;

// After the references and the reset (0 to 276); the detape button last, so that while it is
// hidden no gap stands in the strip.
// clang-format off
const ToolButton kProductionButtons[] = {
    KV_TOOL_BUTTON(btnPassword, mnuLogoutClick)
    KV_TOOL_BUTTON(btnStartLot, mnuStartLotClick)
    KV_TOOL_BUTTON(btnManualMode, btnManualModeClick)
    KV_TOOL_BUTTON(btnMachineSetup, mnuMachineSetupClick)
    KV_TOOL_BUTTON(btnBinSorter, mnuBinSorterQtyClick)
    KV_TOOL_BUTTON(btnTester, mnuTesterOnlineClick)
    KV_TOOL_BUTTON(btnBarcode, mnuScannerOnlineClick)
    KV_TOOL_BUTTON(btnErrMsgHistory, mnuErrorHistoryClick)
    KV_TOOL_BUTTON(btnDetape, btnDetapeClick)
};

const ToolButton kSystemButtons[] = {
#include "ui/main/SystemToolButtons.def"
    KV_TOOL_BUTTON(btnExit, mnuExitClick)
};
// clang-format on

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
