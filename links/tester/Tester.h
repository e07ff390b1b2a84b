#pragma once
#include "links/tester/MC300B.h"
#include "links/tester/TesterQMBindings.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <mutex>

class CBinSorter;
struct TReassignBinLinks;
struct TSingleBinMap;
class CFlexiBin;
class CHandlerBinSorter;
class CHighYieldBinSorter;
class CLotInfo;
class CLotManagement;
class CLotManager;
class COrvoNet;
class COtherRejectBinSorter;
class CPLCUserSettings;
class CQuelmMaster;
class CTapeStation;
class CVisionRejectBinSorter;
class TCommUnitIDTester;
class TgButton;
class IHandOverPeers;
class tManageXmtTestResultWtPLC;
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
    // The six serial tester links, StationID 1 to 6; owned by the form.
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
    vcl::TCheckBox* cbTesterRS232ResultDiagnostic;
    vcl::TCheckBox* cbTesterTCPIPResultDiagnostic;
    vcl::TCheckBox* cbQMDatalogDiagnostic;
    TCommUnitIDTester* CommUnitIDTester1;

    // ---- Members ----
    // Set and cleared by the host file-link window's "Diagnostics Mode" box.
    bool DiagnosticsMode = false;
    // 256 on machine types 4 and 5, else 128; fixed at construction.
    int SorterBinCount = 128;
    // The tester acknowledgement wait of the lot start: a 1000 ms timer counting
    // AcknowledgeCountdown (ms) down; AcknowledgeState 99 idle, 2 waiting, 0 acknowledged,
    // 1 rejected.
    vcl::TTimer* AcknowledgeTimer = nullptr;
    int AcknowledgeCountdown = 0;
    int AcknowledgeState = 99;

    // The bin and lot model, created in the constructor and freed in FormDestroy.
    CQuelmMaster* QuelmMaster = nullptr;
    // Stations 1 to 12, index 0 = station 1; the array is handed to the host file-link objects
    // and to lot management.
    CTapeStation* TapeStations[12] = {};
    CBinSorter* BinSorter = nullptr;
    // The host file-link objects of sides "1" and "2".
    COrvoNet* OrvoNet1 = nullptr;
    COrvoNet* OrvoNet2 = nullptr;
    CLotManager* LotManager = nullptr;
    // Made after the sorter and the lot objects with 128 location bins on every machine type.
    // The result hand-over thread calls its DB182/183/184 writes from its own thread.
    CFlexiBin* FlexiBin = nullptr;
    COtherRejectBinSorter* OtherRejectBinSorter = nullptr;
    CLotInfo* LotInfo = nullptr;
    CLotManagement* LotManagement = nullptr;
    CHighYieldBinSorter* HighYieldBinSorter = nullptr;
    CVisionRejectBinSorter* VisionRejectBinSorter = nullptr;
    CHandlerBinSorter* HandlerBinSorter = nullptr;
    // The result hand-over thread, running from construction until FormDestroy stops it, and
    // what it reaches beyond DB52 and DB53.
    tManageXmtTestResultWtPLC* HandOverThread = nullptr;
    std::unique_ptr<IHandOverPeers> HandOverPeers;
    // The program's hand-over peers for a tester form, set by the composition root (app/bindings)
    // before the first form is made; unset, the thread's peers answer as not configured.
    static std::function<std::unique_ptr<IHandOverPeers>(TfrmTester&)> ProgramHandOverPeers;
    // Hands the sorter of the bin model to the machine statistics, whose sort-bin report
    // variables read it: the form's sorter once it is built, none before the form frees it. Set
    // by the composition root; unset, the statistics see no sorter.
    static std::function<void(CBinSorter*)> ProgramMachineDataSorter;
    // The hand-over thread reads the two diagnostic boxes in its passes; a widget is the GUI
    // thread's, so it reads these mirrors, which the boxes keep (a box fires OnClick on every
    // change).
    std::atomic<bool> TCPIPDiagnosticMirror{false};
    std::atomic<bool> DatalogDiagnosticMirror{false};

    // The TCP tester clients and the QM-host server, created by the constructor after the model
    // and freed in FormDestroy.
    TTestTCPIP* TCPTester1 = nullptr;
    TTestTCPIP* TCPTester2 = nullptr;
    TTestTCPIP* TCPTester3 = nullptr;
    TTestTCPIP* TCPTester4 = nullptr;
    TTestTCPIPServer* QMServer = nullptr;

    // The serial settings text last built for testers 1 to 6 ("19200,n,8,1"); empty until then.
    AnsiString TesterCommSettings[6];

    // The reel reports to the QM host, kept for re-sends on refusal (index 0 = station or
    // detaper 1). The hand-over thread fills and polls them while the GUI thread's acknowledgement
    // handlers settle them: flags and counters are atomics, the texts are taken under
    // ReelReportLock. Every flag is true, every counter 0 and every text empty at creation.
    struct TapeReelReport {
        AnsiString LabelTail, LabelSecond, LabelFirst, TapedQuantity, RequiredQuantity;
    };
    struct DetapeTapeReelReport : TapeReelReport {
        // DetapeRecord as sent; Taken the list it was made from, what its settling empties.
        AnsiString DetapeRecord, Taken;
    };
    struct DetapeAbortReelReport {
        AnsiString LabelField1, LabelField2, LabelField3, LabelField4, RemainingQuantity,
            LabelAndRemaining;
    };
    std::atomic<int> TapeCompleteRetries[6] = {};
    std::atomic<int> TapeIncompleteRetries[6] = {};
    std::atomic<bool> TapeReportAcknowledged[6] = {true, true, true, true, true, true};
    std::mutex ReelReportLock;
    TapeReelReport TapeReport[6];
    DetapeTapeReelReport DetapeTapeReport[2];
    DetapeAbortReelReport DetapeAbortReport[3];
    std::atomic<int> DetapeTapeCompleteRetries[2] = {};
    std::atomic<int> DetapeTapeIncompleteRetries[2] = {};
    std::atomic<int> DetapeAbortRetries[3] = {};
    std::atomic<bool> DetapeTapeReportAcknowledged[2] = {true, true};
    std::atomic<bool> DetapeAbortAcknowledged[3] = {true, true, true};
    // The kind each stored tape report went out as, so a refusal re-sends the report it refuses
    // (under ReelReportLock).
    enum class ReelReportKind : unsigned char { None, Complete, Incomplete };
    ReelReportKind TapeReportKind[6] = {};
    ReelReportKind DetapeTapeReportKind[2] = {};
    // Set by the lot-combine dialog's end-lot action; read and cleared by the hand-over thread's
    // end-lot tape datalog job.
    std::atomic<bool> EndLotConfirmed{false};

    // ---- Ports and port events (TesterPorts.cpp) ----
    // Each tester's settings text from the settings object's COMPORT group.
    void BuildTester1CommSettings();
    void BuildTester2CommSettings();
    void BuildTester3CommSettings();
    void BuildTester4CommSettings();
    void BuildTester5CommSettings();
    void BuildTester6CommSettings();
    // True when the port is open afterwards. A port already open is only reset. A port text whose
    // characters after "COM" are not a number raises EConvertError (the main window reports it).
    bool OpenTester1Port();
    bool OpenTester2Port();
    bool OpenTester3Port();
    bool OpenTester4Port();
    bool OpenTester5Port();
    bool OpenTester6Port();
    bool OpenUnitIDTesterPort();
    // Clear both queues; a refusal is shown in a box and changes nothing else.
    void ResetTester1Port();
    void ResetTester2Port();
    void ResetTester3Port();
    void ResetTester4Port();
    void ResetTester5Port();
    void ResetTester6Port();
    void ResetUnitIDTesterPort();
    // Reset, then close; the caller checks that the port is open.
    void CloseTester1Port();
    void CloseTester2Port();
    // The port events: they only write lines, never act on the port.
    void Tester1DataAvailable(vcl::TObject* Sender);
    void Tester2DataAvailable(vcl::TObject* Sender);
    void Tester3DataAvailable(vcl::TObject* Sender);
    void Tester4DataAvailable(vcl::TObject* Sender);
    void Tester5DataAvailable(vcl::TObject* Sender);
    void Tester6DataAvailable(vcl::TObject* Sender);
    void Tester1UnknownEscData(vcl::TObject* Sender, const AnsiString& vString);
    void Tester2UnknownEscData(vcl::TObject* Sender, const AnsiString& vString);
    void Tester3UnknownEscData(vcl::TObject* Sender, const AnsiString& vString);
    void Tester4UnknownEscData(vcl::TObject* Sender, const AnsiString& vString);
    void Tester5UnknownEscData(vcl::TObject* Sender, const AnsiString& vString);
    void Tester6UnknownEscData(vcl::TObject* Sender, const AnsiString& vString);
    void Tester1ZU300BResponse(vcl::TObject* Sender, EnumMCResponse intErrorCode);
    void Tester2ZU300BResponse(vcl::TObject* Sender, EnumMCResponse intErrorCode);
    void Tester3ZU300BResponse(vcl::TObject* Sender, EnumMCResponse intErrorCode);
    void Tester4ZU300BResponse(vcl::TObject* Sender, EnumMCResponse intErrorCode);
    void Tester5ZU300BResponse(vcl::TObject* Sender, EnumMCResponse intErrorCode);
    void Tester6ZU300BResponse(vcl::TObject* Sender, EnumMCResponse intErrorCode);
    void Tester1CommTimeout(vcl::TObject* Sender);
    void Tester2CommTimeout(vcl::TObject* Sender);
    void Tester3CommTimeout(vcl::TObject* Sender);
    void Tester4CommTimeout(vcl::TObject* Sender);
    void Tester5CommTimeout(vcl::TObject* Sender);
    void Tester6CommTimeout(vcl::TObject* Sender);
    void Tester1ErrorOccured(vcl::TObject* Sender, long dwErrorCode);
    void Tester2ErrorOccured(vcl::TObject* Sender, long dwErrorCode);
    void Tester3ErrorOccured(vcl::TObject* Sender, long dwErrorCode);
    void Tester4ErrorOccured(vcl::TObject* Sender, long dwErrorCode);
    void Tester5ErrorOccured(vcl::TObject* Sender, long dwErrorCode);
    void Tester6ErrorOccured(vcl::TObject* Sender, long dwErrorCode);
    // Inserts the line at the top unless the top line is the same text.
    void InsertLogLineUnlessRepeated(const AnsiString& line);

    // Re-arranges the main window's children and refreshes the diagnostic boxes for a user
    // entitled to the Tester menu; minimises the window for anybody else.
    void FormResize(vcl::TObject* Sender) override;
    void FormClose(vcl::TObject* Sender, vcl::TCloseAction& Action) override;
    void FormDestroy(vcl::TObject* Sender) override;
    void btnCloseClick(vcl::TObject* Sender);
    void btnClearClick(vcl::TObject* Sender);
    // What the unit-ID tester sent, whatever the diagnostic boxes say; a repeat of the top line
    // (the same text within the same second) is not written again.
    void CommUnitIDTester1ReceivedData(vcl::TObject* Sender, const AnsiString& vString);
    void CommUnitIDTester1InvalidMsg(vcl::TObject* Sender, const AnsiString& vString);

    // The tester links' events handled here (the others are bound by their own handlers).
    void Tester1AemulusResponse(vcl::TObject* Sender, EnumMCResponse intErrorCode,
                                const AnsiString& StationID);
    void Tester2AemulusResponse(vcl::TObject* Sender, EnumMCResponse intErrorCode,
                                const AnsiString& StationID);
    void Tester3AemulusResponse(vcl::TObject* Sender, EnumMCResponse intErrorCode,
                                const AnsiString& StationID);
    void Tester1TestLowYieldLimitTrigger(vcl::TObject* Sender, const AnsiString& vString);
    void Tester1ConsecutiveTestFailTrigger(vcl::TObject* Sender, const AnsiString& vString);

    // The text of a tester's response code; empty for a code outside the table.
    static AnsiString GetZU300BResponseText(EnumMCResponse code);

    // The acknowledgement wait: the lot start begins it, starts the timer and shows the status
    // window modally; the ticks end it by the answer or the time-out.
    void CreateAcknowledgeTimer();
    void BeginTesterAcknowledgeWait(int timeoutMs, const AnsiString& caption,
                                    const AnsiString& message);
    void StartAcknowledgeTimer();
    void StopAcknowledgeTimer();
    void AcknowledgeTimerTick(vcl::TObject* Sender);
    void ShowAemulusResponse(int tester, EnumMCResponse code, const AnsiString& stationId);

    // The log writers, each gated by its own switch; all keep the log at 51 lines. Called from
    // another thread they run on the GUI thread through a synchronised call.
    void AddLogLine(const AnsiString& source, const AnsiString& text);
    void AddResultDiagnosticLine(const AnsiString& source, const AnsiString& text);
    void AddTCPIPDiagnosticLine(const AnsiString& source, const AnsiString& text);
    void AddDatalogDiagnosticLine(const AnsiString& source, const AnsiString& text);
    void AddRS232DiagnosticLine(const AnsiString& source, const AnsiString& text);
    // Always written; with requestStop the machine is asked to stop, as the Stop button does.
    void AddHandOverLogLine(const AnsiString& head, const AnsiString& text, bool requestStop);

    // Inserts a line at the top of the tester log without trimming it.
    void InsertLogLine(const AnsiString& line);
    // Deletes lines from the 51st on, then inserts the line at the top: the log never holds more
    // than 51 lines through this writer.
    void InsertTrimmedLogLine(const AnsiString& line);

    // ---- The result path and the QM host's bin maps (TesterResults.cpp), GUI thread ----
    // Each tested unit's result, as its tester reports it, armed on one of the hand-over thread's
    // four result channels. A channel whose previous result the PLC has not yet taken refuses it
    // ("Cannot start executing ..."): a repeated frame reaches the PLC once.
    void Tester2BinResult(vcl::TObject* Sender, bool vTestResult, int vBinNumber);
    void Tester4BinResult(vcl::TObject* Sender, bool vTestResult, int vBinNumber);
