// The master-data editors' and the machine reports' use of the engine, in the order they use it.
#include "tests/platform/db/DbFixture.h"

#include "platform/rtl/DateTime.h"

#include <gtest/gtest.h>

using namespace db;
using namespace dbtest;

namespace {

struct OrvoQuery : TQuery {
    explicit OrvoQuery(const std::vector<std::string>& lines)
    {
        setDatabaseName("ORVO");
        for (const auto& l : lines) SQL()->Add(l);
    }
};

int Count(const std::string& table) { return int(Scalar("SELECT COUNT(*) FROM " + table).AsInt()); }

// OK of the bin-definition editor's Delete: delete, post and commit at once.
void DeleteAndCommit(TTable& t)
{
    t.Delete();
    t.Post();
    t.ApplyUpdates();
    t.CommitUpdates();
}

}  // namespace

TEST(Usage, BinDefinitionDeleteWhileAddingOrEditing)
{
    TTable t;
    OpenBinDef(t, {{1, "A"}, {2, "B"}});
    t.setCachedUpdates(true);

    // While a new row is being added: the new row goes, the file keeps its rows.
    t.Insert();
    t.FieldByName("BinNo")->setAsInteger(3);
    DeleteAndCommit(t);
    EXPECT_EQ(t.State(), dsBrowse);
    EXPECT_EQ(Count("BinDef"), 2);

    // While a row is being edited: that row leaves the file at once, its edit unsaved.
    ASSERT_TRUE(t.Locate("BinNo", 2));
    t.Edit();
    t.FieldByName("BinNoTag")->setAsString("X");
    DeleteAndCommit(t);
    EXPECT_EQ(Column(t, "BinNo"), (std::vector<std::string>{"1"}));
    EXPECT_EQ(Count("BinDef"), 1);
    EXPECT_EQ(Count("BinDef WHERE BinNoTag = 'X'"), 0);
}

TEST(Usage, BinTagIsCutToItsFieldAndStaysUniqueWithoutCase)
{
    TTable t;
    OpenBinDef(t, {{1, "ABC"}});
    t.setCachedUpdates(true);
    t.Append();
    t.FieldByName("BinNo")->setAsInteger(2);
    t.FieldByName("BinNoTag")->setAsString("Pass1");
    t.Post();
    t.ApplyUpdates();
    t.CommitUpdates();
    EXPECT_EQ(Scalar("SELECT BinNoTag FROM BinDef WHERE BinNo = 2").AsText(), "Pas");

    t.Append();
    t.FieldByName("BinNo")->setAsInteger(3);
    t.FieldByName("BinNoTag")->setAsString("abcd");  // "abc": the tag of bin 1 in other case
    t.Post();
    EXPECT_THROW(t.ApplyUpdates(), EDatabaseError);
    EXPECT_TRUE(t.UpdatesPending());
    t.CancelUpdates();
    EXPECT_EQ(Count("BinDef"), 2);
}

TEST(Usage, ShiftRowNeedsItsDayAndKeepsTimesOfDay)
{
    CreateShiftSetup();
    TTable t;
    OpenTable(t, "shiftsetup.db");
    t.setIndexFieldNames("Shift;DayInNo");
    t.setCachedUpdates(true);
    t.Append();
    t.FieldByName("Shift")->setAsString("1");
    t.FieldByName("DayInNo")->setAsInteger(0);
    t.FieldByName("Start Time")->setAsDateTime(EncodeTime(6, 0, 0, 0));
    t.FieldByName("End Time")->setAsDateTime(EncodeTime(14, 30, 0, 0));
    EXPECT_THROW(t.Post(), EDatabaseError);  // no day chosen
    EXPECT_EQ(t.State(), dsInsert);
    t.FieldByName("Day")->setAsString("Wed");
    t.FieldByName("DayInNo")->setAsInteger(3);
    t.Post();
    t.ApplyUpdates();
    t.CommitUpdates();
    t.Close();
    t.Open();
    EXPECT_EQ(t.FieldByName("DayInNo")->AsInteger(), 3);
    EXPECT_EQ(t.FieldByName("Start Time")->AsString(), "06:00:00");
    EXPECT_DOUBLE_EQ(t.FieldByName("End Time")->AsDateTime(), EncodeTime(14, 30, 0, 0));
}

