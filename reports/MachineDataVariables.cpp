// The machine data's report variables: the dispatch by name, the counter, bin and PLC-address
// families, the identity texts, the lot figures and the day, shift and hour tables.
#include "core/DateUtils.h"
#include "model/Bin.h"
#include "model/BinSorter.h"
#include "plc/PLCDataBlock.h"
#include "plc/PLCManager.h"
#include "platform/db/Query.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Strings.h"
#include "reports/MachineData.h"
#include "reports/MachineDataQuery.h"
#include "reports/MachineErrorLog.h"
#include "reports/ReportVariableLists.h"

#include <cmath>
#include <cstring>

using reportvars::StartsWith;

namespace {

AnsiString Num(long long n) { return std::to_string(n); }
// Negative input is shown as zero, since converting a negative double to unsigned is undefined.
// Fractions of a second are dropped.
AnsiString Dhms(double seconds)
{
    return velmarke::FormatDuration(seconds > 0 ? unsigned(seconds) : 0u, "d", "h", "m", "s");
}
AnsiString ReportTime(TDateTime t) { return FormatDateTime("dd/mm/yyyy hh:mm:ss ampm", t); }
// Pads label and value to fixed widths so that the rows of a table line up, and ends the line with
// CR LF.
AnsiString Row(const char* label, const AnsiString& value)
{
    return PadRight(label, 20) + PadRight(value, 30) + "\r\n";
}
// The platform's date-and-time text; a time without a date is shown alone.
AnsiString DateTimeText(TDateTime t) { return t < 1 ? TimeToStr(t) : DateTimeToStr(t); }

CPLCManager* Manager() { return CPLCManager::GetInstance(); }

}  // namespace

// --- Side counters and bins ---

int CMachineData::GetVisionRejectBinCount(short bin) const
{
    // Bins are numbered from 1 to 40. A number outside that range gives 0, which the caller cannot
    // tell from an empty bin.
    return bin >= 1 && bin <= 40 ? int(VisionRejectBinCount[size_t(bin)]) : 0;
}

AnsiString CMachineData::GetHandlerBinName(int index) const
{
    // Valid indexes run from 0 to 82, the same range as in GetHandlerBinCount; others give an
    // empty name.
    return index >= 0 && index <= 82 ? HandlerBinModuleName[size_t(index)] : AnsiString();
}

int CMachineData::GetHandlerBinCount(short index) const
{
    return index >= 0 && index <= 82 ? HandlerBinCount[size_t(index)] : 0;
}

int CMachineData::GetLongestModuleNameLength() const
{
    size_t n = 0;
    // Goes through all names, so the result is 0 when every one is empty.
    for (const AnsiString& s : HandlerBinModuleName) n = std::max(n, s.size());
    return int(n);
}

// --- Shift figures ---

std::uint32_t CMachineData::GetUPHPerShift() const
{
    const ShiftSums& s = ShiftTotals;
    if (s.operating == 0) return 0;
    // Operating time is in seconds and is turned into hours first; the result is cut off. 1000
    // units in 5400 seconds are 1000 / 1.5 = 666.67, returned as 666.
    return std::uint32_t(float(s.input) / float(double(s.operating) * (1.0 / 3600)));
}

// Returns a ratio, not a percentage: 27000 seconds operating out of 28800 give 0.9375. The shift
// table multiplies by 100 for display.
double CMachineData::GetAvailabilityPerShift() const
{
    const ShiftSums& s = ShiftTotals;
    if (s.operating == 0 || s.production == 0) return 0;
    return float(double(s.operating) / double(s.production));
}

// Divides units per minute by the shift UPH per minute. It uses the truncated UPH: 1000 units in
// 5400 seconds give 11.11 / 11.1, about 1.001.
double CMachineData::GetPerformancePerShift() const
{
    const ShiftSums& s = ShiftTotals;
    const std::uint32_t uph = GetUPHPerShift();
    // The UPH can be 0 even with some input, when less than one unit per hour was handled, so
    // testing the operating time alone would not prevent a division by zero.
    if (s.operating == 0 || uph == 0) return 0;
    return double(s.input) / double(float(double(s.operating) / 60)) / double(float(uph / 60.0));
}

