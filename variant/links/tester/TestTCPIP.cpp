#include "links/tester/TestTCPIP.h"

#include "core/Exception.h"
#include "links/tester/ReplySplit.h"
#include "links/tester/TcpFrames.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Threads.h"
#include "plc/HandshakeBits.h"
#include "plc/PLCUserSettings.h"
#include "plc/RegistryValues.h"

#include <cstdio>
#include <cstring>
#include <deque>
#include <utility>

std::atomic<int> TTestTCPIP::MessageCounter{0};
std::atomic<int> TTestTCPIP::NumberOfRetry{10};
std::atomic<int> TTestTCPIP::TCPMessageTimeout{1000};
std::atomic<int> TTestTCPIP::SETVARType{7};
std::atomic<bool> TTestTCPIP::IOEOT{false};
std::atomic<bool> TTestTCPIP::ActivateUseFirstFailBinAsFinalBin{false};
std::atomic<bool> TTestTCPIP::ActivateTesterFullTcpIpFeature{false};

namespace {

constexpr int kMaxCounter = 999999;
constexpr int kSetVarTypes = 9;
const AnsiString kStation = "ZT01.000";
const AnsiString kDeclaration = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>";
const AnsiString kBaseKey = "\\Software\\Velmarke\\Kavron\\TCPClient";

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

AnsiString Var(const AnsiString& name, const AnsiString& value)
{
    return "<Var Name=\"" + name + "\" Value=\"" + value + "\" />";
}
AnsiString Var(const AnsiString& name, int value) { return Var(name, IntToStr(value)); }

AnsiString VarListBody(const AnsiString& vars)
{
    return kDeclaration + "<Data><VarList>" + vars + "</VarList></Data>";
}

// The frames the senders queue, drained by the GUI thread. A frame whose link has gone is
// dropped.
struct QueuedFrame {
    std::weak_ptr<std::atomic<bool>> alive;
    TTestTCPIP* link;
    AnsiString frame;
};
rtl::PiMutex gQueueMutex;
// The hand-over thread queues frames under it against the GUI thread's drain.
static_assert(rtl::kInheritsPriority<decltype(gQueueMutex)>);
std::deque<QueuedFrame> gQueue;

// The datalog's time of a line: "YYYYMMDD hh:nn:ss.zzz".
AnsiString Stamp() { return FormatDateTime("yyyymmdd hh:nn:ss.zzz", Now()); }

void Put(TRegistry& reg, const AnsiString& name, int value) { reg.WriteInteger(name, value); }
void Put(TRegistry& reg, const AnsiString& name, bool value) { reg.WriteBool(name, value); }
void Put(TRegistry& reg, const AnsiString& name, const AnsiString& value)
{
    reg.WriteString(name, value);
}
template <class T>
void Sync(TRegistry& reg, bool save, const AnsiString& name, T& value)
{
    if (save)
        Put(reg, name, value);
    else
        plcreg::ReadOrCreate(reg, name, value);
}
template <class T, class Ok>
void SyncAtomic(TRegistry& reg, bool save, const AnsiString& name, std::atomic<T>& member, Ok ok)
{
    T value = member;
    Sync(reg, save, name, value);
    if (ok(value)) member = value;
}
constexpr auto kAny = [](auto) { return true; };

}  // namespace

AnsiString TTestTCPIP::GetTesterCaption(int testerNo)
{
    static const char* const kCaptions[] = {"Tester A1", "Tester A2", "Tester B1",
                                            "Tester B2", "Tester A3", "Tester B3"};
    return testerNo >= 1 && testerNo <= 6 ? kCaptions[testerNo - 1] : "Tester X";
}

