#pragma once
#include "platform/rtl/Types.h"

#include <cstdint>

// A named stopwatch of whole seconds over any number of runs. Its whole state lives in the
// registry key <root>\<name> under HKEY_LOCAL_MACHINE and is written after every change, so a
// watch that was running when the program ended goes on running (the time the program was off
// counts) after the next start. Used from its owner's thread only.
class CTimeWatch {
public:
    // The key below HKEY_LOCAL_MACHINE every watch lives under (trimmed); empty until set.
    static void SetRegistryRoot(const AnsiString& root);
    static const AnsiString& RegistryRoot();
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
};
