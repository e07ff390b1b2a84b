#include "ui/main/Flash.h"

#include "platform/vcl/Design.h"

TfrmFlash* frmFlash = nullptr;

TfrmFlash::TfrmFlash(vcl::TComponent* owner) : vcl::TForm(owner)
{
    using namespace vcl;
    Build(
        *this,
        FormRow("frmFlash")
            .Caption("")
            .BorderStyle(bsNone)
            .Position(poScreenCenter)
            .ClientSize(420, 200),
        {
            VCL_ROW(Panel1).Caption("").Color(clNavy).Align(alClient).Init(
                [](TPanel& p) { p.setBevelOuter(bvLowered); }),
            VCL_ROW(imgFlash)
                .In("Panel1")
                .Align(alLeft)
                .Transparent(true)
                .Bounds(0, 0, 120, 200)
                .Init([](TImage& i) { i.setStretch(true); }),
            VCL_ROW(imgLogo).In("Panel1").Transparent(true).Bounds(136, 12, 270, 40),
            VCL_ROW(lblCompanyName)
                .In("Panel1")
                .Caption("VELMARKE  KAVRON")
                .FontHeight(-24)
                .FontStyle(fsBold)
                .FontColor(clWhite)
                .AutoSize(false)
                .Alignment(taCenter)
                .Bounds(131, 70, 280, 32)
                .Init([](TStaticText& t) { t.setBorderStyle(sbsSunken); }),
            VCL_ROW(ProgressBar1).In("Panel1").Bounds(136, 150, 270, 20).Init([](TProgressBar& b) {
                b.setMin(0);
                b.setMax(100);
                b.setStep(1);
                b.setPosition(0);
            }),
        });
}

// Visible from its creation, as designed.
void TfrmFlash::FormCreate(vcl::TObject*) { Show(); }
