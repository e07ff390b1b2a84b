/*
 * Checks the rows CMachineData writes to StatsReport and MCStatsReport, and their purge. Tests set
 * the fake clock, then either fill the hourly counters and call the save directly or feed the
 * simulated machine and let Tick() find the hour or day change. An hourly row is dated at the last
 * second of its hour with IsNewDay false; a daily row has IsNewDay true. Refuse() makes a table
 * reject one kind of statement, to show what survives a failure.
 */
#include "tests/reports/MachineDataFixture.h"

using namespace std::chrono_literals;

namespace {

class StatisticsTables : public MachineDataFixture {
protected:
    double HourlyRows(TDateTime date)
    {
        db::TQuery q;
        q.setDatabaseName("ORVO");
        q.SQL()->Add("SELECT COUNT(*) FROM MCStatsReport WHERE ReportDate = :D AND IsNewDay = :N");
        // The date is compared for equality, so a row is found just when it was stored with the
        // very value At() builds.
        q.ParamByName("D")->setAsDateTime(date);
        q.ParamByName("N")->setAsBoolean(false);
        q.Open();
        return q.Fields(0)->AsFloat();
    }
    // This overload would hide the fixture's At(), which sets the clock; the using-declaration
    // keeps both callable.
    static TDateTime At(TDateTime day, int h, int n, int s) { return day + EncodeTime(h, n, s, 0); }
    using MachineDataFixture::At;
};

}  // namespace

TEST_F(StatisticsTables, ReportDates)
{
    At(14);
    CMachineData& md = Data();
    // The argument is the hour that has begun: 14 writes the row for 13:00 to 13:59:59 and marks
    // slot 13.
    ASSERT_TRUE(md.SaveMCStatsReport(false, 14));
    EXPECT_EQ(HourlyRows(At(Day(), 13, 59, 59)), 1);
    EXPECT_TRUE(md.DBDataRecorded[13]);
    // Hour 0 closes slot 23 of the day before, so the date goes back a day as well.
    ASSERT_TRUE(md.SaveMCStatsReport(false, 0));
    EXPECT_EQ(HourlyRows(At(Day() - 1, 23, 59, 59)), 1);
    EXPECT_TRUE(md.DBDataRecorded[23]);
    const struct {
        TDateTime dayStart, reportDate;
    } days[] = {
        {At(Day(), 7, 0, 0), At(Day() + 1, 6, 59, 59)},
        {At(Day(), 0, 0, 0), At(Day(), 23, 59, 59)},
        {At(Day(), 7, 30, 0), At(Day() + 1, 6, 59, 59)},  // minutes are not used
    };
    for (const auto& d : days)
        EXPECT_NEAR(CMachineData::DailyReportDate(d.dayStart), d.reportDate, 1e-9);
}

TEST_F(StatisticsTables, ASecondWriteOfAnHourUpdatesItsRowAndLeavesTheDailyRow)
{
    At(14);
    CMachineData& md = Data();
    md.DailyShiftResetSchedule = 14;
    // This gives the daily row the same date as the hourly one, so IsNewDay alone tells them apart
    // when the hour is written again.
    md.PreviousDateTime = Day() - 1 + 14.0 / 24;  // the day that closes today at 13:59:59
    md.TotalInputHourly[12] = 50;
    md.TotalInputHourly[13] = 80;
    ASSERT_TRUE(md.SaveMCStatsReport(false, 14));
    ASSERT_TRUE(md.SaveMCStatsReport(true, 0));
    md.TotalInputHourly[13] = 95;
    ASSERT_TRUE(md.SaveMCStatsReport(false, 14));
    EXPECT_TRUE(Traced("SQL: UPDATE MCStatsReport SET"));
    EXPECT_EQ(HourlyRows(At(Day(), 13, 59, 59)), 1);
    // The hourly counters are running totals, and a row holds the difference between neighbouring
    // slots: 95 - 50 = 45, where the first write had 80 - 50 = 30. The bounds enclose 13:59:59,
    // about .5833 of the day, because a fraction is unsuitable for an exact match in SQL text.
    EXPECT_EQ(Number("SELECT TotalInput FROM MCStatsReport WHERE IsNewDay = 0 AND "
                     "ReportDate > 46372.57 AND ReportDate < 46372.59"),
              45);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM MCStatsReport WHERE IsNewDay = 1"), 1);
}

TEST_F(StatisticsTables, HourlyRowsKeepCountsBeyondSixteenBits)
{
    At(14);
    CMachineData& md = Data();
    md.TotalInputHourly[13] = 10;
    md.TotalOperatingTimeHourly[12] = 0;
    md.TotalOperatingTimeHourly[13] = 3600;
    md.TotalProductionTimeHourly[13] = 3600;
    ASSERT_TRUE(md.SaveMCStatsReport(false, 14));
    EXPECT_EQ(Number("SELECT UPH FROM MCStatsReport WHERE TotalInput = 10"), 10);
    // 3600 seconds for 10 units is 360 seconds each, or 360000 ms, well above the 65535 that
    // sixteen bits can hold.
    EXPECT_EQ(Number("SELECT CycleTime FROM MCStatsReport WHERE TotalInput = 10"), 360000);
    EXPECT_EQ(Number("SELECT MTBA FROM MCStatsReport WHERE TotalInput = 10"), 0);
    EXPECT_EQ(Number("SELECT Availability FROM MCStatsReport WHERE TotalInput = 10"), 1);
}

