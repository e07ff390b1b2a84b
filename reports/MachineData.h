#pragma once
#include "core/Observer.h"
#include "platform/rtl/PiMutex.h"
#include "platform/rtl/Types.h"
#include "plc/CarryRule.h"
#include "platform/win/Network.h"
#include "reports/ReportParser.h"
#include "reports/StatsReportRows.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

class CBinSorter;
class CMachineErrorLog;
class CPLCDataBlock;
class CReportParser;
namespace db {
class TDataSet;
}
class IDebugger;

// The machine's production statistics: lot totals from the soft PLC's statistics block DB59 and
// the error log's down-time watches, their growth accumulated per production day and sampled into
// 24 hour slots, the production figures, the statistics rows of StatsReport (one per lot) and
// MCStatsReport (one per hour and per production day), and the shift SPC flags. Every stored
// value lives under HKEY_LOCAL_MACHINE "\Software\Velmarke\Kavron\DownTimeTimers\MachineData"
// and survives a restart. One process-wide object, used on the GUI thread only.
class CMachineData : public IObserver, public CReportVarInterface {
public:
    static CMachineData* GetInstance();
    static void ReleaseInstance();
    // The object when it has been made, else null (it is not made here).
    static CMachineData* Existing();

    ~CMachineData() override;
    CMachineData(const CMachineData&) = delete;
    CMachineData& operator=(const CMachineData&) = delete;

    // --- Logging ---
    void SetDebugger(const AnsiString& name);
    void DebugLog(const AnsiString& line);

    // --- Events ---
    std::int32_t OnPlcError(std::int32_t errorNo, const AnsiString& errorType, bool machineStopped);
    bool OnStartLot(const AnsiString& lotNo);
    // `endedLot`: the lot number the end-lot module ends; it names the lot's report when this
    // object saw no lot start (a lot left running by an earlier run or set up by hand).
    bool OnEndLotCommand(const AnsiString& endedLot = AnsiString());
    // What the last end of a lot could not write of its machine lot report, told to the
    // operator; "" when it was written (or no template asks for one).
    AnsiString LotReportFailure;
    void Update(IObservable* sender, const AnsiString& topic, Variant value) override;
    void UpdateMachineStopState(bool machineStopped);

    // --- Intake ---
    bool RefreshFromPLC();
    // DB59's counters noted as the soft PLC holds them now, nothing stored; on another soft PLC
    // than the one last read, the full refresh instead. Run with every read of the lot's yield
    // counts, which go back to a restarted soft PLC as they were last read: so do these.
    void NoteStatsCounters();
    // Where DB59's counters go as they are read or cleared, with the soft PLC's start they were
    // read from: the link's copy for the process after this one (TPCPLC::KeepCopiedCounts). The
    // totals are stored only with the statistics' tick, so a power cut, which takes the image,
    // would lose what DB59 counted since; the process after takes the copy up at its start (from
    // the file TPCPLC::CountsCopyPath names) as its own last read. Unset, nothing is kept.
    std::function<void(unsigned long long generation, std::span<const int> addresses,
                       std::span<const std::uint32_t> counts)>
        KeepStatsCopy;
    bool RefreshFromErrorLog();
    bool ResetPLCCounters();
    bool RestorePLCCounters();
    void SetTotalInput(std::uint32_t v);
    void SetTotalOutput(std::uint32_t v);
    void SetTotalGoodOutput(std::uint32_t v);
    void SetTotalTested(std::uint32_t v);
    void SetPlannedProdTime(std::uint32_t v);
    void SetOperatingTime(std::uint32_t v);
    void SetDownTimeAssist(std::uint32_t v);
    void SetDownTimeIdle(std::uint32_t v);
    void SetDownTimeAssistCount(std::uint32_t v);
    void SetNonProdIdle(std::uint32_t v);
    void SetVisionRejectBinCount(short bin, int count);
    void SetQABinCount(short side, int count);
    void SetOSRejectBinCount(short side, int count);
    void SetClearBinTurretCount(short side, int count);
    void SetClearBinClamperCount(short side, int count);
    void SetVisionTopRejectCount(short side, int count);
    void SetVisionLeadRejectCount(short side, int count);
    void SetVision3RejectCount(short side, int count);
    void SetTurretRetestCount(short side, int count);
    void SetTurnTableRetestCount(short side, int count);
    void SetHandlerBinCount(short bin, int total);
    void SetHandlerBinModuleName(short bin, const AnsiString& name);
    void SetVisionRejectBinName(short bin, const AnsiString& name);
    void SetBinSorter(CBinSorter* sorter) { BinSorter = sorter; }
    // The worker thread's report counts by name ("VisionRejectBin", "HandlerBin", "QABin",
    // "OSRejectBin", "ClearBinTurret", "ClearBinClamper", "VisionTopReject", "VisionLeadReject",
    // "Vision3Reject", "TurretRetest", "TurnTableRetest"), side or bin, and total.
    void SetReportCount(const char* which, int sideOrBin, int total);

