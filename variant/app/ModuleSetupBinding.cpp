// The module setup's owners, made by the program since the variant main window holds none of them
// (the module timer window shows the one module-timer object made here), and the module setup
// window bound to its parts. The PLC link is given a host that answers the module-timer switch and
// the settings object's values; what only the main window knows (a red tape panel, the machine
// type) is the link's default, as no other host is given to the link. The machine type only widens
// the 256-bin yield read, which this program never makes: its sorter has 128 bins in every machine
// type.
//
// Bound elsewhere: the main window's stored machine state (app/MainFormBinding.cpp), the host file
// link, the dual-lot manager and the lot side's open lot (app/HostLinkBinding.cpp), the system
// setup's bin barcode object (app/SystemSetupTcpBinding.cpp). The error-reset group is
// the PLC I/O monitor's push-button; the detape box and its empty-pocket counts are detaper 1's of
// the detape window.
#include "app/ModuleSetupBinding.h"

#include "app/DetapeBinding.h"
#include "app/ErrorMsgBinding.h"
#include "app/ExchangeBinding.h"
#include "app/MachineLogBinding.h"
#include "app/MainForm.h"
#include "app/StartLotBinding.h"
#include "lifespan/CounterLifeSpan.h"
#include "links/tester/HandOver.h"
#include "links/tester/Tester.h"
#include "ui/lot/StartLot.h"
#include "ui/setup/ModuleSetupForm.h"
#include "platform/registry/Registry.h"
#include "plc/StartUpOwed.h"
#include "plc/PCPLC.h"
#include "plc/PLCLinkHost.h"
#include "plc/PLCLinkSettings.h"
#include "plc/PLCTimersDB.h"
#include "plc/PLCUserSettings.h"
#include "plc/PLCUserTimers.h"
#include "ui/manual/ModuleTimer.h"
#include "ui/manual/PLCDBList.h"
#include "ui/manual/PLCIOCtrl.h"
#include "ui/setup/SetupLinks.h"

#include <memory>
#include <utility>
#include <vector>

namespace {

// The settings object answers for the settings (the lot start's verified test program among
// them: without it no start after a lot start could pass the link's start check).
class TModuleTimerLinkHost : public CPLCLinkSettings {
public:
    using CPLCLinkSettings::CPLCLinkSettings;
    bool ReadCycleTimesFromModuleTimers() const override { return ReadCycleTimesFromDB98(); }
};

// Never destroyed before the process ends: the worker thread and the link may ask until the
// main window has stopped them.
std::unique_ptr<CModuleTimer>& Timer()
{
    static auto* timer = new std::unique_ptr<CModuleTimer>();
    return *timer;
}

// The user PLC timers of DB50, which the module setup's page changes, and the timer block DB10
// with the sealing time of its "Timers" page.
std::unique_ptr<CPLCUserTimers>& UserTimers()
{
    static auto* timers = new std::unique_ptr<CPLCUserTimers>();
    return *timers;
}

std::unique_ptr<CPLCTimersDB>& TimerBlock()
{
    static auto* block = new std::unique_ptr<CPLCTimersDB>();
    return *block;
}

std::unique_ptr<CCounterLifeSpan>& Lifespan()
{
    static auto* store = new std::unique_ptr<CCounterLifeSpan>();
    return *store;
}

// One host per settings object it was made over (a program makes one), kept: a link may still
// hold the one it was given.
TModuleTimerLinkHost& LinkHost(const TGlobalVariable& settings)
{
    static auto* hosts =
        new std::vector<std::pair<const TGlobalVariable*, std::unique_ptr<TModuleTimerLinkHost>>>();
    for (const auto& [over, host] : *hosts)
        if (over == &settings) return *host;
    hosts->emplace_back(&settings, std::make_unique<TModuleTimerLinkHost>(settings));
    return *hosts->back().second;
}

constexpr const char* kModulesKey = "Software\\Kavron\\Modules";
// DB52's tape pocket index signal, DBX159.6.
constexpr int kPocketIndexGroup = 9;
constexpr uint8_t kPocketIndexMask = 64;

// A module switch of the modules key, written with false when missing; false when the key
// cannot be opened or holds another type.
bool ModuleSwitch(const char* name)
{
    try {
        TRegistry reg;
        if (!reg.OpenKey(kModulesKey, true)) return false;
        if (reg.ValueExists(name)) return reg.ReadBool(name);
        reg.WriteBool(name, false);
    } catch (const std::exception&) {
    }
    return false;
}

}  // namespace

