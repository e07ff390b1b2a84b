// The detape, vision, vision TCP, temperature, SECS/GEM and machine structure pages of the
// variant's system setup.
#include "core/GlobalVariable.h"
#include "platform/vcl/Design.h"
#include "ui/setup/SystemSetupForm.h"

void TfrmSystemSetupForm::AddDeviceRows(std::vector<vcl::design::Row<TfrmSystemSetupForm>>&) {}

void TfrmSystemSetupForm::FillDevicePages(TGlobalVariable&) {}

void TfrmSystemSetupForm::AddDeviceItems(std::vector<setupaudit::Item>&, TGlobalVariable&) const {}

void TfrmSystemSetupForm::StoreDevices(TGlobalVariable&) {}
