#pragma once
#include "core/Observer.h"
#include "platform/db/DbTypes.h"
#include "platform/rtl/Types.h"
#include "reports/ReportParser.h"
#include "reports/TimeWatch.h"

#include <cstdint>
#include <functional>
#include <memory>

class IDebugger;
class TStringList;
namespace db {
class TQuery;
}

// The variant program's machine event record: one row of ErrorLog (alias "ORVO") per PLC alarm,
// machine start and stop and lot start and end, each inserted open and closed by the next machine
// start, and three down-time watches ("Assist", "Production", "Production Idle"). Old rows go by
// DBPurgeErrorLog (14 days). One process-wide object, reached through the machine data, its only
// observer; used on the GUI thread only.
class CMachineErrorLog : public IObservable, public CReportVarInterface {
public:
    static CMachineErrorLog* GetInstance();
    static void ReleaseInstance();
    static CMachineErrorLog* Existing();

    ~CMachineErrorLog() override;
    CMachineErrorLog(const CMachineErrorLog&) = delete;
    CMachineErrorLog& operator=(const CMachineErrorLog&) = delete;

    TObserverList& GetObservers() override { return Observers; }

    void SetDebugger(const AnsiString& name);
    void DebugLog(const AnsiString& line);

    // Table operations; each reports its failure with an "ERROR: --> " line.
    bool InsertErrorLog(std::uint16_t errorNo, std::uint8_t errorType, bool ignored,
                        std::uint16_t colletNo);
    bool CloseOpenErrors();
    bool CalcScratchForDays(TDateTime from, TDateTime to);
    bool CalcScratchForPeriod(TDateTime from, TDateTime to);
    // Rows that started more than 14 days ago, open ones too; a failure is traced, not raised.
    void DBPurgeErrorLog();
    TStringList* GetErrorCategories();
    void ShowDebugSql(db::TQuery& query, const AnsiString& title, const AnsiString& suffix);

    // The eleven error-frequency and error-list variables; the empty text for any other name.
    AnsiString GetVariableValue(const AnsiString& name) override;
    AnsiString FormatValue(const AnsiString& format, const AnsiString& value) override;

    std::int32_t GetAssistDowntime() const;
    std::int32_t GetIdleDowntime() const;
    std::int32_t GetPlannedProductionTime() const;
    std::int32_t GetAssistCount() const;
    std::int32_t GetIdleCount() const;

    // Events. errorType is the catalogue's type letter, colletNo the collet or clamper that
    // raised an "E" alarm (0 for none). 1 handled, 0 not.
    std::int32_t OnPlcError(std::int32_t errorNo, const AnsiString& errorType,
                            std::int32_t colletNo);
    void OnMachineStart();
    void OnMachineStop();
    void OnErrorInfo(std::int32_t errorNo);
    void OnErrorAssist(std::int32_t errorNo, std::int32_t colletNo);
    void OnErrorIdle(std::uint16_t errorNo);
    bool OnStartLotCommand();
    bool OnEndLotCommand();
    // Resets the three watches and empties the lot number; deletes no rows.
    void ResetErrorTimers();

    // Every row goes in open and stays so until the next machine start.
    static constexpr bool kEveryRowInsertedOpen = true;
    const AnsiString DatabaseName = "ORVO";
    TObserverList Observers;
    IDebugger* Debugger = nullptr;
    std::unique_ptr<CTimeWatch> AssistWatch;
    std::unique_ptr<CTimeWatch> ProductionIdleWatch;
    std::unique_ptr<CTimeWatch> ProductionWatch;
    TDateTime ReportFromDate;
    TDateTime ReportToDate;
    // The day MD_ERROR_LIST_FREQ covers: 0, today.
    TDateTime ReportDay = 0;
    TDateTime LotStartTime = 0;
    TDateTime LotEndTime = 0;
    std::uint8_t ErrorTypeFilter = 3;
    AnsiString CategoryFilter;
    std::int32_t ColletNoFilter = 0;
    AnsiString LotNo;

private:
    CMachineErrorLog();
    bool IsInstance() const;
    bool LotOpen() const { return !LotNo.empty(); }
    bool RunScratch(TDateTime bod, TDateTime eod);
    struct ScratchMemo {
        bool valid = false;
        TDateTime bod = 0;
        TDateTime eod = 0;
        db::TTableStamp stamp;
    };
    ScratchMemo scratchMemo_;
    bool RunTraced(const std::function<void(db::TQuery&)>& build);
};
