#include "links/scan/Scanner.h"

#include "links/scan/BarcodeLabelFixed.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "core/StringTable.h"
#include "platform/rtl/Files.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/rtl/Strings.h"
#include "plc/PCPLC.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Design.h"
#include "platform/vcl/StdCtrls.h"

#include <algorithm>
#include <string>

TfrmScanner* frmScanner = nullptr;

TfrmScanner::TfrmScanner(vcl::TComponent* owner) : vcl::TForm(owner)
{
    vcl::Build(*this, vcl::FormRow("frmScanner").Caption("Scanner Diagnostic"));
    setTag(5);
    pnlTop = new vcl::TPanel(this);
    pnlTop->setParent(this);
    pnlTop->setAlign(vcl::alTop);
    pnlTop->setHeight(36);
    auto button = [this](vcl::TButton*& b, const char* caption, int left, bool visible,
                         void (TfrmScanner::*click)(vcl::TObject*)) {
        b = new vcl::TButton(this);
        b->setParent(pnlTop);
        b->setCaption(caption);
        b->SetBounds(left, 4, 90, 28);
        b->setVisible(visible);
        b->OnClick = [this, click](vcl::TObject* sender) { (this->*click)(sender); };
    };
    button(btnClose, "Close", 8, true, &TfrmScanner::btnCloseClick);
    button(btnClear, "Clear Data", 104, false, &TfrmScanner::btnClearClick);
    button(btnSave, "Save", 200, false, &TfrmScanner::btnSaveClick);
    txtREScanner = new vcl::TRichEdit(this);
    txtREScanner->setParent(this);
    txtREScanner->setAlign(vcl::alClient);
    txtREScanner->setReadOnly(true);
    txtREScanner->setPlainText(true);
    DebugCheckBox = new vcl::TCheckBox(this);
    DebugCheckBox->setParent(this);
    DebugCheckBox->setCaption("Debug Check");
    DebugCheckBox->setVisible(false);
    CommARC1 = new TCommARC(this);
    CommARC1->OnReceivedNewReelStatus = [this](vcl::TObject* sender, bool ok) {
        CommARC1ReceivedNewReelStatus(sender, ok);
    };
    CommARC1->OnCommTimeout = [this](vcl::TObject* sender) { CommARC1CommTimeout(sender); };
    for (auto& s : stations_) {
        s.Microscan = std::make_unique<CScannerMicroscan>();
        s.SharedQM = std::make_unique<CSharedMicroscanQM>(*s.Microscan);
        s.HoneyWell = std::make_unique<CScannerHoneyWell>();
    }
    CreateLogFolders();
}

TfrmScanner::~TfrmScanner()
{
    // Stored whether or not the reel changer was open: the lines of a run without one are kept
    // just the same.
    StoreWindow();
    for (auto& s : stations_) {
        if (s.Process) s.Process->StopScan();
        // The readers first: a reader thread may still wait to hand a reaction of the processor
        // to this thread, and closing serves it while the processor still exists.
        s.Microscan->GetCommPort().Close();
        s.HoneyWell->GetCommPort().Close();
        s.Process.reset();
        s.SharedQM.reset();
        s.Microscan.reset();
        s.HoneyWell.reset();
    }
}

AnsiString TfrmScanner::BuildPortSettings(int baud, int dataBits, int parity, int stopBits)
{
    static const char* const parities[] = {"n", "o", "e", "m", "s"};
    const char* p = parity >= 0 && parity <= 4 ? parities[parity] : "n";
    const char* stop = stopBits == 1 ? "1.5" : stopBits == 2 ? "2" : "1";
    return std::to_string(unsigned(baud)) + "," + p + "," + std::to_string(dataBits + 4) + "," +
           stop;
}