TTestTCPIP::TTestTCPIP(int testerNo, CPLCUserSettings* db52)
    : TesterNo(testerNo),
      SourceName("Tester" + IntToStr(testerNo)),
      db52_(db52),
      splitter_(size_t(ReadSize) * (MaxReadEvents + 1), size_t(MaxReplies), faults_),
      alive_(std::make_shared<std::atomic<bool>>(true))
{
    for (int i = 0; i < ResultSlots; ++i) positionMap_[size_t(i)] = i;
    faults_.Name = SourceName;
    faults_.OnCounted = KV_APP_LOG_LINES();
    LoadFromRegistry();
    PutBitsToPlc();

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
    ClientSocket->OnRead = [this](vcl::TObject* s, net::TCustomWinSocket* k) {
        ClientSocketRead(s, k);
    };
    ClientSocket->OnError = [this](vcl::TObject* s, net::TCustomWinSocket* k, net::TErrorEvent e,
                                   int& code) { SocketError(s, k, e, code); };
    PollTimer = new vcl::TTimer(nullptr);
    PollTimer->setInterval(10);
    PollTimer->OnTimer = [this](vcl::TObject* s) { PollTimerTick(s); };
    PollTimer->setEnabled(true);
    ReconnectTimer = new vcl::TTimer(nullptr);
    ReconnectTimer->setInterval(1000);
    ReconnectTimer->OnTimer = [this](vcl::TObject* s) { ReconnectTimerTick(s); };
    ReconnectTimer->setEnabled(false);

    if (!DirectoryExists("Datalog\\") && !ForceDirectories("Datalog\\"))
        vcl::Dialogs::MessageBox("Fail to create Datalog directory !!", "Test Datalog",
                                 vcl::MB_OK | vcl::MB_ICONERROR);
    if (!DirectoryExists("Datalog\\TestDatalog\\") && !ForceDirectories("Datalog\\TestDatalog\\"))
        vcl::Dialogs::MessageBox("Fail to create Test Datalog directory !!", "Test Datalog",
                                 vcl::MB_OK | vcl::MB_ICONERROR);
}

TTestTCPIP::~TTestTCPIP()
{
    alive_->store(false);
    SaveToRegistry();
    PollTimer->setEnabled(false);
    ReconnectTimer->setEnabled(false);
    ClientSocket->OnDisconnect = nullptr;
    ClientSocket->OnError = nullptr;
    ClientSocket->Close();
    delete ClientSocket;
    delete PollTimer;
    delete ReconnectTimer;
}

// The three switches the soft PLC reads from DB52.
void TTestTCPIP::PutBitsToPlc()
{
    if (!db52_) return;
    db52_->SetHandshakeBit(1, 128, IOEOT);
    db52_->SetHandshakeBit(7, 128, ActivateUseFirstFailBinAsFinalBin);
    db52_->SetHandshakeBit(6, 4, ActivateTesterFullTcpIpFeature);
    db52_->WriteUserSettings();
}

// ---- Connection ----

AnsiString TTestTCPIP::GetIPAddress() const
{
    return IPAddressA + "." + IPAddressB + "." + IPAddressC + "." + IPAddressD;
}

void TTestTCPIP::SetIPAddress(const AnsiString& address)
{
    AnsiString* parts[4] = {&IPAddressA, &IPAddressB, &IPAddressC, &IPAddressD};
    size_t from = 0;
    for (int i = 0; i < 4; ++i) {
        const size_t dot = address.find('.', from);
        *parts[i] = address.substr(from, dot == AnsiString::npos ? AnsiString::npos : dot - from);
        if (dot == AnsiString::npos) break;
        from = dot + 1;
    }
}

bool TTestTCPIP::Connect()
{
    ClientSocket->setHost(GetIPAddress());
    ClientSocket->setPort(IPPort);
    OpenSocket();
    ReconnectCount = 1;
    ReconnectTimer->setEnabled(true);
    return true;
}

bool TTestTCPIP::Disconnect()
{
    ClientSocket->Close();
    socketActive_ = false;
    ReconnectTimer->setEnabled(false);
    return true;
}

void TTestTCPIP::Enable()
{
    ConnectTester = true;
    Connect();
}

void TTestTCPIP::Disable()
{
    ConnectTester = false;
    Disconnect();
    ConnectionStatus = 0;
    StatusText = "Disabled";
}

void TTestTCPIP::MarkDisconnected()
{
    Connected = false;
    ConnectionStatus = 2;
    if (ConnectTester) ReconnectRequested = true;
    StatusText = GetTesterCaption(TesterNo) + ": Disconnected";
}

void TTestTCPIP::SocketConnect(vcl::TObject*, net::TCustomWinSocket*)
{
    ResetReceiveState();
    Connected = true;
    socketActive_ = true;
    ConnectionStatus = 1;
    ReconnectRequested = false;
    ReconnectCount = 0;
    StatusText = GetTesterCaption(TesterNo) + ": Connected";
    ReconnectTimer->setEnabled(false);
}

void TTestTCPIP::SocketConnecting(vcl::TObject*, net::TCustomWinSocket*)
{
    ConnectionStatus = 3;
    if (ConnectTester) ReconnectRequested = true;
    StatusText = GetTesterCaption(TesterNo) + ": Reconnect.." + IntToStr(ReconnectCount);
}

