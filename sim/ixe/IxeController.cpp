#include "sim/ixe/IxeController.h"

#include "sim/unitid/LineSimSupport.h"
#include "sim/unitid/UnitIdTester.h"

#include <cerrno>

#include <poll.h>
#include <unistd.h>

namespace ixesim {
namespace {

constexpr char STX = 0x02;
constexpr char ETX = 0x03;
constexpr char ACK = 0x06;
constexpr char NAK = 0x15;
constexpr int kLookMs = 10;  // how often Q16.6 is looked at while the line is quiet

std::string Escape(const std::string& bytes) { return unitidsim::UnitIdTester::Escape(bytes); }

}  // namespace

int IxeController::StatusByte(int axis)
{
    static const int bytes[6] = {5, 10, 20, 21, 22, 23};
    return axis >= 1 && axis <= 6 ? bytes[axis - 1] : -1;
}

IxeController::IxeController(int farFd, PlcCommand plc, std::function<void()> hangUp)
    : fd_(farFd), plc_(std::move(plc)), hangUp_(std::move(hangUp))
{
    wakeFd_ = softplc::OpenWakeFd();
    thread_ = std::thread([this] { Loop(); });
}

IxeController::~IxeController()
{
    softplc::StopLineThread(stop_, wakeFd_, thread_);
    std::lock_guard<std::mutex> lock(passMutex_);
    passesDone_ = passesAsked_;
    passDone_.notify_all();
}

std::string IxeController::Plc(const std::string& line)
{
    if (!plc_) return "ERR no soft PLC";
    return plc_(line);
}

void IxeController::Loop()
{
    while (!stop_) {
        uint64_t asked;
        {
            std::lock_guard<std::mutex> lock(passMutex_);
            asked = passesAsked_;
        }
        // After a hang-up the line is gone: only the wake-up descriptor is watched.
        const bool gone = lineGone_.load();
        pollfd fds[2] = {{gone ? wakeFd_ : fd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
        const bool waiting = asked > passesDone_;
        poll(fds, 2, waiting ? 0 : kLookMs);
        if ((fds[1].revents | (gone ? fds[0].revents : 0)) & POLLIN) {
            uint64_t drop;
            (void)!::read(wakeFd_, &drop, sizeof drop);
        }
        Pass();
        std::lock_guard<std::mutex> lock(passMutex_);
        if (asked > passesDone_) {
            passesDone_ = asked;
            passDone_.notify_all();
        }
    }
}

// Everything the line holds now, then one look at the remote request.
void IxeController::Pass()
{
    char buf[512];
    for (; !lineGone_;) {
        const ssize_t n = ::read(fd_, buf, sizeof buf);
        if (n <= 0) break;
        TakeBytes(buf, std::size_t(n));
    }
    LookAtRemote();
}

void IxeController::TakeBytes(const char* data, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i) {
        const char c = data[i];
        if (c == STX) {
            inFrame_ = true;
            overlong_ = false;
            frame_.clear();
        } else if (!inFrame_) {
            continue;  // noise between frames
        } else if (c == ETX) {
            inFrame_ = false;
            if (!overlong_) Command(frame_);
            frame_.clear();
        } else if (!overlong_) {
            frame_.push_back(c);
            if (frame_.size() > MaxCommand) {
                log_.Add("OVERLONG " + Escape(frame_.substr(0, 40)));
                overlong_ = true;
                frame_.clear();
            }
        }
    }
}

// The controller's command set: "QPS", "LP1", "QP01N01A", and an axis digit with "SE" (enable),
// "SA" (disable), "-20" (home), "P18S40" (full pitch) for axes 1 to 6, "+40" (pocket) and
// "P18S80" (double pitch) for axes 1 to 4. Anything else is refused, and so is a motion or a
// parameter for an axis whose power is off. The refusal reason, "" when the command is taken.
std::string IxeController::Refusal(const std::string& text) const
{
    if (text == "QPS" || text == "LP1" || text == "QP01N01A") return "";
    const int axis = text.empty() ? 0 : text[0] - '0';
    const std::string rest = text.empty() ? "" : text.substr(1);
    const bool allAxes = rest == "SE" || rest == "SA" || rest == "-20" || rest == "P18S40";
    const bool pocketAxes = rest == "+40" || rest == "P18S80";
    if (!((allAxes && axis >= 1 && axis <= 6) || (pocketAxes && axis >= 1 && axis <= 4)))
        return "unknown command";
    if (rest != "SE" && rest != "SA" && !enabled_[std::size_t(axis)])
        return "axis " + std::to_string(axis) + " not enabled";
    return "";
}

void IxeController::Command(const std::string& text)
{
    log_.Add(Escape(text));
    const std::string refusal = Refusal(text);
    if (!refusal.empty()) {
        log_.Add("REFUSED " + refusal);
    } else if (text[0] >= '1' && text[0] <= '6') {
        // Reference effects: the axis digit and the fixed text.
        const int axis = text[0] - '0';
        const std::string byte = "E" + std::to_string(StatusByte(axis));
        const std::string rest = text.substr(1);
        if (rest == "SE") enabled_[std::size_t(axis)] = true;
        if (rest == "-20") Plc("SET " + byte + ".1 1");
        if (rest == "+40") Plc("SET " + byte + ".7 1");
        if (rest == "SA") {
            enabled_[std::size_t(axis)] = false;
            Plc("SET " + byte + ".1 0");
            Plc("SET " + byte + ".7 0");
        }
    }
    bool hangUp = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++received_;
        if (hangupAfter_ > 0 && long(received_) >= hangupAfter_ && !hungUp_) {
            hungUp_ = true;
            hangUp = true;
        }
    }
    if (hangUp) {
        log_.Add("HANGUP");
        lineGone_ = true;
        if (hangUp_) hangUp_();
        return;
    }
    Reply(text, !refusal.empty());
}

void IxeController::LookAtRemote()
{
    if (!plc_) return;
    const std::string reply = Plc("GET A16.6");
    if (reply.rfind("OK", 0) != 0) return;
    const bool on = reply == "OK 1";
    if (on && !remoteSeen_) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ++remotes_;
        }
        log_.Add("REMOTE");
        Reply("REMOTE");
    }
    remoteSeen_ = on;
}

