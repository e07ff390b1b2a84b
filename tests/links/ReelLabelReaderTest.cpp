/*
 * Drives the Microscan and Honeywell label readers over a pseudo terminal, with the test or a
 * simulated reader at the far end. The fixture resolves port 9 to the terminal's device, so a
 * reader opens it like a real COM port. Bytes sent from the far end come back as topic and text
 * pairs in the recorder, often from another thread, so a test waits for a count of notices before
 * it compares them. Time-outs are stepped by hand, through a fake clock or direct timer calls, and
 * not waited out.
 */
#include "links/scan/ReelLabelReaders.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/Strings.h"
#include "platform/serial/ComDevice.h"
#include "platform/vcl/ExtCtrls.h"
#include "sim/reelscanner/ReelScannerSim.h"
#include "tests/support/EventLoop.h"
#include "tests/support/PtyPair.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace {

using kvtest::SpinUntil;
using Topic = std::pair<std::string, std::string>;

constexpr int kPort = 9;

// Every notice a reader raises, from whichever thread it came.
class Recorder : public IObserver {
public:
    // The value is kept as text, so a notice that carries nothing compares as "". Storing and
    // notifying under the same lock means a waiting test can't miss the change.
    void Update(IObservable*, const AnsiString& topic, Variant value) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        seen_.emplace_back(topic, value.AsString());
        changed_.notify_all();
    }
    // True as soon as at least this many notices are held, also when they came before the call;
    // false after ten seconds. A surplus notice doesn't fail the wait, which is why tests compare
    // the whole list afterwards.
    bool WaitFor(std::size_t count)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10),
                                 [&] { return seen_.size() >= count; });
    }
    // Hands out a copy, so a test can compare it while another thread still adds notices.
    std::vector<Topic> Seen()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return seen_;
    }
    // Call it only when the notices of the step before have all come in, or a late one counts
    // toward the next wait.
    void Clear()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        seen_.clear();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Topic> seen_;
};

// The readers are locals of the test bodies, so they are gone before the recorder and the terminal
// they point to.
class ReelReaderLine : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string device = pty.DevicePath();
        // The path is captured by value because the resolver is called long after SetUp has
        // returned. Any other number gets a path that doesn't exist, which makes the open fail at
        // the device.
        serial::SetComDeviceResolver([device](unsigned n) {
            return n == unsigned(kPort) ? device : std::string("/nonexistent/tty");
        });
    }
    // The resolver is set through a free function and outlives the fixture, so it is emptied here;
    // a later test would otherwise be sent to a terminal that is gone.
    void TearDown() override { serial::SetComDeviceResolver({}); }

    template <class Reader>
    void OpenWithRecorder(Reader& reader)
    {
        // Attached before the port opens, so that not even the first notice can be missed.
        reader.Attach(&recorder);
        ASSERT_TRUE(reader.GetCommPort().Open(kPort, "9600,n,8,1", 0));
    }

    kvtest::PtyPair pty;
    Recorder recorder;
};

TEST_F(ReelReaderLine, OpenCloseAndWriteSetLastError)
{
    CScannerMicroscan reader;
    auto& port = reader.GetCommPort();
    struct Case {
        int port;
        const char* settings;
        int expected;
    };
    // Each case fails for a different reason: port 0 gives 3, port 3 resolves to the missing path
    // and gives 4, and port 9 exists but the parity letter q gives 10.
    for (const Case& c :
         {Case{0, "9600,n,8,1", 3}, Case{3, "9600,n,8,1", 4}, Case{kPort, "9600,q,8,1", 10}}) {
        EXPECT_FALSE(port.Open(c.port, c.settings, 0));
        EXPECT_EQ(port.LastError, c.expected) << "port " << c.port << " " << c.settings;
        EXPECT_FALSE(port.IsOpen());
    }
    // Closing a port that isn't open gives error 2, the same as writing to it, and the write
    // reports 0 bytes.
    port.Close();
    EXPECT_EQ(port.LastError, 2);
    EXPECT_EQ(port.Write("<H>"), 0u);
    EXPECT_EQ(port.LastError, 2);

    ASSERT_TRUE(port.Open(kPort, "9600,n,8,1", 0));
    EXPECT_EQ(port.LastError, 0);
    EXPECT_EQ(port.LineSettings().BaudRate, 9600u);
    // A second open is refused with 1 and must leave the first line as it was; the <H> received
    // below shows that the port still carries commands.
    EXPECT_FALSE(port.Open(kPort, "19200,n,8,1", 0));
    EXPECT_EQ(port.LastError, 1);
    EXPECT_EQ(port.Write(""), 0u) << "an empty text touches nothing";
    EXPECT_TRUE(reader.Enable(true)) << "the first opening still works";
    EXPECT_EQ(pty.Receive(3), "<H>");
}

