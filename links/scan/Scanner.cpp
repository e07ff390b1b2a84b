#include "links/scan/Scanner.h"

#include "platform/vcl/Design.h"

TfrmScanner* frmScanner = nullptr;

TfrmScanner::TfrmScanner(vcl::TComponent* owner) : vcl::TForm(owner)
{
    vcl::Build(*this, vcl::FormRow("frmScanner").Caption("Scanner Diagnostic"));
}
