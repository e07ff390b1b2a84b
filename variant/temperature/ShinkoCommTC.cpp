/*
 * Runs set and read commands to the temperature controllers one at a time over a serial line, and
 * keeps the link's settings and station values in the registry. Enqueue puts a command in FQueue,
 * StartNext moves it to FCurrent, Send writes its frame, and Finish reports the outcome and starts
 * the next. Replies come in through ParseWaiting, from the port's data notice or from Poll, and
 * HandleReply only marks the current command acknowledged or refused; Poll then finishes it. The
 * port must be open when a command's turn comes, or the command ends with false.
 */
#include "temperature/ShinkoCommTC.h"

#include "core/Exception.h"
#include "platform/registry/RegistryRecord.h"
#include "platform/rtl/Clock.h"
#include "platform/vcl/ExtCtrls.h"
#include "temperature/ShinkoFrames.h"

using namespace CommDeviceRS232;

namespace {

bool IsStation(int n) { return n >= 1 && n <= TShinkoCommTC::Stations; }

bool InRange(int v) { return v >= shinko::kMinValue && v <= shinko::kMaxValue; }

// Every value in the key's order, each created from the link's value when it is missing.
registry::Rows<> SettingsRows(TShinkoCommTC& t)
{
    using registry::Missing;
    registry::Rows<> rows = {
        {"Activate", &t.Activate, Missing::WriteMember},
        {"ComPort", &t.ComPort, Missing::WriteMember},
        {"BaudRate", &t.BaudRate, Missing::WriteMember},
        {"DataBits", &t.DataBits, Missing::WriteMember},
        {"Parity", &t.Parity, Missing::WriteMember},
        {"StopBits", &t.StopBits, Missing::WriteMember},
    };
    // Names count stations from 1 while the arrays count from 0: values[0] of SetValue is stored
    // as "Tape1SetValue". The rows point straight into the object, so loading fills its members
    // without a copying step.
    const auto stations = [&rows](const char* what, auto& values) {
        for (std::size_t i = 0; i < values.size(); ++i)
            rows.push_back(
                {"Tape" + std::to_string(i + 1) + what, &values[i], Missing::WriteMember});
    };
    stations("SetValue", t.SetValue);
    stations("HighLimitValue", t.HighLimitValue);
    stations("LowLimitValue", t.LowLimitValue);
    stations("PresentValue", t.PresentValue);
    return rows;
}

}  // namespace

TShinkoCommTC::TShinkoCommTC(vcl::TComponent* owner) : TCommRS232(owner)
{
    FTimer = new vcl::TTimer(this);
    FTimer->setEnabled(false);
    // The cycles' deadlines are read from the program's clock; the timer only looks often.
    FTimer->setInterval(20);
    FTimer->OnTimer = [this](vcl::TObject*) { Poll(); };
    FFaults.Name = "Temperature Controller";
    FFaults.OnCounted = KV_APP_LOG_LINES();
}

TShinkoCommTC::~TShinkoCommTC()
{
    // The timer stops first so that no Poll runs during teardown. Commands still queued or waiting
    // are dropped without their completion being called.
    FTimer->setEnabled(false);
    FQueue.clear();
    FCurrent.reset();
    CloseConnection();
}

bool TShinkoCommTC::LoadFromRegistry()
{
    // A failure stops at the failing value: those read so far are kept.
    return registry::WithKey(HKEY_LOCAL_MACHINE, RegistryKey, [this](TRegistry& reg) {
        registry::LoadRows(reg, SettingsRows(*this));
    });
}

bool TShinkoCommTC::SaveToRegistry()
{
    return registry::WithKey(HKEY_LOCAL_MACHINE, RegistryKey, [this](TRegistry& reg) {
        registry::SaveRows(reg, SettingsRows(*this));
    });
}

void TShinkoCommTC::SetTapeValue(int station, int v)
{
    if (IsStation(station)) SetValue[std::size_t(station - 1)] = v;
}

void TShinkoCommTC::SetTapeHighLimitValue(int station, int v)
{
    if (IsStation(station)) HighLimitValue[std::size_t(station - 1)] = v;
}