#include "links/tester/TesterSerialHandlers.h"

    // ---- The QM host through the tester links: lot functions, remote control, records and
    // summaries (TesterLotFunctions.cpp, TesterRemoteControl.cpp, TesterRecords.cpp) ----
    TTesterQMBindings QMBindings;
    // The link that received the last accepted "PE"; the worker thread's QM reference sequence
    // answers through it (AckDeferredLotFunction, from any thread).
    std::atomic<TMC300B*> LotFunctionTester{nullptr};
    bool AckDeferredLotFunction(const AnsiString& cmd, const AnsiString& data);
    void Tester1LotFunction(vcl::TObject* Sender, const AnsiString& strCmd,
                            const AnsiString& strData, const AnsiString& strChipType);
    void Tester2LotFunction(vcl::TObject* Sender, const AnsiString& strCmd,
                            const AnsiString& strData, const AnsiString& strChipType);
    void Tester3LotFunction(vcl::TObject* Sender, const AnsiString& strCmd,
                            const AnsiString& strData, const AnsiString& strChipType);
    void Tester4LotFunction(vcl::TObject* Sender, const AnsiString& strCmd,
                            const AnsiString& strData, const AnsiString& strChipType);
    void Tester1RemoteControl(vcl::TObject* Sender, const AnsiString& strCmd,
                              const AnsiString& strData);
    void Tester2RemoteControl(vcl::TObject* Sender, const AnsiString& strCmd,
                              const AnsiString& strData);
    void Tester3RemoteControl(vcl::TObject* Sender, const AnsiString& strCmd,
                              const AnsiString& strData);
    void Tester4RemoteControl(vcl::TObject* Sender, const AnsiString& strCmd,
                              const AnsiString& strData);
