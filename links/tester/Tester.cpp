/*
 * Builds the tester form with all that hangs on it: the six testers, the bin and lot model, the
 * TCP links with the QM server, and the hand-over thread. It then keeps the form's log and the
 * wait for a tester's acknowledgement. The constructor makes the parts in the order they need each
 * other, and FormDestroy ends the ports and the thread before it frees what they use. Messages
 * from any thread reach the log box through writers that switch to the GUI thread. A tester's
 * response sets AcknowledgeState, and the timer's next tick acts on it in the status window.
 */
#include "links/tester/Tester.h"

#include "core/GButton.h"
#include "core/GlobalVariable.h"
#include "core/LogLine.h"
#include "hostlink/HostFileLink.h"
#include "links/tester/CommUnitIDTester.h"
#include "links/tester/HandOver.h"
#include "links/tester/StatusIndication.h"
#include "links/tester/TestTCPIP.h"
#include "links/tester/TestTCPIPServer.h"
#include "links/tester/TesterFormRows.h"
#include "links/tester/TesterPortText.h"
#include "model/BinSorter.h"
#include "hostlink/DualLotSelection.h"
#include "model/FlexiBin.h"
#include "model/HandlerBinSorter.h"
#include "model/HighYieldBinSorter.h"
#include "model/LotInfo.h"
#include "model/LotManagement.h"
#include "hostlink/LotManager.h"
#include "model/OtherRejectBinSorter.h"
#include "model/QuelmMaster.h"
#include "model/TapeStation.h"
#include "model/VisionRejectBinSorter.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Design.h"
#include "platform/vcl/Threads.h"
#include "plc/PCPLC.h"
#include "plc/StartUpOwed.h"
#include "station/Station.h"

TfrmTester* frmTester = nullptr;
// Both hooks are optional and are looked at while the form is being constructed, so they have to
// be set before that to take effect.
std::function<std::unique_ptr<IHandOverPeers>(TfrmTester&)> TfrmTester::ProgramHandOverPeers;
std::function<void(CBinSorter*)> TfrmTester::ProgramMachineDataSorter;

namespace {
constexpr int kTrimmedLogLines = 50;
// In milliseconds. This is also the step in which the acknowledgement countdown falls, so a
// timeout is met to the nearest full second above it.
constexpr int kAcknowledgeTick = 1000;

AnsiString DateTimeStamp() { return DateToStr(Now()) + " " + TimeToStr(Now()); }
}  // namespace

