/*
 * Listens for QM host clients, sends them datalog frames built from the testers' stored replies,
 * and matches each ACK or NAK that comes back to the records sent. A record goes from SendDatalog
 * or SendCombinedDatalog through Dispatch, which opens the reply wait, to WriteToClients on the
 * GUI thread. An answer goes from ClientRead through the Received parser to HandleReply, which
 * counts it off or writes the kept frame again. Both paths share the frame texts and the reply
 * bookkeeping under lock_. SetTesterLinks has to come before the first send, because a send that
 * finds no link returns without a frame.
 */
#include "links/tester/TestTCPIPServer.h"

#include "links/tester/QMDatalogFrames.h"
#include "links/tester/TestTCPIP.h"
#include "platform/rtl/DurableWrite.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Threads.h"
#include "plc/RegistryValues.h"

namespace {

constexpr int kReadSize = 4096;
// The valid types are 0 to 4. The same bound guards the value read from the registry and the one
// given to SetDATALogType.
constexpr int kDatalogTypes = 5;

}  // namespace

TTestTCPIPServer::TTestTCPIPServer()
{
    // The settings come first, so that the socket below gets the stored port and not the built-in
    // 8910.
    LoadSettings();
    ServerSocket = new net::TServerSocket(nullptr);
    ServerSocket->setPort(ServerPort);
    ServerSocket->setMaxConnections(MaxClients);
    ServerSocket->OnClientRefused = [this](vcl::TObject* s, net::TCustomWinSocket* k) {
        ClientRefused(s, k);
    };
    ServerSocket->OnClientConnect = [this](vcl::TObject* s, net::TCustomWinSocket* k) {
        ClientConnect(s, k);
    };
    ServerSocket->OnClientDisconnect = [this](vcl::TObject* s, net::TCustomWinSocket* k) {
        ClientDisconnect(s, k);
    };
    ServerSocket->OnClientRead = [this](vcl::TObject* s, net::TCustomWinSocket* k) {
        ClientRead(s, k);
    };
    ServerSocket->OnClientError = [this](vcl::TObject* s, net::TCustomWinSocket* k,
                                         net::TErrorEvent e,
                                         int& code) { ClientError(s, k, e, code); };
    PollTimer = new vcl::TTimer(nullptr);
    // One tick is 10 ms, and ReplyTimerTick divides QMReplyTimeout by 10 to count in ticks. The
    // two numbers have to change together.
    PollTimer->setInterval(10);
    PollTimer->OnTimer = [this](vcl::TObject* s) { ReplyTimerTick(s); };
    PollTimer->setEnabled(true);
}

TTestTCPIPServer::~TTestTCPIPServer()
{
    *alive_ = false;
    // Writes queued by Dispatch hold a weak pointer to this token. Once the last owner lets go,
    // their lock() fails and a write still in the queue returns without touching the deleted
    // server.
    alive_.reset();
    SaveSettings();
    // The program is ending: the clients dropped now are no loss to report or stop for.
    ServerSocket->OnClientDisconnect = nullptr;
    Close();
    PollTimer->setEnabled(false);
    delete ServerSocket;
    delete PollTimer;
}

// ---- Settings ----

bool TTestTCPIPServer::LoadSettings()
{
    return plcreg::WithKey(HKEY_LOCAL_MACHINE, RegistryKey, [this](TRegistry& reg) {
        using plcreg::ReadOrCreate;
        // Read into a local first, so that a stored value outside the range, say 70000, leaves the
        // present port in force.
        int port = ServerPort;
        ReadOrCreate(reg, "ServerPort", port);
        if (port >= 1 && port <= 65535) ServerPort = port;
        ReadOrCreate(reg, "QMReplyTimeout", QMReplyTimeout);
        // ConnectServer and DATALogType are atomics, so they are read through plain locals and
        // stored afterwards.
        bool connect = ConnectServer;
        ReadOrCreate(reg, "ConnectServer", connect);
        ConnectServer = connect;
        int type = DATALogType;
        ReadOrCreate(reg, "DATALogType", type);
        if (type >= 0 && type < kDatalogTypes) DATALogType = type;
        ReadOrCreate(reg, "BindAddress", BindAddress);
    });
}

