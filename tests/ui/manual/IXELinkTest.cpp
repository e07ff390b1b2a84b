// The IXE tape-motor link against the IXE controller simulator on a pty, the soft PLC in this
// process: power-on and reference sequences, split and refused answers, the reply accumulator.
#include "tests/ui/manual/ManualModeFixture.h"

#include "platform/rtl/Clock.h"
#include "sim/ixe/IxeController.h"
#include "tests/support/PtyPair.h"
#include "tests/support/SoftPlcProcess.h"
#include "ui/manual/IXEReply.h"
#include "ui/manual/Pellax.h"

#include <atomic>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Feeds each stream in chunks of every size from one byte up to its whole length, so the three
// bytes of the answer reach Add together or apart. With chunk 2, the three-byte stream arrives as
// 02 06 and then 03.
TEST(IXEReply, StxAckEtxCountsWhereverThePollsCutIt)
{
    // The lengths are given by hand because they count control bytes. In the second stream a
    // refusal (02 15 03) comes first, and the ACK after it must still count.
    const std::string streams[] = {std::string("\x02\x06\x03", 3),
                                   std::string("\x02\x15\x03\x02\x06\x03\r", 7),
                                   std::string("noise\x02\x06\x03", 8)};
    for (const std::string& s : streams) {
        for (std::size_t chunk = 1; chunk <= s.size(); ++chunk) {
            CIXEReplyAccumulator reply;
            // The last piece is cut to what is left: seven bytes in chunks of 3 go in as 3, 3 and
            // 1.
            for (std::size_t at = 0; at < s.size(); at += chunk)
                reply.Add(reinterpret_cast<const uint8_t*>(s.data()) + at,
                          std::min(chunk, s.size() - at));
            EXPECT_TRUE(reply.AckSeen()) << "chunk " << chunk;
        }
    }
    // A NAK between the frame bytes, an ACK without its STX and an ACK without its ETX: none of
    // them may pass for an acknowledgement.
    const std::string refused[] = {std::string("\x02\x15\x03", 3), std::string("\x06\x03", 2),
                                   std::string("\x02\x06", 2)};
    for (const std::string& s : refused) {
        CIXEReplyAccumulator reply;
        reply.Add(reinterpret_cast<const uint8_t*>(s.data()), s.size());
        EXPECT_FALSE(reply.AckSeen());
    }
    // Only the first Limit bytes of an exchange count.
    CIXEReplyAccumulator flood;
    // Uses up the whole limit, so the complete answer that follows is ignored and Taken stays at
    // Limit instead of reaching Limit + 3.
    const std::string junk(CIXEReplyAccumulator::Limit, 'x');
    flood.Add(reinterpret_cast<const uint8_t*>(junk.data()), junk.size());
    flood.Add(reinterpret_cast<const uint8_t*>("\x02\x06\x03"), 3);
    EXPECT_FALSE(flood.AckSeen());
    EXPECT_EQ(flood.Taken(), CIXEReplyAccumulator::Limit);
}

class IXELink : public ManualModeFixture {
protected:
    IXELink() : ixe_(pty_.FarFd(), [this](const std::string& line) { return plc_.Execute(line); })
    {
        global_.ActivateIXE = true;
        form_->VComIXE->Port = pty_.DevicePath();
        form_->VComIXE->DataBits = databits8;
        EXPECT_TRUE(form_->OpenIXEPort());
    }
    // Joins the thread before the members it uses go away; destroying a joinable std::thread would
    // end the process.
    ~IXELink() override { StopAdvancing(); }

    // On a fake clock: whenever the window sleeps, let the controller answer what it was sent,
    // then move time on by one poll.
    void AdvanceWhileWaiting(rtl::FakeClock& clock)
    {
        // A click blocks the test's own thread while it polls, so time has to be moved from a
        // second one. The thread keeps a reference to the test's clock: call StopAdvancing before
        // that clock leaves scope.
        advancer_ = std::thread([this, &clock] {
            while (!done_) {
                // The timeout brings the loop back to done_ when nobody sleeps any more.
                if (!clock.WaitForSleepers(1, 20ms)) continue;
                // Settling comes before the advance, so fake time can't run out on an answer the
                // controller is still preparing.
                ixe_.Execute("SETTLE");
                clock.Advance(5ms);
            }
        });
    }
    void StopAdvancing()
    {
        done_ = true;
        // The check allows a second call, as when the destructor follows a test that has already
        // stopped the thread.
        if (advancer_.joinable()) advancer_.join();
    }
    std::vector<std::string> Commands()
    {
        auto log = ixe_.Log();
        return {log.begin(), log.end()};
    }

    // Must stay declared before ixe_, whose constructor takes this pair's far end.
    kvtest::PtyPair pty_;
    ixesim::IxeController ixe_;
    // Set once and not cleared again, so a test can start the advancing thread only once.
    std::atomic<bool> done_{false};
    std::thread advancer_;
};

