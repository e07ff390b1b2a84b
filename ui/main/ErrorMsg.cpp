/*
 * Turns errors into lines for the error window and the error history, and passes them on to the
 * PLC, the error record and the QM host. Catalogue postings all go through PostFromCatalogue,
 * which looks the number up and decides by its kind what is shown and requested. Program messages
 * have fixed numbers and go through PostMessage, or through PostStop when the machine must halt.
 * ShowSelectedLine runs the other way, from a line in the list back to label and pictures. The PLC
 * and the message table belong to the main window and may be null.
 */
#include "ui/main/ErrorMsg.h"

#include "core/GlobalVariable.h"
#include "core/StringTable.h"
#include "links/tester/MC300B.h"
#include "links/tester/Tester.h"
#include "plc/PCPLC.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Strings.h"
#include "ui/main/ErrHistory.h"
#include "ui/main/MainForm.h"
#include "station/RecordList.h"

TfrmErrorMsg* frmErrorMsg = nullptr;

namespace {
// Code below the windows reaches the error window through the station, exactly while frmErrorMsg is
// set.
[[maybe_unused]] const bool kStationProvided =
    (StationErrors.Provide([]() -> IErrorPoster* { return frmErrorMsg; }), true);
}  // namespace

namespace {

// Must match the marker ErrorLineStamp writes, since ShowSelectedLine uses it to tell where an
// error line begins.
constexpr const char* kMarker = "@# : ";
constexpr const char* kNotFoundLine = "Error No not found! Code No: ";
constexpr const char* kCaption = "frmErrorMsg";
constexpr int kProgramError = 1676;
constexpr int kLinkError = 1677;
constexpr int kStopError = 1678;
// A peer that keeps failing posts a line at each fault: the list keeps its newest lines only.
constexpr int kMaxLines = 1000;
constexpr int kMachineStarted = 1;
constexpr int kMachineStopped = 2;
constexpr int kSilentPlcError = 2928;
constexpr unsigned char kQMHostTesterType = 5;

// A field's text, or its name where it holds nothing; `present` tells which.
AnsiString FieldOrName(db::TField* field, const char* name, bool& present)
{
    present = field && !field->IsNull();
    return present ? field->AsString() : AnsiString(name);
}

}  // namespace

TfrmErrorMsg::TfrmErrorMsg(vcl::TComponent* owner) : TErrorMsgWindow(owner)
{
    // The variant keeps its designed position; the primary build places the window here.
    setLeft(50);
    setTop(100);
}

TfrmErrorMsg::~TfrmErrorMsg() = default;

// ---- Catalogue postings ----

void TfrmErrorMsg::ShowPlcError()
{
    // Without a main window or its settings the number is 0, which is looked up like any other.
    const int number =
        frmMainForm && frmMainForm->GlobalVar ? frmMainForm->GlobalVar->LastPlcErrorNo.load() : 0;
    PostFromCatalogue(Catalogue::Plc, number, "", false);
}

void TfrmErrorMsg::PostErrorByNumber(short errorNo, bool stopRequest)
{
    PostFromCatalogue(Catalogue::ByNumber, errorNo, "", stopRequest);
}

void TfrmErrorMsg::PostErrorWithText(short errorNo, const AnsiString& text, bool stopRequest)
{
    PostFromCatalogue(Catalogue::WithText, errorNo, text, stopRequest);
}

