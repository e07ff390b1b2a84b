#include "links/tester/TestTCPIP.h"

#include "core/GlobalVariable.h"
#include "platform/net/Xml.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Threads.h"
#include "plc/PLCUserSettings.h"
#include "plc/RegistryValues.h"
#include "station/Station.h"

#include <cstdio>
#include <filesystem>
#include <fcntl.h>
#include <unistd.h>

std::atomic<int> TTestTCPIP::MessageCounter{0};
std::atomic<int> TTestTCPIP::NumberOfRetry{10};
std::atomic<int> TTestTCPIP::TCPMessageTimeout{50};
std::atomic<int> TTestTCPIP::SETVARType{0};
std::atomic<bool> TTestTCPIP::IOEOT{false};

namespace {

constexpr int kMaxCounter = 999999;
constexpr int kReadSize = 4095;
constexpr int kSetVarTypes = 7;
const AnsiString kStation = "ZT01.000";
const AnsiString kDeclaration = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>";
const AnsiString kBaseKey = "\\Software\\Velmarke\\Kavron\\TCPClient";
constexpr int kDefaultPurgeDays = 30;  // "AutoPurgeAfterDays" of host file link side 1

// The next counter of the sequence the four links share: 1 ... 999999, 0, 1, ...
int NextCounter()
{
    int old = TTestTCPIP::MessageCounter.load();
    int next;
    do {
        next = old + 1 > kMaxCounter ? 0 : old + 1;
    } while (!TTestTCPIP::MessageCounter.compare_exchange_weak(old, next));
    return next;
}

AnsiString Digits(int value, int width)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%0*d", width, value);
    return buf;
}

AnsiString Stamp() { return FormatDateTime("yyyymmdd hh:nn:ss.zzz", Now()); }

AnsiString VarElement(const AnsiString& name, int value)
{
    return "<Var Name=\"" + net::XmlEscape(name) + "\" Value=\"" + IntToStr(value) + "\" />";
}

AnsiString SetVarBody(const AnsiString& vars)
{
    return kDeclaration + "<Data><VarList>" + vars + "</VarList></Data>";
}

// The PLC learns whether the end of test comes through it: DB52.DBX151.7.
void GiveIOEOTToPlc(bool value)
{
    if (!StationMain() || !StationMain()->PLCUserSettings) return;
    StationMain()->PLCUserSettings->SetHandshakeBit(db52::TcpTestResultWithIOEOT, value);
    StationMain()->PLCUserSettings->WriteUserSettings();
}

}  // namespace

TTestTCPIP::TTestTCPIP(int testerNo, AnsiString deviceID, AnsiString deviceName, int positionTester,
                       AnsiString dataID)
    : TesterNo(testerNo), TesterName("Tester" + IntToStr(testerNo))
{
    DeviceID = std::move(deviceID);
    DeviceName = std::move(deviceName);
    DataID = std::move(dataID);
    if (positionTester >= 0 && positionTester <= MaxPositionTester) PositionTester = positionTester;
    ResultBins.fill(EmptyBin);
    LoadFromRegistry();
    GiveIOEOTToPlc(IOEOT);

    ClientSocket = new net::TClientSocket(nullptr);
    ClientSocket->OnConnect = [this](vcl::TObject* s, net::TCustomWinSocket* k) {
        SocketConnect(s, k);
    };
    ClientSocket->OnConnecting = [this](vcl::TObject* s, net::TCustomWinSocket* k) {
        SocketConnecting(s, k);
    };
    ClientSocket->OnDisconnect = [this](vcl::TObject* s, net::TCustomWinSocket* k) {
        SocketDisconnect(s, k);
    };
    ClientSocket->OnRead = [this](vcl::TObject* s, net::TCustomWinSocket* k) { SocketRead(s, k); };
    ClientSocket->OnError = [this](vcl::TObject* s, net::TCustomWinSocket* k, net::TErrorEvent e,
                                   int& code) { SocketError(s, k, e, code); };
    PollTimer = new vcl::TTimer(nullptr);
    PollTimer->setInterval(10);
    PollTimer->OnTimer = [this](vcl::TObject* s) { ReplyTimerTick(s); };
    PollTimer->setEnabled(true);
    ReconnectTimer = new vcl::TTimer(nullptr);
    ReconnectTimer->setInterval(1000);
    ReconnectTimer->OnTimer = [this](vcl::TObject* s) { ReconnectTimerTick(s); };
    ReconnectTimer->setEnabled(true);

    if (!DirectoryExists("Datalog\\") && !ForceDirectories("Datalog\\"))
        vcl::Dialogs::MessageBox("Fail to create Datalog directory !!", "Test Datalog",
                                 vcl::MB_OK | vcl::MB_ICONERROR);
    if (!DirectoryExists(DatalogFolder) && !ForceDirectories(DatalogFolder))
        vcl::Dialogs::MessageBox("Fail to create Test Datalog directory !!", "Test Datalog",
                                 vcl::MB_OK | vcl::MB_ICONERROR);
}

