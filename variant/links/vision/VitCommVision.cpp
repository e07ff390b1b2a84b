#include "links/vision/VitCommVision.h"

#include "platform/rtl/Clock.h"
#include "platform/vcl/Forms.h"

#include <algorithm>

namespace {

constexpr char SOH = 0x01;
constexpr char STX = 0x02;

// What a summary is awaited as: no reply word starts with SOH.
const AnsiString SummaryWord(1, SOH);

}  // namespace

TVitCommVision::TVitCommVision(vcl::TComponent* owner) : TCommRS232(owner) {}

TVitCommVision::~TVitCommVision() = default;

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

// ---------------------------------------------------------------------------------------------
// Waiting

bool TVitCommVision::MayStart()
{
    if (!FWaiting) return true;
    // A handler run by the waiting command's message loop: entering the command again would send
    // a second frame under the first one's wait and take its answer.
    FStatusText = BusyText;
    return false;
}

void TVitCommVision::Pump()
{
    if (PumpMessages)
        PumpMessages();
    else if (vcl::Application)
        vcl::Application->ProcessMessages();
}

bool TVitCommVision::WaitForAck(std::chrono::milliseconds round)
{
    rtl::Clock& clock = rtl::CurrentClock();
    const auto acked = [this] { return FAckOk || FAckNg; };
    FWaiting = true;
    for (int i = 0; i < WaitRounds && !acked(); ++i) {
        // Data already queued is parsed here, on this thread.
        TriggerDataProcessed();
        const rtl::MonoTime deadline = clock.Monotonic() + round;
        while (!acked() && Connected()) {
            const rtl::MonoTime now = clock.Monotonic();
            if (now >= deadline) break;
            const rtl::MonoTime rest = std::min(deadline, now + PollStep);
            Pump();
            if (acked()) break;
            clock.SleepUntil(rest);
        }
        if (!Connected()) break;  // the port went away under the wait: no answer can come
    }
    FWaiting = false;
    return acked();
}

bool TVitCommVision::Command(const AnsiString& frame, unsigned char expected)
{
    if (!MayStart()) return false;
    ResetAcks();
    if (!Connected()) return false;
    FExpected = expected;
    Await(CVisionFramer::ReplyWord(frame));
    // What is left of an earlier reply belongs to the earlier command: the answer to this one
    // must not be read under its word.
    FFramer.Clear();
    WriteComm(frame);
    if (WaitForAck(CommandRound)) return FAckOk;
    FAwaited.clear();  // given up: its answer, should it still come, answers nothing
    TriggerEventOnCommTimeout();
    return false;
}

bool TVitCommVision::LoadFile(const AnsiString& recipe)
{
    return Command("<LD," + recipe + ",0,>", ExpectCommand);
}

bool TVitCommVision::NewLot(const AnsiString& lot)
{
    return Command("<NEW," + lot + ",0,0>", ExpectCommand);
}

bool TVitCommVision::NewLotWithOperatorID(const AnsiString& lot, const AnsiString& operatorId)
{
    return Command("<NEW," + lot + "@" + operatorId + ",0,0>", ExpectCommand);
}

bool TVitCommVision::EndLot() { return Command("<END,,0,>", ExpectEndLot); }

bool TVitCommVision::GetSummary()
{
    if (!MayStart()) return false;
    ResetAcks();
    if (!Connected()) return false;
    FExpected = ExpectSummary;
    // The vision sends its summary by itself behind the end lot's answer: what is queued may be it.
    FAwaited = SummaryWord;
    // A summary that came right behind the end lot's answer was read while a frame was
    // expected: it waits whole in the buffer and is taken now.
    if (FFramer.Buffer().find(STX) != AnsiString::npos) ReceiveBytes(FFramer.TakeBuffer());
    const bool acked = WaitForAck(SummaryRound);
    FAwaited.clear();
    return acked && FAckOk;
}

void TVitCommVision::Await(const AnsiString& word)
{
    // The vision's replies name only the command they answer: what is still queued (a late answer
    // to a command given up) is read and refused before the new wait begins, so that it cannot be
    // taken as the new command's answer.
    FAwaited.clear();
    TriggerDataProcessed();
    ResetAcks();
    FAwaited = word;
}

void TVitCommVision::SetExpectedReply(unsigned char expected, const AnsiString& command)
{
    FExpected = expected;
    FAwaited = command.empty()        ? AnsiString()
               : command == "summary" ? SummaryWord
                                      : CVisionFramer::ReplyWord(command);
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
    const bool summary = FExpected == ExpectSummary;
    // Frames open with '<': a frame cut off on the line ends where the next one opens.
    CVisionFramer::Result r = FFramer.Take(piece, found, summary ? '\0' : '<');
    if (r.kind == CVisionFramer::Kind::Overflow) {
        TriggerEventOnInvalidMsg(r.text);
    } else if (r.kind == CVisionFramer::Kind::Message) {
        if (!summary) r.text.push_back('>');
        HandleMessage(r.text);
    }
}

void TVitCommVision::HandleMessage(const AnsiString& message)
{
    if (message.empty()) return;  // a lone STX while a summary is expected
    if (message[0] == '<') {
        HandleFrame(message);
    } else if (message[0] == SOH) {
        if (FAwaited != SummaryWord) return;  // no summary is waited for: it answers nothing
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
    if (comma == AnsiString::npos) return;
    const AnsiString token = frame.substr(1, comma - 1);
    const bool ok = frame.substr(comma + 1, 2) == "OK";
    // A command's answer is taken only while that command waits for it.
    const bool awaitable = token == "LDRP" || token == "NEWRP" || token == "ENDRP";
    if (awaitable && (FAwaited.empty() || token != FAwaited)) return;
    if (token == "LDRP") Status(ok, &TVitCommVision::TriggerEventOnReceivedLoadFileStatus);
    // Run and stop wait for nothing: their answers end no other command's wait.
    else if (token == "RUNRP")
        TriggerEventOnReceivedRunStatus(ok);
    else if (token == "STOPRP")
        TriggerEventOnReceivedStopStatus(ok);
    else if (token == "NEWRP")
        Status(ok, &TVitCommVision::TriggerEventOnReceivedNewLotStatus);
    else if (token == "ENDRP")
        Status(ok, &TVitCommVision::TriggerEventOnReceivedEndLotStatus);
    // Any other word (the unit IDs and yield limits of other builds among them): no event.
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

#undef VIT_TRIGGER
