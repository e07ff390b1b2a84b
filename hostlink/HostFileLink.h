#pragma once
#include "platform/rtl/Types.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CBinSorter;
class CHandlerBinSorter;
class CHighYieldBinSorter;
class CLotInfo;
class COtherRejectBinSorter;
class CQuelmMaster;
class CRegistryRecord;
class CTapeStation;
class CVisionRejectBinSorter;
class IHostTesterLink;

// One lot file of a side (datalog or protocol), kept open for the whole lot and appended to. Its
// open state is explicit: on this platform every descriptor, 0 included, is a valid one.
class CLotFile {
public:
    CLotFile() = default;
    CLotFile(const CLotFile&) = delete;
    CLotFile& operator=(const CLotFile&) = delete;
    ~CLotFile() { Close(); }

    bool IsOpen() const { return fd_ >= 0; }
    // Opens the file for reading and writing; with create a missing file is made, with truncate
    // it is emptied. An already open file is closed first. False when it cannot be opened.
    bool Open(const AnsiString& path, bool create, bool truncate);
    // Appends the text whole at the end of the file; false when it did not go out whole.
    bool Append(const AnsiString& text);
    void Close();

private:
    int fd_ = -1;
    std::string path_;
};

// One side of the host file link ("1" serves the machine's lot, side A of a dual lot; "2" side B
// on the twin machine): its links, its settings (HKEY_LOCAL_MACHINE RegistryKey + "\Settings"),
// the side's lot state that the dual-lot manager, the tester form's QM-host handlers and the bin
// assignment read, the lot flows with the host, the lot's datalog, protocol and summary files,
// and the uploads, test-program downloads and master-data folders. Two exist, owned by the tester
// form; GUI thread only. Every object it points to belongs to the tester form.
class COrvoNet {
public:
    // Stores the links; loads the side's settings.
    COrvoNet(AnsiString side, AnsiString registryKey, int machineType,
             CTapeStation* const* tapeStations, CBinSorter* binSorter,
             COtherRejectBinSorter* otherRejectSorter, CLotInfo* lotInfo,
             CHighYieldBinSorter* highYieldSorter, CVisionRejectBinSorter* visionRejectSorter,
             CHandlerBinSorter* handlerBinSorter, IHostTesterLink* tester1,
             IHostTesterLink* tester2, CQuelmMaster* masterLink);
    COrvoNet(const COrvoNet&) = delete;
    COrvoNet& operator=(const COrvoNet&) = delete;

    // With `all` every value, else only the counters and "AllowContinueReel": each value that
    // exists is read, a missing one written from its member; false on a registry failure.
    bool LoadSettings(bool all = true);
    // With `all` the setup values too; the lot-run values always. False on a registry failure.
    bool SaveSettings(bool all = true);
    void SetMasterLink(CQuelmMaster* link) { MasterLink = link; }
    bool IsMasterLinkActive() const;

    // The side's switch, stored with the setup values; the result is the save's.
    bool SetActivated(bool on);

    // The side's first and second tester link, set by the lot start from its control file:
    // the station's tester `number` (1 to 4, 0 none).
    void SetTester1(IHostTesterLink* link, int number)
    {
        Tester1 = link;
        Tester1No = link ? number : 0;
    }
    void SetTester2(IHostTesterLink* link, int number)
    {
        Tester2 = link;
        Tester2No = link ? number : 0;
    }
    bool HasTester1() const { return Tester1 != nullptr; }
    bool HasTester2() const { return Tester2 != nullptr; }

    // A tester-driven lot pre-run begins; saved. Always true.
    bool SetLotPrerunActive();
    // The counters of every assigned open tester reset, the pre-run ended; saved. Always true.
    bool ResetTesterCounters();
    // Tape stations 1 to 6 and every sorter of the side cleared, the sorter bins named by machine
    // type, the lot's unit counts emptied, the testers' counters reset, the pre-run ended; saved.
    // Always true.
    bool ClearLotData();
    // Asks the side's first tester (else its second) for the bin definitions of at most five
    // bins that hold units but have no name, 200 ms apart.
    void QueryBinDefinitions();

    // The lot's summary block as the master host asks for it ("PROTOCOL"): lot id, input units
    // (with the QM bin-summary report), total units, one line per sorter bin holding units, the
    // other-reject bins with a QM bin number (with the report), the products taken off tape
    // stations during the lot and one line per tape station holding units. With the report the
    // counts leave retested units out. Lines end with CR LF.
    AnsiString ProtocolSummaryText() const;
    // Sends that block as ESC "D1", the block, ESC "D2" on the master-host options' link. False,
    // nothing built, without activated master-host options holding a tester link.
    bool SendMasterHostProtocolSummary();

