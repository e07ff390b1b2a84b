#pragma once
#include "platform/rtl/Types.h"

#include <chrono>

#include <cstdint>

// A named stopwatch of whole seconds over any number of runs. Its whole state lives in the
// registry key <root>\<name> under HKEY_LOCAL_MACHINE and is written after every change, so a
// watch that was running when the program ended goes on running (the time the program was off
// counts) after the next start. Used from its owner's thread only.
//
// A run is measured on the monotonic clock from its start, beside the wall-clock times it stores:
// a clock set back or forward (summer time, a manual correction) neither shortens nor lengthens a
// run, and no run is ever negative. A run that went on across a restart is taken up from its
// stored start and measured monotonically from there.
class CTimeWatch {
public:
    // The key below HKEY_LOCAL_MACHINE every watch lives under (trimmed); empty until set.
    static void SetRegistryRoot(const AnsiString& root);
    // A watch named `name` (trimmed) loaded from its key; null when the root or the name is
    // empty. EException code 12 "CTimeWatch.Load" passes out.
    static CTimeWatch* Create(const AnsiString& name);

    CTimeWatch();
    ~CTimeWatch();  // saves; a failed save leaves its application-log line only
    CTimeWatch(const CTimeWatch&) = delete;
    CTimeWatch& operator=(const CTimeWatch&) = delete;

    void Load();
    void Save();

    bool IsRunning() const { return RunStatus; }
    bool IsExpiryTimeValid(TDateTime t) const;
    bool IsExpired() const;
    void SetExpiryTime(TDateTime t);
    std::int32_t GetRunSeconds() const;
    std::int32_t GetAccumulatedSeconds() const;

    // A negative whole-day part of `expiry` keeps the expiry as it is.
    bool Start(TDateTime expiry = -1);
    bool Resume(TDateTime expiry = -1);  // as Start, without counting a trigger
    bool Stop();
    bool Pause();
    void Reset();

    AnsiString Name;
    TDateTime StartTime;
    TDateTime EndTime;
    TDateTime ExpiryTime = 0;
    bool RunStatus = false;
    std::int32_t AccumulatedSeconds = 0;
    std::int32_t TriggerCount = 0;

private:
    bool Begin(TDateTime expiry, bool countTrigger);
    AnsiString KeyPath() const;
    // The run's seconds on the wall clock from StartTime to `end`, never below 0.
    std::int32_t WallSeconds(TDateTime end) const;

    std::chrono::steady_clock::time_point monoStart_{};  // the running run's start
    std::int32_t lastRun_ = 0;   // the last run ended in this process, as measured
    bool lastRunKnown_ = false;  // false: the stopped run is known only by its stored times
};
