// The machine data's registry image: its key, the value names and types, the order in which they
// are read and written.
#include "core/Exception.h"
#include "platform/registry/Registry.h"
#include "platform/registry/RegistryRecord.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "reports/MachineData.h"

#include <algorithm>
#include <cmath>
#include <functional>

using registry::TRegistry;

namespace {

using registry::Missing;

// One stored value: its name and the member it fills, which gives its registry type; a missing
// one is created from the member. A check, when given, tells a stored number that cannot be used;
// such a value loads as the member's default.
using Value = registry::Row<>;

// The row keeps the member's address, not its value, so the object must outlive the row, and a row
// built once still sees later changes. Without a check any stored number is accepted.
template <class T>
Value V(AnsiString name, T& member, registry::Check usable = nullptr)
{
    return Value(std::move(name), &member, Missing::WriteMember, {}, registry::When::Always,
                 usable);
}

// The rows of one hour slot, each name ending in the slot number, such as "TotalInputHourly7". The
// index h must lie within 0 to 23, as it goes straight into the member arrays.
std::vector<Value> HourValues(CMachineData& m, int h, bool saving)
{
    const AnsiString n = std::to_string(h);
    auto hour = [](std::uint32_t v) { return v <= 23; };
    std::vector<Value> v = {
        V("TotalInputHourly" + n, m.TotalInputHourly[h]),
        V("TotalOutputHourly" + n, m.TotalOutputHourly[h]),
        V("TotalGoodOutputHourly" + n, m.TotalGoodOutputHourly[h]),
        V("TotalTestedHourly" + n, m.TotalTestedHourly[h]),
        V("TotalProductionTimeHourly" + n, m.TotalProductionTimeHourly[h]),
        V("TotalOperatingTimeHourly" + n, m.TotalOperatingTimeHourly[h]),
        V("TotalDownTimeAssistHourly" + n, m.TotalDownTimeAssistHourly[h]),
    };
    Value idle = V("TotalDownTimeIdleHourly" + n, m.TotalDownTimeIdleHourly[h]);
    Value nonProd = V("TotalNonProdIdleHourly" + n, m.TotalNonProdIdleHourly[h]);
    Value count = V("TotalDownTimeAssistCountHourly" + n, m.TotalDownTimeAssistCountHourly[h]);
    // Both orders hold the same three rows; only the place of the assist count differs, first when
    // saving and last when loading.
    if (saving) {
        v.insert(v.end(), {count, idle, nonProd});
    } else {
        v.insert(v.end(), {idle, nonProd, count});
    }
    // The stored position is later used as an hour index, as in WriteShiftReports, so a number
    // above 23 is refused at load.
    v.push_back(V("HourSlotPosition" + n, m.HourSlotPosition[h], hour));
    v.push_back(V("DBDataRecorded" + n, m.DBDataRecorded[h]));
    return v;
}

// Builds the complete list for one direction. A new value has to be added to both branches or to a
// shared group such as lot, day or tail; one added to a single branch would be either saved and
// never loaded, or loaded and never saved.
std::vector<Value> Values(CMachineData& m, bool saving)
{
    auto hour = [](std::uint32_t v) { return v <= 23; };
    // The shift length is 24 / ShiftCount in whole hours: 0 would divide by zero, and 25 would
    // give shifts of 0 hours.
    auto shifts = [](std::uint32_t v) { return v >= 1 && v <= 24; };
    // A purge age of 0 days is refused because PurgeReportFiles deletes files whose age in whole
    // days has reached RecordPurge, and 0 would include those written today.
    auto days = [](std::uint32_t v) { return v != 0; };
    const std::vector<Value> lot = {
        V("LotStartTime", m.LotStartTime),
        V("LotEndTime", m.LotEndTime),
        V("LotNo", m.LotNo),
        V("SprintUPH", m.SprintUPH),
        V("TotalInput", m.TotalInput),
        V("TotalOutput", m.TotalOutput),
        V("TotalGoodOutput", m.TotalGoodOutput),
        V("TotalTested", m.TotalTested),
        V("PlannedProdTime", m.PlannedProdTime),
        V("OperatingTime", m.OperatingTime),
        V("DownTimeAssist", m.DownTimeAssist),
    };
    const Value assistCount = V("DownTimeAssistCount", m.DownTimeAssistCount);
    const Value idle = V("DownTimeIdle", m.DownTimeIdle);
    const Value nonProd = V("NonProdIdle", m.NonProdIdle);
    const Value currentHour = V("CurrentHour", m.CurrentHour, hour);
    const std::vector<Value> day = {
        V("AccumulatedTotalHourlyInput", m.AccumulatedTotalHourlyInput),
        V("AccumulatedTotalHourlyOutput", m.AccumulatedTotalHourlyOutput),
        V("AccumulatedTotalHourlyGoodOutput", m.AccumulatedTotalHourlyGoodOutput),
        V("AccumulatedTotalHourlyTested", m.AccumulatedTotalHourlyTested),
        V("AccumulatedTotalHourlyProductionTime", m.AccumulatedTotalHourlyProductionTime),
        V("AccumulatedTotalHourlyOperatingTime", m.AccumulatedTotalHourlyOperatingTime),
        V("AccumulatedTotalHourlyDownTimeAssist", m.AccumulatedTotalHourlyDownTimeAssist),
    };
    // These rows are kept apart from the day group because the two directions place them
    // differently.
    const Value dayIdle =
        V("AccumulatedTotalHourlyDownTimeIdle", m.AccumulatedTotalHourlyDownTimeIdle);
    const Value dayNonProd =
        V("AccumulatedTotalHourlyNonProdIdle", m.AccumulatedTotalHourlyNonProdIdle);
    const Value dayCount =
        V("AccumulatedTotalHourlyDownTimeAssistCount", m.AccumulatedTotalHourlyDownTimeAssistCount);
    // The reset hour must precede PreviousDateTime in the load order, since Load derives that
    // stamp's default from DailyShiftResetSchedule.
    const Value reset = V("DailyShiftResetSchedule", m.DailyShiftResetSchedule, hour);
    const Value prevDay = V("PreviousDateTime", m.PreviousDateTime);
    const Value prevHour = V("PreviousHourDateTime", m.PreviousHourDateTime);
    const Value shiftReport = V("ShiftReportActivated", m.ShiftReportActivated);
    const Value goodOnly = V("ActivateUseTotalGoodOutputOnly", m.ActivateUseTotalGoodOutputOnly);
    const Value shiftCount = V("ShiftCount", m.ShiftCount, shifts);
    const Value purge = V("RecordPurge", m.RecordPurge, days);
    const std::vector<Value> tail = {
        V("GoodBinRangeFrom", m.GoodBinRangeFrom),
        V("ErrorLogDBRecordPurge", m.ErrorLogDBRecordPurge, days),
        V("ActivatePartialReelRemovalFeature", m.ActivatePartialReelRemovalFeature),
        V("ActivateCheckOnMcRunMode", m.ActivateCheckOnMcRunMode),
        V("ForceAbortLot", m.ForceAbortLot),
        V("UserFactorInYieldLossPercentage", m.UserFactorInYieldLossPercentage),
        V("DayMtbaReportServerPath", m.DayMtbaReportServerPath),
        V("LotMtbaReportServerPath", m.LotMtbaReportServerPath),
        V("ShiftMtbaReportServerPath", m.ShiftMtbaReportServerPath),
        V("SprintUPHPerDay", m.SprintUPHPerDay),
        V("MaxTimerAllowableUponMTBAError", m.MaxTimerAllowableUponMTBAError),
    };
    std::vector<Value> v = lot;
    // Saving puts the day's assist count ahead of the idle times, and ShiftCount and RecordPurge
    // ahead of the two stamps. Loading reads the count after the idle times and the other two
    // after the switches.
    if (saving) {
        v.insert(v.end(), {assistCount, idle, nonProd, currentHour});
        v.insert(v.end(), day.begin(), day.end());
        v.insert(v.end(), {dayCount, dayIdle, dayNonProd, reset, shiftCount, purge, prevDay,
                           prevHour, shiftReport, goodOnly});
        // Each of the 24 slots adds 12 rows, 288 in all.
        for (int h = 0; h < 24; ++h) {
            auto hv = HourValues(m, h, true);
            v.insert(v.end(), hv.begin(), hv.end());
        }
    } else {
        v.insert(v.end(), {assistCount, idle, nonProd, currentHour});
        v.insert(v.end(), day.begin(), day.end());
        v.insert(v.end(), {dayIdle, dayNonProd, dayCount, reset, prevDay, prevHour, shiftReport,
                           goodOnly, shiftCount, purge});
        for (int h = 0; h < 24; ++h) {
            auto hv = HourValues(m, h, false);
            v.insert(v.end(), hv.begin(), hv.end());
        }
    }
    // The tail closes the list in both directions.
    v.insert(v.end(), tail.begin(), tail.end());
    return v;
}

// A number as its member holds it, for the trace of a refused one.
AnsiString Shown(const registry::Target& t)
{
    // Only 16-bit members are shown as a number; for any other type the text is empty, so a check
    // on a member of another type would need its own case here.
    if (auto* const* word = std::get_if<std::uint16_t*>(&t)) return std::to_string(**word);
    return "";
}

// Recognises a row by the type and address of its member, not by its registry name, so renaming a
// stored value does not break the special cases in Load.
template <class T>
bool Binds(const Value& v, const T& member)
{
    auto* const* p = std::get_if<T*>(&v.Bind.Of);
    return p && *p == &member;
}

}  // namespace

