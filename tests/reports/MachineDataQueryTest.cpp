/*
 * Checks the SQL that CMachineDataQuery builds, the dates it binds and the rows it gets back,
 * along with the day count and padding helpers. Statement texts are compared with golden files, so
 * a change in the wording or line layout of the SQL needs a new golden file even if the rows stay
 * the same. Tests that look at rows call Data() before they insert, since that makes the tables.
 * The clock is the fixture's fake one, standing at 10:00 on Day() unless a test moves it, and it
 * decides what counts as today.
 */
#include "tests/reports/MachineDataFixture.h"

#include "platform/rtl/Files.h"
#include "reports/MachineDataQuery.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

class MachineDataQueryTest : public MachineDataFixture {
protected:
    // Golden files are found from KAVRON_SOURCE_DIR or, if that is not set, from the working
    // directory, which must then be the source root.
    static std::string Golden(const std::string& name)
    {
        const char* root = std::getenv("KAVRON_SOURCE_DIR");
        return rtl::ReadWholeFile(std::string(root ? root : ".") + "/tests/reports/golden/" + name);
    }
    static void Exec(const std::string& sql)
    {
        db::TQuery q;
        q.setDatabaseName("ORVO");
        q.SQL()->Add(sql);
        q.ExecSQL();
    }
    // Reads a bound value back from the query, so a date range can be checked without any rows.
    TDateTime Param(CMachineDataQuery& q, const char* name)
    {
        return q.Query->ParamByName(name)->AsDateTime();
    }
};

}  // namespace

TEST_F(MachineDataQueryTest, ErrorLogSelect)
{
    Data();  // makes the tables
    Exec("CREATE TABLE Error (ErrorNo INTEGER, Category TEXT, Description TEXT)");
    Exec("INSERT INTO Error VALUES (1201, 'Turret', 'Collet vacuum')");
    // The two rows differ only in the ignored mark, so the collet, type and category filters
    // cannot be what drops the second one.
    Log().InsertErrorLog(1201, 1, false, 3);
    Log().InsertErrorLog(1201, 1, true, 3);
    CMachineDataQuery q("ErrorNo, Error.Category, Error.Description",
                        "SUM(Duration) * 86400 AS DownTime, COUNT(*) AS Frequency", 2, true,
                        "ErrorLog, Error");
    q.AddStartTimeFilter(false, 0, 0);
    q.AddErrorTypeFilter(3);
    q.AddErrorTypeFilter(7);  // no condition
    q.AddCategoryFilter("Turret");
    q.AddColletFilter(3);
    db::TQuery* rows = q.Execute();
    EXPECT_EQ(q.SqlText(), Golden("error_log_select.sql"));
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->RecordCount(), 1);
    EXPECT_EQ(rows->FieldByName("Frequency")->AsInteger(), 1);  // the ignored row is left out
    // A period without a date binds today's whole day.
    EXPECT_DOUBLE_EQ(Param(q, "FromDateTime"), Day());
    // The day ends at 23:59:59, which is 86399 of its 86400 seconds; the tolerance of 1e-9 day is
    // below a tenth of a millisecond.
    EXPECT_NEAR(Param(q, "ToDateTime"), Day() + 86399.0 / 86400, 1e-9);
}

TEST_F(MachineDataQueryTest, FilterRanges)
{
    CMachineDataQuery scratch(true, "COUNT(*)", "", 0, "ErrorLog");
    const TDateTime from = EncodeDate(2026, 3, 5) + EncodeTime(10, 0, 0, 0);
    const TDateTime to = EncodeDate(2026, 3, 7) + EncodeTime(8, 0, 0, 0);
    // The scratch filter widens the period to whole days: 10:00 on the 5th becomes 00:00, and
    // 08:00 on the 7th becomes 23:59:59. The start time filter below keeps the exact times.
    scratch.AddScratchTimeFilter(true, from, to);
    EXPECT_DOUBLE_EQ(Param(scratch, "FromTime"), EncodeDate(2026, 3, 5));
    EXPECT_NEAR(Param(scratch, "ToTime"), EncodeDate(2026, 3, 7) + 86399.0 / 86400, 1e-9);
    CMachineDataQuery start("ErrorNo", "", 1, false, "ErrorLog, Error");
    start.AddStartTimeFilter(true, from, to);
    EXPECT_DOUBLE_EQ(Param(start, "FromDateTime"), from);
    EXPECT_DOUBLE_EQ(Param(start, "ToDateTime"), to);
    // The result is not looked at, as this test makes no Error table; only the statement text
    // matters.
    start.Execute();
    EXPECT_EQ(start.SqlText(), Golden("start_time_overlap.sql"));
}

