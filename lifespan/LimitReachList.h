#pragma once
#include "platform/rtl/Types.h"

#include <cstdint>
#include <functional>
#include <vector>

// One counter's alarm state: its key (the counter's selection check-box name), the colour its
// state is shown in ("clGreen", "clYellow", "clRed") and whether its warning and its limit have
// been reported.
struct vectorLimitReachDetail {
    AnsiString ControlName;
    AnsiString ColourName = "clGreen";
    std::uint8_t PercentReached = 0;
    std::uint8_t LimitReached = 0;
};

// The lifespan window's record of which counters have raised their warning or their alarm, one
// entry per catalogue entry in catalogue order, kept in HKEY_LOCAL_MACHINE
// "\Software\Velmarke\Kavron\LifeSpanLimitReach" so a reached limit survives a restart. A latched
// alarm refuses automatic run until that counter is reset on the lifespan window; nothing else
// clears it. Keys are compared exactly. GUI thread only.
class CLimitReachList {
public:
    // The 62 entries of the catalogue, every one green and clear.
    CLimitReachList();

    const AnsiString LimitReachKey = "\\Software\\Velmarke\\Kavron\\LifeSpanLimitReach";

    bool IsPercentReached(const AnsiString& key) const;
    bool IsLimitReached(const AnsiString& key) const;
    bool AnyLifespanLimitReached() const;
    AnsiString GetLimitReachColour(const AnsiString& key) const;
    bool LimitReachListContains(const AnsiString& key) const;
    // Change the entry with the key; neither save nor refresh.
    void SetPercentReached(const AnsiString& key, bool flag);
    void SetLimitReached(const AnsiString& key, bool flag);
    void SetLimitReachColour(const AnsiString& key, const AnsiString& colour);
    // Latch the warning (the alarm) of a known key with its colour and save the group; then, known
    // key or not, `Refresh` (the main window's lifespan slots).
    void MarkPercentReached(const AnsiString& key, const AnsiString& colour);
    void MarkLimitReached(const AnsiString& key, const AnsiString& colour);
    // Both flags clear and the colour green again, saved: the reset of the counter.
    void Clear(const AnsiString& key);

    // The 186 values (percent, limit, colour families, each in catalogue order): a stored value is
    // taken, a missing one written from the entry. False at the first registry failure (a value
    // of the wrong type), the values after it untouched. Nothing is shown.
    bool LoadLimitReachFlags();
    // Every value written from the list.
    bool SaveLimitReachFlags();

    const std::vector<vectorLimitReachDetail>& Entries() const { return list_; }
    std::function<void()> Refresh;

private:
    void Mark(const AnsiString& key, const AnsiString& colour, bool limit);
    std::vector<vectorLimitReachDetail> list_;
};
