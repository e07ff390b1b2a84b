#include "ui/lot/ReelSetup.h"

TfrmReelSetup* frmReelSetup = nullptr;

TfrmReelSetup::TfrmReelSetup(vcl::TComponent* owner) : vcl::TForm(owner)
{
    setName("frmReelSetup");
    setCaption("Reel Infomation Setup");
}
