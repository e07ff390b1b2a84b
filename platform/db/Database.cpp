#include "platform/db/Database.h"

#include "platform/db/DBDataSet.h"
#include "platform/db/Session.h"
#include "platform/db/Store.h"
#include "platform/db/Table.h"

#include "platform/rtl/Strings.h"

#include <algorithm>
#include <map>

namespace db {

using namespace detail;

TDatabase::TDatabase() : session_(&Session()) { session_->Register(this); }

TDatabase::~TDatabase()
{
    Close();
    for (TDBDataSet* ds : std::vector<TDBDataSet*>(dataSets_)) ds->database_ = nullptr;
    session_->Unregister(this);
}

void TDatabase::setDatabaseName(const AnsiString& name)
{
    if (Connected()) throw EDatabaseError("Cannot change the name of a connected database");
    databaseName_ = name;
}

void TDatabase::setAliasName(const AnsiString& alias)
{
    if (Connected()) throw EDatabaseError("Cannot change the alias of a connected database");
    aliasName_ = alias;
}

std::string TDatabase::Directory() const
{
    return store_ ? store_->Folder()
                  : session_->AliasFolder(aliasName_.empty() ? databaseName_ : aliasName_);
}

void TDatabase::setConnected(bool connected)
{
    if (connected) {
        Open();
    } else {
        Close();
    }
}

void TDatabase::Open()
{
    if (Connected()) return;
    if (databaseName_.empty()) throw EDatabaseError("Database name missing");
    for (TDatabase* other : session_->databases_) {
        if (other != this && other->Connected() &&
            AnsiSameText(other->databaseName_, databaseName_)) {
            throw EDatabaseError("Duplicate database name '" + databaseName_ + "'");
        }
    }
    store_ = Store::Open(session_->AliasFolder(aliasName_.empty() ? databaseName_ : aliasName_));
}

void TDatabase::Close()
{
    if (!Connected()) return;
    for (TDBDataSet* ds : std::vector<TDBDataSet*>(dataSets_)) ds->DatabaseClosing();
    for (TDBDataSet* ds : std::vector<TDBDataSet*>(dataSets_)) ds->database_ = nullptr;
    dataSets_.clear();
    if (store_->InTransaction()) {
        try {
            store_->RollbackWork();
        } catch (const EDatabaseError&) {
            // The connection goes either way; an open transaction dies with it.
        }
    }
    store_.reset();
}

Store& TDatabase::store()
{
    if (!store_) Open();
    return *store_;
}

void TDatabase::StartTransaction() { store().Begin(); }

void TDatabase::Commit() { store().CommitWork(); }

void TDatabase::Rollback() { store().RollbackWork(); }

bool TDatabase::InTransaction() const { return store_ && store_->InTransaction(); }

TTableStamp TDatabase::TableStamp(const AnsiString& table) { return store().Stamp(table); }

void TDatabase::ApplyUpdates(const std::vector<TDBDataSet*>& dataSets)
{
    std::vector<TTable*> tables;
    for (TDBDataSet* ds : dataSets) {
        auto* t = dynamic_cast<TTable*>(ds);
        if (!t || t->Database() != this) {
            throw EDatabaseError("ApplyUpdates takes tables of this database only");
        }
        t->CheckBrowseMode();
        tables.push_back(t);
    }
    std::vector<std::map<int64_t, int64_t>> ids(tables.size());
    {
        Store::Transaction tx(store());
        for (size_t i = 0; i < tables.size(); ++i) tables[i]->WritePendingUpdates(ids[i]);
        tx.Commit();
    }
    for (size_t i = 0; i < tables.size(); ++i) tables[i]->FinishAppliedUpdates(ids[i]);
}

void TDatabase::Attach(TDBDataSet* ds)
{
    if (std::find(dataSets_.begin(), dataSets_.end(), ds) == dataSets_.end())
        dataSets_.push_back(ds);
}

void TDatabase::Detach(TDBDataSet* ds)
{
    dataSets_.erase(std::remove(dataSets_.begin(), dataSets_.end(), ds), dataSets_.end());
}

}  // namespace db
