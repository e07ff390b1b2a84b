#pragma once
#include "platform/rtl/Types.h"

#include <functional>

namespace vcl {
class TStrings;
class TRichEdit;
class TRichEditStrings;
}  // namespace vcl

// What the record windows (error history, audit trail) share: their bounded newest-first lists,
// their files and the operator's "Save" under a typed name.
namespace recordlist {

// A record list's own settings: plain read-only text without word wrap.
void SetUpList(vcl::TRichEdit& edit);

// Removes line max-1 when the list has one, then inserts the line at the top.
void InsertNewest(vcl::TStrings& lines, const AnsiString& line, int max);

// Adds the line at the end, then removes the oldest lines past max, each handed to dropping
// (when set) before it goes: a window a peer keeps filling holds its newest lines only.
void AppendNewest(vcl::TStrings& lines, const AnsiString& line, int max,
                  const std::function<void(const AnsiString&)>& dropping = {});

// Sets the working directory back to the one the main window recorded at its construction, so a
// relative name goes where the operator expects it.
void RestoreStartDirectory();

enum class Load { Loaded, Missing, Unreadable };
// Loads the file's plain lines into `lines`. Missing: nothing changes. Unreadable (it exists but
// cannot be read: a folder of that name, no permission): nothing changes and `reason` says why.
Load LoadLines(vcl::TRichEditStrings& lines, const AnsiString& fileName, AnsiString& reason);

// Replaces the file with the lines (a temporary file renamed over it); false when it cannot.
bool SaveLines(const vcl::TRichEditStrings& lines, const AnsiString& fileName);

// The "Save" button: asks for a name (offering `proposed`), writes the lines there and says so
// in a box captioned `caption`; Cancel does nothing. A write that fails is shown too. When given,
// `allowed` is asked once the name is typed (the login may change while the box waits); false
// writes nothing, its own refusal told.
void SaveUnderTypedName(const vcl::TRichEditStrings& lines, const AnsiString& proposed,
                        const AnsiString& caption, const std::function<bool()>& allowed = nullptr);

// The index of the line that holds the caret; -1 for an empty list.
int CaretLine(const vcl::TRichEdit& edit);

// The short date with every "/" removed ("19122026").
AnsiString DateForFileName();

}  // namespace recordlist