TTestTCPIP::~TTestTCPIP()
{
    *alive_ = false;
    alive_.reset();
    SaveToRegistry();
    Disconnect();
    PollTimer->setEnabled(false);
    ReconnectTimer->setEnabled(false);
    ClientSocket->OnDisconnect = nullptr;
    delete ClientSocket;
    delete PollTimer;
    delete ReconnectTimer;
    if (DatalogFile >= 0) ::close(DatalogFile);
}

// ---- Connection ----

bool TTestTCPIP::Connect()
{
    ConnectTester = true;
    HostText = GetIPAddress();
    ClientSocket->setHost(HostText);
    ClientSocket->setPort(IPPort);
    ConnectAttempts = 1;
    OpenSocket();
    return true;
}

bool TTestTCPIP::Disconnect()
{
    ConnectTester = false;
    ClientSocket->Close();
    socketActive_ = false;
    return true;
}

void TTestTCPIP::EnableLink() { Connect(); }

void TTestTCPIP::DisableLink()
{
    Disconnect();
    LinkState = 0;
    StatusText = "Disabled";
}

// ---- Messages ----

void TTestTCPIP::SendDataRequest()
{
    AnsiString dataID;
    {
        std::lock_guard<std::mutex> lock(lock_);
        dataID = DataID;
    }
    Send(Kind::kDataRequest, kDeclaration + "<Data DataID=\"" + net::XmlEscape(dataID) + "\" />");
}

void TTestTCPIP::SendFTBin(int bin)
{
    Send(Kind::kSetVar, SetVarBody(VarElement(GetFTBinName(), bin)));
}

void TTestTCPIP::SendSplitTestBin(int bin)
{
    Send(Kind::kSetVar, SetVarBody(VarElement(GetSplitTestBinName(), bin)));
}

void TTestTCPIP::SendSplitTestAndFTBin(int splitBin, int ftBin)
{
    Send(Kind::kSetVar, SetVarBody(VarElement(GetSplitTestBinName(), splitBin) +
                                   VarElement(GetFTBinName(), ftBin)));
}

void TTestTCPIP::Send(Kind kind, const AnsiString& body)
{
    const bool setVar = kind == Kind::kSetVar;
    AnsiString frame;
    {
        std::lock_guard<std::mutex> lock(lock_);
        (setVar ? LastSETVARMessage : LastDataRequest).clear();
        const int counter = NextCounter();
        // The length counts the body's characters, not the ETX. The data request's is its fixed
        // "00000063" as long as DataID is one character, which is what it is built with.
        frame = AnsiString(1, tcpframe::STX) + kStation + tcpframe::TimeField(Now()) +
                Digits(counter, 6) + (setVar ? "CC" : "CD") + DeviceID + " " +
                (setVar ? "SETVAR  " : "DATA?   ") + Digits(int(body.size()), 8) + body +
                tcpframe::ETX;
        ReplyWaitTicks = 0;
        AwaitingReply = true;
        LastSentWasSETVAR = setVar;
        if (!socketActive_) return;  // nothing sent, though the counter moved and the wait began
        (setVar ? LastSETVARMessage : LastDataRequest) = frame;
        // One request awaited at a time: a new one is the unit's now at the tester, and an answer
        // the tester still owed an earlier one would be a second result for the same request.
        if (!setVar) dataAwaited_ = true;
    }
    if (vcl::IsGuiThread()) {
        Write(kind, frame);
        return;
    }
    std::weak_ptr<bool> token = alive_;
    vcl::Queue([this, token, kind, frame] {
        if (token.lock()) Write(kind, frame);
    });
}

