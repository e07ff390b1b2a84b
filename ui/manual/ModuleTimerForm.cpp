#include "ui/manual/ModuleTimerForm.h"

TfrmModuleTimer* frmModuleTimer = nullptr;

TfrmModuleTimer::TfrmModuleTimer(vcl::TComponent* owner) : vcl::TForm(owner)
{
    setName("frmModuleTimer");
    setCaption("Module Timer");
}