void TTestTCPIP::SocketDisconnect(vcl::TObject*, net::TCustomWinSocket*)
{
    // What the closed connection held of a frame ends with it: glued to the next connection's
    // first bytes it would make one reply of two frames' halves.
    ResetReceiveState();
    MarkDisconnected();
    socketActive_ = ClientSocket->Active();
    if (OnStopRequest) OnStopRequest();
}

void TTestTCPIP::SocketError(vcl::TObject*, net::TCustomWinSocket*, net::TErrorEvent,
                             int& errorCode)
{
    if (errorCode == 0) return;
    if (OnStopRequest) OnStopRequest();
    errorCode = 0;
    MarkDisconnected();
    socketActive_ = ClientSocket->Active();
}

void TTestTCPIP::ReconnectTimerTick(vcl::TObject*)
{
    if (!ReconnectRequested) return;
    ++ReconnectCount;
    if (ReconnectCount > NumberOfRetry) {
        ClientSocket->Close();
        socketActive_ = false;
        ReconnectRequested = false;
        ReconnectCount = 1;
        Connected = false;
        ConnectionStatus = 3;
        StatusText = "Reconnect timeout";
        ReconnectTimer->setEnabled(false);
        vcl::Dialogs::MessageBox("Reconnect timeout        \n\n\n\n\n",
                                 GetTesterCaption(TesterNo) + " Disconnected",
                                 vcl::MB_OK | vcl::MB_ICONERROR);
        return;
    }
    ClientSocket->Close();
    if (!ClientSocket->Active()) OpenSocket();
}

void TTestTCPIP::OpenSocket()
{
    // A request the old connection left unanswered is not the new one's: its first reply would be
    // an unasked one. Forgotten here, before the socket can carry a request, and not when the
    // connection is reported: a loaded GUI thread reports it after the hand-over thread has sent
    // the new connection's first request, whose answer would then be refused.
    dataRequested_ = false;
    ResetReceiveState();
    ClientSocket->Open();
    socketActive_ = ClientSocket->Active();
}

void TTestTCPIP::PollTimerTick(vcl::TObject*)
{
    DrainSendQueue();
    // The end of the reply wait gives no data request up: a tester may take longer over a result
    // than over an acknowledgement, or send it in pieces. The request waits for its answer until
    // the exchange gives the unit up (the table index, the reference, a new connection).
    std::lock_guard<rtl::PiMutex> lock(lock_);
    if (!AwaitingReply) return;
    if (++pollTicks_ > TCPMessageTimeout / 10) {
        pollTicks_ = 0;
        AwaitingReply = false;
    }
}

// ---- Requests ----

bool TTestTCPIP::Send(Kind kind, const AnsiString& text, const AnsiString& body)
{
    AnsiString frame;
    {
        std::lock_guard<rtl::PiMutex> lock(lock_);
        AnsiString& kept = kind == Kind::kSetVar   ? lastSetVarRequest_
                           : kind == Kind::kSetStr ? lastSetStrRequest_
                                                   : lastDataRequest_;
        kept.clear();
        frame = AnsiString(1, tcpframe::STX) + kStation + tcpframe::TimeField(Now()) +
                Digits(NextCounter(), 6) + text + body + tcpframe::ETX;
        pollTicks_ = 0;
        // A frame that cannot go out is not sent: its flags stay clear, so the job that sent it
        // takes the path of a tester that is not there instead of waiting for an answer.
        if (!socketActive_) return false;
        kept = frame;
        AwaitingReply = true;
        if (kind == Kind::kData) dataRequested_ = true;
        switch (kind) {
            case Kind::kSetVar:
                SetVarPending = true;
                SetVarSent = true;
                break;
            case Kind::kSetStr:
                SetStrPending = true;
                SetStrSent = true;
                break;
            case Kind::kTrigger:
                TriggerPending = true;
                TriggerSent = true;
                break;
            case Kind::kData:
                break;
        }
    }
    {
        std::lock_guard<rtl::PiMutex> lock(gQueueMutex);
        gQueue.push_back({alive_, this, frame});
    }
    if (vcl::IsGuiThread())
        DrainSendQueue();
    else
        vcl::Queue([] { DrainSendQueue(); });
    return true;
}

void TTestTCPIP::DrainSendQueue()
{
    for (;;) {
        QueuedFrame q;
        {
            std::lock_guard<rtl::PiMutex> lock(gQueueMutex);
            if (gQueue.empty()) return;
            q = std::move(gQueue.front());
            gQueue.pop_front();
        }
        const auto alive = q.alive.lock();
        if (alive && *alive) q.link->Write(q.frame);
    }
}

