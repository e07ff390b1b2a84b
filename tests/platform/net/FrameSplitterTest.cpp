// The TCP client links' framing alone: reads of bytes in, the frames of each read and what it
// flags out, the bytes thrown away counted into the faults. A small byte bound and two frame slots
// bring the limits within a few bytes.
#include "platform/net/FrameSplitter.h"
#include "platform/net/ReceiveFaults.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A name of its own: the other link tests batched with this file have their own S, E and cases.
namespace framesplit {
namespace {

const std::string S = "\x02", E = "\x03";
constexpr std::size_t kMaxHeld = 8;
constexpr std::size_t kMaxFrames = 2;

// One read and what it gives. flags: N bytes outside a frame flagged, I a held frame given up,
// B a frame begun, M more frames than slots.
struct Step {
    std::string bytes;
    std::vector<std::string> frames;
    std::string flags;
};

struct Case {
    const char* name;
    std::vector<Step> reads;
    std::string held;     // after the last read
    std::size_t dropped;  // bytes thrown away over all reads
};

std::string Flags(const net::CFrameSplitter::Read& r)
{
    std::string f;
    if (r.NotSTX) f += 'N';
    if (r.Incomplete) f += 'I';
    if (r.Begun) f += 'B';
    if (r.TooMany) f += 'M';
    return f;
}

// The dropped bytes are seen only in the count line a good frame brings after a fault.
std::string DroppedLine(std::size_t bytes)
{
    return "T: 0 more receive faults after \"x\" not reported, " + std::to_string(bytes) +
           " bytes without a frame dropped";
}

class FrameSplitterTest : public ::testing::Test {
protected:
    FrameSplitterTest()
    {
        faults_.Name = "T";
        faults_.OnCounted = [this](const AnsiString& line) { counted_.push_back(line); };
        faults_.Fault("x");
    }
    std::vector<std::string> Counted()
    {
        faults_.Good();
        return counted_;
    }

