/*
 * Builds a select line by line in a query object, binds its values and opens it. A constructor
 * writes the SELECT and, in most forms, the WHERE; the filter methods then append lines that start
 * with AND, so they need a form that wrote a WHERE. Execute adds grouping and order last and hands
 * back the open query, or null. The free functions at the end fill in missing period bounds and
 * count the days by which the daily averages are divided.
 */
#include "reports/MachineDataQuery.h"

#include "core/DateUtils.h"
#include "platform/db/Query.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Strings.h"

#include <cmath>
#include <sstream>

namespace {

// Both statistics forms sum exactly these columns, so StatsReport and MCStatsReport must each have
// them all. The names also form the result's column names, and their order is the order of the
// result.
const char* const kStatsColumns[] = {"UPH",
                                     "CycleTime",
                                     "TestTime",
                                     "TotalInput",
                                     "TotalOutput",
                                     "TotalTested",
                                     "PlannedProdTime",
                                     "OperatingTime",
                                     "DownTimeAssist",
                                     "DownTimeFailure",
                                     "DownTimeIdle",
                                     "DownTimeTotal",
                                     "AssistCount",
                                     "FailureCount",
                                     "IdleCount",
                                     "TotalDownTimeCount",
                                     "Availability",
                                     "Performance",
                                     "Quality",
                                     "OEE",
                                     "MTBA",
                                     "MTBF",
                                     "MTTA",
                                     "MTTR",
                                     "MUBA",
                                     "Yield",
                                     "SprintUPH"};

// "ErrorNo" alone is ambiguous in the join of ErrorLog and Error.
AnsiString QualifyErrorNo(const AnsiString& columns)
{
    // Splits the list at commas and puts it back together, changing only the bare name, in any
    // case: "StartTime, ErrorNo" becomes "StartTime, ErrorLog.ErrorNo".
    AnsiString out;
    std::stringstream in(columns);
    std::string part;
    bool first = true;
    while (std::getline(in, part, ',')) {
        const AnsiString name = Trim(part);
        if (!first) out += ",";
        if (CompareText(name, "ErrorNo") == 0) {
            // The name was matched after trimming, so the blanks before it are put back from the
            // untrimmed part.
            const size_t lead = part.find_first_not_of(' ');
            out += part.substr(0, lead == std::string::npos ? 0 : lead) + "ErrorLog.ErrorNo";
        } else {
            out += part;
        }
        first = false;
    }
    return out;
}

}  // namespace

void CMachineDataQuery::Init()
{
    // Must run before anything else in a constructor, since Line and the parameter binding work
    // through Query. DatabaseName is already set then, as members are initialised before the
    // constructor's body.
    Query = std::make_unique<db::TQuery>();
    Query->setDatabaseName(DatabaseName);
    StatsColumns = std::make_unique<TStringList>();
    for (const char* c : kStatsColumns) StatsColumns->Add(c);
    Query->SQL()->Clear();
}

void CMachineDataQuery::Line(const AnsiString& line) { Query->SQL()->Add(line); }

CMachineDataQuery::CMachineDataQuery(const AnsiString& columns, const AnsiString& aggregateColumns,
                                     std::uint8_t sortOrder, bool excludeIgnored,
                                     const AnsiString& tables)
    : Columns(QualifyErrorNo(columns)),
      AggregateColumns(aggregateColumns),
      Tables(tables),
      SortOrder(sortOrder),
      ExcludeIgnored(excludeIgnored)
{
    Init();
    // Columns was already qualified in the initialiser list, and AddGroupBy uses the same text, so
    // the select and its grouping name the same columns.
    Line("SELECT " + Columns + (AggregateColumns.empty() ? "" : ", " + AggregateColumns) +
         " FROM " + Tables + " ");
    // Joins each logged error to its catalogue entry, and opens the WHERE that the filter lines
    // extend.
    Line("WHERE ErrorLog.ErrorNo = Error.ErrorNo ");
    if (ExcludeIgnored) {
        Line("AND Ignored = :Ignored ");
        Query->ParamByName("Ignored")->setAsBoolean(false);
    }
}

// The unnamed flag serves only to choose this constructor; its value is not read.
CMachineDataQuery::CMachineDataQuery(bool, TDateTime from, TDateTime to)
{
    Init();
    const TDateTime f = velmarke::StartOfDay(from), t = velmarke::EndOfDay(to);
    const int n = CountReportDays(f, t);
    // Leaves the statement empty, which Execute answers with null, and keeps the averages below
    // from dividing by zero.
    if (n == 0) return;
    AnsiString s = "SELECT ";
    for (int i = 0; i < StatsColumns->Count(); ++i) {
        const AnsiString& c = StatsColumns->Strings(i);
        if (i) s += ",\n";
        // The average divides by the days counted, not by the rows found, so a day without a row
        // weighs as zero: two rows of 150 over 3 days give 100.
        s += "SUM(" + c + ") SUM_" + c + ", SUM(" + c + ") / " + std::to_string(n) + " AVG_" + c;
    }
    s += " FROM StatsReport WHERE ReportDate > :FromDate AND ReportDate < :ToDate";
    Line(s);
    Query->ParamByName("FromDate")->setAsDateTime(f);
    Query->ParamByName("ToDate")->setAsDateTime(t);
}

