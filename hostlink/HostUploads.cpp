// A side's exchange of files with the host's folders: the closed lot files moved up, the newer
// test programs taken down, the temporary folder's old copies purged, the testers' program
// selection, and the restart marker.
#include "hostlink/HostFileLink.h"

#include "hostlink/HostFolders.h"
#include "hostlink/HostTesterLink.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Strings.h"

#include <cmath>

std::int32_t COrvoNet::PackedFileAge(const AnsiString& path)
{
    if (!FileExists(path)) return -1;
    const rtl::DateTimeParts t = rtl::DecodeDateTime(FileAge(path));
    // The packed form starts in 1980; an older stamp has no packed age.
    if (t.year < 1980) return 0;
    const std::uint32_t packed = std::uint32_t(t.year - 1980) << 25 | std::uint32_t(t.month) << 21 |
                                 std::uint32_t(t.day) << 16 | std::uint32_t(t.hour) << 11 |
                                 std::uint32_t(t.minute) << 5 | std::uint32_t(t.second / 2);
    return std::int32_t(packed);
}

namespace {

// One kind of lot file and where it goes.
struct UploadKind {
    const char* pattern;  // extension matched without regard to case
    const AnsiString& hostFolder;
    const AnsiString& openFile;
    const char* word;  // " - Datalog " or " - Protocol "
    const char* history;
};

}  // namespace

const std::vector<AnsiString>& COrvoNet::UploadDataFiles()
{
    TransferredFiles.clear();
    UploadFailures.clear();
    BackupFailures.clear();
    DeleteFailures.clear();
    MaybeSentFiles.clear();
    if (!ActivateOrvoNet) return TransferredFiles;
    const UploadKind kinds[] = {
        {".M", DatalogPath, FilenameDatalog, " - Datalog ", "HistoryDatalog.Log"},
        {".txt", ProtocolPath, FilenameProtocol, " - Protocol ", "HistoryProtocol.Log"},
    };
    for (const UploadKind& k : kinds) {
        if (k.hostFolder.empty()) continue;
        std::vector<AnsiString> waiting;
        for (const AnsiString& name : hostfolders::PlainFiles(kLotFolder))
            if (SameText(ExtractFileExt(name), k.pattern) &&
                !SameText(Trim(name), Trim(k.openFile)))
                waiting.push_back(name);
        if (!DirectoryExists(k.hostFolder)) {
            // The files stay for the next upload; the host folder is told as not reached.
            if (!waiting.empty()) UploadFailures.push_back(k.hostFolder);
            continue;
        }
        // Each file's lines go to the history as it moves (before its local delete): a kill
        // inside the upload loses none of the files that went.
        bool historyFailed = false;
        const auto history = [&](const std::vector<AnsiString>& lines) {
            try {
                AppendHistoryLog(k.hostFolder + k.history, lines);
            } catch (const std::exception&) {
                historyFailed = true;
            }
        };
        for (const AnsiString& name : waiting) {
            UploadResult r;
            UploadFile(kLotFolder + name, k.hostFolder + name, &r, [&](const UploadResult& now) {
                history(UploadHistory(HistoryStamp(), k.word, name, now));
            });
            if (r.maybeSent) {
                MaybeSentFiles.push_back(name);
                continue;
            }
            if (!r.held) {
                UploadFailures.push_back(name);
                continue;
            }
            if (!r.backedUp) BackupFailures.push_back(name);
            if (r.deleted) {
                TransferredFiles.push_back(name);
            } else {
                // The host has it, the station too: told, and not counted as moved.
                DeleteFailures.push_back(name);
                history({NotDeletedHistory(HistoryStamp(), k.word, name)});
            }
        }
        if (historyFailed) UploadFailures.push_back(k.history);
    }
    return TransferredFiles;
}

namespace {

const char* const kProgramFolders[] = {"FIRST\\", "SECOND\\"};

}  // namespace

