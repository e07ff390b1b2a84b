#pragma once
#include "reports/ErrorLogVariableTypes.h"

// The variant program's eleven error-log variables. Its period variables work in whole days and
// take every row whose span meets them; its lot variables take every row of the lot's number,
// whenever it happened.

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
    {"MD_ERROR_LIST_LOTNO_ERROR_INFO", Window::Lot, Shape::LotList, kInfo, Filter::Lot, false,
     Layout::LotListTotal, ""},
    {"MD_ERROR_LIST_LOTNO_ERROR_ASSIST_FREQ", Window::Lot, Shape::Alarm, kAssist, Filter::Lot,
     false, Layout::Frequency, kDownTime},
    {"MD_ERROR_LIST_LOTNO_ERROR_INFO_FREQ", Window::Lot, Shape::Alarm, kInfo, Filter::Lot, false,
     Layout::Frequency, kDownTime},
    {"MD_ERROR_LIST_LOTNO_FREQ", Window::Lot, Shape::Alarm, kAny, Filter::Lot, false,
     Layout::Frequency, kDownTime},
};

constexpr bool kPeriodOverlapsWholeDays = true;
constexpr bool kLotByNumberOnly = true;

}  // namespace errorlogvars
