#include "links/vision/VitCommVision.h"

#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"

#include <fstream>

namespace {

constexpr char SOH = 0x01;
constexpr char STX = 0x02;

AnsiString WithBackslash(const AnsiString& dir)
{
    if (!dir.empty() && dir.back() != '\\') return dir + "\\";
    return dir;
}

// What a summary is awaited as: no reply word starts with SOH.
const AnsiString SummaryWord(1, SOH);

// The inner text of a frame after its first comma ("" without one).
AnsiString AfterFirstComma(const AnsiString& frame)
{
    const AnsiString inner = frame.size() >= 2 ? frame.substr(1, frame.size() - 2) : AnsiString();
    const std::size_t comma = inner.find(',');
    return comma == AnsiString::npos ? AnsiString() : inner.substr(comma + 1);
}

}  // namespace

TVitCommVision::TVitCommVision(vcl::TComponent* owner) : TCommRS232(owner) {}

TVitCommVision::~TVitCommVision()
{
    if (FReplyTimer) FReplyTimer->setEnabled(false);
}

bool TVitCommVision::IsSafeField(const AnsiString& text)
{
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f || c == '<' || c == '>' || c == ',' || c == '@') return false;
    }
    return true;
}

void TVitCommVision::ResetAcks()
{
    FAckOk = false;
    FAckNg = false;
}

bool TVitCommVision::funcAckReceived(bool ok)
{
    FAwaited.clear();  // the wait has its answer: a second one answers nothing
    (ok ? FAckOk : FAckNg) = true;
    return true;
}

void TVitCommVision::Await(const AnsiString& word)
{
    // The vision's replies name only the command they answer: what is still queued (a late answer
    // to a command given up) is read and refused before a new wait begins, so that it cannot be
    // taken as the new command's answer.
    FAwaited.clear();
    if (Connected()) TriggerDataProcessed();
    ResetAcks();
    FAwaited = word;
}

void TVitCommVision::SetReceiveState(const AnsiString& expectedEndPrefix, bool summaryMode,
                                     const AnsiString& command)
{
    FExpectedEndPrefix = expectedEndPrefix;
    FSummaryMode = summaryMode;
    FAwaited = command.empty()        ? AnsiString()
               : command == "summary" ? SummaryWord
                                      : CVisionFramer::ReplyWord(command);
}

bool TVitCommVision::Answers(const AnsiString& word, const AnsiString& message)
{
    if (!FAwaited.empty() && FAwaited == word) return true;
    AppendVisionLog("Discarded : " + (word == SummaryWord ? AnsiString("summary") : message));
    return false;
}

bool TVitCommVision::SendCommand(const AnsiString& frame)
{
    ResetAcks();
    if (!Connected()) return false;
    Await(CVisionFramer::ReplyWord(frame));
    FSummaryMode = false;
    // Whatever is left of an earlier reply belongs to the earlier command: the reply to this one
    // must not be read under its word.
    const AnsiString stale = FFramer.Clear();
    if (!stale.empty()) AppendVisionLog("Discarded : " + stale);
    WriteComm(frame);
    AppendVisionLog("Sending   : " + frame);
    TimerInitialise();
    FReplyTimer->setEnabled(true);
    return true;
}

bool TVitCommVision::LoadFile(const AnsiString& file)
{
    // A plain load expects no prefix: keeping the one of an earlier prefixed load would judge this
    // reply against a prefix that was never sent.
    if (Connected()) FExpectedEndPrefix.clear();
    return SendCommand("<LD," + file + ",0,>");
}

bool TVitCommVision::LoadFileWithEndPrefix(const AnsiString& file, const AnsiString& endPrefix)
{
    if (Connected()) FExpectedEndPrefix = endPrefix;
    return SendCommand("<LD," + file + ",0," + endPrefix + ">");
}

bool TVitCommVision::NewLot(const AnsiString& lot) { return SendCommand("<NEW," + lot + ",0,0>"); }

bool TVitCommVision::NewLotWithOperatorID(const AnsiString& lot, const AnsiString& operatorId)
{
    return SendCommand("<NEW," + lot + "@" + operatorId + ",0,0>");
}

bool TVitCommVision::EndLot() { return SendCommand("<END,,0,>"); }

bool TVitCommVision::RequestBarcodeInspection() { return SendCommand("<LDBARCODE>"); }

bool TVitCommVision::GetSummary()
{
    ResetAcks();
    if (!Connected()) return false;
    // The vision sends its summary by itself behind the end lot's answer: what is queued may be it.
    FAwaited = SummaryWord;
    FSummaryMode = true;
    // A summary that came behind the end-lot reply was read in frame mode and waits whole in the
    // buffer: it is taken now.
    if (FFramer.Buffer().find(STX) != AnsiString::npos) ReceiveBytes(FFramer.TakeBuffer());
    TimerInitialise();
    FReplyTimer->setEnabled(true);
    return true;
}

