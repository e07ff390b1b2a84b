/*
 * Turns the outcomes of one tape station's scan processor into operator feedback and PLC requests.
 * The On... hooks overridden here build a stamped text, then pass a reaction to OnGui, which runs
 * it on the GUI thread and waits for it. Faults go through Fault, which logs or shows the fault
 * and then posts to the error window. A good read puts the panel and button back to idle and may
 * withdraw the stop request. Too many bad scans abort the reel through the PLC link and set the
 * displayed count back to 0. ProductionScan decides whether a fault stops the machine or only
 * opens a box.
 */
#include "links/scan/BarcodeGUI.h"

#include "core/BuildTraits.h"
#include "core/StringTable.h"
#include "plc/PCPLC.h"
#include "plc/PLCUserSettings.h"
#include "platform/rtl/DateTime.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/Threads.h"

#include <cstdlib>
#include <string>

using labeltext::Pos;
using labeltext::Sub;

// Controls and the PLC link may be null: each use in this class tests them first, so a station
// without a panel or log still processes its scans.
CBarcodeGUI::CBarcodeGUI(IBarcodeScanner* reader, IBarcodeLabel* label, TPCPLC* plc, int station,
                         vcl::TPanel* panel, vcl::TSpeedButton* button, vcl::TRichEdit* log,
                         vcl::TStaticText* tapedQty, TapeStationLinks links)
    : CProcessBarcode(reader, label),
      plc_(plc),
      station_(station),
      panel_(panel),
      button_(button),
      log_(log),
      tapedQty_(tapedQty),
      links_(std::move(links))
{
    // The key ends in the station number, for example Tape3 for station 3, so stations do not
    // share one key.
    RegistryKey = "\\Software\\Velmarke\\Kavron\\Barcode\\Tape" + std::to_string(station);
}

// Splits a raw label for display only; nothing is validated here. The reader kind selects between
// two unrelated layouts, so a wrong flag gives misplaced fields rather than an error.
AnsiString CBarcodeGUI::LabelFields(const AnsiString& text, bool honeywell)
{
    // Fixed columns that follow on without gaps: widths 10, 11, 12, 5, 3 and 4, so a full label
    // takes 45 characters and the serial number starts at 34 + 5 = 39.
    if (honeywell) {
        return "ProductNo: " + Sub(text, 1, 10) + ", LotID: " + Sub(text, 11, 11) +
               ", Group: " + Sub(text, 22, 12) + ", Quantity: " + Sub(text, 34, 5) +
               ", SerialNo: " + Sub(text, 39, 3) + ", DateCode: " + Sub(text, 42, 4);
    }
    // Comma layout: the first part holds the lettered fields, the second the lot and the rest the
    // batch. Without a comma the whole text is the first part and lot and batch stay empty; a
    // third comma stays inside the batch.
    const std::size_t first = text.find(',');
    const AnsiString f1 = text.substr(0, first);
    AnsiString f2, f3;
    if (first != AnsiString::npos) {
        const std::size_t second = text.find(',', first + 1);
        f2 = text.substr(first + 1,
                         second == AnsiString::npos ? AnsiString::npos : second - first - 1);
        if (second != AnsiString::npos) f3 = text.substr(second + 1);
    }
    // Each letter marks where its field starts. With X12345Q500GABS001 the positions are X 1, Q 7,
    // G 11 and S 14, giving product 12345 (7 - 2 = 5 characters), quantity 500, group AB and
    // security code 001. The length q - 2 counts on X being the first character.
    const long x = Pos(f1, 'X'), q = Pos(f1, 'Q'), g = Pos(f1, 'G'), s = Pos(f1, 'S');
    return "ProductNo: " + Sub(f1, x + 1, q - 2) + ", Quantity: " + Sub(f1, q + 1, g - q - 1) +
           ", Group: " + Sub(f1, g + 1, s - g - 1) + ", Security Code: " + Sub(f1, s + 1, 3) +
           ", LotID: " + f2 + ", BatchNo: " + f3;
}

// Synchronize returns only after the reaction has run. The callers rely on this: their lambdas
// capture locals by reference, and some read a result back afterwards.
void CBarcodeGUI::OnGui(const std::function<void()>& reaction)
{
    // Called without the processor's lock: the GUI thread may be starting a scan of this station.
    vcl::Synchronize(reaction);
}

AnsiString CBarcodeGUI::Stamp() const
{
    return FormatDateTime("dd/mm/yyyy h:nn:ss AM/PM", clock_->Now()) + " @# : ";
}

AnsiString CBarcodeGUI::Station() const { return std::to_string(station_); }

