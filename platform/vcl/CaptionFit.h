#pragma once
// A label whose box and font the design fixes, the box just wide enough for its caption in the
// designed face: the station's face for it is wider, so the caption would run past the box.
#include "platform/vcl/StdCtrls.h"

namespace vcl {

// Draws the label's caption at the largest pixel size, up to its font's own, that its box holds
// (its place, size and Font stay as designed). Call once the label has its caption, font and
// bounds.
void FitCaptionToBox(TLabel& label);

}  // namespace vcl
