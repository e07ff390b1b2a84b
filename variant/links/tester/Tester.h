#pragma once
#include "core/ComPortSetting.h"
#include "links/tester/ExchangeLinks.h"
#include "links/tester/MC300B.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "qmhost/QMCombineDatalogTCPIP.h"
#include "qmhost/QMTCPIP.h"

#include <array>
#include <functional>
#include <optional>
#include <vector>

class CBinSorter;
class CFlexiBin;
class CLotInfo;
class CLotManager;
class COrvoNet;
class COtherRejectBinSorter;
class CPLCReadDB53;
class CPLCUserSettings;
class CQuelmMaster;
class CTapeStation;
class TGlobalVariable;
class TgButton;
class tManageXmtTestResultWtPLC;
class TTestTCPIP;
class TTestTCPIPServer;

// What a detape abort report reports of its detaper: the first texts of the reel's running
// record, the total reel quantity and the detaped quantity as the detape window shows them.
struct TDetapeAbortInputs {
    std::vector<AnsiString> Record;
    AnsiString TotalReelQty;
    AnsiString DetapedQty;
};

// What the variant's tester form reaches of the windows above it (the program binds it in
// app/TesterBinding.cpp before the forms are made); an unset hook answers "nothing there".
struct TTesterFormLinks {
#define KV_HOOK(name, ...) __VA_ARGS__ name;
#include "links/tester/TesterFormLinks.def"
#undef KV_HOOK
};

// The variant's "Test Equipment" window, made once at start after the main window and kept for
// the whole run. It owns the 128-bin model, the six serial testers, the six TCP test stations
// (A1, A2, B1, B2, A3, B3), the QM-host datalog server, the result hand-over thread and the QM
// host's lot and combine-datalog links; every other window reaches them through frmTester. Its
// log `txtRETester` takes the newest line on top and is written by the links, the hand-over
// thread and the other windows through the nine writers below. Closing it only minimises it.
class TfrmTester : public vcl::TForm {
public:
    // Serial tester n's link (1 to 6); none for another number or before the link is made.
    TMC300B* TesterLink(int n) const;
    explicit TfrmTester(vcl::TComponent* owner);
    ~TfrmTester() override;

    // The program's links, set by the composition root before the forms are made.
    static TTesterFormLinks& ProgramLinks();

    // ---- Components ----
    TMC300B* Tester1;
    TMC300B* Tester2;
    TMC300B* Tester3;
    TMC300B* Tester4;
    TMC300B* Tester5;
    TMC300B* Tester6;
    vcl::TRichEdit* txtRETester;
    vcl::TPanel* pnlTop;
    TgButton* btnClose;
    TgButton* btnClear;
    vcl::TCheckBox* cbTestBinResultDiagnostic;
    vcl::TCheckBox* cbTestTcpDataDiagnostic;
    vcl::TCheckBox* cbTestSystemDiagnostic;
    vcl::TCheckBox* cbQMDatalogDiagnostic;

    // ---- Members ----
    TTesterFormLinks Links;
    // Set and cleared by the host file-link window's "Diagnostics Mode" box.
    bool DiagnosticsMode = false;
    unsigned BinCount = 128;
    AnsiString TesterCommSettings[6];

    // The model, made by the constructor and freed by FormDestroy (index 0 = station 1).
    CTapeStation* TapeStations[12] = {};
    CBinSorter* BinSorter = nullptr;
    CQuelmMaster* QuelmMaster = nullptr;
    COtherRejectBinSorter* OtherRejectBinSorter = nullptr;
    CLotInfo* LotInfo = nullptr;
    // The host file link's two lot sides ("1" first; side 2 is freed before side 1) and the
    // dual-lot manager over them.
    COrvoNet* OrvoNet1 = nullptr;
    COrvoNet* OrvoNet2 = nullptr;
    CLotManager* LotManager = nullptr;
    CFlexiBin* FlexiBin = nullptr;
    // The six test stations (TcpTester1 A1 ... TcpTester6 B3), the QM-host server (given the
    // first four), the hand-over thread and the QM host's two links.
    TTestTCPIP* TcpTester1 = nullptr;
    TTestTCPIP* TcpTester2 = nullptr;
    TTestTCPIP* TcpTester3 = nullptr;
    TTestTCPIP* TcpTester4 = nullptr;
    TTestTCPIP* TcpTester5 = nullptr;
    TTestTCPIP* TcpTester6 = nullptr;
    TTestTCPIPServer* TcpServer = nullptr;
    tManageXmtTestResultWtPLC* ResultThread = nullptr;
    TQMTCPIP* QMLink = nullptr;
    TQMCombineDatalogTCPIP* QMCombineDatalogLink = nullptr;