double CMachineData::GetQualityPerShift() const
{
    const ShiftSums& s = ShiftTotals;
    if (s.input == 0) return 0;
    // The flag decides whether good output or all output counts. Yield and OEE follow this choice
    // because they are built on this method.
    const std::uint32_t counted = ActivateUseTotalGoodOutputOnly ? s.goodOutput : s.output;
    return double(counted) / double(s.input);
}

// Multiplies the three ratios, narrowing to float between the steps as HourRow does for the hourly
// rows.
double CMachineData::GetOEEPerShift() const
{
    return GetQualityPerShift() *
           double(float(GetPerformancePerShift() * double(float(GetAvailabilityPerShift()))));
}

double CMachineData::GetMTBAPerShift() const
{
    const ShiftSums& s = ShiftTotals;
    // Without any assist the whole operating time is returned, whereas CalculateStatistic gives 0
    // for 'M' in that case.
    return s.assistCount == 0 ? double(s.operating) : double(s.operating) / s.assistCount;
}

double CMachineData::GetMTTAPerShift() const
{
    const ShiftSums& s = ShiftTotals;
    // No assists means no assist time to average, so the result is 0. Otherwise 600 seconds over 4
    // assists give 150.
    return s.assistCount == 0 ? 0.0 : double(s.assist) / s.assistCount;
}

double CMachineData::GetMUBAPerShift() const
{
    const ShiftSums& s = ShiftTotals;
    // As with MTBA, a shift without assists returns the full amount, here the input count.
    return s.assistCount == 0 ? double(s.input) : double(s.input) / s.assistCount;
}

double CMachineData::GetYieldPerShift() const { return GetQualityPerShift() * 100; }

// --- Dispatch ---

AnsiString CMachineData::FormatValue(const AnsiString& format, const AnsiString& value)
{
    return ApplyReportFormat(format, value);
}