TEST(Usage, ReportQueriesOfTheErrorLog)
{
    CreateErrorLog();
    CreateError();
    Exec("INSERT INTO Error VALUES (10, 'Vision', 'Camera timeout')");
    Exec("INSERT INTO Error VALUES (20, 'Feeder', 'Jam')");
    TDateTime day = EncodeDate(2024, 3, 5);
    struct Row {
        int errorNo;
        double start, end;
        int collet;
        const char* lot;
    } rows[] = {{10, 8, 9, 1, "L1"},
                {20, 10, 10.5, 2, "L1"},
                {10, 11, 11.25, 2, "L2"},
                {10, 30, 31, 1, "L1"}};
    for (const Row& r : rows) {
        OrvoQuery ins(
            {"INSERT INTO ErrorLog (ErrorNo, StartTime, EndTime, ErrorType, ErrorState, Ignored, "
             "Duration, ColletNo, LotNo) VALUES (:ErrorNo, :StartTime, :EndTime, 1, 2, :Ignored, "
             ":Duration, :ColletNo, :LotNo)"});
        ins.ParamByName("ErrorNo")->setAsSmallInt(r.errorNo);
        ins.ParamByName("StartTime")->setAsDateTime(day + r.start / 24);
        ins.ParamByName("EndTime")->setAsDateTime(day + r.end / 24);
        ins.ParamByName("Ignored")->setAsBoolean(false);
        ins.ParamByName("Duration")->setAsFloat((r.end - r.start) / 24);
        ins.ParamByName("ColletNo")->setAsSmallInt(r.collet);
        ins.ParamByName("LotNo")->setAsString(r.lot);
        ins.ExecSQL();
    }
    auto bindWindow = [&](TQuery& q) {
        q.ParamByName("FromDateTime")->setAsDateTime(day);
        q.ParamByName("ToDateTime")->setAsDateTime(day + 0.999988425925926);
    };
    const char* overlap =
        "AND ((StartTime >= :FromDateTime AND StartTime < :ToDateTime) OR (EndTime > :FromDateTime "
        "AND EndTime <= :ToDateTime)) ";

    // Collet frequency.
    OrvoQuery collet(
        {"SELECT ColletNo, SUM(Duration) * 86400 AS DownTime, COUNT(*) AS Frequency "
         "FROM ErrorLog, Error ",
         "WHERE ErrorLog.ErrorNo = Error.ErrorNo ", "AND Ignored = FALSE ", overlap,
         "AND (ErrorType = 1 OR ErrorType = 0) ", "GROUP BY ColletNo ",
         "ORDER BY Frequency DESC "});
    bindWindow(collet);
    collet.Open();
    ASSERT_EQ(collet.RecordCount(), 2);
    EXPECT_EQ(collet.FieldByName("ColletNo")->AsInteger(), 2);
    EXPECT_EQ(collet.FieldByName("Frequency")->AsInteger(), 2);
    EXPECT_NEAR(collet.FieldByName("DownTime")->AsFloat(), 0.75 * 3600, 1e-3);

    // Period list: newest first, the joined number resolved to the error log's.
    OrvoQuery period(
        {"SELECT ErrorNo, StartTime, EndTime, Error.Category, Error.Description "
         "FROM ErrorLog, Error ",
         "WHERE ErrorLog.ErrorNo = Error.ErrorNo ", overlap, "ORDER BY StartTime DESC "});
    bindWindow(period);
    period.Open();
    EXPECT_EQ(Column(period, "ErrorNo"), (std::vector<std::string>{"10", "20", "10"}));
    period.First();
    EXPECT_EQ(period.FieldByName("StartTime")->AsString(), "05/03/2024 11:00:00");
    EXPECT_EQ(period.FieldByName("Description")->AsString(), "Camera timeout");

    // Lot list narrowed to a lot and a collet, categories descending.
    OrvoQuery lot(
        {"SELECT ErrorNo, Error.Category, Error.Description, SUM(Duration) * 86400 AS DownTime, "
         "COUNT(*) AS Frequency FROM ErrorLog, Error ",
         "WHERE ErrorLog.ErrorNo = Error.ErrorNo ", "AND LotNo = :LotNo",
         "AND ColletNo = :ColletNo", "GROUP BY ErrorNo, Error.Category, Error.Description ",
         "ORDER BY Error.Category DESC "});
    lot.ParamByName("LotNo")->setAsString("L1");
    lot.ParamByName("ColletNo")->setAsInteger(1);
    lot.Open();
    ASSERT_EQ(lot.RecordCount(), 1);
    EXPECT_EQ(lot.FieldByName("Frequency")->AsInteger(), 2);
    EXPECT_EQ(lot.FieldByName("Category")->AsString(), "Vision");
}

