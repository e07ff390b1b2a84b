/*
 * Runs three detapers from one window, pairing a CDetape with a scanner link for each. A scanned
 * label goes from the link's event to ReceivedData, which checks it, stores it in the detaper's
 * table and log, writes it to DB38 and then sets the reel-loaded handshake bit. Later scans,
 * manual triggers, aborts and group colours depend on that bit. Restore needs Links filled
 * beforehand, because the lot number names the files it reads. Detapers are numbered from 1 but
 * the arrays start at 0, hence the d - 1 throughout.
 */
#include "links/scan/DetapeForm.h"

#include "core/LogLine.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Design.h"
#include "platform/vcl/Dialogs.h"
#include "plc/PCPLC.h"
#include "plc/PLCDataBlock.h"
#include "plc/PLCUserSettings.h"
#include "plc/StartUpOwed.h"

#include <chrono>
#include <filesystem>
#include <sstream>

TfrmDetape* frmDetape = nullptr;

namespace {

const char* const kDetapeFolder = "Detape";
const char* const kLogFile = "Detape\\DetapeLog.txt";

AnsiString N(int n) { return IntToStr(n); }

int Box(const AnsiString& text, const AnsiString& caption, int flags)
{
    return vcl::Dialogs::MessageBox(text, caption, flags);
}

bool EnsureFolder() { return DirectoryExists(kDetapeFolder) || ForceDirectories(kDetapeFolder); }

// Text that is not a number counts as 0.
int Decimal(const AnsiString& text) { return StrToIntDef(text, 0); }

// A missing file is not a failure: ok stays true and the text is empty. Only a read that throws
// sets ok to false.
std::string ReadLines(const AnsiString& file, bool& ok)
{
    try {
        ok = true;
        return FileExists(file) ? rtl::ReadWholeFile(file) : std::string();
    } catch (const Exception&) {
        ok = false;
        return {};
    }
}

}  // namespace