// Finds the text for a report variable by testing prefixes from top to bottom; the first match
// decides, so the order of the tests is part of the behaviour. Names are trimmed and put in upper
// case first, which makes them case-insensitive. Unknown names mostly give an empty text, but the
// SORT_BIN_ family answers with a message.
AnsiString CMachineData::GetVariableValue(const AnsiString& rawName)
{
    const AnsiString name = UpperCase(Trim(rawName));
    // Only the four characters after SYS are compared, so any name beginning with SYSTIME gives
    // the current time; other SYS names end here with an empty text.
    if (StartsWith(name, "SYS"))
        return name.compare(3, 4, "TIME") == 0 ? DateTimeText(Now()) : AnsiString();
    if (StartsWith(name, "TS_"))
        return name.substr(3) == "LAST_PLC_READ" ? DateTimeText(LastReadTime) : AnsiString();
    // Every name beginning with DB is treated as a PLC address, so no later variable can have a
    // name that starts with these letters.
    if (StartsWith(name, "DB")) return reportvars::ReadAddress(Manager(), name);

    if (StartsWith(name, "BIN_")) {
        // Without data block 12 the whole BIN_ family is empty, including the side counters and
        // vision reject bins, which are read from members and not from the block.
        const CPLCDataBlock* db12 = Manager()->GetDataBlock(12);
        if (!db12) return {};
        const AnsiString rest = name.substr(4);
        // The position in this list is the first index into SideCount, so entries cannot be
        // reordered or inserted without changing that array's layout, and the loop bound of 9 has
        // to follow the list.
        static const char* const sides[] = {"QA_BIN_",
                                            "OS_REJECT_",
                                            "CLEAR_BIN_TURRET_",
                                            "CLEAR_BIN_CLAMPER_",
                                            "TOP_VISION_REJECT_",
                                            "3D_5S_VISION_REJECT_",
                                            "BOTTOM_VISION_REJECT_",
                                            "TURRET_RETEST_",
                                            "TURNTABLE_RETEST_"};
        for (int k = 0; k < 9; ++k) {
            const size_t len = std::strlen(sides[k]);
            // The length must be the prefix plus one letter, so longer names do not match; it is
            // tested first so that rest[len] exists. Side A is column 0 and side B column 1.
            if (rest.size() == len + 1 && StartsWith(rest, sides[k]) &&
                (rest[len] == 'A' || rest[len] == 'B'))
                return Num(SideCount[size_t(k)][rest[len] == 'A' ? 0 : 1]);
        }
        static const struct {
            const char* suffix;
            int byte;
        } words[] = {{"LEAD_REJECT_A", 344},
                     {"LEAD_REJECT_B", 372},
                     {"3DVISION_REJECT_A", 346},
                     {"3DVISION_REJECT_B", 374}};
        for (const auto& w : words)
            if (rest == w.suffix) return reportvars::WordText(db12, w.byte);
        if (StartsWith(rest, "VISION_REJECT_BIN_")) {
            const AnsiString number = rest.substr(18);
            int n = 0;
            // The digit test turns away signs and blanks before conversion, the conversion fails
            // on numbers too large for an int, and the range keeps the index within bins 1 to 40.
            if (number.empty() || number.find_first_not_of("0123456789") != AnsiString::npos ||
                !TryStrToInt(number, n) || n < 1 || n > 40)
                return {};
            return VisionRejectBinName[size_t(n)] + "\t:" + Num(VisionRejectBinCount[size_t(n)]);
        }
        return {};
    }

    if (StartsWith(name, "SORT_BIN_")) {
        // Text that is not a number becomes 0, which fails the range test below and leads to the
        // same message as a missing sorter or bin.
        const int n = StrToIntDef(name.substr(9), 0);
        if (n >= 1 && n <= 256 && BinSorter)
            if (const auto* bin = BinSorter->GetBin(unsigned(n)))
                return Num(std::uint32_t(bin->GetTotal()));
        return "No Record !";
    }

    if (StartsWith(name, "HANDLER_BIN_")) {
        const AnsiString rest = name.substr(12);
        for (int m = 1; m <= 5; ++m)
            for (int k = 1; k <= 4; ++k) {
                // The full name is built and compared, so a number with a leading zero does not
                // match.
                if (rest != "MULTI_BIN_" + Num(m) + "_BIN_" + Num(k)) continue;
                // Each multi bin starts ten places after the previous one: multi bin 1, bin 1 is
                // index 33, and multi bin 5, bin 4 is 76. Both lie within the 0 to 82 that the
                // getters accept.
                const int bin = 22 + 10 * m + k;
                AnsiString text = GetHandlerBinName(bin);
                // Short names are filled with blanks so that the counts line up; longer ones are
                // left whole. The test also prevents the unsigned subtraction from wrapping round.
                if (int(text.size()) < HandlerBinNameWidth)
                    text += AnsiString(size_t(HandlerBinNameWidth) - text.size(), ' ');
                return text + "\t:" + Num(std::uint32_t(GetHandlerBinCount(short(bin))));
            }
        return {};
    }

    AnsiString accumulated;
    // The return value says whether the name was recognised, apart from the text itself. This
    // comes before the MD_ tests, so a name recognised here never reaches them.
    if (reportvars::AccumulatedCounter(Manager(), name, CountedOutput(), accumulated))
        return accumulated;

    // The two longer prefixes must be tested before the general MD_ case, which would otherwise
    // take these names and pass them to MDVariable.
    if (StartsWith(name, "MD_STATS_")) return StatsVariable(name);
    if (StartsWith(name, "MD_MCSTATS_")) return MCStatsVariable(name);
    if (!StartsWith(name, "MD_")) {
        if (name == "MACHINE_ID") return MachineID;
        if (name == "SOFTWARE_VERSION") return SoftwareVersion;
        return {};
    }
    return MDVariable(name.substr(3));
}

// --- "MD_" lot figures and tables ---

AnsiString CMachineData::MDVariable(const AnsiString& rest)
{
    AnsiString figure;
    // Lot figures take precedence: a name LotFigure accepts is not looked up among the tables.
    if (LotFigure(rest, figure)) return figure;
    // The exact names come before the prefix tests, or STATS would be looked up as a row item and
    // give an empty text. An empty item asks for the whole table.
    if (rest == "DAILY_STATS") return DayOrShiftTable(false, "");
    if (rest == "SHIFT_STATS") return DayOrShiftTable(true, "");
    if (StartsWith(rest, "DAILY_")) return DayOrShiftTable(false, rest.substr(6));
    if (StartsWith(rest, "SHIFT_")) return DayOrShiftTable(true, rest.substr(6));
    if (StartsWith(rest, "HOURLY_")) return HourlyTable(rest.substr(7));
    if (rest == "DATERANGE_STATS") return DateRangeTable();
    return {};
}

