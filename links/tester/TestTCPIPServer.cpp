#include "links/tester/TestTCPIPServer.h"

#include "links/tester/TestTCPIP.h"
#include "platform/net/Xml.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Threads.h"
#include "plc/RegistryValues.h"

#include <cstdio>
#include <vector>

namespace {

constexpr int kReadSize = 4096;
constexpr int kDatalogTypes = 5;

AnsiString Length8(size_t n)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08zu", n);
    return buf;
}

// A stored "DATA" reply read back: its XML and the tokens of it; false when it has no
// well-formed body with a Data root.
struct StoredReply {
    AnsiString xml;
    std::vector<net::XmlToken> tokens;
    size_t rootStart = 0;  // index of the root's start tag in tokens
    size_t rootEnd = 0;    // index of the root's end tag

    bool Read(const AnsiString& raw)
    {
        if (!tcpframe::XmlBody(raw, xml) || !net::ReadXml(xml, tokens)) return false;
        int depth = 0;
        bool seenRoot = false;
        for (size_t i = 0; i < tokens.size(); ++i) {
            if (tokens[i].kind == net::XmlToken::kStart && depth++ == 0) {
                rootStart = i;
                seenRoot = true;
            } else if (tokens[i].kind == net::XmlToken::kEnd && --depth == 0) {
                rootEnd = i;
            }
        }
        return seenRoot && tokens[rootStart].name == "Data";
    }
    AnsiString Raw(const net::XmlToken& t) const { return xml.substr(t.begin, t.end - t.begin); }
};

// The elements of one reply that the combined datalog carries (Info with a Bin, ProgramInfo
// with the station's name put first, VarList and Var), as they were written, with their end
// tags; every other element is dropped, its kept children stay.
AnsiString CombinedElements(const StoredReply& r, const AnsiString& station)
{
    AnsiString out;
    std::vector<bool> kept;  // per open element below the root
    for (size_t i = r.rootStart + 1; i < r.rootEnd; ++i) {
        const net::XmlToken& t = r.tokens[i];
        if (t.kind == net::XmlToken::kStart) {
            const bool program = t.name == "ProgramInfo";
            const bool keep = program || t.name == "VarList" || t.name == "Var" ||
                              (t.name == "Info" && t.Attribute("Bin"));
            kept.push_back(keep);
            if (!keep) continue;
            AnsiString raw = r.Raw(t);
            if (program && !t.Attribute("Station"))
                raw.insert(1 + t.name.size(), " Station=\"" + net::XmlEscape(station) + "\"");
            out += raw;
        } else if (t.kind == net::XmlToken::kEnd) {
            if (!kept.empty() && kept.back()) out += r.Raw(t);  // empty for "<x />"
            if (!kept.empty()) kept.pop_back();
        }
    }
    return out;
}

}  // namespace

TTestTCPIPServer::TTestTCPIPServer()
{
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
    PollTimer->setInterval(10);
    PollTimer->OnTimer = [this](vcl::TObject* s) { ReplyTimerTick(s); };
    PollTimer->setEnabled(true);
}

