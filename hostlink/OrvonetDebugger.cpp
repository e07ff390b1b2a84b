#include "hostlink/OrvonetDebugger.h"

#include "platform/vcl/Design.h"

TfrmOrvonetDebugger* frmOrvonetDebugger = nullptr;

TfrmOrvonetDebugger::TfrmOrvonetDebugger(vcl::TComponent* owner) : vcl::TForm(owner)
{
    vcl::Build(*this, vcl::FormRow("frmOrvonetDebugger").Caption("Orvonet Online Debugger"));
}
