#pragma once
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <numeric>
#include <optional>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

#include "platform/plc32/Image.h"

// Which of a flow's durable writes a kill sweep stops the program at. A flow's writes are counted
// by a run of the flow itself (the operator socket's WRITES), so the points follow the program as
// it changes. KAVRON_SWEEP=all runs every point (scripts/kill-sweep); otherwise `sample` points
// are drawn with a seed: KAVRON_SWEEP_SEED, or one drawn here and printed, so that a point that
// failed in a run can be run again alone.
namespace kvtest::sweep {

inline bool All()
{
    const char* all = std::getenv("KAVRON_SWEEP");
    return all != nullptr && std::string(all) == "all";
}

inline unsigned Seed()
{
    static const unsigned seed = [] {
        const char* given = std::getenv("KAVRON_SWEEP_SEED");
        if (given != nullptr && *given != '\0')
            return static_cast<unsigned>(std::strtoul(given, nullptr, 10));
        return static_cast<unsigned>(std::random_device{}() % 99999 + 1);
    }();
    return seed;
}

// The points (1-based, in order) of a flow of `total` writes to kill at. Each flow draws from a
// stream of its own, so one flow's count changing does not move another flow's points.
inline std::vector<int> Points(const std::string& flow, int total, int sample)
{
    std::vector<int> points(static_cast<std::size_t>(std::max(total, 0)));
    std::iota(points.begin(), points.end(), 1);
    if (!All() && sample < total) {
        std::seed_seq seq{Seed(), static_cast<unsigned>(std::hash<std::string>{}(flow))};
        std::mt19937 draw(seq);
        std::shuffle(points.begin(), points.end(), draw);
        points.resize(static_cast<std::size_t>(std::max(sample, 0)));
        std::sort(points.begin(), points.end());
    }
    std::string listed;
    for (int n : points) listed += (listed.empty() ? "" : ",") + std::to_string(n);
    std::fprintf(stderr, "kill sweep %s: %d writes, killing at %s (KAVRON_SWEEP_SEED=%u%s)\n",
                 flow.c_str(), total, listed.empty() ? "none" : listed.c_str(), Seed(),
                 All() ? ", KAVRON_SWEEP=all" : "");
    return points;
}

// KAVRON_SWEEP_ONLY=n,m,...: those points of a flow of `total` writes alone (a failed point run
// again, scripts/kill-sweep --only); none given, no such list.
inline std::optional<std::vector<int>> Only(int total)
{
    const char* only = std::getenv("KAVRON_SWEEP_ONLY");
    if (only == nullptr || *only == '\0') return std::nullopt;
    std::vector<int> points;
    std::stringstream list(only);
    for (std::string n; std::getline(list, n, ',');)
        if (const int k = std::atoi(n.c_str()); k >= 1 && k <= total) points.push_back(k);
    return points;
}

// A write's name without what changes from run to run (time stamps): what KILLAT matches.
inline std::string Key(const std::string& name)
{
    static const std::regex stamp(R"(\d{4}_\d\d|\d{8})");
    std::smatch m;
    std::string key =
        std::regex_search(name, m, stamp) ? name.substr(0, std::size_t(m.position(0))) : name;
    key = key.substr(0, 60);
    while (!key.empty() && key.back() == ' ') key.pop_back();
    return key;
}

// The operator socket's kill at the n-th of a flow's `writes` as its healthy run announced them:
// the k-th write from now of its name, so a write of another name that comes sooner or later this
// time (a mailbox command of the PLC's own exchange, say) does not move the point. `verb` STOPAT
// stops the program there instead, for the soft PLC to be restarted under it.
inline std::string KillAt(const std::vector<std::string>& writes, int n,
                          const std::string& verb = "KILLAT")
{
    const std::string key = Key(writes[std::size_t(n - 1)]);
    int k = 0;
    for (int i = 0; i < n; ++i)
        if (writes[std::size_t(i)].find(key) != std::string::npos) ++k;
    return verb + " " + std::to_string(k) + " " + key;
}

// What a point does to the flow right after its write: the program killed (Kill); killed, and
// the soft PLC started again with a fresh image before the program is, as a power cut of the
// whole machine leaves them (PowerCut); the soft PLC restarted under the program, which goes on
// (PlcRestart). KAVRON_SWEEP_MODE=kill|power-cut|plc-restart runs that mode alone.
enum class Mode { Kill, PowerCut, PlcRestart };

inline const char* ModeName(Mode m)
{
    return m == Mode::Kill ? "kill" : m == Mode::PowerCut ? "power-cut" : "plc-restart";
}

inline std::vector<Mode> Modes()
{
    const char* only = std::getenv("KAVRON_SWEEP_MODE");
    std::vector<Mode> modes;
    for (Mode m : {Mode::Kill, Mode::PowerCut, Mode::PlcRestart})
        if (only == nullptr || *only == '\0' || std::string(only) == ModeName(m))
            modes.push_back(m);
    return modes;
}

// A mode's points are drawn from a stream of their own: the kill's are the flow's as before.
inline std::string Stream(const std::string& flow, Mode m)
{
    return m == Mode::Kill ? flow : flow + "/" + ModeName(m);
}

// The process stopped (STOPAT's point reached), as /proc tells it.
inline bool Stopped(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const std::size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() &&
           (line[close + 2] == 'T' || line[close + 2] == 't');
}

// Whether process `pid` has ended (reaped, or a zombie), read from /proc alone: a step on a
// thread of its own asks this rather than the program's handle, which the test's thread reaps.
inline bool Gone(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return true;
    const std::size_t close = line.rfind(')');
    return close == std::string::npos || close + 2 >= line.size() || line[close + 2] == 'Z' ||
           line[close + 2] == 'X';
}

// A program stopped while one of its threads was inside a transfer holds the soft PLC image's
// lock, which the soft PLC's scan shares: the scan, and every question a test asks the soft PLC,
// then waits for a program that cannot go on. Such a program is let go until the lock is this
// test's, and stopped again while the test holds it, so that none of its threads is inside a
// transfer: the point moves on by the rest of that one transfer. False: the image cannot be
// attached, or the program never stopped again.
inline bool StoppedOutsideTheImage(pid_t pid)
{
    const char* name = std::getenv("KAVRON_SOFTPLC_SHM");
    std::string error;
    const std::shared_ptr<plc32::Image> image =
        name != nullptr ? plc32::Image::AttachShared(name, &error) : nullptr;
    if (!image) return false;
    std::mutex m;
    std::condition_variable changed;
    bool held = false, release = false;
    std::thread taker([&] {
        plc32::Image::Lock lock(*image);
        std::unique_lock<std::mutex> hold(m);
        held = true;
        changed.notify_all();
        changed.wait(hold, [&] { return release; });
    });
    bool outside = true;
    {
        std::unique_lock<std::mutex> hold(m);
        if (!changed.wait_for(hold, std::chrono::seconds(2), [&] { return held; })) {
            ::kill(pid, SIGCONT);
            outside = changed.wait_for(hold, std::chrono::seconds(30), [&] { return held; });
            if (outside) {
                ::kill(pid, SIGSTOP);
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
                while (!Stopped(pid) && std::chrono::steady_clock::now() < deadline)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                outside = Stopped(pid);
            }
        }
        release = true;
    }
    changed.notify_all();
    taker.join();
    return outside;
}

}  // namespace kvtest::sweep
