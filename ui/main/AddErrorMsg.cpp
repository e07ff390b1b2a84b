#include "ui/main/AddErrorMsg.h"

#include "platform/vcl/Design.h"

TTfrmAddErrorMsg* TfrmAddErrorMsg = nullptr;

TTfrmAddErrorMsg::TTfrmAddErrorMsg(vcl::TComponent* owner) : vcl::TForm(owner)
{
    vcl::Build(*this, vcl::FormRow("TfrmAddErrorMsg").Caption("Add Error Message"));
}
