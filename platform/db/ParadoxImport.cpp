#include "platform/db/ParadoxImport.h"

#include "platform/db/FieldValue.h"
#include "platform/db/ParadoxFile.h"
#include "platform/db/Store.h"

#include "platform/rtl/Encoding.h"
#include "platform/rtl/Strings.h"

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace db::detail {
namespace {

struct FileStamp {
    int64_t mtime = 0;  // nanoseconds
    int64_t size = 0;
};

std::optional<std::string> FindParadoxFile(const std::string& folder, const AnsiString& table)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    AnsiString wanted = table + ".db";
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (AnsiSameText(name, wanted) && it->is_regular_file(ec)) return it->path().string();
    }
    return std::nullopt;
}

struct ImportRecord {
    FileStamp stamp;
    bool ok = true;
    std::string message;
};

std::optional<ImportRecord> LastImport(Store& store, const AnsiString& table)
{
    Statement st(store.Handle(),
                 "SELECT mtime, size, ok, message FROM \"__paradox_imports\" WHERE tbl = ?1");
    st.Bind(1, table);
    if (!st.Step()) return std::nullopt;
    const Variant ok = st.Column(2), message = st.Column(3);
    const bool failed = (ok.kind() == Variant::Kind::Int && ok.AsInt() == 0) ||
                        (ok.kind() == Variant::Kind::Bool && !ok.AsBool());
    return ImportRecord{{st.Column(0).AsInt(), st.Column(1).AsInt()},
                        !failed,
                        message.kind() == Variant::Kind::Text ? message.AsText() : AnsiString()};
}

// A failed import of an unchanged file is told once per run of the program (the first open of
// the table raises it again), so a restarted station does not work on the old rows silently.
std::mutex reportedMutex;
std::set<std::string> reported;

bool FirstFailureReportOfRun(const std::string& folder, const AnsiString& table)
{
    std::lock_guard<std::mutex> lock(reportedMutex);
    return reported.insert(folder + "|" + AnsiUpperCase(table)).second;
}

EDatabaseError ImportFailure(const std::string& fileName, const std::string& why)
{
    return EDatabaseError("Import of the Paradox table '" + fileName + "' failed: " + why +
                          ". The table keeps its previous rows.");
}

void RecordImport(Store& store, const AnsiString& table, const FileStamp& stamp, bool ok,
                  const std::string& message)
{
    Statement st(store.Handle(),
                 "INSERT OR REPLACE INTO \"__paradox_imports\" (tbl, mtime, size, ok, message) "
                 "VALUES (?1, ?2, ?3, ?4, ?5)");
    st.Bind(1, table);
    st.Bind(2, Variant(static_cast<long long>(stamp.mtime)));
    st.Bind(3, Variant(static_cast<long long>(stamp.size)));
    st.Bind(4, Variant(ok));
    st.Bind(5, message.empty() ? Variant() : Variant(message));
    st.Step();
}

struct TakenOnce {
    AnsiString field;
    std::function<AnsiString(const AnsiString&)> protect;
};

std::mutex takenMutex;
std::map<AnsiString, TakenOnce> taken;  // by upper-case table name

std::optional<TakenOnce> TakenOnceFor(const AnsiString& table)
{
    std::lock_guard<std::mutex> lock(takenMutex);
    const auto it = taken.find(AnsiUpperCase(table));
    if (it == taken.end()) return std::nullopt;
    return it->second;
}

void RemoveTakenFile(const std::string& path, const std::string& fileName)
{
    std::error_code ec;
    if (std::filesystem::remove(path, ec))
        std::fprintf(stderr, "db: Paradox table '%s': imported and removed\n", fileName.c_str());
    else
        std::fprintf(stderr, "db: Paradox table '%s': imported, but cannot be removed: %s\n",
                     fileName.c_str(), ec.message().c_str());
}

