#pragma once
#include "platform/net/OwedFrames.h"
#include "platform/net/TcpClientLink.h"
#include "platform/rtl/Types.h"
#include "qmhost/QMDatalog.h"

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

// What the reply wait shows: the program's message box with its caption, one message line in
// black, green or red, and the OK or Cancel button once the wait is over. The link writes it;
// the window that shows it (bound by the program) follows OnChanged and closes itself when
// Result is set. The operator's Cancel sets Result to Cancel.
struct TQMReplyWaitBox {
    enum Colour { Black, Green, Red };
    enum Outcome { Open, OK, Cancel };
    AnsiString Caption;
    AnsiString Message;
    Colour MessageColour = Black;
    bool OKVisible = false;
    bool CancelVisible = false;
    Outcome Result = Open;
    std::function<void()> OnChanged;

    void Changed()
    {
        if (OnChanged) OnChanged();
    }
};

// Which of the tester form's bin-map operations a remote bin map goes to.
enum class QMBinMapOp { Single, SingleSmartBin, DrawerAB, DrawerABSmartBin };

// A tape station's report inputs, read by the program where they live (the main window's labels,
// the settings, the lot start's scan box, the scanner form's reel label, DB12).
struct TQMTapeReportInputs {
    AnsiString BauNo;
    AnsiString RequiredQty;
    bool ScannerOn = false;
    bool ScanOption = false;
    AnsiString ReelLabel;
    std::optional<unsigned> TapedQty;  // none: DB12 could not be read
};

// What the QM host link reaches of the program. Every hook may stay unbound: the link then does
// without (no line, no effect, "no" for a question).
struct TQMLinks {
    // The settings object's "TimeStampNewLot" and "StartLotNo", which name the datalog files.
    std::function<AnsiString()> LotStartTime;
    std::function<AnsiString()> LotNo;
    // The tester window's lines: always shown, and shown while "Tcp Data Diagnostic" is ticked.
    std::function<void(const AnsiString& source, const AnsiString& text)> AddLogLine;
    std::function<void(const AnsiString& source, const AnsiString& text)> AddDiagnosticLine;
    // The error window's TCP/IP error (1677).
    std::function<void(const AnsiString& text, const AnsiString& detail, bool alarm,
                       bool stopRequest)>
        PostTcpIpError;
    // The PLC link: alarm flag, stop request, stop hold, machine stopped.
    std::function<void()> SetAlarm;
    std::function<void()> StopRequest;
    std::function<void(bool on)> HostAlarm;  // RAL01 (stop hold, stop request, alarm) / RAL00
    std::function<bool()> MachineStopped;
    // The QM alert window, shown at RAL01 and closed at RAL00.
    std::function<void(bool show)> ShowQMAlert;
    // The tester form's bin sorter.
    std::function<void(const AnsiString& definition)> ParseBinDefinition;
    std::function<int(const AnsiString& table, bool secsGemActive)> LoadDunmirBinTable;
    std::function<bool()> SecsGemActivated;
    std::function<void(const AnsiString& chipType)> SetSecsGemChipType;
    // Protocol summaries: the host file link's (with the vision text) and the detape form's.
    std::function<std::optional<AnsiString>()> VisionBinSummary;  // none: not connected or failed
    std::function<AnsiString(const AnsiString& visionText)> BuildProtocolSummary;
    std::function<bool()> DetapeActivated;
    std::function<AnsiString()> DetapeSummary;
    // The host file link (side 1).
    std::function<AnsiString()> ProductDirectoryPath;
    std::function<int()> AutoPurgeAfterDays;
    std::function<bool()> LotPrerunActive;
    std::function<void()> SetLotPrerunActive;
    std::function<void()> ClearLotData;
    std::function<void()> ResetTesterCounters;
    std::function<void()> StartHostFileLot;
    // The lot start: its new lot, and whether it would refuse one as a lot is still open.
    std::function<bool()> LotOpen;
    std::function<int(const AnsiString& chipType, const AnsiString& lotId, const AnsiString& side,
                      const AnsiString& employeeId, const AnsiString& productNo,
                      const AnsiString& grouping)>
        RemoteNewLot;
    std::function<int(const AnsiString& chipType)> RemotePreRunBeginLot;
    // The master-host options and the main sequence's QM reference.
    std::function<bool()> PreRunEndHandlerClear;
    std::function<bool()> PreRunEndWtZNStartLot;
    std::function<void()> RequestQmReference;
    // DB52's three pre-run bits, written and sent.
    std::function<void(bool on)> WritePreRunBits;
    // The tester form's flexible bin assignment.
    std::function<int()> MachineType;
    std::function<bool()> SmartBinActivated;
    std::function<int(QMBinMapOp op, const AnsiString& records, const AnsiString& marker)>
        ProcessRMF;
    std::function<int(QMBinMapOp op, const AnsiString& records, const AnsiString& marker,
                      bool& dialogA, bool& dialogB)>
        ProcessRMS;
    std::function<void()> ClearLocationMap;
    // The bin re-assignment dialogs: drawer 0 (A, or the only sorter) and 1 (B).
    std::function<bool(int drawer)> ReassignDialogVisible;
    std::function<void(int drawer, const AnsiString& request, const AnsiString& requester)>
        ShowReassignDialog;
    // A tape station's report inputs (station 1 to 6); called on the result hand-over thread.
    std::function<TQMTapeReportInputs(int station)> TapeReportInputs;
    // Shows the reply wait's box modally (the message loop runs) until it closes; true with OK.
    std::function<bool(TQMReplyWaitBox& box)> ShowReplyWait;
};

