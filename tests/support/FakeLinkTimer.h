#pragma once
// The reconnect timer of a TCP client link on a fake clock: time moves only when the test
// advances it, and each full interval passed while the timer is enabled is one tick.
#include "platform/net/TcpClientLink.h"

#include <chrono>

namespace kvtest {

class FakeLinkTimer final : public net::ILinkTimer {
public:
    explicit FakeLinkTimer(std::chrono::milliseconds interval = std::chrono::milliseconds(1000))
        : interval_(interval)
    {
    }
    bool Enabled() const override { return enabled_; }
    // Enabling (again) starts the interval over, as a GUI timer does.
    void setEnabled(bool enabled) override
    {
        enabled_ = enabled;
        elapsed_ = std::chrono::milliseconds(0);
    }
    // Moves time on; a tick handler that turns the timer off stops the ticks that follow.
    void Advance(std::chrono::milliseconds span)
    {
        while (enabled_ && span.count() > 0) {
            const auto step = std::min(span, interval_ - elapsed_);
            elapsed_ += step;
            span -= step;
            if (elapsed_ >= interval_) {
                elapsed_ = std::chrono::milliseconds(0);
                ++ticks_;
                if (OnTick) OnTick();
            }
        }
    }
    int Ticks() const { return ticks_; }

private:
    std::chrono::milliseconds interval_;
    std::chrono::milliseconds elapsed_{0};
    bool enabled_ = false;
    int ticks_ = 0;
};

}  // namespace kvtest