TfrmTester::TfrmTester(vcl::TComponent* owner) : vcl::TForm(owner)
{
    using namespace vcl;
    CreateTesters();
    using F = TfrmTester;
    std::vector<design::Row<F>> rows = testerform::LogAndTopPanel<F>();
    rows.push_back(testerform::DiagnosticBox(
        &F::cbTesterRS232ResultDiagnostic, "cbTesterRS232ResultDiagnostic",
        "RS232 Comm. Diagnostic",
        "To activate diagnostic mode to display RS232 test result if this option is selected", 208,
        4, 170));
    rows.push_back(testerform::DiagnosticBox(
        &F::cbTesterTCPIPResultDiagnostic, "cbTesterTCPIPResultDiagnostic",
        "TCPIP Comm. Diagnostic",
        "To activate diagnostic mode to display TCPIP test result if this option is selected", 208,
        24, 170));
    rows.push_back(testerform::DiagnosticBox(
        &F::cbQMDatalogDiagnostic, "cbQMDatalogDiagnostic", "Datalog Diagnostic",
        "To activate diagnostic mode to display TCPIP QM Datalog if this option is selected", 392,
        4, 150));
    rows.push_back(std::move(
        VCL_ROW(CommUnitIDTester1)
            .On(&TCommUnitIDTester::OnInvalidMsg, &TfrmTester::CommUnitIDTester1InvalidMsg)
            .On(&TCommUnitIDTester::OnReceivedData, &TfrmTester::CommUnitIDTester1ReceivedData)));
    // The controls named in the rows exist from here on. The lines below use the check boxes and
    // CommUnitIDTester1, so none of them can move above this call.
    Build(*this, testerform::Form(), rows);

    DiagnosticsMode = false;
    const int machineType = StationMain() ? StationMain()->MachineType.load() : 0;
    // Machine types 4 and 5 sort into 256 bins and the others into 128. CreateModel sizes the bin
    // sorter from this number, so it is set first.
    SorterBinCount = (machineType == 4 || machineType == 5) ? 256 : 128;
    CreateModel(machineType);

    // The RS232 diagnostic box is for serial results handed to the soft PLC.
    // It is also shown while the unit-ID tester is in use.
    RS232BoxWanted = FlexiBin->RS232TestResultActivated || CommUnitIDTester1->Activated;
    cbTesterRS232ResultDiagnostic->setVisible(RS232BoxWanted);
    // The hand-over peers are given this form and the thread is given FlexiBin, so the model and
    // the TCP links are in place before the thread is made.
    CreateTcpLinks();
    CreateHandOverThread();

    // The tester types in force: the saved settings' low bytes; from now on the settings save
    // what the links hold.
    TMC300B* testers[] = {Tester1, Tester2, Tester3, Tester4, Tester5, Tester6};
    if (StationMain() && StationMain()->GlobalVar) {
        TGlobalVariable& g = *StationMain()->GlobalVar;
        const int types[] = {g.TesterNo1Type, g.TesterNo2Type, g.TesterNo3Type,
                             g.TesterNo4Type, g.TesterNo5Type, g.TesterNo6Type};
        // Just the low byte is kept: a saved 258 (0x102) becomes type 2.
        for (int i = 0; i < 6; ++i) testers[i]->TesterType = static_cast<unsigned char>(types[i]);
        // Answers for testers 1 to 6 with the type the link holds at the time of the call, and 0
        // for any other number. It captures this form, so FormDestroy takes it back before the
        // testers go.
        g.TesterLinkType = [this](int n) {
            TMC300B* t[] = {Tester1, Tester2, Tester3, Tester4, Tester5, Tester6};
            return n >= 1 && n <= 6 ? int(t[n - 1]->TesterType.load()) : 0;
        };
    }
    // The feature tags of the main window's status bar, the master host's first.
    if (StationMain())
        StationMain()->FeatureText +=
            AnsiString(QuelmMaster->Activated ? "+QM" : "") + FlexiBin->FeatureTags();
    EndLotConfirmed = false;
    CreateAcknowledgeTimer();
    BindQMHostEvents();
    BindReassignmentWindows();
    BindReelReportEvents();
    // Called once the sorter is built and its bins are named. FreeModel calls the same hook with
    // null before it deletes the sorter, so the receiver can let go of the pointer in time.
    if (ProgramMachineDataSorter) ProgramMachineDataSorter(BinSorter);
}

// A form deleted without its owner's FormDestroy (tests, a failed start) goes the same way; every
// step is a no-op the second time.
TfrmTester::~TfrmTester() { TfrmTester::FormDestroy(this); }