TfrmDetape::TfrmDetape(vcl::TComponent* owner) : vcl::TForm(owner)
{
    using namespace vcl;
    using T = TfrmDetape;
    // Places the three group boxes side by side at left 8, 344 and 680. Each is 330 wide, which
    // leaves a gap of 6.
    const auto left = [](TGroupBox& g, int n) { g.setLeft(8 + (n - 1) * 336); };
    Build(*this, FormRow("frmDetape").Caption("Detape Information").Bounds(0, 0, 1024, 740),
          {
              VCL_ROW(btnClose).Caption("Close").Bounds(8, 8, 90, 30).OnClick(&T::btnCloseClick),
              VCL_ROW(btnClear)
                  .Caption("Clear Log")
                  .Hint("Clear Diagnostic Log")
                  .Bounds(104, 8, 90, 30)
                  .OnClick(&T::btnClearClick),
              VCL_ROWS(grpDetape, "grpDetape#", 1, 3)
                  .Caption("Detape Scanner #")
                  .Bounds(8, 48, 330, 290)
                  .Init(left),
              VCL_ROWS(btnDetapeScanner, "btnDetapeScanner#", 1, 3)
                  .In("grpDetape#")
                  .Caption("#")
                  .Hint("Manuall activate Detape Scanner# to scan")
                  .Bounds(8, 20, 30, 30)
                  .OnClick(&T::btnDetapeScannerClick),
              VCL_ROWS(lblDetapeRunningID, "lblDetape#RunningID", 1, 3)
                  .In("grpDetape#")
                  .Hint("Detape# Running ID")
                  .Bounds(48, 24, 60, 20),
              VCL_ROWS(txtDetapeLotID, "txtDetape#LotID", 1, 3)
                  .In("grpDetape#")
                  .Hint("Detape# LotID")
                  .Bounds(8, 56, 310, 24),
              VCL_ROWS(txtDetapeDeviceNo, "txtDetape#DeviceNo", 1, 3)
                  .In("grpDetape#")
                  .Hint("Detape# DeviceNo")
                  .Bounds(8, 84, 310, 24),
              VCL_ROWS(lblDetapeProductNo, "lblDetape#ProductNo", 1, 3)
                  .In("grpDetape#")
                  .Hint("Detape# ProductNo")
                  .Bounds(8, 112, 310, 20),
              VCL_ROWS(lblDetapeGrouping, "lblDetape#Grouping", 1, 3)
                  .In("grpDetape#")
                  .Hint("Detape# Grouping")
                  .Bounds(8, 136, 310, 20),
              VCL_ROWS(txtDetapeTotalReelQty, "txtDetape#TotalReelQty", 1, 3)
                  .In("grpDetape#")
                  .Hint("Detape# Total Reel Qty")
                  .Bounds(8, 160, 150, 24),
              VCL_ROWS(txtDetapeTotalPartialReel, "txtDetape#TotalPartialReel", 1, 3)
                  .In("grpDetape#")
                  .Hint("Detape# Total Qty Of Partial Reel")
                  .Bounds(168, 160, 150, 24),
              VCL_ROWS(lblDetapeDetapedQty, "lblDetape#DetapedQty", 1, 3)
                  .In("grpDetape#")
                  .Hint("Detape# Detaped Qty")
                  .Bounds(8, 192, 150, 20),
              VCL_ROWS(btnAbortDetape, "btnAbortDetape#", 1, 3)
                  .In("grpDetape#")
                  .Caption("Abort Detape")
                  .Hint("Manually Abort Detape#")
                  .Bounds(8, 220, 110, 30)
                  .OnClick(&T::btnAbortDetapeClick),
              VCL_ROWS(btnDetapeScannerAimerOn, "btnDetapeScanner#AimerOn", 1, 3)
                  .In("grpDetape#")
                  .Caption("ON")
                  .Hint("Manually Turn On Detape Scanner # Aimer")
                  .Bounds(200, 220, 50, 30)
                  .OnClick(&T::btnDetapeScannerAimerOnClick),
              VCL_ROWS(btnDetapeScannerAimerOff, "btnDetapeScanner#AimerOff", 1, 3)
                  .In("grpDetape#")
                  .Caption("OFF")
                  .Hint("Manually Turn Off Detape Scanner # Aimer")
                  .Bounds(260, 220, 50, 30)
                  .OnClick(&T::btnDetapeScannerAimerOffClick),
              VCL_ROW(ctlDetapeScanner).Bounds(8, 344, 1000, 360),
              VCL_ROW(tsDiagnosticLog).In("ctlDetapeScanner").Caption("Diagnostic Log"),
              VCL_ROW(txtREDetapeScanner).In("tsDiagnosticLog").Align(alClient),
          });
    // Creates each detaper's state and link and connects their callbacks. The callbacks capture d
    // by value, because they run long after the loop variable has gone.
    for (int d = 1; d <= 3; ++d) {
        const size_t i = size_t(d - 1);
        objDetape[i] = std::make_unique<CDetape>(d);
        CDetape& state = *objDetape[i];
        state.LoadFromRegistry();
        state.LotNumber = [this] { return LotNumber(); };
        state.AddLogLine = [this](const AnsiString& tag, const AnsiString& text) {
            AddLogLine(tag, text);
        };
        DetapeScanner[i] = std::make_unique<TCommDetapeScanner>(this);
        TCommDetapeScanner& s = *DetapeScanner[i];
        // The ID is part of the registry key, so it must be set before loading; otherwise all
        // three links would read the settings of ID 0.
        s.DetapeScannerID = unsigned(d);
        s.LoadFromRegistry();
        s.OnReceivedData = [this, d](vcl::TObject*, AnsiString t) { ReceivedData(d, t); };
        s.OnReceivedNoReadData = [this, d](vcl::TObject*, AnsiString t) {
            ReceivedNoReadData(d, t);
        };
        s.OnInvalidMsg = [this, d](vcl::TObject*, AnsiString t) { InvalidMsg(d, t); };
        s.OnErrorOccured = [this, d](vcl::TObject*, long code) { ErrorOccured(d, code); };
        s.OnCommTimeout = [this, d](vcl::TObject*) { CommTimeout(d); };
    }
    // Detaper 1's splice limits are the machine's: a change goes to DB38 at once.
    objDetape[0]->WriteSpliceWord = [this](int word, int16_t value) {
        // The block is created further down in this constructor, so the callback checks that it
        // exists.
        if (!blockDB38) return;
        try {
            blockDB38->SetDataWord(word, uint16_t(value));
            blockDB38->Write();
        } catch (...) {
            // A failed write is only logged. The setter that called still saves the limit, and
            // SendStartUp sends the saved limits again.
            AddLogLine("DB38", "Unable to write the splice limit to DB38 !");
        }
    };
    blockDB38 = std::make_unique<CPLCDataBlock>(38, 152, 0);
    blockDB39 = std::make_unique<CPLCDataBlock>(39, 99, 0);
    for (short t = 1; t <= 2; ++t) LoadDetapeTapedRecord(t);
}

