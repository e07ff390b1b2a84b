#include "platform/net/TcpClientLink.h"

#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/DurableWrite.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Threads.h"
#include "platform/vcl/UITypes.h"

#include <cstring>
#include <utility>
#include <vector>

namespace net {

namespace {

class GuiLinkTimer final : public ILinkTimer {
public:
    explicit GuiLinkTimer(unsigned intervalMs) : timer_(nullptr)
    {
        timer_.setEnabled(false);
        timer_.setInterval(intervalMs);
        timer_.OnTimer = [this](vcl::TObject*) {
            if (OnTick) OnTick();
        };
    }
    bool Enabled() const override { return timer_.Enabled(); }
    void setEnabled(bool enabled) override { timer_.setEnabled(enabled); }

private:
    vcl::TTimer timer_;
};

}  // namespace

std::unique_ptr<ILinkTimer> MakeGuiLinkTimer(unsigned intervalMs)
{
    return std::make_unique<GuiLinkTimer>(intervalMs);
}

AnsiString LinkLogTime(TDateTime when) { return FormatDateTime("yyyymmdd hh:nn:ss.zzz", when); }

TTcpClientLink::TTcpClientLink(AnsiString linkName, AnsiString peerName, int defaultPort,
                               const std::atomic<int>& numberOfRetry,
                               std::unique_ptr<ILinkTimer> timer)
    : LinkName(std::move(linkName)),
      PeerName(std::move(peerName)),
      IPPort(defaultPort),
      numberOfRetry_(numberOfRetry),
      socket_(std::make_unique<TClientSocket>(nullptr)),
      timer_(timer ? std::move(timer) : MakeGuiLinkTimer(ReconnectIntervalMs)),
      splitter_(size_t(MaxHeldBytes), size_t(MaxFrames), Faults)
{
    socket_->OnConnecting = [this](vcl::TObject* s, TCustomWinSocket* c) {
        ClientSocketConnecting(s, c);
    };
    socket_->OnConnect = [this](vcl::TObject* s, TCustomWinSocket* c) {
        ClientSocketConnect(s, c);
    };
    socket_->OnDisconnect = [this](vcl::TObject* s, TCustomWinSocket* c) {
        ClientSocketDisconnect(s, c);
    };
    socket_->OnError = [this](vcl::TObject* s, TCustomWinSocket* c, TErrorEvent e, int& code) {
        ClientSocketError(s, c, e, code);
    };
    socket_->OnRead = [this](vcl::TObject* s, TCustomWinSocket* c) { ClientSocketRead(s, c); };
    timer_->setEnabled(false);
    timer_->OnTick = [this] { ReconnectTimerTimer(); };
    Faults.Name = Bursts.Name = LinkName;
    Faults.OnCounted = Bursts.OnCounted = [this](const AnsiString& line) {
        if (OnAppLogLine) OnAppLogLine(line);
    };
    ResetReceiveState();
}

TTcpClientLink::~TTcpClientLink()
{
    *alive_ = false;
    alive_.reset();
    timer_->setEnabled(false);
    timer_->OnTick = nullptr;
    // The socket's last events must not reach a link half gone.
    socket_->OnDisconnect = nullptr;
    socket_->OnError = nullptr;
    socket_->OnRead = nullptr;
    socket_->OnConnecting = nullptr;
    socket_->OnConnect = nullptr;
    socket_->Close();
}

// ---- Connection ----

AnsiString TTcpClientLink::GetIPAddress()
{
    Host = IPAddressA + "." + IPAddressB + "." + IPAddressC + "." + IPAddressD;
    return Host;
}

void TTcpClientLink::SetIPAddress(const AnsiString& address)
{
    AnsiString* parts[] = {&IPAddressA, &IPAddressB, &IPAddressC, &IPAddressD};
    size_t next = 0;
    size_t start = 0;
    for (auto* part : parts) *part = "";
    while (start <= address.size() && next < 4) {
        size_t dot = address.find('.', start);
        if (dot == std::string::npos) dot = address.size();
        if (dot > start) *parts[next++] = address.substr(start, dot - start);
        start = dot + 1;
    }
}

bool TTcpClientLink::Connect()
{
    GetIPAddress();
    socket_->setHost(Host);
    socket_->setPort(IPPort);
    socketActive_ = true;
    socket_->Open();
    socketActive_ = socket_->Active();
    RetryCount = 1;
    timer_->setEnabled(true);
    return true;
}

bool TTcpClientLink::Disconnect()
{
    socket_->Close();
    socketActive_ = false;
    timer_->setEnabled(false);
    return true;
}

void TTcpClientLink::SetStatus(const AnsiString& text)
{
    StatusText = text;
    StatusChanged = true;
}

void TTcpClientLink::StopRequest()
{
    if (OnStopRequest) OnStopRequest();
}

void TTcpClientLink::EndFaultRuns()
{
    Faults.Good();
    Bursts.Good();
}

void TTcpClientLink::MarkDisconnected()
{
    EndFaultRuns();
    Connected = false;
    LinkState = 2;
    ReconnectPending = Activate;
    SetStatus(LinkName + ": Disconnected");
}

void TTcpClientLink::ClientSocketConnecting(vcl::TObject*, TCustomWinSocket*)
{
    LinkState = 3;
    if (Activate) ReconnectPending = true;
    SetStatus(LinkName + ": Reconnect." + IntToStr(RetryCount));
}

void TTcpClientLink::ClientSocketConnect(vcl::TObject*, TCustomWinSocket*)
{
    ResetReceiveState();
    Connected = true;
    LinkState = 1;
    ReconnectPending = false;
    RetryCount = 0;
    EndFaultRuns();
    SetStatus(LinkName + ": Connected");
    if (timer_->Enabled()) timer_->setEnabled(false);
    if (OnConnected) OnConnected();
}

void TTcpClientLink::ClientSocketDisconnect(vcl::TObject*, TCustomWinSocket*)
{
    // What the closed connection held of a frame ends with it: the next connection's first frame
    // would cut it off and report it as a fault of the peer's.
    ResetReceiveState();
    socketActive_ = socket_->Active();
    EndFaultRuns();
    Connected = false;
    LinkState = 2;
    if (Activate) ReconnectPending = true;
    SetStatus(LinkName + ": Disconnected");
    StopRequest();
}

void TTcpClientLink::ClientSocketError(vcl::TObject*, TCustomWinSocket*, TErrorEvent,
                                       int& errorCode)
{
    if (errorCode == 0) return;
    StopRequest();
    errorCode = 0;
    MarkDisconnected();
    socketActive_ = socket_->Active();
}

void TTcpClientLink::ReconnectTimerTimer()
{
    if (!ReconnectPending) return;
    ++RetryCount;
    if (RetryCount <= numberOfRetry_.load()) {
        socket_->Close();
        if (!socket_->Active()) {
            socketActive_ = true;
            socket_->Open();
        }
        socketActive_ = socket_->Active();
        return;
    }
    socket_->Close();
    socketActive_ = false;
    ReconnectPending = false;
    RetryCount = 1;
    Connected = false;
    LinkState = 3;
    SetStatus("Reconnect timeout");
    // The box comes after the timer stopped, so no tick can come back in while it shows.
    timer_->setEnabled(false);
    vcl::Dialogs::MessageBox("Reconnect timeout        \n\n\n\n\n", LinkName + " Disconnected",
                             vcl::MB_OK | vcl::MB_ICONERROR);
}

// ---- Receiving ----

void TTcpClientLink::ResetReceiveState()
{
    splitter_.Reset();
    for (auto& f : RxFrames) f.clear();
    ReadLoopCount = 0;
}

void TTcpClientLink::ReceiveFailure(const AnsiString& text, const AnsiString& errorText)
{
    if (OnLogLine) OnLogLine(text);
    if (OnTcpIpError) OnTcpIpError(errorText.empty() ? text : errorText);
}

void TTcpClientLink::ReceiveFault(const AnsiString& text, const AnsiString& errorText)
{
    if (Faults.Fault(text)) ReceiveFailure(text, errorText);
}

void TTcpClientLink::ReportIncomplete(int loop)
{
    const AnsiString text = IncompleteText();
    IncompleteFileLine(text, loop);
    ReceiveFault(text);
}

namespace {

const AnsiString& Either(const AnsiString& own, const AnsiString& shared)
{
    return own.empty() ? shared : own;
}

}  // namespace

void TTcpClientLink::ClientSocketRead(vcl::TObject*, TCustomWinSocket* Socket)
{
    // The socket layer may raise a data event for bytes an earlier event already read (one
    // event per arrival, another while bytes are left): such an event has nothing to say and is
    // not counted, as a layer that never raises it would have it.
    if (Socket && Socket->ReceiveLength() <= 0) return;
    ++ReadLoopCount;
    char buffer[ReadSize + 1];
    std::memset(buffer, 0, sizeof buffer);
    int n = Socket ? Socket->ReceiveBuf(buffer, ReadSize) : -1;
    if (n == 0) n = -1;  // nothing could be read after all
    // The bytes up to the first zero byte: what follows a zero byte in one read is not taken.
    const AnsiString bytes(buffer, n > 0 ? std::strlen(buffer) : 0);
    FileLine(" RX: Loop:" + IntToStr(ReadLoopCount) + " Byte:" + IntToStr(n) + "--" + bytes);
    const int loop = ReadLoopCount;
    if (n == -1) {
        const AnsiString shared = LinkName + " raw data event triggered but no data read!";
        ReceiveFault(Either(Texts.NoDataLine, shared), Either(Texts.NoDataError, shared));
        return;
    }

    CFrameSplitter::Read read = splitter_.Split(bytes);
    if (splitter_.Held().empty())
        ReadLoopCount = 0;
    else if (read.Begun)
        ReadLoopCount = 1;
    if (read.NotSTX) ReceiveFault(NotSTXText());
    if (read.Incomplete) ReportIncomplete(loop);
    const std::vector<AnsiString>& frames = read.Frames;
    if (frames.empty()) return;
    if (OnDiagnosticLine) {
        AnsiString all;
        for (const auto& f : frames) all += f;
        OnDiagnosticLine("RX: " + all);
    }
    // More than five frames are each handled once, in order, rather than left in the slots for
    // a later round to overwrite; a burst of them is told at its first read.
    if (read.TooMany) {
        const AnsiString text =
            Either(Texts.TooManyFrames, LinkName + " raw data contain more than 5 replies !");
        FileLine(" RX: Loop:" + IntToStr(loop) + " Byte:" + IntToStr(n) + "--" + text);
        if (Bursts.Fault(text)) ReceiveFailure(text);
    } else {
        Bursts.Good();
    }
    for (size_t i = 0; i < frames.size() && i < size_t(MaxFrames); ++i) RxFrames[i] = frames[i];
    // A handler may reset the receive state or show a modal box during which the next data
    // event comes and goes on with the frame held.
    for (size_t i = 0; i < frames.size(); ++i) {
        const long faults = Faults.Total();
        const bool more = !OnFrame || OnFrame(int(i % MaxFrames), frames[i]);
        // A frame its handler found bad (it told Faults) ends no run of faults.
        if (Faults.Total() == faults) Faults.Good();
        if (!more) {
            ResetReceiveState();
            break;
        }
    }
}

AnsiString TTcpClientLink::IncompleteText() const
{
    return Either(Texts.Incomplete, LinkName +
                                        " raw data incomplete after maximum recursive loop (" +
                                        IntToStr(MaxReadsPerMessage) + ") or no ETX!");
}

void TTcpClientLink::IncompleteFileLine(const AnsiString& text, int loop)
{
    if (Texts.IncompleteFile.empty())
        FileLine(" RX:--" + text);
    else
        FileLine(" RX: Loop:" + IntToStr(loop) + "--" + Texts.IncompleteFile);
}

AnsiString TTcpClientLink::NotSTXText() const
{
    return Either(Texts.NotSTX, "Received " + LinkName + " raw data not begin with STX!");
}

// ---- Sending ----

void TTcpClientLink::FileLine(const AnsiString& text)
{
    if (!ActivateDatalog || !OnFileLine) return;
    std::lock_guard<std::mutex> hold(fileLock_);
    LastLogTime = Now();
    OnFileLine(LinkLogTime(LastLogTime) + text + "\r\n");
}

void TTcpClientLink::Write(const AnsiString& frame)
{
    if (!socket_->Active()) return;
    // Told as sent only once the system has the bytes: left in the socket's own buffer, they
    // die with the program, and a peer told "once" by the record would never have heard it.
    TCustomWinSocket* s = socket_->Socket();
    if (s->SendText(frame) == int(frame.size()) && s->PushToSystem()) Announce(frame);
}

void TTcpClientLink::Announce(const AnsiString& frame) const
{
    if (!AnnouncedAs.empty()) rtl::durable::Sent(AnnouncedAs, frame);
}

bool TTcpClientLink::SendQuiet(const AnsiString& frame)
{
    std::lock_guard<std::mutex> hold(sendLock_);
    if (!socketActive_) return false;
    Post(frame);
    return true;
}

// The socket is written on the GUI thread only; another thread's frame goes through its queue.
void TTcpClientLink::Post(const AnsiString& frame)
{
    if (vcl::IsGuiThread()) {
        Write(frame);
    } else {
        std::weak_ptr<bool> token = alive_;
        vcl::Queue([this, token, frame] {
            if (token.lock()) Write(frame);
        });
    }
}

bool TTcpClientLink::SendFrame(const AnsiString& body, const AnsiString& label)
{
    std::lock_guard<std::mutex> hold(sendLock_);
    return SendLogged(body, label, false);
}

bool TTcpClientLink::SendFrameNow(const AnsiString& body, const AnsiString& label,
                                  const std::function<void()>& out)
{
    if (!vcl::IsGuiThread()) return false;
    std::lock_guard<std::mutex> hold(sendLock_);
    return SendLogged(body, label, true, out);
}

bool TTcpClientLink::SendLogged(const AnsiString& body, const AnsiString& label, bool now,
                                const std::function<void()>& gone)
{
    const AnsiString frame = AnsiString(1, kSTX) + body + AnsiString(1, kETX);
    const AnsiString what = label.empty() ? AnsiString() : label + " data ";
    if (socketActive_ && (!now || Connected)) {
        bool out = true;
        if (now) {
            TCustomWinSocket* s = socket_->Active() ? socket_->Socket() : nullptr;
            const bool queued = s && s->SendText(frame) == int(frame.size());
            out = queued && s->PushToSystem();
            if (out && gone) gone();
            if (out) Announce(frame);
            // Queued whole on a live connection, with a peer that takes no more for now: its
            // bytes would still go out once the peer reads again, and the frame, not counted as
            // sent, would then go a second time with the next send. The connection goes with its
            // queue, so that the frame goes once, when it is sent again on the next connection.
            if (queued && !out && s->Connected()) {
                const AnsiString text = " TX: " + PeerName + " takes no more bytes: connection " +
                                        "dropped, the frame to go again on the next one !";
                if (OnLogLine) OnLogLine(text);
                FileLine(text);
                s->Close();
                if (Connected) ClientSocketDisconnect(nullptr, nullptr);
            }
        } else {
            Post(frame);
        }
        if (OnDiagnosticLine) OnDiagnosticLine("TX: " + frame);
        FileLine(" TX: Send " + what + "(" + frame + ") to " + PeerName + " !");
        return out;
    }
    const AnsiString text = " TX: Error in send " + what + "(" + frame + ") to " + PeerName +
                            " due to TCP socket not active !";
    if (OnLogLine) OnLogLine(text);
    FileLine(text);
    return false;
}

}  // namespace net
