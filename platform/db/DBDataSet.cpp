#include "platform/db/DBDataSet.h"

#include "platform/db/Database.h"
#include "platform/db/Session.h"
#include "platform/db/Store.h"

namespace db {

using namespace detail;

TDBDataSet::~TDBDataSet()
{
    if (database_) database_->Detach(this);
}

void TDBDataSet::setDatabaseName(const AnsiString& name)
{
    CheckInactive("change the database of");
    databaseName_ = name;
}

void TDBDataSet::CheckInactive(const char* what) const
{
    if (Active()) throw EDatabaseError(std::string("Cannot ") + what + " an open dataset");
}

Store& TDBDataSet::AcquireStore()
{
    if (databaseName_.empty()) throw EDatabaseError("Database name missing");
    TDatabase* db = Session().OpenDatabase(databaseName_);
    if (database_ && database_ != db) database_->Detach(this);
    database_ = db;
    database_->Attach(this);
    return database_->store();
}

void TDBDataSet::ReleaseStore()
{
    if (database_) database_->Detach(this);
    database_ = nullptr;
}

Store& TDBDataSet::store() const
{
    if (!database_) throw EDatabaseError("Dataset is not connected to a database");
    return database_->store();
}

}  // namespace db
