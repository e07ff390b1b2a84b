#include "ui/lot/BinDef.h"

#include "platform/vcl/Design.h"

TfrmBinDef* frmBinDef = nullptr;

TfrmBinDef::TfrmBinDef(vcl::TComponent* owner) : vcl::TForm(owner)
{
    vcl::Build(*this, vcl::FormRow("frmBinDef").Caption("Test Results Bin Defination"));
}
