#include "plc/BlockMessage.h"

#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Threads.h"

namespace plcmsg {

void ShowFailure(const AnsiString& text, const AnsiString& caption, int flags)
{
    const int boxFlags = vcl::MB_OK | flags;
    if (vcl::IsGuiThread()) {
        vcl::Dialogs::MessageBox(text, caption, boxFlags);
        return;
    }
    vcl::QueueOnce("plc-block-failure|" + caption + "|" + text, [text, caption, boxFlags] {
        vcl::Dialogs::MessageBox(text, caption, boxFlags);
    });
}

}  // namespace plcmsg
