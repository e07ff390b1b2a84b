#include "links/tester/Tester.h"

#include "platform/vcl/Design.h"

TfrmTester* frmTester = nullptr;

TfrmTester::TfrmTester(vcl::TComponent* owner) : vcl::TForm(owner)
{
    vcl::Build(*this, vcl::FormRow("frmTester").Caption("Test Equipment"));
}