TEST_F(ReelReaderLine, ALongTextGoesOutInQueueSizedChunks)
{
    CScannerMicroscan reader;
    ASSERT_TRUE(reader.GetCommPort().Open(kPort, "9600,n,8,1", 0));
    std::vector<std::size_t> chunks;
    // The observer is told the size of each piece as it goes out: 20000 bytes make 8192 + 8192 +
    // 3616.
    reader.GetCommPort().SetWriteChunkObserver([&](std::size_t n) { chunks.push_back(n); });
    const std::string text(20000, 'x');
    // The far end reads on its own thread while the text is written. A terminal buffers only a
    // limited amount, so a write of this size could stall with nobody reading.
    auto far = std::async(std::launch::async, [&] { return pty.Receive(text.size()); });
    EXPECT_EQ(reader.GetCommPort().Write(text), 20000u);
    EXPECT_EQ(far.get().size(), 20000u);
    EXPECT_EQ(chunks, (std::vector<std::size_t>{8192, 8192, 3616}));
}

TEST_F(ReelReaderLine, APortClosedAndOpenedAgainStillReads)
{
    CScannerMicroscan reader;
    OpenWithRecorder(reader);
    // Close has to leave the port so that the next open starts reading afresh; the label is sent
    // only after the second open.
    reader.GetCommPort().Close();
    ASSERT_TRUE(reader.GetCommPort().Open(kPort, "9600,n,8,1", 0));
    ASSERT_TRUE(pty.Send("REEL-1\r\n"));
    ASSERT_TRUE(recorder.WaitFor(1));
    EXPECT_EQ(recorder.Seen()[0], Topic("OnDataAvailable", "REEL-1\r\n"));
}

TEST_F(ReelReaderLine, CommandBytesOfEachReader)
{
    CScannerMicroscan microscan;
    // The shared reader has no port of its own here: its trigger goes out on the Microscan's port
    // with other bytes, and its IsOpen follows that port.
    CSharedMicroscanQM shared(microscan);
    ASSERT_TRUE(microscan.GetCommPort().Open(kPort, "9600,n,8,1", 0));
    struct Case {
        const char* what;
        std::function<bool()> op;
        std::string bytes;
    };
    const std::vector<Case> cases{
        {"enable", [&] { return microscan.Enable(true); }, "<H>"},
        {"disable", [&] { return microscan.Enable(false); }, "<I>"},
        {"trigger mode on", [&] { return microscan.SetTriggerMode(true); }, "<KE>"},
        {"trigger mode off", [&] { return microscan.SetTriggerMode(false); }, "<KF>"},
        {"trigger", [&] { return microscan.Trigger(5); }, "<\x1d>"},
        {"shared trigger", [&] { return shared.Trigger(5); }, "<~>"},
    };
    // The bytes are collected after each command, so a wrong or extra byte shows up at the case
    // that sent it or the one after.
    for (const auto& c : cases) {
        EXPECT_TRUE(c.op()) << c.what;
        EXPECT_EQ(pty.Receive(c.bytes.size(), 2000), c.bytes) << c.what;
    }
    // What the Microscan has no command for answers true and sends nothing.
    EXPECT_TRUE(microscan.StopTrigger());
    EXPECT_TRUE(microscan.SetReadTimeout(3));
    EXPECT_TRUE(shared.Enable(true));
    EXPECT_TRUE(shared.IsOpen());
    microscan.GetCommPort().Close();
    EXPECT_FALSE(shared.IsOpen());

    CScannerHoneyWell honeywell;
    // Port 9 can be opened here because the Microscan has let go of it above.
    ASSERT_TRUE(honeywell.GetCommPort().Open(kPort, "9600,n,8,1", 0));
    EXPECT_TRUE(honeywell.Enable(true));
    EXPECT_TRUE(honeywell.CheckStatus());
    EXPECT_TRUE(honeywell.Trigger(0));
    // The state follows the last command sent: 0 after a trigger, 1 after a stop.
    EXPECT_EQ(honeywell.CommandState(), 0);
    EXPECT_TRUE(honeywell.StopTrigger());
    EXPECT_EQ(honeywell.CommandState(), 1);
    // Six bytes cover the trigger and the stop, three each. Enable and CheckStatus ran first, so
    // anything they sent would stand in front and break the match.
    EXPECT_EQ(pty.Receive(6, 2000), "\x16T\r\x16U\r") << "Enable and CheckStatus send nothing";
    honeywell.GetCommPort().Close();
    EXPECT_FALSE(honeywell.Trigger(3)) << "a failed write";
    EXPECT_FALSE(honeywell.CountdownRunning()) << "starts no countdown";
}