    // ---- Uploads, test programs, master-data folders and the restart marker ----
    // (HostUploads.cpp, HostDbFolders.cpp)

    // The local master-data folder, relative to the working directory.
    static constexpr const char* kLocalDbFolder = "DB\\";

    // A file's last-write time as the packed DOS date and time (seconds halved), -1 for a
    // missing file; ages compare as signed integers.
    static std::int32_t PackedFileAge(const AnsiString& path);

    // Moves every closed datalog ("*.M") and protocol ("*.txt") of the lot folder to the host's
    // folder of its kind (a copy stays in the temporary folder); the open lot's two files stay.
    // Returns the names moved, datalogs first. What could not be moved is in UploadFailures.
    const std::vector<AnsiString>& UploadDataFiles();
    // Server test programs newer than the local copies (tester 0 both, 1 "FIRST\", 2 "SECOND\").
    const std::vector<AnsiString>& CheckNewerTestPrograms(int tester);
    // Local test programs newer than their server copies.
    const std::vector<AnsiString>& CheckLocalNewerTestPrograms();
    // Copies the newer server programs into the local program folders; the local paths written.
    const std::vector<AnsiString>& DownloadTestPrograms();
    // The complete master-data sub-folders of the product directory, or of "DB\".
    const std::vector<AnsiString>& CheckNetworkDbFolders();
    const std::vector<AnsiString>& CheckLocalDbFolders();
    // Copies every complete network set into its "DB\" sub-folder; false when one failed.
    bool CacheDbFolders();
    // Decides DbSource (run once the side is built, while it is activated).
    void DetectDbSource();
    // Brings the chosen set (a name from DbFolders, or empty) into "DB\". A copied set arrives
    // through a temporary folder and replaces "DB\"'s six files only once all six arrived.
    bool SelectDbFolder(const AnsiString& folder);
    // Deletes the temporary folder's copies at least AutoPurgeAfterDays old.
    void EmptyTempFolders();
    // The master-data set in a folder: all six files, the same dates, copied in order.
    bool IsDbFolderComplete(const AnsiString& folder) const;
    bool AreDbFilesCurrent(const AnsiString& source, const AnsiString& target) const;
    bool CopyDbFiles(const AnsiString& source, const AnsiString& target, bool deleteOnFailure);

    // The restart marker "restart.cmd" in the product directory.
    AnsiString RestartMarkerPath() const;
    // Removes the marker at start-up; false (and RestartMarkerStuck set) when it is there and
    // cannot be deleted. The program starts all the same.
    bool ClearRestartMarker();

    // What the last UploadDataFiles could not move: "<name>" per file left in the lot folder,
    // "HistoryDatalog.Log"/"HistoryProtocol.Log" when a history log could not be written, and
    // the host folder itself when it is set but unreachable while files of its kind wait.
    std::vector<AnsiString> UploadFailures;
    // The files the last UploadDataFiles moved to the host without their copy in
    // "Orvonet.Temp\".
    std::vector<AnsiString> BackupFailures;
    // The files the last UploadDataFiles (or lot start's own upload of the last lot's files)
    // copied to the host whose local file could not be deleted: not counted as moved; the next
    // upload finds the host holding them and deletes them then.
    std::vector<AnsiString> DeleteFailures;
    // The files the last UploadDataFiles (or the lot start's own upload) found marked as being
    // sent when the program stopped, that the host does not hold: kept, told once, and sent by
    // the upload after it.
    std::vector<AnsiString> MaybeSentFiles;
    std::vector<AnsiString> NewerTestPrograms, LocalNewerTestPrograms, TransferredFiles, DbFolders;
    bool RestartMarkerStuck = false;

    const AnsiString Side;
    const AnsiString RegistryKey;
    const int MachineType;
    CTapeStation* const* TapeStations;
    CBinSorter* BinSorter;
    COtherRejectBinSorter* OtherRejectSorter;
    CHighYieldBinSorter* HighYieldSorter;
    CVisionRejectBinSorter* VisionRejectSorter;
    CHandlerBinSorter* HandlerBinSorter;
    CLotInfo* LotInfo;
    IHostTesterLink* Tester1;
    IHostTesterLink* Tester2;
    // Stored with the lot-run values: a restart that completes the lot's end tells its testers.
    int Tester1No = 0, Tester2No = 0;
    // The station's tester link of a number (1 to 4), for a restart that owes the testers of the
    // lot it ended their messages before any lot start has named the side's testers.
    std::function<IHostTesterLink*(int)> TesterLink;
    CQuelmMaster* MasterLink;
    AnsiString VersionText;

