/*
 * Owns the process-wide error log object and the SQL that inserts, closes and measures rows of the
 * table ErrorLog. Single writes go through RunTraced, which turns a database failure into false
 * plus a trace line. The two CalcScratch methods only choose a window; RunScratch then fills the
 * Scratch columns on a connection and transaction of its own. Those columns are shared state in
 * the table itself, holding one window at a time, so they must be worked out before a select
 * relies on them. The read-outs at the end pass on what the down-time watches hold.
 */
#include "reports/MachineErrorLog.h"

#include "core/DateUtils.h"
#include "core/DebugManager.h"
#include "core/Exception.h"
#include "plc/PLCDataExchange.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/plc32/Plc32.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"

#include <algorithm>
#include <mutex>

namespace {

CMachineErrorLog* instance = nullptr;

// A function-local static is built on first use, exactly once even when several threads arrive
// together, so the lock exists however early GetInstance is called.
std::mutex& CreationMutex()
{
    static std::mutex m;
    return m;
}

AnsiString Num(long long n) { return std::to_string(n); }

constexpr const char* kScratchConnection = "KavronErrorLogScratch";

// One statement's text as the trace shows it: its lines, each ended by a line break.
AnsiString StatementText(db::TQuery& q)
{
    try {
        return q.Text();
    } catch (const std::exception&) {
        return q.SQL()->Text();
    }
}

}  // namespace

// The constructor runs while the mutex is held, and std::mutex is not recursive: nothing called
// from the constructor may come back to GetInstance or Existing. If the constructor throws,
// instance stays null and the next call tries again.
CMachineErrorLog* CMachineErrorLog::GetInstance()
{
    std::lock_guard<std::mutex> guard(CreationMutex());
    if (!instance) instance = new CMachineErrorLog();
    return instance;
}

CMachineErrorLog* CMachineErrorLog::Existing()
{
    std::lock_guard<std::mutex> guard(CreationMutex());
    return instance;
}

// Pointers handed out earlier dangle after this call. The destructor also runs under the mutex, so
// it must not call the static accessors. Releasing twice is harmless, since deleting null does
// nothing.
void CMachineErrorLog::ReleaseInstance()
{
    std::lock_guard<std::mutex> guard(CreationMutex());
    delete instance;
    instance = nullptr;
}

// The event methods ask this first and do nothing on an object that is not the current instance.
bool CMachineErrorLog::IsInstance() const { return this == instance; }

// A blank name switches tracing off; DebugLog then drops its lines.
void CMachineErrorLog::SetDebugger(const AnsiString& name)
{
    Debugger = Trim(name).empty() ? nullptr : CDebugManager::GetInstance()->GetDebugger(name);
}

void CMachineErrorLog::DebugLog(const AnsiString& line)
{
    if (Debugger) Debugger->Log(line);
}

// --- Table operations ---

bool CMachineErrorLog::RunTraced(const std::function<void(db::TQuery&)>& build)
{
    db::TQuery q;
    try {
        q.setDatabaseName(DatabaseName);
        build(q);
        q.Prepare();
        q.ExecSQL();
        DebugLog("SQL: " + StatementText(q));
        return true;
    } catch (const std::exception&) {
        DebugLog("ERROR: --> " + StatementText(q));
        q.Close();
        return false;
    }
}

// Type 0 rows go in with ErrorState 2, closed; other types get 1 and wait for CloseOpenErrors. The
// row carries whatever LotNo holds at the call.
bool CMachineErrorLog::InsertErrorLog(std::uint16_t errorNo, std::uint8_t errorType, bool ignored,
                                      std::uint16_t colletNo)
{
    // Read once, so start and end are the same instant and agree with the Duration of 0. An open
    // row keeps that zero length until it is closed.
    const TDateTime now = Now();
    return RunTraced([&](db::TQuery& q) {
        q.SQL()->Add("INSERT INTO ErrorLog ");
        q.SQL()->Add(
            "(ErrorNo, StartTime, StartTimeTS, EndTime, EndTimeTS, ErrorType, ErrorState, "
            "Ignored, Duration, ColletNo, LotNo) ");
        q.SQL()->Add(
            "VALUES (:ErrorNo, :StartTime, :StartTimeTS, :EndTime, :EndTimeTS, :ErrorType, "
            ":ErrorState, :Ignored, :Duration, :ColletNo, :LotNo)");
        q.ParamByName("ErrorNo")->setAsSmallInt(errorNo);
        q.ParamByName("StartTime")->setAsDateTime(now);
        q.ParamByName("StartTimeTS")->setAsFloat(now);
        q.ParamByName("EndTime")->setAsDateTime(now);
        q.ParamByName("EndTimeTS")->setAsFloat(now);
        q.ParamByName("ErrorType")->setAsSmallInt(errorType);
        q.ParamByName("ErrorState")->setAsSmallInt(kEveryRowInsertedOpen || errorType != 0 ? 1 : 2);
        q.ParamByName("Ignored")->setAsBoolean(ignored);
        q.ParamByName("Duration")->setAsFloat(0);
        q.ParamByName("ColletNo")->setAsSmallInt(colletNo);
        q.ParamByName("LotNo")->setAsString(LotNo);
    });
}

