#pragma once
#include "platform/rtl/Types.h"

#include <functional>
#include <vector>

class CPLCUserSettings;
class TPCPLC;

// What the tester window's QM-host handlers (lot functions, remote control, records and
// summaries) reach beyond the tester window and the model it owns. The windows and objects behind
// most of these are bound by the program once they exist; an unbound call does what its comment
// says, so a handler never acts on a window that is not there.
struct TTesterQMBindings {
    // What an unbound lot start and an unbound bin map answer, and the bin maps' hook types.
    static constexpr int kNoLotStart = 1;
    static constexpr int kNoMapProcessing = 99;
    using FullMap = std::function<int(const AnsiString& data)>;
    using SingleMap = std::function<int(const AnsiString& data, bool& needsReassignment)>;
    using SingleMapAB = std::function<int(const AnsiString& data, bool& needsReassignmentA,
                                          bool& needsReassignmentB)>;
#define KV_FIELD(...) __VA_ARGS__;
#define KV_HOOK(name, ...) __VA_ARGS__ name;
#include "links/tester/TesterQMBindings.def"
#undef KV_HOOK
#undef KV_FIELD
};
