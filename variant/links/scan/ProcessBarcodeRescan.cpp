// The variant's timed rescan of a reel label: a manual scan with a 60 s window for a good match,
// and 90 s before the next one. The timers only tick; the time comes from rtl::CurrentClock().
#include "links/scan/ProcessBarcode.h"
#include "platform/vcl/ExtCtrls.h"

namespace {

// The timer of one countdown, made at its first use: 100 ms, off.
vcl::TTimer& Timer(std::unique_ptr<vcl::TTimer>& timer, std::function<void()> tick)
{
    if (!timer) {
        timer = std::make_unique<vcl::TTimer>(nullptr);
        timer->setEnabled(false);
        timer->setInterval(CProcessBarcode::RescanTickMs);
        timer->OnTimer = [tick = std::move(tick)](vcl::TObject*) { tick(); };
    }
    return *timer;
}

bool Running(const std::unique_ptr<vcl::TTimer>& timer) { return timer && timer->Enabled(); }

rtl::MonoTime Monotonic() { return rtl::CurrentClock().Monotonic(); }

}  // namespace

bool CProcessBarcode::ScanWindowOpen() const { return Running(scanWindowTimer_); }

bool CProcessBarcode::RescanWaiting() const { return Running(rescanTimer_); }

void CProcessBarcode::StartRescanDelay()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        rescanAt_ = Monotonic() + RescanDelay;
    }
    Timer(rescanTimer_, [this] { OnRescanTimer(); }).setEnabled(true);
}

void CProcessBarcode::ArmRescanTimer()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!rescanDue_) return;
    }
    StartRescanDelay();
}

void CProcessBarcode::OnRescanTimer()
{
    if (!RescanWaiting()) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (Monotonic() < rescanAt_) return;
    }
    rescanTimer_->setEnabled(false);
    if (RescanEnabled) StartRescan();
}

void CProcessBarcode::StartRescan()
{
    // A scan that cannot start has told so through the error hook; no window opens.
    if (!StartScan(true)) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        goodMatch_ = false;
        scanWindowEnd_ = Monotonic() + RescanWindow;
    }
    Timer(scanWindowTimer_, [this] { OnScanWindowTimer(); }).setEnabled(true);
}

void CProcessBarcode::OnScanWindowTimer()
{
    if (!ScanWindowOpen()) return;
    bool matched, expired;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        matched = goodMatch_;
        expired = Monotonic() >= scanWindowEnd_;
    }
    if (matched) {
        scanWindowTimer_->setEnabled(false);
        if (RescanEnabled) StartRescanDelay();
        return;
    }
    if (!expired) return;
    scanWindowTimer_->setEnabled(false);
    OnScanningExpired();
    CountScanError();
}
