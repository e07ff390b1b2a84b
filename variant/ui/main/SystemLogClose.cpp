// The audit trail's closing in the variant program: its Close button minimises the window
// without a close, and a close frees the window while the main window is closing (the program
// shutting down), else minimises it.
#include "ui/main/SystemLog.h"
#include "ui/main/SystemLogWiring.h"

TSystemLogWiring& SystemLogWiring()
{
    static TSystemLogWiring wiring;
    return wiring;
}

const TGlobalVariable* TfrmSystemLog::Settings()
{
    const TSystemLogWiring& w = SystemLogWiring();
    return w.Settings ? w.Settings() : nullptr;
}

void TfrmSystemLog::FormClose(vcl::TObject*, vcl::TCloseAction& Action)
{
    const TSystemLogWiring& w = SystemLogWiring();
    Action = w.MainWindowClosing && w.MainWindowClosing() ? vcl::caFree : vcl::caMinimize;
}

void TfrmSystemLog::btnCloseClick(vcl::TObject*) { setWindowState(vcl::wsMinimized); }
