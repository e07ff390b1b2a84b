#pragma once
// What the system setup window's page files share.
#include "platform/rtl/Strings.h"

namespace systemsetup {

// "00:00" to "23:00".
AnsiString Hour(int h);

}  // namespace systemsetup