    // ---- Setup values ----
    bool ActivateOrvoNet = false;
    bool ActivateDebugger = false;
    AnsiString MachineID = "KAVRON";
    AnsiString DatalogPath, ProtocolPath, ProductDirectoryPath, TestProgramPath;
    std::int32_t SampleInterval = 1;
    std::int32_t SampleLimitSize = 0;
    bool DoSamplingCheck = true;
    std::int32_t AutoPurgeAfterDays = 30;
    std::int32_t HistoryLogMaxLines = 200;
    bool LockKeyboard = true;
    AnsiString LastUsedDBFolder;

    // ---- Lot-run values ----
    AnsiString FilenameDatalog, FilenameProtocol;
    std::int32_t TestedUnitCount = 0;
    std::int32_t LinesDatalog = 0;
    bool StoreDatalogHeader = false;
    // The side's open lot: true from its lot start or continue until its lot end.
    bool AllowMachineToRun = true;
    bool AllowContinueReel = true;
    // A tester-driven lot pre-run is under way; while side 1's is on, every result goes to bin 0.
    bool LotPrerunActive = false;
    AnsiString LotID;
    // The numbers of the testers (0 none) owed the lot end's messages (bin-quantity summary,
    // record and datalog off): stored with the lot's close, before they go out, and cleared once
    // they have, so that a kill between the two leaves them to the restart's completion.
    std::int32_t LotEndTester1Owed = 0, LotEndTester2Owed = 0;
    // Once the messages have gone out: the protocol file's size then. The testers' summaries
    // are owed to it until they are written (the file has grown): a restart asks again only
    // while it has not.
    bool LotEndTestersAsked = false;
    std::int32_t LotEndProtocolSize = 0;
    // The lot's summary block owed to its protocol file, its pieces apart by a record separator:
    // composed and stored with the lot's close, before it is written, and cleared once it is, so
    // that a kill between the two leaves the block, as the close counted it, to the restart.
    AnsiString LotEndSummaryOwed;

    // Products taken off a tape station during the lot: one summary line each ("Sort:"), and the
    // units taped under them. Held in memory; emptied with the lot's data.
    std::vector<AnsiString> TapeChangeLines;
    std::int32_t TapeChangeUnits = 0;

    // ==== The lot files, the lot flows and the summaries (host lot side) ====

    // The failure of a restart marker that cannot be deleted at construction. Not thrown:
    // a stuck marker never stops the station (RestartMarkerStuck, reported in the online log).
    class EServerPermissionProblem {};

    // Every lot flow of both sides runs one at a time: while one waits for its testers, a second
    // lot command (from a window the wait keeps responsive) is refused with this text.
    static constexpr const char* kFlowBusyText =
        "OrvoNet: a lot command is still waiting for the testers, please wait.";
    static bool IsFlowRunning() { return flowRunning_; }
    // The text of the last refusal or failure of a lot flow, for the caller's status line; empty
    // after a flow that succeeded.
    AnsiString LastFlowError;

    // Called while WaitTester waits, between the testers' data, so the windows stay responsive;
    // bound at start-up to the event loop. A lot command reached from it is refused (above).
    static std::function<void()> KeepResponsive;

    // The module setup's "Debug Orvonet" switch, stored with the setup values; the save's result.
    bool SetDebugMode(bool on);
    void SetMachineID(AnsiString id);
    void SetDatalogPath(AnsiString path);
    void SetProtocolPath(AnsiString path);
    void SetProductDirectoryPath(AnsiString path);
    void SetTestProgramPath(AnsiString path);
    void SetAutoPurgeAfterDays(int days);
    void SetHistoryLogMaxLines(int lines);
    void SetSampleInterval(unsigned n);
    void SetSampleLimitSize(unsigned n);
    void SetDoSamplingCheck(bool on);
    bool IsContinueReelAllowed();
    bool IsRestartRequested() const;
    // The marker asks for a restart still to come: it is there and is not the one that could not
    // be removed at start-up, which asked for the restart this run is.
    bool IsRestartPending() const { return !RestartMarkerStuck && IsRestartRequested(); }
    // Diagnostic hook: the texts are discarded.
    void Trace(const AnsiString&) const {}

