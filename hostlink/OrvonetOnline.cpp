#include "hostlink/OrvonetOnline.h"

#include "platform/vcl/Design.h"

TTfrmOrvonetOnline* TfrmOrvonetOnline = nullptr;

TTfrmOrvonetOnline::TTfrmOrvonetOnline(vcl::TComponent* owner) : vcl::TForm(owner)
{
    vcl::Build(*this, vcl::FormRow("TfrmOrvonetOnline").Caption("Orvonet Online Information"));
}