int TfrmScanner::PortNumber(const AnsiString& port)
{
    const AnsiString digits = port.size() > 3 ? port.substr(3) : AnsiString();
    std::size_t used = 0;
    int n = 0;
    try {
        n = std::stoi(digits, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (digits.empty() || used != digits.size())
        throw EConvertError("'" + digits + "' is not a valid integer value");
    return n;
}

bool TfrmScanner::SetupTapeStationScanner(int station, const TapeStationSetup& setup)
{
    if (station < 1 || station > 6) return false;
    StationReaders& s = stations_[std::size_t(station - 1)];
    const bool microscan = setup.TapeScannerType == 0 || setup.TapeScannerType == 1;
    const AnsiString settings =
        BuildPortSettings(setup.BaudRate, setup.DataBits, setup.Parity, setup.StopBits);
    const int port = PortNumber(setup.Port);
    velmarke::CCommRS232& comm =
        microscan ? s.Microscan->GetCommPort() : s.HoneyWell->GetCommPort();
    if (!comm.Open(port, settings, 0)) return false;

    TapeStationLinks links = setup.Links;
    links.AddLogLine = [this](const AnsiString& line) { AddLogLine(line); };
    links.DebugChecked = [this] { return DebugCheckBox->Checked(); };
    if (!links.AppendReelScanRecord)
        links.AppendReelScanRecord = [this](int n, const AnsiString& serial,
                                            const AnsiString& label, TDateTime when) {
            AppendReelScanRecord(n, serial, label, when);
        };
    links.ShowScannerWindow = [this] {
        if (WindowState() == vcl::wsMinimized) setWindowState(vcl::wsMaximized);
    };
    links.Honeywell = !microscan;
    IBarcodeScanner* reader = microscan ? static_cast<IBarcodeScanner*>(s.Microscan.get())
                                        : static_cast<IBarcodeScanner*>(s.HoneyWell.get());
    IBarcodeLabel* layout = microscan ? static_cast<IBarcodeLabel*>(new CBarcodeLabelQX)
                                      : static_cast<IBarcodeLabel*>(new CBarcodeLabelDO);
    s.Process = std::make_unique<CBarcodeGUI>(reader, layout, setup.Plc, station, setup.Panel,
                                              setup.Button, txtREScanner, setup.TapedQty, links);
    CBarcodeGUI& p = *s.Process;
    if (microscan) p.AddScanningSet(s.SharedQM.get(), new CBarcodeLabelQX2D);
    const bool timed =
        setup.ActivateARC ? p.SetScanTiming(0, 0) : p.SetScanTiming(unsigned(setup.ScanRate), 15);
    if (!timed) LogRefusedScanRate(station, setup.ScanRate);
    p.ScannerMode = std::uint8_t(microscan ? setup.TapeScannerType : 2);
    if (!microscan) {
        p.SetReadTimeout(setup.ReadTimeout);
        p.SetMaxErrorCountAllowableUponTapeBplError(setup.MaxLabelErrors);
    }
    p.LoadScanSettings();
    p.StopScan();
    p.SetEnabled(false);
    return true;
}

void TfrmScanner::TriggerTapeStationScan(unsigned station, int)
{
    if (CBarcodeGUI* p = Processor(int(station))) p->TriggerScan();
}

void TfrmScanner::UpdateScanByIndex(int station, unsigned tapedQty)
{
    if (CBarcodeGUI* p = Processor(station)) p->UpdateScanByIndex(tapedQty);
}

bool TfrmScanner::OpenReelChangerPort(const AnsiString& port, int baud, int dataBits, int parity,
                                      int stopBits)
{
    return CommARC1->OpenConnection(unsigned(PortNumber(port)),
                                    BuildPortSettings(baud, dataBits, parity, stopBits),
                                    CommDeviceRS232::fcKeep);
}

void TfrmScanner::ReelChangerEvent(const AnsiString& text, int icon)
{
    const AnsiString line =
        FormatDateTime("dd/mm/yyyy h:nn:ss AM/PM", clock_->Now()) + " @# : " + text;
    txtREScanner->Lines()->Insert(0, line);
    AddLogLine(line);
    vcl::Application->MessageBox(text, "Start Lot - ARC New Reel", vcl::MB_OK | icon);
    ClearArcInfoAvailableBit();
}

void TfrmScanner::WriteArcInfoAvailableBit(bool on)
{
    if (!ArcInfoAvailableOutput || !Plc) return;
    const auto [byteText, bit] = ArcInfoAvailableOutput();
    const int address = StrToInt(byteText);
    constexpr int kOutputs = 2;
    if (!Plc->ReadIOByte(kOutputs, address)) return;
    std::uint8_t value = Plc->LastIOByte;
    if (bit >= 0 && bit <= 7) {
        const auto mask = std::uint8_t(1u << bit);
        value = on ? std::uint8_t(value | mask) : std::uint8_t(value & ~mask);
    }
    Plc->WriteIOByte(kOutputs, address, value);
}

void TfrmScanner::CommARC1ReceivedNewReelStatus(vcl::TObject*, bool success)
{
    if (success)
        ReelChangerEvent("ARC New Reel Command Acknowledged, ARC received Barcode Data!", 0);
    else
        ReelChangerEvent("ARC New Reel Command Not Acknowledged, ARC not receive Barcode Data!",
                         vcl::MB_ICONERROR);
}

void TfrmScanner::CommARC1CommTimeout(vcl::TObject*)
{
    ReelChangerEvent("ARC New Reel Command Timeout!", vcl::MB_ICONERROR);
}

CBarcodeGUI* TfrmScanner::Processor(int station) const
{
    if (station < 1 || station > 6) return nullptr;
    return stations_[std::size_t(station - 1)].Process.get();
}

AnsiString TfrmScanner::ScannerLogFile() const
{
    const auto lot = CurrentLot ? CurrentLot() : std::pair<AnsiString, AnsiString>{" ", " "};
    return "ScannerLog/" + rtl::SafeFileName(lot.first) + "_" + rtl::SafeFileName(lot.second) +
           ".RTF";
}

void TfrmScanner::AddLogLine(const AnsiString& line)
{
    if (!DirectoryExists("ScannerLog") && !CreateDir("ScannerLog"))
        vcl::Application->MessageBox("Fail to create ScannerLog directory!!", "ScannerLog Manager",
                                     vcl::MB_OK);
    AnsiString path;
    try {
        path = ScannerLogFile();
    } catch (const std::exception&) {
        return;  // a lot number that is no safe file name gets no log file
    }
    TStringList lines;
    try {
        if (FileExists(path)) lines.LoadFromFile(path);
    } catch (const std::exception&) {
        return;  // an unreadable log is left as it is
    }
    lines.Insert(0, line);
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            lines.SaveToFile(path);
            return;
        } catch (const std::exception&) {
        }
    }
}

