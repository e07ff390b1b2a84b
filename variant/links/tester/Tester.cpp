/*
 * Builds the tester window with the objects behind it and carries each test result from a tester
 * to the PLC. A result arrives as a serial or TCP event, FlexiBin turns its bin into a location,
 * and ResultThread is asked to exchange that location for a station. The constructor's order
 * matters: model, TCP links, thread, QM links, then the serial events, because the later steps use
 * the objects of the earlier ones. Log writers may be called from another thread and move
 * themselves to the GUI thread, while the hand-over thread reads box states and report flags from
 * atomics. FormDestroy closes the ports and ends the thread before FreeAll deletes the objects.
 */
#include "links/tester/Tester.h"

#include "core/GButton.h"
#include "core/LogLine.h"
#include "hostlink/DualLotSelection.h"
#include "hostlink/HostFileLink.h"
#include "hostlink/LotManager.h"
#include "links/tester/HandOver.h"
#include "links/tester/TestTCPIP.h"
#include "links/tester/TestTCPIPServer.h"
#include "links/tester/TesterFormRows.h"
#include "links/tester/TesterSerialEvents.h"
#include "links/tester/TesterPortText.h"
#include "model/BinSorter.h"
#include "model/CounterRestore.h"
#include "model/FlexiBin.h"
#include "model/LotInfo.h"
#include "model/OtherRejectBinSorter.h"
#include "model/QuelmMaster.h"
#include "model/TapeStation.h"
#include "platform/registry/Registry.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Design.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Threads.h"
#include "plc/PLCUserSettings.h"
#include "plc/StartUpOwed.h"

TfrmTester* frmTester = nullptr;

namespace {
constexpr int kTrimmedLogLines = 50;

// The station table of the six test stations: default device ID and name.
struct TStationRow {
    const char* DeviceID;
    const char* DeviceName;
    // The short station name that ends a log source, see StationSource.
    const char* Station;
};
// Indexed by station number less one, by WriteStationDefaults and StationSource alike. The order
// is not alphabetical: station 3 is B1 and station 5 is A3, so a row moved here renames a station
// and gives it another default ID.
constexpr TStationRow kStations[6] = {{"THAFT1", "ZT-A1(FT)", "A1"}, {"THAFC1", "ZT-A2(FC)", "A2"},
                                      {"THBFT1", "ZT-B1(FT)", "B1"}, {"THBFC1", "ZT-B2(FC)", "B2"},
                                      {"THAFT2", "ZT-A3(FT)", "A3"}, {"THBFT2", "ZT-B3(FT)", "B3"}};

// A station's default device ID and name go into its link's registry group only where the group
// has none, before the link loads its settings (which writes every other missing value).
void WriteStationDefaults(int n)
{
    // n picks the row of kStations without a check, so it must be 1 to 6.
    TRegistry reg;
    reg.setRootKey(HKEY_LOCAL_MACHINE);
    const AnsiString key = AnsiString(TQMTCPIP::RegistryBase) + "\\" + IntToStr(n);
    try {
        // The key is created when it is missing. If it cannot be opened, the defaults are skipped
        // without a message and the link is still made.
        if (!reg.OpenKey(key, true)) return;
        // The two values are tested one by one, so a device name already stored stays when just
        // the ID is missing.
        if (!reg.ValueExists("DeviceID")) reg.WriteString("DeviceID", kStations[n - 1].DeviceID);
        if (!reg.ValueExists("DeviceName"))
            reg.WriteString("DeviceName", kStations[n - 1].DeviceName);
        reg.CloseKey();
    } catch (const std::exception&) {
        // The link loads and writes its own defaults; nothing is lost here.
    }
}

// The writers belong to the GUI thread; a call from another thread is made a synchronised one.
template <class Fn>
void OnGuiThread(Fn&& fn)
{
    // The writers pass lambdas that hold their arguments by reference, so the call from another
    // thread has to wait until the GUI thread has run them. A call that was merely queued would
    // read arguments that are gone.
    if (vcl::IsGuiThread())
        fn();
    else
        vcl::Synchronize(std::function<void()>(fn));
}
}  // namespace

TTesterFormLinks& TfrmTester::ProgramLinks()
{
    // One set for the whole program, built at the first call. The constructor already asks it for
    // the machine type, the user settings and the QM links, so entries have to be filled before
    // the form is made; an empty entry is skipped or replaced by a default.
    static TTesterFormLinks links;
    return links;
}

