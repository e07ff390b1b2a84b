#include "platform/plc32/Image.h"

#include "platform/plc32/CallGate.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <new>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace plc32 {

namespace {

constexpr uint32_t kMagic = 0x4C50564B;  // "KVPL"
constexpr uint32_t kVersion = 5;
constexpr uint32_t kMaxEntries = 256;
constexpr uint32_t kUnreadable = 1;
constexpr uint32_t kUnwritable = 2;
constexpr int kMaxDbNumber = 65535;
constexpr int kMaxBlockWords = 32767;
constexpr int kMaxAreaBytes = 65536;
constexpr uint32_t kMaxSlowMicros = 10'000'000;

// Read by the program with pread before it maps anything, so it stays plain and comes first.
struct Prefix {
    uint64_t generation;
    uint32_t magic;  // written last by the creator, with release order
    uint32_t version;
};

bool ValidName(const std::string& name)
{
    return name.size() >= 2 && name.size() < 250 && name[0] == '/' &&
           name.find('/', 1) == std::string::npos;
}

uint64_t NewGeneration(uint64_t previous)
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    uint64_t now = uint64_t(ts.tv_sec) * 1'000'000'000u + uint64_t(ts.tv_nsec);
    return now > previous ? now : previous + 1;
}

void SetError(std::string* error, const std::string& text)
{
    if (error) *error = text;
}

std::string Errno(const std::string& what) { return what + ": " + std::strerror(errno); }

bool IsProcessArea(char area) { return area == 'E' || area == 'A' || area == 'M'; }

// One S7 word per two bytes, swapped between the S7 and the PC order.
void CopySwapped(uint8_t* dst, const uint8_t* src, size_t words)
{
    for (size_t k = 0; k < words; ++k) {
        dst[2 * k] = src[2 * k + 1];
        dst[2 * k + 1] = src[2 * k];
    }
}

}  // namespace

uint64_t ProcessStartTicks(pid_t pid)
{
    if (pid <= 0) return 0;
    char path[40];
    std::snprintf(path, sizeof path, "/proc/%d/stat", int(pid));
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    char text[1024];
    const ssize_t n = read(fd, text, sizeof text - 1);
    close(fd);
    if (n <= 0) return 0;
    text[n] = '\0';
    // The command's name (field 2) stands in parentheses and may itself hold spaces and ')': the
    // fields are counted from its last ')'. The start is field 22.
    const char* p = std::strrchr(text, ')');
    if (!p) return 0;
    ++p;
    for (int field = 2; *p && field < 22; ++p)
        if (*p == ' ') ++field;
    return std::strtoull(p, nullptr, 10);
}

bool ProcessStillLives(pid_t pid, uint64_t startTicks)
{
    if (pid <= 0 || (kill(pid, 0) != 0 && errno != EPERM)) return false;
    if (startTicks == 0) return true;
    const uint64_t now = ProcessStartTicks(pid);
    return now == 0 || now == startTicks;
}

struct Image::Entry {
    uint32_t area;  // 'D', 'E', 'A' or 'M'
    int32_t number;
    uint32_t lengthBytes;
    uint32_t offset;  // from the start of the image
    std::atomic<uint32_t> flags;
    std::atomic<int32_t> shortBytes;    // -1: no short length
    std::atomic<int32_t> failReads;     // reads starting at failFirst still to fail
    std::atomic<int32_t> failFirst;     // byte offset
    std::atomic<int32_t> refusedFirst;  // byte offset of the refused word; -1 off
    std::atomic<int32_t> refusedValue;
    std::atomic<uint64_t> calls;  // data-exchange calls that named it, answered or not
};

struct Image::Header {
    Prefix prefix;
    uint64_t totalSize;
    uint64_t ownerStart;  // the creator's start (ProcessStartTicks), so a reused pid is not it
    int32_t ownerPid;
    uint32_t entryCount;
    std::atomic<uint32_t> closed;
    std::atomic<uint32_t> linkDown;
    std::atomic<uint32_t> slowMicros;
    pthread_mutex_t mutex;
    Entry entries[kMaxEntries];
};

