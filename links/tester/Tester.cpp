#include "links/tester/Tester.h"

TfrmTester* frmTester = nullptr;

TfrmTester::TfrmTester(vcl::TComponent* owner) : vcl::TForm(owner)
{
    setName("frmTester");
    setCaption("Test Equipment");
}
