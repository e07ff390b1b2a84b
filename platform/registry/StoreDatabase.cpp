#include "platform/registry/StoreDatabase.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>

namespace registry::detail {
namespace {

constexpr int kLayout = 1;
constexpr int kBusyMillis = 2000;

enum OpenOutcome { kOpened, kDamaged, kFailed };

const char* const kSql[] = {
    // kDelKeys, kDelVals: a key and everything below it ("a\b" and "a\b\..." but not "a\bc";
    // '\' is 0x5C and ']' 0x5D, so the range holds exactly the paths under "a\b\").
    "DELETE FROM keys WHERE root=?1 AND (fold=?2 OR (fold>=?3 AND fold<?4))",
    "DELETE FROM vals WHERE root=?1 AND (key=?2 OR (key>=?3 AND key<?4))",
    "INSERT OR REPLACE INTO keys(root,fold,path) VALUES(?1,?2,?3)",
    "INSERT OR REPLACE INTO vals(root,key,fold,name,seq,type,data) VALUES(?1,?2,?3,?4,?5,?6,?7)",
    "DELETE FROM vals WHERE root=?1 AND key=?2 AND fold=?3",
};

void Bind(sqlite3_stmt* s, int i, std::string_view bytes)
{
    // data() is never null, so an empty string binds as an empty BLOB, not as NULL.
    sqlite3_bind_blob(s, i, bytes.data(), int(bytes.size()), SQLITE_STATIC);
}

std::string Column(sqlite3_stmt* s, int i)
{
    const void* p = sqlite3_column_blob(s, i);
    int n = sqlite3_column_bytes(s, i);
    return p ? std::string(static_cast<const char*>(p), size_t(n)) : std::string();
}

bool Damaged(int rc)
{
    rc &= 0xFF;
    return rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT;
}

// Moves the damaged file aside as "<file>.corrupt-<time>", never over a copy kept before: a store
// damaged twice in one second gets "-2", "-3", ... after the time. Returns the name used, "" with
// `error` set when it cannot be moved.
std::string MoveAside(const std::string& file, std::string& error)
{
    char stamp[32];
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    const std::string base = file + ".corrupt-" + stamp;
    for (int n = 1;; ++n) {
        const std::string aside = n == 1 ? base : base + "-" + std::to_string(n);
        std::error_code ec;
        if (std::filesystem::exists(aside + "-wal", ec)) continue;
        if (renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0)
            return aside;
        const int failure = errno;
        if (failure == EEXIST) continue;
        if (failure == EINVAL && !std::filesystem::exists(aside, ec)) {
            // A file system without RENAME_NOREPLACE: a plain rename to a name not taken.
            std::filesystem::rename(file, aside, ec);
            if (!ec) return aside;
            error = ec.message();
            return {};
        }
        if (failure != EINVAL) {
            error = std::strerror(failure);
            return {};
        }
    }
}

// SQLite says "unable to open database file" or "attempt to write a readonly database" of a file
// it cannot write; what stands in the way tells the operator more.
std::string WriteObstacle(const std::string& file, const std::string& error)
{
    if (faccessat(AT_FDCWD, file.c_str(), F_OK, AT_EACCESS) == 0 &&
        faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) != 0) {
        return file + " cannot be written (" + std::strerror(errno) + ")";
    }
    std::string dir = std::filesystem::path(file).parent_path().string();
    if (dir.empty()) dir = ".";
    if (faccessat(AT_FDCWD, dir.c_str(), W_OK, AT_EACCESS) != 0) {
        return "the folder " + dir + " cannot be written (" + std::strerror(errno) + ")";
    }
    return error;
}

// The file as an SQLite URI, so that query parameters can be given: '%', '?' and '#' are
// escaped, and an absolute path gets an empty authority.
std::string FileUri(const std::string& file)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string uri = file.empty() || file[0] != '/' ? "file:" : "file://";
    for (unsigned char c : file) {
        if (c == '%' || c == '?' || c == '#') {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        } else {
            uri += char(c);
        }
    }
    return uri;
}

}  // namespace

void Batch::Clear()
{
    // A batch far larger than usual (an import) gives its memory back rather than keep it.
    constexpr size_t kKeep = size_t(4) << 20;
    if (bytes.capacity() > kKeep) {
        bytes = std::string();
        values = std::vector<Change>();
    }
    deletedKeys.clear();
    keys.clear();
    values.clear();
    bytes.clear();
}

Database::~Database() { Close(); }

std::string Database::Error() const { return db_ ? sqlite3_errmsg(db_) : "out of memory"; }

bool Database::Exec(const char* sql, std::string& error)
{
    char* msg = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &msg) == SQLITE_OK) return true;
    error = msg ? msg : Error();
    sqlite3_free(msg);
    return false;
}

