#include "tests/dbaccess/Fixture.h"

#include "tests/dbaccess/PgServer.h"
#include "tests/support/TestHome.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>

namespace kvtest {

namespace {

std::string PgText(const std::string& user, const std::string& password,
                   const std::string& database)
{
    return "Driver={PostgreSQL ANSI};Server=" + PgSocket() + ";Database=" + database +
           ";UID=" + user + ";PWD={" + password + "}";
}

// The tables of the factory database as the operations read and write them. "%ID%" is the
// server's self-filled integer key.
const char* const Tables[] = {
    "CREATE TABLE %T% (DeviceName varchar(250), ControlFile varchar(250), TapeDeviceName "
    "varchar(250), ProductNo varchar(250), TapeGrouping varchar(250), MCResult1 integer, ReelType "
    "varchar(250), ReelQty integer, Leader integer, Trailer integer, SizeType varchar(250), "
    "MachineID varchar(50))",
    "CREATE TABLE BinSlipInfo (id %ID%, LotNo varchar(50), MachineID varchar(50), GroupingNo "
    "varchar(50), RejectUnits varchar(50), BasePart varchar(50), TimeCreated timestamp NOT NULL, "
    "HardBin integer, Quantity integer, BagNo varchar(50))",
    "CREATE TABLE WorkOrder (LotNo varchar(50), LotMaster varchar(50), LotDevice varchar(50), "
    "LotBeforeConvert varchar(50), PPSNo varchar(50), SONo varchar(50))",
    "CREATE TABLE SalesOrder (sales_order_no varchar(50), dominant_part varchar(300))",
    "CREATE TABLE ProductionPlanning (pps_no varchar(50), dominant_part varchar(300))",
    "CREATE TABLE WaferTicket (LotNo varchar(50), FGPartNo varchar(300))",
    "CREATE TABLE ICPackage (DominantPartNo varchar(50), BasePart varchar(50), Grouping "
    "varchar(50), FullGrouping varchar(50), Cdt timestamp NOT NULL, CreateEmpName varchar(50), "
    "CreateEmpNo varchar(50), Udt timestamp, LastUpdateEmpName varchar(50), LastUpdateEmpID "
    "varchar(50))",
    "CREATE TABLE UserInfo (EmpID varchar(50), EmpName varchar(100), Department varchar(50), "
    "Position varchar(50))",
    "CREATE TABLE DetapeLotInfo (RunID varchar(50) PRIMARY KEY, LotNo varchar(50), PartNo "
    "varchar(50), BasePart varchar(50), Grouping varchar(50), DateCode varchar(50), TotalReelQty "
    "integer, DetapeLotNo varchar(50), DetapeQty integer, DetapeGrouping varchar(50), Cdt "
    "timestamp NOT NULL, OperatorName varchar(50), Line varchar(50), MachineName varchar(50), "
    "Category varchar(50))",
    "CREATE TABLE DetapeLotInfoDetails (DetapeLotNo varchar(50), LotInfo_RunID varchar(50), "
    "ReelSN varchar(50), LotNo varchar(50), LabelData varchar(200), ScanTime timestamp NOT NULL, "
    "Category varchar(50))",
};

void CreateTables(Admin& admin, Server server)
{
    const std::string id =
        server == Server::PostgreSQL ? "serial PRIMARY KEY" : "INTEGER PRIMARY KEY AUTOINCREMENT";
    for (const char* recipe : {"Sorter", "Taper", "Hybrid"}) {
        ASSERT_TRUE(admin.Exec(std::regex_replace(Tables[0], std::regex("%T%"), recipe)))
            << admin.Error();
    }
    for (std::size_t i = 1; i < std::size(Tables); ++i) {
        ASSERT_TRUE(admin.Exec(std::regex_replace(Tables[i], std::regex("%ID%"), id)))
            << admin.Error();
    }
}

std::string SqliteFile() { return Home() + "/factory.db"; }

}  // namespace

const std::string& PgSocket()
{
    static PgServer server;
    static const std::string socket = [] {
        std::string error;
        static const std::string folder =
            (std::filesystem::temp_directory_path() / ("kavron-pg-" + std::to_string(getpid())))
                .string();
        std::filesystem::remove_all(folder);
        if (!server.Start(folder, error)) {
            ADD_FAILURE() << "cannot start the test PostgreSQL server: " << error;
            return std::string();
        }
        Admin admin("Driver={PostgreSQL ANSI};Server=" + server.SocketFolder() +
                    ";Database=postgres;UID=" + PgServer::AdminUser +
                    ";PWD=" + PgServer::AdminPassword);
        for (const std::string& sql :
             {std::string("CREATE ROLE tester LOGIN PASSWORD '") + TesterPassword + "'",
              std::string("CREATE ROLE sa LOGIN PASSWORD '") + SaPassword + "'",
              std::string("CREATE ROLE semi LOGIN PASSWORD '") + SemiPassword + "'",
              std::string("CREATE ROLE plus LOGIN PASSWORD '") + PlusPassword + "'",
              std::string("CREATE ROLE \"") + OddUser + "\" LOGIN PASSWORD '" + OddPassword + "'",
              std::string("CREATE DATABASE quindle OWNER tester")}) {
            if (!admin.Exec(sql)) ADD_FAILURE() << admin.Error();
        }
        // Removed with the process's other files when the tests end.
        std::atexit([] {
            server.Stop();
            std::error_code ec;
            if (!std::getenv("KAVRON_KEEP_HOME")) std::filesystem::remove_all(folder, ec);
        });
        return server.SocketFolder();
    }();
    return socket;
}

std::string Shell(const std::string& command)
{
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return "<cannot run>";
    std::array<char, 4096> buffer;
    std::size_t n;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), p)) > 0) out.append(buffer.data(), n);
    const int status = pclose(p);
    return out + "exit " + std::to_string(WEXITSTATUS(status)) + "\n";
}

