#include "ui/main/ErrHistory.h"

#include "core/GlobalVariable.h"
#include "core/StringTable.h"
#include "ui/main/ErrHistoryFiles.h"
#include "ui/main/ErrorLine.h"
#include "ui/main/ErrorReview.h"
#include "ui/main/MainForm.h"

// What the error history reaches in this program: the main window's settings, message table and
// command status, and the error review window. The window itself is ErrHistoryForm.cpp.
namespace errhistory {

const TGlobalVariable* Settings() { return frmMainForm ? frmMainForm->GlobalVar.get() : nullptr; }

const CStringTable* Messages()
{
    return frmMainForm && frmMainForm->StringTable ? frmMainForm->StringTable.get() : nullptr;
}

void SetCommandStatus(const AnsiString& text)
{
    if (frmMainForm) frmMainForm->SetCommandStatus(text);
}

void ShowReview(bool show) { TfrmErrorReview::ShowReview(show); }

void ReviewError(int number, const AnsiString& label) { TfrmErrorReview::Review(number, label); }

bool ReadReviewLine(const AnsiString& line, int& number, AnsiString& description)
{
    return ::ReadReviewLine(line, number, description);
}

}  // namespace errhistory

// The working file is written at program end too (the variant's window does not).
void TfrmErrHistory::FormDestroy(vcl::TObject*)
{
    if (Changed) SaveList(errhistory::kWorkingFile);
}
