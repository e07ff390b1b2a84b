#include "ui/main/ErrHistory.h"

TfrmErrHistory* frmErrHistory = nullptr;

TfrmErrHistory::TfrmErrHistory(vcl::TComponent* owner) : vcl::TForm(owner)
{
    setName("frmErrHistory");
    setCaption("Err Message History");
}
