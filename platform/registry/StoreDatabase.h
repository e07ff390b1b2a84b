#pragma once
// Internal to the registry layer: the SQLite file behind the tree. Paths and names are kept as
// byte strings (BLOBs): they are Windows-1252 text, not UTF-8.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace registry::detail {

struct KeyRow {
    int root = 0;
    std::string fold;  // folded path below the root
    std::string path;  // names as first written
};

struct ValueRow {
    int root = 0;
    std::string key;  // folded path of its key
    std::string fold;
    std::string name;
    int64_t seq = 0;
    uint32_t type = 0;
    std::string data;
    bool erase = false;  // a deleted value: only root, key and fold count
};

// Changes since the last flush, applied in one transaction: deleted subtrees first, then the
// keys and values as they are now. A batch only ever touches the rows it names, so what another
// process wrote to the same file meanwhile stays. The values' bytes lie in one buffer, so a
// batch reused from flush to flush allocates nothing once it has grown to its usual size.
struct Batch {
    struct Change {
        int root = 0;
        bool erase = false;  // a deleted value: only root, key and fold count
        uint32_t type = 0;
        int64_t seq = 0;
        size_t key = 0, keySize = 0;  // folded path of its key, in bytes
        size_t name = 0, fold = 0, nameSize = 0;
        size_t data = 0, dataSize = 0;
    };
    std::vector<std::pair<int, std::string>> deletedKeys;
    std::vector<KeyRow> keys;
    std::vector<Change> values;
    std::string bytes;

    size_t Append(std::string_view s)
    {
        size_t at = bytes.size();
        bytes.append(s);
        return at;
    }
    std::string_view View(size_t at, size_t size) const { return {bytes.data() + at, size}; }
    std::string_view Key(const Change& c) const { return View(c.key, c.keySize); }
    std::string_view Fold(const Change& c) const { return View(c.fold, c.nameSize); }
    std::string_view Name(const Change& c) const { return View(c.name, c.nameSize); }
    std::string_view Data(const Change& c) const { return View(c.data, c.dataSize); }

    bool empty() const { return deletedKeys.empty() && keys.empty() && values.empty(); }
    void Clear();
};

class Database {
public:
    Database() = default;
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens (creating when missing) the file for reading and writing. A file SQLite finds damaged
    // is moved aside as "<file>.corrupt-<time>" and a fresh one started; `notice` then says so
    // and KeptAside names the copy.
    // A file that can be read but not written fails with the reason in `error`.
    bool Open(const std::string& file, std::string& error, std::string& notice);
    // Opens an existing file only to read it (a read-only file or folder, a full disk); Write
    // then fails. Nothing is created, moved or changed.
    bool OpenReadOnly(const std::string& file, std::string& error);
    bool Load(std::vector<KeyRow>& keys, std::vector<ValueRow>& values, std::string& error);
    bool Write(const Batch& batch, std::string& error);
    void Close();
    // After fork: the child must not touch the parent's connection; drop it without closing.
    void Forget();
    bool IsOpen() const { return db_ != nullptr; }
    // The name the last Open kept a damaged file under; "" when it found none.
    const std::string& KeptAside() const { return keptAside_; }

private:
    enum Stmt { kDelKeys, kDelVals, kPutKey, kPutVal, kDelVal, kStmtCount };
    int OpenOnce(const std::string& file, std::string& error);
    int OpenToRead(const std::string& uri, std::string& error);
    int CheckReadable(std::string& error);
    bool Exec(const char* sql, std::string& error);
    sqlite3_stmt* Prepared(Stmt which, std::string& error);
    std::string Error() const;

    sqlite3* db_ = nullptr;
    int layout_ = -1;  // the file's user_version once opened
    std::string keptAside_;
    sqlite3_stmt* stmts_[kStmtCount] = {};
};

}  // namespace registry::detail
