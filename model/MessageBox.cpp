#include "model/MessageBox.h"

TfrmMessageBox* frmMessageBox = nullptr;

TfrmMessageBox::TfrmMessageBox(vcl::TComponent* owner) : vcl::TForm(owner)
{
    setName("frmMessageBox");
    setCaption("Message Box");
}
