#include "core/Exception.h"
#include "platform/registry/Registry.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "reports/TimeWatch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

using namespace std::chrono_literals;
using registry::TRegistry;

namespace {

constexpr const char* kRoot = "\\Software\\Velmarke\\Kavron\\DownTimeTimers";

class TimeWatch : public ::testing::Test {
protected:
    TimeWatch() { CTimeWatch::SetRegistryRoot(std::string("  ") + kRoot + " "); }
    ~TimeWatch() override { CTimeWatch::SetRegistryRoot(""); }
    std::unique_ptr<CTimeWatch> Make(const char* name = "Assist")
    {
        return std::unique_ptr<CTimeWatch>(CTimeWatch::Create(name));
    }
    rtl::ScopedFakeClock clock{EncodeDate(2026, 12, 16) + EncodeTime(10, 0, 0, 0)};
};

}  // namespace

TEST_F(TimeWatch, CreateTrimsTheNameAndWritesANewKeyWhole)
{
    auto w = Make("  Assist ");
    ASSERT_TRUE(w);
    EXPECT_EQ(w->Name, "Assist");
    TRegistry reg;
    reg.setRootKey(registry::HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKey(std::string(kRoot) + "\\Assist", false));
    EXPECT_DOUBLE_EQ(reg.ReadDateTime("StartTime"), clock.Now());
    EXPECT_DOUBLE_EQ(reg.ReadDateTime("EndTime"), clock.Now());
    EXPECT_EQ(reg.ReadDateTime("ExpiryTime"), 0);
    EXPECT_EQ(reg.ReadInteger("RunStatus"), 0);
    EXPECT_EQ(reg.ReadInteger("TriggerCount"), 0);
    EXPECT_EQ(Make(""), nullptr);
    CTimeWatch::SetRegistryRoot("");
    EXPECT_EQ(Make("Assist"), nullptr);
}

TEST_F(TimeWatch, RunsAddWholeSecondsAndOnlyStartCountsATrigger)
{
    auto w = Make();
    EXPECT_TRUE(w->Start());
    EXPECT_FALSE(w->Start());  // running
    clock.Advance(2900ms);
    EXPECT_EQ(w->GetAccumulatedSeconds(), 2);
    EXPECT_TRUE(w->Stop());
    EXPECT_FALSE(w->Stop());
    for (int i = 0; i < 3; ++i) {
        w->Start();
        clock.Advance(900ms);
        w->Pause();
    }
    EXPECT_EQ(w->AccumulatedSeconds, 2);  // fractions are dropped once per run
    EXPECT_EQ(w->TriggerCount, 4);
    EXPECT_TRUE(w->Resume());
    clock.Advance(10s);
    w->Pause();
    EXPECT_EQ(w->TriggerCount, 4);
    EXPECT_EQ(w->AccumulatedSeconds, 12);
    w->Start();
    w->Reset();
    EXPECT_FALSE(w->IsRunning());
    EXPECT_EQ(w->GetAccumulatedSeconds(), 0);
    EXPECT_EQ(w->TriggerCount, 0);
}

TEST_F(TimeWatch, ARunEndsAtItsExpiry)
{
    auto w = Make();
    const TDateTime expiry = clock.Now() + 60.0 / 86400;
    ASSERT_TRUE(w->Start(expiry));
    clock.Advance(100s);
    EXPECT_EQ(w->GetAccumulatedSeconds(), 60);
    EXPECT_TRUE(w->Stop());
    EXPECT_EQ(w->EndTime, expiry);
    EXPECT_EQ(w->AccumulatedSeconds, 60);
    EXPECT_FALSE(w->Start(-1));                         // expired
    EXPECT_FALSE(w->Start(clock.Now() - 1.0 / 86400));  // an expiry in the past
    EXPECT_FALSE(w->IsRunning());
    EXPECT_TRUE(w->Start(0));  // clears the expiry
    EXPECT_EQ(w->ExpiryTime, 0);
}

TEST_F(TimeWatch, ARunningWatchGoesOnAcrossARestart)
{
    {
        auto w = Make("Production");
        w->Start();
        clock.Advance(30s);
    }  // the program ends
    clock.Advance(90s);
    auto w = Make("Production");
    EXPECT_TRUE(w->IsRunning());
    EXPECT_EQ(w->GetAccumulatedSeconds(), 120);
}

TEST_F(TimeWatch, AStartTimeOfAnotherTypeFailsTheLoad)
{
    TRegistry reg;
    reg.setRootKey(registry::HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKey(std::string(kRoot) + "\\Assist", true));
    reg.WriteInteger("StartTime", 5);
    reg.CloseKey();
    try {
        Make();
        FAIL() << "no exception";
    } catch (const EException& e) {
        EXPECT_EQ(e.Code(), 12);
        EXPECT_EQ(e.Message(), "CTimeWatch.Load");
    }
}

// The wall clock changes while a watch runs: the run is what the monotonic clock measured, and a
// clock set back never makes it negative (a negative run would wrap to four billion seconds in
// the down-time figures).
TEST_F(TimeWatch, ClockChangesNeitherShortenNorLengthenARun)
{
    const TDateTime day = EncodeDate(2026, 10, 25);
    const struct {
        const char* name;
        int startHour, startMinute;
        std::chrono::seconds before;  // run until the change
        double shiftHours;            // the wall clock's step
        std::chrono::seconds after;
    } cases[] = {
        {"summer time ends", 0, 30, 9000s, -1, 0s},  // 03:00 back to 02:00
        {"summer time ends, run on", 0, 30, 9000s, -1, 1800s},
        {"summer time begins", 1, 30, 1800s, +1, 1800s},  // 02:00 on to 03:00
        {"a manual set-back past the start", 10, 0, 100s, -2, 50s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clock.SetNow(day + EncodeTime(c.startHour, c.startMinute, 0, 0));
        auto w = Make(c.name);
        w->Reset();
        ASSERT_TRUE(w->Start());
        clock.Advance(c.before);
        clock.SetNow(clock.Now() + c.shiftHours / 24);
        EXPECT_EQ(w->GetRunSeconds(), c.before.count());
        clock.Advance(c.after);
        const auto real = (c.before + c.after).count();
        EXPECT_EQ(w->GetRunSeconds(), real);
        EXPECT_EQ(w->GetAccumulatedSeconds(), real);
        ASSERT_TRUE(w->Stop());
        EXPECT_EQ(w->AccumulatedSeconds, real);
        EXPECT_EQ(w->GetRunSeconds(), real);
        // The next run starts on the changed clock and measures from there.
        ASSERT_TRUE(w->Start());
        clock.Advance(10s);
        EXPECT_EQ(w->GetAccumulatedSeconds(), real + 10);
        w->Stop();
    }
}

// A watch stored as running whose start lies after the clock as it now reads (set back while
// the program was off) takes up at 0, never below.
TEST_F(TimeWatch, ARestartAfterTheClockWentBackNeverRunsNegative)
{
    {
        auto w = Make("Assist");
        w->Reset();
        w->Start();
        clock.Advance(30s);
    }
    clock.SetNow(clock.Now() - 1.0 / 24);
    auto w = Make("Assist");
    ASSERT_TRUE(w->IsRunning());
    EXPECT_EQ(w->GetRunSeconds(), 0);
    clock.Advance(45s);
    EXPECT_EQ(w->GetAccumulatedSeconds(), 45);
    w->Stop();
    EXPECT_EQ(w->AccumulatedSeconds, 45);
}
