#pragma once
#include "platform/rtl/PiMutex.h"
#include "platform/rtl/Types.h"

#include <atomic>
#include <mutex>

namespace plcmsg {

// Reports a failed transfer of a parameter block in a modal box with the OK button. On the GUI
// thread the box shows at once. From any other thread (the 1 ms result hand-over above all) it is
// queued to the GUI thread and the caller goes on; the same box is not queued again while one is
// pending or showing. Callers release their block's lock before they call this. While a start
// waits for the link (plcstartup::AwaitingLink), no box is shown.
void ShowFailure(const AnsiString& text, const AnsiString& caption, int flags = 0);

// The failures of one transfer that a worker thread repeats on every pass (the hand-over's DB52
// and DB53 exchange): the first failure of a streak raises ShowFailure's box, the failures after
// it are counted only, and when the transfer works again the streak ends and its count goes to the
// application log. A soft PLC away for a few seconds so gives one box, not one per pass. On the
// GUI thread every failure shows its box, as ShowFailure does, unless the streak is made
// OncePerStreak: a transfer the master timer repeats once a second on the GUI thread (the lifespan
// counters' DB18) shows one box per streak there too. While a start waits for the link
// (plcstartup::AwaitingLink) a failure opens no streak and shows nothing: the transfer repeats,
// and a fault of its own is told by its first failure after the wait.
class CFailureStreak {
public:
    enum class TOnGuiThread { EveryFailure, OncePerStreak };
    explicit CFailureStreak(TOnGuiThread gui = TOnGuiThread::EveryFailure) : gui_(gui) {}

    // startWaited: plcstartup::AwaitingLink() asked before the transfer was made. The wait may
    // end while a worker's transfer is under way, and a failure it met while the link was still
    // down is the link's all the same.
    void Failed(const AnsiString& text, const AnsiString& caption, bool startWaited);
    // Cheap while no streak is open: the hand-over calls it on every pass.
    void Succeeded();

private:
    TOnGuiThread gui_;
    std::atomic<bool> open_{false};
    std::atomic<long> repeats_{0};
    friend struct rtl::RealTimeLockAudit;
    rtl::PiMutex lock_;  // guards the words of the open streak
    AnsiString text_, caption_;
};

}  // namespace plcmsg
