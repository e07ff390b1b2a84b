#pragma once
#include "links/tester/ReplySplit.h"
#include "platform/net/FrameSplitter.h"
#include "platform/net/LinkDatalog.h"
#include "platform/net/ReceiveFaults.h"
#include "platform/net/ScktComp.h"
#include "platform/rtl/PiMutex.h"
#include "platform/rtl/Types.h"

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

class CPLCUserSettings;
namespace vcl {
class TObject;
class TTimer;
}  // namespace vcl

// The TCP client link to one of the six test stations (testers 1 to 6: A1, A2, B1, B2, A3, B3).
// Before a unit is tested the hand-over thread sends the tester the bins earlier testers gave it
// and its clamper ("SETVAR"), its unit ID ("SETSTR") and, in the full TCP mode, the trigger
// ("TRG"); the tester answers "ACK", then "EOM" and "EOT", and the link asks for the result
// ("DATA?"), whose "Info Bin" goes to the tester form and into a 41-slot history that follows the
// units round the table; an "Info Bin" that answers no outstanding "DATA?", or repeats the one
// last taken, is refused with a line in the tester log.
//
// Threads. The socket, both timers and the read event run on the GUI thread. The hand-over thread
// calls the senders, the history and the flag operations from its own thread. A sender builds its
// frame under the link's lock and puts it on one process-wide queue that the GUI thread drains,
// so the socket is only ever touched there; the flags are atomics, the kept frames, the history
// and the counter are under the lock (the counter is an atomic shared by the six links).
class TTestTCPIP {
public:
    TTestTCPIP(int testerNo, CPLCUserSettings* db52 = nullptr);
    ~TTestTCPIP();
    TTestTCPIP(const TTestTCPIP&) = delete;
    TTestTCPIP& operator=(const TTestTCPIP&) = delete;

    static constexpr int ResultSlots = 41;
    static constexpr int ReadSize = 4096;
    static constexpr int MaxReplies = 5;
    static constexpr int MaxReadEvents = 64;

    // ---- Values shared by the six links ----
    static std::atomic<int> MessageCounter;
    static std::atomic<int> NumberOfRetry;
    static std::atomic<int> TCPMessageTimeout;
    static std::atomic<int> SETVARType;
    static std::atomic<bool> IOEOT;
    static std::atomic<bool> ActivateUseFirstFailBinAsFinalBin;
    static std::atomic<bool> ActivateTesterFullTcpIpFeature;

    // "Tester A1" ... "Tester B3", any other number "Tester X".
    static AnsiString GetTesterCaption(int testerNo);

    // ---- Members (GUI thread unless marked) ----
    net::TClientSocket* ClientSocket = nullptr;
    vcl::TTimer* PollTimer = nullptr;       // 10 ms: the reply wait
    vcl::TTimer* ReconnectTimer = nullptr;  // 1000 ms, from Connect until the connection
    const int TesterNo;
    const AnsiString SourceName;  // "Tester" and the number
    AnsiString IPAddressA = "127", IPAddressB = "0", IPAddressC = "0", IPAddressD = "1";
    int IPPort = 8890;
    std::atomic<bool> ConnectTester{false};
    std::atomic<int> PositionTester{0};
    std::atomic<bool> Connected{false};
    std::atomic<bool> ReconnectRequested{false};
    int ConnectionStatus = 0;  // 0 disabled, 1 connected, 2 disconnected, 3 connecting / given up
    AnsiString StatusText = "Disabled";
    int ReconnectCount = 0;
    std::atomic<bool> ActivateSendUnitIDToTester{false};
    std::atomic<bool> ActivateSendClamperPositionToTester{false};
    bool ActivateTestDatalogLogOption = false;
    std::atomic<bool> AwaitingReply{false};

    // Request flags: waiting for the acknowledgement, sent, acknowledged. Read and cleared by the
    // hand-over thread, the acknowledgements set by the read event.
    std::atomic<bool> SetVarPending{false}, SetVarSent{false}, SetVarAckReceived{false};
    std::atomic<bool> SetStrPending{false}, SetStrSent{false}, SetStrAckReceived{false};
    std::atomic<bool> TriggerPending{false}, TriggerSent{false}, TriggerAckReceived{false};