TEST_F(ReelReaderLine, RepliesAreToldApartAndALabelInTwoPiecesIsOneNotice)
{
    CScannerMicroscan reader;
    OpenWithRecorder(reader);
    ASSERT_TRUE(pty.Send("LOT12"));
    // Waits until the first piece sits in the buffer. Without it both pieces could arrive in one
    // read and the joining would go untested.
    ASSERT_TRUE(SpinUntil([&] { return reader.ReceiveBuffer() == "LOT12"; }));
    // One send finishes the label and brings a whole second reply, so the reader must cut at the
    // line end and not at the end of what it read. Each notice keeps its line end.
    ASSERT_TRUE(pty.Send("34;Q500\r\nNOREAD\r\n"));
    ASSERT_TRUE(recorder.WaitFor(2));
    EXPECT_EQ(recorder.Seen(), (std::vector<Topic>{{"OnDataAvailable", "LOT1234;Q500\r\n"},
                                                   {"OnNoRead", "NOREAD\r\n"}}));
}

TEST_F(ReelReaderLine, TheStreamSplitAtEveryChunkSizeGivesTheSameNotices)
{
    // 28 bytes in four replies: a label, a no-read, a status reply and another label. The sizes
    // run from 28 single bytes to the whole stream at once, for both readers.
    const std::string stream = "AB1\r\nNOREAD\r\n<#a/00>\r\nCD22\r\n";
    for (bool honeywell : {false, true}) {
        std::unique_ptr<CSerialReelReader> reader;
        if (honeywell)
            reader = std::make_unique<CScannerHoneyWell>();
        else
            reader = std::make_unique<CScannerMicroscan>();
        reader->Attach(&recorder);
        ASSERT_TRUE(reader->GetCommPort().Open(kPort, "9600,n,8,1", 0));
        for (std::size_t size = 1; size <= stream.size(); ++size) {
            // Cleared for each size, so the wait below counts only the notices of this round.
            recorder.Clear();
            for (std::size_t at = 0; at < stream.size(); at += size)
                ASSERT_TRUE(pty.Send(stream.substr(at, size)));
            // The Honeywell takes "NOREAD" and "<#a/" for labels.
            ASSERT_TRUE(recorder.WaitFor(honeywell ? 4 : 3)) << size;
            // Line ends are trimmed away, so this test compares only the topics, the texts and
            // their order.
            std::vector<Topic> trimmed;
            for (const auto& [topic, text] : recorder.Seen())
                trimmed.emplace_back(topic, Trim(text));
            // The Microscan swallows the status reply without a notice, hence three against the
            // Honeywell's four.
            const std::vector<Topic> expected =
                honeywell ? std::vector<Topic>{{"OnDataAvailable", "AB1"},
                                               {"OnDataAvailable", "NOREAD"},
                                               {"OnDataAvailable", "<#a/00>"},
                                               {"OnDataAvailable", "CD22"}}
                          : std::vector<Topic>{{"OnDataAvailable", "AB1"},
                                               {"OnNoRead", "NOREAD"},
                                               {"OnDataAvailable", "CD22"}};
            EXPECT_EQ(trimmed, expected)
                << (honeywell ? "honeywell" : "microscan") << " size " << size;
        }
        // The port must be free before the next kind of reader opens it.
        reader->GetCommPort().Close();
    }
}

