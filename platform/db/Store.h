#pragma once
#include "platform/db/DbTypes.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// The storage file of an alias folder: one SQLite database holding every table of the alias,
// opened once per process and shared by every database object on that folder.
namespace db::detail {

struct ColumnDef {
    AnsiString name;
    TFieldType type = ftString;
    int size = 0;  // width of an alpha field; 0 for the others
    bool required = false;
};

struct IndexInfo {
    AnsiString name;
    std::vector<AnsiString> fields;
    bool primary = false;
    bool unique = false;
    bool caseInsensitive = false;
    bool descending = false;
};

struct TableSchema {
    AnsiString name;
    std::vector<ColumnDef> columns;
    std::vector<AnsiString> primaryKey;
    std::vector<IndexInfo> indexes;  // secondary indexes

    int ColumnIndex(const AnsiString& field) const;  // -1 when missing; without case
    const IndexInfo* FindIndex(const AnsiString& index) const;
};

// A prepared statement. Texts cross as 1252 on our side and UTF-8 in the file.
class Statement {
public:
    Statement(sqlite3* db, const std::string& utf8Sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    int ParameterCount() const;
    std::string ParameterName(int index) const;  // 1-based; with its ':' prefix
    void Bind(int index, const Variant& value);
    bool Step();  // true while a row is there
    void Reset();

    int ColumnCount() const;
    AnsiString ColumnName(int i) const;
    std::string ColumnDeclType(int i) const;
    Variant Column(int i) const;
    // Every column of the current row into `row`, under one hold of the connection's lock.
    void ReadRow(std::vector<Variant>& row) const;
    // Step and ReadRow at once; false (and `row` untouched) past the last row.
    bool StepRow(std::vector<Variant>& row);
    sqlite3_stmt* handle() const { return stmt_; }

private:
    void ReadColumns(std::vector<Variant>& row) const;  // the caller holds the connection's lock

    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

class Store {
public:
    // The store of `folder` (created when missing); the same object for the same folder.
    static std::shared_ptr<Store> Open(const std::string& folder);
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    const std::string& Folder() const { return folder_; }
    const std::string& FilePath() const { return path_; }
    sqlite3* Handle() const { return db_; }

    void Exec(const std::string& utf8Sql);
    std::optional<TableSchema> FindTable(const AnsiString& name);
    std::vector<AnsiString> TableNames();
    void CreateTable(const TableSchema& schema);
    void DropTable(const AnsiString& name);

    // Nested transactions as savepoints: what a nested one rolls back stays undone; the outer
    // one decides whether the rest reaches the file.
    class Transaction {
    public:
        explicit Transaction(Store& store);
        ~Transaction();
        void Commit();

    private:
        Store& store_;
        std::string name_;
        bool done_ = false;
    };

    // User-level transaction of a database object (StartTransaction/Commit/Rollback).
    void Begin();
    void CommitWork();
    void RollbackWork();
    bool InTransaction() const;

    // See TDatabase::TableStamp.
    TTableStamp Stamp(const AnsiString& table);

private:
    Store(std::string folder, std::string path, sqlite3* db);
    static void OnRowWritten(void* self, int op, const char* database, const char* table,
                             long long rowid);
    long long PragmaValue(const char* pragma);

    std::string folder_;
    std::string path_;
    sqlite3* db_;
    int savepoints_ = 0;
    // Rows written per table through this connection, by lower-case name.
    std::mutex writesMutex_;
    std::map<std::string, std::uint64_t> writes_;
    // The last table written, as the engine spells it, and its count: a statement writes its
    // rows one after the other, so most rows find their count here.
    std::string lastTable_;
    std::uint64_t* lastCount_ = nullptr;
};

// Raises the engine error of a failed call, with the storage engine's message made readable
// ("Key violation.", "Field 'X' must have a value").
[[noreturn]] void RaiseEngineError(sqlite3* db, int rc);

AnsiString TableBaseName(const AnsiString& name);  // without a ".DB" extension
AnsiString QuoteIdent(const AnsiString& name);     // "name", inner quotes doubled
std::string DeclTypeFor(TFieldType type, int size);
void ParseDeclType(const std::string& decl, TFieldType& type, int& size);

// Name of the collation that case-insensitive indexes use.
inline constexpr const char* kNoCaseCollation = "NOCASE1252";

}  // namespace db::detail
