#pragma once
#include "platform/vcl/Forms.h"

#include <functional>

namespace vcl {
class TButton;
class TEdit;
class TLabel;
class TMaskEdit;
class TTimer;
}  // namespace vcl
class CMachineData;

// The variant program's "Machine Statistics" window: one page of the lot's key figures, read from
// the soft PLC's statistics block DB59 through the machine data, refreshed every second while Auto
// is on (it is from the window's creation). Created once at start-up as a minimised MDI child and
// kept for the whole run; GUI thread only.
class TfrmMachineStats : public vcl::TForm {
public:
    explicit TfrmMachineStats(vcl::TComponent* owner);
    ~TfrmMachineStats() override;

    vcl::TLabel* lblReadTime;
    vcl::TEdit *txtTotalInput, *txtTotalOutput, *txtUPH, *txtCycleTime, *txtTestTime,
        *txtProductionTime, *txtOperatingTime, *txtDownAssist, *txtDownAssistCount, *txtIdleTotal,
        *txtYield, *txtTotalTested, *txtSprintUPH;
    vcl::TMaskEdit *txtAvailability, *txtPerformance, *txtQuality, *txtOEE, *txtMTBA, *txtMTTA,
        *txtMUBA;
    vcl::TButton* btnRefresh;
    vcl::TButton* btnAuto;
    vcl::TButton* btnClose;
    vcl::TTimer* StatsTimer;

    void FormCreate(vcl::TObject* Sender) override;
    void FormActivate(vcl::TObject* Sender) override;
    void FormClose(vcl::TObject* Sender, vcl::TCloseAction& Action) override;
    void FormDestroy(vcl::TObject* Sender) override;
    void btnRefreshClick(vcl::TObject* Sender);
    void btnAutoClick(vcl::TObject* Sender);
    void btnCloseClick(vcl::TObject* Sender);
    void StatsTimerTimer(vcl::TObject* Sender);

    // The window's boxes from the machine data, the sprint UPH kept there brought up to date.
    void ShowStatistics();
    // The end of lot's purge: every file of "MachineReport\" at least the host file link's
    // auto-purge days old (30 when its box holds no number).
    void PurgeMachineReports();

    CMachineData* MachineData = nullptr;
    // The read-error box has been shown since Auto was last pressed (or the window closed).
    bool ReadErrorShown = false;

    struct Links {
#define KV_FIELD(...) __VA_ARGS__;
#define KV_HOOK(name, ...) __VA_ARGS__ name;
#include "reports/MachineStatsLinks.def"
#undef KV_HOOK
#undef KV_FIELD
    } StatsLinks;

private:
    void BuildDesign();
    void ReadFailed();
};

extern TfrmMachineStats* frmMachineStats;
