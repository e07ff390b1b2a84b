#pragma once
// Rules of the module setup boxes that both programs' windows keep alike (the primary's
// ModuleSetupSoftware.cpp, the variant's rule table). GUI thread only.

namespace modulesetup {

// "Activate FlexiBin Tape" ticked without the RS232 test result while the Software page is shown:
// the reminder box (the box stays as it is).
void WarnFlexiBinWithoutRs232(bool flexiBin, bool rs232, bool softwarePageShown);

// A turret side's box changed to `now`: with the other side disabled already, its warning and
// true (the caller unticks the box: one side at a time); else ticking it shows the procedure that
// makes the setting take effect.
bool TurretSideRefused(bool sideA, bool now, bool otherSideDisabled);

}  // namespace modulesetup
