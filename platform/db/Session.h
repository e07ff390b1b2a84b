#pragma once
#include "platform/db/DbTypes.h"

#include <memory>
#include <vector>

namespace db {

class TDatabase;

// The process's aliases and database objects. An alias names a folder (the system's path
// form, relative to the working directory); every table of an alias lives in one storage file
// in that folder. "Orvo" is the folder "DB\" of the home. Alias and database names match
// without case.
//
// Sessions, databases and datasets belong to the thread that uses them (the GUI thread, as
// every user of the tables runs there); the storage file itself is opened serialized.
class TSession {
public:
    TSession();
    ~TSession();
    TSession(const TSession&) = delete;
    TSession& operator=(const TSession&) = delete;

    void AddAlias(const AnsiString& name, const AnsiString& folder);  // replaces one of that name
    void DeleteAlias(const AnsiString& name);
    bool IsAlias(const AnsiString& name) const;
    std::vector<AnsiString> GetAliasNames() const;
    // The folder of an alias as a native path; raises for an unknown alias.
    std::string AliasFolder(const AnsiString& name) const;

    // A database object by its DatabaseName, or nullptr.
    TDatabase* FindDatabase(const AnsiString& name) const;
    // The connected database behind a dataset's DatabaseName: a database object of that name,
    // else the alias's own default database. Raises when neither exists.
    TDatabase* OpenDatabase(const AnsiString& name);
    // The tables of a database or alias, without extension, in name order.
    std::vector<AnsiString> GetTableNames(const AnsiString& databaseName);
    // Disconnects and drops the aliases' default databases (their datasets close).
    void CloseDefaultDatabases();

    // Test hook: back to what a new process has, the alias "Orvo" alone and no default database
    // open, so the next test's relative alias folders resolve in its own working directory.
    void ResetForTests();

private:
    friend class TDatabase;
    friend TSession& Session();
    void Register(TDatabase* db);
    void Unregister(TDatabase* db);

    std::vector<std::pair<AnsiString, AnsiString>> aliases_;
    std::vector<TDatabase*> databases_;
    std::vector<std::unique_ptr<TDatabase>> defaults_;
};

TSession& Session();

}  // namespace db
