#include "hostlink/Orvonet.h"

TfrmOrvonet* frmOrvonet = nullptr;

TfrmOrvonet::TfrmOrvonet(vcl::TComponent* owner) : vcl::TForm(owner)
{
    setName("frmOrvonet");
    setCaption("OrvoNet Module");
}
