// What the module setup pages reach of the program when a test or the window has not set it
// (the bin slip page's own in ModuleSetupBinSlip.cpp), and the fields helpers of the pages.
#include "core/Base.h"
#include "core/GlobalVariable.h"
#include "plc/PCPLC.h"
#include "station/Station.h"
#include "ui/setup/ModuleSetupPageFields.h"
#include "ui/setup/ModuleSetupPages.h"

namespace modulesetup {

// A set function decides alone: a null it returns goes to the caller, and the program's own object
// is not tried. Without a function the result is null until StationMain() exists. TapeSettings and
// Collets work the same way.
CPLCUserTimers* TModulePageLinks::Timers() const
{
    if (UserTimers) return UserTimers();
    return StationMain() ? StationMain()->PLCUserTimers.get() : nullptr;
}

CPLCTape* TModulePageLinks::TapeSettings() const
{
    if (Tape) return Tape();
    return StationMain() ? StationMain()->PLCTape.get() : nullptr;
}

CColletOrClamperActivation* TModulePageLinks::Collets() const
{
    if (ColletOrClamper) return ColletOrClamper();
    return StationMain() ? StationMain()->ColletOrClamper.get() : nullptr;
}

AnsiString TModulePageLinks::Staff() const
{
    if (StaffID) return StaffID();
    return StationStaffID();
}

AnsiString TModulePageLinks::Operator() const
{
    if (OperatorName) return OperatorName();
    return StationOperator();
}

// A line is dropped without notice when no function is set and there is no audit trail.
void TModulePageLinks::Log(const AnsiString& line) const
{
    if (AddLogLine)
        AddLogLine(line);
    else if (StationAuditTrail())
        StationAuditTrail()->AddLogLine(line);
}

void TModulePageLinks::Status(const AnsiString& text) const
{
    if (StatusText)
        StatusText(text);
    else if (StationMain())
        StationMain()->SetCommandStatus(text);
}

// A missing main window or GlobalVar reads as not logged in, and Level then gives 0, so the collet
// pages stay hidden.
bool TModulePageLinks::UserLoggedIn() const
{
    if (LoggedIn) return LoggedIn();
    return StationMain() && StationMain()->GlobalVar && StationMain()->GlobalVar->PasswordOk;
}

int TModulePageLinks::Level() const
{
    if (AccessLevel) return AccessLevel();
    return StationMain() && StationMain()->GlobalVar ? int(StationMain()->GlobalVar->AccessLevel)
                                                     : 0;
}

// The chain stops at the first missing object, so false covers both an absent PLC link and a
// request that was not sent.
bool TModulePageLinks::SendQV() const
{
    if (RequestColletOrClamperDeactivation) return RequestColletOrClamperDeactivation();
    return StationMain() && StationMain()->PCPLC &&
           StationMain()->PCPLC->SendManualRequest(
               TManualRequestId::RequestColletOrClamperDeactivation);
}

bool TModulePageLinks::Browse(const AnsiString& title, AnsiString& folder) const
{
    if (BrowseForDirectory) return BrowseForDirectory(title, folder);
    return StationMain() && StationMain()->Base &&
           StationMain()->Base->BrowseForDirectory(title, folder);
}

}  // namespace modulesetup

namespace modulesetup::fields {

// The limits are inclusive and blanks around the number are ignored: with 0 to 99, " 7 " passes
// and "100" fails. The refusal is written only while it is empty, so a run of calls over several
// fields reports the first bad one.
bool Whole(const AnsiString& text, int lo, int hi, const AnsiString& field, AnsiString& refusal)
{
    int value = 0;
    if (TryStrToInt(Trim(text), value) && value >= lo && value <= hi) return true;
    if (refusal.empty())
        refusal = "'" + OneLine(text) + "' is not a whole number from " + IntToStr(lo) + " to " +
                  IntToStr(hi) + " (" + field + ")";
    return false;
}

// Unreadable text gives 0, the same as a real zero; only a Whole call beforehand tells the two
// apart.
int Number(const AnsiString& text) { return StrToIntDef(Trim(text), 0); }

// The question, the permission and the check can each end the sequence before anything is logged
// or applied. The lines are made before apply(), so those that read stored values still find the
// ones being replaced.
void ChangeSequence(const AnsiString& question, const AnsiString& caption,
                    const std::function<bool()>& allowed, const std::function<AnsiString()>& check,
                    const std::function<std::vector<AnsiString>()>& lines,
                    const std::function<void(const AnsiString&)>& log,
                    const std::function<void()>& apply)
{
    if (vcl::Dialogs::MessageBox(question, caption, vcl::MB_YESNO | vcl::MB_ICONQUESTION) !=
        vcl::IDYES)
        return;
    // Asked after the answer, so it goes by the state once the box is closed; a refusal here shows
    // nothing.
    if (!allowed()) return;
    const AnsiString refusal = check();
    if (!refusal.empty()) {
        vcl::Dialogs::MessageBox(refusal, caption, vcl::MB_OK | vcl::MB_ICONERROR);
        return;
    }
    for (const AnsiString& line : lines()) log(line);
    apply();
}

// Each carriage return and each line feed turns into its own blank, so the length is kept and a CR
// LF pair leaves two blanks.
AnsiString OneLine(const AnsiString& text)
{
    AnsiString out = text;
    for (char& c : out)
        if (c == '\r' || c == '\n') c = ' ';
    return out;
}

// The true lets OpenKey create a missing key. An exception here only leaves open_ false, and the
// readers below then return their fallbacks.
StoredGroup::StoredGroup(HKEY root, const char* key) : reg_(std::make_unique<TRegistry>())
{
    try {
        reg_->setRootKey(root);
        open_ = reg_->OpenKey(key, true);
    } catch (const std::exception&) {
        open_ = false;
    }
}

// The fallback answers for a group that did not open, for a missing name and for a value ReadBool
// throws on. Int and Str follow the same rule.
bool StoredGroup::Bool(const AnsiString& name, bool fallback) const
{
    try {
        return open_ && reg_->ValueExists(name) ? reg_->ReadBool(name) : fallback;
    } catch (const std::exception&) {
        return fallback;
    }
}

int StoredGroup::Int(const AnsiString& name, int fallback) const
{
    try {
        return open_ && reg_->ValueExists(name) ? reg_->ReadInteger(name) : fallback;
    } catch (const std::exception&) {
        return fallback;
    }
}

AnsiString StoredGroup::Str(const AnsiString& name, const AnsiString& fallback) const
{
    try {
        return open_ && reg_->ValueExists(name) ? reg_->ReadString(name) : fallback;
    } catch (const std::exception&) {
        return fallback;
    }
}

}  // namespace modulesetup::fields
