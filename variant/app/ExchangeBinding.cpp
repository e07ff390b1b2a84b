// What the variant's result exchange reaches beyond its tester form, bound in one place. The
// tester form makes the hand-over thread, its six TCP tester links and the QM-host server, binds
// its own log, check boxes, serial reel reports and their settled flags and the forced reel scan,
// and binds the rest with these links.
//
// Bound here: the PLC link's stop request and machine-stopped flag; the vision PC link's results,
// unit-ID registers and their shift; the QM host links' activation, tape and detape
// acknowledgements, reel reports, the combine datalog's station records (each station's position
// on its drive and the drive's presence flag), reply flags and last records (each link is asked
// for at each call); the tester form's QM-host server (its switch, type, reply flags, datalogs and
// last text); the SECS/GEM link's station reports, reel end and tape-record handshake
// (app/SecsGemBinding.cpp); at the start, the switches of DB52 the soft PLC reads before the
// first unit and the settings object's lot values that name the testers' datalog files; the
// machine data log's record shift and transfer-in copy (app/MachineLogBinding.cpp). Still bound
// to nothing (each listed in app/bindings/Unbound.def with the window that binds it): the detape
// reports and window, the module setup's tape pocket and tape log switches, the machine type and
// the error window's posts.
#include "app/ExchangeBinding.h"

#include "app/DetapeBinding.h"
#include "app/HostLinkBinding.h"
#include "app/MainForm.h"
#include "app/MachineLogBinding.h"
#include "app/MainFormBinding.h"
#include "app/ModuleSetupBinding.h"
#include "app/ScannerBinding.h"
#include "app/primary/TestHooks.h"
#include "core/GlobalVariable.h"
#include "core/HandoverHold.h"
#include "hostlink/HostFileLink.h"
#include "links/tester/CombineDatalogBinding.h"
#include "links/tester/HandOver.h"
#include "links/tester/TestTCPIP.h"
#include "links/tester/TestTCPIPServer.h"
#include "links/tester/VisionExchangeBinding.h"
#include "links/tester/Tester.h"
#include "model/FlexiBin.h"
#include "model/OtherRejectBinSorter.h"
#include "model/QuelmMaster.h"
#include "plc/HandshakeBits.h"
#include "plc/PCPLC.h"
#include "plc/PLCTape.h"
#include "reports/VarianceCount.h"
#include "app/StartLotBinding.h"
#include "plc/PLCUserSettings.h"
#include "app/QmHostBinding.h"
#include "app/RestBinding.h"
#include "app/SecsGemBinding.h"
#include "qmhost/QMCombineDatalogTCPIP.h"
#include "qmhost/QMTCPIP.h"
#include "visiontcp/VisionTCPIP.h"

