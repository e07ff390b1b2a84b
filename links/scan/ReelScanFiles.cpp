// The scanner window's production records: the reel scan info file of each tape station and lot,
// the reel-end taped quantities, the uploads of those files and of the lot's scanner log to the
// server folders (with a fail-upload folder kept for the retry at the next lot start), their
// upload histories and the purge of old files. GUI thread.
#include "core/GlobalVariable.h"
#include "links/scan/Scanner.h"
#include "platform/registry/Registry.h"
#include "platform/registry/Store.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Dialogs.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Every folder here ends in a backslash, so file names are joined on directly. Each FailUpload
// folder lies inside its root, which therefore has to exist first.
constexpr const char* kReelRoot = "ReelScanInfo\\";
constexpr const char* kReelFail = "ReelScanInfo\\FailUpload\\";
constexpr const char* kLogRoot = "ScannerLog\\";
constexpr const char* kLogFail = "ScannerLog\\FailUpload\\";
constexpr const char* kDummyRoot = "ReelDummyFolder\\";
// Holds the reel-end lines still to be confirmed: WriteOwedLines fills it, FinishOwedLines sets
// its "Lines" value to 0 and FinishOwedReelEnd reads it back.
constexpr const char* kOwedReelEndKey = "\\Software\\Velmarke\\Kavron\\ReelScanInfo\\OwedReelEnd";
constexpr const char* kHistory = "UploadHistory.log";
constexpr const char* kNoNetwork =
    "No Network Connection Detected ! Please make sure network "
    "connection is available before upload this report !";

// Station 3 under kReelRoot gives "ReelScanInfo\TapeStation3\"; the closing backslash is part of
// the result.
AnsiString StationFolder(const char* root, int station)
{
    return AnsiString(root) + "TapeStation" + std::to_string(station) + "\\";
}

// The result is false whatever the operator does, so a caller can show the box and report its
// failure in one return statement.
bool Warn(const AnsiString& text, const AnsiString& caption)
{
    vcl::Dialogs::MessageBox(text, caption, vcl::MB_OK | vcl::MB_ICONWARNING);
    return false;
}

// Plain files directly in a folder, by name (a retry then goes the same way every time).
std::vector<AnsiString> PlainFiles(const AnsiString& folder)
{
    namespace fs = std::filesystem;
    // The names are collected before anything is done with them, so Retry and PurgeFolder can
    // delete files while walking the list without disturbing a running directory iterator.
    // Subfolders are left out.
    std::vector<AnsiString> out;
    // A missing or unreadable folder sets ec and ends the loop: the caller gets an empty or
    // shorter list, not an exception.
    std::error_code ec;
    for (fs::directory_iterator it(rtl::NativePath(folder), ec), end; !ec && it != end;
         it.increment(ec))
        if (std::error_code e; it->is_regular_file(e))
            out.push_back(it->path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

// "A1.TXT" passes, since SameText ignores case. A bare ".txt" has 4 characters and fails the size
// test, which also keeps size() - 4 from wrapping round on shorter names.
bool IsTxt(const AnsiString& name)
{
    return name.size() > 4 && SameText(name.substr(name.size() - 4), ".txt");
}

}  // namespace

// A folder that is already there counts as success. CreateDir makes a single level, so callers
// ensure the parent before the child.
bool TfrmScanner::EnsureFolder(const AnsiString& folder)
{
    return DirectoryExists(folder) || CreateDir(folder);
}

bool TfrmScanner::CopyToFile(const AnsiString& from, const AnsiString& to)
{
    // The copy lands under a temporary name and is renamed: a reader of the server folder never
    // sees half a file.
    return CopyFile(from, to, false);
}

// Loads the whole file, adds the lines and saves everything again. A missing file starts as an
// empty list, so the save creates it.
bool TfrmScanner::AppendLines(const AnsiString& path, const std::vector<AnsiString>& lines)
{
    TStringList all;
    try {
        if (FileExists(path)) all.LoadFromFile(path);
    } catch (const std::exception&) {
        // An existing file that cannot be read must not be saved over, or its old records would
        // give way to the new lines alone.
        return false;
    }
    for (const AnsiString& line : lines) all.Add(line);
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            all.SaveToFile(path);
            return attempt == 0;
        } catch (const std::exception&) {
        }
    }
    return false;
}