void TTestTCPIP::Write(Kind, const AnsiString& frame)
{
    if (!ClientSocket->Active()) return;
    ClientSocket->Socket()->SendText(frame);
    if (ActivateTestDatalogLogOption) DatalogLine(" TX: Send: " + frame);
}

AnsiString TTestTCPIP::GetLastDataRequest() const
{
    std::lock_guard<std::mutex> lock(lock_);
    return LastDataRequest;
}

AnsiString TTestTCPIP::GetLastSETVARMessage() const
{
    std::lock_guard<std::mutex> lock(lock_);
    return LastSETVARMessage;
}

// ---- Result register ----

// The index moves the unit off the tester. It comes without that unit's result only once the PLC
// has given the unit up, and the answer still owed to it would be taken for the next unit.
void TTestTCPIP::ShiftResults()
{
    std::lock_guard<std::mutex> lock(lock_);
    dataAwaited_ = false;
    for (int k = ResultSlots - 1; k >= 1; --k) {
        ResultBins[size_t(k)] = ResultBins[size_t(k - 1)];
        ResultTexts[size_t(k)] = std::move(ResultTexts[size_t(k - 1)]);
    }
    ResultBins[0] = EmptyBin;
    ResultTexts[0].clear();
}

// The units the register followed are gone, and with them the requests sent for them: an answer
// that comes after would be taken for a unit that is not there.
void TTestTCPIP::ClearResults()
{
    std::lock_guard<std::mutex> lock(lock_);
    ResultBins.fill(EmptyBin);
    for (auto& t : ResultTexts) t.clear();
    dataAwaited_ = false;
}

int TTestTCPIP::GetResultBin(int slot) const
{
    if (slot < 0 || slot >= ResultSlots) return EmptyBin;
    std::lock_guard<std::mutex> lock(lock_);
    return ResultBins[size_t(slot)];
}

AnsiString TTestTCPIP::GetResultText(int slot) const
{
    if (slot < 0 || slot >= ResultSlots) return "";
    std::lock_guard<std::mutex> lock(lock_);
    return ResultTexts[size_t(slot)];
}

int TTestTCPIP::GetLastBin() const
{
    std::lock_guard<std::mutex> lock(lock_);
    return LastBin;
}

bool TTestTCPIP::IsAwaitingReply() const
{
    std::lock_guard<std::mutex> lock(lock_);
    return AwaitingReply;
}

// ---- Receiving ----

void TTestTCPIP::SocketRead(vcl::TObject*, net::TCustomWinSocket* Socket)
{
    using tcpframe::CTcpReplyBlock;
    const AnsiString loop = " RX: Loop:" + IntToStr(Received.ReadEventCount);
    if (Received.AbandonAtLimit()) {
        Report("Tester raw data incomplete after maximum recursive loop or no ETX!");
        if (ActivateTestDatalogLogOption)
            DatalogLine(loop +
                        "--Tester raw data incomplete after maximum recursive loop or no ETX!");
        return;
    }
    char buffer[kReadSize + 1] = {};
    const int n = Socket->ReceiveBuf(buffer, kReadSize);
    const CTcpReplyBlock::Step step = Received.Take(buffer, n);
    if (Received.OverBlockLimit()) return DropFloodingPeer();
    const AnsiString head =
        " RX: Loop:" + IntToStr(step == CTcpReplyBlock::kNoStx ? 1 : Received.ReadEventCount) +
        " Byte:" + IntToStr(n) + "--";
    auto log = [&](const AnsiString& text) {
        if (ActivateTestDatalogLogOption) DatalogLine(head + text);
    };
    switch (step) {
        case CTcpReplyBlock::kReadFailed:
            Report("Tester raw data event triggered but no data read!");
            log("Tester raw data event triggered but no data read!");
            return;
        case CTcpReplyBlock::kNoStx:
            Report("Tester received raw data dont begin with STX!");
            log("Tester received raw data dont begin with STX!");
            return;
        case CTcpReplyBlock::kPartial:
            log(Received.Chunk);
            return;
        default:
            break;
    }
    log(Received.Chunk);
    if (OnDiagnosticLine) OnDiagnosticLine(TesterName, Received.Block);
    if (step == CTcpReplyBlock::kTooManyReplies) {
        Report("Tester raw data contain more than 4 replies!");
        log("Tester raw data contain more than 4 replies!");
        return;
    }
    if (step != CTcpReplyBlock::kComplete) return;
    const auto replies = Received.Replies;
    Received.Clear();
    for (int j = 0; j < int(replies.size()); ++j)
        if (!replies[size_t(j)].empty()) HandleReply(j, replies[size_t(j)], head);
}

