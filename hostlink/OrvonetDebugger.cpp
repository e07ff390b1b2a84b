#include "hostlink/OrvonetDebugger.h"

TfrmOrvonetDebugger* frmOrvonetDebugger = nullptr;

TfrmOrvonetDebugger::TfrmOrvonetDebugger(vcl::TComponent* owner) : vcl::TForm(owner)
{
    setName("frmOrvonetDebugger");
    setCaption("Orvonet Online Debugger");
}
