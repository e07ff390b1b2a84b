#pragma once
#include "links/tester/TcpFrames.h"
#include "platform/net/ScktComp.h"
#include "platform/net/Xml.h"
#include "platform/registry/Registry.h"
#include "platform/rtl/Types.h"

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace vcl {
class TObject;
class TTimer;
}  // namespace vcl

// The handler's TCP client link to one tester driven over the network (default port 8890). The
// tester form holds four for the program's life (TCPTester1 to TCPTester4): it asks its tester for
// the result of the unit just tested ("DATA?"), hands it bins decided elsewhere ("SETVAR"), takes
// the bin out of each "DATA" reply and hands it to the form, keeps a 41-slot result register that
// follows the units through the machine, re-establishes a lost connection a bounded number of
// times and can write every frame to a per-lot tester datalog in "Datalog\TestDatalog\".
//
// Threads. The socket, both timers, the receive parser, the datalog file and every event run on
// the GUI thread, which owns the link. The result hand-over thread calls the result register
// (ShiftResults, GetResultBin, GetResultText, ClearResults), the flags (SetSETVARSent,
// SetSETVARAcknowledged and the atomic members) and the senders (SendDataRequest, SendFTBin,
// SendSplitTestBin, SendSplitTestAndFTBin) from its own thread. The register, the reply wait and
// the texts a frame is built from are guarded by the link's own lock; a sender builds its frame
// under that lock in the calling thread (so the counter, the kept copy and the wait are set when
// it returns) and queues the write itself to the GUI thread (vcl::Queue): the socket is never
// touched from two threads. MessageCounter is one atomic shared by the four links.
class TTestTCPIP {
public:
    TTestTCPIP(int testerNo, AnsiString deviceID, AnsiString deviceName, int positionTester,
               AnsiString dataID);
    ~TTestTCPIP();
    TTestTCPIP(const TTestTCPIP&) = delete;
    TTestTCPIP& operator=(const TTestTCPIP&) = delete;

    static constexpr int ResultSlots = 41;
    static constexpr int MaxPositionTester = 39;  // the QM server reads the slot after it

    // ---- Values shared by the four links ----
    static std::atomic<int> MessageCounter;
    static std::atomic<int> NumberOfRetry;
    static std::atomic<int> TCPMessageTimeout;
    static std::atomic<int> SETVARType;
    static std::atomic<bool> IOEOT;

    // ---- Members, in the design's order (GUI thread unless marked) ----
    net::TClientSocket* ClientSocket = nullptr;
    vcl::TTimer* PollTimer = nullptr;       // 10 ms: the reply wait
    vcl::TTimer* ReconnectTimer = nullptr;  // 1000 ms: the reconnect rule
    AnsiString DatalogFolder = "Datalog\\TestDatalog\\";
    AnsiString TestDatalogFileName;
    AnsiString RegistryKey = "\\Software\\Velmarke\\Kavron\\TCPClient";
    AnsiString IPAddressA = "127", IPAddressB = "0", IPAddressC = "0", IPAddressD = "1";
    AnsiString HostText;
    tcpframe::CTcpReplyBlock Received;  // ReceivedText, Replies and ReadEventCount of a block
    const int EmptyBin = 0;
    int DatalogFile = -1;
    const int TesterNo;
    const AnsiString TesterName;
    int IPPort = 8890;
    std::atomic<bool> ConnectTester{false};  // read by the hand-over thread
    std::atomic<int> PositionTester{0};      // read by the hand-over thread
    std::atomic<bool> Connected{false};      // read by the hand-over thread
    bool ReconnectNeeded = false;
    std::atomic<bool> SETVARSent{false};          // hand-over thread
    std::atomic<bool> SETVARAcknowledged{false};  // set here, read and cleared there
    int LinkState = 0;  // 0 disabled, 1 connected, 2 disconnected, 3 connecting or given up
    int ConnectAttempts = 0;
    bool ActivateTestDatalogLogOption = false;
    AnsiString StatusText = "Disabled";

    // ---- Events (GUI thread), bound by the tester form ----
    // The bin of each "DATA" reply: TfrmTester::TcpTester1BinResult ... 4.
    std::function<void(int bin)> OnBinResult;
    // A diagnostic report (source TesterName): TfrmTester::AddTCPIPDiagnosticLine.
    std::function<void(const AnsiString& source, const AnsiString& text)> OnDiagnosticLine;
    // An "ERROR" reply for the error window: TfrmErrorMsg::PostTcpIpError.
    std::function<void(const AnsiString& text)> OnTcpIpError;
    // Every disconnection: the PLC link's stop request.
    std::function<void()> OnStopRequest;

    // ---- Connection (GUI thread) ----
    bool Connect();
    bool Disconnect();
    void EnableLink();
    void DisableLink();