void TTestTCPIP::Write(const AnsiString& frame)
{
    if (!ClientSocket->Active()) return;
    ClientSocket->Socket()->SendText(frame);
    if (ActivateTestDatalogLogOption) DatalogLine(" TX: Send: " + frame);
}

bool TTestTCPIP::SendDataRequest()
{
    const AnsiString body = kDeclaration + "<Data DataID=\"1\" />";
    return Send(Kind::kData, "CD" + DeviceID + " DATA?   " + Digits(int(body.size()), 8), body);
}

bool TTestTCPIP::SendVars(const AnsiString& vars)
{
    const AnsiString body = VarListBody(vars);
    return Send(Kind::kSetVar, "CC" + DeviceID + " SETVAR  " + Digits(int(body.size()), 8), body);
}

bool TTestTCPIP::SendSetVarFTBin(int bin) { return SendVars(Var(FTBinName, bin)); }
bool TTestTCPIP::SendSetVarSplitTestBin(int bin) { return SendVars(Var(SplitTestBinName, bin)); }
bool TTestTCPIP::SendSetVarSplitAndFTBin(int splitBin, int finalBin)
{
    return SendVars(Var(SplitTestBinName, splitBin) + Var(FTBinName, finalBin));
}
bool TTestTCPIP::SendSetVarSplitFTBinAndClamper(int splitBin, int finalBin, int clamper)
{
    return SendVars(Var(SplitTestBinName, splitBin) + Var(FTBinName, finalBin) +
                    Var(ClamperPositionName, clamper));
}
bool TTestTCPIP::SendSetVarSplitBinAndClamper(int splitBin, int clamper)
{
    return SendVars(Var(SplitTestBinName, splitBin) + Var(ClamperPositionName, clamper));
}
bool TTestTCPIP::SendSetVarFTBinAndClamper(int finalBin, int clamper)
{
    return SendVars(Var(FTBinName, finalBin) + Var(ClamperPositionName, clamper));
}
bool TTestTCPIP::SendSetVarClamper(int clamper)
{
    return SendVars(Var(ClamperPositionName, clamper));
}

bool TTestTCPIP::IsSendableUnitID(const AnsiString& unitID)
{
    for (unsigned char c : unitID)
        if (c < 0x20 || c == 0x7f || c == '"' || c == '<' || c == '>' || c == '&') return false;
    return true;
}

bool TTestTCPIP::SendSetStrUnitID(const AnsiString& unitID)
{
    if (!IsSendableUnitID(unitID)) {
        {
            std::lock_guard<rtl::PiMutex> lock(lock_);
            lastSetStrRequest_.clear();
        }
        AnsiString shown;
        for (unsigned char c : unitID) shown += c < 0x20 || c == 0x7f ? '?' : char(c);
        Error("Unit ID refused for SetStr, it holds a character the frame cannot carry (" + shown +
                  ")",
              "");
        return false;
    }
    const AnsiString body = VarListBody(Var(UnitIDName, unitID));
    return Send(Kind::kSetStr, "CC       SETSTR  " + Digits(int(body.size()), 8), body);
}

bool TTestTCPIP::SendTrigger() { return Send(Kind::kTrigger, "ET    ZT TRG     00000000", ""); }

AnsiString TTestTCPIP::GetLastDataRequest() const
{
    std::lock_guard<rtl::PiMutex> lock(lock_);
    return lastDataRequest_;
}
AnsiString TTestTCPIP::GetLastSetVarRequest() const
{
    std::lock_guard<rtl::PiMutex> lock(lock_);
    return lastSetVarRequest_;
}
AnsiString TTestTCPIP::GetLastSetStrRequest() const
{
    std::lock_guard<rtl::PiMutex> lock(lock_);
    return lastSetStrRequest_;
}

// ---- History and flags ----

// The table index moves the unit off the station. It comes without the unit's result only once
// the PLC has given the unit up, and the answer still owed to it would be the next unit's.
void TTestTCPIP::ShiftResultHistory()
{
    dataRequested_ = false;
    std::lock_guard<rtl::PiMutex> lock(lock_);
    for (int i = ResultSlots - 1; i >= 1; --i) {
        resultBins_[size_t(i)] = resultBins_[size_t(i - 1)];
        resultTexts_[size_t(i)] = std::move(resultTexts_[size_t(i - 1)]);
    }
    resultBins_[0] = 0;
    resultTexts_[0].clear();
    const int kept = positionMap_[40];
    for (int i = 40; i >= 2; --i) positionMap_[size_t(i)] = positionMap_[size_t(i - 1)];
    positionMap_[1] = kept;
}

