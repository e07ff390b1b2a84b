#pragma once
// The access sweep's cases: each control of a program's table, each way the level drops with its
// window open, before the press or while the press's box waits. KAVRON_SWEEP=all runs every
// case; otherwise `sample` of them (KAVRON_SWEEP_SAMPLE=N more) are drawn with the sweep's seed
// (KAVRON_SWEEP_SEED, or one drawn and printed), so that a failed case can be run again.
#include "tests/support/KillSweep.h"
#include "tests/support/LoginDropAtBox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace kvtest::access {

// The ways the level drops while a window stays open.
enum class Drop { LogOut, LowerLogin, EditorClose, AutoLogOff };
inline constexpr Drop kDrops[] = {Drop::LogOut, Drop::LowerLogin, Drop::EditorClose,
                                  Drop::AutoLogOff};

inline const char* Name(Drop d)
{
    switch (d) {
        case Drop::LogOut:
            return "the log-out";
        case Drop::LowerLogin:
            return "a lower login";
        case Drop::EditorClose:
            return "a master-data editor's close";
        case Drop::AutoLogOff:
            return "the automatic log-off";
    }
    return "";
}

struct Case {
    size_t row;
    Drop drop;
    bool inTheBox;
};

inline std::vector<Case> Sample(const std::string& table, std::vector<Case> cases, size_t sample)
{
    if (const char* given = std::getenv("KAVRON_SWEEP_SAMPLE"); given && *given)
        sample = size_t(std::strtoul(given, nullptr, 10));
    const size_t total = cases.size();
    if (!sweep::All() && sample < total) {
        std::seed_seq seq{sweep::Seed(), static_cast<unsigned>(std::hash<std::string>{}(table))};
        std::mt19937 draw(seq);
        std::shuffle(cases.begin(), cases.end(), draw);
        cases.resize(sample);
    }
    std::fprintf(stderr, "access sweep %s: %zu of %zu cases (KAVRON_SWEEP_SEED=%u%s)\n",
                 table.c_str(), cases.size(), total, sweep::Seed(),
                 sweep::All() ? ", KAVRON_SWEEP=all" : "");
    return cases;
}

// One press of a table's row: `open` logs in at the row's level and opens its window with a change
// typed, `drop` lowers the level, before the press or, `inTheBox`, once the press's box (the text
// `box` names) is shown; then `press`. That the box came to drop the level in is checked.
inline void PressAfterTheDrop(const char* box, bool inTheBox, const std::function<void()>& open,
                              const std::function<void()>& drop, const std::function<void()>& press)
{
    open();
    std::optional<LoginDropAtBox> at;
    if (inTheBox)
        at.emplace(box, drop);
    else
        drop();
    press();
    if (at) EXPECT_TRUE(at->Dropped()) << "no box \"" << box << "\" to drop the level in";
}

}  // namespace kvtest::access