void TVitCommVision::Run()
{
    if (Connected()) WriteComm(AnsiString("<RUN,,0,>"));
}

void TVitCommVision::Stop()
{
    if (Connected()) WriteComm(AnsiString("<STOP,,0,>"));
}

// ---------------------------------------------------------------------------------------------
// Reply timer

void TVitCommVision::TimerInitialise()
{
    if (!FReplyTimer) {
        FReplyTimer = std::make_unique<vcl::TTimer>(nullptr);
        FReplyTimer->setEnabled(false);
        FReplyTimer->OnTimer = [this](vcl::TObject* sender) { timerWaitRespondTimer(sender); };
    }
    FReplyTimer->setEnabled(false);
    FReplyTimer->setInterval(ReplyTickMs);
    FRemainingReplyMs = ReplyTimeMs;
}

bool TVitCommVision::ReplyTimerEnabled() const { return FReplyTimer && FReplyTimer->Enabled(); }

void TVitCommVision::timerWaitRespondTimer(vcl::TObject*)
{
    TriggerDataProcessed();
    if (FAckOk || FAckNg) {
        if (FReplyTimer) FReplyTimer->setEnabled(false);
        return;
    }
    if (FRemainingReplyMs > 0) {
        FRemainingReplyMs -= ReplyTickMs;
        return;
    }
    if (FReplyTimer) FReplyTimer->setEnabled(false);
    FAwaited.clear();  // given up: its answer, should it still come, answers nothing
    TriggerEventOnCommTimeout();
}

// ---------------------------------------------------------------------------------------------
// Receive side

void TVitCommVision::TriggerEventOnDataAvailable()
{
    CVisionFramer::ReadAll(
        *this, [this] { return char(Terminator()); },
        [this](const AnsiString& piece, bool found) { TakePiece(piece, found); });
}

void TVitCommVision::ReceiveBytes(const AnsiString& bytes)
{
    CVisionFramer::Split(
        bytes, [this] { return char(Terminator()); },
        [this](const AnsiString& piece, bool found) { TakePiece(piece, found); });
}

void TVitCommVision::TakePiece(const AnsiString& piece, bool found)
{
    // Frames open with '<': a frame cut off on the line ends where the next one opens.
    CVisionFramer::Result r = FFramer.Take(piece, found, FSummaryMode ? '\0' : '<');
    if (r.kind == CVisionFramer::Kind::Overflow) {
        TriggerEventOnInvalidMsg(r.text);
    } else if (r.kind == CVisionFramer::Kind::Message) {
        if (!r.cutOff.empty()) AppendVisionLog("Discarded : " + r.cutOff);
        if (!FSummaryMode) r.text.push_back('>');
        HandleMessage(r.text);
    }
}

void TVitCommVision::HandleMessage(const AnsiString& message)
{
    if (message.empty()) return;  // a lone STX in summary mode
    if (message[0] == '<') {
        AppendVisionLog("Receiving : " + message);
        HandleFrame(message);
    } else if (message[0] == SOH) {
        if (!Answers(SummaryWord, message)) return;
        funcAckReceived(true);
        TriggerEventOnReceivedSummary(message.substr(1));
    } else {
        TriggerEventOnInvalidMsg(message);
    }
}

void TVitCommVision::Status(bool ok, void (TVitCommVision::*trigger)(bool))
{
    funcAckReceived(ok);
    (this->*trigger)(ok);
}

void TVitCommVision::HandleFrame(const AnsiString& frame)
{
    const std::size_t comma = frame.find(',');
    const AnsiString token = comma == AnsiString::npos ? AnsiString() : frame.substr(1, comma - 1);
    const AnsiString status = comma == AnsiString::npos ? AnsiString() : frame.substr(comma + 1, 2);
    const bool ok = status == "OK";
    // A reply to a command that waits is taken only while that command waits for it.
    const bool awaitable =
        token == "LDRP" || token == "NEWRP" || token == "ENDRP" || token == "LDBARCODERP";
    if (awaitable && !Answers(token, frame)) return;
    if (token == "LDRP") {
        HandleLoadReply(frame, status);
    } else if (token == "RUNRP") {
        // Run and stop wait for nothing: their answers end no other command's wait.
        TriggerEventOnReceivedRunStatus(ok);
    } else if (token == "STOPRP") {
        TriggerEventOnReceivedStopStatus(ok);
    } else if (token == "NEWRP") {
        Status(ok, &TVitCommVision::TriggerEventOnReceivedNewLotStatus);
    } else if (token == "ENDRP") {
        Status(ok, &TVitCommVision::TriggerEventOnReceivedEndLotStatus);
    } else if (token == "BARCODE") {
        TriggerEventOnReceivedUnitID(AfterFirstComma(frame));
    } else if (token == "YL") {
        TriggerEventOnReceivedYieldLimit(AfterFirstComma(frame));
    } else if (token == "LYRP") {
        const AnsiString fields = AfterFirstComma(frame);
        const std::size_t c1 = fields.find(',');
        const AnsiString count = fields.substr(0, c1);
        AnsiString name;
        if (c1 != AnsiString::npos) name = fields.substr(c1 + 1, fields.find(',', c1 + 1) - c1 - 1);
        if (StrToIntDef(count, 0) > 0) TriggerEventOnReceivedYieldLimit("Vision " + name);
    } else if (token == "LDBARCODERP") {
        const AnsiString flag = frame.substr(comma + 1, 1);
        if (flag == "1" || flag == "0") {
            funcAckReceived(true);
            TriggerEventOnReceivedBarcodeInspectionStatus(flag == "1");
        } else {
            funcAckReceived(false);
            TriggerEventOnInvalidMsg("Request Barcode Inspection Invalid Reply.");
        }
    }
}