void TfrmScanner::CreateLogFolders()
{
    // The order matters: both roots come before the FailUpload folders inside them. A folder that
    // cannot be made gets its own box and the loop still tries the rest.
    const std::pair<const char*, std::pair<const char*, const char*>> folders[] = {
        {kReelRoot, {"Fail to create Reel Scan Info directory !", "Reel Scan Info"}},
        {kLogRoot, {"Fail to create Tape Scanner Log directory !", "Tape Scanner Log"}},
        {kReelFail,
         {"Fail to create Reel Scan Info Fail Upload directory !", "Reel Scan Info Fail Upload"}},
        {kLogFail,
         {"Fail to create Tape Scanner Log Fail Upload directory !",
          "Tape Scanner Log Fail Upload"}},
    };
    for (const auto& [folder, box] : folders)
        if (!EnsureFolder(folder)) Warn(box.first, box.second);
}

// Makes the root first, then the station's folder in it. uploadTexts changes nothing but the
// wording of the second warning.
bool TfrmScanner::EnsureReelFolders(int station, bool uploadTexts)
{
    if (!EnsureFolder(kReelRoot))
        return Warn("Fail to create Reel Scan Info directory !", "Reel Scan Info");
    if (!EnsureFolder(StationFolder(kReelRoot, station)))
        return Warn(uploadTexts ? "Fail to create Reel Scan Info directory !"
                                : "Fail to create Reel Scan Info Tape directory !",
                    "Reel Scan Info");
    return true;
}

// The path is built at each call from the name held in Settings, so records, end mark and upload
// all go to the file that CreateReelScanInfoFile named last.
AnsiString TfrmScanner::ReelScanInfoFile(int station) const
{
    const AnsiString name = Settings ? Settings->ReelScanInfoFileName : AnsiString();
    return StationFolder(kReelRoot, station) + rtl::SafeFileName(name) + ".txt";
}

// The start time keeps two starts of the same lot in separate files. SafeFileName may throw on a
// lot number it cannot use, so callers have to be ready for that.
AnsiString TfrmScanner::ReelScanInfoName(const AnsiString& lotNumber, TDateTime startTime)
{
    return rtl::SafeFileName(lotNumber) + "_" + FormatDateTime("YYYYMMDDHHMMSS", startTime);
}

bool TfrmScanner::CreateReelScanInfoFile(int station, const AnsiString& lotNumber,
                                         const AnsiString& partNumber, const AnsiString& device,
                                         TDateTime startTime)
{
    if (!Settings || station < 1 || station > 6) return false;
    AnsiString name;
    try {
        name = ReelScanInfoName(lotNumber, startTime);
    } catch (const std::exception&) {
        return false;  // a lot number that is no file name gets no file
    }
    // The name must be in Settings before ReelScanInfoFile is called below, which builds the path
    // from it. When several stations start the same lot the name is equal for all, so the settings
    // are saved once.
    if (Settings->ReelScanInfoFileName != name) {
        Settings->ReelScanInfoFileName = name;
        Settings->SaveReelScanInfoFeature();
    }
    if (!EnsureReelFolders(station, false)) return false;
    const AnsiString n = std::to_string(station);
    return AppendLines(
        ReelScanInfoFile(station),
        {"Machine ID : " + Settings->MachineID, "Lot Number : " + lotNumber,
         "Part Number : " + partNumber, "Device : " + device,
         "Start Time : " + FormatDateTime("dd/mm/yyyy hh:nn:ss AM/PM", startTime),
         "Track " + n + " Grouping : ", "Track " + n + " Quantity : ", "Track " + n + " Bin No : ",
         "Track " + n + " Serial No : ", "Track " + n + " Serial Number List : "});
}