// Without a count control the answer is "0", so log lines and the number parsed in OnLabelScanned
// still get a usable value.
AnsiString CBarcodeGUI::TapedQty() const { return tapedQty_ ? tapedQty_->Caption() : "0"; }

AnsiString CBarcodeGUI::ScannedText() const
{
    IBarcodeLabel* scanned = GetScannedLabel();
    return scanned ? scanned->GetLabelString() : AnsiString();
}

// Touches the log control, so call it inside OnGui only. New lines go in at index 0, which keeps
// the latest on top.
void CBarcodeGUI::AddLine(const AnsiString& line)
{
    if (log_) log_->Lines()->Insert(0, line);
    if (links_.AddLogLine) links_.AddLogLine(line);
}

// During production the fault requests stop and alarm, turns the panel red and frees the scan
// button for a retry. Otherwise it is a message box alone, and the PLC requests stay untouched.
// The line is written by hand instead of through AddLine because the station's own log takes it in
// production only, while AddLogLine gets it in both cases.
void CBarcodeGUI::ReportScanFault(const AnsiString& line, const AnsiString& faultText)
{
    if (ProductionScan()) {
        if (links_.ShowScannerWindow) links_.ShowScannerWindow();
        if (log_) log_->Lines()->Insert(0, line);
        if (plc_) {
            plc_->StopRequest = true;
            plc_->AlarmRequest = true;
        }
        if (panel_) panel_->setColor(vcl::clRed);
        if (button_) button_->setEnabled(true);
    } else {
        const AnsiString caption =
            links_.Messages ? links_.Messages->GetMsgBarcode() : AnsiString("Barcode Module");
        vcl::Application->MessageBox(faultText, caption, vcl::MB_OK);
    }
    if (links_.AddLogLine) links_.AddLogLine(line);
}

// Does nothing outside production. In production an unbound error window is a setup error and
// throws.
void CBarcodeGUI::PostStationError(const AnsiString& text)
{
    if (!ProductionScan()) return;
    if (!links_.PostProgramError) throw std::runtime_error("Invalid TfrmErrorMsg!!");
    links_.PostProgramError(text);
}

void CBarcodeGUI::Fault(const AnsiString& line, const AnsiString& faultText,
                        const AnsiString& error)
{
    // The report comes first, so the stop request and the red panel are already set if
    // PostStationError throws.
    OnGui([&] {
        ReportScanFault(line, faultText);
        PostStationError(error);
    });
}

// Shared by the four label faults. The title must end in an open "@ ", since the taped quantity
// and the closing bracket are appended to it.
void CBarcodeGUI::LabelFault(const char* title, const AnsiString& faultText,
                             const AnsiString& error)
{
    const AnsiString line = Stamp() + "Tape " + Station() + title + TapedQty() +
                            ") : " + LabelFields(ScannedText(), links_.Honeywell);
    Fault(line, faultText, error);
}

// Changes controls directly, so callers run it inside OnGui.
void CBarcodeGUI::Idle()
{
    if (panel_) panel_->setColor(vcl::clBtnFace);
    if (button_) button_->setEnabled(true);
}

// The processor's reel flags are reset on the calling thread before the display follows.
void CBarcodeGUI::ResetDisplay()
{
    ResetReelFlags();
    OnGui([&] {
        if (tapedQty_) tapedQty_->setCaption("0");
        Idle();
    });
}

void CBarcodeGUI::OnSwitchScanningSet(int id)
{
    OnGui([&] {
        AddLine(Stamp() + "Tape " + Station() + " : Switch to Scanning Set " + std::to_string(id) +
                " (Switch @ " + TapedQty() + ")");
    });
}

void CBarcodeGUI::OnCommError(unsigned code)
{
    Fault(Stamp() + "Tape " + Station() + " : Communication Error (" + std::to_string(code) + ") !",
          "Communication Error, MUST restart KAVRON and Continue Lot again !!",
          "Tape " + Station() +
              " : Communication Error, Please check for RS232 communication, restart KAVRON and "
              "Continue Lot Again ! ");
}

void CBarcodeGUI::OnCommTimeout()
{
    Fault(Stamp() + "Tape " + Station() + " : Communication Timeout !", "Communication Timeout!!",
          "Tape " + Station() + " : Communication Timeout !!");
}

void CBarcodeGUI::OnScannerTimeout()
{
    Fault(Stamp() + "Tape " + Station() + " : Scanner Timeout !", "Scanner Timeout!!",
          "Tape " + Station() + " : Scanner Timeout");
}