TEST_F(ReelReaderLine, AReplyThatNeverEndsIsHandedOnAtTheQueueSize)
{
    CScannerMicroscan reader;
    OpenWithRecorder(reader);
    // Exactly 8192 bytes and no line end: the reader raises them as one notice instead of waiting
    // for an end that may never come.
    ASSERT_TRUE(pty.Send(std::string(8192, 'X')));
    ASSERT_TRUE(recorder.WaitFor(1));
    ASSERT_TRUE(pty.Send("TAIL\n"));
    ASSERT_TRUE(recorder.WaitFor(2));
    const auto seen = recorder.Seen();
    EXPECT_EQ(seen[0].second.size(), 8192u);
    // The buffer starts empty after the forced notice, so the tail arrives alone. A line feed
    // without a carriage return also ends a reply.
    EXPECT_EQ(seen[1].second, "TAIL\n");
}

TEST_F(ReelReaderLine, AStatusRequestWithoutReplyTimesOutOnTheReadersClock)
{
    // Declared before the reader, so the clock is still there when the reader is destroyed.
    rtl::FakeClock clock;
    CScannerMicroscan reader;
    reader.SetClock(clock);
    OpenWithRecorder(reader);
    // CheckStatus blocks until a reply or the time-out, so it runs on another thread while this
    // one moves the clock.
    auto result = std::async(std::launch::async, [&] { return reader.CheckStatus(); });
    // Makes sure the request is on the line before any fake time passes.
    EXPECT_EQ(pty.Receive(4), "<#a>");
    std::chrono::milliseconds advanced{0};
    // Each round gives the other thread 20 real milliseconds, then half a fake second. A time-out
    // of three seconds thus takes at least six rounds; the limit of ten fake seconds stops a call
    // that never ends.
    while (result.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
        ASSERT_LT(advanced, std::chrono::seconds(10));
        clock.Advance(std::chrono::milliseconds(500));
        advanced += std::chrono::milliseconds(500);
    }
    EXPECT_FALSE(result.get());
    EXPECT_GE(advanced, std::chrono::seconds(3));
    EXPECT_EQ(recorder.Seen(), (std::vector<Topic>{{"OnCommTimeout", ""}}));
}

TEST_F(ReelReaderLine, TheHoneywellCountdownEndsAReadWithoutReply)
{
    CScannerHoneyWell reader;
    OpenWithRecorder(reader);
    EXPECT_TRUE(reader.Trigger(0));
    EXPECT_FALSE(reader.CountdownRunning()) << "read time-out 0: no countdown";
    // The timer handler is called by hand, one call for one second. With no countdown running a
    // tick must do nothing.
    reader.OnNoReadTimer(nullptr);
    EXPECT_TRUE(recorder.Seen().empty());

    ASSERT_TRUE(reader.Trigger(3));
    // The timer may be switched on a little after Trigger returns, so the test spins until it is.
    ASSERT_TRUE(SpinUntil([&] { return reader.NoReadTimer()->Enabled(); }));
    reader.OnNoReadTimer(nullptr);
    reader.OnNoReadTimer(nullptr);
    EXPECT_TRUE(recorder.Seen().empty()) << "two of three seconds";
    // The third tick uses up the three seconds: it raises the no-read with empty text and switches
    // the timer off.
    reader.OnNoReadTimer(nullptr);
    EXPECT_EQ(recorder.Seen(), (std::vector<Topic>{{"OnNoRead", ""}}));
    EXPECT_FALSE(reader.NoReadTimer()->Enabled());

    // A label that comes in time stops the countdown from the reader's thread.
    recorder.Clear();
    ASSERT_TRUE(reader.Trigger(3));
    ASSERT_TRUE(pty.Send("REEL\r\n"));
    ASSERT_TRUE(recorder.WaitFor(1));
    // Checked straight after the notice, so the reader has to end the countdown before it raises
    // the label, not after.
    EXPECT_FALSE(reader.CountdownRunning());
    ASSERT_TRUE(SpinUntil([&] { return !reader.NoReadTimer()->Enabled(); }));
    // Ticks that come late must not add a no-read to the label already reported.
    for (int i = 0; i < 3; ++i) reader.OnNoReadTimer(nullptr);
    EXPECT_EQ(recorder.Seen().size(), 1u);
}