void TTestTCPIP::HandleReply(int slot, const AnsiString& reply, const AnsiString& head)
{
    const AnsiString keys = tcpframe::CommandArea(reply);
    auto invalid = [&] {
        Report("Tester reply invalid. Cannot process!");
        if (ActivateTestDatalogLogOption)
            DatalogLine(head + "Unknown Reply " + IntToStr(slot) + ": " + reply);
    };
    if (keys.find("ACK     ") != AnsiString::npos) {
        bool wasSetVar;
        {
            std::lock_guard<std::mutex> lock(lock_);
            ReplyWaitTicks = 0;
            AwaitingReply = false;
            wasSetVar = LastSentWasSETVAR;
        }
        if (wasSetVar) {
            SETVARAcknowledged = true;
            if (ActivateTestDatalogLogOption)
                DatalogLine(" Message: Received SETVAR ACK from Tester !");
        }
    } else if (keys.find("EOM     ") != AnsiString::npos) {
    } else if (keys.find("EOT     ") != AnsiString::npos) {
        if (!IOEOT) SendDataRequest();
    } else if (keys.find("DATA    ") != AnsiString::npos) {
        if (!TakeDataReply(reply)) return;
        AnsiString body;
        std::vector<net::XmlToken> tokens;
        if (!tcpframe::XmlBody(reply, body) || !net::ReadXml(body, tokens)) return invalid();
        TakeBin(reply, tokens);
    } else if (keys.find("ERROR    ") != AnsiString::npos) {
        if (OnTcpIpError) OnTcpIpError("TH received error message from ZT (" + reply + ")");
        if (ActivateTestDatalogLogOption) DatalogLine(head + "Error Message: " + reply);
    } else {
        invalid();
    }
}

// One result for each data request: a reply nobody asked for, or the tester's late copy of one
// already taken (the same frame, counter and time, again), would hand the PLC a unit of its own
// and the next unit a bin that is not its own. Each one refused is told once.
bool TTestTCPIP::TakeDataReply(const AnsiString& reply)
{
    AnsiString refusal;
    {
        std::lock_guard<std::mutex> lock(lock_);
        if (reply == lastDataReply_)
            refusal = "Tester DATA reply repeated, refused: ";
        else if (!dataAwaited_)
            refusal = "Tester DATA reply without a data request refused: ";
        else {
            dataAwaited_ = false;
            lastDataReply_ = reply;
        }
    }
    if (refusal.empty()) return true;
    Report(refusal + reply);
    if (ActivateTestDatalogLogOption) DatalogLine(" Message: " + refusal + reply);
    return false;
}

// The bin of a "DATA" reply is the Bin attribute of its Info element. One that is not a whole
// number is reported and handed on to nobody: the unit's place in the register stays empty
// rather than carry the bin of an earlier unit.
void TTestTCPIP::TakeBin(const AnsiString& reply, const std::vector<net::XmlToken>& tokens)
{
    const AnsiString* text = nullptr;
    for (const auto& t : tokens)
        if (t.kind == net::XmlToken::kStart && t.name == "Info" && (text = t.Attribute("Bin")))
            break;
    int bin = 0;
    if (!text || text->size() > 10 || !TryStrToInt(*text, bin) || Trim(*text) != *text) {
        Report("Tester invalid data extracted for bin no!");
        return;
    }
    {
        std::lock_guard<std::mutex> lock(lock_);
        LastBin = bin;
        const auto slot = size_t(PositionTester.load());
        ResultBins[slot] = bin;
        ResultTexts[slot] = reply;
    }
    if (OnBinResult) OnBinResult(bin);
}

