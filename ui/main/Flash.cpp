#include "ui/main/Flash.h"

TfrmFlash* frmFlash = nullptr;

TfrmFlash::TfrmFlash(vcl::TComponent* owner) : vcl::TForm(owner)
{
    setName("frmFlash");
    setBorderStyle(vcl::bsNone);
    setPosition(vcl::poScreenCenter);
    setClientWidth(420);
    setClientHeight(200);

    Panel1 = new vcl::TPanel(this);
    Panel1->setName("Panel1");
    Panel1->setCaption("");
    Panel1->setBevelOuter(vcl::bvLowered);
    Panel1->SetBounds(0, 0, 420, 200);
    Panel1->setColor(vcl::clNavy);

    lblCompanyName = new vcl::TLabel(Panel1);
    lblCompanyName->setName("lblCompanyName");
    lblCompanyName->setAutoSize(false);
    lblCompanyName->setAlignment(vcl::taCenter);
    lblCompanyName->setCaption("VELMARKE  KAVRON");
    lblCompanyName->Font()->setSize(18);
    lblCompanyName->Font()->setStyle(vcl::fsBold);
    lblCompanyName->Font()->setColor(vcl::clWhite);
    lblCompanyName->SetBounds(10, 50, 400, 40);

    ProgressBar1 = new vcl::TProgressBar(Panel1);
    ProgressBar1->setName("ProgressBar1");
    ProgressBar1->setMin(0);
    ProgressBar1->setMax(100);
    ProgressBar1->setStep(1);
    ProgressBar1->setPosition(0);
    ProgressBar1->SetBounds(20, 150, 380, 20);
}

// Visible from its creation, as designed.
void TfrmFlash::FormCreate(vcl::TObject*) { Show(); }
