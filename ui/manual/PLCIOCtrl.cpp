#include "ui/manual/PLCIOCtrl.h"

#include "platform/vcl/Design.h"

TfrmPLCIOCtrl* frmPLCIOCtrl = nullptr;

TfrmPLCIOCtrl::TfrmPLCIOCtrl(vcl::TComponent* owner) : vcl::TForm(owner)
{
    vcl::Build(*this, vcl::FormRow("frmPLCIOCtrl").Caption("PLC IO Monitor"));
}
