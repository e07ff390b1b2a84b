#pragma once
#include "links/tester/TcpFrames.h"
#include "platform/net/ScktComp.h"
#include "platform/rtl/Types.h"

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class TTestTCPIP;
namespace vcl {
class TObject;
class TTimer;
}  // namespace vcl

// The TCP server through which the customer's QM host collects a datalog of every unit the TCP
// testers tested (default port 8910). At each machine index the hand-over thread asks it to
// re-frame the "DATA" replies the tester links stored for the unit and send them to every
// connected client; the QM host answers "ACK" or "NAK", and a "NAK" brings the same frame again,
// at most four times. Each record sent counts only on an answer of its own: one that comes when
// no record waits (late, or repeated) is told and ignored.
//
// The QM host protocol has no authentication: any peer that reaches the port is a QM host. The
// server therefore listens on the address of its "BindAddress" setting (loopback unless the
// station is set otherwise) and every client that connects is logged with its address.
//
// Threads. The listening socket, its clients, the timer and the receive parser run on the GUI
// thread, which owns the server. The hand-over thread calls SendDatalog, SendCombinedDatalog,
// GetLastDatalog and the flag setters from its own thread: the datalog texts, the re-send count
// and the reply wait are under the server's own lock, the flags and the client count are
// atomic, and a datalog built on another thread has its write queued to the GUI thread
// (vcl::Queue), so the sockets are never touched from two threads.
class TTestTCPIPServer {
public:
    TTestTCPIPServer();
    ~TTestTCPIPServer();
    TTestTCPIPServer(const TTestTCPIPServer&) = delete;
    TTestTCPIPServer& operator=(const TTestTCPIPServer&) = delete;

    static constexpr int MaxResends = 4;
    // Clients connected at once at most; one more is closed as it comes, with a log line.
    static constexpr int MaxClients = 8;

    // ---- Members, in the design's order ----
    net::TServerSocket* ServerSocket = nullptr;
    vcl::TTimer* PollTimer = nullptr;  // 10 ms: the reply wait
    AnsiString RegistryKey = "\\Software\\Velmarke\\Kavron\\TCPServer";
    int ServerPort = 8910;
    std::atomic<bool> ConnectServer{false};  // read by the hand-over thread
    // 0 stopped, 4 listening, 1 client connected, 2 client gone. It follows the QM host's
    // connection: a second client that comes and goes (a port scan) changes nothing while
    // another client stays connected; the last client's going is the host's.
    std::atomic<int> ServerState{0};
    std::atomic<int> DATALogType{0};  // read by the hand-over thread
    int QMReplyTimeout = 30;
    std::atomic<bool> ReplyPending{false};
    std::atomic<bool> AckReceived{false};
    tcpframe::CTcpReplyBlock Received;
    const AnsiString SourceName = "QM Host";
    // The address listened on; "" is every address of the station.
    AnsiString BindAddress = "127.0.0.1";

    // ---- Events (GUI thread), bound by the tester form ----
    // A diagnostic report (source SourceName): TfrmTester::AddDatalogDiagnosticLine.
    std::function<void(const AnsiString& source, const AnsiString& text)> OnDiagnosticLine;
    // For the error window: TfrmErrorMsg::PostTcpIpError.
    std::function<void(const AnsiString& text)> OnTcpIpError;
    // A client that goes: the PLC link's stop request.
    std::function<void()> OnStopRequest;
    // Every client that comes or goes, with its address: the tester log, whatever the boxes.
    std::function<void(const AnsiString& text)> OnConnectionLine;

    bool LoadSettings();
    bool SaveSettings();
    // A port outside 1 to 65535 is refused (false). A changed port takes effect at the next
    // Open; a server that listens is restarted on it.
    bool SetServerPort(int port);
    void SetQMReplyTimeout(int value);
    void SetConnectServer(bool value);
    bool SetDATALogType(int value);
    void SetBindAddress(const AnsiString& address);
    void SetTesterLinks(TTestTCPIP* link1, TTestTCPIP* link2, TTestTCPIP* link3, TTestTCPIP* link4);

    // 0 when listening; -1 when the port cannot be listened on (in use, address not the
    // station's): the server then stays stopped and says so on the error window.
    int Open();
    int Close();

    // ---- Called by the hand-over thread ----
    void SendDatalog(int testerNo);
    void SendCombinedDatalog(int testerA, int testerB);
    AnsiString GetLastDatalog() const;
    void SetReplyPending(bool value) { ReplyPending = value; }
    void SetAckReceived(bool value) { AckReceived = value; }
    int GetResendCount() const;
    bool IsAwaitingReply() const;
    int ClientCount() const { return clientCount_; }

    // ---- Socket handlers and the timer (GUI thread) ----
    void ClientConnect(vcl::TObject* Sender, net::TCustomWinSocket* Socket);
    void ClientDisconnect(vcl::TObject* Sender, net::TCustomWinSocket* Socket);
    void ClientRead(vcl::TObject* Sender, net::TCustomWinSocket* Socket);
    void ClientError(vcl::TObject* Sender, net::TCustomWinSocket* Socket, net::TErrorEvent event,
                     int& errorCode);
    void ClientRefused(vcl::TObject* Sender, net::TCustomWinSocket* Socket);
    void ReplyTimerTick(vcl::TObject* Sender);

private:
    TTestTCPIP* Link(int testerNo) const;
    // Marks the datalog sent and sends it to every client (queued from other threads).
    void Dispatch(const AnsiString& frame, bool combined);
    void WriteToClients(const AnsiString& frame);
    void HandleReply(const AnsiString& reply);
    void Report(const AnsiString& text);
    void ConnectionLine(const AnsiString& what, net::TCustomWinSocket* Socket,
                        const AnsiString& why = "");

    mutable std::mutex lock_;
    // Under lock_:
    AnsiString DatalogHeader, DatalogBody, DatalogFrame;
    AnsiString CombinedHeader, CombinedBody, CombinedFrame;
    int ResendCount = 0;
    int acksOwed_ = 0;  // records sent that wait for their own acknowledgement
    bool LastWasCombined = false;
    bool AwaitingReply = false;
    int ReplyWaitTicks = 0;
    std::array<TTestTCPIP*, 4> TesterLinks{};
    std::atomic<int> clientCount_{0};
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
