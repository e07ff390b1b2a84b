#include "ui/main/EditErrorMsg.h"

TfrmEditErrorMsg* frmEditErrorMsg = nullptr;

TfrmEditErrorMsg::TfrmEditErrorMsg(vcl::TComponent* owner) : vcl::TForm(owner)
{
    setName("frmEditErrorMsg");
    setCaption("Edit Machine Error Messages");
}
