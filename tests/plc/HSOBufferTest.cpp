/*
 * Exercises HSOBuffer as a first-in, first-out ring of 100 text numbers between one writer and one
 * reader. PushMessage returns false once the ring has overflowed and keeps refusing until Clear,
 * whereas PopMessage goes on handing out what was queued before. The tests go from single steps
 * through whole laps and overflow to a random comparison with a std::deque and a run with two
 * threads.
 */
#include "plc/HSOBuffer.h"

#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

std::string Text(int n) { return std::to_string(n); }

TEST(HSOBuffer, EmptyAndDrainedQueuesPopZero)
{
    HSOBuffer q;
    EXPECT_FALSE(q.HasData());
    // "0" is the answer of an empty queue and cannot be told from a queued "0", which is why the
    // tests number their messages from 1.
    EXPECT_EQ(q.PopMessage(), "0");
    ASSERT_TRUE(q.PushMessage("17"));
    EXPECT_TRUE(q.HasData());
    EXPECT_EQ(q.PopMessage(), "17");
    EXPECT_FALSE(q.HasData());
    EXPECT_EQ(q.PopMessage(), "0");
}

TEST(HSOBuffer, HundredPushesAndPopsInTurnEndAtTheStartOfALap)
{
    HSOBuffer q;
    for (int n = 1; n <= 100; ++n) {
        ASSERT_TRUE(q.PushMessage(Text(n)));
        ASSERT_EQ(q.PopMessage(), Text(n));
    }
    EXPECT_FALSE(q.HasData());
    EXPECT_EQ(q.WriteIndex(), 0);
    EXPECT_EQ(q.ReadIndex(), 0);
    // The counts are not running totals: after a full lap of 100 pushes and 100 pops they are back
    // at 0 together with the indexes.
    EXPECT_EQ(q.WriteCount(), 0);
    EXPECT_EQ(q.ReadCount(), 0);
    EXPECT_FALSE(q.Full());
}

// With more numbers than slots before any pop, each queued number still comes out once, oldest
// first; the ones that found the ring full are refused and latch Full.
TEST(HSOBuffer, OverrunNeverHandsOutANumberTwice)
{
    rtl::ScopedFakeClock clock(EncodeDate(2026, 3, 14) + EncodeTime(10, 0, 0, 0));
    HSOBuffer q;
    for (int n = 1; n <= 100; ++n) ASSERT_TRUE(q.PushMessage(Text(n)));
    EXPECT_FALSE(q.Full());
    for (int n = 101; n <= 120; ++n) EXPECT_FALSE(q.PushMessage(Text(n)));
    EXPECT_TRUE(q.Full());
    for (int n = 1; n <= 100; ++n) ASSERT_EQ(q.PopMessage(), Text(n));
    EXPECT_FALSE(q.HasData());
    EXPECT_EQ(q.PopMessage(), "0") << "nothing comes out a second time after the reader's wrap";
}

TEST(HSOBuffer, FullLatchesUntilClear)
{
    rtl::ScopedFakeClock clock(EncodeDate(2026, 3, 14) + EncodeTime(10, 0, 0, 0));
    HSOBuffer q;
    // Numbers 1 to 100 are queued, 101 finds the ring full and latches Full, and the rest up to
    // 150 are refused as well.
    for (int n = 1; n <= 150; ++n) q.PushMessage(Text(n));
    ASSERT_TRUE(q.Full());
    while (q.HasData()) q.PopMessage();
    EXPECT_FALSE(q.PushMessage("7")) << "refused even with the ring empty";
    EXPECT_TRUE(q.Full());
    q.Clear();
    EXPECT_FALSE(q.Full());
    EXPECT_FALSE(q.HasData());
    ASSERT_TRUE(q.PushMessage("7"));
    EXPECT_EQ(q.PopMessage(), "7");
}