TfrmTester::TfrmTester(vcl::TComponent* owner) : vcl::TForm(owner), Links(ProgramLinks())
{
    using namespace vcl;
    // The addresses of the members, so that one loop can fill all six. The form is the owner of
    // the links, which is why FreeAll has no delete for them.
    TMC300B** testers[] = {&Tester1, &Tester2, &Tester3, &Tester4, &Tester5, &Tester6};
    for (int i = 0; i < 6; ++i) {
        *testers[i] = new TMC300B(this);
        (*testers[i])->setName("Tester" + std::to_string(i + 1));
        (*testers[i])->StationID = i + 1;
    }
    using F = TfrmTester;
    std::vector<design::Row<F>> rows = testerform::LogAndTopPanel<F>();
    rows.push_back(testerform::DiagnosticBox(
        &F::cbTestBinResultDiagnostic, "cbTestBinResultDiagnostic", "Bin Result Diagnostic",
        "To activate diagnostic mode to display test bin result if this option is selected", 208, 4,
        170));
    rows.push_back(testerform::DiagnosticBox(
        &F::cbTestTcpDataDiagnostic, "cbTestTcpDataDiagnostic", "Tcp Data Diagnostic",
        "To activate diagnostic mode to display tcp log if this option is selected", 208, 24, 170));
    rows.push_back(testerform::DiagnosticBox(
        &F::cbTestSystemDiagnostic, "cbTestSystemDiagnostic", "System Diagnostic",
        "To activate diagnostic mode to display test system diagnostic if this option is "
        "selected",
        392, 24, 150));
    rows.push_back(testerform::DiagnosticBox(
        &F::cbQMDatalogDiagnostic, "cbQMDatalogDiagnostic", "Datalog Diagnostic",
        "To activate diagnostic mode to display TCPIP QM Datalog if this option is selected", 392,
        4, 150));
    // The rows only describe the controls. Build makes them and fills the member pointers, so the
    // check boxes can be used only from here on.
    Build(*this, testerform::Form(), rows);

    // Each box is paired with the atomic that ExchangeLineChecked reads, so that the hand-over
    // thread need not touch a control.
    const std::pair<vcl::TCheckBox*, std::atomic<bool>*> mirrors[] = {
        {cbTestBinResultDiagnostic, &binResultBox_},
        {cbTestTcpDataDiagnostic, &tcpDataBox_},
        {cbTestSystemDiagnostic, &systemBox_},
        {cbQMDatalogDiagnostic, &datalogBox_}};
    for (const auto& entry : mirrors) {
        vcl::TCheckBox* box = entry.first;
        std::atomic<bool>* mirror = entry.second;
        // Both pointers are captured by value, since entry ends with the loop while the handler
        // lives as long as the box.
        box->OnClick = [box, mirror](vcl::TObject*) { *mirror = box->Checked(); };
    }
    DiagnosticsMode = false;
    // Set before CreateModel, which gives the count to the bin sorter.
    BinCount = 128;
    CreateModel();
    CreateTcpLinks();
    CreateResultThread();
    // Without a type from the program a tester gets 0, and EscHResult then only logs its results,
    // because it passes on those of type 1 alone.
    for (int n = 1; n <= 6; ++n)
        TesterLink(n)->TesterType =
            static_cast<unsigned char>(Links.TesterType ? Links.TesterType(n) : 0);
    // The text comes from QuelmMaster and FlexiBin, so this has to follow CreateModel.
    if (Links.AppendFeatureText)
        Links.AppendFeatureText(AnsiString(QuelmMaster->Activated ? "+QM" : "") +
                                FlexiBin->FeatureTags());
    for (int i = 0; i < 6; ++i) {
        TapeReelReportSettled[i] = true;
        TapeTCRSendCount[i] = TapeTARSendCount[i] = 0;
    }
    // The hand-over thread is held until the main window's first show, so these copies are in
    // place before its first pass.
    ResultThread->IOEOT = TTestTCPIP::IOEOT.load();
    ResultThread->ActivateTesterFullTcpIpFeature =
        TTestTCPIP::ActivateTesterFullTcpIpFeature.load();
    ResultThread->PartialOrFullReelAbortFeature = QuelmMaster->PartialOrFullReelAbortFeature;
    ResultThread->PartialOrFullReelAbortFeatureWithUnitIDInTape =
        QuelmMaster->PartialOrFullReelAbortFeatureWithUnitIDInTape;
    CreateQMLinks();
    WriteForceNewTapeReelScan();
    // Bound last, because the result handlers use FlexiBin and ResultThread without a null check.
    BindTesterEvents();
}

TfrmTester::~TfrmTester()
{
    // The qualified name calls this class's own method directly. If the teardown has already run,
    // destroyed_ makes this call do nothing.
    TfrmTester::FormDestroy(this);
    // The windows made before this one (the main window) outlive it and ask for it.
    if (frmTester == this) frmTester = nullptr;
}

