#pragma once
#include "platform/rtl/Types.h"

#include <array>
#include <vector>

// The framing the TCP testers and the QM host share: STX, the station "ZT01.000", the time
// "hhnnsszzz", a six-digit counter, the class letters, the device, one space, an 8-character
// command, an 8-digit length, an XML body and ETX. All single-byte text.
namespace tcpframe {

constexpr char STX = '\x02';
constexpr char ETX = '\x03';

// The time field of a frame, "hhnnsszzz".
AnsiString TimeField(TDateTime when);

// The command area of a received frame: the text before its XML body (the whole frame when it
// has none). Reply keys are looked for there only, so a body whose text happens to hold "ACK"
// and five spaces is not taken for an acknowledgement.
AnsiString CommandArea(const AnsiString& frame);

// The XML of a received frame: from its first "<?" up to (not including) the closing ETX; false
// when it has no "<?".
bool XmlBody(const AnsiString& frame, AnsiString& body);

// The header the QM host's datalog copies from a stored tester reply: from the first "ZT", as
// many characters as the position of the first "<?" (1-based) minus 10, that is station, time,
// counter, class, device, space and command without the length. "" when the reply has no "ZT"
// before its "<?".
AnsiString DatalogHeader(const AnsiString& reply);

// One block of received frames, as the links and the QM server collect it over read events: a
// block starts with STX, may span at most four read events and hold at most four frames, and is
// complete when a read ends it with ETX.
class CTcpReplyBlock {
public:
    static constexpr int MaxReadEvents = 4;
    static constexpr int MaxReplies = 4;
    // The most a block can hold (four reads of at most 4096 bytes): a peer that sends more than
    // this without completing a block sends frames no reader can take, or a flood.
    static constexpr int MaxBlockBytes = MaxReadEvents * 4096;

    enum Step {
        kReadFailed,      // nothing could be read
        kNoStx,           // a block that does not start with STX: thrown away
        kPartial,         // more bytes to come
        kComplete,        // split into Replies, which the caller handles; then Clear()
        kTooManyReplies,  // more than four frames: none handled, the whole block thrown away
        kUnsplit,         // bytes between or around frames: none handled, kept for the limit
    };

    // Step 1 of a read event: true when the block reached its read limit and was thrown away;
    // the event then reads nothing.
    bool AbandonAtLimit();
    // The bytes of one read (count -1: the read failed). Chunk holds them with NUL bytes as "2".
    Step Take(const char* bytes, int count);
    void Clear();
    // More than MaxBlockBytes taken since the last complete block: the peer is to be dropped.
    bool OverBlockLimit() const { return bytesSinceBlock_ > MaxBlockBytes; }
    // A new peer (or the old one dropped): the block and the byte count start afresh.
    void Restart();

    AnsiString ReceivedText;
    std::array<AnsiString, MaxReplies> Replies;
    int ReadEventCount = 0;
    AnsiString Chunk;  // the bytes of the last read
    AnsiString Block;  // the whole block as it completed (for the diagnostic line)

private:
    // The frames split so far are dropped unhandled.
    Step Unhandled(Step step);
    long bytesSinceBlock_ = 0;
};

}  // namespace tcpframe