static_assert(std::atomic<uint32_t>::is_always_lock_free &&
                  std::atomic<int32_t>::is_always_lock_free &&
                  std::atomic<uint64_t>::is_always_lock_free,
              "the image's flags are shared between processes");

Image::Image(void* base, size_t size, std::string name, bool shared, bool owner)
    : base_(base), size_(size), name_(std::move(name)), shared_(shared), owner_(owner)
{
}

Image::~Image()
{
    if (owner_) {
        header().closed.store(1, std::memory_order_release);
        // Unlink only our own publication, never a successor's that took the name since.
        if (shared_ && NameLeadsHere()) shm_unlink(name_.c_str());
        if (!shared_) pthread_mutex_destroy(&header().mutex);
    }
    munmap(base_, size_);
}

Image::Header& Image::header() const { return *static_cast<Header*>(base_); }

std::shared_ptr<Image> Image::CreateShared(const std::string& name, const ImageLayout& layout,
                                           std::string* error)
{
    return Create(name, layout, true, error);
}

std::shared_ptr<Image> Image::CreatePrivate(const ImageLayout& layout, std::string* error)
{
    return Create("", layout, false, error);
}

std::shared_ptr<Image> Image::Create(const std::string& name, const ImageLayout& layout,
                                     bool shared, std::string* error)
{
    struct Planned {
        char area;
        int number;
        uint32_t bytes;
    };
    std::vector<Planned> planned;
    for (const auto& b : layout.blocks) {
        if (b.number < 1 || b.number > kMaxDbNumber) {
            SetError(error, "DB" + std::to_string(b.number) + ": block number outside 1 to 65535");
            return nullptr;
        }
        if (b.words < 1 || b.words > kMaxBlockWords) {
            SetError(error, "DB" + std::to_string(b.number) + ": length outside 1 to 32767 words");
            return nullptr;
        }
        for (const auto& p : planned) {
            if (p.number == b.number) {
                SetError(error, "DB" + std::to_string(b.number) + " given twice");
                return nullptr;
            }
        }
        planned.push_back({'D', b.number, uint32_t(b.words) * 2});
    }
    for (auto [area, bytes] :
         {std::pair{'E', layout.inputBytes}, std::pair{'A', layout.outputBytes},
          std::pair{'M', layout.flagBytes}}) {
        if (bytes < 0 || bytes > kMaxAreaBytes) {
            SetError(error, std::string("area ") + area + ": size outside 0 to 65536 bytes");
            return nullptr;
        }
        if (bytes > 0) planned.push_back({area, 0, uint32_t(bytes)});
    }
    if (planned.size() > kMaxEntries) {
        SetError(error, "more than 256 blocks and areas");
        return nullptr;
    }

    size_t total = (sizeof(Header) + 63) & ~size_t(63);
    std::vector<uint32_t> offsets;
    for (const auto& p : planned) {
        offsets.push_back(uint32_t(total));
        total += (p.bytes + 7) & ~uint32_t(7);
    }

    uint64_t previousGeneration = 0;
    void* base = MAP_FAILED;
    if (shared) {
        if (!ValidName(name)) {
            SetError(error, "shared-memory name \"" + name + "\" must be \"/\" and a plain name");
            return nullptr;
        }
        // A living soft PLC keeps its name; a stale image (its creator died) is replaced.
        std::string why;
        if (auto old = AttachShared(name, &why)) {
            SetError(error,
                     "a soft PLC (pid " + std::to_string(old->OwnerPid()) + ") owns " + name);
            return nullptr;
        }
        int oldFd = shm_open(name.c_str(), O_RDONLY, 0);
        if (oldFd >= 0) {
            Prefix prefix{};
            if (pread(oldFd, &prefix, sizeof prefix, 0) == ssize_t(sizeof prefix))
                previousGeneration = prefix.generation;
            close(oldFd);
            shm_unlink(name.c_str());
        }
        int fd = shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
        if (fd < 0) {
            SetError(error, Errno("shm_open " + name));
            return nullptr;
        }
        if (ftruncate(fd, off_t(total)) != 0) {
            SetError(error, Errno("ftruncate " + name));
            close(fd);
            shm_unlink(name.c_str());
            return nullptr;
        }
        base = mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        close(fd);
        if (base == MAP_FAILED) {
            SetError(error, Errno("mmap " + name));
            shm_unlink(name.c_str());
            return nullptr;
        }
    } else {
        base = mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (base == MAP_FAILED) {
            SetError(error, Errno("mmap"));
            return nullptr;
        }
    }

    auto* h = new (base) Header;
    h->prefix.generation = NewGeneration(previousGeneration);
    h->prefix.version = kVersion;
    h->totalSize = total;
    h->ownerPid = getpid();
    h->ownerStart = ProcessStartTicks(getpid());
    h->entryCount = uint32_t(planned.size());
    h->closed.store(0);
    h->linkDown.store(0);
    h->slowMicros.store(0);
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_setpshared(&attr, PTHREAD_PROCESS_SHARED);
    pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST);
    // The soft PLC's scan and the program's hand-over thread run under SCHED_FIFO; a thread at
    // normal priority preempted while it holds the lock takes their priority until it lets go,
    // rather than holding them back on a loaded machine.
    pthread_mutexattr_setprotocol(&attr, PTHREAD_PRIO_INHERIT);
    pthread_mutex_init(&h->mutex, &attr);
    pthread_mutexattr_destroy(&attr);
    for (size_t i = 0; i < planned.size(); ++i) {
        Entry& e = h->entries[i];
        e.area = uint32_t(uint8_t(planned[i].area));
        e.number = planned[i].number;
        e.lengthBytes = planned[i].bytes;
        e.offset = offsets[i];
        e.flags.store(0);
        e.shortBytes.store(-1);
        e.failReads.store(0);
        e.failFirst.store(0);
        e.refusedFirst.store(-1);
        e.refusedValue.store(0);
        e.calls.store(0);
    }
    std::atomic_ref<uint32_t>(h->prefix.magic).store(kMagic, std::memory_order_release);
    return std::shared_ptr<Image>(new Image(base, total, shared ? name : "", shared, true));
}

