/*
 * Small helpers for operator actions on the bin pages: a level check, question and message boxes,
 * a stamped history line, number reading and padding, and the high-yield bits. They hold no form
 * state; what they need comes in as arguments. The functions that take a PLC block accept null and
 * then do nothing or return false.
 */
#include "ui/bins/BinDisplaySteps.h"

#include "core/GlobalVariable.h"
#include "core/StringTable.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Mask.h"
#include "platform/vcl/StdCtrls.h"
#include "plc/HandshakeBits.h"
#include "plc/PLCReadDB53.h"
#include "plc/PLCUserSettings.h"
#include "ui/bins/HighYieldAssignSteps.h"

#include <string>

namespace bindisplay {

bool LevelFive(const TGlobalVariable* settings, const AnsiString& caption)
{
    // Null settings count as not logged in.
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
    // One clock reading serves both parts, so date and time agree even across midnight.
    const TDateTime now = Now();
    return DateToStr(now) + " " + TimeToStr(now) + "@# : " + text;
}

// Blanks are dropped wherever they stand, so "1 2 " gives 12; on false, value is left untouched.
bool EditNumber(const vcl::TMaskEdit& edit, uint32_t& value)
{
    const AnsiString text = edit.Text();
    AnsiString digits;
    for (char c : text)
        if (c != ' ') digits += c;
    // Nine digits give at most 999999999, which fits 32 bits, so the conversion below cannot
    // overflow.
    if (digits.empty() || digits.size() > 9) return false;
    for (char c : digits)
        if (c < '0' || c > '9') return false;
    value = uint32_t(std::stoul(digits));
    return true;
}

AnsiString Padded(int64_t v, int width)
{
    // 7 at width 3 becomes 007, while 1234 at width 3 stays whole.
    AnsiString s = std::to_string(v);
    return s.size() >= size_t(width) ? s : AnsiString(size_t(width) - s.size(), '0') + s;
}

void SetHYBPreRunBit(CPLCUserSettings* db52, bool value)
{
    if (!db52) return;
    db52->SetHandshakeBit(db52::HighYieldPreRunActive, value);
    db52->WriteUserSettings();
}

bool HYBPreRunBit(CPLCUserSettings* db52)
{
    return db52 && db52->GetHandshakeBit(db52::HighYieldPreRunActive);
}

bool RefreshHYBMapReady(CPLCReadDB53* db53, vcl::TCheckBox& box)
{
    if (!db53) return false;
    // Refreshed first, so that the bit read next is the current one.
    db53->RefreshDB53();
    const bool ready = db53->GetHandshakeBit(db53::HighYieldMapReady);
    box.setChecked(ready);
    return ready;
}

}  // namespace bindisplay
