#include "ui/lot/BinDef.h"

TfrmBinDef* frmBinDef = nullptr;

TfrmBinDef::TfrmBinDef(vcl::TComponent* owner) : vcl::TForm(owner)
{
    setName("frmBinDef");
    setCaption("Test Results Bin Defination");
}
