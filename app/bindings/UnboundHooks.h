#pragma once
#include <set>
#include <string>
#include <vector>

// What is wrong with the hooks a start left unbound against the list of those still to come
// (Unbound.def), one line each; empty when the list is exactly what is unbound. The start-up test
// judges the program's census with it.
inline std::vector<std::string> UnboundHookFaults(const std::set<std::string>& unbound)
{
    std::vector<std::string> faults;
    std::set<std::string> listed;
#define UNBOUND(hook, feature)                                                                   \
    if (std::string(feature).empty()) faults.push_back(std::string(hook) + " names no feature"); \
    if (!listed.insert(hook).second) faults.push_back(std::string(hook) + " is listed twice");
#include "app/bindings/Unbound.def"
#undef UNBOUND
    for (const std::string& hook : unbound)
        if (!listed.count(hook)) faults.push_back(hook + " is left unbound by the start");
    for (const std::string& hook : listed)
        if (!unbound.count(hook)) faults.push_back(hook + " is bound: take it off the list");
    return faults;
}
