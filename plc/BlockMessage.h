#pragma once
#include "platform/rtl/Types.h"

namespace plcmsg {

// Reports a failed transfer of a parameter block in a modal box with the OK button. On the GUI
// thread the box shows at once. From any other thread (the 1 ms result hand-over above all) it is
// queued to the GUI thread and the caller goes on; the same box is not queued again while one is
// pending or showing. Callers release their block's lock before they call this.
void ShowFailure(const AnsiString& text, const AnsiString& caption, int flags = 0);

}  // namespace plcmsg