CMachineDataQuery::CMachineDataQuery(bool newDayOnly, const AnsiString& columns,
                                     const AnsiString& aggregateColumns, std::uint8_t sortOrder,
                                     const AnsiString& tables)
    : Columns(columns), AggregateColumns(aggregateColumns), Tables(tables), SortOrder(sortOrder)
{
    Init();
    Line("SELECT " + Columns + (AggregateColumns.empty() ? "" : ", " + AggregateColumns) +
         " FROM " + Tables + " ");
    // Without newDayOnly there is no WHERE, so the filter methods, whose lines begin with AND, fit
    // this form only when it is set.
    if (newDayOnly) {
        Line("WHERE IsNewDay = :IsNewDay");
        Query->ParamByName("IsNewDay")->setAsBoolean(true);
    }
}

// The name only selects this constructor. The bounds are bound as given, without widening to whole
// days.
CMachineDataQuery::CMachineDataQuery(const AnsiString&, TDateTime from, TDateTime to)
{
    Init();
    AnsiString s = "SELECT ";
    for (int i = 0; i < StatsColumns->Count(); ++i) {
        const AnsiString& c = StatsColumns->Strings(i);
        if (i) s += ",\n";
        // Each sum takes its column's own name, without the SUM_ and AVG_ prefixes of the daily
        // form.
        s += "SUM(" + c + ") " + c;
    }
    s += " FROM MCStatsReport WHERE ReportDate >= :FromDate AND ReportDate < :ToDate"
         " AND IsNewDay = :IsNewDay";
    Line(s);
    Query->ParamByName("FromDate")->setAsDateTime(from);
    Query->ParamByName("ToDate")->setAsDateTime(to);
    Query->ParamByName("IsNewDay")->setAsBoolean(false);
}

CMachineDataQuery::~CMachineDataQuery()
{
    StatsColumns.reset();
    if (Query) Query->Close();
    Query.reset();
}

// With overlap, a row also counts if it ends within the period: for 08:00 to 12:00, one running
// from 07:50 to 08:10 is taken by its end time. Without overlap only the start decides, so a row
// belongs to just one of two adjoining periods.
void CMachineDataQuery::AddStartTimeFilter(bool overlap, TDateTime from, TDateTime to)
{
    // Only missing bounds are filled in; when both are given, their time of day is kept.
    ResolveTimeRange(from, to);
    Line(overlap ? "AND ((StartTime >= :FromDateTime AND StartTime < :ToDateTime) OR (EndTime > "
                   ":FromDateTime AND EndTime <= :ToDateTime)) "
                 : "AND (StartTime >= :FromDateTime AND StartTime < :ToDateTime) ");
    Query->ParamByName("FromDateTime")->setAsDateTime(from);
    Query->ParamByName("ToDateTime")->setAsDateTime(to);
}

void CMachineDataQuery::AddScratchTimeFilter(bool overlap, TDateTime from, TDateTime to)
{
    // Widens the period to whole days, so the time of day in the arguments has no effect here.
    ResolveDayRange(from, to);
    Line(overlap ? "AND ((ScratchStart >= :FromTime AND ScratchStart <= :ToTime) OR (ScratchEnd "
                   ">= :FromTime AND ScratchEnd <= :ToTime)) "
                 : "AND (ScratchStart >= :FromTime AND ScratchStart <= :ToTime) ");
    Query->ParamByName("FromTime")->setAsDateTime(from);
    Query->ParamByName("ToTime")->setAsDateTime(to);
}

void CMachineDataQuery::AddReportDateFilter(bool inclusive, TDateTime from, TDateTime to)
{
    ResolveDayRange(from, to);
    // Both variants use the same two parameter names, so the binding below serves either one.
    Line(inclusive ? "AND (ReportDate >= :FromTime AND ReportDate <= :ToTime) "
                   : "AND (ReportDate > :FromTime AND ReportDate < :ToTime) ");
    Query->ParamByName("FromTime")->setAsDateTime(from);
    Query->ParamByName("ToTime")->setAsDateTime(to);
}

