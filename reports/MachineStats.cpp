/*
 * Keeps the figures of one CMachineData object current and on screen. A timer tick or a Refresh
 * click first goes through DayOrHourStep, then reads the PLC, and after a good read
 * RefreshStatistics writes the results into the boxes. The tables near the top tie rows to box
 * names and text forms, and their order is the index by which boxes, captions and figures meet.
 * MachineData is borrowed, so the timer, the Refresh click and the reel check look it up again
 * with Existing(). Calls to the rest of the program go through StatsLinks, whose members are
 * tested first because they may be unbound.
 */
#include "reports/MachineStats.h"

#include "core/DateUtils.h"
#include "core/Exception.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/StdCtrls.h"
#include "plc/StartUpOwed.h"
#include "reports/MachineData.h"
#include "reports/MachineErrorLog.h"
#include "reports/MachineStatsTables.h"
#include "reports/ReportParser.h"

#include <cmath>
#include <cstdio>

TfrmMachineStats* frmMachineStats = nullptr;

namespace machinestats {

namespace {

// The same flag picks the daily figure in DailyOutput and the hourly pair in HourFigures. Change
// the choice in all three, or the output figures no longer share one basis.
double Output(CMachineData& m)
{
    return m.ActivateUseTotalGoodOutputOnly ? m.TotalGoodOutput : m.TotalOutput;
}
double DailyOutput(CMachineData& m)
{
    return m.ActivateUseTotalGoodOutputOnly ? m.GetTotalGoodOutputPerDay()
                                            : m.GetTotalOutputPerDay();
}

}  // namespace

// clang-format off
const std::array<ValueRow, TfrmMachineStats::kValueRows> kValueTable = {{
    {"Total Input", "txtTotalInput", [](CMachineData& m) { return double(m.TotalInput); },
     "txtTotalInputPerDay", [](CMachineData& m) { return double(m.GetTotalInputPerDay()); },
     Shown::Count, "Total PickUp Qty"},
    {"Total Output", "txtTotalOutput", Output, "txtTotalOutputPerDay", DailyOutput,
     Shown::Count, "Total Output (Pass + Reject)"},
    {"Total Tested", "txtTotalTested", [](CMachineData& m) { return double(m.TotalTested); },
     "txtTotalTestedPerDay", [](CMachineData& m) { return double(m.GetTotalTestedPerDay()); },
     Shown::Count, "Total Qty Tested by Tester"},
    {"UPH", "txtUPH", [](CMachineData& m) { return double(m.GetUPH()); },
     "txtUPHPerDay", [](CMachineData& m) { return double(m.GetUPHPerDay()); },
     Shown::Count, "Formula: Total Input / Total Operating Time in Hours"},
    {"Sprint UPH", "txtSprintUPH", [](CMachineData& m) { return double(m.SprintUPH); },
     "txtSprintUPHPerDay", [](CMachineData& m) { return double(m.SprintUPHPerDay); },
     Shown::Count, nullptr},
    {"Cycle Time", "txtCycleTime", [](CMachineData& m) { return double(m.GetCycleTime()); },
     "txtCycleTimePerDay", [](CMachineData& m) { return double(m.GetCycleTimePerDay()); },
     Shown::Count, "Formula: (3600 * 1000) / UPH"},
    {"Test Time", "txtTestTime", [](CMachineData& m) { return double(m.TestTime); },
     "txtTestTimePerDay", [](CMachineData& m) { return double(m.TestTime); },
     Shown::Count, nullptr},
    {"Yield", "txtYield", [](CMachineData& m) { return m.GetYield(); },
     "txtYieldPerDay", [](CMachineData& m) { return m.GetYieldPerDay(); },
     Shown::TwoDecimals, "Formula: (Total Output / Total Input) * 100"},
    {"Production Time", "txtProductionTime",
     [](CMachineData& m) { return double(m.GetPlannedProductionTime()); },
     "txtProductionTimePerDay",
     [](CMachineData& m) { return double(m.GetPlannedProductionTimePerDay()); },
     Shown::Duration, "Total Production Time (With Lot)"},
    {"Operating Time", "txtOperatingTime", [](CMachineData& m) { return double(m.GetOperatingTime()); },
     "txtOperatingTimePerDay", [](CMachineData& m) { return double(m.GetOperatingTimePerDay()); },
     Shown::Duration, "Formula: Production Time - (DownTime Assist + Idle Time Total)"},
    {"Downtime Assist", "txtDownAssist",
     [](CMachineData& m) { return double(m.GetErrorLog()->GetAssistDowntime()); },
     "txtDownAssistPerDay", [](CMachineData& m) { return double(m.GetDownTimeAssistPerDay()); },
     Shown::Duration, "Total Machine Downtime"},
    {"Assist Count", "txtDownAssistCount",
     [](CMachineData& m) { return double(m.GetErrorLog()->GetAssistCount()); },
     "txtDownAssistCountPerDay", [](CMachineData& m) { return double(m.GetAssistCountPerDay()); },
     Shown::Count, "Total Machine Down Frequency"},
    {"Idle Time Total", "txtIdleTotal",
     [](CMachineData& m) { return double(m.GetErrorLog()->GetIdleDowntime()); },
     "txtIdleTotalPerDay", [](CMachineData& m) { return double(m.GetDownTimeIdlePerDay()); },
     Shown::Duration, "Total Machine Manual Stop Time"},
    {"Non-Prod Idle Total", nullptr, nullptr,
     "txtNonProdIdleTotalPerDay", [](CMachineData& m) { return double(m.GetNonProdIdlePerDay()); },
     Shown::Duration, "Total Non-Production Time (Without Lot)"},
    {"Availability", "txtAvailability", [](CMachineData& m) { return m.GetAvailability(); },
     "txtAvailabilityPerDay", [](CMachineData& m) { return m.GetAvailabilityPerDay(); },
     Shown::TwoDecimals, "Formula: Operating Time / Production Time"},
    {"Performance", "txtPerformance", [](CMachineData& m) { return m.GetPerformance(); },
     "txtPerformancePerDay", [](CMachineData& m) { return m.GetPerformancePerDay(); },
     Shown::TwoDecimals, "Formula: (Total Input / Operating Time In Minute) / Unit Per Minute"},
    {"Quality", "txtQuality", [](CMachineData& m) { return m.GetQuality(); },
     "txtQualityPerDay", [](CMachineData& m) { return m.GetQualityPerDay(); },
     Shown::TwoDecimals, "Formula: Total Output / Total Input"},
    {"OEE", "txtOEE", [](CMachineData& m) { return m.GetOEE(); },
     "txtOEEPerDay", [](CMachineData& m) { return m.GetOEEPerDay(); },
     Shown::TwoDecimals, "Formula: Availability * Performance * Quality"},
    {"MTBA", "txtMTBA", [](CMachineData& m) { return m.GetMTBA(); },
     "txtMTBAPerDay", [](CMachineData& m) { return m.GetMTBAPerDay(); },
     Shown::Duration, "Formula: Operating Time / Assist Count"},
    {"MTTA", "txtMTTA", [](CMachineData& m) { return m.GetMTTA(); },
     "txtMTTAPerDay", [](CMachineData& m) { return m.GetMTTAPerDay(); },
     Shown::Duration, "Formula: Down Time Assist / Assist Count"},
    {"MUBA", "txtMUBA", [](CMachineData& m) { return m.GetMUBA(); },
     "txtMUBAPerDay", [](CMachineData& m) { return m.GetMUBAPerDay(); },
     Shown::TwoDecimals, "Formula: Total Input / AssistCount"},
}};

// Row i becomes ReelBox[i] and takes values[i] in FillPartialReel, so both lists must keep the
// order [A] to [G]. FillPartialReel also reads slot 1 back as the un-picked quantity. The first
// hint belongs to the box, the second to its caption label, where null means none.
const std::array<ReelRow, TfrmMachineStats::kReelBoxes> kReelTable = {{
    {"[A] Lot Size Qty", "txtLotSizeQty", "Quantiry Retrieved from Lot Traveler !", nullptr},
    {"[B] Un Pick Qty (A-Total Input)", "txtUnPickQty", "LotSize - Total Input", nullptr},
    {"[C] Yield Loss Qty (Total Input - Total Output)", "txtYieldLossQty",
     "Total Input - Total Output", nullptr},
    {"[D] Yield Loss % [(C/A)*100%]", "txtYieldLossQtyInPercentage",
     "( (Total Input - Total Output) / Total Input ) * 100%",
     "( (Total Input - Total Output) / A) * 100%"},
    {"[E] User Factor %", "txtUserFactorInPercentage", "Refer to user factor percentage setup",
     nullptr},
    {"[F] Total Yield Loss % (D+E)", "txtTotalYieldLossInPercentage",
     "Yield Loss Qty (%) + User Factor (%)", nullptr},
    {"[G] Available Qty [B*(100%-F%)]", "txtAvailableQty",
     "UnPick Qty * (100% - ( ( (Total Input - Total Output) / Total Input ) * 100%) )", nullptr},
}};

// A row's position is the page number p. HourFigures picks its two figures by it,
// ShowHourlyStatistics treats page 1 as the output page, and the box arrays hold 24 entries for
// each p, so a page that moves here must move there as well. The last field chooses between
// duration text and a plain count.
const std::array<HourPage, TfrmMachineStats::kHourPages> kHourPages = {{
    {"tabDailyInput", "Input", "lblPg2Hour#", "txtTotalHourlyInput#", "txtHourlyInput#",
     "Total Input", "Hourly Input", false},
    {"tabDailyOutput", "Output", "lblHour#", "txtTotalHourlyOutput#", "txtHourlyOutput#",
     "Total Output", "Hourly Output", false},
    {"tabDailyTested", "Tested", "lblPg3Hour#", "txtTotalHourlyTested#", "txtHourlyTested#",
     "Total Tested", "Hourly Tested", false},
    {"tabDailyProductionTime", "Production Time", "lblPg4Hour#", "txtTotalHourlyProductionTime#",
     "txtHourlyProductionTime#", "Total Prod.Time", "Hourly Prod.Time", true},
    {"tabDailyOperationTime", "Operating Time", "lblPg5Hour#", "txtTotalHourlyOperatingTime#",
     "txtHourlyOperatingTime#", "Total Opt.Time", "Hourly Opt.Time", true},
    {"tabDailyDownTimeAssist", "DownTime Assist", "lblPg6Hour#", "txtTotalHourlyDownTimeAssist#",
     "txtHourlyDownTimeAssist#", "Total Assist Time", "Hourly Assist Time", true},
    {"tabDailyDownTimeAssistCount", "DownTime Assist Count", "lblPg7Hour#",
     "txtTotalHourlyDownTimeAssistCount#", "txtHourlyDownTimeAssistCount#", "Total Assist",
     "Hourly Assist", false},
    {"tabDailyDownTimeIdle", "DownTime Idle", "lblPg8Hour#", "txtTotalHourlyDownTimeIdle#",
     "txtHourlyDownTimeIdle#", "Total Idle Time", "Hourly Idle Time", true},
}};
// clang-format on

AnsiString Format(Shown shown, double value)
{
    switch (shown) {
        case Shown::Count:
            // The cast drops the fraction, so 1234.9 shows as 1234.
            return IntToStr(std::uint32_t(value));
        case Shown::TwoDecimals:
            return TwoDecimals(value);
        case Shown::Duration:
            // The fraction goes here too: 59.9 is passed on as 59. The test comes before the
            // conversion because a negative double or a NaN has no defined unsigned value; both
            // fail value > 0 and are shown as a zero duration.
            return velmarke::FormatDuration(value > 0 ? unsigned(std::trunc(value)) : 0u, "d", "h",
                                            "m", "s");
    }
    return {};
}

namespace {

// Total and Hourly of page p at hour h.
std::pair<std::int32_t, std::int32_t> HourFigures(CMachineData& m, int p, std::uint16_t h,
                                                  bool good)
{
    // The case numbers are positions in kHourPages. h is the hour of the day, 0 to 23, not the row
    // number; the caller has already turned the row into it.
    switch (p) {
        case 0:
            return {m.GetTotalInputHourly(h), m.GetHourlyInput(h)};
        case 1:
            // Both halves of the pair switch together, so the running total and the hourly figure
            // count the same pieces.
            return good ? std::pair(m.GetTotalGoodOutputHourly(h), m.GetHourlyGoodOutput(h))
                        : std::pair(m.GetTotalOutputHourly(h), m.GetHourlyOutput(h));
        case 2:
            return {m.GetTotalTestedHourly(h), m.GetHourlyTested(h)};
        case 3:
            return {m.GetTotalProductionTimeHourly(h), m.GetHourlyProductionTime(h)};
        case 4:
            return {m.GetTotalOperatingTimeHourly(h), m.GetHourlyOperatingTime(h)};
        case 5:
            return {m.GetTotalDownTimeAssistHourly(h), m.GetHourlyDownTimeAssist(h)};
        case 6:
            return {m.GetTotalDownTimeAssistCountHourly(h), m.GetHourlyAssistCount(h)};
        // Page 7, the idle time, lands here, and so would a page added to the table without a case
        // of its own.
        default:
            return {m.GetTotalDownTimeIdleHourly(h), m.GetHourlyDownTimeIdle(h)};
    }
}

}  // namespace

}  // namespace machinestats

