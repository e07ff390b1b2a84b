// The variant's error log through the machine data, as the error window and the lot window reach
// it: the rows each event writes, the three watches, the eleven variables.
#include "tests/reports/ErrorLogFixture.h"

using namespace std::chrono_literals;

namespace {

class VariantErrorLog : public ErrorLogVariables {
protected:
    // ErrorNo, ErrorType, ErrorState, Ignored, ColletNo of every row in insertion order.
    struct Stored {
        int no, type, state;
        bool ignored;
        int collet;
        double seconds;
        bool operator==(const Stored& o) const
        {
            return no == o.no && type == o.type && state == o.state && ignored == o.ignored &&
                   collet == o.collet;
        }
    };
    static std::vector<Stored> Rows()
    {
        db::TQuery q;
        q.setDatabaseName("ORVO");
        q.SQL()->Add(
            "SELECT ErrorNo, ErrorType, ErrorState, Ignored, ColletNo, Duration FROM "
            "ErrorLog ORDER BY ID");
        q.Open();
        std::vector<Stored> rows;
        for (q.First(); !q.Eof(); q.Next())
            rows.push_back({q.Fields(0)->AsInteger(), q.Fields(1)->AsInteger(),
                            q.Fields(2)->AsInteger(), q.Fields(3)->AsBoolean(),
                            q.Fields(4)->AsInteger(), q.Fields(5)->AsFloat() * 86400});
        return rows;
    }
    CMachineErrorLog& L() { return Log(); }
};

}  // namespace

TEST_F(VariantErrorLog, EveryRowGoesInOpenAndTheNextMachineStartClosesThemAll)
{
    CMachineData& md = Data();
    EXPECT_EQ(md.OnPlcError(900, "X", 0), 0);   // a type the catalogue does not have
    EXPECT_EQ(md.OnPlcError(1201, "E", 6), 1);  // no lot: ignored, collet 0, no watch
    EXPECT_FALSE(L().AssistWatch->IsRunning());
    md.OnStartLot("LOT-V");                    // 20001, idle watch runs until the start
    EXPECT_EQ(md.OnPlcError(1300, "", 2), 1);  // during the idle watch: ignored
    EXPECT_FALSE(L().AssistWatch->IsRunning());
    md.OnPlcError(1, "W", 0);  // machine start
    Advance(60s);
    md.OnPlcError(1201, "E", 5);  // first assist: counts, starts the watch
    md.OnPlcError(1300, "E", 7);  // second before the next start: ignored
    md.OnPlcError(2, "", 0);      // stop while the assist watch runs: ignored
    EXPECT_FALSE(L().ProductionIdleWatch->IsRunning());
    md.OnPlcError(900, "W", 0);  // info
    Advance(30s);
    md.OnPlcError(1, "W", 0);  // closes every open row
    EXPECT_FALSE(L().AssistWatch->IsRunning());

    const std::vector<Stored> expected = {
        {1201, 1, 2, true, 0, 0}, {20001, 4, 2, true, 0, 0}, {1300, 1, 2, true, 2, 0},
        {1, 0, 2, true, 0, 0},    {1201, 1, 2, false, 5, 0}, {1300, 1, 2, true, 7, 0},
        {2, 0, 2, true, 0, 0},    {900, 0, 2, true, 0, 0},   {1, 0, 2, true, 0, 0}};
    const std::vector<Stored> rows = Rows();
    EXPECT_EQ(rows, expected);
    ASSERT_EQ(rows.size(), expected.size());
    EXPECT_NEAR(rows[4].seconds, 30, 0.01);  // the first assist until the next start
    EXPECT_NEAR(rows[7].seconds, 30, 0.01);  // info rows too
    EXPECT_NEAR(rows[8].seconds, 0, 0.01);   // the start's own row
    EXPECT_EQ(L().GetAssistCount(), 1);
    EXPECT_EQ(L().GetAssistDowntime(), 30);
}

