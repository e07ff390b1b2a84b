#include "ui/setup/AboutBox.h"

TfrmAboutBox* frmAboutBox = nullptr;

TfrmAboutBox::TfrmAboutBox(vcl::TComponent* owner) : vcl::TForm(owner)
{
    setName("frmAboutBox");
    setCaption("About");
}
