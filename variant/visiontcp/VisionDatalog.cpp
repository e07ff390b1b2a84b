// The vision link's TX/RX datalog "Datalog\VisionDatalog\<new-lot stamp>_<lot>_<n>.txt": one
// file per lot, continued in the next file beyond 1048576 bytes; its name and index are settings,
// so a restart during a lot goes on in the same file. GUI thread only.
#include "platform/rtl/Clock.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Strings.h"
#include "visiontcp/VisionTCPIP.h"

#include <cmath>
#include <filesystem>
#include <system_error>

AnsiString TVisionTCPIP::DatalogName(const AnsiString& stamp, const AnsiString& lot,
                                     int index) const
{
    return net::LotDatalogName(stamp, lot, index);
}

void TVisionTCPIP::CloseHandle() { logFile_.Close(); }

bool TVisionTCPIP::OpenLogFile()
{
    // Fullness is tested before a write, so a text is not split between files. When file 1 is
    // full, the index becomes 2 and the new name is saved, letting a restart go on in file 2.
    if (logFile_.IsOpen()) {
        if (!logFile_.Full()) return true;
        CloseHandle();
        ++LastFileIndexNo;
        VisionDatalogFileName =
            DatalogName(links_.TimeStampNewLot ? links_.TimeStampNewLot() : AnsiString(),
                        links_.StartLotNo ? links_.StartLotNo() : AnsiString(), LastFileIndexNo);
        SaveToRegistry();
    }
    return !VisionDatalogFileName.empty() && logFile_.Open(DatalogDir + VisionDatalogFileName);
}

bool TVisionTCPIP::WriteLog(const AnsiString& text)
{
    // With no name set, as after EndLotLogFile, one is made from the current stamp, lot and index.
    if (VisionDatalogFileName.empty()) {
        VisionDatalogFileName =
            DatalogName(links_.TimeStampNewLot ? links_.TimeStampNewLot() : AnsiString(),
                        links_.StartLotNo ? links_.StartLotNo() : AnsiString(), LastFileIndexNo);
        if (VisionDatalogFileName.empty()) return false;
        SaveToRegistry();
    }
    return OpenLogFile() && logFile_.Write(text);
}

bool TVisionTCPIP::StartLotLogFile(const AnsiString& timeStampNewLot, const AnsiString& startLotNo)
{
    // A folder that cannot be made is only reported; the open below decides the result.
    if (!DirectoryExists("Datalog") && !ForceDirectories("Datalog"))
        ErrorLine("Fail to create Datalog directory !!");
    if (!DirectoryExists(DatalogDir) && !ForceDirectories(DatalogDir))
        ErrorLine("Fail to create Vision Datalog directory !!");
    // Must come first: OpenLogFile keeps a file that is still open, so the new lot would go into
    // the old one.
    CloseHandle();
    LastFileIndexNo = 1;
    VisionDatalogFileName = DatalogName(Trim(timeStampNewLot), Trim(startLotNo), 1);
    SaveToRegistry();
    if (!OpenLogFile()) return false;
    PurgeDatalogs();
    return true;
}

void TVisionTCPIP::EndLotLogFile()
{
    CloseHandle();
    // Cleared and saved so that a restart does not resume the ended lot's file.
    VisionDatalogFileName.clear();
    SaveToRegistry();
}

// Keeps the name, unlike EndLotLogFile, so the next write reopens the same file.
void TVisionTCPIP::CloseLogFile() { CloseHandle(); }

// Every "*.txt" of the folder at least "AutoPurgeAfterDays" whole days old goes.
void TVisionTCPIP::PurgeDatalogs()
{
    if (!Link.ActivateDatalog || !links_.AutoPurgeAfterDays || !DirectoryExists(DatalogDir)) return;
    const int days = links_.AutoPurgeAfterDays();
    std::error_code ec;
    // With the error code, a folder that cannot be opened gives an empty loop instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(rtl::NativePath(DatalogDir), ec)) {
        if (!entry.is_regular_file(ec) || entry.path().extension() != ".txt") continue;
        const AnsiString path = DatalogDir + entry.path().filename().string();
        const TDateTime age = FileAge(path);
        // A negative age means no file time; used below, it would count as very old and delete the
        // file.
        if (age < 0) continue;
        // With a limit of 30, a file 29.9 days old counts as 29 and stays.
        if (std::trunc(double(Now()) - double(age)) >= days) DeleteFile(path);
    }
}
