#include "plc/BlockMessage.h"
#include "plc/StartUpOwed.h"

#include "core/Exception.h"

#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Threads.h"

namespace plcmsg {

void ShowFailure(const AnsiString& text, const AnsiString& caption, int flags)
{
    // A start still waiting for the link has told the operator once that there is none. Not
    // asked of the link itself: it may have come back since this transfer met it down.
    if (plcstartup::AwaitingLink()) return;
    const int boxFlags = vcl::MB_OK | flags;
    if (vcl::IsGuiThread()) {
        vcl::Dialogs::MessageBox(text, caption, boxFlags);
        return;
    }
    vcl::QueueOnce("plc-block-failure|" + caption + "|" + text, [text, caption, boxFlags] {
        vcl::Dialogs::MessageBox(text, caption, boxFlags);
    });
}

void CFailureStreak::Failed(const AnsiString& text, const AnsiString& caption, bool startWaited)
{
    // Asking the link now would be too late: it may have come back, and the start's wait ended,
    // since this transfer met it down.
    if (startWaited || plcstartup::AwaitingLink()) return;
    if (vcl::IsGuiThread() && gui_ == TOnGuiThread::EveryFailure) {
        ShowFailure(text, caption);
        return;
    }
    if (open_.exchange(true)) {
        ++repeats_;
        return;
    }
    {
        std::lock_guard guard(lock_);
        text_ = text;
        caption_ = caption;
    }
    ShowFailure(text, caption);
}

void CFailureStreak::Succeeded()
{
    if (!open_.load(std::memory_order_relaxed) || !open_.exchange(false)) return;
    const long repeats = repeats_.exchange(0);
    if (repeats == 0) return;
    AnsiString line;
    {
        std::lock_guard guard(lock_);
        line = caption_ + ": " + text_;
    }
    EException(0, int(repeats), line + " (" + std::to_string(repeats) + " more failures, one box)",
               __FILE__, "plcmsg::CFailureStreak::Succeeded", __LINE__);
}

}  // namespace plcmsg
