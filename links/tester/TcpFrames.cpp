/*
 * Cuts single fields out of tester frames and gathers the bytes of several reads into whole
 * frames. For each read event the caller asks AbandonAtLimit first, then hands the bytes to Take,
 * and calls Clear after handling a complete block.
 */
#include "links/tester/TcpFrames.h"

#include "platform/rtl/DateTime.h"

namespace tcpframe {

AnsiString TimeField(TDateTime when) { return FormatDateTime("hhnnsszzz", when); }

AnsiString CommandArea(const AnsiString& frame)
{
    const auto lt = frame.find('<');
    return lt == AnsiString::npos ? frame : frame.substr(0, lt);
}

bool XmlBody(const AnsiString& frame, AnsiString& body)
{
    const auto start = frame.find("<?");
    if (start == AnsiString::npos) return false;
    auto end = frame.size();
    if (end > start && frame[end - 1] == ETX) --end;
    body = frame.substr(start, end - start);
    return true;
}

AnsiString DatalogHeader(const AnsiString& reply)
{
    const auto decl = reply.find("<?");
    const auto zt = reply.find("ZT");
    if (decl == AnsiString::npos || zt == AnsiString::npos || zt > decl) return "";
    // The 10 covers STX, the 8-digit length and the step to a 1-based position. With a
    // one-character device the "<?" is at index 44, so 35 characters from index 1 end with the
    // command.
    const long count = long(decl) + 1 - 10;
    if (count <= 0) return "";
    return reply.substr(zt, size_t(count));
}

// The byte count stays, so a peer sending only junk still reaches the block limit: five reads of
// 4095 bytes make 20475, above 16384.
void CTcpReplyBlock::Clear()
{
    ReceivedText.clear();
    for (auto& r : Replies) r.clear();
    ReadEventCount = 0;
}

void CTcpReplyBlock::Restart()
{
    Clear();
    bytesSinceBlock_ = 0;
}

bool CTcpReplyBlock::AbandonAtLimit()
{
    if (ReadEventCount < MaxReadEvents) return false;
    Clear();
    return true;
}

CTcpReplyBlock::Step CTcpReplyBlock::Unhandled(Step step)
{
    for (auto& r : Replies) r.clear();
    return step;
}

CTcpReplyBlock::Step CTcpReplyBlock::Take(const char* bytes, int count)
{
    ++ReadEventCount;
    Chunk.clear();
    if (count < 0) return kReadFailed;
    bytesSinceBlock_ += count;
    if (ReadEventCount == 1 && (count == 0 || bytes[0] != STX)) {
        Clear();
        return kNoStx;
    }
    Chunk.assign(bytes, size_t(count));
    for (char& c : Chunk)
        if (c == '\0') c = '2';
    ReceivedText += Chunk;
    // Only the last byte counts: a whole frame followed by the start of another waits until a read
    // ends in ETX.
    if (ReceivedText.empty() || ReceivedText.back() != ETX) return kPartial;

    Block = ReceivedText;
    for (auto& r : Replies) r.clear();
    int taken = 0;
    for (;;) {
        const auto s = ReceivedText.find(STX);
        const auto e = ReceivedText.find(ETX);
        // Stray bytes put STX past index 0. Frames split before them are already cut from the text
        // and are dropped too.
        if (s != 0 || e == AnsiString::npos) return Unhandled(kUnsplit);
        // Tested only when a further frame is waiting, so exactly four still complete.
        if (taken == MaxReplies) {
            // The whole block goes: frames kept past the limit would be handled with the next
            // read, as answers to requests sent after them.
            Restart();
            return kTooManyReplies;
        }
        Replies[size_t(taken++)] = ReceivedText.substr(0, e + 1);
        // The last frame stays in ReceivedText; without the caller's Clear the next read would be
        // appended to it.
        if (e + 1 == ReceivedText.size()) {
            bytesSinceBlock_ = 0;
            return kComplete;
        }
        ReceivedText.erase(0, e + 1);
    }
}

}  // namespace tcpframe
