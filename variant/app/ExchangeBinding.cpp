// The variant's result exchange bound in one place, until the tester form that owns it in the
// design is built (issue 65): the hand-over thread, its DB52 and DB53 objects and the six TCP
// tester links live here for the main window's life.
//
// Bound: the PLC link's stop request and machine-stopped flag; the tester links' end signals to
// the thread and each link's bin result straight to its station's result job; the vision PC
// link's results, unit-ID registers and their shift; the QM host links' activation, tape and
// detape acknowledgements, reel reports, the combine datalog's station records (each station's
// position on its drive and the drive's presence flag), reply flags and last records (each link is
// asked for at each call: the program makes them once the forms exist); the SECS/GEM link's
// station reports, reel end and tape-record handshake (app/SecsGemBinding.cpp). Still bound to
// nothing, because their owners do not exist in the variant program yet (each an empty hook, which
// the thread takes as "not there"):
// - the tester form's log and its diagnostic check boxes, its TCP bin-result handlers with the
//   flexible bin assignment and their refusal line, its serial reel and detape reports and their
//   settled flags (Line, Checked, SerialTapeReelReport, SerialDetapeTapeReport,
//   SendDetapeAbortReport, the Settled flags, ForceNewTapeReelScan, FCBinNo, WriteFullBinMap),
//   and the copies of the QM master-host reel-abort options: issue 65; the module setup's tape
//   pocket and tape log switches and the detape window's switch: issues 65 and 68;
// - the SECS/GEM unit-placed events of the station reports (issue 58's station hooks) and the
//   QM reel report's unit IDs (always sent without them until the tester form copies the reel-abort
//   options, issue 65); the QM-host datalog server (`TTestTCPIPServer`: its read and disconnect
//   events are built, its settings and datalog texts come with the tester form that owns it,
//   issue 65; ServerConnect, ServerDatalogType, the server's flags and sends);
// - the machine data log's record shift and transfer-in copy, the machine type, the error
//   window's 1676 and 1677 posts, the scanner and detape windows: issues 67 and 69.
#include "app/ExchangeBinding.h"

#include "app/MainForm.h"
#include "app/ModuleSetupBinding.h"
#include "core/HandoverHold.h"
#include "links/tester/CombineDatalogBinding.h"
#include "links/tester/HandOver.h"
#include "links/tester/TestTCPIP.h"
#include "plc/PCPLC.h"
#include "plc/PLCReadDB53.h"
#include "plc/PLCUserSettings.h"
#include "app/QmHostBinding.h"
#include "app/SecsGemBinding.h"
#include "qmhost/QMCombineDatalogTCPIP.h"
#include "qmhost/QMTCPIP.h"
#include "visiontcp/VisionTCPIP.h"

#include <array>
#include <memory>

namespace {

struct TExchange {
    CPLCUserSettings db52;
    CPLCReadDB53 db53;
    std::array<std::unique_ptr<TTestTCPIP>, 6> testers;
    std::unique_ptr<tManageXmtTestResultWtPLC> thread;
};
std::unique_ptr<TExchange> gExchange;

// The QM host's lot channel (reel reports and their acknowledgements) and combine datalog
// channel (the station records and their reply flags).
void BindQmHost(TExchangeLinks& l)
{
    l.QMTcpActive = [] { return QmHostLink() && QmHostLink()->Activate; };
    l.QMTapeAck = [](int t) { return QmHostLink() && QmHostLink()->GetTapeAckReceived(t); };
    l.QMSetTapeAck = [](int t) {
        if (QmHostLink()) QmHostLink()->SetTapeAckReceived(t, true);
    };
    l.QMDetapeAck = [](int t) { return QmHostLink() && QmHostLink()->GetDetapeAckReceived(t); };
    l.QMSetDetapeAck = [](int t) {
        if (QmHostLink()) QmHostLink()->SetDetapeAckReceived(t, true);
    };
    l.QMSendTapeReelReport = [](int tape, bool detape) {
        if (QmHostLink()) QmHostLink()->SendTapeReport(tape, detape, false);
    };
    BindCombineDatalog(l, [] { return QmCombineDatalogLink(); });
}

}  // namespace

