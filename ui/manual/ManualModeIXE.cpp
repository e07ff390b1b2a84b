// The IXE tape-motor controller link of the manual-mode window: one axis per tape station on one
// serial line, commands framed STX text ETX and acknowledged STX ACK ETX, a remote request over
// soft-PLC output Q16.6 and a reference pulse on Q16.7, the axes' reference bits in the inputs.
//
// Everything runs on the GUI thread and blocks it while it waits, as the machine's engineers
// expect of this sequence. Every wait sleeps on the program's clock (rtl::Clock), so an
// acknowledgement is polled every few milliseconds rather than spun for, and tests run the
// sequence on a fake clock.
#include "core/GlobalVariable.h"
#include "core/StringTable.h"
#include "platform/plc32/Plc32.h"
#include "platform/rtl/Clock.h"
#include "plc/PCPLC.h"
#include "ui/manual/IXEReply.h"
#include "ui/manual/ManualMode.h"
#include "ui/manual/Pellax.h"

#include <chrono>

using namespace std::chrono_literals;

namespace {

// Switches the tape stations' stepper axes on and off and references them, by pairing soft-PLC
// bits with frames on the serial port. SendIXECommand and SetIXERemote both end in AwaitAck, so a
// step counts as done once its acknowledgement is in, or is given up at its time limit. Each
// sequence makes the remote request before its axis commands, and the reference bits read through
// ReadIXEInputs tell whether an axis still needs its reference and whether it got one. The
// routines share the one port, VComIXE.
constexpr unsigned char STX = 0x02, ETX = 0x03;
constexpr auto kPoll = 5ms;  // between two looks at the port while an answer is awaited
// SendIXECommand multiplies these by 100 to get milliseconds: kShort is 2.5 s and kLong 3.5 s.
constexpr int kShort = 25;   // time limits in tenths of a second
constexpr int kLong = 35;

// The status byte of each axis within input bytes 5 to 24.
constexpr int kStatusOffset[6] = {0, 5, 15, 16, 17, 18};

void Wait(std::chrono::milliseconds ms) { rtl::CurrentClock().SleepFor(ms); }

// Shows the hourglass for the life of a scope, early returns included. The destructor sets the
// default cursor and not the one before, so a nested HourGlass would end the outer one's early.
struct HourGlass {
    HourGlass() { vcl::Screen->setCursor(vcl::crHourGlass); }
    ~HourGlass() { vcl::Screen->setCursor(vcl::crDefault); }
};

AnsiString D(int n) { return std::to_string(n); }

// Reads what the port holds into the answer until the deadline; true once STX ACK ETX is in it.
bool AwaitAck(TPellax& port, std::chrono::nanoseconds limit)
{
    rtl::Clock& clock = rtl::CurrentClock();
    const rtl::MonoTime deadline = clock.Monotonic() + limit;
    // Lives across the polls, so an acknowledgement split between two reads is still found.
    CIXEReplyAccumulator reply;
    for (;;) {
        unsigned char buf[64];
        long n;
        while ((n = port.ReadComm(buf, sizeof buf)) > 0) reply.Add(buf, std::size_t(n));
        if (reply.AckSeen()) return true;
        const rtl::MonoTime now = clock.Monotonic();
        // Tested after the read, and the last sleep is cut to the deadline, so the port gets one
        // more look at the limit itself: with 2 ms left it sleeps 2 ms, reads, then gives up.
        if (now >= deadline) return false;
        clock.SleepUntil(std::min(deadline, now + kPoll));
    }
}

}  // namespace

// Opens the port if it is closed and purges it in either case. A failed purge is told in a box but
// does not fail the opening.
bool TfrmManualMode::OpenIXEPort()
{
    if (!VComIXE->Connected()) {
        if (!VComIXE->OpenConnection()) {
            Box(Msg(331), "Manual Mode");
            return false;
        }
        if (!VComIXE->SetConnection()) {
            Box(Msg(605), "Manual Mode - IXE Com Port");
            // Closed again so that the next attempt starts from OpenConnection; left open, the
            // port would count as connected and its setup would be skipped.
            VComIXE->CloseConnection();
            return false;
        }
    }
    PurgeIXEPort();
    return true;
}

void TfrmManualMode::PurgeIXEPort()
{
    if (!VComIXE->PurgeCommPort(PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR))
        Box(Msg(1303), "Manual Mode - IXE Com Port");
}

