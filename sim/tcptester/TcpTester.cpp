/*
 * Answers a handler's framed TCP requests as a tester would. Each raw frame reaches Answer on the
 * peer's thread, which parses and records it and, when replies are on and the frame is well
 * formed, builds a reply and hands it to Deliver, where the drop, garble, glue and split settings
 * act on it. Options, recorded frames and counters share one mutex, since other threads may change
 * or read them meanwhile. That mutex is not recursive, so helpers that lock it themselves, such as
 * ReplyFrame and NextBin, must be called with it released.
 */
#include "sim/tcptester/TcpTester.h"

#include <chrono>
#include <cstdio>
#include <thread>

namespace tcptester {

namespace {
const std::string kDeclaration = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>";
// Sums to 26, so the device, or the blanks standing in for it, begins at index 26.
constexpr size_t kFixedHead = 1 + 8 + 9 + 6 + 2;  // STX, station, time, counter, class

// An empty field is no number. ParseFrame relies on this before std::stoul, which throws on text
// without digits.
bool AllDigits(const std::string& s)
{
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}
}  // namespace

Frame ParseFrame(const std::string& raw)
{
    Frame f;
    f.raw = raw;
    // The least size is 44: the fixed head, one blank, command, length and ETX. Testing it first
    // keeps front(), back() and the fixed substr calls below in range.
    if (raw.size() < kFixedHead + 1 + 8 + 8 + 1 || raw.front() != simtcp::STX ||
        raw.back() != simtcp::ETX)
        return f;
    f.station = raw.substr(1, 8);
    f.time = raw.substr(9, 9);
    f.counter = raw.substr(18, 6);
    f.cls = raw.substr(24, 2);
    // The variant's unit-ID and trigger requests carry no device: "CC", seven blanks, "SETSTR  "
    // and the length; "ET    ZT TRG     " and a zero length without a body.
    for (const char* command : {"       SETSTR  ", "    ZT TRG     "}) {
        // Tried before the general split, which would stop at the first blank and read an empty
        // device and a shifted command. Both heads are 15 characters long, so the length starts at
        // index 41.
        const std::string head(command);
        if (raw.compare(kFixedHead, head.size(), head) != 0) continue;
        const size_t at = kFixedHead + head.size();
        if (at + 8 > raw.size() - 1) return f;
        f.command = head.substr(head.size() - 8);
        f.length = raw.substr(at, 8);
        f.body = raw.substr(at + 8, raw.size() - 1 - (at + 8));
        // The length must equal the bytes between it and ETX: "00000012" needs a body of exactly
        // 12. The digit test comes first, so stoul sees only digits.
        f.wellFormed = AllDigits(f.time) && AllDigits(f.counter) && AllDigits(f.length) &&
                       std::stoul(f.length) == f.body.size();
        return f;
    }
    // With device "QM0001" the blank is at 32, the command at 33, the length at 41 and the body at
    // 49.
    const auto space = raw.find(' ', kFixedHead);
    if (space == std::string::npos || space + 1 + 8 + 8 > raw.size() - 1) return f;
    f.device = raw.substr(kFixedHead, space - kFixedHead);
    f.command = raw.substr(space + 1, 8);
    f.length = raw.substr(space + 9, 8);
    f.body = raw.substr(space + 17, raw.size() - 1 - (space + 17));
    f.wellFormed = AllDigits(f.time) && AllDigits(f.counter) && AllDigits(f.length) &&
                   std::stoul(f.length) == f.body.size();
    return f;
}

// The callback uses this object's mutex and options. peer_ is declared last in the class, so they
// exist before it and are destroyed after it.
TcpTester::TcpTester(Options options)
    : options_(std::move(options)), peer_([this](const std::string& raw) { return Answer(raw); })
{
}

TcpTester::~TcpTester() { Stop(); }

bool TcpTester::Start(std::string* error)
{
    return peer_.Listen(options_.address, options_.port, error);
}

void TcpTester::Stop() { peer_.Stop(); }

// Hands out a copy, so the caller can walk it while Answer goes on appending.
std::vector<Frame> TcpTester::Frames() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return frames_;
}

size_t TcpTester::FrameCount() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return frames_.size();
}

// The predicate locks mutex_ through FrameCount, so the caller must not hold it. Malformed frames
// count too, and ClearFrames sets the count back to zero.
bool TcpTester::WaitForFrames(size_t count, int timeoutMs)
{
    return peer_.WaitFor([this, count] { return FrameCount() >= count; }, timeoutMs);
}

void TcpTester::ClearFrames()
{
    std::lock_guard<std::mutex> lock(mutex_);
    frames_.clear();
}

void TcpTester::SetBin(int bin)
{
    std::lock_guard<std::mutex> lock(mutex_);
    options_.bin = bin;
}

void TcpTester::SetAutoReply(bool on)
{
    std::lock_guard<std::mutex> lock(mutex_);
    options_.autoReply = on;
}

std::string TcpTester::ReplyFrame(const std::string& command8, const std::string& body)
{
    std::lock_guard<std::mutex> lock(mutex_);
    char counter[8], length[12];
    // Runs from 000001 to 999999 and then to 000000, so the field stays six digits wide. Each
    // frame built takes a number, even if Deliver then drops it.
    counter_ = counter_ >= 999999 ? 0 : counter_ + 1;
    std::snprintf(counter, sizeof counter, "%06d", counter_);
    std::snprintf(length, sizeof length, "%08zu", body.size());
    return std::string(1, simtcp::STX) + "ZT01.000" + simtcp::TimeField() + counter + "CD" +
           options_.device + " " + command8 + length + body + simtcp::ETX;
}