void TfrmTester::CreateTesters()
{
    // The array holds the addresses of the members, so the loop fills the members themselves.
    // Station IDs count from 1: slot 0 becomes "Tester1" with StationID 1.
    TMC300B** testers[] = {&Tester1, &Tester2, &Tester3, &Tester4, &Tester5, &Tester6};
    for (int i = 0; i < 6; ++i) {
        *testers[i] = new TMC300B(this);
        (*testers[i])->setName("Tester" + std::to_string(i + 1));
        (*testers[i])->StationID = i + 1;
    }
    BindPortEvents();
    using namespace std::placeholders;
    // The event carries no tester number, so testers 1 to 3 each get a handler of their own that
    // supplies it.
    Tester1->OnAemulusResponse = std::bind(&TfrmTester::Tester1AemulusResponse, this, _1, _2, _3);
    Tester2->OnAemulusResponse = std::bind(&TfrmTester::Tester2AemulusResponse, this, _1, _2, _3);
    Tester3->OnAemulusResponse = std::bind(&TfrmTester::Tester3AemulusResponse, this, _1, _2, _3);
    Tester1->OnTestLowYieldLimitTrigger =
        std::bind(&TfrmTester::Tester1TestLowYieldLimitTrigger, this, _1, _2);
    Tester1->OnConsecutiveTestFailTrigger =
        std::bind(&TfrmTester::Tester1ConsecutiveTestFailTrigger, this, _1, _2);
}

// Step 22 of the construction: the thread runs at once but does nothing while HandoverHold is set.
void TfrmTester::CreateHandOverThread()
{
    // The peers are made before the thread, which gets a plain pointer to them. Without the hook
    // this line leaves HandOverPeers as it was.
    if (ProgramHandOverPeers) HandOverPeers = ProgramHandOverPeers(*this);
    // The first argument, false, means that the thread is not created suspended. The settings, the
    // data block and FlexiBin are passed as plain pointers, so the thread must be stopped before
    // any of them is freed.
    HandOverThread = new tManageXmtTestResultWtPLC(
        false, StationMain() ? StationMain()->PLCUserSettings.get() : nullptr,
        StationMain() ? StationMain()->PLCReadDB53.get() : nullptr, FlexiBin, HandOverPeers.get());
    BindResultPath();
}

// Joined, not left running: after this no job runs, and nothing it uses may go before it.
void TfrmTester::StopHandOverThread()
{
    if (HandOverThread) HandOverThread->Terminate();
    delete HandOverThread;
    HandOverThread = nullptr;
}

// The model in the order each part needs the ones before it. A failure inside one of the model
// constructors reports itself and is not caught here.
void TfrmTester::CreateModel(int machineType)
{
    // Stations 1 to 12 sit in slots 0 to 11. They come first because the host links and the lot
    // management below take the whole array.
    for (int n = 1; n <= 12; ++n) TapeStations[n - 1] = new CTapeStation(n);
    BinSorter = new CBinSorter(unsigned(SorterBinCount));
    BinSorter->NameBinsForMachineType(machineType);
    QuelmMaster = new CQuelmMaster();
    // The main station shares the pointer but does not own it. FreeModel clears it there before
    // the object is deleted.
    if (StationMain()) StationMain()->QuelmMaster = QuelmMaster;
    OtherRejectBinSorter = new COtherRejectBinSorter(400);
    OtherRejectBinSorter->NameBins();
    LotInfo = new CLotInfo();
    HighYieldBinSorter = new CHighYieldBinSorter(40);
    HighYieldBinSorter->NameBins();
    VisionRejectBinSorter = new CVisionRejectBinSorter(40);
    VisionRejectBinSorter->NameBins();
    HandlerBinSorter = new CHandlerBinSorter(82);
    HandlerBinSorter->NameBins();
    // Both sides work on the same stations, sorters and lot. They differ in the side's name and in
    // the registry key of their settings.
    const auto hostSide = [&](const char* side, const char* key) {
        auto* link = new COrvoNet(
            side, key, machineType, TapeStations, BinSorter, OtherRejectBinSorter, LotInfo,
            HighYieldBinSorter, VisionRejectBinSorter, HandlerBinSorter, nullptr, nullptr, nullptr);
        link->SetMasterLink(QuelmMaster);
        if (StationMain()) link->VersionText = StationMain()->VersionText;
        // The link keeps this function after CreateModel has returned, so it captures the form and
        // none of the locals that hostSide sees by reference. Numbers outside 1 to 4 give null.
        link->TesterLink = [this](int n) -> IHostTesterLink* {
            TMC300B* const links[] = {Tester1, Tester2, Tester3, Tester4};
            return n >= 1 && n <= 4 ? links[n - 1] : nullptr;
        };
        return link;
    };
    OrvoNet1 = hostSide("1", "\\Software\\Velmarke\\Kavron\\Orvonet");
    OrvoNet2 = hostSide("2", "\\Software\\Velmarke\\Kavron\\Orvonet2");
    LotManager = new CLotManager(OrvoNet1, OrvoNet2, machineType == 1);
    if (frmDualLotSelection) frmDualLotSelection->LotManager = LotManager;
    CFlexiBinLinks flexiLinks;
    flexiLinks.Sorter = BinSorter;
    flexiLinks.UserSettings = StationMain() ? StationMain()->PLCUserSettings.get() : nullptr;
    // Asked afresh at each call, so a machine type that changes later is seen. UserSettings above
    // is a pointer fixed at this moment.
    flexiLinks.MachineType = [] { return StationMain() ? StationMain()->MachineType.load() : 0; };
    // flexiLinks.LotPrerunActive: side 1's host file link, once it exists.
    // Beside a soft PLC that answers nothing, its start-up transfers are owed (plcstartup).
    plcstartup::Make(
        this, [&] { FlexiBin = new CFlexiBin(128, flexiLinks); },
        [this] { return !FlexiBin || FlexiBin->SendStartUp(); }, plcstartup::TOnNewImage::Again);
    // Comes last because it takes the stations, the lot and all the bin sorters made above.
    LotManagement =
        new CLotManagement(machineType, TapeStations, BinSorter, OtherRejectBinSorter, LotInfo,
                           HighYieldBinSorter, VisionRejectBinSorter, HandlerBinSorter);
}

