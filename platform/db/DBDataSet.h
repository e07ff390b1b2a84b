#pragma once
#include "platform/db/DataSet.h"

namespace db {

class TDatabase;
namespace detail {
class Store;
}

// A dataset on a database or alias named by DatabaseName.
class TDBDataSet : public TDataSet {
public:
    ~TDBDataSet() override;

    const AnsiString& DatabaseName() const { return databaseName_; }
    void setDatabaseName(const AnsiString& name);  // while closed
    TDatabase* Database() const { return database_; }

protected:
    TDBDataSet() = default;
    // The database is disconnecting: close, and let go of everything tied to its connection.
    virtual void DatabaseClosing() { Close(); }
    // The storage of DatabaseName; the dataset counts as opened through its database until
    // ReleaseStore.
    detail::Store& AcquireStore();
    void ReleaseStore();
    detail::Store& store() const;
    void CheckInactive(const char* what) const;

private:
    friend class TDatabase;
    AnsiString databaseName_;
    TDatabase* database_ = nullptr;
};

}  // namespace db