// More bytes than any block holds and still no frame: a peer that floods or sends what no
// reader can take. The link goes (and is asked back by the reconnection timer) rather than
// reading it forever.
void TTestTCPIP::DropFloodingPeer()
{
    Received.Restart();
    const AnsiString text = TesterName + " sent more than " +
                            IntToStr(tcpframe::CTcpReplyBlock::MaxBlockBytes) +
                            " bytes without a whole frame: connection dropped";
    if (OnTcpIpError) OnTcpIpError(text);
    if (ActivateTestDatalogLogOption) DatalogLine(" Message: " + text);
    ClientSocket->Close();
}

void TTestTCPIP::Report(const AnsiString& text)
{
    if (OnDiagnosticLine) OnDiagnosticLine(TesterName, text);
}

// ---- Connection events ----

void TTestTCPIP::SocketConnecting(vcl::TObject*, net::TCustomWinSocket*)
{
    LinkState = 3;
    if (ConnectTester && ConnectAttempts <= NumberOfRetry) ReconnectNeeded = true;
    StatusText = "Tester " + IntToStr(TesterNo) + ": Reconnect.." + IntToStr(ConnectAttempts);
}

void TTestTCPIP::SocketConnect(vcl::TObject*, net::TCustomWinSocket*)
{
    Received.Restart();
    Connected = true;
    LinkState = 1;
    ReconnectNeeded = false;
    ConnectAttempts = 0;
    StatusText = "Tester " + IntToStr(TesterNo) + ": Connected";
}

void TTestTCPIP::SocketDisconnect(vcl::TObject*, net::TCustomWinSocket*)
{
    Connected = false;
    LinkState = 2;
    if (ConnectTester && ConnectAttempts <= NumberOfRetry) ReconnectNeeded = true;
    StatusText = "Tester " + IntToStr(TesterNo) + ": Disconnected";
    socketActive_ = ClientSocket->Active();
    if (OnStopRequest) OnStopRequest();
}

void TTestTCPIP::SocketError(vcl::TObject*, net::TCustomWinSocket*, net::TErrorEvent,
                             int& errorCode)
{
    if (errorCode == 0) return;
    if (errorCode != net::WSAETIMEDOUT) ReconnectNeeded = true;
    errorCode = 0;
    socketActive_ = ClientSocket->Active();
}

void TTestTCPIP::ReconnectTimerTick(vcl::TObject*)
{
    if (!ReconnectNeeded) return;
    ++ConnectAttempts;
    if (ConnectAttempts > NumberOfRetry) {
        ClientSocket->Close();
        socketActive_ = false;
        ReconnectNeeded = false;
        Connected = false;
        LinkState = 3;
        StatusText = "Reconnect timeout";
        vcl::Dialogs::MessageBox("Reconnect timeout        \n\n\n\n\n",
                                 "Disconnected Tester " + IntToStr(TesterNo),
                                 vcl::MB_OK | vcl::MB_ICONERROR);
        return;
    }
    ClientSocket->Close();
    if (!ClientSocket->Active()) OpenSocket();
}

void TTestTCPIP::OpenSocket()
{
    {
        // A request the old connection left unanswered is not the new one's. Forgotten here,
        // before the socket can carry a request, and not when the connection is reported: a
        // loaded GUI thread reports it after the new connection's first request went out, whose
        // answer would then be refused as unasked.
        std::lock_guard<std::mutex> lock(lock_);
        dataAwaited_ = false;
    }
    socketActive_ = true;
    ClientSocket->Open();
    socketActive_ = ClientSocket->Active();
}

// The end of the reply wait gives nothing up: a tester may take longer over a unit's result than
// over an acknowledgement, or send it in pieces, and the request stays outstanding for its answer
// until the exchange itself gives the unit up (the index, the reference, the lot start or a new
// connection).
void TTestTCPIP::ReplyTimerTick(vcl::TObject*)
{
    std::lock_guard<std::mutex> lock(lock_);
    if (!AwaitingReply) return;
    if (++ReplyWaitTicks > TCPMessageTimeout / 10) {
        ReplyWaitTicks = 0;
        AwaitingReply = false;
    }
}

