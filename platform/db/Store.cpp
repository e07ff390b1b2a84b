#include "platform/db/Store.h"

#include "platform/db/Collation.h"

#include "platform/rtl/Encoding.h"
#include "platform/rtl/Strings.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>

namespace db::detail {
namespace {

// The file every alias folder keeps its tables in. Its extension is not ".db", so a Paradox
// file scan of the folder never mistakes it for a table.
constexpr const char* kFileName = "tables.sqlite";

std::mutex& RegistryMutex()
{
    static std::mutex m;
    return m;
}

std::map<std::string, std::weak_ptr<Store>>& Registry()
{
    static std::map<std::string, std::weak_ptr<Store>> stores;
    return stores;
}

int NoCaseCompare(void*, int na, const void* a, int nb, const void* b)
{
    return CompareUtf8NoCase(std::string_view(static_cast<const char*>(a), size_t(na)),
                             std::string_view(static_cast<const char*>(b), size_t(nb)));
}

bool IsInternalName(const AnsiString& name)
{
    auto starts = [&](const char* p) {
        std::string_view n(name), q(p);
        return n.size() >= q.size() && AnsiSameText(n.substr(0, q.size()), q);
    };
    return starts("__") || starts("sqlite_");
}

// Internal bookkeeping: the numbers autoincrement fields handed out, so a number is never
// handed out twice even after the row holding the highest one is deleted.
constexpr const char* kAutoIncTable =
    "CREATE TABLE IF NOT EXISTS \"__autoinc\" (tbl TEXT NOT NULL, fld TEXT NOT NULL, "
    "last INTEGER NOT NULL, PRIMARY KEY (tbl, fld))";

// The Paradox files imported last, per table (see ParadoxImport).
constexpr const char* kImportsTable =
    "CREATE TABLE IF NOT EXISTS \"__paradox_imports\" (tbl TEXT PRIMARY KEY COLLATE NOCASE, "
    "mtime INTEGER NOT NULL, size INTEGER NOT NULL, ok INTEGER NOT NULL, message TEXT)";

}  // namespace

int TableSchema::ColumnIndex(const AnsiString& field) const
{
    for (size_t i = 0; i < columns.size(); ++i) {
        if (AnsiSameText(columns[i].name, field)) return int(i);
    }
    return -1;
}

const IndexInfo* TableSchema::FindIndex(const AnsiString& index) const
{
    for (const auto& ix : indexes) {
        if (AnsiSameText(ix.name, index)) return &ix;
    }
    return nullptr;
}

// --- Statement ---------------------------------------------------------------------------

Statement::Statement(sqlite3* db, const std::string& utf8Sql) : db_(db)
{
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v2(db, utf8Sql.c_str(), int(utf8Sql.size()), &stmt_, &tail);
    if (rc != SQLITE_OK) RaiseEngineError(db, rc);
    if (!stmt_) throw EDBEngineError("Empty statement.", 0);
    for (; tail && *tail; ++tail) {
        if (*tail != ' ' && *tail != '\t' && *tail != '\r' && *tail != '\n' && *tail != ';') {
            sqlite3_finalize(stmt_);
            stmt_ = nullptr;
            throw EDBEngineError("Only one statement can be executed at a time.", 0);
        }
    }
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

int Statement::ParameterCount() const { return sqlite3_bind_parameter_count(stmt_); }

std::string Statement::ParameterName(int index) const
{
    const char* n = sqlite3_bind_parameter_name(stmt_, index);
    return n ? n : "";
}

void Statement::Bind(int index, const Variant& value)
{
    int rc = SQLITE_OK;
    switch (value.kind()) {
        case Variant::Kind::Null:
            rc = sqlite3_bind_null(stmt_, index);
            break;
        case Variant::Kind::Int:
            rc = sqlite3_bind_int64(stmt_, index, value.AsInt());
            break;
        case Variant::Kind::Float:
            rc = sqlite3_bind_double(stmt_, index, value.AsFloat());
            break;
        case Variant::Kind::Bool:
            rc = sqlite3_bind_int(stmt_, index, value.AsBool() ? 1 : 0);
            break;
        case Variant::Kind::Text: {
            std::string utf8 = rtl::Cp1252ToUtf8(value.AsText());
            rc = sqlite3_bind_text(stmt_, index, utf8.data(), int(utf8.size()), SQLITE_TRANSIENT);
            break;
        }
    }
    if (rc != SQLITE_OK) RaiseEngineError(db_, rc);
}

bool Statement::Step()
{
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    sqlite3_reset(stmt_);
    RaiseEngineError(db_, rc);
}

void Statement::Reset()
{
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

int Statement::ColumnCount() const { return sqlite3_column_count(stmt_); }

AnsiString Statement::ColumnName(int i) const
{
    const char* n = sqlite3_column_name(stmt_, i);
    return n ? rtl::Utf8ToCp1252(n) : AnsiString();
}

std::string Statement::ColumnDeclType(int i) const
{
    const char* t = sqlite3_column_decltype(stmt_, i);
    return t ? t : "";
}

namespace {

bool IsAscii(std::string_view text)
{
    size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        uint64_t word;
        std::memcpy(&word, text.data() + i, sizeof word);
        if (word & 0x8080808080808080ull) return false;
    }
    for (; i < text.size(); ++i) {
        if (static_cast<unsigned char>(text[i]) >= 0x80) return false;
    }
    return true;
}

// Hands a column value, as the engine's side holds it, to `emit` (with no argument for a blank),
// so a row's values are built in place. The caller holds the connection's lock, which is what
// makes reading the value safe.
template <typename Emit>
void EmitHeld(sqlite3_value* v, Emit&& emit)
{
    switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER:
            emit(static_cast<long long>(sqlite3_value_int64(v)));
            return;
        case SQLITE_FLOAT:
            emit(sqlite3_value_double(v));
            return;
        case SQLITE_TEXT: {
            auto p = reinterpret_cast<const char*>(sqlite3_value_text(v));
            std::string_view utf8(p, size_t(sqlite3_value_bytes(v)));
            // Most stored texts are ASCII, the same bytes in both encodings.
            emit(IsAscii(utf8) ? AnsiString(utf8) : rtl::Utf8ToCp1252(utf8));
            return;
        }
        case SQLITE_BLOB: {
            auto p = static_cast<const char*>(sqlite3_value_blob(v));
            emit(AnsiString(p ? p : "", size_t(sqlite3_value_bytes(v))));
            return;
        }
        default:
            emit();
    }
}

// Holds a connection's lock for a scope; the lock is recursive, so the engine's own calls
// inside take it again without waiting.
class ConnectionLock {
public:
    explicit ConnectionLock(sqlite3* db) : mutex_(sqlite3_db_mutex(db))
    {
        sqlite3_mutex_enter(mutex_);
    }
    ~ConnectionLock() { sqlite3_mutex_leave(mutex_); }
    ConnectionLock(const ConnectionLock&) = delete;
    ConnectionLock& operator=(const ConnectionLock&) = delete;

private:
    sqlite3_mutex* mutex_;
};

}  // namespace

Variant Statement::Column(int i) const
{
    ConnectionLock lock(db_);
    Variant out;
    EmitHeld(sqlite3_column_value(stmt_, i),
             [&](auto&&... held) { out = Variant(std::move(held)...); });
    return out;
}

void Statement::ReadRow(std::vector<Variant>& row) const
{
    ConnectionLock lock(db_);
    ReadColumns(row);
}

bool Statement::StepRow(std::vector<Variant>& row)
{
    ConnectionLock lock(db_);
    if (!Step()) return false;
    ReadColumns(row);
    return true;
}

void Statement::ReadColumns(std::vector<Variant>& row) const
{
    int n = sqlite3_column_count(stmt_);
    row.clear();
    row.reserve(size_t(n));
    auto emit = [&](auto&&... held) { row.emplace_back(std::move(held)...); };
    for (int i = 0; i < n; ++i) EmitHeld(sqlite3_column_value(stmt_, i), emit);
}

// --- Store -------------------------------------------------------------------------------

std::shared_ptr<Store> Store::Open(const std::string& folder)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path dir = fs::absolute(fs::path(folder.empty() ? "." : folder), ec).lexically_normal();
    std::string key = dir.string();
    while (key.size() > 1 && key.back() == '/') key.pop_back();

