#include "hostlink/Orvonet.h"

#include "platform/vcl/Design.h"

TfrmOrvonet* frmOrvonet = nullptr;

TfrmOrvonet::TfrmOrvonet(vcl::TComponent* owner) : vcl::TForm(owner)
{
    using namespace vcl;
    Build(*this, FormRow("frmOrvonet").Caption("OrvoNet Module"),
          {
              VCL_ROW(chkDiagnosticMode)
                  .Caption("Diagnostics Mode")
                  .Bounds(16, 16, 160, 22)
                  .OnClick(&TfrmOrvonet::chkDiagnosticModeClick),
          });
}

void TfrmOrvonet::chkDiagnosticModeClick(vcl::TObject*)
{
    if (Links.SetDiagnosticsMode) Links.SetDiagnosticsMode(chkDiagnosticMode->Checked());
}
