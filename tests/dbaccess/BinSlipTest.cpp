// The bin-slip table: a slip row stored with its NULLs, numbers and day/month/year time, the
// row ids of a lot found and deleted one by one, and the failures a real server gives.
#include "tests/dbaccess/Fixture.h"

#include <gmock/gmock.h>

namespace kvtest {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::StartsWith;

class BinSlipTest : public DbTest {};

TEST_P(BinSlipTest, InsertStoresTheRecordWithItsNullsAndItsTime)
{
    Connect();
    const BinSlipDllRecord slip{"O'Brien-7",           "M01", "G2", "", "BP-1",
                                "25/12/2020 10:30:00", -1,    -1,   ""};
    ASSERT_EQ(InsertBinSlipDataIntoBinSlipInfo("binSlipInfo", &slip), 200) << Status();
    EXPECT_EQ(Status(), "Data Has Been Successfully Inserted Into binSlipInfo Table.");
    EXPECT_THAT(Sql(), HasSubstr("INSERT INTO binSlipInfo (LotNo, MachineID, GroupingNo, "
                                 "RejectUnits, BasePart, TimeCreated, HardBin, Quantity, BagNo)"));
    EXPECT_THAT(Sql(), ::testing::Not(HasSubstr("O'Brien")));
    EXPECT_EQ(Output(), "");
    const Rows rows = Select(
        "SELECT LotNo, MachineID, GroupingNo, RejectUnits, BasePart, "
        "TimeCreated, HardBin, Quantity, BagNo FROM BinSlipInfo");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], (std::vector<Cell>{"O'Brien-7", "M01", "G2", std::nullopt, "BP-1",
                                          "2020-12-25 10:30:00", std::nullopt, "-1", ""}));

    const BinSlipDllRecord dateOnly{"L2", "M01", "G2", "3", "BP-1", "01/02/2021", 7, 0, "B9"};
    ASSERT_EQ(InsertBinSlipDataIntoBinSlipInfo("BinSlipInfo", &dateOnly), 200) << Status();
    EXPECT_EQ(Select("SELECT RejectUnits, TimeCreated, HardBin, Quantity FROM BinSlipInfo "
                     "WHERE LotNo = 'L2'")[0],
              (std::vector<Cell>{"3", "2021-02-01 00:00:00", "7", "0"}));
}

TEST_P(BinSlipTest, ATimeWithAmOrPmIsStoredAsThatTimeOfDay)
{
    // The bin slips send their time as "dd/mm/yyyy hh:nn:ss AM/PM".
    Connect();
    const std::pair<const char*, const char*> cases[] = {
        {"25/12/2020 02:30:00 PM", "2020-12-25 14:30:00"},
        {"25/12/2020 12:05:00 AM", "2020-12-25 00:05:00"},
        {"25/12/2020 12:30:00 PM", "2020-12-25 12:30:00"},
        {"25/12/2020 11:59:59 PM", "2020-12-25 23:59:59"},
        {"01/02/2021 09:15:07 AM", "2021-02-01 09:15:07"},
        {"01/02/2021 04:20 PM", "2021-02-01 16:20:00"},
        {"01/02/2021 16:20:00", "2021-02-01 16:20:00"},
        {"29/02/2020 11:00 pm", "2020-02-29 23:00:00"},
        {"29/02/2000 10:00", "2000-02-29 10:00:00"},
        {"31/12/2021", "2021-12-31 00:00:00"},
        {"01/01/1753 00:00", "1753-01-01 00:00:00"},
    };
    for (const auto& [sent, stored] : cases) {
        const BinSlipDllRecord slip{sent, "M01", "G2", "", "BP-1", sent, 1, 1, "B1"};
        ASSERT_EQ(InsertBinSlipDataIntoBinSlipInfo("BinSlipInfo", &slip), 200)
            << sent << ": " << Status();
        EXPECT_EQ(
            Select("SELECT TimeCreated FROM BinSlipInfo WHERE LotNo = '" + std::string(sent) + "'"),
            (Rows{{Cell{stored}}}))
            << sent;
    }
}

