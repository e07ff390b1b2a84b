/*
 * Drives the machine error log through PLC events on a clock that the tests move by hand, then
 * checks its stop watches and the rows it writes to the ErrorLog table. Events enter through
 * CMachineData::OnPlcError, which starts or stops the watches and adds rows; a few tests call the
 * log directly to write, close or clip rows. Times in the table are in days, while the watches
 * count seconds, so the checks convert between the two. Later tests cover the error categories and
 * the format words.
 */
#include "tests/reports/MachineDataFixture.h"

#include "platform/db/Session.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/ScriptedDialogs.h"

#include <cstdio>
#include <fstream>
#include <functional>

#include <memory>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Tests use a different number for each alarm they look up, so that Column finds the row by
// ErrorNo alone.
class ErrorLog : public MachineDataFixture {
protected:
    // The open and closed rows of one error number.
    double Column(const std::string& column, int errorNo)
    {
        // The column text goes into the SQL as it stands, so it must be a column name or a valid
        // expression.
        return Number("SELECT " + column +
                      " FROM ErrorLog WHERE ErrorNo = " + std::to_string(errorNo));
    }
};

}  // namespace

// Planned time is the whole lot, 10 + 60 + 5 + 30 = 105 minutes. Idle time is the 10 minutes
// before the first start plus the 5 minutes between stop and restart.
TEST_F(ErrorLog, ALotWithTwoIdlePeriodsAndNoAssist)
{
    CMachineData& md = Data();
    md.OnStartLot("LOT-1");
    Advance(10min);
    md.OnPlcError(1, "", false);  // automatic start
    Advance(60min);
    md.OnPlcError(2, "", true);  // automatic stop
    Advance(5min);
    md.OnPlcError(1, "", false);
    Advance(30min);
    CMachineErrorLog& log = Log();
    EXPECT_EQ(log.GetPlannedProductionTime(), 105 * 60);
    EXPECT_EQ(log.GetIdleDowntime(), 15 * 60);
    EXPECT_EQ(log.GetIdleCount(), 2);  // the wait before the first start counts
    EXPECT_EQ(log.GetAssistDowntime(), 0);
    // Ending the lot first writes the StatsReport row and then clears the live figures. In the
    // other order the row would hold zeros.
    md.OnEndLotCommand();
    // The lot's row keeps its figures; the clearing after it leaves no lot watch running.
    EXPECT_EQ(Number("SELECT PlannedProdTime FROM StatsReport"), 105 * 60);
    EXPECT_EQ(Number("SELECT DownTimeIdle FROM StatsReport"), 15 * 60);
    EXPECT_EQ(Number("SELECT IdleCount FROM StatsReport"), 2);
    EXPECT_EQ(log.GetPlannedProductionTime(), 0);
    EXPECT_TRUE(log.LotNo.empty());
    // Time between lots is counted by a watch of its own, so it does not add to the idle time of a
    // lot.
    EXPECT_TRUE(log.NonProductionIdleWatch->IsRunning());
}

TEST_F(ErrorLog, AnAssistAlarmWithTheMachineStoppedRunsTheAssistWatchUntilTheNextStart)
{
    CMachineData& md = Data();
    md.OnStartLot("LOT-1");
    md.OnPlcError(1, "", false);
    // The collet word is set before the alarm arrives, so that the alarm's row can take the 7 from
    // it.
    Set("DB169.DBW2400", 7);  // the collet of alarm 1201
    Advance(1h);
    md.OnPlcError(1201, "E", true);
    Advance(7min);
    md.OnPlcError(1, "", false);
    // The next start ends the assist after 7 minutes, 420 s. The same event closes the row, which
    // moves it to state 2.
    EXPECT_EQ(Log().GetAssistDowntime(), 420);
    EXPECT_EQ(Log().GetAssistCount(), 1);
    EXPECT_EQ(Column("ErrorState", 1201), 2);
    // Duration is stored in days, so it is multiplied by 86400 to compare it with the watch's
    // seconds.
    EXPECT_NEAR(Column("Duration", 1201) * 86400, 420, 1e-3);
    EXPECT_EQ(Column("ColletNo", 1201), 7);
    EXPECT_EQ(Column("ErrorType", 1201), 1);

    // A second assist alarm while the watch runs is an ignored row and no new assist.
    md.OnPlcError(2, "", true);  // stop: idle starts
    // The start above ended the first assist. The watch that runs now is the idle one, and it is
    // enough to have this alarm marked as ignored.
    md.OnPlcError(1202, "E", true);
    EXPECT_EQ(Column("Ignored", 1202), 1);
    EXPECT_EQ(Log().GetAssistCount(), 1);
}

