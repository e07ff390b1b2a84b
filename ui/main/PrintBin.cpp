#include "ui/main/PrintBin.h"

TTfrmPrintBin* TfrmPrintBin = nullptr;

TTfrmPrintBin::TTfrmPrintBin(vcl::TComponent* owner) : vcl::TForm(owner)
{
    setName("TfrmPrintBin");
    setCaption("Bin Required Scanning");
}
