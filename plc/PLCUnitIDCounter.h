#pragma once
#include "plc/PLCDataBlock.h"

#include <array>
#include <cstdint>
#include <memory>

// The soft PLC's six unit-ID counters, kept across restarts of the soft PLC: side A is DBD164
// and side B DBD168 (32-bit signed) of each of DB201, DB211 and DB221. They are mirrored in
// HKEY_LOCAL_MACHINE "\Software\Velmarke\Kavron\PLCUnitIDCounter"; while Activated, the saved
// values are written back at start so that a soft PLC that lost them counts on from them. A
// counter the soft PLC holds as high or higher is its own newer count (it handed out IDs while
// the program was down) and is left as it is: an ID is never handed out twice. GUI thread only.
//
// Only the counters' eight bytes of a block are ever written: the rest of the block is the soft
// PLC's. A block whose restore at start failed keeps its saved values until a later refresh
// manages the restore: until then the soft PLC's own count (from zero after its restart) is not
// read over them, so a failed write never costs the saved counts.
class CPLCUnitIDCounter {
public:
    // Reads the three blocks, loads the registry's values into the images and, while Activated,
    // writes each the soft PLC holds lower.
    CPLCUnitIDCounter();
    ~CPLCUnitIDCounter();
    CPLCUnitIDCounter(const CPLCUnitIDCounter&) = delete;
    CPLCUnitIDCounter& operator=(const CPLCUnitIDCounter&) = delete;

    // "Activated" and the six counters: each found goes into its block's image (nothing is
    // written to the soft PLC), each missing is created with 0. False when the registry fails.
    bool LoadFromRegistry();
    // ReadDataBlocks, then "Activated" and the six counters from the images. False when the
    // registry fails.
    bool SaveToRegistry();
    // The program's close: while Activated, SaveToRegistry without a box; a block that cannot be
    // read saves nothing (false). Otherwise the counters are saved only at a stop, and a close
    // while the machine runs would leave the registry behind the IDs handed out since.
    bool SaveAtClose();
    // The refresh of the display and of the manual-mode window: SaveToRegistry.
    bool RefreshCounters();
    // DB201, DB211, DB221 in turn; the first that cannot be read is reported and ends it.
    bool ReadDataBlocks();

    // From the images; 0 while not Activated.
    int GetSideACounterDB201() const { return Counter(0, SideAAddress); }
    int GetSideACounterDB211() const { return Counter(1, SideAAddress); }
    int GetSideACounterDB221() const { return Counter(2, SideAAddress); }
    int GetSideBCounterDB201() const { return Counter(0, SideBAddress); }
    int GetSideBCounterDB211() const { return Counter(1, SideBAddress); }
    int GetSideBCounterDB221() const { return Counter(2, SideBAddress); }

    // Stores and saves when the value differs.
    void SetActivated(bool value);

    static constexpr int BlockWords = 96;
    static constexpr int SideAAddress = 164;
    static constexpr int SideBAddress = 168;
    static constexpr const char* RegistryKey = "\\Software\\Velmarke\\Kavron\\PLCUnitIDCounter";

    std::unique_ptr<CPLCDataBlock> FDB201;
    std::unique_ptr<CPLCDataBlock> FDB211;
    std::unique_ptr<CPLCDataBlock> FDB221;
    bool Activated = false;
    // The machine has run since the counters were last shown; the worker cycle's alone.
    bool FRunSeen = false;

private:
    static constexpr int Blocks = 3;
    CPLCDataBlock& Block(int i) const;
    int Counter(int block, int address) const;
    bool ReadBlocks(bool report);
    bool WriteRegistry();
    // Reads block i and writes each of its saved counters it holds lower; false when the soft
    // PLC refused the read or the write (the image then keeps the saved counters).
    bool WriteCounters(int i);
    // Blocks 0 to 2 from first on; the index of the first that failed, or Blocks.
    int WriteFrom(int first);

    std::array<bool, Blocks> FRestorePending{};
    // The registry's counters as loaded, sides A and B of each block: what a restore writes.
    std::array<std::array<uint32_t, 2>, Blocks> FSaved{};
};
