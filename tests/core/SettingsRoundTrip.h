#pragma once
// The settings groups a round-trip test saves and loads again: those both programs have are
// listed in tests/core/GlobalVariableRoundTripTest.cpp, each program's own in its
// GlobalVariableOwnRoundTrip.cpp (the variant's under tests/variant/core/).
#include "core/GlobalVariable.h"
#include "core/SettingsRows.h"

#include <functional>
#include <vector>

namespace kvtest {

struct Group {
    const char* Name;
    std::function<bool(TGlobalVariable&)> Save;
    std::function<bool(TGlobalVariable&)> Load;
    std::vector<const settings::Rows*> Members;
};

template <bool (TGlobalVariable::*F)()>
bool Call(TGlobalVariable& g)
{
    return (g.*F)();
}

template <void (TGlobalVariable::*F)()>
bool CallVoid(TGlobalVariable& g)
{
    (g.*F)();
    return true;
}

// The groups only this build's program has.
std::vector<Group> OwnRoundTripGroups();

}  // namespace kvtest
