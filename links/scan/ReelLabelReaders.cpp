#include "links/scan/ReelLabelReaders.h"

#include "core/BuildTraits.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Threads.h"

#include <string>

namespace {
constexpr char kSyn = 22;
constexpr char kCr = 13;
}  // namespace

void CReplyEvents::Reset()
{
    std::lock_guard<std::mutex> lock(mutex_);
    state_ = 0;
}

void CReplyEvents::Signal(bool ok)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        state_ = ok ? 1 : -1;
    }
    changed_.notify_all();
}

int CReplyEvents::Wait(rtl::Clock& clock, std::chrono::milliseconds limit, bool serveGui)
{
    const rtl::MonoTime deadline = clock.Monotonic() + limit;
    serveGui = serveGui && vcl::IsGuiThread() && vcl::Application;
    std::unique_lock<std::mutex> lock(mutex_);
    // The reply wakes the wait at once; the short real-time slices only let a fake clock's
    // advance be seen (and the GUI thread serve the reader between them).
    while (state_ == 0 && clock.Monotonic() < deadline) {
        changed_.wait_for(lock, std::chrono::milliseconds(serveGui ? 1 : 10),
                          [&] { return state_ != 0; });
        if (state_ != 0 || !serveGui) continue;
        lock.unlock();
        vcl::Application->ProcessMessages();
        lock.lock();
    }
    return state_;
}

AnsiString CSerialReelReader::ReceiveBuffer() const
{
    std::lock_guard<std::mutex> lock(bufferMutex_);
    return framer_.Buffer();
}

void CSerialReelReader::OnDataAvailable()
{
    bool found = false;
    const AnsiString piece = ReadUntil(Terminator(), false, found);
    std::optional<ReelReply> reply;
    {
        std::lock_guard<std::mutex> lock(bufferMutex_);
        reply = framer_.Take(piece, found);
    }
    if (reply) Replied(*reply);
    DataProcessed();
}

void CSerialReelReader::OnError(std::uint32_t code) { Notify("OnCommError", Variant(code)); }

void CSerialReelReader::OnTimeout() { Notify("OnCommTimeout", Variant(AnsiString())); }

bool CSerialReelReader::Request(CReplyEvents& events, const AnsiString& request)
{
    events.Reset();
    if (!Send(request)) return false;
    // The reader thread hands its notices to the GUI thread and waits for them: a request made
    // on the GUI thread keeps serving them, or a notice on its way when the request went out
    // (the last reel's label or no-read) would hold back the reply until the wait gave up.
    const int answer = events.Wait(*clock_, kReplyWait, true);
    if (answer == 0) OnTimeout();
    return answer > 0;
}

// ---- Microscan ----

CScannerMicroscan::~CScannerMicroscan()
{
    if (velmarke::CCommRS232::IsOpen()) Close();
}

bool CScannerMicroscan::TriggerWith(char triggerChar)
{
    return Send(AnsiString("<") + triggerChar + ">");
}

void CScannerMicroscan::Replied(const ReelReply& reply)
{
    switch (reply.kind) {
        case ReelReplyKind::NoRead:
            Notify("OnNoRead", Variant(reply.text));
            break;
        case ReelReplyKind::Status:
            SignalStatusReply(true);
            break;
        case ReelReplyKind::Label:
            Notify("OnDataAvailable", Variant(reply.text));
            break;
    }
}

// ---- Honeywell ----

CScannerHoneyWell::CScannerHoneyWell() : CSerialReelReader(true)
{
    timer_ = std::make_unique<vcl::TTimer>(nullptr);
    timer_->setEnabled(false);
    timer_->setInterval(1000);
    timer_->OnTimer = [this](vcl::TObject* sender) { OnNoReadTimer(sender); };
}

CScannerHoneyWell::~CScannerHoneyWell()
{
    if (velmarke::CCommRS232::IsOpen()) Close();
    alive_.reset();
}