// The day table over the day accumulators, or the shift table over the shift totals; with an
// item, that row's value alone.
AnsiString CMachineData::DayOrShiftTable(bool shift, const AnsiString& item)
{
    const ShiftSums& s = ShiftTotals;
    const bool good = ActivateUseTotalGoodOutputOnly;
    // Input and output are fetched once here for either kind of table; the remaining figures are
    // fetched inside the rows.
    const std::uint32_t input = shift ? s.input : GetTotalInputPerDay();
    const std::uint32_t output = shift
                                     ? (good ? s.goodOutput : s.output)
                                     : (good ? GetTotalGoodOutputPerDay() : GetTotalOutputPerDay());
    // Each value is a function, so asking for one item computes only that row's figure. The
    // functions capture locals by reference and must not outlive this call. The order of the
    // entries is the order of the printed table, and a null shiftLabel means both tables use the
    // same label.
    const struct {
        const char* label;
        const char* shiftLabel;
        const char* item;
        std::function<AnsiString()> value;
    } rows[] = {
        {"DateTime(From):", nullptr, "DATETIME_START", [&] { return ReportTime(ReportFromDate); }},
        {"DateTime(To):", nullptr, "DATETIME_END", [&] { return ReportTime(ReportToDate); }},
        {"Total Input:", "Input:", "TOTAL_INPUT", [&] { return Num(input); }},
        {"Total Output:", "Output:", "TOTAL_OUTPUT", [&] { return Num(output); }},
        {"Total Tested:", "Tested:", "TOTAL_TESTED",
         [&] { return Num(shift ? s.tested : GetTotalTestedPerDay()); }},
        {"Production Time:", nullptr, "PRODUCTION_TIME",
         [&] { return Dhms(shift ? s.production : GetPlannedProductionTimePerDay()); }},
        {"Operating Time:", nullptr, "OPERATING_TIME",
         [&] { return Dhms(shift ? s.operating : GetOperatingTimePerDay()); }},
        {"Assist Time:", nullptr, "DOWNTIME_ASSIST",
         [&] { return Dhms(shift ? s.assist : GetDownTimeAssistPerDay()); }},
        {"Assist Count:", nullptr, "ASSIST_COUNT",
         [&] { return Num(shift ? s.assistCount : GetAssistCountPerDay()); }},
        {"Idle Time:", nullptr, "DOWNTIME_IDLE",
         [&] { return Dhms(shift ? s.idle : GetDownTimeIdlePerDay()); }},
        {"NonProd Idle Time:", nullptr, "NON_PROD_IDLE",
         [&] { return Dhms(shift ? s.nonProdIdle : GetNonProdIdlePerDay()); }},
        {"UPH:", nullptr, "UPH", [&] { return Num(shift ? GetUPHPerShift() : GetUPHPerDay()); }},
        {"Yield:", nullptr, "YIELD",
         [&] { return TwoDecimals(shift ? GetYieldPerShift() : GetYieldPerDay()); }},
        {"Availability:", nullptr, "AVAILABILITY",
         [&] {
             // Availability, performance, quality and OEE are ratios and are scaled here, so
             // 0.9375 shows as 93.75. Yield already is a percentage and is printed without
             // scaling.
             return TwoDecimals((shift ? GetAvailabilityPerShift() : GetAvailabilityPerDay()) *
                                100);
         }},
        {"Performance:", nullptr, "PERFORMANCE",
         [&] {
             return TwoDecimals((shift ? GetPerformancePerShift() : GetPerformancePerDay()) * 100);
         }},
        {"Quality:", nullptr, "QUALITY",
         [&] { return TwoDecimals((shift ? GetQualityPerShift() : GetQualityPerDay()) * 100); }},
        {"OEE:", nullptr, "OEE",
         [&] { return TwoDecimals((shift ? GetOEEPerShift() : GetOEEPerDay()) * 100); }},
        {"MTBA:", nullptr, "MTBA",
         [&] { return Dhms(std::trunc(shift ? GetMTBAPerShift() : GetMTBAPerDay())); }},
        {"MTTA:", nullptr, "MTTA",
         [&] { return Dhms(std::trunc(shift ? GetMTTAPerShift() : GetMTTAPerDay())); }},
        {"MUBA:", nullptr, "MUBA",
         [&] { return TwoDecimals(shift ? GetMUBAPerShift() : GetMUBAPerDay()); }},
    };
    // A single item is returned bare, without label, padding or line end. An item that matches no
    // row gives an empty text.
    if (!item.empty()) {
        for (const auto& r : rows)
            if (item == r.item) return r.value();
        return {};
    }
    AnsiString out;
    for (const auto& r : rows)
        out += Row(shift && r.shiftLabel ? r.shiftLabel : r.label, r.value());
    return out;
}

