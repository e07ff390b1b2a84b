#include "ui/bins/BinDisplaySteps.h"

#include "core/GlobalVariable.h"
#include "core/StringTable.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/vcl/Dialogs.h"

namespace bindisplay {

bool LevelFive(const TGlobalVariable* settings, const AnsiString& caption)
{
    if (settings && settings->PasswordOk && settings->AccessLevel >= 5) return true;
    static const CStringTable messages;
    OkBox(messages.GetMsgMasterPasswordNotValid(), caption);
    return false;
}

bool ConfirmYes(const AnsiString& question)
{
    return vcl::Dialogs::MessageDlg(question, vcl::mtConfirmation, {vcl::mbYes, vcl::mbNo}, 0) ==
           vcl::mrYes;
}

void OkBox(const AnsiString& text, const AnsiString& caption, int flags)
{
    vcl::Dialogs::MessageBox(text, caption, vcl::MB_OK | flags);
}

AnsiString HistoryLine(const AnsiString& text)
{
    const TDateTime now = Now();
    return DateToStr(now) + " " + TimeToStr(now) + "@# : " + text;
}

}  // namespace bindisplay
