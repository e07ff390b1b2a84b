// The error log's report variables: frequency tables, collet table, lot and period error lists
// and CSV lines over ErrorLog joined to its catalogue, one fresh select per variable.
#include "core/DateUtils.h"
#include "platform/db/Query.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Strings.h"
#include "reports/MachineDataQuery.h"
#include "reports/ErrorLogVariableTable.h"
#include "reports/MachineErrorLog.h"
#include "reports/ReportParser.h"

#include <cmath>
#include <string_view>

namespace {

using namespace errorlogvars;

const char* const kCrLf = "\r\n";

AnsiString Num(long long n) { return std::to_string(n); }

// Negative spans are shown as zero; cast to unsigned they would turn into a very long duration.
AnsiString Dhms(long long seconds)
{
    return velmarke::FormatDuration(unsigned(seconds < 0 ? 0 : seconds), "d", "h", "m", "s");
}

// A field as CSV: quoted, its quotes doubled, when a comma, a quote or a line break would cut
// the line for whoever reads it back.
AnsiString CsvField(const AnsiString& s)
{
    if (s.find_first_of(",\"\r\n") == AnsiString::npos) return s;
    // For example, the text 5" tray, left becomes "5"" tray, left".
    AnsiString out = "\"";
    for (char c : s) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

AnsiString Field(db::TQuery& q, const char* name) { return q.FieldByName(name)->AsString(); }
// Down-time is a sum of day fractions times 86400 and rarely lands exactly on a second. Rounding
// turns 89.9999 into 90, where a plain cast would give 89.
long long Whole(db::TQuery& q, const char* name)
{
    return std::llround(q.FieldByName(name)->AsFloat());
}

// Tells whether a row carries no data, judged by layout. The collet select has no description
// column, so there the frequency alone decides. Build asks this only when the result has a single
// row.
bool LooksEmpty(db::TQuery& q, Layout layout)
{
    switch (layout) {
        case Layout::Frequency:
        case Layout::Csv:
            return Whole(q, "Frequency") == 0 && Field(q, "Description").empty();
        case Layout::ColletTable:
            return Whole(q, "Frequency") == 0;
        case Layout::LotList:
        case Layout::LotListTotal:
            return Whole(q, "ErrorNo") == 0 && Field(q, "Description").empty();
        case Layout::PeriodList:
            return Field(q, "Description").empty();
    }
    return false;
}

AnsiString When(db::TQuery& q, const char* name)
{
    return DateTimeToStr(q.FieldByName(name)->AsDateTime());
}

// Writes heading, rows and closing lines in three passes over the same layout value, so a new
// layout needs a case in each switch, and one in LooksEmpty. Column widths in the heading and in
// the rows are separate numbers and must be changed together.
AnsiString Build(db::TQuery& q, const Variable& v)
{
    AnsiString out;
    switch (v.layout) {
        case Layout::Frequency:
            out = PadRight("Frequency", 15) + PadRight(v.secondTitle, 30) +
                  PadRight("Alarm Code", 10) + kCrLf + AnsiString(60, '=') + kCrLf;
            break;
        case Layout::ColletTable:
            out = PadRight("Collet/Clamper Number", 30) + PadRight("Frequency", 15) +
                  PadRight(kDownTime, 30) + kCrLf + AnsiString(75, '=') + kCrLf;
            break;
        case Layout::LotList:
        case Layout::LotListTotal:
            out = AnsiString("StartTime\t\tEndTime\t\t\tDuration\t") + PadRight("Alarm Code", 10) +
                  kCrLf + AnsiString(100, '=') + kCrLf;
            break;
        case Layout::PeriodList:
            out = PadRight("Alarm Code", 15) + PadRight("StartTime", 30) + PadRight("EndTime", 10) +
                  kCrLf + AnsiString(60, '=') + kCrLf;
            break;
        case Layout::Csv:
            out = AnsiString("Frequency,Duration,Alarm Code,Alarm Category,Alarm Description") +
                  kCrLf + AnsiString(100, '=') + kCrLf;
            break;
    }
    // Both totals stay 0 when there are no rows or the lone row is empty, and that is how the
    // closing part knows to print its "No error found" text.
    long long count = 0;  // frequencies, or the lot list's rows
    long long seconds = 0;
    const bool single = q.RecordCount() == 1;
    for (q.First(); !q.Eof(); q.Next()) {
        if (single && LooksEmpty(q, v.layout)) break;
        // Ends with the line break itself, so the layouts that use it must not add another.
        auto what = [&] { return Field(q, "Category") + ": " + Field(q, "Description") + kCrLf; };
        switch (v.layout) {
            case Layout::Frequency:
            case Layout::Csv:
            case Layout::ColletTable: {
                // The select has already grouped the alarms, so the total adds up frequencies
                // rather than counting rows: two rows with 3 and 4 alarms give a total of 7.
                const long long f = Whole(q, "Frequency"), d = Whole(q, "DownTime");
                count += f;
                seconds += d;
                if (v.layout == Layout::Frequency)
                    out += PadRight(Num(f), 15) + PadRight(Dhms(d), 30) +
                           PadRight(Num(Whole(q, "ErrorNo")), 10) + what();
                else if (v.layout == Layout::ColletTable)
                    out += PadRight(Num(Whole(q, "ColletNo")), 30) + PadRight(Num(f), 15) +
                           PadRight(Dhms(d), 30) + kCrLf;
                else
                    out += Num(f) + "," + Dhms(d) + "," + Num(Whole(q, "ErrorNo")) + "," +
                           CsvField(Field(q, "Category")) + "," +
                           CsvField(Field(q, "Description")) + kCrLf;
                break;
            }
            case Layout::LotList:
            case Layout::LotListTotal: {
                // The span is taken from the two times and not from the Duration column, then
                // converted from days to seconds. Adding 0.5 before floor rounds to the nearest
                // second, so 89.9996 gives 90. An alarm still open has equal times and shows zero.
                const float span = float((q.FieldByName("EndTime")->AsDateTime() -
                                          q.FieldByName("StartTime")->AsDateTime()) *
                                         86400.0);
                const long long s = (long long)std::floor(double(span) + 0.5);
                ++count;
                seconds += s;
                out += When(q, "StartTime") + "\t" + When(q, "EndTime") + "\t" + Dhms(s) + "\t\t" +
                       Num(Whole(q, "ErrorNo")) + "\t" + what();
                break;
            }
            case Layout::PeriodList:
                // Period rows add nothing to count or seconds, so this layout has no closing
                // lines: neither a total nor a "No error found" text could be right from them.
                out += PadRight(Num(Whole(q, "ErrorNo")), 15) + PadRight(When(q, "StartTime"), 30) +
                       PadRight(When(q, "EndTime"), 30) + what();
                break;
        }
    }
    // Either total is enough: a lot list whose alarms all last 0 seconds still has a row count and
    // is not reported as empty.
    const bool any = count != 0 || seconds != 0;
    switch (v.layout) {
        case Layout::Frequency:
        case Layout::ColletTable:
            out += any ? "\r\n\r\nTotal Alarm: " + Num(count) +
                             "\r\nTotal Alarm Duration: " + Dhms(seconds) + "\r\n\r\n"
                       : AnsiString("\r\n\r\nNo error found.");
            break;
        case Layout::LotList:
            out += any ? "\r\n\r\n" : "\r\n\r\nNo error found.";
            break;
        case Layout::LotListTotal:
            out += any ? "\r\n\r\nTotal Alarm: " + Num(count) + "\r\n\r\n"
                       : AnsiString("\r\n\r\nNo error found.");
            break;
        case Layout::PeriodList:
            break;
        case Layout::Csv:
            out += any ? "\r\n\r\nTotal Alarm," + Num(count) + "\r\nTotal Alarm Duration," +
                             Dhms(seconds)
                       : AnsiString("\r\n\r\nNo error found");
            break;
    }
    return out;
}

}  // namespace

// Resolves a variable in three steps: find it in kVariables, work out the Scratch columns for its
// window, then select and lay out the rows. Asking for a value therefore writes to ErrorLog. A
// failure comes back as text to stand in the report; database errors are not thrown to the parser.
AnsiString CMachineErrorLog::GetVariableValue(const AnsiString& rawName)
{
    // The request is trimmed and upper-cased but the table's names are compared as they stand, so
    // names in kVariables must be in upper case to be found.
    const AnsiString name = UpperCase(Trim(rawName));
    const Variable* v = nullptr;
    for (const Variable& c : kVariables)
        if (name == c.name) v = &c;
    if (!v) return {};

    // A running lot's list reaches now: its end time has no date until the lot ends.
    const TDateTime lotEnd = velmarke::IsNullDateTime(LotEndTime) ? Now() : LotEndTime;
    bool prepared = false;
    switch (v->window) {
        case Window::Day:
            // The 0 leaves the end date unset, so the window is ReportDay alone.
            prepared = CalcScratchForDays(ReportDay, 0);
            break;
        case Window::Period:
            prepared = CalcScratchForDays(ReportFromDate, ReportToDate);
            break;
        case Window::Lot:
            // A lot uses its exact start and end times and is not widened to whole days.
            prepared = CalcScratchForPeriod(LotStartTime, lotEnd);
            break;
    }
    if (!prepared) return "ERROR CALCULATING &&" + name + "&&\r\n";

    // The day's sums take each alarm's part inside the day (ScratchDuration): one that runs
    // from 22:00 to 02:00 counts four hours split over the two days, not four hours in each.
    const AnsiString sums = v->window == Window::Day
                                ? "SUM(ScratchDuration) * 86400 AS DownTime, COUNT(*) AS Frequency"
                                : "SUM(Duration) * 86400 AS DownTime, COUNT(*) AS Frequency";
    // Shapes that leave aggregates empty list single alarms; the other two return one sum and one
    // count per group. The aliases DownTime and Frequency are the names Build reads, so they must
    // match.
    AnsiString columns, aggregates;
    std::uint8_t sort = 0;
    switch (v->shape) {
        case Shape::Alarm:
            columns = "ErrorNo, Error.Category, Error.Description";
            aggregates = sums;
            sort = 2;
            break;
        case Shape::Collet:
            columns = "ColletNo";
            aggregates = sums;
            sort = 2;
            break;
        case Shape::LotList:
            columns = "ErrorNo, Error.Category, Error.Description, StartTime, EndTime";
            break;
        case Shape::PeriodList:
            columns = "ErrorNo, StartTime, EndTime, Error.Category, Error.Description";
            sort = 1;
            break;
    }
    // Differs from the text above so that a reader can tell a failed select from a failure to
    // prepare the Scratch columns.
    const AnsiString failed = "ERROR RETRIEVING &&" + name + "&&\r\n";
    try {
        CMachineDataQuery query(columns, aggregates, sort, v->excludeIgnored, "ErrorLog, Error");
        switch (v->window) {
            case Window::Day:
                query.AddScratchTimeFilter(true, ReportDay, 0);
                break;
            case Window::Period:
                // Whole days: every row whose worked-out span meets the days counts.
                if (kPeriodOverlapsWholeDays)
                    query.AddScratchTimeFilter(true, ReportFromDate, ReportToDate);
                else
                    query.AddStartTimeFilter(false, ReportFromDate, ReportToDate);
                break;
            case Window::Lot:
                // With kLotByNumberOnly set, the window adds no time condition, and the filter
                // chosen below is left to pick out the lot's rows.
                if (!kLotByNumberOnly) query.AddStartTimeFilter(false, LotStartTime, lotEnd);
                break;
        }
        switch (v->filter) {
            case Filter::None:
                break;
            case Filter::Lot:
                query.AddLotFilter(LotNo);
                break;
            case Filter::Category:
                query.AddCategoryFilter(CategoryFilter);
                break;
            case Filter::Collet:
                query.AddColletFilter(ColletNoFilter);
                break;
        }
        // kChosen takes the type from ErrorTypeFilter at the moment of the call, kAny adds no
        // condition, and any other value is passed on as the fixed type of that variable.
        if (v->errorType == kChosen)
            query.AddErrorTypeFilter(static_cast<signed char>(ErrorTypeFilter));
        else if (v->errorType != kAny)
            query.AddErrorTypeFilter(v->errorType);
        db::TQuery* rows = v->shape == Shape::LotList ? query.ExecuteAsIs() : query.Execute();
        if (!rows) return failed;
        // Build runs while query is still in scope, so the rows are read to the end before it is
        // destroyed. An exception from a field read inside Build also ends in the catch and gives
        // the failed text, never a half-built table.
        return Build(*rows, *v);
    } catch (const std::exception&) {
        return failed;
    }
}

AnsiString CMachineErrorLog::FormatValue(const AnsiString& format, const AnsiString& value)
{
    return ApplyReportFormat(format, value);
}