TEST_F(ErrorLog, TheMtbaWindowTurnsAssistAlarmsIntoInfoUntilItsLastTick)
{
    CMachineData& md = Data();
    md.OnStartLot("LOT-1");
    CMachineErrorLog& log = Log();
    // The length is set before the start event, because that event opens the window.
    log.MtbaWindowMs = 2500;
    md.OnPlcError(1, "", false);
    // A tick stands for one second. After two ticks 2000 of the 2500 ms have passed, so the window
    // is still open; the third reaches 3000 and closes it.
    log.MtbaTimerTimer();
    log.MtbaTimerTimer();
    EXPECT_TRUE(log.MtbaWindowOpen());
    md.OnPlcError(1301, "E", true);  // inside the window: info, idle time instead of assist
    EXPECT_EQ(log.GetAssistCount(), 0);
    EXPECT_TRUE(log.ProductionIdleWatch->IsRunning());
    log.MtbaTimerTimer();  // the third tick closes a window of 2.5 s
    EXPECT_FALSE(log.MtbaWindowOpen());
    // A new start opens the window again, so the next alarm is once more recorded as type 0.
    md.OnPlcError(1, "", false);
    md.OnPlcError(1302, "", false);  // window open again, but the machine runs: an info row
    EXPECT_EQ(Column("ErrorType", 1302), 0);
}

TEST_F(ErrorLog, AnAllowanceAboveSixtyFiveSecondsKeepsItsLength)
{
    // 66 s is 66000 ms, more than the 65535 that 16 bits can hold. A 16-bit value would wrap to
    // 464 ms and close the window almost at once.
    Data().SetMaxTimerAllowableUponMTBAError(66);
    Restart();
    EXPECT_EQ(Log().MtbaWindowMs, 66000u);
}

TEST_F(ErrorLog, UnknownTypeLettersMoveNothing)
{
    CMachineData& md = Data();
    md.OnStartLot("LOT-1");
    // A return value of 0 means that the event was not taken: no row is written and no watch
    // moves, although the machine is reported as stopped. The known letter W returns 1.
    EXPECT_EQ(md.OnPlcError(1500, "F", true), 0);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ErrorLog WHERE ErrorNo = 1500"), 0);
    EXPECT_FALSE(Log().AssistWatch->IsRunning());
    EXPECT_EQ(md.OnPlcError(1501, "W", true), 1);
}

TEST_F(ErrorLog, AnAlarmWhileRunningStartsItsDownTimeOnceTheMachineStands)
{
    CMachineData& md = Data();
    md.OnStartLot("LOT-1");
    md.OnPlcError(1, "", false);
    md.OnPlcError(1401, "E", false);  // running: an open assist row, no watch yet
    CMachineErrorLog& log = Log();
    // The alarm came while the machine ran, so its down time waits for the first report that the
    // machine has stopped. A report that it still runs changes nothing.
    md.UpdateMachineStopState(false);
    EXPECT_FALSE(log.AssistWatch->IsRunning());
    md.UpdateMachineStopState(true);
    EXPECT_TRUE(log.AssistWatch->IsRunning());
    // The watch is stopped by hand so that a second start by the same alarm would show.
    log.AssistWatch->Stop();
    md.UpdateMachineStopState(true);  // acts once per alarm
    EXPECT_FALSE(log.AssistWatch->IsRunning());
}

TEST_F(ErrorLog, ClosingOpenRowsTakesTheNewEndTime)
{
    CMachineErrorLog& log = Log();
    // The second argument is the row type. Type 1 stays open until it is closed, while type 0 is
    // complete when written and keeps its duration of 0.
    ASSERT_TRUE(log.InsertErrorLog(1601, 1, false, 0));
    ASSERT_TRUE(log.InsertErrorLog(1602, 0, false, 0));  // info rows are written closed
    Advance(30s);
    ASSERT_TRUE(log.CloseOpenErrors());
    // The end time is the clock at closing, 30 s after the insert, so the duration is 30 / 86400
    // of a day.
    EXPECT_NEAR(Column("Duration", 1601), 30.0 / 86400, 1e-9);
    EXPECT_EQ(Column("ErrorState", 1601), 2);
    EXPECT_EQ(Column("Duration", 1602), 0);
    EXPECT_TRUE(Traced("SQL: UPDATE ErrorLog SET"));
}

