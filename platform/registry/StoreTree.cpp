#include "platform/registry/StoreTree.h"

#include "platform/rtl/Encoding.h"

#include <pthread.h>

#ifdef KAVRON_THREAD_SANITIZER
#include <sanitizer/tsan_interface.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <stdexcept>
#include <thread>

namespace registry::detail {
namespace {

// A change waits this long for others to join its transaction; with a flush of a few
// milliseconds that keeps every change well inside 200 ms of reaching the file.
constexpr auto kWindow = std::chrono::milliseconds(50);
constexpr auto kRetry = std::chrono::seconds(1);

const char* const kRootNames[kRootCount] = {"HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE"};

std::string Join(const std::string& path, std::string_view name)
{
    if (path.empty()) return std::string(name);
    std::string s;
    s.reserve(path.size() + 1 + name.size());
    s.append(path).append(1, '\\').append(name);
    return s;
}

// Makes a lock the forking thread took before the fork anew in the child. Unlocking is no way:
// a read-write lock names its writer by a thread id the child's thread does not have. A thread
// checker is told of the release, or it would take the lock for held from then on.
template <typename Lock>
void RemakeAfterFork(Lock& lock)
{
#ifdef KAVRON_THREAD_SANITIZER
    __tsan_mutex_pre_unlock(&lock, 0);
    __tsan_mutex_post_unlock(&lock, 0);
#endif
    new (&lock) Lock();
}

}  // namespace

std::string Fold(std::string_view name)
{
    std::string s(name);
    for (char& c : s) {
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    }
    return s;
}

namespace {

// Eight name bytes at a time, ASCII letters folded to upper case. Bytes from 0x80 up are left as
// they are, as Fold leaves them.
inline uint64_t FoldWord(uint64_t b)
{
    constexpr uint64_t ones = 0x0101010101010101ull, high = 0x8080808080808080ull;
    const uint64_t low7 = b & ~high;
    const uint64_t atLeastA = low7 + (0x80 - 'a') * ones;    // high bit: >= 'a'
    const uint64_t aboveZ = low7 + (0x80 - 'z' - 1) * ones;  // high bit: > 'z'
    const uint64_t lower = ~b & atLeastA & ~aboveZ & high;
    return b - (lower >> 2);  // 0x80 >> 2 is the case bit 0x20
}

// Word i of the name, little-endian (a short last word is padded with zeros). Loads are whole
// words: a short copy into a word and a load of it back would stall on store forwarding.
inline uint64_t Word(std::string_view s, size_t i)
{
    uint64_t w = 0;
    const size_t at = 8 * i, left = s.size() - at;
    if (left >= 8) {
        std::memcpy(&w, s.data() + at, 8);
    } else if (s.size() >= 8) {
        std::memcpy(&w, s.data() + s.size() - 8, 8);
        w >>= 8 * (8 - left);
    } else {
        for (size_t k = 0; k < left; ++k) w |= uint64_t(uint8_t(s[at + k])) << (8 * k);
    }
    return w;
}

}  // namespace

namespace {

// The table's lookups inline these: a write is little more than one hash and one compare.
[[gnu::always_inline]] inline uint64_t HashFolded(std::string_view name)
{
    uint64_t h = 0x9E3779B97F4A7C15ull ^ name.size();
    for (size_t i = 0; 8 * i < name.size(); ++i) {
        h = (h ^ FoldWord(Word(name, i))) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 32;
    }
    return h;
}

[[gnu::always_inline]] inline bool EqualFolded(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; 8 * i < a.size(); ++i) {
        // Callers mostly spell a name as it was first written: folding only where bytes differ.
        const uint64_t wa = Word(a, i), wb = Word(b, i);
        if (wa != wb && FoldWord(wa) != FoldWord(wb)) return false;
    }
    return true;
}

}  // namespace

uint64_t FoldedHash(std::string_view name) { return HashFolded(name); }

const char* RootName(int root) { return root >= 0 && root < kRootCount ? kRootNames[root] : ""; }