TEST_P(BinSlipTest, ATimeTheDatabasesReadApartIsRefusedAlikeAndNothingIsStored)
{
    // Each of these is stored by one database (as NULL, as another day or as written) and
    // refused by another.
    Connect();
    const char* const times[] = {
        "9:15:07 AM",              // a time without a date
        "25/12/2020 13:30:00 PM",  // past 12 with PM
        "25/12/2020 00:30 AM",     // hour 0 with AM
        "25/12/2020 9:15:07",      // a one-digit hour
        "25/12/2020 24:00:00",     // the end of the day
        "25/12/2020 10:30:00.5",   // a fraction of a second
        "25/12/2020 10:30:61",     // a second past 59
        "25/12/2020 10:30 XM",     // neither AM nor PM
        "25/12/2020  10:30",       // two blanks
        "31/02/2021",              // past the month's end
        "29/02/2021 10:00",        // no leap day that year
        "1/2/2021",                // a one-digit day
        "25/12/1500",              // before SQL Server's first date
        "25-12-2020",              // other separators
        "00/05/2021 10:30",        // day 0
        "15/00/2021",              // month 0
        "15/13/2021 10:00",        // month 13
        "12/25/2020",              // month and day swapped
        "15/99/2021",              // month 99
        "00/00/2021",              // neither day nor month
        "32/01/2021",              // a day past any month's end
        "31/04/2021 10:00",        // a day past April's end
        "29/02/1900",              // no leap day in a century year not divisible by 400
    };
    const auto refusal = [](const std::string& column, const std::string& sent) {
        return "The " + column + " text \"" + sent +
               "\" is not a day/month/year date, with or without a time (hh:nn or hh:nn:ss on "
               "the 24-hour clock, or 01 to 12 with AM or PM), that every database reads alike; "
               "nothing was stored.";
    };
    for (const char* sent : times) {
        SCOPED_TRACE(sent);
        const BinSlipDllRecord slip{"L1", "M01", "G2", "", "BP-1", sent, 1, 1, "B1"};
        EXPECT_EQ(InsertBinSlipDataIntoBinSlipInfo("BinSlipInfo", &slip), 102);
        EXPECT_EQ(Status(), refusal("TimeCreated", sent));
        EXPECT_EQ(Sql(), "");
        const FullGroupingDllRecord grouping{"DP", "BP", "G", "FG", "", "", "", sent, "", ""};
        EXPECT_EQ(InsertFullGroupingDataIntoICPackage("ICPackage", &grouping), 102);
        EXPECT_EQ(Status(), refusal("Udt", sent));
        const DetapeLotInfoDetailDllRecord reel{"DL1", "R1", "SN-1", "", "label", sent, ""};
        EXPECT_EQ(InsertLotInfoDetailDataIntoDetapeLotInfoDetails("DetapeLotInfoDetails", &reel),
                  102);
        EXPECT_EQ(Status(), refusal("ScanTime", sent));
    }
    Disconnect();
    for (const char* table : {"BinSlipInfo", "ICPackage", "DetapeLotInfoDetails"}) {
        EXPECT_EQ(Select(std::string("SELECT count(*) FROM ") + table), (Rows{{Cell{"0"}}}))
            << table;
    }
}

TEST_P(BinSlipTest, AFailedInsertLeavesNoRowAndNoTransactionOpen)
{
    Connect();
    // A bag number taken twice is what the server itself refuses here: every date the library
    // lets through is one the server takes.
    ASSERT_TRUE(admin().Exec("CREATE UNIQUE INDEX OneSlipPerBag ON BinSlipInfo (BagNo)"))
        << admin().Error();
    const BinSlipDllRecord first{"L1", "M01", "G2", "", "BP", "23/12/2020", 1, 1, "B1"};
    ASSERT_EQ(InsertBinSlipDataIntoBinSlipInfo("BinSlipInfo", &first), 200) << Status();
    const BinSlipDllRecord again{"L1", "M01", "G2", "", "BP", "25/12/2020", 1, 1, "B1"};
    EXPECT_EQ(InsertBinSlipDataIntoBinSlipInfo("BinSlipInfo", &again), 102);
    EXPECT_THAT(Status(), StartsWith("SQL Error (SQL driver message: "));
    EXPECT_THAT(Status(),
                EndsWith(pg() ? ", SQL state message: \n23505)" : ", SQL state message: \nHY000)"));
    const BinSlipDllRecord good{"L1", "M01", "G2", "", "BP", "24/12/2020", 1, 1, "B2"};
    ASSERT_EQ(InsertBinSlipDataIntoBinSlipInfo("BinSlipInfo", &good), 200) << Status();
    Disconnect();
    // Committed, not held in a transaction the failed batch left open.
    EXPECT_EQ(Select("SELECT TimeCreated FROM BinSlipInfo ORDER BY TimeCreated"),
              (Rows{{Cell{"2020-12-23 00:00:00"}}, {Cell{"2020-12-24 00:00:00"}}}));

    Connect();
    EXPECT_EQ(InsertBinSlipDataIntoBinSlipInfo("NoSuchTable", &good), 102);
    EXPECT_THAT(Status(), HasSubstr(pg() ? "relation \"nosuchtable\" does not exist"
                                         : "no such table: NoSuchTable"));
    EXPECT_THAT(Sql(), HasSubstr("INSERT INTO NoSuchTable ("));
}

