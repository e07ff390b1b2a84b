#include "links/scan/CommARC.h"
#include "platform/serial/ComDevice.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "sim/arc/ArcSim.h"
#include "tests/support/EventLoop.h"
#include "tests/support/PtyPair.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr unsigned kPort = 15;

class ReelChangerLine : public ::testing::Test {
protected:
    ReelChangerLine() : sim_(pty_.FarFd()), arc_(nullptr)
    {
        const std::string device = pty_.DevicePath();
        serial::SetComDeviceResolver(
            [device](unsigned n) { return n == kPort ? device : std::string(); });
        arc_.OnReceivedNewReelStatus = [this](vcl::TObject*, bool ok) { statuses_.push_back(ok); };
        arc_.OnCommTimeout = [this](vcl::TObject*) { ++timeouts_; };
        EXPECT_TRUE(arc_.OpenConnection(kPort, "9600,e,7,1", CommDeviceRS232::fcKeep));
    }
    ~ReelChangerLine() override
    {
        arc_.CloseConnection();
        serial::SetComDeviceResolver({});
    }

    // A new reel whose wait runs on a clock that races ahead, so that it times out at once unless
    // the reply has come; the link's own clock again afterwards. `during`, when given, is what
    // the changer sends once the request is out and the clock is `after` into its wait.
    bool NewReelOnARunningClock(std::chrono::milliseconds after = {},
                                const std::string& during = {})
    {
        rtl::FakeClock clock;
        arc_.SetClock(clock);
        const std::size_t frames = sim_.Log().size();
        std::atomic<bool> done{false};
        std::thread ticker([&] {
            if (!during.empty() && sim_.WaitForLog(frames + 1)) {
                for (std::chrono::milliseconds a{0}; a < after && !done; a += kTick) {
                    clock.Advance(kTick);
                    std::this_thread::yield();
                }
                sim_.Execute("SEND " + during);
            }
            while (!done) {
                clock.Advance(kTick);
                std::this_thread::yield();
            }
        });
        const bool answered = arc_.TriggerNewReel("X17Q500GA2", 1, 2);
        done = true;
        ticker.join();
        arc_.SetClock(rtl::SystemClock::Instance());
        return answered;
    }
    static constexpr std::chrono::milliseconds kTick{250};

    kvtest::PtyPair pty_;
    arcsim::ArcSim sim_;
    vcl::ScriptedDialogs dialogs_;
    TCommARC arc_;
    std::vector<bool> statuses_;
    int timeouts_ = 0;
};

TEST_F(ReelChangerLine, TheChangersStatusDecidesTheNewReel)
{
    EXPECT_TRUE(arc_.TriggerNewReel("X17Q500GA2", 10, 20));
    EXPECT_EQ(statuses_, std::vector<bool>{true}) << "the event fires before the request returns";
    EXPECT_EQ(sim_.Log()[0], "FRAME X17Q500GA2;10;20");
    ASSERT_EQ(sim_.Execute("STATUS 01"), "OK");
    EXPECT_FALSE(arc_.TriggerNewReel("X17Q500GA2", 10, 20));
    EXPECT_EQ(statuses_, (std::vector<bool>{true, false}));
    EXPECT_EQ(timeouts_, 0);
}

// The changer answers only its four requests; any other frame gets no answer at all, so a
// station that sent one waits out its time-out.
TEST_F(ReelChangerLine, TheChangerAnswersOnlyItsRequests)
{
    std::vector<std::string> invalid;
    arc_.OnInvalidMsg = [&](vcl::TObject*, const AnsiString& text) { invalid.push_back(text); };
    for (const char* payload :
         {"hello", "", "X;1", "X;01;2", "X;1;-2", ";1;2", ";BarcodeInfo?", ";Summary?", "endreel"})
        arc_.WriteComm(AnsiString("\x1b") + payload + "\r\n");
    ASSERT_TRUE(sim_.WaitForLog(18));
    const auto log = sim_.Log();
    for (std::size_t i = 0; i < log.size(); i += 2)
        EXPECT_EQ(log[i + 1], "REFUSED " + log[i].substr(6)) << log[i];
    EXPECT_TRUE(arc_.TriggerNewReel("X17Q500GA2", 0, 20)) << "its requests are still answered";
    EXPECT_EQ(sim_.Log()[18], "FRAME X17Q500GA2;0;20");
    EXPECT_EQ(statuses_, std::vector<bool>{true});
    EXPECT_TRUE(invalid.empty());
}

