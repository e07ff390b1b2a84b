#pragma once
#include "platform/rtl/Clock.h"

namespace kvfuzz {

// A clock whose sleeps return at once, the monotonic time jumping to their deadline: a link's
// acknowledgement waits and checksum waits run through in no time, so an input is judged on what
// the parser makes of it, not on how long its waits take.
class JumpClock final : public rtl::Clock {
public:
    TDateTime Now() const override { return 46023.0; }
    rtl::MonoTime Monotonic() const override { return mono_; }
    void SleepUntil(rtl::MonoTime deadline) override
    {
        if (deadline > mono_) mono_ = deadline;
    }

private:
    rtl::MonoTime mono_{};
};

}  // namespace kvfuzz
