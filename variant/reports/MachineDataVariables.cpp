// The variant program's machine-data report variables: the clock, the PLC addresses, eight
// reject words of DB12, the accumulated counters, the statistics table and the lot figures.
#include "core/DateUtils.h"
#include "plc/PLCDataBlock.h"
#include "plc/PLCManager.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Strings.h"
#include "reports/MachineData.h"
#include "reports/MachineErrorLog.h"
#include "reports/ReportVariableLists.h"

using reportvars::StartsWith;

namespace {

// The platform's date-and-time text; a time without a date is shown alone.
AnsiString DateTimeText(TDateTime t) { return t < 1 ? TimeToStr(t) : DateTimeToStr(t); }

CPLCManager* Manager() { return CPLCManager::GetInstance(); }

// The reject words of DB12 behind "BIN_" + name.
constexpr struct {
    const char* name;
    int byte;
} kRejectWords[] = {
    {"OS_REJECT_A", 336},         {"OS_REJECT_B", 338},       {"TOP_VISION_REJECT_A", 342},
    {"TOP_VISION_REJECT_B", 370}, {"LEAD_REJECT_A", 344},     {"LEAD_REJECT_B", 372},
    {"3DVISION_REJECT_A", 346},   {"3DVISION_REJECT_B", 374},
};

}  // namespace

AnsiString CMachineData::FormatValue(const AnsiString& format, const AnsiString& value)
{
    return ApplyReportFormat(format, value);
}

AnsiString CMachineData::GetVariableValue(const AnsiString& rawName)
{
    const AnsiString name = UpperCase(Trim(rawName));
    if (StartsWith(name, "SYS"))
        return name.compare(3, 4, "TIME") == 0 ? DateTimeText(Now()) : AnsiString();
    if (StartsWith(name, "TS_"))
        return name.substr(3) == "LAST_PLC_READ" ? DateTimeText(LastReadTime) : AnsiString();
    if (StartsWith(name, "DB")) return reportvars::ReadAddress(Manager(), name);
    if (StartsWith(name, "BIN_")) {
        const CPLCDataBlock* db12 = Manager()->GetDataBlock(12);
        if (!db12) return {};
        for (const auto& w : kRejectWords)
            if (name.substr(4) == w.name) return reportvars::WordText(db12, w.byte);
        return {};
    }
    AnsiString accumulated;
    if (reportvars::AccumulatedCounter(Manager(), name, CountedOutput(), accumulated))
        return accumulated;
    if (StartsWith(name, "MD_STATS_")) return StatsVariable(name);
    if (StartsWith(name, "MD_")) return MDVariable(name.substr(3));
    return {};
}

AnsiString CMachineData::MDVariable(const AnsiString& rest)
{
    AnsiString figure;
    return LotFigure(rest, figure) ? figure : AnsiString();
}
