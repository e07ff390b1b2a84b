// A table's stamp: what was worked out from its rows holds while the stamp stands still.
#include "tests/platform/db/DbFixture.h"

#include "platform/db/Database.h"
#include "platform/db/Session.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <string>
#include <vector>

using namespace db;
using namespace dbtest;

namespace {

void OtherConnection(const std::string& sql)
{
    const std::string file = Session().AliasFolder("ORVO") + "/tables.sqlite";
    sqlite3* conn = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &conn), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(conn, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(conn);
    sqlite3_close(conn);
}

}  // namespace

TEST(TableStamp, MovesWithEveryWriteToTheTableAndNoOtherTablesWrites)
{
    CreateErrorLog();
    CreateError();
    Exec("INSERT INTO ErrorLog (ErrorNo) VALUES (1)");
    TDatabase database;
    database.setDatabaseName("StampTest");
    database.setAliasName("ORVO");
    database.setLoginPrompt(false);
    database.Open();

    struct Case {
        const char* write;
        std::function<void()> run;
        bool moves;
    };
    const std::vector<Case> cases = {
        {"insert", [] { Exec("INSERT INTO ErrorLog (ErrorNo) VALUES (2)"); }, true},
        {"update", [] { Exec("UPDATE ErrorLog SET ErrorNo = 3 WHERE ErrorNo = 2"); }, true},
        {"delete", [] { Exec("DELETE FROM ErrorLog WHERE ErrorNo = 3"); }, true},
        {"update of no row", [] { Exec("UPDATE ErrorLog SET ErrorNo = 4 WHERE ErrorNo = 99"); },
         false},
        {"another table", [] { Exec("INSERT INTO Error (ErrorNo) VALUES (5)"); }, false},
        {"a read", [] { Scalar("SELECT COUNT(*) FROM ErrorLog"); }, false},
        {"rolled back",
         [&] {
             database.StartTransaction();
             Exec("INSERT INTO ErrorLog (ErrorNo) VALUES (6)");
             database.Rollback();
         },
         true},
        {"another connection", [] { OtherConnection("INSERT INTO Error (ErrorNo) VALUES (7)"); },
         true},
        {"a new index", [] { Exec("CREATE INDEX ErrorNoIndex ON Error (ErrorNo)"); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.write);
        const TTableStamp before = database.TableStamp("ErrorLog.DB");
        EXPECT_EQ(database.TableStamp("errorlog"), before);  // any spelling of its name
        c.run();
        EXPECT_EQ(database.TableStamp("ErrorLog") != before, c.moves);
    }
}
