#include "sim/unitid/UnitIdTester.h"

#include "sim/unitid/LineSimSupport.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <sstream>

#include <poll.h>
#include <unistd.h>

namespace unitidsim {
namespace {

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    c = char(std::tolower(static_cast<unsigned char>(c)));
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

}  // namespace

UnitIdTester::UnitIdTester(int farFd) : fd_(farFd)
{
    wakeFd_ = softplc::OpenWakeFd();
    thread_ = std::thread([this] { Loop(); });
}

UnitIdTester::~UnitIdTester() { softplc::StopLineThread(stop_, wakeFd_, thread_); }

bool UnitIdTester::Unescape(const std::string& text, std::string& bytes)
{
    bytes.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            bytes.push_back(text[i]);
            continue;
        }
        if (++i >= text.size()) return false;
        switch (text[i]) {
            case '0':
                bytes.push_back('\0');
                break;
            case 'r':
                bytes.push_back('\r');
                break;
            case 'n':
                bytes.push_back('\n');
                break;
            case 't':
                bytes.push_back('\t');
                break;
            case '\\':
                bytes.push_back('\\');
                break;
            case 'x': {
                const int hi = i + 1 < text.size() ? HexDigit(text[i + 1]) : -1;
                const int lo = i + 2 < text.size() ? HexDigit(text[i + 2]) : -1;
                if (hi < 0 || lo < 0) return false;
                bytes.push_back(char(hi * 16 + lo));
                i += 2;
                break;
            }
            default:
                return false;
        }
    }
    return true;
}

std::string UnitIdTester::Escape(const std::string& bytes)
{
    static const char* const hex = "0123456789ABCDEF";
    std::string out;
    for (char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '\\') {
            out += "\\\\";
        } else if (u >= 0x20 && u < 0x7f) {
            out.push_back(c);
        } else {
            out += "\\x";
            out.push_back(hex[u >> 4]);
            out.push_back(hex[u & 15]);
        }
    }
    return out;
}

void UnitIdTester::AddLogLocked(const std::string& entry) { log_.Add(entry); }

std::vector<std::string> UnitIdTester::Log() const { return log_.Entries(); }

bool UnitIdTester::WaitForLog(std::size_t count, std::chrono::milliseconds timeout) const
{
    return log_.WaitFor(count, timeout);
}

void UnitIdTester::Loop()
{
    while (!stop_) {
        const std::string bytes = softplc::ReadLineBytes(fd_, wakeFd_);
        if (bytes.empty()) continue;
        std::vector<std::string> ids;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            for (const char c : bytes) {
                if (c == '\r') {
                    if (!overlong_) ids.push_back(pending_);
                    pending_.clear();
                    overlong_ = false;
                } else if (!overlong_) {
                    pending_.push_back(c);
                    if (pending_.size() > MaxLine) {
                        AddLogLocked("OVERLONG " + Escape(pending_.substr(0, 40)));
                        pending_.clear();
                        overlong_ = true;
                    }
                }
            }
        }
        for (const auto& id : ids) Received(id);
    }
}

void UnitIdTester::Received(const std::string& id)
{
    std::string reply;
    std::size_t split;
    int gap;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++received_;
        AddLogLocked("ID " + Escape(id));
        if (dropNext_ != 0) {
            if (dropNext_ > 0) --dropNext_;
            ++dropped_;
            AddLogLocked("DROPPED " + Escape(id));
            return;
        }
        for (std::size_t at = 0; at < replyTemplate_.size();) {
            const std::size_t mark = replyTemplate_.find("{id}", at);
            reply += replyTemplate_.substr(at, mark - at);
            if (mark == std::string::npos) break;
            reply += id;
            at = mark + 4;
        }
        if (garble_)
            for (std::size_t i = 1; i < reply.size(); i += 2) reply[i] = '?';
        ++replies_;
        AddLogLocked("REPLY " + Escape(reply));
        split = split_;
        gap = splitGapMs_;
    }
    reply.push_back('\0');
    WriteReply(std::move(reply), split, gap);
}

void UnitIdTester::WriteReply(std::string reply, std::size_t split, int gapMs)
{
    std::lock_guard<std::mutex> lock(writeMutex_);
    WriteSplit(fd_, reply, split, gapMs, stop_);
}

bool UnitIdTester::WriteAll(const char* data, std::size_t size)
{
    return softplc::WriteAllNonBlocking(fd_, data, size, stop_);
}

std::string UnitIdTester::Execute(const std::string& line)
{
    const ControlCommand command = SplitCommand(line);
    const std::string& verb = command.verb;
    const std::vector<std::string>& args = command.args;
    const std::string& rest = command.rest;  // blanks kept (SEND, REPLY)

    if (verb == "SEND") {
        std::lock_guard<std::mutex> lock(writeMutex_);
        return SendBytes(rest, [this](const std::string& bytes) {
            return WriteAll(bytes.data(), bytes.size());
        });
    }
    std::lock_guard<std::mutex> lock(mutex_);
    const std::string common = ExecuteHousekeeping(command, "unitid", quit_, log_);
    if (!common.empty()) return common;
    return ExecuteLocked(verb, args, rest);
}

std::string UnitIdTester::ExecuteLocked(const std::string& verb,
                                        const std::vector<std::string>& args,
                                        const std::string& rest)
{
    if (verb == "REPLY") {
        std::string bytes;
        if (rest.empty() || !Unescape(rest, bytes)) return "ERR REPLY takes a template";
        if (bytes.find('\0') != std::string::npos) return "ERR a reply template holds no NUL";
        replyTemplate_ = bytes;
        return "OK";
    }
    if (verb == "STATUS" && args.empty()) {
        return "OK received=" + std::to_string(received_) + " replies=" + std::to_string(replies_) +
               " dropped=" + std::to_string(dropped_) + " garble=" + (garble_ ? "on" : "off") +
               " split=" + std::to_string(split_) +
               " drop=" + (dropNext_ < 0 ? std::string("all") : std::to_string(dropNext_));
    }
    if (verb == "FAULT" && !args.empty()) {
        const std::string what = Upper(args[0]);
        const std::string value = args.size() > 1 ? Upper(args[1]) : "";
        long n = 0;
        if (what == "CLEAR" && args.size() == 1) {
            garble_ = false;
            split_ = 0;
            splitGapMs_ = 20;
            dropNext_ = 0;
            return "OK";
        }
        if (what == "GARBLE" && args.size() == 2 && (value == "ON" || value == "OFF")) {
            garble_ = value == "ON";
            return "OK";
        }
        if (what == "SPLIT" && args.size() == 2 && value == "OFF") {
            split_ = 0;
            return "OK";
        }
        if (what == "SPLIT" && (args.size() == 2 || args.size() == 3) &&
            ParseCount(args[1], 1, long(MaxLine), n)) {
            long gap = 20;
            if (args.size() == 3 && !ParseCount(args[2], 0, 5000, gap))
                return "ERR the gap is 0 to 5000 ms";
            split_ = std::size_t(n);
            splitGapMs_ = int(gap);
            return "OK";
        }
        if (what == "DROP" && args.size() == 2) {
            if (value == "ALL") {
                dropNext_ = -1;
                return "OK";
            }
            if (value == "OFF") {
                dropNext_ = 0;
                return "OK";
            }
            if (ParseCount(args[1], 1, 1000000, n)) {
                dropNext_ = n;
                return "OK";
            }
        }
        return "ERR FAULT takes GARBLE ON|OFF, SPLIT n [gap-ms]|OFF, DROP n|ALL|OFF or CLEAR";
    }
    return "ERR unknown command";
}

}  // namespace unitidsim