std::vector<int> TfrmScanner::ReelScanStations() const
{
    using G = TGlobalVariable;
    // Pointers to members let one loop test six separate flags; station n uses element n - 1.
    static bool G::*const activated[] = {&G::ActivatedTS1, &G::ActivatedTS2, &G::ActivatedTS3,
                                         &G::ActivatedTS4, &G::ActivatedTS5, &G::ActivatedTS6};
    std::vector<int> out;
    // Without Settings the condition fails at once and the list stays empty. A station needs both
    // its flag and an open reader port.
    for (int n = 1; n <= 6 && Settings; ++n)
        if (Settings->*activated[n - 1] && IsReaderPortOpen(n, true)) out.push_back(n);
    return out;
}

// A station whose file cannot be made is left out of the count but does not stop the others.
int TfrmScanner::CreateReelScanInfoFiles(const AnsiString& lotNumber, const AnsiString& partNumber,
                                         const AnsiString& device, TDateTime startTime)
{
    int made = 0;
    for (int n : ReelScanStations())
        if (CreateReelScanInfoFile(n, lotNumber, partNumber, device, startTime)) ++made;
    return made;
}

// The record goes to the file currently named in Settings, so CreateReelScanInfoFile has to run
// before the first label of a lot.
bool TfrmScanner::AppendReelScanRecord(int station, const AnsiString& serialNo,
                                       const AnsiString& labelText, TDateTime time)
{
    if (station < 1 || station > 6 || !EnsureReelFolders(station, false)) return false;
    return AppendLines(
        ReelScanInfoFile(station),
        {serialNo + "," + labelText + "," + FormatDateTime("dd/mm/yyyy h:nn:ss AM/PM", time)});
}

// The serial is taken from a 45-character label only: offset 38, length 3, which is characters 39
// to 41. Any other length, including the empty text of no label, gives "XXX".
AnsiString TfrmScanner::ReelLabelSerial(const AnsiString& labelText)
{
    return labelText.size() == 45 ? labelText.substr(38, 3) : AnsiString("XXX");
}

// A part-filled reel is recorded but not reported as success: 2999 of 3000 writes the dummy folder
// line and returns false. 3000 of 3000 owes a second line, in the station's scan info file, and
// returns true once both are written.
bool TfrmScanner::WriteReelTapedQuantity(int station)
{
    if (station < 1 || station > 6) return false;
    // Without the taped count of DB12 there is no reel end to record.
    if (!TapedQuantity) return false;
    const std::uint16_t taped = TapedQuantity();
    const std::uint16_t total = ReelTotalQuantity ? ReelTotalQuantity() : 0;
    if (!EnsureFolder(kDummyRoot))
        return Warn("Fail to create ReelDummyFolder directory !", "Reel Scan Info");
    if (!EnsureFolder(StationFolder(kDummyRoot, station)))
        return Warn("Fail to create ReelDummyFolder Tape directory !", "Reel Scan Info");
    // One clock reading serves both lines, so they carry the same time.
    const TDateTime now = clock_->Now();
    const AnsiString name = Settings ? rtl::SafeFileName(Settings->ReelScanInfoFileName) : " ";
    std::vector<OwedLine> owed = {{StationFolder(kDummyRoot, station) + name + ".txt",
                                   "Taped Quantity : " + std::to_string(taped) +
                                       ", Reel Total Quantity : " + std::to_string(total) + "," +
                                       FormatDateTime("dd/mm/yyyy h:nn:ss AM/PM", now)}};
    const bool full = taped == total && EnsureReelFolders(station, false);
    if (full) {
        // A station without a processor has no label read: its record carries "XXX" and no label.
        CBarcodeGUI* p = Processor(1);
        const AnsiString label = p ? p->ScannedData() : AnsiString();
        owed.push_back(
            {ReelScanInfoFile(station), ReelLabelSerial(label) + "," + label + "," +
                                            FormatDateTime("dd/mm/yyyy h:nn:ss AM/PM", now)});
    }
    // WriteOwedLines stands first in the condition so that the quantity line is written even when
    // full is false.
    return WriteOwedLines(owed) && full;
}