std::string ServerName(const ::testing::TestParamInfo<Server>& info)
{
    return info.param == Server::PostgreSQL ? "PostgreSQL" : "SQLite";
}

Login PgLogin() { return {"PostgreSQL ANSI", PgSocket(), "tester", TesterPassword, "quindle"}; }

std::unique_ptr<Admin> FreshFactoryTables(Server server)
{
    std::unique_ptr<Admin> admin;
    if (server == Server::PostgreSQL) {
        if (PgSocket().empty()) return admin;
        admin = std::make_unique<Admin>(PgText("tester", TesterPassword, "quindle"));
        if (!admin->Connected()) {
            ADD_FAILURE() << admin->Error();
            return nullptr;
        }
        const std::string logins = std::string("semi, sa, plus, \"") + OddUser + "\"";
        for (const std::string& sql :
             {std::string("DROP SCHEMA IF EXISTS public CASCADE"),
              std::string("CREATE SCHEMA public"), "GRANT USAGE ON SCHEMA public TO " + logins,
              // Who the library's connection logged in as, read through the user query.
              std::string("CREATE VIEW WhoAmI AS SELECT ''::text AS EmpID, "
                          "current_user::text AS EmpName, ''::text AS Department, "
                          "''::text AS Position"),
              "GRANT SELECT ON WhoAmI TO " + logins}) {
            if (!admin->Exec(sql)) {
                ADD_FAILURE() << admin->Error();
                return nullptr;
            }
        }
    } else {
        admin = std::make_unique<Admin>("Driver={SQLite3};Database=" + SqliteFile());
        if (!admin->Connected()) {
            ADD_FAILURE() << admin->Error();
            return nullptr;
        }
    }
    CreateTables(*admin, server);
    return admin;
}

Login DbTest::login() const
{
    if (pg()) return PgLogin();
    return {"SQLite3", "", "", "", SqliteFile()};
}

void DbTest::SetUp()
{
    if (pg() && PgSocket().empty()) GTEST_SKIP() << "no test PostgreSQL server";
    admin_ = FreshFactoryTables(server());
    ASSERT_TRUE(admin_);
}

void DbTest::TearDown()
{
    Disconnect();
    admin_.reset();
}

void DbTest::Connect()
{
    const Login l = login();
    ASSERT_EQ(ConnectToDatabase(l.driver.c_str(), l.server.c_str(), l.user.c_str(),
                                l.password.c_str(), l.database.c_str()),
              0)
        << Status();
}

}  // namespace kvtest
