// The statistics window's design: the lot and daily pages from the value table, the partial-reel
// group from its table, and the eight hourly pages from one row template over pages and rows.
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Design.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/StdCtrls.h"
#include "reports/MachineStatsTables.h"

#include <string>
#include <vector>

namespace {

using F = TfrmMachineStats;
using Row = vcl::design::Row<F>;
using vcl::design::MakeOffsetRows;
using vcl::design::MakeRow;
using vcl::design::MakeSlotRow;

// Only switches hints on; the hint text is set row by row.
const vcl::Style kValue = vcl::Style().ShowHint(true);

// Blocks typing only; the refresh can still write the figures with setText.
void ReadOnly(vcl::TEdit& e) { e.setReadOnly(true); }

// One value page: a caption and a box per row; `lot` leaves out the rows without a lot box.
void ValuePage(std::vector<Row>& rows, bool lot)
{
    const char* page = lot ? "tabLotMachineStats" : "tabDailyMachineStats";
    // Counts the rows placed, while r counts the table rows. On the lot page they part after the
    // row without a lot box, so the rows below it close up and leave no gap.
    int line = 0;
    for (size_t r = 0; r < machinestats::kValueTable.size(); ++r) {
        const machinestats::ValueRow& v = machinestats::kValueTable[r];
        const char* box = lot ? v.lotBox : v.dailyBox;
        if (!box) continue;
        const int x = 16 + 330 * (line / 11), y = 16 + 28 * (line % 11);
        ++line;
        rows.push_back(MakeRow<vcl::TLabel, F>((std::string("lbl") + box).c_str())
                           .In(page)
                           .Caption(v.caption)
                           .Bounds(x, y + 3, 140, 16));
        // The slot is r, not line, so box and table row keep the same index in FillValuePages. The
        // slot of a skipped row stays null.
        Row row = MakeSlotRow(lot ? &F::LotBox : &F::DailyBox, r, box);
        row.In(page).Like(kValue).Bounds(x + 150, y, 160, 21).Init(ReadOnly);
        if (v.hint) row.Hint(v.hint);
        rows.push_back(std::move(row));
    }
}

void PartialReelGroup(std::vector<Row>& rows)
{
    // FormActivate shows or hides this group through the pointer stored here. The cast relies on
    // the row being made as a TGroupBox.
    rows.push_back(MakeRow<vcl::TGroupBox, F>("grpPartialReelRemoval")
                       .In("tabLotMachineStats")
                       .Caption(" *Optional: Partial Reel Removal ")
                       .Bounds(16, 330, 650, 230)
                       .Then([](F& f, vcl::TComponent& c, int, const vcl::design::Place&) {
                           f.grpPartialReelRemoval = static_cast<vcl::TGroupBox*>(&c);
                       }));
    for (size_t i = 0; i < machinestats::kReelTable.size(); ++i) {
        const machinestats::ReelRow& v = machinestats::kReelTable[i];
        // The seventh row starts at 20 + 29 * 6 = 194 and its box ends at 215, inside the group's
        // height of 230. An eighth would need a taller group.
        const int y = 20 + 29 * int(i);
        Row label = MakeRow<vcl::TLabel, F>((std::string("lbl") + v.box).c_str());
        label.In("grpPartialReelRemoval").Caption(v.caption).Bounds(12, y + 3, 380, 16);
        if (v.labelHint) label.ShowHint(true).Hint(v.labelHint);
        rows.push_back(std::move(label));
        // Slot i must match the order of the values in FillPartialReel.
        rows.push_back(MakeSlotRow(&F::ReelBox, i, v.box)
                           .In("grpPartialReelRemoval")
                           .Like(kValue)
                           .Hint(v.hint)
                           .Bounds(400, y, 200, 21)
                           .Init(ReadOnly));
    }
}

// Page p's rows 1 to 24: hour label, Total edit, Hourly edit; rows 1 to 12 on the left half,
// 13 to 24 on the right, each half under its two column headings.
void HourPage(std::vector<Row>& rows, int p)
{
    const machinestats::HourPage& page = machinestats::kHourPages[size_t(p)];
    // The refresh looks for row n of page p at p * 24 + n - 1, which is n - offset. For p = 2 and
    // n = 5 the offset is -47 and the slot 52.
    const int offset = 1 - 24 * p;
    // Row 12 sits at x = 16, y = 40 + 26 * 11 = 326; row 13 starts the right half at x = 396, y =
    // 40.
    auto at = [](int n) { return std::pair(16 + 380 * ((n - 1) / 12), 40 + 26 * ((n - 1) % 12)); };
    rows.push_back(MakeRow<vcl::TTabSheet, F>(page.tab).In("PageControl1").Caption(page.caption));
    // The headings stand at 16 + 100 and 16 + 230, the same distances the edits below use, so a
    // column that moves needs both changed.
    for (int half = 0; half < 2; ++half) {
        const AnsiString side = half ? "R" : "L";
        rows.push_back(MakeRow<vcl::TLabel, F>((AnsiString(page.tab) + "TotalHead" + side).c_str())
                           .In(page.tab)
                           .Caption(page.totalHead)
                           .Bounds(116 + 380 * half, 16, 120, 16));
        rows.push_back(MakeRow<vcl::TLabel, F>((AnsiString(page.tab) + "HourlyHead" + side).c_str())
                           .In(page.tab)
                           .Caption(page.hourlyHead)
                           .Bounds(246 + 380 * half, 16, 120, 16));
    }
    // The row callbacks outlive this function, so they hold a copy of at; a reference would
    // dangle.
    rows.push_back(MakeOffsetRows(&F::HourLabel, page.label, 1, 24, offset)
                       .In(page.tab)
                       .Init([at](vcl::TLabel& l, int n) {
                           const auto [x, y] = at(n);
                           l.SetBounds(x, y + 3, 90, 16);
                       }));
    rows.push_back(MakeOffsetRows(&F::HourTotal, page.total, 1, 24, offset)
                       .In(page.tab)
                       .Init([at](vcl::TEdit& e, int n) {
                           const auto [x, y] = at(n);
                           e.SetBounds(x + 100, y, 120, 21);
                       }));
    rows.push_back(MakeOffsetRows(&F::HourHourly, page.hourly, 1, 24, offset)
                       .In(page.tab)
                       .Init([at](vcl::TEdit& e, int n) {
                           const auto [x, y] = at(n);
                           e.SetBounds(x + 230, y, 120, 21);
                       }));
}

}  // namespace

