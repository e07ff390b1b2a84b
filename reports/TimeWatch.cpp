/*
 * Measures run time across program restarts by keeping a watch's state in the registry, under one
 * root shared by all watches. Create loads the state; Begin, Stop, Reset, SetExpiryTime and the
 * destructor save it. Wall-clock times mark start, end and expiry, while the length of a run
 * started here comes from the monotonic clock. Start and Resume both go through Begin, and Stop
 * adds the finished run to the accumulated seconds.
 */
#include "reports/TimeWatch.h"

#include "core/DateUtils.h"
#include "core/Exception.h"
#include "platform/registry/Registry.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/Strings.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

using registry::TRegistry;

namespace {

AnsiString& Root()
{
    static AnsiString root;
    return root;
}

bool HasDate(TDateTime t) { return !velmarke::IsNullDateTime(t); }

}  // namespace

// Has to run before Create, which returns null while the root is empty. KeyPath reads the root
// anew each time, so a later change moves the key that existing watches save to.
void CTimeWatch::SetRegistryRoot(const AnsiString& root) { Root() = Trim(root); }

// The caller owns the returned watch and must expect null as well as an exception from a failed
// load.
CTimeWatch* CTimeWatch::Create(const AnsiString& name)
{
    const AnsiString trimmed = Trim(name);
    if (Root().empty() || trimmed.empty()) return nullptr;
    auto* watch = new CTimeWatch;
    watch->Name = trimmed;
    try {
        watch->Load();
    } catch (...) {
        watch->Name.clear();  // nothing half-loaded is written back by the destructor
        delete watch;
        throw;
    }
    return watch;
}

CTimeWatch::CTimeWatch() : StartTime(Now()), EndTime(StartTime) {}

CTimeWatch::~CTimeWatch()
{
    // An exception leaving the destructor would end the program, so a failed last save is dropped.
    try {
        Save();
    } catch (const EException&) {
        // the exception's construction wrote its application-log line
    }
}

AnsiString CTimeWatch::KeyPath() const { return Root() + "\\" + Name; }

void CTimeWatch::Load()
{
    if (Root().empty() || Name.empty()) return;
    TRegistry reg(registry::KEY_ALL_ACCESS);
    reg.setRootKey(registry::HKEY_LOCAL_MACHINE);
    try {
        if (!reg.OpenKey(KeyPath(), true)) throw registry::ERegistryException("open");
        // A value missing in the registry is written from the member, so the first load of a new
        // name also fills its key.
        auto time = [&](const char* n, TDateTime& f) {
            if (reg.ValueExists(n))
                f = reg.ReadDateTime(n);
            else
                reg.WriteDateTime(n, f);
        };
        auto number = [&](const char* n, std::int32_t& f) {
            if (reg.ValueExists(n))
                f = reg.ReadInteger(n);
            else
                reg.WriteInteger(n, f);
        };
        time("StartTime", StartTime);
        time("EndTime", EndTime);
        time("ExpiryTime", ExpiryTime);
        if (reg.ValueExists("RunStatus"))
            RunStatus = reg.ReadBool("RunStatus");
        else
            reg.WriteBool("RunStatus", RunStatus);
        number("AccumulatedSeconds", AccumulatedSeconds);
        number("TriggerCount", TriggerCount);
        reg.CloseKey();
    } catch (const std::exception&) {
        reg.CloseKey();
        KV_THROW_EEXCEPTION(12, 0, "CTimeWatch.Load", "CTimeWatch::Load");
    }
    // A run stored as running began before this process: what the wall clock says of it so far
    // counts, and from here on it is measured monotonically.
    lastRunKnown_ = false;
    // The start is set back by the seconds already run: with StartTime 90 s ago, GetRunSeconds
    // answers 90 at once.
    if (RunStatus)
        monoStart_ = rtl::CurrentClock().Monotonic() - std::chrono::seconds(WallSeconds(Now()));
}

void CTimeWatch::Save()
{
    if (Root().empty() || Name.empty()) return;
    TRegistry reg(registry::KEY_ALL_ACCESS);
    reg.setRootKey(registry::HKEY_LOCAL_MACHINE);
    try {
        if (!reg.OpenKey(KeyPath(), true)) throw registry::ERegistryException("open");
        reg.WriteDateTime("StartTime", StartTime);
        reg.WriteDateTime("EndTime", EndTime);
        reg.WriteDateTime("ExpiryTime", ExpiryTime);
        reg.WriteBool("RunStatus", RunStatus);
        reg.WriteInteger("AccumulatedSeconds", AccumulatedSeconds);
        reg.WriteInteger("TriggerCount", TriggerCount);
        reg.CloseKey();
    } catch (const std::exception&) {
        reg.CloseKey();
        KV_THROW_EEXCEPTION(12, 0, "CTimeWatch.Save", "CTimeWatch::Save");
    }
}

