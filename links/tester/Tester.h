#pragma once
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

class CBinSorter;
class CHandlerBinSorter;
class CHighYieldBinSorter;
class CLotInfo;
class COtherRejectBinSorter;
class CVisionRejectBinSorter;
class TgButton;
class TTestTCPIP;
class TTestTCPIPServer;

// The tester window, created once at start after the main window and kept for the whole run. It
// owns the bin and lot model, the tester links and the result hand-over thread: every other
// window reaches them through frmTester. Closing it only minimises it. Its log `txtRETester`
// always takes the newest line on top.
class TfrmTester : public vcl::TForm {
public:
    explicit TfrmTester(vcl::TComponent* owner);
    ~TfrmTester() override;

    // ---- Components, in the order of the design ----
    vcl::TRichEdit* txtRETester;
    vcl::TPanel* pnlTop;
    TgButton* btnClose;
    TgButton* btnClear;
    vcl::TCheckBox* cbTesterRS232ResultDiagnostic;
    vcl::TCheckBox* cbTesterTCPIPResultDiagnostic;
    vcl::TCheckBox* cbQMDatalogDiagnostic;

    // ---- Members ----
    // Set and cleared by the host file-link window's "Diagnostics Mode" box.
    bool DiagnosticsMode = false;
    // 256 on machine types 4 and 5, else 128; fixed at construction.
    int SorterBinCount = 128;

    // The bin and lot model, created in the constructor in this order and freed in FormDestroy.
    CBinSorter* BinSorter = nullptr;
    COtherRejectBinSorter* OtherRejectBinSorter = nullptr;
    CLotInfo* LotInfo = nullptr;
    CHighYieldBinSorter* HighYieldBinSorter = nullptr;
    CVisionRejectBinSorter* VisionRejectBinSorter = nullptr;
    CHandlerBinSorter* HandlerBinSorter = nullptr;

    // The TCP tester clients and the QM-host server, created by the constructor after the model
    // and freed in FormDestroy.
    TTestTCPIP* TCPTester1 = nullptr;
    TTestTCPIP* TCPTester2 = nullptr;
    TTestTCPIP* TCPTester3 = nullptr;
    TTestTCPIP* TCPTester4 = nullptr;
    TTestTCPIPServer* QMServer = nullptr;

    void FormClose(vcl::TObject* Sender, vcl::TCloseAction& Action) override;
    void FormDestroy(vcl::TObject* Sender) override;
    void btnCloseClick(vcl::TObject* Sender);
    void btnClearClick(vcl::TObject* Sender);

    // Inserts a line at the top of the tester log without trimming it.
    void InsertLogLine(const AnsiString& line);
    // Deletes lines from the 51st on, then inserts the line at the top: the log never holds more
    // than 51 lines through this writer.
    void InsertTrimmedLogLine(const AnsiString& line);

    // The bin of a TCP tester's "DATA" reply, on the GUI thread.
    void TcpTester1BinResult(int bin);
    void TcpTester2BinResult(int bin);
    void TcpTester3BinResult(int bin);
    void TcpTester4BinResult(int bin);

private:
    void CreateTcpLinks();
    void FreeTcpLinks();
    // The TCP links' and the QM server's lines: gated by their boxes, written through the
    // trimming writer.
    void WriteTcpDiagnosticLine(const AnsiString& source, const AnsiString& text);
    void WriteDatalogDiagnosticLine(const AnsiString& source, const AnsiString& text);
    void WriteTcpBinLine(int testerNo, int bin);
    void WriteTcpIpErrorLine(const AnsiString& text);
    void CreateModel(int machineType);
    void FreeModel();
};

extern TfrmTester* frmTester;
