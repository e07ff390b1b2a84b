#include "lifespan/ResetLifespanRemark.h"

TfrmResetLifespanRemark* frmResetLifespanRemark = nullptr;

TfrmResetLifespanRemark::TfrmResetLifespanRemark(vcl::TComponent* owner) : vcl::TForm(owner)
{
    setName("frmResetLifespanRemark");
    setCaption("Reset Lifespan Counter");
}