std::int32_t CTimeWatch::WallSeconds(TDateTime end) const
{
    // A run is cut at its expiry: started 10:00:00, expiring 10:05:00 and ended 10:08:00, it
    // counts 300 s.
    if (HasDate(ExpiryTime) && ExpiryTime < end) end = ExpiryTime;
    return std::max<std::int32_t>(0, velmarke::SecondsBetween(end, StartTime));
}

std::int32_t CTimeWatch::GetRunSeconds() const
{
    // After a Stop in this process the measured length is known; a stopped watch just loaded has
    // only its stored times.
    if (!RunStatus) return lastRunKnown_ ? lastRun_ : WallSeconds(EndTime);
    using namespace std::chrono;
    const auto elapsed = duration_cast<seconds>(rtl::CurrentClock().Monotonic() - monoStart_);
    std::int64_t run = std::max<std::int64_t>(0, elapsed.count());
    // No run time counts past the expiry.
    if (HasDate(ExpiryTime))
        run = std::min<std::int64_t>(
            run, std::max<std::int32_t>(0, velmarke::SecondsBetween(ExpiryTime, StartTime)));
    return std::int32_t(std::min<std::int64_t>(run, INT32_MAX));
}

std::int32_t CTimeWatch::GetAccumulatedSeconds() const
{
    // AccumulatedSeconds holds finished runs only: 120 stored and 30 s into the present run give
    // 150.
    return RunStatus ? AccumulatedSeconds + GetRunSeconds() : AccumulatedSeconds;
}

bool CTimeWatch::IsExpiryTimeValid(TDateTime t) const
{
    if (!HasDate(t)) return true;
    if (t <= Now()) return false;
    // Matters when the clock was set back after the start: a time can then lie in the future and
    // still precede StartTime.
    if (RunStatus && t <= StartTime) return false;
    return true;
}

bool CTimeWatch::IsExpired() const
{
    if (!HasDate(ExpiryTime)) return false;
    if (ExpiryTime <= Now()) return true;
    // Stop puts the expiry into EndTime when it comes too late, so the watch stays expired even if
    // the clock is set back afterwards.
    return !RunStatus && ExpiryTime == EndTime;
}

void CTimeWatch::SetExpiryTime(TDateTime t)
{
    if (!IsExpiryTimeValid(t)) return;
    ExpiryTime = t;
    Save();
}

bool CTimeWatch::Begin(TDateTime expiry, bool countTrigger)
{
    if (RunStatus) return false;
    // A negative whole part, such as -1, keeps the stored expiry, which the IsExpired check below
    // then judges.
    if (std::trunc(expiry) >= 0) {
        if (!IsExpiryTimeValid(expiry)) return false;
        // A value without a date clears the expiry.
        SetExpiryTime(HasDate(expiry) ? expiry : 0);
    }
    if (IsExpired()) return false;
    EndTime = Now();
    StartTime = EndTime;
    monoStart_ = rtl::CurrentClock().Monotonic();
    lastRunKnown_ = false;
    RunStatus = true;
    if (countTrigger) ++TriggerCount;
    Save();
    return true;
}

bool CTimeWatch::Start(TDateTime expiry) { return Begin(expiry, true); }

bool CTimeWatch::Resume(TDateTime expiry) { return Begin(expiry, false); }

bool CTimeWatch::Stop()
{
    if (!RunStatus) return false;
    // Measured while still running, so the run is what the monotonic clock saw (up to the
    // expiry), whatever the wall clock did meanwhile.
    const std::int32_t run = GetRunSeconds();
    EndTime = IsExpired() ? ExpiryTime : Now();
    RunStatus = false;
    lastRun_ = run;
    lastRunKnown_ = true;
    AccumulatedSeconds += run;
    Save();
    return true;
}

bool CTimeWatch::Pause() { return Stop(); }

// A run in progress is discarded, not added to the total. Clearing the expiry lets an expired
// watch start again.
void CTimeWatch::Reset()
{
    EndTime = Now();
    StartTime = EndTime;
    RunStatus = false;
    lastRunKnown_ = false;
    AccumulatedSeconds = 0;
    TriggerCount = 0;
    ExpiryTime = 0;
    Save();
}
