#include "links/tester/TestTCPIPServer.h"

#include "links/tester/ReplySplit.h"
#include "platform/rtl/Strings.h"

namespace {
const AnsiString kSource = "QM Host";
}  // namespace

TTestTCPIPServer::TTestTCPIPServer()
{
    ServerSocket = new net::TServerSocket(nullptr);
    ServerSocket->OnClientConnect = [this](vcl::TObject*, net::TCustomWinSocket*) {
        ClientConnected = true;
        ClientLost = false;
        ResetReceiveState();
    };
    ServerSocket->OnClientRead = [this](vcl::TObject* s, net::TCustomWinSocket* k) {
        ServerSocketClientRead(s, k);
    };
    ServerSocket->OnClientDisconnect = [this](vcl::TObject* s, net::TCustomWinSocket* k) {
        ServerSocketClientDisconnect(s, k);
    };
}

TTestTCPIPServer::~TTestTCPIPServer()
{
    ServerSocket->OnClientDisconnect = nullptr;
    Close();
    delete ServerSocket;
}

bool TTestTCPIPServer::Open()
{
    ServerSocket->setPort(Port);
    ServerSocket->Open();
    return ServerSocket->Active();
}

void TTestTCPIPServer::Close() { ServerSocket->Close(); }

void TTestTCPIPServer::ResetReceiveState() { message_.Reset(); }

void TTestTCPIPServer::Error(const AnsiString& line, const AnsiString& report)
{
    if (OnErrorLine) OnErrorLine(kSource, line);
    if (!report.empty() && OnTcpIpError) OnTcpIpError(report, true);
}

void TTestTCPIPServer::ServerSocketClientRead(vcl::TObject*, net::TCustomWinSocket* Socket)
{
    replysplit::ReadEvent<ReadSize>(
        Socket, message_.readEventCount, MaxReadEvents,
        [this](const char* bytes, int count) { Receive(bytes, count); });
}

void TTestTCPIPServer::Receive(const char* bytes, int count)
{
    const AnsiString gathered =
        message_.received +
        (bytes && count > 0 ? AnsiString(bytes, strnlen(bytes, size_t(count))) : AnsiString());
    switch (replysplit::Take(message_, MaxReadEvents, bytes, count)) {
        case replysplit::Step::kLimit: {
            const AnsiString text = replysplit::LoopLimitText(MaxReadEvents);
            Error(text, text);
            return;
        }
        case replysplit::Step::kReadFailed:
            // Only logged: a failed read of the QM host does not stop the machine.
            Error("Tester raw data event triggered but no data read, bytesRead = -1 !", "");
            return;
        case replysplit::Step::kNoStx:
            Error("Tester received raw data dont begin with STX!",
                  "Tester received raw data dont begin with STX!");
            return;
        case replysplit::Step::kPartial:
            return;
        case replysplit::Step::kKept:
            if (OnDiagnosticLine) OnDiagnosticLine(kSource, " RX: " + gathered);
            return;
        case replysplit::Step::kTooMany:
            if (OnDiagnosticLine) OnDiagnosticLine(kSource, " RX: " + gathered);
            Error("QMHost raw data contain more than 5 replies!",
                  "QMHost raw data contain more than 5 replies!");
            return;
        case replysplit::Step::kDone:
            break;
    }
    if (OnDiagnosticLine) OnDiagnosticLine(kSource, " RX: " + gathered);
    const auto replies = message_.replies;
    message_.Reset();
    for (int slot = 0; slot < MaxReplies; ++slot)
        if (!replies[size_t(slot)].empty()) HandleReply(slot, replies[size_t(slot)]);
}

void TTestTCPIPServer::HandleReply(int slot, const AnsiString& reply)
{
    if (reply.find("ACK     ") != AnsiString::npos) {
        AckReceived = true;
    } else if (reply.find("NAK     ") != AnsiString::npos) {
        // The reply stays pending: the datalog job holds until its time-out.
        AckReceived = false;
    } else if (reply.find("ERROR") != AnsiString::npos) {
        Error("Error: " + reply, "Error: " + reply);
    } else if (OnDiagnosticLine) {
        OnDiagnosticLine(kSource, "Unknown Reply " + IntToStr(slot) + ": " + reply);
    }
}

void TTestTCPIPServer::ServerSocketClientDisconnect(vcl::TObject*, net::TCustomWinSocket*)
{
    ClientConnected = ServerSocket->Socket()->ActiveConnections() > 0;
    ClientLost = !ClientConnected;
    ResetReceiveState();
    // The machine runs on: the QM host may come back before the next datalog.
    if (OnTcpIpError)
        OnTcpIpError(
            "QM Disconnected ! Please ensure TCP connection in QM are ready before continue to "
            "run machine !",
            false);
}
