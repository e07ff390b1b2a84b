#pragma once
#include "links/tester/ReplySplit.h"
#include "platform/net/FrameSplitter.h"
#include "platform/net/ReceiveFaults.h"
#include "platform/net/ScktComp.h"
#include "platform/rtl/Types.h"

#include <array>
#include <atomic>
#include <functional>

class TTestTCPIP;
namespace vcl {
class TObject;
}  // namespace vcl

// The QM-host datalog server of the variant (default port 8910): the QM host connects as a
// client, takes the test datalogs and answers each with "ACK" or "NAK". Here: the listening
// socket, the client's read event (messages gathered over at most 64 read events, split into at
// most five replies) and its disconnect event, and the reply flags the hand-over thread's datalog
// job waits on. A client that goes is reported without stopping the machine; an "ERROR" reply,
// a message that does not begin with STX, too many replies or a message that never ends stop it.
// The datalogs are the first four tester links' stored replies, sent alone or two combined (the
// primary's frames, links/tester/QMDatalogFrames.h); a "NAK" brings the same frame again, at most
// three times. Its settings live under RegistryKey, loaded when it is made. GUI thread, except
// the flags and the two settings, which the hand-over thread reads and clears.
class TTestTCPIPServer {
public:
    TTestTCPIPServer();
    ~TTestTCPIPServer();
    TTestTCPIPServer(const TTestTCPIPServer&) = delete;
    TTestTCPIPServer& operator=(const TTestTCPIPServer&) = delete;

    static constexpr int ReadSize = 1024;
    static constexpr int MaxReplies = 5;
    static constexpr int MaxReadEvents = 64;
    static constexpr int MaxResends = 3;
    static constexpr int DatalogTypes = 7;  // 0 "Test 1" to 6 "None"
    static constexpr const char* RegistryKey = "\\Software\\Velmarke\\Kavron\\TCPServer";

    net::TServerSocket* ServerSocket = nullptr;
    int Port = 8910;
    std::atomic<bool> ConnectServer{false};
    std::atomic<int> DATALogType{6};  // 6 "None"
    // The wait for the QM host's reply in milliseconds: kept and edited with the other settings;
    // the hand-over thread's datalog job keeps its own time-out on the reply flags.
    int QMReplyTimeout = 30;
    std::atomic<bool> ReplyPending{false};
    std::atomic<bool> AckReceived{false};
    bool ClientConnected = false;
    // Set when the last client went, cleared when one connects.
    bool ClientLost = false;
    // 0 disabled, 1 client connected, 2 client disconnected, 4 ready, listening without a client.
    int ServerState() const
    {
        return !ConnectServer ? 0 : ClientConnected ? 1 : ClientLost ? 2 : 4;
    }

    // The tester log's datalog lines (diagnostic while "Datalog Diagnostic" is ticked, errors
    // always) and the error window's TCP/IP error with or without the machine's stop and alarm.
    std::function<void(const AnsiString& source, const AnsiString& text)> OnDiagnosticLine;
    std::function<void(const AnsiString& source, const AnsiString& text)> OnErrorLine;
    std::function<void(const AnsiString& text, bool stopAndAlarm)> OnTcpIpError;

    // A missing value is written from the field; a port outside 1 to 65535, a reply time-out of
    // 0 or less or a datalog type outside 0 to 6 is not taken.
    bool LoadSettings();
    bool SaveSettings();
    // Each stores a changed value and saves; a value out of range is refused (false).
    bool SetPort(int port);
    bool SetQMReplyTimeout(int ms);
    void SetConnectServer(bool on);
    bool SetDATALogType(int type);

    bool Open();
    void Close();

    // The tester links whose stored results the datalogs carry, links 1 to 4.
    void SetTesterLinks(TTestTCPIP* link1, TTestTCPIP* link2, TTestTCPIP* link3, TTestTCPIP* link4);
    // With a QM host connected: the datalog of tester link n (1 to 4), its result one slot past
    // its position, or the combined datalog of two links' results of the same slot, to every
    // client, and the reply pending. Nothing without a client or a result to send.
    void SendTestDatalog(int n);
    void SendCombinedTestDatalog(int first, int second);
    // The last combined datalog while the type is "Test 1 + 2 (Combine)", else the last single.
    AnsiString GetLastText() const;
    void SetReplyPending(bool on) { ReplyPending = on; }
    void SetAckReceived(bool on) { AckReceived = on; }
    int ResendCount() const { return resendCount_; }
    void ServerSocketClientRead(vcl::TObject* Sender, net::TCustomWinSocket* Socket);
    void ServerSocketClientDisconnect(vcl::TObject* Sender, net::TCustomWinSocket* Socket);
    // One read event's bytes (count -1: the read failed).
    void Receive(const char* bytes, int count);
    void ResetReceiveState();
    int ReadEventCount() const { return readEvents_; }
    // The beginning of a frame whose ETX has not come.
    const AnsiString& HeldText() const { return splitter_.Held(); }

private:
    void HandleReply(int slot, const AnsiString& reply);
    void Error(const AnsiString& line, const AnsiString& report);
    void Fault(const AnsiString& line, const AnsiString& report);
    TTestTCPIP* Link(int n) const;
    void Dispatch(const AnsiString& frame, bool combined);
    void WriteToClients(const AnsiString& frame);

    net::CReceiveFaults faults_;
    net::CFrameSplitter splitter_{std::size_t(ReadSize) * (MaxReadEvents + 1),
                                  std::size_t(MaxReplies), faults_};
    int readEvents_ = 0;  // the read events of the frame held
    std::array<TTestTCPIP*, 4> links_{};
    AnsiString datalogFrame_, combinedFrame_;
    bool lastWasCombined_ = false;
    int resendCount_ = 0;
    int acksOwed_ = 0;  // records sent that wait for their own acknowledgement
};