// Sends one framed command and blocks until it is acknowledged or the limit has passed. The frame
// length includes STX and ETX: "1SE" has 3 characters and goes with 5. A closed port, a failed
// write and a missing acknowledgement all return false, and the closed port alone gets a box here,
// so callers report the failure themselves.
bool TfrmManualMode::SendIXECommand(const AnsiString& command, int frameLength, int limit)
{
    if (!VComIXE->Connected()) {
        Box(Msg(330), "Manual Mode - IXE Com Port");
        return false;
    }
    // Whatever is still queued answered an earlier frame: read it off, so a late answer never
    // acknowledges this one.
    unsigned char stale[64];
    while (VComIXE->ReadComm(stale, sizeof stale) > 0) {
    }
    std::string frame;
    frame.push_back(char(STX));
    frame += command;
    frame.push_back(char(ETX));
    // Keeps the write inside the string when frameLength is too large; one too small would cut the
    // frame's end, ETX first.
    const long length = std::min<long>(frameLength, long(frame.size()));
    ++ixeFrames_;
    if (!VComIXE->WriteComm(reinterpret_cast<const unsigned char*>(frame.data()), length))
        return false;
    return AwaitAck(*VComIXE, std::chrono::milliseconds(limit * 100));
}

// Sets or clears one bit of output byte 16, after reading the byte (a soft PLC that cannot give
// it is told apart from one that refuses the write); the bit is changed under the soft PLC's own
// lock, so the bits it drives in that byte meanwhile are kept.
bool TfrmManualMode::PulseOutput16(int bit, bool on, const AnsiString& readFailure,
                                   const AnsiString& writeFailure)
{
    unsigned char byte = 0;
    if (!ReadVals('A', 16, 0, 1, &byte)) {
        Box(readFailure, "Manual Mode");
        return false;
    }
    // Bit 6 gives 0x40 and bit 7 gives 0x80. One call makes one edge, so a pulse takes two calls,
    // the first with on true and the second with on false.
    const unsigned char mask = static_cast<unsigned char>(1u << bit);
    if (!(on ? SetBits('A', 16, 0, 1, &mask) : ClearBits('A', 16, 0, 1, &mask))) {
        Box(writeFailure, "Manual Mode");
        return false;
    }
    return true;
}

// Holds Q16.6 high for half a second, then waits up to 3 s for the acknowledgement on the serial
// line. The port is emptied before the bit goes up and not again afterwards, so an acknowledgement
// arriving during the half second still counts.
bool TfrmManualMode::SetIXERemote()
{
    if (!VComIXE->Connected()) {
        Box(Msg(330), "Manual Mode - IXE Com Port");
        return false;
    }
    unsigned char stale[64];
    while (VComIXE->ReadComm(stale, sizeof stale) > 0) {
    }
    if (!PulseOutput16(6, true, "Read QB16 command unsuccessful.",
                       "Set remote unsuccessful; Q16.6=1"))
        return false;
    Wait(500ms);
    if (!PulseOutput16(6, false, "Read QB16 command unsuccessful.",
                       "Reset remote unsucessful; Q16.6=0."))
        return false;
    return AwaitAck(*VComIXE, 3000ms);
}

// inputs[0] is input byte 5, so station 2's status offset of 5 means input byte 10.
bool TfrmManualMode::ReadIXEInputs(unsigned char (&inputs)[20])
{
    if (ReadVals('E', 5, 0, 20, inputs)) return true;
    Box("Read input command unsuccessful.", "Manual Mode");
    return false;
}

// Enables one axis, references it where needed and sets its full pitch. A failed remote request,
// enable command or input read ends it early. A failed home, pitch or QPS command is told and the
// sequence goes on, because the reference bit read at the end decides the result.
bool TfrmManualMode::PowerOnIXEStation(const AnsiString& enableCommand, int statusOffset,
                                       const AnsiString& homeCommand,
                                       const AnsiString& pitchCommand)
{
    if (!SetIXERemote()) {
        Box("Set Remote command unsuccessful !", "Manual Mode");
        return false;
    }
    Wait(50ms);
    if (!SendIXECommand(enableCommand, int(enableCommand.size()) + 2, kShort)) {
        Box("Send IXE axis command unsuccessful.", "Manual Mode");
        if (!SendIXECommand("QPS", 5, kShort))
            Box("Send QPS command unsuccessful !", "Manual Mode");
        return false;
    }
    Wait(10ms);
    unsigned char inputs[20] = {};
    if (!ReadIXEInputs(inputs)) return false;
    // Bit 0x02 is the axis's reference: an axis that already has it is not sent home again.
    if (!(inputs[statusOffset] & 0x02) &&
        !SendIXECommand(homeCommand, int(homeCommand.size()) + 2, kLong))
        Box("Send tape home reference command unsuccessful !", "Manual Mode");
    if (!SendIXECommand(pitchCommand, int(pitchCommand.size()) + 2, kLong))
        Box("Set IXE axis tape full-pitch parameter unsuccessful !", "Manual Mode");
    if (Links.PCPLC && Links.PCPLC->TapePitch2) {
        // One station powered on has only its full pitch: the machine needs the whole reference
        // before it runs again.
        Links.PCPLC->IXEReferencePending = true;
        Links.PCPLC->StopRequest = true;
    }
    Wait(10ms);
    if (!SendIXECommand("QPS", 5, kShort)) Box("Send QPS command unsuccessful !", "Manual Mode");
    // Read afresh, as the earlier bytes date from before the home command.
    if (!ReadIXEInputs(inputs)) return false;
    if (!(inputs[statusOffset] & 0x02)) {
        Box("Cannot reference stepper motor for tape station " + enableCommand.substr(0, 1),
            "Manual Mode");
        return false;
    }
    return true;
}

