#include "model/LotManagement.h"
#include "platform/registry/Store.h"

#include "model/BinSorter.h"
#include "model/HandlerBinSorter.h"
#include "model/HighYieldBinSorter.h"
#include "model/LotInfo.h"
#include "model/OtherRejectBinSorter.h"
#include "platform/registry/RegistryRecord.h"
#include "model/TapeStation.h"
#include "model/VisionRejectBinSorter.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/DurableWrite.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "station/EndLotStore.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr const char* kLineEnd = "\r\n";

// Text from operators or peers inside one line of a summary or log: its line breaks blanked, so
// one entry stays one line.
AnsiString OneLine(AnsiString text)
{
    for (char& c : text) {
        if (c == '\r' || c == '\n') c = ' ';
    }
    return text;
}

const char* OnOff(bool on) { return on ? "Activate" : "Deactivate"; }

// Writes all of `text` at the end of the file, creating it when missing. The file is open only
// for this call. A write cut short (a full disk) is taken back, so the file never ends in half a
// block.
bool AppendBytes(const AnsiString& path, const AnsiString& text)
{
    const int fd =
        ::open(rtl::NativePath(path).c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const off_t start = ::lseek(fd, 0, SEEK_END);
    const char* p = text.data();
    std::size_t left = text.size();
    bool ok = true;
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        p += n;
        left -= std::size_t(n);
    }
    if (!ok && start >= 0 && p != text.data()) {
        const int truncated = ::ftruncate(fd, start);
        (void)truncated;  // a file that cannot be cut back is still reported as not written
    }
    return ::close(fd) == 0 && ok;
}

// The longest name a folder takes for one file.
constexpr std::size_t kLongestFileName = 255;

// The file names this feature gives its summaries ("20240703140512_L2301.txt") and logs
// ("L2301_LotManagementLog.txt"): the purge deletes nothing else that shares their folders.
bool IsSummaryName(const std::string& name)
{
    if (name.size() < 19 || name[14] != '_') return false;
    for (int i = 0; i < 14; ++i) {
        if (name[i] < '0' || name[i] > '9') return false;
    }
    return SameText(name.substr(name.size() - 4), ".txt");
}

bool IsLogName(const std::string& name)
{
    const std::string tail = std::string("_") + CLotManagement::LogFileName;
    return name.size() >= tail.size() && SameText(name.substr(name.size() - tail.size()), tail);
}

// Normal files of a folder in the order the file system lists them; none when it cannot be read.
std::vector<std::string> FilesIn(const AnsiString& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(rtl::NativePath(folder), ec), end; !ec && it != end;
         it.increment(ec)) {
        std::error_code typeError;
        if (it->is_regular_file(typeError)) names.push_back(it->path().filename().string());
    }
    return names;
}

}  // namespace

CLotManagement::CLotManagement(int machineType, CTapeStation* const* tapeStations,
                               CBinSorter* binSorter, COtherRejectBinSorter* otherRejectBinSorter,
                               CLotInfo* lotInfo, CHighYieldBinSorter* highYieldBinSorter,
                               CVisionRejectBinSorter* visionRejectBinSorter,
                               CHandlerBinSorter* handlerBinSorter)
    : machineType_(machineType),
      tapeStations_{},
      binSorter_(binSorter),
      otherRejectBinSorter_(otherRejectBinSorter),
      lotInfo_(lotInfo),
      highYieldBinSorter_(highYieldBinSorter),
      visionRejectBinSorter_(visionRejectBinSorter),
      handlerBinSorter_(handlerBinSorter)
{
    for (int i = 0; i < TapeStationCount; ++i) tapeStations_[i] = tapeStations[i];
    CreateDir(SummaryFolder);
    CreateDir(LogFolder);
    LoadSettings();
    WriteLog("--CLotManagement class object constructor.");
}

CLotManagement::~CLotManagement() { WriteLog("--CLotManagement class object destructor."); }

// ---- Settings ----