    // --- Report variables (MachineDataVariables.cpp, MachineDataStatsVariables.cpp) ---
    AnsiString GetVariableValue(const AnsiString& name) override;
    AnsiString FormatValue(const AnsiString& format, const AnsiString& value) override;
    AnsiString GetStatsFormulaValue(db::TDataSet* result, const AnsiString& name);
    AnsiString GetMCStatsFormulaValue(db::TDataSet* result, const AnsiString& name);
    int GetQABinCount(short side) const { return SideValue(0, side); }
    int GetOSRejectBinCount(short side) const { return SideValue(1, side); }
    int GetClearBinTurretCount(short side) const { return SideValue(2, side); }
    int GetClearBinClamperCount(short side) const { return SideValue(3, side); }
    int GetVisionTopRejectCount(short side) const { return SideValue(4, side); }
    int GetVisionLeadRejectCount(short side) const { return SideValue(5, side); }
    int GetVision3RejectCount(short side) const { return SideValue(6, side); }
    int GetTurretRetestCount(short side) const { return SideValue(7, side); }
    int GetTurnTableRetestCount(short side) const { return SideValue(8, side); }
    int GetVisionRejectBinCount(short bin) const;
    AnsiString GetHandlerBinName(int index) const;
    int GetHandlerBinCount(short index) const;
    int GetLongestModuleNameLength() const;
    // Figures of the shift being reported, from ShiftTotals.
    std::uint32_t GetUPHPerShift() const;
    double GetAvailabilityPerShift() const;
    double GetPerformancePerShift() const;
    double GetQualityPerShift() const;
    double GetOEEPerShift() const;
    double GetMTBAPerShift() const;
    double GetMTTAPerShift() const;
    double GetMUBAPerShift() const;
    double GetYieldPerShift() const;

    // --- Report files and uploads (MachineDataReports.cpp) ---
    void SetLotReportTemplateFileName(const AnsiString& name);
    void SetDailyReportTemplateFileName(const AnsiString& name);
    void SetDailyProductionReportTemplateFileName(const AnsiString& name);
    void SelectReportTemplate(const AnsiString& fileName);
    // The ended lot's report from the lot template into the lot report folder, named
    // "<lotNo>_<yyyymmddhhnn>.txt"; the bare file name, or empty when none was written (no
    // template, or a lot number that is no safe file name, traced).
    AnsiString WriteLotReport(const AnsiString& lotNo);
    // Generates the selected template and saves it under folder\<prefix><time>.txt, written to a
    // temporary name and renamed; the bare name, or empty when nothing was written. With
    // `pendingCopy` the same whole file is also placed in the pending upload folder; the trace
    // names the file with its folder when `traceFolder`.
    // A report the folder refuses is kept in `owe` when given, to be written later.
    AnsiString WriteReport(const AnsiString& folder, const AnsiString& prefix, bool pendingCopy,
                           bool traceFolder, statsrows::OwedLotReports* owe = nullptr);
    void WriteDailyReports();
    void WriteShiftReports(bool pending);
    void OnChangingDailyShiftResetSchedule();
    void PurgeReportFiles();
    bool IsAtOrAfterResetHour(TDateTime t) const;
    void SetDayMtbaReportServerPath(const AnsiString& path);
    void SetLotMtbaReportServerPath(const AnsiString& path);
    void SetShiftMtbaReportServerPath(const AnsiString& path);
    static AnsiString NormaliseServerPath(const AnsiString& path);
    bool UploadReportFile(const AnsiString& source, const AnsiString& target);
    static bool CopyReportFile(const AnsiString& source, const AnsiString& target);
    void AddUploadHistory(const AnsiString& fileName, bool ok);
    // One report to the server, its history line and its local delete, none of them twice
    // across a stop between them; false when the server refused it (the local report stays).
    bool UploadOnce(const AnsiString& local, const AnsiString& target, const AnsiString& name);
    // The same for any upload folder: copy sends the report, history writes its line (the
    // copy's result).
    static bool UploadOnce(const AnsiString& local, const AnsiString& target,
                           const std::function<bool()>& copy,
                           const std::function<void(bool)>& history);
    // The marks UploadOnce keeps beside a report: the server has it, and its line is written.
    static constexpr const char* kSentSuffix = ".sent";
    static constexpr const char* kToldSuffix = ".told";
    std::int16_t CheckNetworkAlive() const;
    static bool IsNetworkPath(const AnsiString& path);
    void UploadPendingShiftMtbaReports();
    bool HasShiftMtbaFilesToUpload();
    bool UploadFailedShiftMtbaReports();
    void ManualUploadDataFiles(const AnsiString& sourceFolder, const AnsiString& targetFolder);
    void ManualUploadShiftMtbaReports();

