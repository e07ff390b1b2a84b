// The lot start's retries of reports that failed to upload at an earlier lot, and the per-lot
// files it opens once a new lot is registered: reel-scan information and the data loggers.
#include "ui/lot/StartLotUploads.h"

#include "core/GlobalVariable.h"
#include "links/scan/Scanner.h"
#include "links/vision/BinDataLogger.h"
#include "links/vision/TestBinSummaryLog.h"
#include "links/vision/VisionBinSummaryLog.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Dialogs.h"
#include "reports/MachineData.h"
#include "ui/lot/StartLot.h"
#include "station/Station.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Both paths must end in a backslash: file names are appended directly, and HistoryFileOf cuts off
// exactly one character.
constexpr const char* kReelScanInfoFailFolder = "ReelScanInfo\\FailUpload\\";
constexpr const char* kScannerLogFailFolder = "ScannerLog\\FailUpload\\";

AnsiString WithBackslash(const AnsiString& path)
{
    // An empty path stays empty; a backslash added to it would point at the root of the current
    // drive.
    if (path.empty() || path.back() == '\\' || path.back() == '/') return path;
    return path + "\\";
}

// The parent of a fail folder keeps the upload history of its reports.
AnsiString HistoryFileOf(const AnsiString& failFolder)
{
    AnsiString parent = failFolder.substr(0, failFolder.size() - 1);
    const auto cut = parent.find_last_of('\\');
    parent = cut == AnsiString::npos ? AnsiString() : parent.substr(0, cut + 1);
    return parent + "UploadHistory.txt";
}

void AddHistory(const AnsiString& failFolder, const AnsiString& text)
{
    // Taken once, so the date and the time of a line cannot fall on different sides of midnight.
    const TDateTime now = Now();
    // Binary mode keeps the written line end as it is; text mode on Windows would add a second
    // carriage return. If the file cannot be opened the line is dropped without an error.
    std::ofstream out(rtl::NativePath(HistoryFileOf(failFolder)), std::ios::app | std::ios::binary);
    out << DateToStr(now) << ' ' << TimeToStr(now) << "@# : " << text << "\r\n";
}

void Warn(const AnsiString& text, const AnsiString& caption)
{
    vcl::Dialogs::MessageBox(text, caption, vcl::MB_OK | vcl::MB_ICONWARNING);
}

}  // namespace

namespace startlot {

// Returns bare file names, not paths. A folder that is missing or cannot be read gives an empty
// list, and an error on the way ends the walk with the names found so far.
std::vector<AnsiString> WaitingReports(const AnsiString& folder)
{
    std::vector<AnsiString> names;
    std::error_code ec;
    for (fs::directory_iterator it(rtl::NativePath(folder), ec), end; !ec && it != end;
         it.increment(ec)) {
        // Has its own error code, so one entry whose type cannot be read is skipped without ending
        // the loop.
        std::error_code typeError;
        const std::string name = it->path().filename().string();
        if (it->is_regular_file(typeError) && SameText(ExtractFileExt(name), ".txt"))
            names.push_back(name);
    }
    // The directory iterator promises no order; sorting makes the uploads run in the same order
    // each time.
    std::sort(names.begin(), names.end());
    return names;
}

// Sends the waiting reports one by one and stops at the first failure. With a, b and c waiting and
// b failing, a is sent, c is not tried and the result is false. An empty folder gives true, a
// missing one false.
bool ReuploadWaitingReports(const AnsiString& folder, const AnsiString& serverPath)
{
    if (!DirectoryExists(folder)) return false;
    const AnsiString server = WithBackslash(serverPath);
    // The names are collected before the first upload, so files deleted on the way do not disturb
    // the directory walk.
    for (const AnsiString& name : WaitingReports(folder)) {
        // CopyFile lands the copy under a temporary name and renames it: the server never
        // holds half a report, and the local one goes only once the copy is whole, nor is it
        // sent again when a stop came between the copy and its delete.
        const bool copied = CMachineData::UploadOnce(
            folder + name, server + name,
            [&] { return CopyFile(folder + name, server + name, false); },
            [&](bool ok) {
                // The history line goes into the parent of the fail folder, so WaitingReports does
                // not pick the history up as a report.
                AddHistory(folder, AnsiString(ok ? "Success" : "Fail") + " to upload (" + name +
                                       ") to " + server);
            });
        if (!copied) return false;
    }
    return true;
}

}  // namespace startlot

