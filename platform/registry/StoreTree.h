#pragma once
// Internal to the registry layer: the process-wide tree behind TRegistry and the .reg files.
// Every node and value is guarded by Tree::mutex; nothing here is for callers outside the layer.

#include "platform/registry/Store.h"
#include "platform/registry/StoreDatabase.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

namespace registry::detail {

inline constexpr int kRootCount = 2;  // 0 HKEY_CURRENT_USER, 1 HKEY_LOCAL_MACHINE

// The registry compares names by folding ASCII letters to upper case (it also sorts that way).
std::string Fold(std::string_view name);

// Hash and equality of names under that folding, so a value is found by the name as the caller
// spells it without building its folded copy first (the machine data writes hundreds of values
// many times a second, and most names are too long for the short-string buffer).
struct FoldedHash {
    using is_transparent = void;
    // Not noexcept on purpose: the standard containers then keep each key's hash beside it
    // instead of hashing every key they pass again while they walk a bucket.
    size_t operator()(std::string_view name) const;
};
struct FoldedEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const noexcept;
};

// Full name of a root ("HKEY_CURRENT_USER") and back; -1 for a root the store does not hold.
const char* RootName(int root);
int RootFromName(std::string_view name);

// Splits a key path below a base ("Software\\Orvo", a trailing "\\" allowed) into its names.
// False for an empty name inside the path or a name longer than the registry allows.
bool SplitKeyPath(std::string_view path, std::vector<std::string_view>& names);

inline constexpr size_t kMaxKeyName = 255;
inline constexpr size_t kMaxKeyDepth = 512;
inline constexpr size_t kMaxValueName = 16383;

// Value data as the registry holds it: a DWORD in 4 little-endian bytes; REG_EXPAND_SZ and
// REG_MULTI_SZ in UTF-16LE (REG_SZ is kept as 8-bit text).
std::string DwordBytes(uint32_t v);
uint32_t DwordOf(std::string_view bytes);  // 4 bytes
std::string Utf16LeBytes(std::u16string_view text);
std::string Utf16LeToAnsi(std::string_view bytes, bool stopAtNul);

struct Value {
    std::string name;  // as first written
    uint32_t type = 0;
    std::string data;
    int64_t seq = 0;  // creation order within the key
    bool dirty = false;
};

struct Node : std::enable_shared_from_this<Node> {
    int root = 0;
    std::string name;  // as first written; "" for a root
    std::string path;  // below the root, names as first written
    std::string fold;  // Fold(path)
    Node* parent = nullptr;
    std::map<std::string, std::shared_ptr<Node>> children;  // by folded name
    // By folded name; found by any spelling of it.
    std::unordered_map<std::string, Value, FoldedHash, FoldedEqual> values;
    int64_t nextSeq = 1;
    bool deleted = false;                  // removed from the tree (a handle may still hold it)
    bool keyDirty = false;                 // created since the last flush
    bool listed = false;                   // in the tree's list of dirty nodes
    std::vector<std::string> dirtyValues;  // folded names written or deleted since the last flush

    std::vector<const Value*> ValuesInOrder() const;
};

class Tree {
public:
    // The one tree of the process, loaded from its file on first use. It is never destroyed, so
    // a static destructor that touches the registry still finds it.
    static Tree& Get();
    // The tree without loading it.
    static Tree& Instance();

    std::shared_mutex mutex;  // over every node and value

    // Under a shared or exclusive lock.
    std::shared_ptr<Node> Root(int root) const { return roots_[root]; }
    static std::shared_ptr<Node> Find(const std::shared_ptr<Node>& base,
                                      const std::vector<std::string_view>& names);

    // Under the exclusive lock (WriteLock).
    std::shared_ptr<Node> Create(const std::shared_ptr<Node>& base,
                                 const std::vector<std::string_view>& names);
    void Put(Node& node, std::string_view name, uint32_t type, std::string_view data);
    bool Erase(Node& node, std::string_view name);
    void Remove(Node& node);  // the node and everything below it; not a root

    // Store's public operations.
    bool Flush();
    void Shutdown();
    void ResetForTests();
    void HoldFlusher(bool hold);
    std::string FileName();
    Store::Status Status();

private:
    friend class WriteLock;
    enum class State { Unloaded, Running, Synchronous };

    Tree() = default;
    void Load();
    void BuildFrom(const std::vector<KeyRow>& keys, const std::vector<ValueRow>& values);
    void NewRoots();
    void MarkNode(Node& node);
    void NoteChange();
    void MarkDeleted(Node& node);
    Batch TakeBatch();
    // A batch that did not reach the file: its rows are listed again as the tree holds them now.
    void Restore(const Batch& b);
    void MarkAll();  // every key and value, for a file started afresh
    Node* FindFolded(int root, const std::string& fold) const;
    void Report(const std::string& error);
    void Signal();
    void Run();
    void StopFlusher();
    static void AtExit();
    static void BeforeFork();
    static void InParentAfterFork();
    static void InChildAfterFork();

    std::shared_ptr<Node> roots_[kRootCount];
    std::vector<std::shared_ptr<Node>> dirtyNodes_;         // under mutex
    std::vector<std::pair<int, std::string>> deletedKeys_;  // under mutex: root, folded path
    bool signal_ = false;                                   // under mutex: wake the flusher

    std::atomic<State> state_{State::Unloaded};
    std::mutex loadMutex_;

    std::mutex dbMutex_;  // one flush at a time, batches in order
    Database db_;
    std::string file_;
    bool persist_ = true;     // false: the file cannot be written (or read); memory only
    bool failing_ = false;    // a failure was reported and nothing has succeeded since
    bool discarded_ = false;  // without persist_: a change was made that no file will hold
    Store::Mode mode_ = Store::Mode::ReadWrite;  // under dbMutex_, as the file was opened
    std::string reason_;                         // why it is not ReadWrite
    std::atomic<bool> quiet_{false};

    std::thread flusher_;
    std::mutex wakeMutex_;
    std::condition_variable wakeCv_;
    bool pending_ = false;  // under wakeMutex_
    bool retry_ = false;
    bool stop_ = false;
    bool hold_ = false;
    std::chrono::steady_clock::time_point pendingSince_, retryAt_;
};

// Exclusive lock over the tree; on release wakes the flusher (or, after Shutdown, writes at once).
class WriteLock {
public:
    WriteLock() : tree_(Tree::Get()), lock_(tree_.mutex) {}
    ~WriteLock();
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;
    Tree& tree() { return tree_; }

private:
    Tree& tree_;
    std::unique_lock<std::shared_mutex> lock_;
};

}  // namespace registry::detail
