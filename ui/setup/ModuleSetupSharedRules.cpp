/*
 * Shows the message boxes behind two setup rules and tells the caller whether a turret box has to
 * be unticked. It keeps no state and touches no control: the callers pass in the box states, and
 * only TurretSideRefused hands back a decision, which the caller must carry out itself.
 */
#include "ui/setup/ModuleSetupSharedRules.h"

#include "platform/vcl/Dialogs.h"

namespace modulesetup {

namespace {

constexpr const char* kTurretProcedure =
    "Please follow procedure as below:\nClick OK button at module setup to save setting !!\nExit "
    "KAVRON and re-launch KAVRON !!\nPress E-Stop switch for 1 second and release it !!\nPerform "
    "stepper and servo reference !!";

}  // namespace

void WarnFlexiBinWithoutRs232(bool flexiBin, bool rs232, bool softwarePageShown)
{
    if (flexiBin && !rs232 && softwarePageShown)
        vcl::Dialogs::MessageBox(
            "Are you sure to activate FlexiBin without RS232 Test Result "
            "activated? If not, please unchecked.",
            "frmModuleSetup->Software", vcl::MB_OK);
}

bool TurretSideRefused(bool sideA, bool now, bool otherSideDisabled)
{
    const char* caption = sideA ? "Turret Maintenance Side A" : "Turret Maintenance Side B";
    // The other side is tested before now, so a refusal shows only its warning; the procedure text
    // appears only for a tick that is accepted.
    if (otherSideDisabled) {
        vcl::Dialogs::MessageBox(
            sideA ? "Warning: Disable Turret Side B checkbox had checked !!\nPlease un-check "
                    "Disable Turret Side B checkbox first before check this!!"
                  : "Warning: Disable Turret Side A checkbox had checked !!\nPlease un-check "
                    "Disable Turret Side A checkbox first before check this!!",
            caption, vcl::MB_OK | vcl::MB_ICONWARNING);
        return true;
    }
    if (now) vcl::Dialogs::MessageBox(kTurretProcedure, caption, vcl::MB_OK | vcl::MB_ICONWARNING);
    return false;
}

}  // namespace modulesetup