bool TTestTCPIPServer::SaveSettings()
{
    return plcreg::WithKey(HKEY_LOCAL_MACHINE, RegistryKey, [this](TRegistry& reg) {
        reg.WriteInteger("ServerPort", ServerPort);
        reg.WriteInteger("QMReplyTimeout", QMReplyTimeout);
        reg.WriteBool("ConnectServer", ConnectServer);
        reg.WriteInteger("DATALogType", DATALogType);
        reg.WriteString("BindAddress", BindAddress);
    });
}

bool TTestTCPIPServer::SetServerPort(int port)
{
    if (port < 1 || port > 65535) return false;
    // An unchanged port returns before the restart below, which would drop every connected client.
    if (port == ServerPort) return true;
    ServerPort = port;
    ServerSocket->setPort(port);
    SaveSettings();
    if (ServerSocket->Active()) {
        Close();
        Open();
    }
    // True means that the number was accepted. If the reopening fails, Open reports it and
    // ServerState stays 0.
    return true;
}

void TTestTCPIPServer::SetQMReplyTimeout(int value)
{
    if (value == QMReplyTimeout) return;
    QMReplyTimeout = value;
    SaveSettings();
}

void TTestTCPIPServer::SetConnectServer(bool value)
{
    if (value == ConnectServer) return;
    ConnectServer = value;
    SaveSettings();
}

bool TTestTCPIPServer::SetDATALogType(int value)
{
    if (value < 0 || value >= kDatalogTypes) return false;
    if (value != DATALogType) {
        DATALogType = value;
        SaveSettings();
    }
    return true;
}

void TTestTCPIPServer::SetBindAddress(const AnsiString& address)
{
    // The address is stored here but not given to the socket. A server that is listening keeps its
    // present address until the next Open.
    if (address == BindAddress) return;
    BindAddress = address;
    SaveSettings();
}

void TTestTCPIPServer::SetTesterLinks(TTestTCPIP* link1, TTestTCPIP* link2, TTestTCPIP* link3,
                                      TTestTCPIP* link4)
{
    std::lock_guard<std::mutex> lock(lock_);
    TesterLinks = {link1, link2, link3, link4};
}

// Tester numbers 1 to 4 map to slots 0 to 3, and any other number gives null. The lock covers the
// table, not the link returned, so the links must outlive the callers that use them.
TTestTCPIP* TTestTCPIPServer::Link(int testerNo) const
{
    if (testerNo < 1 || testerNo > 4) return nullptr;
    std::lock_guard<std::mutex> lock(lock_);
    return TesterLinks[size_t(testerNo - 1)];
}

int TTestTCPIPServer::Open()
{
    // Port and address are given again at each opening, because the setters may have changed them
    // since the last one.
    ServerSocket->setPort(ServerPort);
    ServerSocket->setAddress(BindAddress);
    ServerSocket->Open();
    // The outcome is read from Active(). On failure ServerState is left as it was, which is 0
    // after a Close.
    if (!ServerSocket->Active()) {
        const AnsiString text = "QM Host Server cannot listen on " +
                                (BindAddress.empty() ? AnsiString("every address") : BindAddress) +
                                " port " + IntToStr(ServerPort) + " (socket error " +
                                IntToStr(ServerSocket->LastError()) + ")";
        Report(text);
        if (OnTcpIpError) OnTcpIpError(text);
        return -1;
    }
    ServerState = 4;
    return 0;
}

int TTestTCPIPServer::Close()
{
    ServerSocket->Close();
    // With the count at zero, the send methods return at once and a NAK brings no further frame.
    clientCount_ = 0;
    ServerState = 0;
    return 0;
}

// ---- Datalogs ----