TEST_F(ErrorLog, WorkingColumnsClipARowToTheReportDay)
{
    CMachineErrorLog& log = Log();
    At(22);
    log.InsertErrorLog(1701, 1, false, 0);
    clock_.SetNow(Day() + 1 + EncodeTime(2, 0, 0, 0));
    log.CloseOpenErrors();
    // The row runs from 22:00 to 02:00 the next day. For that next day only the part after
    // midnight counts, so the scratch columns hold 00:00 to 02:00, or 2 hours.
    ASSERT_TRUE(log.CalcScratchForDays(Day() + 1, 0));
    EXPECT_NEAR(Column("ScratchStart", 1701), Day() + 1, 1e-9);
    EXPECT_NEAR(Column("ScratchEnd", 1701), Day() + 1 + 2.0 / 24, 1e-9);
    EXPECT_NEAR(Column("ScratchDuration", 1701) * 24, 2, 1e-6);
    // A row outside the day gets NULL, which also shows that the result for the day before does
    // not stay behind.
    ASSERT_TRUE(log.CalcScratchForDays(Day() + 2, 0));  // ends before the day
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ErrorLog WHERE ScratchDuration IS NULL"), 1);
}

// The columns are worked out again for the same day whenever the log was written in between,
// by whichever path; with the debug display on, every preparation shows its six statements.
TEST_F(ErrorLog, WorkingColumnsFollowEveryWriteBetweenTwoPreparationsOfOneDay)
{
    const std::string file = db::Session().AliasFolder("ORVO") + "/tables.sqlite";
    auto query = [](const std::string& sql) {
        db::TQuery q;
        q.setDatabaseName("ORVO");
        q.SQL()->Add(sql);
        q.ExecSQL();
    };
    // Seventeen significant digits bring a double back exactly, so the time in the SQL text is the
    // same value that the test computed.
    auto literal = [](double v) {
        char text[32];
        std::snprintf(text, sizeof text, "%.17g", v);
        return std::string(text);
    };
    const std::string later = literal(Day() + 1 + 3.0 / 24);
    struct Case {
        const char* writer;
        std::function<void(CMachineErrorLog&)> write;
        int errorNo;
        // The base row gives 2 hours. Moving its end to 03:00 gives 3, a row from 01:00 to 03:00
        // gives 2, and the log's own new row from 04:00 to 05:30 gives 1.5.
        double hours;  // the row's part of the day afterwards
    };
    const std::vector<Case> cases = {
        {"the log itself",
         [&](CMachineErrorLog& log) {
             clock_.SetNow(Day() + 1 + EncodeTime(4, 0, 0, 0));
             log.InsertErrorLog(1702, 1, false, 0);
             clock_.SetNow(Day() + 1 + EncodeTime(5, 30, 0, 0));
             log.CloseOpenErrors();
         },
         1702, 1.5},
        {"a query",
         [&](CMachineErrorLog&) {
             query("UPDATE ErrorLog SET EndTime = " + later + " WHERE ErrorNo = 1701");
         },
         1701, 3},
        {"a deletion",
         [&](CMachineErrorLog&) {
             // One row goes and one comes back under the same number, so the row count alone would
             // not reveal the change.
             query("DELETE FROM ErrorLog WHERE ErrorNo = 1701");
             query("INSERT INTO ErrorLog (ErrorNo, StartTime, EndTime) VALUES (1701, " +
                   literal(Day() + 1 + 1.0 / 24) + ", " + later + ")");
         },
         1701, 2},
        {"another program",
         [&](CMachineErrorLog&) {
             // This connection is opened straight on the database file, so the write does not pass
             // through the program's own query classes.
             sqlite3* conn = nullptr;
             ASSERT_EQ(sqlite3_open(file.c_str(), &conn), SQLITE_OK);
             const std::string sql =
                 "UPDATE ErrorLog SET EndTime = " + later + " WHERE ErrorNo = 1701";
             EXPECT_EQ(sqlite3_exec(conn, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
             sqlite3_close(conn);
         },
         1701, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.writer);
        CMachineErrorLog& log = Log();
        // Each case starts from an empty table and builds the same row from 22:00 to 02:00 again,
        // so no case sees what another one wrote.
        query("DELETE FROM ErrorLog");
        At(22);
        log.InsertErrorLog(1701, 1, false, 0);
        clock_.SetNow(Day() + 1 + EncodeTime(2, 0, 0, 0));
        log.CloseOpenErrors();
        ASSERT_TRUE(log.CalcScratchForDays(Day() + 1, 0));
        ASSERT_TRUE(log.CalcScratchForDays(Day() + 1, 0));  // nothing written: the same rows
        EXPECT_NEAR(Column("ScratchDuration", 1701) * 24, 2, 1e-6);
        c.write(log);
        ASSERT_TRUE(log.CalcScratchForDays(Day() + 1, 0));
        EXPECT_NEAR(Column("ScratchDuration", c.errorNo) * 24, c.hours, 1e-6);
        // A NULL here would mean that a row written after the last preparation had been left out.
        EXPECT_EQ(Number("SELECT COUNT(*) FROM ErrorLog WHERE ScratchDuration IS NULL"), 0);
    }

    vcl::ScriptedDialogs dialogs;
    // The presence of this file turns the debug display on; its content does not matter.
    std::ofstream("debug.cmd") << "";
    ASSERT_TRUE(Log().CalcScratchForDays(Day() + 1, 0));
    ASSERT_TRUE(Log().CalcScratchForDays(Day() + 1, 0));
    const auto boxes = dialogs.boxes();
    // Two preparations of six statements make 12 boxes, although nothing was written between them.
    // Box 6 is the first of the second preparation and box 11 its last.
    ASSERT_EQ(boxes.size(), 12u);
    EXPECT_EQ(boxes[6].text.rfind("Pre-condition #1: UPDATE ErrorLog SET ", 0), 0u);
    EXPECT_EQ(boxes[11].text.rfind("Calculation #1: UPDATE ErrorLog SET ", 0), 0u);
}

TEST_F(ErrorLog, ALockedTableIsTracedAndTheEventGoesOn)
{
    CMachineData& md = Data();
    md.OnStartLot("LOT-1");
    // The row cannot be written, yet the idle watch must still start. Otherwise a database failure
    // would also falsify the down time.
    Refuse("ErrorLog", "INSERT");
    md.OnPlcError(2, "", true);
    EXPECT_TRUE(Traced("ERROR: --> INSERT INTO ErrorLog"));
    EXPECT_TRUE(Log().ProductionIdleWatch->IsRunning());
}

TEST_F(ErrorLog, CategoriesAreTrimmedAndEmptyOnesDropped)
{
    Log();
    db::TQuery create;
    create.setDatabaseName("ORVO");
    create.SQL()->Add("CREATE TABLE Error (ErrorNo INTEGER, Category TEXT, Description TEXT)");
    create.ExecSQL();
    // Both Input rows become equal once trimmed and give one entry. The list keeps the order of
    // first appearance, so Vision stays ahead of Input.
    for (const char* c : {" Vision", "Input ", "", "Input "}) {
        db::TQuery q;
        q.setDatabaseName("ORVO");
        q.SQL()->Add("INSERT INTO Error (ErrorNo, Category) VALUES (1, :C)");
        q.ParamByName("C")->setAsString(c);
        q.ExecSQL();
    }
    // The caller owns the returned list, hence the unique_ptr.
    std::unique_ptr<TStringList> list(Log().GetErrorCategories());
    ASSERT_TRUE(list);
    ASSERT_EQ(list->Count(), 2);
    EXPECT_EQ(list->Strings(0), "Vision");
    EXPECT_EQ(list->Strings(1), "Input");
}

TEST_F(ErrorLog, FormatWords)
{
    // The value 18 is 0x12, which reads as 12 in BCD. As S5TIME its time base bits are 0, meaning
    // steps of 10 ms, so 12 steps give 120. In a date format nn stands for minutes. Text that
    // cannot be converted comes back unchanged, and the format word is matched without regard to
    // case or outer spaces.
    const struct {
        const char* format;
        const char* value;
        const char* shown;
    } cases[] = {{"bool", "5", "TRUE"},
                 {"BOOL", "0", "FALSE"},
                 {"BOOL", "x", "x"},
                 {" uc ", "ab", "AB"},
                 {"S5TIME", "18", "120"},
                 {"BCD", "18", "12"},
                 {"", "v", "v"},
                 {"LC", "AB", "ab"},
                 {"DATETIME_yyyy-mm-dd", "16/12/2026 10:05:00", "2026-12-16"},
                 {"DATETIME_hh:nn", "no date", "no date"}};
    for (const auto& c : cases)
        EXPECT_EQ(Log().FormatValue(c.format, c.value), c.shown) << c.format << " " << c.value;
}
