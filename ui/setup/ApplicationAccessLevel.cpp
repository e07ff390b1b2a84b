#include "ui/setup/ApplicationAccessLevel.h"

#include "platform/vcl/Design.h"

TfrmApplicationAccessLevel* frmApplicationAccessLevel = nullptr;

TfrmApplicationAccessLevel::TfrmApplicationAccessLevel(vcl::TComponent* owner) : vcl::TForm(owner)
{
    vcl::Build(*this,
               vcl::FormRow("frmApplicationAccessLevel").Caption("Application Access Level Setup"));
}