void TfrmTester::FreeModel()
{
    // Comes first, because the retry registered in CreateModel would otherwise still reach for
    // FlexiBin while the model is being taken down.
    plcstartup::Forget(this);
    // Each pointer is set to null after its delete, because FormDestroy can run twice, once by the
    // owner and once from the destructor. Deleting a null pointer does nothing.
    for (CTapeStation*& station : TapeStations) {
        delete station;
        station = nullptr;
    }
    // The receiver is told while the sorter still exists, so it does not hold a dead pointer even
    // for a moment.
    if (BinSorter && ProgramMachineDataSorter) ProgramMachineDataSorter(nullptr);
    delete BinSorter;
    BinSorter = nullptr;
    FreeLotSides(LotManager, OrvoNet1, OrvoNet2);
    // Cleared only if it is still this form's object, so that a master put there by someone else
    // stays.
    if (StationMain() && StationMain()->QuelmMaster == QuelmMaster)
        StationMain()->QuelmMaster = nullptr;
    delete QuelmMaster;
    QuelmMaster = nullptr;
    delete FlexiBin;
    FlexiBin = nullptr;
    FreeTcpLinks();
    delete OtherRejectBinSorter;
    OtherRejectBinSorter = nullptr;
    delete LotInfo;
    LotInfo = nullptr;
    delete LotManagement;
    LotManagement = nullptr;
    delete HighYieldBinSorter;
    HighYieldBinSorter = nullptr;
    delete VisionRejectBinSorter;
    VisionRejectBinSorter = nullptr;
    delete HandlerBinSorter;
    HandlerBinSorter = nullptr;
}

namespace {
// Raises a flag on the soft PLC link and does no stopping itself. Without a main station or a PLC
// link the request has no effect. The tester links and the QM server share it as their stop event.
void RequestMachineStop()
{
    if (StationMain() && StationMain()->PCPLC) StationMain()->PCPLC->StopRequest = true;
}
}  // namespace