int RootFromName(std::string_view name)
{
    std::string f = Fold(name);
    if (f == "HKEY_CURRENT_USER" || f == "HKCU") return 0;
    if (f == "HKEY_LOCAL_MACHINE" || f == "HKLM") return 1;
    return -1;
}

bool SplitKeyPath(std::string_view path, std::vector<std::string_view>& names)
{
    names.clear();
    if (!path.empty() && path.back() == '\\') path.remove_suffix(1);
    if (path.empty()) return true;
    size_t start = 0;
    for (;;) {
        size_t end = path.find('\\', start);
        std::string_view name =
            path.substr(start, end == std::string_view::npos ? end : end - start);
        // Key names are printable, as Windows has them: a control character (a line break
        // above all) could not be written to a registry file's key line and read back.
        const bool control = std::any_of(
            name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
        if (name.empty() || name.size() > kMaxKeyName || control || names.size() == kMaxKeyDepth) {
            return false;
        }
        names.push_back(name);
        if (end == std::string_view::npos) return true;
        start = end + 1;
    }
}

std::string DwordBytes(uint32_t v)
{
    const char b[4] = {char(v & 0xFF), char(v >> 8 & 0xFF), char(v >> 16 & 0xFF), char(v >> 24)};
    return std::string(b, 4);
}

uint32_t DwordOf(std::string_view d)
{
    auto b = [&](int i) { return uint32_t(static_cast<unsigned char>(d[i])); };
    return b(0) | b(1) << 8 | b(2) << 16 | b(3) << 24;
}

std::string Utf16LeBytes(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size() * 2);
    for (char16_t c : text) {
        out += char(c & 0xFF);
        out += char(c >> 8);
    }
    return out;
}

std::string Utf16LeToAnsi(std::string_view d, bool stopAtNul)
{
    std::u16string u;
    u.reserve(d.size() / 2);
    for (size_t i = 0; i + 1 < d.size(); i += 2) {
        auto c =
            char16_t(static_cast<unsigned char>(d[i]) | static_cast<unsigned char>(d[i + 1]) << 8);
        if (c == 0 && stopAtNul) break;
        u.push_back(c);
    }
    return rtl::Utf16ToCp1252(u);
}

// ---- the value table ----

namespace {
constexpr size_t kNoSlot = size_t(-1);
inline uint32_t SlotHash(uint64_t slot) { return uint32_t(slot >> 32); }
inline size_t SlotIndex(uint64_t slot) { return size_t(uint32_t(slot)) - 1; }
}  // namespace

const Value* ValueTable::Find(std::string_view name) const
{
    if (slots_.empty()) return nullptr;
    const auto hash = uint32_t(HashFolded(name));
    const size_t mask = slots_.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const uint64_t slot = slots_[i];
        if (slot == 0) return nullptr;
        if (SlotHash(slot) == hash) {
            const Value& v = values_[SlotIndex(slot)];
            if (EqualFolded(v.name, name)) return &v;
        }
    }
}

Value* ValueTable::Find(std::string_view name)
{
    return const_cast<Value*>(static_cast<const ValueTable&>(*this).Find(name));
}

size_t ValueTable::SlotOf(uint32_t hash, size_t index) const
{
    const size_t mask = slots_.size() - 1;
    const uint64_t want = uint64_t(hash) << 32 | (index + 1);
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        if (slots_[i] == want) return i;
        if (slots_[i] == 0) return kNoSlot;
    }
}

void ValueTable::Place(uint32_t hash, size_t index)
{
    const size_t mask = slots_.size() - 1;
    size_t i = hash & mask;
    while (slots_[i] != 0) i = (i + 1) & mask;
    slots_[i] = uint64_t(hash) << 32 | (index + 1);
}

void ValueTable::Grow()
{
    // At most half the slots in use keeps the runs short.
    slots_.assign(std::max<size_t>(8, slots_.size() * 2), 0);
    for (size_t k = 0; k < values_.size(); ++k) Place(values_[k].hash, k);
}