TfrmDetape::~TfrmDetape()
{
    // Restore gave plcstartup::Run a callback that captures this window, so it is withdrawn before
    // the window's members are destroyed.
    plcstartup::Forget(this);
    for (int d = 1; d <= 3; ++d) {
        TCommDetapeScanner& s = *DetapeScanner[size_t(d - 1)];
        // A port that is not open needs neither clearing nor closing. If clearing fails the
        // operator is told, and the port is closed all the same.
        if (!s.Connected()) continue;
        if (!s.ClearCommBuffer(true, true))
            Box("Detape Scanner" + N(d) + " serial port for cannot reset !",
                "Detape Scanner " + N(d), vcl::MB_OK);
        s.CloseConnection();
    }
}

AnsiString TfrmDetape::LotNumber() const { return Links.LotNumber ? Links.LotNumber() : " "; }

// Brings the window back to the state of the current lot: first the running-ID tables from the
// lot's logs, then the PLC blocks, then the group colours from the handshake bits. A folder that
// cannot be created is reported but does not stop the rest.
void TfrmDetape::Restore()
{
    if (!EnsureFolder()) Box("Fail to create Detape directory!!", "Detape", vcl::MB_OK);
    for (int d = 1; d <= 3; ++d) objDetape[size_t(d - 1)]->RestoreRunningIDTable(int16_t(d));
    plcstartup::Run(
        this, [this] { return SendStartUp(); }, nullptr, plcstartup::TOnNewImage::Again);
    for (int d = 1; d <= 3; ++d) ColourGroup(d);
}

// Reads both blocks and puts the splice limits into DB38. It returns true only if both reads and
// the write succeed.
bool TfrmDetape::SendStartUp()
{
    const bool db38 = blockDB38->Read();
    if (!db38) Box("Unable to read DB38!", "CDetape DB38 - Read", vcl::MB_OK);
    // DB39 is read even when DB38 has failed, so the operator hears of both failures in one go.
    const bool db39 = blockDB39->Read();
    if (!db39) Box("Unable to read DB39!", "CDetape DB39 - Read", vcl::MB_OK);
    // Without a fresh image of DB38 there is nothing to put the limits into, so nothing is
    // written. A failed DB39 read does not hold the limits back, but it still makes the result
    // false.
    if (!db38) return false;
    blockDB38->SetDataWord(300, uint16_t(objDetape[0]->MinConsecutiveEmptyPocketBetweenSplice));
    blockDB38->SetDataWord(302, uint16_t(objDetape[0]->MaxConsecutiveEmptyPocketBetweenSplice));
    return blockDB38->Write() && db39;
}

// The index follows the usual serial order none, odd, even, mark, space. Any value from 5 up gives
// "N".
AnsiString TfrmDetape::ParityLetter(unsigned parity)
{
    static const char* const letters[5] = {"N", "O", "E", "M", "S"};
    return parity < 5 ? letters[parity] : "N";
}

bool TfrmDetape::OpenDetapeScannerPort(int detaper)
{
    if (detaper < 1 || detaper > 3) return false;
    TCommDetapeScanner& s = *DetapeScanner[size_t(detaper - 1)];
    // The default settings give "19200,N,8,1". ComPort is zero-based, so its default of 10 opens
    // COM11.
    const AnsiString settings =
        s.BaudRate + "," + ParityLetter(s.Parity) + "," + s.DataBits + "," + s.StopBits;
    return s.OpenConnection(unsigned(s.ComPort + 1), settings, CommDeviceRS232::fcKeep);
}