TEST(Usage, MachineStatisticsOverDateRanges)
{
    TTable def;
    def.setDatabaseName("Orvo");
    def.setTableName("MCStatsReport.DB");
    def.FieldDefs()->Add("ReportDate", ftDateTime);
    def.FieldDefs()->Add("IsNewDay", ftBoolean);
    for (const char* c : {"UPH", "TotalInput", "TotalOutput", "Yield"})
        def.FieldDefs()->Add(c, ftFloat);
    def.CreateTable();

    // Nothing stored yet: one row of blanks that read as 0.
    OrvoQuery none(
        {"SELECT SUM(TotalInput) AS Input, SUM(TotalOutput) AS Output FROM MCStatsReport ",
         "WHERE IsNewDay = TRUE", "AND (ReportDate >= :FromTime AND ReportDate <= :ToTime) "});
    none.ParamByName("FromTime")->setAsDateTime(EncodeDate(2024, 3, 1));
    none.ParamByName("ToTime")->setAsDateTime(EncodeDate(2024, 3, 7) + 0.999988425925926);
    none.Open();
    ASSERT_EQ(none.RecordCount(), 1);
    EXPECT_TRUE(none.FieldByName("Input")->IsNull());
    EXPECT_EQ(none.FieldByName("Input")->AsInteger(), 0);
    EXPECT_EQ(none.FieldByName("Output")->AsFloat(), 0);

    struct Row {
        TDateTime date;
        bool newDay;
        double uph, in;
    } rows[] = {{EncodeDate(2024, 3, 5) + EncodeTime(10, 0, 0, 0), false, 100, 10},
                {EncodeDate(2024, 3, 5) + EncodeTime(11, 0, 0, 0), false, 200, 20},
                {EncodeDate(2024, 3, 5) + EncodeTime(12, 0, 0, 0), true, 999, 99},
                {EncodeDate(2024, 3, 5) + EncodeTime(13, 0, 0, 0), false, 400, 40}};
    for (const Row& r : rows) {
        OrvoQuery ins(
            {"INSERT INTO MCStatsReport (ReportDate, IsNewDay, UPH, TotalInput) VALUES (:D, :N, "
             ":U, :I)"});
        ins.ParamByName("D")->setAsDateTime(r.date);
        ins.ParamByName("N")->setAsBoolean(r.newDay);
        ins.ParamByName("U")->setAsFloat(r.uph);
        ins.ParamByName("I")->setAsFloat(r.in);
        ins.ExecSQL();
    }
    // The hours from 10:00 up to but not including 13:00, new-day rows left out.
    OrvoQuery q(
        {"SELECT SUM(UPH) UPH,\nSUM(TotalInput) TotalInput,\nSUM(Yield) Yield FROM MCStatsReport "
         "WHERE "
         "ReportDate >= '05-Mar-2024 10:00:00 AM' AND ReportDate < '05-Mar-2024 01:00:00 PM' AND "
         "IsNewDay = False"});
    q.Open();
    EXPECT_DOUBLE_EQ(q.FieldByName("UPH")->AsFloat(), 300);
    EXPECT_DOUBLE_EQ(q.FieldByName("TotalInput")->AsFloat(), 30);
    EXPECT_TRUE(q.FieldByName("Yield")->IsNull());
}

TEST(Usage, ClearedBoxOfARequiredFieldIsRefusedOnPost)
{
    CreateSubType();
    TTable sub;
    OpenTable(sub, "Sub_Type.DB");
    struct Case {
        const char* field;
        const char* text;
        bool refused;
    } cases[] = {
        {"SubType", "", true},
        {"ReelType", "", true},
        {"SubType", " ", false},  // blanks are a value
        {"BauNo", "", false},     // not required: empty text is stored as such
    };
    int posted = 0;
    for (const Case& c : cases) {
        sub.Append();
        sub.FieldByName("ChipType")->setAsString("CT");
        sub.FieldByName("SubType")->setAsString("S" + std::to_string(posted));
        sub.FieldByName("ReelType")->setAsString("R1");
        sub.FieldByName(c.field)->setAsString(c.text);
        if (c.refused) {
            EXPECT_THROW(sub.Post(), EDatabaseError) << c.field;
            EXPECT_EQ(sub.State(), dsInsert) << c.field;
            sub.Cancel();
        } else {
            EXPECT_NO_THROW(sub.Post()) << c.field;
            ++posted;
        }
    }
    EXPECT_EQ(Count("Sub_Type"), posted);
    EXPECT_EQ(Count("Sub_Type WHERE BauNo = ''"), 1);
}