void TShinkoCommTC::SetTapeLowLimitValue(int station, int v)
{
    if (IsStation(station)) LowLimitValue[std::size_t(station - 1)] = v;
}

void TShinkoCommTC::SetTapePresentValue(int station, int v)
{
    // The comparison spares a registry write on each reading that repeats the last one.
    if (!IsStation(station) || PresentValue[std::size_t(station - 1)] == v) return;
    PresentValue[std::size_t(station - 1)] = v;
    SaveToRegistry();
}

AnsiString TShinkoCommTC::ParityLetter(unsigned parity)
{
    static const char* const letters[] = {"N", "O", "E", "M", "S"};
    // The parameter is unsigned, so the one comparison covers every value outside the table.
    return parity < 5 ? letters[parity] : "N";
}

bool TShinkoCommTC::OpenControllerPort()
{
    // With the default members this opens port 9 with "19200,N,8,1".
    const AnsiString settings =
        BaudRate + "," + ParityLetter(Parity) + "," + DataBits + "," + StopBits;
    return OpenConnection(ComPort + 1, settings, fcKeep);
}

void TShinkoCommTC::SetDataValueCommand(int address, const AnsiString& item, const AnsiString& data,
                                        const AnsiString& checksum, TCommandDone done)
{
    // A set command leaves the item empty: its acknowledgement is matched by address alone.
    Enqueue({shinko::SetFrame(address, item, data, checksum), address, false, std::move(done), {}});
}

void TShinkoCommTC::RetrieveDataValueCommand(int address, const AnsiString& item,
                                             const AnsiString& checksum, TCommandDone done)
{
    Enqueue({shinko::ReadFrame(address, item, checksum), address, true, std::move(done), item});
}

std::string TShinkoCommTC::ValueRefusal(int station) const
{
    if (!IsStation(station)) return "no such tape station";
    const std::size_t i = std::size_t(station - 1);
    if (!InRange(SetValue[i]) || !InRange(HighLimitValue[i]) || !InRange(LowLimitValue[i]))
        return "a value or limit lies outside 0 to 9999";
    // Equal limits are refused too: 1600 and 2000 pass, 1800 and 1800 do not.
    if (LowLimitValue[i] >= HighLimitValue[i]) return "the low limit is not below the high limit";
    return "";
}

void TShinkoCommTC::SendTapeValue(int station, const char* item, TCommandDone done)
{
    // Copied into a string so that the comparisons below look at the text and not at the pointer;
    // item must not be null.
    const std::string item4 = item;
    const bool known = item4 == shinko::kItemSetValue || item4 == shinko::kItemHighLimit ||
                       item4 == shinko::kItemLowLimit;
    if (!known || !ValueRefusal(station).empty()) {
        if (done) done(false);
        return;
    }
    // The index is formed only after ValueRefusal has accepted the station, which keeps it within
    // 0 to 5.
    const std::size_t i = std::size_t(station - 1);
    const int value = item4 == shinko::kItemSetValue    ? SetValue[i]
                      : item4 == shinko::kItemHighLimit ? HighLimitValue[i]
                                                        : LowLimitValue[i];
    const std::string data = shinko::Hex4(value);
    SetDataValueCommand(station, item4, data, shinko::SetChecksum(station, item4, data),
                        std::move(done));
}

void TShinkoCommTC::ReadTapePresentValue(int station, TCommandDone done)
{
    if (!IsStation(station)) {
        if (done) done(false);
        return;
    }
    RetrieveDataValueCommand(station, shinko::kItemPresentValue,
                             shinko::ReadChecksum(station, shinko::kItemPresentValue),
                             std::move(done));
}

void TShinkoCommTC::Enqueue(Command command)
{
    FQueue.push_back(std::move(command));
    StartNext();
}

