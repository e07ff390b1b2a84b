#include "links/vision/VisionFramer.h"

CVisionFramer::Result CVisionFramer::Take(const AnsiString& piece, bool found, char start)
{
    if (FDiscarding) {
        if (found) FDiscarding = false;
        return {};
    }
    if (FBuffer.size() + piece.size() > FCap) {
        const AnsiString head = (FBuffer + piece).substr(0, 32);
        FBuffer.clear();
        FDiscarding = !found;
        return {Kind::Overflow, "Receive buffer overflow: " + head, {}};
    }
    FBuffer += piece;
    if (!found) return {};
    // Cut at the message's end only, so that however the line split the bytes the same message
    // and the same cut-off come out.
    Result r{Kind::Message, TakeBuffer(), {}};
    const std::size_t at = start ? r.text.rfind(start) : AnsiString::npos;
    if (at != AnsiString::npos && at > 0) {
        r.cutOff = r.text.substr(0, at);
        r.text.erase(0, at);
    }
    return r;
}

AnsiString CVisionFramer::Clear()
{
    FDiscarding = false;
    return TakeBuffer();
}

AnsiString CVisionFramer::TakeBuffer()
{
    AnsiString text;
    text.swap(FBuffer);
    return text;
}

void CVisionFramer::Split(const AnsiString& bytes, const std::function<char()>& terminator,
                          const std::function<void(const AnsiString&, bool)>& take)
{
    std::size_t from = 0;
    while (from < bytes.size()) {
        const std::size_t end = bytes.find(terminator(), from);
        if (end == AnsiString::npos) {
            take(bytes.substr(from), false);
            return;
        }
        take(bytes.substr(from, end - from), true);
        from = end + 1;
    }
}

void CVisionFramer::ReadAll(CommDeviceRS232::TCommRS232& port,
                            const std::function<char()>& terminator,
                            const std::function<void(const AnsiString&, bool)>& take)
{
    if (!port.Connected()) return;
    if (port.OnDataAvailable) port.OnDataAvailable(&port);
    // Every complete message queued is taken now; the terminator in force when a read starts
    // ends it, so a mode a handler selects applies to the next read.
    for (;;) {
        bool found = false;
        const AnsiString piece =
            port.ReadComm(static_cast<unsigned char>(terminator()), true, found);
        if (!port.Connected()) return;  // a handler closed the port
        if (piece.empty() && !found) break;
        take(piece, found);
    }
    port.TriggerDataProcessed();
}
