#include "links/tester/QMAlert.h"

TfrmQMAlert* frmQMAlert = nullptr;

TfrmQMAlert::TfrmQMAlert(vcl::TComponent* owner) : vcl::TForm(owner)
{
    setName("frmQMAlert");
    setCaption("QM Alert");
}