void TTestTCPIPServer::SendDatalog(int testerNo)
{
    // The check stands before the texts are cleared, so with no client connected the last record's
    // frame stays readable through GetLastDatalog.
    if (clientCount_ == 0) return;
    TTestTCPIP* link = Link(testerNo);
    if (!link) return;
    {
        // Cleared before the new record is built: if no frame can be made from the reply, an
        // earlier unit's frame must not stay behind as if it were this one's.
        std::lock_guard<std::mutex> lock(lock_);
        DatalogHeader.clear();
        DatalogBody.clear();
        DatalogFrame.clear();
    }
    // Built without lock_, so that the reply handling and the timer on the GUI thread do not wait
    // for it.
    const qmdatalog::Frame made = qmdatalog::Single(link->GetResultText(link->PositionTester + 1));
    if (made.empty()) return;  // stored replies were read on receipt; this cannot come
    AnsiString frame;
    {
        std::lock_guard<std::mutex> lock(lock_);
        DatalogHeader = made.header;
        DatalogBody = made.body;
        DatalogFrame = made.Whole();
        // Dispatch takes lock_ itself and the mutex is not recursive, so the frame is copied out
        // and the lock released before the call.
        frame = DatalogFrame;
    }
    Dispatch(frame, false);
}

void TTestTCPIPServer::SendCombinedDatalog(int testerA, int testerB)
{
    if (clientCount_ == 0) return;
    TTestTCPIP* a = Link(testerA);
    TTestTCPIP* b = Link(testerB);
    if (!a || !b) return;
    // Tester B's position picks the slot for both links, so the two replies are read from the same
    // slot number.
    const int slot = b->PositionTester + 1;
    const AnsiString rawA = a->GetResultText(slot), rawB = b->GetResultText(slot);
    const AnsiString nameA = a->GetDeviceName(), nameB = b->GetDeviceName();
    int thBin = b->GetResultBin(slot);
    // Tester B's bin wins unless it is 0. With B at 3 and A at 5 the record carries 3; with B at 0
    // and A at 5 it carries 5.
    if (thBin == 0) thBin = a->GetResultBin(slot);
    {
        std::lock_guard<std::mutex> lock(lock_);
        CombinedHeader.clear();
        CombinedBody.clear();
        CombinedFrame.clear();
    }
    const qmdatalog::Frame made = qmdatalog::Combined(rawA, nameA, rawB, nameB, thBin);
    if (made.empty()) return;
    AnsiString frame;
    {
        std::lock_guard<std::mutex> lock(lock_);
        CombinedHeader = made.header;
        CombinedBody = made.body;
        CombinedFrame = made.Whole();
        frame = CombinedFrame;
    }
    Dispatch(frame, true);
}

void TTestTCPIPServer::Dispatch(const AnsiString& frame, bool combined)
{
    {
        std::lock_guard<std::mutex> lock(lock_);
        // A record counts only on its own acknowledgement: one that came for an earlier record,
        // late or repeated, is no answer to this one. The hand-over clears ReplyPending once it
        // is done with the records it sent, taken or given up, and what they were owed goes with
        // them; records sent together (both tests, one after the other) each need theirs.
        if (!ReplyPending) acksOwed_ = 0;
        // Two records sent together take this from 0 to 1 to 2, since the second finds
        // ReplyPending set. The first ACK brings it back to 1, and the second to 0, which is when
        // AckReceived is set.
        ++acksOwed_;
        AckReceived = false;
        // Each record starts with a full wait, whatever the one before it had used up.
        ReplyWaitTicks = 0;
        AwaitingReply = true;
        LastWasCombined = combined;
        ReplyPending = true;
    }
    if (vcl::IsGuiThread()) {
        WriteToClients(frame);
        return;
    }
    std::weak_ptr<bool> token = alive_;
    // The frame is captured by value, because the member it came from may already hold a later
    // record when the GUI thread gets to this.
    vcl::Queue([this, token, frame] {
        if (token.lock()) WriteToClients(frame);
    });
}

