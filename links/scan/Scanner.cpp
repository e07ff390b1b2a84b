#include "links/scan/Scanner.h"

TfrmScanner* frmScanner = nullptr;

TfrmScanner::TfrmScanner(vcl::TComponent* owner) : vcl::TForm(owner)
{
    setName("frmScanner");
    setCaption("Scanner Diagnostic");
}
