/*
 * Plays the controllers at the far end of a serial line: a thread reads the bytes, Take gathers
 * them into frames, Answer checks a frame, acts on the addressed controller and builds the reply,
 * and Write sends it. Execute and the public methods reach the same controllers from outside that
 * thread, so mutex_ guards the controllers, the recorded frames and the held answers. Replies are
 * written after mutex_ is released, under writeMutex_ alone.
 */
#include "sim/shinko/ControllerBank.h"

#include <cstdio>
#include <sstream>

namespace shinkosim {

namespace {

constexpr char kStx = 0x02, kEtx = 0x03, kAck = 0x06, kNak = 0x15;

// Reads n hex digits from position at, upper case only: "012C" gives 300. On failure value may
// already hold part of the number, so use it only when the result is true.
bool Hex(const std::string& s, std::size_t at, std::size_t n, int& value)
{
    if (at + n > s.size()) return false;
    value = 0;
    for (std::size_t i = at; i < at + n; ++i) {
        const char c = s[i];
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return false;
        value = value * 16 + d;
    }
    return true;
}

std::string Hex4(int v)
{
    char text[16];
    std::snprintf(text, sizeof text, "%04X", unsigned(v) & 0xFFFFu);
    return text;
}

}  // namespace

std::string ControllerBank::Sum(const std::string& chars)
{
    int sum = 0;
    for (unsigned char c : chars) sum += c;
    char text[4];
    // The outer mask matters when the low byte of the sum is 0: 0x100 would print as three digits
    // and becomes "00" instead. For the address 0x21 alone the result is 0x100 - 0x21, "DF".
    std::snprintf(text, sizeof text, "%02X", (0x100 - (sum & 0xFF)) & 0xFF);
    return text;
}

ControllerBank::ControllerBank(int farFd) : fd_(farFd)
{
    // The wake descriptor has to exist before the thread starts, since Loop passes it to its first
    // read.
    wakeFd_ = softplc::OpenWakeFd();
    thread_ = std::thread([this] { Loop(); });
}

ControllerBank::~ControllerBank() { softplc::StopLineThread(stop_, wakeFd_, thread_); }

void ControllerBank::Loop()
{
    while (!stop_) {
        const std::string bytes = softplc::ReadLineBytes(fd_, wakeFd_);
        for (char c : bytes) Take(c);
    }
}

void ControllerBank::Take(char c)
{
    std::string answer;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (c == kStx) {  // a new frame starts over whatever came before
            frame_.assign(1, c);
            inFrame_ = true;
            return;
        }
        if (!inFrame_) return;
        frame_ += c;
        if (c != kEtx) {
            // The longest frame that gets an answer has 15 characters; past 64 without an ETX the
            // bytes are dropped until the next STX, so frame_ cannot grow without end.
            if (frame_.size() > 64) inFrame_ = false;
            return;
        }
        inFrame_ = false;
        // Recorded before the checks in Answer, so a frame that gets no reply still counts for
        // Frames and WaitForFrames.
        frames_.push_back(frame_);
        answer = Answer(frame_);
        changed_.notify_all();
    }
    if (!answer.empty()) Write(answer);
}

// Runs with mutex_ held by Take; calling Get or SetMode from here would lock the same mutex twice.
std::string ControllerBank::Answer(const std::string& f)
{
    // STX addr sub type item(4) [data(4)] sum(2) ETX
    const bool set = f.size() == 15 && f[3] == 'P';
    const bool read = f.size() == 11 && f[3] == ' ';
    if ((!set && !read) || f[2] != ' ') return "";
    const int n = static_cast<unsigned char>(f[1]) - 0x20;
    if (n < 1 || n > Count) return "";
    const std::size_t sumAt = f.size() - 3;
    // A read of item 0100 at controller 1 sums 0x21 + 0x20 + 0x20 + 0xC1 (the four digits) =
    // 0x122, so its checksum is 0x100 - 0x22, "DE".
    if (f.substr(sumAt, 2) != Sum(f.substr(1, sumAt - 1))) return "";
    int item = 0, data = 0;
    if (!Hex(f, 4, 4, item) || (set && !Hex(f, 8, 4, data))) return "";
    Controller& c = bank_[std::size_t(n - 1)];
    const std::string addr(1, f[1]);
    const auto refuse = [&](char code) {
        const std::string body = addr + code;
        return std::string(1, kNak) + body + Sum(body) + kEtx;
    };
    std::string answer;
    // Silent, garbage and refuse return before the set below, so a set sent in these modes changes
    // nothing; late and split carry it out at once and hold back only the answer.
    switch (c.mode) {
        case Mode::Silent:
            return "";
        case Mode::Garbage:
            return std::string("\x06") + addr + "ZZ#" + kEtx;
        case Mode::Refuse:
            return refuse(c.refusal);
        case Mode::Normal:
        case Mode::Late:
        case Mode::Split:
            break;
    }
    if (set) {
        bool ok = true;
        // The comma expression stores the value and yields true. With the limits at 1600 and 2000,
        // 2000 is taken and 2001 refused with code 3.
        if (item == 0x0001)
            ok = data >= c.low && data <= c.high ? (c.sv = data, true) : false;
        else if (item == 0x0003)
            ok = data > c.low ? (c.high = data, true) : false;
        else if (item == 0x0004)
            ok = data < c.high ? (c.low = data, true) : false;
        else
            answer = refuse('1');
        if (answer.empty())
            answer = ok ? std::string(1, kAck) + addr + Sum(addr) + kEtx : refuse('3');
    } else {
        int value = 0;
        if (item == 0x0100)
            value = c.pv;
        else if (item == 0x0001)
            value = c.sv;
        else if (item == 0x0003)
            value = c.high;
        else if (item == 0x0004)
            value = c.low;
        else
            answer = refuse('1');
        if (answer.empty()) {
            const std::string body = addr + "  " + f.substr(4, 4) + Hex4(value);
            answer = std::string(1, kAck) + body + Sum(body) + kEtx;
        }
    }
    if (c.mode == Mode::Late) {
        late_.push_back(answer);
        return "";
    }
    if (c.mode == Mode::Split) {
        // Mid-frame, before its ETX: the line's reader holds a piece with no frame end.
        const std::size_t half = answer.size() / 2;
        // The ACK of a set has 5 characters: the first 2 (ACK and address) go out now, the
        // checksum and ETX wait.
        late_.push_back(answer.substr(half));
        return answer.substr(0, half);
    }
    return answer;
}

