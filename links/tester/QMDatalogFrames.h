#pragma once
#include "platform/rtl/Types.h"

// The datalog frames the QM-host server of both programs sends: a tester's stored "DATA" reply
// re-framed for the QM host, alone or two stations' replies combined into one. A frame is STX,
// the header taken from the (first) reply, the body's length in eight digits, then the body
// (XML and ETX).
namespace qmdatalog {

struct Frame {
    AnsiString header;  // STX and the reply's header
    AnsiString body;    // the XML and ETX
    bool empty() const { return body.empty(); }
    AnsiString Whole() const;
};

// One tester's reply; empty when `raw` holds no well-formed body with a Data root.
Frame Single(const AnsiString& raw);
// Station A's reply with the final bin as an Info THBin element, then the Info Bin, ProgramInfo
// (named after its station where it names none), VarList and Var elements of both replies; B's
// part is left out when its reply is missing or unreadable. Empty when A's is.
Frame Combined(const AnsiString& rawA, const AnsiString& nameA, const AnsiString& rawB,
               const AnsiString& nameB, int thBin);

}  // namespace qmdatalog
