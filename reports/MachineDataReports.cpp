// The machine data's report files (lot, daily, daily production and shift reports from their
// templates), their purge, and the copies to the MTBA report server folders with the upload
// history.
#include "core/DateUtils.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/DurableWrite.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Strings.h"
#include "reports/MachineData.h"
#include "reports/MachineErrorLog.h"
#include "reports/ReportParser.h"

#include <cmath>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// The ordinary "*.txt" files of a folder (the extension in any case, as Windows matches it), in
// name order so every run takes them alike.
std::vector<AnsiString> TextFiles(const AnsiString& folder)
{
    std::vector<AnsiString> names;
    if (folder.empty()) return names;
    std::error_code ec;
    for (fs::directory_iterator it(rtl::FindFileNoCase(folder), ec), end; !ec && it != end;
         it.increment(ec)) {
        std::error_code typeError;
        if (!it->is_regular_file(typeError)) continue;
        const std::string name = it->path().filename().string();
        if (SameText(ExtractFileExt(name), ".txt")) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

AnsiString In(const AnsiString& folder, const AnsiString& name) { return folder + "\\" + name; }

}  // namespace

// --- Templates ---

void CMachineData::SetLotReportTemplateFileName(const AnsiString& name)
{
    DebugLog("MachineData -> Set report template filename to " + name);
    LotReportTemplate = Trim(name);
}

void CMachineData::SetDailyReportTemplateFileName(const AnsiString& name)
{
    DebugLog("MachineData -> Set daily report template filename to " + name);
    DailyReportTemplate = Trim(name);
}

void CMachineData::SetDailyProductionReportTemplateFileName(const AnsiString& name)
{
    DebugLog("MachineData -> Set daily production report template filename to " + name);
    DailyProductionReportTemplate = Trim(name);
}

void CMachineData::SelectReportTemplate(const AnsiString& fileName)
{
    DebugLog("MachineData -> Set report template filename to " + fileName);
    ReportParser.reset();
    ReportParser = std::make_unique<CReportParser>(this, fileName);
    ReportParser->AddVariableProvider(GetErrorLog());
    ReportParser->ReloadOnGenerate = true;
}

void CMachineData::SetReportPeriod(TDateTime from, TDateTime to)
{
    ReportFromDate = from;
    ReportToDate = to;
    CMachineErrorLog* log = GetErrorLog();
    log->ReportFromDate = from;
    log->ReportToDate = to;
}

// --- Report files ---

AnsiString CMachineData::WriteReport(const AnsiString& folder, const AnsiString& prefix,
                                     bool pendingCopy, bool traceFolder,
                                     statsrows::OwedLotReports* owe)
{
    if (!ReportParser) return {};
    DebugLog("MachineData -> Report Generator found");
    TStringList* lines = ReportParser->Generate();
    if (!lines) return {};
    if (!DirectoryExists(folder)) ForceDirectories(folder);
    const AnsiString name = ReportParser->GetReportFileName(prefix, "", "txt", "yyyymmddhhnn");
    const AnsiString path = In(folder, name);
    DebugLog("MachineData -> Report generated " + (traceFolder ? path : name));
    // Written to a temporary name and renamed: a report is whole or absent, never half.
    try {
        lines->SaveToFile(path);
    } catch (...) {
        if (owe) owe->Keep(folder, path, *lines);
        throw;
    }
    // The pending copy is the finished file, so the upload never sends a part of it.
    if (pendingCopy && !CopyReportFile(path, In(PendingUploadFolder, name)))
        DebugLog("MachineData -> ERROR: --> no pending copy of " + name);
    return name;
}

AnsiString CMachineData::WriteLotReport(const AnsiString& lotNo)
{
    SelectReportTemplate(LotReportTemplate);
    HandlerBinNameWidth = GetLongestModuleNameLength();
    AnsiString prefix = lotNo;
    if (!lotNo.empty()) {
        try {
            rtl::SafeFileName(lotNo);
        } catch (const rtl::EUnsafePath&) {
            // A lot number that would leave the report folder names the report as a lot
            // without a number does.
            DebugLog("MachineData -> Lot number \"" + lotNo +
                     "\" is no file name: lot report named without it");
            prefix.clear();
        }
    }
    // A report is never named by its time alone: it says it has no usable lot number.
    if (prefix.empty()) prefix = "NoLotNo";
    return WriteReport(LotReportFolder, prefix + "_", false, false, &owedLotReports_);
}

void CMachineData::WriteDailyReports()
{
    SelectReportTemplate(DailyReportTemplate);
    WriteReport(DailyReportFolder, "DailyStats_", false, true);
    SelectReportTemplate(DailyProductionReportTemplate);
    WriteReport(DailyProductionFolder, "DailyProductionReport_", false, true);
}

void CMachineData::WriteShiftReports(bool pending)
{
    if (ShiftCount == 0) return;
    const unsigned hours = 24u / ShiftCount;
    const float length = float(hours * (1.0 / 24));
    TDateTime start = PreviousDateTime;
    size_t k = 0;
    for (unsigned i = 1; i <= ShiftCount; ++i) {
        ShiftTotals = {};
        SetReportPeriod(start, start + length);
        for (unsigned p = 0; p < hours && k < 24; ++p, ++k) {
            const std::uint16_t h = HourSlotPosition[k];
            ShiftSums& s = ShiftTotals;
            s.input += std::uint32_t(GetHourlyInput(h));
            s.output += std::uint32_t(GetHourlyOutput(h));
            s.goodOutput += std::uint32_t(GetHourlyGoodOutput(h));
            s.tested += std::uint32_t(GetHourlyTested(h));
            s.production += std::uint32_t(GetHourlyProductionTime(h));
            s.operating += std::uint32_t(GetHourlyOperatingTime(h));
            s.assist += std::uint32_t(GetHourlyDownTimeAssist(h));
            s.assistCount += std::uint32_t(GetHourlyAssistCount(h));
            s.idle += std::uint32_t(GetHourlyDownTimeIdle(h));
            s.nonProdIdle += std::uint32_t(GetHourlyNonProdIdle(h));
        }
        SelectReportTemplate(ShiftReportTemplate);
        WriteReport(ShiftReportFolder, "ShiftStats_" + std::to_string(i) + "_", pending, !pending);
        start += length;
    }
}

bool CMachineData::IsAtOrAfterResetHour(TDateTime t) const
{
    Word h, n, s, ms;
    DecodeTime(t, h, n, s, ms);
    return h >= DailyShiftResetSchedule;
}

void CMachineData::PurgeReportFiles()
{
    const TDateTime now = Now();
    for (const AnsiString& folder :
         {LotReportFolder, DailyReportFolder, DailyProductionFolder, ShiftReportFolder}) {
        if (folder.empty() || !DirectoryExists(folder)) continue;
        for (const AnsiString& name : TextFiles(folder)) {
            const AnsiString path = In(folder, name);
            const TDateTime age = FileAge(path);
            if (age >= 0 && std::trunc(now - age) >= RecordPurge) DeleteFile(path);
        }
    }
}

// --- Server paths ---

AnsiString CMachineData::NormaliseServerPath(const AnsiString& path)
{
    return rtl::NormaliseFolder(path);
}

void CMachineData::SetDayMtbaReportServerPath(const AnsiString& path)
{
    DebugLog("MachineData -> Set day mtba report upload path to " + path);
    DayMtbaReportServerPath = NormaliseServerPath(path);
}

void CMachineData::SetLotMtbaReportServerPath(const AnsiString& path)
{
    DebugLog("MachineData -> Set lot mtba report upload path to " + path);
    LotMtbaReportServerPath = NormaliseServerPath(path);
}

void CMachineData::SetShiftMtbaReportServerPath(const AnsiString& path)
{
    DebugLog("MachineData -> Set shift mtba report upload path to " + path);
    ShiftMtbaReportServerPath = NormaliseServerPath(path);
}

// --- Uploads ---

bool CMachineData::CopyReportFile(const AnsiString& source, const AnsiString& target)
{
    // The copy lands under "<name>.part" and is renamed: whoever reads the server folder sees
    // the whole report or none, also when the link drops mid-copy.
    const std::string from = rtl::FindFileNoCase(source);
    const std::string to = rtl::NativePath(target);
    if (!FileExists(from) || to.empty() || to.back() == '/') return false;
    const std::string part = to + ".part";
    if (!CopyFile(from, part, false)) return false;
    std::error_code ec;
    fs::rename(part, to, ec);
    if (ec) {
        fs::remove(part, ec);
        return false;
    }
    return true;
}

bool CMachineData::UploadReportFile(const AnsiString& source, const AnsiString& target)
{
    DebugLog("upload shift mtba report files");
    const bool ok = CopyReportFile(source, target);
    DebugLog(ok ? "success to upload report file to server !"
                : "fail to upload report file to server !");
    return ok;
}

void CMachineData::AddUploadHistory(const AnsiString& fileName, bool ok)
{
    const AnsiString date = DateToStr(Now());
    const AnsiString time = TimeToStr(Now());
    const AnsiString line = date + " " + time + "@# : " + (ok ? "Success" : "Fail") +
                            " to upload (" + fileName + ") file to Server Path !\r\n";
    // Appended, not rewritten: a history that grows for months is never read back whole, and
    // a failing write loses one line, not the file.
    std::ofstream out(rtl::FindFileNoCase(In(ReportRootFolder, "UploadHistory.log")),
                      std::ios::binary | std::ios::app);
    out << line;
}

std::int16_t CMachineData::CheckNetworkAlive() const
{
    return win::NetworkAliveCode(NetworkCheck ? NetworkCheck() : win::NetworkKind::None);
}

bool CMachineData::IsNetworkPath(const AnsiString& path)
{
    return !path.empty() && path[0] == '\\' && path.find('\\') != AnsiString::npos;
}

void CMachineData::UploadPendingShiftMtbaReports()
{
    if (ShiftMtbaReportServerPath.empty()) return;
    const std::vector<AnsiString> files = TextFiles(PendingUploadFolder);
    if (IsNetworkPath(ShiftMtbaReportServerPath) && CheckNetworkAlive() != 0) {
        for (const AnsiString& name : files) {
            const bool moved =
                CopyReportFile(In(PendingUploadFolder, name), In(FailUploadFolder, name));
            // Nothing reached the server: the history says so, whatever the local move did.
            AddUploadHistory(name, false);
            if (moved) DeleteFile(In(PendingUploadFolder, name));
        }
        return;
    }
    for (const AnsiString& name : files) {
        const AnsiString pending = In(PendingUploadFolder, name);
        if (!UploadOnce(pending, ShiftMtbaReportServerPath + name, name))
            CopyReportFile(pending, In(FailUploadFolder, name));
    }
}

bool CMachineData::UploadOnce(const AnsiString& local, const AnsiString& target,
                              const AnsiString& name)
{
    return UploadOnce(
        local, target, [&] { return UploadReportFile(local, target); },
        [&](bool ok) { AddUploadHistory(name, ok); });
}

bool CMachineData::UploadOnce(const AnsiString& local, const AnsiString& target,
                              const std::function<bool()>& copy,
                              const std::function<void(bool)>& history)
{
    // A server that takes its reports away cannot say whether it had this one: the station's
    // own marks beside the report say how far its last upload went. "<name>.sent" holds the
    // report's bytes once the server had it, "<name>.told" once its history line is written
    // too. A report beside a mark of its own bytes was sent by an upload stopped before its
    // delete: not sent again, its line written once.
    const AnsiString sent = local + kSentSuffix, told = local + kToldSuffix;
    const std::string native = rtl::FindFileNoCase(local);
    const auto holdsIt = [&](const AnsiString& mark) {
        const std::string m = rtl::FindFileNoCase(mark);
        try {
            return FileExists(native) && FileExists(m) &&
                   rtl::ReadWholeFile(native) == rtl::ReadWholeFile(m);
        } catch (const std::exception&) {
            return false;
        }
    };
    const bool wasTold = holdsIt(told), wasSent = wasTold || holdsIt(sent);
    if (!wasSent) {
        if (!copy()) {
            history(false);
            return false;
        }
        rtl::durable::Written("file " + rtl::NativePath(target));
        if (CopyReportFile(local, sent)) rtl::durable::Written("file " + rtl::NativePath(sent));
    }
    if (!wasTold) {
        history(true);
        std::error_code ec;
        fs::rename(rtl::FindFileNoCase(sent), rtl::NativePath(told), ec);
        if (!ec) rtl::durable::Written("file " + rtl::NativePath(told));
    }
    DeleteFile(local);
    DeleteFile(sent);
    DeleteFile(told);
    return true;
}

bool CMachineData::HasShiftMtbaFilesToUpload()
{
    DebugLog("To counter check any Shift MTBA data files that yet to upload to appointed server");
    return !TextFiles(FailUploadFolder).empty();
}

bool CMachineData::UploadFailedShiftMtbaReports()
{
    if (FailUploadFolder.empty() || !DirectoryExists(FailUploadFolder)) return false;
    for (const AnsiString& name : TextFiles(FailUploadFolder))
        if (!UploadOnce(In(FailUploadFolder, name), ShiftMtbaReportServerPath + name, name))
            return false;
    return true;
}

void CMachineData::ManualUploadDataFiles(const AnsiString& sourceFolder,
                                         const AnsiString& targetFolder)
{
    DebugLog("Manual upload data files to server.");
    if (targetFolder.empty() || !DirectoryExists(targetFolder)) return;
    for (const AnsiString& file : TextFiles(sourceFolder)) {
        const AnsiString name = UpperCase(Trim(file));
        // The server gets the upper-case name; the source is found as it is spelled on disk.
        const bool ok = UploadReportFile(In(sourceFolder, name), targetFolder + name);
        AddUploadHistory(name, ok);
    }
}

void CMachineData::ManualUploadShiftMtbaReports()
{
    DebugLog("Uploading Shift MTBA Data Files to Server");
    ManualUploadDataFiles(ShiftReportFolder, ShiftMtbaReportServerPath);
}