// The units the history followed are gone, and the request sent for one of them with them.
void TTestTCPIP::ClearResultHistory()
{
    dataRequested_ = false;
    std::lock_guard<rtl::PiMutex> lock(lock_);
    for (int i = 0; i < ResultSlots; ++i) {
        resultBins_[size_t(i)] = 0;
        resultTexts_[size_t(i)].clear();
        positionMap_[size_t(i)] = i;
    }
}

int TTestTCPIP::GetResultBin(int slot) const
{
    std::lock_guard<rtl::PiMutex> lock(lock_);
    return slot >= 0 && slot < ResultSlots ? resultBins_[size_t(slot)] : 0;
}

AnsiString TTestTCPIP::GetResultText(int slot) const
{
    std::lock_guard<rtl::PiMutex> lock(lock_);
    return slot >= 0 && slot < ResultSlots ? resultTexts_[size_t(slot)] : AnsiString();
}

int TTestTCPIP::GetPositionSlot(int slot) const
{
    std::lock_guard<rtl::PiMutex> lock(lock_);
    return slot >= 0 && slot < ResultSlots ? positionMap_[size_t(slot)] : 0;
}

void TTestTCPIP::ClearSetVarFlags() { SetVarPending = SetVarSent = SetVarAckReceived = false; }
void TTestTCPIP::ClearSetStrFlags() { SetStrPending = SetStrSent = SetStrAckReceived = false; }
void TTestTCPIP::ClearTriggerFlags() { TriggerPending = TriggerSent = TriggerAckReceived = false; }
void TTestTCPIP::ClearAllRequestFlags()
{
    ClearSetVarFlags();
    ClearSetStrFlags();
    ClearTriggerFlags();
}

// ---- Receive ----

void TTestTCPIP::ResetReceiveState()
{
    splitter_.Reset();
    readEvents_ = 0;
    faults_.Good();
}

// The reference gives up the exchange: the bytes held and the data request still waiting go, so
// the tester's late answer to it is refused instead of handed to the PLC for no unit.
void TTestTCPIP::ClearReceiveBuffer()
{
    dataRequested_ = false;
    ResetReceiveState();
}

void TTestTCPIP::Diagnostic(const AnsiString& text)
{
    if (OnDiagnosticLine) OnDiagnosticLine(SourceName, text);
}

// A line in the tester log and, unless report is empty, the error window's TCP/IP error with the
// machine's stop and alarm.
void TTestTCPIP::Error(const AnsiString& line, const AnsiString& report)
{
    if (OnErrorLine) OnErrorLine(SourceName, line);
    if (!report.empty() && OnTcpIpError) OnTcpIpError(report);
}

// A receive fault: the first since the last good message is told as Error tells it, the rest
// counted, so that a peer that lost its framing stops the machine once, not at every read.
void TTestTCPIP::Fault(const AnsiString& line, const AnsiString& report)
{
    if (faults_.Fault(line)) Error(line, report);
}

void TTestTCPIP::ClientSocketRead(vcl::TObject*, net::TCustomWinSocket* Socket)
{
    // The socket layer may raise a data event for bytes an earlier event already read: it has
    // nothing to say, and taken as a read it would be a message not beginning with STX.
    if (Socket && Socket->ReceiveLength() <= 0) return;
    replysplit::ReadEvent<ReadSize>(
        Socket, readEvents_, MaxReadEvents,
        [this](const char* bytes, int count) { Receive(bytes, count); });
}

