// The manual-mode pages' handlers: the one handler of every plain button, and the buttons that do
// more than one request (references, PC interlock, modes, clamp and bin positions, the command
// mailbox, reel abort).
#include "core/GlobalVariable.h"
#include "core/StringTable.h"
#include "links/scan/ProcessBarcode.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Strings.h"
#include "plc/PCPLC.h"
#include "plc/PLCTape.h"
#include "plc/PLCUserSettings.h"
#include "ui/manual/ManualMode.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <limits>
#include <string>

namespace {

// The station digit in a control's name ("btnOnTS3" is station 3); 0 when there is none.
int StationOf(vcl::TObject* sender)
{
    // The cast gives null for a null sender as well as for one that is not a component, so both
    // end as station 0.
    const auto* c = dynamic_cast<vcl::TComponent*>(sender);
    if (!c) return 0;
    // The first digit from 1 to 6 wins and other digits are passed over, so a control served by
    // these handlers must not carry an earlier digit in its name. AbortReel and StopScan turn
    // station 0 away.
    for (char ch : std::string(c->Name()))
        if (ch >= '1' && ch <= '6') return ch - '0';
    return 0;
}

// Scope guard: the destructor restores the cursor on every way out of the block, early returns and
// exceptions included. It sets the default cursor, not the one found before, so a nested guard
// would end the outer one's hourglass early.
struct HourGlass {
    HourGlass() { vcl::Screen->setCursor(vcl::crHourGlass); }
    ~HourGlass() { vcl::Screen->setCursor(vcl::crDefault); }
};

}  // namespace

// Compares the login with the window's own Tag. The refusal box is shown here, so callers just
// return on false.
bool TfrmManualMode::MayDriveNow(const AnsiString& caption) const
{
    if (LoggedInWith(Tag())) return true;
    Box(Msg(1004), caption);
    return false;
}

// Like MayDriveNow, but with a level given by the caller, which is also put into the message:
// level 5 reads "(>= Level 5)".
bool TfrmManualMode::MayChangeAt(int level, const AnsiString& caption) const
{
    if (LoggedInWith(level)) return true;
    Box("Master password is not valid (>= Level " + std::to_string(level) + ")", caption);
    return false;
}

// The control's name is the key to its table row, and that row supplies the captions, the extra
// level, the stop condition, the question and the request. Renaming a control without its row
// makes the click end here silently. The checks run from the window's level to the button's gate,
// then the stopped machine, then the question, and nothing is sent until all have passed.
void TfrmManualMode::ManualButtonClick(vcl::TObject* Sender)
{
    const auto* control = dynamic_cast<vcl::TComponent*>(Sender);
    const TManualButton* b = control ? FindManualButton(control->Name()) : nullptr;
    if (!b || !Links.PCPLC) return;
    if (!MayDriveNow(b->BoxCaption)) return;
    // A Gate of 0 or less means the button has no level beyond the window's. It is a lambda
    // because it is asked twice, before and after the question.
    const auto gateOpen = [this, b] {
        if (b->Gate <= 0 || LoggedInWith(b->Gate)) return true;
        Box(Msg(1004), b->GateCaption);
        return false;
    };
    if (!gateOpen()) return;
    if (b->RequireStopped && !Links.PCPLC->MachineStopped) {
        Box(Msg(2104), b->BoxCaption);
        return;
    }
    // With an argument the question becomes the message text, the argument and " ?"; without one
    // the message stands alone.
    const AnsiString text =
        b->Argument.empty() ? Msg(b->Message) : Msg(b->Message) + b->Argument + " ?";
    // Confirm asks the window's level again; the button's own gate is asked too.
    if (!Confirm(text, b->BoxCaption) || !gateOpen()) return;
    // The result matters only to the two linear steps. Clearing the test result, the sealing
    // buttons and the stepper motor buttons are updated whether or not the request went out.
    const bool sent = Links.PCPLC->SendManualRequest(b->Request);
    // Mode buttons follow what the soft PLC was told: a request that did not go out leaves the
    // buttons as they were.
    if (sent || b->After == TManualButton::TAfter::ClearOSResult ||
        b->After == TManualButton::TAfter::SealingOn ||
        b->After == TManualButton::TAfter::SealingOff ||
        b->After == TManualButton::TAfter::StepperMotorsOn ||
        b->After == TManualButton::TAfter::StepperMotorsOff)
        AfterManualButton(*b);
}