namespace {

// Writes the hour as a twelve-hour span: 0 gives "12am - 1am", 11 gives "11am - 12pm" and 23 gives
// "11pm - 12am".
AnsiString HourCaption(unsigned h)
{
    auto twelve = [](unsigned x) { return x % 12 == 0 ? 12u : x % 12; };
    // The wrap makes the hour after 23 count as 0, so that it gets "am".
    const unsigned end = (h + 1) % 24;
    return Num(twelve(h)) + (h < 12 ? "am - " : "pm - ") + Num(twelve(end)) +
           (end < 12 ? "am" : "pm");
}

}  // namespace

AnsiString CMachineData::HourlyTable(const AnsiString& which)
{
    using Getter = std::int32_t (CMachineData::*)(std::uint16_t) const;
    // Each table pairs the stored slots, printed after the total caption, with a getter whose
    // figure for the same hour follows the hour caption. The duration flag chooses between a time
    // text and a plain number for both.
    const struct {
        const char* name;
        const char* total;
        const char* hour;
        const Hourly* slots;
        Getter figure;
        bool duration;
    } tables[] = {
        {"INPUT", "\tTotal Input: ", "Hourly Input: ", &TotalInputHourly,
         &CMachineData::GetHourlyInput, false},
        {"OUTPUT", "\tTotal Output: ", "Hourly Output: ", &TotalOutputHourly,
         &CMachineData::GetHourlyOutput, false},
        {"GOOD_OUTPUT", "\tTotal Good Output: ", "Hourly Good Output: ", &TotalGoodOutputHourly,
         &CMachineData::GetHourlyGoodOutput, false},
        {"TESTED", "\tTotal Tested: ", "Hourly Tested: ", &TotalTestedHourly,
         &CMachineData::GetHourlyTested, false},
        {"PRODUCTION_TIME", "\tTotal Production Time: ", "Hourly Production Time: ",
         &TotalProductionTimeHourly, &CMachineData::GetHourlyProductionTime, true},
        {"OPERATING_TIME", "\tTotal Operating Time: ", "Hourly Operating Time: ",
         &TotalOperatingTimeHourly, &CMachineData::GetHourlyOperatingTime, true},
        {"DOWNTIME_ASSIST", "\tTotal DownTime Assist: ", "Hourly DownTime Assist: ",
         &TotalDownTimeAssistHourly, &CMachineData::GetHourlyDownTimeAssist, true},
        {"DOWNTIME_ASSIST_COUNT", "\tTotal DownTime Assist Count: ",
         "Hourly DownTime Assist Count: ", &TotalDownTimeAssistCountHourly,
         &CMachineData::GetHourlyAssistCount, false},
        {"DOWNTIME_IDLE", "\tTotal Idle Time: ", "Hourly Idle Time: ", &TotalDownTimeIdleHourly,
         &CMachineData::GetHourlyDownTimeIdle, true},
        {"NONPROD_IDLE", "\tTotal NonProd IdleTime: ", "Hourly NonProd IdleTime: ",
         &TotalNonProdIdleHourly, &CMachineData::GetHourlyNonProdIdle, true},
    };
    for (const auto& t : tables) {
        // Names are compared whole, so OUTPUT and GOOD_OUTPUT, or DOWNTIME_ASSIST and
        // DOWNTIME_ASSIST_COUNT, cannot be mistaken for each other whatever their order.
        if (which != t.name) continue;
        // The signed figures are read as unsigned before widening, so counts above 2147483647
        // print correctly; a value of -1 would show as 4294967295.
        auto text = [&](std::int32_t v) {
            return t.duration ? Dhms(double(std::uint32_t(v))) : Num(std::uint32_t(v));
        };
        AnsiString out = Row("Report Date:", ReportTime(ReportFromDate));
        // HourSlotPosition sets the order of the lines. Caption, total and hourly figure all use
        // the slot h and not the line number i, so they stay together when the order changes. Its
        // entries must be from 0 to 23.
        for (size_t i = 0; i < 24; ++i) {
            const std::uint16_t h = HourSlotPosition[i];
            out += HourCaption(h) + t.total + PadRight(text((*t.slots)[h]), 20) + t.hour +
                   text((this->*t.figure)(h)) + "\r\n";
        }
        return out;
    }
    return {};
}