namespace {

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

TTestTCPIPServer* Server() { return frmTester ? frmTester->TcpServer : nullptr; }

// The QM-host datalog server of the tester form: its switch, datalog type and reply flags (the
// hand-over thread's), its datalogs and last text (on the GUI thread).
void BindQmServer(TExchangeLinks& l)
{
    l.ServerConnect = [] { return Server() && Server()->ConnectServer; };
    l.ServerDatalogType = [] { return Server() ? Server()->DATALogType.load() : 6; };
    l.ServerReplyPending = [] { return Server() && Server()->ReplyPending; };
    l.ServerAckReceived = [] { return Server() && Server()->AckReceived; };
    l.ServerClearFlags = [] {
        if (!Server()) return;
        Server()->SetReplyPending(false);
        Server()->SetAckReceived(false);
    };
    l.ServerSendDatalog = [](int n) {
        if (Server()) Server()->SendTestDatalog(n);
    };
    l.ServerSendCombinedDatalog = [](int first, int second) {
        if (Server()) Server()->SendCombinedTestDatalog(first, second);
    };
    l.ServerLastText = [] { return Server() ? Server()->GetLastText() : AnsiString(); };
}

void SetPreRunBits(CPLCUserSettings& settings, bool on)
{
    settings.SetHandshakeBit(0, 0x01, on);
    settings.SetHandshakeBit(1, 0x08, on);
    settings.SetHandshakeBit(1, 0x10, on);
    settings.WriteUserSettings();
}

// The switches the soft PLC reads before the first unit, each written at once: the pre-run bits
// (DB52.DBX150.0, 151.3, 151.4) from host-file-link side 1's pre-run while the master-host options
// are activated, the count report's bin count (DB52 word 6), the QA sample quantity (DB51), the
// tape-abort features (DB52.DBX153.0) from the thread's copies of the
// master-host options and the tape log switch, the other-reject bins (DB52.DBX155.1) from the
// tester form's sorter.
void WriteStartUpBits(const tManageXmtTestResultWtPLC& t, CPLCUserSettings& settings)
{
    const COrvoNet* side1 = HostSide(1);
    const CQuelmMaster* master = frmTester ? frmTester->QuelmMaster : nullptr;
    const bool prerun = side1 && side1->LotPrerunActive && master && master->Activated;
    SetPreRunBits(settings, prerun);
    if (TfrmVarianceCount && TfrmVarianceCount->VarianceCount)
        WriteReportBinCountToPLC(&settings, TfrmVarianceCount->VarianceCount->ReportBinCount);
    // A stored quantity its word cannot hold (an edited registry) is not sent cut down to another.
    const TGlobalVariable* g = ProgramSettings();
    if (g && g->QASampleValue >= 0 && g->QASampleValue <= 0xFFFF)
        if (CPLCTape* tape = ProgramTape()) tape->SetQASampleQty(std::uint16_t(g->QASampleValue));
    settings.SetHandshakeBit(db52::PartialReelRemovalFeature,
                             t.PartialOrFullReelAbortFeature ||
                                 t.PartialOrFullReelAbortFeatureWithUnitIDInTape ||
                                 t.ActivateTapeLogFeature);
    settings.WriteUserSettings();
    settings.SetHandshakeBit(db52::At(155, 1), frmTester && frmTester->OtherRejectBinSorter &&
                                                   frmTester->OtherRejectBinSorter->Activated);
    settings.WriteUserSettings();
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
    BindVisionExchange(l, [] { return VisionLink(); });
    l.MachineType = MainWindowMachineType;
    BindQmHost(l);
    BindQmServer(l);
    BindSecsGemStations(l);
    BindScannerExchange(l);
    BindDetapeExchange(l);
    BindMachineLogExchange(l);
    return l;
}

void StartExchange(TfrmMainForm& form)
{
    if (!frmTester || !frmTester->ResultThread || !HandoverHold) return;
    // The module setup's two switches, taken once at start-up as the tester form's are.
    if (form.PLCUserSettings) HandTapeSwitchesTo(*frmTester->ResultThread, *form.PLCUserSettings);
    if (form.PLCUserSettings) {
        WriteSecsGemUnitValidation(*form.PLCUserSettings);
        WriteStartUpBits(*frmTester->ResultThread, *form.PLCUserSettings);
        starttest::Trace("show db52 start-up bits written");
    }
    for (int n = 1; n <= 6; ++n)
        if (TTestTCPIP* link = ExchangeTester(n))
            link->LotNameParts = [g = form.GlobalVariable.get()] {
                return g ? std::make_pair(g->TimeStampNewLot, g->StartLotNo)
                         : std::make_pair(AnsiString(" "), AnsiString());
            };
    // The end of the first show: nothing reached the soft PLC before.
    HandoverHold = false;
    starttest::Trace("show hand-over released");
    frmTester->ResultThread->ApplyTesterFullTcpIpBits();
}

TTestTCPIP* ExchangeTester(int link)
{
    if (!frmTester || link < 1 || link > 6) return nullptr;
    TTestTCPIP* const links[] = {frmTester->TcpTester1, frmTester->TcpTester2,
                                 frmTester->TcpTester3, frmTester->TcpTester4,
                                 frmTester->TcpTester5, frmTester->TcpTester6};
    return links[link - 1];
}

void StopExchange()
{
    if (frmTester) frmTester->StopResultThread();
}

CPLCUserSettings* ExchangeUserSettings()
{
    return frmMainForm ? frmMainForm->PLCUserSettings.get() : nullptr;
}

void WritePreRunBits(bool on)
{
    if (CPLCUserSettings* settings = ExchangeUserSettings()) SetPreRunBits(*settings, on);
}
