#include "hostlink/Orvonet.h"

#include "platform/vcl/Design.h"

TfrmOrvonet* frmOrvonet = nullptr;

TfrmOrvonet::TfrmOrvonet(vcl::TComponent* owner) : vcl::TForm(owner)
{
    vcl::Build(*this, vcl::FormRow("frmOrvonet").Caption("OrvoNet Module"));
}