// A load walks the values in the order of the table; a save writes the recipe-management switch
// before IsLotRunning and the purge age before LotID, as the stored key has always had them.
CRegistryRecord CLotManagement::SettingsRecord(bool forLoad)
{
    CRegistryRecord r(AnsiString(RegistryKey) + "\\Settings");
    r.Bool("ActivateLotManagement", ActivateLotManagement)
        .Bool("ActivateRetapeOrTestNTapeOption", ActivateRetapeOrTestNTapeOption)
        .Bool("RetapeOption", RetapeOption)
        .Bool("AllowMachineToRun", AllowMachineToRun);
    if (!forLoad) r.Bool("ActivateTHServerRecipeManagement", ActivateTHServerRecipeManagement);
    r.Bool("IsLotRunning", IsLotRunning);
    if (forLoad) r.Bool("ActivateTHServerRecipeManagement", ActivateTHServerRecipeManagement);
    r.String("ProtocolDummyValue", ProtocolDummyValue)
        .String("LotSummaryFileName", LotSummaryFileName)
        .String("LotSummaryUploadPath", LotSummaryUploadPath)
        .String("ProductDirectoryDownloadPath", ProductDirectoryDownloadPath);
    if (!forLoad) r.Integer("AutoPurgeAfterDays", AutoPurgeAfterDays);
    r.String("LotID", LotID);
    if (forLoad) r.Integer("AutoPurgeAfterDays", AutoPurgeAfterDays);
    r.Bool("ActivateMultiTesterIpcAutolink", ActivateMultiTesterIpcAutolink)
        .Integer("TesterAutolinkTimeOut", TesterAutolinkTimeOut)
        .Bool("ActivateTestNTapeUsingSorterLotTraveler", ActivateTestNTapeUsingSorterLotTraveler);
    return r;
}

bool CLotManagement::LoadSettings() { return SettingsRecord(true).Load(); }

bool CLotManagement::SaveSettings() { return SettingsRecord(false).Save(); }

void CLotManagement::SetSwitch(bool& field, bool on, const char* text, const char* close)
{
    if (text) WriteLog(AnsiString(text) + OnOff(on) + close);
    field = on;
    SaveSettings();
}

void CLotManagement::SetActivateLotManagement(bool on)
{
    SetSwitch(ActivateLotManagement, on, "--Lot Management feature is : ");
}

void CLotManagement::SetActivateRetapeOrTestNTapeOption(bool on)
{
    SetSwitch(ActivateRetapeOrTestNTapeOption, on, "--Retape Or Test and Tape is : ");
}

void CLotManagement::SetRetapeOption(bool on)
{
    SetSwitch(RetapeOption, on, "--Retape Option is : ");
}

void CLotManagement::SetProtocolDummyValue(const AnsiString& value)
{
    WriteLog("--Protocol Dummy Value is : " + OneLine(value) + ".");
    ProtocolDummyValue = value;
    SaveSettings();
}

void CLotManagement::SetActivateTHServerRecipeManagement(bool on)
{
    SetSwitch(ActivateTHServerRecipeManagement, on, nullptr);
}

void CLotManagement::SetActivateMultiTesterIpcAutolink(bool on)
{
    SetSwitch(ActivateMultiTesterIpcAutolink, on,
              "--Lot Management Autolink With Multi Tester IPC Setup: ");
}

bool CLotManagement::SetTesterAutolinkTimeOut(std::uint16_t seconds)
{
    WriteLog("--Lot Management Autolink Timeout: " + IntToStr(seconds) + ".");
    TesterAutolinkTimeOut = seconds;
    return SaveSettings();
}

void CLotManagement::SetActivateTestNTapeUsingSorterLotTraveler(bool on)
{
    SetSwitch(ActivateTestNTapeUsingSorterLotTraveler, on,
              "--Activation of Test N Tape Using Sorter Lot Traver (", ").");
}

// The text names the server folder itself (the module setup's browse gives a folder), so it is
// kept whole and only completed with its trailing backslash.
void CLotManagement::SetProductDirectoryDownloadPath(const AnsiString& path)
{
    if (path == ProductDirectoryDownloadPath) return;
    AnsiString folder = Trim(path);
    if (!folder.empty() && folder.back() != '\\') folder += '\\';
    ProductDirectoryDownloadPath = folder;
    SaveSettings();
}