// The QM host link, first channel (default port 8891, settings under
// "\Software\Velmarke\Kavron\TCPClient\QM"): the handler's lot requests with their reply waits,
// its one-line senders and reel reports, and the host's orders (new lots, pre-runs, bin maps,
// bin tables, alarms). The tester form makes it once and keeps it for the run.
//
// A host message is known by the code its payload begins with; a lot ID or chip type from the
// host that cannot name a file is refused before anything is named after it. The product
// database comes over whole or not at all.
//
// Threads: the link, its waits and the host's messages run on the GUI thread; the hand-over
// thread calls SendTapeReport and the acknowledge accessors (atomic flags), and its frames reach
// the socket through the link's queue on the GUI thread.
class TQMTCPIP {
public:
    TQMTCPIP(const AnsiString& linkName, TQMLinks links,
             std::unique_ptr<net::ILinkTimer> reconnectTimer = nullptr,
             std::unique_ptr<net::ILinkTimer> waitTimer = nullptr);
    ~TQMTCPIP();
    TQMTCPIP(const TQMTCPIP&) = delete;
    TQMTCPIP& operator=(const TQMTCPIP&) = delete;

    static constexpr const char* RegistryBase = "\\Software\\Velmarke\\Kavron\\TCPClient";
    const AnsiString ProductDBDir = "DB\\";
    const AnsiString DatalogDir = "Datalog\\QMTcpDatalog\\";

    // One value for the class each.
    static std::atomic<int> NumberOfRetry;
    static std::atomic<int> TCPMessageTimeout;

    net::TTcpClientLink Link;
    std::atomic<bool>& Connected;
    std::atomic<bool>& Activate;
    std::atomic<bool>& ActivateQMTcpIpLogOption;
    int& LinkState;
    AnsiString& StatusText;
    const AnsiString& LinkName;
    AnsiString QMTcpIpDatalogFileName;
    int LastFileIndexNo = 1;

    // ---- Settings ----
    bool LoadFromRegistry();
    bool SaveToRegistry();
    AnsiString RegistryKey() const { return AnsiString(RegistryBase) + "\\" + LinkName; }
    void SetIPAddress(const AnsiString& address) { Link.SetIPAddress(address); }
    AnsiString GetIPAddress() { return Link.GetIPAddress(); }
    // Each stores and saves a changed value only; a port outside 1 to 65535 or a negative count
    // is refused with false.
    bool SetPortNo(int port);
    bool SetNumberOfRetry(int value);
    void SetActivate(bool value);
    bool SetTCPMessageTimeout(int value);
    void SetActivateQMTcpIpLogOption(bool value);

    bool Connect() { return Link.Connect(); }
    bool Disconnect() { return Link.Disconnect(); }
    // The hooks the link was made with (the start-up census walks them).
    const TQMLinks& Links() const { return links_; }

    // ---- Datalog ----
    bool WriteDatalog(const AnsiString& text);
    bool StartNewDatalogFile(const AnsiString& timeStamp, const AnsiString& lotNo);
    void CloseDatalogFile();
    void CloseDatalogHandle();
    void PurgeOldDatalogFiles();

    // ---- Reply flags (GUI thread) ----
    bool NewLotAccepted = false, EndLotAccepted = false, AbortLotAccepted = false;
    bool NewLotRefused = false, EndLotRefused = false, AbortLotRefused = false;
    bool DunmirAccepted = false, DunmirRefused = false, ProductDBCopyFailed = false;
    bool CombineLotAccepted = false, CombineLotRefused = false;
    AnsiString LastResponseText;

    // ---- Requests with a reply wait (GUI thread) ----
    // True when the wait ended with OK; false when nothing was sent, another request is waiting
    // (refused with a log line, never entered twice), or the wait ended with Cancel.
    bool SendNewLotRequest(const AnsiString& parameters);
    bool SendAbortLot();
    bool SendEndLot();
    bool SendCombineLot();
    bool SendDunmirRequest();
    void SendDadudoRequest();
    // The wait's state and one tick of its timer.
    int WaitKind = 0;
    int WaitCountdown = 0;
    bool Waiting() const { return waiting_; }
    TQMReplyWaitBox& WaitBox() { return box_; }
    net::ILinkTimer& WaitTimer() { return *waitTimer_; }
    void ReplyWaitTimerTick();

