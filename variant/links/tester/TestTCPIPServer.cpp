#include "links/tester/TestTCPIPServer.h"

#include "core/Exception.h"
#include "links/tester/QMDatalogFrames.h"
#include "links/tester/ReplySplit.h"
#include "links/tester/TestTCPIP.h"
#include "platform/rtl/DurableWrite.h"
#include "platform/rtl/Strings.h"
#include "plc/RegistryValues.h"

namespace {
const AnsiString kSource = "QM Host";
}  // namespace

TTestTCPIPServer::TTestTCPIPServer()
{
    LoadSettings();
    faults_.Name = kSource;
    faults_.OnCounted = KV_APP_LOG_LINES();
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

// ---- Settings ----

bool TTestTCPIPServer::LoadSettings()
{
    return plcreg::WithKey(HKEY_LOCAL_MACHINE, RegistryKey, [this](TRegistry& reg) {
        using plcreg::ReadOrCreate;
        int port = Port;
        ReadOrCreate(reg, "ServerPort", port);
        if (port >= 1 && port <= 65535) Port = port;
        int timeout = QMReplyTimeout;
        ReadOrCreate(reg, "QMReplyTimeout", timeout);
        if (timeout > 0) QMReplyTimeout = timeout;
        bool connect = ConnectServer;
        ReadOrCreate(reg, "ConnectServer", connect);
        ConnectServer = connect;
        int type = DATALogType;
        ReadOrCreate(reg, "DATALogType", type);
        if (type >= 0 && type < DatalogTypes) DATALogType = type;
    });
}

bool TTestTCPIPServer::SaveSettings()
{
    return plcreg::WithKey(HKEY_LOCAL_MACHINE, RegistryKey, [this](TRegistry& reg) {
        reg.WriteInteger("ServerPort", Port);
        reg.WriteInteger("QMReplyTimeout", QMReplyTimeout);
        reg.WriteBool("ConnectServer", ConnectServer);
        reg.WriteInteger("DATALogType", DATALogType);
    });
}

bool TTestTCPIPServer::SetPort(int port)
{
    if (port < 1 || port > 65535) return false;
    if (port != Port) {
        Port = port;
        SaveSettings();
    }
    return true;
}

bool TTestTCPIPServer::SetQMReplyTimeout(int ms)
{
    if (ms <= 0) return false;
    if (ms != QMReplyTimeout) {
        QMReplyTimeout = ms;
        SaveSettings();
    }
    return true;
}

void TTestTCPIPServer::SetConnectServer(bool on)
{
    if (on == ConnectServer) return;
    ConnectServer = on;
    SaveSettings();
}

bool TTestTCPIPServer::SetDATALogType(int type)
{
    if (type < 0 || type >= DatalogTypes) return false;
    if (type != DATALogType) {
        DATALogType = type;
        SaveSettings();
    }
    return true;
}

bool TTestTCPIPServer::Open()
{
    ServerSocket->setPort(Port);
    ServerSocket->Open();
    return ServerSocket->Active();
}

void TTestTCPIPServer::Close() { ServerSocket->Close(); }

// ---- Datalogs ----

void TTestTCPIPServer::SetTesterLinks(TTestTCPIP* link1, TTestTCPIP* link2, TTestTCPIP* link3,
                                      TTestTCPIP* link4)
{
    links_ = {link1, link2, link3, link4};
}

TTestTCPIP* TTestTCPIPServer::Link(int n) const
{
    return n >= 1 && n <= 4 ? links_[size_t(n - 1)] : nullptr;
}

void TTestTCPIPServer::SendTestDatalog(int n)
{
    TTestTCPIP* link = Link(n);
    if (!ClientConnected || !link) return;
    datalogFrame_.clear();
    const qmdatalog::Frame made = qmdatalog::Single(link->GetResultText(link->PositionTester + 1));
    if (made.empty()) return;
    datalogFrame_ = made.Whole();
    Dispatch(datalogFrame_, false);
}

void TTestTCPIPServer::SendCombinedTestDatalog(int first, int second)
{
    TTestTCPIP* a = Link(first);
    TTestTCPIP* b = Link(second);
    if (!ClientConnected || !a || !b) return;
    combinedFrame_.clear();
    const int slot = b->PositionTester + 1;
    // The second station's bin is the unit's final one; without it, the first's.
    int thBin = b->GetResultBin(slot);
    if (thBin == 0) thBin = a->GetResultBin(slot);
    const qmdatalog::Frame made = qmdatalog::Combined(a->GetResultText(slot), a->DeviceName,
                                                      b->GetResultText(slot), b->DeviceName, thBin);
    if (made.empty()) return;
    combinedFrame_ = made.Whole();
    Dispatch(combinedFrame_, true);
}

void TTestTCPIPServer::Dispatch(const AnsiString& frame, bool combined)
{
    lastWasCombined_ = combined;
    resendCount_ = 0;
    // Each record counts only on its own acknowledgement, the two of one pass (both tests, one
    // after the other) too. The hand-over clears ReplyPending once it is done with the records
    // it sent, taken or given up, and what they were owed goes with them.
    if (!ReplyPending) acksOwed_ = 0;
    ++acksOwed_;
    AckReceived = false;
    ReplyPending = true;
    WriteToClients(frame);
}

void TTestTCPIPServer::WriteToClients(const AnsiString& frame)
{
    net::TServerWinSocket* clients = ServerSocket->Socket();
    // The host is told once the system has the frame for each of its connections: bytes left
    // in a socket's own buffer die with the program.
    bool out = clients->ActiveConnections() > 0;
    for (int i = 0; i < clients->ActiveConnections(); ++i) {
        net::TCustomWinSocket* c = clients->Connections(i);
        out = c->SendText(frame) == int(frame.size()) && c->PushToSystem() && out;
    }
    if (out) rtl::durable::Sent("qmhost", frame);
}

AnsiString TTestTCPIPServer::GetLastText() const
{
    return DATALogType == 2 ? combinedFrame_ : datalogFrame_;
}

void TTestTCPIPServer::ResetReceiveState()
{
    faults_.Good();
    splitter_.Reset();
    readEvents_ = 0;
}

void TTestTCPIPServer::Error(const AnsiString& line, const AnsiString& report)
{
    if (OnErrorLine) OnErrorLine(kSource, line);
    if (!report.empty() && OnTcpIpError) OnTcpIpError(report, true);
}

// A receive fault: the first since the last good message is told as Error tells it, the rest
// counted, so that a host that lost its framing stops the machine once, not at every read.
void TTestTCPIPServer::Fault(const AnsiString& line, const AnsiString& report)
{
    if (faults_.Fault(line)) Error(line, report);
}

void TTestTCPIPServer::ServerSocketClientRead(vcl::TObject*, net::TCustomWinSocket* Socket)
{
    // A data event for bytes an earlier event already read has nothing to say: taken as a read,
    // it would be a message not beginning with STX.
    if (Socket && Socket->ReceiveLength() <= 0) return;
    replysplit::ReadEvent<ReadSize>(
        Socket, readEvents_, MaxReadEvents,
        [this](const char* bytes, int count) { Receive(bytes, count); });
}

void TTestTCPIPServer::Receive(const char* bytes, int count)
{
    if (readEvents_ > MaxReadEvents) {
        // The read event past the limit reads nothing: the frame held is given up.
        const AnsiString text = replysplit::LoopLimitText(MaxReadEvents);
        splitter_.Reset();
        readEvents_ = 0;
        Fault(text, text);
        return;
    }
    if (count < 0) {
        if (!splitter_.Held().empty()) ++readEvents_;
        // Only logged: a failed read of the QM host does not stop the machine.
        Fault("Tester raw data event triggered but no data read, bytesRead = -1 !", "");
        return;
    }
    const AnsiString read =
        bytes && count > 0 ? AnsiString(bytes, strnlen(bytes, size_t(count))) : AnsiString();
    const AnsiString gathered = splitter_.Held() + read;
    // A frame ends at its ETX and a new STX gives up the frame held before it: a frame cut off
    // by the host is never joined to the next one.
    const net::CFrameSplitter::Read r = splitter_.Split(read);
    replysplit::CountReadEvent(readEvents_, splitter_, r);
    if (r.NotSTX)
        Fault("Tester received raw data dont begin with STX!",
              "Tester received raw data dont begin with STX!");
    if (r.Incomplete) {
        const AnsiString text = replysplit::LoopLimitText(MaxReadEvents);
        Fault(text, text);
    }
    if (r.Frames.empty()) return;
    if (OnDiagnosticLine) OnDiagnosticLine(kSource, " RX: " + gathered);
    if (r.TooMany) {
        Fault("QMHost raw data contain more than 5 replies!",
              "QMHost raw data contain more than 5 replies!");
        return;
    }
    faults_.Good();
    for (std::size_t slot = 0; slot < r.Frames.size(); ++slot)
        HandleReply(int(slot), r.Frames[slot]);
}

void TTestTCPIPServer::HandleReply(int slot, const AnsiString& reply)
{
    if (reply.find("ACK     ") != AnsiString::npos) {
        // The first of two records sent together is answered; the second still waits.
        if (ReplyPending && acksOwed_ > 1)
            --acksOwed_;
        else
            AckReceived = true;
    } else if (reply.find("NAK     ") != AnsiString::npos) {
        // The same frame again while re-sends are left; after them the reply stays pending and
        // the datalog job holds until its time-out.
        AckReceived = false;
        const AnsiString& frame = lastWasCombined_ ? combinedFrame_ : datalogFrame_;
        if (!ClientConnected || frame.empty() || resendCount_ >= MaxResends) return;
        ++resendCount_;
        ReplyPending = true;
        WriteToClients(frame);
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
