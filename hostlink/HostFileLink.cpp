/*
 * Implements the core of a host link side: its lot files, stored settings, uploads, history logs,
 * and the clearing of counters between lots. The constructor makes the folders, loads the settings
 * and then picks the master-data source. Setters change a member and save it, while lot data pass
 * through a CLotFile that stays open and locked between writes. UploadFile compares a local file
 * with the host's copy, the backup and a mark before sending, and its result becomes history lines
 * through UploadHistory.
 */
#include "hostlink/HostFileLink.h"

#include "core/BuildTraits.h"

#include "hostlink/HostTesterLink.h"
#include "model/QMHostLink.h"
#include "model/BinSorter.h"
#include "model/HandlerBinSorter.h"
#include "model/LotInfo.h"
#include "model/HighYieldBinSorter.h"
#include "model/OtherRejectBinSorter.h"
#include "model/QuelmMaster.h"
#include "platform/registry/RegistryRecord.h"
#include "model/TapeStation.h"
#include "model/VisionRejectBinSorter.h"
#include "platform/rtl/DurableWrite.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Strings.h"

#include <cerrno>
#include <chrono>
#include <exception>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <utility>

// ---- Lot files ----

bool CLotFile::Open(const AnsiString& path, bool create, bool truncate)
{
    // One object holds one file at a time; opening another closes the first and releases its lock.
    Close();
    int flags = O_RDWR | O_CLOEXEC;
    if (create) flags |= O_CREAT;
    if (truncate) flags |= O_TRUNC;
    const std::string native = rtl::FindFileNoCase(path);
    const int fd = ::open(native.c_str(), flags, 0644);
    if (fd < 0) return false;
    // Held like a file opened without sharing: an upload of the open lot's file fails.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::lseek(fd, 0, SEEK_END) < 0) {
        ::close(fd);
        return false;
    }
    // Set only after the lock and the seek have succeeded, so a failed Open leaves the object
    // closed.
    fd_ = fd;
    path_ = native;
    return true;
}

// Writes from the end position that Open set. A write may take only part of the text, so the loop
// goes on with the rest and repeats a call that a signal interrupted. On a failure the part
// already written stays in the file.
bool CLotFile::Append(const AnsiString& text)
{
    if (fd_ < 0) return false;
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += std::size_t(n);
    }
    rtl::durable::Written("file " + path_);
    return true;
}

void CLotFile::Close()
{
    if (fd_ < 0) return;
    ::close(fd_);
    // Marks the object closed, so a second Close does nothing and cannot close a descriptor that
    // has since been given to another file.
    fd_ = -1;
}

// Shared by all sides, like KeepResponsive below.
bool COrvoNet::flowRunning_ = false;
// May be empty; WaitTester calls it between its short sleeps when it is set.
std::function<void()> COrvoNet::KeepResponsive;

COrvoNet::COrvoNet(AnsiString side, AnsiString registryKey, int machineType,
                   CTapeStation* const* tapeStations, CBinSorter* binSorter,
                   COtherRejectBinSorter* otherRejectSorter, CLotInfo* lotInfo,
                   CHighYieldBinSorter* highYieldSorter, CVisionRejectBinSorter* visionRejectSorter,
                   CHandlerBinSorter* handlerBinSorter, IHostTesterLink* tester1,
                   IHostTesterLink* tester2, CQuelmMaster* masterLink)
    : Side(std::move(side)),
      RegistryKey(std::move(registryKey)),
      MachineType(machineType),
      TapeStations(tapeStations),
      BinSorter(binSorter),
      OtherRejectSorter(otherRejectSorter),
      HighYieldSorter(highYieldSorter),
      VisionRejectSorter(visionRejectSorter),
      HandlerBinSorter(handlerBinSorter),
      LotInfo(lotInfo),
      Tester1(tester1),
      Tester2(tester2),
      MasterLink(masterLink)
{
    for (const char* folder : {kLotFolder, kTempFolder, "LogFiles\\"})
        if (!DirectoryExists(rtl::FindFileNoCase(folder))) CreateDir(folder);
    ForceDirectories(AnsiString(kProgramFolder) + "FIRST\\");
    ForceDirectories(AnsiString(kProgramFolder) + "SECOND\\");
    // Must come before DetectDbSource, which depends on the loaded ActivateOrvoNet and
    // ProductDirectoryPath.
    LoadSettings(true);
    // A marker that stays would close the program again at every start: one that cannot be
    // deleted is reported in the online log instead, and the program runs.
    ClearRestartMarker();
    Trace("zn obj constructor");
    DetectDbSource();
}

