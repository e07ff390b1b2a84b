#pragma once
#include "platform/rtl/Types.h"

namespace mainmenu {

// Runs the outside program the setting names (the system's path, "C:\MES\mes.exe", mapped onto
// the drive root) without arguments and waits until it ends: the Run menu's programs take the
// testers' ports and the operator's screen while they run. False when it could not start.
bool RunAndWait(const AnsiString& path);

}  // namespace mainmenu
