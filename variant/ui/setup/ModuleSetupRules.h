#pragma once
// The variant module setup window's design rows, the rules its boxes enforce on each other, and
// the audit items of its software features, each one table (ModuleSetupRules.cpp).
#include "platform/vcl/Design.h"
#include "ui/setup/ModuleSetupForm.h"

#include <vector>

namespace moduleSetupRows {

// Every control of the pages, after the sheets.
void AddRows(TfrmModuleSetupForm& form, std::vector<vcl::design::Row<TfrmModuleSetupForm>>& rows);
// The boxes with a rule (or a partner box) get the form's RuleBoxClick.
void BindRules(TfrmModuleSetupForm& form);
// The rule of `box`: its conditions in order, each unticking the box with its message; then
// what the rule does besides. A box unticked by a rule runs its own rule once, not again while
// it is running.
void RunRule(TfrmModuleSetupForm& form, vcl::TCheckBox& box);
// The feature items of the audit (after the machine type and error-reset items), in the
// audit's order; an owner that is not there gives no item.
void AddFeatureItems(const TfrmModuleSetupForm& form, std::vector<setupaudit::Item>& items,
                     int& order);
// A masked edit's number; its blank character is "0", so the text of a masked edit converts.
int MaskedInt(const vcl::TMaskEdit* edit);

}  // namespace moduleSetupRows
