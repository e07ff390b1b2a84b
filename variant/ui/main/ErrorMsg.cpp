#include "ui/main/ErrorMsg.h"

// The variant's postings of the shared error window (ui/main/ErrorMsgWindow.cpp): the catalogue's
// PLC errors, the program and link messages, and what the hosts hear of them.

#include "core/StringTable.h"
#include "plc/ColletOrClamperActivation.h"
#include "plc/PCPLC.h"
#include "platform/rtl/Strings.h"
#include "station/RecordList.h"
#include "ui/main/ErrHistory.h"
#include "ui/main/ErrorLine.h"

#include <algorithm>
#include <set>
#include <utility>

TfrmErrorMsg* frmErrorMsg = nullptr;

namespace {

constexpr const char* kNotFoundLine = "Error No not found! Code No: ";
constexpr int kProgramError = 1676;
constexpr int kLinkError = 1677;
constexpr int kMachineStarted = 1;
constexpr int kMachineStopped = 2;
constexpr int kSilentPlcError = 2928;
// The lines the window keeps: a peer or PLC that keeps failing must not grow the list, and the
// program with it, without end; the oldest lines go first.
constexpr int kMaxLines = 1000;

// The host alarm a listed line gave: the id is the number behind the marker, the text what
// follows the number's colon. Lines without the marker (a refused reset's note) and lines whose
// id is no number (the catalogue's not-found line) name no alarm the host was given.
bool AlarmOfLine(const AnsiString& line, AnsiString& id, AnsiString& text)
{
    const size_t marker = line.find("@#");
    if (marker == AnsiString::npos) return false;
    const AnsiString rest = line.substr(std::min(line.size(), marker + 5));
    const size_t colon = rest.find(':');
    if (colon == AnsiString::npos || colon < 1) return false;
    id = rest.substr(0, colon - 1);
    int number = 0;
    if (!TryStrToInt(id, number)) return false;
    text = rest.substr(std::min(rest.size(), colon + 2));
    return true;
}

// A catalogue field as text, or the fallback when it cannot be read.
AnsiString FieldText(db::TTable& table, const char* name, const char* fallback)
{
    try {
        db::TField* field = table.FindField(name);
        if (field && !field->IsNull()) return field->AsString();
    } catch (const std::exception&) {
    }
    return fallback;
}

}  // namespace

TErrorMsgLinks& TfrmErrorMsg::Wiring()
{
    static TErrorMsgLinks wiring;
    return wiring;
}

// The variant keeps the window's designed position.
TfrmErrorMsg::TfrmErrorMsg(vcl::TComponent* owner) : TErrorMsgWindow(owner), Links(Wiring()) {}

TfrmErrorMsg::~TfrmErrorMsg() = default;

bool TfrmErrorMsg::ColletOrClamperPlace(int number, int& module, int& position)
{
    if (number <= 0) return false;
    module = number <= 200 ? 1 : number <= 400 ? 2 : 3;
    position = number - 200 * (module - 1);
    return true;
}

// ---- PLC errors ----

void TfrmErrorMsg::ShowPlcError()
{
    const int number = Links.CurrentPlcError ? Links.CurrentPlcError() : 0;
    bool found = false;
    if (!LocateInCatalogue(number, found)) return;
    if (!found) {
        const AnsiString line = ErrorLineStamp() + "Kavron : " + kNotFoundLine + IntToStr(number);
        AddLine(line);
        AddToErrorHistory(line);
        return;
    }
    const AnsiString numberText = FieldText(*dboTableError, "ErrorNo", "XXX");
    const AnsiString category = FieldText(*dboTableError, "Category", "Category");
    const AnsiString description = FieldText(*dboTableError, "Description", "Description");
    AnsiString type = Trim(FieldText(*dboTableError, "Type", "X"));
    AnsiString line = ErrorLineStamp() + numberText + " : " + category + " : " + description;

    const bool chargeable = Links.SecsGemSendsColletCounter && Links.SecsGemSendsColletCounter();
    int collet = chargeable && Links.ColletOrClamperNo ? Links.ColletOrClamperNo(number) : 0;
    const bool charged = type == "E" && collet != 0;
    if (!Links.RecordError || !Links.RecordError(number, type, charged ? collet : 0)) {
        ErrorWindowBox("Invalid Machine DataObject!!", "frmErrorMsg");
        collet = 0;
    } else if (charged) {
        line += " [ColletOrClamperNo: " + IntToStr(collet) + "]";
    }

    if (number == kMachineStopped) {
        TPCPLC* plc = Plc();
        if (!plc || !plc->SendPlcCommand("UB", 0)) line += "....SendCodeUB (SendCodeUB Failed)";
    }
    if (number > kMachineStopped && number != kSilentPlcError) {
        ShowErrorPictures(number);
        if (!BringUp()) return;
        AddLine(line);
        lblErrorMsg->setCaption(numberText + " : " + category + " : " + description);
    }
    BlinkActive = number != kMachineStarted;
    AddToErrorHistory(line);

    // The QM host knows no information type: it takes it as a warning.
    if (type == "I") type = "W";
    const AnsiString hostText = category + ":" + description;
    if (Links.QMActivated && Links.QMActivated()) {
        if (Links.SendQMErrorMsg) Links.SendQMErrorMsg(type, numberText, hostText);
    } else if (Links.SendQMErrorOverTester) {
        const std::optional<bool> sent = Links.SendQMErrorOverTester(type, number);
        if (sent && !*sent)
            ErrorWindowBox(Message(&CStringTable::GetMsgSendErrorMsgToQMFailed,
                                   "Unable Send Error Msg to QM !"),
                           "Error Message To QM");
    }
    if (!SecsGemOnline()) return;
    if (Links.SendAlarmSet) Links.SendAlarmSet(IntToStr(number), hostText);
    if (chargeable && type == "E" && collet != 0) ChargeColletOrClamper(collet);
}