    std::lock_guard<std::mutex> lock(RegistryMutex());
    if (auto existing = Registry()[key].lock()) return existing;

    fs::create_directories(key, ec);
    if (!fs::is_directory(key)) {
        throw EDatabaseError("Cannot reach the database folder '" + folder + "'.");
    }
    std::string path = (fs::path(key) / kFileName).string();
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                             nullptr);
    if (rc != SQLITE_OK) {
        std::string msg = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        throw EDBEngineError("Cannot open the tables of '" + folder + "': " + msg, rc);
    }
    std::shared_ptr<Store> store(new Store(key, path, db));
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 5000);
    sqlite3_create_collation(db, kNoCaseCollation, SQLITE_UTF8, nullptr, NoCaseCompare);
    // WAL with full syncs: a crash or a power cut never loses a committed post nor damages
    // the file. LIKE compares with case, as the engine's SQL does.
    store->Exec("PRAGMA journal_mode=WAL");
    store->Exec("PRAGMA synchronous=FULL");
    store->Exec("PRAGMA case_sensitive_like=ON");
    store->Exec(kAutoIncTable);
    store->Exec(kImportsTable);
    Registry()[key] = store;
    return store;
}

Store::Store(std::string folder, std::string path, sqlite3* db)
    : folder_(std::move(folder)), path_(std::move(path)), db_(db)
{
    sqlite3_update_hook(db_, &Store::OnRowWritten, this);
}