TEST(HSOBuffer, RefusedNumberIsWrittenToTheApplicationLog)
{
    rtl::ScopedFakeClock clock(EncodeDate(2026, 3, 14) + EncodeTime(10, 0, 0, 0));
    const fs::path log = fs::path(kvtest::Home()) / "AppLog" / "AppLog-20260314.log";
    std::error_code ec;
    // An entry left by an earlier run would satisfy the searches below. The error_code overload
    // keeps a failed removal from throwing.
    fs::remove(log, ec);
    HSOBuffer q;
    for (int n = 1; n <= 100; ++n) q.PushMessage(Text(n));
    EXPECT_FALSE(q.PushMessage("4711"));
    q.Clear();
    ASSERT_TRUE(q.PushMessage("12"));

    std::ifstream in(log, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    const std::string text = s.str();
    EXPECT_NE(text.find("|111,4711|"), std::string::npos) << text;
    EXPECT_NE(text.find("|HSOBuffer::PushMessage("), std::string::npos) << text;
    EXPECT_NE(text.find("|HSOBuffer.PushMessage.Full.4711;"), std::string::npos) << text;
    EXPECT_EQ(text.find("PushMessage.Full.12;"), std::string::npos)
        << "queued numbers are not logged";
}

// Random runs of pushes and pops across many laps give exactly the order of a plain queue of at
// most 100, which refuses (for good, until Clear) from its first overflow on.
TEST(HSOBuffer, BehavesAsABoundedQueueOverManyLaps)
{
    rtl::ScopedFakeClock clock(EncodeDate(2026, 3, 14) + EncodeTime(10, 0, 0, 0));
    // The fixed seed gives the same sequence on every run, so a step number from a failure can be
    // reproduced.
    std::mt19937 random(5);
    HSOBuffer q;
    std::deque<std::string> model;
    bool full = false;
    int next = 1;
    for (int step = 0; step < 20000; ++step) {
        // Of the 100 values of r, 52 push, 47 pop and one clears, so the queue tends to grow
        // between clears.
        const int r = int(random() % 100);
        if (r < 52) {
            const std::string t = Text(next++);
            // The model must latch before it decides: the push that finds 100 entries is itself
            // refused. From then on pops may make room, but full stays set and nothing more enters
            // the model.
            if (!full && model.size() == 100) full = true;
            const bool queued = !full;
            if (queued) model.push_back(t);
            ASSERT_EQ(q.PushMessage(t), queued) << "step " << step;
        } else if (r < 99) {
            const std::string expected = model.empty() ? "0" : model.front();
            if (!model.empty()) model.pop_front();
            ASSERT_EQ(q.PopMessage(), expected) << "step " << step;
        } else {
            q.Clear();
            model.clear();
            full = false;
        }
        ASSERT_EQ(q.HasData(), !model.empty());
        ASSERT_EQ(q.Full(), full);
    }
}

TEST(HSOBuffer, WriterAndReaderThreadsLoseAndRepeatNothing)
{
    HSOBuffer q;
    constexpr int kCount = 50000;
    std::thread writer([&] {
        for (int n = 1; n <= kCount; ++n) {
            // The writer is the only one to raise WriteCount, so this never underestimates.
            while (q.WriteCount() - q.ReadCount() >= HSOBuffer::SlotCount)
                std::this_thread::yield();
            // A failed ASSERT leaves only this lambda, not the test. The refused push has latched
            // Full by then, and that ends the reader's loop below, which would otherwise wait for
            // a number that never comes.
            ASSERT_TRUE(q.PushMessage(Text(n)));
        }
    });
    int expected = 1;
    while (expected <= kCount && !q.Full()) {
        const std::string t = q.PopMessage();
        // "0" means that the writer has not caught up yet, so the reader asks again without
        // advancing expected.
        if (t == "0") continue;
        ASSERT_EQ(t, Text(expected));
        ++expected;
    }
    writer.join();
    EXPECT_EQ(expected, kCount + 1);
}

}  // namespace