namespace {

// A text that is no whole number counts as 0.
int Whole(const AnsiString& text) { return StrToIntDef(Trim(text), 0); }

// Works on its own copy, so the caller's text stays as it was. Each CR and each LF becomes one
// space, so a CR LF pair leaves two spaces and the length does not change.
AnsiString Blanked(AnsiString s)
{
    for (char& c : s)
        if (c == '\r' || c == '\n') c = ' ';
    return s;
}

const char* const kReadError = "Error in reading from PLC";
const char* const kReadCaption = "Machine Statistic";

// Marks a cycle as running for its whole extent, also when it leaves by an exception.
class Busy {
public:
    // Test the flag before making one of these. The destructor writes false rather than the
    // earlier value, so a nested Busy would end the outer cycle's mark too early.
    explicit Busy(bool& flag) : flag_(flag) { flag_ = true; }
    ~Busy() { flag_ = false; }
    // A copy would clear the flag at its own end while the first object still relies on it.
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

private:
    bool& flag_;
};

}  // namespace

// The controls must exist before FormCreate runs, which sets the captions of HourLabel and the
// interval of StatsTimer.
TfrmMachineStats::TfrmMachineStats(vcl::TComponent* owner) : vcl::TForm(owner) { BuildDesign(); }

TfrmMachineStats::~TfrmMachineStats() = default;

