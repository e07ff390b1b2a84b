#pragma once
// The machine statistics' lot table as a test reads it from outside the program: the rows that
// name a lot, so a test can tell a lot recorded once from one recorded twice after a kill.
#include <sqlite3.h>

#include <filesystem>
#include <string>

namespace kvtest {

// The rows of table StatsReport in the tables file `file` whose LotNo is `lot`; -1 when the
// table cannot be read.
inline long StatsRows(const std::filesystem::path& file, const std::string& lot)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.string().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return -1;
    }
    long rows = -1;
    sqlite3_stmt* q = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM StatsReport WHERE LotNo = ?", -1, &q,
                           nullptr) == SQLITE_OK &&
        sqlite3_bind_text(q, 1, lot.c_str(), -1, SQLITE_TRANSIENT) == SQLITE_OK &&
        sqlite3_step(q) == SQLITE_ROW)
        rows = sqlite3_column_int(q, 0);
    sqlite3_finalize(q);
    sqlite3_close(db);
    return rows;
}

}  // namespace kvtest
