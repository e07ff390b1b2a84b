// What the variant's machine cycle reaches, bound in one place. Every callback runs inside one of
// the calls the worker posts, on the GUI thread, while the worker goes on.
//
// The hooks left bound to nothing are the shared steps' that this program has no use for (each an
// empty hook, which the cycle takes as "no" or "nothing to do"); app/bindings/Unbound.def lists
// them with the reason, and the start-up census (HookCensus.cpp) walks the host built here.
#include "app/MainThreadBinding.h"

#include "ui/manual/PLCIOCtrl.h"

#include "app/DetapeBinding.h"
#include "app/ErrorMsgBinding.h"
#include "app/EndLotBinding.h"
#include "app/HostLinkBinding.h"
#include "app/MainForm.h"
#include "plc/PLCUnitIDCounter.h"
#include "app/MainFormBinding.h"
#include "app/ManualModeBinding.h"
#include "app/ModuleSetupBinding.h"
#include "app/QmHostBinding.h"
#include "app/StartLotBinding.h"
#include "app/TapeStationBinding.h"
#include "core/GlobalVariable.h"
#include "lifespan/CounterLifeSpan.h"
#include "links/tester/MC300B.h"
#include "links/tester/Tester.h"
#include "model/FlexiBin.h"
#include "model/QuelmMaster.h"
#include "plc/PCPLC.h"
#include "qmhost/QMTCPIP.h"
#include "reports/VarianceCount.h"
#include "sequence/FlexiBinHost.h"
#include "ui/bins/DisplayBinsQty.h"

namespace {

CFlexiBin* FlexiBin() { return frmTester ? frmTester->FlexiBin : nullptr; }

// The bin-full notice over a tester link goes to the QM host's serial link the tester form
// chooses, as its reel reports do; false when there is none or the send failed, so the cycle
// tries again at the bin's next counter update.
bool SendBinFullReach(const AnsiString& data)
{
    if (!frmTester || !frmTester->QuelmMaster) return false;
    if (TMC300B* chosen = frmTester->QMHostTester()) frmTester->QuelmMaster->SetLink(chosen);
    auto* link = dynamic_cast<TMC300B*>(frmTester->QuelmMaster->Link);
    return link && link->SendBinFullReachCmd("FR", data);
}

}  // namespace

TMainThreadHost VariantMainThreadHost(TfrmMainForm& form)
{
    TMainThreadHost host;
    host.PCPLC = form.PCPLC.get();
    host.GlobalVar = form.GlobalVariable.get();
    // The counter model the tester form owns.
    host.BinSorter = frmTester ? frmTester->BinSorter : nullptr;
    host.OtherRejectBinSorter = frmTester ? frmTester->OtherRejectBinSorter : nullptr;
    // The count window owns the engine; side A's per-class counters go to it as well.
    CCFTVarianceCount* engine =
        TfrmVarianceCount ? TfrmVarianceCount->VarianceCount.get() : nullptr;
    host.VarianceCount = engine;
    if (engine)
        host.SetClassRejectQty = [engine](int station, int cls, int qty) {
            engine->SetClassRejectQty(unsigned(station), 0, unsigned(cls), qty);
        };
    BindErrorWindowHooks(host);
    BindDetapeMainThread(host);
    // The PLC I/O monitor's error-reset push-button, stepped once per cycle.
    if (frmPLCIOCtrl) host.ResetButton = frmPLCIOCtrl->FResetButton;
    host.SmartBinActivated = [] {
        return frmTester && frmTester->FlexiBin && frmTester->FlexiBin->SmartBinActivated;
    };
    host.AddTesterLogLine = [](const AnsiString& source, const AnsiString& line) {
        if (frmTester) frmTester->AddLogLine(source, line);
    };
    BindFlexiBinHost(host, FlexiBin);
    host.SendBinFullReach = SendBinFullReach;
    host.QmTcpActivated = [] { return QmHostLink() && QmHostLink()->Activate; };
    host.SendQmCommandText = [](const AnsiString& code, const AnsiString& data) {
        if (TQMTCPIP* link = QmHostLink()) link->SendBinFullReachCmd(code, data);
    };
    host.ReadCycleTimesFromDB98 = ReadCycleTimesFromDB98;
    // The QM host's pre-run end with the handler's clear: the reference sequence answers the
    // host's "LPE" over the link it came on once the machine stands, then runs the main
    // window's stepper reference.
    host.AckLotFunction = [](const AnsiString& command, const AnsiString& data) {
        TQMTCPIP* link = QmHostLink();
        return link && link->Activate && link->SendReply("L" + command, data);
    };
    host.StepperReference = [m = &form] { m->btnStepperRefClick(nullptr); };
    // The lifespan counters, asked by kind (0 test probe, 1 sorter chute, 2 other) and number;
    // "no" before the store exists. The pages they are shown on are the manual-mode window's.
    const auto kind = [](int k) { return TLifespanKind(k); };
    host.LifespanActivated = [] {
        const CCounterLifeSpan* s = ProgramLifespanCounters();
        return s && s->Activated;
    };
    host.LifespanLimitReached = [kind](int k, int n) {
        CCounterLifeSpan* s = ProgramLifespanCounters();
        return s && s->IsLimitReached(kind(k), n);
    };
    host.LifespanLabel = ManualModeLifespanLabel;
    host.ShowLifespanLimitReached = ShowManualModeLifespanLimit;
    host.RefreshLifespanPages = RefreshManualModeLifespan;
    // The unit-ID counters are shown and saved once after each run while activated.
    host.UnitIdActivated = [] {
        return frmMainForm && frmMainForm->PLCUnitIDCounter &&
               frmMainForm->PLCUnitIDCounter->Activated;
    };
    host.RefreshUnitIdCounters = RefreshManualModeUnitIds;
    // The bin display's yield pages; its read also mirrors the yield counter in the registry.
    host.RefreshYieldPages = [](AnsiString& alert) {
        return frmDisplayBinsQty && frmDisplayBinsQty->RefreshYieldPages(alert);
    };
    // The "HYB" page's blocks read again when the sorter counts moved: the container scans
    // take their counts from them.
    host.RefreshHighYieldBinPages = [] {
        if (frmDisplayBinsQty) frmDisplayBinsQty->RefreshHighYieldBinPages();
    };
    BindTapeStationThread(host);
    BindStartLotThreadHooks(host);
    BindEndLotMainThread(host);
    BindHostLinkThread(host);
    BindMainWindowHost(host);
    return host;
}
