// The statistics-table variables "MD_STATS_..." (lot rows of StatsReport) and "MD_MCSTATS_..."
// (hour rows of MCStatsReport) over the error log's report period, and the two evaluators that
// turn the one summed row into a report text.
#include "core/DateUtils.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/rtl/Strings.h"
#include "reports/MachineData.h"
#include "reports/MachineDataQuery.h"
#include "reports/MachineErrorLog.h"

#include <cmath>

using namespace db;

namespace {

// Fractions of a second are cut off, and a zero or negative value is shown as a duration of 0,
// which also keeps a negative number out of the unsigned conversion.
AnsiString Dhms(double seconds)
{
    return velmarke::FormatDuration(seconds > 0 ? unsigned(seconds) : 0u, "d", "h", "m", "s");
}

bool IsInteger(db::TFieldType t) { return t == ftSmallint || t == ftInteger || t == ftAutoInc; }
bool IsFloat(db::TFieldType t) { return t == ftFloat; }

// Formats by the column's type alone, with no scaling. A type outside these groups yields a marker
// text in the report instead of an exception.
AnsiString Plain(const db::TField* f)
{
    const db::TFieldType t = f->DataType();
    if (IsInteger(t)) return std::to_string(f->AsInteger());
    if (IsFloat(t)) return FloatToStr(f->AsFloat());
    if (t == ftBoolean) return f->AsBoolean() ? "TRUE" : "FALSE";
    if (t == ftString) return f->AsString();
    return "UNKNOWN_RESULT_TYPE";
}

// The status text for a result that is not exactly one row, or empty when it is.
AnsiString RowState(db::TDataSet* result)
{
    if (!result) return "NO_VALID_RESULT";
    result->First();
    if (result->Eof()) return "NO_RESULT_FOUND";
    if (result->RecordCount() >= 2) return "UNDEFINED_SEARCH_RESULT_STATE";
    return {};
}

}  // namespace

// The 9 characters of "MD_STATS_" are cut off, so the name must carry that prefix:
// "MD_STATS_AVG_OEE" leaves "AVG_OEE", which is also the result column looked up later. The prefix
// check precedes the query, so a bad formula costs no database access. A failing query becomes a
// text, and the rest of the report can still be generated.
AnsiString CMachineData::StatsVariable(const AnsiString& name)
{
    const AnsiString rest = name.substr(9);
    if (rest.compare(0, 4, "AVG_") != 0 && rest.compare(0, 4, "SUM_") != 0)
        return "INVALID_STATS_FORMULA_" + rest;
    CMachineErrorLog* log = GetErrorLog();
    try {
        CMachineDataQuery query(true, log->ReportFromDate, log->ReportToDate);
        return GetStatsFormulaValue(query.Execute(), rest);
    } catch (const std::exception&) {
        return "ERROR RETRIEVING &&MD_STATS_DATA&&\r\n";
    }
}

// Here 11 characters are cut off, and the remainder goes both to the query and to the evaluator.
// There is no AVG_ or SUM_ prefix: "MD_MCSTATS_UPH" leaves "UPH".
AnsiString CMachineData::MCStatsVariable(const AnsiString& name)
{
    const AnsiString rest = name.substr(11);
    CMachineErrorLog* log = GetErrorLog();
    try {
        CMachineDataQuery query(rest, log->ReportFromDate, log->ReportToDate);
        return GetMCStatsFormulaValue(query.Execute(), rest);
    } catch (const std::exception&) {
        return "ERROR RETRIEVING &&MD_MCSTATS_DATA&&\r\n";
    }
}

// The full name picks the column, while the word after its 4-character prefix picks the format:
// "AVG_MTBA" and "SUM_MTBA" are both shown as durations. Names in neither list are printed
// plainly.
AnsiString CMachineData::GetStatsFormulaValue(db::TDataSet* result, const AnsiString& name)
{
    const AnsiString state = RowState(result);
    if (!state.empty()) return state;
    try {
        const db::TField* f = result->FieldByName(name);
        const db::TFieldType t = f->DataType();
        const AnsiString word = name.size() > 4 ? name.substr(4) : AnsiString();
        for (const char* d : {"PLANNEDPRODTIME", "OPERATINGTIME", "DOWNTIMEASSIST", "DOWNTIMEIDLE",
                              "MTBA", "MTTA"}) {
            // A column that is neither integer nor float leaves this branch without a return and
            // ends up in Plain.
            if (word != d) continue;
            if (IsInteger(t)) return Dhms(f->AsInteger());
            if (IsFloat(t)) return Dhms(std::trunc(f->AsFloat()));
        }
        for (const char* r : {"AVAILABILITY", "PERFORMANCE", "QUALITY", "OEE"}) {
            // The column holds a fraction and is shown as a percentage with an upper limit: 0.5
            // gives 50, while 1.25 gives 125 and is cut to 100.
            if (word != r || !(IsInteger(t) || IsFloat(t))) continue;
            float v = float(f->AsFloat() * 100);
            if (v > 100) v = 100;
            return FloatToStr(double(v));
        }
        return Plain(f);
    } catch (const std::exception&) {
        return "FORMULA_NOT_FOUND";
    }
}