// ---- Log and files ----

AnsiString CLotManagement::LogFilePath() const
{
    // A stored lot ID that cannot name a file (an edited registry) logs where no lot is set.
    AnsiString lot;
    if (!LotID.empty()) {
        try {
            lot = rtl::SafeFileName(LotID);
        } catch (const rtl::EUnsafePath&) {
        }
    }
    return AnsiString(LogFolder) + lot + "_" + LogFileName;
}

AnsiString CLotManagement::SummaryFilePath() const
{
    return AnsiString(SummaryFolder) + LotSummaryFileName;
}

bool CLotManagement::AppendToFile(const AnsiString& path, const AnsiString& text, bool isLog)
{
    if (AppendBytes(path, text)) {
        rtl::durable::Written("file " + path);
        return true;
    }
    if (!isLog) WriteLog("--Unable to create or open file: " + path);
    return false;
}

bool CLotManagement::WriteLog(const AnsiString& text)
{
    const AnsiString line =
        FormatDateTime("yyyymmdd hh:nn:ss.zzz", Now()) + OneLine(text) + kLineEnd;
    return AppendToFile(LogFilePath(), line, true);
}

bool CLotManagement::UploadFile(const AnsiString& source, const AnsiString& destination)
{
    const bool ok = CopyFile(source, destination, false);
    // A summary on the server is a write a kill may follow, as the host uploads' copies are.
    if (ok) rtl::durable::Written("file " + destination);
    WriteLog(AnsiString(ok ? "--Success" : "--Fail") + " to upload file from: " + source +
             " to: " + destination);
    return ok;
}

bool CLotManagement::WriteLotSummary(const AnsiString& text)
{
    // No stored name leaves only the folder, which is no file; a stored name that would leave
    // the folder (an edited registry) names none either.
    bool safe = true;
    try {
        rtl::SafeFileName(LotSummaryFileName);
    } catch (const rtl::EUnsafePath&) {
        safe = false;
    }
    if (!safe || !AppendToFile(SummaryFilePath(), text, false)) {
        WriteLog("--Unable to retrieve Lot Summary File: " + LotSummaryFileName);
        return false;
    }
    return true;
}

// ---- Lot operations ----

namespace {

// A sorter at a lot start: frozen first, so the soft PLC's own reset adds nothing, then cleared
// and named again.
template <class Sorter, class Naming>
void ClearSorter(Sorter* sorter, Naming name)
{
    if (!sorter) return;
    sorter->SetAllFrozen(true);
    sorter->ClearAll();
    name(*sorter);
}

}  // namespace

void CLotManagement::ClearBinModel()
{
    for (CTapeStation* station : tapeStations_) {
        if (station) station->Clear();
    }
    ClearSorter(binSorter_, [&](CBinSorter& s) { s.NameBinsForMachineType(machineType_); });
    const auto nameBins = [](auto& s) { s.NameBins(); };
    ClearSorter(otherRejectBinSorter_, nameBins);
    ClearSorter(highYieldBinSorter_, nameBins);
    ClearSorter(visionRejectBinSorter_, nameBins);
    ClearSorter(handlerBinSorter_, nameBins);
    productChangeUnits_ = 0;
    productChangeLines_.Clear();
}

AnsiString CLotManagement::NotStoredText(const AnsiString& lotID)
{
    return "The lot's record could not be stored in the settings file, so lot " + lotID +
           " is not started.\r\nPlease check the settings file's disk, then start the lot again.";
}