void TfrmDetape::AddLogLine(const AnsiString& tag, const AnsiString& text)
{
    // The newest entry is at the top, so the trimming takes the oldest from the bottom. It comes
    // before the insert, so the view can hold kLogLines + 1 lines, the same number FormShow loads.
    vcl::TStrings& lines = *txtREDetapeScanner->Lines();
    while (lines.Count() > kLogLines) lines.Delete(lines.Count() - 1);
    lines.Insert(0, DateToStr(Now()) + " " + TimeToStr(Now()) + " @# " + core::OneLine(tag) +
                        " : " + core::OneLine(text));
    // Makes the next FormClose write the log to disk.
    LogChanged = true;
}

// Shows for each detaper the table row of its running ID. The detaped quantity is not part of that
// row and is left alone.
void TfrmDetape::RefreshDetapeDisplay()
{
    for (size_t i = 0; i < 3; ++i) {
        const CDetape& d = *objDetape[i];
        const RunningIDRecord& r = d.Current();
        lblDetapeRunningID[i]->setCaption(IntToStr(d.DetapeRunningID));
        txtDetapeLotID[i]->setText(r.LotID);
        txtDetapeDeviceNo[i]->setText(r.DeviceNo);
        lblDetapeProductNo[i]->setCaption(r.ProductNo);
        lblDetapeGrouping[i]->setCaption(r.Grouping);
        txtDetapeTotalReelQty[i]->setText(r.TotalReelQty);
        txtDetapeTotalPartialReel[i]->setText(r.TotalPartialReelQty);
    }
}

// Puts the current reel into the detaper's own stretch of DB38 and writes the block. The stretches
// start at 0, 100 and 200, so detaper 2 has its running ID at 102, the reel quantity at 104 and
// the partial reel quantity at 106.
bool TfrmDetape::WriteDetapeReelToPLC(int16_t detaper)
{
    if (detaper < 1 || detaper > 3) return true;
    const CDetape& d = *objDetape[size_t(detaper - 1)];
    const int base = 100 * (detaper - 1);
    try {
        // An image never read (the soft PLC away at creation) refuses its words: no write.
        blockDB38->SetDataWord(base + 2, d.DetapeRunningID);
        blockDB38->SetDataWord(base + 4, uint16_t(Decimal(d.Current().TotalReelQty)));
        blockDB38->SetDataWord(base + 6, uint16_t(Decimal(d.Current().TotalPartialReelQty)));
        return blockDB38->Write();
    } catch (...) {
        return false;
    }
}

bool TfrmDetape::ClearDetapeReelInPLC(int16_t detaper)
{
    if (detaper < 1 || detaper > 3) return false;
    const int base = 100 * (detaper - 1);
    try {
        // Fifty words at even addresses fill one stretch: 100 to 198 for detaper 2. Detaper 3 ends
        // at 298, just below the splice limits at 300 and 302, so a longer loop would wipe those.
        for (int w = 0; w < 50; ++w) blockDB38->SetDataWord(base + 2 * w, 0);
        return blockDB38->Write();
    } catch (...) {
        return false;
    }
}

// Without user settings no reel counts as loaded.
bool TfrmDetape::ReelLoaded(int detaper) const
{
    return Links.UserSettings &&
           Links.UserSettings->GetHandshakeBit(db52::DetaperReelLoaded(detaper));
}

// Changes the bit in the settings image and then writes the settings out. Without user settings it
// does nothing.
void TfrmDetape::SetReelLoaded(int detaper, bool on)
{
    if (!Links.UserSettings) return;
    Links.UserSettings->SetHandshakeBit(db52::DetaperReelLoaded(detaper), on);
    Links.UserSettings->WriteUserSettings();
}

// Green marks a loaded reel. The number is not checked here, so callers must pass 1 to 3.
void TfrmDetape::ColourGroup(int detaper)
{
    vcl::TGroupBox* g = grpDetape[size_t(detaper - 1)];
    g->setColor(ReelLoaded(detaper) ? vcl::clLime : vcl::clBtnFace);
    g->Repaint();
}

// ---- the reel scan ----

