// The registry store against what a Qt program would use instead (QSettings) and against the
// floor of its persistence (a raw SQLite transaction upserting the same rows into the same
// tables, synced the same way).
#include "bench/support/Pairs.h"
#include "platform/registry/Registry.h"
#include "platform/registry/Store.h"

#include <QSettings>
#include <QString>

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string g_dir;

const std::vector<std::string>& ValueNames()
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (int i = 0; i < 500; ++i) n.push_back("MCBinForTape" + std::to_string(i) + "Result");
        return n;
    }();
    return names;
}

// The machine data saves a few hundred values on an open key, many times a second.
void WriteIntegerOurs(benchmark::State& state)
{
    const auto& names = ValueNames();
    TRegistry reg;
    reg.OpenKey("\\Software\\KAVRON\\MachineData\\Bench", true);
    size_t i = 0;
    for (auto _ : state) {
        reg.WriteInteger(names[i % names.size()], int(i));
        ++i;
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}

// QSettings also keeps changes in memory and writes them behind (on sync or destruction); the
// write itself is what the machine data pays for on the GUI thread.
void WriteIntegerQSettings(benchmark::State& state)
{
    const auto& names = ValueNames();
    std::vector<QString> keys;
    for (const std::string& n : names)
        keys.push_back(QString::fromStdString("MachineData/Bench/" + n));
    QSettings settings(QString::fromStdString(g_dir + "/qsettings.ini"), QSettings::IniFormat);
    size_t i = 0;
    for (auto _ : state) {
        settings.setValue(keys[i % keys.size()], int(i));
        ++i;
    }
    settings.sync();
    state.SetItemsProcessed(int64_t(state.iterations()));
}

void ReadIntegerOurs(benchmark::State& state)
{
    const auto& names = ValueNames();
    TRegistry reg;
    reg.OpenKey("\\Software\\KAVRON\\MachineData\\Read", true);
    for (size_t i = 0; i < names.size(); ++i) reg.WriteInteger(names[i], int(i));
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(reg.ReadInteger(names[i % names.size()]));
        ++i;
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}

void ReadIntegerQSettings(benchmark::State& state)
{
    const auto& names = ValueNames();
    std::vector<QString> keys;
    QSettings settings(QString::fromStdString(g_dir + "/qsettings-read.ini"), QSettings::IniFormat);
    for (size_t i = 0; i < names.size(); ++i) {
        keys.push_back(QString::fromStdString("MachineData/Read/" + names[i]));
        settings.setValue(keys.back(), int(i));
    }
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(settings.value(keys[i % keys.size()]).toInt());
        ++i;
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}

constexpr int kFlushKeys = 20;

// One transaction of 10 000 changed values in 20 keys; the flusher is held so that this flush is
// the one that writes them.
void Flush10000Ours(benchmark::State& state)
{
    const auto& names = ValueNames();
    registry::Store::HoldFlusherForTests(true);
    registry::Store::Flush();
    TRegistry reg;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int k = 0; k < kFlushKeys; ++k) {
            reg.OpenKey("\\Software\\KAVRON\\Flush\\Key " + std::to_string(k), true);
            for (const std::string& n : names) reg.WriteInteger(n, round);
        }
        ++round;
        state.ResumeTiming();
        if (!registry::Store::Flush()) state.SkipWithError("flush failed");
    }
    registry::Store::HoldFlusherForTests(false);
    state.SetItemsProcessed(int64_t(state.iterations()) * kFlushKeys * int64_t(names.size()));
}

bool Exec(sqlite3* db, const char* sql)
{
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) == SQLITE_OK) return true;
    std::fprintf(stderr, "bench_registry: %s\n", err ? err : "?");
    sqlite3_free(err);
    return false;
}

// The floor: the same rows (folded key, folded name, name, sequence, type, four data bytes) into
// the same tables, WAL and synchronous=FULL, one prepared statement, one transaction.
void Flush10000Floor(benchmark::State& state)
{
    const auto& names = ValueNames();
    sqlite3* db = nullptr;
    const std::string file = g_dir + "/floor.db";
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK ||
        !Exec(db,
              "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
              "CREATE TABLE IF NOT EXISTS vals(root INTEGER NOT NULL, key BLOB NOT NULL,"
              " fold BLOB NOT NULL, name BLOB NOT NULL, seq INTEGER NOT NULL,"
              " type INTEGER NOT NULL, data BLOB NOT NULL,"
              " PRIMARY KEY(root, key, fold)) WITHOUT ROWID;")) {
        state.SkipWithError("cannot open the floor's file");
        sqlite3_close(db);
        return;
    }
    sqlite3_stmt* put = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT OR REPLACE INTO vals(root,key,fold,name,seq,type,data) "
                       "VALUES(?1,?2,?3,?4,?5,?6,?7)",
                       -1, &put, nullptr);
    std::vector<std::string> keys, folds;
    for (int k = 0; k < kFlushKeys; ++k)
        keys.push_back("software\\kavron\\flush\\key " + std::to_string(k));
    for (const std::string& n : names) {
        std::string f = n;
        for (char& c : f) c = char(std::tolower(static_cast<unsigned char>(c)));
        folds.push_back(f);
    }
    int64_t seq = 0;
    int round = 0;
    for (auto _ : state) {
        Exec(db, "BEGIN IMMEDIATE");
        const uint32_t data = uint32_t(round++);
        for (const std::string& key : keys) {
            for (size_t i = 0; i < names.size(); ++i) {
                sqlite3_bind_int(put, 1, 1);
                sqlite3_bind_blob(put, 2, key.data(), int(key.size()), SQLITE_STATIC);
                sqlite3_bind_blob(put, 3, folds[i].data(), int(folds[i].size()), SQLITE_STATIC);
                sqlite3_bind_blob(put, 4, names[i].data(), int(names[i].size()), SQLITE_STATIC);
                sqlite3_bind_int64(put, 5, ++seq);
                sqlite3_bind_int64(put, 6, 4);
                sqlite3_bind_blob(put, 7, &data, sizeof data, SQLITE_STATIC);
                if (sqlite3_step(put) != SQLITE_DONE) state.SkipWithError("upsert failed");
                sqlite3_reset(put);
            }
        }
        Exec(db, "COMMIT");
    }
    sqlite3_finalize(put);
    sqlite3_close(db);
    state.SetItemsProcessed(int64_t(state.iterations()) * kFlushKeys * int64_t(names.size()));
}

}  // namespace

int main(int argc, char** argv)
{
    g_dir = (fs::temp_directory_path() / "kavron-bench-XXXXXX").string();
    if (!mkdtemp(g_dir.data())) {
        std::perror("mkdtemp");
        return 2;
    }
    setenv("KAVRON_REGISTRY", (fs::path(g_dir) / "registry.db").c_str(), 1);

    const auto repeat = kvbench::Repeated(5);
    kvbench::Pair("RegistryWriteInteger", "QSettings", WriteIntegerOurs, WriteIntegerQSettings,
                  repeat);
    kvbench::Pair("RegistryReadInteger", "QSettings", ReadIntegerOurs, ReadIntegerQSettings,
                  repeat);
    kvbench::Pair("RegistryFlush10000", "raw SQLite upsert", Flush10000Ours, Flush10000Floor,
                  kvbench::Repeated(5, benchmark::kMillisecond));

    const bool ran = kvbench::RunSelected(argc, argv);
    registry::Store::Shutdown();
    std::error_code ec;
    fs::remove_all(g_dir, ec);
    return ran ? 0 : 1;
}