// Sends nothing and only adjusts this window's controls, so ManualButtonClick must have dealt with
// the request before calling it.
void TfrmManualMode::AfterManualButton(const TManualButton& b)
{
    using A = TManualButton::TAfter;
    // The station number completes the control names: station 3 with "Up" gives
    // "btnManualMotorizedTape3Up". Only the sealing cases use it.
    const AnsiString stem = "btnManualMotorizedTape" + std::to_string(b.Station);
    switch (b.After) {
        case A::None:
            break;
        case A::ClearOSResult:
            txtOSTestResult->setText(" ");
            break;
        case A::SealingOn:
        case A::SealingOff:
            // One loop serves both sealing cases: the comparison is true for SealingOn, which
            // enables the four moves, and false for SealingOff, which disables them.
            for (const char* move : {"Idle", "Park", "Up", "Down"})
                SetEnabled(stem + move, b.After == A::SealingOn);
            break;
        // The linear motor pair and the 24V pair below are handled alike: one button is disabled
        // and its partner enabled, so the two never end up in the same state.
        case A::LinearStepDown:
            SetEnabled("btnManualLinearMotorUp", false);
            SetEnabled("btnManualLinearMotorDown", true);
            break;
        case A::LinearStepUp:
            SetEnabled("btnManualLinearMotorDown", false);
            SetEnabled("btnManualLinearMotorUp", true);
            break;
        case A::StepperMotorsOn:
            SetEnabled("btnSM24VOff", true);
            SetEnabled("btnSM24VOn", false);
            break;
        case A::StepperMotorsOff:
            SetEnabled("btnSM24VOff", false);
            SetEnabled("btnSM24VOn", true);
            break;
    }
}

void TfrmManualMode::btnReferenceClick(vcl::TObject*)
{
    if (!MayDriveNow("Manual Mode - Servo Reference")) return;
    // The question comes before the link test, so the operator is asked even when there is no PLC
    // link; a click then ends without a request.
    if (!Confirm(Msg(112), "Manual Mode - Servo Reference") || !Links.PCPLC) return;
    // The button is disabled only for the length of the call and comes back whatever the request
    // returned.
    btnReference->setEnabled(false);
    Links.PCPLC->SendManualRequest(TManualRequestId::RequestServoReference);
    btnReference->setEnabled(true);
}

void TfrmManualMode::btnReferenceWithoutTurntableClick(vcl::TObject* Sender)
{
    if (!MayDriveNow("Manual Mode - Stepper Reference")) return;
    // These two calls come before the question, so they have already taken effect if the operator
    // declines. Both are optional hooks and are tested before use.
    if (Links.UnfreezeMainSorter) Links.UnfreezeMainSorter();
    if (Links.IssueDadudoCommand) Links.IssueDadudoCommand("manual->btrefWOturntable");
    if (!Confirm(Msg(116), "Manual Mode - Stepper Reference") || !Links.PCPLC) return;
    btnReferenceWithoutTurntable->setEnabled(false);
    Links.PCPLC->SendManualRequest(TManualRequestId::RequestStepperReference);
    btnReferenceWithoutTurntable->setEnabled(true);
    // The IXE reference follows the stepper request and goes through the other button's handler,
    // which checks the login again and shows its own hourglass.
    if (Links.Global && Links.Global->ActivateIXE) btnReferenceTSClick(Sender);
    // The other sorters are released last, after both references. Declining the question or having
    // no PLC link returns earlier and leaves them as they are.
    if (Links.UnfreezeOtherSorters) Links.UnfreezeOtherSorters();
}

void TfrmManualMode::btnReferenceTSClick(vcl::TObject*)
{
    if (!MayDriveNow("Manual Mode - Servo Reference")) return;
    if (!Links.PCPLC) return;
    HourGlass wait;
    const bool ixe = Links.Global && Links.Global->ActivateIXE;
    // Without IXE the sequence is skipped and the step counts as done. With it, the sequence's
    // result decides: success clears the pending mark and has manual mode checked again, failure
    // sets the mark and requests a stop.
    if (!ixe || RunIXEReferenceSequence()) {
        Links.PCPLC->IXEReferencePending = false;
        Links.PCPLC->CheckManualModeAllowed();
    } else {
        Links.PCPLC->IXEReferencePending = true;
        Links.PCPLC->StopRequest = true;
    }
}

