#include "links/tester/QMAlert.h"

#include "platform/vcl/Design.h"

TfrmQMAlert* frmQMAlert = nullptr;

TfrmQMAlert::TfrmQMAlert(vcl::TComponent* owner) : vcl::TForm(owner)
{
    using namespace vcl;
    Build(*this,
          FormRow("frmQMAlert")
              .Caption("QM Alert")
              .BorderStyle(bsDialog)
              .BorderIcons(0)
              .FormStyle(fsStayOnTop)
              .Position(poMainFormCenter)
              .ClientSize(544, 190),
          {VCL_ROW(Panel1)
               .Caption("QM ALERT")
               .Font("Arial", -32)
               .FontStyle(fsBold)
               .FontColor(clRed)
               .Bounds(112, 24, 320, 81),
           VCL_ROW(paMessage)
               .Caption("Please check at QM Terminal for further instructions!")
               .Font("Arial", -16)
               .FontColor(clBlack)
               .Align(alBottom)
               .Bounds(0, 136, 544, 54)
               .Enabled(false)});
}