TTestTCPIPServer::~TTestTCPIPServer()
{
    *alive_ = false;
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
        int port = ServerPort;
        ReadOrCreate(reg, "ServerPort", port);
        if (port >= 1 && port <= 65535) ServerPort = port;
        ReadOrCreate(reg, "QMReplyTimeout", QMReplyTimeout);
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
    if (port == ServerPort) return true;
    ServerPort = port;
    ServerSocket->setPort(port);
    SaveSettings();
    if (ServerSocket->Active()) {
        Close();
        Open();
    }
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

TTestTCPIP* TTestTCPIPServer::Link(int testerNo) const
{
    if (testerNo < 1 || testerNo > 4) return nullptr;
    std::lock_guard<std::mutex> lock(lock_);
    return TesterLinks[size_t(testerNo - 1)];
}

int TTestTCPIPServer::Open()
{
    ServerSocket->setPort(ServerPort);
    ServerSocket->setAddress(BindAddress);
    ServerSocket->Open();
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
    clientCount_ = 0;
    ServerState = 0;
    return 0;
}

// ---- Datalogs ----

void TTestTCPIPServer::SendDatalog(int testerNo)
{
    if (clientCount_ == 0) return;
    TTestTCPIP* link = Link(testerNo);
    if (!link) return;
    {
        std::lock_guard<std::mutex> lock(lock_);
        DatalogHeader.clear();
        DatalogBody.clear();
        DatalogFrame.clear();
    }
    const AnsiString raw = link->GetResultText(link->PositionTester + 1);
    if (raw.empty()) return;
    StoredReply reply;
    if (!reply.Read(raw)) return;  // stored replies were read on receipt; this cannot come
    AnsiString frame;
    {
        std::lock_guard<std::mutex> lock(lock_);
        DatalogHeader = AnsiString(1, tcpframe::STX) + tcpframe::DatalogHeader(raw);
        DatalogBody =
            reply.xml.substr(0, reply.tokens[reply.rootEnd].begin) + "</Data>" + tcpframe::ETX;
        DatalogFrame = DatalogHeader + Length8(DatalogBody.size()) + DatalogBody;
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
    const int slot = b->PositionTester + 1;
    const AnsiString rawA = a->GetResultText(slot), rawB = b->GetResultText(slot);
    const AnsiString nameA = a->GetDeviceName(), nameB = b->GetDeviceName();
    int thBin = b->GetResultBin(slot);
    if (thBin == 0) thBin = a->GetResultBin(slot);
    {
        std::lock_guard<std::mutex> lock(lock_);
        CombinedHeader.clear();
        CombinedBody.clear();
        CombinedFrame.clear();
    }
    StoredReply ra, rb;
    if (rawA.empty() || !ra.Read(rawA)) return;
    AnsiString body = ra.xml.substr(0, ra.tokens[ra.rootStart].end) + "<Info THBin=\"" +
                      IntToStr(thBin) + "\" />" + CombinedElements(ra, nameA);
    if (!rawB.empty() && rb.Read(rawB)) body += CombinedElements(rb, nameB);
    body += AnsiString("</Data>") + tcpframe::ETX;
    AnsiString frame;
    {
        std::lock_guard<std::mutex> lock(lock_);
        CombinedHeader = AnsiString(1, tcpframe::STX) + tcpframe::DatalogHeader(rawA);
        CombinedBody = body;
        CombinedFrame = CombinedHeader + Length8(CombinedBody.size()) + CombinedBody;
        frame = CombinedFrame;
    }
    Dispatch(frame, true);
}

void TTestTCPIPServer::Dispatch(const AnsiString& frame, bool combined)
{
    {
        std::lock_guard<std::mutex> lock(lock_);
        ReplyWaitTicks = 0;
        AwaitingReply = true;
        LastWasCombined = combined;
    }
    ReplyPending = true;
    if (vcl::IsGuiThread()) {
        WriteToClients(frame);
        return;
    }
    std::weak_ptr<bool> token = alive_;
    vcl::Queue([this, token, frame] {
        if (token.lock()) WriteToClients(frame);
    });
}

void TTestTCPIPServer::WriteToClients(const AnsiString& frame)
{
    net::TServerWinSocket* clients = ServerSocket->Socket();
    for (int i = 0; i < clients->ActiveConnections(); ++i) clients->Connections(i)->SendText(frame);
}

AnsiString TTestTCPIPServer::GetLastDatalog() const
{
    std::lock_guard<std::mutex> lock(lock_);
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
    const auto replies = Received.Replies;
    Received.Clear();
    for (const auto& reply : replies)
        if (!reply.empty()) HandleReply(reply);
}

void TTestTCPIPServer::HandleReply(const AnsiString& reply)
{
    const AnsiString keys = tcpframe::CommandArea(reply);
    if (keys.find("ACK     ") != AnsiString::npos) {
        {
            std::lock_guard<std::mutex> lock(lock_);
            ReplyWaitTicks = 0;
            AwaitingReply = false;
            ResendCount = 0;
        }
        AckReceived = true;
        return;
    }
    if (keys.find("NAK     ") == AnsiString::npos) {
        Report("QMHost reply invalid. Cannot process!");
        return;
    }
    AnsiString frame;
    {
        std::lock_guard<std::mutex> lock(lock_);
        ReplyWaitTicks = 0;
        AwaitingReply = false;
        AckReceived = false;
        if (clientCount_ == 0 || ResendCount >= MaxResends) {
            ResendCount = 0;
            return;
        }
        frame = LastWasCombined ? CombinedFrame : DatalogFrame;
        AwaitingReply = true;
        ++ResendCount;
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
    if (errorCode == 0) return;
    Close();
    if (Open() == 0) errorCode = 0;
}

void TTestTCPIPServer::ReplyTimerTick(vcl::TObject*)
{
    std::lock_guard<std::mutex> lock(lock_);
    if (!AwaitingReply) return;
    if (++ReplyWaitTicks > QMReplyTimeout / 10) {
        ReplyWaitTicks = 0;
        AwaitingReply = false;
    }
}