bool CLotManagement::StartNewLot(const AnsiString& lotID)
{
    StartNotStored = false;
    // The previous lot's summary goes to the server first, logged in the previous lot's log.
    if (!LotSummaryUploadPath.empty() && DirectoryExists(LotSummaryUploadPath) &&
        !LotSummaryFileName.empty()) {
        const bool ok = UploadFile(SummaryFilePath(), LotSummaryUploadPath + LotSummaryFileName);
        WriteLog("--Lot Summary:" + LotSummaryFileName +
                 (ok ? " successfully upload." : " fail to upload."));
    }

    const AnsiString newLot = Trim(lotID);
    const AnsiString newFile = FormatDateTime("yyyymmddhhnnss", Now()) + "_" + newLot + ".txt";
    bool created = false;
    try {
        rtl::SafeFileName(newLot);
        // A lot whose log could not be named would run logging nothing: refused as one whose
        // summary cannot be named.
        if (newLot.size() + 1 + std::char_traits<char>::length(LogFileName) > kLongestFileName)
            throw std::length_error("lot log name too long");
        rtl::WriteFileAtomic(rtl::NativePath(AnsiString(SummaryFolder) + newFile), "");
        created = true;
    } catch (const std::exception&) {
    }
    if (!created) {
        // Nothing of the new lot exists: the bins, the stored lot and the flags stay as they were.
        WriteLog("--Unable to create lot summary file (" + OneLine(newFile) + ").");
        return false;
    }

    // Only a lot whose summary exists clears the model of the lot before it.
    ClearBinModel();
    const AnsiString endedLot = LotID, endedFile = LotSummaryFileName;
    const bool endedAllowed = AllowMachineToRun, endedRunning = IsLotRunning;
    LotID = newLot;
    LotSummaryFileName = newFile;
    AllowMachineToRun = true;
    IsLotRunning = true;
    SaveSettings();
    // On disk before the lot summary and log announce the start (a kill must find it open).
    if (!registry::Store::MakeDurable("lot management lot started")) {
        LotID = endedLot;
        LotSummaryFileName = endedFile;
        AllowMachineToRun = endedAllowed;
        IsLotRunning = endedRunning;
        SaveSettings();
        std::error_code gone;
        std::filesystem::remove(rtl::NativePath(AnsiString(SummaryFolder) + newFile), gone);
        StartNotStored = true;
        return false;
    }
    WriteLotSummary(FormatDateTime("yyyymmddhhnn", Now()) + kLineEnd + "Lot id         : " + LotID +
                    kLineEnd);
    WriteLog("--Lot: " + LotID + " started.");
    return true;
}

bool CLotManagement::ContinueLot()
{
    WriteLog("--MC to continue lot on: " + LotID + ".");
    if (LotSummaryFileName.empty() || !FileExists(SummaryFilePath())) {
        WriteLog("--Unable to found original lot summary file.");
        WriteLotSummary(FormatDateTime("yyyymmddhhnn", Now()) + "-Continue Lot" + kLineEnd +
                        "Lot id         : " + LotID + kLineEnd);
    }
    AllowMachineToRun = true;
    IsLotRunning = true;
    SaveSettings();
    WriteLog("--Lot: " + LotID + " continue.");
    return true;
}

bool CLotManagement::EndLot()
{
    WriteLog("--End lot begin.");
    return EndLotLayout(0);
}

bool CLotManagement::EndLotDuplicateDrawer64()
{
    WriteLog("--End lot begin for duplicate drawer R61 A to B.");
    return EndLotLayout(64);
}

bool CLotManagement::EndLotDuplicateDrawer128()
{
    WriteLog("--End lot begin for duplicate drawer RP85 A to B.");
    return EndLotLayout(128);
}

bool CLotManagement::EndLotForMachineType()
{
    if (machineType_ == 2) return EndLotDuplicateDrawer64();
    if (machineType_ == 5) return EndLotDuplicateDrawer128();
    return EndLot();
}

