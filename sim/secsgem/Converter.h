#pragma once
#include "sim/tcpcommon/TcpPeer.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

// The SECS/GEM converter program as the handler sees it: a server (default 127.0.0.1:99) that
// the handler connects to, speaking STX, items, ETX. Items are NAME/TYPE=value, the type A (text),
// U4 (unsigned decimal) or B (a decimal code), separated by one blank; CMD/A comes first and
// MID/A second. The converter sends the factory host's commands, records every frame of the
// handler, checks its items against the converter's message catalogue and refuses a frame it
// could not pass on to the host (a wrong type, an item out of place, a value that is no number,
// a text item before the last that holds a blank).
namespace secsgemsim {

struct Item {
    std::string name, type, value;
};

// One frame from the handler.
struct Frame {
    std::string raw;
    std::vector<Item> items;
    bool accepted = false;
    std::string fault;  // why the converter refused it

    std::string Command() const { return items.empty() ? "" : items[0].value; }
    // The value of the first item of that name; "" when there is none.
    std::string Value(const std::string& name) const;
};

// Reads a frame as the converter does (independently of the handler's code).
Frame ParseFrame(const std::string& raw);

class Converter {
public:
    explicit Converter(std::string address = "127.0.0.1", int port = 99);
    ~Converter();

    bool Start(std::string* error);
    void Stop();
    int Port() const { return peer_.Port(); }
    simtcp::TcpPeer& Peer() { return peer_; }
    bool HasHandler() const { return peer_.HasClient(); }

    // The host's commands, framed as the converter sends them. mid is the machine ID, tid the
    // transaction ID; the third item is PARAM/A (recipe select, start, stop, abort), VID/A
    // (query, update) or MESSAGE/A; the two lists carry none.
    static std::string CommandFrame(const std::string& command, const std::string& mid,
                                    const std::string& tid, const std::string& third = "");
    bool SendCommand(const std::string& command, const std::string& mid, const std::string& tid,
                     const std::string& third = "");
    // The last command sent again as it was, its TID the same: a host that missed the answer.
    // False when no command was sent yet.
    bool RepeatLast();
    // Bytes as they are, in one write (frames glued, pieces of one, garbage).
    bool SendRaw(const std::string& bytes);
    // Closes the handler's connection; refusing closes the listening socket too.
    void Drop() { peer_.Drop(); }
    bool SetRefusing(bool on) { return peer_.SetRefusing(on); }

    std::vector<Frame> Frames() const;
    size_t FrameCount() const;
    bool WaitForFrames(size_t count, int timeoutMs = 5000);
    void ClearFrames();
    // The first frame received whose CMD/A and TID/U4 are these.
    bool FindReply(const std::string& command, const std::string& tid, Frame& out) const;
    size_t Refused() const;

private:
    std::string Take(const std::string& frame);

    std::string address_;
    int port_;
    mutable std::mutex mutex_;
    std::vector<Frame> frames_;
    std::string lastCommand_;
    simtcp::TcpPeer peer_;
};

}  // namespace secsgemsim