// The values, the setup values first, then the lot-run values. A load with all reads (or fills)
// both groups; the short load only the counters and the continue gate; a save writes the lot-run
// values, and with all the setup values before them.
CRegistryRecord COrvoNet::Record(Values which)
{
    CRegistryRecord r(RegistryKey + "\\Settings");
    // Kept short so that a reload in the middle of a lot does not overwrite the setup values, file
    // names or lot state in memory.
    if (which == Values::LoadCounters) {
        r.Integer("TestedUnitCount", TestedUnitCount)
            .Integer("LinesDatalog", LinesDatalog)
            .Bool("AllowContinueReel", AllowContinueReel);
        return r;
    }
    if (which == Values::All)
        r.Bool("ActivateOrvoNet", ActivateOrvoNet)
            .Bool("ActivateDebugger", ActivateDebugger)
            .String("MachineID", MachineID)
            .String("DatalogPath", DatalogPath)
            .String("ProtocolPath", ProtocolPath)
            .String("ProductDirectoryPath", ProductDirectoryPath)
            .String("TestProgramPath", TestProgramPath)
            .Integer("SampleInterval", SampleInterval)
            .Integer("SampleLimitSize", SampleLimitSize)
            .Bool("DoSamplingCheck", DoSamplingCheck)
            .Integer("AutoPurgeAfterDays", AutoPurgeAfterDays)
            .Integer("HistoryLogMaxLines", HistoryLogMaxLines)
            .Bool("LockKeyboard", LockKeyboard)
            .String("LastUsedDBFolder", LastUsedDBFolder);
    r.String("FilenameDatalog", FilenameDatalog)
        .String("FilenameProtocol", FilenameProtocol)
        .Integer("TestedUnitCount", TestedUnitCount)
        .Integer("LinesDatalog", LinesDatalog)
        .Bool("StoreDatalogHeader", StoreDatalogHeader)
        .Bool("AllowMachineToRun", AllowMachineToRun)
        .Bool("AllowContinueReel", AllowContinueReel)
        .Bool("LotPrerunActive", LotPrerunActive)
        .String("LotID", LotID)
        .Integer("LotTester1No", Tester1No)
        .Integer("LotTester2No", Tester2No)
        .Integer("LotEndTester1Owed", LotEndTester1Owed)
        .Integer("LotEndTester2Owed", LotEndTester2Owed)
        .Bool("LotEndTestersAsked", LotEndTestersAsked)
        .Integer("LotEndProtocolSize", LotEndProtocolSize)
        .String("LotEndSummaryOwed", LotEndSummaryOwed);
    return r;
}

bool COrvoNet::LoadSettings(bool all)
{
    return Record(all ? Values::All : Values::LoadCounters).Load();
}

bool COrvoNet::SaveSettings(bool all) { return Record(all ? Values::All : Values::LotRun).Save(); }

// Also the null test for MasterLink; code that uses the pointer relies on calling this first.
bool COrvoNet::IsMasterLinkActive() const { return MasterLink && MasterLink->Activated; }

bool COrvoNet::SetActivated(bool on)
{
    ActivateOrvoNet = on;
    Trace(on ? "activate zn" : "deactivate zn");
    return SaveSettings(true);
}

bool COrvoNet::SetDebugMode(bool on)
{
    ActivateDebugger = on;
    Trace(on ? "activate zn debug mode" : "deactivate zn debug mode");
    return SaveSettings(true);
}

// Blanks around the ID are cut off, and an ID of blanks only is ignored, so a machine ID can be
// replaced but not emptied here.
void COrvoNet::SetMachineID(AnsiString id)
{
    if (id == MachineID) return;
    id = Trim(id);
    if (id.empty()) return;
    MachineID = id;
    SaveSettings(true);
}

// Serves the four path setters, each passing its own member to be changed in place. Unlike the
// machine ID, a path may be set to empty, which for the product directory turns the network folder
// search off.
void COrvoNet::SetHostPath(AnsiString& member, AnsiString path)
{
    if (path == member) return;
    path = Trim(path);
    // The folder part: a text without its final "\" stands for its parent folder.
    if (!path.empty()) path = rtl::NormaliseFolder(ExtractFilePath(path));
    member = path;
    SaveSettings(true);
}

