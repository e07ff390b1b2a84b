#pragma once
// A database link logged in to the test PostgreSQL server's factory database.
#include "dblink/SqlServerManager.h"
#include "tests/dbaccess/Fixture.h"
#include "tests/support/TestHome.h"

#include <string>
#include <vector>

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

// The link's server out of reach (a socket folder where no server listens), and back.
inline void ServerGone(CSqlServerManager& link) { link.SetServerName(Home() + "/nowhere"); }
inline void ServerBack(CSqlServerManager& link) { link.SetServerName(PgLogin().server); }

// The rows of a query, each as its cells joined by ";" ("NULL" for a null).
inline std::vector<std::string> JoinedRows(Admin& admin, const std::string& sql)
{
    std::vector<std::string> out;
    for (const Rows::value_type& row : admin.Query(sql)) {
        std::string line;
        for (const Cell& c : row) line += (c ? *c : std::string("NULL")) + ";";
        out.push_back(line);
    }
    return out;
}

}  // namespace kvtest
