// The vision simulator as its own process: its line through the --link path, its fault knobs from
// the command line, its control socket, and its refusal of options it does not know.
#include "sim/softplc/ControlClient.h"
#include "tests/support/SoftPlcProcess.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// Runs the vision simulator as a child process in its two kinds, vitrox with frames in angle
// brackets and visdynamic with frames between 0x01 and 0x02. Requests go over the device link and
// replies are read up to their end byte, while the control socket supplies the log, the open lot
// and the QUIT that ends a session. Replies carry no request number, so each must be read before
// the next exchange or the later comparisons shift.
std::string ControlPath() { return kvtest::Home() + "/vision.ctl"; }
std::string LinkPath() { return kvtest::Home() + "/vision.dev"; }

class VisionProcess : public kvtest::ChildProcess {
public:
    explicit VisionProcess(std::vector<std::string> args) : ChildProcess(WithPath(std::move(args)))
    {
    }

private:
    // Puts the program's path ahead of its options; static, since it runs before the base class is
    // constructed.
    static std::vector<std::string> WithPath(std::vector<std::string> args)
    {
        args.insert(args.begin(), KAVRON_VISION_EXE);
        return args;
    }
};

// The end byte is included in the result. Reading byte by byte leaves the following frame in the
// line for the next call, and 5 s without a byte returns what has come so far.
std::string ReadUntil(int fd, char end)
{
    std::string got;
    char c = 0;
    while (got.empty() || got.back() != end) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 5000) <= 0) break;
        if (::read(fd, &c, 1) == 1) got.push_back(c);
    }
    return got;
}

TEST(VisionProcess, ARefusedNewLotIsAnsweredNgAndLoggedOnce)
{
    VisionProcess sim(
        {"--kind", "vitrox", "--nak", "NEW", "--control", ControlPath(), "--link", LinkPath()});
    softplc::ControlClient control;
    ASSERT_TRUE(control.ConnectWithin(ControlPath(), 10s));
    EXPECT_EQ(control.Command("PING").text, "vitrox");
    const int fd = ::open(LinkPath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "<NEW,LOT7,0,0>", 14), 14);
    EXPECT_EQ(ReadUntil(fd, '>'), "<NEWRP,NG>");
    ASSERT_EQ(::write(fd, "<LD,R1,0,T>", 11), 11);
    // The --nak NEW option touches only that command: LD is still accepted, and its last field T
    // comes back in the reply.
    EXPECT_EQ(ReadUntil(fd, '>'), "<LDRP,OK,T>");
    ::close(fd);
    const auto log = control.Command("LOG");
    ASSERT_TRUE(log.ok);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"<NEW,LOT7,0,0>", "<LD,R1,0,T>"}));
    EXPECT_TRUE(control.Command("QUIT").ok);
    EXPECT_EQ(sim.Wait(), 0);
}

// The vision PC takes its commands only in their own shape, and ends only a lot it has open.
TEST(VisionProcess, WhatTheVisionWouldRefuseIsAnsweredNg)
{
    VisionProcess sim({"--kind", "vitrox", "--control", ControlPath(), "--link", LinkPath()});
    softplc::ControlClient control;
    ASSERT_TRUE(control.ConnectWithin(ControlPath(), 10s));
    const int fd = ::open(LinkPath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // The order matters, because the cases share one simulator. None of the refused NEW frames may
    // open a lot, so END with L1 is still answered NG. The valid NEW then opens L1, STOP leaves it
    // open, and only then does the same END frame that failed first succeed.
    const struct {
        const char* frame;
        const char* answer;
    } cases[] = {
        {"<END,,0,>", "<ENDRP,NG>"},  // no lot open
        {"<NEW>", "<NEWRP,NG>"},
        {"<NEW,,0,0>", "<NEWRP,NG>"},
        {"<NEW,L1,0>", "<NEWRP,NG>"},
        {"<NEW,L1,1,0>", "<NEWRP,NG>"},
        {"<LD,,0,>", "<LDRP,NG>"},
        {"<RUN>", "<RUNRP,NG>"},
        {"<LDBARCODE,1>", "<LDBARCODERP,X>"},
        {"<END,L1,0,>", "<ENDRP,NG>"},
        {"<NEW,L1,0,0>", "<NEWRP,OK>"},
        {"<STOP,,0,>", "<STOPRP,OK>"},
        {"<END,,0,>", "<ENDRP,OK>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frame);
        const std::string frame = c.frame;
        ASSERT_EQ(::write(fd, frame.data(), frame.size()), ssize_t(frame.size()));
        EXPECT_EQ(ReadUntil(fd, '>'), c.answer);
    }
    // The summary follows the END reply unasked. It has to be read through its 0x02 here, or it
    // would stand ahead of the next NEW reply.
    EXPECT_EQ(ReadUntil(fd, '\x02').substr(0, 1), "\x01") << "the summary after the end lot";
    // An unknown word, a lower-case one included, is not answered.
    ASSERT_EQ(::write(fd, "<new,x>", 7), 7);
    ASSERT_EQ(::write(fd, "<NEW,L2,0,0>", 12), 12);
    // Had <new,x> been answered, that answer would be read here in place of this one.
    EXPECT_EQ(ReadUntil(fd, '>'), "<NEWRP,OK>");
    EXPECT_EQ(control.Command("LOT").text, "L2");
    ::close(fd);
    const auto log = control.Command("LOG");
    ASSERT_TRUE(log.ok);
    EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(), "UNKNOWN new"), 1);
    // Two END frames were refused above, yet this text may appear only once.
    EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(), "REFUSED END with no lot open"), 1);
    EXPECT_TRUE(control.Command("QUIT").ok);
    EXPECT_EQ(sim.Wait(), 0);
}

TEST(VisionProcess, TheControllerAnswersLotInformation)
{
    VisionProcess sim({"--kind", "visdynamic", "--control", ControlPath(), "--link", LinkPath()});
    softplc::ControlClient control;
    ASSERT_TRUE(control.ConnectWithin(ControlPath(), 10s));
    const int fd = ::open(LinkPath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // Nine bytes: 0x01, the seven characters of QR1LOT7 and 0x02.
    ASSERT_EQ(::write(fd, "\x01QR1LOT7\x02", 9), 9);
    EXPECT_EQ(ReadUntil(fd, '\x02'), "\x01QS\x02");
    ::close(fd);
    EXPECT_TRUE(control.Command("QUIT").ok);
    EXPECT_EQ(sim.Wait(), 0);
}

TEST(VisionProcess, RefusesWhatItDoesNotKnow)
{
    // Covers an unknown option, an unknown kind, a value that is no number, a missing value and a
    // stray word; each has a fresh process.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--bogus"},
                                                 {"--kind", "other"},
                                                 {"--split", "x"},
                                                 {"--drop"},
                                                 {"stray"}}) {
        VisionProcess sim(args);
        EXPECT_EQ(sim.Wait(), 2) << args[0];
    }
}

}  // namespace