namespace {

std::string LowerAscii(std::string name)
{
    for (char& c : name)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return name;
}

}  // namespace

void Store::OnRowWritten(void* self, int, const char*, const char* table, long long)
{
    // Called for every row an INSERT, UPDATE or DELETE writes, inside the engine's lock. The
    // engine skips it only for a DELETE of every row at once, which leaves nothing a stamp's
    // reader could have prepared, and for a table's removal or renaming, which the schema
    // version in the stamp catches.
    auto* store = static_cast<Store*>(self);
    const char* name = table ? table : "";
    std::lock_guard<std::mutex> guard(store->writesMutex_);
    if (!store->lastCount_ || store->lastTable_ != name) {
        store->lastTable_ = name;
        store->lastCount_ = &store->writes_[LowerAscii(name)];
    }
    ++*store->lastCount_;
}

long long Store::PragmaValue(const char* pragma)
{
    Statement st(db_, std::string("PRAGMA ") + pragma);
    return st.Step() ? sqlite3_column_int64(st.handle(), 0) : -1;
}

TTableStamp Store::Stamp(const AnsiString& table)
{
    TTableStamp stamp;
    {
        std::lock_guard<std::mutex> guard(writesMutex_);
        const auto it = writes_.find(LowerAscii(rtl::Cp1252ToUtf8(TableBaseName(table))));
        stamp.writes = it == writes_.end() ? 0 : it->second;
    }
    stamp.dataVersion = PragmaValue("data_version");
    stamp.schemaVersion = PragmaValue("schema_version");
    return stamp;
}

Store::~Store() { sqlite3_close_v2(db_); }

void Store::Exec(const std::string& utf8Sql)
{
    char* err = nullptr;
    int rc = sqlite3_exec(db_, utf8Sql.c_str(), nullptr, nullptr, &err);
    sqlite3_free(err);
    if (rc != SQLITE_OK) RaiseEngineError(db_, rc);
}