    // ---- One-line senders (true: sent) ----
    bool SendCommand(const AnsiString& code, const AnsiString& data);
    bool SendReply(const AnsiString& code, const AnsiString& data);
    bool SendBinMapReply(const AnsiString& code, const AnsiString& data);
    void SendBinFullReachCmd(const AnsiString& code, const AnsiString& data);
    void SendErrorMsg(const AnsiString& type, const AnsiString& code, const AnsiString& text);
    bool SendLotNewProcess(const AnsiString& lotId, const AnsiString& chipType,
                           const AnsiString& operatorId, const AnsiString& productNo,
                           const AnsiString& grouping);
    bool SendLotNewProcessError(const AnsiString& code, const AnsiString& text);
    void SendRemoteFullBinMapRequest();

    // ---- What the host is owed of a lot start (GUI thread) ----
    // The started lot's "LNP;" (a SECS/GEM lot's outcome, or the echo of the host's own order
    // while ProcessLotNewProcess starts it), kept as owed from the store's flush that stores the
    // lot until its frame has left the program: sent when the start is through and, while owed,
    // at each connection (after a restart too). An outcome the link would refuse to send (a
    // control character in it) is logged as Send logs it and not owed.
    void OweLotNewProcess(const AnsiString& lotId, const AnsiString& chipType,
                          const AnsiString& operatorId, const AnsiString& productNo,
                          const AnsiString& grouping);
    // The echo of the host's order being started, owed (nothing while no order starts).
    void OweOrderAnswer();
    // A lot start that did not go through owes nothing (stored at once).
    void ForgiveLotNewProcess();
    bool LotNewProcessOwed() const;
    // The owed "LNP;" sent now; true when nothing is owed any longer.
    bool SendOwedFrames();

    // ---- Reel reports (hand-over thread) ----
    void SendTapeReport(int station, bool detapeReport, bool withUnitIDs);
    void SendTapeReelReport(bool complete, const AnsiString& station, const AnsiString& part1,
                            const AnsiString& part2, const AnsiString& part3,
                            const AnsiString& tapedQty);
    bool GetTapeAckReceived(int station) const;
    void SetTapeAckReceived(int station, bool value);
    bool GetDetapeAckReceived(int station) const;
    void SetDetapeAckReceived(int station, bool value);

    // ---- The host's messages (GUI thread) ----
    // One frame of receive slot 0 to 4 (STX and ETX included).
    bool HandleFrame(int slot, const AnsiString& frame);
    void ProcessNewLotReply(const AnsiString& payload);
    void ProcessLotNewProcess(const AnsiString& payload);
    void ProcessPreRunBegin(const AnsiString& payload);
    void ProcessPreRunEnd(const AnsiString& payload);
    void ProcessRemoteFullBinMap(const AnsiString& payload);
    void ProcessRemoteSingleBinMap(const AnsiString& payload);
    // The six files of the product database from source to destination (folders ending with
    // their separator), through a temporary folder beside the destination: all six replace the
    // old set, or the old set stays as it was.
    bool CopyProductDB(const AnsiString& source, const AnsiString& destination);

private:
    bool SyncSettings(bool save);
    bool Send(const AnsiString& payload, bool doubleBlank = false);
    bool RequestWithWait(const AnsiString& payload, int kind, const AnsiString& caption,
                         bool dunmir);
    void PrepareReplyWait(int countdown);
    void WindowLine(const std::function<void(const AnsiString&, const AnsiString&)>& add,
                    const AnsiString& text);
    void Log(const AnsiString& text);
    void Diagnostic(const AnsiString& text);
    void TcpIpError(const AnsiString& text, bool alarm = true, bool stopRequest = true);
    void FileMessage(const AnsiString& text);
    void Dunmir(const AnsiString& table);
    void ReelAck(const AnsiString& payload, int codeLength, int maxStation, bool detape);
    void LotProtocol(bool detape);
    void LotCommandReply(const AnsiString& payload);
    bool Flag(const std::function<bool()>& f) const { return f && f(); }
    void Call(const std::function<void()>& f) const
    {
        if (f) f();
    }

    AnsiString Text(const std::function<AnsiString()>& f) const { return f ? f() : AnsiString(); }

    net::COwedFrames Owed() const
    {
        return {const_cast<net::TTcpClientLink&>(Link), RegistryKey()};
    }
    bool OweChecked(const AnsiString& payload);

    TQMLinks links_;
    AnsiString order_;  // the host's order ("LNP;" and its fields) while its lot starts
    std::unique_ptr<net::ILinkTimer> waitTimer_;
    TQMDatalogFile datalog_;
    TQMReplyWaitBox box_;
    bool waiting_ = false;
    std::array<std::atomic<bool>, 7> tapeAck_;
    std::array<std::atomic<bool>, 4> detapeAck_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