// The model in the order each part needs the ones before it. Each counter puts its stored value
// back into DB12 as it is made; a missing block is told once per kind.
void TfrmTester::CreateModel()
{
    // The object stays in scope to the end of the method, so it is there while all the model
    // objects below are made.
    db12::COneBoxPerKind restore(this);
    for (int n = 1; n <= 12; ++n) TapeStations[n - 1] = new CTapeStation(n);
    BinSorter = new CBinSorter(BinCount);
    QuelmMaster = new CQuelmMaster();
    OtherRejectBinSorter = new COtherRejectBinSorter(400);
    LotInfo = new CLotInfo();
    // The variant has no high-yield, vision-reject or handler-bin sorter to give the sides.
    const int machineType = Links.MachineType ? Links.MachineType() : 0;
    // Both host sides are made here and share the same stations, sorters and lot data; only the
    // side number and the registry key differ.
    const auto hostSide = [&](const char* side, const char* key) {
        auto* link =
            new COrvoNet(side, key, machineType, TapeStations, BinSorter, OtherRejectBinSorter,
                         LotInfo, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        link->SetMasterLink(QuelmMaster);
        if (Links.VersionText) link->VersionText = Links.VersionText();
        // The members are read at each call, so a side sees the current links. Any number outside
        // 1 to 4 gives null, testers 5 and 6 included.
        link->TesterLink = [this](int n) -> IHostTesterLink* {
            TMC300B* const links[] = {Tester1, Tester2, Tester3, Tester4};
            return n >= 1 && n <= 4 ? links[n - 1] : nullptr;
        };
        return link;
    };
    OrvoNet1 = hostSide("1", "\\Software\\Velmarke\\Kavron\\Orvonet");
    OrvoNet2 = hostSide("2", "\\Software\\Velmarke\\Kavron\\Orvonet2");
    // The manager takes both sides, so they have to exist by now.
    LotManager = new CLotManager(OrvoNet1, OrvoNet2, machineType == 1);
    if (frmDualLotSelection) frmDualLotSelection->LotManager = LotManager;
    CFlexiBinLinks flexiLinks;
    flexiLinks.Sorter = BinSorter;
    flexiLinks.UserSettings = Links.UserSettings ? Links.UserSettings() : nullptr;
    // Asked anew at each call, unlike the machineType copy that the host sides and the lot manager
    // were given above.
    flexiLinks.MachineType = [this] { return Links.MachineType ? Links.MachineType() : 0; };
    // Side 1's pre-run gives every unit bin 0.
    flexiLinks.LotPrerunActive = [this] { return OrvoNet1 && OrvoNet1->LotPrerunActive; };
    // Beside a soft PLC that answers nothing, its start-up transfers are owed (plcstartup).
    plcstartup::Make(
        this, [&] { FlexiBin = new CFlexiBin(128, flexiLinks); },
        [this] { return !FlexiBin || FlexiBin->SendStartUp(); }, plcstartup::TOnNewImage::Again);
}

void TfrmTester::CreateTcpLinks()
{
    TTestTCPIP** links[6] = {&TcpTester1, &TcpTester2, &TcpTester3,
                             &TcpTester4, &TcpTester5, &TcpTester6};
    // The handlers stand in the order of the links, so that entry n - 1 in both arrays belongs to
    // the same station. Changing one array alone would book results on the wrong station.
    void (TfrmTester::*const results[6])(int) = {
        &TfrmTester::TcpTester1BinResult, &TfrmTester::TcpTester2BinResult,
        &TfrmTester::TcpTester3BinResult, &TfrmTester::TcpTester4BinResult,
        &TfrmTester::TcpTester5BinResult, &TfrmTester::TcpTester6BinResult};
    CPLCUserSettings* db52 = Links.UserSettings ? Links.UserSettings() : nullptr;
    for (int n = 1; n <= 6; ++n) {
        WriteStationDefaults(n);
        auto* link = new TTestTCPIP(n, db52);
        // The method pointer is copied into the lambda, because the local array is gone when the
        // first result arrives.
        link->OnBinResult = [this, r = results[n - 1]](int bin) { (this->*r)(bin); };
        link->OnDiagnosticLine = [this](const AnsiString& s, const AnsiString& t) {
            AddTCPIPDiagnosticLine(s, t);
        };
        link->OnErrorLine = [this](const AnsiString& s, const AnsiString& t) {
            AddTCPIPErrorLine(s, t);
        };
        // Every report of a tester link stops the machine and raises the alarm.
        link->OnTcpIpError = [this](const AnsiString& text) {
            if (Links.PostTcpIpError) Links.PostTcpIpError(text, true);
        };
        link->OnStopRequest = [this] {
            if (Links.StopRequest) Links.StopRequest();
        };
        // The combined-datalog link is made after the testers; asked at each result.
        link->QMCombineDatalogActive = [this] {
            return QMCombineDatalogLink && QMCombineDatalogLink->Activate;
        };
        link->OnStoreMachineDatalogResult = [this](int tester, int position,
                                                   const AnsiString& reply, int bin) {
            if (Links.StoreMachineDatalogResult)
                Links.StoreMachineDatalogResult(tester, position, reply, bin);
        };
        *links[n - 1] = link;
    }
    // A loop of its own, so that no link connects before all six exist and have their handlers.
    for (TTestTCPIP** link : links)
        if ((*link)->ConnectTester) (*link)->Connect();

    TcpServer = new TTestTCPIPServer();
    // Links 5 and 6 carry no datalog to the QM host.
    TcpServer->SetTesterLinks(TcpTester1, TcpTester2, TcpTester3, TcpTester4);
    TcpServer->OnDiagnosticLine = [this](const AnsiString& s, const AnsiString& t) {
        AddDatalogDiagnosticLine(s, t);
    };
    TcpServer->OnErrorLine = [this](const AnsiString& s, const AnsiString& t) {
        AddDatalogErrorLine(s, t);
    };
    // The server decides itself whether a report stops the machine, so its flag is passed on,
    // where the tester links above always give true.
    TcpServer->OnTcpIpError = [this](const AnsiString& text, bool stopAndAlarm) {
        if (Links.PostTcpIpError) Links.PostTcpIpError(text, stopAndAlarm);
    };
    // Opened after the links and handlers are set, so that the first client finds the server
    // complete.
    if (TcpServer->ConnectServer) TcpServer->Open();
}

// Made running; it does nothing until the main window's first show clears HandoverHold.
void TfrmTester::CreateResultThread()
{
    // The thread is given FlexiBin here, so CreateModel has to run first. The two data blocks are
    // null when the program supplies none.
    ResultThread =
        new tManageXmtTestResultWtPLC(FlexiBin, Links.ReadDB53 ? Links.ReadDB53() : nullptr,
                                      Links.UserSettings ? Links.UserSettings() : nullptr, true);
    TTestTCPIP* links[6] = {TcpTester1, TcpTester2, TcpTester3, TcpTester4, TcpTester5, TcpTester6};
    for (int n = 1; n <= 6; ++n) {
        ResultThread->Testers[size_t(n - 1)] = links[n - 1];
        // The handlers use ResultThread without a check. It has been assigned above, and it must
        // stay in place for as long as the links can report.
        links[n - 1]->OnEndOfMeasurement = [this](int s) {
            ResultThread->SignalEndOfMeasurement(s);
        };
        links[n - 1]->OnEndOfTest = [this](int s) { ResultThread->SignalEndOfTest(s); };
    }
    // The program's links are the base. The entries set below replace whatever it gave under the
    // same name, except StopRequest, which is filled only when it came empty.
    TExchangeLinks l = Links.ExchangeLinks ? Links.ExchangeLinks() : TExchangeLinks();
    // What the thread reaches of this form: its log and check boxes, the serial reel reports and
    // their settled flags, the QM option of the forced reel scan.
    l.Line = [this](::ExchangeLine kind, const AnsiString& s, const AnsiString& t) {
        ExchangeLine(kind, s, t);
    };
    l.Checked = [this](::ExchangeLine kind) { return ExchangeLineChecked(kind); };
    l.SerialTapeReelReport = [this](int tape) { SendTapeReelReport(tape); };
    // Tape numbers start at 1, so tape 6 reads slot 5. A number out of range reads as not settled
    // here and is ignored by the setter below. The detape entries work the same way, with ranges
    // of 1 to 2 for tapes and 1 to 3 for aborts.
    l.TapeReelReportSettled = [this](int t) {
        return t >= 1 && t <= 6 && TapeReelReportSettled[t - 1].load();
    };
    l.SetTapeReelReportSettled = [this](int t) {
        if (t >= 1 && t <= 6) TapeReelReportSettled[t - 1] = true;
    };
    l.DetapeTapeReportSettled = [this](int t) {
        return t >= 1 && t <= 2 && DetapeTapeReportSettled[t - 1].load();
    };
    l.SetDetapeTapeReportSettled = [this](int t) {
        if (t >= 1 && t <= 2) DetapeTapeReportSettled[t - 1] = true;
    };
    l.DetapeAbortReportSettled = [this](int d) {
        return d >= 1 && d <= 3 && DetapeAbortReportSettled[d - 1].load();
    };
    l.SetDetapeAbortReportSettled = [this](int d) {
        if (d >= 1 && d <= 3) DetapeAbortReportSettled[d - 1] = true;
    };
    // The thread is given only a reader for the given-up flags, no setter. A number out of range
    // reads as not given up.
    l.TapeReelReportGivenUp = [this](int t) {
        return t >= 1 && t <= 6 && TapeReelReportGivenUp[t - 1].load();
    };
    l.DetapeTapeReportGivenUp = [this](int t) {
        return t >= 1 && t <= 2 && DetapeTapeReportGivenUp[t - 1].load();
    };
    l.DetapeAbortReportGivenUp = [this](int d) {
        return d >= 1 && d <= 3 && DetapeAbortReportGivenUp[d - 1].load();
    };
    // The full bin map: DB183 cleared, then DB182 written (both safe from the thread); the FC bin
    // as the settings held it at the start.
    l.WriteFullBinMap = [this] {
        // The order counts: if clearing DB183 fails, DB182 is not written and the result is false.
        // True means that both steps worked.
        return FlexiBin->ClearPBtoLBMapDB183() && FlexiBin->WriteLocationMapDB182();
    };
    const int fcBin = FlexiBin->FCBinNo;
    l.FCBinNo = [fcBin] { return fcBin; };
    // Copied as well, so the thread does not reach into QuelmMaster, and a later change of the
    // option does not reach the thread through this link.
    const bool forceScan = QuelmMaster->ForceNewTapeReelScan;
    l.ForceNewTapeReelScan = [forceScan] { return forceScan; };
    if (!l.StopRequest && Links.StopRequest) l.StopRequest = Links.StopRequest;
    // The links have to be complete and the handshake reset before Resume. After the move l must
    // not be used again.
    ResultThread->Links = std::move(l);
    ResultThread->ResetHandshake();
    ResultThread->Resume();
}

void TfrmTester::CreateQMLinks()
{
    // The program's links are taken first and the two log entries set afterwards, so the lines of
    // this link end in the tester log whatever the program put there.
    TQMLinks qm = Links.QMLinks ? Links.QMLinks() : TQMLinks();
    qm.AddLogLine = [this](const AnsiString& s, const AnsiString& t) { AddTCPIPErrorLine(s, t); };
    qm.AddDiagnosticLine = [this](const AnsiString& s, const AnsiString& t) {
        AddTCPIPDiagnosticLine(s, t);
    };
    // Made even when it is not activated, because the TCP host commands use QMLink without a null
    // check. Activate decides only whether it connects.
    QMLink = new TQMTCPIP("QM", std::move(qm));
    if (QMLink->Activate) QMLink->Connect();

    // Same pattern as above, but these lines go to the datalog writers, so the "Datalog
    // Diagnostic" box governs them and not the TCP data box.
    TQMCombineLinks combine = Links.QMCombineLinks ? Links.QMCombineLinks() : TQMCombineLinks();
    combine.AddLogLine = [this](const AnsiString& s, const AnsiString& t) {
        AddDatalogErrorLine(s, t);
    };
    combine.AddDiagnosticLine = [this](const AnsiString& s, const AnsiString& t) {
        AddDatalogDiagnosticLine(s, t);
    };
    QMCombineDatalogLink = new TQMCombineDatalogTCPIP(
        "QMCombineDatalog", Links.Globals ? Links.Globals() : nullptr, std::move(combine));
    // The link reaches the six stations' records through the hand-over thread's station reports.
    if (QMCombineDatalogLink->Activate) QMCombineDatalogLink->Connect();
}

// DB52 bit 160.6 follows the option, on or off, and the block is written either way.
void TfrmTester::WriteForceNewTapeReelScan()
{
    CPLCUserSettings* db52 = Links.UserSettings ? Links.UserSettings() : nullptr;
    // Without the user settings block there is nothing to set, and the PLC is not written.
    if (!db52) return;
    // The mask 0x40 is 1 shifted left by 6, the bit 6 of 160.6.
    db52->SetHandshakeBit(10, 0x40, QuelmMaster->ForceNewTapeReelScan);
    db52->WriteUserSettings();
}

void TfrmTester::BindTesterEvents()
{
    // n is captured by value, so each handler keeps its own tester number after the loop has
    // ended.
    for (int n = 1; n <= 6; ++n)
        TesterLink(n)->OnZU300BResponse = [this, n](vcl::TObject*, EnumMCResponse code) {
            TesterZU300BResponse(n, int(code));
        };
    // Testers 5 and 6 get no lot function handler. The event's last string is not passed on.
    for (int n = 1; n <= 4; ++n)
        TesterLink(n)->OnLotFunction = [this, n](vcl::TObject*, const AnsiString& cmd,
                                                 const AnsiString& data,
                                                 const AnsiString&) { LotFunction(n, cmd, data); };
    Tester2->OnRemoteControl = [this](vcl::TObject* sender, const AnsiString& cmd,
                                      const AnsiString& data) {
        Tester2RemoteControl(sender, cmd, data);
    };
    testerform::BindSerialResults(*this);
    testerform::BindReelReports(*this);
}

TMC300B* TfrmTester::TesterLink(int n) const
{
    // Returns null for a number outside 1 to 6. The loops in this class stay within that range and
    // use the result unchecked; OpenTesterPort and CloseTesterPort test it because their number
    // comes from a caller.
    TMC300B* const t[] = {Tester1, Tester2, Tester3, Tester4, Tester5, Tester6};
    return n >= 1 && n <= 6 ? t[n - 1] : nullptr;
}

void TfrmTester::StopResultThread()
{
    // The thread is asked to end but the object is kept, so the pointer stays valid until FreeAll
    // deletes it.
    if (!ResultThread) return;
    ResultThread->Terminate();
}

// Closing the window, by its Close button too, only minimises it. The links and the thread go on
// working, and they end with FormDestroy.
void TfrmTester::FormClose(vcl::TObject*, vcl::TCloseAction& Action) { Action = vcl::caMinimize; }

// Ports first, then the thread, so that nothing it uses goes before it; then the rest in the
// design's order.
void TfrmTester::FormDestroy(vcl::TObject*)
{
    // The destructor calls this as well as the form's own destroy event, so a second pass has to
    // be harmless.
    if (destroyed_) return;
    destroyed_ = true;
    for (int n = 1; n <= 6; ++n) {
        TMC300B* t = TesterLink(n);
        // Only open ports are closed. CloseTesterPort is not used here, as it would show message
        // boxes while the window is going away.
        if (!t || !t->Connected()) continue;
        t->ClearCommBuffer(true, true);
        t->CloseConnection();
    }
    StopResultThread();
    FreeAll();
}

void TfrmTester::FreeAll()
{
    // First of all, so that no start-up transfer still owed can call back into this form while its
    // model is being deleted.
    plcstartup::Forget(this);
    for (CTapeStation*& station : TapeStations) {
        // Pointers are set to null after each delete, so that code which tests them, such as the
        // lambdas made in CreateModel, does not use a deleted object.
        delete station;
        station = nullptr;
    }
    delete BinSorter;
    BinSorter = nullptr;
    // The manager was built on the two sides, so the three are given up in one call.
    FreeLotSides(LotManager, OrvoNet1, OrvoNet2);
    delete QuelmMaster;
    QuelmMaster = nullptr;
    // The thread goes before FlexiBin and the tester links, since its full bin map link calls the
    // one and its Testers table points to the others.
    delete ResultThread;
    ResultThread = nullptr;
    delete FlexiBin;
    FlexiBin = nullptr;
    for (TTestTCPIP** link : {&TcpTester1, &TcpTester2, &TcpTester3, &TcpTester4}) {
        delete *link;
        *link = nullptr;
    }
    delete TcpServer;
    TcpServer = nullptr;
    delete OtherRejectBinSorter;
    OtherRejectBinSorter = nullptr;
    for (TTestTCPIP** link : {&TcpTester5, &TcpTester6}) {
        delete *link;
        *link = nullptr;
    }
    delete QMLink;
    QMLink = nullptr;
    // Goes after the six tester links, whose QMCombineDatalogActive reads this pointer.
    delete QMCombineDatalogLink;
    QMCombineDatalogLink = nullptr;
    delete LotInfo;
    LotInfo = nullptr;
}

void TfrmTester::btnCloseClick(vcl::TObject*) { Close(); }

void TfrmTester::btnClearClick(vcl::TObject*) { txtRETester->Clear(); }

// ---------------------------------------------------------------------------------------------
// Serial ports

bool TfrmTester::OpenTesterPort(int n)
{
    TMC300B* link = TesterLink(n);
    if (!link) return false;
    const AnsiString caption = "Tester No" + IntToStr(n);
    const AnsiString name = "Tester" + IntToStr(n);
    // A port already open is kept and counts as success. Its buffers are cleared, and a failure to
    // do so is shown in a message but still returns true.
    if (link->Connected()) {
        if (!link->ClearCommBuffer(true, true))
            vcl::Dialogs::MessageBox(name + " serial port for cannot reset !", caption, vcl::MB_OK);
        return true;
    }
    // Without a setting from the program the port number follows the tester number, so tester 3
    // takes COM3.
    const ComPortSetting s = Links.TesterPortSetting
                                 ? Links.TesterPortSetting(n)
                                 : ComPortSetting{"COM" + IntToStr(n), 19200, 4, 0, 0};
    // Stored before the port is opened, so the text is that of the last attempt even when the
    // attempt fails.
    TesterCommSettings[n - 1] = testerport::SettingsText(s);
    const int number = testerport::PortNumber(s.Port);
    // A number of 0 or less means that the port text gave no usable number. OpenConnection is then
    // not called, and the operator sees the same message as for a failed open.
    if (number <= 0 || !link->OpenConnection(static_cast<unsigned>(number),
                                             TesterCommSettings[n - 1], CommDeviceRS232::fcKeep)) {
        vcl::Dialogs::MessageBox("Com port cannot open !", caption, vcl::MB_OK);
        return false;
    }
    // Drops what lay in the buffers before the port was taken over, so that it is not read as a
    // tester's answer.
    link->ClearCommBuffer(true, true);
    // Not trimmed, and with no time in front.
    txtRETester->Lines()->Insert(0, name + ": Com port opened successfully.");
    return true;
}

bool TfrmTester::OpenTester1Port() { return OpenTesterPort(1); }
bool TfrmTester::OpenTester2Port() { return OpenTesterPort(2); }
bool TfrmTester::OpenTester3Port() { return OpenTesterPort(3); }
bool TfrmTester::OpenTester4Port() { return OpenTesterPort(4); }
bool TfrmTester::OpenTester5Port() { return OpenTesterPort(5); }
bool TfrmTester::OpenTester6Port() { return OpenTesterPort(6); }

void TfrmTester::CloseTester1Port() { CloseTesterPort(1); }
void TfrmTester::CloseTester2Port() { CloseTesterPort(2); }

void TfrmTester::CloseTesterPort(int n)
{
    TMC300B* link = TesterLink(n);
    if (!link) return;
    const AnsiString caption = "Tester No" + IntToStr(n);
    // A failed clear is reported but does not keep the port from being closed. Unlike FormDestroy,
    // this does not ask first whether the port is open.
    if (!link->ClearCommBuffer(true, true))
        vcl::Dialogs::MessageBox("Tester" + IntToStr(n) + " serial port for cannot reset !",
                                 caption, vcl::MB_OK);
    if (!link->CloseConnection())
        vcl::Dialogs::MessageBox("Com port cannot close !", caption, vcl::MB_OK);
}

// The variant's testers have no Aemulus or QM-connection codes.
AnsiString TfrmTester::GetZU300BResponseText(int code) { return testerport::ResponseText(code); }

void TfrmTester::TesterZU300BResponse(int n, int code)
{
    // Goes through AddLogLine, so it is seen only while DiagnosticsMode is on.
    AddLogLine("Tester" + IntToStr(n) + " Response",
               GetZU300BResponseText(code) + " (" + IntToStr(code) + ")");
}

// ---------------------------------------------------------------------------------------------
// The tester log

void TfrmTester::InsertTrimmedLogLine(const AnsiString& line)
{
    // The newest line stands at index 0, so the oldest are cut from the end. The cut comes before
    // the insert and leaves 50 lines, so the log then holds up to 51. The port-opened message
    // bypasses this, and the next trimmed line cuts the surplus.
    auto* lines = txtRETester->Lines();
    while (lines->Count() > kTrimmedLogLines) lines->Delete(lines->Count() - 1);
    lines->Insert(0, line);
}

void TfrmTester::AddGatedLine(bool on, const AnsiString& line)
{
    if (on) InsertTrimmedLogLine(line);
}

namespace {
AnsiString Timed(const AnsiString& source, const AnsiString& text)
{
    // Called inside the writers' lambdas, so the time is that of writing on the GUI thread, which
    // for a call from another thread can be a little later than the event.
    return TimeToStr(Now()) + ": " + source + " | " + core::OneLine(text);
}
}  // namespace

void TfrmTester::AddRS232TransferErrorLine(int tester, int value)
{
    OnGuiThread([&] {
        // Read once for date and time together, so that a line written at midnight cannot mix two
        // days.
        const TDateTime now = Now();
        InsertTrimmedLogLine("* Tester" + IntToStr(tester) + "Error | " + DateToStr(now) + ":" +
                             TimeToStr(now) +
                             " | Fail to transfer RS232 test result to PLC. Return value error = " +
                             IntToStr(value) + " .");
    });
}

void TfrmTester::AddStatusLine(const AnsiString& source, const AnsiString& text, bool stopMachine)
{
    // The stop request is made in the same GUI-thread call, after the line is in the log.
    OnGuiThread([&] {
        InsertTrimmedLogLine(source + " | " + core::OneLine(text));
        if (stopMachine && Links.StopRequest) Links.StopRequest();
    });
}

void TfrmTester::AddLogLine(const AnsiString& source, const AnsiString& text)
{
    OnGuiThread([&] { AddGatedLine(DiagnosticsMode, Timed(source, text)); });
}

void TfrmTester::AddBinResultDiagnosticLine(const AnsiString& source, const AnsiString& text)
{
    // The box is read inside the lambda and so on the GUI thread, which lets any thread call this
    // writer without the mirrors. The other writers with a box do the same.
    OnGuiThread([&] { AddGatedLine(cbTestBinResultDiagnostic->Checked(), Timed(source, text)); });
}

void TfrmTester::AddTCPIPDiagnosticLine(const AnsiString& source, const AnsiString& text)
{
    OnGuiThread([&] { AddGatedLine(cbTestTcpDataDiagnostic->Checked(), Timed(source, text)); });
}

void TfrmTester::AddTCPIPErrorLine(const AnsiString& source, const AnsiString& text)
{
    OnGuiThread([&] { AddGatedLine(true, Timed(source, text)); });
}

void TfrmTester::AddDatalogDiagnosticLine(const AnsiString& source, const AnsiString& text)
{
    OnGuiThread([&] { AddGatedLine(cbQMDatalogDiagnostic->Checked(), Timed(source, text)); });
}

void TfrmTester::AddDatalogErrorLine(const AnsiString& source, const AnsiString& text)
{
    OnGuiThread([&] { AddGatedLine(true, Timed(source, text)); });
}

void TfrmTester::AddSystemDiagnosticLine(const AnsiString& source, const AnsiString& text)
{
    OnGuiThread([&] { AddGatedLine(cbTestSystemDiagnostic->Checked(), Timed(source, text)); });
}

void TfrmTester::ExchangeLine(::ExchangeLine kind, const AnsiString& source, const AnsiString& text)
{
    switch (kind) {
        case ::ExchangeLine::Status:
            // False, because this route never stops the machine; the thread has a StopRequest link
            // of its own.
            AddStatusLine(source, text, false);
            break;
        case ::ExchangeLine::SystemDiagnostic:
            AddSystemDiagnosticLine(source, text);
            break;
        case ::ExchangeLine::BinResultDiagnostic:
            AddBinResultDiagnosticLine(source, text);
            break;
        case ::ExchangeLine::TcpDataDiagnostic:
            AddTCPIPDiagnosticLine(source, text);
            break;
        case ::ExchangeLine::DatalogDiagnostic:
            AddDatalogDiagnosticLine(source, text);
            break;
        case ::ExchangeLine::ProgramError:
        case ::ExchangeLine::TcpIpError:
            // The failure's status line follows on its own. The error window names the station
            // or drive that failed: its source and the message joined, as the log line has them.
            OnGuiThread([&] {
                // The flag tells the two error kinds apart: true for a TCP/IP error, false for a
                // program error.
                if (Links.PostExchangeError)
                    Links.PostExchangeError(kind == ::ExchangeLine::TcpIpError, source + text);
            });
            break;
    }
}

// Asked on the hand-over thread: answered from the boxes' mirrors.
bool TfrmTester::ExchangeLineChecked(::ExchangeLine kind) const
{
    switch (kind) {
        case ::ExchangeLine::SystemDiagnostic:
            return systemBox_;
        case ::ExchangeLine::BinResultDiagnostic:
            return binResultBox_;
        case ::ExchangeLine::TcpDataDiagnostic:
            return tcpDataBox_;
        case ::ExchangeLine::DatalogDiagnostic:
            return datalogBox_;
        default:
            // Status lines and the two error kinds have no box, so they count as ticked.
            return true;
    }
}

// ---------------------------------------------------------------------------------------------
// The TCP bin results

AnsiString TfrmTester::StationSource(int station)
{
    // Keeps a wrong number from reading outside kStations. Station 3, for example, gives
    // "Tester_ExBox3_Or_B1".
    if (station < 1 || station > 6) return "Tester_ExBox?";
    return "Tester_ExBox" + IntToStr(station) + "_Or_" + kStations[station - 1].Station;
}

void TfrmTester::TcpBinResult(int station, int bin)
{
    const AnsiString source = StationSource(station);
    // The box is read directly, so this method has to run on the GUI thread. The line meets two
    // gates, this box and the TCP data box inside the writer, and appears only when both are
    // ticked.
    if (cbTestBinResultDiagnostic->Checked())
        AddTCPIPDiagnosticLine(source, Trim(source + ": TcpBinResult=" + IntToStr(bin)));
    // With smart bin active the location comes from a lookup of its own and the kind is fixed at
    // 0. Otherwise GetSorterBin is used and a kind goes along with the location.
    if (FlexiBin->SmartBinActivated) {
        // Only negative bins are held back; bin 0 is looked up and exchanged like any other.
        if (bin < 0) {
            AddTCPIPDiagnosticLine(source,
                                   "Result exchange with PLC not started because result < 0.");
            return;
        }
        // StartTestResultExchange returns false when it does not take the result. That leads only
        // to a diagnostic line, and the result is not offered again from here.
        if (!ResultThread->StartTestResultExchange(station, FlexiBin->GetLocationBinSmartBin(bin),
                                                   0))
            AddTCPIPDiagnosticLine(source, "Cannot start executing result exchange with PLC.");
        return;
    }
    if (bin < 0) {
        AddTCPIPDiagnosticLine(source,
                               "TCPIP result exchange with PLC not started because result < 0.");
        return;
    }
    // Goes to GetSorterBin together with the bin and then to the exchange as its third argument,
    // where the other result paths give 0.
    int kind = 0;
    const int location = FlexiBin->GetSorterBin(bin, kind);
    if (!ResultThread->StartTestResultExchange(station, location, kind))
        AddTCPIPDiagnosticLine(source, "Cannot start executing TCPIP result exchange with PLC.");
}

namespace {
constexpr char kNegative[] = "Result exchange with PLC not started because result < 0.";
constexpr char kRefused[] = "Cannot start executing result exchange with PLC.";
}  // namespace

void TfrmTester::EscHResult(int tester, bool resultOnly, int station, bool good, int bin)
{
    // Tester and station are separate numbers: the log names the tester, while the exchange goes
    // by station. Tester 3, for example, reports for station 2.
    const AnsiString source = "Tester" + IntToStr(tester);
    // Only a tester of type 1 whose result-only option is on may start an exchange. For the others
    // the result ends as a log line.
    if (TesterLink(tester)->TesterType != 1 || !resultOnly) {
        AddLogLine(source, "Bin " + IntToStr(bin) + (good ? ": Good" : ": Reject"));
        return;
    }
    AddBinResultDiagnosticLine(source, Trim(source + ": BinResult=" + IntToStr(bin) +
                                            "; TestResult=" + (good ? "Good" : "Reject")));
    // Placed after the diagnostic line, so incoming results can be watched while serial results
    // are switched off for the exchange.
    if (!FlexiBin->RS232TestResultActivated) return;
    if (bin < 0) return AddLogLine(source, kNegative);
    // The lookup is given true for good and rejected units alike; good serves only the log text.
    // ChecksumResult gives its checksum verdict in this place.
    const int location = FlexiBin->GetLocationBin(bin, true);
    const bool armed = ResultThread->StartTestResultExchange(station, location, 0);
    if (SerialRefusalToTell(station, armed, location)) AddLogLine(source, kRefused);
}

bool TfrmTester::SerialRefusalToTell(int station, bool armed, int bin)
{
    // A station without a slot has no memory of earlier refusals, so each of its refusals is told.
    // Slots are indexed by the station number itself, which leaves slot 0 unused.
    if (station < 1 || station >= int(serialRefusalTold_.size())) return !armed;
    std::optional<int>& told = serialRefusalTold_[size_t(station)];
    // An accepted exchange clears the memory, so the next refusal is told again even for the same
    // location.
    if (armed) {
        told.reset();
        return false;
    }
    // Keeps a repeated refusal from filling the log. Location 5 refused twice is told once; a
    // refusal of 7 after it is told, and 5 again after that, since only the last one is
    // remembered. An empty memory equals no number, so a first refusal is always told.
    if (told == bin) return false;
    told = bin;
    return true;
}

void TfrmTester::ChecksumResult(int tester, int station, int bin, int csValue, int csSize,
                                bool valid)
{
    const AnsiString source = "Tester" + IntToStr(tester);
    // Only the low byte of the checksum is shown: 300 appears as 44. The line is written before
    // any test, so results with a bad checksum or a negative bin are seen too.
    AddBinResultDiagnosticLine(
        source,
        Trim(source + ": BinResult=" + IntToStr(bin) + "; CSValue=" + IntToStr(csValue & 255) +
             "; CSSize=" + IntToStr(csSize) + "; ValidCS=" + (valid ? "Yes" : "No")));
    if (!FlexiBin->RS232TestResultActivated) return;
    if (bin < 0) return AddLogLine(source, kNegative);
    // The checksum verdict counts only without smart bin; the smart bin lookup takes the bin
    // alone.
    const int location = FlexiBin->SmartBinActivated ? FlexiBin->GetLocationBinSmartBin(bin)
                                                     : FlexiBin->GetLocationBin(bin, valid);
    const bool armed = ResultThread->StartTestResultExchange(station, location, 0);
    // Past this point the exchange was refused and the refusal is new. So armed is false, and the
    // value in the error line below is 0.
    if (!SerialRefusalToTell(station, armed, location)) return;
    AddLogLine(source, kRefused);
    // Tester 1's lost unit is told whatever the diagnostics mode: its line carries no gate.
    if (tester == 1) AddRS232TransferErrorLine(tester, int(armed));
}

void TfrmTester::Tester1BinResult(vcl::TObject*, bool vTestResult, int vBinNumber)
{
    // Tester 1 has two ways in, this one without a checksum and Tester1RS232BinResultV2 with one.
    // Both report for station 1 and so share its refusal memory.
    EscHResult(1, FlexiBin->ActivateTester1ForTestResultOnly, 1, vTestResult, vBinNumber);
}

void TfrmTester::Tester3BinResult(vcl::TObject*, bool vTestResult, int vBinNumber)
{
    // Tester 3 serves station 2, here and in its checksum handler.
    EscHResult(3, FlexiBin->ActivateTester3ForTestResultOnly, 2, vTestResult, vBinNumber);
}

void TfrmTester::Tester1RS232BinResultV2(vcl::TObject*, int bin, int sum, int size, bool valid)
{
    ChecksumResult(1, 1, bin, sum, size, valid);
}

void TfrmTester::Tester3RS232BinResult(vcl::TObject*, int bin, int sum, int size, bool valid)
{
    ChecksumResult(3, 2, bin, sum, size, valid);
}

void TfrmTester::Tester6RS232BinResult(vcl::TObject*, int bin, int sum, int size, bool valid)
{
    // Tester 6 reports for station 3, not 6, so the number pair must not be evened out.
    ChecksumResult(6, 3, bin, sum, size, valid);
}

void TfrmTester::Tester5RS232BinResult(vcl::TObject*, int bin, int sum, int size, bool valid)
{
    // Tester 5 is the one besides tester 1 whose station has the same number.
    ChecksumResult(5, 5, bin, sum, size, valid);
}

// For the TCP links the link number is the station number, with no mapping as on the serial side.
void TfrmTester::TcpTester1BinResult(int bin) { TcpBinResult(1, bin); }
void TfrmTester::TcpTester2BinResult(int bin) { TcpBinResult(2, bin); }
void TfrmTester::TcpTester3BinResult(int bin) { TcpBinResult(3, bin); }
void TfrmTester::TcpTester4BinResult(int bin) { TcpBinResult(4, bin); }
void TfrmTester::TcpTester5BinResult(int bin) { TcpBinResult(5, bin); }
void TfrmTester::TcpTester6BinResult(int bin) { TcpBinResult(6, bin); }

// ---------------------------------------------------------------------------------------------
// Host commands

void TfrmTester::IssueDadudoCommand(const AnsiString& source)
{
    if (Links.AddOnlineLine)
        Links.AddOnlineLine(DateToStr(Now()) + "  # " + TimeToStr(Now()) + source +
                            ": Dadudo command issued");
    // The online line is already written when the link is looked up, so it appears even if no
    // tester serves the QM host and nothing is sent.
    if (TMC300B* link = QMHostTester()) link->BinDadudoSummary(odHandler);
}

void TfrmTester::IssueTcpDadudoCommand(const AnsiString& source)
{
    if (Links.AddOnlineLine)
        Links.AddOnlineLine(DateToStr(Now()) + "  # " + TimeToStr(Now()) + source +
                            ": TCP Dadudo command issued");
    // QMLink is used without a check, so this may be called only between CreateQMLinks and
    // FreeAll. The same holds for the Dunmir request.
    QMLink->SendDadudoRequest();
}

void TfrmTester::IssueTcpDunmirCommand(const AnsiString& source)
{
    if (Links.AddOnlineLine)
        Links.AddOnlineLine(DateToStr(Now()) + "  # " + TimeToStr(Now()) + source +
                            ": TCP Dunmir Command Issued");
    QMLink->SendDunmirRequest();
}
