#pragma once
// A database link logged in to the test PostgreSQL server's factory database.
#include "dblink/SqlServerManager.h"
#include "tests/dbaccess/Fixture.h"

namespace kvtest {

inline void UseTestServer(CSqlServerManager& link)
{
    const Login l = PgLogin();
    link.SetOdbcDriver(l.driver);
    link.SetServerName(l.server);
    link.SetUserName(l.user);
    link.SetPassword(l.password);
    link.SetDatabaseName(l.database);
}

}  // namespace kvtest
