// The variant's own parts of the scanner window: the tape stations' label data, the tape-station
// log, the taped quantity answer, the lot copy of the window and its close.
#include "links/scan/Scanner.h"

#include "core/GlobalVariable.h"
#include "platform/net/LinkDatalog.h"
#include "platform/registry/Registry.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Dialogs.h"
#include "plc/PLCDataBlock.h"
#include "plc/PLCManager.h"

#include <string>

// The one window other units reach through the extern in the header; null until something outside
// this code sets it.
TfrmScanner* frmScanner = nullptr;

namespace {

// Data block asked of the PLC manager for the taped and reel counts. NoDB12Line names the same
// block in its text, so the two change together.
constexpr int kCounterDB = 12;
constexpr int kDefaultPurgeDays = 30;

AnsiString ValueName(int station) { return "Tape" + std::to_string(station) + "BPLData"; }

// Product number, lot ID and batch number: the text before the first comma, between the first
// and the second, and all after the second.
struct LabelParts {
    AnsiString ProductNo, LotID, BatchNo;
};

// Cuts at the first two commas alone: "P1,L2,B3,x" gives P1, L2 and "B3,x". A text with no comma
// is all product number, and an empty one gives three empty parts.
LabelParts SplitLabel(const AnsiString& text)
{
    LabelParts p;
    const std::size_t first = text.find(',');
    p.ProductNo = text.substr(0, first);
    if (first == AnsiString::npos) return p;
    const std::size_t second = text.find(',', first + 1);
    // In "P1,L2,B3" the commas stand at 2 and 5, so the lot ID is 5 - 2 - 1 = 2 characters from
    // position 3. Without a second comma it runs to the end of the text.
    p.LotID =
        text.substr(first + 1, second == AnsiString::npos ? AnsiString::npos : second - first - 1);
    if (second != AnsiString::npos) p.BatchNo = text.substr(second + 1);
    return p;
}

// Stations lie 8 words apart here and 2 words apart in the reel counts: station 1 has words 46 and
// 352, station 6 words 86 and 362.
int TapedWord(int station) { return 46 + 8 * (station - 1); }
int ReelWord(int station) { return 352 + 2 * (station - 1); }

}  // namespace

TfrmScanner::TfrmScanner(vcl::TComponent* owner) : TScannerWindow(owner)
{
    if (!DirectoryExists("ScannerLog")) CreateDir("ScannerLog");
    EnsureTapeStationLogFolder();
    // Set before the load, which opens whatever key this member names.
    registryKey_ = TapeStationKey;
    LoadTapeStationData();
}

// The stations are closed here, not left to the base class: their StoreTapeLabel hook writes
// labelData_, a member already destroyed when the base destructor runs.
TfrmScanner::~TfrmScanner() { CloseStations(); }

// Asked again before each log line, so a folder removed while the program runs is made anew. True
// when the folder is there afterwards.
bool TfrmScanner::EnsureTapeStationLogFolder()
{
    if (DirectoryExists(TapeStationLogFolder) || CreateDir(TapeStationLogFolder)) return true;
    vcl::Dialogs::MessageBox("Fail to create Tape Station Log Directory!!",
                             "Tape Station Log Directory", vcl::MB_OK);
    return false;
}

bool TfrmScanner::SetupTapeStationScanner(int station, const TapeStationSetup& setup)
{
    // The caller's setup is const, so a copy takes the label hook. It replaces any StoreTapeLabel
    // the caller had set, which is how an accepted label reaches labelData_ and the registry.
    TapeStationSetup own = setup;
    own.Links.StoreTapeLabel = [this](int n, const AnsiString& label) {
        SetTapeLabelData(n, label);
    };
    CBarcodeGUI* process = OpenStation(station, own);
    if (!process) return false;
    if (IsMicroscan(setup) || !setup.EnableTimerScanInterval) {
        // A refused rate does not fail the station: it leaves a line in the window, and the reader
        // mode and the finishing step still follow.
        if (!process->SetScanTiming(unsigned(setup.ScanRate), 15))
            LogRefusedScanRate(station, setup.ScanRate);
    }
    SetReaderMode(*process, setup);
    FinishStation(*process);
    return true;
}

