/*
 * Shows one page of machine figures taken from the shared machine data and, apart from that,
 * deletes old report files. A table of captions and member pointers drives the layout, so labels
 * and boxes are built in a loop. A timer tick or the Refresh button asks the machine data to read
 * the PLC; on success ShowStatistics writes the boxes, otherwise ReadFailed opens a message box.
 * The Auto button's caption is itself the on/off state: "Auto" means the timer is stopped, "Stop"
 * means it runs. ReadErrorShown keeps a failing timer from opening a box at every tick.
 */
#include "reports/MachineStats.h"

#include "core/DateUtils.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Design.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Mask.h"
#include "platform/vcl/StdCtrls.h"
#include "reports/MachineData.h"
#include "plc/StartUpOwed.h"
#include "reports/MachineErrorLog.h"

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

TfrmMachineStats* frmMachineStats = nullptr;

namespace {

namespace fs = std::filesystem;

const char* const kReadError = "Error in reading from PLC";
const char* const kReadCaption = "Machine Statistic";
const char* const kReportFolder = "MachineReport";
constexpr int kDefaultPurgeDays = 30;

// Cuts the fraction off instead of rounding: 1234.9 is shown as 1234.
AnsiString Count(double v) { return std::to_string(std::uint32_t(v)); }
AnsiString Duration(double seconds)
{
    // Negative seconds become 0 before the conversion, as does NaN, for which the comparison is
    // false; 59.9 becomes 59.
    return velmarke::FormatDuration(seconds > 0 ? unsigned(seconds) : 0u, "d", "h", "m", "s");
}

using F = TfrmMachineStats;
using Row = vcl::design::Row<F>;

// The caption and the box of each figure, in the window's order; a figure has an edit or a
// masked edit.
struct Figure {
    const char* caption;
    // One of edit and masked is set in each row. BuildDesign tests edit and otherwise takes
    // masked, so a row with both null would hand on a null member pointer.
    vcl::TEdit* F::*edit;
    vcl::TMaskEdit* F::*masked;
    // The box's control name; its label gets the same name behind "lbl", for example "lbltxtUPH".
    const char* box;
};
const Figure kFigures[] = {
    {"Total Input", &F::txtTotalInput, nullptr, "txtTotalInput"},
    {"Total Output", &F::txtTotalOutput, nullptr, "txtTotalOutput"},
    {"UPH", &F::txtUPH, nullptr, "txtUPH"},
    {"Cycle Time", &F::txtCycleTime, nullptr, "txtCycleTime"},
    {"Test Time", &F::txtTestTime, nullptr, "txtTestTime"},
    {"Production Time", &F::txtProductionTime, nullptr, "txtProductionTime"},
    {"M/C Operating Time", &F::txtOperatingTime, nullptr, "txtOperatingTime"},
    {"DownTime Assist", &F::txtDownAssist, nullptr, "txtDownAssist"},
    {"Availability", nullptr, &F::txtAvailability, "txtAvailability"},
    {"Performance", nullptr, &F::txtPerformance, "txtPerformance"},
    {"Quality", nullptr, &F::txtQuality, "txtQuality"},
    {"OEE", nullptr, &F::txtOEE, "txtOEE"},
    {"MTBA", nullptr, &F::txtMTBA, "txtMTBA"},
    {"MTTA", nullptr, &F::txtMTTA, "txtMTTA"},
    {"MUBA", nullptr, &F::txtMUBA, "txtMUBA"},
    {"Assist Count", &F::txtDownAssistCount, nullptr, "txtDownAssistCount"},
    {"Idle Time Total", &F::txtIdleTotal, nullptr, "txtIdleTotal"},
    {"Yield", &F::txtYield, nullptr, "txtYield"},
    {"Total Tested", &F::txtTotalTested, nullptr, "txtTotalTested"},
    {"Sprint UPH", &F::txtSprintUPH, nullptr, "txtSprintUPH"},
};

void ReadOnly(vcl::TCustomEdit& e) { e.setReadOnly(true); }

}  // namespace