std::string TcpTester::Ack() { return ReplyFrame("ACK     ", ""); }
std::string TcpTester::Eot() { return ReplyFrame("EOT     ", ""); }
std::string TcpTester::Eom() { return ReplyFrame("EOM     ", ""); }

int TcpTester::NextBin(int fixed)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // results_ and given_ grow under the same lock, so they agree. With the sequence 1,2,3 the
    // fourth result takes index 3 % 3 = 0, which is bin 1 again.
    ++results_;
    const int bin = options_.binSequence.empty()
                        ? fixed
                        : options_.binSequence[size_t(results_ - 1) % options_.binSequence.size()];
    given_.push_back(bin);
    return bin;
}

std::vector<int> TcpTester::ResultBins() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return given_;
}

std::map<int, int> TcpTester::ResultsByBin() const
{
    std::map<int, int> tally;
    for (int bin : ResultBins()) ++tally[bin];
    return tally;
}

int TcpTester::Results() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return results_;
}

void TcpTester::SetBinSequence(std::vector<int> bins)
{
    std::lock_guard<std::mutex> lock(mutex_);
    options_.binSequence = std::move(bins);
}

std::string TcpTester::Error(const std::string& text)
{
    return ReplyFrame("ERROR    ", kDeclaration + "<Data><Error Text=\"" + text + "\" /></Data>");
}

std::string TcpTester::Data(const std::string& binText)
{
    std::string program, vars;
    {
        // The lock covers just the copying, because ReplyFrame below takes the same mutex.
        std::lock_guard<std::mutex> lock(mutex_);
        program = options_.program;
        for (const auto& [name, value] : options_.vars)
            vars += "<Var Name=\"" + name + "\" Value=\"" + value + "\" />";
    }
    return ReplyFrame("DATA    ", kDeclaration + "<Data DataID=\"1\"><Info Bin=\"" + binText +
                                      "\" /><ProgramInfo Name=\"" + program + "\" /><VarList>" +
                                      vars + "</VarList></Data>");
}

// Runs on the peer's thread for every frame of the handler.
std::string TcpTester::Answer(const std::string& raw)
{
    Frame f = ParseFrame(raw);
    bool autoReply;
    int bin;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Recorded before the checks below, so unanswered and malformed frames can be seen as
        // well.
        frames_.push_back(f);
        autoReply = options_.autoReply;
        bin = options_.bin;
    }
    if (!autoReply || !f.wellFormed) return "";
    std::string again;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The swap empties again_, so a stored reply goes out just once. It is sent directly and
        // not through Deliver, so drop, garble, glue and split leave it alone.
        again.swap(again_);
        if (!again.empty()) ++repeated_;
    }
    // The repeated reply goes first, in a write of its own, as a tester's late copy would.
    if (!again.empty()) peer_.Send(again);
    if (f.command == "SETVAR  " || f.command == "SETSTR  ") return Deliver(Ack());
    if (f.command == "DATA?   ") {
        // Built once and stored as it is, so the later copy bears the same counter and bin and is
        // not counted by NextBin.
        const std::string reply = Data(NextBin(bin));
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (options_.repeat > 0) {
                --options_.repeat;
                again_ = reply;
            }
        }
        return Deliver(reply);
    }
    // A trigger: acknowledged, the unit measured and tested; the three go out in one write.
    if (f.command == "TRG     ") return Deliver(Ack() + Eom() + Eot());
    return "";
}

void TcpTester::SetRepeat(int n)
{
    std::lock_guard<std::mutex> lock(mutex_);
    options_.repeat = n;
}

int TcpTester::Repeated() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return repeated_;
}

void TcpTester::SetDrop(int n)
{
    std::lock_guard<std::mutex> lock(mutex_);
    options_.drop = n;
}

void TcpTester::SetGarble(int n)
{
    std::lock_guard<std::mutex> lock(mutex_);
    options_.garble = n;
}

// Dropped, garbled, held for gluing, or written in pieces; what is returned goes out in one write.
std::string TcpTester::Deliver(const std::string& given)
{
    int parts, delay;
    std::string reply = given;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Drop comes first, so a dropped reply uses up no garble and never joins the held ones.
        // The three frames for a trigger arrive here as one reply and count as one.
        if (options_.drop > 0) {
            --options_.drop;
            return "";
        }
        if (options_.garble > 0 && !reply.empty()) {
            --options_.garble;
            // One flipped bit, as line noise leaves it.
            reply[reply.size() / 2] = char(reply[reply.size() / 2] ^ 0x04);
        }
        // With glue 3 two replies are held and the third call returns all three joined. This
        // returns before the split, so split has no effect while glue is above 1.
        if (options_.glue > 1) {
            held_ += reply;
            if (++heldCount_ < options_.glue) return "";
            heldCount_ = 0;
            std::string all;
            all.swap(held_);
            return all;
        }
        parts = options_.splitParts;
        delay = options_.splitDelayMs;
    }
    if (parts <= 1) return reply;
    // Rounded up, so there are never more pieces than asked for: 100 bytes in 3 parts give 34, 34
    // and 32.
    const size_t step = (reply.size() + size_t(parts) - 1) / size_t(parts);
    for (size_t at = 0; at < reply.size(); at += step) {
        // Sleeps with the mutex released, so other threads can still use the getters and setters.
        if (at) std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        peer_.Send(reply.substr(at, step));
    }
    return "";
}

}  // namespace tcptester
