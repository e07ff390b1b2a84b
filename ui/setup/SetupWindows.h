#pragma once
// What the setup windows share beside the audit items: their stored page levels and the writing
// of their audit lines.
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Design.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/StdCtrls.h"
#include "ui/setup/SetupAudit.h"

#include <functional>
#include <vector>

namespace setuppages {

// The stored page levels of a setup window (values named by the pages' captions under `key`,
// HKEY_LOCAL_MACHINE), used for a customer other than 0 only: each page with a value takes it
// as its tag and shows its tab only to a user at or above it; a page without one is left as it
// is. A level that cannot be read leaves the pages not yet visited as they are.
void ApplyPageLevels(vcl::TPageControl& pages, const char* key);

// The lines of the changed items, in their order under one stamp, each led by the main window's
// staff ID and operator name, into the audit trail; `also` is called for each of them (a
// feature's own log). Returns how many lines.
int WriteAuditLines(const std::vector<setupaudit::Item>& items,
                    const std::function<void(const setupaudit::Item& item, const AnsiString& staff,
                                             const AnsiString& op)>& also = {});

// The OK and Cancel panel at the foot of a setup window: the form's `pnlBottom`, `btnOK` and
// `btnCancel`, the buttons bound to its `btnOKClick` and `btnCancelClick`.
template <class F>
void AddOkCancelPanel(std::vector<vcl::design::Row<F>>& rows)
{
    using namespace vcl;
    using design::MakeMemberRow;
    rows.push_back(
        MakeMemberRow<TPanel>(&F::pnlBottom, "pnlBottom").Align(alBottom).Bounds(0, 536, 776, 48));
    rows.push_back(MakeMemberRow<TButton>(&F::btnOK, "btnOK")
                       .In("pnlBottom")
                       .Caption("OK")
                       .Bounds(560, 8, 90, 33)
                       .OnClick(&F::btnOKClick));
    rows.push_back(MakeMemberRow<TButton>(&F::btnCancel, "btnCancel")
                       .In("pnlBottom")
                       .Caption("Cancel")
                       .Bounds(664, 8, 90, 33)
                       .OnClick(&F::btnCancelClick));
}

}  // namespace setuppages
