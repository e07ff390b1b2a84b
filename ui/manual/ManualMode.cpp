#include "ui/manual/ManualMode.h"

TfrmManualMode* frmManualMode = nullptr;

TfrmManualMode::TfrmManualMode(vcl::TComponent* owner) : vcl::TForm(owner)
{
    setName("frmManualMode");
    setCaption("Manual mode");
}
