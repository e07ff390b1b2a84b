#pragma once
#include <cstdint>

// An elapsed-time time-out for busy waits on one thread: constructed with a limit in tenths of a
// second, polled with Expired until the limit has passed. It measures by the local time of day
// (read from the program's clock, to the hundredth of a second), so an interval may cross
// midnight but must be shorter than 24 hours.
class WatchDog {
public:
    explicit WatchDog(int limit);
    // A new start time; the limit stays.
    void Restart();
    // True once the elapsed tenths reach the limit.
    bool Expired();

    int ElapsedMilliseconds() const { return elapsedMs_; }
    int ElapsedTenths() const { return elapsedTenths_; }

private:
    struct TimeOfDay {
        uint8_t Minute = 0, Hour = 0, Hundredths = 0, Second = 0;
    };
    static TimeOfDay ReadTime();
    void UpdateElapsed();

    TimeOfDay start_;
    TimeOfDay current_;
    int limit_;
    int elapsedTenths_ = 0;
    int elapsedMs_ = 0;
};
