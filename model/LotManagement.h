#pragma once
#include "platform/rtl/StringList.h"
#include "platform/rtl/Types.h"

#include <cstdint>
#include <vector>

class CBinSorter;
class CHandlerBinSorter;
class CHighYieldBinSorter;
class CLotInfo;
class COtherRejectBinSorter;
class CRegistryRecord;
class CTapeStation;
class CVisionRejectBinSorter;

// The machine's lot bookkeeping while ActivateLotManagement is on: a lot is opened (the bin model
// cleared and frozen), its summary file "Report\<start>_<lot>.txt" gets a header, at the lot end
// a block with the units of every bin and tape station, and finished summaries go to a server
// folder. Each lot also has its own log "LogFiles\<lot>_LotManagementLog.txt". The options and
// the lot state live in HKEY_LOCAL_MACHINE RegistryKey + "\Settings".
//
// Exactly one exists, owned by the tester form; it refers to the tape stations and sorters and
// owns none of them. GUI thread only. No operation shows a box: failures go to the log and to the
// caller's result.
class CLotManagement {
public:
    static constexpr const char* RegistryKey = "\\Software\\Velmarke\\Kavron\\LotManagement";
    static constexpr const char* SummaryFolder = "Report\\";
    static constexpr const char* LocalDBFolder = "DB\\";
    static constexpr const char* LogFolder = "LogFiles\\";
    static constexpr const char* LogFileName = "LotManagementLog.txt";
    static constexpr int TapeStationCount = 6;

    // tapeStations holds at least stations 1 to 6 (index 0 = station 1). Creates the summary and
    // log folders when missing, then loads the settings: after a restart the object carries on
    // with the stored lot.
    CLotManagement(int machineType, CTapeStation* const* tapeStations, CBinSorter* binSorter,
                   COtherRejectBinSorter* otherRejectBinSorter, CLotInfo* lotInfo,
                   CHighYieldBinSorter* highYieldBinSorter,
                   CVisionRejectBinSorter* visionRejectBinSorter,
                   CHandlerBinSorter* handlerBinSorter);
    ~CLotManagement();
    CLotManagement(const CLotManagement&) = delete;
    CLotManagement& operator=(const CLotManagement&) = delete;

    // ---- Lot operations ----
    // Opens a new lot: uploads the previous lot's summary, creates the new summary file, then
    // clears the tape stations and the bin model (frozen until the machine is referenced) and
    // writes the header. False, with the bin model, the stored lot and the flags untouched, when
    // the lot ID cannot name a file (its summary or its log) or the summary cannot be created.
    // False too, with StartNotStored set, the new summary removed and the stored lot and flags
    // put back (the bin model stays cleared, as the PLC's counts are), when the settings file does
    // not take the new lot's record: a kill would bring back the lot before it, so the lot is not
    // announced.
    bool StartNewLot(const AnsiString& lotID);
    bool StartNotStored = false;
    // The refusal of a lot start whose record the settings file does not take.
    static AnsiString NotStoredText(const AnsiString& lotID);
    // Reopens the stored lot; recreates the summary header when the file is gone. Always true.
    bool ContinueLot();
    // The three lot-end layouts; the lot ends in every case, false when its block did not reach
    // the summary (a full disk: nothing of the block is left in the file). Machine type 2 uses the
    // 64-bin duplicate drawer, type 5 the 128-bin one, every other type the single layout
    // (EndLotForMachineType picks).
    bool EndLot();
    bool EndLotDuplicateDrawer64();
    bool EndLotDuplicateDrawer128();
    bool EndLotForMachineType();
    // Whether the present lot's summary holds its lot-end block: an end the stop cut short
    // between the lot's close on disk and its block owes the block still.
    bool EndBlockWritten() const;
    // Side "A": stations 1 and 2, "B": 3 and 4, any other text 1 to 6. A changed product keeps
    // the units taped under the old one for the summary, then the station is cleared and takes
    // the new product with serial "0".
    bool ChangeTapeStationProduct(const AnsiString& side, unsigned station,
                                  const AnsiString& productNumber, const AnsiString& productGroup);
    // Appends to the present lot's summary.
    bool WriteLotSummary(const AnsiString& text);
    // Copies every summary but the present lot's to LotSummaryUploadPath; the names copied.
    const TStringList& UploadLotSummaries();
    // Deletes this feature's summaries and logs at least AutoPurgeAfterDays old.
    void PurgeOldFiles();