TEST_F(StatisticsTables, APurgeKeepsRowsFromTheCutOffOn)
{
    clock_.SetNow(EncodeDate(2026, 12, 17) + EncodeTime(14, 30, 0, 0));
    CMachineData& md = Data();
    // Exactly 90 days before the clock's time. One row lies a second earlier and is deleted; the
    // row on the cut-off itself stays.
    const TDateTime cut = EncodeDate(2026, 9, 18) + EncodeTime(14, 30, 0, 0);
    for (const char* table : {"StatsReport", "MCStatsReport"}) {
        for (TDateTime d : {cut - 1.0 / 86400, cut}) {
            db::TQuery q;
            q.setDatabaseName("ORVO");
            q.SQL()->Add(std::string("INSERT INTO ") + table + " (ReportDate) VALUES (:D)");
            q.ParamByName("D")->setAsDateTime(d);
            q.ExecSQL();
        }
    }
    md.PurgeStatsReport();
    md.PurgeMCStatsReport();
    EXPECT_EQ(Number("SELECT COUNT(*) FROM StatsReport"), 1);
    EXPECT_NEAR(Number("SELECT ReportDate FROM StatsReport"), cut, 1e-9);
    // The bound lies a little after the cut-off, so rows dated near the current day are not
    // counted.
    EXPECT_EQ(Number("SELECT COUNT(*) FROM MCStatsReport WHERE ReportDate < 46300"), 1);
}

TEST_F(StatisticsTables, ALockedTableLosesTheRowAndKeepsTheSlotUnrecorded)
{
    At(14);
    CMachineData& md = Data();
    Refuse("MCStatsReport", "INSERT");
    EXPECT_FALSE(md.SaveMCStatsReport(false, 14));
    EXPECT_TRUE(Traced("ERROR: --> INSERT INTO MCStatsReport "));
    // The slot is marked once its row is stored, so a lost row does not pass for a recorded hour.
    EXPECT_FALSE(md.DBDataRecorded[13]);
}

TEST_F(StatisticsTables, AFailingPurgeStillClearsTheLot)
{
    CMachineData& md = Data();
    md.OnStartLot("LOT-1");
    Advance(10min);
    db::TQuery old;  // a row due for the purge
    old.setDatabaseName("ORVO");
    old.SQL()->Add("INSERT INTO StatsReport (ReportDate, PlannedProdTime) VALUES (:D, 0)");
    old.ParamByName("D")->setAsDateTime(Day() - 200);
    old.ExecSQL();
    // Just the delete is refused: the lot's own row can still be inserted, which makes two rows
    // with the old one.
    Refuse("StatsReport", "DELETE");
    md.OnEndLotCommand();
    EXPECT_EQ(Number("SELECT COUNT(*) FROM StatsReport"), 2);
    // The old row has 0, so the maximum is the lot's 10 minutes, in seconds.
    EXPECT_EQ(Number("SELECT MAX(PlannedProdTime) FROM StatsReport"), 600);
    EXPECT_TRUE(Traced("ERROR: --> statistics purge failed"));
    EXPECT_EQ(Log().GetPlannedProductionTime(), 0);  // the next lot starts from zero
    EXPECT_TRUE(md.LotNo.empty());
}

TEST_F(StatisticsTables, TheHourAndDayCyclesWriteTheirRows)
{
    At(10, 30);
    CMachineData& md = Data();
    md.OnStartLot("LOT-1");
    Sim("BIN 5 40");
    Tick();
    EXPECT_EQ(md.AccumulatedTotalHourlyInput, 40u);
    At(11, 0, 1);
    Tick();  // the new hour writes the hour that ended
    // The bounds enclose 10:59:59, about .4583 of the day.
    EXPECT_EQ(Number("SELECT TotalInput FROM MCStatsReport WHERE IsNewDay = 0 AND ReportDate > "
                     "46372.44 AND ReportDate < 46372.46"),
              40);
    clock_.SetNow(Day() + 1 + EncodeTime(0, 0, 5, 0));
    Tick();  // the production day (reset hour 0) closes
    EXPECT_EQ(Number("SELECT TotalInput FROM MCStatsReport WHERE IsNewDay = 1"), 40);
    // The day's count starts again from zero, while the lot's TotalInput runs on across the day
    // change.
    EXPECT_EQ(md.AccumulatedTotalHourlyInput, 0u);
    EXPECT_DOUBLE_EQ(md.PreviousDateTime, Day() + 1);
    EXPECT_EQ(md.TotalInput, 40u);  // the lot goes on
}

TEST_F(StatisticsTables, AClockSetBackAnHourKeepsTheDayTotalExact)
{
    At(2, 30);
    CMachineData& md = Data();
    md.OnStartLot("LOT-1");
    Sim("BIN 5 10");
    Tick();
    At(1, 30);  // the end of summer time: the hour from 01:00 comes again
    Tick();
    Sim("BIN 5 5");
    Tick();
    EXPECT_EQ(md.AccumulatedTotalHourlyInput, 15u);
    // The repeated hour carries on from the 10 units already counted, so its slot holds the
    // running total of 15 and not the 5 new ones.
    EXPECT_EQ(md.TotalInputHourly[1], 15);
    // Hour 2 is entered a second time; the 10 units counted in it earlier must not be added again.
    At(2, 0, 1);
    Tick();
    EXPECT_EQ(md.AccumulatedTotalHourlyInput, 15u);
    EXPECT_EQ(md.TotalInput, 15u);
}
