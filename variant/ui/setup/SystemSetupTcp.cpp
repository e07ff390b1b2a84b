// The TCP tester clients, TCP settings, QM links and handheld scanner pages of the variant's
// system setup.
#include "core/GlobalVariable.h"
#include "platform/vcl/Design.h"
#include "ui/setup/SystemSetupForm.h"

void TfrmSystemSetupForm::AddTcpRows(std::vector<vcl::design::Row<TfrmSystemSetupForm>>&) {}

void TfrmSystemSetupForm::FillTcpPages(TGlobalVariable&) {}

void TfrmSystemSetupForm::AddTcpItems(std::vector<setupaudit::Item>&, TGlobalVariable&) const {}

void TfrmSystemSetupForm::StoreTcpLinks(TGlobalVariable&) {}

void TfrmSystemSetupForm::StoreHandheld() {}