// Frames are cut at their ETX from the bytes of each read: a read that ends inside a frame holds
// only that frame's beginning back, a frame that begins before the held one ended means that one
// never will (it is given up, not glued to the next), and bytes outside a frame are skipped to
// the next STX.
void TTestTCPIP::Receive(const char* bytes, int count)
{
    lastReadResult_ = count;
    if (readEvents_ > MaxReadEvents) {
        // The read event past the limit reads nothing: the frame held is given up.
        const AnsiString text = replysplit::LoopLimitText(MaxReadEvents);
        if (ActivateTestDatalogLogOption) DatalogLine(" RX:--" + text);
        splitter_.Reset();
        readEvents_ = 0;
        Fault(text, text);
        return;
    }
    const AnsiString read =
        bytes && count > 0 ? AnsiString(bytes, strnlen(bytes, size_t(count))) : AnsiString();
    const AnsiString gathered = splitter_.Held() + read;
    // Every read event of a frame within its limit, before its result is judged.
    const AnsiString loop =
        " RX: Loop:" + IntToStr(readEvents_ + 1) + " Byte:" + IntToStr(count) + "--";
    if (ActivateTestDatalogLogOption) DatalogLine(loop + read);
    if (count < 0) {
        if (!splitter_.Held().empty()) ++readEvents_;
        Fault("Tester raw data event triggered but no data read, bytesRead = -1 !",
              "Tester raw data event triggered but no data read, bytesRead = -1 !");
        return;
    }
    const net::CFrameSplitter::Read r = splitter_.Split(read);
    replysplit::CountReadEvent(readEvents_, splitter_, r);
    if (r.NotSTX)
        Fault("Tester received raw data dont begin with STX!",
              "Tester received raw data dont begin with STX !");
    if (r.Incomplete) {
        const AnsiString text = replysplit::LoopLimitText(MaxReadEvents);
        if (ActivateTestDatalogLogOption) DatalogLine(" RX:--" + text);
        Fault(text, text);
    }
    if (r.Frames.empty()) return;
    Diagnostic("RX: " + gathered);
    if (r.TooMany) {
        // None of them is acted on: which of a burst answer the requests cannot be told.
        if (ActivateTestDatalogLogOption)
            DatalogLine(loop + "Tester raw data contain more than " + IntToStr(MaxReplies) +
                        " replies!");
        Fault("Tester raw data contain more than " + IntToStr(MaxReplies) + " replies!",
              "Tester raw data contain more than " + IntToStr(MaxReplies) + " replies !");
        return;
    }
    faults_.Good();
    for (size_t slot = 0; slot < r.Frames.size(); ++slot) HandleReply(int(slot), r.Frames[slot]);
}

void TTestTCPIP::HandleReply(int slot, const AnsiString& reply)
{
    auto has = [&](const char* key) { return reply.find(key) != AnsiString::npos; };
    if (has("ACK     ")) {
        {
            std::lock_guard<rtl::PiMutex> lock(lock_);
            pollTicks_ = 0;
        }
        AwaitingReply = false;
        if (SetVarPending) SetVarAckReceived = true;
        if (SetStrPending) SetStrAckReceived = true;
        if (TriggerPending) TriggerAckReceived = true;
    } else if (has("EOM     ")) {
        if (ActivateTesterFullTcpIpFeature && OnEndOfMeasurement) OnEndOfMeasurement(TesterNo);
    } else if (has("EOT     ")) {
        if (ActivateTesterFullTcpIpFeature) {
            if (OnEndOfTest) OnEndOfTest(TesterNo);
            SendDataRequest();
        }
    } else if (has("Info Bin")) {
        // One result for each data request: a reply nobody asked for, or the tester's late copy
        // of one already taken (the same frame, counter and time, again), would hand the soft PLC
        // a unit of its own. A copy that comes while the next request waits would also take that
        // request's place and leave its own answer refused: the request stays for its answer.
        if (!dataRequested_)
            Error("Info Bin reply without a data request refused: " + reply, "");
        else if (reply == lastInfoBinReply_)
            Error("Info Bin reply repeated, refused: " + reply, "");
        else {
            dataRequested_ = false;
            lastInfoBinReply_ = reply;
            TakeResult(reply);
        }
    } else if (has("ERROR    ")) {
        Error("Error: " + reply, "Error: " + reply);
    } else {
        Diagnostic("Unknown Reply " + IntToStr(slot) + ": " + reply);
    }
}

TTestTCPIP::InfoBin TTestTCPIP::ParseInfoBin(const AnsiString& reply, int& bin)
{
    bin = 0;
    const size_t key = reply.find("Info Bin=");
    // Without "Info Bin=" the value would start at the reply's tenth character.
    size_t at = key == AnsiString::npos ? 9 : key + 9;
    ++at;  // the quote after the equals sign
    AnsiString value;
    for (int k = 0;; ++k) {
        if (at + size_t(k) >= reply.size()) return InfoBin::kOutOfRange;
        const char c = reply[at + size_t(k)];
        if (c == '"' || c == '\'') break;
        if (k == 5) return InfoBin::kOutOfRange;
        value += c;
    }
    if (value.empty()) return InfoBin::kNoData;
    // Digits only: a sign would hand the soft PLC a bin word no sorter has.
    bin = 0;
    for (char c : value) {
        if (c < '0' || c > '9') {
            bin = 0;
            break;
        }
        bin = bin * 10 + (c - '0');
    }
    return InfoBin::kFound;
}