void HandTapeSwitchesTo(tManageXmtTestResultWtPLC& thread, CPLCUserSettings& db52)
{
    const bool pocketIndex = ModuleSwitch("ActivateTapePocketIndexSignal");
    const bool tapeLog = ModuleSwitch("ActivateTapeLogFeature");
    thread.ActivateTapePocketIndexSignal = pocketIndex;
    db52.SetHandshakeBit(kPocketIndexGroup, kPocketIndexMask, pocketIndex);
    db52.WriteUserSettings();
    thread.ActivateTapeLogFeature = tapeLog;
}

void MakeModuleSetupOwners()
{
    if (!Timer()) Timer() = std::make_unique<CModuleTimer>();
    // Beside a soft PLC that answers nothing, the counters' first read is owed (plcstartup).
    if (!Lifespan())
        plcstartup::Make(
            &Lifespan(), [] { Lifespan() = std::make_unique<CCounterLifeSpan>(); },
            [] {
                CCounterLifeSpan* l = Lifespan().get();
                return !l || (l->ReadCounters() && (CCounterLifeSpan::ImqValues == 0 ||
                                                    (l->ReadIMQData() && l->WriteIMQData())));
            });
    if (!UserTimers()) UserTimers() = std::make_unique<CPLCUserTimers>();
    if (!TimerBlock()) TimerBlock() = std::make_unique<CPLCTimersDB>();
    if (frmMainForm && frmMainForm->PCPLC && frmMainForm->GlobalVariable)
        frmMainForm->PCPLC->SetHost(&LinkHost(*frmMainForm->GlobalVariable));
}

CModuleTimer* ProgramModuleTimer() { return Timer().get(); }
CCounterLifeSpan* ProgramLifespanCounters() { return Lifespan().get(); }

bool ReadCycleTimesFromDB98()
{
    const CModuleTimer* timer = ProgramModuleTimer();
    return timer && timer->ActivateReadMcCycleTestTime;
}

void BindModuleSetup()
{
    if (!frmModuleSetupForm) return;
    TfrmModuleSetupForm& form = *frmModuleSetupForm;
    TModuleSetupFormLinks& l = form.Links;
    if (frmMainForm) {
        l.Plc = frmMainForm->PCPLC.get();
        l.Settings = frmMainForm->GlobalVariable.get();
    }
    if (frmTester) {
        l.QuelmMaster = frmTester->QuelmMaster;
        l.FlexiBin = frmTester->FlexiBin;
        l.OtherReject = frmTester->OtherRejectBinSorter;
        l.BinSorter = frmTester->BinSorter;
    }
    l.ModuleTimer = ProgramModuleTimer();
    BindDetapeModuleSetup(l);
    if (frmPLCIOCtrl) l.ResetButton = frmPLCIOCtrl->FResetButton;
    // Register DB: the PLC manager's block list, shown modally.
    l.ShowRegisterDB = [] {
        if (!frmPLCDBList || !frmModuleSetupForm) return;
        const setup::ModalOpening held(frmPLCDBList, *frmModuleSetupForm);
        frmPLCDBList->ShowModal();
    };
    // The primary's pages: the user PLC timers, the lot start's tape block, the error window's
    // collet or clamper object (its use counters and deactivations in one object).
    l.UserTimers = UserTimers().get();
    l.Timers = TimerBlock().get();
    l.Tape = ProgramTape();
    l.ColletOrClamper = ProgramColletOrClamper();
    l.TcpTester = ExchangeTester(1);
    l.MachineType = ProgramMachineType;
    // The program's normal shut-down, as the main window's own close runs it.
    l.ExitProgram = [] {
        if (frmMainForm) frmMainForm->Close();
    };
    if (frmStartLot) {
        // The lot start reads the module flags and the MC result from the window's boxes.
        frmStartLot->Links.ApplyModuleFlags = [] {
            if (!frmModuleSetupForm) return;
            frmModuleSetupForm->ApplyTestStationFlags();
            frmModuleSetupForm->ApplyModuleFlags();
        };
        frmStartLot->Links.MCResult9999 = [] {
            return frmModuleSetupForm && frmModuleSetupForm->rgMCResult->ItemIndex() > 0;
        };
    }
}

void ShowModuleSetup()
{
    if (frmModuleSetupForm) frmModuleSetupForm->Show();
}
