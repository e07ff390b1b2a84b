#pragma once
// The design rows both builds' tester forms share: the "Test Equipment" MDI child shown
// maximised, its log text filling the window, the top panel with Close and Clear Data, and the
// diagnostic check boxes on that panel. A form of class F declares the members and handlers the
// rows name (txtRETester, pnlTop, btnClose, btnClear, btnCloseClick, btnClearClick).
#include "core/LogWindowRows.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Design.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/StdCtrls.h"

#include <vector>

namespace testerform {

inline vcl::FormRow Form()
{
    return std::move(logwindow::Form("frmTester", "Test Equipment").Bounds(0, 0, 800, 430));
}

template <class F>
std::vector<vcl::design::Row<F>> LogAndTopPanel()
{
    using vcl::design::MakeMemberRow;
    std::vector<vcl::design::Row<F>> rows;
    rows.push_back(std::move(MakeMemberRow<vcl::TRichEdit>(&F::txtRETester, "txtRETester")
                                 .Align(vcl::alClient)
                                 .Font("Courier New", -13)
                                 .Init([](vcl::TRichEdit& e) {
                                     e.setPlainText(true);
                                     e.setReadOnly(true);
                                 })));
    for (auto& row : logwindow::TopPanel<F>()) rows.push_back(std::move(row));
    return rows;
}

// A diagnostic check box of the top panel, its hint shown.
template <class F>
vcl::design::Row<F> DiagnosticBox(vcl::TCheckBox* F::*member, const char* name, const char* caption,
                                  const char* hint, int left, int top, int width)
{
    return std::move(vcl::design::MakeMemberRow<vcl::TCheckBox>(member, name)
                         .In("pnlTop")
                         .Caption(caption)
                         .Hint(hint)
                         .ShowHint(true)
                         .Bounds(left, top, width, 17));
}

}  // namespace testerform