// ---- Settings ----

AnsiString TTestTCPIP::OwnKey() const { return kBaseKey + "\\" + IntToStr(TesterNo); }

namespace {

void Put(TRegistry& reg, const AnsiString& name, int value) { reg.WriteInteger(name, value); }
void Put(TRegistry& reg, const AnsiString& name, bool value) { reg.WriteBool(name, value); }
void Put(TRegistry& reg, const AnsiString& name, const AnsiString& value)
{
    reg.WriteString(name, value);
}

// Writes the value (save) or reads it when present and writes it when not (load).
template <class T>
void Sync(TRegistry& reg, bool save, const AnsiString& name, T& value)
{
    if (save)
        Put(reg, name, value);
    else
        plcreg::ReadOrCreate(reg, name, value);
}

// The same for an atomic member, which takes a loaded value only when ok accepts it.
template <class T, class Ok>
void SyncAtomic(TRegistry& reg, bool save, const AnsiString& name, std::atomic<T>& member, Ok ok)
{
    T value = member;
    Sync(reg, save, name, value);
    if (ok(value)) member = value;
}

constexpr auto kAny = [](auto) { return true; };

}  // namespace

// The link's values in the order of its key; a value out of its range is not taken.
void TTestTCPIP::SyncSettings(TRegistry& reg, bool save)
{
    Sync(reg, save, "IPAddressA", IPAddressA);
    Sync(reg, save, "IPAddressB", IPAddressB);
    Sync(reg, save, "IPAddressC", IPAddressC);
    Sync(reg, save, "IPAddressD", IPAddressD);
    int port = IPPort;
    Sync(reg, save, "IPPort", port);
    if (port >= 1 && port <= 65535) IPPort = port;
    SyncAtomic(reg, save, "ConnectTester", ConnectTester, kAny);
    SyncAtomic(reg, save, "PositionTester", PositionTester,
               [](int p) { return p >= 0 && p <= MaxPositionTester; });
    {
        std::lock_guard<std::mutex> lock(lock_);
        Sync(reg, save, "DeviceID", DeviceID);
        Sync(reg, save, "DeviceName", DeviceName);
    }
    SyncSharedValues(reg, save);
    {
        std::lock_guard<std::mutex> lock(lock_);
        Sync(reg, save, "FTBinName", FTBinName);
        Sync(reg, save, "SplitTestBinName", SplitTestBinName);
    }
    Sync(reg, save, "ActivateTestDatalogLogOption", ActivateTestDatalogLogOption);
    Sync(reg, save, "TestDatalogFileName", TestDatalogFileName);
}

void TTestTCPIP::SyncSharedValues(TRegistry& reg, bool save)
{
    SyncAtomic(reg, save, "NumberOfRetry", NumberOfRetry, [](int n) { return n >= 0; });
    SyncAtomic(reg, save, "TCPMessageTimeout", TCPMessageTimeout, [](int n) { return n >= 0; });
    SyncAtomic(reg, save, "SETVARType", SETVARType,
               [](int t) { return t >= 0 && t < kSetVarTypes; });
    SyncAtomic(reg, save, "IOEOT", IOEOT, kAny);
}

bool TTestTCPIP::LoadFromRegistry()
{
    return plcreg::WithKey(HKEY_LOCAL_MACHINE, OwnKey(),
                           [this](TRegistry& reg) { SyncSettings(reg, false); });
}

bool TTestTCPIP::SaveToRegistry()
{
    return plcreg::WithKey(HKEY_LOCAL_MACHINE, OwnKey(),
                           [this](TRegistry& reg) { SyncSettings(reg, true); });
}

bool TTestTCPIP::SaveSharedValues()
{
    bool ok = true;
    for (int n = 1; n <= 4; ++n) {
        ok = plcreg::WithKey(HKEY_LOCAL_MACHINE, kBaseKey + "\\" + IntToStr(n),
                             [](TRegistry& reg) { SyncSharedValues(reg, true); }) &&
             ok;
    }
    return ok;
}