    // --- Storage ---
    void Load();
    void Save();

    // --- Settings (each saves when the value changes) ---
    void SetDailyShiftResetSchedule(std::uint16_t hour);
    void SetShiftCount(std::uint16_t count);
    void SetRecordPurge(std::uint16_t days);
    void SetShiftReportActivated(bool on);
    void SetActivateUseTotalGoodOutputOnly(bool on);
    void SetForceAbortLot(bool on);
    void SetMaxTimerAllowableUponMTBAError(std::uint16_t seconds);
    // The first bin of the good-bin range: user word 8 of the PLC user settings.
    void SetGoodBinRangeFrom(std::uint16_t bin);
    void SetErrorReportFilter(std::uint8_t errorType, TDateTime from, TDateTime to);
    void SetErrorCategoryFilter(const AnsiString& category);
    void SetErrorColletFilter(int colletNo);

    // --- Figures ---
    CMachineErrorLog* GetErrorLog();
    std::uint32_t GetPlannedProductionTime();
    std::uint32_t GetOperatingTime();
    std::uint32_t GetUPH();
    std::uint32_t GetCycleTime();
    double GetAvailability();
    double GetPerformance();
    double GetQuality();
    double GetOEE();
    double GetMTBA();
    double GetMTTA();
    double GetMUBA();
    double GetYield();

    std::uint32_t GetTotalInputPerDay() const { return AccumulatedTotalHourlyInput; }
    std::uint32_t GetTotalOutputPerDay() const { return AccumulatedTotalHourlyOutput; }
    std::uint32_t GetTotalGoodOutputPerDay() const { return AccumulatedTotalHourlyGoodOutput; }
    std::uint32_t GetTotalTestedPerDay() const { return AccumulatedTotalHourlyTested; }
    std::uint32_t GetPlannedProductionTimePerDay() const
    {
        return AccumulatedTotalHourlyProductionTime;
    }
    std::uint32_t GetDownTimeAssistPerDay() const { return AccumulatedTotalHourlyDownTimeAssist; }
    std::uint32_t GetDownTimeIdlePerDay() const { return AccumulatedTotalHourlyDownTimeIdle; }
    std::uint32_t GetNonProdIdlePerDay() const { return AccumulatedTotalHourlyNonProdIdle; }
    std::uint32_t GetAssistCountPerDay() const { return AccumulatedTotalHourlyDownTimeAssistCount; }
    std::uint32_t GetOperatingTimePerDay() const;
    std::uint32_t GetUPHPerDay();
    std::uint32_t GetCycleTimePerDay();
    double GetAvailabilityPerDay();
    double GetPerformancePerDay();
    double GetQualityPerDay();
    double GetOEEPerDay();
    double GetMTBAPerDay();
    double GetMTTAPerDay();
    double GetMUBAPerDay();
    double GetYieldPerDay();

    std::int32_t GetHourlyInput(std::uint16_t hour) const;
    std::int32_t GetHourlyOutput(std::uint16_t hour) const;
    std::int32_t GetHourlyGoodOutput(std::uint16_t hour) const;
    std::int32_t GetHourlyTested(std::uint16_t hour) const;
    std::int32_t GetHourlyProductionTime(std::uint16_t hour) const;
    std::int32_t GetHourlyOperatingTime(std::uint16_t hour) const;
    std::int32_t GetHourlyDownTimeAssist(std::uint16_t hour) const;
    std::int32_t GetHourlyDownTimeIdle(std::uint16_t hour) const;
    std::int32_t GetHourlyNonProdIdle(std::uint16_t hour) const;
    std::int32_t GetHourlyAssistCount(std::uint16_t hour) const;
    std::int32_t GetTotalInputHourly(std::uint16_t hour) const;
    std::int32_t GetTotalOutputHourly(std::uint16_t hour) const;
    std::int32_t GetTotalGoodOutputHourly(std::uint16_t hour) const;
    std::int32_t GetTotalTestedHourly(std::uint16_t hour) const;
    std::int32_t GetTotalProductionTimeHourly(std::uint16_t hour) const;
    std::int32_t GetTotalOperatingTimeHourly(std::uint16_t hour) const;
    std::int32_t GetTotalDownTimeAssistHourly(std::uint16_t hour) const;
    std::int32_t GetTotalDownTimeIdleHourly(std::uint16_t hour) const;
    std::int32_t GetTotalDownTimeAssistCountHourly(std::uint16_t hour) const;