// The start hour is taken once, here, and serves both the row labels and the hourly figures.
// Without machine data it is 0, so row 1 is the hour after midnight. Only the interval is set; the
// timer stays off until StartStatsTimer.
void TfrmMachineStats::FormCreate(vcl::TObject*)
{
    MachineData = CMachineData::Existing();
    StartHour = MachineData ? MachineData->DailyShiftResetSchedule : 0;
    BuildHourSlotTexts(StartHour);
    StatsTimer->setInterval(1000);
}

void TfrmMachineStats::FormActivate(vcl::TObject*)
{
    // Taken afresh: the main window releases the machine data at its destruction.
    MachineData = CMachineData::Existing();
    // The pointer is tested first, so without machine data the group is simply hidden.
    grpPartialReelRemoval->setVisible(MachineData &&
                                      MachineData->ActivatePartialReelRemovalFeature);
}

void TfrmMachineStats::FormClose(vcl::TObject*, vcl::TCloseAction& Action)
{
    // Closing only minimises, so the window stays and its timer goes on driving the statistics.
    // Freeing the form here would end the day and hour cycles with it.
    Action = vcl::caMinimize;
}

void TfrmMachineStats::btnCloseClick(vcl::TObject*)
{
    PlcReadErrorShown = true;
    Close();
}