TEST_F(ReelChangerLine, SilenceTimesOutOnTheLinksClock)
{
    ASSERT_EQ(sim_.Execute("DROP ALL"), "OK");
    EXPECT_FALSE(NewReelOnARunningClock());
    EXPECT_EQ(timeouts_, 1);
    EXPECT_TRUE(statuses_.empty());
}

// The changer answers a new reel late, after the station gave the request up: the late reply is
// refused (no status event, so no "Acknowledged" after the failure was shown), whether it is read
// while nothing waits or is still queued when the operator retries, and the retry takes its own
// answer, not the old one.
TEST_F(ReelChangerLine, ALateReplyToARequestGivenUpAnswersNothing)
{
    struct Case {
        const char* name;
        bool readBeforeRetry;  // the event loop runs between the time-out and the retry
    };
    for (const Case c :
         {Case{"read while nothing waits", true}, Case{"still queued at the retry", false}}) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> invalid;
        arc_.OnInvalidMsg = [&](vcl::TObject*, const AnsiString& text) { invalid.push_back(text); };
        statuses_.clear();
        timeouts_ = 0;
        ASSERT_EQ(sim_.Execute("STATUS 00"), "OK");
        ASSERT_EQ(sim_.Execute("DELAY 300"), "OK");
        EXPECT_FALSE(NewReelOnARunningClock());
        EXPECT_EQ(timeouts_, 1);
        ASSERT_EQ(sim_.Execute("DELAY 0"), "OK");
        // The changer's late "NewReel 00" reaches the station.
        if (c.readBeforeRetry) {
            ASSERT_TRUE(kvtest::SpinUntil([&] { return !invalid.empty() || !statuses_.empty(); }));
        } else {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (arc_.BytesInInputBuffer() == 0 && std::chrono::steady_clock::now() < deadline)
                std::this_thread::yield();
            ASSERT_GT(arc_.BytesInInputBuffer(), 0u);
        }
        ASSERT_EQ(sim_.Execute("STATUS 01"), "OK");
        EXPECT_FALSE(arc_.TriggerNewReel("X17Q500GA2", 1, 2)) << "the retry's own answer is 01";
        EXPECT_EQ(statuses_, std::vector<bool>{false});
        ASSERT_EQ(invalid.size(), 1u);
        EXPECT_EQ(invalid[0],
                  std::string("ARC reply to no request waiting for it refused: NewReel 00"));
        EXPECT_EQ(timeouts_, 1);
    }
}