void CScannerHoneyWell::SwitchTimer(bool on)
{
    std::weak_ptr<int> alive = alive_;
    vcl::Queue([this, alive, on] {
        if (alive.expired()) return;
        // A late switch must not restart a countdown that has ended since it was asked for.
        timer_->setEnabled(on && CountdownRunning());
    });
}

bool CScannerHoneyWell::CountdownRunning() const
{
    std::lock_guard<std::mutex> lock(countdownMutex_);
    return countdownRunning_;
}

void CScannerHoneyWell::StopCountdown()
{
    bool was = false;
    {
        std::lock_guard<std::mutex> lock(countdownMutex_);
        was = countdownRunning_;
        countdownRunning_ = false;
    }
    if (was) SwitchTimer(false);
}

bool CScannerHoneyWell::Trigger(std::uint16_t readTimeoutSeconds)
{
    commandState_ = 0;
    if (!build::kHoneywellNoReadTimer) return Send(AnsiString{kSyn, 'T', kCr});
    // Armed before the trigger leaves: a reply that comes before Send returns stops this
    // countdown, where one armed after it would report a no-read for a scan already answered.
    {
        std::lock_guard<std::mutex> lock(countdownMutex_);
        noReadCountdown_ = readTimeoutSeconds;
        countdownRunning_ = readTimeoutSeconds != 0;
    }
    if (readTimeoutSeconds != 0) SwitchTimer(true);
    if (Send(AnsiString{kSyn, 'T', kCr})) return true;
    StopCountdown();
    return false;
}

bool CScannerHoneyWell::StopTrigger()
{
    commandState_ = 1;
    if (!Send(AnsiString{kSyn, 'U', kCr})) return false;
    StopCountdown();
    return true;
}

bool CScannerHoneyWell::MenuRequest(const AnsiString& body)
{
    commandState_ = 2;  // menu replies end with "."
    return Request(menu_, AnsiString{kSyn, 'M', kCr} + body);
}

bool CScannerHoneyWell::QueryReadTimeout() { return MenuRequest("TRGSTO?."); }

bool CScannerHoneyWell::SetReadTimeout(std::uint16_t seconds)
{
    return MenuRequest("TRGSTO" + std::to_string(unsigned(seconds) * 1000) + ".");
}

void CScannerHoneyWell::Replied(const ReelReply& reply)
{
    switch (reply.kind) {
        case ReelReplyKind::NoRead:
            StopCountdown();
            Notify("OnNoRead", Variant(reply.text));
            break;
        case ReelReplyKind::Status:
            SignalMenuReply(true);
            break;
        case ReelReplyKind::Label:
            StopCountdown();
            Notify("OnDataAvailable", Variant(reply.text));
            break;
    }
}

void CScannerHoneyWell::OnNoReadTimer(vcl::TObject*)
{
    {
        std::lock_guard<std::mutex> lock(countdownMutex_);
        if (!countdownRunning_) return;
        if (noReadCountdown_ > 0) --noReadCountdown_;
        if (noReadCountdown_ > 0) return;
        countdownRunning_ = false;
    }
    timer_->setEnabled(false);
    Notify("OnNoRead", Variant(ReceiveBuffer()));
}

// ---- The shared Microscan ----

CSharedMicroscanQM::CSharedMicroscanQM(CScannerMicroscan& shared) : shared_(shared)
{
    shared_.Attach(this);
}

CSharedMicroscanQM::~CSharedMicroscanQM() { shared_.Detach(this); }

void CSharedMicroscanQM::Update(IObservable*, const AnsiString& topic, Variant value)
{
    if (topic == "OnDataAvailable") {
        if (!Trim(value.AsString()).empty()) Notify(topic, value);
    } else if (topic == "OnCommTimeout") {
        Notify(topic, Variant(AnsiString()));
    } else if (topic == "OnNoRead" || topic == "OnCommError" || topic == "OnPartNumberAvailable" ||
               topic == "OnReadTimeOutDataAvailable") {
        Notify(topic, value);
    }
}