TfrmMachineStats::TfrmMachineStats(vcl::TComponent* owner) : vcl::TForm(owner)
{
    BuildDesign();
    // Looked up once. While the pointer is null, each tick and each Refresh takes the failure
    // path.
    MachineData = CMachineData::Existing();
}

TfrmMachineStats::~TfrmMachineStats() = default;

void TfrmMachineStats::BuildDesign()
{
    using namespace vcl;
    std::vector<Row> rows = {
        VCL_ROW(lblReadTime).Caption("Last Read Time").Bounds(16, 12, 400, 16),
        VCL_ROW(btnRefresh).Caption("Refresh").Bounds(16, 420, 90, 27).OnClick(&F::btnRefreshClick),
        VCL_ROW(btnAuto).Caption("Auto").Bounds(116, 420, 90, 27).OnClick(&F::btnAutoClick),
        VCL_ROW(btnClose).Caption("Close").Bounds(560, 420, 90, 27).OnClick(&F::btnCloseClick),
        VCL_ROW(StatsTimer)
            .Init([](TTimer& t) { t.setInterval(0); })
            .On(&TTimer::OnTimer, &F::StatsTimerTimer),
    };
    int line = 0;
    for (const Figure& f : kFigures) {
        const int x = 16 + 330 * (line / 10), y = 40 + 36 * (line % 10);
        ++line;
        rows.push_back(design::MakeRow<TLabel, F>((std::string("lbl") + f.box).c_str())
                           .Caption(f.caption)
                           .Bounds(x, y + 3, 140, 16));
        Row box = f.edit ? design::MakeMemberRow<TEdit>(f.edit, f.box)
                         : design::MakeMemberRow<TMaskEdit>(f.masked, f.box);
        box.Bounds(x + 150, y, 160, 21).Init(ReadOnly);
        rows.push_back(std::move(box));
    }
    Build(*this,
          FormRow("frmMachineStats")
              .Caption("Machine Statistics")
              .FormStyle(fsMDIChild)
              .WindowState(wsMinimized)
              .ClientSize(680, 460),
          rows);
}

void TfrmMachineStats::FormCreate(vcl::TObject*)
{
    // The design gives the button the caption "Auto", so this starts the refresh; the test keeps a
    // timer that already runs from being stopped.
    if (btnAuto->Caption() == "Auto") btnAutoClick(btnAuto);
}

void TfrmMachineStats::FormActivate(vcl::TObject*) {}

void TfrmMachineStats::FormDestroy(vcl::TObject*) {}

void TfrmMachineStats::FormClose(vcl::TObject*, vcl::TCloseAction&)
{
    // The MDI child's own close action, minimising, stays as it is.
    ReadErrorShown = true;
}

void TfrmMachineStats::btnAutoClick(vcl::TObject*)
{
    ReadErrorShown = false;
    if (btnAuto->Caption() == "Auto") {
        // One tick a second; an interval of 0, which the design also sets, keeps a VCL timer from
        // firing. Interval and caption must change together, because the next press reads the
        // caption to choose its branch.
        StatsTimer->setInterval(1000);
        btnAuto->setCaption("Stop");
    } else {
        StatsTimer->setInterval(0);
        btnAuto->setCaption("Auto");
    }
}

void TfrmMachineStats::StatsTimerTimer(vcl::TObject*)
{
    if (MachineData && MachineData->RefreshFromPLC()) {
        ShowStatistics();
        return;
    }
    // A start still waiting for the link has told the operator once that there is none; a fault
    // of the block's own is told at the first tick that fails after the wait.
    if (ReadErrorShown || plcstartup::AwaitingLink()) return;
    // Set before the box opens: ticks can still arrive while a modal box is up, and each would
    // open another. A later good read does not clear it.
    ReadErrorShown = true;
    ReadFailed();
}

void TfrmMachineStats::btnRefreshClick(vcl::TObject*)
{
    // Clearing the flag lets the timer report a fault again; the operator's own press reports its
    // failure whatever the flag says.
    ReadErrorShown = false;
    if (MachineData && MachineData->RefreshFromPLC())
        ShowStatistics();
    else
        ReadFailed();
}