void TfrmErrorMsg::PostFromCatalogue(Catalogue kind, int number, const AnsiString& text,
                                     bool stopRequest)
{
    // Remembers only the program's own postings, whose numbers arrive as short and so fit; PLC
    // errors leave it alone.
    if (kind != Catalogue::Plc) LastPostedError = short(number);
    bool found = false;
    if (!LocateInCatalogue(number, found)) return;
    if (!found) {
        // This line has no stamp or marker, so selecting it shows nothing. The posting ends here,
        // without pictures, PLC requests or a message to the host.
        const AnsiString line = kNotFoundLine + IntToStr(number);
        AddLine(line);
        AddToErrorHistory(line);
        return;
    }

    bool hasCategory = false, hasDescription = false;
    const AnsiString category =
        FieldOrName(dboTableError->FindField("Category"), "Category", hasCategory);
    const AnsiString description =
        FieldOrName(dboTableError->FindField("Description"), "Description", hasDescription);
    // With number 1700, category "Link", description "Timeout" and text "Port 2", the line ends in
    // "1700 : Link : Port 2 Timeout" and the label reads "1700: Link : Port 2 Timeout". An empty
    // field leaves its own name in the line but nothing in the label.
    const AnsiString shownDescription =
        kind == Catalogue::WithText ? text + " " + description : description;
    AnsiString line = ErrorLineStamp() + IntToStr(number) + " : " + category + " : " +
                      (hasDescription ? shownDescription : description);
    const AnsiString label = IntToStr(number) + ": " + (hasCategory ? category : AnsiString()) +
                             " : " + (hasDescription ? shownDescription : AnsiString());

    // "W" stands when the type is missing, null or blank; only the first two bring up the box.
    AnsiString type = "W";
    db::TField* typeField = dboTableError->FindField("Type");
    if (!typeField || typeField->IsNull()) {
        ErrorWindowBox("Cannot Identify Error Type!", "Error Message - Error Type",
                       vcl::MB_OK | vcl::MB_ICONERROR);
    } else if (!Trim(typeField->AsString()).empty()) {
        type = Trim(typeField->AsString());
    }

    TPCPLC* plc = Plc();
    const bool machineStopped = plc && plc->MachineStopped;
    // A refused record is told, but the posting goes on.
    if (Links.RecordError && !Links.RecordError(number, type, machineStopped))
        ErrorWindowBox("Invalid Machine DataObject!!", kCaption);

    if (kind == Catalogue::Plc && number == kMachineStopped) {
        // A missing PLC counts as a failed send. The addition is seen only in the history, because
        // number 2 from the PLC is not shown in the window.
        if (!plc || !plc->SendPlcCommand("UB", 0)) line += "....SendCodeUB (SendCodeUB Failed)";
    }

    // PLC numbers up to 2 and 2928 skip the window but still reach the history and the host; the
    // program's own postings are shown whatever their number.
    const bool show =
        kind != Catalogue::Plc || (number > kMachineStopped && number != kSilentPlcError);
    if (show) {
        ShowErrorPictures(number);
        // When the window cannot be brought up the posting stops here, before the line, the
        // history entry and the PLC requests.
        if (!BringUp()) return;
        AddLine(line);
        lblErrorMsg->setCaption(label);
    }
    // Every posting that gets this far turns the blinking on, except the PLC's number 1, which
    // turns it off.
    BlinkActive = !(kind == Catalogue::Plc && number == kMachineStarted);
    AddToErrorHistory(line);
    // Errors reported by the PLC leave its stop and alarm requests untouched.
    if (kind != Catalogue::Plc && plc) {
        plc->StopRequest = stopRequest;
        plc->AlarmRequest = true;
    }
    SendToQMHost(type, number);
}

void TfrmErrorMsg::AddLine(const AnsiString& line)
{
    recordlist::AppendNewest(*txtErrorMsg->Lines(), line, kMaxLines);
}

// Sends to one link only: the first with an open port and the QM host type, Tester1 before
// Tester2. Without such a link nothing is sent and nothing is told.
void TfrmErrorMsg::SendToQMHost(const AnsiString& type, int number)
{
    TfrmTester* tester = frmTester;
    if (!tester) return;
    TMC300B* link = nullptr;
    for (TMC300B* candidate : {tester->Tester1, tester->Tester2}) {
        if (candidate && candidate->IsPortOpen() &&
            candidate->TesterType.load() == kQMHostTesterType) {
            link = candidate;
            break;
        }
    }
    if (link && !link->SendQMErrorNo(type, number))
        ErrorWindowBox(
            Message(&CStringTable::GetMsgSendErrorMsgToQMFailed, "Unable Send Error Msg to QM !"),
            "Error Message To QM");
}

// ---- Program messages ----

void TfrmErrorMsg::PostMessage(int number, const AnsiString& sourceWord,
                               const AnsiString& labelPiece, const AnsiString& text)
{
    // The line and the label are put together differently, so labelPiece brings its own colons:
    // for RS232 and "Port closed" the line ends in "1677 : RS232 : Port closed" and the label is
    // "1677: RS232 : Port closed".
    const AnsiString line = ErrorLineStamp() + IntToStr(number) + " : " + sourceWord + " : " + text;
    AddLine(line);
    lblErrorMsg->setCaption(IntToStr(number) + labelPiece + text);
    AddToErrorHistory(line);
    LoadPictures(kProductCategoryPicture, kProductErrorPicture);
    // Comes last, so the line and the history entry exist even if the window does not come up.
    BringUp();
}

