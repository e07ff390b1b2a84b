#include "ui/manual/ManualMode.h"

#include "platform/vcl/Design.h"

TfrmManualMode* frmManualMode = nullptr;

TfrmManualMode::TfrmManualMode(vcl::TComponent* owner) : vcl::TForm(owner)
{
    vcl::Build(*this, vcl::FormRow("frmManualMode").Caption("Manual mode"));
}
