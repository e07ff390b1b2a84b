#pragma once
#include "core/Observer.h"
#include "machinelog/HourlyOutput.h"
#include "platform/rtl/PiMutex.h"
#include "platform/rtl/Types.h"
#include "plc/CarryRule.h"
#include "reports/ReportParser.h"
#include "reports/StatsReportRows.h"

#include <array>
#include <cstdint>
#include <memory>

class CMachineErrorLog;
class CPLCDataBlock;
namespace db {
class TDataSet;
}
class IDebugger;

// The variant program's production data for one lot: the soft PLC's statistics block DB59
// (test time, total input, output and tested), the total output recorded per hour of the day,
// the error log's down-time figures, the report variables of the lot report, and at each end of
// lot a StatsReport row, the lot report file and a reset of every counter. Lot number, lot times,
// totals and hourly totals live under HKEY_LOCAL_MACHINE
// "\Software\Velmarke\Kavron\DownTimeTimers\MachineData". One process-wide object, used on the GUI
// thread only.
class CMachineData : public IObserver, public CReportVarInterface, public IHourlyOutput {
public:
    static CMachineData* GetInstance();
    static void ReleaseInstance();
    static CMachineData* Existing();

    ~CMachineData() override;
    CMachineData(const CMachineData&) = delete;
    CMachineData& operator=(const CMachineData&) = delete;

    // --- Report variables ---
    AnsiString GetVariableValue(const AnsiString& name) override;
    AnsiString FormatValue(const AnsiString& format, const AnsiString& value) override;
    void Update(IObservable* sender, const AnsiString& topic, Variant value) override;
    // Statistics row, lot report, then ClearAllData.
    virtual void ProcessEndLot();

    void SetDebugger(const AnsiString& name);
    void DebugLog(const AnsiString& line);

    // --- Events ---
    std::int32_t OnPlcError(std::int32_t errorNo, const AnsiString& errorType,
                            std::int32_t colletOrClamperNo);
    int OnStartLot(const AnsiString& lotNo);
    // False when the soft PLC refused to clear the ended lot's DB59 counters (they are held off
    // every read until a later read clears them).
    bool OnEndLot();
    // What the last end of a lot could not write of its machine lot report, told to the
    // operator; "" when it was written (or no template asks for one).
    AnsiString LotReportFailure;
    // Zeroes every figure in memory, in DB59 and in the registry, resets the error log's watches
    // and purges both tables to the last 14 days. When DB59 refuses the zeros, its counts are
    // held off every read (and kept across a restart) until a read clears them; false then.
    bool ClearAllData();
    // StatsReport rows older than 14 days; a failure is traced, not raised.
    void DBPurgeMachineStats();
    bool InsertStatsReport();
    // Creates ErrorLog and StatsReport (and MCStatsReport) under "ORVO" where they are missing.
    static void CreateStatisticsTables();

    // --- Intake ---
    bool RefreshFromPLC() override;
    // DB59's counters noted as the soft PLC holds them now, nothing stored; on another soft PLC
    // than the one last read, the full refresh instead. Run with every read of the lot's yield
    // counts, which go back to a restarted soft PLC as they were last read: so do these.
    void NoteStatsCounters();
    // The lot totals into DB59's input, output and tested counts (a lot start's clear).
    bool WriteTotalsToPLC();
    // At the start: each total only where DB59 as read now holds it lower (the soft PLC was
    // restarted); a count it holds as high or higher went on while the program was down.
    bool RestoreTotalsToPLC();
    // The start's RestoreTotalsToPLC while it is owed (not yet taken by the soft PLC, and no
    // clear since); true once it is taken or nothing is owed.
    bool TakeOwedRaise();
    // Hour of the day 0 to 23, after a fresh refresh; 0 past 23 or when the refresh fails.
    unsigned GetHourlyOutputTotal(unsigned hour) override;
    unsigned GetHourlyOutput(unsigned hour) override;
    // The collet or clamper word DB168/DB169 holds for a PLC error; 0 when none or unreadable.
    std::uint16_t GetColletOrClamperNo(unsigned errorNo);

    // --- Storage ---
    void Load();
    void Save(bool all);

    // --- Reports ---
    void SetReportTemplate(const AnsiString& fileName);
    void SetErrorReportFilter(std::uint8_t errorType, TDateTime from, TDateTime to);
    void SetErrorCategoryFilter(const AnsiString& category);
    void SetErrorColletFilter(int colletNo);
    AnsiString GetStatsFormulaValue(db::TDataSet* result, const AnsiString& name);
    AnsiString GetMCStatsFormulaValue(db::TDataSet* result, const AnsiString& name);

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
    // The variant counts every unit put out, good or not.
    std::uint32_t CountedOutput() const { return TotalOutput; }
    // The highest UPH since the UPH was last 0, as the statistics window keeps it.
    void UpdateSprintUPH();

    // --- Members ---
    const AnsiString MachineDataKey = "\\Software\\Velmarke\\Kavron\\DownTimeTimers\\MachineData";
    const AnsiString DatabaseName = "ORVO";
    std::unique_ptr<CPLCDataBlock> DB59;
    CPLCDataBlock* ColletBlock1 = nullptr;  // DB168, the PLC manager's
    CPLCDataBlock* ColletBlock2 = nullptr;  // DB169
    CMachineErrorLog* ErrorLog = nullptr;
    IDebugger* Debugger = nullptr;
    std::unique_ptr<CReportParser> ReportParser;
    AnsiString ReportFolder = "MachineReport";
    AnsiString ReportTemplate;
    TDateTime LastReadTime = 0;
    std::uint32_t TestTime = 0;
    std::uint32_t TotalInput = 0;
    std::uint32_t TotalOutput = 0;
    std::uint32_t TotalTested = 0;
    // The soft PLC's start (ImageGeneration) DB59 was last read from, and its counters (input,
    // output, tested, less the held counts) as last read or noted from it.
    unsigned long long db59Generation_ = 0;
    std::array<std::uint32_t, 3> seenCounts_{};
    // The clears of DB59's counters (a lot's start, End Lot): a read begun before one was done
    // may hold the ended lot's counts and is not noted. A clear begins under seenLock_, which a
    // read's noting (on the real-time thread, after a yield read) holds.
    plccarry::TClears statsClears_;
    rtl::PiMutex seenLock_;
    // The totals (input, output, tested, the hour's output) the registry last took from a read.
    std::array<std::uint32_t, 4> savedTotals_{};
    // The start's raise of DB59 to the stored totals is not taken yet.
    bool raiseOwed_ = false;
    // What DB59's counters (input, output, tested) still hold of ended lots whose clear the soft
    // PLC refused.
    std::array<std::uint32_t, 3> HeldCounts{};
    std::array<std::uint32_t, 24> TotalOutputHourly{};
    std::uint32_t SprintUPH = 0;
    AnsiString LotNo;
    TDateTime LotStartTime = 0;
    TDateTime LotEndTime = 0;

private:
    // Lot reports an ended lot could not write, written at the next lot start or end.
    statsrows::OwedLotReports owedLotReports_;
    CMachineData();
    bool FetchDB59();
    AnsiString StatsVariable(const AnsiString& name);
    AnsiString MCStatsVariable(const AnsiString& name);
    AnsiString MDVariable(const AnsiString& rest);
    // A lot figure after "MD_" ("UPH", "YIELD", ...): true and its text, or false.
    bool LotFigure(const AnsiString& rest, AnsiString& out);
    void WriteLotReport();
};
