#pragma once
#include "platform/db/DbTypes.h"

#include <memory>
#include <vector>

namespace db {

namespace detail {
class Store;
}
class TDBDataSet;
class TSession;

// A named connection to an alias. Datasets whose DatabaseName is this object's DatabaseName
// open through it; disconnecting closes them.
class TDatabase {
public:
    TDatabase();
    ~TDatabase();
    TDatabase(const TDatabase&) = delete;
    TDatabase& operator=(const TDatabase&) = delete;

    const AnsiString& DatabaseName() const { return databaseName_; }
    void setDatabaseName(const AnsiString& name);  // while disconnected
    const AnsiString& AliasName() const { return aliasName_; }
    void setAliasName(const AnsiString& alias);  // while disconnected
    std::string Directory() const;

    bool Connected() const { return store_ != nullptr; }
    void setConnected(bool connected);
    void Open();
    void Close();

    bool LoginPrompt() const { return loginPrompt_; }
    void setLoginPrompt(bool v) { loginPrompt_ = v; }
    bool KeepConnection() const { return keepConnection_; }
    void setKeepConnection(bool v) { keepConnection_ = v; }
    // Kept for the callers; the storage engine always reads committed data.
    TTransIsolation TransIsolation() const { return isolation_; }
    void setTransIsolation(TTransIsolation v) { isolation_ = v; }

    void StartTransaction();
    void Commit();
    void Rollback();
    bool InTransaction() const;
    // A stamp of what `table` holds: it moves with every row written to the table (through
    // any database object of this program), with any commit of another connection to the same
    // file, and with any change of the tables' layout. Two equal stamps taken apart mean the
    // table was not written in between, so what was worked out from its rows still holds. It
    // may move without a change (a write rolled back), never the other way.
    TTableStamp TableStamp(const AnsiString& table);

    // Writes the cached updates of all the tables in one transaction; on failure none is
    // written and every table keeps its cached changes.
    void ApplyUpdates(const std::vector<TDBDataSet*>& dataSets);

    int DataSetCount() const { return int(dataSets_.size()); }
    TDBDataSet* DataSets(int index) const { return dataSets_.at(size_t(index)); }

    detail::Store& store();

private:
    friend class TDBDataSet;
    void Attach(TDBDataSet* ds);
    void Detach(TDBDataSet* ds);

    TSession* session_;
    AnsiString databaseName_;
    AnsiString aliasName_;
    bool loginPrompt_ = true;
    bool keepConnection_ = true;
    TTransIsolation isolation_ = tiReadCommitted;
    std::shared_ptr<detail::Store> store_;
    std::vector<TDBDataSet*> dataSets_;
};

}  // namespace db