// Fills only the entries still empty, so the order sets the precedence: an entry set earlier, then
// the scanner window's own methods, then the fallbacks that work on the fail folders.
void TfrmStartLot::BindReports()
{
    TStartLotReports& r = Reports;
    if (!r.CheckNetworkAlive)
        r.CheckNetworkAlive = [] {
            // Without a main window the answer is -1, which RetryUpload treats like a lost network
            // because only 0 lets it go on.
            return StationMain() ? int(StationMain()->CheckNetworkAlive()) : -1;
        };
    // The returned lambda keeps the folder pointer after this method ends, so it may only be given
    // text that lives as long as the program, such as the constants above. The folder is read
    // again at each call.
    const auto pending = [](const char* folder) {
        return [folder] { return !startlot::WaitingReports(folder).empty(); };
    };
    // The scanner window owns its reel-scan information and logs, their fail folders and upload
    // histories; without it the lot start retries the fail folders itself.
    if (frmScanner) {
        if (!r.HasPendingReelScanInfoUploads)
            r.HasPendingReelScanInfoUploads = [] {
                return frmScanner->HasPendingReelScanInfoUploads();
            };
        if (!r.ReuploadReelScanInfoFiles)
            r.ReuploadReelScanInfoFiles = [] { return frmScanner->RetryReelScanInfoUploads(); };
        if (!r.HasPendingScannerLogUploads)
            r.HasPendingScannerLogUploads = [] {
                return frmScanner->HasPendingScannerLogUploads();
            };
        if (!r.ReuploadScannerLogs)
            r.ReuploadScannerLogs = [] { return frmScanner->RetryScannerLogUploads(); };
        if (!r.CreateReelScanInfoFile)
            r.CreateReelScanInfoFile = [](int station, const AnsiString& lot, TDateTime start,
                                          const AnsiString& device, const AnsiString& partNumber) {
                // The window takes the part number before the device and the start time last, so
                // the order changes here. Both texts have the same type, so the compiler would not
                // notice a swap.
                frmScanner->CreateReelScanInfoFile(station, lot, partNumber, device, start);
            };
    }
    if (!r.HasPendingReelScanInfoUploads)
        r.HasPendingReelScanInfoUploads = pending(kReelScanInfoFailFolder);
    if (!r.ReuploadReelScanInfoFiles)
        r.ReuploadReelScanInfoFiles = [this] {
            // Settings is not tested here; UploadPendingReelScanInfo returns before the retry when
            // it is null.
            return startlot::ReuploadWaitingReports(kReelScanInfoFailFolder,
                                                    Settings->ReelScanInfoServerPath);
        };
    if (!r.HasPendingScannerLogUploads)
        r.HasPendingScannerLogUploads = pending(kScannerLogFailFolder);
    if (!r.ReuploadScannerLogs)
        r.ReuploadScannerLogs = [this] {
            return startlot::ReuploadWaitingReports(kScannerLogFailFolder,
                                                    Settings->TapeScannerLogServerPath);
        };
    if (!r.ShiftMtbaUploadPath)
        r.ShiftMtbaUploadPath = [] {
            // Without machine data the path is empty, and an empty path switches the retry off in
            // UploadPendingShiftMtbaReports.
            const CMachineData* data = CMachineData::Existing();
            return data ? data->ShiftMtbaReportServerPath : AnsiString();
        };
    // The machine data owns its shift reports' fail folder and their upload history.
    if (!r.HasPendingShiftMtbaUploads)
        r.HasPendingShiftMtbaUploads = [] {
            CMachineData* data = CMachineData::Existing();
            return data && data->HasShiftMtbaFilesToUpload();
        };
    if (!r.ReuploadShiftMtbaReports)
        r.ReuploadShiftMtbaReports = [] {
            CMachineData* data = CMachineData::Existing();
            return data && data->UploadFailedShiftMtbaReports();
        };
    if (!r.HoneywellPortOpen)
        r.HoneywellPortOpen = [](int station) {
            return frmScanner && frmScanner->IsReaderPortOpen(station, true);
        };
    if (!r.TestBinLogger)
        r.TestBinLogger = [](int n) -> CTestBinDataLogger* {
            return frmTestBinSummaryLog ? frmTestBinSummaryLog->Logger(n) : nullptr;
        };
    if (!r.VisionBinLogger)
        r.VisionBinLogger = []() -> CVisionBinDataLogger* {
            return frmVisionBinSummaryLog ? frmVisionBinSummaryLog->Logger() : nullptr;
        };
}

