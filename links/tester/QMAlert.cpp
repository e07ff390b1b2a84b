#include "links/tester/QMAlert.h"

#include "core/BuildTraits.h"
#include "platform/vcl/Design.h"

TfrmQMAlert* frmQMAlert = nullptr;

TfrmQMAlert::TfrmQMAlert(vcl::TComponent* owner) : vcl::TForm(owner)
{
    using namespace vcl;
    Build(*this,
          FormRow("frmQMAlert")
              .Caption(build::kQMAlertCaption)
              .BorderStyle(bsDialog)
              .BorderIcons(0)
              .FormStyle(fsStayOnTop)
              .Position(poMainFormCenter)
              .ClientSize(544, 190),
          {VCL_ROW(Panel1)
               .Caption(build::kQMAlertHeadline)
               .Font("Arial", -32)
               .FontStyle(fsBold)
               .FontColor(clRed)
               .Bounds(112, 24, 320, 81),
           VCL_ROW(paMessage)
               .Caption(build::kQMAlertInstruction)
               .Font("Arial", -16)
               .FontColor(clBlack)
               .Align(alBottom)
               .Bounds(0, 136, 544, 54)
               .Enabled(false)});
}

void TfrmQMAlert::ShowAlert(bool on)
{
    if (!frmQMAlert) return;
    if (on && !frmQMAlert->Visible()) frmQMAlert->Show();
    if (!on && frmQMAlert->Visible()) frmQMAlert->Close();
}
