#include "tests/platform/db/DbFixture.h"

#include "platform/rtl/DateTime.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace db;
using namespace dbtest;

namespace {

struct OrvoQuery : TQuery {
    OrvoQuery() { setDatabaseName("ORVO"); }
    explicit OrvoQuery(const std::vector<std::string>& lines) : OrvoQuery()
    {
        for (const auto& l : lines) SQL()->Add(l);
    }
};

// The error-log row writer of the machine error log, statement as the system builds it.
void InsertErrorLog(int errorNo, int errorType, bool ignored, TDateTime now, const std::string& lot)
{
    OrvoQuery q(
        {"INSERT INTO ErrorLog (ErrorNo, StartTime, StartTimeTS, EndTime, EndTimeTS, ErrorType, "
         "ErrorState, Ignored, Duration, ColletNo, LotNo) VALUES (:ErrorNo, :StartTime, "
         ":StartTimeTS, :EndTime, :EndTimeTS, :ErrorType, :ErrorState, :Ignored, :Duration, "
         ":ColletNo, :LotNo)"});
    q.ParamByName("ErrorNo")->setAsSmallInt(errorNo);
    q.ParamByName("StartTime")->setAsDateTime(now);
    q.ParamByName("StartTimeTS")->setAsFloat(now);
    q.ParamByName("EndTime")->setAsDateTime(now);
    q.ParamByName("EndTimeTS")->setAsFloat(now);
    q.ParamByName("ErrorType")->setAsSmallInt(errorType);
    q.ParamByName("ErrorState")->setAsSmallInt(errorType != 0 ? 1 : 2);
    q.ParamByName("Ignored")->setAsBoolean(ignored);
    q.ParamByName("Duration")->setAsFloat(0);
    q.ParamByName("ColletNo")->setAsSmallInt(0);
    q.ParamByName("LotNo")->setAsString(lot);
    q.Prepare();
    q.ExecSQL();
    EXPECT_EQ(q.RowsAffected(), 1);
}

void CloseOpenErrors(TDateTime now)
{
    OrvoQuery q;
    q.SQL()->Add("UPDATE ErrorLog SET ");
    q.SQL()->Add("EndTime = :EndTime, ");
    q.SQL()->Add("EndTimeTS = :EndTimeTS, ");
    q.SQL()->Add("ErrorState = 2, ");
    q.SQL()->Add("Duration = (EndTime - StartTime) ");
    q.SQL()->Add("WHERE ErrorState = 1");
    q.ParamByName("EndTime")->setAsDateTime(now);
    q.ParamByName("EndTimeTS")->setAsFloat(now);
    q.ExecSQL();
}

}  // namespace

TEST(Query, ValuesAreBoundNeverSpliced)
{
    CreateChipType();
    const std::string hostile[] = {
        "x'); DROP TABLE Chip_Type; --",
        "a;b",
        "\"quoted\" 'single' ;",
        ":ChipType",
        "\xE9\x80 8-bit",
    };
    for (const std::string& v : hostile) {
        OrvoQuery ins({"INSERT INTO 'Chip_Type.DB' (ChipType, ControlFile)",
                       "VALUES (:ChipType, :ControlFile)"});
        ins.ParamByName("ChipType")->setAsString(v);
        ins.ParamByName("controlfile")->setAsString(v);  // names match without case
        ins.ExecSQL();
    }
    for (const std::string& v : hostile) {
        OrvoQuery sel({"SELECT ControlFile FROM \"Chip_Type.DB\" WHERE ChipType = :ChipType"});
        sel.ParamByName("ChipType")->setAsString(v);
        sel.Open();
        ASSERT_EQ(sel.RecordCount(), 1) << v;
        EXPECT_EQ(sel.FieldByName("ControlFile")->AsString(), v);
    }
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Chip_Type").AsInt(), 5);
}