namespace {

template <class Bin>
int NetUnits(const Bin* bin)
{
    return bin ? int(std::uint32_t(bin->GetTotal()) - std::uint32_t(bin->RetestAccumulatedCounter))
               : 0;
}

// The count line of one bin: "<Kind><n> <verdict>   <units> units         <name>".
AnsiString BinLine(const char* kind, int number, const AnsiString& verdict, int units,
                   const AnsiString& name)
{
    return Format(AnsiString(kind) + "%4d %.4s   %6d units         %.30s", number, verdict, units,
                  OneLine(name)) +
           kLineEnd;
}

// Lines of bins 1 to count (single layout) or of bins 1 to paired, each with its twin at
// n + paired added (duplicate drawers). A single-layout line needs a total, a paired one net
// units.
template <class Sorter, class Verdict>
AnsiString BinLines(const Sorter& sorter, const char* kind, unsigned count, unsigned paired,
                    Verdict verdict)
{
    AnsiString out;
    const unsigned last = paired ? paired : count;
    for (unsigned n = 1; n <= last; ++n) {
        const auto* bin = sorter.GetBin(n);
        if (!bin) continue;
        int units = NetUnits(bin);
        if (paired) {
            units = int(std::uint32_t(units) + std::uint32_t(NetUnits(sorter.GetBin(n + paired))));
            if (units == 0) continue;
        } else if (bin->GetTotal() == 0) {
            continue;
        }
        out += BinLine(kind, int(n), verdict(*bin), units, bin->BinName);
    }
    return out;
}

}  // namespace

// One lot-end block. pairedBins 0 is the single layout; 64 or 128 adds drawer B's twin of every
// sort bin to its drawer-A bin, and pairs the other-reject (200) and vision-reject (20) sides too.
bool CLotManagement::EndLotLayout(unsigned pairedBins)
{
    const bool dual = pairedBins != 0;
    AllowMachineToRun = false;
    IsLotRunning = false;
    SaveSettings();
    // On disk before the lot summary announces the end (a kill must not reopen the lot); an end
    // the file does not take goes on (the testers or the QM host were told) and is told first.
    station::CheckEndStepStored(registry::Store::MakeDurable("lot management lot ended"), LotID,
                                "its close in lot management");

    std::uint32_t total = 0;
    if (binSorter_) {
        total += std::uint32_t(binSorter_->GetTotalCount()) -
                 std::uint32_t(binSorter_->GetTotalRetestCount());
    }
    const bool otherReject = otherRejectBinSorter_ && otherRejectBinSorter_->Activated;
    if (otherReject) {
        total += std::uint32_t(otherRejectBinSorter_->GetTotalCount()) -
                 std::uint32_t(otherRejectBinSorter_->GetTotalRetestCount());
    }
    const bool highYield = highYieldBinSorter_ && highYieldBinSorter_->Activated;
    if (highYield) total += std::uint32_t(highYieldBinSorter_->GetTotalCount());
    const bool handler = !dual && handlerBinSorter_ && handlerBinSorter_->Activated;
    if (handler) {
        total += std::uint32_t(handlerBinSorter_->GetTotalCount()) -
                 std::uint32_t(handlerBinSorter_->GetTotalRetestCount());
    }
    for (CTapeStation* station : tapeStations_) {
        if (station) total += station->GetTotal();
    }
    total += std::uint32_t(productChangeUnits_);

    const int input = lotInfo_ ? int(std::uint32_t(lotInfo_->GetLotInputQty(0)) +
                                     std::uint32_t(lotInfo_->GetLotInputQty(1)))
                               : 0;
    AnsiString block = "Lot id         : " + LotID + kLineEnd;
    block += "Input units    : " + IntToStr(input) + kLineEnd;
    block += "Total units    : " + IntToStr(int(total)) + kLineEnd + kLineEnd;
    if (binSorter_) {
        block += BinLines(*binSorter_, "Bin", binSorter_->GetBinCount(), pairedBins,
                          [](const CBin& bin) -> AnsiString {
                              if (bin.BinName.empty()) return "";
                              return bin.BinType == 2 ? "Fail" : "Pass";
                          });
    }
    const auto fail = [](const auto&) -> AnsiString { return "Fail"; };
    if (otherReject) {
        block += BinLines(*otherRejectBinSorter_, "OtherRejectBin", 400, dual ? 200 : 0, fail);
    }
    if (visionRejectBinSorter_ && visionRejectBinSorter_->Activated) {
        block += BinLines(*visionRejectBinSorter_, "VisionRejectBin", 40, dual ? 20 : 0, fail);
    }
    if (highYield) {
        for (unsigned n = 1; n <= 40; ++n) {
            const CHighYieldBin* can = highYieldBinSorter_->GetBin(n);
            if (!can || can->GetTotal() == 0) continue;
            block += BinLine("HighYieldBin", int(n), "Pass", can->GetTotal(),
                             can->BinName + " Result: " + IntToStr(can->AssignedTestBinNumber));
        }
    }
    if (handler) {
        for (unsigned n = 1; n <= 82; ++n) {
            const CHandlerBin* bin = handlerBinSorter_->GetBin(n);
            if (!bin || bin->GetTotal() <= 0 || bin->QMBinNumber == 0) continue;
            const AnsiString& name =
                bin->QMBinNumberDescription.empty() ? bin->BinName : bin->QMBinNumberDescription;
            block += Format("HandlerBin%4d %.4s   %6d Units         %s", bin->QMBinNumber,
                            AnsiString("Fail"), bin->GetTotal(), OneLine(name)) +
                     kLineEnd;
        }
    }
    block += AnsiString(kLineEnd) + kLineEnd;
    for (int i = 0; i < productChangeLines_.Count(); ++i) block += productChangeLines_[i];
    for (CTapeStation* station : tapeStations_) {
        if (!station || station->GetTotal() == 0) continue;
        block += Format("%8d Units         Sort: %.30s", int(station->GetTotal()),
                        OneLine(station->GetProductText())) +
                 kLineEnd;
    }
    block += AnsiString(kLineEnd) + kLineEnd + kLineEnd;
    const bool written = WriteLotSummary(block);

    WriteLog("--Lot: " + LotID + (dual ? " end (Duplicate Drawer A To B)." : " end."));
    return written;
}