void TShinkoCommTC::StartNext()
{
    // One command at a time: a call made while another is current leaves the queue alone, and
    // Finish calls again when that one ends.
    if (FCurrent || FQueue.empty()) return;
    FCurrent = std::make_unique<Command>(std::move(FQueue.front()));
    FQueue.pop_front();
    FAcknowledged = FRefused = false;
    if (!Connected()) {
        // Finish calls StartNext in turn, so a closed port empties the whole queue here, each
        // command ending with false. FGuardNext is left set for the first command that finds the
        // port open.
        Finish(false);  // nothing sent, no time-out reported
        return;
    }
    if (FGuardNext) {
        FGuardNext = false;
        FPhase = Phase::Guard;
        FCycleEnd = rtl::CurrentClock().Monotonic() + std::chrono::milliseconds(CycleMs);
        FTimer->setEnabled(true);
        return;
    }
    Send();
}

void TShinkoCommTC::Send()
{
    FAcknowledged = FRefused = false;
    // Asked again because the port may have been closed during the guard cycle.
    if (!Connected()) {
        Finish(false);
        return;
    }
    // What the line holds now answers nothing of this command.
    ClearCommBuffer(true, true);
    FPending.clear();
    // Phase, deadline and timer are set before the frame is written, so that a reply handled from
    // then on finds the command waiting.
    FPhase = Phase::Waiting;
    FCycle = 0;
    FCycleEnd = rtl::CurrentClock().Monotonic() + std::chrono::milliseconds(CycleMs);
    FTimer->setEnabled(true);
    WriteComm(FCurrent->frame);
}

void TShinkoCommTC::Finish(bool ok)
{
    // FCurrent is emptied before the completion runs, so a completion may queue another command
    // and have it start at once; the StartNext below then finds it current and returns.
    std::unique_ptr<Command> done = std::move(FCurrent);
    // Stopped before the completion and not after it: a command started from the completion
    // switches the timer on again and needs it to keep running.
    if (FQueue.empty()) FTimer->setEnabled(false);
    if (done && done->done) done->done(ok);
    StartNext();
}

void TShinkoCommTC::Poll()
{
    // FInPoll keeps a timer tick that arrives while a handler's modal box is open from finishing
    // or timing out the command underneath.
    if (FInPoll || !FCurrent) return;
    FInPoll = true;
    const auto now = rtl::CurrentClock().Monotonic();
    if (FPhase == Phase::Guard) {
        if (now >= FCycleEnd) {
            // Whatever came in the guard was parsed and reported; it answers nothing now.
            ParseWaiting();
            FInPoll = false;
            Send();
            return;
        }
    } else if (!FAcknowledged && !FRefused && now >= FCycleEnd) {
        // Deadlines expire at 1000, 2000, 3000, 4000 and 5000 ms after sending. The first four
        // start another cycle and look at the line; the fifth gives up.
        if (++FCycle >= WaitCycles) {
            // Set before Finish, which may start the next command straight away and has to find
            // the guard asked for.
            FGuardNext = true;
            TriggerEventOnCommTimeout();
            FInPoll = false;
            Finish(false);
            return;
        }
        // Added to the old deadline and not to the present time, so late timer ticks do not
        // lengthen the total wait.
        FCycleEnd += std::chrono::milliseconds(CycleMs);
        ParseWaiting();
    }
    FInPoll = false;
    // The flags are acted on here, after parsing has returned, so the next command is never
    // started from within HandleReply.
    if (FCurrent && FPhase == Phase::Waiting && (FAcknowledged || FRefused)) Finish(FAcknowledged);
}

void TShinkoCommTC::ParseWaiting()
{
    // The connection is tested on every round because a handler run by HandleReply may close the
    // port.
    while (Connected()) {
        bool found = false;
        const AnsiString piece = ReadComm(static_cast<unsigned char>(shinko::ETX), false, found);
        // A reply may arrive in pieces: without the terminator the text stays in FPending, and the
        // next call adds the rest to it.
        FPending += piece;
        // The port gives an empty text for a terminator that is the first byte it reads.
        if (found && (FPending.empty() || FPending.back() != shinko::ETX)) FPending += shinko::ETX;
        if (!found) {
            // Nothing that long is a reply: it is dropped rather than kept growing.
            if (FPending.size() >= ReadCap()) FPending.clear();
            return;
        }
        // Taken out of FPending before it is handled, so that parsing entered again from a
        // handler's modal box starts with an empty text.
        const std::string reply = std::move(FPending);
        FPending.clear();
        HandleReply(reply);
    }
}

