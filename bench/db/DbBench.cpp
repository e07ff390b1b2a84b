// The table engine against the same work on raw SQLite prepared statements (the floor it is built
// on): appending a row, posting an edit, locating a key and reading a 10 000-row query. Both sides
// use one file in WAL mode with synchronous=FULL, and each post is its own transaction, as the
// engine commits every post.
#include "bench/support/Pairs.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace db;

constexpr int kRows = 10000;

std::string LotNo(int n) { return "LOT" + std::to_string(1000000 + n); }

// ---- ours ----

void CreateOurs(const std::string& name)
{
    TTable t;
    t.setDatabaseName("Orvo");
    t.setTableName(name);
    t.FieldDefs()->Add("LotNo", ftString, 20, true);
    t.FieldDefs()->Add("Qty", ftInteger);
    t.FieldDefs()->Add("Yield", ftFloat);
    t.FieldDefs()->Add("Started", ftDateTime);
    t.IndexDefs()->Add("", "LotNo", {ixPrimary, ixUnique});
    t.CreateTable();
}

void OpenOurs(TTable& t, const std::string& name)
{
    t.setDatabaseName("Orvo");
    t.setTableName(name);
    t.Open();
}

void AppendOurs(TTable& t, int n)
{
    t.Append();
    t.FieldByName("LotNo")->setAsString(LotNo(n));
    t.FieldByName("Qty")->setAsInteger(n);
    t.FieldByName("Yield")->setAsFloat(99.5);
    t.FieldByName("Started")->setAsDateTime(46000.25 + n);
    t.Post();
}

// A table of kRows rows, filled in one transaction.
void FillOurs(const std::string& name)
{
    CreateOurs(name);
    TTable t;
    OpenOurs(t, name);
    TDatabase* d = Session().OpenDatabase("Orvo");
    d->StartTransaction();
    for (int n = 0; n < kRows; ++n) AppendOurs(t, n);
    d->Commit();
}

void AppendRowOurs(benchmark::State& state)
{
    static int table = 0;
    const std::string name = "Append" + std::to_string(table++);
    CreateOurs(name);
    TTable t;
    OpenOurs(t, name);
    int n = 0;
    for (auto _ : state) AppendOurs(t, n++);
    state.SetItemsProcessed(state.iterations());
}

void PostEditOurs(benchmark::State& state)
{
    TTable t;
    OpenOurs(t, "Lots");
    t.First();
    int n = 0;
    for (auto _ : state) {
        t.Edit();
        t.FieldByName("Qty")->setAsInteger(++n);
        t.Post();
    }
    state.SetItemsProcessed(state.iterations());
}

void LocateOurs(benchmark::State& state)
{
    TTable t;
    OpenOurs(t, "Lots");
    int n = 0;
    for (auto _ : state) {
        if (!t.Locate("LotNo", Variant(LotNo((n++ * 7919) % kRows)))) state.SkipWithError("lost");
    }
    state.SetItemsProcessed(state.iterations());
}

