#pragma once
#include "platform/rtl/Types.h"

#include <vector>

// The SECS/GEM converter's frames: STX, items of a name, "/", a type letter, "=" and the value
// separated by one blank, ETX; CMD/A first, MID/A second, a host command's TID/U4 third. Values
// are raw text: only the last item of a message may hold blanks.
namespace secsgem {

enum class Command {
    kPPSelect,
    kStart,
    kStop,
    kAbort,
    kVidQuery,
    kVidUpdate,
    kVariableList,
    kRecList,
    kDisplayMsg,
    kError,    // not a command, but the frame holds "ERROR"
    kUnknown,  // anything else
};

// "PP-SELECT", ... "DISPLAY_MSG"; "" for the two others.
AnsiString CommandName(Command command);

// A frame from the host, read by its items. A command is known by the CMD/A item at its place
// (the first), never by a command text that stands inside another item's value.
struct HostCommand {
    Command command = Command::kUnknown;
    AnsiString mid;
    AnsiString tid;
    AnsiString value;  // PARAM/A, VID/A or MESSAGE/A
    // Empty for a sound command; otherwise why it is refused (the command's items cannot be read
    // as the host sends them, or a value is not what its item holds). A refused command changes
    // nothing.
    AnsiString fault;
};

HostCommand ParseHostFrame(const AnsiString& frame);

// VID_QUERY's variable ids ("101,105"): false when an entry is not a decimal number.
bool ParseVidList(const AnsiString& text, std::vector<unsigned>& vids);
// VID_UPDATE's pairs ("2,1;20,5"): false when a pair is not two decimal numbers.
bool ParseVidPairs(const AnsiString& text, std::vector<std::pair<int, int>>& pairs);
// PP-SELECT's parameters ("NAME,value;NAME,value"), split at each ";" and each item at its first
// ",": an item without a comma has no name and its whole text as value. One splitter for the
// check of the command and the lot it fills, so the two read the same items.
struct ParameterItem {
    AnsiString text;  // the item as it came
    AnsiString name, value;
};
std::vector<ParameterItem> SplitParameterList(const AnsiString& list);

// Whether a value may stand in an outbound item: an item before the last may hold none of
// blank, "/", "=", STX, ETX and NUL (each would forge an item or end the frame); the last item
// may hold blanks, "/" and "=" but no STX, ETX or NUL.
bool IsItemValue(const AnsiString& value, bool lastItem);

}  // namespace secsgem