    std::int32_t GetUnPickQty(int lotSize) const;
    std::uint32_t GetYieldLossQty() const;
    std::uint16_t GetYieldLossPercentage(unsigned lotSize) const;
    std::uint16_t GetTotalYieldLossPercentage(int lotSize) const;
    bool IsAvailableQtyEnough(int lotSize, unsigned requiredQty);
    // "[G] Available Qty": the check's quantity rounded up, as the statistics window shows it.
    std::int64_t GetAvailableQtyShown(int lotSize) const;
    std::uint32_t CountedOutput() const;

    // --- Statistics tables ---
    bool InsertStatsReport();
    bool SaveMCStatsReport(bool isNewDay, std::uint16_t hour);
    bool SaveMCStatsReportForHour(TDateTime time);
    void PurgeStatsReport();
    void PurgeMCStatsReport();
    long double CalculateStatistic(char code, std::uint32_t a, std::uint32_t b) const;
    // The report date of the daily row closing the production day that began at `dayStart`.
    static TDateTime DailyReportDate(TDateTime dayStart);
    // Creates ErrorLog, StatsReport and MCStatsReport under "ORVO" where they are missing.
    static void CreateStatisticsTables();

    // --- Day, hour and lot cycles ---
    static bool IsNewDay(TDateTime now, TDateTime previous);
    static bool IsNewHour(TDateTime now, TDateTime previous);
    void RunNewDay();
    void RunNewHour();
    void OnNewDay();
    void OnNewHour();
    void RefreshHourInterval();
    // The highest lot and day UPH, as the statistics refresh keeps them (0 while the UPH is 0).
    void UpdateSprintUPH();
    // Raises the SPC requirement of the current shift once its window has begun; true when it
    // did, which is when the operators are reminded.
    bool RequestSPCForCurrentShift();
    // The lot's end and the lot's clear: false when the soft PLC refused to clear DB59's
    // counters, whose counts are then held off every read until a later read clears them.
    bool OnEndLot();
    bool ClearAllData();
    bool ClearAllDBData();
    bool ClearPLCCountersOrHold();
    void ClearDailyStatsData();
    void ResetDailyTotals();
    void FillHourSlotsToNow();
    void FillHourSlotGaps(int position);
    void UpdatePreviousDateTime(bool afterNewDay);
    void UpdatePreviousHourDateTime();
    void SetHourSlotPosition(std::uint16_t position, std::uint16_t hour);
    void SetHourSlotPositions(std::uint16_t startHour);
    void RebuildHourSlots();

    // --- SPC ---
    void InitSPCFeature();
    void LoadSPCFeatureRegistry();
    void SaveSPCFeatureRegistry();
    void SetActivateShiftSPCFeature(bool on);
    void SetActivateSPCIndicator(bool on);
    void ResetSPCFlags();
    std::uint16_t GetCurrentSPCShift() const;
    bool RequestSPCForShift(int shift);
    bool IsSPCLotStarted(std::uint16_t shift) const;
    bool IsSPCLotEnd(std::uint16_t shift) const;
    bool IsSPCRequired(std::uint16_t shift) const;
    void SetSPCLotStarted(std::uint16_t shift, bool on);
    void SetSPCLotEnd(std::uint16_t shift, bool on);

    // --- Members ---
    const AnsiString MachineDataKey = "\\Software\\Velmarke\\Kavron\\DownTimeTimers\\MachineData";
    const AnsiString DatabaseName = "ORVO";
    std::unique_ptr<CPLCDataBlock> DB59;
    CMachineErrorLog* ErrorLog = nullptr;
    IDebugger* Debugger = nullptr;
    AnsiString MachineID = "Velmarke001";
    AnsiString SoftwareVersion = "5.4.1.01N10.23 ZN";