void CMachineDataQuery::AddErrorTypeFilter(signed char code)
{
    // The code goes into the text directly, but only as one of four fixed numbers. Code 3 selects
    // types 0 and 1 together, and a code outside 0 to 4 adds no line, leaving the types
    // unfiltered.
    if (code == 0 || code == 1 || code == 2 || code == 4)
        Line("AND ErrorType = " + std::to_string(int(code)) + " ");
    else if (code == 3)
        Line("AND (ErrorType = 1 OR ErrorType = 0) ");
}

void CMachineDataQuery::AddCategoryFilter(const AnsiString& category)
{
    // Bound as a parameter, so a quote within the category cannot break the statement.
    Line("AND Error.Category = :Category");
    Query->ParamByName("Category")->setAsString(category);
}

void CMachineDataQuery::AddColletFilter(int colletNo)
{
    Line("AND ColletNo = :ColletNo");
    Query->ParamByName("ColletNo")->setAsInteger(colletNo);
}

void CMachineDataQuery::AddLotFilter(const AnsiString& lotNo)
{
    Line("AND LotNo = :LotNo");
    Query->ParamByName("LotNo")->setAsString(lotNo);
}

void CMachineDataQuery::AddGroupBy()
{
    // Grouping is needed only when aggregates stand beside plain columns; a plain select must keep
    // its single rows.
    if (!AggregateColumns.empty()) Line("GROUP BY " + Columns + " ");
}

void CMachineDataQuery::AddOrderBy()
{
    // Sorting by Frequency needs a column or alias of that name in the select. A sort order
    // outside 1 to 3 leaves the rows in whatever order the database gives.
    switch (SortOrder) {
        case 1:
            Line("ORDER BY StartTime DESC ");
            break;
        case 2:
            Line("ORDER BY Frequency DESC ");
            break;
        case 3:
            Line("ORDER BY Error.Category DESC ");
            break;
        default:
            break;
    }
}

db::TQuery* CMachineDataQuery::Execute()
{
    if (Query->SQL()->Count() == 0) return nullptr;
    // SQL wants GROUP BY before ORDER BY, and both after the last filter, so filters must be added
    // before this call. A second call would append both lines again; ExecuteAsIs adds nothing.
    AddGroupBy();
    AddOrderBy();
    return ExecuteAsIs();
}

db::TQuery* CMachineDataQuery::ExecuteAsIs()
{
    try {
        if (Query->SQL()->Count() == 0) return nullptr;
        // A file named debug.cmd in the current directory switches on a copy of the statement,
        // written to SQL.txt. This happens before Prepare, so a statement that fails there can
        // still be read. A failed write is caught below as well and gives null.
        if (FileExists("debug.cmd")) Query->SQL()->SaveToFile("SQL.txt");
        if (!Query->Prepared()) Query->Prepare();
        Query->Open();
        return Query.get();
    } catch (const std::exception&) {
        // The cause is not passed on: the caller sees the same null as for an empty statement.
        Query->Close();
        return nullptr;
    }
}

AnsiString CMachineDataQuery::SqlText() const { return Query->SQL()->Text(); }

AnsiString PadRight(const AnsiString& text, int width)
{
    // Text that already fills the width is returned whole, never cut. "AB" at width 5 gains three
    // blanks.
    if (width <= 0 || int(text.size()) >= width) return text;
    return text + AnsiString(size_t(width) - text.size(), ' ');
}

void ResolveTimeRange(TDateTime& from, TDateTime& to)
{
    // A missing start makes the period today, even if an end was given. A missing end makes it the
    // whole day of the start.
    if (velmarke::IsNullDateTime(from)) {
        from = velmarke::StartOfDay(Now());
        to = velmarke::EndOfDay(Now());
    } else if (velmarke::IsNullDateTime(to)) {
        to = velmarke::EndOfDay(from);
        from = velmarke::StartOfDay(from);
    }
}

void ResolveDayRange(TDateTime& from, TDateTime& to)
{
    if (velmarke::IsNullDateTime(from)) {
        from = velmarke::StartOfDay(Now());
        to = velmarke::EndOfDay(Now());
        return;
    }
    // With both bounds given, 5 May 14:00 to 7 May 09:00 becomes the start of 5 May to the end of
    // 7 May.
    to = velmarke::IsNullDateTime(to) ? velmarke::EndOfDay(from) : velmarke::EndOfDay(to);
    from = velmarke::StartOfDay(from);
}

int CountReportDays(TDateTime from, TDateTime to)
{
    // The whole part of a TDateTime is its day number, so the time of day plays no part in the
    // count.
    const long long f = (long long)std::trunc(from);
    long long t = (long long)std::trunc(to);
    const long long n = (long long)std::trunc(Now());
    if (t > n) t = n;
    if (f >= n || f > t) return 0;
    // With today as day 100, days 95 to 97 give 3, as both ends count. Days 95 to 100 or later
    // give 5, as the end is cut to today and today itself is not counted.
    return int(t - f + (t != n ? 1 : 0));
}
