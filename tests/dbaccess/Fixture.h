#pragma once
// The servers the database-access tests run against: a real PostgreSQL cluster (one per test
// process, started at the first test that needs it) and SQLite's ODBC driver (a database file in
// the test's home). Each test gets fresh tables of the factory database's shape.
#include "dbaccess/Quindle.h"
#include "tests/dbaccess/Admin.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace kvtest {

enum class Server { PostgreSQL, SQLite };

struct Login {
    std::string driver, server, user, password, database;
};

// The library's login to the PostgreSQL test database as the tables' owner.
Login PgLogin();
// A connection of the tests' own to a server whose factory tables were just made afresh (empty);
// null when the server could not be reached (the test has failed then, or the PostgreSQL server
// did not start).
std::unique_ptr<Admin> FreshFactoryTables(Server server);

// The PostgreSQL cluster's socket folder (the server text of a connection), started on first use.
const std::string& PgSocket();
// Its roles: "tester" owns the database "quindle"; "sa", "semi", "plus" and OddUser exist to
// test logins.
inline constexpr const char* TesterPassword = "tester-pw";
inline constexpr const char* SaPassword = "sa-pw";
inline constexpr const char* SemiPassword = "p;UID=sa}{=x";
inline constexpr const char* PlusPassword = "p+q%41";
inline constexpr const char* OddUser = "odd=na}m{e";
inline constexpr const char* OddPassword = "odd-pw";

class DbTest : public ::testing::TestWithParam<Server> {
protected:
    void SetUp() override;
    void TearDown() override;

    Server server() const { return GetParam(); }
    bool pg() const { return GetParam() == Server::PostgreSQL; }
    // The library's login as the tables' owner.
    Login login() const;
    // ConnectToDatabase with login(); the test fails when it does not return 0.
    void Connect();
    Admin& admin() { return *admin_; }
    // A query's rows through the tests' own connection.
    Rows Select(const std::string& sql) { return admin_->Query(sql); }

private:
    std::unique_ptr<Admin> admin_;
};

std::string ServerName(const ::testing::TestParamInfo<Server>& info);

// The command's standard output followed by "exit <code>" and a line feed.
std::string Shell(const std::string& command);

inline std::string Status() { return GetStatusMessage(); }
inline std::string Sql() { return GetSQLString(); }
inline std::string Output() { return GetOutputString(); }

}  // namespace kvtest

#define KV_DB_SERVERS(suite)                                                                       \
    INSTANTIATE_TEST_SUITE_P(                                                                      \
        Servers, suite, ::testing::Values(::kvtest::Server::PostgreSQL, ::kvtest::Server::SQLite), \
        ::kvtest::ServerName)