void COrvoNet::SetDatalogPath(AnsiString path) { SetHostPath(DatalogPath, std::move(path)); }
void COrvoNet::SetProtocolPath(AnsiString path) { SetHostPath(ProtocolPath, std::move(path)); }
void COrvoNet::SetProductDirectoryPath(AnsiString path)
{
    SetHostPath(ProductDirectoryPath, std::move(path));
}
void COrvoNet::SetTestProgramPath(AnsiString path)
{
    SetHostPath(TestProgramPath, std::move(path));
}

void COrvoNet::SetAutoPurgeAfterDays(int days)
{
    if (days == AutoPurgeAfterDays) return;
    AutoPurgeAfterDays = days;
    SaveSettings(true);
}

// A limit of 0 or less keeps all lines. A smaller limit shortens a log only when the next line is
// added to it.
void COrvoNet::SetHistoryLogMaxLines(int lines)
{
    if (lines == HistoryLogMaxLines) return;
    HistoryLogMaxLines = lines;
    SaveSettings(true);
}

// Reads the gate afresh from the store instead of trusting memory. The same load replaces
// TestedUnitCount and LinesDatalog, so changes to these counters must be saved before this is
// called.
bool COrvoNet::IsContinueReelAllowed()
{
    LoadSettings(false);
    return AllowContinueReel;
}

bool COrvoNet::IsRestartRequested() const
{
    return FileExists(rtl::FindFileNoCase(ProductDirectoryPath + kRestartMarker));
}

// An open handle is returned as it is and the path is not compared, so a handle must be closed
// before it can serve another file. Creation is tried only after opening an existing file has
// failed.
bool COrvoNet::OpenDataFile(CLotFile& file, const AnsiString& path, bool create)
{
    Trace("getfile " + path);
    if (file.IsOpen()) {
        Trace("getfile success");
        return true;
    }
    Trace("attempt open");
    if (!file.Open(path, false, false) && create) {
        Trace("attempt create");
        file.Open(path, true, false);
    }
    if (file.IsOpen()) {
        Trace("fileseek eof");
        return true;
    }
    Trace("getfile failed");
    return false;
}

// Sends a file, keeps a backup copy and deletes the original. True means the host has or had the
// file, even if the backup or the deletion failed; those show only in the result. Both result and
// told may be left empty.
bool COrvoNet::UploadFile(const AnsiString& localPath, const AnsiString& remotePath,
                          UploadResult* result,
                          const std::function<void(const UploadResult&)>& told)
{
    Trace("upload files");
    UploadResult r;
    const std::string local = rtl::FindFileNoCase(localPath);
    const std::string remote = rtl::FindFileNoCase(remotePath);
    const AnsiString backup = AnsiString(kTempFolder) + ExtractFileName(localPath);
    const std::string kept = rtl::FindFileNoCase(backup);
    const std::string sending = rtl::FindFileNoCase(backup + kSendingSuffix);
    // The same bytes at the host mean the copy was done earlier, so only the backup and the
    // deletion remain.
    r.alreadyHeld = FileExists(local) && FileExists(remote) && SameBytes(local, remote);
    // A backup with the same bytes means an earlier upload got past the host copy but left the
    // local file behind. Nothing is sent again, even though the host no longer shows the file.
    r.alreadySent =
        !r.alreadyHeld && FileExists(local) && FileExists(kept) && SameBytes(local, kept);
    // A file the last upload had begun to send when the program stopped, that the host does not
    // hold now: a host that takes its files away may have had it. Told once, not sent blindly:
    // its mark goes, so the upload after this one sends it.
    r.maybeSent = !r.alreadyHeld && !r.alreadySent && FileExists(local) && FileExists(sending) &&
                  SameBytes(local, sending);
    if (r.maybeSent) {
        DeleteFile(sending);
        if (result) *result = r;
        if (told) told(r);
        return false;
    }
    if (!r.alreadyHeld && !r.alreadySent) {
        // Marked as under way before the host sees a byte, so that a stop before its backup
        // copy is made leaves a file that can be told from one never sent. A mark that cannot be
        // written sends the file all the same, as before the mark.
        bool marked = false;
        try {
            rtl::WriteFileAtomic(sending, rtl::ReadWholeFile(local));
            marked = true;
        } catch (const std::exception&) {
            Trace("upload mark failed");
        }
        // On a failed copy the mark is removed again, so the next upload sends the file instead of
        // reporting it as perhaps sent.
        if (!CopyFile(local, remote, false)) {
            Trace("upload failed");
            if (marked) DeleteFile(sending);
            if (result) *result = r;
            if (told) told(r);
            return false;
        }
        rtl::durable::Written("file " + remote);
    }
    // The host holds the file now: kept here it would go up again with the next upload.
    r.held = true;
    // The backup is still made for a file the host already held; only a file recognised by its
    // backup skips this copy.
    r.backedUp = r.alreadySent || CopyFile(local, kept, false);
    if (!r.backedUp)
        Trace("backup failed");
    else if (!r.alreadySent)
        rtl::durable::Written("file " + kept);
    // Called while the local file still exists, so r.deleted is still false here; only the result
    // filled in at the end shows the deletion.
    if (told) told(r);
    r.deleted = DeleteFile(local);
    if (!r.deleted) Trace("delete failed");
    // Without its backup copy a file still here keeps its mark: its next upload is not blind.
    if (r.deleted || r.backedUp) DeleteFile(sending);
    if (result) *result = r;
    return true;
}