TEST(Query, ParametersAreCheckedAndKeepTheirValuesAcrossAddedLines)
{
    CreateErrorLog();
    InsertErrorLog(5, 1, false, 45000.5, "L1");
    OrvoQuery q({"SELECT ErrorNo FROM ErrorLog", "WHERE ErrorLog.ErrorNo = :No "});
    EXPECT_THROW(q.ParamByName("Missing"), EDatabaseError);
    EXPECT_THROW(q.Open(), EDatabaseError);  // :No has no value
    q.ParamByName("No")->setAsInteger(5);
    q.SQL()->Add("AND LotNo = :LotNo");
    q.ParamByName("LotNo")->setAsString("L1");
    q.SQL()->Add("ORDER BY StartTime DESC ");
    EXPECT_EQ(q.ParamCount(), 2);
    q.Open();
    EXPECT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.Text(),
              "SELECT ErrorNo FROM ErrorLog\r\nWHERE ErrorLog.ErrorNo = ? \r\nAND LotNo = ?\r\n"
              "ORDER BY StartTime DESC \r\n");
    // A name used twice carries the one value to both places.
    OrvoQuery twice({"UPDATE ErrorLog SET LotNo = :LotNo WHERE LotNo = :LotNo OR :LotNo = 'x'"});
    twice.ParamByName("LotNo")->setAsString("L1");
    twice.ExecSQL();
    EXPECT_EQ(twice.RowsAffected(), 1);
    twice.ParamByName("LotNo")->Clear();  // a NULL value is a value
    twice.ExecSQL();
    EXPECT_EQ(twice.RowsAffected(), 0);
}

TEST(Query, OneStatementAtATimeAndOpenOnlyForRows)
{
    CreateBinDef();
    Exec("INSERT INTO BinDef VALUES (1, 'A')");
    EXPECT_THROW(Exec("DELETE FROM BinDef; DROP TABLE BinDef"), EDatabaseError);
    OrvoQuery del({"DELETE FROM 'BinDef.db'"});
    EXPECT_THROW(del.Open(), EDatabaseError);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM BinDef").AsInt(), 1);
    OrvoQuery bad({"SELEC nothing"});
    EXPECT_THROW(bad.Open(), EDBEngineError);
    OrvoQuery sel({"SELECT * FROM BinDef"});
    sel.Open();
    EXPECT_THROW(sel.Edit(), EDatabaseError);  // results are read-only
    EXPECT_THROW(sel.Delete(), EDatabaseError);
}

TEST(Query, MachineErrorLogCycle)
{
    CreateErrorLog();
    TDateTime t0 = EncodeDate(2024, 3, 5) + EncodeTime(10, 0, 0, 0);
    InsertErrorLog(1201, 1, false, t0, "LOT-1");  // assist: open
    InsertErrorLog(1, 0, true, t0, "LOT-1");      // start row: closed
    CloseOpenErrors(t0 + 30.0 / 86400);
    OrvoQuery q(
        {"SELECT ErrorNo, ErrorState, Duration, EndTime, Ignored FROM ErrorLog ORDER BY ErrorNo"});
    q.Open();
    ASSERT_EQ(q.RecordCount(), 2);
    EXPECT_EQ(q.FieldByName("ErrorNo")->AsInteger(), 1);
    EXPECT_EQ(q.FieldByName("ErrorState")->AsInteger(), 2);
    EXPECT_EQ(q.FieldByName("Duration")->AsFloat(), 0);
    EXPECT_TRUE(q.FieldByName("Ignored")->AsBoolean());
    q.Next();
    EXPECT_EQ(q.FieldByName("ErrorState")->AsInteger(), 2);
    EXPECT_NEAR(q.FieldByName("Duration")->AsFloat() * 86400, 30, 1e-6);
    EXPECT_EQ(q.FieldByName("EndTime")->DataType(), ftDateTime);
    EXPECT_EQ(q.FieldByName("EndTime")->AsString(), "05/03/2024 10:00:30");
    EXPECT_FALSE(q.FieldByName("Ignored")->AsBoolean());

    // Purge: every row that started before the cut-off goes.
    OrvoQuery purge({"DELETE FROM ErrorLog WHERE StartTime < :CurrentDateTime"});
    purge.ParamByName("CurrentDateTime")->setAsDateTime(t0 + 1.0 / 86400);
    purge.ExecSQL();
    EXPECT_EQ(purge.RowsAffected(), 2);
}

