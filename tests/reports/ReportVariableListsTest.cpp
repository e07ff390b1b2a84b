/*
 * Asks for report variables by name against a soft PLC whose data-block bytes each test sets
 * first. The fixture registers the blocks with a fresh CPLCManager and binds two links to its own
 * members, so assigning lotBox_ or total_ changes the next answer. Block reads are held until
 * EndParse, so a test that changes a PLC value after reading it has to end the parse to see the
 * change.
 */
#include "plc/PLCManager.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/StringList.h"
#include "reports/ReportVariableLists.h"
#include "tests/plc/SoftPlcFixture.h"

namespace {

class ReportVariables : public SoftPlcFixture {
protected:
    ReportVariables()
    {
        // Clears a manager left by an earlier test, so that just the blocks registered here exist;
        // DB13 is left out and serves as the unregistered case below.
        CPLCManager::DestroyInstance();
        for (int db : {12, 161, 162, 163, 59}) CPLCManager::GetInstance()->AddDataBlock(db);
        vars_.Links.LotNo = [this] { return lotBox_; };
        vars_.Links.TotalOutput = [this] { return total_; };
    }
    ~ReportVariables() override
    {
        CPLCManager::DestroyInstance();
        rtl::SetClock(previous_);
    }
    AnsiString V(const char* name) { return vars_.GetVariableValue(name); }

    CReportVariableLists vars_;
    AnsiString lotBox_ = "  L42  ";
    std::int32_t total_ = 39;
    rtl::FakeClock clock_{EncodeDate(2026, 12, 16) + EncodeTime(14, 5, 9, 0)};
    rtl::Clock* previous_ = rtl::SetClock(&clock_);
};

}  // namespace

TEST_F(ReportVariables, AnswersCountersAtTheirBytes)
{
    // Bins take two bytes each in separate runs: BIN64 is at 96 + 2 * 43 = 182, while BIN65 starts
    // a new run at 200. Accumulated counters take four: ACCU_OTHERBIN100 is at 80 + 4 * 99 = 476.
    const struct {
        const char* name;
        const char* address;  // set to a marker value first; null: expect the empty text
        long value;
    } cases[] = {
        {"BIN1", "DB12.DBW0", 11},
        {"bin 21", "DB12.DBW96", 21},
        {"BIN64", "DB12.DBW182", 64},
        {"BIN65", "DB12.DBW200", 65},
        {"BIN128", "DB12.DBW326", 128},
        {"ACCU_BIN12", "DB161.DBD44", 70000},
        {"ACCU_TUBE3", "DB162.DBD8", 33},
        {"ACCU_TAPE20", "DB163.DBD76", 20},
        {"ACCU_OTHERBIN1", "DB163.DBD80", 101},
        {"ACCU_OTHERBIN100", "DB163.DBD476", 200},
        {"DB12.DBB3", "DB12.DBB3", 7},
        {"DB59.DBD6", "DB59.DBD6", 123456},
    };
    for (const auto& c : cases) Set(c.address, c.value);
    for (const auto& c : cases) EXPECT_EQ(V(c.name), std::to_string(c.value)) << c.name;
    // 0x02 has bit 1 set and bit 0 clear.
    Set("DB12.DBB4", 0x02);
    EXPECT_EQ(V("DB12.DBX4.1"), "1");
    EXPECT_EQ(V("DB12.DBX4.0"), "0");
}

TEST_F(ReportVariables, AnswersEmptyForWhatItCannotReadAndNeverRaises)
{
    // The numbers lie just outside each range or far beyond it. 536870912 counters of four bytes
    // make 2147483648, one more than a signed 32-bit offset can hold, so a wrapped product must
    // not pass for a valid address.
    for (const char* name :
         {"BIN0", "BIN129", "BIN-1", "BINX", "ACCU_OTHERBIN101", "ACCU_TAPE21", "ACCU_BIN0",
          "ACCU_BINX", "ACCU_BIN", "TUBE1", "TAPE1", "ERROR_LIST", "DB12.DBW", "DB12.DBQ4",
          "DB13.DBW0", "SYS_TIME", "SYSTIMEX", "TS_NOPE", "WHATEVER",
          // beyond the registered block: empty, the rest of the report filled
          "ACCU_BIN257", "ACCU_TUBE65", "DB12.DBW2000", "ACCU_BIN2147483647", "ACCU_TUBE536870912"})
        EXPECT_EQ(V(name), "") << name;
}

TEST_F(ReportVariables, LotVariablesTimeAndYield)
{
    EXPECT_EQ(V(" systime "), "16/12/2026 02:05:09 PM");
    EXPECT_EQ(V("TS_LOT_ID"), "L42");
    lotBox_ = "   ";
    EXPECT_EQ(V("TS_LOT_ID"), "");  // unbound and blank boxes leave the variable as written
    EXPECT_EQ(V("TS_PRODUCT_ID"), "");
    Set("DB12.DBD348", 40);
    // 39 out of 40 is 97.5 percent, written with two decimals.
    EXPECT_EQ(V("TS_YIELD"), "97.50");
    EXPECT_EQ(V("TS_TOTAL_OUTPUT"), "39");
    vars_.EndParse();  // a new template reads afresh
    Set("DB12.DBD348", 0);
    // With no input the answer is a plain "0" and no division takes place.
    EXPECT_EQ(V("TS_YIELD"), "0");
}

TEST_F(ReportVariables, HoldModeSharesOneReadWithinATemplateAndEndsWithIt)
{
    TStringList lines;
    lines.Add("&&BIN1&& &&BIN2&&");
    CReportParser parser(&vars_, &lines);
    Set("DB12.DBW0", 5);
    Set("DB12.DBW2", 6);
    TStringList out;
    parser.ParseTemplate(&lines, &out);
    EXPECT_EQ(out.Strings(0), "5 6");
    // The parser ends the parse itself. If hold mode stayed on, later readers of the manager would
    // go on getting old data.
    EXPECT_FALSE(CPLCManager::GetInstance()->HoldMode);
    // The next template reads afresh.
    Set("DB12.DBW0", 9);
    parser.ParseTemplate(&lines, &out);
    EXPECT_EQ(out.Strings(0), "9 6");

    // A counter beyond its block stays as written and the rest of the report is filled.
    lines.Clear();
    lines.Add("&&ACCU_BIN9999&& &&BIN2&&");
    lines.Add("&&BIN1&&");
    parser.ParseTemplate(&lines, &out);
    EXPECT_EQ(out.Text(), "&&ACCU_BIN9999&& 6\r\n9\r\n");

    // Within one template a block asked twice in a row is not read again.
    lines.Clear();
    lines.Add("&&BIN1&&");
    lines.Add("&&BIN1&&");
    // This read fills the held copy with 9, which is why the 10 written next stays unseen until
    // EndParse.
    vars_.GetVariableValue("BIN1");
    Set("DB12.DBW0", 10);
    EXPECT_EQ(V("BIN1"), "9");
    vars_.EndParse();
    EXPECT_EQ(V("BIN1"), "10");
}
