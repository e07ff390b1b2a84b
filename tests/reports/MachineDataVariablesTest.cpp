/*
 * Checks the text that CMachineData returns for a report variable when it is given only the
 * variable's name. The tests first fill the sources, which are PLC data blocks, bin counters,
 * public totals or MCStatsReport rows, and then compare the returned text with a worked value. The
 * PLC blocks belong to the CPLCManager singleton, which outlives a single test, so the fixture
 * builds it anew and destroys it around each one.
 */
#include "model/BinSorter.h"
#include "plc/PLCManager.h"
#include "reports/MachineDataQuery.h"
#include "tests/reports/MachineDataFixture.h"

namespace {

class MachineDataVariables : public MachineDataFixture {
protected:
    MachineDataVariables()
    {
        // A manager left by an earlier test would still hold its blocks and values, so it goes
        // before the four blocks are added.
        CPLCManager::DestroyInstance();
        for (int db : {12, 59, 161, 163}) CPLCManager::GetInstance()->AddDataBlock(db);
    }
    ~MachineDataVariables() override { CPLCManager::DestroyInstance(); }
    AnsiString V(const char* name) { return Data().GetVariableValue(name); }
    // One MCStatsReport hour row inside the error log's report period.
    void HourRow(int in, int out, int op, int plan, int count, int assist)
    {
        db::TQuery q;
        q.setDatabaseName("ORVO");
        q.SQL()->Add(
            "INSERT INTO MCStatsReport (ReportDate, UPH, TotalInput, TotalOutput, OperatingTime, "
            "PlannedProdTime, AssistCount, DownTimeAssist, DownTimeIdle, IsNewDay) VALUES "
            "(:D, 1, :I, :O, :Op, :P, :C, :A, 0, :N)");
        // A quarter of a day is 06:00. Two calls give two rows with the same date, and both count
        // in the sums.
        q.ParamByName("D")->setAsDateTime(Day() + 0.25);
        q.ParamByName("I")->setAsInteger(in);
        q.ParamByName("O")->setAsInteger(out);
        q.ParamByName("Op")->setAsInteger(op);
        q.ParamByName("P")->setAsInteger(plan);
        q.ParamByName("C")->setAsInteger(count);
        q.ParamByName("A")->setAsInteger(assist);
        q.ParamByName("N")->setAsBoolean(false);
        q.ExecSQL();
    }
};

}  // namespace