// A reader on a fast line answers while the trigger is still being sent: its label ends the
// countdown of the read it answers, so no no-read follows a read that was answered.
TEST_F(ReelReaderLine, ALabelHandledBeforeTheTriggerIsSentLeavesNoCountdown)
{
    CScannerHoneyWell reader;
    OpenWithRecorder(reader);
    bool answered = false;
    // Runs while Trigger is still writing and returns only when the label has been handled. Were
    // the countdown started after the write, it would begin when its label had already come, and
    // run out as a false no-read.
    reader.GetCommPort().SetWriteChunkObserver([&](std::size_t) {
        if (answered) return;
        // Set before the send, so a further chunk doesn't send a second label.
        answered = true;
        ASSERT_TRUE(pty.Send("REEL\r\n"));
        ASSERT_TRUE(recorder.WaitFor(1));
    });
    ASSERT_TRUE(reader.Trigger(3));
    ASSERT_TRUE(answered);
    EXPECT_FALSE(reader.CountdownRunning());
    ASSERT_TRUE(SpinUntil([&] { return !reader.NoReadTimer()->Enabled(); }));
    for (int i = 0; i < 3; ++i) reader.OnNoReadTimer(nullptr);
    EXPECT_EQ(recorder.Seen(), (std::vector<Topic>{{"OnDataAvailable", "REEL\r\n"}}));
}

TEST_F(ReelReaderLine, TheSharedReaderPassesOnWhatMatters)
{
    CScannerMicroscan microscan;
    CSharedMicroscanQM shared(microscan);
    shared.Attach(&recorder);
    ASSERT_TRUE(microscan.GetCommPort().Open(kPort, "9600,n,8,1", 0));
    // The blank first line is a label of spaces only, which the shared reader drops; two of the
    // three replies get through.
    ASSERT_TRUE(pty.Send("   \r\nQX;1\r\nNOREAD\r\n"));
    ASSERT_TRUE(recorder.WaitFor(2));
    EXPECT_EQ(recorder.Seen(),
              (std::vector<Topic>{{"OnDataAvailable", "QX;1\r\n"}, {"OnNoRead", "NOREAD\r\n"}}));
    // Update is called directly here. A time-out is passed on with its text emptied, so "x"
    // becomes "", and an unknown topic is dropped, which makes three notices in all.
    shared.Update(&microscan, "OnCommTimeout", Variant(AnsiString("x")));
    shared.Update(&microscan, "OnSomethingElse", Variant(1));
    EXPECT_EQ(recorder.Seen().back(), Topic("OnCommTimeout", ""));
    EXPECT_EQ(recorder.Seen().size(), 3u);
}

// ---- Against the simulated readers ----