void CBarcodeGUI::OnScanStarted()
{
    if (!ProductionScan()) return;
    // The error state is read before the switch to the GUI thread, so the colour reflects the
    // moment the hook was called, not the moment the reaction runs.
    const bool errors = Errors() != 0;
    OnGui([&] {
        if (panel_) panel_->setColor(errors ? vcl::clRed : vcl::clLime);
        if (button_) button_->setEnabled(false);
        AddLine(Stamp() + "Tape " + Station() + " (Triggered @ " + TapedQty() + ")");
    });
}

// A station with errors stays red after the scan, so the fault remains visible while the button is
// free again.
void CBarcodeGUI::OnScanStopped()
{
    if (!ProductionScan()) return;
    const bool errors = Errors() != 0;
    OnGui([&] {
        if (panel_) panel_->setColor(errors ? vcl::clRed : vcl::clBtnFace);
        if (button_) button_->setEnabled(true);
    });
}

void CBarcodeGUI::OnLabelScanned(bool rearm)
{
    // The variant's label-received hook does nothing: its good read says all.
    if constexpr (!build::kReelLabelScannedLine) return;
    // Filled inside the GUI reaction and read after it, because the caption belongs to the GUI
    // thread.
    AnsiString qty;
    OnGui([&] {
        qty = TapedQty();
        AddLine(Stamp() + "Tape " + Station() + " (Label Scanned @ " + qty +
                ") : " + ", Label Info: " + ScannedText());
    });
    if (rearm) {
        char* end = nullptr;
        const unsigned long q = std::strtoul(qty.c_str(), &end, 10);
        // The whole caption has to be a number: "120" registers 120, while "12a" or an empty
        // caption registers 0.
        RegisterManualScan(end && *end == '\0' && !qty.empty() ? unsigned(q) : 0u);
    }
}

void CBarcodeGUI::OnGoodMatch()
{
    OnGui([&] {
        const AnsiString line = Stamp() + "Tape " + Station() + " (Good Read @ " + TapedQty() +
                                ") : " + LabelFields(ScannedText(), links_.Honeywell);
        if constexpr (build::kPublishTapeLabel) PublishTapeLabel(station_, ScannedText());
        AddLine(line);
        Idle();
        // A good read normally withdraws the stop request, but not while the advanced lifespan
        // counter reports a reached limit: that stop has another cause, which a good label does
        // not remove.
        const bool keepStop = links_.AdvancedLifespanCounter && links_.AnyLifespanLimitReached &&
                              links_.AnyLifespanLimitReached();
        if (plc_ && !keepStop) plc_->StopRequest = false;
    });
    SaveScanSettings();
}

void CBarcodeGUI::OnLabelStringMismatch()
{
    LabelFault(" (Barcode Serial Mismatch @ ", "SERIAL MISMATCH : " + ScannedText(),
               "Barcode serial number mismatch with the previously scanned barcode.");
}

void CBarcodeGUI::OnLabelMismatch()
{
    LabelFault(" (Barcode Label Mismatch @ ", "MISMATCH : " + ScannedText(),
               "Barcode label(Product No, Quantity or Grouping) MISMATCH with Kavron info.");
}

void CBarcodeGUI::OnLabelDuplicate()
{
    LabelFault(" (Duplicate Label @ ", "DUPLICATE LABEL : " + ScannedText(),
               "Duplicate label. Pls change the barcode label.");
}

void CBarcodeGUI::OnInvalidLabel()
{
    LabelFault(" (Invalid Barcode @ ", "INVALID : " + ScannedText(),
               "Invalid barcode. Pls scan the correct barcode.");
}

// The production test comes first to spare the wait for the GUI thread; the tick itself is asked
// for on that thread.
void CBarcodeGUI::OnDebugText(const AnsiString& trace)
{
    if (!ProductionScan()) return;
    OnGui([&] {
        if (links_.DebugChecked && links_.DebugChecked())
            AddLine(Stamp() + "Debug String : " + Station() + " : " + trace);
    });
}

void CBarcodeGUI::OnPartNumberData(const AnsiString& text)
{
    OnGui([&] { AddLine(Stamp() + "Tape " + Station() + " : Scanner Part Number :" + text); });
}

void CBarcodeGUI::OnReadTimeOutData(const AnsiString& text)
{
    OnGui(
        [&] { AddLine(Stamp() + "Tape " + Station() + " : Scanner Read TimeOut Value :" + text); });
}

void CBarcodeGUI::OnScanningExpired()
{
    Fault(Stamp() + "Tape " + Station() + "(Scanning Expired @ " + TapedQty() + ")",
          "Scanning Expired!!", "Scanning expired. Barcode label not scanned yet!");
}

