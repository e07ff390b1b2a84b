#pragma once
#include "platform/vcl/Forms.h"

#include <functional>
#include <memory>

namespace vcl {
class TTimer;
}

// The machine statistics window. Created once at start-up and kept for the whole run. So far it
// is the clock of the machine statistics: its 1000 ms timer runs the machine data's day and hour
// cycles, the error log's down-time start after an alarm stop and the refresh from the soft PLC.
// Its pages and buttons are still to come.
class TfrmMachineStats : public vcl::TForm {
public:
    explicit TfrmMachineStats(vcl::TComponent* owner);
    ~TfrmMachineStats() override;

    // Disabled until the program binds the links and starts it.
    std::unique_ptr<vcl::TTimer> tmrStatistics;
    void tmrStatisticsTimer(vcl::TObject* sender);

    // What the window reads of others: the PLC link's machine-stopped flag, and the settings'
    // machine identity copied into the machine data before a day is closed.
    struct Links {
        std::function<bool()> MachineStopped;
        std::function<void()> CopyMachineIdentity;
        // The reminder that the current shift owes its SPC lot.
        std::function<void(int shift)> RemindSPC;
    } StatsLinks;
};

extern TfrmMachineStats* frmMachineStats;