// Does one retry and reports trouble only by a warning, so the lot start goes on in any case.
void TfrmStartLot::RetryUpload(bool runs, const std::function<bool()>& hasPending,
                               const std::function<bool()>& reupload, const AnsiString& caption,
                               const AnsiString& failure)
{
    // The waiting files are checked before the network, so an operator with nothing to upload gets
    // no network warning.
    if (!runs || !hasPending || !hasPending() || !reupload) return;
    if (Reports.CheckNetworkAlive() != 0) {
        Warn(
            "No Network Connection Detected ! Please make sure network connection is available "
            "before upload this report !",
            caption);
        return;
    }
    // After a failure the reports not yet sent can be tried again at the next lot start.
    if (!reupload()) Warn(failure, caption);
}

void TfrmStartLot::UploadPendingReelScanInfo()
{
    BindReports();
    // Needed before the arguments below, which read Settings, and for the fallback upload, which
    // reads the server path from it.
    if (!Settings) return;
    RetryUpload(Settings->ReelScanInfoActivated && !Settings->ReelScanInfoServerPath.empty(),
                Reports.HasPendingReelScanInfoUploads, Reports.ReuploadReelScanInfoFiles,
                "Reel Scan Info Report",
                "Fail to upload Reel Scan Info report to appointed server directory ! Please "
                "check network connection !");
}

void TfrmStartLot::UploadPendingTapeScannerLogs()
{
    BindReports();
    if (!Settings) return;
    RetryUpload(
        Settings->ActivateTapeScannerLogUpload && !Settings->TapeScannerLogServerPath.empty(),
        Reports.HasPendingScannerLogUploads, Reports.ReuploadScannerLogs, "Tape Scanner Log Report",
        "Fail to upload Tape Scanner Log report to appointed server directory ! Please "
        "check network connection !");
}

void TfrmStartLot::UploadPendingShiftMtbaReports()
{
    BindReports();
    // Needs no Settings: the server path comes from the machine data, and an empty one means that
    // no upload is wanted.
    RetryUpload(!Reports.ShiftMtbaUploadPath().empty(), Reports.HasPendingShiftMtbaUploads,
                Reports.ReuploadShiftMtbaReports, "Shift MTBA Report",
                "Fail to upload Shift MTBA report to appointed server directory ! Please check "
                "network connection !");
}

void TfrmStartLot::StartReelScanInfoFiles()
{
    BindReports();
    RefreshMachineInfo();
    if (!Settings || !Settings->ReelScanInfoActivated || MachineInfo.customerID != 1) return;
    // Only the scanner window supplies a default for this entry, so without that window no files
    // are made.
    if (!Reports.CreateReelScanInfoFile) return;
    const TGlobalVariable& g = *Settings;
    // The activation flags are put in an array so that station n is entry n - 1.
    const bool on[] = {g.ActivatedTS1, g.ActivatedTS2, g.ActivatedTS3,
                       g.ActivatedTS4, g.ActivatedTS5, g.ActivatedTS6};
    // One start time names every station's file of this lot.
    const TDateTime start = Now();
    // A station gets a file only when it is activated and its reader port is open.
    for (int n = 1; n <= 6; ++n)
        if (on[n - 1] && Reports.HoneywellPortOpen(n))
            Reports.CreateReelScanInfoFile(n, g.StartLotNo, start, g.BasePart, g.ProgramName);
}

void TfrmStartLot::StartTestBinDataLoggers()
{
    BindReports();
    RefreshMachineInfo();
    if (!Settings || MachineInfo.customerID != 1) return;
    // Logger 1 carries the switch for all stations: when it is missing or off, none of the loggers
    // is started.
    const CTestBinDataLogger* first = Reports.TestBinLogger(1);
    if (!first || !first->Activated()) return;
    const TGlobalVariable& g = *Settings;
    // All stations get the same start time, so their logs can be matched to one lot.
    const TDateTime start = Now();
    for (int n = 1; n <= 6; ++n)
        if (MachineInfo.testStation[size_t(n - 1)])
            if (CTestBinDataLogger* logger = Reports.TestBinLogger(n))
                logger->StartLot(g.MachineID, g.StartLotNo, start, g.BasePart, g.ProgramName);
}

void TfrmStartLot::StartVisionBinDataLogger()
{
    BindReports();
    RefreshMachineInfo();
    // Only the first vision station is looked at, as there is a single logger for the vision bins.
    if (!Settings || MachineInfo.customerID != 1 || !MachineInfo.visionStation[0]) return;
    CVisionBinDataLogger* logger = Reports.VisionBinLogger();
    if (!logger || !logger->Activated()) return;
    const TGlobalVariable& g = *Settings;
    logger->StartLot(g.MachineID, g.StartLotNo, g.BasePart, g.ProgramName);
}
