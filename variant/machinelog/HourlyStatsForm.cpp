/*
 * Builds a form of 24 hourly rows and fills it from the table the wiring supplies. The button and
 * the timer share one refresh: it samples the PLC once, then copies two figures per hour into the
 * edits. A failed sample leaves the edits as they were and puts a text on the status panel. The
 * caption of btnAuto is itself the auto-refresh state, so creation, the button and closing all
 * steer the timer through it.
 */
#include "machinelog/HourlyStatsForm.h"

#include "machinelog/HourlyOutput.h"
#include "platform/vcl/Design.h"
#include "platform/vcl/Dialogs.h"

#include <string>
#include <vector>

TfrmHourlyStats* frmHourlyStats = nullptr;

// One static instance serves the whole class and is made at the first call, so it can be filled
// before a form exists.
THourlyStatsWiring& TfrmHourlyStats::Wiring()
{
    static THourlyStatsWiring wiring;
    return wiring;
}

AnsiString TfrmHourlyStats::HourName(unsigned hour)
{
    // Hours 0 and 12 both show as 12. Hour 24 wraps to "12am", which the last row needs for its
    // span "11pm - 12am".
    const unsigned twelve = hour % 12 == 0 ? 12 : hour % 12;
    return std::to_string(twelve) + (hour % 24 < 12 ? "am" : "pm");
}

namespace {

// The controls' names, kept for the program's run as the design rows want them.
struct Names {
    // 24 row labels plus two column headings for each of the two blocks.
    std::array<std::string, 28> labels;
    std::array<std::string, 24> total, hourly;
};

const Names& ControlNames()
{
    static const Names names = [] {
        Names n;
        for (std::size_t i = 0; i < n.labels.size(); ++i)
            n.labels[i] = "Label" + std::to_string(i + 1);
        for (unsigned h = 0; h < 24; ++h) {
            // Hour 13 gives "txtTO1pm" and "txtHO1pm". The constructor uses these same strings to
            // create the edits and to find them again.
            n.total[h] = "txtTO" + TfrmHourlyStats::HourName(h);
            n.hourly[h] = "txtHO" + TfrmHourlyStats::HourName(h);
        }
        return n;
    }();
    return names;
}

}  // namespace

TfrmHourlyStats::TfrmHourlyStats(vcl::TComponent* owner) : vcl::TForm(owner)
{
    const Names& names = ControlNames();
    using namespace vcl;
    using F = TfrmHourlyStats;
    std::vector<design::Row<F>> rows;
    // Two blocks of twelve rows: the hour's span, its total output, its hourly output.
    for (unsigned h = 0; h < 24; ++h) {
        const int left = h < 12 ? 8 : 330;
        // Hour 13 falls in the right block at left 330, top 40 + 1 * 26 = 66, on a level with hour
        // 1.
        const int top = 40 + int(h % 12) * 26;
        rows.push_back(VCL_ROW_OF(TLabel, names.labels[h].c_str())
                           .Caption(HourName(h) + " - " + HourName(h + 1))
                           .Bounds(left, top + 4, 90, 17));
        rows.push_back(VCL_ROW_OF(TEdit, names.total[h].c_str()).Bounds(left + 95, top, 100, 21));
        rows.push_back(VCL_ROW_OF(TEdit, names.hourly[h].c_str()).Bounds(left + 200, top, 100, 21));
    }
    for (int block = 0; block < 2; ++block) {
        const int left = block == 0 ? 8 : 330;
        rows.push_back(VCL_ROW_OF(TLabel, names.labels[std::size_t(24 + 2 * block)].c_str())
                           .Caption("Total Output")
                           .Bounds(left + 95, 16, 100, 17));
        rows.push_back(VCL_ROW_OF(TLabel, names.labels[std::size_t(25 + 2 * block)].c_str())
                           .Caption("Hourly Output")
                           .Bounds(left + 200, 16, 100, 17));
    }
    rows.push_back(VCL_ROW(pnlButtons).Caption("").Align(alRight).Bounds(660, 0, 110, 400));
    rows.push_back(VCL_ROW(btnRefresh)
                       .In("pnlButtons")
                       .Caption("Refresh")
                       .Bounds(10, 20, 90, 30)
                       .OnClick(&F::btnRefreshClick));
    rows.push_back(VCL_ROW(btnAuto)
                       .In("pnlButtons")
                       .Caption("Auto")
                       .Bounds(10, 60, 90, 30)
                       .OnClick(&F::btnAutoClick));
    rows.push_back(VCL_ROW(btnClose)
                       .In("pnlButtons")
                       .Caption("Close")
                       .Bounds(10, 100, 90, 30)
                       .OnClick(&F::btnCloseClick));
    Build(*this,
          FormRow("frmHourlyStats")
              .Caption("Hourly Statistics")
              .FormStyle(fsMDIChild)
              .WindowState(wsMinimized)
              .Bounds(0, 0, 780, 400),
          rows);
    // The lookups go by name and need the controls to exist, so they come after Build.
    for (unsigned h = 0; h < 24; ++h) {
        TotalOutput[h] = find<TEdit>(names.total[h]);
        HourlyOutput[h] = find<TEdit>(names.hourly[h]);
    }
    for (std::size_t i = 0; i < Labels.size(); ++i) Labels[i] = find<TLabel>(names.labels[i]);
    HourlyStatsTimer = new TTimer(this);
    HourlyStatsTimer->setInterval(0);
    HourlyStatsTimer->OnTimer = [this](TObject* s) { HourlyStatsTimerTimer(s); };
}