void TVitCommVision::HandleLoadReply(const AnsiString& frame, const AnsiString& status)
{
    if (status != "OK") {
        Status(false, &TVitCommVision::TriggerEventOnReceivedLoadFileStatus);
        return;
    }
    if (FExpectedEndPrefix.empty()) {
        Status(true, &TVitCommVision::TriggerEventOnReceivedLoadFileStatus);
        return;
    }
    std::size_t commas = 0;
    for (const char c : frame) commas += c == ',';
    if (commas < 2) {
        funcAckReceived(false);
        TriggerEventOnReceivedLoadRecipePrefixMismatchStatus("Sent: " + FExpectedEndPrefix +
                                                             ", Received: Null");
        return;
    }
    const AnsiString received = frame.substr(frame.rfind(',') + 1, 1);
    if (received == FExpectedEndPrefix) {
        if (received == "T" || received == "S")
            Status(true, &TVitCommVision::TriggerEventOnReceivedLoadFileStatus);
        return;  // neither "T" nor "S": only the time-out ends the wait
    }
    funcAckReceived(false);
    TriggerEventOnReceivedLoadRecipePrefixMismatchStatus("Sent: " + FExpectedEndPrefix +
                                                         ", Received: " + received);
}

// ---------------------------------------------------------------------------------------------
// Events

#define VIT_TRIGGER(name, type)                       \
    void TVitCommVision::TriggerEventOn##name(type v) \
    {                                                 \
        if (On##name) On##name(this, v);              \
    }

VIT_TRIGGER(ReceivedLoadFileStatus, bool)
VIT_TRIGGER(ReceivedRunStatus, bool)
VIT_TRIGGER(ReceivedStopStatus, bool)
VIT_TRIGGER(ReceivedNewLotStatus, bool)
VIT_TRIGGER(ReceivedEndLotStatus, bool)
VIT_TRIGGER(InvalidMsg, const AnsiString&)
VIT_TRIGGER(ReceivedSummary, const AnsiString&)
VIT_TRIGGER(ReceivedUnitID, const AnsiString&)
VIT_TRIGGER(ReceivedYieldLimit, const AnsiString&)
VIT_TRIGGER(ReceivedBarcodeInspectionStatus, bool)
VIT_TRIGGER(ReceivedLoadRecipePrefixMismatchStatus, const AnsiString&)

#undef VIT_TRIGGER

// ---------------------------------------------------------------------------------------------
// Communication log

void TVitCommVision::SetLogDirectory(const AnsiString& dir)
{
    FLogDirectory = dir;
    CreateFolder(dir);
    FCommLogDirectory = dir + "Comm\\";
    CreateFolder(FCommLogDirectory);
}

void TVitCommVision::CreateFolder(const AnsiString& dir)
{
    const AnsiString path = WithBackslash(dir);
    if (DirectoryExists(path) || CreateDir(path)) return;
    vcl::Dialogs::MessageBox("Failed to create " + dir + " directory!!", "Directory Creation",
                             vcl::MB_OK);
}

void TVitCommVision::AppendVisionLog(const AnsiString& text)
{
    FLastLogText = text;
    if (!text.empty() && !FCommLogDirectory.empty()) WriteLog(FCommLogDirectory, text);
}

void TVitCommVision::WriteLog(const AnsiString& dir, const AnsiString& text)
{
    // Appended, never rewritten: a line lost to a failed write leaves the earlier ones whole.
    const std::string path = rtl::NativePath(WithBackslash(dir) + "Handler_Vision_Comm.RTF");
    std::ofstream out(path, std::ios::binary | std::ios::app);
    if (!out) return;
    AnsiString line = FormatDateTime("yyyy/mm/dd hh:nn:ss AM/PM", Now()) + "@# : ";
    for (const char c : text) line.push_back(c == '\r' || c == '\n' ? ' ' : c);
    out << line << "\r\n";
}