TEST_F(MachineDataVariables, DispatchesEachFamily)
{
    CMachineData& md = Data();
    CBinSorter sorter(128);
    sorter.GetBin(5)->CounterCurrent = 12;
    md.SetBinSorter(&sorter);
    md.SetVisionRejectBinName(3, "L");
    md.SetVisionRejectBinCount(3, 17);
    md.SetQABinCount(1, 4);
    md.SetHandlerBinModuleName(45, "MOD2");
    md.SetHandlerBinModuleName(1, "LONGNAME");
    // The width follows the longest name set so far, LONGNAME with 8 characters, so MOD2 is later
    // shown with four spaces behind it. The names must be set before this line.
    md.HandlerBinNameWidth = md.GetLongestModuleNameLength();
    md.SetHandlerBinCount(45, 9);
    md.TotalOutput = 400;
    Set("DB59.DBW4", 0x1234);
    // Byte 4 is the high byte of the big-endian word DBW4, so this write turns 0x1234 into 0x0234.
    // It also sets bit 1 of that byte, which DB59.DBX4.1 reads.
    Set("DB59.DBB4", 0x02);
    // Bin n has a double word at 4 x (n - 1), so bin 12 lies at byte 44. Its share is 100 of 400
    // output, shown as 25.00.
    Set("DB161.DBD44", 100);
    Set("DB163.DBD80", 81);
    Set("DB163.DBD280", 281);
    Set("DB12.DBW344", 44);

    // Bad numbers give a fixed text, not a failure: SORT_BIN_200 is past the sorter's 128 bins,
    // and ACCU_ names with zero, a minus sign or letters stay empty. 536870911 x 4 is 2147483644,
    // which still fits a signed 32-bit offset, but adding the start of a purge section, such as
    // 280 for MT2, would pass the limit.
    const struct {
        const char* name;
        const char* value;
    } cases[] = {
        {"SYS TIME", ""},
        {"TS_LAST_PLC_READ", "00:00:00"},
        {"TS_OTHER", ""},
        {"DB59.DBX4.1", "1"},
        {"DB59.DBQ4", ""},
        {"BIN_QA_BIN_B", "4"},
        {"BIN_QA_BIN_C", ""},
        {"BIN_LEAD_REJECT_A", "44"},
        {"BIN_VISION_REJECT_BIN_3", "L\t:17"},
        {"BIN_VISION_REJECT_BIN_41", ""},
        {"SORT_BIN_5", "12"},
        {"SORT_BIN_0", "No Record !"},
        {"SORT_BIN_257", "No Record !"},
        {"SORT_BIN_X", "No Record !"},
        {"SORT_BIN_200", "No Record !"},
        {"HANDLER_BIN_MULTI_BIN_2_BIN_3", "MOD2    \t:9"},
        {"HANDLER_BIN_MULTI_BIN_6_BIN_1", ""},
        {"ACCU_BIN12", "100"},
        {"ACCU_BINSTAT12", "25.00"},
        {"ACCU_BIN", ""},
        {"ACCU_BIN0", ""},
        {"ACCU_BINX", ""},
        {"ACCU_BIN-2", ""},
        {"ACCU_BIN9999", ""},        // beyond the block: empty, not a failed report
        {"ACCU_BIN2147483647", ""},  // a number past any block: no offset overflow
        {"ACCU_MT3PURGEBIN536870911", ""},
        {"ACCU_MT1PURGEBIN1", "81"},
        {"ACCU_MT2PURGEBIN1", "281"},
        {"MACHINE_ID", "Velmarke001"},
        {"MD_MACHINE_ID", ""},
        {"MD_MTBF", "0"},
        {"MD_TOTAL_FAILURE_COUNT", "0"},
        {"MD_TOTAL_OUTPUT", "400"},
        {"MD_STATS_MAX_UPH", "INVALID_STATS_FORMULA_MAX_UPH"},
        {"MD_STATS_", "INVALID_STATS_FORMULA_"},
        {"MD_NOPE", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(V(c.name), c.value) << c.name;
    // The name is trimmed, its case is ignored, and text after SYSTIME does no harm.
    EXPECT_EQ(V(" systimex "), V("SYSTIME"));
    EXPECT_EQ(V("DB59.DBW4"), std::to_string(0x0234 | (0x02 << 8)));
    md.SetActivateUseTotalGoodOutputOnly(true);
    md.TotalGoodOutput = 390;
    EXPECT_EQ(V("MD_TOTAL_OUTPUT"), "390");

    CPLCManager::GetInstance()->RemoveDataBlock(12);
    EXPECT_EQ(V("BIN_QA_BIN_B"), "");  // the side counter needs DB12 like its neighbours
}

// The two rows sum to input 7200, output 7000, operating time 7200 s, planned time 8000 s and 4
// assists of 600 s together. Yield is 7000 / 7200 = 97.22, where the mean of the two row yields
// would be 97.62. Availability is 7200 / 8000, MTBA 7200 / 4 = 1800 s, MTTA 600 / 4 = 150 s.
TEST_F(MachineDataVariables, SummedHourRowsGiveTheRecomputedFigures)
{
    CMachineErrorLog& log = Log();
    log.ReportFromDate = Day();
    log.ReportToDate = Day() + 1;
    // A period with no rows: empty sums read as 0.
    const struct {
        const char* name;
        const char* empty;
        const char* filled;
    } cases[] = {
        {"MD_MCSTATS_UPH", "0", "3600.00"},
        {"MD_MCSTATS_YIELD", "0.00", "97.22"},
        {"MD_MCSTATS_QUALITY", "0.00", "97.22"},
        {"MD_MCSTATS_AVAILABILITY", "0.00", "90.00"},
        {"MD_MCSTATS_PERFORMANCE", "0.00", "100.00"},
        {"MD_MCSTATS_OEE", "0.00", "87.50"},
        {"MD_MCSTATS_MTBA", "0s", "30m 0s"},
        {"MD_MCSTATS_MTTA", "0s", "2m 30s"},
        {"MD_MCSTATS_MUBA", "0.00", "1800.00"},
        {"MD_MCSTATS_OPERATINGTIME", "0s", "2h 0s"},
        {"MD_MCSTATS_SPEED", "FORMULA_NOT_FOUND", "FORMULA_NOT_FOUND"},
    };
    // This pass must come before the first HourRow call, as the same names are read again
    // afterwards with rows present.
    for (const auto& c : cases) EXPECT_EQ(V(c.name), c.empty) << c.name;
    HourRow(3000, 3000, 3000, 4000, 2, 300);
    HourRow(4200, 4000, 4200, 4000, 2, 300);
    for (const auto& c : cases) EXPECT_EQ(V(c.name), c.filled) << c.name;
    // A column without a formula word gives its plain sum.
    CMachineDataQuery q("Uph", log.ReportFromDate, log.ReportToDate);
    // HourRow writes UPH as 1, so two rows sum to 2.
    EXPECT_EQ(Data().GetMCStatsFormulaValue(q.Execute(), "Uph"), "2");
    EXPECT_EQ(Data().GetMCStatsFormulaValue(nullptr, "UPH"), "NO_VALID_RESULT");
}

TEST_F(MachineDataVariables, DayShiftAndHourTables)
{
    CMachineData& md = Data();
    md.SetDailyShiftResetSchedule(7);
    // The slots are rebuilt after the start hour changes, so that the hourly table further down
    // begins at 7am.
    md.RebuildHourSlots();
    md.ReportFromDate = Day() + 7.0 / 24;
    md.ReportToDate = md.ReportFromDate + 1;
    md.AccumulatedTotalHourlyInput = 100;
    md.AccumulatedTotalHourlyOperatingTime = 3725;
    const AnsiString table = V("MD_DAILY_STATS");
    // A table line is a label padded to 20 characters, a value padded to 30 and a line end of 2,
    // which makes 52.
    EXPECT_EQ(table.substr(0, 52), "DateTime(From):     16/12/2026 07:00:00 AM        \r\n");
    EXPECT_NE(table.find("Total Input:        100                           \r\n"),
              AnsiString::npos);
    EXPECT_EQ(V("MD_DAILY_TOTAL_INPUT"), "100");
    md.ShiftTotals.input = 50;
    md.ShiftTotals.assist = 600;
    md.ShiftTotals.assistCount = 4;
    EXPECT_NE(V("MD_SHIFT_STATS").find("Input:              50"), AnsiString::npos);
    EXPECT_EQ(V("MD_SHIFT_MTTA"), "2m 30s");  // the shift's own assist time and count

    // The hourly counters are running totals. The second slot therefore shows 25 in total but 25 -
    // 10 = 15 for its own hour.
    md.TotalInputHourly[7] = 10;
    md.TotalInputHourly[8] = 25;
    const AnsiString hourly = V("MD_HOURLY_INPUT");
    const std::vector<AnsiString> lines = rtl::SplitLines(hourly);
    ASSERT_EQ(lines.size(), 25u);
    EXPECT_EQ(lines[1], "7am - 8am\tTotal Input: 10                  Hourly Input: 10");
    EXPECT_EQ(lines[2], "8am - 9am\tTotal Input: 25                  Hourly Input: 15");
    EXPECT_EQ(lines[5].substr(0, 12), "11am - 12pm\t");
    EXPECT_EQ(lines[17].substr(0, 12), "11pm - 12am\t");
    EXPECT_EQ(lines[24].substr(0, 10), "6am - 7am\t");

    const AnsiString range = V("MD_DATERANGE_STATS");
    EXPECT_NE(range.find("UPH:                0.00"), AnsiString::npos) << range;
}