    TDateTime LastReadTime = 0;
    TDateTime PreviousDateTime = 0;
    TDateTime PreviousHourDateTime = 0;
    std::uint16_t CurrentHour = 0;
    std::array<std::uint16_t, 24> HourSlotPosition{};
    std::uint16_t CurrentSlotPosition = 0;
    std::uint16_t DailyShiftResetSchedule = 0;
    std::uint16_t ShiftCount = 2;
    std::uint16_t GoodBinRangeFrom = 5;
    std::uint16_t RecordPurge = 90;
    std::uint16_t ErrorLogDBRecordPurge = 5;

    std::uint16_t TestTime = 0;
    // The soft PLC's start (ImageGeneration) DB59 was last read from.
    unsigned long long db59Generation_ = 0;
    // DB59's counters (less the held counts) as last read or noted from that soft PLC.
    std::array<std::uint32_t, 4> seenCounts_{};
    // The clears of DB59's counters (a lot's start, End Lot): a read begun before one was done
    // may hold the ended lot's counts and is not noted. A clear begins under seenLock_, which a
    // read's noting (on the real-time thread, after a yield read) holds.
    plccarry::TClears statsClears_;
    rtl::PiMutex seenLock_;
    std::uint32_t TotalInput = 0;
    std::uint32_t TotalOutput = 0;
    std::uint32_t TotalGoodOutput = 0;
    std::uint32_t TotalTested = 0;
    // What DB59's counters (input, output, tested, good output) still hold of ended lots whose
    // clear the soft PLC refused.
    std::array<std::uint32_t, 4> HeldCounts{};
    std::uint32_t PlannedProdTime = 0;
    std::uint32_t OperatingTime = 0;
    std::uint32_t DownTimeAssist = 0;
    std::uint32_t DownTimeIdle = 0;
    std::uint32_t DownTimeAssistCount = 0;
    std::uint32_t NonProdIdle = 0;

    using Hourly = std::array<std::int32_t, 24>;
    // Seconds an hour of the day lasted beyond 3600 because the wall clock went back during it
    // (the repeated hour when summer time ends), measured on the monotonic clock between ticks;
    // a time figure of that hour may be that much longer. Cleared with the day's totals; not
    // stored, so a restart inside such an hour caps it at 3600 s again.
    Hourly RepeatedSeconds{};
    std::int32_t HourLength(std::uint16_t hour) const;
    // Compares the wall clock's step since the last tick with the monotonic clock's and books a
    // wall clock set back into RepeatedSeconds of the hour it was set back into.
    void NoteClockChange();
    TDateTime LastTickWall = 0;
    std::chrono::steady_clock::time_point LastTickMono{};
    bool TickSeen = false;
    Hourly TotalInputHourly{};
    Hourly TotalOutputHourly{};
    Hourly TotalGoodOutputHourly{};
    Hourly TotalTestedHourly{};
    Hourly TotalProductionTimeHourly{};
    Hourly TotalOperatingTimeHourly{};
    Hourly TotalDownTimeAssistHourly{};
    Hourly TotalDownTimeIdleHourly{};
    Hourly TotalDownTimeAssistCountHourly{};
    Hourly TotalNonProdIdleHourly{};

    std::uint32_t AccumulatedTotalHourlyInput = 0;
    std::uint32_t AccumulatedTotalHourlyOutput = 0;
    std::uint32_t AccumulatedTotalHourlyGoodOutput = 0;
    std::uint32_t AccumulatedTotalHourlyTested = 0;
    std::uint32_t AccumulatedTotalHourlyProductionTime = 0;
    std::uint32_t AccumulatedTotalHourlyOperatingTime = 0;
    std::uint32_t AccumulatedTotalHourlyDownTimeAssist = 0;
    std::uint32_t AccumulatedTotalHourlyDownTimeIdle = 0;
    std::uint32_t AccumulatedTotalHourlyDownTimeAssistCount = 0;
    std::uint32_t AccumulatedTotalHourlyNonProdIdle = 0;

    TDateTime ReportFromDate = 0;
    TDateTime ReportToDate = 0;
    std::array<bool, 24> DBDataRecorded{};
    bool ShiftReportActivated = false;
    bool ActivateUseTotalGoodOutputOnly = false;
    bool NewDayRunning = false;