Value& ValueTable::Add(std::string_view name)
{
    if (values_.size() >= UINT32_MAX - 1) throw std::length_error("too many values in one key");
    if (2 * (values_.size() + 1) > slots_.size()) Grow();
    Value& v = values_.emplace_back();
    v.name.assign(name.data(), name.size());
    v.hash = uint32_t(FoldedHash(name));
    Place(v.hash, values_.size() - 1);
    return v;
}

void ValueTable::Erase(Value& value)
{
    const size_t index = size_t(&value - values_.data());
    const size_t mask = slots_.size() - 1;
    size_t hole = SlotOf(value.hash, index);
    // Backward shift: each later slot of the run whose home lies at or before the hole moves
    // into it, so a lookup never meets a gap inside its run and no slot is ever a tombstone.
    for (size_t j = hole;;) {
        j = (j + 1) & mask;
        const uint64_t slot = slots_[j];
        if (slot == 0) break;
        const size_t home = SlotHash(slot) & mask;
        if (((j - home) & mask) >= ((j - hole) & mask)) {
            slots_[hole] = slot;
            hole = j;
        }
    }
    slots_[hole] = 0;
    const size_t last = values_.size() - 1;
    if (index != last) {
        slots_[SlotOf(values_[last].hash, last)] = uint64_t(values_[last].hash) << 32 | (index + 1);
        values_[index] = std::move(values_[last]);
    }
    values_.pop_back();
}

void ValueTable::Clear()
{
    values_ = std::vector<Value>();
    slots_ = std::vector<uint64_t>();
}

std::vector<const Value*> Node::ValuesInOrder() const
{
    std::vector<const Value*> list;
    list.reserve(values.size());
    for (const Value& v : values) list.push_back(&v);
    std::sort(list.begin(), list.end(),
              [](const Value* a, const Value* b) { return a->seq < b->seq; });
    return list;
}

// ---- tree operations (callers hold the lock) ----

std::shared_ptr<Node> Tree::Find(const std::shared_ptr<Node>& base,
                                 const std::vector<std::string_view>& names)
{
    if (!base || base->deleted) return nullptr;
    std::shared_ptr<Node> node = base;
    for (std::string_view name : names) {
        auto it = node->children.find(Fold(name));
        if (it == node->children.end()) return nullptr;
        node = it->second;
    }
    return node;
}

std::shared_ptr<Node> Tree::Create(const std::shared_ptr<Node>& base,
                                   const std::vector<std::string_view>& names)
{
    if (!base || base->deleted) return nullptr;
    std::shared_ptr<Node> node = base;
    for (std::string_view name : names) {
        std::string fold = Fold(name);
        auto it = node->children.find(fold);
        if (it != node->children.end()) {
            node = it->second;
            continue;
        }
        auto child = std::make_shared<Node>();
        child->root = node->root;
        child->name = std::string(name);
        child->path = Join(node->path, name);
        child->fold = Join(node->fold, fold);
        child->parent = node.get();
        child->keyDirty = true;
        node->children.emplace(std::move(fold), child);
        MarkNode(*child);
        node = std::move(child);
    }
    return node;
}

bool Tree::Put(Node& node, std::string_view name, uint32_t type, std::string_view data)
{
    Value* v = node.values.Find(name);
    if (!v) {
        if (name.find('\0') != std::string_view::npos) return false;
        v = &node.values.Add(name);
        v->seq = node.nextSeq++;
    }
    v->type = type;
    if (v->data.size() == data.size() && data.size() <= 8) {
        // A DWORD or a float rewritten: a byte loop the compiler unrolls, not a call to memmove.
        for (size_t k = 0; k < data.size(); ++k) v->data[k] = data[k];
    } else {
        v->data.assign(data.data(), data.size());
    }
    if (!v->dirty) {
        v->dirty = true;
        ++node.dirtyCount;
        MarkNode(node);
    }
    return true;
}

