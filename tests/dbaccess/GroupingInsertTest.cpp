// The grouping and detape inserts: which empty fields become NULL, the empty date that the
// conversion turns into 1 January 1900, numbers, a duplicate key, and which texts each keeps.
#include "tests/dbaccess/Fixture.h"

#include <gmock/gmock.h>

namespace kvtest {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Puts records through the insert exports on both servers and reads the stored rows back over the
// tests' own connection, so the expectations rest on what the table holds and not only on the
// returned code. Each case first looks up a WaferTicket row through the library, which leaves
// known text in the output string before the insert runs. The library's connection and its message
// strings are shared by all calls of a case, so an expectation can depend on the call before it.
class GroupingInsertTest : public DbTest {};

TEST_P(GroupingInsertTest, TheGroupingRowHasItsNullsAndKeepsTheQueryRowsInTheOutput)
{
    ASSERT_TRUE(admin().Exec("INSERT INTO WaferTicket VALUES ('L1', 'FG-1')"));
    Connect();
    ASSERT_EQ(RetrieveFGPartNoFromWaferTicket("WaferTicket", "L1"), 200);
    // The date is day first: 25 cannot be a month, and the row comes back as 2020-12-25.
    const FullGroupingDllRecord r{"DP-1", "BP", "G1", "FG-1", "25/12/2020", "", "E7", "", "", ""};
    ASSERT_EQ(InsertFullGroupingDataIntoICPackage("ICPackage", &r), 200) << Status();
    EXPECT_EQ(Status(),
              "Caption: SQL - Query, Message: Data has been successfully inserted into "
              "ICPackage table.");
    EXPECT_EQ(Output(), "1,FG-1\n");
    // Empty text is not treated alike: CreateEmpName stays an empty string, while Udt,
    // LastUpdateEmpName and LastUpdateEmpID become NULL.
    EXPECT_EQ(Select("SELECT DominantPartNo, BasePart, Grouping, FullGrouping, Cdt, "
                     "CreateEmpName, CreateEmpNo, Udt, LastUpdateEmpName, LastUpdateEmpID FROM "
                     "ICPackage"),
              (Rows{{"DP-1", "BP", "G1", "FG-1", "2020-12-25 00:00:00", "", "E7", std::nullopt,
                     std::nullopt, std::nullopt}}));

    // Here Cdt is the empty date, stored as 1900-01-01 because it does not become NULL as an empty
    // Udt does. The filled Udt, 02/03/2021, must come back as 2 March, which would show a swap of
    // day and month.
    const FullGroupingDllRecord emptyDates{"DP-2", "", "", "", "", "", "", "02/03/2021", "N", "9"};
    ASSERT_EQ(InsertFullGroupingDataIntoICPackage("ICPackage", &emptyDates), 200) << Status();
    EXPECT_EQ(Select("SELECT Cdt, Udt, LastUpdateEmpName FROM ICPackage WHERE DominantPartNo = "
                     "'DP-2'"),
              (Rows{{"1900-01-01 00:00:00", "2021-03-02 00:00:00", "N"}}));

    // A failure with no diagnostic keeps what the earlier call left in the status message.
    Disconnect();
    // Without a connection the insert returns 101, distinct from the 102 of a statement the server
    // refuses.
    EXPECT_EQ(InsertFullGroupingDataIntoICPackage("ICPackage", &r), 101);
    EXPECT_EQ(Status(), "Database Disconnected");
}

TEST_P(GroupingInsertTest, DetapeRowsHaveTheirNullsNumbersAndRefuseADuplicateRunId)
{
    ASSERT_TRUE(admin().Exec("INSERT INTO WaferTicket VALUES ('L1', 'FG-1')"));
    Connect();
    ASSERT_EQ(RetrieveFGPartNoFromWaferTicket("WaferTicket", "L1"), 200);
    const DetapeLotInfoDllRecord info{
        "R1", "L1",     "",     "BP", "G", "", -5, "DL1", 0, "DG", "25/12/2020 08:15:00",
        "",   "Line 1", "MC-3", ""};
    ASSERT_EQ(InsertLotInfoDataIntoDetapeLotInfo("DetapeLotInfo", &info), 200) << Status();
    EXPECT_EQ(Status(),
              "Caption: SQL - Query, Message: Data has been successfully inserted into "
              "DetapeLotInfo table.");
    // The lookup left "1,FG-1" in the output, so an empty string here shows that this insert
    // clears it, unlike the grouping insert.
    EXPECT_EQ(Output(), "");
    // PartNo, DateCode and Category were empty and become NULL, but the empty OperatorName stays
    // an empty string. The quantities -5 and 0 are stored as given, so neither a negative number
    // nor zero counts as a missing value.
    EXPECT_EQ(Select("SELECT RunID, LotNo, PartNo, BasePart, Grouping, DateCode, TotalReelQty, "
                     "DetapeLotNo, DetapeQty, DetapeGrouping, Cdt, OperatorName, Line, "
                     "MachineName, Category FROM DetapeLotInfo"),
              (Rows{{"R1", "L1", std::nullopt, "BP", "G", std::nullopt, "-5", "DL1", "0", "DG",
                     "2020-12-25 08:15:00", "", "Line 1", "MC-3", std::nullopt}}));

    // The same record again repeats RunID R1, which the table's key refuses.
    EXPECT_EQ(InsertLotInfoDataIntoDetapeLotInfo("DetapeLotInfo", &info), 102);
    EXPECT_THAT(Status(), StartsWith("SQL Error (SQL driver message: "));
    EXPECT_THAT(Status(), HasSubstr(pg() ? "duplicate key value" : "UNIQUE constraint failed"));
    // The text ends with the SQLSTATE: PostgreSQL names the unique violation, while SQLite's
    // driver gives only the general error.
    EXPECT_THAT(Status(), EndsWith(pg() ? "\n23505)" : "\nHY000)"));

    const DetapeLotInfoDetailDllRecord reel{"DL1", "R1", "SN-1", "", "label;data", "", ""};
    ASSERT_EQ(InsertLotInfoDetailDataIntoDetapeLotInfoDetails("DetapeLotInfoDetails", &reel), 200)
        << Status();
    // The empty ScanTime becomes the 1900 date, the empty LotNo and Category become NULL, and the
    // semicolon inside the label text survives.
    EXPECT_EQ(Select("SELECT DetapeLotNo, LotInfo_RunID, ReelSN, LotNo, LabelData, ScanTime, "
                     "Category FROM DetapeLotInfoDetails"),
              (Rows{{"DL1", "R1", "SN-1", std::nullopt, "label;data", "1900-01-01 00:00:00",
                     std::nullopt}}));
    // A reel taken twice is what the server itself refuses here: every date the library lets
    // through is one the server takes.
    ASSERT_TRUE(admin().Exec("CREATE UNIQUE INDEX OneRowPerReel ON DetapeLotInfoDetails (ReelSN)"))
        << admin().Error();
    const DetapeLotInfoDetailDllRecord twice{"DL1", "R1", "SN-1", "L", "x", "25/12/2020", ""};
    EXPECT_EQ(InsertLotInfoDetailDataIntoDetapeLotInfoDetails("DetapeLotInfoDetails", &twice), 102);
    EXPECT_THAT(Status(), StartsWith("SQL Error (SQL driver message: "));
    // The failed batches left no transaction open: a later insert is committed.
    const DetapeLotInfoDllRecord next{"R2", "L1", "P",          "BP", "G", "D", 1,  "DL2",
                                      1,    "DG", "26/12/2020", "Op", "L", "M", "C"};
    ASSERT_EQ(InsertLotInfoDataIntoDetapeLotInfo("DetapeLotInfo", &next), 200) << Status();
    Disconnect();
    // Counting after the disconnect leaves out work that was never committed. The two rows are R1
    // and R2; the refused duplicate added none.
    EXPECT_EQ(Select("SELECT count(*) FROM DetapeLotInfo"), (Rows{{Cell{"2"}}}));
}

KV_DB_SERVERS(GroupingInsertTest);

}  // namespace
}  // namespace kvtest