void TfrmManualMode::btnRefStopClick(vcl::TObject*)
{
    // Needs level 5 whatever the window's Tag says, as does btnRefReadyClick, which undoes the
    // interlock.
    if (!LoggedInWith(5)) {
        Box(Msg(1004), "Manual Mode - PC Interlock");
        return;
    }
    if (Links.PCPLC) {
        Links.PCPLC->StopRequest = true;
        Links.PCPLC->ReferenceStop = true;  // the PC interlock, DBX3.3
    }
    // The buttons change even without a PLC link. Disabling this one leaves Ready as the way to
    // get it back.
    btnRefStop->setEnabled(false);
    btnRefReady->setEnabled(true);
}

void TfrmManualMode::btnRefReadyClick(vcl::TObject*)
{
    if (!LoggedInWith(5)) {
        Box(Msg(1004), "Manual Mode - PC Interlock");
        return;
    }
    // Both buttons end up enabled, so Ready can be clicked again, for instance to repeat the check
    // below.
    btnRefStop->setEnabled(true);
    btnRefReady->setEnabled(true);
    if (Links.PCPLC) {
        // Only ReferenceStop is taken back here; the StopRequest set by btnRefStopClick is not
        // touched. The flag is cleared before the check so that the check runs with the interlock
        // already lifted.
        Links.PCPLC->ReferenceStop = false;
        Links.PCPLC->CheckManualModeAllowed();
    }
}

void TfrmManualMode::btnClrErrFlagClick(vcl::TObject*)
{
    if (!MayDriveNow("Manual Mode")) return;
    if (Links.PCPLC) Links.PCPLC->SendClearErrorCommand();
}

namespace {
// Two ASCII digits packed into one 16-bit word: '0' is 0x30 and '1' is 0x31, so on and off differ
// only in the low byte.
constexpr int kOff = 0x3030;  // "00"
constexpr int kOn = 0x3031;   // "01"
}  // namespace

void TfrmManualMode::btnCalibrateClick(vcl::TObject*)
{
    if (!MayDriveNow("Manual Mode")) return;
    // Two levels apply: the window's own, asked above, and the fixed level 5.
    if (!LoggedInWith(5)) {
        Box(Msg(1004), "Manual Mode - Calibration");
        return;
    }
    if (!Links.PCPLC) return;
    // One button toggles the mode, so the click asks for the opposite of the recorded state.
    const bool on = !CalibrationActive;
    // The mode and its caption change only once the soft PLC has the command: a busy mailbox
    // leaves both as they were, so the next click asks for the same switch again.
    if (!Links.PCPLC->SendPlcCommand("CI", on ? kOn : kOff)) {
        Box(Msg(403), "Manual Mode - Calibration");
        return;
    }
    CalibrationActive = on;
    btnCalibrate->setCaption(on ? "Disable Cal." : "Enable Cal.");
    if (Links.PostProgramError) {
        Links.PostProgramError(on ? "You have activate Calibration mode. Perform stepper and servo "
                                    "reference and clear bin before run machine !"
                                  : "You have de-activate Calibration mode. Perform stepper and "
                                    "servo reference and clear bin before run machine !");
    }
}

void TfrmManualMode::btnGRRClick(vcl::TObject*)
{
    if (!MayDriveNow("Manual Mode")) return;
    if (!LoggedInWith(5)) {
        Box(Msg(1004), "Manual Mode - GRR");
        return;
    }
    // The GRR level is asked again of the one who answered.
    if (!Confirm(Msg(3002), "Manual Mode - GRR") || !MayChangeAt(5, "Manual Mode - GRR") ||
        !Links.PCPLC)
        return;
    const bool on = !VisionGRRActive;
    // On failure the handler leaves before VisionGRRActive and the caption change, so the next
    // click repeats the same switch.
    if (!Links.PCPLC->SendPlcCommand("GR", on ? kOn : kOff)) {
        Box(Msg(607) + "GRR" + Msg(608), "Manual Mode - GRR");
        return;
    }
    VisionGRRActive = on;
    btnGRR->setCaption(on ? "Stop GRR" : "Start GRR");
    if (Links.PostProgramError) {
        Links.PostProgramError(on ? "You have activate Vision GRR mode. Perform stepper and servo "
                                    "reference and clear bin before run machine !"
                                  : "You have deactivate Vision GRR mode. Perform stepper and "
                                    "servo reference and clear bin before run machine !");
    }
}

