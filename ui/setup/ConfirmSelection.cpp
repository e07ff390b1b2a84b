#include "ui/setup/ConfirmSelection.h"

#include "platform/vcl/Design.h"

TfrmConfirmSelection* frmConfirmSelection = nullptr;

TfrmConfirmSelection::TfrmConfirmSelection(vcl::TComponent* owner) : vcl::TForm(owner)
{
    vcl::Build(*this, vcl::FormRow("frmConfirmSelection").Caption("Confirm Selection"));
}