void TfrmMachineStats::btnCloseClick(vcl::TObject*)
{
    ReadErrorShown = true;
    // Closing leaves the refresh running: if it was stopped, this switches it on again.
    if (btnAuto->Caption() == "Auto") btnAutoClick(btnAuto);
    Close();
}

void TfrmMachineStats::ReadFailed()
{
    vcl::Dialogs::MessageBox(kReadError, kReadCaption, vcl::MB_OK);
}

void TfrmMachineStats::ShowStatistics()
{
    // MachineData must not be null here; the timer and Refresh handlers both test it first.
    CMachineData& m = *MachineData;
    CMachineErrorLog& log = *m.GetErrorLog();
    // Has to run before SprintUPH is read below, or the box would show the value of the previous
    // refresh.
    m.UpdateSprintUPH();
    lblReadTime->setCaption("Last Read Time: " + DateTimeToStr(m.LastReadTime));
    txtTotalInput->setText(Count(m.TotalInput));
    txtTotalOutput->setText(Count(m.TotalOutput));
    txtTotalTested->setText(Count(m.TotalTested));
    txtUPH->setText(Count(m.GetUPH()));
    txtSprintUPH->setText(Count(m.SprintUPH));
    txtCycleTime->setText(Count(m.GetCycleTime()));
    txtTestTime->setText(Count(m.TestTime));
    txtYield->setText(TwoDecimals(m.GetYield()));
    txtProductionTime->setText(Duration(m.GetPlannedProductionTime()));
    txtOperatingTime->setText(Duration(m.GetOperatingTime()));
    txtDownAssist->setText(Duration(log.GetAssistDowntime()));
    txtDownAssistCount->setText(Count(log.GetAssistCount()));
    txtIdleTotal->setText(Duration(log.GetIdleDowntime()));
    txtAvailability->setText(TwoDecimals(m.GetAvailability()));
    txtPerformance->setText(TwoDecimals(m.GetPerformance()));
    txtQuality->setText(TwoDecimals(m.GetQuality()));
    txtOEE->setText(TwoDecimals(m.GetOEE()));
    txtMTBA->setText(Duration(std::trunc(m.GetMTBA())));
    txtMTTA->setText(Duration(std::trunc(m.GetMTTA())));
    txtMUBA->setText(TwoDecimals(m.GetMUBA()));
}

void TfrmMachineStats::PurgeMachineReports()
{
    // The folder name is relative, so it is looked up from the process's current directory.
    if (!DirectoryExists(kReportFolder)) return;
    const AnsiString daysText =
        StatsLinks.PurgeDaysText ? StatsLinks.PurgeDaysText() : AnsiString();
    // An unset link gives an empty text, which holds no number and so falls back to 30 days.
    const int days = StrToIntDef(Trim(daysText), kDefaultPurgeDays);
    // Every file is at least 0 days old: a purge set to 0 days would empty the folder at every
    // end of lot, so it deletes nothing.
    if (days <= 0) return;
    const TDateTime now = Now();
    // The names are gathered first and deleted after the loop, so the folder does not change under
    // the iterator. An iteration error ends the scan early, yet what was gathered by then is still
    // deleted.
    std::vector<AnsiString> old;
    std::error_code ec;
    for (fs::directory_iterator it(rtl::FindFileNoCase(kReportFolder), ec), end; !ec && it != end;
         it.increment(ec)) {
        std::error_code typeError;
        if (!it->is_regular_file(typeError)) continue;
        const AnsiString path = AnsiString(kReportFolder) + "\\" + it->path().filename().string();
        const TDateTime age = FileAge(path);
        // Despite its name, age is a time stamp; a negative one is skipped. Whole elapsed days
        // count: with 30 days set, 29.9 days truncates to 29 and the file stays, while 30.0 lets
        // it go.
        if (age >= 0 && std::trunc(now - age) >= days) old.push_back(path);
    }
    for (const AnsiString& path : old) DeleteFile(path);
}