TEST(Query, WorkingColumnsOfAReportWindow)
{
    CreateErrorLog();
    TDateTime day1 = EncodeDate(2024, 3, 5), day2 = day1 + 1;
    InsertErrorLog(7, 1, false, day1 + EncodeTime(22, 0, 0, 0), "");
    CloseOpenErrors(day2 + EncodeTime(2, 0, 0, 0));
    InsertErrorLog(8, 1, false, day1 + EncodeTime(8, 0, 0, 0), "");
    CloseOpenErrors(day1 + EncodeTime(9, 0, 0, 0));
    TDateTime bod = day2, eod = day2 + 0.999988425925926;
    struct Step {
        const char* set;
        const char* where;
    } steps[] = {
        {"ScratchStart = NULL, ScratchEnd = NULL, ScratchDuration = NULL", ""},
        {"ScratchStart = :BOD ", "WHERE StartTime <= :BOD AND EndTime >= :BOD"},
        {"ScratchEnd = :EOD ", "WHERE EndTime >= :EOD AND StartTime <= :EOD"},
        {"ScratchStart = StartTime ", "WHERE StartTime >= :BOD"},
        {"ScratchEnd = EndTime ", "WHERE EndTime <= :EOD"},
        {"ScratchDuration = (ScratchEnd - ScratchStart) ",
         "WHERE ScratchStart >= :BOD AND ScratchEnd <= :EOD"},
    };
    OrvoQuery q;
    for (const Step& s : steps) {
        q.SQL()->Clear();
        q.SQL()->Add(std::string("UPDATE ErrorLog SET ") + s.set);
        if (*s.where) q.SQL()->Add(s.where);
        if (q.Params()->FindParam("BOD")) q.ParamByName("BOD")->setAsDateTime(bod);
        if (q.Params()->FindParam("EOD")) q.ParamByName("EOD")->setAsDateTime(eod);
        q.Prepare();
        q.ExecSQL();
    }
    OrvoQuery r(
        {"SELECT ScratchStart, ScratchEnd, ScratchDuration FROM ErrorLog WHERE ErrorNo = :N"});
    r.ParamByName("N")->setAsInteger(7);
    r.Open();
    EXPECT_EQ(r.FieldByName("ScratchStart")->AsString(), "06/03/2024");
    EXPECT_EQ(r.FieldByName("ScratchEnd")->AsString(), "06/03/2024 02:00:00");
    EXPECT_NEAR(r.FieldByName("ScratchDuration")->AsFloat() * 24, 2, 1e-6);
    r.Close();
    r.ParamByName("N")->setAsInteger(8);
    r.Open();
    EXPECT_TRUE(r.FieldByName("ScratchDuration")->IsNull());
}

TEST(Query, ErrorCategoriesGroupedAndOrdered)
{
    CreateError();
    int n = 0;
    for (const char* c : {"Vision", " Air", "Vision", "", "Feeder"}) {
        OrvoQuery ins({"INSERT INTO Error (ErrorNo, Category) VALUES (:N, :C)"});
        ins.ParamByName("N")->setAsInteger(++n);
        ins.ParamByName("C")->setAsString(c);
        ins.ExecSQL();
    }
    OrvoQuery q({"SELECT Category FROM Error GROUP BY Category ORDER BY Category"});
    q.Open();
    EXPECT_EQ(Column(q, "Category"), (std::vector<std::string>{"", " Air", "Feeder", "Vision"}));
}

