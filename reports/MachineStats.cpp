#include "reports/MachineStats.h"

#include "core/Exception.h"
#include "platform/rtl/Clock.h"
#include "platform/vcl/Design.h"
#include "platform/vcl/ExtCtrls.h"
#include "reports/MachineData.h"

TfrmMachineStats* frmMachineStats = nullptr;

TfrmMachineStats::TfrmMachineStats(vcl::TComponent* owner) : vcl::TForm(owner)
{
    vcl::Build(*this, vcl::FormRow("frmMachineStats").Caption("Machine Statistics"));
    tmrStatistics = std::make_unique<vcl::TTimer>(nullptr);
    tmrStatistics->setEnabled(false);
    tmrStatistics->setInterval(1000);
    tmrStatistics->OnTimer = [this](vcl::TObject* s) { tmrStatisticsTimer(s); };
}

TfrmMachineStats::~TfrmMachineStats() = default;

void TfrmMachineStats::tmrStatisticsTimer(vcl::TObject*)
{
    CMachineData* md = CMachineData::Existing();
    if (!md || md->NewDayRunning) return;
    try {
        if (CMachineData::IsNewDay(Now(), md->PreviousDateTime) && StatsLinks.CopyMachineIdentity)
            StatsLinks.CopyMachineIdentity();
        if (!md->ClockTick(StatsLinks.MachineStopped && StatsLinks.MachineStopped())) return;
        if (md->RequestSPCForCurrentShift() && StatsLinks.RemindSPC)
            StatsLinks.RemindSPC(md->GetCurrentSPCShift());
    } catch (const EException&) {
        // A registry failure of the statistics: its application-log line is written and the
        // next tick tries again.
    }
}