    // ---- Messages (any thread) ----
    void SendDataRequest();
    void SendFTBin(int bin);
    void SendSplitTestBin(int bin);
    void SendSplitTestAndFTBin(int splitBin, int ftBin);
    AnsiString GetLastDataRequest() const;
    AnsiString GetLastSETVARMessage() const;

    // ---- Result register (any thread) ----
    void ShiftResults();
    void ClearResults();
    int GetResultBin(int slot) const;  // EmptyBin for a slot outside 0 to 40
    AnsiString GetResultText(int slot) const;
    void SetSETVARSent(bool value) { SETVARSent = value; }
    void SetSETVARAcknowledged(bool value) { SETVARAcknowledged = value; }
    int GetLastBin() const;
    bool IsAwaitingReply() const;

    // ---- Settings (GUI thread; the texts also under the lock for the senders) ----
    bool LoadFromRegistry();
    bool SaveToRegistry();
    void SetIPAddress(const AnsiString& address);
    AnsiString GetIPAddress();
    // The setters store and save only a changed value; a value outside its range (port 1 to
    // 65535, position 0 to 39, retries 0 or more, time-out 0 or more, type 0 to 6) is refused
    // with false and changes nothing.
    bool SetIPPort(int port);
    void SetConnectTester(bool value);
    bool SetPositionTester(int position);
    void SetDeviceID(const AnsiString& value);
    void SetDeviceName(const AnsiString& value);
    void SetFTBinName(const AnsiString& value);
    void SetSplitTestBinName(const AnsiString& value);
    void SetActivateTestDatalogLogOption(bool value);
    // The shared values are written to every link's key at once, so each link loads the value
    // in effect whatever the order of the loads and whether the program ends normally.
    bool SetNumberOfRetry(int value);
    bool SetTCPMessageTimeout(int value);
    bool SetSETVARType(int value);
    void SetIOEOT(bool value);
    AnsiString GetDeviceID() const;
    AnsiString GetDeviceName() const;
    AnsiString GetFTBinName() const;
    AnsiString GetSplitTestBinName() const;

    // ---- Tester datalog (GUI thread) ----
    bool StartTestDatalog(short testerNo, const AnsiString& text);
    bool WriteTestDatalog(short testerNo, const AnsiString& text);
    void CloseTestDatalog();
    void PurgeTestDatalogs();
    bool OpenDatalogForAppend(int& handle, const AnsiString& path, bool create);

    // ---- Socket handlers and timers (GUI thread) ----
    void SocketConnect(vcl::TObject* Sender, net::TCustomWinSocket* Socket);
    void SocketConnecting(vcl::TObject* Sender, net::TCustomWinSocket* Socket);
    void SocketDisconnect(vcl::TObject* Sender, net::TCustomWinSocket* Socket);
    void SocketError(vcl::TObject* Sender, net::TCustomWinSocket* Socket, net::TErrorEvent event,
                     int& errorCode);
    void SocketRead(vcl::TObject* Sender, net::TCustomWinSocket* Socket);
    void ReplyTimerTick(vcl::TObject* Sender);
    void ReconnectTimerTick(vcl::TObject* Sender);

private:
    enum class Kind { kDataRequest, kSetVar };
    // Builds a frame under the lock and queues its write to the GUI thread.
    void Send(Kind kind, const AnsiString& body);
    void Write(Kind kind, const AnsiString& frame);
    // Opens the socket for a new connection, the old one's requests forgotten.
    void OpenSocket();
    void HandleReply(int slot, const AnsiString& reply, const AnsiString& head);
    bool TakeDataReply(const AnsiString& reply);
    void TakeBin(const AnsiString& reply, const std::vector<net::XmlToken>& tokens);
    void Report(const AnsiString& text);
    void DropFloodingPeer();
    void DatalogLine(const AnsiString& text);
    AnsiString OwnKey() const;
    static bool SaveSharedValues();
    void SyncSettings(TRegistry& reg, bool save);
    static void SyncSharedValues(TRegistry& reg, bool save);
    AnsiString DatalogPath() const;

    mutable std::mutex lock_;
    // Under lock_:
    AnsiString DeviceID;
    AnsiString DeviceName;
    AnsiString DataID;
    AnsiString FTBinName = "FT_Bin";
    AnsiString SplitTestBinName = "SplitTestBinNo";
    AnsiString LastDataRequest;
    AnsiString LastSETVARMessage;
    bool AwaitingReply = false;
    bool LastSentWasSETVAR = false;
    int ReplyWaitTicks = 0;
    int LastBin = 0;
    bool dataAwaited_ = false;  // a data request sent and not yet answered or given up
    AnsiString lastDataReply_;  // the DATA reply last taken, to know the tester's copy of it
    std::array<int, ResultSlots> ResultBins{};
    std::array<AnsiString, ResultSlots> ResultTexts;
    // Mirrors ClientSocket->Active() for senders on other threads.
    std::atomic<bool> socketActive_{false};
    // Gone with the link: writes still queued find it and do nothing.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
