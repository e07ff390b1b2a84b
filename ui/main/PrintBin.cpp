#include "ui/main/PrintBin.h"

#include "platform/vcl/Design.h"

TTfrmPrintBin* TfrmPrintBin = nullptr;

TTfrmPrintBin::TTfrmPrintBin(vcl::TComponent* owner) : vcl::TForm(owner)
{
    // A fixed single border without border icons: no close box.
    vcl::Build(*this, vcl::FormRow("TfrmPrintBin")
                          .Caption("Bin Required Scanning")
                          .BorderStyle(vcl::bsSingle)
                          .BorderIcons(0));
}
