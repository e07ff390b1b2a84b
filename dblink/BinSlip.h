#pragma once
#include "dblink/BinSlipGrouping.h"
#include "dblink/SqlServerManager.h"
#include "platform/rtl/Types.h"

struct BinSlipDllRecord;

#include <array>
#include <functional>
#include <vector>

namespace registry {
class TRegistry;
}
class CBinSorter;
class COtherRejectBinSorter;
class CHighYieldBinSorter;
class CVisionRejectBinSorter;

// The bin-slip feature's settings as the module setup page edits them, and its test print: the
// switches, the three grouping folders on the SAMBA server and the slip printer, kept in
// HKEY_LOCAL_MACHINE "\Software\Velmarke\Kavron\BinSlip", and the bin slip's own SQL Server
// login, held by its own database link ("\Software\Velmarke\Kavron\BinSlipSqlServer"; the
// password sealed with the machine's key, never in the clear). One instance, owned by the main
// window. GUI thread only.
class CBinSlip {
public:
    static constexpr const char* RegistryKey = "\\Software\\Velmarke\\Kavron\\BinSlip";
    static constexpr const char* SqlKey =
        "\\Software\\Velmarke\\Kavron\\BinSlipSqlServer\\Settings";
    // Where earlier installations kept the login; read once into the link's own key.
    static constexpr const char* LegacySqlKey = "\\Software\\Velmarke\\Kavron\\BinSlip\\Settings";
    static constexpr int Placeholders = 12;

    // Loads the settings; a missing value is written with its default.
    CBinSlip();

    bool LoadSettings();
    // With all, every setting; without, only the twelve slip-template placeholders. False on a
    // registry error.
    bool SaveSettings(bool all);

    // Store the value and save the settings when it changed (the login's through its link).
    void SetActivated(bool on);
    void SetSAMBAServerActivated(bool on);
    void SetSqlServerActivated(bool on);
    void SetEndLotAutoPrintAll(bool on);
    void SetBarcodePrinterName(const AnsiString& name);
    void SetRejectServerFilePath(const AnsiString& path);
    void SetOtherServerFilePath(const AnsiString& path);
    void SetTestServerFilePath(const AnsiString& path);
    void SetSqlServerName(const AnsiString& text);
    void SetSqlServerUserName(const AnsiString& text);
    void SetSqlServerPassword(const AnsiString& text);
    void SetSqlServerDatabaseName(const AnsiString& text);
    void SetOdbcConnectionString(const AnsiString& text);
    void SetUnitCount(int count);
    void SetRecordsPurgeDay(int days);
    // Minutes; the seconds are kept beside them.
    void SetWaitTime(int minutes);

    AnsiString GetSqlServerName() const { return sql_.GetServerName(); }
    AnsiString GetSqlServerUserName() const { return sql_.GetUserName(); }
    AnsiString GetSqlServerPassword() const { return sql_.GetPassword(); }
    AnsiString GetSqlServerDatabaseName() const { return sql_.GetDatabaseName(); }
    AnsiString GetOdbcConnectionString() const { return sql_.GetOdbcDriver(); }
    CSqlServerManager& SqlServer() { return sql_; }

    // --- Groupings. The bins they are written into, handed over by the bin-slip mapping window
    // when it is made at start-up; until then every grouping operation on bins does nothing.
    struct TSorters {
        CBinSorter* Sorter = nullptr;
        COtherRejectBinSorter* OtherReject = nullptr;
        CHighYieldBinSorter* HighYield = nullptr;
        CVisionRejectBinSorter* VisionReject = nullptr;
    };
    void SetSorters(const TSorters& sorters) { sorters_ = sorters; }
    // An inclusive range of bin numbers.
    struct TRange {
        int First, Last;
    };

