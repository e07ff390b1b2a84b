// Opening and closing the library's connection against the real drivers: the connection text and
// its masked copy, the result codes and status texts of a refused login, a stopped server and a
// closed port, values that try to add attributes, and the handles' life.
#include "tests/dbaccess/Fixture.h"

#include "tests/support/TestHome.h"

#include <gmock/gmock.h>

#include <chrono>

namespace kvtest {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::StartsWith;

int ConnectAs(const std::string& driver, const std::string& server, const std::string& user,
              const std::string& password, const std::string& database)
{
    return ConnectToDatabase(driver.c_str(), server.c_str(), user.c_str(), password.c_str(),
                             database.c_str());
}

// Who the library's connection is logged in as (the view WhoAmI of the fixture).
std::string CurrentUser()
{
    if (RetrieveUserDataFromUserInfo("WhoAmI", "") != 200)
        return "<query failed: " + Status() + ">";
    return Output();
}

class ConnectTest : public DbTest {};

TEST_P(ConnectTest, ConnectsAndShowsTheConnectionTextWithThePasswordMasked)
{
    const Login l = login();
    ASSERT_EQ(ConnectAs(l.driver, l.server, l.user, l.password, l.database), 0) << Status();
    EXPECT_EQ(Status(), "SQL_SUCCESS");
    EXPECT_EQ(Sql(), "Driver={" + l.driver + "};Server=" + l.server + ";Database=" + l.database +
                         ";UID=" + l.user + ";PWD=********;");
    EXPECT_EQ(Output(), "");
    Disconnect();
    EXPECT_EQ(Status(), "Database Disconnected");
    EXPECT_EQ(Sql(), "Driver={" + l.driver + "};Server=" + l.server + ";Database=" + l.database +
                         ";UID=" + l.user + ";PWD=********;");
}

TEST_P(ConnectTest, OperationsAfterDisconnectFailAtTheAllocationAndASecondDisconnectIsQuiet)
{
    Connect();
    Disconnect();
    EXPECT_EQ(SelectDuplicateLotNoFromBinSlipInfo("BinSlipInfo", "L1"), 101);
    EXPECT_EQ(Status(), "");
    EXPECT_EQ(Sql(), "SELECT id FROM BinSlipInfo WITH (NOLOCK) WHERE LotNo = ?");
    EXPECT_EQ(RetrieveDeviceData(1, "D", "", "Sorter"), 1);
    EXPECT_EQ(Status(), "");
    Disconnect();
    Disconnect();
    EXPECT_EQ(Status(), "Database Disconnected");
    // And the next connect opens a working connection.
    Connect();
    EXPECT_EQ(SelectDuplicateLotNoFromBinSlipInfo("BinSlipInfo", "L1"), 103);
}

INSTANTIATE_TEST_SUITE_P(Servers, ConnectTest,
                         ::testing::Values(Server::PostgreSQL, Server::SQLite), ServerName);

class PgConnectTest : public DbTest {};

TEST_P(PgConnectTest, AWrongPasswordIsRefusedWithTheDriversDiagnostic)
{
    EXPECT_EQ(ConnectAs("PostgreSQL ANSI", PgSocket(), "tester", "not-the-password", "quindle"), 7);
    EXPECT_THAT(Status(), StartsWith("SQL Error (SQL driver message: "));
    EXPECT_THAT(Status(), HasSubstr("password authentication failed for user \"tester\""));
    EXPECT_THAT(Status(), EndsWith(", SQL state message: \n08001)"));
    EXPECT_EQ(Sql(), "Driver={PostgreSQL ANSI};Server=" + PgSocket() +
                         ";Database=quindle;UID=tester;PWD=********;");
    // The handles of the failed connect stay until the next connect or Disconnect; an operation
    // on them reports the driver manager's diagnostic.
    EXPECT_EQ(RetrieveLotDataFromWorkOrder("WorkOrder", "L1"), 101);
    EXPECT_THAT(Status(), StartsWith("SQL Error (SQL driver message: "));
    EXPECT_THAT(Status(), EndsWith("\n08003)"));
}

TEST_P(PgConnectTest, AStoppedServerAndAClosedPortAreRefusedWithTheirDiagnostics)
{
    EXPECT_EQ(ConnectAs("PostgreSQL ANSI", Home(), "tester", TesterPassword, "quindle"), 7);
    EXPECT_THAT(Status(), StartsWith("SQL Error (SQL driver message: connection to server on "
                                     "socket \"" +
                                     Home() + "/.s.PGSQL.5432\" failed"));
    EXPECT_THAT(Status(), EndsWith(", SQL state message: \n08001)"));

    // SQL Server's driver against a port nobody listens on.
    EXPECT_EQ(ConnectAs("FreeTDS", "127.0.0.1,1", "sa", "secret", "Factory"), 7);
    EXPECT_EQ(Status(),
              "SQL Error (SQL driver message: [FreeTDS][SQL Server]Unable to connect: "
              "Adaptive Server is unavailable or does not exist, SQL state message: "
              "\n08S01)");
    EXPECT_EQ(Sql(), "Driver={FreeTDS};Server=127.0.0.1,1;Database=Factory;UID=sa;PWD=********;");

    EXPECT_EQ(ConnectAs("No Such Driver", "x", "u", "p", "d"), 7);
    EXPECT_EQ(Status(),
              "SQL Error (SQL driver message: [unixODBC][Driver Manager]Can't open lib "
              "'No Such Driver' : file not found, SQL state message: \n01000)");
}

TEST_P(PgConnectTest, APasswordHoldingAttributesLogsInAsTheGivenUserOrNotAtAll)
{
    // Written as it stands, ";UID=sa;PWD=sa-pw" would log in as sa.
    EXPECT_EQ(ConnectAs("PostgreSQL ANSI", PgSocket(), "tester",
                        std::string("x;UID=sa;PWD=") + SaPassword, "quindle"),
              7);
    EXPECT_THAT(Status(), HasSubstr("password authentication failed for user \"tester\""));
    EXPECT_EQ(Sql(), "Driver={PostgreSQL ANSI};Server=" + PgSocket() +
                         ";Database=quindle;UID=tester;PWD=********;");

    // A password holding ";", "}", "{" and "=" reaches the server whole.
    ASSERT_EQ(ConnectAs("PostgreSQL ANSI", PgSocket(), "semi", SemiPassword, "quindle"), 0)
        << Status();
    EXPECT_EQ(CurrentUser(), "1,semi,,\n");

    // psqlodbc reads a password outside braces with "+" as a blank and "%41" as "A".
    ASSERT_EQ(ConnectAs("PostgreSQL ANSI", PgSocket(), "plus", PlusPassword, "quindle"), 0)
        << Status();
    EXPECT_EQ(CurrentUser(), "1,plus,,\n");
}

TEST_P(PgConnectTest, AUserOrDatabaseNameReachesTheServerAsItIsOrIsRefused)
{
    // psqlodbc takes the braces of a braced user, database or server as part of the name, so
    // these go as they stand: "=", "{" and "}" inside a name are the name's own.
    ASSERT_EQ(ConnectAs("PostgreSQL ANSI", PgSocket(), OddUser, OddPassword, "quindle"), 0)
        << Status();
    EXPECT_EQ(Sql(), "Driver={PostgreSQL ANSI};Server=" + PgSocket() +
                         ";Database=quindle;UID=" + OddUser + ";PWD=********;");
    EXPECT_EQ(CurrentUser(), std::string("1,") + OddUser + ",,\n");
    EXPECT_EQ(ConnectAs("PostgreSQL ANSI", PgSocket(), "tester", TesterPassword, "no=such}db{"), 7);
    EXPECT_THAT(Status(), HasSubstr("database \"no=such}db{\" does not exist"));

    // A name holding ";" or opening with "{" can only be sent braced, and would reach the
    // server with its braces ("{tester;UID=sa}"): refused, and nothing is sent.
    struct Case {
        std::string server, user, database, field;
    };
    const Case cases[] = {
        {PgSocket(), "tester;UID=sa", "quindle", "user"},
        {PgSocket(), "{tester}", "quindle", "user"},
        {PgSocket(), "tester", "quindle;UID=sa", "database"},
        {PgSocket(), "tester", "{quindle}", "database"},
        {PgSocket() + ";Port=1", "tester", "quindle", "server"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        EXPECT_EQ(ConnectAs("PostgreSQL ANSI", c.server, c.user, TesterPassword, c.database), 7);
        EXPECT_EQ(Status(), "The " + c.field +
                                " holds characters that this driver cannot read whole from a "
                                "connection text; nothing was sent.");
        EXPECT_EQ(Sql(), "");
    }
}

TEST_P(PgConnectTest, AValueWithAControlCharacterIsRefusedNamingTheFieldNotTheValue)
{
    EXPECT_EQ(ConnectAs("PostgreSQL ANSI", PgSocket(), "tester", "pw\nUID=sa", "quindle"), 7);
    EXPECT_EQ(Status(),
              "The password holds a control character, which a connection text cannot "
              "carry; nothing was sent.");
    EXPECT_EQ(Sql(), "");
    EXPECT_EQ(ConnectAs("PostgreSQL ANSI", PgSocket() + "\r", "tester", "pw", "quindle"), 7);
    EXPECT_EQ(Status(),
              "The server holds a control character, which a connection text cannot "
              "carry; nothing was sent.");
}

TEST_P(PgConnectTest, ASecondConnectClosesTheFirstConnection)
{
    // A closed session's server process ends a moment after the client has gone: the count is
    // read until it is the expected one, for at most 10 s.
    const auto sessions = [this](const std::string& expected) {
        std::string count;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        do {
            const Rows rows = Select(
                "SELECT count(*) FROM pg_stat_activity WHERE usename = "
                "'semi' AND datname = 'quindle'");
            count = rows.empty() ? std::string("?") : rows[0][0].value_or("NULL");
        } while (count != expected && std::chrono::steady_clock::now() < deadline);
        return count;
    };
    ASSERT_EQ(ConnectAs("PostgreSQL ANSI", PgSocket(), "semi", SemiPassword, "quindle"), 0);
    EXPECT_EQ(sessions("1"), "1");
    ASSERT_EQ(ConnectAs("PostgreSQL ANSI", PgSocket(), "semi", SemiPassword, "quindle"), 0);
    EXPECT_EQ(sessions("1"), "1");
    EXPECT_EQ(CurrentUser(), "1,semi,,\n");
    Disconnect();
    EXPECT_EQ(sessions("0"), "0");
}

INSTANTIATE_TEST_SUITE_P(Servers, PgConnectTest, ::testing::Values(Server::PostgreSQL), ServerName);

}  // namespace
}  // namespace kvtest
