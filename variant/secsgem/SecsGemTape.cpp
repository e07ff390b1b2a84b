// The tape datalogs of tape stations 1 and 2 ("Datalog\TapeDatalog\Tape<n>.txt", one record
// "<counter>,<unit ID>" per taped unit), turned at each reel end into a reel summary and a
// unit-ID list and then emptied; and the age purge of the link's three folders. The records and
// the reel files come from the hand-over thread, the purge from the GUI thread's lot start.
#include "platform/net/LinkDatalog.h"
#include "platform/net/TcpClientLink.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Strings.h"
#include "secsgem/SecsGemClient.h"

namespace {

// The records of a tape datalog in file order (CR LF or LF ends a line).
std::vector<AnsiString> ReadLines(const AnsiString& path)
{
    // A last line without a line end still counts, and a line end at the very end adds no empty
    // record: "1,A", CR LF, "2,B" gives two lines with or without a final CR LF. Blank lines in
    // between are kept as empty records, and a file that does not exist gives none.
    std::vector<AnsiString> lines;
    const std::string bytes = FileExists(path) ? rtl::ReadWholeFile(path) : std::string();
    size_t at = 0;
    while (at < bytes.size()) {
        size_t end = bytes.find('\n', at);
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        at = end + 1;
    }
    return lines;
}

// Turns a failed write into false, so the reel end can report it and go on with its remaining
// steps.
bool Replace(const AnsiString& path, const std::string& bytes)
{
    try {
        rtl::WriteFileAtomic(path, bytes);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Only asks whether SafeFileName accepts the name without throwing; its result is dropped, and the
// caller goes on to use the name as it was given.
bool SafeName(const AnsiString& name)
{
    try {
        rtl::SafeFileName(name);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

AnsiString TSecsGemTHDataClientTCPIP::TapeDatalogPath(int tape) const
{
    return TapeDatalogDir + "Tape" + IntToStr(tape) + ".txt";
}

bool TSecsGemTHDataClientTCPIP::TapeFolderReady()
{
    if (DirectoryExists(TapeDatalogDir) || ForceDirectories(TapeDatalogDir)) return true;
    WindowLine("Fail to create Tape Datalog directory !");
    return false;
}

// Opens the tape's file at the first write after a close and leaves it open for the next unit. The
// lock covers check, open and write together. False means a tape other than 1 or 2, or a file that
// could not be opened or written.
bool TSecsGemTHDataClientTCPIP::WriteTapeDatalog(short tape, const AnsiString& text)
{
    if (tape != 1 && tape != 2) return false;
    std::lock_guard<std::mutex> hold(tapeLock_);
    net::TLinkDatalogFile& file = tapeFiles_[size_t(tape - 1)];
    if (!file.IsOpen() && !file.Open(TapeDatalogPath(tape))) return false;
    return file.Write(text);
}

// Pocket 12 and unit U7 become the line "12,U7". A failed write is reported in the window, and in
// the link's log as well when that is switched on, but does not stop the caller from reporting the
// unit.
void TSecsGemTHDataClientTCPIP::AppendTapeDatalog(short tape, const AnsiString& count,
                                                  const AnsiString& unitId)
{
    const AnsiString record = count + "," + unitId + "\r\n";
    if (WriteTapeDatalog(tape, record)) return;
    WindowLine("Fail to Write Tape" + IntToStr(tape) + "log into TapeDatalog directory !");
    if (ActivateDatalog)
        WriteSecsGemDatalog(net::LinkLogTime(Now()) + "--Message: Fail to write Tape" +
                            IntToStr(tape) + " (" + record +
                            ") log into TapeDatalog directory!\r\n");
}

// The next WriteTapeDatalog opens the file again, so this is no lasting stop to the records.
void TSecsGemTHDataClientTCPIP::CloseTapeDatalog(int tape)
{
    if (tape != 1 && tape != 2) return;
    std::lock_guard<std::mutex> hold(tapeLock_);
    tapeFiles_[size_t(tape - 1)].Close();
}

// Works out the texts and names of a reel end from the datalog without writing anything. Lot L5,
// bin 3, Good and label ABC12345 with records "1,U1" and "2,U2" give a summary headed
// "L5,3,Good,ABC12345," followed by both records, and the unit list "U1,U2".
TSecsGemTHDataClientTCPIP::ReelEnd TSecsGemTHDataClientTCPIP::ReelEndOf(
    short tape, bool complete, const AnsiString& lotId, const AnsiString& binNo,
    const AnsiString& binDescription, const AnsiString& labelPart, const AnsiString& reelId)
{
    ReelEnd reel;
    reel.Summary = lotId + "," + binNo + "," + binDescription + "," + labelPart + ",\r\n";
    bool first = true;
    for (const AnsiString& line : ReadLines(TapeDatalogPath(tape))) {
        reel.Summary += line + "\r\n";
        const size_t comma = line.find(',');
        // Drops the counter up to the first comma and keeps the rest, so a unit ID with commas of
        // its own stays whole. A line without a comma is taken as it is.
        reel.UnitIDs +=
            (first ? "" : ",") + (comma == std::string::npos ? line : line.substr(comma + 1));
        first = false;
    }
    reel.UnitIDs += "\r\n";
    // The time in the name is taken once, here, and stored with the reel, so finishing it again
    // reuses the name. An incomplete reel on tape 2 ends in "_IncTape2_L5_ABC12345.txt".
    reel.SummaryName = FormatDateTime("yyyymmddhhnnss", Now()) + (complete ? "_Tape" : "_IncTape") +
                       IntToStr(tape) + "_" + lotId + "_" + labelPart + ".txt";
    reel.ReelID = reelId;
    return reel;
}

// Writes the summary into the tape folder and the unit list into the link's folder. Each failure
// gives a window line and the next step still runs, so one bad name or folder does not hold up the
// other file.
void TSecsGemTHDataClientTCPIP::WriteReelFiles(const ReelEnd& reel)
{
    TapeFolderReady();
    // The lot ID and the label come from the host and the reel's label: neither may name
    // another folder.
    if (!SafeName(reel.SummaryName) || !Replace(TapeDatalogDir + reel.SummaryName, reel.Summary))
        WindowLine("Fail to write reel summary file " + reel.SummaryName + " !");
    if (!DirectoryExists(SecsGemDatalogDir) && !ForceDirectories(SecsGemDatalogDir))
        WindowLine("Fail to create SECSGEM Datalog directory !");
    const AnsiString name = reel.ReelID + ".txt";
    if (!SafeName(name) || !Replace(SecsGemDatalogDir + name, reel.UnitIDs))
        WindowLine("Fail to write reel unit ID list " + name + " !");
    // GetVidValue reads these two for VIDs 176 and 177 under the same lock. UnitIDList is given
    // the name of the list file, not the IDs.
    std::lock_guard<std::recursive_mutex> hold(valuesLock_);
    ReelID = reel.ReelID;
    UnitIDList = name;
}

void TSecsGemTHDataClientTCPIP::EmptyTapeDatalog(short tape)
{
    TapeFolderReady();
    {
        // One hold of the lock covers both closing and emptying, so no record can reopen the file
        // between the two.
        std::lock_guard<std::mutex> hold(tapeLock_);
        if (tape == 1 || tape == 2) tapeFiles_[size_t(tape - 1)].Close();
        Replace(TapeDatalogPath(tape), "");
    }
    Diagnostic("Empty Tape" + IntToStr(tape) + " UnitID log done!");
    if (ActivateDatalog)
        WriteSecsGemDatalog(net::LinkLogTime(Now()) + "--Message: Empty Tape" + IntToStr(tape) +
                            " UnitID log done!\r\n");
}

// Without the hook no folder is purged. With it, one age in days, asked for once, applies to all
// three folders.
void TSecsGemTHDataClientTCPIP::PurgeDatalogFolders()
{
    if (!links_.AutoPurgeAfterDays) return;
    const int days = links_.AutoPurgeAfterDays();
    for (const AnsiString& folder : {TapeDatalogDir, SecsGemDatalogDir, UnitIDLogDir})
        net::PurgeTextFiles(folder, days);
}