    // Opens the file when it is not open yet (made when missing and create is set) and positions
    // at its end; true when it is open afterwards.
    bool OpenDataFile(CLotFile& file, const AnsiString& path, bool create);
    // How one file's upload went, beyond whether the host holds it.
    struct UploadResult {
        bool held = false;         // the host holds the file (what the call returns)
        bool backedUp = false;     // its copy in "Orvonet.Temp\" made
        bool alreadyHeld = false;  // the host held the same bytes under its name: not sent again
        // Its backup copy (made only once the host had it) holds the same bytes: a kill before
        // the local delete left it, and a host that takes its files away has had it. Not sent.
        bool alreadySent = false;
        bool deleted = false;  // the local file is gone
        // The last upload had begun sending these bytes when the program stopped, and the host
        // does not hold them: not sent, told once, sent by the next upload.
        bool maybeSent = false;
    };
    // Beside the backup copy's name, the mark of a file whose host copy is under way.
    static constexpr const char* kSendingSuffix = ".sending";
    static constexpr const char* kMaybeSentText =
        " may have reached the host before the program stopped, and the host does not hold it: "
        "not uploaded again now, the next upload sends it.";
    // Marks the file as under way ("<backup>.sending", its bytes), copies it to the host (unless
    // the host holds the same bytes under its name already, or the backup copy does, as a kill
    // between the copy and the delete leaves it; a mark of the same bytes with neither is a file
    // maybe sent: only told, in result, and its mark dropped), then into
    // "Orvonet.Temp\", then told (before the delete, so that a kill cannot lose its history line),
    // then deletes it. True once the host holds the file: the local file goes even when the
    // station's own backup copy could not be made; a local file that cannot be deleted is in result
    // (its next upload finds the host holding it and only deletes it); a host copy that failed
    // leaves the local file for the next upload.
    bool UploadFile(const AnsiString& localPath, const AnsiString& remotePath,
                    UploadResult* result = nullptr,
                    const std::function<void(const UploadResult&)>& told = {});
    // The history lines of one file's upload: the upload's own line (uploaded, already held by
    // the host, failed), and for a file that moved without its backup copy a line of its own, so
    // the host never reads it as not taken. With the result of the delete: the line of a local
    // file that could not be deleted.
    static std::vector<AnsiString> UploadHistory(const AnsiString& stamp, const AnsiString& word,
                                                 const AnsiString& name,
                                                 const UploadResult& result);
    // Both files read whole and equal.
    static bool SameBytes(const std::string& a, const std::string& b);
    static AnsiString NotDeletedHistory(const AnsiString& stamp, const AnsiString& word,
                                        const AnsiString& name);
    // The lines go on top of the history log, in their order (the last of them first), which
    // then keeps at most HistoryLogMaxLines lines (0: all).
    void AppendHistoryLog(const AnsiString& path, const std::vector<AnsiString>& lines);
    // Waits up to maxPasses passes of periodMs for the testers, running their parsers in ten
    // slices a pass; another pass only while bytes are still queued. Nothing while inactive.
    void WaitTester(unsigned periodMs, unsigned maxPasses);
    // The current date-and-time text that begins every history line.
    static AnsiString HistoryStamp();

    // ---- Lot flows (one side) ----
    // False when the lot id fails the file-name check (the lot is not started, nothing changes),
    // when a lot file cannot be created or clearPlc (the caller's clear of the last lot's counts
    // in the PLC, answering its refusal's text, empty when cleared) is refused (the side's lot
    // stays as it was: bins, gate, lot id and file names; the refusal is LastFlowError), or
    // while another lot flow waits. The clear comes before anything saves the lot as started:
    // a lot saved first and killed before its clear would be continued at the restart with the
    // last lot's units in its counts. On a twin machine's dual lot `sorter` ('A' or 'B') is the
    // lot's side, whose sorter alone the PLC's clear empties; 0 for a single lot.
    bool LotStart(AnsiString lotId, bool resetTesterCounters,
                  const std::function<AnsiString()>& clearPlc = {}, char sorter = 0);
    // The same order for the re-registration's clear of the sorters.
    bool ChipTypeReRegistration(bool resetTesterCounters,
                                const std::function<AnsiString()>& clearPlc = {});
    bool LotContinue();
    bool LotEnd();
    bool LotEndForSide(AnsiString side);
    // The lot history's "ended." line of a lot end cut short between its close, stored first, and
    // that line, which a restart's completion writes once: `side` empty for LotEnd's line.
    // It first tells the testers still owed the lot's end, those whose links are open.
    void TellLotEndedOnce(const AnsiString& side);
    // Whether a line of the lot history ends with `line` (its time stamp before it).
    static bool HistoryHolds(const AnsiString& line);
    // The same for a lot start cut short between the side's lot, stored first, and its
    // "started." line: a restart that finds the side's lot open writes the line once.
    void TellLotStartedOnce();
    // Variant build only: the lot end of a lot run for the SECS/GEM host. The same summary and
    // "ended." line as LotEnd, no tester command, and the side's permission to run withdrawn and
    // saved; always true.
    bool LotEndWithSecsGem();
    // Variant build only: the lot's summary block as the QM master host gets it at the end of
    // a lot (lot id, input units with the QM bin-summary report, total, the bins, then `extra`,
    // the products and tape stations); empty unless the master-host options are activated.
    AnsiString GetLotBinSummary(const AnsiString& extra) const;
    // Switches the testers of type 1 to test program 1 with their records to the handler.
    void SelectAndRecordTesters();

