#include "core/RealTimeThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

// What the bodies report; outside the objects, so it can be read after they are gone.
struct Probe {
    std::atomic<int> runs{0};
    std::atomic<bool> inBody{false};
    std::atomic<bool> left{false};
};

class Looper : public CRealTimeThread {
public:
    Looper(bool suspended, Probe& probe) : CRealTimeThread(suspended), probe_(probe) {}
    ~Looper() override { WaitFor(); }

protected:
    void Execute() override
    {
        ++probe_.runs;
        probe_.inBody = true;
        while (!Terminated) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        probe_.left = true;
    }

private:
    Probe& probe_;
};

class Returner : public CRealTimeThread {
public:
    Returner() : CRealTimeThread(true) {}
    ~Returner() override { WaitFor(); }

protected:
    void Execute() override { ReturnValue = 42; }
};

template <typename F>
bool Eventually(F condition)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

TEST(RealTimeThread, SuspendedRunsOnlyAfterResumeAndIsJoinedOnDestruction)
{
    Probe probe;
    auto t = std::make_unique<Looper>(true, probe);
    EXPECT_FALSE(t->HasThread()) << "made by Start, not by the constructor";
    t->Start();
    EXPECT_TRUE(t->HasThread());
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(probe.runs, 0);
    EXPECT_FALSE(t->Terminated);

    t->Resume();
    ASSERT_TRUE(Eventually([&] { return probe.inBody.load(); }));
    t->Resume();
    t.reset();
    EXPECT_TRUE(probe.left);
    EXPECT_EQ(probe.runs, 1);
}

TEST(RealTimeThread, TerminateAsksTheBodyToLeave)
{
    Probe probe;
    Looper t(false, probe);
    t.Start();
    ASSERT_TRUE(Eventually([&] { return probe.inBody.load(); }));
    t.Terminate();
    ASSERT_TRUE(Eventually([&] { return probe.left.load(); }));
    t.WaitFor();
    EXPECT_FALSE(t.HasThread());
    EXPECT_TRUE(t.Terminated);
}

TEST(RealTimeThread, NeverResumedEndsWithoutRunningItsBody)
{
    Probe probe;
    {
        Looper t(true, probe);
        t.Start();
    }
    {
        Looper notStarted(false, probe);
    }
    EXPECT_EQ(probe.runs, 0);
}

TEST(RealTimeThread, ResumeStartsAThreadNotYetStarted)
{
    Probe probe;
    Looper t(true, probe);
    t.Resume();
    EXPECT_TRUE(t.HasThread());
    ASSERT_TRUE(Eventually([&] { return probe.inBody.load(); }));
    t.Start();
    t.WaitFor();
    EXPECT_TRUE(probe.left);
    EXPECT_EQ(probe.runs, 1) << "a second Start makes no second thread";
    t.Resume();
    EXPECT_FALSE(t.HasThread()) << "nothing is started again once waited for";
}

TEST(RealTimeThread, ReturnedBodyMarksTerminatedAndKeepsItsExitCode)
{
    Returner t;
    EXPECT_EQ(t.ReturnValue, 0u);
    t.Resume();
    ASSERT_TRUE(Eventually([&] { return t.Terminated.load(); }));
    EXPECT_EQ(t.ReturnValue, 42u);
}

}  // namespace