#define KV_TESTER_RECORD_HANDLERS(N)                                                    \
    void Tester##N##RecordHeader(vcl::TObject* Sender, const AnsiString& vString);      \
    void Tester##N##RecordData(vcl::TObject* Sender, const AnsiString& vString);        \
    void Tester##N##BinQtySummaryData(vcl::TObject* Sender, const AnsiString& vString); \
    void Tester##N##DadudoSummaryData(vcl::TObject* Sender, const AnsiString& vString); \
    void Tester##N##DatalogHeaderData(vcl::TObject* Sender, const AnsiString& vString);
    KV_TESTER_RECORD_HANDLERS(1)
    KV_TESTER_RECORD_HANDLERS(2)
    KV_TESTER_RECORD_HANDLERS(3)
    KV_TESTER_RECORD_HANDLERS(4)
#undef KV_TESTER_RECORD_HANDLERS
    // Record output on again at every tester a recording host-link side uses (the lot start
    // calls it); the Dadudo request for bins without a name (callers name themselves).
    void ReissueRecordOn();
    void IssueDadudoCommand(const AnsiString& source);
    int QMMachineType() const;
    // Binds the handlers above to Tester1..Tester4 (the constructor calls it).
    void BindQMHostEvents();

    // ---- Reel reports to the QM host (TesterReelReports.cpp), GUI thread ----
    // The hand-over thread's reel jobs post the three reports to the GUI thread and, once they
    // have run, wait for their flags; the host's replies settle them or have them re-sent, at most
    // twice. Tape 1 to 6, detape tape 1 and 2, detaper 1 to 3; any other number does nothing.
    void SendTapeReelReport(int tape);
    void SendDetapeTapeReelReport(int tape);
    void SendDetapeAbortReport(int detaper);
    // The reports' answers come to the handlers of TesterSerialHandlers.h.
    // Tester1 when its port is open, it is of type 5 and not kept for test results only; else
    // Tester2 when open and of type 5; else none.
    TMC300B* QMHostTester() const;
    // The tester form's link that the master-host options hold; none when they hold none.
    TMC300B* MasterLinkTester() const;
    // DB52 as the QM handlers write it: the bound block, else the main window's.
    CPLCUserSettings* QMUserSettings() const;
    // Lot functions and remote control as each tester serves them (n is the tester's number).
    void LotFunction(int n, TMC300B* link, const AnsiString& cmd, const AnsiString& data,
                     const AnsiString& chipType);
    void RemoteControlQMLink(const AnsiString& cmd, const AnsiString& data);
    void RemoteControlAlertOnly(int n, const AnsiString& cmd, const AnsiString& data);
    // The record handlers' common steps; side 1 or 2.
    void RecordHeader(int n, int side, int testerNo, const AnsiString& h);
    void RecordData(int n, int side, int testerNo, const AnsiString& r);
    void BinQtySummary(int n, int side, int testerNo, const AnsiString& s);
    void EchoRecordText(const AnsiString& x);
    void AddOnlineLine(const AnsiString& text);

    // The QM host's bin maps: 0 or the code the host is answered. Every record of a map is checked
    // before any is applied, so a refused map changes nothing.
    unsigned short ProcessRMF(const AnsiString& mapText);
    unsigned short ProcessRMFR61AB(const AnsiString& mapText);
    unsigned short ProcessRMFSmartBin(const AnsiString& mapText);
    unsigned short ProcessRMFR61ABSmartBin(const AnsiString& mapText);
    unsigned short ProcessRMS(const AnsiString& mapText, bool& needsReassignment);
    unsigned short ProcessRMSR61AB(const AnsiString& mapText, bool& needsReassignmentA,
                                   bool& needsReassignmentB);
    unsigned short ProcessRMSSmartBin(const AnsiString& mapText, bool& needsReassignment);
    unsigned short ProcessRMSR61ABSmartBin(const AnsiString& mapText, bool& needsReassignmentA,
                                           bool& needsReassignmentB);
    // Asks the host for a full map when none exists (the lot start).
    void RequestFullBinMap();
    // The tester's bin definitions, just stored in the program bins, given to the mapped bins.
    unsigned short ApplySmartBinDefinitions();
    unsigned short ApplySmartBinDefinitionsDualDrawer();
    // Tester2's "MF" and "MS" commands: the processing chosen by machine type and SmartBin, the
    // reply on Tester2 and its lines. A refused "MF" clears the location map (a map already in
    // place included), so the host can send its map again.
    void RemoteFullBinMap(const AnsiString& strData);
    void RemoteSingleBinMap(const AnsiString& strData);

    // ---- The lot windows it opens (TesterLotWindows.cpp) ----
    // Binds QMBindings.OpenReassignment to the re-assignment windows (the constructor calls it).
    void BindReassignmentWindows();
    // What a re-assignment window reaches of this form, its links and the main window.
    TReassignBinLinks ReassignBinLinks();