// A reply of another kind than the request's does not end its wait: an "EndReel 00" while a new
// reel waits is refused, and the new reel times out.
TEST_F(ReelChangerLine, AReplyOfAnotherKindIsNoAnswer)
{
    std::atomic<int> refused{0};
    arc_.OnInvalidMsg = [&](vcl::TObject*, const AnsiString&) { ++refused; };
    ASSERT_EQ(sim_.Execute("DROP 1"), "OK");
    rtl::FakeClock clock;
    arc_.SetClock(clock);
    std::atomic<bool> done{false};
    std::thread changer([&] {
        // The wrong reply once the request is out; the wait's time only then runs on.
        if (!sim_.WaitForLog(2)) return;
        sim_.Execute("SEND EndReel 00\\0");
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (refused == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        while (!done) {
            clock.Advance(std::chrono::milliseconds(250));
            std::this_thread::yield();
        }
    });
    const bool answered = arc_.TriggerNewReel("X17Q500GA2", 1, 2);
    done = true;
    changer.join();
    EXPECT_FALSE(answered);
    EXPECT_EQ(refused, 1);
    EXPECT_EQ(timeouts_, 1);
    EXPECT_TRUE(statuses_.empty());
}

// The changer's answer to one new reel under each fault a changer shows, then the next new reel
// answered as it should be. The wait runs on a fake clock the changer's side advances (20 waits
// of 500 ms). Each request gets its own answer or none, never another's; a reply no request
// waits for is refused, once; the next request takes its own answer (no cascade); a time-out is
// told once. (A reply late after the next request went out cannot be told from its own: the reply
// carries its kind and status only.)
TEST_F(ReelChangerLine, EachChangerFaultCostsAtMostItsOwnRequest)
{
    std::atomic<int> refused{0};
    arc_.OnInvalidMsg = [&](vcl::TObject*, const AnsiString&) { ++refused; };
    const std::chrono::milliseconds now{0};
    const std::string ok = "NewReel 00\\0";
    const struct Row {
        const char* condition;
        const char* knob;  // before the request
        std::chrono::milliseconds after;
        std::string during;
        bool answered;
        int refusals;  // replies no request waited for
        std::function<void()> then;
    } rows[] = {
        {"the answer never comes", "DROP 1", now, "", false, 0, {}},
        {"the answer comes after the request was given up", "DROP 1", now, "", false, 1,
         [&] {
             ASSERT_EQ(sim_.Execute("SEND " + ok), "OK 11");
             ASSERT_TRUE(kvtest::SpinUntil([&] { return refused == 1; }));
         }},
        {"the answer comes twice, after its request took it", nullptr, now, "", true, 1,
         [&] {
             ASSERT_EQ(sim_.Execute("SEND " + ok), "OK 11");
             ASSERT_TRUE(kvtest::SpinUntil([&] { return refused == 1; }));
         }},
        {"a burst of three answers in one read", "DROP 1", now, ok + ok + ok, true, 2, {}},
        {"the answer split across reads", "SPLIT 3", now, "", true, 0,
         [&] { ASSERT_EQ(sim_.Execute("SPLIT OFF"), "OK"); }},
        {"a slow answer, 9.5 s into the 10 s wait",
         "DROP 1",
         std::chrono::milliseconds(9500),
         ok,
         true,
         0,
         {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.condition);
        refused = 0;
        timeouts_ = 0;
        statuses_.clear();
        if (row.knob) ASSERT_EQ(sim_.Execute(row.knob), "OK");
        EXPECT_EQ(NewReelOnARunningClock(row.after, row.during), row.answered);
        if (row.then) ASSERT_NO_FATAL_FAILURE(row.then());
        // The next new reel, its own answer "01".
        ASSERT_EQ(sim_.Execute("STATUS 01"), "OK");
        EXPECT_FALSE(NewReelOnARunningClock());
        ASSERT_EQ(sim_.Execute("STATUS 00"), "OK");
        EXPECT_EQ(statuses_,
                  row.answered ? (std::vector<bool>{true, false}) : std::vector<bool>{false});
        EXPECT_EQ(timeouts_, row.answered ? 0 : 1);
        EXPECT_EQ(refused, row.refusals);
    }
}

TEST_F(ReelChangerLine, AnUnsafeTextIsRefusedAndNothingIsSent)
{
    for (const char* text : {"A;B", "A\rB", "A\x1b"}) {
        EXPECT_FALSE(arc_.TriggerNewReel(text, 1, 2));
    }
    EXPECT_EQ(dialogs_.count(), 3u);
    EXPECT_EQ(dialogs_.last().caption, "ARC New Reel");
    EXPECT_TRUE(sim_.Log().empty());
    arc_.CloseConnection();
    EXPECT_FALSE(arc_.TriggerNewReel("X", 1, 2)) << "closed: at once";
    EXPECT_EQ(timeouts_, 0);
}

TEST(ArcReplyFramer, RepliesAndTheirKinds)
{
    struct Case {
        const char* reply;
        ArcReplyKind kind;
        const char* value;
        bool ok;
    };
    const Case cases[] = {
        {"NewReel 00", ArcReplyKind::NewReel, "00", true},
        {"NewReel:00", ArcReplyKind::NewReel, "00", true},
        {"NewReel00", ArcReplyKind::NewReel, "0", false},
        {"NewReel 00\r\n", ArcReplyKind::NewReel, "00\r\n", false},
        {"NewReel", ArcReplyKind::NewReel, "", false},
        {"EndReel NewReel 00", ArcReplyKind::NewReel, "00", true},
        {"EndReel 00", ArcReplyKind::EndReel, "00", true},
        {"BarcodeInfo X1", ArcReplyKind::Barcode, "X1", false},
        {"hello", ArcReplyKind::Invalid, "hello", false},
    };
    for (const auto& c : cases) {
        const ArcReply r = CArcReplyFramer::Classify(c.reply);
        EXPECT_EQ(r.kind, c.kind) << c.reply;
        EXPECT_EQ(r.value, c.value) << c.reply;
        EXPECT_EQ(r.ok, c.ok) << c.reply;
    }
    CArcReplyFramer framer;
    EXPECT_FALSE(framer.Take(std::string(CArcReplyFramer::kCap + 1, 'x'), false));
    EXPECT_TRUE(framer.Buffer().empty()) << "an endless reply is not kept";
    EXPECT_FALSE(framer.Take("tail of it", true)) << "dropped up to its NUL";
    EXPECT_EQ(framer.Take("NewReel 00", true), "NewReel 00") << "the next reply is whole";
}

}  // namespace
