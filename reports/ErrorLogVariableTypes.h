#pragma once
// The kinds of the error log's report variables (reports/ErrorLogVariableTable.h holds the rows
// of each program).

namespace errorlogvars {

enum class Window { Day, Period, Lot };
enum class Shape { Alarm, Collet, LotList, PeriodList };
enum class Filter { None, Lot, Category, Collet };
enum class Layout { Frequency, ColletTable, LotList, LotListTotal, PeriodList, Csv };

constexpr signed char kAny = -1;
constexpr signed char kChosen = -2;  // the report window's error-type choice
constexpr signed char kInfo = 0, kAssist = 1, kInfoAssist = 3;

struct Variable {
    const char* name;
    Window window;
    Shape shape;
    signed char errorType;
    Filter filter;
    bool excludeIgnored;
    Layout layout;
    const char* secondTitle;
};

constexpr const char* kDownTime = "Duration (Error DownTime)";
constexpr const char* kDuration = "Duration";

}  // namespace errorlogvars