void TTestTCPIP::TakeResult(const AnsiString& reply)
{
    int bin = 0;
    switch (ParseInfoBin(reply, bin)) {
        case InfoBin::kNoData:
            Error("No Info Bin Data Found !", SourceName + ", No Info Bin Data Found !");
            break;
        case InfoBin::kOutOfRange:
            Error("Test Bin Result Out Of Digit Precision Range (XXXXX) !",
                  SourceName + ", Test Bin Result Out Of Digit Precision Range (XXXXX) !");
            break;
        case InfoBin::kFound:
            break;
    }
    const int position = PositionTester;
    {
        std::lock_guard<rtl::PiMutex> lock(lock_);
        if (position >= 0 && position < ResultSlots) {
            resultBins_[size_t(position)] = bin;
            resultTexts_[size_t(position)] = reply;
        }
    }
    if (QMCombineDatalogActive && QMCombineDatalogActive() && OnStoreMachineDatalogResult)
        OnStoreMachineDatalogResult(TesterNo, position, reply, bin);
    if (OnBinResult) OnBinResult(bin);
}

// ---- Settings ----

AnsiString TTestTCPIP::OwnKey() const { return kBaseKey + "\\" + IntToStr(TesterNo); }

namespace {
template <class Link>
void SyncLink(Link& l, TRegistry& reg, bool save, AnsiString& deviceID, AnsiString& deviceName)
{
    Sync(reg, save, "IPAddressA", l.IPAddressA);
    Sync(reg, save, "IPAddressB", l.IPAddressB);
    Sync(reg, save, "IPAddressC", l.IPAddressC);
    Sync(reg, save, "IPAddressD", l.IPAddressD);
    int port = l.IPPort;
    Sync(reg, save, "IPPort", port);
    if (port >= 1 && port <= 65535) l.IPPort = port;
    SyncAtomic(reg, save, "ConnectTester", l.ConnectTester, kAny);
    SyncAtomic(reg, save, "PositionTester", l.PositionTester,
               [](int p) { return p >= 0 && p <= 40; });
    Sync(reg, save, "DeviceID", deviceID);
    Sync(reg, save, "DeviceName", deviceName);
    SyncAtomic(reg, save, "NumberOfRetry", Link::NumberOfRetry, [](int n) { return n >= 0; });
    SyncAtomic(reg, save, "TCPMessageTimeout", Link::TCPMessageTimeout,
               [](int n) { return n >= 0; });
    SyncAtomic(reg, save, "SETVARType", Link::SETVARType,
               [](int t) { return t >= 0 && t < kSetVarTypes; });
    SyncAtomic(reg, save, "IOEOT", Link::IOEOT, kAny);
    Sync(reg, save, "FTBinName", l.FTBinName);
    Sync(reg, save, "SplitTestBinName", l.SplitTestBinName);
    Sync(reg, save, "UnitIDName", l.UnitIDName);
    Sync(reg, save, "ClamperPositionName", l.ClamperPositionName);
    SyncAtomic(reg, save, "ActivateUseFirstFailBinAsFinalBin",
               Link::ActivateUseFirstFailBinAsFinalBin, kAny);
    SyncAtomic(reg, save, "ActivateTesterFullTcpIpFeature", Link::ActivateTesterFullTcpIpFeature,
               kAny);
    SyncAtomic(reg, save, "ActivateSendUnitIDToTester", l.ActivateSendUnitIDToTester, kAny);
    SyncAtomic(reg, save, "ActivateSendClamperPositionToTester",
               l.ActivateSendClamperPositionToTester, kAny);
    Sync(reg, save, "ActivateTestDatalogLogOption", l.ActivateTestDatalogLogOption);
    Sync(reg, save, "TestDatalogFileName", l.TestDatalogFileName);
    Sync(reg, save, "LastFileIndexNo", l.LastFileIndexNo);
}
}  // namespace

bool TTestTCPIP::LoadFromRegistry()
{
    return plcreg::WithKey(HKEY_LOCAL_MACHINE, OwnKey(), [this](TRegistry& reg) {
        SyncLink(*this, reg, false, DeviceID, DeviceName);
    });
}

bool TTestTCPIP::SaveToRegistry()
{
    return plcreg::WithKey(HKEY_LOCAL_MACHINE, OwnKey(), [this](TRegistry& reg) {
        SyncLink(*this, reg, true, DeviceID, DeviceName);
    });
}

void TTestTCPIP::SetActivateTesterFullTcpIpFeature(bool value)
{
    if (ActivateTesterFullTcpIpFeature == value) return;
    ActivateTesterFullTcpIpFeature = value;
    PutBitsToPlc();
    SaveToRegistry();
}

