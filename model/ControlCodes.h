#pragma once
#include "platform/rtl/Types.h"

// The text rules of a lot's control codes ("#FT#AR...": each code a "#" and two characters) as
// the code table keeps them. Pure functions over bytes from an operator or a control file.
namespace controlcodes {

// A combination the code table may store: in upper case, some "#" is followed by a letter, some
// "#" has a letter or digit two places on, and no "#" has one three places on. The findings span
// the whole text, not one code: "#FT#AR" and "#A1#" pass, "#ABC", "#1A", "#A" and "" do not.
bool IsValidCombination(const AnsiString& text);

// When codes hold command anywhere (compared as typed), combination is appended; nothing else
// changes and the command stays. An empty command matches nothing.
void AppendIfCommanded(AnsiString& codes, const AnsiString& command, const AnsiString& combination);

}  // namespace controlcodes