bool CLotManagement::EndBlockWritten() const
{
    // The block opens with the lot's line and its input; the headers of the start and of a
    // continue have no input line after theirs.
    const AnsiString mark = "Lot id         : " + LotID + kLineEnd + "Input units    : ";
    try {
        return rtl::ReadWholeFile(SummaryFilePath()).find(mark) != std::string::npos;
    } catch (const std::exception&) {
        return false;  // no summary to read holds no block
    }
}

bool CLotManagement::ChangeTapeStationProduct(const AnsiString& side, unsigned station,
                                              const AnsiString& productNumber,
                                              const AnsiString& productGroup)
{
    if (station < 1 || station > 6) return false;
    if (side == "A" && station > 2) return false;
    if (side == "B" && (station < 3 || station > 4)) return false;
    CTapeStation* tape = tapeStations_[station - 1];
    if (!tape) return false;
    if (tape->ProductNumber == productNumber && tape->ProductGroup == productGroup) return true;
    if (ActivateLotManagement) {
        if (tape->GetTotal() != 0) {
            productChangeLines_.Add(Format("%8d Units         Sort: %.30s", int(tape->GetTotal()),
                                           OneLine(tape->GetProductText())) +
                                    kLineEnd);
        }
        productChangeUnits_ = int(std::uint32_t(productChangeUnits_) + tape->GetTotal());
    }
    return tape->Clear() && tape->SetProduct(productNumber, productGroup, "0");
}

const TStringList& CLotManagement::UploadLotSummaries()
{
    uploadedSummaries_.Clear();
    if (!ActivateLotManagement || LotSummaryUploadPath.empty() ||
        !DirectoryExists(LotSummaryUploadPath)) {
        return uploadedSummaries_;
    }
    for (const std::string& name : FilesIn(SummaryFolder)) {
        if (!SameText(ExtractFileExt(name), ".txt")) continue;
        if (SameText(Trim(name), LotSummaryFileName)) {
            WriteLog("--Lot summary file not found.");
            continue;
        }
        if (UploadFile(AnsiString(SummaryFolder) + name, LotSummaryUploadPath + name)) {
            uploadedSummaries_.Add(name);
            WriteLog("--Success to upload lot summary to server.");
        } else {
            WriteLog("--Fail to upload lot summary to server.");
        }
    }
    return uploadedSummaries_;
}

