// The shift SPC flags: which shift of the production day is current, and its SPC cycle.
#include "reports/MachineData.h"

// Shifts are numbered from 1, so each vector gets one entry more than ShiftCount and entry 0 stays
// unused. The hours computed here are defaults: with a reset hour of 7 and three shifts,
// shiftHours is 8 and the slots become 7, 15 and 23. The registry load comes last because its rows
// index these vectors by shift and overwrite the defaults with the stored values.
void CMachineData::InitSPCFeature()
{
    const size_t n = size_t(ShiftCount) + 1;
    IsSPCLotStartedFlags.assign(n, false);
    IsSPCLotEndFlags.assign(n, false);
    IsSPCRequireFlags.assign(n, false);
    HourSlotForSPC.assign(n, 0);
    const unsigned shiftHours = 24u / ShiftCount;  // the load keeps ShiftCount within 1 to 24
    for (size_t s = 1; s < n; ++s)
        HourSlotForSPC[s] = std::uint16_t((DailyShiftResetSchedule + (s - 1) * shiftHours) % 24);
    LoadSPCFeatureRegistry();
}

// An unchanged switch returns early, so the registry is written on a real change only.
void CMachineData::SetActivateShiftSPCFeature(bool on)
{
    if (on == ActivateShiftSPCFeature) return;
    ActivateShiftSPCFeature = on;
    SaveSPCFeatureRegistry();
}

void CMachineData::SetActivateSPCIndicator(bool on)
{
    if (on == ActivateSPCIndicator) return;
    ActivateSPCIndicator = on;
    SaveSPCFeatureRegistry();
}

// Clears the flags of each shift but keeps the SPC hours. With the feature off nothing is touched,
// in memory or in the registry.
void CMachineData::ResetSPCFlags()
{
    if (!ActivateShiftSPCFeature) return;
    for (size_t s = 1; s < HourSlotForSPC.size(); ++s)
        IsSPCLotStartedFlags[s] = IsSPCLotEndFlags[s] = IsSPCRequireFlags[s] = false;
    SaveSPCFeatureRegistry();
}

namespace {

// An hour's place in the production day that begins at `reset`: the windows follow the day
// across midnight, so the night shift of a day that begins at 07:00 holds 03:00.
unsigned DayPosition(unsigned hour, unsigned reset) { return (hour + 24 - reset) % 24; }

}  // namespace

// Returns the 1-based shift whose window holds CurrentHour, or 0 with the feature off.
// InitSPCFeature has to run first, since the number of shifts is read from the vector size. With a
// reset hour of 7 and slots 7, 15 and 23, the hour 3 is at position 20, past the last start at 16,
// so the answer is 3.
std::uint16_t CMachineData::GetCurrentSPCShift() const
{
    if (!ActivateShiftSPCFeature) return 0;
    const size_t shifts = HourSlotForSPC.size() - 1;
    const unsigned h = DayPosition(CurrentHour % 24, DailyShiftResetSchedule);
    for (size_t s = 1; s <= shifts; ++s) {
        const unsigned from = DayPosition(HourSlotForSPC[s], DailyShiftResetSchedule);
        if (h < from) continue;
        // The last shift has no successor and runs to the end of the production day. Five shifts
        // of 24 / 5 = 4 hours start at positions 0, 4, 8, 12 and 16, so the fifth also takes the
        // four hours left over.
        if (s == shifts || h < DayPosition(HourSlotForSPC[s + 1], DailyShiftResetSchedule))
            return std::uint16_t(s);
    }
    return 0;
}

// True only when the request was newly made: a shift that is out of range, already requested or
// outside its window gives false and changes nothing.
bool CMachineData::RequestSPCForShift(int shift)
{
    if (!ActivateShiftSPCFeature || shift <= 0 || size_t(shift) >= HourSlotForSPC.size() ||
        IsSPCRequireFlags[size_t(shift)])
        return false;
    if (GetCurrentSPCShift() != shift) {
        // Outside its window (an earlier shift with the same start hour would also answer).
        const unsigned h = DayPosition(CurrentHour % 24, DailyShiftResetSchedule);
        const unsigned from = DayPosition(HourSlotForSPC[size_t(shift)], DailyShiftResetSchedule);
        const bool last = size_t(shift) + 1 == HourSlotForSPC.size();
        if (h < from) return false;
        if (!last && h >= DayPosition(HourSlotForSPC[size_t(shift) + 1], DailyShiftResetSchedule))
            return false;
    }
    // A new request begins a fresh cycle, so the started and end marks of the previous one are
    // cleared before the requirement is set and all three are saved together.
    IsSPCLotStartedFlags[size_t(shift)] = false;
    IsSPCLotEndFlags[size_t(shift)] = false;
    IsSPCRequireFlags[size_t(shift)] = true;
    SaveSPCFeatureRegistry();
    return true;
}

namespace {

// Shift 0, a shift beyond the vector and a switched-off feature all read as false, so callers may
// pass the result of GetCurrentSPCShift unchecked.
bool Flag(const std::vector<bool>& flags, bool on, std::uint16_t shift)
{
    return on && shift != 0 && shift < flags.size() && flags[shift];
}

}  // namespace

bool CMachineData::IsSPCLotStarted(std::uint16_t shift) const
{
    return Flag(IsSPCLotStartedFlags, ActivateShiftSPCFeature, shift);
}
bool CMachineData::IsSPCLotEnd(std::uint16_t shift) const
{
    return Flag(IsSPCLotEndFlags, ActivateShiftSPCFeature, shift);
}
bool CMachineData::IsSPCRequired(std::uint16_t shift) const
{
    return Flag(IsSPCRequireFlags, ActivateShiftSPCFeature, shift);
}

// Unlike the getters, the setters do not look at ActivateShiftSPCFeature: a flag set while the
// feature is off is stored, but reads as false until it is switched on.
void CMachineData::SetSPCLotStarted(std::uint16_t shift, bool on)
{
    if (shift == 0 || shift >= IsSPCLotStartedFlags.size() || IsSPCLotStartedFlags[shift] == on)
        return;
    IsSPCLotStartedFlags[shift] = on;
    SaveSPCFeatureRegistry();
}

void CMachineData::SetSPCLotEnd(std::uint16_t shift, bool on)
{
    if (shift == 0 || shift >= IsSPCLotEndFlags.size() || IsSPCLotEndFlags[shift] == on) return;
    IsSPCLotEndFlags[shift] = on;
    SaveSPCFeatureRegistry();
}