void TTestTCPIP::SetIPAddress(const AnsiString& address)
{
    AnsiString* parts[4] = {&IPAddressA, &IPAddressB, &IPAddressC, &IPAddressD};
    size_t from = 0;
    for (int i = 0; i < 4; ++i) {
        if (from == AnsiString::npos) {
            parts[i]->clear();
            continue;
        }
        const auto dot = address.find('.', from);
        *parts[i] = address.substr(from, dot == AnsiString::npos ? AnsiString::npos : dot - from);
        from = dot == AnsiString::npos ? AnsiString::npos : dot + 1;
    }
}

AnsiString TTestTCPIP::GetIPAddress()
{
    HostText = IPAddressA + "." + IPAddressB + "." + IPAddressC + "." + IPAddressD;
    return HostText;
}

namespace {
// Stores value in member and runs save when it differs.
template <class T, class M, class S>
void StoreChanged(M& member, const T& value, S save)
{
    if (member == value) return;
    member = value;
    save();
}
}  // namespace

bool TTestTCPIP::SetIPPort(int port)
{
    if (port < 1 || port > 65535) return false;
    StoreChanged(IPPort, port, [this] { SaveToRegistry(); });
    return true;
}

void TTestTCPIP::SetConnectTester(bool value)
{
    StoreChanged(ConnectTester, value, [this] { SaveToRegistry(); });
}

bool TTestTCPIP::SetPositionTester(int position)
{
    if (position < 0 || position > MaxPositionTester) return false;
    StoreChanged(PositionTester, position, [this] { SaveToRegistry(); });
    return true;
}

void TTestTCPIP::SetActivateTestDatalogLogOption(bool value)
{
    StoreChanged(ActivateTestDatalogLogOption, value, [this] { SaveToRegistry(); });
}

namespace {
// A text member under the link's lock: changed under it, saved after it is released.
bool ChangeLocked(std::mutex& lock, AnsiString& member, const AnsiString& value)
{
    std::lock_guard<std::mutex> guard(lock);
    if (member == value) return false;
    member = value;
    return true;
}
}  // namespace

void TTestTCPIP::SetDeviceID(const AnsiString& value)
{
    if (ChangeLocked(lock_, DeviceID, value)) SaveToRegistry();
}

void TTestTCPIP::SetDeviceName(const AnsiString& value)
{
    if (ChangeLocked(lock_, DeviceName, value)) SaveToRegistry();
}

void TTestTCPIP::SetFTBinName(const AnsiString& value)
{
    if (ChangeLocked(lock_, FTBinName, value)) SaveToRegistry();
}

void TTestTCPIP::SetSplitTestBinName(const AnsiString& value)
{
    if (ChangeLocked(lock_, SplitTestBinName, value)) SaveToRegistry();
}

bool TTestTCPIP::SetNumberOfRetry(int value)
{
    if (value < 0) return false;
    StoreChanged(NumberOfRetry, value, [] { SaveSharedValues(); });
    return true;
}

bool TTestTCPIP::SetTCPMessageTimeout(int value)
{
    if (value < 0) return false;
    StoreChanged(TCPMessageTimeout, value, [] { SaveSharedValues(); });
    return true;
}

bool TTestTCPIP::SetSETVARType(int value)
{
    if (value < 0 || value >= kSetVarTypes) return false;
    StoreChanged(SETVARType, value, [] { SaveSharedValues(); });
    return true;
}

void TTestTCPIP::SetIOEOT(bool value)
{
    StoreChanged(IOEOT, value, [value] {
        GiveIOEOTToPlc(value);
        SaveSharedValues();
    });
}

AnsiString TTestTCPIP::GetDeviceID() const
{
    std::lock_guard<std::mutex> lock(lock_);
    return DeviceID;
}

AnsiString TTestTCPIP::GetDeviceName() const
{
    std::lock_guard<std::mutex> lock(lock_);
    return DeviceName;
}

AnsiString TTestTCPIP::GetFTBinName() const
{
    std::lock_guard<std::mutex> lock(lock_);
    return FTBinName;
}

