/*
 * Keeps the lot counts of two sides in plain in-memory slots and hands them back. The sort bins
 * and tape stations combine two stored numbers, while the other counts are simply overwritten. A
 * station's total is added up at every read, but a sort bin's output is worked out once, when its
 * total is updated, and then kept. A bin's retest quantity therefore has to be set before its
 * total; a later change does not show until the total is updated again.
 */
#include "reports/CFTVarianceCount.h"

#include "platform/registry/Registry.h"

CCFTVarianceCount::CCFTVarianceCount(int machineType) : binCount_(machineType == 4 ? 256 : 128)
{
    // ReportBinCount already holds its default of 64 here, and only an opened key with the value
    // present replaces it, so a machine without the setting still constructs normally.
    try {
        TRegistry reg(KEY_READ);
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        if (reg.OpenKeyReadOnly(RegistryKey) && reg.ValueExists("NoOfBinInR61Report"))
            ReportBinCount = reg.ReadInteger("NoOfBinInR61Report");
    } catch (const ERegistryException&) {
        // A value stored as another type keeps the default.
    }
}

int CCFTVarianceCount::UpdateSortBinVariance(unsigned side, unsigned index, int total)
{
    if (side >= Sides || index >= binCount_) return 0;
    Side& s = sides_[side];
    // The subtraction is done unsigned, where overflow wraps instead of being undefined, and the
    // result goes back to int: a total of 120 with 5 retests stores 115, a total of 3 with 5
    // stores -2.
    s.binOutput[index] = int(uint32_t(total) - uint32_t(s.binRetest[index]));
    return s.binOutput[index];
}

int CCFTVarianceCount::GetSortBinOutput(unsigned side, unsigned index) const
{
    return side < Sides && index < binCount_ ? sides_[side].binOutput[index] : 0;
}

void CCFTVarianceCount::SetSortBinRetestQty(unsigned side, unsigned index, int qty)
{
    if (side < Sides && index < binCount_) sides_[side].binRetest[index] = qty;
}

void CCFTVarianceCount::SetTapeStationQty(unsigned side, unsigned station, int count)
{
    if (side < Sides && station < TapeStations) Store(sides_[side].tape[station], count);
}

int CCFTVarianceCount::GetTapeStationTotal(unsigned side, unsigned station) const
{
    if (side >= Sides || station >= TapeStations) return 0;
    return int(uint32_t(sides_[side].tape[station]) + uint32_t(sides_[side].tapeCarried[station]));
}

void CCFTVarianceCount::SetTapeStationCarried(unsigned side, unsigned station, int carried)
{
    if (side < Sides && station < TapeStations) sides_[side].tapeCarried[station] = carried;
}

void CCFTVarianceCount::SetEmptyPocketQty(unsigned side, unsigned station, int count)
{
    if (side < Sides && station < TapeStations) Store(sides_[side].emptyPocket[station], count);
}

// Writes the setter and getter of a count with one slot per side. The header declares each pair by
// hand, so a new use below needs its two declarations there.
#define KV_SIDE_COUNT(Name, member)                             \
    void CCFTVarianceCount::Set##Name(unsigned side, int count) \
    {                                                           \
        if (side < Sides) Store(sides_[side].member, count);    \
    }                                                           \
    int CCFTVarianceCount::Get##Name(unsigned side) const       \
    {                                                           \
        return side < Sides ? sides_[side].member : 0;          \
    }
KV_SIDE_COUNT(InsertionQty, insertion)
KV_SIDE_COUNT(ClearBinTurretQty, clearBinTurret)
KV_SIDE_COUNT(ClearBinClamperQty, clearBinClamper)
KV_SIDE_COUNT(OSRejectQty, osReject)
KV_SIDE_COUNT(QABinQty, qaBin)
#undef KV_SIDE_COUNT

void CCFTVarianceCount::SetVisionRejectQty(unsigned side, uint8_t kind, int count)
{
    if (side < Sides && kind < 3) Store(sides_[side].visionReject[kind], count);
}

void CCFTVarianceCount::SetTurretRetestQty(unsigned side, uint8_t kind, int count)
{
    if (side < Sides && kind < 2) Store(sides_[side].turretRetest[kind], count);
}

void CCFTVarianceCount::SetVisionRejectBinQty(unsigned side, unsigned bin, int count)
{
    // Bins are numbered from 1 and the array from 0, so bin 20 lands in slot 19. Bin 0 has to be
    // turned away, as 0 less 1 would wrap round to a huge unsigned index.
    if (side < Sides && bin >= 1 && bin <= 20) Store(sides_[side].visionRejectBin[bin - 1], count);
}

void CCFTVarianceCount::SetHandlerBinQty(unsigned side, unsigned bin, int count)
{
    if (side < Sides && bin >= 1 && bin <= 82) Store(sides_[side].handlerBin[bin - 1], count);
}

int CCFTVarianceCount::GetEmptyPocketQty(unsigned side, unsigned station) const
{
    return side < Sides && station < TapeStations ? sides_[side].emptyPocket[station] : 0;
}

int CCFTVarianceCount::GetVisionRejectQty(unsigned side, uint8_t kind) const
{
    return side < Sides && kind < 3 ? sides_[side].visionReject[kind] : 0;
}

int CCFTVarianceCount::GetTurretRetestQty(unsigned side, uint8_t kind) const
{
    return side < Sides && kind < 2 ? sides_[side].turretRetest[kind] : 0;
}

int CCFTVarianceCount::GetVisionRejectBinQty(unsigned side, unsigned bin) const
{
    return side < Sides && bin >= 1 && bin <= 20 ? sides_[side].visionRejectBin[bin - 1] : 0;
}

int CCFTVarianceCount::GetHandlerBinQty(unsigned side, unsigned bin) const
{
    return side < Sides && bin >= 1 && bin <= 82 ? sides_[side].handlerBin[bin - 1] : 0;
}