TEST_P(BinSlipTest, TheRowsOfALotAreFoundAndDeletedOneByOne)
{
    Connect();
    for (const char* lot : {"L'7", "L8", "L'7", "L'7"}) {
        const BinSlipDllRecord slip{lot, "M", "G", "", "BP", "01/01/2021", 1, 1, "B"};
        ASSERT_EQ(InsertBinSlipDataIntoBinSlipInfo("BinSlipInfo", &slip), 200) << Status();
    }
    std::vector<std::string> ids;
    for (const auto& row : Select("SELECT id FROM BinSlipInfo WHERE LotNo = 'L''7' ORDER BY id")) {
        ids.push_back(*row[0]);
    }
    ASSERT_EQ(ids.size(), 3u);
    ASSERT_EQ(SelectDuplicateLotNoFromBinSlipInfo("BinSlipInfo", "L'7"), 200) << Status();
    EXPECT_EQ(Status(), "Data Has Been Successfully Retrieved From BinSlipInfo Table.");
    EXPECT_EQ(Output(), "1," + ids[0] + "\n2," + ids[1] + "\n3," + ids[2] + "\n");

    for (const std::string& id : ids) {
        EXPECT_EQ(DeleteDuplicateLotNoDataFromBinSlipInfo("BinSlipInfo", std::stoi(id)), 200);
        EXPECT_EQ(Status(), "Data Has Been Successfully Deleted From BinSlipInfo Table.");
        EXPECT_EQ(Sql(), "DELETE FROM BinSlipInfo WHERE id = ?");
        EXPECT_EQ(Output(), "");
    }
    EXPECT_EQ(DeleteDuplicateLotNoDataFromBinSlipInfo("BinSlipInfo", std::stoi(ids[0])), 102);
    EXPECT_EQ(Status(), "");

    EXPECT_EQ(SelectDuplicateLotNoFromBinSlipInfo("BinSlipInfo", "L'7"), 103);
    EXPECT_EQ(Status(),
              "No Record Found With This Query (SELECT id FROM BinSlipInfo WHERE "
              "LotNo = ?)");
    EXPECT_EQ(Output(), "");
    EXPECT_EQ(Select("SELECT LotNo FROM BinSlipInfo"), (Rows{{Cell{"L8"}}}));

    EXPECT_EQ(SelectDuplicateLotNoFromBinSlipInfo("NoSuchTable", "L8"), 102);
    EXPECT_THAT(Status(), StartsWith("SQL Error (SQL driver message: "));
    EXPECT_THAT(Status(), EndsWith(pg() ? "\n42P01)" : "\nHY000)"));
}