void TShinkoCommTC::HandleReply(const std::string& text)
{
    const shinko::Reply r = shinko::ReadReply(text);
    // False during the guard and once a reply has been accepted, so a late or repeated reply goes
    // to Unasked.
    const bool waiting = FCurrent && FPhase == Phase::Waiting && !FAcknowledged && !FRefused &&
                         r.address == FCurrent->address;
    // Handlers may open modal boxes: the state machine does not move on beneath them.
    const bool wasInPoll = FInPoll;
    // The former value is put back at the end, since the call may come from within Poll, where the
    // flag is already set, or from the data notice, where it usually is not.
    FInPoll = true;
    switch (r.kind) {
        case shinko::Reply::Ack:
            if (waiting && !FCurrent->read) {
                FFaults.Good();
                // Set before the event, so a second reply that arrives while its handler is still
                // open cannot be accepted for the same command.
                FAcknowledged = true;
                TriggerEventOnReceivedSetResponseMsg(true, r.address);
            } else {
                Unasked(text, false);
            }
            break;
        case shinko::Reply::Answer:
            // Only the answer to the item asked for is the station's value: a late answer or
            // another item's (a limit) would be stored and logged as its present value.
            if (waiting && FCurrent->read && r.item == FCurrent->item) {
                FFaults.Good();
                FAcknowledged = true;
                TriggerEventOnReceivedGetResponseMsg(true, r.address, r.data);
            } else {
                Unasked(text, false);
            }
            break;
        case shinko::Reply::Refusal:
            if (waiting) {
                // A refusal ends a run of faults as well, since the controller did answer the
                // command.
                FFaults.Good();
                FRefused = true;
                // The event's true says that a proper reply came in; the command itself still ends
                // with false, because FAcknowledged stays unset.
                TriggerEventOnReceivedErrorMsg(true, r.address, r.data);
            } else {
                Unasked(text, false);
            }
            break;
        case shinko::Reply::OtherCode:
            break;
        case shinko::Reply::Invalid:
            Unasked(text, true);
            break;
    }
    FInPoll = wasInPoll;
}

// Each of these would open a box or store a value: a controller that sends a run of them (noise
// on the line, answers after a time-out) is told once, with the first of the run, and the rest
// counted into the application log when a command is answered again.
void TShinkoCommTC::Unasked(const std::string& text, bool invalid)
{
    if (!FFaults.Fault(invalid ? "Invalid message" : "Reply to no command waiting")) return;
    if (invalid)
        TriggerEventOnInvalidMsg(text);
    else
        EException(0, 0, "Temperature controller reply to no command waiting dropped: " + text,
                   __FILE__, __func__, __LINE__);
}

void TShinkoCommTC::TriggerEventOnDataAvailable()
{
    if (!Connected()) return;
    ParseWaiting();
    TriggerDataProcessed();
    // Finishes an answered command now instead of at the next timer tick. If a Poll is already
    // under way this call returns at once, and the outer one or a later tick finishes it.
    Poll();
}

void TShinkoCommTC::TriggerEventOnReceivedSetResponseMsg(bool vSuccess, int vSlaveAddress)
{
    // Events are optional; calling an empty std::function would throw, hence the test here and in
    // the three methods below.
    if (OnReceivedSetResponseMsg) OnReceivedSetResponseMsg(this, vSuccess, vSlaveAddress);
}

void TShinkoCommTC::TriggerEventOnReceivedGetResponseMsg(bool vSuccess, int vSlaveAddress,
                                                         const AnsiString& vDataValue)
{
    if (OnReceivedGetResponseMsg)
        OnReceivedGetResponseMsg(this, vSuccess, vSlaveAddress, vDataValue);
}

void TShinkoCommTC::TriggerEventOnReceivedErrorMsg(bool vSuccess, int vSlaveAddress,
                                                   const AnsiString& vDataValue)
{
    if (OnReceivedErrorMsg) OnReceivedErrorMsg(this, vSuccess, vSlaveAddress, vDataValue);
}

void TShinkoCommTC::TriggerEventOnInvalidMsg(const AnsiString& vString)
{
    if (OnInvalidMsg) OnInvalidMsg(this, vString);
}