// The four TCP clients with their tester number, device and station name, those set to connect
// connected, then the QM server given them and opened when it is set to listen.
void TfrmTester::CreateTcpLinks()
{
    TTestTCPIP** links[4] = {&TCPTester1, &TCPTester2, &TCPTester3, &TCPTester4};
    // Until the error window takes TCP/IP errors, they go to the tester log (from any thread).
    const auto tcpIpError = [this](const AnsiString& text) {
        // Logged without a stop request, because the links and the server ask for a stop through
        // their own OnStopRequest.
        AddHandOverLogLine(TimeToStr(Now()) + ": TcpIp", text, false);
        if (StationErrors()) StationErrors()->PostTcpIpError(text);
    };
    void (TfrmTester::*results[4])(int) = {
        &TfrmTester::TcpTester1BinResult, &TfrmTester::TcpTester2BinResult,
        &TfrmTester::TcpTester3BinResult, &TfrmTester::TcpTester4BinResult};
    for (int n = 1; n <= 4; ++n) {
        // Testers 1 and 3 share device QM0001 and station ZT1, and testers 2 and 4 share QM0002
        // and ZT2.
        const bool odd = n % 2 == 1;
        auto* link = new TTestTCPIP(n, odd ? "QM0001" : "QM0002", odd ? "ZT1" : "ZT2", 0, "1");
        // The handler is copied into the capture, since the results array is gone when this method
        // returns.
        link->OnBinResult = [this, r = results[n - 1]](int bin) { (this->*r)(bin); };
        link->OnDiagnosticLine = [this](const AnsiString& source, const AnsiString& text) {
            AddTCPIPDiagnosticLine(source, text);
        };
        link->OnTcpIpError = tcpIpError;
        link->OnStopRequest = RequestMachineStop;
        *links[n - 1] = link;
    }
    // The links are connected in a second pass, when all four exist and have their events bound,
    // so that nothing a connection raises finds an unbound handler.
    bool anyConnect = false;
    for (TTestTCPIP** link : links) {
        if (!(*link)->ConnectTester) continue;
        (*link)->Connect();
        anyConnect = true;
    }
    // The box follows the setting and not the state of the line: it shows when at least one link
    // is set to connect, even if its tester does not answer.
    TCPIPBoxWanted = anyConnect;
    cbTesterTCPIPResultDiagnostic->setVisible(anyConnect);

    QMServer = new TTestTCPIPServer();
    QMServer->OnDiagnosticLine = [this](const AnsiString& source, const AnsiString& text) {
        AddDatalogDiagnosticLine(source, text);
    };
    QMServer->OnTcpIpError = tcpIpError;
    // Written straight to the log and not through a check box. These lines come on the GUI thread,
    // so they need no switch of thread.
    QMServer->OnConnectionLine = [this](const AnsiString& text) {
        InsertTrimmedLogLine(TimeToStr(Now()) + ": QM Host | " + text);
    };
    QMServer->OnStopRequest = RequestMachineStop;
    QMServer->SetTesterLinks(TCPTester1, TCPTester2, TCPTester3, TCPTester4);
    // The constructor has already read ConnectServer from the registry. The events and the links
    // are set before this, so that a failure to listen is reported and the first datalog finds its
    // testers.
    if (QMServer->ConnectServer) QMServer->Open();
    DatalogBoxWanted = QMServer->ConnectServer;
    cbQMDatalogDiagnostic->setVisible(DatalogBoxWanted);
}

// The hand-over thread must be stopped before this runs: its sends go through QMServer to the link
// pointers that are deleted here.
void TfrmTester::FreeTcpLinks()
{
    for (TTestTCPIP** link : {&TCPTester1, &TCPTester2, &TCPTester3, &TCPTester4}) {
        delete *link;
        *link = nullptr;
    }
    delete QMServer;
    QMServer = nullptr;
}

// Closing the window just minimises it, because the links, the server and the thread live as long
// as the form does.
void TfrmTester::FormClose(vcl::TObject*, vcl::TCloseAction& Action) { Action = vcl::caMinimize; }