std::shared_ptr<Image> Image::AttachShared(const std::string& name, std::string* error)
{
    if (!ValidName(name)) {
        SetError(error, "shared-memory name \"" + name + "\" must be \"/\" and a plain name");
        return nullptr;
    }
    int fd = shm_open(name.c_str(), O_RDWR, 0);
    if (fd < 0) {
        SetError(error, errno == ENOENT ? "no soft PLC image " + name : Errno("shm_open " + name));
        return nullptr;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || size_t(st.st_size) < sizeof(Header)) {
        close(fd);
        SetError(error, "soft PLC image " + name + " is not ready");
        return nullptr;
    }
    size_t size = size_t(st.st_size);
    void* base = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    if (base == MAP_FAILED) {
        SetError(error, Errno("mmap " + name));
        return nullptr;
    }
    auto* h = static_cast<Header*>(base);
    auto reject = [&](const std::string& why) -> std::shared_ptr<Image> {
        munmap(base, size);
        SetError(error, "soft PLC image " + name + ": " + why);
        return nullptr;
    };
    if (std::atomic_ref<uint32_t>(h->prefix.magic).load(std::memory_order_acquire) != kMagic ||
        h->prefix.version != kVersion)
        return reject("not ready or of another version");
    if (h->totalSize != size || h->entryCount > kMaxEntries) return reject("damaged header");
    for (uint32_t i = 0; i < h->entryCount; ++i) {
        const Entry& e = h->entries[i];
        if (uint64_t(e.offset) + e.lengthBytes > size || e.offset < sizeof(Header))
            return reject("damaged block table");
    }
    if (h->closed.load(std::memory_order_acquire) != 0) return reject("its soft PLC has closed it");
    if (!ProcessStillLives(h->ownerPid, h->ownerStart)) return reject("its soft PLC is gone");
    return std::shared_ptr<Image>(new Image(base, size, name, true, false));
}

Image::Lock::Lock(Image& image) : image_(image)
{
    int rc = pthread_mutex_lock(&image_.header().mutex);
    if (rc == EOWNERDEAD) {
        // A process died inside a transfer; the bytes it left are as good as a PLC's after a
        // broken link, so carry on with them.
        pthread_mutex_consistent(&image_.header().mutex);
        rc = 0;
    }
    ok_ = rc == 0;
}

