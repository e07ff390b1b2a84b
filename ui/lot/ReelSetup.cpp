#include "ui/lot/ReelSetup.h"

#include "platform/vcl/Design.h"

TfrmReelSetup* frmReelSetup = nullptr;

TfrmReelSetup::TfrmReelSetup(vcl::TComponent* owner) : vcl::TForm(owner)
{
    vcl::Build(*this, vcl::FormRow("frmReelSetup").Caption("Reel Infomation Setup"));
}
