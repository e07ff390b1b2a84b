// The audit trail's closing and its settings in this program: the Close button closes the window
// and every close minimises it, for the program's whole life.
#include "ui/main/MainForm.h"
#include "ui/main/SystemLog.h"

const TGlobalVariable* TfrmSystemLog::Settings()
{
    return frmMainForm ? frmMainForm->GlobalVar.get() : nullptr;
}

void TfrmSystemLog::FormClose(vcl::TObject*, vcl::TCloseAction& Action)
{
    Action = vcl::caMinimize;
}

void TfrmSystemLog::btnCloseClick(vcl::TObject*) { Close(); }
