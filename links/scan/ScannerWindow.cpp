#include "links/scan/ScannerWindow.h"

#include "core/StringTable.h"
#include "links/scan/BarcodeLabelFixed.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Design.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/StdCtrls.h"

#include <algorithm>
#include <string>

TScannerWindow::TScannerWindow(vcl::TComponent* owner) : vcl::TForm(owner)
{
    vcl::Build(*this,
               vcl::FormRow("frmScanner").Caption("Scanner Diagnostic").FormStyle(vcl::fsMDIChild));
    setTag(5);
    pnlTop = new vcl::TPanel(this);
    pnlTop->setName("pnlTop");
    pnlTop->setParent(this);
    pnlTop->setAlign(vcl::alTop);
    pnlTop->setHeight(36);
    auto button = [this](vcl::TButton*& b, const char* name, const char* caption, int left,
                         bool visible, void (TScannerWindow::*click)(vcl::TObject*)) {
        b = new vcl::TButton(this);
        b->setName(name);
        b->setParent(pnlTop);
        b->setCaption(caption);
        b->SetBounds(left, 4, 90, 28);
        b->setVisible(visible);
        b->OnClick = [this, click](vcl::TObject* sender) { (this->*click)(sender); };
    };
    button(btnClose, "btnClose", "Close", 8, true, &TScannerWindow::btnCloseClick);
    button(btnClear, "btnClear", "Clear Data", 104, false, &TScannerWindow::btnClearClick);
    button(btnSave, "btnSave", "Save", 200, false, &TScannerWindow::btnSaveClick);
    txtREScanner = new vcl::TRichEdit(this);
    txtREScanner->setName("txtREScanner");
    txtREScanner->setParent(this);
    txtREScanner->setAlign(vcl::alClient);
    txtREScanner->setReadOnly(true);
    txtREScanner->setPlainText(true);
    DebugCheckBox = new vcl::TCheckBox(this);
    DebugCheckBox->setName("DebugCheckBox");
    DebugCheckBox->setParent(this);
    DebugCheckBox->setCaption("Debug Check");
    DebugCheckBox->setVisible(false);
    for (auto& s : stations_) {
        s.Microscan = std::make_unique<CScannerMicroscan>();
        s.SharedQM = std::make_unique<CSharedMicroscanQM>(*s.Microscan);
        s.HoneyWell = std::make_unique<CScannerHoneyWell>();
    }
}

TScannerWindow::~TScannerWindow()
{
    // Stored whatever else the run had open: the lines of every run are kept.
    StoreWindow();
    CloseStations();
}

void TScannerWindow::CloseStations()
{
    for (auto& s : stations_) {
        if (s.Process) s.Process->StopScan();
        // The readers first: a reader thread may still wait to hand a reaction of the processor
        // to this thread, and closing serves it while the processor still exists.
        if (s.Microscan) s.Microscan->GetCommPort().Close();
        if (s.HoneyWell) s.HoneyWell->GetCommPort().Close();
        s.Process.reset();
        s.SharedQM.reset();
        s.Microscan.reset();
        s.HoneyWell.reset();
    }
}

AnsiString TScannerWindow::BuildPortSettings(int baud, int dataBits, int parity, int stopBits)
{
    static const char* const parities[] = {"n", "o", "e", "m", "s"};
    const char* p = parity >= 0 && parity <= 4 ? parities[parity] : "n";
    const char* stop = stopBits == 1 ? "1.5" : stopBits == 2 ? "2" : "1";
    return std::to_string(unsigned(baud)) + "," + p + "," + std::to_string(dataBits + 4) + "," +
           stop;
}

int TScannerWindow::PortNumber(const AnsiString& port)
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

CBarcodeGUI* TScannerWindow::OpenStation(int station, const TapeStationSetup& setup)
{
    if (station < 1 || station > 6) return nullptr;
    StationReaders& s = stations_[std::size_t(station - 1)];
    const bool microscan = IsMicroscan(setup);
    const AnsiString settings =
        BuildPortSettings(setup.BaudRate, setup.DataBits, setup.Parity, setup.StopBits);
    const int port = PortNumber(setup.Port);
    velmarke::CCommRS232& comm =
        microscan ? s.Microscan->GetCommPort() : s.HoneyWell->GetCommPort();
    if (!comm.Open(port, settings, 0)) return nullptr;

    TapeStationLinks links = setup.Links;
    links.DebugChecked = [this] { return DebugCheckBox->Checked(); };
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
    if (microscan) s.Process->AddScanningSet(s.SharedQM.get(), new CBarcodeLabelQX2D);
    return s.Process.get();
}

void TScannerWindow::FinishStation(CBarcodeGUI& p)
{
    p.LoadScanSettings();
    p.StopScan();
    p.SetEnabled(false);
}

CBarcodeGUI* TScannerWindow::Processor(int station) const
{
    if (station < 1 || station > 6) return nullptr;
    return stations_[std::size_t(station - 1)].Process.get();
}

bool TScannerWindow::IsReaderPortOpen(int station, bool honeywell) const
{
    if (station < 1 || station > 6) return false;
    const StationReaders& s = stations_[std::size_t(station - 1)];
    return honeywell ? s.HoneyWell->IsOpen() : s.Microscan->IsOpen();
}

bool TScannerWindow::HasReelLabelProcess(int station) const
{
    return Processor(station) != nullptr;
}

bool TScannerWindow::TriggerManualScan(int station, unsigned tapedQty)
{
    CBarcodeGUI* p = Processor(station);
    return p && p->TriggerManualScan(tapedQty);
}

bool TScannerWindow::TriggerManualScanWithRequiredQty(int station, unsigned tapedQty,
                                                      int requiredQty)
{
    CBarcodeGUI* p = Processor(station);
    return p && p->TriggerManualScanWithRequiredQty(tapedQty, requiredQty);
}

bool TScannerWindow::GetMatchLabelGroup(int station, AnsiString& group) const
{
    CBarcodeGUI* p = Processor(station);
    if (!p) return false;
    auto* info = dynamic_cast<ILabelInfo*>(p->GetMatchLabel());
    if (!info) return false;
    group = info->GetGrouping();
    return true;
}

void TScannerWindow::StoreWindow()
{
    try {
        txtREScanner->Lines()->SaveToFile(RawStoreFile);
    } catch (const std::exception&) {
        // The old store stays whole (the save goes through a temporary file).
    }
}

void TScannerWindow::FormShow(vcl::TObject*)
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

void TScannerWindow::FormResize(vcl::TObject*)
{
    const int level = AccessLevel ? AccessLevel() : -1;
    if (level < 8 && WindowState() != vcl::wsMinimized) setWindowState(vcl::wsMinimized);
}

void TScannerWindow::btnCloseClick(vcl::TObject*) { Close(); }

void TScannerWindow::btnClearClick(vcl::TObject*) { txtREScanner->Lines()->Clear(); }

void TScannerWindow::btnSaveClick(vcl::TObject*)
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
