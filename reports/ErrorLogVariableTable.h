#pragma once
#include "reports/ErrorLogVariableTypes.h"

// The error log's report variables: the name, the time window its rows are prepared for,
// the columns, the error type, the extra filter, whether ignored rows are left out, the layout and
// the layout's second title. Read by reports/MachineErrorLogVariables.cpp; the variant program has
// its own rows and window rules in variant/reports/ErrorLogVariableTable.h.

namespace errorlogvars {

const Variable kVariables[] = {
    {"MD_ERROR_LIST_FREQ", Window::Day, Shape::Alarm, kInfoAssist, Filter::None, false,
     Layout::Frequency, kDownTime},
    {"MD_ERROR_LIST_FREQ_ERRORTYPE", Window::Period, Shape::Alarm, kChosen, Filter::None, false,
     Layout::Frequency, kDownTime},
    {"MD_ERROR_LIST_FREQ_CATEGORY", Window::Period, Shape::Alarm, kInfoAssist, Filter::Category,
     false, Layout::Frequency, kDownTime},
    {"MD_COLLET_LIST_FREQ", Window::Period, Shape::Collet, kInfoAssist, Filter::None, false,
     Layout::ColletTable, kDownTime},
    {"MD_ERROR_LIST_FREQ_COLLET", Window::Period, Shape::Alarm, kInfoAssist, Filter::Collet, false,
     Layout::Frequency, kDownTime},
    {"MD_ERROR_LIST_LOTNO", Window::Lot, Shape::LotList, kAny, Filter::Lot, false, Layout::LotList,
     ""},
    {"MD_ERROR_LIST_LOTNO_ERROR_ASSIST", Window::Lot, Shape::LotList, kAssist, Filter::Lot, false,
     Layout::LotListTotal, ""},
    {"MD_ERROR_LIST_LOTNO_ERROR_ASSIST_DISTINCT", Window::Lot, Shape::LotList, kAssist, Filter::Lot,
     true, Layout::LotListTotal, ""},
    {"MD_ERROR_LIST_LOTNO_ERROR_INFO", Window::Lot, Shape::LotList, kInfo, Filter::Lot, false,
     Layout::LotListTotal, ""},
    {"MD_ERROR_LIST_LOTNO_ERROR_ASSIST_FREQ", Window::Lot, Shape::Alarm, kAssist, Filter::Lot,
     false, Layout::Frequency, kDownTime},
    {"MD_ERROR_LIST_LOTNO_ERROR_ASSIST_FREQ_DISTINCT", Window::Lot, Shape::Alarm, kAssist,
     Filter::Lot, true, Layout::Frequency, kDownTime},
    {"MD_ERROR_LIST_LOTNO_ERROR_INFO_FREQ", Window::Lot, Shape::Alarm, kInfo, Filter::Lot, false,
     Layout::Frequency, kDownTime},
    {"MD_ERROR_LIST_LOTNO_FREQ", Window::Lot, Shape::Alarm, kAny, Filter::Lot, false,
     Layout::Frequency, kDownTime},
    {"MD_ERROR_LIST_ERROR_ASSIST_FREQ", Window::Period, Shape::Alarm, kAssist, Filter::None, false,
     Layout::Frequency, kDuration},
    {"MD_ERROR_LIST_ERROR_ASSIST_FREQ_DISTINCT", Window::Period, Shape::Alarm, kAssist,
     Filter::None, true, Layout::Frequency, kDuration},
    {"MD_ERROR_LIST_ERROR_INFO_FREQ", Window::Period, Shape::Alarm, kInfo, Filter::None, false,
     Layout::Frequency, kDuration},
    {"MD_ERROR_LIST_ERROR_INFO_START_TO_END_TIME", Window::Period, Shape::PeriodList, kInfo,
     Filter::None, false, Layout::PeriodList, ""},
    {"MD_ERROR_LIST_ERROR_ASSIST_START_TO_END_TIME", Window::Period, Shape::PeriodList, kAssist,
     Filter::None, false, Layout::PeriodList, ""},
    {"MD_ERROR_LIST_ERROR_ASSIST_START_TO_END_TIME_DISTINCT", Window::Period, Shape::PeriodList,
     kAssist, Filter::None, true, Layout::PeriodList, ""},
    {"MD_ERROR_LIST_FREQ_ERRORTYPE_TOCSV", Window::Period, Shape::Alarm, kChosen, Filter::None,
     false, Layout::Csv, ""},
    {"MD_ERROR_LIST_FREQ_CATEGORY_TOCSV", Window::Period, Shape::Alarm, kInfoAssist,
     Filter::Category, false, Layout::Csv, ""},
};

// The period variables select the rows that started inside the period as it is set.
constexpr bool kPeriodOverlapsWholeDays = false;
// The lot variables also keep to the rows that started inside the lot's period.
constexpr bool kLotByNumberOnly = false;

}  // namespace errorlogvars