void TfrmMachineStats::StartStatsTimer()
{
    // Calling this again while the timer runs changes nothing.
    if (!StatsTimer->Enabled()) StatsTimer->setEnabled(true);
}

AnsiString TfrmMachineStats::HourSlotCaption(unsigned h)
{
    // Both helpers must accept 24, because the caption of hour 23 ends at h + 1. There 23 % 12 =
    // 11 and 23 % 24 is not below 12, giving "11pm"; 24 % 12 = 0 becomes 12 and 24 % 24 = 0 gives
    // "am", so the text is "11pm - 12am".
    auto twelve = [](unsigned x) { return x % 12 == 0 ? 12u : x % 12; };
    auto half = [](unsigned x) { return x % 24 < 12 ? "am" : "pm"; };
    return IntToStr(twelve(h)) + half(h) + " - " + IntToStr(twelve(h + 1)) + half(h + 1);
}

void TfrmMachineStats::BuildHourSlotTexts(std::uint16_t startHour)
{
    // HourSlotText is indexed by the hour of the day and is the same for every start hour; only
    // the labels below are rotated.
    for (unsigned h = 0; h < 24; ++h) HourSlotText[h] = HourSlotCaption(h);
    // With startHour 7, row 1 gets hour 7 and row 18 gets (7 + 17) % 24 = 0, "12am - 1am".
    // ShowHourlyStatistics rotates by StartHour, so pass that value here, or labels and figures no
    // longer match.
    for (int p = 0; p < kHourPages; ++p)
        for (int n = 1; n <= 24; ++n)
            HourLabel[size_t(p * 24 + n - 1)]->setCaption(
                HourSlotText[size_t((startHour + n - 1) % 24)]);
}

