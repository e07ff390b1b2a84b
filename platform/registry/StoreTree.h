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
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace registry::detail {

inline constexpr int kRootCount = 2;  // 0 HKEY_CURRENT_USER, 1 HKEY_LOCAL_MACHINE

// The registry compares names by folding ASCII letters to upper case (it also sorts that way).
std::string Fold(std::string_view name);

// Hash of a name under that folding, so a value is found by the name as the caller spells it
// without building its folded copy first (the machine data writes hundreds of values many times a
// second, and most names are too long for the short-string buffer).
uint64_t FoldedHash(std::string_view name);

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
    uint32_t hash = 0;  // low half of FoldedHash(name)
    std::string data;
    int64_t seq = 0;  // creation order within the key
    bool dirty = false;
};

// The values of one key, found by any spelling of their name. Open addressing over power-of-two
// slots that keep each name's hash beside its place, so a lookup is a mask, a compare of hashes
// and one compare of names; the values themselves lie side by side and iterate in no order
// (creation order is their seq). Adding or erasing moves values: a Value& lasts until the next.
class ValueTable {
public:
    Value* Find(std::string_view name);
    const Value* Find(std::string_view name) const;
    // A name not in the table.
    Value& Add(std::string_view name);
    void Erase(Value& value);  // one of this table's
    void Clear();
    size_t size() const { return values_.size(); }
    bool empty() const { return values_.empty(); }
    std::vector<Value>::iterator begin() { return values_.begin(); }
    std::vector<Value>::iterator end() { return values_.end(); }
    std::vector<Value>::const_iterator begin() const { return values_.begin(); }
    std::vector<Value>::const_iterator end() const { return values_.end(); }

private:
    // A slot: 0 when empty, else the hash in the high half and the value's index + 1 in the low.
    size_t SlotOf(uint32_t hash, size_t index) const;
    void Place(uint32_t hash, size_t index);
    void Grow();

    std::vector<Value> values_;
    std::vector<uint64_t> slots_;
};

struct Node : std::enable_shared_from_this<Node> {
    int root = 0;
    std::string name;  // as first written; "" for a root
    std::string path;  // below the root, names as first written
    std::string fold;  // Fold(path)
    Node* parent = nullptr;
    std::map<std::string, std::shared_ptr<Node>> children;  // by folded name
    ValueTable values;
    int64_t nextSeq = 1;
    bool deleted = false;   // removed from the tree (a handle may still hold it)
    bool keyDirty = false;  // created since the last flush
    bool listed = false;    // in the tree's list of dirty nodes
    size_t dirtyCount = 0;  // values written since the last flush (their `dirty` is set)
    std::vector<std::string> erasedValues;  // folded names deleted since the last flush

    std::vector<const Value*> ValuesInOrder() const;
};

class Tree {
public:
    // The one tree of the process, loaded from its file on first use. It is never destroyed, so
    // a static destructor that touches the registry still finds it.
    static Tree& Get()
    {
        Tree& tree = Instance();
        if (tree.state_.load(std::memory_order_acquire) == State::Unloaded) tree.Load();
        return tree;
    }
    // The tree without loading it. Never deleted: usable from static destructors and atexit.
    static Tree& Instance()
    {
        static Tree* tree = new Tree;
        return *tree;
    }

    // Over every node and value. Readers take it alone too: each holds it for a lookup and a
    // copy, and a plain mutex costs a write (hundreds of them ten times a second) far less.
    std::mutex mutex;

    // Under the lock.
    std::shared_ptr<Node> Root(int root) const { return roots_[root]; }
    static std::shared_ptr<Node> Find(const std::shared_ptr<Node>& base,
                                      const std::vector<std::string_view>& names);

    // Under the lock, taken as a WriteLock (which wakes the flusher).
    std::shared_ptr<Node> Create(const std::shared_ptr<Node>& base,
                                 const std::vector<std::string_view>& names);
    // False for a new value whose name holds a NUL (no such name is ever stored, so none is
    // ever found).
    bool Put(Node& node, std::string_view name, uint32_t type, std::string_view data);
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
    // Moves the changes into `b` (cleared, its buffers kept from the last flush).
    void TakeBatch(Batch& b);
    // A batch that did not reach the file: its rows are listed again as the tree holds them now.
    void Restore(const Batch& b);
    void MarkAll();  // every key and value, for a file started afresh
    Node* FindFolded(int root, std::string_view fold) const;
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
    Batch batch_;  // under dbMutex_: reused, so a flush does not allocate once warmed up
    std::string file_;
    bool persist_ = true;     // false: the file cannot be written (or read); memory only
    bool failing_ = false;    // a failure was reported and nothing has succeeded since
    bool discarded_ = false;  // without persist_: a change was made that no file will hold
    Store::Mode mode_ = Store::Mode::ReadWrite;  // under dbMutex_, as the file was opened
    std::string reason_;                         // why it is not ReadWrite
    std::string damagedCopy_;                    // under dbMutex_: kept aside at the open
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

// The lock over the tree for a change; on release wakes the flusher (or, after Shutdown, writes at
// once).
class WriteLock {
public:
    WriteLock() : tree_(Tree::Get()), lock_(tree_.mutex) {}
    ~WriteLock()
    {
        const bool wake = std::exchange(tree_.signal_, false);
        lock_.unlock();
        if (wake) Wake();
    }
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;
    Tree& tree() { return tree_; }

private:
    void Wake();
    Tree& tree_;
    std::unique_lock<std::mutex> lock_;
};

}  // namespace registry::detail
