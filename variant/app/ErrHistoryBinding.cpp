// The error history, bound to the variant program: the settings, the message table and the
// main window's "Program Message" panel, and the error review window beside it (a selected error
// line's label and pictures). The main window's master timer makes the scheduled saves
// (AutoSaveForShift); the purge age stays the window's 90 days.
#include "app/ErrHistoryBinding.h"

#include "app/MainForm.h"
#include "core/GlobalVariable.h"
#include "core/StringTable.h"
#include "ui/main/ErrHistory.h"
#include "ui/main/ErrorReview.h"

void BindErrHistory()
{
    TErrHistoryWiring& w = TfrmErrHistory::Wiring();
    w.Settings = []() -> const TGlobalVariable* {
        return frmMainForm ? frmMainForm->GlobalVariable.get() : nullptr;
    };
    w.Messages = []() -> const CStringTable* {
        return frmMainForm ? frmMainForm->StringTable.get() : nullptr;
    };
    w.CommandStatus = [](const AnsiString& text) {
        if (!frmMainForm || !frmMainForm->barMainStatusBar) return;
        if (vcl::TStatusPanel* message = frmMainForm->barMainStatusBar->Panels()->Items(1))
            message->setText(text);
    };
    w.ShowReview = TfrmErrorReview::ShowReview;
    w.ReviewError = TfrmErrorReview::Review;
}