// References the activated stations in one run: a 50 ms pulse on Q16.7, 3 s of waiting, the remote
// request, the enable commands, then home and pitch axis by axis. With TapePitch2 set, stations 1
// to 4 also get a pocket reference and the double pitch. The last reading of the inputs decides
// the result.
bool TfrmManualMode::RunIXEReferenceSequence()
{
    if (!PulseOutput16(7, true, "Read output1 command unsuccessful.",
                       "Set output1 command unsuccessful."))
        return false;
    Wait(50ms);
    if (!PulseOutput16(7, false, "Read output2 command unsuccessful.",
                       "Set output2 command unsuccessful."))
        return false;
    Wait(3000ms);
    if (!SetIXERemote()) {
        Box("Set Remote command unsuccessful !", "Manual Mode");
        return false;
    }
    Wait(50ms);
    bool enableFailed = false;
    for (int n = 1; n <= 6; ++n) {
        if (!StationActivated(n)) continue;
        if (!SendIXECommand(D(n) + "SE", 5, kShort)) {
            Box("Send " + D(n) + "SE command unsuccessful.", "Manual Mode");
            enableFailed = true;
        }
    }
    // One failed enable does not keep the other stations from being tried, and the run goes on if
    // QPS is then acknowledged.
    if (enableFailed && !SendIXECommand("QPS", 5, kShort)) {
        Box("Send QPS command unsuccessful !", "Manual Mode");
        return false;
    }
    Wait(20ms);
    unsigned char inputs[20] = {};
    if (!ReadIXEInputs(inputs)) return false;
    for (int n = 1; n <= 6; ++n) {
        if (!StationActivated(n)) continue;
        // The bytes read before the loop serve all six stations. Station 1 gets 3.5 s to
        // acknowledge its home command, the others 2.5 s.
        if (!(inputs[kStatusOffset[n - 1]] & 0x02) &&
            !SendIXECommand(D(n) + "-20", 6, n == 1 ? kLong : kShort))
            Box("Send TS" + D(n) + " home reference command unsuccessful !", "Manual Mode");
        if (!SendIXECommand(D(n) + "P18S40", 9, kLong))
            Box("Set TS" + D(n) + " full-pitch parameter unsuccessful !", "Manual Mode");
    }
    const bool pitch2 = Links.PCPLC && Links.PCPLC->TapePitch2;
    if (pitch2) {
        Wait(100ms);
        if (!ReadIXEInputs(inputs)) return false;
        for (int n = 1; n <= 4; ++n) {
            if (!StationActivated(n)) continue;
            // Bit 0x80 is the pocket reference, looked at for stations 1 to 4 alone.
            if (!(inputs[kStatusOffset[n - 1]] & 0x80) &&
                !SendIXECommand(D(n) + "+40", 6, n == 1 ? kLong : kShort))
                Box("Send TS" + D(n) + " pocket reference command unsuccessful !", "Manual Mode");
            if (!SendIXECommand(D(n) + "P18S80", 9, kLong))
                Box("Set TS" + D(n) + " double-pitch parameter unsuccessful !", "Manual Mode");
        }
    }
    Wait(20ms);
    if (!SendIXECommand("LP1", 5, kShort)) Box("Send LP1 command unsuccessful !", "Manual Mode");
    if (!SendIXECommand("QP01N01A", 10, kShort))
        Box("Send QP01N01A command unsuccessful !", "Manual Mode");
    if (!SendIXECommand("QPS", 5, kShort)) Box("Send QPS command unsuccessful !", "Manual Mode");
    if (!ReadIXEInputs(inputs)) return false;

    // Both lists come from the final reading and not from the commands that failed. Stations 2 and
    // 5 without their bit give "2, 5", and a station can stand in both lists.
    AnsiString pinWheel, pocket;
    for (int n = 1; n <= 6; ++n) {
        if (!StationActivated(n)) continue;
        if (!(inputs[kStatusOffset[n - 1]] & 0x02))
            pinWheel += (pinWheel.empty() ? "" : ", ") + D(n);
        if (pitch2 && n <= 4 && !(inputs[kStatusOffset[n - 1]] & 0x80))
            pocket += (pocket.empty() ? "" : ", ") + D(n);
    }
    if (pinWheel.empty() && pocket.empty()) return true;
    AnsiString text;
    if (!pinWheel.empty())
        text = "Cannot pin wheel reference stepper motor for tape station " + pinWheel;
    if (!pocket.empty()) {
        if (!text.empty()) text += "\r\n";
        text += "Cannot pocket reference stepper motor for tape station " + pocket;
    }
    Box(text, "Manual Mode");
    return false;
}