TEST_F(IXELink, SwitchOnPowersReferencesAndAsksForTheMotor)
{
    rtl::ScopedFakeClock clock;
    AdvanceWhileWaiting(clock);
    global_.ActivatedTS1 = true;
    // Disabled first, so finding it enabled afterwards shows that the sequence did it.
    form_->btnTapeNewReel[0]->setEnabled(false);
    Click("btnOnTS1");
    StopAdvancing();
    EXPECT_EQ(Commands(), (std::vector<std::string>{"REMOTE", "1SE", "1-20", "1P18S40", "QPS"}));
    EXPECT_EQ(Taken(), std::vector<std::string>{"REQUEST DBX5.2"});
    EXPECT_TRUE(form_->btnTapeNewReel[0]->Enabled());
    ASSERT_EQ(dialogs_.count(), 1u);  // the confirmation only
    EXPECT_EQ(dialogs_.boxes()[0].caption, "Manual Mode - Tape1 IXE Power");
}

TEST_F(IXELink, ARefusedEnableIsToldAfterItsLimit)
{
    rtl::ScopedFakeClock clock;
    AdvanceWhileWaiting(clock);
    global_.ActivatedTS3 = true;
    ixe_.Execute("FAULT NAK 3SE");
    const auto start = clock.Monotonic();
    Click("btnOnTS3");
    StopAdvancing();
    // Measured on the fake clock: 3000 ms are at least 600 advances of 5 ms, and little real time.
    EXPECT_GE(clock.Monotonic() - start, 500ms + 2500ms);
    // After the refused 3SE no reference move for axis 3 is sent, but the closing QPS still is.
    EXPECT_EQ(Commands(), (std::vector<std::string>{"REMOTE", "3SE", "QPS"}));
    EXPECT_EQ(Texts(),
              (std::vector<AnsiString>{
                  "Manual Mode - Tape3 IXE Power | Are you sure want to enable IXE power ?",
                  "Manual Mode | Send IXE axis command unsuccessful.",
                  "Manual Mode - Tape3 | Enable IXE power command for TS3 unsuccessful !"}));
    EXPECT_TRUE(Taken().empty());
}

TEST_F(IXELink, ReferenceWithPitchTwoGivesPocketsToStationsOneToFourOnly)
{
    rtl::ScopedFakeClock clock;
    AdvanceWhileWaiting(clock);
    global_.ActivatedTS1 = true;
    global_.ActivatedTS5 = true;
    link_.TapePitch2 = true;
    link_.IXEReferencePending = true;
    EXPECT_TRUE(form_->RunIXEReferenceSequence());
    StopAdvancing();
    // Both active stations are enabled and referenced, but just station 1 gets the extra +40 and
    // P18S80 moves; nothing like them goes to 5.
    EXPECT_EQ(Commands(),
              (std::vector<std::string>{"REMOTE", "1SE", "5SE", "1-20", "1P18S40", "5-20",
                                        "5P18S40", "1+40", "1P18S80", "LP1", "QP01N01A", "QPS"}));
    EXPECT_EQ(dialogs_.count(), 0u);
}

TEST_F(IXELink, AnAnswerSplitAcrossPollsCountsAndALateOneAcksNothingAfter)
{
    ixe_.Execute("FAULT SPLIT 1");  // STX, ACK and ETX 20 ms apart, on the real clock
    EXPECT_TRUE(form_->SendIXECommand("QPS", 5, 25));
    ixe_.Execute("FAULT CLEAR");
    // LP1 itself gets no answer, so the stale one sent below is the only ACK that could make it
    // succeed.
    ixe_.Execute("FAULT SILENT LP1");
    // An answer nobody read is drained before the next frame goes out.
    ASSERT_TRUE(pty_.Send(std::string("\x02\x06\x03", 3)));
    // The stale bytes must already be queued before the send; arriving later, they would miss the
    // drain and count as LP1's answer.
    ASSERT_TRUE(kvtest::WaitFor([&] { return form_->VComIXE->QueuedBytes() >= 3; }));
    rtl::ScopedFakeClock clock;
    AdvanceWhileWaiting(clock);
    EXPECT_FALSE(form_->SendIXECommand("LP1", 5, 25));
    StopAdvancing();
}

TEST_F(IXELink, AClosedPortFailsAtOnceAndSendsNothing)
{
    form_->VComIXE->CloseConnection();
    global_.ActivatedTS2 = true;
    Click("btnOffTS2");
    EXPECT_EQ(Texts(),
              (std::vector<AnsiString>{
                  "Manual Mode - Tape2 IXE Power | Are you sure want to disable IXE power ?",
                  "Manual Mode - IXE Com Port | Com port cannot connect !",
                  "Manual Mode | Set Remote command unsuccessful !"}));
    EXPECT_TRUE(Taken().empty());
    EXPECT_TRUE(Commands().empty());
}

}  // namespace