int Database::CheckReadable(std::string& error)
{
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &s, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(s);
    std::string check = rc == SQLITE_ROW ? Column(s, 0) : "";
    sqlite3_finalize(s);
    if (check != "ok") {
        error = rc == SQLITE_ROW ? check : Error();
        return rc == SQLITE_ROW || Damaged(sqlite3_extended_errcode(db_)) ? kDamaged : kFailed;
    }

    s = nullptr;
    layout_ = -1;
    if (sqlite3_prepare_v2(db_, "PRAGMA user_version", -1, &s, nullptr) == SQLITE_OK &&
        sqlite3_step(s) == SQLITE_ROW) {
        layout_ = sqlite3_column_int(s, 0);
    }
    sqlite3_finalize(s);
    if (layout_ > kLayout || layout_ < 0) {
        error = layout_ < 0 ? Error() : "the file has a newer layout than this program knows";
        return kFailed;
    }
    return kOpened;
}

int Database::OpenOnce(const std::string& file, std::string& error)
{
    int rc =
        sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        error = WriteObstacle(file, Error());
        Close();
        return kFailed;
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, kBusyMillis);
    // SQLite quietly falls back to reading a file it may not write.
    if (sqlite3_db_readonly(db_, "main") == 1) {
        error = WriteObstacle(file, "the file is read-only");
        Close();
        return kFailed;
    }

    // WAL with a synced commit: a commit that returned is on disk, and a crash at any point
    // leaves the last committed state. The flusher commits a few times a second at most.
    sqlite3_stmt* s = nullptr;
    rc = sqlite3_prepare_v2(db_, "PRAGMA journal_mode=WAL", -1, &s, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(s);
    std::string mode = rc == SQLITE_ROW ? Column(s, 0) : "";
    sqlite3_finalize(s);
    if (rc != SQLITE_ROW || mode != "wal") {
        error = rc == SQLITE_ROW ? "the file cannot use write-ahead logging"
                                 : WriteObstacle(file, Error());
        int outcome = Damaged(sqlite3_extended_errcode(db_)) ? kDamaged : kFailed;
        Close();
        return outcome;
    }

    int outcome = CheckReadable(error);
    if (outcome != kOpened) {
        Close();
        return outcome;
    }
    if (!Exec("PRAGMA synchronous=FULL", error)) {
        Close();
        return kFailed;
    }
    // Laid out once, when new: an open never writes otherwise, so it does not wait for another
    // process's transaction, and a store in use opens while another writes it.
    if (layout_ == 0 &&
        !Exec("BEGIN IMMEDIATE;"
              "CREATE TABLE IF NOT EXISTS keys(root INTEGER NOT NULL, fold BLOB NOT NULL,"
              " path BLOB NOT NULL, PRIMARY KEY(root, fold)) WITHOUT ROWID;"
              "CREATE TABLE IF NOT EXISTS vals(root INTEGER NOT NULL, key BLOB NOT NULL,"
              " fold BLOB NOT NULL, name BLOB NOT NULL, seq INTEGER NOT NULL,"
              " type INTEGER NOT NULL, data BLOB NOT NULL,"
              " PRIMARY KEY(root, key, fold)) WITHOUT ROWID;"
              "PRAGMA user_version=1;"
              "COMMIT;",
              error)) {
        error = WriteObstacle(file, error);
        std::string ignored;
        Exec("ROLLBACK", ignored);
        Close();
        return kFailed;
    }
    layout_ = kLayout;
    return kOpened;
}

int Database::OpenToRead(const std::string& uri, std::string& error)
{
    if (sqlite3_open_v2(uri.c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) !=
        SQLITE_OK) {
        error = Error();
        Close();
        return kFailed;
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, kBusyMillis);
    int outcome = CheckReadable(error);
    if (outcome != kOpened) Close();
    return outcome;
}

bool Database::OpenReadOnly(const std::string& file, std::string& error)
{
    Close();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        error = "there is no file to read";
        return false;
    }
    if (OpenToRead(FileUri(file) + "?mode=ro", error) == kOpened) return true;
    // A WAL file needs its index file beside it, which a read-only folder or a full disk cannot
    // take. Without a log holding commits not yet in the file, the file alone is the whole
    // state and can be read as it lies.
    if (std::filesystem::file_size(file + "-wal", ec) > 0 && !ec) return false;
    std::string second;
    return OpenToRead(FileUri(file) + "?immutable=1", second) == kOpened;
}

