#include "ui/main/SystemLog.h"

TfrmSystemLog* frmSystemLog = nullptr;

TfrmSystemLog::TfrmSystemLog(vcl::TComponent* owner) : vcl::TForm(owner)
{
    setName("frmSystemLog");
    setCaption("System Log");
}
