#include "ui/main/SystemLog.h"

#include "platform/vcl/Design.h"

TfrmSystemLog* frmSystemLog = nullptr;

TfrmSystemLog::TfrmSystemLog(vcl::TComponent* owner) : vcl::TForm(owner)
{
    vcl::Build(*this, vcl::FormRow("frmSystemLog").Caption("System Log"));
}