const std::vector<AnsiString>& COrvoNet::CheckNewerTestPrograms(int tester)
{
    NewerTestPrograms.clear();
    if (!ActivateOrvoNet || IsMasterLinkActive() || TestProgramPath.empty() ||
        !DirectoryExists(TestProgramPath))
        return NewerTestPrograms;
    for (int n = 1; n <= 2; ++n) {
        if (tester != 0 && tester != n) continue;
        const AnsiString server = hostfolders::SubFolder(TestProgramPath, kProgramFolders[n - 1]);
        if (server.empty()) continue;
        const AnsiString local = AnsiString(kProgramFolder) + kProgramFolders[n - 1];
        for (const AnsiString& name : hostfolders::PlainFiles(server))
            if (PackedFileAge(server + name) > PackedFileAge(hostfolders::InFolder(local, name)))
                NewerTestPrograms.push_back(server + name);
    }
    return NewerTestPrograms;
}

const std::vector<AnsiString>& COrvoNet::CheckLocalNewerTestPrograms()
{
    LocalNewerTestPrograms.clear();
    if (!ActivateOrvoNet || IsMasterLinkActive() || TestProgramPath.empty() ||
        !DirectoryExists(TestProgramPath))
        return LocalNewerTestPrograms;
    for (const char* sub : kProgramFolders) {
        const AnsiString server = hostfolders::SubFolder(TestProgramPath, sub);
        if (server.empty()) continue;
        const AnsiString local = AnsiString(kProgramFolder) + sub;
        for (const AnsiString& name : hostfolders::PlainFiles(server)) {
            const AnsiString mine = hostfolders::InFolder(local, name);
            if (FileExists(mine) && PackedFileAge(mine) > PackedFileAge(server + name))
                LocalNewerTestPrograms.push_back(mine);
        }
    }
    return LocalNewerTestPrograms;
}

const std::vector<AnsiString>& COrvoNet::DownloadTestPrograms()
{
    TransferredFiles.clear();
    if (!ActivateOrvoNet || IsMasterLinkActive()) return TransferredFiles;
    const std::vector<AnsiString> newer = CheckNewerTestPrograms(0);
    std::vector<AnsiString> lines;
    for (int n = 1; n <= 2; ++n) {
        const AnsiString local = AnsiString(kProgramFolder) + kProgramFolders[n - 1];
        for (const AnsiString& from : std::vector<AnsiString>(CheckNewerTestPrograms(n))) {
            const AnsiString name = ExtractFileName(from);
            // A name that would leave the program folder is not written anywhere.
            const bool safe = hostfolders::IsSafeName(name);
            const AnsiString to = safe ? hostfolders::InFolder(local, name) : local + name;
            const bool copied = safe && CopyFile(from, to, false);
            if (copied) TransferredFiles.push_back(to);
            lines.push_back(HistoryStamp() + " - Testprogram " + to +
                            (copied ? " updated successfully." : " failed to update."));
        }
    }
    NewerTestPrograms = newer;
    try {
        AppendHistoryLog(TestProgramPath + "HistoryTestProg.Log", lines);
    } catch (const std::exception&) {
        // The programs are in place; only the host's history misses these lines.
    }
    if (!TransferredFiles.empty()) {
        AllowContinueReel = false;
        SaveSettings(false);
    }
    return TransferredFiles;
}

void COrvoNet::EmptyTempFolders()
{
    if (!ActivateOrvoNet || !DirectoryExists(kTempFolder)) return;
    const TDateTime now = Now();
    for (const AnsiString& name : hostfolders::PlainFiles(kTempFolder)) {
        const AnsiString path = kTempFolder + name;
        const double days = std::trunc(now - FileAge(path));
        if (days >= AutoPurgeAfterDays) DeleteFile(path);
    }
}

AnsiString COrvoNet::RestartMarkerPath() const { return ProductDirectoryPath + kRestartMarker; }

bool COrvoNet::ClearRestartMarker()
{
    RestartMarkerStuck =
        IsRestartRequested() && !DeleteFile(rtl::FindFileNoCase(RestartMarkerPath()));
    return !RestartMarkerStuck;
}
