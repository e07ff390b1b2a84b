#pragma once
#include <string>
#include <vector>

// A hook the program binds at start-up ("<links struct>::<member>" or "IHandOverPeers::<question>")
// and whether the wiring bound it.
struct HookState {
    std::string name;
    bool bound = false;
};

// Every hook, in a fixed order; call it once the start-up wiring has run and every form exists.
std::vector<HookState> HookCensus();