// The lot counter of the collet's or clamper's module and position goes up by one and the host
// hears the new count. The counters hold positions 1 to 40: a number naming another position is
// in the line and the machine data but counts nowhere, so the host gets no event for it.
void TfrmErrorMsg::ChargeColletOrClamper(int number)
{
    CColletOrClamperActivation* counters =
        Links.ColletOrClamper ? Links.ColletOrClamper() : nullptr;
    int module = 0, position = 0;
    if (!counters || !ColletOrClamperPlace(number, module, position)) return;
    if (position < 1 || position > CColletOrClamperActivation::Positions) return;
    int count = 0;
    switch (module) {
        case 1:
            count = counters->GetMT1Counter(position) + 1;
            counters->SetMT1Counter(position, count);
            break;
        case 2:
            count = counters->GetMT2Counter(position) + 1;
            counters->SetMT2Counter(position, count);
            break;
        default:
            count = counters->GetMT3Counter(position) + 1;
            counters->SetMT3Counter(position, count);
            break;
    }
    if (Links.SendColletOrClamperCounter) Links.SendColletOrClamperCounter(number, unsigned(count));
}

// ---- Program and link messages ----

void TfrmErrorMsg::PostMessage(int number, const AnsiString& sourceWord, const AnsiString& text,
                               const AnsiString& errorType, bool alarm, bool stopRequest)
{
    const AnsiString piece = IntToStr(number) + " : " + sourceWord + " : ";
    const AnsiString line = ErrorLineStamp() + piece + text;
    if (!errorType.empty() && Links.RecordError) Links.RecordError(number, errorType, 0);
    if (TPCPLC* plc = Plc()) {
        if (alarm) plc->AlarmRequest = true;
        if (stopRequest) plc->StopRequest = true;
    }
    AddLine(line);
    lblErrorMsg->setCaption(piece + text);
    AddToErrorHistory(line);
    LoadPictures(kProductCategoryPicture, kProductErrorPicture);
    if (!BringUp()) return;
    const AnsiString hostText = sourceWord + " : " + text;
    if (SecsGemOnline() && Links.SendAlarmSet) Links.SendAlarmSet(IntToStr(number), hostText);
    if (Links.QMActivated && Links.QMActivated() && Links.SendQMErrorMsg)
        Links.SendQMErrorMsg("E", IntToStr(number), hostText);
}

void TfrmErrorMsg::PostProgramError(const AnsiString& text, const AnsiString& errorType, bool alarm,
                                    bool stopRequest)
{
    PostMessage(kProgramError, "Kavron", text, errorType, alarm, stopRequest);
}

void TfrmErrorMsg::PostTcpIpError(const AnsiString& text, const AnsiString& errorType, bool alarm,
                                  bool stopRequest)
{
    PostMessage(kLinkError, "TcpIp", text, errorType, alarm, stopRequest);
}

// ---- Reset ----

// Each listed error's alarm is cleared at the host, and each alarm of a line the list let go.
void TfrmErrorMsg::ClearHostAlarms()
{
    std::set<std::pair<AnsiString, AnsiString>> dropped;
    dropped.swap(droppedAlarms_);
    if (!SecsGemOnline() || !Links.SendAlarmClear) return;
    for (const auto& [id, text] : dropped) Links.SendAlarmClear(id, text);
    vcl::TStrings& lines = *txtErrorMsg->Lines();
    for (int i = 0; i < lines.Count(); ++i) {
        AnsiString id, text;
        if (AlarmOfLine(lines.Get(i), id, text)) Links.SendAlarmClear(id, text);
    }
}

void TfrmErrorMsg::AddLine(const AnsiString& line)
{
    recordlist::AppendNewest(*txtErrorMsg->Lines(), line, kMaxLines, [this](const AnsiString& old) {
        AnsiString id, text;
        // Kept (once each) for the reset, up to as many as the list holds.
        if (AlarmOfLine(old, id, text) && droppedAlarms_.size() < size_t(kMaxLines))
            droppedAlarms_.emplace(id, text);
    });
}

// ---- The line under the caret ----

void TfrmErrorMsg::ShowSelectedLine()
{
    const int index = recordlist::CaretLine(*txtErrorMsg);
    if (index < 0) return;
    const AnsiString line = txtErrorMsg->Lines()->Get(index);
    int number = 0;
    AnsiString rest;
    // A line whose first part is no number (the catalogue's not-found line) shows nothing.
    if (line.empty() || !TfrmErrHistory::ReadReviewLine(line, number, rest)) return;
    lblErrorMsg->setCaption(IntToStr(number) + ": " + rest);
    ShowErrorPictures(number);
}

// ---- What the window reaches ----

TPCPLC* TfrmErrorMsg::Plc() const { return Links.Plc ? Links.Plc() : nullptr; }

const CStringTable* TfrmErrorMsg::Messages() const
{
    return Links.Messages ? Links.Messages() : nullptr;
}

void TfrmErrorMsg::SetMainResetEnabled(bool enabled)
{
    if (Links.SetMainResetEnabled) Links.SetMainResetEnabled(enabled);
}