private:
    // The reel reports' common steps (TesterReelReports.cpp).
    void BindReelReportEvents();
    bool TapeReportDue(int station, unsigned& tapedQuantity);
    bool PrepareTapeReport(int tape, std::atomic<bool>& settled, std::atomic<int>& completeResends,
                           std::atomic<int>& incompleteResends, TapeReelReport& report,
                           bool& complete);
    TMC300B* ChooseQMReelLink();
    void TapeReelReply(int n, TMC300B* link, const AnsiString& cmd, int tape,
                       const AnsiString& data);

    // Ports and port events of tester n (1 to 6), TesterPorts.cpp.
    void BindPortEvents();
    void BuildTesterCommSettings(int n);
    bool OpenTesterPort(int n);
    void ResetTesterPort(int n);
    void CloseTesterPort(int n);
    void CloseOpenPorts();
    void TesterDataAvailable(int n);
    void TesterUnknownEscData(int n, const AnsiString& vString);
    void TesterZU300BResponse(int n, EnumMCResponse code);
    void TesterCommTimeout(int n);
    void TesterErrorOccured(int n, long code);
    bool TesterResultOnly(int n) const;
    // The rules of the three diagnostic boxes' visibility, as at construction.
    void ShowDiagnosticBoxes();
    bool DiagnosticBoxesAllowed() const;
    bool RS232BoxWanted = false, TCPIPBoxWanted = false, DatalogBoxWanted = false;

    void CreateTcpLinks();
    void FreeTcpLinks();
    // Binds the testers' result events and the hand-over peers (construction, once the thread and
    // the links exist).
    void BindResultPath();
    // A refused result is told once for the unit at its channel and path (serial or TCP): a
    // tester that sends a burst of one result, or sends it again and again, is told of once
    // until the channel next takes a result. The bin last told, by channel and path.
    void ArmResultChannel(int channel, int bin, int binType, const AnsiString& label,
                          const char* refusal);
    std::array<std::array<std::optional<int>, 2>, 5> resultRefusalTold_{};
    void EscHResult(TMC300B* tester, bool resultOnly, int channel, const char* prefix,
                    const char* label, bool good, int bin);
    void ChecksumResult(int channel, const char* prefix, const char* label, int bin, int csValue,
                        int csSize, bool valid);
    void TcpResult(int link, int bin);
    unsigned short FullMap(const AnsiString& mapText, bool dualDrawer, bool smartBin);
    unsigned short SingleMap(const AnsiString& mapText, bool& needsReassignment, bool smartBin);
    unsigned short SingleMapDualDrawer(const AnsiString& mapText, bool& needsA, bool& needsB,
                                       bool smartBin);
    bool DualDrawerMachine() const;
    void ApplyDefinitions(int locations, bool drawerB);
    // The bin maps' view of this form (links/tester/SingleBinMap.h).
    TSingleBinMap BinMapTarget();

    void CreateTesters();
    void AemulusResponse(int tester, EnumMCResponse code, const AnsiString& stationId);
    // Writes "time: source | text" when `on`, trimmed (on the GUI thread).
    void AddGatedLine(bool on, const AnsiString& source, const AnsiString& text);
    void CreateModel(int machineType);
    void InsertUnitIDTesterLine(const AnsiString& head, const AnsiString& text);
    void CreateHandOverThread();
    void StopHandOverThread();
    void FreeModel();
};

extern TfrmTester* frmTester;