    // ---- The reel reports to the QM host over a serial tester of type 5 (index 0 = station,
    // detape tape or detaper 1). The hand-over thread reads the settled flags and sets them on its
    // time-out; the report (made on the GUI thread through the thread's synchronised call) and
    // the GUI thread's answer handlers write the rest. ----
    struct TTapeReelReport {
        AnsiString LabelFirst, LabelSecond, LabelRest, TapedQuantity, RequiredQuantity;
    };
    struct TDetapeTapeReport {
        // DetapeRecord as sent; Taken the list it was made from, what its settling empties.
        AnsiString LabelRest, LabelSecond, LabelFirst, TapedQuantity, DetapeRecord, Taken;
    };
    struct TDetapeAbortReport {
        AnsiString Field1, Field2, Field3, Field4, RemainingQuantity, LabelAndRemaining;
    };
    TTapeReelReport TapeReelReport[6];
    std::atomic<bool> TapeReelReportSettled[6] = {true, true, true, true, true, true};
    int TapeTCRSendCount[6] = {};
    int TapeTARSendCount[6] = {};
    TDetapeTapeReport DetapeTapeReport[2];
    std::atomic<bool> DetapeTapeReportSettled[2] = {true, true};
    int DetapeTapeDTCRSendCount[2] = {};
    int DetapeTapeDTARSendCount[2] = {};
    TDetapeAbortReport DetapeAbortReport[3];
    std::atomic<bool> DetapeAbortReportSettled[3] = {true, true, true};
    int DetapeDARSendCount[3] = {};
    // The last report settled by the third refusal, not by an acknowledgement: the hand-over
    // thread then tells no success.
    std::atomic<bool> TapeReelReportGivenUp[6] = {};
    std::atomic<bool> DetapeTapeReportGivenUp[2] = {};
    std::atomic<bool> DetapeAbortReportGivenUp[3] = {};

    void FormClose(vcl::TObject* Sender, vcl::TCloseAction& Action) override;
    void FormDestroy(vcl::TObject* Sender) override;
    void btnCloseClick(vcl::TObject* Sender);
    void btnClearClick(vcl::TObject* Sender);

    // ---- Serial ports ----
    // True when the port is open afterwards; a port already open only has its queues cleared.
    bool OpenTester1Port();
    bool OpenTester2Port();
    bool OpenTester3Port();
    bool OpenTester4Port();
    bool OpenTester5Port();
    bool OpenTester6Port();
    bool OpenTesterPort(int n);
    // The Run menu's test programming platform takes testers 1 and 2's ports while it runs.
    void CloseTester1Port();
    void CloseTester2Port();
    void CloseTesterPort(int n);
    // The text of a tester's response code; "" outside the table.
    static AnsiString GetZU300BResponseText(int code);
    void TesterZU300BResponse(int n, int code);

    // ---- The tester log (GUI thread; from another thread a synchronised call) ----
    void AddRS232TransferErrorLine(int tester, int value);
    void AddStatusLine(const AnsiString& source, const AnsiString& text, bool stopMachine);
    void AddLogLine(const AnsiString& source, const AnsiString& text);
    // A plain line at the top of the log, trimmed to its last 50 lines (also the bin
    // re-assignment windows' failure lines).
    void InsertTrimmedLogLine(const AnsiString& line);
    void AddBinResultDiagnosticLine(const AnsiString& source, const AnsiString& text);
    void AddTCPIPDiagnosticLine(const AnsiString& source, const AnsiString& text);
    void AddTCPIPErrorLine(const AnsiString& source, const AnsiString& text);
    void AddDatalogDiagnosticLine(const AnsiString& source, const AnsiString& text);
    void AddDatalogErrorLine(const AnsiString& source, const AnsiString& text);
    void AddSystemDiagnosticLine(const AnsiString& source, const AnsiString& text);
    // The hand-over thread's lines, routed by their kind.
    void ExchangeLine(::ExchangeLine kind, const AnsiString& source, const AnsiString& text);
    bool ExchangeLineChecked(::ExchangeLine kind) const;