// Reads the rows one by one instead of as a group, because the stamp defaults depend on values
// loaded earlier and a refused number needs a trace. A failure part way leaves the members read so
// far with their new values; nothing is rolled back.
void CMachineData::Load()
{
    DebugLog("MachineData -> Load from registry");
    TRegistry reg(registry::KEY_ALL_ACCESS);
    reg.setRootKey(registry::HKEY_LOCAL_MACHINE);
    try {
        // The second argument lets the key be created when it is absent, so a first start loads
        // defaults instead of failing.
        if (!reg.OpenKey(MachineDataKey, true)) throw registry::ERegistryException("open");
        for (const Value& v : Values(*this, false)) {
            // The two stamps' defaults are the day's and the hour's start at this load.
            if (Binds(v, PreviousDateTime))
                PreviousDateTime = Date() + DailyShiftResetSchedule / 24.0;
            // The default has to be in the member before its row is loaded, because a missing
            // value is created from what the member holds at that moment. At 14:35 it is today at
            // 14:00; minutes and seconds are dropped.
            if (Binds(v, PreviousHourDateTime)) {
                Word hh, mm, ss, ms;
                DecodeTime(Now(), hh, mm, ss, ms);
                PreviousHourDateTime = Date() + hh / 24.0;
            }
            const registry::Target target = v.Resolve();
            // Only a number refused by its check goes on to the trace and the repair below.
            if (registry::LoadValue(reg, v, target) != registry::Loaded::Rejected) continue;
            // The refused number is read again for the trace before SaveValue overwrites it; after
            // that it would be lost. A stored ShiftCount of 30, for example, is traced as out of
            // range together with the number used instead, and the registry then holds the usable
            // one.
            const std::uint32_t stored = std::uint32_t(reg.ReadInteger(v.Name));
            pendingTrace_.push_back("MachineData -> Stored " + v.Name + " " +
                                    std::to_string(stored) + " is out of range, " + Shown(target) +
                                    " used instead");
            registry::SaveValue(reg, v, target);
        }
        reg.CloseKey();
    } catch (const std::exception&) {
        // The key is closed on the failure path too, before the error is passed on under this
        // method's name.
        reg.CloseKey();
        KV_THROW_EEXCEPTION(12, 0, "CMachineData.Load", "CMachineData::Load");
    }
}