void TfrmDetape::ReceivedData(int d, const AnsiString& reply)
{
    const AnsiString scanner = "Detape Scanner " + N(d);
    CDetape& state = *objDetape[size_t(d - 1)];
    // Detaper 1's switch governs the feature for all three detapers, whichever scanner sent the
    // label.
    if (!objDetape[0]->DetapeActivated) {
        Box("Detape feature not activate, please activate detape feature before scan !!", scanner,
            vcl::MB_OK | vcl::MB_ICONWARNING);
        return;
    }
    // A missing link counts as an inactive tape station.
    const auto active = [this](int t) {
        return Links.TapeStationActivated && Links.TapeStationActivated(t);
    };
    if (!active(1) && !active(2)) {
        Box("No tape module activate to use this detape function !!\nPlease activate at least 1 "
            "tape module to continue !!",
            scanner, vcl::MB_OK | vcl::MB_ICONWARNING);
        return;
    }
    // The running ID and DB38 words belong to the loaded reel until it is finished, so a second
    // one must not replace them.
    if (ReelLoaded(d)) {
        Box("Previous reel not finish yet !!", scanner, vcl::MB_OK | vcl::MB_ICONWARNING);
        return;
    }
    const AnsiString label = CScanLineFramer::Trim(reply);
    if (!DetapeLabelAcceptable(label)) {
        Box("Incorrect barcode label format !!\nPlease check !!",
            "Detape" + N(d) + " - Invalid Info", vcl::MB_OK | vcl::MB_ICONERROR);
        return;
    }
    // Every check before the reel takes anything: a refused reel leaves the running ID, the
    // table and DB38 as they were.
    const AnsiString grouping = CDetape::SplitLabel(label)[3];
    // The reel must match every active tape station. With groups "G1" and "G2" on stations 1 and
    // 2, a "G1" reel is refused while both are active and accepted if only station 1 is.
    for (int t = 1; t <= 2; ++t) {
        if (!active(t)) continue;
        const AnsiString group = Links.TapeGroup ? Links.TapeGroup(t) : AnsiString();
        // An active station without a group cannot be compared, so the reel is refused until that
        // station has been scanned.
        if (group.empty()) {
            Box("Please scan Tape" + N(t) + " BPL first before continue !!",
                "Detape" + N(d) + "-Tape" + N(t) + " Label Scan", vcl::MB_OK | vcl::MB_ICONERROR);
            return;
        }
        if (grouping != group) {
            Box("Detape BinGrouping is not match with Tape" + N(t) +
                    " BPL BinGrouping !!\nPlease scan a valid Detape barcode !!",
                "Detape" + N(d) + "-Invalid Bin Grouping", vcl::MB_OK);
            return;
        }
    }
    // 200 is the last ID in the table. The reset to 0 is followed by the increment below, so 199
    // leads to 200 and 200 leads to 1. A scan never takes row 0.
    if (state.DetapeRunningID >= 200) {
        Box("Detape" + N(d) + " RunningID > 200 and counter will reset to 0 !!", scanner,
            vcl::MB_OK);
        state.DetapeRunningID = 0;
    }
    state.SetDetapeRunningID(uint16_t(state.DetapeRunningID + 1));
    const uint16_t id = state.DetapeRunningID;
    AddLogLine(scanner, label + ", RunningID:" + N(id));
    // The old reel's words are cleared before the new ones are set, so nothing of it remains in
    // words that WriteDetapeReelToPLC does not fill.
    ClearDetapeReelInPLC(int16_t(d));
    // The record must be in the table before WriteDetapeReelToPLC and RefreshDetapeDisplay run,
    // since both read it through Current().
    state.StoreRunningIDRecord(int16_t(d), id, label);
    state.AppendDetapeInputLog(int16_t(d), id, label);
    state.SaveToRegistry();
    // The result is kept until the display has been refreshed, so the operator sees the scanned
    // reel behind a failure message too.
    const bool written = WriteDetapeReelToPLC(int16_t(d));
    RefreshDetapeDisplay();
    if (!written) {
        // The soft PLC has not got the reel: it must not start detaping one it knows nothing of.
        AddLogLine(scanner, "Fail to write Detape" + N(d) + " reel to PLC DB38 !!");
        Box("Fail to write Detape" + N(d) +
                " reel information to PLC (DB38) !!\nPlease re-scan "
                "the reel !!",
            scanner, vcl::MB_OK | vcl::MB_ICONERROR);
        // The reel-loaded bit has not been set here, so the same reel can be scanned again. It
        // then takes the next ID: if the failed scan had 5, the repeat gets 6.
        return;
    }
    // Set last, once DB38 holds the reel, because this bit announces that a reel is there.
    SetReelLoaded(d, true);
    ColourGroup(d);
}

