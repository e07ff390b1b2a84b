#pragma once
#include "platform/db/DBDataSet.h"
#include "platform/db/FieldDefs.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace db {

class TDataSource;

namespace detail {
class Statement;
class Store;
struct TableSchema;
}  // namespace detail

// A table of an alias, named as its file ("Chip_Type.DB", "lotinfo.DB", "BinDef.db") and
// matched without case and extension. Rows show in the order of the chosen index (IndexName,
// IndexFieldNames), else of the primary key, else as stored.
//
// Posting writes the row at once in its own transaction; with CachedUpdates on, inserts,
// edits and deletions collect in memory until ApplyUpdates writes them all in one transaction
// (CancelUpdates drops them; deleted rows come back). A post or apply that breaks a key or
// leaves a required field blank raises and keeps the pending changes.
//
// Opening a table first imports its Paradox file when one newer than the last import lies in
// the alias folder (see ParadoxImport.h).
class TTable : public TDBDataSet {
public:
    TTable();
    ~TTable() override;

    const AnsiString& TableName() const { return tableName_; }
    void setTableName(const AnsiString& name);  // while closed
    const AnsiString& IndexName() const { return indexName_; }
    void setIndexName(const AnsiString& name);
    const AnsiString& IndexFieldNames() const { return indexFieldNames_; }
    void setIndexFieldNames(const AnsiString& names);
    bool ReadOnly() const { return readOnly_; }
    void setReadOnly(bool v);
    bool Exclusive() const { return exclusive_; }
    void setExclusive(bool v) { exclusive_ = v; }

    // Definitions for CreateTable; an open table shows its own here.
    TFieldDefs* FieldDefs() { return &fieldDefs_; }
    TIndexDefs* IndexDefs() { return &indexDefs_; }
    bool Exists();
    // Creates the table from FieldDefs and IndexDefs; raises when it exists already.
    void CreateTable();
    void DeleteTable();
    void EmptyTable();

    // The first row whose index fields hold the values (compared as the index compares).
    bool FindKey(const std::vector<Variant>& keyValues);
    // Shows only the rows whose index fields lie between the two keys (both included); a key
    // shorter than the index limits only its first fields.
    void SetRange(const std::vector<Variant>& startValues, const std::vector<Variant>& endValues);
    void CancelRange();

    // Master-detail: with a master source, only the rows whose link fields (this table's index
    // fields, else the fields of the same names) equal the master's current MasterFields show,
    // and a new row takes the master's values.
    TDataSource* MasterSource() const;
    void setMasterSource(TDataSource* source);
    const AnsiString& MasterFields() const { return masterFields_; }
    void setMasterFields(const AnsiString& fields);

    bool CachedUpdates() const { return cached_; }
    // Switching cached updates off drops changes not yet applied.
    void setCachedUpdates(bool on);
    bool UpdatesPending() const { return !changes_.empty() || !inserted_.empty(); }
    void ApplyUpdates();
    void CommitUpdates();
    void CancelUpdates();

protected:
    void DoOpen() override;
    void DoClose() override;
    void DoRefresh() override;
    bool DoCanModify() const override { return !readOnly_; }
    void DoInitRecord(std::vector<Variant>& values) override;
    int64_t DoPost(const std::vector<Variant>& values, bool inserting, int64_t id,
                   size_t recordIndex) override;
    void DoDelete(int64_t id, size_t recordIndex) override;

private:
    friend class TDatabase;
    class MasterLink;
    struct Pending {
        bool deleted = false;
        std::vector<Variant> values;
        uint64_t seq = 0;
    };
    struct Order {
        std::vector<int> fields;
        bool caseInsensitive = false;
        bool descending = false;
    };
    // The master's current link values; nullopt while the master is inactive (all rows show).
    struct MasterKey {
        bool hasRow = false;
        std::vector<Variant> values;
        bool operator==(const MasterKey&) const = default;
    };

    void LoadSchema();
    Order CurrentOrder() const;
    std::vector<int> LinkFields() const;
    std::optional<MasterKey> CurrentMasterKey() const;
    void Reload();
    // The row a statement of "SELECT rowid, <every column>" stands on.
    void ReadStored(const detail::Statement& st, std::vector<Variant>& stored, Record& row) const;
    bool MatchesLimits(const std::vector<Variant>& values) const;
    void MasterChanged();
    void Reorder();
    void WritePendingUpdates(std::map<int64_t, int64_t>& newIds);
    void FinishAppliedUpdates(const std::map<int64_t, int64_t>& newIds);
    void WriteRow(const std::vector<Variant>& values, bool inserting, int64_t id, int64_t* newId);
    void DeleteRow(int64_t id);
    // The stored row `id` as a reload reads it; false when it is gone.
    bool ReadRow(int64_t id, Record& row);
    // Moves the posted row `id` (at records index `recordIndex`, or new) to its place in the
    // current order without reading the other rows; false when that place cannot be decided
    // in memory and the rows must be read again.
    bool PlacePostedRow(int64_t id, size_t recordIndex, bool inserting);
    bool RowBefore(const Record& a, const Record& b, const Order& order) const;
    detail::Statement& Cached(std::unique_ptr<detail::Statement>& slot, const AnsiString& sql);
    void DropCache();
    void DropStatements();
    // Runs `work` on the storage, reaching it for the moment when the table is closed.
    void WithStore(const std::function<void(detail::Store&)>& work);

    AnsiString tableName_;
    AnsiString indexName_;
    AnsiString indexFieldNames_;
    bool readOnly_ = false;
    bool exclusive_ = false;
    TFieldDefs fieldDefs_;
    TIndexDefs indexDefs_;
    std::unique_ptr<detail::TableSchema> schema_;
    // Statements of the open table, prepared once: a post costs the storage engine's work only.
    std::unique_ptr<detail::Statement> insertSt_, updateSt_, deleteSt_, selectSt_;

    bool rangeSet_ = false;
    std::vector<Variant> rangeStart_, rangeEnd_;

    AnsiString masterFields_;
    std::unique_ptr<MasterLink> masterLink_;
    std::optional<MasterKey> appliedMasterKey_;

    bool cached_ = false;
    std::map<int64_t, Pending> changes_;  // stored rows edited or deleted in the cache
    std::vector<Record> inserted_;        // new rows in the cache, negative ids
    int64_t nextNewId_ = -1;
    uint64_t seq_ = 0;
};

}  // namespace db