void TfrmTester::FormDestroy(vcl::TObject*)
{
    // The order counts. The ports close first, so no new results come in; then the thread is
    // joined, so no job still uses the model; and the model goes last.
    CloseOpenPorts();
    StopHandOverThread();
    // The function captures this form and the global settings outlive it, so a later call would
    // read deleted testers.
    if (StationMain() && StationMain()->GlobalVar)
        StationMain()->GlobalVar->TesterLinkType = nullptr;
    delete AcknowledgeTimer;
    AcknowledgeTimer = nullptr;
    FreeModel();
}

// Close leads to FormClose, so this button minimises the form as well.
void TfrmTester::btnCloseClick(vcl::TObject*) { Close(); }

void TfrmTester::btnClearClick(vcl::TObject*) { txtRETester->Clear(); }

void TfrmTester::CommUnitIDTester1ReceivedData(vcl::TObject*, const AnsiString& vString)
{
    InsertUnitIDTesterLine("* UnitID Tester 1 Received Data | ", vString);
}

void TfrmTester::CommUnitIDTester1InvalidMsg(vcl::TObject*, const AnsiString& vString)
{
    InsertUnitIDTesterLine("* UnitID Tester 1 Invalid Msg | ", vString);
}

void TfrmTester::InsertUnitIDTesterLine(const AnsiString& head, const AnsiString& text)
{
    // The clock is read once, so that the date and the time belong to the same moment even at
    // midnight.
    const TDateTime now = Now();
    // The tester's text must not split the line or forge one of its own.
    const AnsiString line =
        head + DateToStr(now) + ":" + TimeToStr(now) + ":" + core::OneLine(text);
    InsertLogLineUnlessRepeated(line);
}

// Index 0 puts the newest line at the top. This path and the next one do not trim the log;
// InsertTrimmedLogLine does.
void TfrmTester::InsertLogLine(const AnsiString& line) { txtRETester->Lines()->Insert(0, line); }

void TfrmTester::InsertLogLineUnlessRepeated(const AnsiString& line)
{
    auto* lines = txtRETester->Lines();
    // Compared with the top line alone, time stamp included. A message that repeats under the same
    // stamp is dropped, and the same text under a later stamp is logged again.
    if (lines->Count() == 0 || lines->Strings(0) != line) lines->Insert(0, line);
}

void TfrmTester::InsertTrimmedLogLine(const AnsiString& line)
{
    auto* lines = txtRETester->Lines();
    while (lines->Count() > kTrimmedLogLines) lines->Delete(lines->Count() - 1);
    // The trimming comes before the insertion, so the box holds up to 51 lines after a call. It is
    // a loop because the untrimmed writers may have added several lines in between.
    lines->Insert(0, line);
}

// ---------------------------------------------------------------------------------------------
// Log writers

void TfrmTester::AddGatedLine(bool on, const AnsiString& source, const AnsiString& text)
{
    if (!on) return;
    InsertTrimmedLogLine(TimeToStr(Now()) + ": " + source + " | " + text);
}

namespace {
// The writers belong to the GUI thread; a call from another thread is made a synchronised one.
void OnGuiThread(const std::function<void()>& fn)
{
    // Synchronize returns after the function has run, which is what lets the writers below capture
    // their arguments by reference; a queued call would find them gone. A caller on another thread
    // must not hold a lock that the GUI thread may be waiting for.
    if (vcl::IsGuiThread())
        fn();
    else
        vcl::Synchronize(fn);
}
}  // namespace

void TfrmTester::AddLogLine(const AnsiString& source, const AnsiString& text)
{
    // The switch is read inside the function, on the GUI thread, and so are the check boxes in the
    // writers below.
    OnGuiThread([&] { AddGatedLine(DiagnosticsMode, source, text); });
}