// Records a reel only for customer 1 with reel scan info activated and end-of-reel logging off.
// Text and time are taken before the GUI reaction, so waiting for that thread does not shift the
// recorded time. The serial number is cut at columns 39 to 41, as in the fixed-column layout.
void CBarcodeGUI::OnNewReelLabel()
{
    if (!links_.ReelScanInfoActivated || links_.CustomerID != 1) return;
    if (links_.LogEndReelTime) return;
    const AnsiString text = ScannedText();
    const TDateTime now = clock_->Now();
    OnGui([&] {
        if (links_.AppendReelScanRecord)
            links_.AppendReelScanRecord(station_, Sub(text, 39, 3), text, now);
    });
}

void CBarcodeGUI::PublishTapeLabel(int station, const AnsiString& label)
{
    // The range check also keeps the shift below within the six station bits.
    if (station < 1 || station > 6) return;
    if (links_.StoreTapeLabel) links_.StoreTapeLabel(station, label);
    if (links_.SecsGemActivated && links_.SecsGemActivated() && links_.SecsGemTapeLabel)
        links_.SecsGemTapeLabel(station, label);
    if (!links_.ForceNewTapeReelScan || !links_.ForceNewTapeReelScan()) return;
    if (CPLCUserSettings* db52 = links_.UserSettings ? links_.UserSettings() : nullptr) {
        constexpr int kNewReelScanGroup = 10;  // DB52.DBX160.0 to 160.5
        // Station 1 sets mask 0x01 and station 6 mask 0x20; station 3 sets 0x04, which is
        // DBX160.2. The bit is set in the settings object first and then sent by
        // WriteUserSettings.
        db52->SetHandshakeBit(kNewReelScanGroup, std::uint8_t(1u << (station - 1)), true);
        db52->WriteUserSettings();
    }
}

// Each station has its own abort call. Without a PLC link, or for a station outside 1 to 6,
// nothing happens.
void CBarcodeGUI::AbortTapeReel()
{
    if (plc_) {
        switch (station_) {
            case 1:
                plc_->AbortTape1Reel(links_.AbortMode);
                break;
            case 2:
                plc_->AbortTape2Reel(links_.AbortMode);
                break;
            case 3:
                plc_->AbortTape3Reel(links_.AbortMode);
                break;
            case 4:
                plc_->AbortTape4Reel(links_.AbortMode);
                break;
            case 5:
                plc_->AbortTape5Reel(links_.AbortMode);
                break;
            case 6:
                plc_->AbortTape6Reel(links_.AbortMode);
                break;
            default:
                break;
        }
    }
}

// The box holds up everything until the operator confirms it; only then is the line logged and the
// PLC told to abort. AbortReel then runs on the hook's own thread, between the two GUI steps, so
// the count shows 0 only after it has returned.
void CBarcodeGUI::AutoAbort(const AnsiString& box, const AnsiString& line)
{
    OnGui([&] {
        vcl::Application->MessageBox(box, "Scanner " + Station(), vcl::MB_OK | vcl::MB_ICONWARNING);
        AddLine(Stamp() + "Scanner " + Station() + line);
        AbortTapeReel();
    });
    AbortReel();
    OnGui([&] {
        if (tapedQty_) tapedQty_->setCaption("0");
        Idle();
    });
}

void CBarcodeGUI::OnMaximumErrorCount()
{
    if constexpr (build::kScanLimitAbortsInPlcOnly) {
        // Told in the station log and the error window, the reel aborted in the soft PLC only:
        // the processor keeps its reel, and no box of its own waits for the operator.
        const AnsiString line =
            links_.Messages ? Stamp() + "Tape " + links_.Messages->GetMsgScannerNo(Station()) +
                                  " : " + links_.Messages->GetMsgAutoAbortReelScanLabelError()
                            : Stamp() + "Tape " + Station() +
                                  " : Auto abort due to scanner invalid scan > 3 times !! ";
        OnGui([&] {
            ReportScanFault(line + " !!", line + " !!");
            PostStationError(line);
            AbortTapeReel();
            if (tapedQty_) tapedQty_->setCaption("0");
            // Takes back the red panel that ReportScanFault has just set in production; the stop
            // and alarm requests it made remain.
            Idle();
        });
        return;
    }
    AutoAbort(links_.AutoAbortMessage, " : Auto abort due to invalid scan > 3 times !! ");
}

// The limit comes from the caller and appears in the text, which serves as both box and log line:
// a limit of 5 reads "> 5 times !".
void CBarcodeGUI::OnMaxErrorCountAllowableUponTapeBplError(std::uint16_t limit)
{
    const AnsiString text =
        "Auto abort reel due to tape label scan error > " + std::to_string(limit) + " times !";
    AutoAbort(text, text);
}