// Defined here so that the registry row types are needed in this file only. Its rows point into
// the CMachineData they were built from.
struct CMachineData::StoreTable {
    std::vector<Value> values;
};

void CMachineData::Save()
{
    // The list is built at the first save and reused, which spares several hundred name strings at
    // each later one. The rows hold addresses, so each save still writes the current values. For
    // the same reason the table belongs to this object alone and must not be handed to another.
    if (!storeTable_) storeTable_ = std::make_shared<StoreTable>(StoreTable{Values(*this, true)});
    DebugLog("MachineData -> Saving into registry");
    TRegistry reg(registry::KEY_ALL_ACCESS);
    reg.setRootKey(registry::HKEY_LOCAL_MACHINE);
    try {
        if (!reg.OpenKey(MachineDataKey, true)) throw registry::ERegistryException("open");
        registry::SaveRows(reg, storeTable_->values);
        reg.CloseKey();
    } catch (const std::exception&) {
        reg.CloseKey();
        KV_THROW_EEXCEPTION(12, 0, "CMachineData.Save", "CMachineData::Save");
    }
}

// --- SPC flags ---

namespace {

// The name has no separator after the number: shift 2 with "IsSPCLotEnd" gives
// "Shift_2IsSPCLotEnd". Changing this would orphan the values already stored.
AnsiString ShiftName(int n, const char* what) { return "Shift_" + std::to_string(n) + what; }

// A flag of shift n, kept in a vector of flags.
Value ShiftFlag(int n, const char* what, std::vector<bool>& flags)
{
    // A std::vector<bool> packs its flags into bits, so there is no bool address to bind as V
    // does; the row goes through a getter and a setter instead. They index the vector when called,
    // so it must hold entry n by then.
    return Value(ShiftName(n, what),
                 registry::Access<bool>{[&flags, n] { return bool(flags[size_t(n)]); },
                                        [&flags, n](const bool& on) { flags[size_t(n)] = on; }},
                 Missing::WriteMember);
}

// The SPC group: the two switches, then each shift's flags and SPC hour up to shift `shifts`.
// Each is read when stored and otherwise created from the member; a stored hour that is not an
// hour of the day keeps the default hour and stays stored as it is.
registry::Rows<> SpcValues(CMachineData& m, int shifts)
{
    // The two switches come first and do not depend on the shift count, so they are handled even
    // when `shifts` is 0 or negative.
    registry::Rows<> v = {V("ActivateShiftSPCFeature", m.ActivateShiftSPCFeature),
                          V("ActivateSPCIndicator", m.ActivateSPCIndicator)};
    for (int n = 1; n <= shifts; ++n) {
        v.push_back(ShiftFlag(n, "IsSPCLotStarted", m.IsSPCLotStartedFlags));
        v.push_back(ShiftFlag(n, "IsSPCLotEnd", m.IsSPCLotEndFlags));
        v.push_back(ShiftFlag(n, "IsSPCRequire", m.IsSPCRequireFlags));
        std::vector<std::uint16_t>& hours = m.HourSlotForSPC;
        // The hour passes through a signed int so that it can be tested before it is narrowed to
        // 16 bits: -1 or 24 is ignored, while 23 is taken.
        v.push_back(Value(ShiftName(n, "HourSlotForSPC"),
                          registry::Access<int>{[&hours, n] { return int(hours[size_t(n)]); },
                                                [&hours, n](const int& stored) {
                                                    if (stored >= 0 && stored <= 23)
                                                        hours[size_t(n)] = std::uint16_t(stored);
                                                }},
                          Missing::WriteMember));
    }
    return v;
}

}  // namespace