TEST(Query, ErrorFrequencyJoinResolvesTheUnqualifiedColumn)
{
    CreateErrorLog();
    CreateError();
    Exec("INSERT INTO Error VALUES (10, 'Vision', 'Camera timeout')");
    Exec("INSERT INTO Error VALUES (20, 'Feeder', 'Jam')");
    TDateTime t0 = EncodeDate(2024, 3, 5) + EncodeTime(8, 0, 0, 0);
    for (int i = 0; i < 3; ++i) InsertErrorLog(10, 1, false, t0 + i / 24.0, "L");
    InsertErrorLog(20, 1, false, t0, "L");
    InsertErrorLog(20, 0, true, t0, "L");  // ignored
    CloseOpenErrors(t0 + 0.5);

    OrvoQuery q;
    q.SQL()->Add(
        "SELECT ErrorNo, Error.Category, Error.Description, SUM(Duration) * 86400 AS DownTime, "
        "COUNT(*) AS Frequency FROM ErrorLog, Error ");
    q.SQL()->Add("WHERE ErrorLog.ErrorNo = Error.ErrorNo ");
    q.SQL()->Add("AND Ignored = FALSE ");
    q.SQL()->Add("AND (StartTime >= :FromDateTime AND StartTime < :ToDateTime) ");
    q.ParamByName("FromDateTime")->setAsDateTime(EncodeDate(2024, 3, 5));
    q.ParamByName("ToDateTime")->setAsDateTime(EncodeDate(2024, 3, 5) + 0.999988425925926);
    q.SQL()->Add("AND (ErrorType = 1 OR ErrorType = 0) ");
    q.SQL()->Add("GROUP BY ErrorNo, Error.Category, Error.Description ");
    q.SQL()->Add("ORDER BY Frequency DESC ");
    q.Open();
    ASSERT_EQ(q.RecordCount(), 2);
    EXPECT_EQ(q.Fields(0)->FieldName(), "ErrorNo");
    EXPECT_EQ(q.FieldByName("ErrorNo")->AsInteger(), 10);
    EXPECT_EQ(q.FieldByName("Category")->AsString(), "Vision");
    EXPECT_EQ(q.FieldByName("Frequency")->AsInteger(), 3);
    EXPECT_NEAR(q.FieldByName("DownTime")->AsFloat(),
                (0.5 + 0.5 - 1 / 24.0 + 0.5 - 2 / 24.0) * 86400, 1e-3);
    q.Next();
    EXPECT_EQ(q.FieldByName("ErrorNo")->AsInteger(), 20);
    EXPECT_EQ(q.FieldByName("Frequency")->AsInteger(), 1);
}

TEST(Query, DailyStatisticsWithDateLiteralsAndRealAverages)
{
    TTable def;
    def.setDatabaseName("Orvo");
    def.setTableName("StatsReport.DB");
    def.FieldDefs()->Add("ReportDate", ftDateTime);
    def.FieldDefs()->Add("UPH", ftInteger);
    def.FieldDefs()->Add("IsNewDay", ftBoolean);
    def.CreateTable();
    struct Row {
        TDateTime date;
        int uph;
        bool newDay;
    } rows[] = {{EncodeDate(2024, 3, 1) + 0.5, 3, true},
                {EncodeDate(2024, 3, 4) + 0.99, 4, true},
                {EncodeDate(2024, 3, 4) + 0.5, 100, false},
                {EncodeDate(2024, 3, 6) + 0.1, 1000, true}};
    for (const Row& r : rows) {
        OrvoQuery ins({"INSERT INTO StatsReport (ReportDate, UPH, IsNewDay) VALUES (:D, :U, :N)"});
        ins.ParamByName("D")->setAsDateTime(r.date);
        ins.ParamByName("U")->setAsInteger(r.uph);
        ins.ParamByName("N")->setAsBoolean(r.newDay);
        ins.ExecSQL();
    }
    OrvoQuery q(
        {"SELECT SUM(UPH) SUM_UPH, SUM(UPH) / 2 AVG_UPH FROM StatsReport WHERE ReportDate > "
         "'01-Mar-2024 12:00:00 AM' AND ReportDate < '05-Mar-2024 11:59:59 PM' AND IsNewDay = "
         "TRUE"});
    q.Open();
    EXPECT_EQ(q.FieldByName("SUM_UPH")->AsInteger(), 7);
    EXPECT_DOUBLE_EQ(q.FieldByName("AVG_UPH")->AsFloat(), 3.5);
    OrvoQuery hourly({"SELECT SUM(UPH) UPH FROM MCStatsReport"});
    EXPECT_THROW(hourly.Open(), EDBEngineError);  // no such table: refused, not empty
    OrvoQuery f(
        {"SELECT COUNT(*) AS N FROM StatsReport WHERE ReportDate >= '04-Mar-2024 12:00:00 PM' "
         "AND IsNewDay = False"});
    f.Open();
    EXPECT_EQ(f.FieldByName("N")->AsInteger(), 1);
}