// Sums the stored rows of MCStatsReport over the date range and works out the ratios from the
// sums, so that long and busy periods weigh more than they would in an average of the rows' own
// ratios.
AnsiString CMachineData::DateRangeTable()
{
    CMachineErrorLog* log = GetErrorLog();
    // The range is widened to whole days, so rows from any hour of the first and last day can fall
    // within it.
    const TDateTime from = velmarke::StartOfDay(log->StatsFromDate);
    const TDateTime to = velmarke::EndOfDay(log->StatsToDate);
    const AnsiString failed = "ERROR RETRIEVING &&MD_DATERANGE_STATS&&\r\n";
    std::uint32_t in = 0, out = 0, tested = 0, prod = 0, op = 0, assist = 0, count = 0, idle = 0,
                  nonProd = 0;
    try {
        // The aliases in this select list are the field names read in the loop below; both have to
        // change together.
        CMachineDataQuery q(true,
                            "SUM(TotalInput) AS Input, SUM(TotalOutput) AS Output, "
                            "SUM(TotalTested) AS Tested, SUM(PlannedProdTime) AS ProductionTime, "
                            "SUM(OperatingTime) AS OperatingTime, SUM(DownTimeAssist) AS "
                            "AssistTime, SUM(AssistCount) AS AssistCount, SUM(DownTimeIdle) AS "
                            "IdleTime, SUM(NonProdIdle) AS NonProdIdleTime",
                            "", 0, "MCStatsReport");
        q.AddReportDateFilter(true, from, to);
        db::TQuery* rows = q.Execute();
        if (!rows) return failed;
        // Values are added rather than assigned, so the totals hold whether the query returns one
        // row or several.
        for (rows->First(); !rows->Eof(); rows->Next()) {
            auto add = [&](std::uint32_t& sum, const char* field) {
                sum += std::uint32_t(rows->FieldByName(field)->AsInteger());
            };
            add(in, "Input");
            add(out, "Output");
            add(tested, "Tested");
            add(prod, "ProductionTime");
            add(op, "OperatingTime");
            add(assist, "AssistTime");
            add(count, "AssistCount");
            add(idle, "IdleTime");
            add(nonProd, "NonProdIdleTime");
        }
    } catch (const std::exception&) {
        // A failed query puts this text into the report instead of letting the exception out, and
        // sums gathered so far are dropped.
        return failed;
    }
    // These three stay ratios and are printed as such, so 0.9375 appears as 0.94 here but as 93.75
    // in the day and shift tables. MTBA and MTTA are likewise printed as plain seconds with two
    // decimals, not as durations.
    const double a = double(CalculateStatistic('A', op, prod));
    const double p = double(CalculateStatistic('P', in, op));
    const double qu = double(CalculateStatistic('Q', out, in));
    return Row("DateTime From:", ReportTime(from)) + Row("DateTime To:", ReportTime(to)) +
           Row("Input:", Num(in)) + Row("Output:", Num(out)) + Row("Tested:", Num(tested)) +
           Row("Production Time:", Dhms(prod)) + Row("Operating Time:", Dhms(op)) +
           Row("Assist Time:", Dhms(assist)) + Row("Assist Count:", Num(count)) +
           Row("Idle Time:", Dhms(idle)) + Row("NonProdIdle Time:", Dhms(nonProd)) +
           Row("UPH:", TwoDecimals(double(CalculateStatistic('H', in, op)))) +
           Row("Yield:", TwoDecimals(double(CalculateStatistic('Y', out, in)))) +
           Row("Availability:", TwoDecimals(a)) + Row("Performance:", TwoDecimals(p)) +
           Row("Quality:", TwoDecimals(qu)) +
           Row("OEE:", TwoDecimals(double(float(qu) * float(p * double(float(a)))))) +
           Row("MTBA:", TwoDecimals(double(CalculateStatistic('M', op, count)))) +
           Row("MTTA:", TwoDecimals(double(CalculateStatistic('T', assist, count)))) +
           Row("MUBA:", TwoDecimals(double(CalculateStatistic('U', in, count))));
}