    // ---- Events (GUI thread), bound by the tester form ----
    std::function<void(int bin)> OnBinResult;              // TfrmTester::TcpTesterNBinResult
    std::function<void(int testerNo)> OnEndOfMeasurement;  // the hand-over thread
    std::function<void(int testerNo)> OnEndOfTest;
    // The tester log: diagnostic lines (while "Tcp Data Diagnostic" is ticked) and error lines.
    std::function<void(const AnsiString& source, const AnsiString& text)> OnDiagnosticLine;
    std::function<void(const AnsiString& source, const AnsiString& text)> OnErrorLine;
    // The error window's TCP/IP error 1677 with stop and alarm.
    std::function<void(const AnsiString& text)> OnTcpIpError;
    // The PLC link's stop request (every socket error and disconnection).
    std::function<void()> OnStopRequest;
    // While the QM combine datalog link is on: the result goes into the machine data log.
    std::function<bool()> QMCombineDatalogActive;
    std::function<void(int testerNo, int position, const AnsiString& reply, int bin)>
        OnStoreMachineDatalogResult;

    // ---- Connection (GUI thread) ----
    bool Connect();
    bool Disconnect();
    void Enable();
    void Disable();
    void MarkDisconnected();

    // ---- Requests (any thread). False when the socket was not active: nothing was sent, the
    // kept text is empty and the kind's pending and sent flags stay clear. ----
    bool SendDataRequest();
    bool SendSetVarFTBin(int bin);
    bool SendSetVarSplitTestBin(int bin);
    bool SendSetVarSplitAndFTBin(int splitBin, int finalBin);
    bool SendSetVarSplitFTBinAndClamper(int splitBin, int finalBin, int clamper);
    bool SendSetVarSplitBinAndClamper(int splitBin, int clamper);
    bool SendSetVarFTBinAndClamper(int finalBin, int clamper);
    bool SendSetVarClamper(int clamper);
    // A unit ID holding STX, ETX, a control character or one of the body's delimiters (" < > &)
    // is refused: logged, nothing sent, false.
    bool SendSetStrUnitID(const AnsiString& unitID);
    bool SendTrigger();
    AnsiString GetLastDataRequest() const;
    AnsiString GetLastSetVarRequest() const;
    AnsiString GetLastSetStrRequest() const;
    static bool IsSendableUnitID(const AnsiString& unitID);
    // GUI thread: writes every queued frame to its link's socket.
    static void DrainSendQueue();

    // ---- History and flags (any thread) ----
    void ShiftResultHistory();
    void ClearResultHistory();
    int GetResultBin(int slot) const;  // 0 outside 0 to 40
    AnsiString GetResultText(int slot) const;
    int GetPositionSlot(int slot) const;
    void ClearSetVarFlags();
    void ClearSetStrFlags();
    void ClearTriggerFlags();
    void ClearAllRequestFlags();

    // ---- Receive (GUI thread) ----
    void ClientSocketRead(vcl::TObject* Sender, net::TCustomWinSocket* Socket);
    // One read event's bytes (count -1: the read failed), as the read event hands them on.
    void Receive(const char* bytes, int count);
    void ResetReceiveState();
    void ClearReceiveBuffer();
    // The read events of the frame held (0 when none is) and its beginning.
    int ReadEventCount() const { return readEvents_; }
    const AnsiString& AccumulatedText() const { return splitter_.Held(); }

    // The value of an "Info Bin" reply: kFound with the bin (0 when the characters are not a
    // number), kNoData when nothing stands before the closing quote, kOutOfRange when no quote
    // closes it within five characters (or the reply ends first).
    enum class InfoBin { kFound, kNoData, kOutOfRange };
    static InfoBin ParseInfoBin(const AnsiString& reply, int& bin);

    // ---- Test datalog (GUI thread) ----
    // While "ActivateTestDatalogLogOption" is set every frame sent (" TX: Send: ") and every read
    // event (" RX: Loop:") is a line of the link's test datalog, "Datalog\TestDatalog\" + the
    // new-lot time stamp + "_" + the lot number + "_Tester" + the number + "_" + the file index +
    // ".txt"; a file that has passed 4 MiB is closed at the next line, which begins the next index.
    // A time stamp or lot number that cannot be part of a file name names no file.
    static constexpr long long TestDatalogLimit = 4194304;
    static constexpr int TestDatalogPurgeDays = 30;
    const AnsiString TestDatalogFolder = "Datalog\\TestDatalog\\";
    // The settings object's "TimeStampNewLot" and "StartLotNo" as they stand now.
    std::function<std::pair<AnsiString, AnsiString>()> LotNameParts;
    // The lot start: the first file of the lot (index 1) from the trimmed values, made empty
    // where missing, and the old files purged; false when no file could be opened.
    bool StartTestDatalog(int testerNo, const AnsiString& timeStamp, const AnsiString& lotNo);
    // Appends the text to the current file, named first from the settings object's values when
    // no file is named; false when no file could be opened or written.
    bool WriteTestDatalog(int testerNo, const AnsiString& text);
    // Keeps an open file that holds at most 4 MiB; closes a larger one and opens the next index;
    // opens path (made when create is set) when none is open. True when a file is open.
    bool OpenTestDatalogFile(net::TLinkDatalogFile& file, const AnsiString& path, bool create);
    void CloseTestDatalog();      // the lot end: closed, no file named
    void CloseTestDatalogFile();  // closed only
    void PurgeTestDatalogs();
    const net::TLinkDatalogFile& TestDatalogFile() const { return datalog_; }

