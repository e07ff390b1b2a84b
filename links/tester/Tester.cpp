#include "links/tester/Tester.h"

#include "core/GButton.h"
#include "links/tester/TestTCPIP.h"
#include "links/tester/TestTCPIPServer.h"
#include "model/BinSorter.h"
#include "model/HandlerBinSorter.h"
#include "model/HighYieldBinSorter.h"
#include "model/LotInfo.h"
#include "model/OtherRejectBinSorter.h"
#include "model/VisionRejectBinSorter.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Design.h"
#include "plc/PCPLC.h"
#include "ui/main/MainForm.h"

TfrmTester* frmTester = nullptr;

namespace {
constexpr int kTrimmedLogLines = 50;
}

TfrmTester::TfrmTester(vcl::TComponent* owner) : vcl::TForm(owner)
{
    using namespace vcl;
    Build(*this,
          FormRow("frmTester")
              .Caption("Test Equipment")
              .FormStyle(fsMDIChild)
              .WindowState(wsMaximized)
              .Bounds(0, 0, 800, 430),
          {VCL_ROW(txtRETester).Align(alClient).Font("Courier New", -13).Init([](TRichEdit& e) {
               e.setPlainText(true);
               e.setReadOnly(true);
           }),
           VCL_ROW(pnlTop).Caption("").Align(alTop).Bounds(0, 0, 800, 45),
           VCL_ROW(btnClose)
               .In("pnlTop")
               .Caption("Close")
               .Bounds(8, 8, 90, 30)
               .OnClick(&TfrmTester::btnCloseClick),
           VCL_ROW(btnClear)
               .In("pnlTop")
               .Caption("Clear Data")
               .Bounds(104, 8, 90, 30)
               .OnClick(&TfrmTester::btnClearClick),
           VCL_ROW(cbTesterRS232ResultDiagnostic)
               .In("pnlTop")
               .Caption("RS232 Comm. Diagnostic")
               .Hint("To activate diagnostic mode to display RS232 test result if this option is "
                     "selected")
               .ShowHint(true)
               .Bounds(208, 4, 170, 17),
           VCL_ROW(cbTesterTCPIPResultDiagnostic)
               .In("pnlTop")
               .Caption("TCPIP Comm. Diagnostic")
               .Hint("To activate diagnostic mode to display TCPIP test result if this option is "
                     "selected")
               .ShowHint(true)
               .Bounds(208, 24, 170, 17),
           VCL_ROW(cbQMDatalogDiagnostic)
               .Caption("Datalog Diagnostic")
               .Hint("To activate diagnostic mode to display TCPIP QM Datalog if this option is "
                     "selected")
               .ShowHint(true)
               .Bounds(392, 4, 150, 17)
               .In("pnlTop")});

    DiagnosticsMode = false;
    const int machineType = frmMainForm ? frmMainForm->MachineType : 0;
    SorterBinCount = (machineType == 4 || machineType == 5) ? 256 : 128;
    CreateModel(machineType);
    CreateTcpLinks();
}

TfrmTester::~TfrmTester() { FreeModel(); }

// The model in the order each part needs the ones before it. A failure inside one of the model
// constructors reports itself and is not caught here.
void TfrmTester::CreateModel(int machineType)
{
    BinSorter = new CBinSorter(unsigned(SorterBinCount));
    BinSorter->NameBinsForMachineType(machineType);
    OtherRejectBinSorter = new COtherRejectBinSorter(400);
    OtherRejectBinSorter->NameBins();
    LotInfo = new CLotInfo();
    HighYieldBinSorter = new CHighYieldBinSorter(40);
    HighYieldBinSorter->NameBins();
    VisionRejectBinSorter = new CVisionRejectBinSorter(40);
    VisionRejectBinSorter->NameBins();
    HandlerBinSorter = new CHandlerBinSorter(82);
    HandlerBinSorter->NameBins();
}

void TfrmTester::FreeModel()
{
    delete BinSorter;
    BinSorter = nullptr;
    FreeTcpLinks();
    delete OtherRejectBinSorter;
    OtherRejectBinSorter = nullptr;
    delete LotInfo;
    LotInfo = nullptr;
    delete HighYieldBinSorter;
    HighYieldBinSorter = nullptr;
    delete VisionRejectBinSorter;
    VisionRejectBinSorter = nullptr;
    delete HandlerBinSorter;
    HandlerBinSorter = nullptr;
}

namespace {
void RequestMachineStop()
{
    if (frmMainForm && frmMainForm->PCPLC) frmMainForm->PCPLC->StopRequest = true;
}
}  // namespace

