#include "ui/setup/ConfirmSelection.h"

TfrmConfirmSelection* frmConfirmSelection = nullptr;

TfrmConfirmSelection::TfrmConfirmSelection(vcl::TComponent* owner) : vcl::TForm(owner)
{
    setName("frmConfirmSelection");
    setCaption("Confirm Selection");
}