void CLotManagement::PurgeOldFiles()
{
    if (!ActivateLotManagement) return;
    const TDateTime now = Now();
    const auto purge = [&](const char* folder, bool (*ours)(const std::string&)) {
        if (!DirectoryExists(folder)) return;
        for (const std::string& name : FilesIn(folder)) {
            if (!ours(name)) continue;
            const AnsiString path = AnsiString(folder) + name;
            const TDateTime written = FileAge(path);
            if (written < 0) continue;
            if (int(now - written) >= AutoPurgeAfterDays) DeleteFile(path);
        }
    };
    purge(SummaryFolder, IsSummaryName);
    purge(LogFolder, IsLogName);
    WriteLog("--Empty Lot Summary, Log Folder.");
}

// ---- Recipe database copy ----

const std::vector<AnsiString>& CLotManagement::DBFileNames()
{
    static const std::vector<AnsiString> names = {"CHIP_TYPE.DB", "CHIP_TYPE.PX", "CHIP_TYPE.VAL",
                                                  "SUB_TYPE.DB",  "SUB_TYPE.PX",  "SUB_TYPE.VAL",
                                                  "REELINFO.DB",  "REELINFO.PX",  "REELINFO.VAL"};
    return names;
}

bool CLotManagement::DBFilesExist(const AnsiString& folder, const char* which)
{
    bool all = true;
    for (const AnsiString& name : DBFileNames()) {
        if (!FileExists(rtl::FindFileNoCase(folder + name))) {
            all = false;
            break;
        }
    }
    WriteLog(AnsiString("--") + which + " DB files " + (all ? "exists" : "not exists") + ".");
    return all;
}

bool CLotManagement::ServerDBFilesExist(const AnsiString& folder)
{
    return DBFilesExist(folder, "Server");
}

bool CLotManagement::LocalDBFilesExist(const AnsiString& folder)
{
    return DBFilesExist(folder, "Local");
}

namespace {

// One file of the set being replaced: the local name, the new copy beside it and, while the swap
// runs, the old file moved aside.
struct Replacement {
    std::string target;
    std::string fresh;
    std::string old;
    bool moved = false;
};

bool Rename(const std::string& from, const std::string& to)
{
    std::error_code ec;
    fs::rename(from, to, ec);
    return !ec;
}

void Remove(const std::string& path)
{
    std::error_code ec;
    fs::remove(path, ec);
}

// Swaps every fresh copy in for its target; all or none. The old files are first moved aside
// (which fails on a file that may not be changed), so putting the new ones in place cannot fail
// half way; any failure moves the old ones back.
bool SwapIn(std::vector<Replacement>& set)
{
    bool ok = true;
    for (Replacement& r : set) {
        std::error_code ec;
        if (!fs::exists(fs::symlink_status(r.target, ec))) continue;
        // A local file that may not be written is not replaced, as a copy onto it would fail.
        if (::access(r.target.c_str(), W_OK) != 0 || !Rename(r.target, r.old)) {
            ok = false;
            break;
        }
        r.moved = true;
    }
    std::size_t placed = 0;
    for (; ok && placed < set.size(); ++placed) ok = Rename(set[placed].fresh, set[placed].target);
    if (!ok) {
        for (std::size_t i = 0; i < placed; ++i) Remove(set[i].target);
        for (Replacement& r : set) {
            if (r.moved) Rename(r.old, r.target);
        }
        return false;
    }
    for (Replacement& r : set) {
        if (r.moved) Remove(r.old);
    }
    return true;
}

}  // namespace

bool CLotManagement::CopyServerDBToLocal(const AnsiString& serverFolder,
                                         const AnsiString& localFolder)
{
    std::vector<Replacement> set;
    bool ok = true;
    for (const AnsiString& name : DBFileNames()) {
        Replacement r;
        r.target = rtl::FindFileNoCase(localFolder + name);
        r.fresh = r.target + ".~new";
        r.old = r.target + ".~old";
        set.push_back(r);
        if (!CopyFile(rtl::FindFileNoCase(serverFolder + name), r.fresh, false)) {
            ok = false;
            break;
        }
    }
    ok = ok && SwapIn(set);
    if (!ok) {
        for (const Replacement& r : set) Remove(r.fresh);
    }
    WriteLog(AnsiString("--") + (ok ? "Success" : "Fail") + " to copy server DB to local DB.");
    return ok;
}
