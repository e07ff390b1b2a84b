#include "ui/main/ErrorMsg.h"

#include "platform/vcl/Design.h"

TfrmErrorMsg* frmErrorMsg = nullptr;

TfrmErrorMsg::TfrmErrorMsg(vcl::TComponent* owner) : vcl::TForm(owner)
{
    vcl::Build(*this, vcl::FormRow("frmErrorMsg").Caption("Error Messages"));
}