    std::array<AnsiString, 41> VisionRejectBinName{};
    std::array<std::uint32_t, 41> VisionRejectBinCount{};
    // Side counters, [kind][side]: QA, OS reject, clear-bin turret, clear-bin clamper, vision
    // top, vision lead, third vision, turret retest, turntable retest.
    std::array<std::array<std::uint32_t, 2>, 9> SideCount{};
    bool ActivatePartialReelRemovalFeature = false;
    bool ActivateCheckOnMcRunMode = false;
    bool ForceAbortLot = false;
    std::uint16_t UserFactorInYieldLossPercentage = 5;
    CBinSorter* BinSorter = nullptr;
    std::uint16_t MaxTimerAllowableUponMTBAError = 0;
    std::array<AnsiString, 83> HandlerBinModuleName{};
    std::array<std::int32_t, 83> HandlerBinCount{};
    std::uint32_t SprintUPH = 0;
    std::uint32_t SprintUPHPerDay = 0;
    AnsiString LotNo;
    TDateTime LotStartTime = 0;
    TDateTime LotEndTime = 0;
    AnsiString DayMtbaReportServerPath;
    AnsiString LotMtbaReportServerPath;
    AnsiString ShiftMtbaReportServerPath;

    bool ActivateShiftSPCFeature = false;
    bool ActivateSPCIndicator = false;
    std::vector<bool> IsSPCLotStartedFlags;
    std::vector<bool> IsSPCLotEndFlags;
    std::vector<bool> IsSPCRequireFlags;
    std::vector<std::uint16_t> HourSlotForSPC;

    // Report folders and templates (relative to the working directory).
    AnsiString ReportRootFolder = "MachineReport";
    AnsiString LotReportFolder = "MachineReport\\LotReport";
    AnsiString DailyReportFolder = "MachineReport\\DailyReport";
    AnsiString ShiftReportFolder = "MachineReport\\ShiftReport";
    AnsiString DailyProductionFolder = "MachineReport\\DailyProduction";
    AnsiString FailUploadFolder = "MachineReport\\ShiftReport\\FailUpload";
    AnsiString PendingUploadFolder = "MachineReport\\ShiftReport\\PendingUpload";
    AnsiString LotReportTemplate = "Template\\LotReportTemplate.txt";
    AnsiString DailyReportTemplate = "Template\\DailyReportTemplate.txt";
    AnsiString DailyProductionReportTemplate = "Template\\DailyProductionReportTemplate.txt";
    AnsiString ShiftReportTemplate = "Template\\ShiftReportTemplate.txt";
    std::unique_ptr<CReportParser> ReportParser;
    int HandlerBinNameWidth = 0;
    // The sums of the shift being reported: input, output, good output, tested, production
    // time, operating time, assist down-time, idle down-time, assist count, non-production idle.
    struct ShiftSums {
        std::uint32_t input = 0, output = 0, goodOutput = 0, tested = 0, production = 0,
                      operating = 0, assist = 0, idle = 0, assistCount = 0, nonProdIdle = 0;
    } ShiftTotals;
    // The network check; tests answer none, LAN or WAN through it.
    std::function<win::NetworkKind()> NetworkCheck = win::IsNetworkAlive;

private:
    // Lot reports an ended lot could not write, written at the next lot start or end.
    statsrows::OwedLotReports owedLotReports_;
    CMachineData();
    int SideValue(int kind, short side) const
    {
        return side == 0 || side == 1 ? int(SideCount[size_t(kind)][size_t(side)]) : 0;
    }
    AnsiString StatsVariable(const AnsiString& name);
    AnsiString MCStatsVariable(const AnsiString& name);
    AnsiString MDVariable(const AnsiString& rest);
    // A lot figure after "MD_" ("UPH", "YIELD", ...): true and its text, or false.
    bool LotFigure(const AnsiString& rest, AnsiString& out);
    AnsiString DayOrShiftTable(bool shift, const AnsiString& item);
    AnsiString HourlyTable(const AnsiString& which);
    AnsiString DateRangeTable();
    void SetReportPeriod(TDateTime from, TDateTime to);
    void CloseDayRows();
    void CreateReportFolders();
    void SetTotal(std::uint32_t v, std::uint32_t& total, std::uint32_t& day, Hourly& hourly);
    void SetSide(int kind, short side, int count);
    bool FetchDB59();
    // The copy of DB59 a process before this one left (KeepStatsCopy), taken up as this one's
    // last read; and the counts now seen, handed to the copy.
    void TakeUpStatsCopy();
    void NoteStatsCopy();
    // The stored values in their save order, built once: the names and members never change.
    struct StoreTable;
    std::shared_ptr<StoreTable> storeTable_;
    // Lines of the start-up (a value replaced by its default) kept until a log sink is set.
    std::vector<AnsiString> pendingTrace_;
};
