#pragma once
// A third party holding a settings file's write lock (an exclusive transaction) until released:
// the store's flushes fail meanwhile, as on a disk that takes nothing.
#include "platform/registry/Store.h"

#include <sqlite3.h>

#include <string>

namespace kvtest {

class WriteLockHolder {
public:
    // Writers: a write-ahead log's exclusive transaction, which still lets readers through (a
    // program's start reads its settings beside it). Everyone: the file's own lock taken
    // exclusively (SQLite's exclusive locking mode), as a process that copies or imports the
    // file may hold it, so that not even a read gets through.
    enum class Blocks { Writers, Everyone };
    explicit WriteLockHolder(const std::string& file, Blocks blocks = Blocks::Writers)
    {
        // A program's own flush under way is waited for, as another process would wait.
        holding_ =
            sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
            sqlite3_busy_timeout(db_, 20000) == SQLITE_OK &&
            (blocks == Blocks::Writers || sqlite3_exec(db_, "PRAGMA locking_mode=EXCLUSIVE",
                                                       nullptr, nullptr, nullptr) == SQLITE_OK) &&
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

// This process's settings store with every change so far on disk, then its file held by a third
// party: what the program stores from now on cannot be made durable until Release.
class HeldSettingsStore {
public:
    HeldSettingsStore() : flushed_(registry::Store::Flush()), lock_(registry::Store::FileName()) {}
    bool Holding() const { return flushed_ && lock_.Holding(); }
    void Release() { lock_.Release(); }

private:
    bool flushed_;
    WriteLockHolder lock_;
};

// What a setup says of values the held file did not take, in both programs.
inline constexpr const char* kValuesNotStoredText =
    "The values could not be stored in the settings file, so a restart would bring back the "
    "values before them.\r\nPlease check the settings file's disk, then save them again.";

}  // namespace kvtest
