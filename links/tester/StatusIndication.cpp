#include "links/tester/StatusIndication.h"

#include "platform/vcl/Design.h"

TfrmStatusIndication* frmStatusIndication = nullptr;

TfrmStatusIndication::TfrmStatusIndication(vcl::TComponent* owner) : vcl::TForm(owner)
{
    vcl::Build(*this, vcl::FormRow("frmStatusIndication").Caption("Status"));
}