// A file that cannot be read counts as different. Both files are read whole into memory.
bool COrvoNet::SameBytes(const std::string& a, const std::string& b)
{
    try {
        return rtl::ReadWholeFile(a) == rtl::ReadWholeFile(b);
    } catch (const std::exception&) {
        return false;
    }
}

// Turns an upload's result into history text. The order of the tests matters: maybeSent comes
// first, because such a file is not held either and would otherwise be logged as a failed upload.
std::vector<AnsiString> COrvoNet::UploadHistory(const AnsiString& stamp, const AnsiString& word,
                                                const AnsiString& name, const UploadResult& result)
{
    if (result.maybeSent) return {stamp + word + name + kMaybeSentText};
    const bool moved = result.held;
    std::vector<AnsiString> lines{stamp + word + name +
                                  (!moved               ? " uploading process failed."
                                   : result.alreadyHeld ? " already held by the host, not "
                                                          "uploaded again."
                                   : result.alreadySent ? " already uploaded, not uploaded again."
                                                        : " uploaded successfully.")};
    // A second line, since the upload itself did succeed.
    if (moved && !result.backedUp)
        lines.push_back(stamp + word + name + " backup copy into " + kTempFolder + " failed.");
    return lines;
}

AnsiString COrvoNet::NotDeletedHistory(const AnsiString& stamp, const AnsiString& word,
                                       const AnsiString& name)
{
    return stamp + word + name + " could not be deleted from " + kLotFolder +
           ", the next upload deletes it.";
}

AnsiString COrvoNet::HistoryStamp() { return DateTimeToStr(Now()); }

// Newest lines stand on top: adding a and b to a log holding x gives b, a, x, and a limit of 2
// then drops x from the end. The whole log is loaded and rewritten each time.
void COrvoNet::AppendHistoryLog(const AnsiString& path, const std::vector<AnsiString>& lines)
{
    if (lines.empty()) return;
    TStringList log;
    const std::string native = rtl::FindFileNoCase(path);
    if (FileExists(native)) log.LoadFromFile(native);
    for (const AnsiString& line : lines) log.Insert(0, line);
    if (HistoryLogMaxLines > 0)
        while (log.Count() > HistoryLogMaxLines) log.Delete(log.Count() - 1);
    log.SaveToFile(native);
}

// The text follows the time stamp directly, so callers start it with their own separator, such as
// " - ".
void COrvoNet::LotHistory(const AnsiString& text)
{
    AppendHistoryLog(kLotInfoLog, {HistoryStamp() + text});
}

// Lets the testers' late data come in. Each pass reads the open ports in ten slices and then stops
// the wait if no bytes are left. With a period of 200 and 5 passes a slice sleeps 20 ms and the
// sleeps add up to at most one second; at least one pass is made if maxPasses is not 0.
void COrvoNet::WaitTester(unsigned periodMs, unsigned maxPasses)
{
    if (!ActivateOrvoNet) return;
    Trace("wait tester");
    // Built anew for each use, so a port that opens or closes during the wait is taken up or left
    // out.
    const auto open = [this] {
        std::vector<IHostTesterLink*> links;
        for (IHostTesterLink* t : {Tester1, Tester2})
            if (t && t->IsPortOpen()) links.push_back(t);
        return links;
    };
    rtl::Clock& clock = rtl::CurrentClock();
    for (unsigned pass = 0; pass < maxPasses; ++pass) {
        for (int slice = 0; slice < 10; ++slice) {
            for (IHostTesterLink* t : open()) t->CheckDataBuffer();
            if (KeepResponsive) KeepResponsive();
            // Whole-number division: a period under 10 ms gives no sleep at all.
            clock.SleepFor(std::chrono::milliseconds(periodMs / 10));
        }
        bool pending = false;
        for (IHostTesterLink* t : open()) pending = pending || t->BytesInInputBuffer() > 0;
        if (!pending) break;
    }
}