Image::Lock::~Lock()
{
    if (ok_) pthread_mutex_unlock(&image_.header().mutex);
}

Image::Entry* Image::Find(char area, int db) const
{
    Header& h = header();
    for (uint32_t i = 0; i < h.entryCount; ++i) {
        Entry& e = h.entries[i];
        if (e.area == uint32_t(uint8_t(area)) && (area != 'D' || e.number == db)) return &e;
    }
    return nullptr;
}

std::span<uint8_t> Image::Bytes(char area, int db)
{
    Entry* e = Find(area, db);
    if (!e || (area == 'D' && db <= 0)) return {};
    return {static_cast<uint8_t*>(base_) + e->offset, e->lengthBytes};
}

bool Image::Answer(char area, int db) const
{
    if (Entry* e = Find(area, db)) e->calls.fetch_add(1, std::memory_order_relaxed);
    if (test::CallGate* gate = gate_.load(std::memory_order_acquire)) gate->Arrive();
    const Header& h = header();
    if (h.linkDown.load(std::memory_order_relaxed)) return false;
    uint32_t slow = h.slowMicros.load(std::memory_order_relaxed);
    if (slow) {
        std::this_thread::sleep_for(std::chrono::microseconds(slow));
        if (h.linkDown.load(std::memory_order_relaxed)) return false;
    }
    return true;
}

bool Image::Transfer(char area, int start, int db, int count, void* out, const void* in,
                     const void* mask)
{
    const int unit = area == 'D' ? 2 : IsProcessArea(area) ? 1 : 0;
    if (!unit || (area == 'D' && db <= 0) || start < 0 || count <= 0 || (!out && !in && !mask))
        return false;
    if (!Answer(area, db)) return false;
    Lock lock(*this);
    if (!lock.ok()) return false;
    Entry* e = Find(area, db);
    if (!e) return false;
    const uint32_t refused = mask ? (kUnreadable | kUnwritable) : out ? kUnreadable : kUnwritable;
    if (e->flags.load(std::memory_order_relaxed) & refused) return false;
    int64_t length = e->lengthBytes;
    int32_t shortBytes = e->shortBytes.load(std::memory_order_relaxed);
    if (shortBytes >= 0 && shortBytes < length) length = shortBytes;
    const int64_t first = int64_t(start) * unit;
    const int64_t bytes = int64_t(count) * unit;
    if (first + bytes > length) return false;
    if (out && !mask && first == e->failFirst.load(std::memory_order_relaxed) &&
        e->failReads.load(std::memory_order_relaxed) > 0) {
        e->failReads.fetch_sub(1, std::memory_order_relaxed);
        return false;
    }
    if (in && !out && !mask && unit == 2) {
        const int64_t refused = e->refusedFirst.load(std::memory_order_relaxed);
        if (refused >= first && refused + 2 <= first + bytes) {
            uint16_t word = 0;
            std::memcpy(&word, static_cast<const uint8_t*>(in) + (refused - first), 2);
            if (word == uint16_t(e->refusedValue.load(std::memory_order_relaxed))) return false;
        }
    }
    uint8_t* data = static_cast<uint8_t*>(base_) + e->offset + first;
    if (mask) {
        // Buffer index i is S7 byte i XOR 1 for a data block, i itself for an area.
        const size_t swap = unit == 2 ? 1 : 0;
        // A read-and-change hands back what the range held just before, under the same lock.
        if (out) {
            auto* o = static_cast<uint8_t*>(out);
            for (size_t k = 0; k < size_t(bytes); ++k) o[k ^ swap] = data[k];
        }
        const auto* m = static_cast<const uint8_t*>(mask);
        const auto* v = static_cast<const uint8_t*>(in);
        for (size_t k = 0; k < size_t(bytes); ++k) {
            const uint8_t bits = m[k ^ swap];
            const uint8_t value = v ? v[k ^ swap] : 0;
            data[k] = uint8_t((data[k] & ~bits) | (value & bits));
        }
    } else if (unit == 2) {
        if (out)
            CopySwapped(static_cast<uint8_t*>(out), data, size_t(count));
        else
            CopySwapped(data, static_cast<const uint8_t*>(in), size_t(count));
    } else if (out) {
        std::memcpy(out, data, size_t(bytes));
    } else {
        std::memcpy(data, in, size_t(bytes));
    }
    return true;
}