void ControllerBank::Write(const std::string& bytes)
{
    std::lock_guard<std::mutex> lock(writeMutex_);
    softplc::WriteAllNonBlocking(fd_, bytes.data(), bytes.size(), stop_);
}

ControllerBank::Controller ControllerBank::Get(int n) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    // at throws std::out_of_range for n outside 1 to 6; 0 wraps to a huge index.
    return bank_.at(std::size_t(n - 1));
}

void ControllerBank::SetPresentValue(int n, int pv)
{
    std::lock_guard<std::mutex> lock(mutex_);
    bank_.at(std::size_t(n - 1)).pv = pv;
}

void ControllerBank::SetMode(int n, Mode mode, char refusal)
{
    std::lock_guard<std::mutex> lock(mutex_);
    bank_.at(std::size_t(n - 1)).mode = mode;
    bank_.at(std::size_t(n - 1)).refusal = refusal;
}

int ControllerBank::ReleaseLate()
{
    std::vector<std::string> held;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Swapping the list out under the lock sends each held answer once, oldest first, and
        // keeps mutex_ free during the writes.
        held.swap(late_);
    }
    for (const std::string& answer : held) Write(answer);
    return int(held.size());
}

std::vector<std::string> ControllerBank::Frames() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return frames_;
}

bool ControllerBank::WaitForFrames(std::size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(mutex_);
    // Frames that came before the call count too, since frames_ is never emptied; false means the
    // time ran out first.
    return changed_.wait_for(lock, timeout, [&] { return frames_.size() >= count; });
}

std::string ControllerBank::Execute(const std::string& line)
{
    std::istringstream in(line);
    std::string verb;
    in >> verb;
    verb = softplc::UpperAscii(verb);
    if (verb == "PING") return "OK";
    if (verb == "QUIT") {
        quit_ = true;
        return "OK";
    }
    if (verb == "RELEASE") return "OK " + std::to_string(ReleaseLate());
    if (verb == "FRAMES") {
        std::string out;
        for (std::string f : Frames()) {
            std::string shown;
            for (char c : f) shown += c == kStx ? "<STX>" : c == kEtx ? "<ETX>" : std::string(1, c);
            out += shown + "\n";
        }
        return out + "OK " + std::to_string(Frames().size());
    }
    long n = 0;
    std::string station, arg;
    in >> station >> arg;
    if (!softplc::ParseCount(station, 1, Count, n)) return "ERR " + line;
    arg = softplc::UpperAscii(arg);
    if (verb == "PV") {
        long pv = 0;
        if (!softplc::ParseCount(arg, 0, 0xFFFF, pv)) return "ERR " + line;
        SetPresentValue(int(n), int(pv));
        return "OK";
    }
    if (verb == "SHOW") {
        const Controller c = Get(int(n));
        return "SV " + std::to_string(c.sv) + " HIGH " + std::to_string(c.high) + " LOW " +
               std::to_string(c.low) + " PV " + std::to_string(c.pv) + "\nOK";
    }
    // "MODE 2 NAK=3" makes station 2 refuse with code 3; exactly one character may follow the
    // equals sign.
    if (verb == "MODE") {
        if (arg == "NORMAL")
            SetMode(int(n), Mode::Normal);
        else if (arg == "SILENT")
            SetMode(int(n), Mode::Silent);
        else if (arg == "GARBAGE")
            SetMode(int(n), Mode::Garbage);
        else if (arg == "LATE")
            SetMode(int(n), Mode::Late);
        else if (arg == "SPLIT")
            SetMode(int(n), Mode::Split);
        else if (arg.size() == 5 && arg.compare(0, 4, "NAK=") == 0)
            SetMode(int(n), Mode::Refuse, arg[4]);
        else
            return "ERR " + line;
        return "OK";
    }
    return "ERR " + line;
}

}  // namespace shinkosim