std::optional<TableSchema> Store::FindTable(const AnsiString& name)
{
    AnsiString base = TableBaseName(name);
    if (base.empty() || IsInternalName(base)) return std::nullopt;
    TableSchema schema;
    {
        Statement st(db_,
                     "SELECT name FROM sqlite_schema WHERE type = 'table' AND "
                     "name = ?1 COLLATE NOCASE");
        st.Bind(1, base);
        if (!st.Step()) return std::nullopt;
        schema.name = st.Column(0).AsText();
    }
    std::vector<std::pair<int, AnsiString>> pk;
    {
        Statement st(db_, "SELECT name, type, \"notnull\", pk FROM pragma_table_info(?1)");
        st.Bind(1, schema.name);
        while (st.Step()) {
            ColumnDef c;
            c.name = st.Column(0).AsText();
            Variant t = st.Column(1);
            ParseDeclType(t.kind() == Variant::Kind::Text ? t.AsText() : "", c.type, c.size);
            c.required = st.Column(2).AsInt() != 0;
            int pkPos = int(st.Column(3).AsInt());
            if (pkPos > 0) pk.emplace_back(pkPos, c.name);
            schema.columns.push_back(c);
        }
    }
    std::sort(pk.begin(), pk.end());
    for (auto& p : pk) schema.primaryKey.push_back(p.second);

    std::vector<std::pair<AnsiString, bool>> created;
    {
        Statement st(db_, "SELECT name, \"unique\", origin FROM pragma_index_list(?1)");
        st.Bind(1, schema.name);
        while (st.Step()) {
            if (st.Column(2).AsText() == "c") {
                created.emplace_back(st.Column(0).AsText(), st.Column(1).AsInt() != 0);
            }
        }
    }
    for (auto& [indexName, unique] : created) {
        IndexInfo ix;
        AnsiString prefix = schema.name + ".";
        ix.name = indexName.size() > prefix.size() &&
                          AnsiSameText(indexName.substr(0, prefix.size()), prefix)
                      ? indexName.substr(prefix.size())
                      : indexName;
        ix.unique = unique;
        Statement st(db_,
                     "SELECT name, \"desc\", coll FROM pragma_index_xinfo(?1) "
                     "WHERE key = 1 ORDER BY seqno");
        st.Bind(1, indexName);
        while (st.Step()) {
            Variant col = st.Column(0);
            ix.fields.push_back(col.kind() == Variant::Kind::Text ? col.AsText() : AnsiString());
            if (st.Column(1).AsInt() != 0) ix.descending = true;
            Variant coll = st.Column(2);
            if (coll.kind() == Variant::Kind::Text &&
                (AnsiSameText(coll.AsText(), kNoCaseCollation) ||
                 AnsiSameText(coll.AsText(), "NOCASE"))) {
                ix.caseInsensitive = true;
            }
        }
        schema.indexes.push_back(ix);
    }
    return schema;
}

std::vector<AnsiString> Store::TableNames()
{
    std::vector<AnsiString> names;
    Statement st(db_, "SELECT name FROM sqlite_schema WHERE type = 'table' ORDER BY name");
    while (st.Step()) {
        AnsiString n = st.Column(0).AsText();
        if (!IsInternalName(n)) names.push_back(n);
    }
    return names;
}

