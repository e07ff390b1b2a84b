#pragma once
// The design rows the log windows share (the variant's SECS/GEM, temperature and machine data
// logs, both builds' tester forms): an MDI child shown maximised, a top panel with Close and
// Clear Data, and the log text filling the rest. A window of class F declares the members and
// handlers the rows name (pnlTop, btnClose, btnClear, btnCloseClick, btnClearClick).
#include "platform/vcl/Buttons.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Design.h"
#include "platform/vcl/ExtCtrls.h"

#include <type_traits>
#include <vector>

namespace logwindow {

inline vcl::FormRow Form(const char* name, const char* caption)
{
    return std::move(vcl::FormRow(name)
                         .Caption(caption)
                         .FormStyle(vcl::fsMDIChild)
                         .WindowState(vcl::wsMaximized)
                         .Bounds(0, 0, 800, 500));
}

// The window's first rows: the top panel and its two buttons; the window adds its own after.
// Each control is of its member's kind (a window's buttons may be plain or bitmap buttons).
template <class F>
std::vector<vcl::design::Row<F>> TopPanel()
{
    using vcl::design::MakeMemberRow;
    std::vector<vcl::design::Row<F>> rows;
    rows.push_back(
        std::move(MakeMemberRow<std::remove_pointer_t<decltype(F::pnlTop)>>(&F::pnlTop, "pnlTop")
                      .Caption("")
                      .Align(vcl::alTop)
                      .Bounds(0, 0, 800, 45)));
    rows.push_back(std::move(
        MakeMemberRow<std::remove_pointer_t<decltype(F::btnClose)>>(&F::btnClose, "btnClose")
            .In("pnlTop")
            .Caption("Close")
            .Bounds(8, 8, 90, 30)
            .OnClick(&F::btnCloseClick)));
    rows.push_back(std::move(
        MakeMemberRow<std::remove_pointer_t<decltype(F::btnClear)>>(&F::btnClear, "btnClear")
            .In("pnlTop")
            .Caption("Clear Data")
            .Bounds(104, 8, 90, 30)
            .OnClick(&F::btnClearClick)));
    return rows;
}

// The log text: read-only plain text filling the window below the panel, in `font` when given.
template <class F>
vcl::design::Row<F> Text(vcl::TRichEdit* F::*member, const char* name, const char* font = nullptr)
{
    return std::move(vcl::design::MakeMemberRow<vcl::TRichEdit>(member, name)
                         .Align(vcl::alClient)
                         .Init([font](vcl::TRichEdit& e) {
                             e.setPlainText(true);
                             e.setReadOnly(true);
                             if (font) e.Font()->setName(font);
                         }));
}

}  // namespace logwindow
