#pragma once
// The texts of a window that do not show whole in the font each control really gets (the
// machine's fallback for a family it lacks is wider than the one the window was laid out in): a
// label's or button's caption past its box, a check box's or radio button's past its indicator
// and box, a group box's title past its frame. Controls the design hides are left out. For the
// tests and the test hooks' operator commands.
#include <string>
#include <vector>

class QWidget;

namespace vcl {

// One line per cut text: `<name> "<text>" needs <px> of <px>`.
std::vector<std::string> CutTexts(const QWidget& window);

// Gives every control of a window not shown yet the place its layout would give it on show (a
// radio group's items, say, stay at the toolkit's default size until then), so that a window is
// measured as the operator will see it.
void LayOutUnshown(QWidget& window);

}  // namespace vcl