void Store::CreateTable(const TableSchema& schema)
{
    AnsiString name = TableBaseName(schema.name);
    if (name.empty()) throw EDatabaseError("Table name is missing.");
    if (IsInternalName(name)) throw EDatabaseError("'" + name + "' is not a valid table name.");
    if (schema.columns.empty()) throw EDatabaseError("Table '" + name + "' has no fields.");
    if (FindTable(name)) throw EDatabaseError("Table '" + name + "' already exists.");
    TableSchema probe;
    probe.columns = schema.columns;
    for (size_t i = 0; i < schema.columns.size(); ++i) {
        const ColumnDef& c = schema.columns[i];
        if (c.name.empty()) throw EDatabaseError("A field of table '" + name + "' has no name.");
        if (probe.ColumnIndex(c.name) != int(i)) {
            throw EDatabaseError("Duplicate field name '" + c.name + "'.");
        }
        if (c.type == ftUnknown) throw EDatabaseError("Field '" + c.name + "' has no type.");
        if (c.type == ftString && (c.size < 1 || c.size > 255)) {
            throw EDatabaseError("Invalid field size of '" + c.name + "'.");
        }
    }
    auto checkFields = [&](const std::vector<AnsiString>& fields, const AnsiString& what) {
        if (fields.empty()) throw EDatabaseError(what + " has no fields.");
        for (const auto& f : fields) {
            if (probe.ColumnIndex(f) < 0) throw EDatabaseError("Field '" + f + "' not found.");
        }
    };

    std::string sql = "CREATE TABLE " + QuoteIdent(name) + " (";
    for (size_t i = 0; i < schema.columns.size(); ++i) {
        const ColumnDef& c = schema.columns[i];
        if (i) sql += ", ";
        sql += QuoteIdent(c.name) + " " + DeclTypeFor(c.type, c.size);
        if (c.required) sql += " NOT NULL";
    }
    if (!schema.primaryKey.empty()) {
        checkFields(schema.primaryKey, "The primary index");
        sql += ", PRIMARY KEY (";
        for (size_t i = 0; i < schema.primaryKey.size(); ++i) {
            if (i) sql += ", ";
            sql += QuoteIdent(schema.columns[probe.ColumnIndex(schema.primaryKey[i])].name);
        }
        sql += ")";
    }
    sql += ")";

    Transaction tx(*this);
    Exec(rtl::Cp1252ToUtf8(sql));
    for (const IndexInfo& ix : schema.indexes) {
        if (ix.name.empty()) throw EDatabaseError("An index of table '" + name + "' has no name.");
        checkFields(ix.fields, "Index '" + ix.name + "'");
        std::string s = std::string("CREATE ") + (ix.unique ? "UNIQUE " : "") + "INDEX " +
                        QuoteIdent(name + "." + ix.name) + " ON " + QuoteIdent(name) + " (";
        for (size_t i = 0; i < ix.fields.size(); ++i) {
            if (i) s += ", ";
            s += QuoteIdent(schema.columns[probe.ColumnIndex(ix.fields[i])].name);
            if (ix.caseInsensitive) s += std::string(" COLLATE ") + kNoCaseCollation;
            if (ix.descending) s += " DESC";
        }
        s += ")";
        Exec(rtl::Cp1252ToUtf8(s));
    }
    for (const ColumnDef& c : schema.columns) {
        if (c.type != ftAutoInc) continue;
        // Numbers a row posted without a value: one above both the highest number handed out
        // and the highest in the table. A trigger body takes no parameters, so the schema's own
        // names go in as quoted literals.
        AnsiString t = QuoteIdent(name), f = QuoteIdent(c.name);
        AnsiString keyT = QuotedStr(name), keyF = QuotedStr(c.name);
        AnsiString where = " WHERE tbl = " + keyT + " AND fld = " + keyF;
        AnsiString trig =
            "CREATE TRIGGER " + QuoteIdent(name + ".autoinc." + c.name) + " AFTER INSERT ON " + t +
            " WHEN NEW." + f + " IS NULL BEGIN " +
            "INSERT OR IGNORE INTO \"__autoinc\" (tbl, fld, last) VALUES (" + keyT + ", " + keyF +
            ", 0); " + "UPDATE \"__autoinc\" SET last = MAX(last, COALESCE((SELECT MAX(" + f +
            ") FROM " + t + "), 0)) + 1" + where + "; " + "UPDATE " + t + " SET " + f +
            " = (SELECT last FROM \"__autoinc\"" + where + ") WHERE rowid = NEW.rowid; END";
        Exec(rtl::Cp1252ToUtf8(trig));
    }
    tx.Commit();
}

void Store::DropTable(const AnsiString& name)
{
    auto schema = FindTable(name);
    if (!schema) throw EDatabaseError("Table '" + TableBaseName(name) + "' does not exist.");
    Transaction tx(*this);
    Exec(rtl::Cp1252ToUtf8("DROP TABLE " + QuoteIdent(schema->name)));
    Statement st(db_, "DELETE FROM \"__autoinc\" WHERE tbl = ?1");
    st.Bind(1, schema->name);
    st.Step();
    Statement imp(db_, "DELETE FROM \"__paradox_imports\" WHERE tbl = ?1");
    imp.Bind(1, schema->name);
    imp.Step();
    tx.Commit();
}

Store::Transaction::Transaction(Store& store) : store_(store)
{
    name_ = "kv_sp_" + std::to_string(++store_.savepoints_);
    try {
        store_.Exec("SAVEPOINT " + name_);
    } catch (...) {
        --store_.savepoints_;
        throw;
    }
}

Store::Transaction::~Transaction()
{
    if (!done_) {
        char* err = nullptr;
        sqlite3_exec(store_.db_, ("ROLLBACK TO " + name_ + "; RELEASE " + name_).c_str(), nullptr,
                     nullptr, &err);
        sqlite3_free(err);
    }
    --store_.savepoints_;
}