// The soft PLC drops its reel-end request once answered, before these lines are written: a
// restart never sees that reel's end again. So the lines, each with its file's size before it,
// are kept in the settings and flushed first; each is appended only while its file has not grown
// past that size, so finishing them again (the start-up's FinishOwedReelEnd after a kill) writes
// none twice and loses none.
bool TfrmScanner::WriteOwedLines(std::vector<OwedLine>& owed)
{
    namespace fs = std::filesystem;
    {
        // The block ends this object's life, and with it its hold on the key, before the store is
        // flushed and FinishOwedLines opens the key again.
        registry::TRegistry reg;
        reg.setRootKey(registry::HKEY_LOCAL_MACHINE);
        if (reg.OpenKey(kOwedReelEndKey, true)) {
            reg.WriteInteger("Lines", int(owed.size()));
            for (size_t i = 0; i < owed.size(); ++i) {
                std::error_code ec;
                const auto size = fs::file_size(rtl::NativePath(owed[i].file), ec);
                // A file that does not exist yet is recorded as size 0, so any content found in it
                // later shows that its line was written.
                owed[i].sizeBefore = ec ? 0 : std::int64_t(size);
                // Values are numbered from 1, so owed[0] becomes File1, Line1 and Size1. The size
                // is kept as text because a 64-bit count need not fit the int of WriteInteger.
                const std::string n = std::to_string(i + 1);
                reg.WriteString("File" + n, owed[i].file);
                reg.WriteString("Line" + n, owed[i].line);
                reg.WriteString("Size" + n, std::to_string(owed[i].sizeBefore));
            }
        }
    }
    registry::Store::MakeDurable("reel end owed");
    return FinishOwedLines(owed);
}

bool TfrmScanner::FinishOwedLines(const std::vector<OwedLine>& owed)
{
    namespace fs = std::filesystem;
    bool ok = true;
    for (const OwedLine& o : owed) {
        std::error_code ec;
        const auto size = fs::file_size(rtl::NativePath(o.file), ec);
        // With 1200 recorded, a file now at 1260 bytes is skipped and one still at 1200 gets its
        // line. A missing file sets ec and is appended to, which creates it.
        if (!ec && std::int64_t(size) > o.sizeBefore) continue;  // written before a kill
        // AppendLines stands before "&& ok" so that a failure on the first line does not keep the
        // second from being tried.
        ok = AppendLines(o.file, {o.line}) && ok;
    }
    registry::TRegistry reg;
    reg.setRootKey(registry::HKEY_LOCAL_MACHINE);
    // A count of 0 leaves the next FinishOwedReelEnd nothing to do, though the old File, Line and
    // Size values stay in the key.
    if (reg.OpenKey(kOwedReelEndKey, false)) reg.WriteInteger("Lines", 0);
    return ok;
}

void TfrmScanner::FinishOwedReelEnd()
{
    std::vector<OwedLine> owed;
    {
        registry::TRegistry reg;
        reg.setRootKey(registry::HKEY_LOCAL_MACHINE);
        if (!reg.OpenKeyReadOnly(kOwedReelEndKey) || !reg.ValueExists("Lines")) return;
        const int lines = reg.ReadInteger("Lines");
        // The bound of 2 matches the most lines WriteReelTapedQuantity can owe for one reel end.
        for (int i = 1; i <= lines && i <= 2; ++i) {
            const std::string n = std::to_string(i);
            // An incomplete entry abandons the whole set. No file has been touched by then, as
            // writing starts only after the loop.
            if (!reg.ValueExists("File" + n) || !reg.ValueExists("Size" + n)) return;
            owed.push_back({reg.ReadString("File" + n), reg.ReadString("Line" + n),
                            std::atoll(reg.ReadString("Size" + n).c_str())});
        }
    }
    if (!owed.empty()) FinishOwedLines(owed);
}