bool COrvoNet::SetLotPrerunActive()
{
    // A pre-run the store did not keep is not begun: the flag stays as stored, so a restart
    // and this run agree on whether a pre-run is active.
    const bool before = LotPrerunActive;
    // While this is set and the master link is active, LogDatalog accepts records without counting
    // or storing them.
    LotPrerunActive = true;
    if (SaveSettings(false)) return true;
    LotPrerunActive = before;
    return false;
}

// Either tester may be absent or have its port closed; it is then passed over without an error.
void COrvoNet::ResetOpenTesterCounters()
{
    for (IHostTesterLink* t : {Tester1, Tester2})
        if (t && t->IsPortOpen()) t->CountersReset();
}

// Ends the pre-run without touching bins, stations or the unit counters, which ClearLotData
// resets. The result is true even if the settings could not be saved.
bool COrvoNet::ResetTesterCounters()
{
    ResetOpenTesterCounters();
    LotPrerunActive = false;
    SaveSettings(false);
    return true;
}

// Clears all counters first and names the bins afterwards. Each sorter and station may be null and
// is then skipped.
void COrvoNet::ClearAndNameAll()
{
    if (TapeStations)
        for (int i = 0; i < 6; ++i)
            if (TapeStations[i]) TapeStations[i]->Clear();
    if (BinSorter) BinSorter->ClearAll();
    if (OtherRejectSorter) OtherRejectSorter->ClearAll();
    // The variant build has only these two sorters, and its bins keep their names empty until
    // the host's bin table or the tester's bin definition names them.
    if (!build::kLotClearNamesBins) return;
    if (HighYieldSorter) HighYieldSorter->ClearAll();
    if (VisionRejectSorter) VisionRejectSorter->ClearAll();
    if (HandlerBinSorter) HandlerBinSorter->ClearAll();
    if (BinSorter) BinSorter->NameBinsForMachineType(MachineType);
    if (OtherRejectSorter) OtherRejectSorter->NameBins();
    if (HighYieldSorter) HighYieldSorter->NameBins();
    if (VisionRejectSorter) VisionRejectSorter->NameBins();
    if (HandlerBinSorter) HandlerBinSorter->NameBins();
}

// Brings the side back to an empty lot. Besides the bins, the units of products taken off must go,
// since SummaryBlock would add them to the next lot's total.
bool COrvoNet::ClearLotData()
{
    ClearAndNameAll();
    TapeChangeUnits = 0;
    TapeChangeLines.clear();
    // Drops pieces still waiting for the other tester, so they cannot be paired with one from the
    // next lot.
    EmptyPending();
    // Starts the sampling again: with an interval of 10 the next unit written is the tenth from
    // here.
    TestedUnitCount = 0;
    LinesDatalog = 0;
    ResetOpenTesterCounters();
    LotPrerunActive = false;
    SaveSettings(false);
    return true;
}

// Asks a tester for bin definitions when bins hold units but have no name. Tester 1's link is used
// if there is one, else tester 2's.
void COrvoNet::QueryBinDefinitions()
{
    IHostTesterLink* link = Tester1 ? Tester1 : Tester2;
    if (!BinSorter || !link) return;
    constexpr int kMostRequests = 5;
    int requests = 0;
    for (unsigned n = 1; n <= BinSorter->GetBinCount() && requests < kMostRequests; ++n) {
        const CBin* bin = BinSorter->GetBin(n);
        // Only a bin that holds units and has no name leads to a request; empty and named bins do
        // not count towards the limit of five.
        if (!bin || bin->GetTotal() == 0 || !bin->BinName.empty()) continue;
        link->HandlerBinDadudoSummary();
        ++requests;
        // The pause follows each request and blocks the caller, so five requests take about one
        // second.
        rtl::CurrentClock().SleepFor(std::chrono::milliseconds(200));
    }
}
