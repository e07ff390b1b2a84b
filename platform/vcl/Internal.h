#pragma once
// Helpers shared by the layer's own sources; not for the forms' code.
#include "platform/rtl/Types.h"
#include "platform/vcl/UITypes.h"

#include <QColor>

class QWidget;

namespace vcl {
class TControl;
}

namespace vcl::detail {

// The control a widget belongs to (the widget it wraps), or nullptr.
TControl* ControlOfWidget(const QWidget* widget);

// Windows-1252 letters (case mapping is rtl's).
bool IsLetter(char c);

// The class library's accelerator convention: "&File" underlines F, "&&" is one '&'. Returns the
// caption without the markers (for widgets that do not draw accelerators).
AnsiString StripAccelerator(const AnsiString& caption);

// True on the thread that runs the Qt event loop, or when there is no application object.
bool IsGuiThread();

// Registers, once per application object, the clean-up that must run before QApplication
// goes away (forms owned by Application are freed, waiting threads released).
void EnsureAppHooks();

QColor ToQColor(TColor color);

}  // namespace vcl::detail