TfrmHourlyStats::~TfrmHourlyStats() = default;

void TfrmHourlyStats::Status(const AnsiString& text)
{
    if (Wiring().SetStatusPanel1) Wiring().SetStatusPanel1(text);
    // A non-empty text counts as a read error, even when no panel is wired to show it; the empty
    // text clears the mark.
    readErrorShown_ = !text.empty();
}

bool TfrmHourlyStats::RefreshHourlyStats()
{
    IHourlyOutput* data = Wiring().MachineData ? Wiring().MachineData() : nullptr;
    if (!data || !data->RefreshFromPLC()) {
        Status("Error in reading Hourly Stats from PLC");
        return false;
    }
    for (unsigned h = 0; h < 24; ++h) {
        TotalOutput[h]->setText(std::to_string(data->GetHourlyOutputTotal(h)));
        HourlyOutput[h]->setText(std::to_string(data->GetHourlyOutput(h)));
    }
    // A read taken again: the status bar no longer tells of the failed one.
    if (readErrorShown_) Status("");
    return true;
}

// A click toggles, so the caption is tested first: a refresh already running would otherwise be
// switched off.
void TfrmHourlyStats::FormCreate(vcl::TObject*)
{
    if (btnAuto->Caption() == "Auto") btnAuto->Click();
}

void TfrmHourlyStats::FormClose(vcl::TObject*, vcl::TCloseAction& Action)
{
    Action = vcl::caMinimize;
}

void TfrmHourlyStats::btnRefreshClick(vcl::TObject*)
{
    if (!RefreshHourlyStats())
        vcl::Dialogs::MessageBox("Error in reading from PLC", "Hourly Statistic", vcl::MB_OK);
}

// The caption names what the next click does: "Auto" starts the timer at 1000 ms and turns into
// "Stop". FormCreate and btnCloseClick compare against the same word, so a changed caption must be
// changed in all of them.
void TfrmHourlyStats::btnAutoClick(vcl::TObject*)
{
    const bool on = btnAuto->Caption() == "Auto";
    HourlyStatsTimer->setInterval(on ? 1000 : 0);
    btnAuto->setCaption(on ? "Stop" : "Auto");
}

void TfrmHourlyStats::btnCloseClick(vcl::TObject*)
{
    if (btnAuto->Caption() == "Auto") btnAuto->Click();
    Close();
}

void TfrmHourlyStats::HourlyStatsTimerTimer(vcl::TObject*)
{
    // Replaces the text RefreshHourlyStats has just set. The error mark stays on, so the next good
    // read clears this text too.
    if (!RefreshHourlyStats()) Status("Error in reading Hourly Statistic Data from PLC");
}
