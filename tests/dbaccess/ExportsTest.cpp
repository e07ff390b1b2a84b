// The library's interface as a whole: the symbols it exports, the SQL Server statements it sends
// (shown in the SQL string before any connection), table names that are not plain identifiers,
// and the engineer's command-line tool.
#include "tests/dbaccess/Fixture.h"
#include "tests/support/TestHome.h"

#include <gmock/gmock.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

namespace kvtest {
namespace {

TEST(QuindleExports, AreTheTwentyFunctionsAndNothingElse)
{
    std::istringstream lines(Shell(std::string("nm -D --defined-only ") + QUINDLE_LIBRARY));
    std::set<std::string> names;
    std::string address, kind, name;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        if (fields >> address >> kind >> name) names.insert(name);
    }
    const std::set<std::string> expected = {
        "ConnectToDatabase@@QUINDLE_1",
        "Disconnect@@QUINDLE_1",
        "GetStatusMessage@@QUINDLE_1",
        "GetSQLString@@QUINDLE_1",
        "GetOutputString@@QUINDLE_1",
        "WriteTextHeaderRecord@@QUINDLE_1",
        "RetrieveDeviceData@@QUINDLE_1",
        "SelectDuplicateLotNoFromBinSlipInfo@@QUINDLE_1",
        "DeleteDuplicateLotNoDataFromBinSlipInfo@@QUINDLE_1",
        "InsertBinSlipDataIntoBinSlipInfo@@QUINDLE_1",
        "SelectBinSlipDataFromBinSlipInfo@@QUINDLE_1",
        "RetrieveLotDataFromWorkOrder@@QUINDLE_1",
        "RetrieveDominantPartFromSalesOrder@@QUINDLE_1",
        "RetrieveDominantPartFromProductionPlanning@@QUINDLE_1",
        "RetrieveFGPartNoFromWaferTicket@@QUINDLE_1",
        "RetrieveFullGroupingFromICPackage@@QUINDLE_1",
        "RetrieveUserDataFromUserInfo@@QUINDLE_1",
        "InsertFullGroupingDataIntoICPackage@@QUINDLE_1",
        "InsertLotInfoDataIntoDetapeLotInfo@@QUINDLE_1",
        "InsertLotInfoDetailDataIntoDetapeLotInfoDetails@@QUINDLE_1",
        "QUINDLE_1",  // the version node itself
    };
    EXPECT_EQ(names, expected);
}

const BinSlipDllRecord Slip{"L1", "M1", "G1", "", "BP", "25/12/2020", 1, 2, "B1"};
const FullGroupingDllRecord Grouping{"D", "BP", "G", "FG", "25/12/2020", "N", "1", "", "", ""};
const DetapeLotInfoDllRecord Detape{"R1", "L1", "",           "BP", "G",      "",   1, "DL",
                                    2,    "DG", "25/12/2020", "Op", "Line 1", "M1", ""};
const DetapeLotInfoDetailDllRecord Detail{"DL", "R1", "SN", "L1", "label", "25/12/2020", ""};

// Each operation with a table of the program's names, and with any table name.
const std::vector<std::pair<std::string, std::function<int(const char*)>>> Operations = {
    {"SelectDuplicateLotNoFromBinSlipInfo",
     [](const char* t) { return SelectDuplicateLotNoFromBinSlipInfo(t, "L1"); }},
    {"DeleteDuplicateLotNoDataFromBinSlipInfo",
     [](const char* t) { return DeleteDuplicateLotNoDataFromBinSlipInfo(t, 1); }},
    {"InsertBinSlipDataIntoBinSlipInfo",
     [](const char* t) { return InsertBinSlipDataIntoBinSlipInfo(t, &Slip); }},
    {"SelectBinSlipDataFromBinSlipInfo",
     [](const char* t) { return SelectBinSlipDataFromBinSlipInfo(t, &Slip); }},
    {"RetrieveLotDataFromWorkOrder",
     [](const char* t) { return RetrieveLotDataFromWorkOrder(t, "L1"); }},
    {"RetrieveDominantPartFromSalesOrder",
     [](const char* t) { return RetrieveDominantPartFromSalesOrder(t, "S1"); }},
    {"RetrieveDominantPartFromProductionPlanning",
     [](const char* t) { return RetrieveDominantPartFromProductionPlanning(t, "P1"); }},
    {"RetrieveFGPartNoFromWaferTicket",
     [](const char* t) { return RetrieveFGPartNoFromWaferTicket(t, "L1"); }},
    {"RetrieveFullGroupingFromICPackage",
     [](const char* t) { return RetrieveFullGroupingFromICPackage(t, "D"); }},
    {"RetrieveUserDataFromUserInfo",
     [](const char* t) { return RetrieveUserDataFromUserInfo(t, "E1"); }},
    {"InsertFullGroupingDataIntoICPackage",
     [](const char* t) { return InsertFullGroupingDataIntoICPackage(t, &Grouping); }},
    {"InsertLotInfoDataIntoDetapeLotInfo",
     [](const char* t) { return InsertLotInfoDataIntoDetapeLotInfo(t, &Detape); }},
    {"InsertLotInfoDetailDataIntoDetapeLotInfoDetails",
     [](const char* t) { return InsertLotInfoDetailDataIntoDetapeLotInfoDetails(t, &Detail); }},
};

const char* TableOf(const std::string& operation)
{
    if (operation.find("BinSlipInfo") != std::string::npos) return "BinSlipInfo";
    if (operation.find("WorkOrder") != std::string::npos) return "WorkOrder";
    if (operation.find("SalesOrder") != std::string::npos) return "SalesOrder";
    if (operation.find("ProductionPlanning") != std::string::npos) return "ProductionPlanning";
    if (operation.find("WaferTicket") != std::string::npos) return "WaferTicket";
    if (operation.find("ICPackage") != std::string::npos) return "ICPackage";
    if (operation.find("UserInfo") != std::string::npos) return "UserInfo";
    if (operation.find("Details") != std::string::npos) return "DetapeLotInfoDetails";
    return "DetapeLotInfo";
}

TEST(QuindleStatements, AreSqlServersBeforeAnyConnectionAndEachFailsAtTheAllocation)
{
    Disconnect();
    std::ifstream golden(SourceDir() + "/tests/dbaccess/golden/sqlserver-statements.txt");
    ASSERT_TRUE(golden) << "golden file missing";
    std::map<std::string, std::string> expected;
    for (std::string line; std::getline(golden, line);) {
        const auto colon = line.find(": ");
        if (colon != std::string::npos) expected[line.substr(0, colon)] = line.substr(colon + 2);
    }
    ASSERT_EQ(expected.size(), Operations.size());
    for (const auto& [name, run] : Operations) {
        EXPECT_EQ(run(TableOf(name)), 101) << name;
        EXPECT_EQ(Sql(), expected[name]) << name;
        // Nothing to read a diagnostic from; the grouping insert keeps the earlier status.
        if (name != "InsertFullGroupingDataIntoICPackage") {
            EXPECT_EQ(Status(), "") << name;
        }
    }
}

class TableNameTest : public DbTest {};

TEST_P(TableNameTest, OnlyPlainIdentifiersReachAStatement)
{
    Connect();
    for (const char* table : {"Bin SlipInfo", "BinSlip'Info", "BinSlipInfo; DROP TABLE UserInfo",
                              "[BinSlipInfo]", "BinSlipInfo\"", "", ".BinSlipInfo", "BinSlipInfo.",
                              "dbo..BinSlipInfo", "BinSlipInfo--", "Bin-SlipInfo", "BinSlipInfö"}) {
        for (const auto& [name, run] : Operations) {
            EXPECT_EQ(run(table), 102) << name << " with \"" << table << "\"";
            EXPECT_EQ(Status(),
                      "Table name refused: only ASCII letters, digits and underscores, "
                      "in parts separated by single dots, are accepted; nothing was "
                      "sent.")
                << name;
            EXPECT_EQ(Sql(), "") << name;
        }
        EXPECT_EQ(RetrieveDeviceData(0, "", "", table), 2) << table;
    }
    EXPECT_EQ(Select("SELECT count(*) FROM UserInfo").size(), 1u) << "the table is still there";
    EXPECT_EQ(Select("SELECT count(*) FROM BinSlipInfo")[0][0], "0") << "nothing was inserted";
    // A name with its schema is a plain identifier too.
    const std::string qualified = pg() ? "public.UserInfo" : "main.UserInfo";
    EXPECT_EQ(RetrieveUserDataFromUserInfo(qualified.c_str(), "E1"), 103) << Status();
}

KV_DB_SERVERS(TableNameTest);

class CliTest : public DbTest {};

TEST_P(CliTest, ConnectsRunsAnOperationAndPrintsTheThreeTexts)
{
    ASSERT_TRUE(admin().Exec("INSERT INTO UserInfo VALUES ('E7', 'Ann Lee', 'QA', 'Lead')"));
    const Login l = login();
    const std::string prefix = "QUINDLE_PASSWORD='" + l.password + "' " + QUINDLE_CLI + " '" +
                               l.driver + "' '" + l.server + "' '" + l.user + "' '" + l.database +
                               "' ";
    EXPECT_EQ(Shell(prefix + "userinfo UserInfo e7"),
              "ConnectToDatabase: 0\nuserinfo: 200\nStatus: Retrieve Data Successfully.\nSQL: "
              "SELECT EmpName, Department, Position FROM UserInfo WHERE REPLACE(UPPER(EmpID), "
              "';', '') = UPPER(?)\nOutput:\n1,Ann Lee,QA,Lead\nexit 0\n");
    EXPECT_THAT(Shell(prefix + "userinfo UserInfo nobody"),
                ::testing::HasSubstr("userinfo: 103\n"));
    EXPECT_THAT(Shell(prefix + "userinfo UserInfo"), ::testing::HasSubstr("exit 2\n"));
}

INSTANTIATE_TEST_SUITE_P(Servers, CliTest, ::testing::Values(Server::SQLite), ServerName);

}  // namespace
}  // namespace kvtest