    // Copies, reads and merges the reject and other groupings from their server folders; the
    // first failing check is shown and logged and gives false (the current lists stay).
    bool InitialiseGroupings();
    // Copies and reads the tester's bin summary of the lot (no merge).
    bool InitialiseTestGrouping(const AnsiString& serverFileName);
    // Copies the file of that exact name from the server folder to the local folder as
    // "yyyyMMdd_hhmmss_<name>"; true also when the folder holds no such file.
    bool CopyServerFileToLocal(const AnsiString& serverFolder, const AnsiString& fileName);
    std::vector<binslip::RejectBinGrouping> ReadRejectGroupingFile(const AnsiString& path);
    std::vector<binslip::OtherBinGrouping> ReadOtherGroupingFile(const AnsiString& path);
    std::vector<binslip::TestBinGrouping> ReadTestGroupingFile(const AnsiString& path);
    // The rows of the current lists with their mapped bins, kept in the settings key: the
    // registry is their lasting store (rows 0 .. size - 1, never beyond the list).
    bool LoadGroupingRows();
    bool SaveGroupingRows();
    bool MergeRejectGrouping();
    bool MergeOtherGrouping();

    void ClearRejectGrouping(int machineType);
    void ApplyRejectGrouping(int machineType);
    void ClearOtherGrouping();
    void ApplyOtherGrouping();
    void ClearTestMappedBins();
    void MapTestGroupingToSorterBins();
    void ResetTestRangeBinNaming(int machineType);
    void ApplyTestGrouping(int machineType);
    void ClearHighYieldBinGrouping();
    void ApplyTestGroupingToHighYieldBins();

    // The lot start's grouping step: the reject and other groupings fetched and written into the
    // bins; when they cannot be fetched the previous ones stay (told in a box and the log).
    bool StartLotGroupings(int machineType);

    const std::vector<binslip::RejectBinGrouping>& RejectRows() const { return reject_; }
    const std::vector<binslip::OtherBinGrouping>& OtherRows() const { return other_; }
    const std::vector<binslip::TestBinGrouping>& TestRows() const { return test_; }
    TRange RejectRange() const { return rejectRange_; }
    TRange TestRange() const { return testRange_; }
    TRange VisionRejectRange() const { return visionRejectRange_; }
    TRange OtherRejectRange() const { return otherRejectRange_; }
    const TSorters& Sorters() const { return sorters_; }
    // Row access of the mapping window; "0" beyond the end of the list.
    int GetRejectGroupingCount() const { return int(reject_.size()); }
    int GetOtherGroupingCount() const { return int(other_.size()); }
    AnsiString GetRejectMappedBin(int index) const;
    AnsiString GetOtherMappedBin(int index) const;
    void SetRejectMappedBin(int index, const AnsiString& bin);
    void SetOtherMappedBin(int index, const AnsiString& bin);

    // Names of the newest local copies ("TestGroupingFilename": the server file awaited).
    AnsiString RejectGroupingFilename = CSqlServerManager::RejectGroupingFile;
    AnsiString OtherGroupingFilename = CSqlServerManager::OtherGroupingFile;
    AnsiString TestGroupingFilename = CSqlServerManager::TestGroupingFile;
    int RejectGroupingSize = 0, OtherGroupingSize = 0, TestGroupingSize = 0;
    // Relative to the program's folder.
    AnsiString LogFolder = "MachineLog\\BinSlip";
    AnsiString LocalFolder = "BinSlip";

    // --- Slips. The twelve placeholder values of the slip being made (names in PrnTemplate).
    void ClearPlaceholderValues();
    // "BS." + lot number + grouping 1 + ";" + base part + ";" + quantity + ";" + bag number.
    AnsiString BuildBinSlipBarcodeText() const;
    // Makes the print file (the template with the values filled in) in the print folder under
    // that name and sends it raw to the slip printer; each failure is told in its box.
    // delivered, when given, is told once the whole slip is with the printer.
    bool PrintBinSlipSummary(const AnsiString& printFileName,
                             const std::function<void()>& delivered = {});
    // Whether the last slip's job reached its printer (a failed one that did may have come out).
    bool LastSlipReachedPrinter() const { return lastSlipReachedPrinter_; }
    // One sample slip, "TestPrintBinSlip.prn" in the test-print folder; true when printed.
    bool TestPrintBinSlip();