bool Image::ReadVals(char area, int start, int db, int count, void* buffer)
{
    return buffer && Transfer(area, start, db, count, buffer, nullptr);
}

bool Image::WriteVals(char area, int start, int db, int count, const void* buffer)
{
    return buffer && Transfer(area, start, db, count, nullptr, buffer);
}

bool Image::WriteMasked(char area, int start, int db, int count, const void* values,
                        const void* mask)
{
    return mask && Transfer(area, start, db, count, nullptr, values, mask);
}

bool Image::AddDword(int db, int address, uint32_t addend, uint32_t* result)
{
    if (db <= 0 || address < 0 || !Answer('D', db)) return false;
    Lock lock(*this);
    if (!lock.ok()) return false;
    Entry* e = Find('D', db);
    if (!e || (e->flags.load(std::memory_order_relaxed) & (kUnreadable | kUnwritable)))
        return false;
    int64_t length = e->lengthBytes;
    int32_t shortBytes = e->shortBytes.load(std::memory_order_relaxed);
    if (shortBytes >= 0 && shortBytes < length) length = shortBytes;
    if (int64_t(address) + 4 > length) return false;
    uint8_t* data = static_cast<uint8_t*>(base_) + e->offset + address;
    uint32_t v = (uint32_t(data[0]) << 24) | (uint32_t(data[1]) << 16) | (uint32_t(data[2]) << 8) |
                 uint32_t(data[3]);
    v += addend;
    for (int i = 0; i < 4; ++i) data[i] = uint8_t(v >> (24 - 8 * i));
    if (result) *result = v;
    return true;
}

bool Image::ReadAndClear(char area, int start, int db, int count, void* buffer)
{
    if (!buffer || count <= 0 || count > kMaxClearUnits) return false;
    const std::array<uint8_t, 2 * kMaxClearUnits> all = [] {
        std::array<uint8_t, 2 * kMaxClearUnits> a{};
        a.fill(0xFF);
        return a;
    }();
    return Transfer(area, start, db, count, buffer, nullptr, all.data());
}

bool Image::ReadDB(int db, void* buffer, int* length)
{
    if (!length) return false;
    const int capacity = *length;
    *length = 0;
    if (!buffer || capacity <= 0 || db <= 0 || !Answer('D', db)) return false;
    Lock lock(*this);
    if (!lock.ok()) return false;
    Entry* e = Find('D', db);
    if (!e || (e->flags.load(std::memory_order_relaxed) & kUnreadable)) return false;
    int64_t words = e->lengthBytes / 2;
    int32_t shortBytes = e->shortBytes.load(std::memory_order_relaxed);
    if (shortBytes >= 0 && shortBytes / 2 < words) words = shortBytes / 2;
    if (words > capacity) words = capacity;
    if (words <= 0) return false;
    CopySwapped(static_cast<uint8_t*>(buffer), static_cast<uint8_t*>(base_) + e->offset,
                size_t(words));
    *length = int(words);
    return true;
}

void Image::SetLinkDown(bool down) { header().linkDown.store(down ? 1 : 0); }

bool Image::LinkDown() const { return header().linkDown.load() != 0; }

void Image::SetSlowAnswer(std::chrono::microseconds delay)
{
    int64_t us = delay.count();
    header().slowMicros.store(us <= 0 ? 0 : us > kMaxSlowMicros ? kMaxSlowMicros : uint32_t(us));
}

std::chrono::microseconds Image::SlowAnswer() const
{
    return std::chrono::microseconds(header().slowMicros.load());
}

