/*
 * Carries six counters between the images of three data blocks and the registry. At start the
 * blocks are read first, then the registry's values go into the images and into FSaved, and while
 * Activated each block is restored from FSaved. A restore that fails is marked in FRestorePending
 * and tried again by each later ReadBlocks, which is the way in for every refresh, save and close.
 * Saving runs the other way: blocks into images, images into the registry.
 */
#include "plc/PLCUnitIDCounter.h"

#include "plc/BlockMessage.h"
#include "plc/CounterRaise.h"
#include "plc/RegistryValues.h"

namespace {

// Same order as Block(): index 0 is DB201, 1 is DB211, 2 is DB221.
constexpr int BlockNumbers[] = {201, 211, 221};

// Also part of the registry value names, so a change here would lose touch with the counters
// already stored.
AnsiString Db(int i) { return "DB" + std::to_string(BlockNumbers[i]); }

}  // namespace

CPLCUnitIDCounter::CPLCUnitIDCounter()
    : FDB201(std::make_unique<CPLCDataBlock>(201, BlockWords, BlockWords)),
      FDB211(std::make_unique<CPLCDataBlock>(211, BlockWords, BlockWords)),
      FDB221(std::make_unique<CPLCDataBlock>(221, BlockWords, BlockWords))
{
    for (int i = 0; i < Blocks; ++i) {
        if (!Block(i).Read())
            plcmsg::ShowFailure("Unable to read " + Db(i) + ". Size must > 188 Double Word!",
                                "PLC Unit ID Counter - Read");
    }
    ReadDataBlocks();
    // Must come after the reads: a read replaces the image and would wipe the loaded values out of
    // it.
    LoadFromRegistry();
    if (Activated) {
        // WriteFrom stops at its first failure, so that block and the ones after it are owed. With
        // a result of 1, DB211 and DB221 are marked and DB201 is done; with a result of 3 the loop
        // marks none.
        const int failed = WriteFrom(0);
        for (int i = failed; i < Blocks; ++i) FRestorePending[size_t(i)] = true;
    }
}

CPLCUnitIDCounter::~CPLCUnitIDCounter() = default;

CPLCDataBlock& CPLCUnitIDCounter::Block(int i) const
{
    return i == 0 ? *FDB201 : i == 1 ? *FDB211 : *FDB221;
}

int CPLCUnitIDCounter::Counter(int block, int address) const
{
    return Activated ? int(Block(block).GetDataDword(address)) : 0;
}

bool CPLCUnitIDCounter::LoadFromRegistry()
{
    return plcreg::WithKey(HKEY_LOCAL_MACHINE, RegistryKey, [this](TRegistry& reg) {
        plcreg::ReadOrCreate(reg, "Activated", Activated);
        for (const char* side : {"A", "B"}) {
            const int address = side[0] == 'A' ? SideAAddress : SideBAddress;
            for (int i = 0; i < Blocks; ++i) {
                // Gives names such as "UnitIDSideACounterDB201"; WriteRegistry builds the same
                // ones and must stay in step.
                const AnsiString name = AnsiString("UnitIDSide") + side + "Counter" + Db(i);
                uint32_t& saved = FSaved[size_t(i)][side[0] == 'A' ? 0 : 1];
                // A counter missing from the registry counts as 0, so no old value is left for a
                // restore to use.
                saved = 0;
                if (reg.ValueExists(name)) {
                    saved = uint32_t(reg.ReadInteger(name));
                    Block(i).SetDataDword(address, saved);
                } else {
                    reg.WriteInteger(name, 0);
                }
            }
        }
    });
}

bool CPLCUnitIDCounter::SaveToRegistry()
{
    // The read's result does not stop the save; the value returned is the registry's alone.
    // SaveAtClose is the stricter path.
    ReadDataBlocks();
    return WriteRegistry();
}

bool CPLCUnitIDCounter::SaveAtClose()
{
    // The program is ending: a soft PLC already gone is no news to anyone, and what the registry
    // holds then stays.
    return !Activated || (ReadBlocks(false) && WriteRegistry());
}

bool CPLCUnitIDCounter::WriteRegistry()
{
    return plcreg::WithKey(HKEY_LOCAL_MACHINE, RegistryKey, [this](TRegistry& reg) {
        reg.WriteBool("Activated", Activated);
        for (const char* side : {"A", "B"}) {
            const int address = side[0] == 'A' ? SideAAddress : SideBAddress;
            for (int i = 0; i < Blocks; ++i)
                reg.WriteInteger(AnsiString("UnitIDSide") + side + "Counter" + Db(i),
                                 int(Block(i).GetDataDword(address)));
        }
    });
}

bool CPLCUnitIDCounter::RefreshCounters() { return SaveToRegistry(); }

bool CPLCUnitIDCounter::ReadDataBlocks() { return ReadBlocks(true); }

bool CPLCUnitIDCounter::ReadBlocks(bool report)
{
    for (int i = 0; i < Blocks; ++i) {
        auto& pending = FRestorePending[size_t(i)];
        // A restore still owed is tried again first; while the soft PLC refuses it, its count is
        // not taken over the saved one (reported at start, so quietly here).
        if (pending && Activated) {
            // Skipping the read leaves the saved counts in the image, so a WriteRegistry that
            // follows stores those same counts again. The other blocks are still read.
            if (!WriteCounters(i)) continue;
            pending = false;
        }
        if (!Block(i).Read()) {
            if (report)
                plcmsg::ShowFailure("Unable to read UnitID Counter " + Db(i) + " !!",
                                    "UnitID Counter - ReadCounter");
            // Ends at the first failure, so one lost link brings one box instead of three.
            return false;
        }
    }
    return true;
}

bool CPLCUnitIDCounter::WriteCounters(int i)
{
    CPLCDataBlock& block = Block(i);
    const auto& saved = FSaved[size_t(i)];
    // The read replaces the image, loaded counters included, which is why the values to restore
    // come from FSaved.
    return block.Read() &&
           plcraise::RaiseCounters(block, {{SideAAddress, saved[0]}, {SideBAddress, saved[1]}});
}

int CPLCUnitIDCounter::WriteFrom(int first)
{
    for (int i = first; i < Blocks; ++i) {
        if (!WriteCounters(i)) {
            plcmsg::ShowFailure("Unable to write UnitID Counter " + Db(i) + "!!",
                                "Unit ID Counter - WriteCounter");
            return i;
        }
    }
    return Blocks;
}

void CPLCUnitIDCounter::SetActivated(bool value)
{
    if (Activated == value) return;
    // Set before the save, because both ReadBlocks and the stored flag go by it. Switching on
    // restores nothing: the soft PLC's present counts are read and saved.
    Activated = value;
    // Switched off, nothing is to be restored any more.
    if (!Activated) FRestorePending.fill(false);
    SaveToRegistry();
}
