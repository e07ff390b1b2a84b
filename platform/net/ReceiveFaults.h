#pragma once
#include "platform/rtl/Types.h"

#include <cstddef>
#include <functional>

// One fault of a peer told once. A peer that sends one bad frame usually sends many (a flood, a
// stream the link lost the frame boundaries of), and each report stops the machine, raises the
// alarm and reaches the hosts: the first fault since the last good frame is reported as the link
// reports it, the ones after it are only counted, and when the link reads a good frame again (or
// the connection ends) the count goes in one line to the application log. Then the next fault
// is reported again. GUI thread, as the link that owns it.
namespace net {

class CReceiveFaults {
public:
    // The first word of the count line ("Vision").
    AnsiString Name;
    // The count line, for the application log; unset: the count is lost.
    std::function<void(const AnsiString& line)> OnCounted;

    // A fault: true when it is to be reported (the first since the last good frame), false when
    // it is only counted.
    bool Fault(const AnsiString& text);
    // Bytes thrown away while no frame was found (counted into the line).
    void Dropped(std::size_t bytes) { dropped_ += bytes; }
    // A good frame, or the connection ended: the count line when faults were counted.
    void Good();

    // Every fault since the link was made; a frame's handler that found the frame bad raised it.
    long Total() const { return total_; }

private:
    AnsiString first_;
    long counted_ = 0;
    long total_ = 0;
    std::size_t dropped_ = 0;
};

}  // namespace net
