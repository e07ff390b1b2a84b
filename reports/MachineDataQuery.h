#pragma once
#include "platform/rtl/Types.h"

#include <cstdint>
#include <memory>

class TStringList;
namespace db {
class TQuery;
}

// One select over the error log and its catalogue (ErrorLog, Error) or the statistics tables
// (StatsReport, MCStatsReport) of the alias "ORVO": constructed in one of four forms, given its
// filter lines, executed once; the result set is the object's own query and lives as long as it.
// Every value that varies is bound, dates and flags included.
class CMachineDataQuery {
public:
    // Error-log select over `tables` (which must name ErrorLog and Error). A bare ErrorNo column
    // is qualified with ErrorLog, which both tables carry.
    CMachineDataQuery(const AnsiString& columns, const AnsiString& aggregateColumns,
                      std::uint8_t sortOrder, bool excludeIgnored, const AnsiString& tables);
    // Daily statistics: sums and averages over the whole days of the period before today; no
    // statement at all (Execute gives null) when there is none.
    CMachineDataQuery(bool dailyStats, TDateTime from, TDateTime to);
    // Plain select; with newDayOnly only the daily rows.
    CMachineDataQuery(bool newDayOnly, const AnsiString& columns,
                      const AnsiString& aggregateColumns, std::uint8_t sortOrder,
                      const AnsiString& tables);
    // Sums of the hourly rows of [from, to).
    CMachineDataQuery(const AnsiString& statName, TDateTime from, TDateTime to);
    // A quoted name is a statistic's name, not the daily form's flag.
    CMachineDataQuery(const char* statName, TDateTime from, TDateTime to)
        : CMachineDataQuery(AnsiString(statName), from, to)
    {
    }
    ~CMachineDataQuery();
    CMachineDataQuery(const CMachineDataQuery&) = delete;
    CMachineDataQuery& operator=(const CMachineDataQuery&) = delete;

    void AddStartTimeFilter(bool overlap, TDateTime from, TDateTime to);
    void AddScratchTimeFilter(bool overlap, TDateTime from, TDateTime to);
    void AddReportDateFilter(bool inclusive, TDateTime from, TDateTime to);
    void AddErrorTypeFilter(signed char code);
    void AddCategoryFilter(const AnsiString& category);
    void AddColletFilter(int colletNo);
    void AddLotFilter(const AnsiString& lotNo);

    // Adds the grouping and order lines and runs the statement; null on any failure.
    db::TQuery* Execute();
    db::TQuery* ExecuteAsIs();

    // The statement's lines as they stand, joined by line breaks.
    AnsiString SqlText() const;

    const AnsiString DatabaseName = "ORVO";
    std::unique_ptr<db::TQuery> Query;
    std::unique_ptr<TStringList> StatsColumns;
    AnsiString Columns;
    AnsiString AggregateColumns;
    AnsiString Tables;
    std::uint8_t SortOrder = 0;
    bool ExcludeIgnored = false;

private:
    void Init();
    void AddGroupBy();
    void AddOrderBy();
    void Line(const AnsiString& line);
};

AnsiString PadRight(const AnsiString& text, int width);
void ResolveTimeRange(TDateTime& from, TDateTime& to);
void ResolveDayRange(TDateTime& from, TDateTime& to);
// Whole days of [from, to] before today: both end days of a past period, up to yesterday of one
// that reaches today; 0 for a period starting today or later, or ending before it starts.
int CountReportDays(TDateTime from, TDateTime to);
