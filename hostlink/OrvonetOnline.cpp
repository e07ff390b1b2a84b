#include "hostlink/OrvonetOnline.h"

TTfrmOrvonetOnline* TfrmOrvonetOnline = nullptr;

TTfrmOrvonetOnline::TTfrmOrvonetOnline(vcl::TComponent* owner) : vcl::TForm(owner)
{
    setName("TfrmOrvonetOnline");
    setCaption("Orvonet Online Information");
}
