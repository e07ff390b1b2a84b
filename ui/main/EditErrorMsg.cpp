#include "ui/main/EditErrorMsg.h"

#include "platform/vcl/Design.h"

TfrmEditErrorMsg* frmEditErrorMsg = nullptr;

TfrmEditErrorMsg::TfrmEditErrorMsg(vcl::TComponent* owner) : vcl::TForm(owner)
{
    vcl::Build(*this, vcl::FormRow("frmEditErrorMsg").Caption("Edit Machine Error Messages"));
}
