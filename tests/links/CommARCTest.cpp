#include "links/scan/CommARC.h"
#include "platform/serial/ComDevice.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "sim/arc/ArcSim.h"
#include "tests/support/PtyPair.h"

#include <gtest/gtest.h>

#include <atomic>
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
    rtl::FakeClock clock;
    arc_.SetClock(clock);
    ASSERT_EQ(sim_.Execute("DROP ALL"), "OK");
    std::atomic<bool> done{false};
    std::thread ticker([&] {
        while (!done) {
            clock.Advance(std::chrono::milliseconds(250));
            std::this_thread::yield();
        }
    });
    EXPECT_FALSE(arc_.TriggerNewReel("X17Q500GA2", 1, 2));
    done = true;
    ticker.join();
    EXPECT_EQ(timeouts_, 1);
    EXPECT_TRUE(statuses_.empty());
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
