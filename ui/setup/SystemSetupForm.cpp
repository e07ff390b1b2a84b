#include "ui/setup/SystemSetupForm.h"

#include "platform/vcl/Design.h"

TfrmSystemSetupForm* frmSystemSetupForm = nullptr;

TfrmSystemSetupForm::TfrmSystemSetupForm(vcl::TComponent* owner) : vcl::TForm(owner)
{
    vcl::Build(*this, vcl::FormRow("frmSystemSetupForm").Caption("System Setup"));
}
