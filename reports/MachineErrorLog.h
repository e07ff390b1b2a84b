#pragma once
#include "core/Observer.h"
#include "platform/db/DbTypes.h"
#include "platform/rtl/Types.h"
#include "reports/ReportParser.h"
#include "reports/TimeWatch.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class IDebugger;
class TStringList;
namespace vcl {
class TTimer;
}
namespace db {
class TQuery;
}

// The machine's event record: one row of the table ErrorLog (alias "ORVO") for every PLC alarm,
// automatic start and stop, lot start and lot end, and the four down-time watches that turn those
// events into planned production time, assist and idle down-time and the time without a lot.
// One process-wide object, reached through the machine data, used on the GUI thread only.
class CMachineErrorLog : public IObservable, public CReportVarInterface {
public:
    // Created on the first call; EException code 1 "CMachineErrorLog.GetInstanceFailed" when
    // its creation cannot be serialised; a watch's load failure (code 12) passes out.
    static CMachineErrorLog* GetInstance();
    static void ReleaseInstance();
    // The object when it exists; null before the first GetInstance or after ReleaseInstance.
    static CMachineErrorLog* Existing();

    ~CMachineErrorLog() override;
    CMachineErrorLog(const CMachineErrorLog&) = delete;
    CMachineErrorLog& operator=(const CMachineErrorLog&) = delete;

    TObserverList& GetObservers() override { return Observers; }

    void SetDebugger(const AnsiString& name);
    void DebugLog(const AnsiString& line);

    // Table operations; each runs on a query object of its own and reports its failure with an
    // "ERROR: --> " line. PurgeErrorLog lets a database error pass to its caller.
    bool InsertErrorLog(std::uint16_t errorNo, std::uint8_t errorType, bool ignored,
                        std::uint16_t colletNo);
    bool CloseOpenErrors();
    bool CalcScratchForDays(TDateTime from, TDateTime to);
    bool CalcScratchForPeriod(TDateTime from, TDateTime to);
    void PurgeErrorLog();
    // The trimmed, non-empty categories of the error catalogue; null when it cannot be read.
    TStringList* GetErrorCategories();
    void ShowDebugSql(db::TQuery& query, const AnsiString& title, const AnsiString& suffix);
    // The collet word of the alarm in DB169 (DBW 2 × (errorNo − 1)); 0 on every failure.
    std::uint16_t GetErrorColletNo(std::int32_t errorNo);

    // The 21 error-frequency and error-list variables ("MD_ERROR_LIST_FREQ"...), each a finished
    // block of report text; the empty text for any other name.
    AnsiString GetVariableValue(const AnsiString& name) override;
    AnsiString FormatValue(const AnsiString& format, const AnsiString& value) override;

    std::int32_t GetAssistDowntime() const;
    std::int32_t GetIdleDowntime() const;
    std::int32_t GetNonProductionIdleTime() const;
    std::int32_t GetPlannedProductionTime() const;
    std::int32_t GetAssistCount() const;
    std::int32_t GetIdleCount() const;

    // Events. errorType is the catalogue's type letter, machineStopped the PLC link's flag.
    std::int32_t OnPlcError(std::int32_t errorNo, const AnsiString& errorType, bool machineStopped);
    int OnStartLot();
    bool OnEndLot();
    void ResetErrorTimers();
    void ResetDailyTimers();
    void PauseDownTimeTimers();
    void ResumeDownTimeTimers();
    void StartDownTimeAfterAlarmStop(bool machineStopped);

    // The MTBA window's countdown: one tick of its 1000 ms timer.
    void MtbaTimerTimer();
    bool MtbaWindowOpen() const;

    // Info rows (type 0) go in closed; the others stay open until the next automatic start.
    static constexpr bool kEveryRowInsertedOpen = false;
    const AnsiString DatabaseName = "ORVO";
    bool ProductionPaused = false;
    bool AssistPaused = false;
    bool ProductionIdlePaused = false;
    bool NonProductionIdlePaused = false;
    bool AlarmStopHandled = true;
    TDateTime ReportDay = 0;
    TObserverList Observers;
    IDebugger* Debugger = nullptr;
    std::unique_ptr<CTimeWatch> AssistWatch;
    std::unique_ptr<CTimeWatch> ProductionIdleWatch;
    std::unique_ptr<CTimeWatch> ProductionWatch;
    std::unique_ptr<CTimeWatch> NonProductionIdleWatch;
    TDateTime StatsFromDate;
    TDateTime StatsToDate;
    std::uint8_t ErrorTypeFilter = 3;
    AnsiString CategoryFilter;
    std::int32_t ColletNoFilter = 0;
    std::uint8_t LastErrorKind = 0;  // 0 none, 1 info, 2 assist since the last automatic start
    TDateTime LotStartTime = 0;
    TDateTime LotEndTime = 0;
    TDateTime ReportFromDate = 0;
    TDateTime ReportToDate = 0;
    AnsiString LotNo;
    std::uint16_t RecordPurgeDays = 5;
    // Milliseconds after each automatic start in which "E" alarms count as info. Held in 32
    // bits: an allowance above 65 s must not wrap to a few hundred milliseconds.
    std::uint32_t MtbaWindowMs = 0;
    std::unique_ptr<vcl::TTimer> MtbaTimer;
    std::int32_t MtbaRemainingMs = 0;

private:
    CMachineErrorLog();
    bool IsInstance() const;
    bool LotOpen() const { return !LotNo.empty(); }
    bool RunScratch(TDateTime bod, TDateTime eod);
    // The window the working columns were last worked out for, with the table's stamp right
    // after: while neither has moved, running the six statements again gives the same rows.
    struct ScratchMemo {
        bool valid = false;
        TDateTime bod = 0;
        TDateTime eod = 0;
        db::TTableStamp stamp;
    };
    ScratchMemo scratchMemo_;
    // Builds one statement on a query of its own, runs it and traces it ("SQL: " or
    // "ERROR: --> "); false on any failure.
    bool RunTraced(const std::function<void(db::TQuery&)>& build);

    void OnMachineAutoStart();
    void OnMachineAutoStop();
    void OnErrorInfo(std::int32_t errorNo, bool machineStopped);
    void OnErrorAssist(std::int32_t errorNo, std::uint16_t colletNo, bool machineStopped);
    void OnErrorIdle(std::int32_t errorNo);
    void OnMachineStopWithAlarmInfo(std::int32_t errorNo);
    void OnMachineStopWithAlarmAssist(std::int32_t errorNo, std::uint16_t colletNo);
    void RestartMtbaWindow();
    void EnableMtbaTimer();
    void DisableMtbaTimer();
    bool mtbaEnabled_ = false;
};