bool TfrmScanner::CloseReelScanInfoFile(int station)
{
    if (station < 1 || station > 6 || !EnsureReelFolders(station, false)) return false;
    return AppendLines(ReelScanInfoFile(station), {"*END*", "\r\n"});
}

// The end mark has to be written before the upload, or the server's copy would lack it. An empty
// server path means no upload is wanted and the closing alone decides the result. The purge runs
// either way.
bool TfrmScanner::EndReelScanInfoFile(int station)
{
    bool ok = CloseReelScanInfoFile(station);
    if (ok && Settings && !Settings->ReelScanInfoServerPath.empty())
        ok = UploadReelScanInfoFile(station);
    PurgeReelScanInfoFiles(station);
    return ok;
}

int TfrmScanner::EndReelScanInfoFiles()
{
    int ended = 0;
    for (int n : ReelScanStations())
        if (EndReelScanInfoFile(n)) ++ended;
    return ended;
}

// Tries the server once. With no network, or when the copy fails, the operator is told and the
// file is copied to the fail folder for Retry. Either way the outcome goes into the history, and
// true means the server has the file.
bool TfrmScanner::Upload(const AnsiString& source, const AnsiString& file,
                         const AnsiString& serverPath, const UploadTexts& texts)
{
    const AnsiString pending = AnsiString(texts.failFolder) + file;
    bool ok = false;
    if (NoNetworkFor && NoNetworkFor(serverPath)) {
        Warn(kNoNetwork, texts.noNetworkCaption);
        CopyToFile(source, pending);
    } else {
        // The path and name are joined as they stand, so serverPath has to end with its separator;
        // Retry relies on the same.
        ok = CopyToFile(source, serverPath + file);
        if (!ok) {
            vcl::Dialogs::MessageBox(texts.failure, texts.failureCaption,
                                     vcl::MB_OK | texts.failureIcon);
            CopyToFile(source, pending);
        }
    }
    AddUploadHistory(texts.historyFolder, file, ok);
    return ok;
}

bool TfrmScanner::UploadReelScanInfoFile(int station)
{
    if (!Settings || station < 1 || station > 6 || !EnsureReelFolders(station, true)) return false;
    // Upload copies into this folder without creating it, so it has to exist before the first
    // attempt.
    if (!EnsureFolder(kReelFail))
        return Warn("Fail to create Reel Scan Info Fail Upload directory !", "Reel Scan Info");
    const UploadTexts texts{kReelFail,
                            kReelRoot,
                            "Reel Scan Info",
                            "Fail to upload Reel Scan Info Report to Server Path !\r\nPlease check "
                            "network path is accessible or folder is allow to write in before TH "
                            "upload process !",
                            "Reel Scan Info Report ",
                            vcl::MB_ICONERROR};
    return Upload(ReelScanInfoFile(station),
                  rtl::SafeFileName(Settings->ReelScanInfoFileName) + ".txt",
                  Settings->ReelScanInfoServerPath, texts);
}

bool TfrmScanner::UploadScannerLog()
{
    if (!Settings) return false;
    if (!EnsureFolder(kLogRoot))
        return Warn("Fail to create Scanner Log directory !", "Tape Scanner Log");
    if (!EnsureFolder(kLogFail))
        return Warn("Fail to create Tape Scanner Log Fail Upload directory !", "Tape Scanner Log");
    AnsiString source;
    try {
        source = ScannerLogFile();
    } catch (const std::exception&) {
        return false;  // a lot number that is no file name has no log to upload
    }
    const UploadTexts texts{kLogFail,
                            kLogRoot,
                            "Tape Scanner Log",
                            "Fail to upload Tape Scanner Log Report to Server Path !\r\nPlease "
                            "check network path is accessible or folder is allow to write !",
                            "Tape Scanner Log Report ",
                            vcl::MB_ICONWARNING};
    // The name on the server ends in ".txt" whatever the log's own extension is. Retry and
    // HasPendingScannerLogUploads look at such names only, so a failed copy under another
    // extension would be passed over.
    return Upload(source, ChangeFileExt(ExtractFileName(source), ".txt"),
                  Settings->TapeScannerLogServerPath, texts);
}