// Collects all controls as rows and hands them to Build in one go. Parents stand before their
// children in the list, and the hourly tabs follow the order of kHourPages, which gives them their
// page number.
void TfrmMachineStats::BuildDesign()
{
    using namespace vcl;
    std::vector<Row> rows = {
        VCL_ROW(lblReadTime).Caption("Last Read Time").Bounds(8, 12, 400, 16),
        VCL_ROW(btnRefresh).Caption("Refresh").Bounds(560, 6, 90, 27).OnClick(&F::btnRefreshClick),
        VCL_ROW(btnClose).Caption("Close").Bounds(660, 6, 90, 27).OnClick(&F::btnCloseClick),
        VCL_ROW(PageControl1).Bounds(8, 40, 776, 600),
        VCL_ROW_OF(TTabSheet, "tabLotMachineStats")
            .In("PageControl1")
            .Caption("Machine Statistic (Lot Basis)"),
        VCL_ROW_OF(TTabSheet, "tabDailyMachineStats")
            .In("PageControl1")
            .Caption("Machine Statistic (Daily)"),
    };
    ValuePage(rows, true);
    PartialReelGroup(rows);
    ValuePage(rows, false);
    for (int p = 0; p < kHourPages; ++p) HourPage(rows, p);
    // Created disabled, so no cycle runs before StartStatsTimer; FormCreate sets the interval.
    rows.push_back(VCL_ROW(StatsTimer).Enabled(false).On(&TTimer::OnTimer, &F::StatsTimerTimer));
    // The client size leaves a margin of 8 around the page control: 8 + 776 + 8 = 792 and 40 + 600
    // + 8 = 648.
    Build(*this,
          FormRow("frmMachineStats")
              .Caption("Machine Statistics")
              .FormStyle(fsMDIChild)
              .WindowState(wsMinimized)
              .ClientSize(792, 648),
          rows);
}
