#pragma once
// A step that waits with the message loop running and must find the machine as it left it: an
// end of lot reading the lot's counts, a bag's label or slip with the printer before its count is
// cleared. The operator can press any button meanwhile; while a step holds the machine the run
// buttons, End Lot and the references are refused with a box naming the step, so no unit is
// sorted into a lot already ended or a bag about to be cleared. GUI thread only.
#include "platform/rtl/Types.h"

#include <functional>

namespace station {

class MotionHold {
public:
    // step: what the refusal's box names, "end lot" or "the label and clear of bag S12".
    explicit MotionHold(const AnsiString& step);
    ~MotionHold();
    MotionHold(const MotionHold&) = delete;
    MotionHold& operator=(const MotionHold&) = delete;
};

// The step that holds the machine (the outermost of those under way); empty while none does.
AnsiString MotionHeldBy();

// A host's lot step (a remote start, a re-registration, a pre-run begin): its link holds the
// machine across the whole exchange, and the lot start's own part runs inside that hold.
inline constexpr const char* kHostLotStep = "the host's lot start";

// The operator's new lot, from the open lot's end (or its OK) to its start: its own steps run
// inside its hold.
inline constexpr const char* kNewLotStep = "new lot";

// The step a host's lot step must not run inside: the one that holds the machine, unless it is
// the host's own lot step that brought this one; empty when the step may run.
inline AnsiString HostStepBlockedBy()
{
    const AnsiString step = MotionHeldBy();
    return step == kHostLotStep ? AnsiString() : step;
}

// While a step holds the machine: its box, captioned caption, and true (the command refused).
bool RefuseMotion(const AnsiString& caption);

// A request that nobody presses again when it is refused (the watcher's end of lot, the bin
// slip's give-up), for the step `step` names ("end lot"): run at once while no step holds the
// machine, else owed with no box and run once the last hold lifts. A run of `step` under way
// when it is asked, one made inside the holds under way (a new lot's end of the open lot, before
// its dialog), or one begun before the owed one's turn, did its work, and the request is
// dropped; the same step owed twice runs once.
void RunOrOwe(const AnsiString& step, std::function<void()> run);

// Whether a request for `step` is owed (for tests).
bool MotionOwes(const AnsiString& step);

}  // namespace station