bool TfrmScanner::IsReaderPortOpen(int station, bool honeywell) const
{
    if (station < 1 || station > 6) return false;
    const StationReaders& s = stations_[std::size_t(station - 1)];
    return honeywell ? s.HoneyWell->IsOpen() : s.Microscan->IsOpen();
}

bool TfrmScanner::HasReelLabelProcess(int station) const { return Processor(station) != nullptr; }

bool TfrmScanner::TriggerManualScan(int station, unsigned tapedQty)
{
    CBarcodeGUI* p = Processor(station);
    return p && p->TriggerManualScan(tapedQty);
}

bool TfrmScanner::TriggerManualScanWithRequiredQty(int station, unsigned tapedQty, int requiredQty)
{
    CBarcodeGUI* p = Processor(station);
    return p && p->TriggerManualScanWithRequiredQty(tapedQty, requiredQty);
}

bool TfrmScanner::GetMatchLabelGroup(int station, AnsiString& group) const
{
    CBarcodeGUI* p = Processor(station);
    if (!p) return false;
    auto* info = dynamic_cast<ILabelInfo*>(p->GetMatchLabel());
    if (!info) return false;
    group = info->GetGrouping();
    return true;
}

void TfrmScanner::StoreWindow()
{
    try {
        txtREScanner->Lines()->SaveToFile(RawStoreFile);
    } catch (const std::exception&) {
        // The old store stays whole (the save goes through a temporary file).
    }
}

void TfrmScanner::FormShow(vcl::TObject*)
{
    if (!FileExists(RawStoreFile)) {
        TStringList().SaveToFile(RawStoreFile);
        return;
    }
    try {
        txtREScanner->Lines()->LoadFromFile(RawStoreFile);
    } catch (const std::exception&) {
        StoreWindow();
    }
}

void TfrmScanner::FormClose(vcl::TObject*, vcl::TCloseAction& Action) { Action = vcl::caMinimize; }

void TfrmScanner::FormResize(vcl::TObject*)
{
    const int level = AccessLevel ? AccessLevel() : -1;
    if (level < 8 && WindowState() != vcl::wsMinimized) setWindowState(vcl::wsMinimized);
}

void TfrmScanner::btnCloseClick(vcl::TObject*) { Close(); }

void TfrmScanner::btnClearClick(vcl::TObject*) { txtREScanner->Lines()->Clear(); }

void TfrmScanner::btnSaveClick(vcl::TObject*)
{
    AnsiString date = DateToStr(clock_->Now());
    date.erase(std::remove(date.begin(), date.end(), '/'), date.end());
    AnsiString name = "Scanner" + date + ".RTF";
    static const CStringTable messages;
    if (!vcl::Dialogs::InputQuery(messages.GetMsgSaveFile(), messages.GetMsgFilename(), name))
        return;
    try {
        txtREScanner->Lines()->SaveToFile(name);
    } catch (const std::exception& e) {
        vcl::Dialogs::MessageBox(e.what(), "Scanner Diagnostic", vcl::MB_OK | vcl::MB_ICONERROR);
        return;
    }
    vcl::Dialogs::MessageBox("Saved into file " + name, "Scanner Diagnostic", vcl::MB_OK);
}

void TfrmScanner::StartLotLog(const AnsiString& line)
{
    txtREScanner->Lines()->Clear();
    StoreWindow();
    txtREScanner->Lines()->Insert(0, line);
    AddLogLine(line);
}

void TfrmScanner::LogRefusedScanRate(int station, int rate)
{
    AddLogLine("Tape " + std::to_string(station) + " : ScanRate " + std::to_string(rate) +
               " refused, scan timing kept");
}