    // One printed slip, kept for its reprint.
    struct BinSlipLabel {
        AnsiString LotNo, GroupingNo, RejectUnits, BasePart, TimeCreated, MachineID, HardBin,
            Quantity, BagNo, DataMatrix, QRCode, PrnFilename;
    };
    // One slip's database row.
    struct BinSlipSqlInfo {
        AnsiString LotNo, MachineID, GroupingNo, RejectUnits, BasePart, TimeCreated, BagNo;
        int HardBin = -1, Quantity = -1;
    };
    void AddBinSlipLabel(const AnsiString& printFileName);
    void AddBinSlipLabelFields(const std::vector<AnsiString>& fields);
    // The lot's reprint file rewritten from the slip-label list (nothing when it is empty).
    void WriteReprintFile(const AnsiString& fileName);
    // The current reprint file read into the slip-label list (a file without rows leaves it).
    void LoadReprintFile();
    // The reprint file's path for a reprint record's print file name: only a plain file name
    // inside the print folder; "" otherwise.
    AnsiString ReprintPrnPath(const AnsiString& prnFilename) const;
    BinSlipSqlInfo GetSqlInfo() const;
    // The texts point into info, which must outlive the record.
    static void ToDllRecord(const BinSlipSqlInfo& info, BinSlipDllRecord& record);
    // 0 when connected; every failure logged with the link's SQL text (the password masked).
    int ConnectSqlServer();
    // 200 when stored.
    int UploadBinSlipRecord(const BinSlipDllRecord& record);
    void DisconnectSqlServer();
    // The re-upload file of that name rewritten from the pending-record list, keeping the records
    // already on disk that the list does not hold (written before a restart).
    void WriteReuploadFile(const AnsiString& fileName);
    // Sends every record of one re-upload file; the ones that fail stay in it. True when all went.
    bool ReuploadFile(const AnsiString& fileName);
    // Sends one re-upload line's row unless the server holds it already; true when it holds it.
    bool ReuploadRecordFields(const std::vector<AnsiString>& fields);
    static BinSlipSqlInfo RecordOfFields(const std::vector<AnsiString>& fields);
    // Every re-upload file of the folder; each that fails is told in a box.
    void ReuploadPendingRecords();
    // Files of the local, print and reprint folders older than "RecordsPurgeDay" days; 0 keeps
    // everything.
    void PurgeOldRecords();
    // What the upload of one printed slip does: connect, insert, disconnect; a row that did not
    // go in is kept in the pending list and the lot's re-upload file, and told in a box. 200 when
    // stored.
    int SaveBinSlipToDatabase(const BinSlipSqlInfo& info);
    // A slip's row kept in the pending list and the lot's re-upload file before its slip goes
    // out, so that whatever happens to the print or the program the row is stored once: sent by
    // SendQueuedRecord, or by the next re-upload pass. A row of the same bag (every field but
    // the time) already queued is not queued again. false when the file could not be written.
    bool QueueRecord(const BinSlipSqlInfo& info);
    // The row of the bag queued in the pending list or the re-upload file (queued, when given,
    // says whether there is one); info itself when none is.
    BinSlipSqlInfo QueuedRecord(const BinSlipSqlInfo& info, bool* queued = nullptr) const;
    // The queued row (its bag's) taken back: its slip did not go out.
    void DropQueuedRecord(const BinSlipSqlInfo& info);
    // The bag's queued row (info when none is) sent now, unless the server holds it already:
    // stored, it leaves the list and the file; not, it waits there and the failure is told in a
    // box as SaveBinSlipToDatabase tells it. 200 when stored.
    int SendQueuedRecord(const BinSlipSqlInfo& info);
    // The lot's new start: names back at their defaults, the wait disarmed, the test rows'
    // mapped bins and the test range's names cleared, the values emptied.
    void ResetForNewLot(int machineType);
    // The new lot's part of the lot start, after its groupings and its re-upload pass: reset, the
    // wait armed, the groupings again, the lists emptied and the lot's reprint and re-upload file
    // names.
    void StartNewLot(int machineType, const AnsiString& lotNo, const AnsiString& timeStamp);
    // The end of the lot: purge, wait disarmed, re-upload.
    void EndLot();

