#include "ui/main/Flash.h"

#include "platform/vcl/Design.h"

TfrmFlash* frmFlash = nullptr;

TfrmFlash::TfrmFlash(vcl::TComponent* owner) : vcl::TForm(owner)
{
    using namespace vcl;
    Build(*this,
          FormRow("frmFlash")
              .Caption("")
              .BorderStyle(bsNone)
              .Position(poScreenCenter)
              .ClientSize(420, 200),
          {
              VCL_ROW(Panel1).Caption("").Color(clNavy).Align(alClient).Init(
                  [](TPanel& p) { p.setBevelOuter(bvLowered); }),
              VCL_ROW(lblCompanyName)
                  .In("Panel1")
                  .Caption("VELMARKE  KAVRON")
                  .FontHeight(-24)
                  .FontStyle(fsBold)
                  .FontColor(clWhite)
                  .AutoSize(false)
                  .Alignment(taCenter)
                  .Layout(tlCenter)
                  .Bounds(10, 50, 400, 40),
              VCL_ROW(ProgressBar1).In("Panel1").Bounds(20, 150, 380, 20).Init([](TProgressBar& b) {
                  b.setMin(0);
                  b.setMax(100);
                  b.setStep(1);
                  b.setPosition(0);
              }),
          });
}

// Visible from its creation, as designed.
void TfrmFlash::FormCreate(vcl::TObject*) { Show(); }