// Switches one station's motor on after the operator confirms. A number outside 1 to 6, a station
// not activated or a missing PLC link is passed over without a box; a machine not stopped gets
// one. With the IXE active the axis must be powered and referenced before the motor request goes
// out, and a failure leaves the buttons as they were.
void TfrmManualMode::SwitchOnTS(int n)
{
    if (n < 1 || n > 6 || !StationActivated(n) || !Links.PCPLC) return;
    const AnsiString d = D(n);
    if (!Links.PCPLC->MachineStopped) {
        Box(Msg(2104), "Tape " + d + " Manual Mode");
        return;
    }
    using R = TManualRequestId;
    static constexpr R on[6] = {R::RequestTape1MotorOn, R::RequestTape2MotorOn,
                                R::RequestTape3MotorOn, R::RequestTape4MotorOn,
                                R::RequestTape5MotorOn, R::RequestTape6MotorOn};
    const auto enableButtons = [&](bool enabled) {
        btnTapeNewReel[size_t(n - 1)]->setEnabled(enabled);
        SetEnabled("btnManualTape" + d + "ISActivate", enabled);
    };
    if (Links.Global && Links.Global->ActivateIXE) {
        if (!Confirm(Msg(117), "Manual Mode - Tape" + d + " IXE Power")) return;
        bool powered;
        {
            // The block ends before the result is handled, so the cursor is back to the default
            // when the failure box appears.
            HourGlass wait;
            powered = PowerOnIXEStation(d + "SE", kStatusOffset[n - 1], d + "-20", d + "P18S40");
            if (powered) Links.PCPLC->SendManualRequest(on[n - 1]);
        }
        if (powered) {
            enableButtons(true);
        } else {
            Box(Msg(502) + d + Msg(503), "Manual Mode - Tape" + d);
        }
        return;
    }
    if (!Confirm(Msg(121) + d + Msg(122), "Manual Mode - Tape" + d + " Motor")) return;
    {
        HourGlass wait;
        Links.PCPLC->SendManualRequest(on[n - 1]);
    }
    enableButtons(true);
}

// Has the same guards as SwitchOnTS. With the IXE active the axis is disabled first, and the
// motor-off request and the disabling of the buttons follow once both commands are acknowledged; a
// failure before that leaves the buttons as they were.
void TfrmManualMode::SwitchOffTS(int n)
{
    if (n < 1 || n > 6 || !StationActivated(n) || !Links.PCPLC) return;
    const AnsiString d = D(n);
    if (!Links.PCPLC->MachineStopped) {
        Box(Msg(2104), n == 6 ? AnsiString("Tape6 Manual Mode") : "Tape " + d + " Manual Mode");
        return;
    }
    using R = TManualRequestId;
    static constexpr R off[6] = {R::RequestTape1MotorOff, R::RequestTape2MotorOff,
                                 R::RequestTape3MotorOff, R::RequestTape4MotorOff,
                                 R::RequestTape5MotorOff, R::RequestTape6MotorOff};
    const auto disableButtons = [&] {
        btnTapeNewReel[size_t(n - 1)]->setEnabled(false);
        SetEnabled("btnManualTape" + d + "ISActivate", false);
    };
    if (Links.Global && Links.Global->ActivateIXE) {
        if (!Confirm(Msg(109), "Manual Mode - Tape" + d + " IXE Power")) return;
        HourGlass wait;
        if (!SetIXERemote()) {
            Box("Set Remote command unsuccessful !", "Manual Mode");
            return;
        }
        Wait(50ms);
        if (!SendIXECommand(d + "SA", 5, kShort)) {
            Box("Disable IXE power command for TS" + d + " unsuccessful !", "Manual Mode");
            return;
        }
        if (!SendIXECommand("QPS", 5, kShort)) {
            Box("Send QPS command unsuccessful !", "Manual Mode");
            return;
        }
        Links.PCPLC->SendManualRequest(off[n - 1]);
        disableButtons();
        return;
    }
    if (!Confirm(Msg(120) + d + Msg(122), "Manual Mode - Tape" + d)) return;
    {
        HourGlass wait;
        Links.PCPLC->SendManualRequest(off[n - 1]);
    }
    disableButtons();
}
