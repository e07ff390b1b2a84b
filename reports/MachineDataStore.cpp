// The machine data's registry image: its key, the value names and types, the order in which they
// are read and written.
#include "core/Exception.h"
#include "platform/registry/Registry.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "reports/MachineData.h"

#include <cmath>
#include <functional>

using registry::TRegistry;

namespace {

enum class Kind { Dword, Word, Bool, Text, Date };

// One stored value: its name, its registry type and the member it fills. A check, when given,
// tells a stored number that cannot be used; such a value loads as the member's default.
struct Value {
    AnsiString name;
    Kind kind;
    void* member;
    std::function<bool(std::uint32_t)> usable = {};
};

std::vector<Value> HourValues(CMachineData& m, int h, bool saving)
{
    const AnsiString n = std::to_string(h);
    auto hour = [](std::uint32_t v) { return v <= 23; };
    std::vector<Value> v = {
        {"TotalInputHourly" + n, Kind::Dword, &m.TotalInputHourly[h]},
        {"TotalOutputHourly" + n, Kind::Dword, &m.TotalOutputHourly[h]},
        {"TotalGoodOutputHourly" + n, Kind::Dword, &m.TotalGoodOutputHourly[h]},
        {"TotalTestedHourly" + n, Kind::Dword, &m.TotalTestedHourly[h]},
        {"TotalProductionTimeHourly" + n, Kind::Dword, &m.TotalProductionTimeHourly[h]},
        {"TotalOperatingTimeHourly" + n, Kind::Dword, &m.TotalOperatingTimeHourly[h]},
        {"TotalDownTimeAssistHourly" + n, Kind::Dword, &m.TotalDownTimeAssistHourly[h]},
    };
    Value idle{"TotalDownTimeIdleHourly" + n, Kind::Dword, &m.TotalDownTimeIdleHourly[h]};
    Value nonProd{"TotalNonProdIdleHourly" + n, Kind::Dword, &m.TotalNonProdIdleHourly[h]};
    Value count{"TotalDownTimeAssistCountHourly" + n, Kind::Dword,
                &m.TotalDownTimeAssistCountHourly[h]};
    if (saving) {
        v.insert(v.end(), {count, idle, nonProd});
    } else {
        v.insert(v.end(), {idle, nonProd, count});
    }
    v.push_back({"HourSlotPosition" + n, Kind::Word, &m.HourSlotPosition[h], hour});
    v.push_back({"DBDataRecorded" + n, Kind::Bool, &m.DBDataRecorded[h]});
    return v;
}

std::vector<Value> Values(CMachineData& m, bool saving)
{
    auto hour = [](std::uint32_t v) { return v <= 23; };
    auto shifts = [](std::uint32_t v) { return v >= 1 && v <= 24; };
    auto days = [](std::uint32_t v) { return v != 0; };
    const std::vector<Value> lot = {
        {"LotStartTime", Kind::Date, &m.LotStartTime},
        {"LotEndTime", Kind::Date, &m.LotEndTime},
        {"LotNo", Kind::Text, &m.LotNo},
        {"SprintUPH", Kind::Dword, &m.SprintUPH},
        {"TotalInput", Kind::Dword, &m.TotalInput},
        {"TotalOutput", Kind::Dword, &m.TotalOutput},
        {"TotalGoodOutput", Kind::Dword, &m.TotalGoodOutput},
        {"TotalTested", Kind::Dword, &m.TotalTested},
        {"PlannedProdTime", Kind::Dword, &m.PlannedProdTime},
        {"OperatingTime", Kind::Dword, &m.OperatingTime},
        {"DownTimeAssist", Kind::Dword, &m.DownTimeAssist},
    };
    const Value assistCount{"DownTimeAssistCount", Kind::Dword, &m.DownTimeAssistCount};
    const Value idle{"DownTimeIdle", Kind::Dword, &m.DownTimeIdle};
    const Value nonProd{"NonProdIdle", Kind::Dword, &m.NonProdIdle};
    const Value currentHour{"CurrentHour", Kind::Word, &m.CurrentHour, hour};
    const std::vector<Value> day = {
        {"AccumulatedTotalHourlyInput", Kind::Dword, &m.AccumulatedTotalHourlyInput},
        {"AccumulatedTotalHourlyOutput", Kind::Dword, &m.AccumulatedTotalHourlyOutput},
        {"AccumulatedTotalHourlyGoodOutput", Kind::Dword, &m.AccumulatedTotalHourlyGoodOutput},
        {"AccumulatedTotalHourlyTested", Kind::Dword, &m.AccumulatedTotalHourlyTested},
        {"AccumulatedTotalHourlyProductionTime", Kind::Dword,
         &m.AccumulatedTotalHourlyProductionTime},
        {"AccumulatedTotalHourlyOperatingTime", Kind::Dword,
         &m.AccumulatedTotalHourlyOperatingTime},
        {"AccumulatedTotalHourlyDownTimeAssist", Kind::Dword,
         &m.AccumulatedTotalHourlyDownTimeAssist},
    };
    const Value dayIdle{"AccumulatedTotalHourlyDownTimeIdle", Kind::Dword,
                        &m.AccumulatedTotalHourlyDownTimeIdle};
    const Value dayNonProd{"AccumulatedTotalHourlyNonProdIdle", Kind::Dword,
                           &m.AccumulatedTotalHourlyNonProdIdle};
    const Value dayCount{"AccumulatedTotalHourlyDownTimeAssistCount", Kind::Dword,
                         &m.AccumulatedTotalHourlyDownTimeAssistCount};
    const Value reset{"DailyShiftResetSchedule", Kind::Word, &m.DailyShiftResetSchedule, hour};
    const Value prevDay{"PreviousDateTime", Kind::Date, &m.PreviousDateTime};
    const Value prevHour{"PreviousHourDateTime", Kind::Date, &m.PreviousHourDateTime};
    const Value shiftReport{"ShiftReportActivated", Kind::Bool, &m.ShiftReportActivated};
    const Value goodOnly{"ActivateUseTotalGoodOutputOnly", Kind::Bool,
                         &m.ActivateUseTotalGoodOutputOnly};
    const Value shiftCount{"ShiftCount", Kind::Word, &m.ShiftCount, shifts};
    const Value purge{"RecordPurge", Kind::Word, &m.RecordPurge, days};
    const std::vector<Value> tail = {
        {"GoodBinRangeFrom", Kind::Word, &m.GoodBinRangeFrom},
        {"ErrorLogDBRecordPurge", Kind::Word, &m.ErrorLogDBRecordPurge, days},
        {"ActivatePartialReelRemovalFeature", Kind::Bool, &m.ActivatePartialReelRemovalFeature},
        {"ActivateCheckOnMcRunMode", Kind::Bool, &m.ActivateCheckOnMcRunMode},
        {"ForceAbortLot", Kind::Bool, &m.ForceAbortLot},
        {"UserFactorInYieldLossPercentage", Kind::Word, &m.UserFactorInYieldLossPercentage},
        {"DayMtbaReportServerPath", Kind::Text, &m.DayMtbaReportServerPath},
        {"LotMtbaReportServerPath", Kind::Text, &m.LotMtbaReportServerPath},
        {"ShiftMtbaReportServerPath", Kind::Text, &m.ShiftMtbaReportServerPath},
        {"SprintUPHPerDay", Kind::Dword, &m.SprintUPHPerDay},
        {"MaxTimerAllowableUponMTBAError", Kind::Word, &m.MaxTimerAllowableUponMTBAError},
    };
    std::vector<Value> v = lot;
    if (saving) {
        v.insert(v.end(), {assistCount, idle, nonProd, currentHour});
        v.insert(v.end(), day.begin(), day.end());
        v.insert(v.end(), {dayCount, dayIdle, dayNonProd, reset, shiftCount, purge, prevDay,
                           prevHour, shiftReport, goodOnly});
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
    v.insert(v.end(), tail.begin(), tail.end());
    return v;
}

void Write(TRegistry& reg, const Value& v)
{
    switch (v.kind) {
        case Kind::Dword:
            reg.WriteInteger(v.name, *static_cast<std::int32_t*>(v.member));
            break;
        case Kind::Word:
            reg.WriteInteger(v.name, *static_cast<std::uint16_t*>(v.member));
            break;
        case Kind::Bool:
            reg.WriteBool(v.name, *static_cast<bool*>(v.member));
            break;
        case Kind::Text:
            reg.WriteString(v.name, *static_cast<AnsiString*>(v.member));
            break;
        case Kind::Date:
            reg.WriteDateTime(v.name, *static_cast<TDateTime*>(v.member));
            break;
    }
}

// Reads the value into its member; false (member untouched) when the stored number is unusable.
bool Read(TRegistry& reg, const Value& v)
{
    switch (v.kind) {
        case Kind::Dword:
            *static_cast<std::int32_t*>(v.member) = reg.ReadInteger(v.name);
            break;
        case Kind::Word: {
            const std::uint32_t stored = std::uint32_t(reg.ReadInteger(v.name));
            // A 16-bit member holds the low 16 bits, as it always has; the check looks at those.
            const std::uint16_t low = std::uint16_t(stored);
            if (v.usable && !v.usable(low)) return false;
            *static_cast<std::uint16_t*>(v.member) = low;
            break;
        }
        case Kind::Bool:
            *static_cast<bool*>(v.member) = reg.ReadBool(v.name);
            break;
        case Kind::Text:
            *static_cast<AnsiString*>(v.member) = reg.ReadString(v.name);
            break;
        case Kind::Date:
            *static_cast<TDateTime*>(v.member) = reg.ReadDateTime(v.name);
            break;
    }
    return true;
}

AnsiString Shown(const Value& v)
{
    switch (v.kind) {
        case Kind::Word:
            return std::to_string(*static_cast<std::uint16_t*>(v.member));
        case Kind::Dword:
            return std::to_string(*static_cast<std::int32_t*>(v.member));
        default:
            return "";
    }
}

}  // namespace

void CMachineData::Load()
{
    DebugLog("MachineData -> Load from registry");
    TRegistry reg(registry::KEY_ALL_ACCESS);
    reg.setRootKey(registry::HKEY_LOCAL_MACHINE);
    try {
        if (!reg.OpenKey(MachineDataKey, true)) throw registry::ERegistryException("open");
        for (const Value& v : Values(*this, false)) {
            if (v.member == &PreviousDateTime)
                PreviousDateTime = Date() + DailyShiftResetSchedule / 24.0;
            if (v.member == &PreviousHourDateTime) {
                Word hh, mm, ss, ms;
                DecodeTime(Now(), hh, mm, ss, ms);
                PreviousHourDateTime = Date() + hh / 24.0;
            }
            if (!reg.ValueExists(v.name)) {
                Write(reg, v);
                continue;
            }
            if (!Read(reg, v)) {
                const std::uint32_t stored = std::uint32_t(reg.ReadInteger(v.name));
                pendingTrace_.push_back("MachineData -> Stored " + v.name + " " +
                                        std::to_string(stored) + " is out of range, " + Shown(v) +
                                        " used instead");
                Write(reg, v);
            }
        }
        reg.CloseKey();
    } catch (const std::exception&) {
        reg.CloseKey();
        KV_THROW_EEXCEPTION(12, 0, "CMachineData.Load", "CMachineData::Load");
    }
}

struct CMachineData::StoreTable {
    std::vector<Value> values;
};

void CMachineData::Save()
{
    if (!storeTable_) storeTable_ = std::make_shared<StoreTable>(StoreTable{Values(*this, true)});
    DebugLog("MachineData -> Saving into registry");
    TRegistry reg(registry::KEY_ALL_ACCESS);
    reg.setRootKey(registry::HKEY_LOCAL_MACHINE);
    try {
        if (!reg.OpenKey(MachineDataKey, true)) throw registry::ERegistryException("open");
        for (const Value& v : storeTable_->values) Write(reg, v);
        reg.CloseKey();
    } catch (const std::exception&) {
        reg.CloseKey();
        KV_THROW_EEXCEPTION(12, 0, "CMachineData.Save", "CMachineData::Save");
    }
}

// --- SPC flags ---

namespace {

AnsiString ShiftName(int n, const char* what) { return "Shift_" + std::to_string(n) + what; }

}  // namespace

void CMachineData::LoadSPCFeatureRegistry()
{
    DebugLog("MachineData -> Load from SPC Feature Registry");
    TRegistry reg(registry::KEY_ALL_ACCESS);
    reg.setRootKey(registry::HKEY_LOCAL_MACHINE);
    try {
        if (!reg.OpenKey(MachineDataKey + "\\SPC", true))
            throw registry::ERegistryException("open");
        auto flag = [&](const AnsiString& name, bool& member) {
            if (reg.ValueExists(name))
                member = reg.ReadBool(name);
            else
                reg.WriteBool(name, member);
        };
        flag("ActivateShiftSPCFeature", ActivateShiftSPCFeature);
        flag("ActivateSPCIndicator", ActivateSPCIndicator);
        for (int n = 1; n <= int(ShiftCount) && n < int(HourSlotForSPC.size()); ++n) {
            bool started = IsSPCLotStartedFlags[n], ended = IsSPCLotEndFlags[n],
                 required = IsSPCRequireFlags[n];
            flag(ShiftName(n, "IsSPCLotStarted"), started);
            flag(ShiftName(n, "IsSPCLotEnd"), ended);
            flag(ShiftName(n, "IsSPCRequire"), required);
            IsSPCLotStartedFlags[n] = started;
            IsSPCLotEndFlags[n] = ended;
            IsSPCRequireFlags[n] = required;
            const AnsiString hour = ShiftName(n, "HourSlotForSPC");
            if (reg.ValueExists(hour)) {
                const int stored = reg.ReadInteger(hour);
                // An hour of day indexes the windows; anything else keeps the default hour.
                if (stored >= 0 && stored <= 23) HourSlotForSPC[n] = std::uint16_t(stored);
            } else {
                reg.WriteInteger(hour, HourSlotForSPC[n]);
            }
        }
        reg.CloseKey();
    } catch (const std::exception&) {
        reg.CloseKey();
        KV_THROW_EEXCEPTION(12, 0, "CMachineData.LoadSPCFeatureRegistry",
                            "CMachineData::LoadSPCFeatureRegistry");
    }
}

void CMachineData::SaveSPCFeatureRegistry()
{
    TRegistry reg(registry::KEY_ALL_ACCESS);
    reg.setRootKey(registry::HKEY_LOCAL_MACHINE);
    try {
        if (!reg.OpenKey(MachineDataKey + "\\SPC", true))
            throw registry::ERegistryException("open");
        reg.WriteBool("ActivateShiftSPCFeature", ActivateShiftSPCFeature);
        reg.WriteBool("ActivateSPCIndicator", ActivateSPCIndicator);
        for (int n = 1; n < int(HourSlotForSPC.size()); ++n) {
            reg.WriteBool(ShiftName(n, "IsSPCLotStarted"), IsSPCLotStartedFlags[n]);
            reg.WriteBool(ShiftName(n, "IsSPCLotEnd"), IsSPCLotEndFlags[n]);
            reg.WriteBool(ShiftName(n, "IsSPCRequire"), IsSPCRequireFlags[n]);
            reg.WriteInteger(ShiftName(n, "HourSlotForSPC"), HourSlotForSPC[n]);
        }
        reg.CloseKey();
    } catch (const std::exception&) {
        reg.CloseKey();
        KV_THROW_EEXCEPTION(12, 0, "CMachineData.SaveSPCFeatureRegistry",
                            "CMachineData::SaveSPCFeatureRegistry");
    }
}
