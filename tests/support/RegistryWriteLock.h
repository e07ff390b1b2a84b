#pragma once
// A third party holding a settings file's write lock (an exclusive transaction) until released:
// the store's flushes fail meanwhile, as on a disk that takes nothing.
#include <sqlite3.h>

#include <string>

namespace kvtest {

class WriteLockHolder {
public:
    explicit WriteLockHolder(const std::string& file)
    {
        holding_ =
            sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
            sqlite3_exec(db_, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~WriteLockHolder() { Release(); }
    WriteLockHolder(const WriteLockHolder&) = delete;
    WriteLockHolder& operator=(const WriteLockHolder&) = delete;
    bool Holding() const { return holding_; }
    void Release()
    {
        if (holding_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        holding_ = false;
        sqlite3_close(db_);
        db_ = nullptr;
    }

private:
    sqlite3* db_ = nullptr;
    bool holding_ = false;
};

// What a setup says of values the held file did not take, in both programs.
inline constexpr const char* kValuesNotStoredText =
    "The values could not be stored in the settings file, so a restart would bring back the "
    "values before them.\r\nPlease check the settings file's disk, then save them again.";

}  // namespace kvtest