void TfrmScanner::LogRefusedScanRate(int station, int rate)
{
    AddWindowLine("Tape " + std::to_string(station) + " : ScanRate " + std::to_string(rate) +
                  " refused, scan timing kept");
}

// Inserted at the top, so the window and the copy LogCopy saves read newest line first.
void TfrmScanner::AddWindowLine(const AnsiString& line) { txtREScanner->Lines()->Insert(0, line); }

// A value missing from the registry is created empty and its text in memory is left alone, so
// after one full run all six values exist. False means that the key did not open or that an access
// raised.
bool TfrmScanner::LoadTapeStationData()
{
    try {
        TRegistry reg(KEY_ALL_ACCESS);
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        if (!reg.OpenKey(registryKey_, true)) return false;
        for (int n = 1; n <= 6; ++n) {
            const AnsiString name = ValueName(n);
            if (reg.ValueExists(name))
                labelData_[std::size_t(n - 1)] = reg.ReadString(name);
            else
                reg.WriteString(name, "");
        }
        reg.CloseKey();
        return true;
    } catch (const std::exception&) {
        return false;  // the texts read so far stay
    }
}

// Writes the six values in station order; when one raises, those before it are already stored and
// the answer is false.
bool TfrmScanner::SaveTapeStationData()
{
    try {
        TRegistry reg(KEY_ALL_ACCESS);
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        if (!reg.OpenKey(registryKey_, true)) return false;
        for (int n = 1; n <= 6; ++n) reg.WriteString(ValueName(n), labelData_[std::size_t(n - 1)]);
        reg.CloseKey();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void TfrmScanner::SetTapeLabelData(int station, const AnsiString& text)
{
    if (station < 1 || station > 6) return;
    AnsiString& stored = labelData_[std::size_t(station - 1)];
    if (stored == text) return;
    // Memory takes the text before the registry is written, so the next log line has the new label
    // whatever the save answers.
    stored = text;
    SaveTapeStationData();
}

AnsiString TfrmScanner::TapeLabelData(int station) const
{
    return station >= 1 && station <= 6 ? labelData_[std::size_t(station - 1)] : AnsiString();
}

void TfrmScanner::ClearTapeLabelData()
{
    // Since a later change saves all six, the first new label after this also writes the other
    // five as empty.
    for (AnsiString& text : labelData_) text.clear();
}

AnsiString TfrmScanner::GetTapedInQtyWithReelQty(short station)
{
    if (!plcManager_) plcManager_ = CPLCManager::GetInstance();
    plcManager_->HoldMode = true;
    CPLCDataBlock* db = plcManager_->GetDataBlock(kCounterDB);
    if (!db) {
        AddWindowLine(NoDB12Line);
        return "";
    }
    if (station < 1 || station > 6) return "";
    try {
        return std::to_string(db->GetDataWord(TapedWord(station))) + "," +
               std::to_string(db->GetDataWord(ReelWord(station)));
    } catch (const std::exception&) {
        AddWindowLine(NoDB12Line);  // a block shorter than the station's words
        return "";
    }
}

AnsiString TfrmScanner::BuildTapeStationLogLine(unsigned station)
{
    // The manager is fetched at first use and kept, so building the window does not need a PLC.
    if (!plcManager_) plcManager_ = CPLCManager::GetInstance();
    db12_ = plcManager_->GetDataBlock(kCounterDB);
    // A reel closed without a readable DB12 still gets its line, with no taped quantity.
    AnsiString taped;
    // The block is read here, so the line does not lean on an earlier read by
    // GetTapedInQtyWithReelQty. A failed read or a missing word leaves the quantity empty.
    if (db12_ && db12_->Read()) {
        try {
            taped = std::to_string(db12_->GetDataWord(TapedWord(int(station))));
        } catch (const std::exception&) {
        }
    }
    if (station < 1 || station > 6) return "";
    const LabelParts label = SplitLabel(labelData_[station - 1]);
    const AnsiString required = Links.RequiredQuantity ? Links.RequiredQuantity(int(station)) : "";
    // In this format "nn" is the minutes and "mm" the month. After the time a line goes on like ":
    // Tape:2, ProductNo:P1, LotID:L2, BatchNo:B3, TapedQuantity:500, ReelSize:3000".
    return FormatDateTime("yyyy-mm-dd hh:nn:ss", clock_->Now()) +
           ": Tape:" + std::to_string(station) + ", ProductNo:" + label.ProductNo +
           ", LotID:" + label.LotID + ", BatchNo:" + label.BatchNo + ", TapedQuantity:" + taped +
           ", ReelSize:" + required;
}

AnsiString TfrmScanner::LotNumber() const
{
    const TGlobalVariable* g = Links.Settings ? Links.Settings() : nullptr;
    return g ? g->StartLotNo : AnsiString();
}

int TfrmScanner::PurgeDays() const
{
    return Links.AutoPurgeAfterDays ? Links.AutoPurgeAfterDays() : kDefaultPurgeDays;
}

// The whole file is read, one line added and the whole written back. Each failure ends in a window
// line naming the tape and never raises to the caller.
void TfrmScanner::WriteTapeStationLog(short station)
{
    EnsureTapeStationLogFolder();
    AnsiString path;
    try {
        path = TapeStationLogFolder + rtl::SafeFileName(LotNumber() + ".txt");
    } catch (const std::exception& e) {
        AddWindowLine("Tape Station Log: lot number names no file, tape " +
                      std::to_string(station) + " not logged (" + e.what() + ")");
        return;
    }
    // With no file yet the list stays empty and the save starts the lot's file.
    TStringList lines;
    try {
        if (FileExists(path)) lines.LoadFromFile(path);
    } catch (const std::exception&) {
        // Written back, the lines already there would be lost: the file stays as it is.
        AddWindowLine("Tape Station Log: " + path + " cannot be read, tape " +
                      std::to_string(station) + " not logged");
        return;
    }
    lines.Add(BuildTapeStationLogLine(unsigned(station)));
    try {
        lines.SaveToFile(path);
    } catch (const std::exception&) {
        AddWindowLine("Tape Station Log: " + path + " cannot be written, tape " +
                      std::to_string(station) + " not logged");
    }
}

// A purge of 0 days keeps everything (the purge's own rule), so the log and the copy of the lot
// that has just ended stay.
void TfrmScanner::PurgeTapeStationLog()
{
    net::PurgeFiles(TapeStationLogFolder, PurgeDays(), ".txt");
}

void TfrmScanner::PurgeScannerLog() { net::PurgeFiles("ScannerLog\\", PurgeDays(), ""); }

bool TfrmScanner::LogCopy()
{
    try {
        const AnsiString path = "ScannerLog/" + rtl::SafeFileName(LotNumber() + ".RTF");
        // The file is written whole, so a second copy for the same lot replaces the first.
        txtREScanner->Lines()->SaveToFile(path);
        return true;
    } catch (const std::exception& e) {
        AddWindowLine(AnsiString("Scanner log copy of lot \"") + LotNumber() +
                      "\" not written: " + e.what());
        return false;
    }
}

AnsiString TfrmScanner::BuildTapeScannerCommSettings(int station)
{
    const TGlobalVariable* g = Links.Settings ? Links.Settings() : nullptr;
    if (!g || station < 1 || station > 6) return "";
    const ComPortSetting* ports[6] = {&g->ComPortScannerNo1, &g->ComPortScannerNo2,
                                      &g->ComPortScannerNo3, &g->ComPortScannerNo4,
                                      &g->ComPortScannerNo5, &g->ComPortScannerNo6};
    const ComPortSetting& p = *ports[station - 1];
    // The text is stored for the station as well as returned. Without settings, or for a station
    // outside 1 to 6, the stored text stays and the answer is empty.
    AnsiString& text = TapeScannerCommSettings[std::size_t(station - 1)];
    text = BuildPortSettings(p.BaudRate, p.DataBits, p.Parity, p.StopBits);
    return text;
}

void TfrmScanner::FormClose(vcl::TObject*, vcl::TCloseAction& Action)
{
    Action = Links.MainWindowClosing && Links.MainWindowClosing() ? vcl::caFree : vcl::caMinimize;
}