AnsiString TfrmMachineStats::SpcReminderLine(const AnsiString& staffId, const AnsiString& name,
                                             int shift)
{
    return "ID: \"" + Blanked(staffId) + "\", Name: \"" + Blanked(name) +
           "\", Machine Stats (Shift SPC Feature): Shift " + IntToStr(shift) +
           " Reminder: Please Perform SPC For Current Shift !";
}

bool TfrmMachineStats::DayOrHourStep(bool hourCycle)
{
    // The callers have checked MachineData; null is not handled here.
    CMachineData& md = *MachineData;
    // False stops the caller before it reads the PLC or fills boxes while a day change is still
    // running.
    if (md.NewDayRunning) return false;
    if (CMachineData::IsNewDay(Now(), md.PreviousDateTime)) {
        // The identity is copied first, so RunNewDay already works with the copied values. The
        // false that follows ends this cycle, and the boxes are left to a later one.
        if (StatsLinks.CopyMachineIdentity) StatsLinks.CopyMachineIdentity();
        md.RunNewDay();
        return false;
    }
    // The day is tested first, so a cycle that closes a day does not reach the hour test. A
    // Refresh click passes false: even if the hour has turned it only refreshes the interval, and
    // closing the hour is left to the timer.
    if (hourCycle && CMachineData::IsNewHour(Now(), md.PreviousHourDateTime))
        md.RunNewHour();
    else
        md.RefreshHourInterval();
    return true;
}

void TfrmMachineStats::StatsTimerTimer(vcl::TObject*)
{
    // busy_ is tested before the lookup, so a tick that lands inside a running cycle does not
    // change MachineData under it.
    if (busy_ || !(MachineData = CMachineData::Existing())) return;
    Busy busy(busy_);
    CMachineData& md = *MachineData;
    // Every tick, a day change or not: a wall clock set back between two ticks lengthens the
    // hour it went back into.
    md.NoteClockChange();
    try {
        if (!DayOrHourStep(true)) return;
        md.UpdateMachineStopState(StatsLinks.MachineStopped && StatsLinks.MachineStopped());
        PlcReadErrorShown = false;
        if (!md.RefreshFromPLC()) {
            // One box per failure streak: an unreadable block would otherwise stack a box on
            // every tick for as long as it stays unreadable. A start still waiting for the link
            // has told the operator once that there is none; a fault of the block's own is told
            // at the first tick that fails after the wait.
            const bool startWaits = plcstartup::AwaitingLink();
            // Failures on ticks 1 to 5 give one box, at tick 1. A good read at tick 6 clears
            // readFailureTold_, so a failure at tick 7 is told again. While the start still waits
            // for the link the flag stays false, which leaves the box for the first failure after
            // the wait.
            if (!PlcReadErrorShown && !readFailureTold_ && !startWaits) {
                PlcReadErrorShown = readFailureTold_ = true;
                vcl::Dialogs::MessageBox(kReadError, kReadCaption,
                                         vcl::MB_OK | vcl::MB_ICONWARNING);
            }
            // The boxes keep the figures of the last good read, and the SPC steps are skipped for
            // this tick.
            return;
        }
        readFailureTold_ = false;
        RefreshStatistics();
        // The request comes before the test of the link, so it is made after each good read even
        // when no reminder is bound.
        if (md.RequestSPCForCurrentShift() && StatsLinks.RemindSPC)
            StatsLinks.RemindSPC(md.GetCurrentSPCShift());
        // SpcIndicatorShown holds the state last told, so ShowSPCIndicator is called on a change
        // and not every second. The shift is asked for afresh each time: once the lot end of one
        // shift has switched the indicator off, a following shift without its lot end switches it
        // on again.
        if (md.ActivateSPCIndicator) {
            if (!SpcIndicatorShown && !md.IsSPCLotEnd(md.GetCurrentSPCShift())) {
                SpcIndicatorShown = true;
                if (StatsLinks.ShowSPCIndicator) StatsLinks.ShowSPCIndicator(true);
            }
            if (SpcIndicatorShown && md.IsSPCLotEnd(md.GetCurrentSPCShift())) {
                SpcIndicatorShown = false;
                if (StatsLinks.ShowSPCIndicator) StatsLinks.ShowSPCIndicator(false);
            }
        }
    } catch (const EException&) {
        // A registry failure of the statistics: its application-log line is written and the
        // next tick tries again.
    }
}

