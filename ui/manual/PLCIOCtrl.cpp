#include "ui/manual/PLCIOCtrl.h"

TfrmPLCIOCtrl* frmPLCIOCtrl = nullptr;

TfrmPLCIOCtrl::TfrmPLCIOCtrl(vcl::TComponent* owner) : vcl::TForm(owner)
{
    setName("frmPLCIOCtrl");
    setCaption("PLC IO Monitor");
}