// A failed read changes nothing in the detaper's state; it is logged and the operator is asked to
// scan again.
void TfrmDetape::ReceivedNoReadData(int d, const AnsiString& reply)
{
    AddLogLine("Detape Scanner " + N(d), "Received (" + reply + ") message !!");
    Box("NoRead message !!\nPlease re-scan !!", "Detape Scanner " + N(d),
        vcl::MB_OK | vcl::MB_ICONWARNING);
}

void TfrmDetape::InvalidMsg(int d, const AnsiString& reply)
{
    AddLogLine("Detape Scanner " + N(d), "Invalid Message (" + reply + ")");
    Box(AnsiString(d == 2 ? "Iinvalid" : "Invalid") +
            " barcode label information !!\nPlease scan a correct barcode label !!",
        "Detape Scanner " + N(d), vcl::MB_OK | vcl::MB_ICONERROR);
}

void TfrmDetape::ErrorOccured(int d, long code)
{
    AddLogLine("Detape Scanner " + N(d), "Error Code: " + IntToStr(code));
}

void TfrmDetape::CommTimeout(int d) { AddLogLine("Detape Scanner " + N(d), "Comm Timeout !!"); }

// Lets the three buttons of a kind share one handler. A sender that is none of these buttons gives
// 0, on which the handlers do nothing.
int TfrmDetape::DetaperOf(vcl::TObject* sender) const
{
    for (size_t i = 0; i < 3; ++i)
        if (sender == btnDetapeScanner[i] || sender == btnAbortDetape[i] ||
            sender == btnDetapeScannerAimerOn[i] || sender == btnDetapeScannerAimerOff[i])
            return int(i + 1);
    return 0;
}

void TfrmDetape::btnDetapeScannerClick(vcl::TObject* Sender)
{
    const int d = DetaperOf(Sender);
    // With a reel loaded the scan would be refused by ReceivedData, so the reader is not triggered
    // at all.
    if (d && !ReelLoaded(d)) DetapeScanner[size_t(d - 1)]->TriggerToScan();
}

void TfrmDetape::btnDetapeScannerAimerOnClick(vcl::TObject* Sender)
{
    const int d = DetaperOf(Sender);
    if (!d) return;
    if (Box("Are you sure you want to turn on scanner aimer?", "DetapeScanner " + N(d) + " Aimer",
            vcl::MB_OKCANCEL) == vcl::IDOK)
        DetapeScanner[size_t(d - 1)]->TriggerAimerOn();
}

void TfrmDetape::btnDetapeScannerAimerOffClick(vcl::TObject* Sender)
{
    const int d = DetaperOf(Sender);
    if (!d) return;
    if (Box("Are you sure you want to turn off scanner aimer?", "DetapeScanner " + N(d) + " Aimer",
            vcl::MB_OKCANCEL) == vcl::IDOK)
        DetapeScanner[size_t(d - 1)]->TriggerAimerOff();
}