// Sends waiting files in name order and stops at the first failure, leaving that file and the rest
// for the next retry. An existing folder with nothing to send gives true; a missing folder gives
// false.
bool TfrmScanner::Retry(const char* failFolder, const char* historyFolder,
                        const AnsiString& serverPath)
{
    if (!DirectoryExists(failFolder)) return false;
    for (const AnsiString& name : PlainFiles(failFolder)) {
        if (!IsTxt(name)) continue;
        const bool ok = CopyToFile(AnsiString(failFolder) + name, serverPath + name);
        AddUploadHistory(historyFolder, name, ok);
        if (!ok) return false;
        // Deleted only after the server copy succeeded. A stop between the two leaves the file
        // waiting, and the next retry copies it again.
        DeleteFile(AnsiString(failFolder) + name);
    }
    return true;
}

bool TfrmScanner::RetryReelScanInfoUploads()
{
    return Settings && Retry(kReelFail, kReelRoot, Settings->ReelScanInfoServerPath);
}

bool TfrmScanner::RetryScannerLogUploads()
{
    return Settings && Retry(kLogFail, kLogRoot, Settings->TapeScannerLogServerPath);
}

// Applies the same name test as Retry, so other files in the folder do not count as pending. A
// missing folder gives an empty list and so false.
bool TfrmScanner::HasPendingReelScanInfoUploads() const
{
    const std::vector<AnsiString> names = PlainFiles(kReelFail);
    return std::any_of(names.begin(), names.end(), IsTxt);
}

bool TfrmScanner::HasPendingScannerLogUploads() const
{
    const std::vector<AnsiString> names = PlainFiles(kLogFail);
    return std::any_of(names.begin(), names.end(), IsTxt);
}

// A failed upload of A1.txt adds a line with date and time, then "@# : Fail to upload (A1.txt)
// file to Server Path !". Retries add lines of their own, so one file can appear several times.
bool TfrmScanner::AddUploadHistory(const AnsiString& folder, const AnsiString& fileName, bool ok)
{
    if (!EnsureFolder(folder))
        return Warn("Fail to create report directory !", "File Upload History Log");
    const TDateTime now = clock_->Now();
    return AppendLines(folder + kHistory, {DateToStr(now) + " " + TimeToStr(now) +
                                           "@# : " + (ok ? "Success" : "Fail") + " to upload (" +
                                           fileName + ") file to Server Path !"});
}

void TfrmScanner::PurgeFolder(const AnsiString& folder)
{
    const TDateTime now = clock_->Now();
    // Without a RecordPurgeDays callback, files are kept for 90 days.
    const int days = RecordPurgeDays ? RecordPurgeDays() : 90;
    for (const AnsiString& name : PlainFiles(folder)) {
        // The history is the record of every upload: it outlives the files it tells of.
        if (SameText(name, kHistory)) continue;
        const TDateTime age = FileAge(folder + name);
        // A negative age marks a file whose time could not be read; it is kept.
        if (age < 0) continue;
        // TDateTime counts in days, so the difference is rounded down to whole days. With a limit
        // of 90, a file 89.9 days old gives 89 and stays, while one of 90.2 gives 90 and goes.
        if (std::floor(double(now - age)) >= days) DeleteFile(folder + name);
    }
}

void TfrmScanner::PurgeReelScanInfoFiles(int station)
{
    if (station < 1 || station > 6 || !EnsureReelFolders(station, true)) return;
    PurgeFolder(StationFolder(kReelRoot, station));
}

// The upload history lies in this same folder, so the exception for it in PurgeFolder matters
// here. Logs waiting in FailUpload are not reached, because subfolders are not searched.
void TfrmScanner::PurgeScannerLogs()
{
    if (DirectoryExists(kLogRoot)) PurgeFolder(kLogRoot);
}
