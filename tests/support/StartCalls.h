#pragma once
// What a program's start cost the soft PLC, in the calls the simulator counted (CALLS) on the
// blocks the start itself touches: it registers each, then reads and writes it as its steps need.
// The blocks the worker and hand-over threads exchange on every cycle or pass are left out: their
// calls grow with the start's time (a loaded machine, a slow link), not with its steps.
#include "sim/softplc/ControlClient.h"

#include <set>
#include <string>

namespace kvtest {

struct StartCalls {
    long calls = 0;
    int blocks = 0;        // the blocks with a call
    std::string perBlock;  // " DBn=c" each, for a failure's message
};

inline StartCalls CallsOfTheStartsOwnBlocks(softplc::ControlClient& control,
                                            const std::set<std::string>& periodic)
{
    StartCalls s;
    std::set<std::string> blocks = {"E", "A", "M"};
    for (int n = 1; n <= 255; ++n) blocks.insert("DB" + std::to_string(n));
    for (const std::string& block : blocks) {
        if (periodic.count(block)) continue;
        const softplc::ControlClient::Reply r = control.Command("CALLS " + block);
        if (!r.ok || r.text == "0") continue;  // no such block, or none of the start's
        s.calls += std::stol(r.text);
        ++s.blocks;
        s.perBlock += " " + block + "=" + r.text;
    }
    return s;
}

}  // namespace kvtest