bool Tree::Erase(Node& node, std::string_view name)
{
    Value* v = node.values.Find(name);
    if (!v) return false;
    if (v->dirty) --node.dirtyCount;
    node.erasedValues.push_back(Fold(v->name));
    node.values.Erase(*v);
    MarkNode(node);
    return true;
}

void Tree::Remove(Node& node)
{
    if (node.deleted || !node.parent) return;
    NoteChange();
    deletedKeys_.emplace_back(node.root, node.fold);
    Node* parent = node.parent;
    std::string fold = Fold(node.name);
    MarkDeleted(node);
    parent->children.erase(fold);  // may free the node: nothing after this
}

void Tree::MarkDeleted(Node& node)
{
    node.deleted = true;
    for (auto& [fold, child] : node.children) MarkDeleted(*child);
    node.children.clear();
    node.values.Clear();
    node.dirtyCount = 0;
    node.erasedValues.clear();
    node.parent = nullptr;
}

void Tree::NoteChange()
{
    if (dirtyNodes_.empty() && deletedKeys_.empty()) signal_ = true;
}

void Tree::MarkNode(Node& node)
{
    if (node.listed) return;
    NoteChange();
    node.listed = true;
    dirtyNodes_.push_back(node.shared_from_this());
}

void Tree::TakeBatch(Batch& b)
{
    b.deletedKeys.swap(deletedKeys_);
    for (auto& n : dirtyNodes_) {
        n->listed = false;
        if (n->deleted) continue;
        if (n->keyDirty) {
            b.keys.push_back({n->root, n->fold, n->path});
            n->keyDirty = false;
        }
        if (n->erasedValues.empty() && n->dirtyCount == 0) continue;
        Batch::Change c;
        c.root = n->root;
        c.key = b.Append(n->fold);
        c.keySize = n->fold.size();
        // Deletions first: a value deleted and made again since the last flush ends up written.
        c.erase = true;
        for (const std::string& fold : n->erasedValues) {
            c.fold = b.Append(fold);
            c.nameSize = fold.size();
            b.values.push_back(c);
        }
        n->erasedValues.clear();
        c.erase = false;
        for (Value& v : n->values) {
            if (n->dirtyCount == 0) break;
            if (!v.dirty) continue;
            v.dirty = false;
            --n->dirtyCount;
            c.type = v.type;
            c.seq = v.seq;
            c.nameSize = v.name.size();
            c.name = b.Append(v.name);
            c.fold = b.Append(v.name);
            for (size_t k = 0; k < c.nameSize; ++k) {
                char& ch = b.bytes[c.fold + k];
                if (ch >= 'a' && ch <= 'z') ch = char(ch - 'a' + 'A');
            }
            c.dataSize = v.data.size();
            c.data = b.Append(v.data);
            b.values.push_back(c);
        }
    }
    dirtyNodes_.clear();
}

Node* Tree::FindFolded(int root, std::string_view fold) const
{
    Node* node = roots_[root].get();
    size_t start = 0;
    std::string part;
    while (node && start < fold.size()) {
        size_t end = fold.find('\\', start);
        if (end == std::string_view::npos) end = fold.size();
        part.assign(fold.substr(start, end - start));
        auto it = node->children.find(part);
        node = it == node->children.end() ? nullptr : it->second.get();
        start = end + 1;
    }
    return node;
}

void Tree::Restore(const Batch& b)
{
    // Its deletions came before anything listed since, and deletions are written first anyway.
    deletedKeys_.insert(deletedKeys_.begin(), b.deletedKeys.begin(), b.deletedKeys.end());
    if (!b.deletedKeys.empty()) NoteChange();
    // Each row is listed again on its node as it is now; a node no longer in the tree was
    // deleted since, and that deletion is listed.
    for (const KeyRow& k : b.keys) {
        Node* n = FindFolded(k.root, k.fold);
        if (!n) continue;
        n->keyDirty = true;
        MarkNode(*n);
    }
    for (const Batch::Change& row : b.values) {
        Node* n = FindFolded(row.root, b.Key(row));
        if (!n) continue;
        const std::string_view fold = b.Fold(row);
        if (Value* v = n->values.Find(fold)) {
            if (v->dirty) continue;
            v->dirty = true;
            ++n->dirtyCount;
        } else if (std::find(n->erasedValues.begin(), n->erasedValues.end(), fold) ==
                   n->erasedValues.end()) {
            n->erasedValues.emplace_back(fold);  // gone: the flush deletes it
        }
        MarkNode(*n);
    }
}

