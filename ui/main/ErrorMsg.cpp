#include "ui/main/ErrorMsg.h"

#include "plc/PCPLC.h"
#include "platform/vcl/Design.h"
#include "ui/main/MainForm.h"

TfrmErrorMsg* frmErrorMsg = nullptr;

TfrmErrorMsg::TfrmErrorMsg(vcl::TComponent* owner) : vcl::TForm(owner)
{
    vcl::Build(*this, vcl::FormRow("frmErrorMsg").Caption("Error Messages"));
}

void TfrmErrorMsg::PostErrorByNumber(short errorNo, bool stopRequest)
{
    LastPostedError = errorNo;
    TPCPLC* plc = frmMainForm ? frmMainForm->PCPLC.get() : nullptr;
    if (!plc) return;
    if (stopRequest) plc->StopRequest = true;
    plc->AlarmRequest = true;
}