// Called at the end of InitSPCFeature, once the vectors have their size and defaults; what is
// stored here replaces those defaults.
void CMachineData::LoadSPCFeatureRegistry()
{
    DebugLog("MachineData -> Load from SPC Feature Registry");
    TRegistry reg(registry::KEY_ALL_ACCESS);
    reg.setRootKey(registry::HKEY_LOCAL_MACHINE);
    try {
        if (!reg.OpenKey(MachineDataKey + "\\SPC", true))
            throw registry::ERegistryException("open");
        // Takes the smaller of the configured count and what the vectors hold, so no row indexes
        // past their end. With vectors not yet sized this is -1, and only the two switches are
        // loaded.
        const int shifts = std::min(int(ShiftCount), int(HourSlotForSPC.size()) - 1);
        registry::LoadRows(reg, SpcValues(*this, shifts));
        reg.CloseKey();
    } catch (const std::exception&) {
        reg.CloseKey();
        KV_THROW_EEXCEPTION(12, 0, "CMachineData.LoadSPCFeatureRegistry",
                            "CMachineData::LoadSPCFeatureRegistry");
    }
}

// Each change of a flag or switch rewrites the whole group. The rows are built anew each time,
// unlike in Save, so they follow the vectors if InitSPCFeature has resized them.
void CMachineData::SaveSPCFeatureRegistry()
{
    TRegistry reg(registry::KEY_ALL_ACCESS);
    reg.setRootKey(registry::HKEY_LOCAL_MACHINE);
    try {
        if (!reg.OpenKey(MachineDataKey + "\\SPC", true))
            throw registry::ERegistryException("open");
        // The count comes from the vector size, not from ShiftCount, so exactly the shifts held in
        // memory are written, even if ShiftCount has changed since they were sized.
        registry::SaveRows(reg, SpcValues(*this, int(HourSlotForSPC.size()) - 1));
        reg.CloseKey();
    } catch (const std::exception&) {
        reg.CloseKey();
        KV_THROW_EEXCEPTION(12, 0, "CMachineData.SaveSPCFeatureRegistry",
                            "CMachineData::SaveSPCFeatureRegistry");
    }
}