void WriteLock::Wake()
{
    if (tree_.state_.load(std::memory_order_acquire) == Tree::State::Synchronous) {
        tree_.Flush();
    } else {
        tree_.Signal();
    }
}

// ---- loading ----

void Tree::NewRoots()
{
    for (int r = 0; r < kRootCount; ++r) {
        roots_[r] = std::make_shared<Node>();
        roots_[r]->root = r;
    }
}

void Tree::BuildFrom(const std::vector<KeyRow>& keys, const std::vector<ValueRow>& values)
{
    std::vector<std::string_view> names;
    for (const KeyRow& k : keys) {
        if (k.root < 0 || k.root >= kRootCount || !SplitKeyPath(k.path, names)) continue;
        Create(roots_[k.root], names);
    }
    for (const ValueRow& v : values) {
        if (v.root < 0 || v.root >= kRootCount || !SplitKeyPath(v.key, names)) continue;
        std::shared_ptr<Node> node = Create(roots_[v.root], names);
        Value* found = node->values.Find(v.name);
        Value& value = found ? *found : node->values.Add(v.name);
        value.type = v.type;
        value.data = v.data;
        value.seq = v.seq;
        node->nextSeq = std::max(node->nextSeq, v.seq + 1);
    }
    // What was read is what the file holds; only keys made up for stray values need writing.
    auto byPath = [](const KeyRow& a, const KeyRow& b) {
        return a.root != b.root ? a.root < b.root : a.fold < b.fold;
    };
    std::erase_if(dirtyNodes_, [&](const std::shared_ptr<Node>& n) {
        if (!std::binary_search(keys.begin(), keys.end(), KeyRow{n->root, n->fold, {}}, byPath)) {
            return false;
        }
        n->keyDirty = false;
        n->listed = false;
        return true;
    });
}

