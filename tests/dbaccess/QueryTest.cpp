// The lot, part and user queries: rows as numbered lines of the output string, values cut to
// their fetch buffers, NULLs as empty fields, the user key's conversions, and the texts of each
// outcome.
#include "tests/dbaccess/Fixture.h"

#include <gmock/gmock.h>

namespace kvtest {
namespace {

using ::testing::HasSubstr;

// Stores rows over the tests' own connection, queries them through the library's exports and
// compares the output, status and SQL strings. Each query replaces the output of the one before,
// so a result must be read before the next call. The returned code separates the outcomes: 200 for
// rows found, 103 for none and 102 for a statement the server refuses.
class QueryTest : public DbTest {};

TEST_P(QueryTest, WorkOrderRowsAreNumberedLinesWithValuesCutToTheirBuffers)
{
    // Thirty characters are stored and 24 come back, so the cut is visible in the first field.
    const std::string master30(30, 'm');
    ASSERT_TRUE(admin().Exec("INSERT INTO WorkOrder VALUES ('L1', '" + master30 +
                             "', NULL, 'LB1', 'P1', 'S1')"));
    ASSERT_TRUE(admin().Exec("INSERT INTO WorkOrder VALUES ('L1', 'M2', 'D2', 'LB2', 'P2', 'S2')"));
    ASSERT_TRUE(admin().Exec("INSERT INTO WorkOrder VALUES ('L1', 'M3', 'D,3', '', 'P3', 'S3')"));
    // A row of another lot, which must not appear in the result for L1.
    ASSERT_TRUE(admin().Exec("INSERT INTO WorkOrder VALUES ('L2', 'X', 'X', 'X', 'X', 'X')"));
    Connect();
    ASSERT_EQ(RetrieveLotDataFromWorkOrder("WorkOrder", "L1"), 200) << Status();
    EXPECT_EQ(Status(), "Retrieve Data Successfully.");
    // NULL in row 1 and the empty string in row 3 both give an empty field. A comma inside a value
    // is not quoted: "D,3" makes row 3 one field longer than the others.
    EXPECT_EQ(Output(), "1," + master30.substr(0, 24) +
                            ",,LB1,P1,S1\n"
                            "2,M2,D2,LB2,P2,S2\n"
                            "3,M3,D,3,,P3,S3\n");

    // The text quotes the statement with its placeholder, so the key L9 does not appear in it.
    EXPECT_EQ(RetrieveLotDataFromWorkOrder("WorkOrder", "L9"), 103);
    EXPECT_EQ(Status(),
              "Caption: SQL - Query, Message: No record found with this query (SELECT "
              "LotMaster, LotDevice, LotBeforeConvert, PPSNo, SONo FROM WorkOrder WHERE "
              "LotNo = ?)");
    EXPECT_EQ(Output(), "") << "a second call clears the rows of the first";
}

TEST_P(QueryTest, SingleColumnQueriesKeepTheirBufferSizes)
{
    // The two lengths test different limits: all 199 characters of the part come back, but only 29
    // of the 30 of the grouping.
    const std::string part199(199, 'p'), grouping30(30, 'g');
    ASSERT_TRUE(admin().Exec("INSERT INTO SalesOrder VALUES ('SO1', '" + part199 + "')"));
    ASSERT_TRUE(admin().Exec("INSERT INTO SalesOrder VALUES ('', 'for the empty key')"));
    ASSERT_TRUE(admin().Exec("INSERT INTO ProductionPlanning VALUES ('PP1', 'DP-1')"));
    ASSERT_TRUE(admin().Exec("INSERT INTO ProductionPlanning VALUES ('PP1', 'DP-2')"));
    ASSERT_TRUE(admin().Exec("INSERT INTO WaferTicket VALUES ('L1', 'FG-1')"));
    ASSERT_TRUE(
        admin().Exec("INSERT INTO ICPackage (DominantPartNo, FullGrouping, Cdt) VALUES ('DP-1', '" +
                     grouping30 + "', '2020-01-01')"));
    Connect();
    ASSERT_EQ(RetrieveDominantPartFromSalesOrder("SalesOrder", "SO1"), 200) << Status();
    EXPECT_EQ(Output(), "1," + part199 + "\n");
    // An empty key is looked up like any other value and finds the row stored under the empty
    // string.
    ASSERT_EQ(RetrieveDominantPartFromSalesOrder("SalesOrder", ""), 200) << Status();
    EXPECT_EQ(Output(), "1,for the empty key\n");
    ASSERT_EQ(RetrieveDominantPartFromProductionPlanning("ProductionPlanning", "PP1"), 200);
    // The statement has no ORDER BY, so either order is accepted; the line numbers follow the
    // order of fetching, not the row.
    EXPECT_THAT(Output(), ::testing::AnyOf("1,DP-1\n2,DP-2\n", "1,DP-2\n2,DP-1\n"));
    EXPECT_EQ(Sql(), "SELECT dominant_part FROM ProductionPlanning WHERE pps_no = ?");
    ASSERT_EQ(RetrieveFGPartNoFromWaferTicket("WaferTicket", "L1"), 200);
    EXPECT_EQ(Output(), "1,FG-1\n");
    ASSERT_EQ(RetrieveFullGroupingFromICPackage("ICPackage", "DP-1"), 200);
    EXPECT_EQ(Output(), "1," + grouping30.substr(0, 29) + "\n");
    // The quotes in the key are compared as plain text, so it equals no stored part and does not
    // widen the query to all rows.
    EXPECT_EQ(RetrieveFullGroupingFromICPackage("ICPackage", "DP-1' OR '1'='1"), 103);
    EXPECT_EQ(Output(), "");
}

TEST_P(QueryTest, TheUserKeyIsUpperCasedAndTheStoredIdLosesItsSemicolons)
{
    // Upper-cased and without its semicolon this id reads AB12, as does the other row's ab12, so
    // the key ab12 finds both.
    ASSERT_TRUE(admin().Exec("INSERT INTO UserInfo VALUES ('AB;12', 'Ann', 'QA', 'Lead')"));
    ASSERT_TRUE(admin().Exec("INSERT INTO UserInfo VALUES ('ab12', 'Bob', NULL, 'Op')"));
    Connect();
    ASSERT_EQ(RetrieveUserDataFromUserInfo("UserInfo", "ab12"), 200) << Status();
    EXPECT_THAT(Output(),
                ::testing::AnyOf("1,Ann,QA,Lead\n2,Bob,,Op\n", "1,Bob,,Op\n2,Ann,QA,Lead\n"));
    // Only the stored id loses its semicolons. The key stays AB;12, which can equal no stripped
    // id, not even that of the row stored in this very form.
    EXPECT_EQ(RetrieveUserDataFromUserInfo("UserInfo", "AB;12"), 103);
    EXPECT_EQ(Status(),
              "Caption: SQL - Query, Message: No record found with this query (SELECT "
              "EmpName, Department, Position FROM UserInfo WHERE REPLACE(UPPER(EmpID), "
              "';', '') = UPPER(?))");
    EXPECT_EQ(RetrieveUserDataFromUserInfo("NoSuchTable", "ab12"), 102);
    // PostgreSQL folds an unquoted table name to lower case, while SQLite repeats it as written.
    EXPECT_THAT(Status(), HasSubstr(pg() ? "relation \"nosuchtable\" does not exist"
                                         : "no such table: NoSuchTable"));
    EXPECT_EQ(Output(), "");
}

KV_DB_SERVERS(QueryTest);

}  // namespace
}  // namespace kvtest