    // ---- Options (each logs, stores and saves) ----
    void SetActivateLotManagement(bool on);
    void SetActivateRetapeOrTestNTapeOption(bool on);
    void SetRetapeOption(bool on);
    void SetProtocolDummyValue(const AnsiString& value);
    void SetActivateTHServerRecipeManagement(bool on);
    void SetActivateMultiTesterIpcAutolink(bool on);
    bool SetTesterAutolinkTimeOut(std::uint16_t seconds);
    void SetActivateTestNTapeUsingSorterLotTraveler(bool on);
    // A changed text is trimmed and stored as a folder with one trailing backslash (an empty
    // text stays empty), then saved; the same text changes nothing.
    void SetProductDirectoryDownloadPath(const AnsiString& path);

    bool LoadSettings();
    bool SaveSettings();

    // ---- Log and files ----
    // One entry in the present lot's log: the time, then the text (which carries its own "--").
    bool WriteLog(const AnsiString& text);
    // Copies one file, replacing the destination; logs the outcome.
    bool UploadFile(const AnsiString& source, const AnsiString& destination);
    // The nine files of the recipe database (CHIP_TYPE, SUB_TYPE, REELINFO as .DB, .PX, .VAL).
    static const std::vector<AnsiString>& DBFileNames();
    bool ServerDBFilesExist(const AnsiString& folder);
    bool LocalDBFilesExist(const AnsiString& folder);
    // Replaces the local set with the server's nine files as one: every file is copied beside its
    // target first, so a copy that fails part way leaves the old set whole.
    bool CopyServerDBToLocal(const AnsiString& serverFolder, const AnsiString& localFolder);

    // The present lot's log file ("LogFiles\_LotManagementLog.txt" while no lot is set).
    AnsiString LogFilePath() const;
    AnsiString SummaryFilePath() const;

    // ---- Settings and state, in the order of the design ----
    bool ActivateLotManagement = false;
    bool ActivateRetapeOrTestNTapeOption = false;
    bool RetapeOption = false;
    bool ActivateTHServerRecipeManagement = false;
    bool AllowMachineToRun = true;
    bool IsLotRunning = false;
    bool ActivateMultiTesterIpcAutolink = false;
    bool ActivateTestNTapeUsingSorterLotTraveler = false;
    AnsiString ProtocolDummyValue = "999999";
    AnsiString LotSummaryFileName;
    AnsiString LotID;
    AnsiString LotSummaryUploadPath;
    AnsiString ProductDirectoryDownloadPath;
    std::int32_t AutoPurgeAfterDays = 30;
    std::uint16_t TesterAutolinkTimeOut = 60;

private:
    CRegistryRecord SettingsRecord(bool forLoad);
    // Logs text + "Activate"/"Deactivate" + close (no entry without text), stores and saves.
    void SetSwitch(bool& field, bool on, const char* text, const char* close = ".");
    void ClearBinModel();
    bool EndLotLayout(unsigned pairedBins);
    bool DBFilesExist(const AnsiString& folder, const char* which);
    // Appends to a file, creating it when missing; logs a failure unless the file is the log.
    bool AppendToFile(const AnsiString& path, const AnsiString& text, bool isLog);

    int machineType_;
    CTapeStation* tapeStations_[TapeStationCount];
    CBinSorter* binSorter_;
    COtherRejectBinSorter* otherRejectBinSorter_;
    CLotInfo* lotInfo_;
    CHighYieldBinSorter* highYieldBinSorter_;
    CVisionRejectBinSorter* visionRejectBinSorter_;
    CHandlerBinSorter* handlerBinSorter_;

    int productChangeUnits_ = 0;
    TStringList productChangeLines_;
    TStringList uploadedSummaries_;
};