void TfrmMachineStats::btnRefreshClick(vcl::TObject*)
{
    // A click that arrives during a cycle is dropped, not kept for later.
    if (busy_ || !(MachineData = CMachineData::Existing())) return;
    Busy busy(busy_);
    try {
        if (!DayOrHourStep(false)) return;
        PlcReadErrorShown = false;
        if (MachineData->RefreshFromPLC()) {
            readFailureTold_ = false;
            RefreshStatistics();
        } else if (!PlcReadErrorShown) {
            // A failed click gets its box even within a streak the timer has already told.
            // readFailureTold_ is left alone, so the click does not use up the timer's own box.
            vcl::Dialogs::MessageBox(kReadError, kReadCaption, vcl::MB_OK);
        }
    } catch (const EException&) {
        // As the timer: the application log has the line.
    }
}

void TfrmMachineStats::RefreshStatistics()
{
    // MachineData must not be null here. The timer and the Refresh click have checked it; another
    // caller has to do the same.
    CMachineData& md = *MachineData;
    lblReadTime->setCaption("Last Read Time: " + DateTimeToStr(md.LastReadTime));
    // Must come before FillValuePages, because the Sprint UPH row shows two plain fields and not
    // getters that work the value out when read.
    md.UpdateSprintUPH();
    FillValuePages();
    ShowHourlyStatistics();
    // This does more than fill boxes: it can force the abort of the lot and post an error.
    if (md.ActivatePartialReelRemovalFeature) FillPartialReel();
}

void TfrmMachineStats::FillValuePages()
{
    using machinestats::kValueTable;
    // Row 13, "Non-Prod Idle Total", has no lot box and no lot function either, so the test of the
    // box also keeps a null function from being called. A new row must give both or neither.
    for (size_t r = 0; r < kValueTable.size(); ++r)
        if (LotBox[r])
            LotBox[r]->setText(
                machinestats::Format(kValueTable[r].shown, kValueTable[r].lot(*MachineData)));
    // There is no test here, so each table row needs a daily box and a daily function.
    for (size_t r = 0; r < kValueTable.size(); ++r)
        DailyBox[r]->setText(
            machinestats::Format(kValueTable[r].shown, kValueTable[r].daily(*MachineData)));
}

