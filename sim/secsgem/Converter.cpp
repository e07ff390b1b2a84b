/*
 * Checks the frames a handler sends and builds the commands a host would send it. The TCP peer
 * hands each frame to Take, which has ParseFrame judge it and stores the result, accepted or not,
 * for the query methods to search. Stored frames and the last command are shared between the
 * peer's callback and the callers, so both are guarded by mutex_, which is released before
 * anything is sent.
 */
#include "sim/secsgem/Converter.h"

#include <algorithm>
#include <set>

namespace secsgemsim {

namespace {

// Items whose value runs to the end of the body: free text or lists, always last.
const std::set<std::string> kLastItems = {"ALARM_TEXT", "ETX",       "PARAM",         "MESSAGE",
                                          "VID",        "VID_VALUE", "VARIABLE_LIST", "PPID_LIST"};

// The items the converter expects after CMD/A and MID/A, per message the handler sends.
const std::map<std::string, std::vector<std::string>> kCatalogue = {
    {"ALARM_REPORT", {"MTY/A", "ALARM_ID/U4", "ALARM_TEXT/A"}},
    {"CMD_ACK", {"TID/U4", "ECD/B", "ETX/A"}},
    {"EVENT_REPORT", {"EVENT_ID/U4", "VID/A"}},
    {"VID_QUERY_REPLY", {"TID/U4", "VID_VALUE/A"}},
    {"REC_LIST_REPLY", {"TID/U4", "PPID_LIST/A"}},
};

// The order of the tests matters: stoull throws on text without leading digits and on overflow,
// and the first two tests rule out both. Ten digits can still be too many for U4: 4294967295
// passes and 4294967296 does not.
bool Decimal(const std::string& v)
{
    return !v.empty() && v.size() <= 10 &&
           std::all_of(v.begin(), v.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
           std::stoull(v) <= 0xFFFFFFFFull;
}

}  // namespace

std::string Frame::Value(const std::string& name) const
{
    for (const Item& i : items)
        if (i.name == name) return i.value;
    return "";
}

// Stops at the first fault, and accepted turns true only at the very end. A refused frame keeps
// its raw bytes and the items read before the fault.
Frame ParseFrame(const std::string& raw)
{
    Frame f;
    f.raw = raw;
    // The size is tested first, because front and back need a byte to look at, and a single byte
    // cannot be both STX and ETX.
    if (raw.size() < 2 || raw.front() != simtcp::STX || raw.back() != simtcp::ETX) {
        f.fault = "not framed by STX and ETX";
        return f;
    }
    const std::string body = raw.substr(1, raw.size() - 2);
    // The length 3 is given so that the NUL counts as one of the characters instead of ending the
    // text.
    if (body.find_first_of(std::string("\x02\x03\0", 3)) != std::string::npos) {
        f.fault = "STX, ETX or NUL inside the frame";
        return f;
    }
    size_t at = 0;
    while (at < body.size()) {
        // In "CMD/A=CMD_ACK MID/A=EQ01" the slash is at 3 and the "=" at 5, so the value runs from
        // 6 to the blank at 13 and the next item starts at 14. A slash after the "=" belongs to a
        // value and does no harm.
        const size_t slash = body.find('/', at), eq = body.find('=', at);
        if (slash == std::string::npos || eq == std::string::npos || slash > eq) {
            f.fault = "item without NAME/TYPE= at " + std::to_string(at);
            return f;
        }
        Item item{body.substr(at, slash - at), body.substr(slash + 1, eq - slash - 1), ""};
        // This is where a blank inside an earlier text value shows up: "MTY/A=X Y ALARM_ID/U4=1"
        // reads X as the value, and the next name becomes "Y ALARM_ID".
        if (item.name.empty() || item.name.find(' ') != std::string::npos) {
            f.fault = "empty or blank item name at " + std::to_string(at);
            return f;
        }
        if (item.type != "A" && item.type != "U4" && item.type != "B") {
            f.fault = "unknown type " + item.type + " of " + item.name;
            return f;
        }
        // The value of a last item takes in blanks, slashes and equals signs up to the end of the
        // body, so nothing can follow it.
        size_t end = kLastItems.count(item.name) ? body.size() : body.find(' ', eq + 1);
        if (end == std::string::npos) end = body.size();
        item.value = body.substr(eq + 1, end - eq - 1);
        if (item.type != "A" && !Decimal(item.value)) {
            f.fault = item.name + " is not a decimal number: " + item.value;
            return f;
        }
        f.items.push_back(item);
        at = end + 1;
        if (end == body.size()) break;
        // Reached only when a blank ended the value: in "CMD/A=X " the blank is at 7 and the next
        // item would start at 8, the end of the body.
        if (at >= body.size()) {
            f.fault = "blank at the end of the body";
            return f;
        }
    }
    // An empty body also arrives here, with no items, so the count has to be tested before the
    // indexing.
    if (f.items.size() < 2 || f.items[0].name != "CMD" || f.items[0].type != "A" ||
        f.items[1].name != "MID" || f.items[1].type != "A") {
        f.fault = "CMD/A and MID/A are not the first two items";
        return f;
    }
    std::vector<std::string> expected;
    const std::string cmd = f.items[0].value;
    if (cmd == "VID_UPDATE_ACK") {
        // The update's acknowledgement and the variable list share the name.
        const bool list = f.items.size() == 4 && f.items[3].name == "VARIABLE_LIST";
        // Whatever does not have the shape of the list is measured against the acknowledgement, so
        // its fault is worded in those terms.
        expected = list ? std::vector<std::string>{"TID/U4", "VARIABLE_LIST/A"}
                        : std::vector<std::string>{"TID/U4", "ECD/B", "ETX/A"};
    } else if (kCatalogue.count(cmd)) {
        expected = kCatalogue.at(cmd);
    } else {
        f.fault = "unknown message " + cmd;
        return f;
    }
    // The 2 stands for CMD and MID: a CMD_ACK with three expected items must have five in all. The
    // equal count also keeps the index i + 2 below in range.
    if (f.items.size() != expected.size() + 2) {
        f.fault = cmd + " has " + std::to_string(f.items.size()) + " items";
        return f;
    }
    for (size_t i = 0; i < expected.size(); ++i) {
        const Item& item = f.items[i + 2];
        if (item.name + "/" + item.type != expected[i]) {
            // The position is counted from 1 and includes CMD and MID, so the first expected item
            // is item 3.
            f.fault = cmd + " item " + std::to_string(i + 3) + " is " + item.name + "/" +
                      item.type + ", not " + expected[i];
            return f;
        }
    }
    f.accepted = true;
    return f;
}

Converter::Converter(std::string address, int port)
    : address_(std::move(address)),
      port_(port),
      peer_([this](const std::string& frame) { return Take(frame); })
{
}

Converter::~Converter() { Stop(); }

bool Converter::Start(std::string* error) { return peer_.Listen(address_, port_, error); }

void Converter::Stop() { peer_.Stop(); }

// Parsing needs no shared state and is done before the lock, which then covers just the append.
std::string Converter::Take(const std::string& frame)
{
    Frame f = ParseFrame(frame);
    {
        std::lock_guard<std::mutex> hold(mutex_);
        frames_.push_back(std::move(f));
    }
    return "";
}

// Any command not named here gets PARAM/A, and the two lists ignore third. START with EQ01, 7 and
// LOT1 gives "CMD/A=START MID/A=EQ01 TID/U4=7 PARAM/A=LOT1" between STX and ETX. The arguments go
// in unchecked.
std::string Converter::CommandFrame(const std::string& command, const std::string& mid,
                                    const std::string& tid, const std::string& third)
{
    std::string body = "CMD/A=" + command + " MID/A=" + mid + " TID/U4=" + tid;
    if (command == "VID_QUERY" || command == "VID_UPDATE")
        body += " VID/A=" + third;
    else if (command == "DISPLAY_MSG")
        body += " MESSAGE/A=" + third;
    else if (command != "VARIABLE_LIST" && command != "REC_LIST")
        body += " PARAM/A=" + third;
    return std::string(1, simtcp::STX) + body + std::string(1, simtcp::ETX);
}

bool Converter::SendCommand(const std::string& command, const std::string& mid,
                            const std::string& tid, const std::string& third)
{
    const std::string frame = CommandFrame(command, mid, tid, third);
    {
        std::lock_guard<std::mutex> hold(mutex_);
        // Stored before sending and whatever the outcome, so RepeatLast can also repeat a command
        // whose sending failed.
        lastCommand_ = frame;
    }
    return peer_.Send(frame);
}

bool Converter::RepeatLast()
{
    std::string frame;
    {
        std::lock_guard<std::mutex> hold(mutex_);
        frame = lastCommand_;
    }
    return !frame.empty() && peer_.Send(frame);
}

// Leaves lastCommand_ alone, so raw bytes are not what RepeatLast repeats.
bool Converter::SendRaw(const std::string& bytes) { return peer_.Send(bytes); }

// Returns a copy, so the caller can go through it while new frames arrive.
std::vector<Frame> Converter::Frames() const
{
    std::lock_guard<std::mutex> hold(mutex_);
    return frames_;
}

size_t Converter::FrameCount() const
{
    std::lock_guard<std::mutex> hold(mutex_);
    return frames_.size();
}

bool Converter::WaitForFrames(size_t count, int timeoutMs)
{
    // The condition locks mutex_ through FrameCount, so it must not be held here. The count is of
    // all frames stored since the last ClearFrames, refused ones included.
    return peer_.WaitFor([&] { return FrameCount() >= count; }, timeoutMs);
}

void Converter::ClearFrames()
{
    std::lock_guard<std::mutex> hold(mutex_);
    frames_.clear();
}

// Searches from the oldest frame and skips refused ones. The TID is compared as text, so "07" does
// not match "7". out is left untouched when nothing is found.
bool Converter::FindReply(const std::string& command, const std::string& tid, Frame& out) const
{
    std::lock_guard<std::mutex> hold(mutex_);
    for (const Frame& f : frames_) {
        if (f.accepted && f.Command() == command && f.Value("TID") == tid) {
            out = f;
            return true;
        }
    }
    return false;
}

size_t Converter::Refused() const
{
    std::lock_guard<std::mutex> hold(mutex_);
    return size_t(
        std::count_if(frames_.begin(), frames_.end(), [](const Frame& f) { return !f.accepted; }));
}

}  // namespace secsgemsim
