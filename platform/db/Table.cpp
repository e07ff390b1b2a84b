#include "platform/db/Table.h"

#include "platform/db/Collation.h"
#include "platform/db/DataSource.h"
#include "platform/db/FieldValue.h"
#include "platform/db/ParadoxImport.h"
#include "platform/db/Store.h"

#include "platform/rtl/Encoding.h"
#include "platform/rtl/Strings.h"

#include <sqlite3.h>

#include <algorithm>

namespace db {

using namespace detail;

namespace {

std::vector<AnsiString> SplitNames(const AnsiString& names)
{
    std::vector<AnsiString> out;
    size_t start = 0;
    while (start <= names.size()) {
        size_t end = names.find(';', start);
        if (end == AnsiString::npos) end = names.size();
        AnsiString one = names.substr(start, end - start);
        size_t b = one.find_first_not_of(' ');
        if (b != AnsiString::npos) out.push_back(one.substr(b, one.find_last_not_of(' ') - b + 1));
        start = end + 1;
    }
    return out;
}

// Order of two held values as the storage engine sorts them: blank first, numbers before
// texts, texts by the code points of their stored UTF-8 (or the case-insensitive indexes'
// collation), so a row placed in memory lands where a reload's ORDER BY would put it.
int CompareHeld(const Variant& a, const Variant& b, bool caseInsensitive)
{
    using K = Variant::Kind;
    auto rank = [](const Variant& v) { return v.IsNull() ? 0 : v.kind() == K::Text ? 2 : 1; };
    int ra = rank(a), rb = rank(b);
    if (ra != rb) return ra < rb ? -1 : 1;
    if (ra == 0) return 0;
    if (ra == 2) {
        std::string x = rtl::Cp1252ToUtf8(a.AsText()), y = rtl::Cp1252ToUtf8(b.AsText());
        int c = caseInsensitive ? CompareUtf8NoCase(x, y) : x.compare(y);
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    double x = ValueAsFloat(ftFloat, a), y = ValueAsFloat(ftFloat, b);
    return x < y ? -1 : x > y ? 1 : 0;
}

// Resets a cached statement however its use ends, so it holds no read lock and no bindings.
struct ResetAfterUse {
    Statement& st;
    ~ResetAfterUse() { st.Reset(); }
};

}  // namespace

class TTable::MasterLink : public TDataLink {
public:
    explicit MasterLink(TTable& table) : table_(table) {}

protected:
    void ActiveChanged() override { table_.MasterChanged(); }
    void DataSetChanged() override { table_.MasterChanged(); }
    void DataSetScrolled(int) override { table_.MasterChanged(); }
    void RecordChanged(TField*) override { table_.MasterChanged(); }

private:
    TTable& table_;
};

TTable::TTable() : masterLink_(std::make_unique<MasterLink>(*this)) {}

TTable::~TTable()
{
    Close();
    masterLink_.reset();
}

void TTable::setTableName(const AnsiString& name)
{
    CheckInactive("change the table name of");
    tableName_ = name;
}

void TTable::setReadOnly(bool v)
{
    CheckInactive("change the read-only setting of");
    readOnly_ = v;
}

void TTable::setIndexName(const AnsiString& name)
{
    indexName_ = name;
    indexFieldNames_.clear();
    Reorder();
}

void TTable::setIndexFieldNames(const AnsiString& names)
{
    indexFieldNames_ = names;
    indexName_.clear();
    Reorder();
}

void TTable::Reorder()
{
    if (!Active()) return;
    CheckBrowseMode();
    const Record* r = CurrentRecord();
    int64_t keep = r ? r->id : 0;
    Reload();
    Resync(keep, CurrentViewIndex());
}

// --- schema ------------------------------------------------------------------------------

void TTable::LoadSchema()
{
    auto schema = store().FindTable(tableName_);
    if (!schema) throw EDatabaseError("Table '" + tableName_ + "' does not exist");
    DropStatements();
    schema_ = std::make_unique<TableSchema>(std::move(*schema));

    fieldDefs_.Clear();
    std::vector<FieldSpec> specs;
    for (const ColumnDef& c : schema_->columns) {
        fieldDefs_.Add(c.name, c.type, c.size, c.required);
        specs.push_back({c.name, c.type, c.size, c.required});
    }
    indexDefs_.Clear();
    auto join = [](const std::vector<AnsiString>& f) {
        AnsiString s;
        for (const auto& n : f) s += (s.empty() ? "" : ";") + n;
        return s;
    };
    if (!schema_->primaryKey.empty())
        indexDefs_.Add("", join(schema_->primaryKey), {ixPrimary, ixUnique});
    for (const IndexInfo& ix : schema_->indexes) {
        TIndexOptions o;
        if (ix.unique) o << ixUnique;
        if (ix.caseInsensitive) o << ixCaseInsensitive;
        if (ix.descending) o << ixDescending;
        indexDefs_.Add(ix.name, join(ix.fields), o);
    }
    SetFieldSpecs(specs);
}

TTable::Order TTable::CurrentOrder() const
{
    Order o;
    auto resolve = [&](const std::vector<AnsiString>& names) {
        std::vector<int> idx;
        for (const auto& n : names) {
            int i = schema_->ColumnIndex(n);
            if (i < 0) throw EDatabaseError("Field '" + n + "' not found");
            idx.push_back(i);
        }
        return idx;
    };
    if (!indexName_.empty()) {
        const IndexInfo* ix = schema_->FindIndex(indexName_);
        if (ix) {
            o.fields = resolve(ix->fields);
            o.caseInsensitive = ix->caseInsensitive;
            o.descending = ix->descending;
        } else if (AnsiSameText(indexName_, "PRIMARY")) {
            o.fields = resolve(schema_->primaryKey);
        } else {
            throw EDatabaseError("Index '" + indexName_ + "' not found");
        }
    } else if (!indexFieldNames_.empty()) {
        o.fields = resolve(SplitNames(indexFieldNames_));
        for (const IndexInfo& ix : schema_->indexes) {
            if (resolve(ix.fields) == o.fields) {
                o.caseInsensitive = ix.caseInsensitive;
                break;
            }
        }
    } else {
        o.fields = resolve(schema_->primaryKey);
    }
    return o;
}

std::vector<int> TTable::LinkFields() const
{
    std::vector<AnsiString> master = SplitNames(masterFields_);
    Order o = CurrentOrder();
    std::vector<int> out;
    if (o.fields.size() >= master.size()) {
        out.assign(o.fields.begin(), o.fields.begin() + long(master.size()));
        return out;
    }
    for (const auto& n : master) {
        int i = schema_->ColumnIndex(n);
        if (i < 0) throw EDatabaseError("Field '" + n + "' not found");
        out.push_back(i);
    }
    return out;
}

// --- loading -----------------------------------------------------------------------------

std::optional<TTable::MasterKey> TTable::CurrentMasterKey() const
{
    TDataSource* source = masterLink_->DataSource();
    if (!source || SplitNames(masterFields_).empty()) return std::nullopt;
    TDataSet* m = source->DataSet();
    if (!m || source->State() == dsInactive) return std::nullopt;
    MasterKey key;
    if (m->IsEmpty()) return key;
    key.hasRow = true;
    for (const auto& n : SplitNames(masterFields_))
        key.values.push_back(m->FieldByName(n)->Value());
    return key;
}

void TTable::ReadStored(const Statement& st, std::vector<Variant>& stored, Record& row) const
{
    // The row's id, then its fields.
    st.ReadRow(stored);
    row.id = stored[0].AsInt();
    row.values.clear();
    row.values.reserve(schema_->columns.size());
    for (size_t c = 0; c < schema_->columns.size(); ++c) {
        row.values.push_back(std::move(stored[c + 1]));
        ShapeStored(schema_->columns[c].type, row.values.back());
    }
}

void TTable::Reload()
{
    Order order = CurrentOrder();
    auto col = [&](int i) {
        AnsiString c = QuoteIdent(schema_->columns[size_t(i)].name);
        if (order.caseInsensitive) c += std::string(" COLLATE ") + kNoCaseCollation;
        return c;
    };
    AnsiString sql = "SELECT rowid";
    for (const ColumnDef& c : schema_->columns) sql += ", " + QuoteIdent(c.name);
    sql += " FROM " + QuoteIdent(schema_->name);

    std::vector<AnsiString> where;
    std::vector<Variant> binds;
    appliedMasterKey_ = CurrentMasterKey();
    if (appliedMasterKey_) {
        if (!appliedMasterKey_->hasRow) {
            where.push_back("0");
        } else {
            std::vector<int> link = LinkFields();
            for (size_t k = 0; k < link.size(); ++k) {
                const ColumnDef& c = schema_->columns[size_t(link[k])];
                where.push_back(col(link[k]) + " = ?");
                binds.push_back(ToFieldValue(c.type, 0, appliedMasterKey_->values[k], c.name));
            }
        }
    }
    if (rangeSet_) {
        auto bound = [&](const std::vector<Variant>& key, const char* op) {
            size_t n = std::min(key.size(), order.fields.size());
            if (n == 0) return;
            AnsiString l = "(", r = "(";
            for (size_t k = 0; k < n; ++k) {
                const ColumnDef& c = schema_->columns[size_t(order.fields[k])];
                l += (k ? ", " : "") + col(order.fields[k]);
                r += k ? ", ?" : "?";
                binds.push_back(ToFieldValue(c.type, 0, key[k], c.name));
            }
            where.push_back(l + ") " + op + " " + r + ")");
        };
        bound(rangeStart_, ">=");
        bound(rangeEnd_, "<=");
    }
    for (size_t i = 0; i < where.size(); ++i) sql += (i ? " AND " : " WHERE ") + where[i];
    sql += " ORDER BY ";
    for (int f : order.fields) sql += col(f) + (order.descending ? " DESC, " : ", ");
    sql += "rowid";

    Statement st(store().Handle(), rtl::Cp1252ToUtf8(sql));
    for (size_t i = 0; i < binds.size(); ++i) st.Bind(int(i) + 1, binds[i]);
    std::vector<Record> rows;
    std::vector<Variant> stored;
    while (st.Step()) {
        Record r;
        ReadStored(st, stored, r);
        if (cached_) {
            auto p = changes_.find(r.id);
            if (p != changes_.end()) {
                if (p->second.deleted) continue;
                r.values = p->second.values;
            }
        }
        rows.push_back(std::move(r));
    }
    for (const Record& r : inserted_) {
        if (MatchesLimits(r.values)) rows.push_back(r);
    }
    Records() = std::move(rows);
}

bool TTable::MatchesLimits(const std::vector<Variant>& values) const
{
    Order order = CurrentOrder();
    if (appliedMasterKey_) {
        if (!appliedMasterKey_->hasRow) return false;
        std::vector<int> link = LinkFields();
        for (size_t k = 0; k < link.size(); ++k) {
            const ColumnDef& c = schema_->columns[size_t(link[k])];
            Variant want = ToFieldValue(c.type, 0, appliedMasterKey_->values[k], c.name);
            if (want.IsNull() ||
                CompareHeld(values[size_t(link[k])], want, order.caseInsensitive) != 0) {
                return false;
            }
        }
    }
    if (rangeSet_) {
        auto cmp = [&](const std::vector<Variant>& key) {
            size_t n = std::min(key.size(), order.fields.size());
            for (size_t k = 0; k < n; ++k) {
                const ColumnDef& c = schema_->columns[size_t(order.fields[k])];
                int r = CompareHeld(values[size_t(order.fields[k])],
                                    ToFieldValue(c.type, 0, key[k], c.name), order.caseInsensitive);
                if (r != 0) return r;
            }
            return 0;
        };
        if (cmp(rangeStart_) < 0 || cmp(rangeEnd_) > 0) return false;
    }
    return true;
}

void TTable::DoOpen()
{
    if (TableBaseName(tableName_).empty()) throw EDatabaseError("Table name missing");
    Store& s = AcquireStore();
    try {
        ImportParadoxIfNewer(s, TableBaseName(tableName_));
        LoadSchema();
        Reload();
    } catch (...) {
        DropStatements();
        schema_.reset();
        appliedMasterKey_.reset();
        ReleaseStore();
        throw;
    }
}

void TTable::DoClose()
{
    DropCache();
    DropStatements();
    schema_.reset();
    appliedMasterKey_.reset();
    ReleaseStore();
}

void TTable::DoRefresh() { Reload(); }

void TTable::DoInitRecord(std::vector<Variant>& values)
{
    auto key = CurrentMasterKey();
    if (!key || !key->hasRow) return;
    std::vector<int> link = LinkFields();
    for (size_t k = 0; k < link.size(); ++k) {
        const ColumnDef& c = schema_->columns[size_t(link[k])];
        values[size_t(link[k])] = ToFieldValue(c.type, c.size, key->values[k], c.name);
    }
}

// --- writing -----------------------------------------------------------------------------

Statement& TTable::Cached(std::unique_ptr<Statement>& slot, const AnsiString& sql)
{
    if (!slot) slot = std::make_unique<Statement>(store().Handle(), rtl::Cp1252ToUtf8(sql));
    slot->Reset();
    return *slot;
}

void TTable::WriteRow(const std::vector<Variant>& values, bool inserting, int64_t id,
                      int64_t* newId)
{
    const auto& columns = schema_->columns;
    AnsiString sql;
    if (inserting && !insertSt_) {
        AnsiString names, marks;
        for (size_t c = 0; c < columns.size(); ++c) {
            names += (c ? ", " : "") + QuoteIdent(columns[c].name);
            marks += c ? ", ?" : "?";
        }
        sql =
            "INSERT INTO " + QuoteIdent(schema_->name) + " (" + names + ") VALUES (" + marks + ")";
    } else if (!inserting && !updateSt_) {
        sql = "UPDATE " + QuoteIdent(schema_->name) + " SET ";
        for (size_t c = 0; c < columns.size(); ++c) {
            sql += (c ? ", " : "") + QuoteIdent(columns[c].name) + " = ?";
        }
        sql += " WHERE rowid = ?";
    }
    Statement& st = Cached(inserting ? insertSt_ : updateSt_, sql);
    ResetAfterUse reset{st};
    for (size_t c = 0; c < values.size(); ++c) st.Bind(int(c) + 1, values[c]);
    if (!inserting) st.Bind(int(values.size()) + 1, Variant(static_cast<long long>(id)));
    st.Step();
    if (inserting) {
        if (newId) *newId = sqlite3_last_insert_rowid(store().Handle());
    } else if (sqlite3_changes(store().Handle()) == 0) {
        throw EDatabaseError("Record not found: another user deleted it");
    }
}

void TTable::DeleteRow(int64_t id)
{
    Statement& st =
        Cached(deleteSt_, "DELETE FROM " + QuoteIdent(schema_->name) + " WHERE rowid = ?");
    ResetAfterUse reset{st};
    st.Bind(1, Variant(static_cast<long long>(id)));
    st.Step();
}

bool TTable::ReadRow(int64_t id, Record& row)
{
    AnsiString sql;
    if (!selectSt_) {
        sql = "SELECT rowid";
        for (const ColumnDef& c : schema_->columns) sql += ", " + QuoteIdent(c.name);
        sql += " FROM " + QuoteIdent(schema_->name) + " WHERE rowid = ?";
    }
    Statement& st = Cached(selectSt_, sql);
    ResetAfterUse reset{st};
    st.Bind(1, Variant(static_cast<long long>(id)));
    if (!st.Step()) return false;
    std::vector<Variant> stored;
    ReadStored(st, stored, row);
    return true;
}

bool TTable::RowBefore(const Record& a, const Record& b, const Order& order) const
{
    for (int f : order.fields) {
        int c = CompareHeld(a.values[size_t(f)], b.values[size_t(f)], order.caseInsensitive);
        if (c != 0) return order.descending ? c > 0 : c < 0;
    }
    return a.id < b.id;
}

bool TTable::PlacePostedRow(int64_t id, size_t recordIndex, bool inserting)
{
    // A detail link or a range may drop the row from the rows shown or bring it in; leave
    // that to the query that defines them.
    if (appliedMasterKey_ || rangeSet_) return false;
    auto& records = Records();
    Record row;
    if (!ReadRow(id, row)) return false;
    if (!inserting) {
        if (recordIndex >= records.size() || records[recordIndex].id != id) {
            auto it = std::find_if(records.begin(), records.end(),
                                   [&](const Record& r) { return r.id == id; });
            if (it == records.end()) return false;
            recordIndex = size_t(it - records.begin());
        }
    }
    Order order = CurrentOrder();
    auto before = [&](const Record& a, const Record& b) { return RowBefore(a, b, order); };
    if (!inserting) {
        bool afterPrior = recordIndex == 0 || before(records[recordIndex - 1], row);
        bool beforeNext =
            recordIndex + 1 == records.size() || before(row, records[recordIndex + 1]);
        if (afterPrior && beforeNext) {
            records[recordIndex] = std::move(row);
            return true;
        }
        records.erase(records.begin() + long(recordIndex));
    }
    records.insert(std::lower_bound(records.begin(), records.end(), row, before), std::move(row));
    return true;
}

int64_t TTable::DoPost(const std::vector<Variant>& values, bool inserting, int64_t id,
                       size_t recordIndex)
{
    auto& records = Records();
    if (cached_) {
        if (inserting) {
            Record r{nextNewId_--, values};
            inserted_.push_back(r);
            records.insert(records.begin() + long(std::min(recordIndex, records.size())), r);
            return r.id;
        }
        if (id < 0) {
            for (Record& r : inserted_) {
                if (r.id == id) r.values = values;
            }
        } else {
            Pending& p = changes_[id];
            if (p.seq == 0) p.seq = ++seq_;
            p.deleted = false;
            p.values = values;
        }
        if (recordIndex < records.size()) records[recordIndex].values = values;
        return id;
    }
    int64_t newId = id;
    {
        Store::Transaction tx(store());
        WriteRow(values, inserting, id, &newId);
        tx.Commit();
    }
    // Only the posted row is read back: the others stay as this table last read them, as the
    // engine shows other users' changes on Refresh.
    if (!PlacePostedRow(newId, recordIndex, inserting)) Reload();
    return newId;
}

void TTable::DoDelete(int64_t id, size_t recordIndex)
{
    auto& records = Records();
    if (cached_) {
        if (id < 0) {
            inserted_.erase(std::remove_if(inserted_.begin(), inserted_.end(),
                                           [&](const Record& r) { return r.id == id; }),
                            inserted_.end());
        } else {
            Pending& p = changes_[id];
            if (p.seq == 0) p.seq = ++seq_;
            p.deleted = true;
        }
        if (recordIndex < records.size()) records.erase(records.begin() + long(recordIndex));
        return;
    }
    {
        Store::Transaction tx(store());
        DeleteRow(id);
        tx.Commit();
    }
    if (recordIndex < records.size() && records[recordIndex].id == id) {
        records.erase(records.begin() + long(recordIndex));
    } else {
        std::erase_if(records, [&](const Record& r) { return r.id == id; });
    }
}

// --- cached updates ----------------------------------------------------------------------

void TTable::setCachedUpdates(bool on)
{
    if (cached_ == on) return;
    if (Active()) {
        CheckBrowseMode();
        if (!on && UpdatesPending()) {
            DropCache();
            cached_ = false;
            Reorder();
            return;
        }
    }
    cached_ = on;
}

void TTable::DropStatements()
{
    insertSt_.reset();
    updateSt_.reset();
    deleteSt_.reset();
    selectSt_.reset();
}

void TTable::DropCache()
{
    changes_.clear();
    inserted_.clear();
    nextNewId_ = -1;
}

void TTable::WritePendingUpdates(std::map<int64_t, int64_t>& newIds)
{
    // Deletions first, so a key they free can be taken by an edit or a new row.
    for (const auto& [id, p] : changes_) {
        if (p.deleted) DeleteRow(id);
    }
    std::vector<std::pair<uint64_t, int64_t>> edits;
    for (const auto& [id, p] : changes_) {
        if (!p.deleted) edits.emplace_back(p.seq, id);
    }
    std::sort(edits.begin(), edits.end());
    for (const auto& e : edits) WriteRow(changes_[e.second].values, false, e.second, nullptr);
    for (const Record& r : inserted_) {
        int64_t id = 0;
        WriteRow(r.values, true, 0, &id);
        newIds[r.id] = id;
    }
}

void TTable::FinishAppliedUpdates(const std::map<int64_t, int64_t>& newIds)
{
    const Record* r = CurrentRecord();
    int64_t keep = r ? r->id : 0;
    auto m = newIds.find(keep);
    if (m != newIds.end()) keep = m->second;
    DropCache();
    Reload();
    Resync(keep, CurrentViewIndex());
}

void TTable::ApplyUpdates()
{
    CheckActive();
    if (!cached_) throw EDatabaseError("Cached updates not enabled");
    CheckBrowseMode();
    if (!UpdatesPending()) return;
    std::map<int64_t, int64_t> newIds;
    {
        Store::Transaction tx(store());
        WritePendingUpdates(newIds);
        tx.Commit();
    }
    FinishAppliedUpdates(newIds);
}

void TTable::CommitUpdates()
{
    // ApplyUpdates has already made its writes final; changes not yet applied stay pending.
}

void TTable::CancelUpdates()
{
    if (!Active()) {
        DropCache();
        return;
    }
    Cancel();
    DropCache();
    Reorder();
}

// --- keys and ranges ---------------------------------------------------------------------

bool TTable::FindKey(const std::vector<Variant>& keyValues)
{
    CheckActive();
    Order o = CurrentOrder();
    if (keyValues.empty() || keyValues.size() > o.fields.size()) {
        throw EDatabaseError("FindKey needs one value for each of the first index fields");
    }
    AnsiString names;
    for (size_t k = 0; k < keyValues.size(); ++k) {
        names += (k ? ";" : "") + schema_->columns[size_t(o.fields[k])].name;
    }
    TLocateOptions opts;
    if (o.caseInsensitive) opts << loCaseInsensitive;
    return Locate(names, keyValues, opts);
}

void TTable::SetRange(const std::vector<Variant>& startValues,
                      const std::vector<Variant>& endValues)
{
    rangeStart_ = startValues;
    rangeEnd_ = endValues;
    rangeSet_ = true;
    if (Active()) {
        CheckBrowseMode();
        Reload();
        Resync(0, 0);
    }
}

void TTable::CancelRange()
{
    if (!rangeSet_) return;
    rangeSet_ = false;
    rangeStart_.clear();
    rangeEnd_.clear();
    if (Active()) {
        CheckBrowseMode();
        Reload();
        Resync(0, 0);
    }
}

// --- master-detail -----------------------------------------------------------------------

TDataSource* TTable::MasterSource() const
{
    // The link forgets a source that is destroyed, so this never points to a dead one.
    return masterLink_->DataSource();
}

void TTable::setMasterSource(TDataSource* source)
{
    if (source && source->DataSet() == this)
        throw EDatabaseError("Circular datalinks are not allowed");
    masterLink_->setDataSource(source);
    MasterChanged();
}

void TTable::setMasterFields(const AnsiString& fields)
{
    masterFields_ = fields;
    MasterChanged();
}

void TTable::MasterChanged()
{
    if (!Active() || !schema_) return;
    if (CurrentMasterKey() == appliedMasterKey_) return;
    CheckBrowseMode();
    Reload();
    Resync(0, 0);
}

// --- table files -------------------------------------------------------------------------

void TTable::WithStore(const std::function<void(Store&)>& work)
{
    if (Active()) {
        work(store());
        return;
    }
    Store& s = AcquireStore();
    try {
        work(s);
    } catch (...) {
        ReleaseStore();
        throw;
    }
    ReleaseStore();
}

bool TTable::Exists()
{
    bool found = true;
    WithStore([&](Store& s) { found = s.FindTable(tableName_).has_value(); });
    return found;
}

void TTable::CreateTable()
{
    CheckInactive("create the table of");
    TableSchema schema;
    schema.name = TableBaseName(tableName_);
    for (int i = 0; i < fieldDefs_.Count(); ++i) {
        const TFieldDef* d = fieldDefs_.Items(i);
        schema.columns.push_back(
            {d->Name(), d->DataType(), d->DataType() == ftString ? d->Size() : 0, d->Required()});
    }
    for (int i = 0; i < indexDefs_.Count(); ++i) {
        const TIndexDef* d = indexDefs_.Items(i);
        if (d->Options().Contains(ixPrimary)) {
            if (!schema.primaryKey.empty()) throw EDatabaseError("Table has two primary indexes");
            schema.primaryKey = SplitNames(d->Fields());
            continue;
        }
        IndexInfo ix;
        ix.name = d->Name();
        ix.fields = SplitNames(d->Fields());
        ix.unique = d->Options().Contains(ixUnique);
        ix.caseInsensitive = d->Options().Contains(ixCaseInsensitive);
        ix.descending = d->Options().Contains(ixDescending);
        schema.indexes.push_back(ix);
    }
    WithStore([&](Store& s) { s.CreateTable(schema); });
}

void TTable::DeleteTable()
{
    CheckInactive("delete the table of");
    WithStore([&](Store& s) { s.DropTable(tableName_); });
}

void TTable::EmptyTable()
{
    WithStore([&](Store& s) {
        auto schema = s.FindTable(tableName_);
        if (!schema) throw EDatabaseError("Table '" + tableName_ + "' does not exist");
        s.Exec(rtl::Cp1252ToUtf8("DELETE FROM " + QuoteIdent(schema->name)));
    });
    if (!Active()) return;
    Cancel();
    DropCache();
    Reload();
    Resync(0, 0);
}

}  // namespace db
