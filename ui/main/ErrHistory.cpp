#include "ui/main/ErrHistory.h"

#include "platform/vcl/Design.h"

TfrmErrHistory* frmErrHistory = nullptr;

TfrmErrHistory::TfrmErrHistory(vcl::TComponent* owner) : vcl::TForm(owner)
{
    vcl::Build(*this, vcl::FormRow("frmErrHistory").Caption("Err Message History"));
}