void TfrmManualMode::btnTestGRRClick(vcl::TObject*)
{
    if (!MayDriveNow("Manual Mode")) return;
    if (!LoggedInWith(5)) {
        Box(Msg(1004), "Manual Mode - Test GRR");
        return;
    }
    // The GRR level is asked again of the one who answered.
    if (!Confirm(Msg(3002), "Manual Mode - Test GRR") ||
        !MayChangeAt(5, "Manual Mode - Test GRR") || !Links.PCPLC)
        return;
    const bool on = !TestGRRActive;
    // Both stay 0 when the test is switched off, so stopping writes zeros to the two handshake
    // words and sets the fields to "00".
    int quantity = 0, cycles = 0;
    if (on) {
        // Text that is not a number counts as 0, and the clamp holds the rest to two digits: 150
        // becomes 99 and -5 becomes 0.
        quantity = std::clamp(StrToIntDef(meditTestGRRQty->Text().c_str(), 0), 0, 99);
        cycles = std::clamp(StrToIntDef(meditTestGRRCycle->Text().c_str(), 0), 0, 99);
    }
    // Quantity and cycles are written ahead of "TR" so that they are in place when the PLC gets
    // the command. If the command then fails, the words stay written while the mode, caption and
    // fields keep their old state.
    if (Links.PLCUserSettings) {
        Links.PLCUserSettings->SetHandshakeWord(45, quantity);
        Links.PLCUserSettings->SetHandshakeWord(46, cycles);
        Links.PLCUserSettings->WriteUserSettings();
    }
    if (!Links.PCPLC->SendPlcCommand("TR", on ? kOn : kOff)) {
        Box(Msg(607) + "TR" + Msg(608), "Manual Mode - Test GRR");
        return;
    }
    TestGRRActive = on;
    btnTestGRR->setCaption(on ? "Stop GRR" : "Start GRR");
    // Pads to two characters: 7 becomes "07", 12 stays "12". It relies on the clamp above, as a
    // negative or three-digit number would not fit.
    const auto two = [](int v) { return AnsiString(v < 10 ? "0" : "") + std::to_string(v); };
    meditTestGRRQty->setText(two(quantity));
    meditTestGRRCycle->setText(two(cycles));
    // The fields are locked while the test is on, so they go on showing the values that were sent.
    meditTestGRRQty->setReadOnly(on);
    meditTestGRRCycle->setReadOnly(on);
    if (Links.PostProgramError) {
        Links.PostProgramError(on ? "You have activate Test GRR mode. Perform stepper and servo "
                                    "reference and clear bin before start to run machine !"
                                  : "You have deactivate Test GRR mode. Perform stepper and servo "
                                    "reference and clear bin before start to run machine !");
    }
}

void TfrmManualMode::btnInitializePositionClick(vcl::TObject*)
{
    if (!MayDriveNow("Manual Mode")) return;
    if (!Confirm(Msg(805), "Manual Mode - Reinitialization") || !Links.PCPLC) return;
    // ItemIndex is -1 when nothing is selected. The list counts from 0 and the clamps from 1, so
    // the third entry sends clamp 3.
    if (cmbClampNoInit->ItemIndex() < 0) {
        Box(Msg(1105), "Manual Mode - Select Bin");
        return;
    }
    Links.PCPLC->SendClampInitialisePosition(cmbClampNoInit->ItemIndex() + 1);
}

void TfrmManualMode::cmbBinSorterBinNumberClick(vcl::TObject*)
{
    const int i = cmbBinSorterBinNumber->ItemIndex();
    // Bins count from 1, and no selection falls back to bin 1. That keeps the index set in
    // cmbBinSorterBinNumberExit at 0 or above.
    BinSorterBinNumber = i >= 0 ? i + 1 : 1;
}

void TfrmManualMode::cmbBinSorterBinNumberExit(vcl::TObject*)
{
    // Typed text has to equal a list entry exactly. A match at index 6 makes the bin number 7;
    // without a match the number keeps its last value.
    const AnsiString typed = cmbBinSorterBinNumber->Text();
    vcl::TStrings* items = cmbBinSorterBinNumber->Items();
    for (int i = 0; i < items->Count(); ++i) {
        if (items->Strings(i) == typed) {
            BinSorterBinNumber = i + 1;
            break;
        }
    }
    // Puts the combo back on the remembered bin, which replaces unknown text with the last good
    // entry and gives btnManualBinSorterActivateClick a valid index to read.
    cmbBinSorterBinNumber->setItemIndex(BinSorterBinNumber - 1);
}

