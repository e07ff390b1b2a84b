#include "ui/main/AddErrorMsg.h"

TTfrmAddErrorMsg* TfrmAddErrorMsg = nullptr;

TTfrmAddErrorMsg::TTfrmAddErrorMsg(vcl::TComponent* owner) : vcl::TForm(owner)
{
    setName("TfrmAddErrorMsg");
    setCaption("Add Error Message");
}
