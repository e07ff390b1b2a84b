#pragma once
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <numeric>
#include <optional>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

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
// time (a mailbox command of the PLC's own exchange, say) does not move the point.
inline std::string KillAt(const std::vector<std::string>& writes, int n)
{
    const std::string key = Key(writes[std::size_t(n - 1)]);
    int k = 0;
    for (int i = 0; i < n; ++i)
        if (writes[std::size_t(i)].find(key) != std::string::npos) ++k;
    return "KILLAT " + std::to_string(k) + " " + key;
}

}  // namespace kvtest::sweep