void TfrmManualMode::btnManualBinSorterActivateClick(vcl::TObject*)
{
    if (!MayDriveNow("Manual Mode")) return;
    if (!Confirm(Msg(119), "Manual Mode - BinSorter 1-32") || !Links.PCPLC) return;
    // The bin comes from the combo's index, not from BinSorterBinNumber, and is checked only after
    // the question has been answered.
    const int i = cmbBinSorterBinNumber->ItemIndex();
    if (i < 0) {
        Box(Msg(1105), "Manual Mode - Select Bin");
        return;
    }
    Links.PCPLC->SendBinSorterMoveToBin(i + 1);
}

// The raw way into the mailbox: two characters as typed and a decimal integer, of which the
// mailbox keeps the low 16 bits.
void TfrmManualMode::btnCommandClick(vcl::TObject*)
{
    if (!MayDriveNow("Manual Mode")) return;
    const AnsiString prefix = txtStrCommand->Text();
    const AnsiString value = txtIntCommand->Text();
    if (prefix.size() != 2) {
        Box(Msg(1317), "Manual Mode - Prefix 2Chars");
        return;
    }
    if (value.empty()) {
        Box(Msg(1313), "Manual Mode - KeyIn Value");
        return;
    }
    // strtoll sets errno on overflow but never clears it, so an old ERANGE would make a good
    // number look out of range.
    errno = 0;
    char* end = nullptr;
    const long long n = std::strtoll(value.c_str(), &end, 10);
    // strtoll itself would skip leading blanks and take a lone sign as 0. This test demands a
    // digit first or right after one sign, so " 12" and "-" are refused. The cast to unsigned char
    // is needed because isdigit is undefined for negative char values.
    const bool digitFirst = std::isdigit(static_cast<unsigned char>(value[0])) ||
                            ((value[0] == '-' || value[0] == '+') && value.size() > 1 &&
                             std::isdigit(static_cast<unsigned char>(value[1])));
    // A rest after the number, as in "12a", leaves end short of the terminator. The int limits are
    // checked as well because long long accepts far more.
    if (!digitFirst || *end != '\0' || errno == ERANGE || n < std::numeric_limits<int>::min() ||
        n > std::numeric_limits<int>::max()) {
        Box(Msg(1111), "Manual Mode - Numeric Value");
        return;
    }
    if (!Links.PCPLC) return;
    HourGlass wait;
    // The mask keeps the low 16 bits: 70000 goes out as 4464 and -1 as 65535.
    if (!Links.PCPLC->SendPlcCommand(prefix, int(n & 0xFFFF))) Box(Msg(1612), "Manual Mode");
}

void TfrmManualMode::btnManualOnOffLaserClick(vcl::TObject*)
{
    if (!MayDriveNow("Manual Mode")) return;
    // The level sits in the button's own Tag and is asked on top of the window's level.
    if (!LoggedInWith(btnManualOnOffLaser->Tag())) {
        Box(Msg(1004), "Manual Mode - Access Level");
        return;
    }
    if (!Links.PCPLC) return;
    const AnsiString caption = btnManualOnOffLaser->Caption();
    // The caption names what the next click does: "Enable" switches on and then becomes "Disable".
    // With other text the state is unknown, so nothing is sent; changing these captions means
    // changing this test too.
    if (caption != "Enable" && caption != "Disable") return;
    const bool on = caption == "Enable";
    // The caption is the only record of the laser's state: it changes once "LS" went out (the
    // link shows the failure box itself).
    if (Links.PCPLC->SendLaserOnOff(on)) btnManualOnOffLaser->setCaption(on ? "Disable" : "Enable");
}

// This handler and the three after it each serve one button per station: the name gives the
// station, and the work is done in a method that takes its number.
void TfrmManualMode::btnTapeNewReelClick(vcl::TObject* Sender)
{
    if (MayDriveNow("Manual Mode")) AbortReel(StationOf(Sender));
}
void TfrmManualMode::btnStopScanClick(vcl::TObject* Sender)
{
    if (MayDriveNow("Manual Mode")) StopScan(StationOf(Sender));
}
void TfrmManualMode::btnOnTSClick(vcl::TObject* Sender)
{
    if (MayDriveNow("Manual Mode")) SwitchOnTS(StationOf(Sender));
}
void TfrmManualMode::btnOffTSClick(vcl::TObject* Sender)
{
    if (MayDriveNow("Manual Mode")) SwitchOffTS(StationOf(Sender));
}