TEST_F(VariantErrorLog, AStopDuringTheLotStartsTheIdleWatchAndTheEndOfLotResetsTheWatches)
{
    CMachineData& md = Data();
    md.OnStartLot("LOT-V");
    md.OnPlcError(1, "W", 0);
    md.OnPlcError(2, "W", 0);
    EXPECT_TRUE(L().ProductionIdleWatch->IsRunning());
    md.OnPlcError(1201, "E", 3);  // during the idle watch: ignored, no assist
    Advance(45s);
    md.OnPlcError(1, "W", 0);
    EXPECT_EQ(L().GetIdleDowntime(), 45);
    EXPECT_EQ(L().GetAssistCount(), 0);
    EXPECT_FALSE(Rows()[2].ignored);  // the stop counted (after 20001 and the start)
    md.OnEndLot();
    EXPECT_EQ(Rows().back().no, 20002);
    EXPECT_EQ(L().GetIdleDowntime(), 0);
    EXPECT_EQ(L().GetPlannedProductionTime(), 0);
    EXPECT_EQ(L().LotNo, "");
}

TEST_F(VariantErrorLog, TheElevenVariablesOverWholeDaysAndTheLotByNumberAlone)
{
    // A row of the day before that reaches into the period counts: the period is whole days and
    // a row counts when its span meets them.
    Row(1201, -2, 1, 1);
    Row(1300, 3, 4, 1, false, "LOT-1", 4);
    Row(1300, 6, 6.5, 1);
    Row(900, 5, 5.5, 0);
    Row(1300, -30, -29, 1, false, "LOT-1");  // two days before: outside the period, in the lot
    Log().ReportFromDate = Day() + 0.5;      // midday: the whole day counts all the same
    Log().ReportToDate = Day() + 0.5;
    Log().ErrorTypeFilter = 1;
    const AnsiString freq = V("md_error_list_freq_errortype ");
    EXPECT_EQ(freq, Head("Duration (Error DownTime)") + PadRight("2", 15) +
                        PadRight("1h 30m 0s", 30) + PadRight("1300", 10) +
                        "Tape: Cover tape, broken \"A\"\r\n" + PadRight("1", 15) +
                        PadRight("3h 0s", 30) + PadRight("1201", 10) + "Turret: Collet vacuum\r\n" +
                        "\r\n\r\nTotal Alarm: 3\r\nTotal Alarm Duration: 4h 30m 0s\r\n\r\n");
    Log().ErrorTypeFilter = 5;  // no type condition
    EXPECT_NE(V("MD_ERROR_LIST_FREQ_ERRORTYPE").find("Total Alarm: 4"), std::string::npos);

    Log().LotNo = "LOT-1";
    Log().LotStartTime = Day() + 2.0 / 24;
    Log().LotEndTime = Day() + 6.0 / 24;
    // Every row of the lot number, whenever it happened.
    EXPECT_NE(V("MD_ERROR_LIST_LOTNO_FREQ").find("Total Alarm: 5"), std::string::npos);
    EXPECT_NE(V("MD_ERROR_LIST_LOTNO_ERROR_ASSIST").find("Total Alarm: 4"), std::string::npos);

    for (const char* gone : {"MD_ERROR_LIST_FREQ_CATEGORY_TOCSV", "MD_ERROR_LIST_ERROR_INFO_FREQ",
                             "MD_ERROR_LIST_LOTNO_ERROR_ASSIST_DISTINCT",
                             "MD_ERROR_LIST_ERROR_ASSIST_START_TO_END_TIME"})
        EXPECT_EQ(V(gone), "") << gone;
}

TEST_F(VariantErrorLog, ADayWithoutRowsSaysNoErrorFound)
{
    EXPECT_EQ(V("MD_ERROR_LIST_FREQ"),
              Head("Duration (Error DownTime)") + "\r\n\r\nNo error found.");
}
