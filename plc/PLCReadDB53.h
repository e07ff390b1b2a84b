#pragma once
#include "plc/BlockMessage.h"
#include "plc/HandshakeBits.h"
#include "plc/PLCDataBlock.h"
#include "platform/rtl/PiMutex.h"
#include "platform/rtl/Types.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <shared_mutex>

// The PC's reader of DB53, the block the soft PLC writes and the PC only reads: handshake bits
// (group g at DBB g), words (word n at DBW(20 + 2n)) and double words (DBD(20 + 4n)); the word
// and double-word rules overlay the same bytes and share one cached slot per index. Nothing here
// writes DB53. One instance, made by the main window; the result hand-over thread refreshes it at
// the start of every pass of its 1 ms loop and reads it in its jobs, the forms on the GUI thread.
//
// While Activated is off every getter answers its cached value (0 or false since construction),
// whatever the soft PLC holds. The image is guarded by a multi-reader lock: the refresh takes it
// exclusive, the getters shared. The failure box is shown after the lock is released, and from a
// worker thread it is queued to the GUI thread.
class CPLCReadDB53 {
public:
    CPLCReadDB53();
    ~CPLCReadDB53();
    CPLCReadDB53(const CPLCReadDB53&) = delete;
    CPLCReadDB53& operator=(const CPLCReadDB53&) = delete;

    // Reads the whole block into the image; a failure keeps the previous image.
    bool RefreshDB53();
    // An index whose address lies outside the block as read answers its cached slot.
    int GetWord(int index);
    int GetDword(int index);
    // A mask that is not a single bit answers false.
    bool GetHandshakeBit(int group, uint8_t mask);
    // A bit by its name (db53::..., plc/HandshakeBits.def).
    bool GetHandshakeBit(HandshakeBit bit) { return GetHandshakeBit(bit.Group, bit.Mask); }
    // Switches the block on, refreshes it and loads the registry group (a stored false leaves it
    // off again).
    bool Activate();
    bool SaveSettings();

    static constexpr int MaxWords = 160;
    static constexpr int WordSlots = 150;  // the indices that fit in a 160-word block
    static constexpr int BitGroups = 20;
    static constexpr int UserLabels = 30;

    static constexpr int BitByte(int group) { return group; }
    static constexpr int WordAddress(int n) { return 20 + 2 * n; }
    static constexpr int DwordAddress(int n) { return 20 + 4 * n; }

    static constexpr const char* RegistryKey = "\\Software\\Velmarke\\Kavron\\PLC\\ReadDB53";

    std::atomic<bool> Activated{false};
    std::array<AnsiString, UserLabels> UserWordLabels;
    std::array<AnsiString, UserLabels> UserBoolLabels;

private:
    plcmsg::CFailureStreak readFailures_;
    bool LoadSettings();

    std::unique_ptr<CPLCDataBlock> DB53;
    friend struct rtl::RealTimeLockAudit;
    mutable rtl::PiSharedMutex lock_;
    std::array<std::atomic<int32_t>, WordSlots> DB53Words{};
    std::array<std::array<std::atomic<bool>, 8>, BitGroups> DB53Bits{};
};