void TTestTCPIP::SetActivateUseFirstFailBinAsFinalBin(bool value)
{
    if (ActivateUseFirstFailBinAsFinalBin == value) return;
    ActivateUseFirstFailBinAsFinalBin = value;
    PutBitsToPlc();
    SaveToRegistry();
}

void TTestTCPIP::SetIOEOT(bool value)
{
    if (IOEOT == value) return;
    IOEOT = value;
    PutBitsToPlc();
    SaveToRegistry();
}

// ---- Test datalog ----

AnsiString TTestTCPIP::TestDatalogName(int testerNo, const AnsiString& timeStamp,
                                       const AnsiString& lotNo) const
{
    try {
        return rtl::SafeFileName(timeStamp + "_" + lotNo + "_Tester" + IntToStr(testerNo) + "_" +
                                 IntToStr(LastFileIndexNo) + ".txt");
    } catch (const std::exception&) {
        return "";
    }
}

// The file named from the settings object's values as they stand, and saved; false when they
// name none. With no lot open the settings hold a blank lot number: its lines belong to no lot's
// file, as the other links' datalogs have it, and that is no fault.
bool TTestTCPIP::NameTestDatalogFromSettings(int testerNo)
{
    const auto [stamp, lot] =
        LotNameParts ? LotNameParts() : std::pair<AnsiString, AnsiString>(" ", "");
    if (Trim(lot).empty()) {
        TestDatalogFileName.clear();
        SaveToRegistry();
        return false;
    }
    TestDatalogFileName = TestDatalogName(testerNo, stamp, lot);
    SaveToRegistry();
    if (!TestDatalogFileName.empty()) return true;
    Error("Test datalog not written: the lot \"" + lot + "\" of \"" + stamp +
              "\" cannot name a file !",
          "");
    return false;
}

bool TTestTCPIP::StartTestDatalog(int testerNo, const AnsiString& timeStamp,
                                  const AnsiString& lotNo)
{
    if (!DirectoryExists("Datalog\\") && !ForceDirectories("Datalog\\"))
        Error("Fail to create Datalog directory !!", "");
    if (!DirectoryExists(TestDatalogFolder) && !ForceDirectories(TestDatalogFolder))
        Error("Fail to create Test Datalog directory !!", "");
    datalog_.Close();
    LastFileIndexNo = 1;
    TestDatalogFileName = TestDatalogName(testerNo, Trim(timeStamp), Trim(lotNo));
    SaveToRegistry();
    if (TestDatalogFileName.empty()) {
        Error("Test datalog not started: the lot \"" + lotNo + "\" of \"" + timeStamp +
                  "\" cannot name a file !",
              "");
        return false;
    }
    if (!OpenTestDatalogFile(datalog_, TestDatalogFolder + TestDatalogFileName, true)) return false;
    PurgeTestDatalogs();
    return true;
}

bool TTestTCPIP::WriteTestDatalog(int testerNo, const AnsiString& text)
{
    if (TestDatalogFileName.empty()) {
        if (!NameTestDatalogFromSettings(testerNo)) return false;
        datalog_.Close();
    }
    if (!OpenTestDatalogFile(datalog_, TestDatalogFolder + TestDatalogFileName, true)) return false;
    return datalog_.Write(text);
}

bool TTestTCPIP::OpenTestDatalogFile(net::TLinkDatalogFile& file, const AnsiString& path,
                                     bool create)
{
    if (file.IsOpen() && !file.Full(TestDatalogLimit)) return true;
    AnsiString next = path;
    if (file.IsOpen()) {
        file.Close();
        ++LastFileIndexNo;
        if (!NameTestDatalogFromSettings(TesterNo)) return false;
        next = TestDatalogFolder + TestDatalogFileName;
    }
    if (!create && !FileExists(next)) return false;
    return file.Open(next);
}

void TTestTCPIP::CloseTestDatalog()
{
    datalog_.Close();
    TestDatalogFileName.clear();
    SaveToRegistry();
}

void TTestTCPIP::CloseTestDatalogFile() { datalog_.Close(); }

void TTestTCPIP::PurgeTestDatalogs()
{
    if (ActivateTestDatalogLogOption) net::PurgeTextFiles(TestDatalogFolder, TestDatalogPurgeDays);
}

void TTestTCPIP::DatalogLine(const AnsiString& text)
{
    WriteTestDatalog(TesterNo, Stamp() + text + "\r\n");
}