void TfrmErrorMsg::PostProgramError(const AnsiString& text)
{
    PostMessage(kProgramError, "Kavron ", ": Kavron : ", text);
}

void TfrmErrorMsg::PostTcpIpError(const AnsiString& text)
{
    PostMessage(kLinkError, "TcpIp ", ": TcpIp : ", text);
}

void TfrmErrorMsg::PostRs232Error(const AnsiString& text)
{
    // Shares its number with the TCP/IP errors; only the source word tells the two apart.
    PostMessage(kLinkError, "RS232", ": RS232 : ", text);
}

// Uses the same number as PostStop but makes no stop or alarm request, so the machine is not asked
// to halt.
void TfrmErrorMsg::PostLifespanWarning(const AnsiString& text)
{
    PostMessage(kStopError, "Kavron ", ": Kavron : ", text);
}

void TfrmErrorMsg::PostStop(const AnsiString& text,
                            const std::function<void(const AnsiString&)>& dailyLog,
                            const AnsiString& dailyLine)
{
    const AnsiString line = ErrorLineStamp() + IntToStr(kStopError) + " : Kavron  : " + text;
    if (TPCPLC* plc = Plc()) {
        // Both requests are set before the recording, the boxes and the window work, so none of
        // these can delay the stop.
        plc->StopRequest = true;
        plc->AlarmRequest = true;
    }
    // Always recorded as type "E" with the machine stopped, whatever the PLC reports at that
    // moment.
    if (Links.RecordError && !Links.RecordError(kStopError, "E", true))
        ErrorWindowBox("Invalid Machine Data Object!!", kCaption);
    AddLine(line);
    lblErrorMsg->setCaption(IntToStr(kStopError) + ": Kavron : " + text);
    AddToErrorHistory(line);
    // The log function is optional; calling an empty std::function would throw.
    if (dailyLog) dailyLog(dailyLine);
    LoadPictures(kProductCategoryPicture, kProductErrorPicture);
    BringUp();
}

void TfrmErrorMsg::PostLifespanLimitStop(const AnsiString& text)
{
    PostStop(text, Links.LifespanDailyLog,
             "Lifespan Limit Reach Error - Set Activation (g_pc_stop_machine) To 1!!");
}

void TfrmErrorMsg::PostBinSlipStop(const AnsiString& text)
{
    PostStop(text, Links.BinSlipDailyLog, "Bin Slip - Set Activation (g_pc_stop_machine) To 1!!");
}

// ---- The line under the caret ----

void TfrmErrorMsg::ShowSelectedLine()
{
    vcl::TStrings& lines = *txtErrorMsg->Lines();
    const int index = recordlist::CaretLine(*txtErrorMsg);
    if (index < 0) return;
    AnsiString line = lines.Get(index);
    // A caret on a wrapped piece, which has no marker of its own, changes nothing.
    if (line.empty() || line.find(kMarker) == AnsiString::npos) return;
    for (int next = index + 1; next < lines.Count(); ++next) {
        const AnsiString more = lines.Get(next);
        if (more.empty() || more.find(kMarker) != AnsiString::npos) break;
        line += more;
    }
    AnsiString numberText, rest;
    int number = 0;
    if (!ReadSelectedErrorLine(line, numberText, rest, number)) return;  // not an error line
    // The label takes the number as written in the line, while the pictures need it converted.
    lblErrorMsg->setCaption(numberText + " : " + rest);
    ShowErrorPictures(number);
}

// ---- What the window reaches ----

TPCPLC* TfrmErrorMsg::Plc() const { return frmMainForm ? frmMainForm->PCPLC.get() : nullptr; }

// Null until both the main window and its table exist; callers need a fallback text.
const CStringTable* TfrmErrorMsg::Messages() const
{
    return frmMainForm ? frmMainForm->StringTable.get() : nullptr;
}

void TfrmErrorMsg::SetMainResetEnabled(bool enabled)
{
    if (!frmMainForm) return;
    // The button is found by its name, so renaming it in the main window would silently end this
    // link: a missing component or one of another type gives null and nothing happens.
    if (auto* mainButton =
            dynamic_cast<vcl::TControl*>(frmMainForm->FindComponent("btnResetError")))
        mainButton->setEnabled(enabled);
}