void TfrmTester::AddResultDiagnosticLine(const AnsiString& source, const AnsiString& text)
{
    OnGuiThread([&] {
        // A result line shows when either box is ticked, since it may come from a TCP or a serial
        // tester.
        AddGatedLine(
            cbTesterTCPIPResultDiagnostic->Checked() || cbTesterRS232ResultDiagnostic->Checked(),
            source, text);
    });
}

void TfrmTester::AddTCPIPDiagnosticLine(const AnsiString& source, const AnsiString& text)
{
    OnGuiThread([&] { AddGatedLine(cbTesterTCPIPResultDiagnostic->Checked(), source, text); });
}

void TfrmTester::AddDatalogDiagnosticLine(const AnsiString& source, const AnsiString& text)
{
    OnGuiThread([&] { AddGatedLine(cbQMDatalogDiagnostic->Checked(), source, text); });
}

void TfrmTester::AddRS232DiagnosticLine(const AnsiString& source, const AnsiString& text)
{
    OnGuiThread([&] { AddGatedLine(cbTesterRS232ResultDiagnostic->Checked(), source, text); });
}

void TfrmTester::AddHandOverLogLine(const AnsiString& head, const AnsiString& text,
                                    bool requestStop)
{
    OnGuiThread([&] {
        // Not tied to a check box, so these lines show in every mode. The line is written before
        // the stop is requested, so the log has the reason by the time the machine reacts.
        InsertTrimmedLogLine(head + " | " + text);
        if (requestStop && StationMain() && StationMain()->PCPLC)
            StationMain()->PCPLC->StopRequest = true;
    });
}

// ---------------------------------------------------------------------------------------------
// Tester responses and the acknowledgement wait

AnsiString TfrmTester::GetZU300BResponseText(EnumMCResponse code)
{
    // Three codes have their own wording here, and the rest take the text shared with the serial
    // port code.
    switch (code) {
        case mcAemulusSiteMismatch:
            return "Aemulus tester site ID MisMatch !";
        case mcAemulusRecipeFailed:
            return "Aemulus tester fail to load test recipe !";
        case mcQMConnectionFailed:
            return "QM connection failed";
        default:
            return testerport::ResponseText(code);
    }
}

void TfrmTester::CreateAcknowledgeTimer()
{
    AcknowledgeTimer = new vcl::TTimer(nullptr);
    AcknowledgeTimer->setEnabled(false);
    AcknowledgeTimer->setInterval(kAcknowledgeTick);
    AcknowledgeTimer->OnTimer = [this](vcl::TObject* sender) { AcknowledgeTimerTick(sender); };
    // No case of AcknowledgeTimerTick matches 99, so a tick before the first wait changes nothing
    // on the screen.
    AcknowledgeState = 99;
}

void TfrmTester::BeginTesterAcknowledgeWait(int timeoutMs, const AnsiString& caption,
                                            const AnsiString& message)
{
    // State 2 is waiting. ShowAemulusResponse turns it into 0 for an OK and 1 for any other
    // response.
    AcknowledgeState = 2;
    AcknowledgeCountdown = timeoutMs;
    if (frmStatusIndication) {
        frmStatusIndication->setCaption(caption);
        frmStatusIndication->lblMessage->setCaption(message);
        // Both buttons are hidden, so the operator has none to press while the answer is open.
        // Cancel comes back with a refusal or a timeout.
        frmStatusIndication->btnOK->setVisible(false);
        frmStatusIndication->btnCancel->setVisible(false);
        frmStatusIndication->AwaitVerdict();
    }
    // The wait is prepared here but not yet timed: the countdown begins to fall once
    // StartAcknowledgeTimer is called.
    StopAcknowledgeTimer();
    InsertLogLine(DateTimeStamp() + " @# : " + message);
}

void TfrmTester::StartAcknowledgeTimer()
{
    if (!AcknowledgeTimer->Enabled()) AcknowledgeTimer->setEnabled(true);
}

void TfrmTester::StopAcknowledgeTimer()
{
    if (AcknowledgeTimer->Enabled()) AcknowledgeTimer->setEnabled(false);
}

