#include "ui/main/PrintBin.h"

#include "platform/vcl/Design.h"

TTfrmPrintBin* TfrmPrintBin = nullptr;

TTfrmPrintBin::TTfrmPrintBin(vcl::TComponent* owner) : vcl::TForm(owner)
{
    vcl::Build(*this, vcl::FormRow("TfrmPrintBin").Caption("Bin Required Scanning"));
}