void IxeController::Reply(const std::string& name, bool refused)
{
    std::string reply;
    std::size_t split;
    int delay;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (silent_.count(name) || lineGone_) return;
        reply = {STX, refused || nak_.count(name) ? NAK : ACK, ETX};
        if (garble_) reply[1] = '?';
        split = split_;
        delay = delayMs_;
        ++answered_;
    }
    if (delay > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    unitidsim::WriteSplit(fd_, reply, split, 20, stop_);
}

std::string IxeController::Execute(const std::string& line)
{
    const unitidsim::ControlCommand command = unitidsim::SplitCommand(line);
    const std::string& verb = command.verb;
    const std::vector<std::string>& args = command.args;
    const std::string common = unitidsim::ExecuteHousekeeping(command, "ixe", quit_, log_);
    if (!common.empty()) return common;
    if (verb == "SETTLE" && args.empty()) {
        // Answers once the line thread has taken every byte sent before and looked at Q16.6
        // once more, so a test on a fake clock knows the controller has had its say.
        std::unique_lock<std::mutex> lock(passMutex_);
        const uint64_t mine = ++passesAsked_;
        uint64_t one = 1;
        (void)!::write(wakeFd_, &one, sizeof one);
        passDone_.wait_for(lock, std::chrono::seconds(10),
                           [&] { return passesDone_ >= mine || stop_; });
        return passesDone_ >= mine ? "OK" : "ERR the line thread did not answer";
    }
    std::lock_guard<std::mutex> lock(mutex_);
    if (verb == "STATUS" && args.empty()) {
        return "OK received=" + std::to_string(received_) +
               " answered=" + std::to_string(answered_) + " remotes=" + std::to_string(remotes_) +
               " split=" + std::to_string(split_) + " delay=" + std::to_string(delayMs_) +
               " garble=" + (garble_ ? "on" : "off") + " hungup=" + (hungUp_ ? "yes" : "no");
    }
    if (verb != "FAULT" || args.empty()) return "ERR unknown command " + line;
    const std::string kind = unitidsim::Upper(args[0]);
    long n = 0;
    if ((kind == "NAK" || kind == "SILENT") && args.size() == 2) {
        (kind == "NAK" ? nak_ : silent_).insert(args[1]);
        return "OK";
    }
    if (kind == "SPLIT" && args.size() == 2 && unitidsim::ParseCount(args[1], 0, 64, n)) {
        split_ = std::size_t(n);
        return "OK";
    }
    if (kind == "DELAY" && args.size() == 2 && unitidsim::ParseCount(args[1], 0, 10000, n)) {
        delayMs_ = int(n);
        return "OK";
    }
    if (kind == "GARBLE" && args.size() == 2) {
        const std::string v = unitidsim::Upper(args[1]);
        if (v != "ON" && v != "OFF") return "ERR FAULT GARBLE ON|OFF";
        garble_ = v == "ON";
        return "OK";
    }
    if (kind == "HANGUP" && args.size() == 2 && unitidsim::ParseCount(args[1], 0, 1000000, n)) {
        hangupAfter_ = n;
        return "OK";
    }
    if (kind == "CLEAR" && args.size() == 1) {
        nak_.clear();
        silent_.clear();
        split_ = 0;
        delayMs_ = 0;
        garble_ = false;
        hangupAfter_ = 0;
        return "OK";
    }
    return "ERR bad FAULT " + line;
}

}  // namespace ixesim