bool Database::Open(const std::string& file, std::string& error, std::string& notice)
{
    Close();
    keptAside_.clear();
    int outcome = OpenOnce(file, error);
    if (outcome == kDamaged) {
        // Keep the damaged bytes for whoever wants to look at them; start afresh.
        std::string why;
        const std::string aside = MoveAside(file, why);
        if (aside.empty()) {
            error += "; it cannot be moved aside: " + why;
            return false;
        }
        std::error_code ec;
        std::filesystem::rename(file + "-wal", aside + "-wal", ec);
        std::filesystem::remove(file + "-shm", ec);
        keptAside_ = aside;
        notice = "the registry file " + file + " was damaged (" + error + "); kept as " + aside +
                 ", starting with an empty registry";
        error.clear();
        outcome = OpenOnce(file, error);
    }
    return outcome == kOpened;
}

bool Database::Load(std::vector<KeyRow>& keys, std::vector<ValueRow>& values, std::string& error)
{
    if (layout_ == 0) return true;  // a file never laid out (read-only) holds nothing yet
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT root, fold, path FROM keys ORDER BY root, fold", -1, &s,
                           nullptr) != SQLITE_OK) {
        error = Error();
        return false;
    }
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        keys.push_back({sqlite3_column_int(s, 0), Column(s, 1), Column(s, 2)});
    }
    sqlite3_finalize(s);
    if (rc != SQLITE_DONE) {
        error = Error();
        return false;
    }
    if (sqlite3_prepare_v2(db_,
                           "SELECT root, key, fold, name, seq, type, data FROM vals"
                           " ORDER BY root, key, seq",
                           -1, &s, nullptr) != SQLITE_OK) {
        error = Error();
        return false;
    }
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        ValueRow v;
        v.root = sqlite3_column_int(s, 0);
        v.key = Column(s, 1);
        v.fold = Column(s, 2);
        v.name = Column(s, 3);
        v.seq = sqlite3_column_int64(s, 4);
        v.type = uint32_t(sqlite3_column_int64(s, 5));
        v.data = Column(s, 6);
        values.push_back(std::move(v));
    }
    sqlite3_finalize(s);
    if (rc != SQLITE_DONE) {
        error = Error();
        return false;
    }
    return true;
}

sqlite3_stmt* Database::Prepared(Stmt which, std::string& error)
{
    if (!stmts_[which] && sqlite3_prepare_v3(db_, kSql[which], -1, SQLITE_PREPARE_PERSISTENT,
                                             &stmts_[which], nullptr) != SQLITE_OK) {
        error = Error();
        return nullptr;
    }
    // Every use binds each parameter of its statement, so the bindings need no clearing.
    sqlite3_reset(stmts_[which]);
    return stmts_[which];
}

bool Database::Write(const Batch& batch, std::string& error)
{
    if (!db_) {
        error = "not open";
        return false;
    }
    if (!Exec("BEGIN IMMEDIATE", error)) return false;
    auto step = [&](sqlite3_stmt* s) {
        if (!s) return false;
        if (sqlite3_step(s) == SQLITE_DONE) return true;
        error = Error();
        return false;
    };
    bool ok = true;
    for (size_t i = 0; ok && i < batch.deletedKeys.size(); ++i) {
        const auto& [root, fold] = batch.deletedKeys[i];
        std::string lo = fold + '\\', hi = fold + ']';
        for (Stmt which : {kDelKeys, kDelVals}) {
            sqlite3_stmt* s = Prepared(which, error);
            if (!s) {
                ok = false;
                break;
            }
            sqlite3_bind_int(s, 1, root);
            Bind(s, 2, fold);
            Bind(s, 3, lo);
            Bind(s, 4, hi);
            if (!(ok = step(s))) break;
        }
    }
    for (size_t i = 0; ok && i < batch.keys.size(); ++i) {
        const KeyRow& k = batch.keys[i];
        sqlite3_stmt* s = Prepared(kPutKey, error);
        if (s) {
            sqlite3_bind_int(s, 1, k.root);
            Bind(s, 2, k.fold);
            Bind(s, 3, k.path);
        }
        ok = step(s);
    }
    for (size_t i = 0; ok && i < batch.values.size(); ++i) {
        const Batch::Change& v = batch.values[i];
        sqlite3_stmt* s = Prepared(v.erase ? kDelVal : kPutVal, error);
        if (s) {
            sqlite3_bind_int(s, 1, v.root);
            Bind(s, 2, batch.Key(v));
            Bind(s, 3, batch.Fold(v));
            if (!v.erase) {
                Bind(s, 4, batch.Name(v));
                sqlite3_bind_int64(s, 5, v.seq);
                sqlite3_bind_int64(s, 6, v.type);
                Bind(s, 7, batch.Data(v));
            }
        }
        ok = step(s);
    }
    std::string ignored;
    if (ok && Exec("COMMIT", error)) return true;
    Exec("ROLLBACK", ignored);
    return false;
}

void Database::Close()
{
    for (auto*& s : stmts_) {
        sqlite3_finalize(s);
        s = nullptr;
    }
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

void Database::Forget()
{
    for (auto*& s : stmts_) s = nullptr;
    db_ = nullptr;
}

}  // namespace registry::detail
