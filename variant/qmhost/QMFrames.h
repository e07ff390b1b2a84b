#pragma once
#include "platform/rtl/Types.h"

#include <vector>

// Reading the QM host's lot-channel frames: which message a payload is, and its fields. Pure
// functions of the text, so the reception and its fuzz target share them.
namespace qmhost {

// The host's messages, in the order they are told apart.
enum class Code {
    HostAlarmOn,         // "RAL01"
    HostAlarmOff,        // "RAL00"
    Dadudo,              // "DADUDO;"
    Dunmir,              // "DUNMIR;"
    NewLotReply,         // "HLNP;"
    DetapeAck,           // "DDAR;"
    DetapeTapeAck,       // "DTCR;"
    DetapeAbortAck,      // "DTAR;"
    TapeCompleteAck,     // "TCR;"
    TapeAbortAck,        // "TAR;"
    LotProtocol,         // "LPROTOCOL"
    DetapeProtocol,      // "LDTPROTOCOL"
    PreRunBegin,         // "LPB;"
    PreRunEnd,           // "LPE"
    LotNewProcess,       // "LNP;"
    AbortLotReply,       // "LA;"
    EndLotReply,         // "LE;"
    CombineLotReply,     // "LM;"
    RemoteFullBinMap,    // "RMF;"
    RemoteSingleBinMap,  // "RMS;"
    Error,               // "ERROR"
    Unknown,
};

// The code text of a message ("RAL01", "DADUDO;", ...); "" for Unknown.
const char* CodeText(Code code);

// A payload (the frame without STX and ETX) is the message whose code it begins with; where one
// code begins another ("HLNP;" and "LNP;" do not, but "LDTPROTOCOL" and "LPROTOCOL" share no
// start either) the order above decides. A code further inside the payload (a lot ID holding
// "RAL01") does not count.
Code CodeOf(const AnsiString& payload);

// The payload of a frame: the text between its leading STX and its final ETX (either may be
// missing).
AnsiString PayloadOf(const AnsiString& frame);

// The host's field rule: n fields; each is the text before the next ";" of what remains, or,
// with no ";" left, the whole remaining text, which then stays and repeats in every further
// field. Field 0 is the code.
std::vector<AnsiString> SplitFields(const AnsiString& payload, size_t n);

// An integer as the host writes it: digits with an optional sign; anything else (or an empty
// text, or one out of range) gives `otherwise`.
int ReadCode(const AnsiString& text, int otherwise);

// A reel report acknowledgement's data (after its code): the station before the first ";", the
// acknowledge code after it. The station counts when it is exactly "1" to the limit.
struct ReelAck {
    int station = 0;  // 0: no station of this code
    AnsiString code;
    bool acknowledged = false;  // code "00"
};
ReelAck ReadReelAck(const AnsiString& data, int maxStation);

// The checks of a host-ordered new lot before its fields are read: 0, or the error code to
// answer (21 too short, 22 no delimiter, 23 nothing after the first delimiter).
int CheckLotNewProcess(const AnsiString& payload);

// A lot ID or chip type from the host that can name a file and stand in a field: not empty, no
// path separator, drive colon, field separator or control character, not "." or "..".
bool IsSafeHostName(const AnsiString& text);

// A control character that a payload must not carry to the host: any below 0x20 but CR, LF and
// tab (which the host's texts hold), and DEL. STX or ETX inside a payload would start or end a
// frame there and cut what follows; the rest reach the host's fields as bytes it never reads.
bool HoldsForeignControl(const AnsiString& payload);

}  // namespace qmhost
