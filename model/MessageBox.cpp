#include "model/MessageBox.h"

#include "platform/vcl/Design.h"

TfrmMessageBox* frmMessageBox = nullptr;

TfrmMessageBox::TfrmMessageBox(vcl::TComponent* owner) : vcl::TForm(owner)
{
    vcl::Build(*this, vcl::FormRow("frmMessageBox").Caption("Message Box"));
}