AnsiString TTestTCPIP::GetSplitTestBinName() const
{
    std::lock_guard<std::mutex> lock(lock_);
    return SplitTestBinName;
}

// ---- Tester datalog ----

AnsiString TTestTCPIP::DatalogPath() const { return DatalogFolder + TestDatalogFileName; }

namespace {

// The text without leading and trailing blanks and control characters.
AnsiString TrimControls(const AnsiString& text)
{
    size_t b = 0, e = text.size();
    while (b < e && static_cast<unsigned char>(text[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(text[e - 1]) <= ' ') --e;
    return text.substr(b, e - b);
}

// The datalog's name for tester n and the lot text; "" when the text would not make one plain
// file name (a separator, "..", a drive colon): the file is then not made anywhere else.
AnsiString DatalogName(short testerNo, const AnsiString& text)
{
    const AnsiString name = "1-Tester" + IntToStr(testerNo) + "_" + TrimControls(text) + ".txt";
    try {
        rtl::SafeFileName(name);
    } catch (const rtl::EUnsafePath&) {
        return "";
    }
    return name;
}

bool CreateEmpty(const AnsiString& path)
{
    const int fd =
        ::open(rtl::NativePath(path).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

}  // namespace

bool TTestTCPIP::StartTestDatalog(short testerNo, const AnsiString& text)
{
    if (DatalogFile >= 0) ::close(DatalogFile);
    DatalogFile = -1;
    const AnsiString name = DatalogName(testerNo, text);
    if (name.empty()) {
        Report("Tester datalog not started: the lot text \"" + text + "\" is no plain file name");
        return false;
    }
    TestDatalogFileName = name;
    SaveToRegistry();
    if (!CreateEmpty(DatalogPath())) return false;
    PurgeTestDatalogs();
    return true;
}

bool TTestTCPIP::WriteTestDatalog(short testerNo, const AnsiString& text)
{
    if (TestDatalogFileName.empty()) {
        // With no lot open the lot number is blank: its lines belong to no lot's file.
        if (!StationMain() || !StationMain()->GlobalVar ||
            Trim(StationMain()->GlobalVar->StartLotNo).empty())
            return false;
        const AnsiString lot = StationMain()->GlobalVar->TimeStampStartLot + "_" +
                               StationMain()->GlobalVar->StartLotNo;
        const AnsiString name = DatalogName(testerNo, lot);
        if (name.empty()) return false;
        TestDatalogFileName = name;
        SaveToRegistry();
        if (!CreateEmpty(DatalogPath())) return false;
    }
    if (!OpenDatalogForAppend(DatalogFile, DatalogPath(), true)) return false;
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(DatalogFile, text.data() + done, text.size() - done);
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

bool TTestTCPIP::OpenDatalogForAppend(int& handle, const AnsiString& path, bool create)
{
    if (handle >= 0) return true;
    const std::string native = rtl::NativePath(path);
    int fd = ::open(native.c_str(), O_RDWR | O_APPEND | O_CLOEXEC);
    if (fd < 0 && create)
        fd = ::open(native.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    handle = fd;
    return true;
}

void TTestTCPIP::CloseTestDatalog()
{
    if (DatalogFile >= 0) ::close(DatalogFile);
    DatalogFile = -1;
    TestDatalogFileName.clear();
    SaveToRegistry();
}

void TTestTCPIP::PurgeTestDatalogs()
{
    if (!ActivateTestDatalogLogOption || DatalogFolder.empty() || !DirectoryExists(DatalogFolder))
        return;
    namespace fs = std::filesystem;
    std::error_code ec;
    const auto now = fs::file_time_type::clock::now();
    for (const auto& entry : fs::directory_iterator(rtl::NativePath(DatalogFolder), ec)) {
        if (!entry.is_regular_file(ec) || entry.path().extension() != ".txt") continue;
        const auto age =
            std::chrono::duration_cast<std::chrono::hours>(now - entry.last_write_time(ec));
        if (age.count() / 24 >= kDefaultPurgeDays) fs::remove(entry.path(), ec);
    }
}

void TTestTCPIP::DatalogLine(const AnsiString& text)
{
    WriteTestDatalog(short(TesterNo), Stamp() + text + "\r\n");
}
