#include "ui/manual/ModuleTimerForm.h"

#include "platform/vcl/Design.h"

TfrmModuleTimer* frmModuleTimer = nullptr;

TfrmModuleTimer::TfrmModuleTimer(vcl::TComponent* owner) : vcl::TForm(owner)
{
    vcl::Build(*this, vcl::FormRow("frmModuleTimer").Caption("Module Timer"));
}
