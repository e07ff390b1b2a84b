#pragma once
// A step that waits with the message loop running and must find the machine as it left it: an
// end of lot reading the lot's counts, a bag's label or slip with the printer before its count is
// cleared. The operator can press any button meanwhile; while a step holds the machine the run
// buttons, End Lot and the references are refused with a box naming the step, so no unit is
// sorted into a lot already ended or a bag about to be cleared. GUI thread only.
#include "platform/rtl/Types.h"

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

// While a step holds the machine: its box, captioned caption, and true (the command refused).
bool RefuseMotion(const AnsiString& caption);

}  // namespace station
