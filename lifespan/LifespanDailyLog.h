#pragma once
#include "platform/rtl/Types.h"

// The lifespan daily log: "yyyy_mm_dd.RTF" (plain text despite the name) in the main window's
// lifespan log folder, one line "yyyy/mm/dd hh:nn:ss AM/PM@# : text" CR LF per entry, only ever
// appended. Its writers are the master timer's checks, the error window's lifespan limit error and
// the change audits, all on the GUI thread.
class CLifespanDailyLog {
public:
    AnsiString Folder;  // ending in "\"; the main window creates it

    // Appends the line. A failed write never reaches the caller (the master timer's checks call
    // this once a second): it is written once to the application log, and again only after a
    // write has worked in between. Line breaks in the text become blanks.
    void AppendDailyLog(const AnsiString& text);
    // Whether the last append failed.
    bool Failing() const { return failing_; }

private:
    bool failing_ = false;
};

// A label, remark or other operator text as it goes into a daily-log or audit line: backslash,
// double quote, CR and LF escaped (\\, \", \r, \n), so a typed text can neither split the line nor
// close a quoted field and forge one. What the window shows keeps the text as typed.
AnsiString EscapeLogText(const AnsiString& text);
