#pragma once
#include "platform/rtl/Types.h"

namespace vcl {

class TControl;

// Renders the control as it would paint now (shown or not) into a PNG file; false when the
// file cannot be written. For records of a layout (tests, the demo); a form is drawn with its
// active page.
bool SaveScreenshot(const TControl& control, const AnsiString& path);

}  // namespace vcl
