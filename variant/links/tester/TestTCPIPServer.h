#pragma once
#include "links/tester/ReplySplit.h"
#include "platform/net/ScktComp.h"
#include "platform/rtl/Types.h"

#include <array>
#include <atomic>
#include <functional>

namespace vcl {
class TObject;
}  // namespace vcl

// The QM-host datalog server of the variant (default port 8910): the QM host connects as a
// client, takes the test datalogs and answers each with "ACK" or "NAK". Here: the listening
// socket, the client's read event (messages gathered over at most 64 read events, split into at
// most five replies) and its disconnect event, and the reply flags the hand-over thread's datalog
// job waits on. A client that goes is reported without stopping the machine; an "ERROR" reply,
// a message that does not begin with STX, too many replies or a message that never ends stop it.
// The datalog texts themselves come with the tester form (issue 65). GUI thread, except the
// flags and the two settings, which the hand-over thread reads and clears.
class TTestTCPIPServer {
public:
    TTestTCPIPServer();
    ~TTestTCPIPServer();
    TTestTCPIPServer(const TTestTCPIPServer&) = delete;
    TTestTCPIPServer& operator=(const TTestTCPIPServer&) = delete;

    static constexpr int ReadSize = 1024;
    static constexpr int MaxReplies = 5;
    static constexpr int MaxReadEvents = 64;

    net::TServerSocket* ServerSocket = nullptr;
    int Port = 8910;
    std::atomic<bool> ConnectServer{false};
    std::atomic<int> DATALogType{6};  // 6 "None"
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

    bool Open();
    void Close();
    void ServerSocketClientRead(vcl::TObject* Sender, net::TCustomWinSocket* Socket);
    void ServerSocketClientDisconnect(vcl::TObject* Sender, net::TCustomWinSocket* Socket);
    // One read event's bytes (count -1: the read failed).
    void Receive(const char* bytes, int count);
    void ResetReceiveState();
    int ReadEventCount() const { return message_.readEventCount; }

private:
    void HandleReply(int slot, const AnsiString& reply);
    void Error(const AnsiString& line, const AnsiString& report);

    replysplit::Message<MaxReplies> message_;
};