// A lot number may read like a date: compared with a text field it stays text; compared with a
// date field it is a date, whatever side it stands on.
TEST(Query, DateLikeTextIsADateOnlyAgainstDateFields)
{
    TTable def;
    def.setDatabaseName("Orvo");
    def.setTableName("LotDates.DB");
    if (def.Exists()) def.DeleteTable();
    def.FieldDefs()->Add("LotNo", ftString, 20);
    def.FieldDefs()->Add("StartDate", ftDate);
    def.FieldDefs()->Add("StartedAt", ftDateTime);
    def.CreateTable();
    OrvoQuery ins({"INSERT INTO LotDates (LotNo, StartDate, StartedAt) VALUES (:L, :D, :T)"});
    ins.ParamByName("L")->setAsString("05-Mar-2024");
    ins.ParamByName("D")->setAsDateTime(EncodeDate(2024, 3, 5));
    ins.ParamByName("T")->setAsDateTime(EncodeDate(2024, 3, 5) + 0.75);
    ins.ExecSQL();
    const char* finding[] = {
        "SELECT COUNT(*) AS N FROM LotDates WHERE LotNo = '05-Mar-2024'",
        "SELECT COUNT(*) AS N FROM LotDates WHERE '05-Mar-2024' = LotNo",
        "SELECT COUNT(*) AS N FROM 'LotDates.DB' L WHERE L.LotNo = '05-Mar-2024'",
        "SELECT COUNT(*) AS N FROM LotDates WHERE LotNo BETWEEN '05-Mar-2024' AND '05-Mar-2024'",
        "SELECT COUNT(*) AS N FROM LotDates WHERE StartDate = '05-Mar-2024'",
        "SELECT COUNT(*) AS N FROM LotDates L WHERE '05-MAR-2024 06:00 PM' = L.StartedAt",
        "SELECT COUNT(*) N FROM LotDates WHERE StartedAt BETWEEN '05-Mar-2024' AND '06-Mar-2024'",
        "UPDATE LotDates SET StartDate = StartDate WHERE LotNo = '05-Mar-2024'",
    };
    for (const char* sql : finding) {
        OrvoQuery q({sql});
        if (std::string(sql).rfind("UPDATE", 0) == 0) {
            q.ExecSQL();
            EXPECT_EQ(q.RowsAffected(), 1) << sql;
        } else {
            q.Open();
            EXPECT_EQ(q.FieldByName("N")->AsInteger(), 1) << sql;
        }
    }
}

TEST(Query, StartLotJoinListsOnlySubTypesWithAReel)
{
    CreateSubType();
    CreateReelInfo();
    {
        TTable s, r;
        OpenTable(s, "Sub_Type");
        AddSubType(s, "CT1", "S1", "B1", "R1");
        AddSubType(s, "CT1", "S2", "B2", "NoReel");
        AddSubType(s, "CT0", "S3", "B3", "R1");
        OpenTable(r, "ReelInfo");
        AddReel(r, "R1", 3000);
    }
    OrvoQuery q(
        {"SELECT DISTINCT ChipType, SubType, BauNo, Grouping, MCResult1, Priority, ReelType, "
         "ReelQty, Leader, Trailer, SizeType",
         "FROM \"Sub_Type.DB\" S, \"ReelInfo.DB\" R", "WHERE S.ReelType = R.ReelType",
         "ORDER BY ChipType"});
    q.Open();
    EXPECT_EQ(Column(q, "SubType"), (std::vector<std::string>{"S3", "S1"}));
    EXPECT_EQ(q.FieldByName("ReelType")->AsString(), "R1");
    // The lot start's search of its result.
    EXPECT_TRUE(q.Locate("ChipType;Grouping;BauNo;ReelQty",
                         std::vector<Variant>{"CT1", Variant(), "B1", 3000}));
    EXPECT_EQ(q.FieldByName("SubType")->AsString(), "S1");
    // The same column from two tables gets a second name.
    OrvoQuery both(
        {"SELECT S.ReelType, R.ReelType FROM Sub_Type S, ReelInfo R WHERE S.ReelType = "
         "R.ReelType"});
    both.Open();
    EXPECT_EQ(both.Fields(1)->FieldName(), "ReelType_1");
}

TEST(Query, RefreshRunsTheStatementAgain)
{
    CreateBinDef();
    OrvoQuery q({"SELECT BinNo FROM BinDef ORDER BY BinNo"});
    q.Open();
    EXPECT_TRUE(q.IsEmpty());
    Exec("INSERT INTO BinDef VALUES (3, 'C')");
    q.Refresh();
    EXPECT_EQ(q.RecordCount(), 1);
    q.Close();
    Exec("INSERT INTO BinDef VALUES (1, 'A')");
    q.Open();
    EXPECT_EQ(Column(q, "BinNo"), (std::vector<std::string>{"1", "3"}));
}