void WriteRows(Store& store, const AnsiString& tableName, const ParadoxTable& px,
               const std::optional<TakenOnce>& once)
{
    auto schema = store.FindTable(tableName);
    if (!schema) {
        TableSchema created;
        created.name = tableName;
        for (size_t i = 0; i < px.fields.size(); ++i) {
            const ParadoxField& f = px.fields[i];
            if (f.fieldType == ftUnknown) continue;
            created.columns.push_back(
                {f.name, f.fieldType, f.fieldType == ftString ? f.length : 0, false});
            if (int(i) < px.keyFields) created.primaryKey.push_back(f.name);
        }
        store.CreateTable(created);
        schema = store.FindTable(tableName);
        if (!schema) throw EDatabaseError("the table could not be created");
    }
    // Which file field feeds each table field (-1: none, the field stays blank).
    std::vector<int> source(schema->columns.size(), -1);
    for (size_t c = 0; c < schema->columns.size(); ++c) {
        for (size_t i = 0; i < px.fields.size(); ++i) {
            if (px.fields[i].fieldType != ftUnknown &&
                AnsiSameText(px.fields[i].name, schema->columns[c].name)) {
                source[c] = int(i);
                break;
            }
        }
    }
    store.Exec(rtl::Cp1252ToUtf8("DELETE FROM " + QuoteIdent(schema->name)));
    AnsiString names, marks;
    for (size_t c = 0; c < schema->columns.size(); ++c) {
        names += (c ? ", " : "") + QuoteIdent(schema->columns[c].name);
        marks += c ? ", ?" : "?";
    }
    Statement st(store.Handle(), rtl::Cp1252ToUtf8("INSERT INTO " + QuoteIdent(schema->name) +
                                                   " (" + names + ") VALUES (" + marks + ")"));
    for (size_t r = 0; r < px.rows.size(); ++r) {
        st.Reset();
        for (size_t c = 0; c < schema->columns.size(); ++c) {
            const ColumnDef& col = schema->columns[c];
            Variant v = source[c] < 0 ? Variant() : px.rows[r][size_t(source[c])];
            if (once && v.kind() == Variant::Kind::Text && AnsiSameText(col.name, once->field))
                v = Variant(once->protect(v.AsText()));
            st.Bind(int(c) + 1, ToFieldValue(col.type, 0, v, col.name));
        }
        try {
            st.Step();
        } catch (const EDatabaseError& e) {
            throw EDatabaseError("record " + std::to_string(r + 1) + ": " + e.what());
        }
    }
}

}  // namespace

void ImportParadoxIfNewer(Store& store, const AnsiString& tableName)
{
    auto path = FindParadoxFile(store.Folder(), tableName);
    if (!path) return;
    struct stat info {};
    if (::stat(path->c_str(), &info) != 0) return;
    FileStamp stamp{int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec,
                    int64_t(info.st_size)};
    auto last = LastImport(store, tableName);
    std::string fileName = std::filesystem::path(*path).filename().string();
    const std::optional<TakenOnce> once = TakenOnceFor(tableName);
    if (last && last->stamp.mtime == stamp.mtime && last->stamp.size == stamp.size) {
        if (!last->ok && FirstFailureReportOfRun(store.Folder(), tableName))
            throw ImportFailure(fileName, last->message);
        // Taken before it was to be taken once: its rows are in the store already.
        if (last->ok && once) RemoveTakenFile(*path, fileName);
        return;
    }

    std::string why;
    try {
        const ParadoxTable px = ReadParadoxFile(*path);
        std::string notices;
        for (const std::string& n : px.notices) notices += (notices.empty() ? "" : "; ") + n;
        Store::Transaction tx(store);
        WriteRows(store, tableName, px, once);
        RecordImport(store, tableName, stamp, true, notices);
        tx.Commit();
        if (once) RemoveTakenFile(*path, fileName);
        // The platform layers report on standard error; the import's record keeps the same.
        for (const std::string& n : px.notices) {
            std::fprintf(stderr, "db: Paradox table '%s': %s\n", fileName.c_str(), n.c_str());
        }
        return;
    } catch (const EDatabaseError& e) {
        why = e.what();
    }
    while (!why.empty() && (why.back() == '.' || why.back() == ' ')) why.pop_back();
    RecordImport(store, tableName, stamp, false, why);
    FirstFailureReportOfRun(store.Folder(), tableName);
    throw ImportFailure(fileName, why);
}

}  // namespace db::detail

namespace db {

void TakeParadoxFileOnce(const AnsiString& table, const AnsiString& field,
                         std::function<AnsiString(const AnsiString&)> protect)
{
    std::lock_guard<std::mutex> lock(detail::takenMutex);
    detail::taken[AnsiUpperCase(table)] = detail::TakenOnce{field, std::move(protect)};
}

}  // namespace db

namespace db::detail {

void ForgetImportFailureReportsForTests()
{
    std::lock_guard<std::mutex> lock(reportedMutex);
    reported.clear();
}

}  // namespace db::detail
