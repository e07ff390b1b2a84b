#include "ui/setup/AboutBox.h"

#include "platform/vcl/Design.h"

TfrmAboutBox* frmAboutBox = nullptr;

TfrmAboutBox::TfrmAboutBox(vcl::TComponent* owner) : vcl::TForm(owner)
{
    vcl::Build(*this, vcl::FormRow("frmAboutBox").Caption("About"));
}