TExchangeLinks ExchangeProgramLinks(TfrmMainForm& form)
{
    TExchangeLinks l;
    TPCPLC* plc = form.PCPLC.get();
    if (plc) {
        l.StopRequest = [plc] { plc->StopRequest = true; };
        l.MachineStopped = [plc] { return plc->MachineStopped.load(); };
    }
    // Cameras 0 TopVisionA, 1 TopVisionB, 2 5SVision are the vision link's stations in order.
    l.VisionResultReceived = [](int c) {
        return VisionLink() && VisionLink()->ResultReady(VisionStation(c));
    };
    l.VisionResultCode = [](int c) {
        return VisionLink() ? VisionLink()->ResultBin(VisionStation(c)) : 99;
    };
    l.ClearVisionResult = [](int c) {
        if (VisionLink()) VisionLink()->ClearVisionResult(VisionStation(c));
    };
    l.UnitID = [](int side, int slot) {
        if (!VisionLink()) return AnsiString();
        return side == 0 ? VisionLink()->GetTopVisionAUnitID(slot)
                         : VisionLink()->GetTopVisionBUnitID(slot);
    };
    l.ShiftUnitIDHistory = [] {
        if (VisionLink()) VisionLink()->ShiftPositionRegisters();
    };
    BindQmHost(l);
    BindSecsGemStations(l);
    return l;
}

void StartExchange(TfrmMainForm& form)
{
    if (gExchange || !form.PCPLC) return;
    auto x = std::make_unique<TExchange>();
    x->db52.Activate();
    x->db53.Activate();
    TPCPLC* plc = form.PCPLC.get();
    x->thread = std::make_unique<tManageXmtTestResultWtPLC>(nullptr, &x->db53, &x->db52, true);
    tManageXmtTestResultWtPLC* thread = x->thread.get();
    for (int n = 1; n <= 6; ++n) {
        auto link = std::make_unique<TTestTCPIP>(n, &x->db52);
        link->OnEndOfMeasurement = [thread](int s) { thread->SignalEndOfMeasurement(s); };
        link->OnEndOfTest = [thread](int s) { thread->SignalEndOfTest(s); };
        link->OnBinResult = [thread, n](int bin) { thread->StartTestResultExchange(n, bin, 0); };
        link->OnStopRequest = [plc] { plc->StopRequest = true; };
        thread->Testers[size_t(n - 1)] = link.get();
        x->testers[size_t(n - 1)] = std::move(link);
    }
    // The tester form's copies, taken once at start-up.
    thread->IOEOT = TTestTCPIP::IOEOT.load();
    thread->ActivateTesterFullTcpIpFeature = TTestTCPIP::ActivateTesterFullTcpIpFeature.load();
    // The module setup's two, likewise.
    HandTapeSwitchesTo(*thread, x->db52);
    thread->Links = ExchangeProgramLinks(form);
    thread->ResetHandshake();
    thread->Resume();
    for (auto& link : x->testers)
        if (link->ConnectTester) link->Connect();
    gExchange = std::move(x);
    // The end of the first show: nothing reached the soft PLC before.
    HandoverHold = false;
    thread->ApplyTesterFullTcpIpBits();
}

TTestTCPIP* ExchangeTester(int link)
{
    if (!gExchange || link < 1 || link > 6) return nullptr;
    return gExchange->testers[size_t(link - 1)].get();
}

void StopExchange()
{
    if (!gExchange) return;
    gExchange->thread.reset();
    gExchange.reset();
}

CPLCUserSettings* ExchangeUserSettings() { return gExchange ? &gExchange->db52 : nullptr; }
