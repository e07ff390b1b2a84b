#include "links/tester/StatusIndication.h"

TfrmStatusIndication* frmStatusIndication = nullptr;

TfrmStatusIndication::TfrmStatusIndication(vcl::TComponent* owner) : vcl::TForm(owner)
{
    setName("frmStatusIndication");
    setCaption("Status");
}