void TfrmTester::AcknowledgeTimerTick(vcl::TObject*)
{
    // With a timeout of 5000 and ticks of 1000, the fifth tick brings the countdown to 0 and state
    // 2 times out. States 0 and 1 act on the next tick, whatever is left.
    AcknowledgeCountdown -= static_cast<int>(AcknowledgeTimer->Interval());
    switch (AcknowledgeState) {
        case 0:
            StopAcknowledgeTimer();
            // The timer is stopped first, so the window is closed once and not again on each tick.
            if (frmStatusIndication) frmStatusIndication->CloseWithOk();
            break;
        case 1:
            StopAcknowledgeTimer();
            // The refusal text is already in the window. The operator gets Cancel to dismiss it,
            // so the message is not missed.
            if (frmStatusIndication) frmStatusIndication->btnCancel->setVisible(true);
            break;
        case 2:
            if (AcknowledgeCountdown > 0) break;
            StopAcknowledgeTimer();
            if (frmStatusIndication) {
                frmStatusIndication->lblMessage->setCaption(
                    "Tranmission timeout ! Please ensure tester side is ready before start new "
                    "lot again !");
                frmStatusIndication->btnCancel->setVisible(true);
            }
            break;
        default:
            break;
    }
}

void TfrmTester::ShowAemulusResponse(int tester, EnumMCResponse code, const AnsiString& stationId)
{
    if (code == mcOK) {
        // An OK changes just the state. The window is closed by the timer's next tick, so the
        // timer has to be running for the answer to show.
        AcknowledgeState = 0;
        return;
    }
    AcknowledgeState = 1;
    AnsiString text =
        "Tester " + std::to_string(tester) + ", Response: " + GetZU300BResponseText(code);
    // The station ID that was detected is added for a site mismatch alone, and left out when the
    // tester sent none.
    if (code == mcAemulusSiteMismatch && !stationId.empty())
        text += ", Wrong StationID Detected: " + stationId;
    if (frmStatusIndication) frmStatusIndication->lblMessage->setCaption(text);
}

void TfrmTester::AemulusResponse(int tester, EnumMCResponse code, const AnsiString& stationId)
{
    // The code is logged as a signed number, so a byte of 255 appears as -1.
    const AnsiString line = DateTimeStamp() + " @# : Tester" + std::to_string(tester) +
                            " Response | " + GetZU300BResponseText(code) + " (" +
                            std::to_string(static_cast<signed char>(code)) + ")";
    InsertLogLineUnlessRepeated(line);
    // Called even when the log line was dropped as a repeat, because the wait must see each
    // response.
    ShowAemulusResponse(tester, code, stationId);
}

void TfrmTester::Tester1AemulusResponse(vcl::TObject*, EnumMCResponse intErrorCode,
                                        const AnsiString& StationID)
{
    AemulusResponse(1, intErrorCode, StationID);
}

void TfrmTester::Tester2AemulusResponse(vcl::TObject*, EnumMCResponse intErrorCode,
                                        const AnsiString& StationID)
{
    AemulusResponse(2, intErrorCode, StationID);
}

void TfrmTester::Tester3AemulusResponse(vcl::TObject*, EnumMCResponse intErrorCode,
                                        const AnsiString& StationID)
{
    AemulusResponse(3, intErrorCode, StationID);
}

void TfrmTester::Tester1TestLowYieldLimitTrigger(vcl::TObject*, const AnsiString&)
{
    // Posted by its error number, so the text that comes with the event is not used. Nothing is
    // posted while there is no error window.
    if (StationErrors()) StationErrors()->PostErrorByNumber(2974, true);
}

void TfrmTester::Tester1ConsecutiveTestFailTrigger(vcl::TObject*, const AnsiString&)
{
    if (StationErrors()) StationErrors()->PostErrorByNumber(2975, true);
}