    net::CReceiveFaults faults_;
    std::vector<std::string> counted_;
    net::CFrameSplitter splitter_{kMaxHeld, kMaxFrames, faults_};
};

TEST_F(FrameSplitterTest, ReadsGiveTheirFramesAndFlags)
{
    const std::vector<Case> cases = {
        {"one frame", {{S + "AB" + E, {S + "AB" + E}, "B"}}, "", 0},
        {"a frame over three reads",
         {{S + "A", {}, "B"}, {"B", {}, ""}, {"C" + E, {S + "ABC" + E}, ""}},
         "",
         0},
        {"frames and the next one's beginning in one read",
         {{S + "A" + E + S + "B" + E + S + "C", {S + "A" + E, S + "B" + E}, "B"}},
         S + "C",
         0},
        {"the rest of a held frame, then a whole one",
         {{S + "A", {}, "B"}, {E + S + "B" + E, {S + "A" + E, S + "B" + E}, "B"}},
         "",
         0},
        {"more frames than slots, each handed out",
         {{S + "A" + E + S + "B" + E + S + "C" + E, {S + "A" + E, S + "B" + E, S + "C" + E}, "BM"}},
         "",
         0},
        {"bytes before the STX", {{"xy" + S + "A" + E, {S + "A" + E}, "NB"}}, "", 2},
        {"bytes after the frame", {{S + "A" + E + "zz", {S + "A" + E}, "NB"}}, "", 2},
        {"an ETX with no STX", {{E, {}, "N"}, {"A" + E + S + "B" + E, {S + "B" + E}, "B"}}, "", 3},
        {"bytes outside a frame flagged once until a frame begins",
         {{"xy", {}, "N"}, {"z", {}, ""}, {S + "A" + E, {S + "A" + E}, "B"}, {"q", {}, "N"}},
         "",
         4},
        {"an STX before the held frame's ETX",
         {{S + "AB", {}, "B"}, {S + "C" + E, {S + "C" + E}, "IB"}},
         "",
         3},
        {"an STX inside a frame of one read",
         {{S + "A" + S + "B" + E, {S + "B" + E}, "IB"}},
         "",
         2},
        {"a held STX alone cut off by the next", {{S, {}, "B"}, {S, {}, "IB"}}, S, 1},
        {"held up to the bound, then past it, then skipped to the next STX",
         {{S + "1234567", {}, "B"},
          {"8", {}, "I"},
          {"x", {}, ""},
          {S + "A" + E, {S + "A" + E}, "B"}},
         "",
         10},
        {"a read with nothing before its zero byte",
         {{"", {}, "N"}, {"", {}, ""}, {S + "A" + E, {S + "A" + E}, "B"}},
         "",
         0},
        {"an empty read while a frame is held", {{S + "A", {}, "B"}, {"", {}, ""}}, S + "A", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        net::CReceiveFaults faults;
        std::vector<std::string> counted;
        faults.Name = "T";
        faults.OnCounted = [&](const AnsiString& line) { counted.push_back(line); };
        faults.Fault("x");
        net::CFrameSplitter splitter(kMaxHeld, kMaxFrames, faults);
        for (std::size_t i = 0; i < c.reads.size(); ++i) {
            SCOPED_TRACE("read " + std::to_string(i + 1));
            const net::CFrameSplitter::Read r = splitter.Split(c.reads[i].bytes);
            EXPECT_EQ(r.Frames, c.reads[i].frames);
            EXPECT_EQ(Flags(r), c.reads[i].flags);
        }
        EXPECT_EQ(splitter.Held(), c.held);
        faults.Good();
        EXPECT_EQ(counted, (c.dropped ? std::vector<std::string>{DroppedLine(c.dropped)}
                                      : std::vector<std::string>{}));
    }
}

// However a stream is cut into reads, it gives the frames it gives read whole, in order, holds the
// same beginning at its end and throws away the same bytes: a peer's bytes arrive in whatever
// pieces the network makes of them. Each frame stays within the bound, which a frame held
// across reads is held to.
TEST_F(FrameSplitterTest, EveryStreamGivesTheSameFramesAtEveryChunkSize)
{
    const struct {
        const char* name;
        std::string stream;
        std::vector<std::string> frames;
        std::string held;
        std::size_t dropped;
    } cases[] = {
        {"frames back to back",
         S + "AB" + E + S + "C" + E + S + "DEF" + E,
         {S + "AB" + E, S + "C" + E, S + "DEF" + E},
         "",
         0},
        {"bytes around and between frames",
         "xy" + S + "A" + E + "z" + S + "BC" + E + "w",
         {S + "A" + E, S + "BC" + E},
         "",
         4},
        {"an STX cutting a frame short", S + "AB" + S + "C" + E, {S + "C" + E}, "", 3},
        {"a stray ETX, then a frame", E + S + "A" + E, {S + "A" + E}, "", 1},
        {"a frame, then the next one's beginning",
         S + "A" + E + S + "BC",
         {S + "A" + E},
         S + "BC",
         0},
        {"a frame as long as the bound",
         S + "123456" + E + S + "7" + E,
         {S + "123456" + E, S + "7" + E},
         "",
         0},
    };
    for (const auto& c : cases) {
        for (std::size_t chunk = 1; chunk <= c.stream.size(); ++chunk) {
            SCOPED_TRACE(std::string(c.name) + ", reads of " + std::to_string(chunk));
            net::CReceiveFaults faults;
            std::vector<std::string> counted;
            faults.Name = "T";
            faults.OnCounted = [&](const AnsiString& line) { counted.push_back(line); };
            faults.Fault("x");
            net::CFrameSplitter splitter(kMaxHeld, c.frames.size() + 1, faults);
            std::vector<std::string> frames;
            for (std::size_t at = 0; at < c.stream.size(); at += chunk) {
                const net::CFrameSplitter::Read r = splitter.Split(c.stream.substr(at, chunk));
                frames.insert(frames.end(), r.Frames.begin(), r.Frames.end());
            }
            EXPECT_EQ(frames, c.frames);
            EXPECT_EQ(splitter.Held(), c.held);
            faults.Good();
            EXPECT_EQ(counted, (c.dropped ? std::vector<std::string>{DroppedLine(c.dropped)}
                                          : std::vector<std::string>{}));
        }
    }
}

// Reset is a new connection or a round a handler ended: the held beginning is gone, and the
// next bytes outside a frame are flagged again.
TEST_F(FrameSplitterTest, ResetForgetsTheHeldFrameAndTheSkipping)
{
    EXPECT_EQ(Flags(splitter_.Split(S + "A")), "B");
    splitter_.Reset();
    EXPECT_EQ(splitter_.Held(), "");
    net::CFrameSplitter::Read r = splitter_.Split("B" + E);
    EXPECT_TRUE(r.Frames.empty());
    EXPECT_EQ(Flags(r), "N");
    splitter_.Reset();
    EXPECT_EQ(Flags(splitter_.Split("y")), "N");
    EXPECT_EQ(Counted(), std::vector<std::string>{DroppedLine(3)});
}

}  // namespace
}  // namespace framesplit
