#pragma once
// The duties both programs' master timers run each tick, where the main windows differ only in
// what they hand in: the open windows above the user's level, "RUN" walking across its label,
// the error history's scheduled saves, manual mode's test-site boxes and the stop while a bin
// waits for its re-assignment.
#include "platform/rtl/Types.h"

#include <functional>

class CPLCReadDB53;
class TGlobalVariable;
class TPCPLC;
class TgImage;
namespace vcl {
class TForm;
class TLabel;
}  // namespace vcl

namespace mastertimer {

// Marks a duty as running for its scope; a nested tick finds it set and skips the duty.
class DutyGuard {
public:
    explicit DutyGuard(bool& busy) : busy_(busy), entered_(!busy) { busy_ = true; }
    ~DutyGuard()
    {
        if (entered_) busy_ = false;
    }
    DutyGuard(const DutyGuard&) = delete;
    DutyGuard& operator=(const DutyGuard&) = delete;
    bool Entered() const { return entered_; }

private:
    bool& busy_;
    bool entered_;
};

// The status bar's time panel: the wall time as the system writes it.
AnsiString TimeText();

// The login picture: frame 2 while a user is logged in, frame 1 otherwise.
void ShowLoginPicture(TgImage* picture, bool loggedIn);

// Every MDI child of `frame` not minimised and above the user's level (logged in: a Tag above the
// level; nobody logged in: any non-zero Tag) is asked to close, from the last child to the first;
// each child's own close decides what that does. `first` sees each child before that and takes
// it (true) when it handled the child itself. A tick inside a close (the timer ticks in modal
// boxes) does nothing.
void CloseChildrenAboveLevel(vcl::TForm& frame, bool loggedIn, int level,
                             const std::function<bool(vcl::TForm& child)>& first = {});

// "RUN" walks across its label: left to centre, centre to right, right to left; any other
// caption stays.
void StepRunningIndicator(vcl::TLabel* label);

// The error history's saves at the hours of schedules A, B and C (the Test group's settings), in
// the first two minutes of the hour at `now`; a schedule on the hour of an earlier one is left to
// that one. A tick inside a save (its failure box) does nothing.
void RunErrorHistorySchedules(const TGlobalVariable& g, TDateTime now,
                              const std::function<void(char schedule)>& save);

// While the machine stands: manual mode's empty-index boxes cbEmptyIndexTest1 to 6 from DB53
// group 1, then `clampers` refreshes its clamper panels. A failed read shows its box once; the
// ticks meanwhile wait for it to be answered.
void ShowManualTestSites(TPCPLC& link, CPLCReadDB53& db53, vcl::TForm* manualMode,
                         const std::function<void()>& clampers);

// A bin being re-assigned must not be filled meanwhile: while `reassigning`, the stop, alarm
// hold and alarm requests are raised.
void HoldWhileReassigning(bool reassigning, TPCPLC& link);

}  // namespace mastertimer