void Tree::Load()
{
    std::lock_guard g(loadMutex_);
    if (state_.load() != State::Unloaded) return;
    static std::once_flag hooks;
    std::call_once(hooks, [] {
        std::atexit(&Tree::AtExit);
        pthread_atfork(&Tree::BeforeFork, &Tree::InParentAfterFork, &Tree::InChildAfterFork);
    });

    const char* env = std::getenv("KAVRON_REGISTRY");
    std::error_code ec;
    std::filesystem::path p = env && *env ? env : "registry.db";
    std::filesystem::path abs = std::filesystem::absolute(p, ec);
    {
        std::lock_guard d(dbMutex_);
        std::unique_lock lk(mutex);
        file_ = (ec ? p : abs).string();
        NewRoots();
        persist_ = true;
        failing_ = false;
        discarded_ = false;
        mode_ = Store::Mode::ReadWrite;
        reason_.clear();
        damagedCopy_.clear();
        std::string error, notice;
        std::vector<KeyRow> keys;
        std::vector<ValueRow> values;
        // Another process's transaction on the file (a settings import, another program's flush
        // or checkpoint) can outlast one busy wait on a loaded machine: the start waits for the
        // store, up to a minute, rather than run on without its settings.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        bool loaded = false;
        bool told = false;
        for (;;) {
            keys.clear();
            values.clear();
            error.clear();
            loaded = db_.Open(file_, error, notice) && db_.Load(keys, values, error);
            if (!db_.KeptAside().empty()) damagedCopy_ = db_.KeptAside();
            const bool locked = error.find("locked") != std::string::npos ||
                                error.find("busy") != std::string::npos;
            if (loaded || !locked || std::chrono::steady_clock::now() >= giveUp) break;
            db_.Close();
            if (!told)
                std::fprintf(stderr, "registry: %s is held by another process (%s); waiting\n",
                             file_.c_str(), error.c_str());
            told = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (loaded) {
            BuildFrom(keys, values);
        } else {
            // Never overwrite a file we could not read, and never start on defaults while a
            // readable file lies there: read it, and keep this session's changes in memory.
            db_.Close();
            persist_ = false;
            reason_ = error;
            std::string readError;
            keys.clear();
            values.clear();
            if (db_.OpenReadOnly(file_, readError) && db_.Load(keys, values, readError)) {
                BuildFrom(keys, values);
                mode_ = Store::Mode::ReadOnly;
                std::fprintf(stderr,
                             "registry: settings are read from %s but cannot be saved: %s\n",
                             file_.c_str(), error.c_str());
            } else {
                mode_ = Store::Mode::MemoryOnly;
                std::fprintf(stderr,
                             "registry: cannot read %s: %s; settings are kept in memory only\n",
                             file_.c_str(), error.c_str());
            }
            db_.Close();
        }
        if (!notice.empty()) std::fprintf(stderr, "registry: %s\n", notice.c_str());
        signal_ = false;  // the flusher starts with pending_ set below when anything is listed
    }
    {
        std::lock_guard w(wakeMutex_);
        stop_ = false;
        pending_ = !dirtyNodes_.empty();
        pendingSince_ = std::chrono::steady_clock::now();
        retry_ = false;
    }
    flusher_ = std::thread([this] {
        pthread_setname_np(pthread_self(), "registry-flush");
        Run();
    });
    state_.store(State::Running, std::memory_order_release);
}

// ---- flushing ----

void Tree::Report(const std::string& error)
{
    if (failing_) return;
    failing_ = true;
    if (!quiet_.load()) {
        std::fprintf(stderr, "registry: cannot save settings to %s: %s\n", file_.c_str(),
                     error.c_str());
    }
}

bool Tree::Flush()
{
    if (state_.load(std::memory_order_acquire) == State::Unloaded) return true;
    std::lock_guard g(dbMutex_);
    Batch& b = batch_;
    b.Clear();
    {
        std::unique_lock lk(mutex);
        TakeBatch(b);
    }
    if (!persist_) {
        // Nothing to save succeeds (an export from a read-only store); a change, once made,
        // fails every flush after it.
        discarded_ = discarded_ || !b.empty();
        return !discarded_;
    }
    if (b.empty()) return true;
    std::string error, notice;
    bool ok = db_.IsOpen() || db_.Open(file_, error, notice);
    if (ok && !notice.empty()) {
        // The file was found damaged and started afresh: it holds nothing of ours any more.
        if (!quiet_.load()) std::fprintf(stderr, "registry: %s\n", notice.c_str());
        std::unique_lock lk(mutex);
        Restore(b);
        MarkAll();
        b.Clear();
        TakeBatch(b);
    }
    if (ok && !db_.Write(b, error)) {
        ok = false;
        db_.Close();
    }
    if (!ok) {
        // Nothing of the batch reached the file: its changes are listed again, to be written
        // with whatever comes next. Rows of the file other than these are never touched.
        Report(error);
        std::unique_lock lk(mutex);
        Restore(b);
        return false;
    }
    failing_ = false;
    return true;
}

void Tree::MarkAll()
{
    std::vector<Node*> stack;
    for (auto& r : roots_) stack.push_back(r.get());
    while (!stack.empty()) {
        Node* n = stack.back();
        stack.pop_back();
        if (n->parent) n->keyDirty = true;
        for (Value& v : n->values) {
            if (v.dirty) continue;
            v.dirty = true;
            ++n->dirtyCount;
        }
        MarkNode(*n);
        for (auto& [fold, c] : n->children) stack.push_back(c.get());
    }
}

void Tree::Signal()
{
    {
        std::lock_guard w(wakeMutex_);
        if (pending_) return;
        pending_ = true;
        pendingSince_ = std::chrono::steady_clock::now();
    }
    wakeCv_.notify_one();
}

void Tree::Run()
{
    std::unique_lock lk(wakeMutex_);
    while (!stop_) {
        if (hold_ || (!pending_ && !retry_)) {
            wakeCv_.wait(lk);
            continue;
        }
        auto due = retry_ ? retryAt_ : pendingSince_ + kWindow;
        if (wakeCv_.wait_until(lk, due, [this] { return stop_ || hold_; })) continue;
        pending_ = false;
        lk.unlock();
        bool ok = Flush();
        lk.lock();
        retry_ = !ok && persist_;
        if (retry_) retryAt_ = std::chrono::steady_clock::now() + kRetry;
    }
}

void Tree::StopFlusher()
{
    {
        std::lock_guard w(wakeMutex_);
        stop_ = true;
    }
    wakeCv_.notify_all();
    if (flusher_.joinable() && flusher_.get_id() != std::this_thread::get_id()) flusher_.join();
}

void Tree::Shutdown()
{
    if (state_.load() == State::Unloaded) return;
    StopFlusher();
    // From here on every change writes itself, so nothing made during the last flush is left.
    state_.store(State::Synchronous, std::memory_order_release);
    Flush();
    std::lock_guard g(dbMutex_);
    db_.Close();
}

void Tree::ResetForTests()
{
    Shutdown();
    std::lock_guard l(loadMutex_);
    std::lock_guard g(dbMutex_);
    std::unique_lock lk(mutex);
    for (auto& r : roots_) {
        if (r) MarkDeleted(*r);
    }
    dirtyNodes_.clear();
    deletedKeys_.clear();
    signal_ = false;
    quiet_ = false;
    state_.store(State::Unloaded, std::memory_order_release);
}

void Tree::HoldFlusher(bool hold)
{
    {
        std::lock_guard w(wakeMutex_);
        hold_ = hold;
    }
    wakeCv_.notify_all();
}

std::string Tree::FileName()
{
    std::lock_guard g(dbMutex_);
    return file_;
}

Store::Status Tree::Status()
{
    std::lock_guard g(dbMutex_);
    return {mode_, reason_, damagedCopy_};
}

void Tree::AtExit()
{
    Tree& t = Instance();
    if (t.state_.load() == State::Unloaded) return;
    // The home may be gone already (a test harness removes it): nothing to save to, say nothing.
    std::error_code ec;
    std::filesystem::path dir = std::filesystem::path(t.FileName()).parent_path();
    if (!std::filesystem::is_directory(dir, ec)) t.quiet_ = true;
    t.Shutdown();
}

// A fork (a test's child process; programs are started with posix_spawn, which runs no fork
// handlers) waits for a flush in progress, so the child's copy of the tree is whole.
void Tree::BeforeFork()
{
    Tree& t = Instance();
    t.loadMutex_.lock();
    t.dbMutex_.lock();
    t.mutex.lock();
    t.wakeMutex_.lock();
}

void Tree::InParentAfterFork()
{
    Tree& t = Instance();
    t.wakeMutex_.unlock();
    t.mutex.unlock();
    t.dbMutex_.unlock();
    t.loadMutex_.unlock();
}

void Tree::InChildAfterFork()
{
    // Only the forking thread lives on in the child: its locks start afresh, the flusher is gone
    // and the connection is the parent's. A loaded tree stays in memory and the child never
    // writes the parent's file.
    Tree& t = Instance();
    new (&t.wakeCv_) std::condition_variable();
    RemakeAfterFork(t.wakeMutex_);
    RemakeAfterFork(t.mutex);
    RemakeAfterFork(t.dbMutex_);
    RemakeAfterFork(t.loadMutex_);
    if (t.state_.load() == State::Unloaded) return;
    new (&t.flusher_) std::thread();  // forget the parent's flusher without touching it
    t.db_.Forget();
    t.persist_ = false;
    t.pending_ = t.retry_ = false;
    t.state_.store(State::Synchronous);
}

}  // namespace registry::detail
