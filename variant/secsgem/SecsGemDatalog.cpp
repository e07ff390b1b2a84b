// The link's datalog "Datalog\SecsGemDatalog\<lot start>_<lot>_<n>.txt": one file per lot,
// continued in the next file beyond 1048576 bytes; its name and index are settings, so a restart
// during a lot goes on in the same file. Lines come from the GUI thread and the hand-over thread.
#include "core/GlobalVariable.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Strings.h"
#include "secsgem/SecsGemClient.h"

AnsiString TSecsGemTHDataClientTCPIP::DatalogName(const AnsiString& lotStart,
                                                  const AnsiString& lotNo, int index) const
{
    return net::LotDatalogName(lotStart, lotNo, index);
}

// Takes no lock itself: its callers here hold datalogLock_, a std::mutex that one thread must not
// lock twice. CloseDatalogFile is the variant that locks.
void TSecsGemTHDataClientTCPIP::CloseHandle() { secsGemDatalogFile_.Close(); }

bool TSecsGemTHDataClientTCPIP::OpenSecsGemDatalog()
{
    if (secsGemDatalogFile_.IsOpen()) {
        // Fullness is tested before a write, so the line that fills file 1 stays in it and the
        // next call moves on to index 2.
        if (!secsGemDatalogFile_.Full()) return true;
        CloseHandle();
        ++LastFileIndexNo;
        SecsGemDatalogFileName = DatalogName(LotStartText(), LotNoText(), LastFileIndexNo);
        SaveToRegistry();
    }
    return !SecsGemDatalogFileName.empty() &&
           secsGemDatalogFile_.Open(SecsGemDatalogDir + SecsGemDatalogFileName);
}

AnsiString TSecsGemTHDataClientTCPIP::LotStartText() const
{
    return globals_ ? globals_->TimeStampNewLot : AnsiString();
}

AnsiString TSecsGemTHDataClientTCPIP::LotNoText() const
{
    return globals_ ? globals_->StartLotNo : AnsiString();
}

bool TSecsGemTHDataClientTCPIP::WriteSecsGemDatalog(const AnsiString& text)
{
    std::lock_guard<std::mutex> hold(datalogLock_);
    // EndSecsGemDatalog leaves the name empty; a line after it gets a name built from the
    // settings' lot start and lot number.
    if (SecsGemDatalogFileName.empty()) {
        SecsGemDatalogFileName = DatalogName(LotStartText(), LotNoText(), LastFileIndexNo);
        if (SecsGemDatalogFileName.empty()) return false;
        SaveToRegistry();
    }
    return OpenSecsGemDatalog() && secsGemDatalogFile_.Write(text);
}

bool TSecsGemTHDataClientTCPIP::StartSecsGemDatalog(const AnsiString& lotStartTime,
                                                    const AnsiString& lotNo)
{
    std::lock_guard<std::mutex> hold(datalogLock_);
    if (!DirectoryExists(SecsGemDatalogDir) && !ForceDirectories(SecsGemDatalogDir))
        WindowLine("Fail to create SecsGem Datalog directory !!");
    // Must come before the new name is set: with the old file still open and not full,
    // OpenSecsGemDatalog would return true at once and the new lot's lines would go on into it.
    CloseHandle();
    LastFileIndexNo = 1;
    SecsGemDatalogFileName = DatalogName(Trim(lotStartTime), Trim(lotNo), 1);
    SaveToRegistry();
    if (!OpenSecsGemDatalog()) return false;
    PurgeDatalogFolders();
    return true;
}

void TSecsGemTHDataClientTCPIP::EndSecsGemDatalog()
{
    std::lock_guard<std::mutex> hold(datalogLock_);
    CloseHandle();
    // Saved empty as well, so a restart does not go on in the ended lot's file.
    SecsGemDatalogFileName.clear();
    SaveToRegistry();
}

// Keeps the name and index, unlike EndSecsGemDatalog, so the next write opens the same file again.
void TSecsGemTHDataClientTCPIP::CloseDatalogFile()
{
    std::lock_guard<std::mutex> hold(datalogLock_);
    CloseHandle();
}
