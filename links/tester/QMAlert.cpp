#include "links/tester/QMAlert.h"

#include "platform/vcl/Design.h"

TfrmQMAlert* frmQMAlert = nullptr;

TfrmQMAlert::TfrmQMAlert(vcl::TComponent* owner) : vcl::TForm(owner)
{
    vcl::Build(*this, vcl::FormRow("frmQMAlert").Caption("QM Alert"));
}
