#include "sim/handheld/ScanLineSim.h"

#include "sim/softplc/ControlServer.h"
#include "sim/softplc/PtyLine.h"
#include "sim/unitid/UnitIdTester.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <poll.h>
#include <unistd.h>

namespace scansim {
namespace {

using unitidsim::ParseCount;
using unitidsim::Upper;

std::string Escape(const std::string& bytes) { return unitidsim::UnitIdTester::Escape(bytes); }

std::atomic<bool> g_stop{false};

}  // namespace

ScanLine::ScanLine(int farFd, std::function<void(const std::string&)> onBytes)
    : fd_(farFd), onBytes_(std::move(onBytes))
{
    wakeFd_ = softplc::OpenWakeFd();
    thread_ = std::thread([this] { Loop(); });
}

ScanLine::~ScanLine() { softplc::StopLineThread(stop_, wakeFd_, thread_); }

void ScanLine::Loop()
{
    char buf[4096];
    while (!stop_) {
        pollfd fds[2] = {{fd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
        if (poll(fds, 2, 200) <= 0 || !(fds[0].revents & POLLIN)) continue;
        const ssize_t n = ::read(fd_, buf, sizeof buf);
        if (n <= 0) continue;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (hungUp_) continue;
        }
        if (onBytes_) onBytes_(std::string(buf, std::size_t(n)));
    }
}

void ScanLine::Reply(std::string reply)
{
    std::size_t split;
    int delay;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (hungUp_) {
            log_.Add("SILENT " + Escape(reply));
            return;
        }
        if (knobs_.drop != 0) {
            if (knobs_.drop > 0) --knobs_.drop;
            log_.Add("DROPPED " + Escape(reply));
            return;
        }
        if (knobs_.garble)
            for (std::size_t i = 1; i + 1 < reply.size(); i += 2) reply[i] = '?';
        log_.Add("REPLY " + Escape(reply));
        ++replies_;
        if (knobs_.hangUpAfter > 0 && long(replies_) >= knobs_.hangUpAfter) {
            hungUp_ = true;
            log_.Add("HANGUP");
        }
        if (knobs_.glue && glued_.empty()) {
            glued_ = reply;
            return;
        }
        reply = glued_ + reply;
        glued_.clear();
        split = knobs_.split;
        delay = knobs_.delayMs;
    }
    std::lock_guard<std::mutex> lock(writeMutex_);
    if (delay > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    unitidsim::WriteSplit(fd_, reply, split, 20, stop_);
}

std::string ScanLine::ExecuteCommon(const std::string& line, const char* name)
{
    const unitidsim::ControlCommand command = unitidsim::SplitCommand(line);
    const std::string& verb = command.verb;
    const std::vector<std::string>& args = command.args;
    if (verb == "PING" && args.empty()) return std::string("OK ") + name;
    if (verb == "QUIT" && args.empty()) {
        quit_ = true;
        return "OK";
    }
    if (verb == "LOG") {
        if (args.empty()) return log_.Listing();
        if (args.size() == 1 && Upper(args[0]) == "CLEAR") {
            log_.Clear();
            return "OK";
        }
        return "ERR LOG takes nothing or CLEAR";
    }
    if (verb == "SEND") {
        std::string bytes;
        if (command.rest.empty() || !unitidsim::UnitIdTester::Unescape(command.rest, bytes))
            return "ERR SEND takes bytes, with \\0 \\r \\n \\t \\\\ \\xHH";
        std::lock_guard<std::mutex> lock(writeMutex_);
        return unitidsim::WriteAll(fd_, bytes.data(), bytes.size(), stop_)
                   ? "OK " + std::to_string(bytes.size())
                   : "ERR the line did not take the bytes";
    }
    std::lock_guard<std::mutex> lock(mutex_);
    return knobs_.Execute(verb, args, 4096);
}

int RunProgram(int argc, char** argv, const ProgramSpec& spec,
               const std::function<std::unique_ptr<Simulator>(int farFd)>& make)
{
    const auto usage = [&](const std::string& error) {
        std::fprintf(stderr, "%s: %s\n%s", spec.name, error.c_str(), spec.usage);
        return 2;
    };
    const char* dir = std::getenv("XDG_RUNTIME_DIR");
    std::string control = std::string(dir && *dir ? dir : "/tmp") + "/" + spec.controlFile;
    std::string link;
    std::vector<std::string> commands;
    std::vector<std::pair<std::string, std::string>> valued = {{"--delay-ms", "DELAY"},
                                                               {"--drop", "DROP"},
                                                               {"--split", "SPLIT"},
                                                               {"--hangup-after", "HANGUP"}};
    valued.insert(valued.end(), spec.options.begin(), spec.options.end());
    const std::vector<std::string> args(argv + 1, argv + argc);
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help") {
            std::fputs(spec.usage, stdout);
            return 0;
        }
        if (a == "--garble" || a == "--glue") {
            commands.push_back(a.substr(2) + " on");
            continue;
        }
        const bool known =
            a == "--control" || a == "--link" ||
            std::any_of(valued.begin(), valued.end(), [&](const auto& v) { return v.first == a; });
        if (!known) return usage("unknown option " + a);
        if (i + 1 >= args.size() || args[i + 1].empty()) return usage(a + " needs a value");
        const std::string value = args[++i];
        if (a == "--control")
            control = value;
        else if (a == "--link")
            link = value;
        else
            for (const auto& v : valued)
                if (v.first == a) commands.push_back(v.second + " " + value);
    }

    softplc::StopOnSignals(g_stop);
    softplc::PtyLine line;
    std::string lineError;
    if (!line.Open(link, &lineError)) {
        std::fprintf(stderr, "%s: %s\n", spec.name, lineError.c_str());
        return 1;
    }
    const std::unique_ptr<Simulator> sim = make(line.FarFd());
    for (const auto& c : commands)
        if (sim->Execute(c).rfind("OK", 0) != 0) return usage("bad value: " + c);
    return softplc::ServeUntilQuit(
        spec.name, control, "device " + line.Device(),
        [&sim](const std::string& command) { return sim->Execute(command); }, g_stop,
        [&sim] { return sim->QuitRequested(); });
}

}  // namespace scansim