void Store::Transaction::Commit()
{
    store_.Exec("RELEASE " + name_);
    done_ = true;
}

void Store::Begin()
{
    if (InTransaction()) throw EDatabaseError("A transaction is already active.");
    Exec("BEGIN");
}

void Store::CommitWork()
{
    if (!InTransaction()) throw EDatabaseError("No transaction is active.");
    Exec("COMMIT");
}

void Store::RollbackWork()
{
    if (!InTransaction()) throw EDatabaseError("No transaction is active.");
    Exec("ROLLBACK");
}

bool Store::InTransaction() const { return sqlite3_get_autocommit(db_) == 0; }

// --- helpers -----------------------------------------------------------------------------

void RaiseEngineError(sqlite3* db, int rc)
{
    int code = sqlite3_extended_errcode(db);
    if (code == SQLITE_OK) code = rc;
    std::string msg = rtl::Utf8ToCp1252(sqlite3_errmsg(db));
    if (code == SQLITE_CONSTRAINT_PRIMARYKEY || code == SQLITE_CONSTRAINT_UNIQUE) {
        throw EDBEngineError("Key violation.", code);
    }
    if (code == SQLITE_CONSTRAINT_NOTNULL) {
        // "NOT NULL constraint failed: Table.Field"
        auto colon = msg.rfind(": ");
        std::string col = colon == std::string::npos ? msg : msg.substr(colon + 2);
        auto dot = col.find('.');
        if (dot != std::string::npos) col = col.substr(dot + 1);
        throw EDBEngineError("Field '" + col + "' must have a value", code);
    }
    throw EDBEngineError(msg, code);
}

AnsiString TableBaseName(const AnsiString& name)
{
    std::string_view n(name);
    while (!n.empty() && n.front() == ' ') n.remove_prefix(1);
    while (!n.empty() && n.back() == ' ') n.remove_suffix(1);
    if (n.size() > 3 && AnsiSameText(n.substr(n.size() - 3), ".db")) n.remove_suffix(3);
    return AnsiString(n);
}

AnsiString QuoteIdent(const AnsiString& name) { return AnsiQuotedStr(name, '"'); }

std::string DeclTypeFor(TFieldType type, int size)
{
    // Each declared type carries the storage affinity its values need (text, integer, real)
    // and names the field type, so the schema is read back from the file itself.
    switch (type) {
        case ftString:
            return "VARCHAR(" + std::to_string(size) + ")";
        case ftSmallint:
            return "SMALLINT";
        case ftInteger:
            return "INT";
        case ftAutoInc:
            return "AUTOINC INT";
        case ftFloat:
            return "DOUBLE";
        case ftBoolean:
            return "BOOLEAN";
        case ftDate:
            return "DATE REAL";
        case ftTime:
            return "TIME REAL";
        case ftDateTime:
            return "TIMESTAMP REAL";
        case ftUnknown:
            break;
    }
    return "";
}

void ParseDeclType(const std::string& decl, TFieldType& type, int& size)
{
    std::string d = UpperCase(decl);
    size = 0;
    auto has = [&](const char* w) { return d.find(w) != std::string::npos; };
    auto starts = [&](const char* w) { return d.rfind(w, 0) == 0; };
    if (starts("AUTOINC")) {
        type = ftAutoInc;
    } else if (starts("TIMESTAMP") || starts("DATETIME")) {
        type = ftDateTime;
    } else if (starts("DATE")) {
        type = ftDate;
    } else if (starts("TIME")) {
        type = ftTime;
    } else if (starts("BOOL") || starts("LOGICAL")) {
        type = ftBoolean;
    } else if (starts("SMALLINT") || starts("SHORT")) {
        type = ftSmallint;
    } else if (has("INT")) {
        type = ftInteger;
    } else if (has("CHAR") || has("TEXT") || has("CLOB") || starts("ALPHA") || d.empty()) {
        type = ftString;
        auto open = d.find('(');
        if (open != std::string::npos) size = std::atoi(d.c_str() + open + 1);
    } else if (has("REAL") || has("FLOA") || has("DOUB") || has("NUM") || has("DEC")) {
        type = ftFloat;
    } else {
        type = ftString;
    }
}

}  // namespace db::detail