TEST_F(MachineDataQueryTest, DailyAndMachineStatistics)
{
    CMachineData& md = Data();
    // Two past days of lot rows and, on one of them, two hourly rows and a daily row.
    for (int d : {10, 11}) {
        db::TQuery q;
        q.setDatabaseName("ORVO");
        q.SQL()->Add("INSERT INTO StatsReport (ReportDate, UPH, TotalInput) VALUES (:D, 100, 50)");
        // Noon, so the filter has to match a row by its day and not by an exact midnight value.
        q.ParamByName("D")->setAsDateTime(EncodeDate(2026, 12, Word(d)) + 0.5);
        q.ExecSQL();
    }
    for (const auto& [hour, daily] : {std::pair{9, false}, {10, false}, {23, true}}) {
        db::TQuery q;
        q.setDatabaseName("ORVO");
        q.SQL()->Add(
            "INSERT INTO MCStatsReport (ReportDate, TotalInput, IsNewDay) VALUES (:D, 7, :N)");
        // Dividing by 24.0 matters: with whole numbers each hour would give 0 and the rows would
        // all fall on midnight.
        q.ParamByName("D")->setAsDateTime(EncodeDate(2026, 12, 10) + hour / 24.0);
        q.ParamByName("N")->setAsBoolean(daily);
        q.ExecSQL();
    }
    (void)md;
    CMachineDataQuery daily(true, EncodeDate(2026, 12, 10), EncodeDate(2026, 12, 11));
    EXPECT_EQ(daily.SqlText(), Golden("daily_statistics.sql"));
    db::TQuery* d = daily.Execute();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->FieldByName("SUM_TotalInput")->AsInteger(), 100);
    EXPECT_EQ(d->FieldByName("AVG_UPH")->AsInteger(), 100);

    // The three rows hold 7 each: the two hourly ones give 14, and adding the daily row would
    // count the same units again as 21.
    CMachineDataQuery mc("UPH", EncodeDate(2026, 12, 10), EncodeDate(2026, 12, 11));
    EXPECT_EQ(mc.SqlText(), Golden("machine_statistics.sql"));
    db::TQuery* m = mc.Execute();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->FieldByName("TotalInput")->AsInteger(), 14);  // hourly rows only

    CMachineDataQuery today(true, Day(), Day());
    EXPECT_EQ(today.Execute(), nullptr);  // no whole day before today

    CMachineDataQuery range(true, "SUM(TotalInput) AS Input, SUM(NonProdIdle) AS NonProdIdleTime",
                            "", 0, "MCStatsReport");
    range.AddReportDateFilter(true, EncodeDate(2026, 12, 10), 0);
    db::TQuery* r = range.Execute();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->FieldByName("Input")->AsInteger(), 7);  // the daily row
    EXPECT_EQ(range.SqlText(), Golden("daily_rows.sql"));

    CMachineDataQuery plain(false, "COUNT(*)", "", 0, "MCStatsReport");
    plain.AddLotFilter("x");  // a filter line without a WHERE line
    // A statement the database cannot run gives a null result, not an exception, so callers must
    // test the pointer.
    EXPECT_EQ(plain.Execute(), nullptr);
}

TEST_F(MachineDataQueryTest, CountReportDays)
{
    // Both ends count, so 1 to 31 January is 31 days once the month is over. Today never counts:
    // at noon on the 31st the same period gives 30, and a later end adds nothing. A period
    // starting today, or one whose end lies before its start, gives 0.
    const struct {
        TDateTime now, from, to;
        int days;
    } cases[] = {
        {EncodeDate(2026, 3, 10), EncodeDate(2026, 1, 1), EncodeDate(2026, 1, 31), 31},
        {EncodeDate(2026, 1, 31) + 0.5, EncodeDate(2026, 1, 1), EncodeDate(2026, 1, 31), 30},
        {EncodeDate(2026, 1, 31) + 0.5, EncodeDate(2026, 1, 1), EncodeDate(2026, 3, 31), 30},
        {EncodeDate(2026, 1, 31) + 0.5, EncodeDate(2026, 1, 31), EncodeDate(2026, 2, 5), 0},
        {EncodeDate(2026, 3, 10), EncodeDate(2026, 1, 10), EncodeDate(2026, 1, 5), 0},
    };
    for (const auto& c : cases) {
        // The clock has to be set before the call, because the result depends on today.
        clock_.SetNow(c.now);
        EXPECT_EQ(CountReportDays(c.from, c.to), c.days) << DateTimeToStr(c.now);
    }
}

TEST_F(MachineDataQueryTest, PadRightNeverCuts)
{
    // The width is a minimum: a text that fills it gets no space after it, and a longer one pushes
    // the next column along.
    EXPECT_EQ(PadRight("Alarm Code", 10), "Alarm Code");
    EXPECT_EQ(PadRight("Frequency", 15), "Frequency      ");
    EXPECT_EQ(PadRight("Long text", 0), "Long text");
}

TEST_F(MachineDataQueryTest, DebugFileKeepsTheLastStatement)
{
    // An empty debug.cmd in the working directory is enough for Execute to write its statement to
    // SQL.txt.
    std::ofstream("debug.cmd") << "";
    CMachineDataQuery q(true, "COUNT(*)", "", 0, "MCStatsReport");
    // The query is built before the tables exist; they are needed only by the time Execute runs.
    Data();
    ASSERT_TRUE(q.Execute());
    EXPECT_EQ(rtl::ReadWholeFile("SQL.txt").find("SELECT COUNT(*) FROM MCStatsReport"), 0u);
}