    void SetTimerOnOff(bool on);
    void SetBinSlipTimerCounter(int seconds);
    void SetTestGroupingFilename(const AnsiString& name);
    void SetBinSlipReprintFilename(const AnsiString& name);
    void SetBinSlipReuploadFilename(const AnsiString& name);
    // The tester's bin summary of the lot loaded and applied to the test bins and the high-yield
    // containers (the end of the wait).
    bool LoadTestGrouping(const AnsiString& fileName);
    void ApplyLoadedTestGrouping(int machineType);

    std::array<AnsiString, Placeholders> PrnTemplateInfo;
    std::vector<BinSlipLabel> SlipLabels;
    std::vector<BinSlipSqlInfo> PendingRecords;
    AnsiString BinSlipPrnDirectory = "\\BinSlipPrnFile";
    AnsiString TestPrintPrnDirectory = "\\TestPrintPrnFile";
    AnsiString BinSlipReprintDirectory = "\\BinSlipReprint";
    AnsiString BinSlipReprintFilename = "BinSlipReprint.txt";
    AnsiString BinSlipReuploadDirectory = "\\BinSlipReupload";
    AnsiString BinSlipReuploadFilename = "BinSlipReupload.txt";
    AnsiString BinSlipSummaryFileName;
    bool TimerOnOff = false;
    int TotalWaitTime = 0;
    int BinSlipTimerCounter = 0;

    bool ActivateBinSlip = false;
    bool ActivateSAMBAServer = false;
    bool ActivateBinSlipSqlServer = false;
    bool ActivateEndLotAutoPrintAll = false;
    AnsiString RejectServerFilePath, OtherServerFilePath, TestServerFilePath;
    AnsiString BinSlipBarcodePrinterName;
    int UnitCount = 0;
    int WaitTime = 0;
    int RecordsPurgeDay = 0;
    // The placeholders the summary template carries, in the order of the values.
    std::array<AnsiString, Placeholders> PrnTemplate;

private:
    // A folder setting joined to the local folder.
    AnsiString LocalSub(const AnsiString& sub) const;
    // The template copied under the name into the folder, filled and printed.
    bool MakeAndPrint(const AnsiString& folder, const AnsiString& fileName,
                      const std::function<void()>& delivered = {});
    AnsiString ReuploadPath() const;
    // Connect, store once, disconnect; a row not stored is told in its box. 200 when stored.
    int InsertAndTell(const BinSlipSqlInfo& info);
    // Connected: the row inserted unless the server holds it already (its lot, bin, bag, time
    // and every other field). 200 when it is stored (now or before).
    int StoreOnce(const BinSlipSqlInfo& info);
    bool lastSlipReachedPrinter_ = false;
    // One line of the bin slip's daily log; a line that cannot be written is dropped.
    void Log(const AnsiString& text);
    // The check's text shown in its box and logged; false.
    bool Fail(const AnsiString& text, const AnsiString& caption);
    // Each stored text of the current lists' rows with its name.
    bool GroupingRows(
        const std::function<void(registry::TRegistry&, const AnsiString&, AnsiString&)>& each);
    // At start-up: the local copies read, then the stored rows over them.
    void LoadCurrentLists();
    template <class Row>
    std::vector<Row> ReadGroupingList(const AnsiString& path, AnsiString& fileName,
                                      const char* defaultName, int& size,
                                      std::vector<Row> (*parse)(const std::string&));
    TSorters sorters_;
    std::vector<binslip::RejectBinGrouping> reject_, incomingReject_;
    std::vector<binslip::OtherBinGrouping> other_, incomingOther_;
    std::vector<binslip::TestBinGrouping> test_;
    TRange rejectRange_{1, 4}, visionRejectRange_{1, 8}, otherRejectRange_{99, 100},
        testRange_{5, 128}, highYieldRange_{1, 10};

    // Before the link is made: an earlier installation's login moves into the link's key.
    static bool MoveLegacyLogin();
    bool legacyMoved_ = MoveLegacyLogin();
    CSqlServerManager sql_{CSqlServerManager::BinSlipKey, false};
};
