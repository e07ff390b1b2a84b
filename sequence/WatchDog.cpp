#include "sequence/WatchDog.h"

#include "platform/rtl/Clock.h"

#include <cmath>

WatchDog::WatchDog(int limit) : start_(ReadTime()), limit_(limit) {}

void WatchDog::Restart()
{
    start_ = ReadTime();
    elapsedTenths_ = 0;
    elapsedMs_ = 0;
}

bool WatchDog::Expired()
{
    UpdateElapsed();
    return elapsedTenths_ >= limit_;
}

WatchDog::TimeOfDay WatchDog::ReadTime()
{
    const TDateTime now = Now();
    // Hundredths of the day, rounded to absorb the binary fraction of a day count.
    const auto hundredths =
        static_cast<long long>(std::llround((now - std::floor(now)) * 8640000.0));
    const long long h = hundredths % 8640000;
    TimeOfDay t;
    t.Hour = uint8_t(h / 360000);
    t.Minute = uint8_t(h / 6000 % 60);
    t.Second = uint8_t(h / 100 % 60);
    t.Hundredths = uint8_t(h % 100);
    return t;
}

// Field by field from the smallest unit, with borrows; an hour below the start hour means the
// interval crossed midnight.
void WatchDog::UpdateElapsed()
{
    current_ = ReadTime();
    int hundredths = current_.Hundredths - start_.Hundredths;
    int seconds = current_.Second - start_.Second;
    int minutes = current_.Minute - start_.Minute;
    int hours = current_.Hour - start_.Hour;
    if (hundredths < 0) {
        hundredths += 100;
        --seconds;
    }
    if (seconds < 0) {
        seconds += 60;
        --minutes;
    }
    if (minutes < 0) {
        minutes += 60;
        --hours;
    }
    if (hours < 0) hours += 24;
    elapsedMs_ = hours * 3600000 + minutes * 60000 + seconds * 1000 + hundredths * 10;
    elapsedTenths_ = elapsedMs_ / 100;
}