// The four TCP clients with their tester number, device and station name, those set to connect
// connected, then the QM server given them and opened when it is set to listen.
void TfrmTester::CreateTcpLinks()
{
    TTestTCPIP** links[4] = {&TCPTester1, &TCPTester2, &TCPTester3, &TCPTester4};
    void (TfrmTester::*results[4])(int) = {
        &TfrmTester::TcpTester1BinResult, &TfrmTester::TcpTester2BinResult,
        &TfrmTester::TcpTester3BinResult, &TfrmTester::TcpTester4BinResult};
    for (int n = 1; n <= 4; ++n) {
        const bool odd = n % 2 == 1;
        auto* link = new TTestTCPIP(n, odd ? "QM0001" : "QM0002", odd ? "ZT1" : "ZT2", 0, "1");
        link->OnBinResult = [this, r = results[n - 1]](int bin) { (this->*r)(bin); };
        link->OnDiagnosticLine = [this](const AnsiString& source, const AnsiString& text) {
            WriteTcpDiagnosticLine(source, text);
        };
        link->OnTcpIpError = [this](const AnsiString& text) { WriteTcpIpErrorLine(text); };
        link->OnStopRequest = RequestMachineStop;
        *links[n - 1] = link;
    }
    bool anyConnect = false;
    for (TTestTCPIP** link : links) {
        if (!(*link)->ConnectTester) continue;
        (*link)->Connect();
        anyConnect = true;
    }
    cbTesterTCPIPResultDiagnostic->setVisible(anyConnect);

    QMServer = new TTestTCPIPServer();
    QMServer->OnDiagnosticLine = [this](const AnsiString& source, const AnsiString& text) {
        WriteDatalogDiagnosticLine(source, text);
    };
    QMServer->OnTcpIpError = [this](const AnsiString& text) { WriteTcpIpErrorLine(text); };
    QMServer->OnConnectionLine = [this](const AnsiString& text) {
        InsertTrimmedLogLine(TimeToStr(Now()) + ": QM Host | " + text);
    };
    QMServer->OnStopRequest = RequestMachineStop;
    QMServer->SetTesterLinks(TCPTester1, TCPTester2, TCPTester3, TCPTester4);
    if (QMServer->ConnectServer) QMServer->Open();
    cbQMDatalogDiagnostic->setVisible(QMServer->ConnectServer);
}

void TfrmTester::FreeTcpLinks()
{
    for (TTestTCPIP** link : {&TCPTester1, &TCPTester2, &TCPTester3, &TCPTester4}) {
        delete *link;
        *link = nullptr;
    }
    delete QMServer;
    QMServer = nullptr;
}

void TfrmTester::WriteTcpDiagnosticLine(const AnsiString& source, const AnsiString& text)
{
    if (cbTesterTCPIPResultDiagnostic->Checked())
        InsertTrimmedLogLine(TimeToStr(Now()) + ": " + source + " | " + text);
}

void TfrmTester::WriteDatalogDiagnosticLine(const AnsiString& source, const AnsiString& text)
{
    if (cbQMDatalogDiagnostic->Checked())
        InsertTrimmedLogLine(TimeToStr(Now()) + ": " + source + " | " + text);
}

// Until the error window takes TCP/IP errors, they go to the tester log.
void TfrmTester::WriteTcpIpErrorLine(const AnsiString& text)
{
    InsertTrimmedLogLine(TimeToStr(Now()) + ": TcpIp | " + text);
}

// Until the TCP result path hands the bin to the PLC, the bin is only logged.
void TfrmTester::WriteTcpBinLine(int testerNo, int bin)
{
    WriteTcpDiagnosticLine("TCPTester" + IntToStr(testerNo), "Bin " + IntToStr(bin));
}

void TfrmTester::TcpTester1BinResult(int bin) { WriteTcpBinLine(1, bin); }
void TfrmTester::TcpTester2BinResult(int bin) { WriteTcpBinLine(2, bin); }
void TfrmTester::TcpTester3BinResult(int bin) { WriteTcpBinLine(3, bin); }
void TfrmTester::TcpTester4BinResult(int bin) { WriteTcpBinLine(4, bin); }

void TfrmTester::FormClose(vcl::TObject*, vcl::TCloseAction& Action) { Action = vcl::caMinimize; }

void TfrmTester::FormDestroy(vcl::TObject*) { FreeModel(); }

void TfrmTester::btnCloseClick(vcl::TObject*) { Close(); }

void TfrmTester::btnClearClick(vcl::TObject*) { txtRETester->Clear(); }

void TfrmTester::InsertLogLine(const AnsiString& line) { txtRETester->Lines()->Insert(0, line); }

void TfrmTester::InsertTrimmedLogLine(const AnsiString& line)
{
    auto* lines = txtRETester->Lines();
    while (lines->Count() > kTrimmedLogLines) lines->Delete(lines->Count() - 1);
    lines->Insert(0, line);
}
