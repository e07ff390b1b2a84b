/*
 * Carries out single timer duties on the forms, link and callbacks handed in. Hardly any state is
 * kept here: the picture's number and the label's alignment are themselves the memory from one
 * tick to the next. The duties that call out to code able to show a box each take a DutyGuard on
 * their own flag, so a nested tick skips the duty under way and can still run the others.
 */
#include "ui/main/MasterTimerSteps.h"

#include "core/GImage.h"
#include "core/GlobalVariable.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "plc/PCPLC.h"
#include "plc/PLCReadDB53.h"

namespace mastertimer {
namespace {

bool g_childrenBusy = false;
bool g_saveBusy = false;
bool g_manualBusy = false;

}  // namespace

AnsiString TimeText() { return TimeToStr(Now()); }

void ShowLoginPicture(TgImage* picture, bool loggedIn)
{
    if (!picture) return;
    // Only frames 1 and 2 are exchanged; a picture showing any other number is left as it is.
    if (loggedIn && picture->GetImageNo() == 1) picture->SetImageNo(2);
    if (!loggedIn && picture->GetImageNo() == 2) picture->SetImageNo(1);
}

void CloseChildrenAboveLevel(vcl::TForm& frame, bool loggedIn, int level,
                             const std::function<bool(vcl::TForm& child)>& first)
{
    DutyGuard guard(g_childrenBusy);
    if (!guard.Entered()) return;
    // Counting down keeps the remaining indexes valid when a closed child drops out of the list.
    for (int i = frame.MDIChildCount() - 1; i >= 0; --i) {
        vcl::TForm* child = frame.MDIChildren(i);
        if (!child) continue;
        if (first && first(*child)) continue;
        if (child->WindowState() == vcl::wsMinimized) continue;
        // With level 2, a child tagged 3 is closed and one tagged 2 stays; with nobody logged in
        // the level is ignored and both go.
        const bool above = loggedIn ? child->Tag() > level : child->Tag() != 0;
        if (above) child->Close();
    }
}

void StepRunningIndicator(vcl::TLabel* label)
{
    if (!label || label->Caption() != "RUN") return;
    switch (label->Alignment()) {
        case vcl::taLeftJustify:
            label->setAlignment(vcl::taCenter);
            break;
        case vcl::taCenter:
            label->setAlignment(vcl::taRightJustify);
            break;
        case vcl::taRightJustify:
            label->setAlignment(vcl::taLeftJustify);
            break;
    }
}

void RunErrorHistorySchedules(const TGlobalVariable& g, TDateTime now,
                              const std::function<void(char schedule)>& save)
{
    if (!save) return;
    unsigned short hour = 0, minute = 0, second = 0, ms = 0;
    DecodeTime(now, hour, minute, second, ms);
    // Lets 14:00:00 to 14:01:59 through. No save is remembered here, so `save` is called again on
    // each tick within that window.
    if (minute > 1) return;
    DutyGuard guard(g_saveBusy);
    if (!guard.Entered()) return;
    const int h = hour;
    const int a = g.AutoErrorHistorySaveSchA, b = g.AutoErrorHistorySaveSchB,
              c = g.AutoErrorHistorySaveSchC;
    if (g.SchAActivate && h == a) save('A');
    if (g.SchBActivate && h == b && b != a) save('B');
    if (g.SchCActivate && h == c && c != a && c != b) save('C');
}

void ShowManualTestSites(TPCPLC& link, CPLCReadDB53& db53, vcl::TForm* manualMode,
                         const std::function<void()>& clampers)
{
    if (!link.MachineStopped) return;
    DutyGuard guard(g_manualBusy);
    if (!guard.Entered()) return;
    if (db53.RefreshDB53() && manualMode) {
        for (int i = 0; i < 6; ++i) {
            auto* box = dynamic_cast<vcl::TCheckBox*>(
                manualMode->FindComponent("cbEmptyIndexTest" + IntToStr(i + 1)));
            // Box 1 reads mask 0x01 and box 6 mask 0x20.
            const bool on = db53.GetHandshakeBit(1, static_cast<uint8_t>(1u << i));
            if (box && box->Checked() != on) box->setChecked(on);
        }
    }
    // Runs even when the read failed or there is no manual mode window.
    if (clampers) clampers();
}

void HoldWhileReassigning(bool reassigning, TPCPLC& link)
{
    if (!reassigning) return;
    // The requests are only raised here; the end of the re-assignment does not lower them.
    link.StopRequest = true;
    link.AlarmHold = true;
    link.AlarmRequest = true;
}

}  // namespace mastertimer