// Aborts the reel in a fixed order: end any sampling, tell the PLC, tell the station's barcode
// processor, then correct the tape length and write the log line. Stations outside 1 to 6 end
// here, which also protects the array indexes below.
void TfrmManualMode::AbortReel(int station)
{
    if (station < 1 || station > 6 || !Links.PCPLC) return;
    const AnsiString d = std::to_string(station);
    const AnsiString caption = "Manual Mode - Tape" + d;
    if (!Links.PCPLC->MachineStopped) {
        Box(Msg(2104), caption);
        return;
    }
    if (!Confirm(Msg(105), caption)) return;
    vcl::TButton* button = btnTapeNewReel[size_t(station - 1)];
    button->setEnabled(false);
    if (Links.SamplingActivated && Links.SamplingActivated(station)) {
        // The flag has one bit per station, so station 3 clears mask 4. Stations 5 and 6 have no
        // flag cleared here, but their sampling is still ended.
        if (station <= 4 && Links.PLCTape && Links.PLCTape->TapeAbortQASampleAutoCut)
            Links.PLCTape->ClearTapeFlag(12, uint8_t(1u << (station - 1)));
        if (Links.EndSampling) Links.EndSampling(station);
    }
    // Without the tape link the abort goes out with mode 0.
    const int mode = Links.PLCTape ? Links.PLCTape->TapeAbortManual : 0;
    Links.PCPLC->AbortTapeReel(station, mode);
    if (Links.ReelProcessor)
        if (CProcessBarcode* p = Links.ReelProcessor(station)) p->AbortReel();
    // Only the pattern's first character is tested, so an empty pattern takes the second form. The
    // stamp is taken here, so the line carries the same time whether it is logged before or after
    // the tape length.
    const AnsiString stamp = *kAbortReelStampFormat ? FormatDateTime(kAbortReelStampFormat, Now())
                                                    : DateToStr(Date()) + " " + TimeToStr(Time());
    const AnsiString line = stamp + " @# : " + AbortReelText(station);
    // This test and its opposite at the end of the method see to it that the line is written once,
    // on one side of the length update.
    if (kAbortReelLineFirst && Links.AddScannerLogLine) Links.AddScannerLogLine(line);
    button->setEnabled(true);

    if (TGlobalVariable* g = Links.Global) {
        // Pointers, because the corrected length is written back into the global settings; leader
        // and trailer are only read and are therefore copied.
        int* length[6] = {&g->TapeLengthTS1, &g->TapeLengthTS2, &g->TapeLengthTS3,
                          &g->TapeLengthTS4, &g->TapeLengthTS5, &g->TapeLengthTS6};
        // Leader and trailer come off the length: 5000 with 300 and 200 leaves 4500, while 400
        // with the same settings would give -100 and is stored as 0.
        const int leader[6] = {g->Tape1LeaderSet, g->Tape2LeaderSet, g->Tape3LeaderSet,
                               g->Tape4LeaderSet, g->Tape5LeaderSet, g->Tape6LeaderSet};
        const int trailer[6] = {g->Tape1TrailerSet, g->Tape2TrailerSet, g->Tape3TrailerSet,
                                g->Tape4TrailerSet, g->Tape5TrailerSet, g->Tape6TrailerSet};
        // An estimate of tape left: it cannot go below none, nor wrap on a wild setting.
        const long long left = static_cast<long long>(*length[station - 1]) - leader[station - 1] -
                               trailer[station - 1];
        *length[station - 1] = int(std::clamp<long long>(left, 0, std::numeric_limits<int>::max()));
        if (Links.ShowTapeLength)
            Links.ShowTapeLength(station, std::to_string(*length[station - 1]));
    }
    if (!kAbortReelLineFirst && Links.AddScannerLogLine) Links.AddScannerLogLine(line);
}

void TfrmManualMode::StopScan(int station)
{
    // The processor lookup is an optional hook and may return null for a station, so both are
    // tested before the call.
    if (Links.ReelProcessor && station >= 1 && station <= 6)
        if (CProcessBarcode* p = Links.ReelProcessor(station)) p->StopScan();
}
