#pragma once
// What the module setup window's audit files share.
#include "platform/rtl/Strings.h"

namespace modulesetup {

// An audit pattern made at run time, kept for the program's life: an item holds a pointer to
// its pattern. One copy per distinct text (GUI thread only).
const char* KeptPattern(const AnsiString& text);

// "..., Module Setup (<page>): \"<item>\", Before: \"..\", After: \"..\"": the pattern of one
// page's items; `blank` puts one blank after the item inside its quotes.
const char* PagePattern(const AnsiString& page, bool blank = false);

}  // namespace modulesetup