    // ---- Lot files ----
    bool WriteDatalog(const AnsiString& text);
    bool WriteSummary(const AnsiString& text);
    void WriteDataFileHeaders(const AnsiString& stamp);
    bool LogDatalogHeader(AnsiString header, int tester);
    int LogDatalog(AnsiString record, int tester);
    int LogSummary(AnsiString summary, int tester);
    int ChangeTapeStation(AnsiString side, unsigned station, AnsiString productNumber,
                          AnsiString productGroup);

    // ---- Summary block ----
    enum class SummaryLayout { Single, SideA, SideB, DuplicateDrawer, NoSide };
    // The block's lines (each with its CR LF; the empty lines as pieces of their own).
    // `extra` (a vision PC's part) follows the bin lines.
    std::vector<AnsiString> SummaryBlock(SummaryLayout layout, bool lotIdLine, bool handlerGroup,
                                         const AnsiString& extra = AnsiString()) const;
    static SummaryLayout LayoutForSide(const AnsiString& side);
    bool SendMasterHostSummary();
    bool SendMasterHostSummaryDuplicateDrawer();
    bool SendMasterHostSummaryForSide(AnsiString side);

    // The open lot's files ("Orvonet\" + FilenameDatalog / FilenameProtocol).
    CLotFile DatalogHandle, ProtocolHandle;
    std::vector<AnsiString> PendingRecords1, PendingNumbers1, PendingRecords2, PendingNumbers2;
    AnsiString PendingHeader, PendingSummary;
    // Where the lot's master data come from (0 "DB\" alone, 1 its sub-folders, 2 the product
    // directory, 3 its sub-folders).
    unsigned char DbSource = 0;

    static constexpr const char* kCRLF = "\r\n";
    static constexpr const char* kLotFolder = "Orvonet\\";
    static constexpr const char* kTempFolder = "Orvonet.Temp\\";
    static constexpr const char* kProgramFolder = "C:\\ZU300\\PROGRAM\\";
    static constexpr const char* kLotInfoLog = "LotInfo.Log";
    static constexpr const char* kRestartMarker = "restart.cmd";

private:
    class FlowGuard;
    static bool flowRunning_;
    void ResetBins(bool freeze, char sorter = 0);
    // Tape stations 1 to 6 and the five sorters cleared, then the five sorters named.
    void ClearAndNameAll();
    bool RunLotEnd(SummaryLayout layout, bool handlerGroup, const AnsiString& ended);
    void TellTestersLotEnd();
    // The lot end's testers no longer owed anything; on disk at once.
    void ForgetTestersLotEnd();
    // The lot's protocol file's size, -1 when it is not there.
    std::int64_t ProtocolFileSize() const;
    // The close's summary block owed (stored with the close's flush), then written; resumed
    // after a kill, the pieces already at the protocol file's end are not written again.
    void OweSummary(SummaryLayout layout, bool handlerGroup);
    void WriteOwedSummary(bool resumed = false);
    std::size_t PiecesAtProtocolEnd(const std::vector<AnsiString>& pieces) const;
    // A tester's request summary, which the protocol file does not take.
    static bool SummaryPieceSkipped(const AnsiString& summary);
    void TestersStartSequence(bool resetTesterCounters);
    void EmptyPending();
    void LotHistory(const AnsiString& text);
    bool SendToMasterHost(const AnsiString& block);
    static AnsiString Joined(const std::vector<AnsiString>& pieces);
    bool WriteLotFile(CLotFile& file, const AnsiString& name, const AnsiString& text,
                      const char* failure);
    int PairWithPending(AnsiString& pending, const AnsiString& text, int tester, CLotFile& file);
    void SetHostPath(AnsiString& member, AnsiString path);
    // ==== end of the host lot side ====

private:
    enum class Values { All, LoadCounters, LotRun };
    CRegistryRecord Record(Values which);
    void ResetOpenTesterCounters();
};
