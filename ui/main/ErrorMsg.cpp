#include "ui/main/ErrorMsg.h"

TfrmErrorMsg* frmErrorMsg = nullptr;

TfrmErrorMsg::TfrmErrorMsg(vcl::TComponent* owner) : vcl::TForm(owner)
{
    setName("frmErrorMsg");
    setCaption("Error Messages");
}