void TTestTCPIPServer::WriteToClients(const AnsiString& frame)
{
    net::TServerWinSocket* clients = ServerSocket->Socket();
    // The host is told once the system has the frame for each of its connections: bytes left
    // in a socket's own buffer die with the program.
    bool out = clients->ActiveConnections() > 0;
    for (int i = 0; i < clients->ActiveConnections(); ++i) {
        net::TCustomWinSocket* c = clients->Connections(i);
        // The order matters: with "out" tested first, one client that failed would keep the frame
        // from all the clients after it. A count short of the frame's size is a failure too.
        out = c->SendText(frame) == int(frame.size()) && c->PushToSystem() && out;
    }
    if (out) rtl::durable::Sent("qmhost", frame);
}

AnsiString TTestTCPIPServer::GetLastDatalog() const
{
    std::lock_guard<std::mutex> lock(lock_);
    // Type 2 reads back the combined record, and every other type the single one.
    return DATALogType == 2 ? CombinedFrame : DatalogFrame;
}

int TTestTCPIPServer::GetResendCount() const
{
    std::lock_guard<std::mutex> lock(lock_);
    return ResendCount;
}

bool TTestTCPIPServer::IsAwaitingReply() const
{
    std::lock_guard<std::mutex> lock(lock_);
    return AwaitingReply;
}

// ---- Receiving ----

void TTestTCPIPServer::ClientRead(vcl::TObject*, net::TCustomWinSocket* Socket)
{
    using tcpframe::CTcpReplyBlock;
    if (Received.AbandonAtLimit()) {
        Report("Tester raw data incomplete after maximum recursive loop or no ETX!");
        return;
    }
    char buffer[kReadSize] = {};
    const int n = Socket->ReceiveBuf(buffer, kReadSize);
    const CTcpReplyBlock::Step step = Received.Take(buffer, n);
    // Tested before the step is looked at, so that an overlong block cannot pass as one that is
    // merely partial.
    if (Received.OverBlockLimit()) {
        // A flood, or frames no reader can take: the client goes rather than be read forever.
        Received.Restart();
        ConnectionLine("dropped", Socket,
                       ": more than " + IntToStr(CTcpReplyBlock::MaxBlockBytes) +
                           " bytes without a whole frame");
        Socket->Close();
        return;
    }
    switch (step) {
        case CTcpReplyBlock::kPartial:
            return;
        case CTcpReplyBlock::kReadFailed:
            Report("Tester raw data event triggered but no data read!");
            return;
        case CTcpReplyBlock::kNoStx:
            Report("Tester received raw data dont begin with STX!");
            return;
        case CTcpReplyBlock::kUnsplit:
            Report(Received.Block);
            return;
        case CTcpReplyBlock::kTooManyReplies:
            Report(Received.Block);
            Report("Tester raw data contain more than 4 replies!");
            return;
        case CTcpReplyBlock::kComplete:
            break;
    }
    Report(Received.Block);
    // Copied out so that the parser can be cleared for the next block before the replies are acted
    // on.
    const auto replies = Received.Replies;
    Received.Clear();
    for (const auto& reply : replies)
        if (!reply.empty()) HandleReply(reply);
}