// Works out the figures from the summed counters instead of reading a finished ratio. The six sums
// below are read before the name is examined, so the row must offer all of those columns whatever
// figure is wanted. An exception from a column lookup ends as "FORMULA_NOT_FOUND".
AnsiString CMachineData::GetMCStatsFormulaValue(db::TDataSet* result, const AnsiString& name)
{
    const AnsiString state = RowState(result);
    if (!state.empty()) return state;
    try {
        const db::TField* f = result->FieldByName(name);
        auto sum = [&](const char* column) {
            return std::uint32_t(result->FieldByName(column)->AsInteger());
        };
        const std::uint32_t in = sum("TotalInput"), out = sum("TotalOutput");
        const std::uint32_t op = sum("OperatingTime"), plan = sum("PlannedProdTime");
        const std::uint32_t assist = sum("DownTimeAssist"), count = sum("AssistCount");
        // Each division is guarded: with an operating time of 0 both the rate and the performance
        // stay 0.
        auto performance = [&] {
            const float minutes = float(op * (1.0 / 60));
            const float hours = float(op * (1.0 / 3600));
            const float rate = op != 0 && hours != 0 ? float(in / hours) : 0.0f;
            const float perMinute = float(rate * (1.0 / 60));
            const float p = minutes != 0 && perMinute != 0 ? float(in / minutes / perMinute) : 0.0f;
            return std::pair<float, float>(p, rate);
        };
        if (name == "PLANNEDPRODTIME") return Dhms(plan);
        if (name == "OPERATINGTIME") return Dhms(op);
        if (name == "DOWNTIMEASSIST") return Dhms(assist);
        if (name == "DOWNTIMEIDLE") return Dhms(sum("DownTimeIdle"));
        // Input per operating hour: 1200 units in 7200 seconds are 1200 / 2 = 600. Without
        // operating time the text is "0", not the "0.00" used by the percentages below.
        if (name == "UPH") {
            if (op == 0) return "0";
            const float hours = float(op * (1.0 / 3600));
            return TwoDecimals(double(float(in / hours)));
        }
        // Output as a percentage of input: 950 of 1000 gives 95. Unlike in GetStatsFormulaValue
        // there is no limit of 100, so more output than input shows a higher figure.
        if (name == "YIELD")
            return in == 0 ? "0.00" : TwoDecimals(double(float(double(out) / in * 100)));
        if (name == "AVAILABILITY")
            return op == 0 || plan == 0 ? "0.00"
                                        : TwoDecimals(double(float(double(op) / plan)) * 100);
        if (name == "PERFORMANCE") {
            const auto [p, rate] = performance();
            return op != 0 && rate != 0 ? TwoDecimals(double(p) * 100) : "0.00";
        }
        if (name == "QUALITY")
            return in == 0 ? "0.00" : TwoDecimals(double(float(double(out) / in)) * 100);
        // The three factors are multiplied as fractions and scaled to a percentage once, at the
        // end. A factor with a zero divisor counts as 0 and makes the whole figure 0.
        if (name == "OEE") {
            const float a = op != 0 && plan != 0 ? float(double(op) / plan) : 0.0f;
            const float q = in != 0 ? float(double(out) / in) : 0.0f;
            return TwoDecimals(double(float(a * performance().first * q)) * 100);
        }
        // Whole seconds of operating time per assist: 7200 seconds over 7 assists are 1028.57, cut
        // to 1028 and shown as 17 minutes 8 seconds. Without assists the duration is 0.
        if (name == "MTBA") return Dhms(count ? std::trunc(float(double(op) / count)) : 0);
        if (name == "MTTA") return Dhms(count ? std::trunc(float(double(assist) / count)) : 0);
        // Input per assist is a plain number, so it is formatted with decimals and not as a
        // duration.
        if (name == "MUBA") return TwoDecimals(count ? double(float(double(in) / count)) : 0.0);
        // Any other name shows its column as it stands.
        return Plain(f);
    } catch (const std::exception&) {
        return "FORMULA_NOT_FOUND";
    }
}