void Query10000Ours(benchmark::State& state)
{
    for (auto _ : state) {
        TQuery q;
        q.setDatabaseName("Orvo");
        q.SQL()->setText("SELECT LotNo, Qty, Yield, Started FROM Lots");
        q.Open();
        int64_t sum = 0;
        int rows = 0;
        for (q.First(); !q.Eof(); q.Next()) {
            sum += q.FieldByName("Qty")->AsInteger();
            benchmark::DoNotOptimize(q.FieldByName("LotNo")->AsString());
            ++rows;
        }
        if (rows != kRows) state.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

// ---- the floor ----

struct Raw {
    sqlite3* db = nullptr;
    Raw()
    {
        sqlite3_open("floor.sqlite", &db);
        Exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;");
    }
    ~Raw() { sqlite3_close(db); }
    void Exec(const char* sql) { sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }
    sqlite3_stmt* Prepare(const std::string& sql)
    {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr);
        return s;
    }
    void Create(const std::string& name)
    {
        Exec(("CREATE TABLE IF NOT EXISTS \"" + name +
              "\" (LotNo VARCHAR(20) NOT NULL, Qty INT, Yield DOUBLE, Started DATETIME,"
              " PRIMARY KEY (LotNo))")
                 .c_str());
    }
    void Insert(sqlite3_stmt* s, int n)
    {
        const std::string lot = LotNo(n);
        sqlite3_bind_text(s, 1, lot.data(), int(lot.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(s, 2, n);
        sqlite3_bind_double(s, 3, 99.5);
        sqlite3_bind_double(s, 4, 46000.25 + n);
        sqlite3_step(s);
        sqlite3_reset(s);
    }
};

Raw* g_raw = nullptr;

void AppendRowFloor(benchmark::State& state)
{
    static int table = 0;
    const std::string name = "Append" + std::to_string(table++);
    g_raw->Create(name);
    sqlite3_stmt* s = g_raw->Prepare("INSERT INTO \"" + name + "\" VALUES (?1, ?2, ?3, ?4)");
    int n = 0;
    for (auto _ : state) g_raw->Insert(s, n++);
    sqlite3_finalize(s);
    state.SetItemsProcessed(state.iterations());
}

void PostEditFloor(benchmark::State& state)
{
    sqlite3_stmt* s = g_raw->Prepare("UPDATE Lots SET Qty = ?1 WHERE LotNo = ?2");
    const std::string lot = LotNo(0);
    int n = 0;
    for (auto _ : state) {
        sqlite3_bind_int(s, 1, ++n);
        sqlite3_bind_text(s, 2, lot.data(), int(lot.size()), SQLITE_STATIC);
        sqlite3_step(s);
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    state.SetItemsProcessed(state.iterations());
}

void LocateFloor(benchmark::State& state)
{
    sqlite3_stmt* s = g_raw->Prepare("SELECT rowid FROM Lots WHERE LotNo = ?1");
    int n = 0;
    for (auto _ : state) {
        const std::string lot = LotNo((n++ * 7919) % kRows);
        sqlite3_bind_text(s, 1, lot.data(), int(lot.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(s) != SQLITE_ROW) state.SkipWithError("lost");
        benchmark::DoNotOptimize(sqlite3_column_int64(s, 0));
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    state.SetItemsProcessed(state.iterations());
}

void Query10000Floor(benchmark::State& state)
{
    for (auto _ : state) {
        sqlite3_stmt* s = g_raw->Prepare("SELECT LotNo, Qty, Yield, Started FROM Lots");
        int64_t sum = 0;
        int rows = 0;
        while (sqlite3_step(s) == SQLITE_ROW) {
            sum += sqlite3_column_int(s, 1);
            std::string lot(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
            benchmark::DoNotOptimize(lot);
            benchmark::DoNotOptimize(sqlite3_column_double(s, 2));
            benchmark::DoNotOptimize(sqlite3_column_double(s, 3));
            ++rows;
        }
        sqlite3_finalize(s);
        if (rows != kRows) state.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void FillFloor()
{
    g_raw->Create("Lots");
    g_raw->Exec("BEGIN");
    sqlite3_stmt* s = g_raw->Prepare("INSERT INTO Lots VALUES (?1, ?2, ?3, ?4)");
    for (int n = 0; n < kRows; ++n) g_raw->Insert(s, n);
    sqlite3_finalize(s);
    g_raw->Exec("COMMIT");
}

}  // namespace

int main(int argc, char** argv)
{
    std::string dir = (fs::temp_directory_path() / "kavron-bench-db-XXXXXX").string();
    if (!mkdtemp(dir.data()) || chdir(dir.c_str()) != 0) {
        std::perror("bench_db");
        return 2;
    }
    fs::create_directories("DB");
    int rc = 0;
    try {
        FillOurs("Lots");
        Raw raw;
        g_raw = &raw;
        FillFloor();

        const auto repeat = kvbench::Repeated(3);
        kvbench::Pair("TableAppendPost", "raw SQLite", AppendRowOurs, AppendRowFloor, repeat);
        kvbench::Pair("TableEditPost", "raw SQLite", PostEditOurs, PostEditFloor, repeat);
        kvbench::Pair("TableLocate", "raw SQLite", LocateOurs, LocateFloor, repeat);
        kvbench::Pair("Query10000Rows", "raw SQLite", Query10000Ours, Query10000Floor,
                      kvbench::Repeated(3, benchmark::kMillisecond));
        if (!kvbench::RunSelected(argc, argv)) rc = 1;
        g_raw = nullptr;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_db: %s\n", e.what());
        rc = 1;
    }
    Session().CloseDefaultDatabases();
    std::error_code ec;
    fs::remove_all(dir, ec);
    return rc;
}