bool Image::SetFault(char area, int db, const BlockFault& fault)
{
    Entry* e = (area == 'D' && db <= 0) ? nullptr : Find(area, db);
    if (!e) return false;
    int unit = area == 'D' ? 2 : 1;
    int64_t shortBytes = fault.shortLength < 0 ? -1 : int64_t(fault.shortLength) * unit;
    if (shortBytes > int64_t(e->lengthBytes)) shortBytes = e->lengthBytes;
    Lock lock(*this);
    e->flags.store((fault.unreadable ? kUnreadable : 0) | (fault.unwritable ? kUnwritable : 0));
    e->shortBytes.store(int32_t(shortBytes));
    e->failReads.store(fault.failReads > 0 ? fault.failReads : 0);
    e->failFirst.store(int32_t(int64_t(fault.failReadsFrom) * unit));
    e->refusedFirst.store(area == 'D' && fault.refusedWord >= 0 ? int32_t(fault.refusedWord * 2)
                                                                : -1);
    e->refusedValue.store(fault.refusedValue);
    return true;
}

BlockFault Image::Fault(char area, int db) const
{
    BlockFault fault;
    Entry* e = (area == 'D' && db <= 0) ? nullptr : Find(area, db);
    if (!e) return fault;
    uint32_t flags = e->flags.load();
    int32_t shortBytes = e->shortBytes.load();
    fault.unreadable = flags & kUnreadable;
    fault.unwritable = flags & kUnwritable;
    fault.shortLength = shortBytes < 0 ? -1 : shortBytes / (area == 'D' ? 2 : 1);
    fault.failReads = e->failReads.load();
    fault.failReadsFrom = e->failFirst.load() / (area == 'D' ? 2 : 1);
    const int32_t refused = e->refusedFirst.load();
    fault.refusedWord = refused < 0 ? -1 : refused / 2;
    fault.refusedValue = e->refusedValue.load();
    return fault;
}

uint64_t Image::Calls(char area, int db) const
{
    const Header& h = header();
    uint64_t calls = 0;
    for (uint32_t i = 0; i < h.entryCount; ++i) {
        const Entry& e = h.entries[i];
        if (area == 0 || (e.area == uint32_t(uint8_t(area)) && (area != 'D' || e.number == db)))
            calls += e.calls.load(std::memory_order_relaxed);
    }
    return calls;
}

void Image::ClearCalls()
{
    Header& h = header();
    for (uint32_t i = 0; i < h.entryCount; ++i) h.entries[i].calls.store(0);
}

void Image::ClearFaults()
{
    Header& h = header();
    for (uint32_t i = 0; i < h.entryCount; ++i) {
        h.entries[i].flags.store(0);
        h.entries[i].shortBytes.store(-1);
        h.entries[i].failReads.store(0);
        h.entries[i].refusedFirst.store(-1);
    }
    h.linkDown.store(0);
    h.slowMicros.store(0);
}

ImageLayout Image::Layout() const
{
    ImageLayout layout;
    const Header& h = header();
    for (uint32_t i = 0; i < h.entryCount; ++i) {
        const Entry& e = h.entries[i];
        switch (char(e.area)) {
            case 'D':
                layout.blocks.push_back({e.number, int(e.lengthBytes / 2)});
                break;
            case 'E':
                layout.inputBytes = int(e.lengthBytes);
                break;
            case 'A':
                layout.outputBytes = int(e.lengthBytes);
                break;
            case 'M':
                layout.flagBytes = int(e.lengthBytes);
                break;
            default:
                break;
        }
    }
    return layout;
}

uint64_t Image::Generation() const { return header().prefix.generation; }

pid_t Image::OwnerPid() const { return header().ownerPid; }

bool Image::Closed() const { return header().closed.load(std::memory_order_acquire) != 0; }

bool Image::StillPublished() const
{
    if (!shared_) return !Closed();
    return !Closed() && ProcessStillLives(OwnerPid(), header().ownerStart) && NameLeadsHere();
}

bool Image::NameLeadsHere() const
{
    int fd = shm_open(name_.c_str(), O_RDONLY, 0);
    if (fd < 0) return false;
    Prefix prefix{};
    bool same = pread(fd, &prefix, sizeof prefix, 0) == ssize_t(sizeof prefix) &&
                prefix.generation == Generation();
    close(fd);
    return same;
}

}  // namespace plc32
