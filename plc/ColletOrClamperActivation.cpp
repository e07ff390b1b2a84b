/*
 * Keeps the disabled flags of three modules in memory, in the registry and in one soft PLC block
 * per module. At construction the blocks are read first, then the registry's flags are set in the
 * block images and sent, so they replace the flags the soft PLC held. Later changes go to memory
 * and the block, and reach the registry only when WriteSettings runs. read_ guards every send:
 * until a module's block has been read once, its image is not written.
 */
#include "plc/ColletOrClamperActivation.h"

#include "core/BuildTraits.h"
#include "plc/BlockMessage.h"
#include "plc/RegistryValues.h"
#include "platform/vcl/UITypes.h"

namespace {

constexpr int BlockNumbers[] = {107, 117, 127};

// The module counts from 0 but its name from 1: module 0 with position 5 gives
// "DeactivateMT1ColletOrClamperPos5". Settings already stored are found by this exact text.
AnsiString ValueName(int module, int position)
{
    return "DeactivateMT" + std::to_string(module + 1) + "ColletOrClamperPos" +
           std::to_string(position);
}

AnsiString CounterName(int module, int position)
{
    return "MainTurner" + std::to_string(module + 1) + "ColletOrClamperCounter" +
           std::to_string(position);
}

}  // namespace

CColletOrClamperActivation::CColletOrClamperActivation()
{
    for (int m = MT1; m < Modules; ++m) {
        blocks_[m] = std::make_unique<CPLCDataBlock>(BlockNumbers[m], 404, 202);
        read_[m] = blocks_[m]->Read();
        if (!read_[m])
            plcmsg::ShowFailure(
                "Unable to read DB" + std::to_string(BlockNumbers[m]) + ". Size must > 400 Word!",
                "Collet Or Clamper Deactivation - Read", vcl::MB_ICONERROR);
    }
    // Comes after the reads because it sends only the blocks marked in read_, and because a later
    // read would replace the flags it sets in the images.
    LoadSettings();
}

CColletOrClamperActivation::~CColletOrClamperActivation()
{
    if (build::kColletCounters) WriteSettings();
}

int CColletOrClamperActivation::Counter(Module m, int position) const
{
    return position >= 1 && position <= Positions ? int(counters_[m][position]) : 0;
}

void CColletOrClamperActivation::SetCounter(Module m, int position, int value)
{
    if (position < 1 || position > Positions) return;
    if (counters_[m][position] != uint32_t(value)) counters_[m][position] = uint32_t(value);
}

void CColletOrClamperActivation::ClearAllCounters()
{
    for (auto& module : counters_) module.fill(0);
}

bool CColletOrClamperActivation::Get(Module m, int position) const
{
    return position >= 1 && position <= Positions && disabled_[m][position];
}

bool CColletOrClamperActivation::Set(Module m, int position, bool disabled)
{
    if (position < 1 || position > Positions) return false;
    disabled_[m][position] = disabled;
    // Read before the flag is set, or the read would put the block's old word back over it. Write
    // sends the whole block, so this also refreshes the words that are not flags. One successful
    // read keeps read_ true for good, even when a later read fails.
    read_[m] = blocks_[m]->Read() || read_[m];
    blocks_[m]->SetDataWord(PositionAddress(position), disabled ? 1 : 0);
    return Write(m);
}

bool CColletOrClamperActivation::SetAllDeactivations(const TFlags& flags)
{
    int failed = 0;  // the first block that could not be written
    for (int m = MT1; m < Modules; ++m) {
        disabled_[m] = flags[size_t(m)];
        // The caller's entry 0 may hold anything; no position uses it, so it is kept false.
        disabled_[m][0] = false;
        read_[m] = blocks_[m]->Read() || read_[m];
        for (int p = 1; p <= Positions; ++p)
            blocks_[m]->SetDataWord(PositionAddress(p), disabled_[m][p] ? 1 : 0);
        // Only the flags' words: a block never read is not sent over the soft PLC's.
        const bool ok = read_[m] && blocks_[m]->WriteRange(PositionAddress(1), 2 * Positions);
        // A failure does not stop the loop. If DB107 and DB127 both fail, DB117 is still written
        // and the box names DB107.
        if (!ok && failed == 0) failed = BlockNumbers[m];
    }
    if (failed != 0)
        plcmsg::ShowFailure("Unable to write Collet Or Clamper Deactivation Status to DB" +
                                std::to_string(failed) + " !",
                            "Collet Or Clamper Deactivation Status - Write Counter",
                            vcl::MB_ICONERROR);
    return failed == 0;
}

bool CColletOrClamperActivation::Write(Module m)
{
    // A block never read holds zeros outside the flags; it is not sent over the soft PLC's.
    const bool ok = read_[m] && blocks_[m]->Write();
    if (!ok)
        plcmsg::ShowFailure("Unable to write Collet Or Clamper Deactivation Status to DB" +
                                std::to_string(BlockNumbers[m]) + " !",
                            "Collet Or Clamper Deactivation Status - Write Counter",
                            vcl::MB_ICONERROR);
    return ok;
}

bool CColletOrClamperActivation::LoadSettings()
{
    const bool ok = plcreg::WithKey(HKEY_LOCAL_MACHINE, RegistryKey, [this](TRegistry& reg) {
        for (int p = 1; p <= Positions; ++p) {
            for (int m = MT1; m < Modules; ++m) {
                plcreg::ReadOrWrite(reg, ValueName(m, p), disabled_[m][p], false);
                blocks_[m]->SetDataWord(PositionAddress(p), disabled_[m][p] ? 1 : 0);
            }
            if (!build::kColletCounters) continue;
            for (int m = MT1; m < Modules; ++m) {
                // The registry holds the counter as a signed number. The casts keep its bits, so
                // 4294967295 is stored as -1 and comes back unchanged.
                int value = int(counters_[m][p]);
                plcreg::ReadOrCreate(reg, CounterName(m, p), value);
                counters_[m][p] = uint32_t(value);
            }
        }
    });
    if (!ok) return false;
    // Sent once per module after all 40 flags are in the image. A module not yet read is skipped,
    // as Write would raise a second box for a block whose failed read the constructor has
    // reported.
    for (int m = MT1; m < Modules; ++m)
        if (read_[m]) Write(Module(m));
    return true;
}

bool CColletOrClamperActivation::SaveSettings() { return WriteSettings(); }

bool CColletOrClamperActivation::WriteSettings()
{
    return plcreg::WithKey(HKEY_LOCAL_MACHINE, RegistryKey, [this](TRegistry& reg) {
        for (int p = 1; p <= Positions; ++p) {
            for (int m = MT1; m < Modules; ++m) reg.WriteBool(ValueName(m, p), disabled_[m][p]);
            if (!build::kColletCounters) continue;
            for (int m = MT1; m < Modules; ++m)
                reg.WriteInteger(CounterName(m, p), int(counters_[m][p]));
        }
    });
}