    // ---- Results ----
    // The serial testers' results, each to its station's result job: tester 1 to A1, tester 3
    // to A2, tester 6 to B1, tester 5 to A3 (plain "H" results only from a tester of type 1 kept
    // for test results only).
#include "links/tester/TesterSerialHandlers.h"
    void TcpTester5BinResult(int bin);
    void TcpTester6BinResult(int bin);
    // Station k (1 to 6): "Tester_ExBox<k>_Or_<station>".
    static AnsiString StationSource(int station);
    void TcpBinResult(int station, int bin);

    // ---- Host commands over the QM link ----
    void IssueDadudoCommand(const AnsiString& source);
    void IssueTcpDadudoCommand(const AnsiString& source);
    void IssueTcpDunmirCommand(const AnsiString& source);

    // A new lot of the host file link: "Reissue Record ON" and the record-on request to each
    // tester of an active side (side 2 only on the twin machine).
    void ReissueRecordOn();

    // ---- The QM host's remote control through serial tester 2 (TesterRemoteControl.cpp) ----
    // "MS" (a single-bin map) is applied, refused or left to a re-assignment window; the other
    // commands are only logged.
    void Tester2RemoteControl(vcl::TObject* Sender, const AnsiString& strCmd,
                              const AnsiString& strData);

    // ---- Reel reports (TesterReelReports.cpp) ----
    void SendTapeReelReport(int tape);
    // The detape reel report of tape 1 or 2 (DTCR or DTAR, with the tape's detaped reels) and
    // the abort report of detaper 1 to 3 (DDAR; always sent, then the detaper's reel-loaded bit
    // of DB52 falls), both on the hand-over thread's synchronised call.
    void SendDetapeTapeReport(int tape);
    void SendDetapeAbortReport(int detaper);
    // The reports' answers come to the handlers of TesterSerialHandlers.h.
    // Tester1 when open, of type 5 and not kept for test results only; else Tester2 when open
    // and of type 5; else none.
    TMC300B* QMHostTester() const;

    // Stops the hand-over thread and waits for it (FormDestroy, and the main window's close, since
    // the thread's links reach the main window's PLC link); a second call does nothing.
    void StopResultThread();

private:
    void CreateModel();
    void CreateTcpLinks();
    void CreateResultThread();
    void CreateQMLinks();
    void BindTesterEvents();
    void WriteForceNewTapeReelScan();
    void FreeAll();
    void AddGatedLine(bool on, const AnsiString& line);
    void ReelAnswerLine(const AnsiString& text);
    // A reel answer counts only while its report is outstanding: a repeated acknowledgement, or
    // a refusal of a report already settled, would clear or re-send the next reel's. False, with
    // a line naming the answer (`what`, e.g. "Tester1: Received Tape1 DTCR"), when it is not.
    bool ReelReportOutstanding(bool settled, const AnsiString& what, const AnsiString& data);
    void TapeReelAnswer(int tester, TMC300B* link, const AnsiString& cmd, int tape,
                        const AnsiString& data);
    // The QM host's lot function on serial tester n: "NP" and "RR" go to the lot start, tester
    // 1's "PROTOCOL" has the lot summary sent.
    void LotFunction(int n, const AnsiString& cmd, const AnsiString& data);
    void SendLotProtocol();
    void RemoteSingleBinMap(const AnsiString& data);
    void EscHResult(int tester, bool resultOnly, int station, bool good, int bin);
    void ChecksumResult(int tester, int station, int bin, int csValue, int csSize, bool valid);
    // Whether a serial result (its handler bin) the station's job refused is to be told: once
    // for the unit at the station, so that a tester sending a burst of one result, or sending it
    // again and again, is told of once until the station next takes a result.
    bool SerialRefusalToTell(int station, bool armed, int bin);
    std::array<std::optional<int>, 7> serialRefusalTold_;  // the bin last told, by station
    // The four boxes as the hand-over thread reads them (a widget is the GUI thread's): each box
    // keeps its mirror on every change (a box fires OnClick when its state is set).
    std::atomic<bool> binResultBox_{false}, tcpDataBox_{false}, systemBox_{false},
        datalogBox_{false};
    bool destroyed_ = false;
};

extern TfrmTester* frmTester;