// Aborts a loaded reel after the operator confirms: it records the reel, sends the PLC the abort
// request and starts the report, in that order.
void TfrmDetape::btnAbortDetapeClick(vcl::TObject* Sender)
{
    const int d = DetaperOf(Sender);
    if (!d) return;
    const AnsiString caption = "Detape" + N(d) + " Abort";
    // Without a PLC link the machine's state is unknown, and the abort is refused as if it were
    // running.
    if (!Links.Plc || !Links.Plc->MachineStopped) {
        Box("Machine not in STOP mode !", caption, vcl::MB_OK);
        return;
    }
    if (!ReelLoaded(d)) {
        Box("Unable to abort due to no detape to abort !!", caption, vcl::MB_OK);
        return;
    }
    if (Box("Are you sure you want to abort Detape" + N(d) + " ?", caption, vcl::MB_OKCANCEL) !=
        vcl::IDOK)
        return;
    CDetape& state = *objDetape[size_t(d - 1)];
    const RunningIDRecord& r = state.Current();
    // The record is written before the abort request goes out, while the table row and the display
    // still describe this reel. The detaped quantity is the text shown in the window, not a
    // CDetape counter.
    state.WriteDetapeInputRecord(int16_t(d), r.LotID, r.Grouping,
                                 lblDetapeDetapedQty[size_t(d - 1)]->Caption(), r.TotalReelQty);
    // The request for each detaper is listed by name, so nothing depends on the enum values being
    // consecutive.
    constexpr TManualRequestId abort[3] = {TManualRequestId::RequestDetape1Abort,
                                           TManualRequestId::RequestDetape2Abort,
                                           TManualRequestId::RequestDetape3Abort};
    Links.Plc->SendManualRequest(abort[d - 1]);
    // A report that is not linked or does not start is only logged; the abort request has already
    // been sent.
    if (!Links.StartDetapeAbortReport || !Links.StartDetapeAbortReport(d))
        AddLogLine("Detape" + N(d),
                   "Cannot start executing Detape" + N(d) + " Reel Datalog transmit to QM !");
    // The colour is set directly, since this handler does not clear the reel-loaded bit that
    // ColourGroup would read.
    grpDetape[size_t(d - 1)]->setColor(vcl::clBtnFace);
    grpDetape[size_t(d - 1)]->Repaint();
}

// ---- the window ----

void TfrmDetape::SaveLog()
{
    if (!EnsureFolder()) return;
    try {
        TStringList lines;
        for (const AnsiString& l : txtREDetapeScanner->Lines()->ToVector()) lines.Add(l);
        rtl::WriteFileAtomic(rtl::NativePath(kLogFile), lines.Text());
    } catch (const Exception&) {
        // The log on screen stays; the next close tries again.
        return;
    }
    LogChanged = false;
}

void TfrmDetape::FormShow(vcl::TObject*)
{
    RefreshDetapeDisplay();
    LogChanged = false;
    EnsureFolder();
    // Creates an empty log on first use, so there is a file to read below.
    if (!FileExists(kLogFile)) core::AppendToFile(rtl::NativePath(kLogFile), "");
    bool ok = false;
    const std::string bytes = ReadLines(kLogFile, ok);
    TStringList lines;
    lines.setText(bytes);
    vcl::TStrings& view = *txtREDetapeScanner->Lines();
    view.Clear();
    // The bound is inclusive, so up to kLogLines + 1 lines are loaded, from the top of the file
    // where the newest are.
    for (int i = 0; i < lines.Count() && i <= kLogLines; ++i) view.Add(lines.Strings(i));
}

void TfrmDetape::FormClose(vcl::TObject*, vcl::TCloseAction& Action)
{
    if (LogChanged) SaveLog();
    LogChanged = false;
    // Closing only minimises the window. The scanner links and their callbacks live on, so labels
    // are still handled.
    Action = vcl::caMinimize;
}

void TfrmDetape::FormResize(vcl::TObject*)
{
    // While the detape feature is off the window is sent back to minimised whenever it is
    // restored. The state test avoids setting it again when it is already minimised.
    if (!objDetape[0]->DetapeActivated && WindowState() != vcl::wsMinimized)
        setWindowState(vcl::wsMinimized);
}

void TfrmDetape::btnCloseClick(vcl::TObject*)
{
    ctlDetapeScanner->setActivePage(tsDiagnosticLog);
    Close();
}

void TfrmDetape::btnClearClick(vcl::TObject*)
{
    // Without an access link the level is -1, so clearing is refused. Level 5 is the lowest that
    // may clear the log.
    const int level = Links.UserAccessLevel ? Links.UserAccessLevel() : -1;
    if (level < 5) {
        if (Links.SetStatusText) Links.SetStatusText("Master password is not valid ! ");
        return;
    }
    // An empty view returns before the save, so a second click cannot overwrite the saved log with
    // nothing.
    if (txtREDetapeScanner->Lines()->Count() == 0) return;
    SaveLog();
    txtREDetapeScanner->Lines()->Clear();
    LogChanged = false;
}