TEST_F(ReelReaderLine, TheSimulatedMicroscanAnswersStatusTriggersAndNoReads)
{
    reelscansim::ReelScanner sim(pty.FarFd(), reelscansim::ReelScanner::Kind::Microscan);
    ASSERT_EQ(sim.Execute("LABEL LOT7;Q2000"), "OK");
    // The next read that counts fails once; the reads after it give the label.
    ASSERT_EQ(sim.Execute("NOREAD 1"), "OK");
    CScannerMicroscan reader;
    CSharedMicroscanQM shared(reader);
    OpenWithRecorder(reader);
    EXPECT_TRUE(reader.CheckStatus());
    // Not enabled, then not in serial-trigger mode: the reader ignores a trigger.
    EXPECT_TRUE(reader.Trigger(3));
    EXPECT_TRUE(reader.Enable(true));
    EXPECT_TRUE(shared.Trigger(3));
    // Seven entries: command and reply for the status, command and refusal for the first trigger,
    // one for the enable, and two for the shared trigger. The triggers returned true all the same,
    // as that only tells that they were sent.
    ASSERT_TRUE(sim.WaitForLog(7));
    EXPECT_EQ(sim.Log(), (std::vector<std::string>{"CMD <#a>", "REPLY <#a/0000>\\x0D\\x0A",
                                                   "CMD <\\x1D>", "IGNORED disabled", "CMD <H>",
                                                   "CMD <~>", "IGNORED no serial trigger"}));
    // The status reply was used up by CheckStatus and never reached the observers.
    EXPECT_TRUE(recorder.Seen().empty());
    EXPECT_TRUE(reader.SetTriggerMode(true));
    // The refused triggers above didn't use up the planned no-read, so this one gets it and the
    // shared one gets the label.
    EXPECT_TRUE(reader.Trigger(3));
    EXPECT_TRUE(shared.Trigger(3));
    ASSERT_TRUE(recorder.WaitFor(2));
    EXPECT_EQ(recorder.Seen(), (std::vector<Topic>{{"OnNoRead", "NOREAD\r\n"},
                                                   {"OnDataAvailable", "LOT7;Q2000\r\n"}}));
    // Makes the simulator withhold one reply, so the next CheckStatus can end only by its
    // time-out.
    ASSERT_EQ(sim.Execute("DROP 1"), "OK");
    rtl::FakeClock clock;
    reader.SetClock(clock);
    auto status = std::async(std::launch::async, [&] { return reader.CheckStatus(); });
    while (status.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready)
        clock.Advance(std::chrono::milliseconds(500));
    EXPECT_FALSE(status.get()) << "a dropped status reply";
}

TEST_F(ReelReaderLine, TheSimulatedHoneywellTakesItsReadTimeout)
{
    reelscansim::ReelScanner sim(pty.FarFd(), reelscansim::ReelScanner::Kind::Honeywell);
    CScannerHoneyWell reader;
    OpenWithRecorder(reader);
    EXPECT_TRUE(reader.SetReadTimeout(3));
    EXPECT_EQ(reader.CommandState(), 2);
    EXPECT_TRUE(reader.QueryReadTimeout());
    // Read without waiting, so QueryReadTimeout may return only after the simulator has logged two
    // entries.
    const auto log = sim.Log();
    ASSERT_GE(log.size(), 2u);
    // The time-out is given in seconds and sent in milliseconds: 3 becomes 3000.
    EXPECT_EQ(log[0], "CMD \\x16M\\x0DTRGSTO3000.");
    EXPECT_EQ(sim.Execute("STATUS").find("trgsto=3000") != std::string::npos, true);
    ASSERT_EQ(sim.Execute("LABEL H-REEL"), "OK");
    ASSERT_TRUE(reader.Trigger(3));
    ASSERT_TRUE(recorder.WaitFor(1));
    EXPECT_EQ(recorder.Seen()[0], Topic("OnDataAvailable", "H-REEL\r\n"));
}

TEST(ReelScannerSimulator, RefusesWhatItDoesNotKnow)
{
    kvtest::PtyPair pty;
    reelscansim::ReelScanner sim(pty.FarFd(), reelscansim::ReelScanner::Kind::Microscan);
    // Unknown words, missing arguments and values out of range must all give an answer that begins
    // with ERR.
    for (const char* bad : {"FLY", "NOREAD x", "DROP -1", "SPLIT 0", "LABEL", "GLUE maybe"})
        EXPECT_EQ(sim.Execute(bad).rfind("ERR", 0), 0u) << bad;
    // ApplyOptions hands back the option that was refused: NOREAD 3 is accepted and SPLIT x is
    // returned.
    EXPECT_EQ(reelscansim::ApplyOptions(sim, {"NOREAD 3", "SPLIT x"}), "SPLIT x");
}

}  // namespace