// A slip's row is found when every field the insert stored is equal: a row differing in any one
// of them is another slip's; an empty RejectUnits and a hard bin of -1 match a row that stores
// NULL there, and a time the dialects read apart is refused before anything is sent.
TEST_P(BinSlipTest, ASlipsRowIsFoundWhenEveryFieldIsEqual)
{
    Connect();
    const BinSlipDllRecord stored{"L'1", "M01", "G2", "R", "BP", "25/12/2020 02:30:00 PM",
                                  12,    10,    "3"};
    const BinSlipDllRecord nulls{"L'1", "M01", "G2", "", "BP", "25/12/2020 02:30:00 PM",
                                 -1,    10,    "3"};
    ASSERT_EQ(InsertBinSlipDataIntoBinSlipInfo("BinSlipInfo", &stored), 200) << Status();
    ASSERT_EQ(InsertBinSlipDataIntoBinSlipInfo("BinSlipInfo", &nulls), 200) << Status();
    const Rows ids = Select("SELECT id FROM BinSlipInfo ORDER BY id");
    ASSERT_EQ(ids.size(), 2u);
    const std::string first = "1," + *ids[0][0] + "\n";
    const auto with = [&](auto change) {
        BinSlipDllRecord r = stored;
        change(r);
        return r;
    };
    const struct {
        const char* what;
        BinSlipDllRecord record;
        int result;
        std::string output;
    } cases[] = {
        {"the stored slip", stored, 200, first},
        {"its time on the 24-hour clock",
         with([](BinSlipDllRecord& r) { r.TimeCreated = "25/12/2020 14:30:00"; }), 200, first},
        {"the NULLs", nulls, 200, "1," + *ids[1][0] + "\n"},
        {"another lot", with([](BinSlipDllRecord& r) { r.LotNo = "L1"; }), 103, ""},
        {"another machine", with([](BinSlipDllRecord& r) { r.MachineID = "M02"; }), 103, ""},
        {"another grouping", with([](BinSlipDllRecord& r) { r.GroupingNo = "G3"; }), 103, ""},
        {"no reject units", with([](BinSlipDllRecord& r) { r.RejectUnits = ""; }), 103, ""},
        {"another part", with([](BinSlipDllRecord& r) { r.BasePart = "BQ"; }), 103, ""},
        {"another second",
         with([](BinSlipDllRecord& r) { r.TimeCreated = "25/12/2020 02:30:01 PM"; }), 103, ""},
        {"another day", with([](BinSlipDllRecord& r) { r.TimeCreated = "26/12/2020 02:30:00 PM"; }),
         103, ""},
        {"another hard bin", with([](BinSlipDllRecord& r) { r.HardBin = 11; }), 103, ""},
        {"no hard bin", with([](BinSlipDllRecord& r) { r.HardBin = -1; }), 103, ""},
        {"another quantity", with([](BinSlipDllRecord& r) { r.Quantity = 11; }), 103, ""},
        {"another bag", with([](BinSlipDllRecord& r) { r.BagNo = "4"; }), 103, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SelectBinSlipDataFromBinSlipInfo("BinSlipInfo", &c.record), c.result)
            << c.what << ": " << Status();
        EXPECT_EQ(Output(), c.output) << c.what;
        if (c.result == 200) {
            EXPECT_EQ(Status(), "Data Has Been Successfully Retrieved From BinSlipInfo Table.");
        } else {
            EXPECT_THAT(Status(), StartsWith("No Record Found With This Query (SELECT id FROM "
                                             "BinSlipInfo"))
                << c.what;
        }
        EXPECT_THAT(Sql(), ::testing::Not(HasSubstr("L'1"))) << c.what;
    }
    const BinSlipDllRecord apart{"L'1", "M01", "G2", "", "BP", "25/12/2020 13:30:00 PM",
                                 12,    10,    "3"};
    EXPECT_EQ(SelectBinSlipDataFromBinSlipInfo("BinSlipInfo", &apart), 102);
    EXPECT_THAT(Status(), StartsWith("The TimeCreated text \"25/12/2020 13:30:00 PM\" is not a "
                                     "day/month/year date"));
    EXPECT_THAT(Status(), EndsWith("nothing was sent."));
    EXPECT_EQ(Sql(), "");
    EXPECT_EQ(SelectBinSlipDataFromBinSlipInfo("NoSuchTable", &stored), 102);
    Disconnect();
    EXPECT_EQ(SelectBinSlipDataFromBinSlipInfo("BinSlipInfo", &stored), 101);
}

KV_DB_SERVERS(BinSlipTest);

class PgInsertTest : public DbTest {
protected:
    // The statement text the server last received on the library's session (its own view of
    // every session's latest statement).
    std::string LastStatementOfTheLibrary()
    {
        const Rows rows = Select(
            "SELECT query FROM pg_stat_activity WHERE datname = 'quindle' AND usename = "
            "'tester' AND pid <> pg_backend_pid()");
        return rows.size() == 1 ? rows[0][0].value_or("NULL")
                                : "<" + std::to_string(rows.size()) + " sessions>";
    }
};

TEST_P(PgInsertTest, TheInsertsReachTheServerWithTheirValuesAsParameters)
{
    // A text of several statements would reach PostgreSQL as one simple query with the values
    // written into it by the driver; the server must receive markers and the values apart.
    Connect();
    const BinSlipDllRecord slip{"LOT-'PARAM'", "M01", "G2", "", "BP", "24/12/2020", 1, 1, "B1"};
    ASSERT_EQ(InsertBinSlipDataIntoBinSlipInfo("BinSlipInfo", &slip), 200) << Status();
    std::string last = LastStatementOfTheLibrary();
    EXPECT_THAT(last, StartsWith("INSERT INTO BinSlipInfo (LotNo,"));
    EXPECT_THAT(last, HasSubstr("VALUES ($1, $2"));
    EXPECT_THAT(last, ::testing::Not(HasSubstr("PARAM")));

    const DetapeLotInfoDetailDllRecord reel{"DL1", "RUN-'PARAM'",      "R1", "",
                                            "LBL", "24/12/2020 08:00", ""};
    ASSERT_EQ(InsertLotInfoDetailDataIntoDetapeLotInfoDetails("DetapeLotInfoDetails", &reel), 200)
        << Status();
    last = LastStatementOfTheLibrary();
    EXPECT_THAT(last, StartsWith("INSERT INTO DetapeLotInfoDetails ("));
    EXPECT_THAT(last, ::testing::Not(HasSubstr("PARAM")));
    EXPECT_EQ(Select("SELECT LotInfo_RunID FROM DetapeLotInfoDetails"),
              (Rows{{Cell{"RUN-'PARAM'"}}}));
}

INSTANTIATE_TEST_SUITE_P(Servers, PgInsertTest, ::testing::Values(Server::PostgreSQL), ServerName);

}  // namespace
}  // namespace kvtest