void TfrmMachineStats::ShowHourlyStatistics()
{
    CMachineData& md = *MachineData;
    for (int p = 0; p < kHourPages; ++p) {
        const bool good = p == 1 && md.ActivateUseTotalGoodOutputOnly;
        const bool duration = machinestats::kHourPages[size_t(p)].duration;
        for (int n = 1; n <= 24; ++n) {
            // Figures are fetched by hour of the day but placed by row. With StartHour 7, row 18
            // of page 2 fetches hour 0 and goes to slot 2 * 24 + 17 = 65.
            const std::uint16_t h = std::uint16_t((StartHour + n - 1) % 24);
            const auto [total, hourly] = machinestats::HourFigures(md, p, h, good);
            auto text = [duration](std::int32_t v) {
                return duration ? velmarke::FormatDuration(std::uint32_t(v), "d", "h", "m", "s")
                                : IntToStr(std::uint32_t(v));
            };
            HourTotal[size_t(p * 24 + n - 1)]->setText(text(total));
            HourHourly[size_t(p * 24 + n - 1)]->setText(text(hourly));
        }
    }
}

void TfrmMachineStats::FillPartialReel()
{
    CMachineData& md = *MachineData;
    // An unbound link gives an empty text, shown as it is in [A], while a becomes 0 for the
    // calculations below.
    const AnsiString lotSize = StatsLinks.LotInputQuantity ? StatsLinks.LotInputQuantity() : "";
    const int a = Whole(lotSize);
    const AnsiString values[kReelBoxes] = {
        lotSize,
        IntToStr(md.GetUnPickQty(a)),
        IntToStr(std::int32_t(md.GetYieldLossQty())),
        IntToStr(md.GetYieldLossPercentage(unsigned(a))),
        IntToStr(md.UserFactorInYieldLossPercentage),
        IntToStr(md.GetTotalYieldLossPercentage(a)),
        IntToStr(md.GetAvailableQtyShown(a)),
    };
    for (int i = 0; i < kReelBoxes; ++i) ReelBox[size_t(i)]->setText(values[i]);
    // Reads back the text just written to [B]. At 0 or less the abort is forced and error 2984
    // posted; with ForceAbortLot set, the next refresh does not post it again.
    if (!md.ForceAbortLot && Whole(ReelBox[1]->Text()) <= 0) {
        md.SetForceAbortLot(true);
        if (StatsLinks.PostErrorByNumber) StatsLinks.PostErrorByNumber(2984, true);
    }
}

void TfrmMachineStats::CheckPartialReelQuantity(std::uint16_t station)
{
    if (!(MachineData = CMachineData::Existing())) return;
    CMachineData& md = *MachineData;
    // An unbound link answers no. Without LotManagementActive the check moves on to the twin
    // machine test, while without LotManagementAllowsRun it ends.
    auto ask = [](const std::function<bool()>& f) { return f && f(); };
    const int a = Whole(StatsLinks.LotInputQuantity ? StatsLinks.LotInputQuantity() : "");
    if (a == 0 || md.ForceAbortLot) return;
    // Side 1 matters only on a twin machine without active lot management. A single machine
    // without it goes straight on to the station tests.
    if (ask(StatsLinks.LotManagementActive)) {
        if (!ask(StatsLinks.LotManagementAllowsRun)) return;
    } else if (ask(StatsLinks.TwinMachine) && !ask(StatsLinks.Side1AllowsRun)) {
        return;
    }
    // Tested before the station links are called, so they are asked only about stations 1 to 6.
    if (station < 1 || station > 6) return;
    if (!StatsLinks.StationActivated || !StatsLinks.StationActivated(station)) return;
    if (!StatsLinks.StationScanQty || Whole(StatsLinks.StationScanQty(station)) == 0) return;
    // A taped quantity of "120" and a LabelWord1 of 30 give 150, which is then held against what
    // lot size a leaves available.
    const int taped = Whole(StatsLinks.StationTapedQty ? StatsLinks.StationTapedQty(station) : "") +
                      (StatsLinks.LabelWord1 ? StatsLinks.LabelWord1() : 0);
    // ForceAbortLot is not set here, unlike in FillPartialReel, so a later call that still comes
    // up short posts the error again.
    if (!md.IsAvailableQtyEnough(a, unsigned(taped)) && StatsLinks.PostErrorByNumber)
        StatsLinks.PostErrorByNumber(2984, true);
}

void TfrmMachineStats::PurgeOldReports()
{
    // Uses a local pointer and leaves the MachineData member alone. Without machine data nothing
    // is purged.
    if (CMachineData* md = CMachineData::Existing()) md->PurgeReportFiles();
}