void TTestTCPIPServer::HandleReply(const AnsiString& reply)
{
    const AnsiString keys = tcpframe::CommandArea(reply);
    // The keys are eight characters wide, padded with spaces. A reply that holds both counts as an
    // ACK.
    const bool ack = keys.find("ACK     ") != AnsiString::npos;
    if (!ack && keys.find("NAK     ") == AnsiString::npos) {
        Report("QMHost reply invalid. Cannot process!");
        return;
    }
    AnsiString frame;
    bool stale = false;
    {
        std::lock_guard<std::mutex> lock(lock_);
        ReplyWaitTicks = 0;
        AwaitingReply = false;
        if (!ReplyPending || acksOwed_ == 0) {
            // The records it answers were taken or given up: it is no answer to a record sent
            // since, nor a reason to send one again.
            stale = true;
        } else if (ack) {
            // The next record gets its full number of re-sends. ReplyPending stays set here,
            // because the hand-over clears it.
            ResendCount = 0;
            if (--acksOwed_ == 0) AckReceived = true;
            return;
        } else {
            AckReceived = false;
            // NAKs one to four each bring the frame again, taking the count from 0 to 4. The fifth
            // finds 4, resets the count and gives up with AckReceived false. acksOwed_ stays as it
            // is, since the record still has no acknowledgement.
            if (clientCount_ == 0 || ResendCount >= MaxResends) {
                ResendCount = 0;
                return;
            }
            frame = LastWasCombined ? CombinedFrame : DatalogFrame;
            AwaitingReply = true;
            ++ResendCount;
        }
    }
    // Reported after lock_ is released, so that the bound handler does not run under it.
    if (stale) {
        Report(AnsiString(ack ? "QMHost ACK" : "QMHost NAK") +
               " with no datalog waiting for an answer ignored");
        return;
    }
    ReplyPending = true;
    WriteToClients(frame);
}

void TTestTCPIPServer::Report(const AnsiString& text)
{
    if (OnDiagnosticLine) OnDiagnosticLine(SourceName, text);
}

// ---- Connection events ----

void TTestTCPIPServer::ConnectionLine(const AnsiString& what, net::TCustomWinSocket* Socket,
                                      const AnsiString& why)
{
    if (OnConnectionLine)
        OnConnectionLine("QM Host " + what + " from " + Socket->RemoteAddress() + ":" +
                         IntToStr(Socket->RemotePort()) + why);
}

void TTestTCPIPServer::ClientConnect(vcl::TObject*, net::TCustomWinSocket* Socket)
{
    ServerState = 1;
    // Taken from the socket's own list instead of counted up, so the number cannot drift from the
    // real connections.
    clientCount_ = ServerSocket->Socket()->ActiveConnections();
    ConnectionLine("connected", Socket);
}

void TTestTCPIPServer::ClientDisconnect(vcl::TObject*, net::TCustomWinSocket* Socket)
{
    clientCount_ = ServerSocket->Socket()->ActiveConnections();
    ConnectionLine("disconnected", Socket);
    // The protocol names no client: while one stays connected, the QM host is still there.
    if (clientCount_ > 0) return;
    ServerState = 2;
    if (OnTcpIpError)
        OnTcpIpError(
            "QM Disconnected ! Please ensure TCP connection in QM are ready before "
            "continue to run machine !");
    if (OnStopRequest) OnStopRequest();
}

void TTestTCPIPServer::ClientRefused(vcl::TObject*, net::TCustomWinSocket* Socket)
{
    ConnectionLine("refused", Socket, ": " + IntToStr(MaxClients) + " clients already connected");
}

void TTestTCPIPServer::ClientError(vcl::TObject*, net::TCustomWinSocket*, net::TErrorEvent,
                                   int& errorCode)
{
    // A code of 0 means that the error is already dealt with. Otherwise the listener is closed and
    // opened again, and setting the code to 0 tells the socket layer that nothing is left to
    // raise. If the reopening fails, the code stays as it came.
    if (errorCode == 0) return;
    Close();
    if (Open() == 0) errorCode = 0;
}

void TTestTCPIPServer::ReplyTimerTick(vcl::TObject*)
{
    std::lock_guard<std::mutex> lock(lock_);
    if (!AwaitingReply) return;
    // The comparison is strict: a timeout of 30 gives 3, so the fourth tick, at about 40 ms, ends
    // the wait. A timeout below 10 ends it on the first tick. ReplyPending and acksOwed_ stay
    // untouched, so a late ACK still counts while the hand-over keeps the record pending.
    if (++ReplyWaitTicks > QMReplyTimeout / 10) {
        ReplyWaitTicks = 0;
        AwaitingReply = false;
    }
}