// Closes every row in state 1, whatever its type or lot, with one common end time. Duration is
// stored in days: an alarm open for 90 seconds gets about 0.00104, which the reports multiply by
// 86400.
bool CMachineErrorLog::CloseOpenErrors()
{
    const TDateTime now = Now();
    return RunTraced([&](db::TQuery& q) {
        q.SQL()->Add("UPDATE ErrorLog SET ");
        q.SQL()->Add("EndTime = :EndTime, ");
        q.SQL()->Add("EndTimeTS = :EndTimeTS, ");
        q.SQL()->Add("ErrorState = " + Num(2) + ", ");
        // The new end time is bound, not read back: an engine that evaluates every SET term
        // from the row as it was would otherwise make every closed alarm last 0.
        q.SQL()->Add("Duration = (:EndTime - StartTime) ");
        q.SQL()->Add("WHERE ErrorState = " + Num(1));
        q.ParamByName("EndTime")->setAsDateTime(now);
        q.ParamByName("EndTimeTS")->setAsFloat(now);
    });
}

// Widens the window to whole days. Without an end date it covers the single day of from, from its
// start to its end.
bool CMachineErrorLog::CalcScratchForDays(TDateTime from, TDateTime to)
{
    const TDateTime bod = velmarke::StartOfDay(from);
    const TDateTime eod =
        velmarke::IsNullDateTime(to) ? velmarke::EndOfDay(from) : velmarke::EndOfDay(to);
    return RunScratch(bod, eod);
}

bool CMachineErrorLog::CalcScratchForPeriod(TDateTime from, TDateTime to)
{
    return RunScratch(from, to);
}

// Clips each row's time span to the window from bod to eod and stores the result in the row. True
// means the columns match the window, whether they were just written or still held from the last
// pass.
bool CMachineErrorLog::RunScratch(TDateTime bod, TDateTime eod)
{
    struct Step {
        const char* title;
        std::vector<const char*> lines;
        int suffix;  // 0 none, 1 BOD, 2 EOD, 3 both
    };
    // Order matters: the first step blanks what the previous window left, and the last needs both
    // ends set. For an alarm from 22:00 to 02:00 and the second day's window, Condition #1 sets
    // ScratchStart to 00:00, Condition #4 sets ScratchEnd to 02:00, and the duration is two hours.
    // A row wholly outside the window keeps one end NULL, fails the last WHERE and so keeps a NULL
    // duration.
    const Step steps[] = {
        {"Pre-condition #1: ",
         {"ScratchStart = NULL, ", "ScratchEnd = NULL, ", "ScratchDuration = NULL"},
         0},
        {"Condition #1: ",
         {"ScratchStart = :BOD ", "WHERE StartTime <= :BOD AND ", "EndTime >= :BOD"},
         1},
        {"Condition #2: ",
         {"ScratchEnd = :EOD ", "WHERE EndTime >= :EOD AND ", "StartTime <= :EOD"},
         2},
        {"Condition #3: ", {"ScratchStart = StartTime ", "WHERE StartTime >= :BOD"}, 1},
        {"Condition #4: ", {"ScratchEnd = EndTime ", "WHERE EndTime <= :EOD"}, 2},
        {"Calculation #1: ",
         {"ScratchDuration = (ScratchEnd - ScratchStart) ", "WHERE ScratchStart >= :BOD AND ",
          "ScratchEnd <= :EOD"},
         3},
    };
    // The six statements are one transaction: a report never reads half-prepared columns, a
    // failure leaves them as they were, and the table is synced once, not six times.
    db::TDatabase connection;
    db::TQuery q;
    // A report pass names the same window several times over (a day's report and the shift
    // inside it): while nothing has written the error log since the columns were worked out for
    // this window, they hold what the statements would write again. With the debug display on,
    // every statement runs and shows, as it always did.
    const bool showing = FileExists("debug.cmd");
    // The member is invalidated before any work, so a failure on any path leaves no memo claiming
    // columns that were not written. Only an exact match or a completed pass makes it valid again.
    const ScratchMemo memo = scratchMemo_;
    scratchMemo_.valid = false;
    try {
        connection.setDatabaseName(kScratchConnection);
        connection.setAliasName(DatabaseName);
        connection.setLoginPrompt(false);
        connection.Open();
        // Taken before the transaction starts; it serves both the comparison with the memo and the
        // count of writes expected at the end.
        const db::TTableStamp before = connection.TableStamp("ErrorLog");
        if (!showing && memo.valid && memo.bod == bod && memo.eod == eod && memo.stamp == before) {
            scratchMemo_ = memo;
            return true;
        }
        connection.StartTransaction();
        std::uint64_t written = 0;
        // Naming the scratch connection, not the alias, puts the statements inside the transaction
        // started above.
        q.setDatabaseName(kScratchConnection);
        for (const Step& s : steps) {
            q.Close();
            q.SQL()->Clear();
            q.SQL()->Add("UPDATE ErrorLog SET ");
            for (const char* l : s.lines) q.SQL()->Add(l);
            q.Prepare();
            // The statements differ in the parameters they name: the first has none, others one or
            // both. Each is looked up before it is bound.
            if (q.Params()->FindParam("BOD")) q.ParamByName("BOD")->setAsDateTime(bod);
            if (q.Params()->FindParam("EOD")) q.ParamByName("EOD")->setAsDateTime(eod);
            AnsiString suffix;
            if (s.suffix == 1) suffix = "\r\n\r\nBOD = " + DateTimeToStr(bod);
            if (s.suffix == 2) suffix = "\r\n\r\nEOD = " + DateTimeToStr(eod);
            if (s.suffix == 3)
                suffix = "\r\n\r\nBOD = " + DateTimeToStr(bod) + "\r\nEOD = " + DateTimeToStr(eod);
            ShowDebugSql(q, s.title, suffix);
            q.ExecSQL();
            // A negative row count is taken as 0; converted straight to unsigned it would become a
            // huge number and spoil the comparison below.
            written += std::uint64_t(std::max(q.RowsAffected(), 0));
        }
        q.Close();
        const db::TTableStamp inside = connection.TableStamp("ErrorLog");
        connection.Commit();
        // Kept only when every row written meanwhile was one of these statements' own: a
        // write from elsewhere inside the transaction may have come between two of them.
        db::TTableStamp expected = before;
        expected.writes += written;
        if (inside == expected) scratchMemo_ = {true, bod, eod, inside};
        return true;
    } catch (const std::exception&) {
        DebugLog("ERROR: --> " + StatementText(q));
        q.Close();
        // A failure while opening the connection comes before StartTransaction, when there is
        // nothing to roll back.
        if (connection.InTransaction()) connection.Rollback();
        return false;
    }
}