    // ---- Settings (GUI thread) ----
    bool LoadFromRegistry();
    bool SaveToRegistry();
    AnsiString GetIPAddress() const;
    void SetIPAddress(const AnsiString& address);
    AnsiString DeviceID = "00";
    AnsiString DeviceName;
    AnsiString FTBinName = "FTestBinNo";
    AnsiString SplitTestBinName = "SplitTestBinNo";
    AnsiString UnitIDName = "Tr_DEVICE_DMC";
    AnsiString ClamperPositionName = "TestNest";
    int LastFileIndexNo = 1;
    AnsiString TestDatalogFileName;
    void SetActivateTesterFullTcpIpFeature(bool value);
    void SetActivateUseFirstFailBinAsFinalBin(bool value);
    void SetIOEOT(bool value);

    // ---- Socket events and timers (GUI thread) ----
    void SocketConnect(vcl::TObject* Sender, net::TCustomWinSocket* Socket);
    void SocketConnecting(vcl::TObject* Sender, net::TCustomWinSocket* Socket);
    void SocketDisconnect(vcl::TObject* Sender, net::TCustomWinSocket* Socket);
    void SocketError(vcl::TObject* Sender, net::TCustomWinSocket* Socket, net::TErrorEvent event,
                     int& errorCode);
    void PollTimerTick(vcl::TObject* Sender);
    void ReconnectTimerTick(vcl::TObject* Sender);

private:
    enum class Kind { kData, kSetVar, kSetStr, kTrigger };
    bool Send(Kind kind, const AnsiString& text, const AnsiString& body);
    bool SendVars(const AnsiString& vars);
    void Write(const AnsiString& frame);
    // Opens the socket for a new connection, the old one's requests forgotten.
    void OpenSocket();
    void HandleReply(int slot, const AnsiString& reply);
    void TakeResult(const AnsiString& reply);
    void Error(const AnsiString& line, const AnsiString& report);
    void Fault(const AnsiString& line, const AnsiString& report);
    void Diagnostic(const AnsiString& text);
    void PutBitsToPlc();
    AnsiString OwnKey() const;
    // The file name of tester n's test datalog at the current index; "" when the parts cannot
    // make one plain name.
    AnsiString TestDatalogName(int testerNo, const AnsiString& timeStamp,
                               const AnsiString& lotNo) const;
    bool NameTestDatalogFromSettings(int testerNo);
    void DatalogLine(const AnsiString& text);

    CPLCUserSettings* const db52_;
    friend struct rtl::RealTimeLockAudit;
    mutable rtl::PiMutex lock_;
    // Under lock_:
    AnsiString lastDataRequest_, lastSetVarRequest_, lastSetStrRequest_;
    int pollTicks_ = 0;
    std::array<int, ResultSlots> resultBins_{};
    std::array<AnsiString, ResultSlots> resultTexts_;
    std::array<int, ResultSlots> positionMap_{};
    // Mirrors ClientSocket->Active() for senders on the hand-over thread.
    std::atomic<bool> socketActive_{false};
    // A "DATA?" went out and its "Info Bin" reply has not come yet.
    std::atomic<bool> dataRequested_{false};
    AnsiString lastInfoBinReply_;  // the "Info Bin" reply last taken, to know the tester's copy
    net::CReceiveFaults faults_;
    // GUI thread: the receive state, the frame held and the read events it took.
    net::CFrameSplitter splitter_;
    int readEvents_ = 0;
    int lastReadResult_ = 0;
    net::TLinkDatalogFile datalog_;
    std::shared_ptr<std::atomic<bool>> alive_;
};
