#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <sys/types.h>
#include <vector>

namespace plc32 {

namespace test {
class CallGate;
}

// When a process began, in clock ticks since the machine's start (the kernel's own record); 0
// when it cannot be told (no such process, or its record is not readable).
uint64_t ProcessStartTicks(pid_t pid);
// Whether the process that was `pid` and began at `startTicks` still lives. A pid is handed out
// again once its process has ended, so the pid alone can name another process; a start of 0
// (not told when it was recorded) or one that cannot be read now falls back to the pid alone.
bool ProcessStillLives(pid_t pid, uint64_t startTicks);

// What a soft PLC holds: its data blocks (number and length in words) and the sizes of its
// process image (inputs 'E', outputs 'A', flags 'M', in bytes; 0 leaves the area out).
struct ImageLayout {
    struct Block {
        int number = 0;
        int words = 0;
    };
    std::vector<Block> blocks;
    int inputBytes = 0;
    int outputBytes = 0;
    int flagBytes = 0;
};

// Faults a test or the simulator's control channel injects into one block or area. They act on the
// data-exchange calls only; the soft PLC itself still reaches its memory.
struct BlockFault {
    bool unreadable = false;
    bool unwritable = false;
    int shortLength =
        -1;  // length the calls see: words for a data block, bytes for an area; -1 off
    // The next `failReads` reads that start at word (byte for an area) `failReadsFrom` fail, as
    // a read of one range of a block fails while the rest of the block answers.
    int failReads = 0;
    int failReadsFrom = 0;
    // Writes that would put `refusedValue` into word `refusedWord` fail, as a device refuses one
    // kind of command in a mailbox while it takes every other; -1 off.
    int refusedWord = -1;
    int refusedValue = 0;
};

// The soft PLC's memory: a header (lock, faults, block table) followed by every block's bytes in S7
// order. Either POSIX shared memory created by the soft PLC process and attached by the program, or
// a private image for tests. The lock is process-shared and robust: a process that dies holding it
// costs nothing but the half-finished transfer it was making.
class Image {
public:
    // Creates the image under `name` ("/name"), replacing a stale one whose creator is gone.
    // Refuses when a living soft PLC still owns the name. The creator unlinks the name when
    // destroyed.
    static std::shared_ptr<Image> CreateShared(const std::string& name, const ImageLayout& layout,
                                               std::string* error);
    // Attaches to the image a living soft PLC published under `name`.
    static std::shared_ptr<Image> AttachShared(const std::string& name, std::string* error);
    // A private image in this process (tests).
    static std::shared_ptr<Image> CreatePrivate(const ImageLayout& layout,
                                                std::string* error = nullptr);

    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    // The data-exchange calls on this image, with the meaning of platform/plc32/Plc32.h.
    bool ReadVals(char area, int start, int db, int count, void* buffer);
    bool WriteVals(char area, int start, int db, int count, const void* buffer);
    bool ReadDB(int db, void* buffer, int* length);
    // Under the lock: each byte of the range keeps its bits where `mask` is 0 and takes those of
    // `values` where it is 1 (`values` null: clears them). Fails on a block that is unreadable or
    // unwritable, since it does both.
    bool WriteMasked(char area, int start, int db, int count, const void* values, const void* mask);
    // Under the lock: DBD `address` (S7 byte address) of block `db` += addend.
    bool AddDword(int db, int address, uint32_t addend, uint32_t* result);

    // Reads the range into `buffer` and sets it to 0 in one step under the lock (at most
    // kMaxClearUnits words or bytes). Fails on a block that is unreadable or unwritable.
    static constexpr int kMaxClearUnits = 64;
    bool ReadAndClear(char area, int start, int db, int count, void* buffer);

    // Holds the image's lock; direct access through Bytes() is valid only while one is held.
    class Lock {
    public:
        explicit Lock(Image& image);
        ~Lock();
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;
        bool ok() const { return ok_; }

    private:
        Image& image_;
        bool ok_ = false;
    };

    // The whole block `db` (area 'D') or area 'E', 'A', 'M' (db ignored) in S7 byte order, at its
    // created length; empty when there is none. Faults do not apply.
    std::span<uint8_t> Bytes(char area, int db = 0);

    // Fault knobs, stored in the image so that every process attached to it sees them.
    void SetLinkDown(bool down);
    bool LinkDown() const;
    void SetSlowAnswer(std::chrono::microseconds delay);
    std::chrono::microseconds SlowAnswer() const;
    bool SetFault(char area, int db, const BlockFault& fault);  // false: no such block or area
    BlockFault Fault(char area, int db) const;
    void ClearFaults();  // every block fault, the link and the delay
    // The data-exchange calls that named block `db` (area 'D') or area 'E', 'A', 'M', answered or
    // refused, since the image was made or the calls last cleared; area 0: every block and area.
    // What a start or a flow costs a slow link is its number of calls, not its bytes.
    uint64_t Calls(char area, int db = 0) const;
    void ClearCalls();

    ImageLayout Layout() const;
    const std::string& Name() const { return name_; }
    bool Shared() const { return shared_; }
    uint64_t Generation() const;
    pid_t OwnerPid() const;
    // The creator has let go of the image (it is exiting or has exited cleanly).
    bool Closed() const;
    // The name still leads to this very image and its creator still lives. Costs a few system
    // calls; callers check it now and then, not on every transfer.
    bool StillPublished() const;

private:
    friend class test::CallGate;
    struct Header;
    struct Entry;
    Image(void* base, size_t size, std::string name, bool shared, bool owner);
    static std::shared_ptr<Image> Create(const std::string& name, const ImageLayout& layout,
                                         bool shared, std::string* error);
    Header& header() const;
    Entry* Find(char area, int db) const;
    bool Answer(char area, int db) const;  // counts the call on its block
    bool NameLeadsHere() const;
    bool Transfer(char area, int start, int db, int count, void* out, const void* in,
                  const void* mask = nullptr);

    void* base_ = nullptr;
    size_t size_ = 0;
    std::string name_;
    bool shared_ = false;
    bool owner_ = false;
    std::atomic<test::CallGate*> gate_{nullptr};  // a test's, in this process only
};

}  // namespace plc32