// Does nothing unless debug.cmd exists in the current directory. The box is modal: RunScratch
// waits for OK before running the statement shown, with its transaction open meanwhile.
void CMachineErrorLog::ShowDebugSql(db::TQuery& query, const AnsiString& title,
                                    const AnsiString& suffix)
{
    if (!FileExists("debug.cmd")) return;
    AnsiString text = title;
    for (int i = 0; i < query.SQL()->Count(); ++i) text += query.SQL()->Strings(i) + "\r\n";
    vcl::Dialogs::MessageBox(text + suffix, "Machine ErrorLog", vcl::MB_OK);
}

// GROUP BY returns each category once. The caller owns the returned list and must delete it; an
// empty list means no categories, while null means the read failed.
TStringList* CMachineErrorLog::GetErrorCategories()
{
    db::TQuery q;
    try {
        q.setDatabaseName(DatabaseName);
        q.SQL()->Add("SELECT Category FROM Error GROUP BY Category ORDER BY Category");
        q.Prepare();
        q.Open();
        // Held by a unique_ptr until the end, so an exception while reading rows frees the
        // half-filled list.
        auto list = std::make_unique<TStringList>();
        for (q.First(); !q.Eof(); q.Next()) {
            const AnsiString c = Trim(q.FieldByName("Category")->AsString());
            if (!c.empty()) list->Add(c);
        }
        q.Close();
        return list.release();
    } catch (const std::exception&) {
        q.Close();
        return nullptr;
    }
}

// --- Read-outs ---

std::int32_t CMachineErrorLog::GetAssistDowntime() const
{
    // A missing watch reads as 0 here and in the getters below, so 0 does not prove that a watch
    // exists.
    return AssistWatch ? AssistWatch->GetAccumulatedSeconds() : 0;
}
std::int32_t CMachineErrorLog::GetIdleDowntime() const
{
    return ProductionIdleWatch ? ProductionIdleWatch->GetAccumulatedSeconds() : 0;
}
// The production watch runs from OnStartLot to OnEndLot, apart from pauses.
std::int32_t CMachineErrorLog::GetPlannedProductionTime() const
{
    return ProductionWatch ? ProductionWatch->GetAccumulatedSeconds() : 0;
}
std::int32_t CMachineErrorLog::GetAssistCount() const
{
    return AssistWatch ? AssistWatch->TriggerCount : 0;
}
std::int32_t CMachineErrorLog::GetIdleCount() const
{
    return ProductionIdleWatch ? ProductionIdleWatch->TriggerCount : 0;
}
