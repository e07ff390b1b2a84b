#include "platform/plc32/Image.h"
#include "platform/plc32/Plc32.h"
#include "platform/plc32/TestHooks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using plc32::BlockFault;
using plc32::Image;
using plc32::ImageLayout;
using Bytes = std::vector<uint8_t>;

ImageLayout TestLayout()
{
    ImageLayout layout;
    layout.blocks = {{1, 18}, {2, 300}, {7, 10}, {52, 268}, {53, 160}};
    layout.inputBytes = 8;
    layout.outputBytes = 8;
    layout.flagBytes = 16;
    return layout;
}

uint16_t WordAt(const Bytes& buf, size_t index)
{
    uint16_t w;
    std::memcpy(&w, buf.data() + index, 2);
    return w;
}

// Sets S7 bytes of a block or area from `at` on, the way the soft PLC holds them.
void PutS7(Image& image, char area, int db, const Bytes& bytes, size_t at = 0)
{
    Image::Lock lock(image);
    auto target = image.Bytes(area, db);
    ASSERT_GE(target.size(), at + bytes.size());
    std::copy(bytes.begin(), bytes.end(), target.begin() + long(at));
}

Bytes GetS7(Image& image, char area, int db)
{
    Image::Lock lock(image);
    auto b = image.Bytes(area, db);
    return {b.begin(), b.end()};
}

class Plc32Test : public ::testing::Test {
protected:
    Plc32Test() : image_(Image::CreatePrivate(TestLayout())), scoped_(image_)
    {
        Bytes db7(20), inputs(8);
        for (size_t i = 0; i < db7.size(); ++i) db7[i] = uint8_t(0x10 + i);
        for (size_t i = 0; i < inputs.size(); ++i) inputs[i] = uint8_t(0xE0 + i);
        PutS7(*image_, 'D', 7, db7);
        PutS7(*image_, 'E', 0, inputs);
    }
    std::shared_ptr<Image> image_;
    plc32::test::ScopedImage scoped_;
};

struct LayoutCase {
    const char* what;
    char area;
    int start;
    int db;
    int count;
    Bytes expected;
};

TEST_F(Plc32Test, ReadsCrossInThePcByteOrder)
{
    // DB7 holds S7 bytes 0x10, 0x11, ... ; the inputs 0xE0, 0xE1, ...
    const LayoutCase cases[] = {
        {"DBB n lies at index n XOR 1", 'D', 0, 7, 2, {0x11, 0x10, 0x13, 0x12}},
        {"start counts words: word 3 is DBB6 and DBB7", 'D', 3, 7, 2, {0x17, 0x16, 0x19, 0x18}},
        {"the last word of the block", 'D', 9, 7, 1, {0x23, 0x22}},
        {"inputs cross unswapped", 'E', 2, 0, 3, {0xE2, 0xE3, 0xE4}},
        {"an odd input byte count", 'E', 7, 0, 1, {0xE7}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes buf(c.expected.size());
        ASSERT_NE(ReadVals(c.area, c.start, c.db, c.count, buf.data()), 0);
        EXPECT_EQ(buf, c.expected);
    }
}

TEST_F(Plc32Test, WordAndDoubleWordValues)
{
    PutS7(*image_, 'D', 7, {0x12, 0x34, 0x56, 0x78}, 4);  // DBD4 = 0x12345678
    PutS7(*image_, 'D', 7, {0xAB, 0xCD}, 8);              // DBW8 = 0xABCD
    Bytes buf(20);
    ASSERT_NE(ReadVals('D', 0, 7, 10, buf.data()), 0);
    EXPECT_EQ(WordAt(buf, 8), 0xABCD);
    EXPECT_EQ(WordAt(buf, 4), 0x1234);
    EXPECT_EQ((uint32_t(WordAt(buf, 4)) << 16) | WordAt(buf, 6), 0x12345678u);

    // The same bytes in area 'E' come high byte first.
    PutS7(*image_, 'E', 0, {0x12, 0x34});
    Bytes in(2);
    ASSERT_NE(ReadVals('E', 0, 0, 2, in.data()), 0);
    EXPECT_EQ(in, (Bytes{0x12, 0x34}));
}

// The masked calls change only the bits of the mask, in the layout of WriteVals.
TEST_F(Plc32Test, MaskedCallsChangeOnlyTheMaskedBits)
{
    struct Case {
        const char* what;
        char area;
        int start;
        int db;
        int (*call)(char, int, int, int, const void*);
        Bytes mask;
        Bytes expectS7;  // the S7 bytes of the range afterwards
    };
    // DB7 starts 0x10 0x11 0x12 0x13, the inputs 0xE0 0xE1 0xE2.
    const Case cases[] = {
        {"set: buffer index 0 is DBB1", 'D', 0, 7, SetBits, {0x01, 0x80}, {0x90, 0x11}},
        {"set: bits already set stay set", 'D', 1, 7, SetBits, {0x02, 0x00}, {0x12, 0x13}},
        {"clear: only the mask's bits fall", 'D', 0, 7, ClearBits, {0x01, 0x10}, {0x00, 0x10}},
        {"clear: a zero mask changes nothing", 'D', 0, 7, ClearBits, {0x00, 0x00}, {0x10, 0x11}},
        {"areas cross unswapped", 'E', 1, 0, ClearBits, {0x01, 0xF0}, {0xE0, 0x02}},
        {"set in an area", 'E', 0, 0, SetBits, {0x0F}, {0xEF}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes before = GetS7(*image_, c.area, c.db);
        const int count = c.area == 'D' ? int(c.mask.size() / 2) : int(c.mask.size());
        ASSERT_NE(c.call(c.area, c.start, c.db, count, c.mask.data()), 0);
        Bytes after = GetS7(*image_, c.area, c.db);
        const size_t first = size_t(c.start) * (c.area == 'D' ? 2 : 1);
        EXPECT_EQ(Bytes(after.begin() + long(first), after.begin() + long(first + c.mask.size())),
                  c.expectS7);
        // Outside the range nothing moved.
        for (size_t i = 0; i < after.size(); ++i) {
            const bool inRange = i >= first && i < first + c.mask.size();
            if (!inRange) {
                EXPECT_EQ(after[i], before[i]) << i;
            }
        }
        PutS7(*image_, c.area, c.db, before);
    }

    // Masked write: values where the mask is 1, the soft PLC's bits elsewhere.
    const uint16_t values[1] = {0xAAAA};
    const uint16_t mask[1] = {0x0FF0};  // DBB0 low nibble, DBB1 high nibble
    ASSERT_NE(WriteMasked('D', 0, 7, 1, values, mask), 0);
    const Bytes s7 = GetS7(*image_, 'D', 7);
    EXPECT_EQ(s7[0], 0x1A);
    EXPECT_EQ(s7[1], 0xA1);
}

TEST_F(Plc32Test, AddDwordAddsToACounterInPlaceAndFailsOnEveryFault)
{
    Bytes s7 = GetS7(*image_, 'D', 7);
    const uint8_t start[4] = {0x00, 0x01, 0xFF, 0xFF};  // DBD6 = 0x0001FFFF
    std::memcpy(s7.data() + 6, start, 4);
    PutS7(*image_, 'D', 7, s7);
    unsigned result = 0;
    ASSERT_NE(AddDword(7, 6, 1, &result), 0);
    EXPECT_EQ(result, 0x00020000u);
    ASSERT_NE(AddDword(7, 6, 0xFFFFFFFFu, nullptr), 0);  // wraps as the counters do
    const Bytes after = GetS7(*image_, 'D', 7);
    EXPECT_EQ(Bytes(after.begin() + 6, after.begin() + 10), (Bytes{0x00, 0x01, 0xFF, 0xFF}));
    for (BlockFault fault :
         {BlockFault{true, false, -1}, BlockFault{false, true, -1}, BlockFault{false, false, 4}}) {
        ASSERT_TRUE(image_->SetFault('D', 7, fault));
        EXPECT_EQ(AddDword(7, 6, 1, nullptr), 0);
        image_->ClearFaults();
    }
    EXPECT_EQ(AddDword(7, 17, 1, nullptr), 0) << "beyond the block";
    EXPECT_EQ(AddDword(99, 0, 1, nullptr), 0) << "no such block";
    EXPECT_EQ(GetS7(*image_, 'D', 7), after);
}

TEST_F(Plc32Test, MaskedCallsFailOnEveryFaultAndChangeNothing)
{
    const uint16_t mask = 0xFFFF;
    const Bytes before = GetS7(*image_, 'D', 7);
    for (BlockFault fault :
         {BlockFault{true, false, -1}, BlockFault{false, true, -1}, BlockFault{false, false, 2}}) {
        ASSERT_TRUE(image_->SetFault('D', 7, fault));
        EXPECT_EQ(SetBits('D', 3, 7, 1, &mask), 0);
        EXPECT_EQ(ClearBits('D', 3, 7, 1, &mask), 0);
        EXPECT_EQ(GetS7(*image_, 'D', 7), before);
        image_->ClearFaults();
    }
    image_->SetLinkDown(true);
    EXPECT_EQ(SetBits('D', 0, 7, 1, &mask), 0);
    image_->SetLinkDown(false);
    EXPECT_EQ(SetBits('D', 10, 7, 1, &mask), 0) << "beyond the block";
    EXPECT_EQ(SetBits('D', 0, 99, 1, &mask), 0) << "no such block";
    EXPECT_EQ(SetBits('D', 0, 7, 1, nullptr), 0);
    EXPECT_EQ(GetS7(*image_, 'D', 7), before);
}

// The hook runs between two calls, outside the lock, and not for the calls it makes itself.
TEST_F(Plc32Test, CallHookRunsAfterEachCall)
{
    std::vector<std::pair<plc32::test::Call, int>> seen;
    {
        plc32::test::ScopedCallHook hook([&](plc32::test::Call call, char, int db) {
            seen.emplace_back(call, db);
            uint16_t word = 0;
            ReadVals('D', 0, 7, 1, &word);  // the lock is free and no hook runs for it
        });
        uint16_t w = 0;
        int length = 1;
        ReadVals('D', 0, 7, 1, &w);
        WriteVals('D', 0, 7, 1, &w);
        SetBits('D', 0, 7, 1, &w);
        ReadDB(7, &w, &length, 0);
    }
    using plc32::test::Call;
    const std::vector<std::pair<Call, int>> expected = {
        {Call::Read, 7}, {Call::Write, 7}, {Call::Masked, 7}, {Call::ReadBlock, 7}};
    EXPECT_EQ(seen, expected);
    uint16_t w = 0;
    ReadVals('D', 0, 7, 1, &w);
    EXPECT_EQ(seen.size(), 4u) << "gone with its guard";
}

TEST_F(Plc32Test, WritesCrossBack)
{
    uint16_t words[2] = {0x1234, 0xBEEF};
    ASSERT_NE(WriteVals('D', 4, 7, 2, words), 0);
    Bytes s7 = GetS7(*image_, 'D', 7);
    EXPECT_EQ(Bytes(s7.begin() + 8, s7.begin() + 12), (Bytes{0x12, 0x34, 0xBE, 0xEF}));
    EXPECT_EQ(s7[7], 0x17);  // neighbours untouched
    EXPECT_EQ(s7[12], 0x1C);

    const uint8_t flags[3] = {1, 2, 3};
    ASSERT_NE(WriteVals('M', 5, 0, 3, flags), 0);
    Bytes m = GetS7(*image_, 'M', 0);
    EXPECT_EQ(Bytes(m.begin() + 4, m.begin() + 9), (Bytes{0, 1, 2, 3, 0}));

    // A word read back gives what was written.
    uint16_t back[2] = {};
    ASSERT_NE(ReadVals('D', 4, 7, 2, back), 0);
    EXPECT_EQ(back[0], 0x1234);
    EXPECT_EQ(back[1], 0xBEEF);
}

struct FailCase {
    const char* what;
    bool write;
    char area;
    int start;
    int db;
    int count;
};

TEST_F(Plc32Test, OutOfRangeAndMalformedCallsFailAndLeaveTheBuffer)
{
    const FailCase cases[] = {
        {"read past the end of DB1 (18 words)", false, 'D', 17, 1, 2},
        {"read longer than DB1", false, 'D', 0, 1, 19},
        {"write past the end of DB7", true, 'D', 9, 7, 2},
        {"missing block", false, 'D', 0, 99, 1},
        {"missing block, write", true, 'D', 0, 99, 1},
        {"block number 0", false, 'D', 0, 0, 1},
        {"count 0", false, 'D', 0, 1, 0},
        {"negative count", false, 'D', 0, 1, -1},
        {"negative start", false, 'D', -1, 1, 1},
        {"start overflowing", false, 'D', INT_MAX, 1, 2},
        {"inputs past their 8 bytes", false, 'E', 7, 0, 2},
        {"flags past their 16 bytes", true, 'M', 16, 0, 1},
        {"unknown area", false, 'X', 0, 0, 1},
        {"lower-case area", false, 'd', 0, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes buf(80, 0xAA);
        Bytes before = GetS7(*image_, c.area == 'M' ? 'M' : 'D', c.area == 'M' ? 0 : 7);
        int rc = c.write ? WriteVals(c.area, c.start, c.db, c.count, buf.data())
                         : ReadVals(c.area, c.start, c.db, c.count, buf.data());
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(buf, Bytes(80, 0xAA));
        EXPECT_EQ(GetS7(*image_, c.area == 'M' ? 'M' : 'D', c.area == 'M' ? 0 : 7), before);
    }
    uint8_t one[2];
    EXPECT_NE(ReadVals('D', 17, 1, 1, one), 0) << "the last word itself is in range";
    EXPECT_EQ(ReadVals('D', 0, 1, 1, nullptr), 0);
}

TEST_F(Plc32Test, ReadDBCapsAtTheCapacity)
{
    Bytes s7(600);
    for (size_t i = 0; i < s7.size(); ++i) s7[i] = uint8_t(i * 7);
    PutS7(*image_, 'D', 2, s7);

    Bytes buf(1200, 0xAA);
    int length = 100;
    ASSERT_NE(ReadDB(2, buf.data(), &length, 0), 0);
    EXPECT_EQ(length, 100);
    EXPECT_EQ(buf[0], s7[1]);
    EXPECT_EQ(buf[199], s7[198]);
    EXPECT_EQ(buf[200], 0xAA) << "nothing beyond the capacity is written";

    length = 1000;
    ASSERT_NE(ReadDB(2, buf.data(), &length, 0), 0);
    EXPECT_EQ(length, 300) << "the block's own length when the buffer is larger";

    length = 0;
    EXPECT_EQ(ReadDB(2, buf.data(), &length, 0), 0);
    length = 50;
    EXPECT_EQ(ReadDB(99, buf.data(), &length, 0), 0);
    EXPECT_EQ(length, 0) << "a failed read leaves no length to trust";
    EXPECT_EQ(ReadDB(2, buf.data(), nullptr, 0), 0);
}

TEST_F(Plc32Test, LinkDownFailsEveryCallUntilItIsBack)
{
    Bytes buf(40);
    int length = 18;
    image_->SetLinkDown(true);
    EXPECT_EQ(ReadVals('D', 0, 1, 18, buf.data()), 0);
    EXPECT_EQ(WriteVals('D', 0, 1, 18, buf.data()), 0);
    EXPECT_EQ(ReadVals('E', 0, 0, 1, buf.data()), 0);
    EXPECT_EQ(ReadDB(1, buf.data(), &length, 0), 0);
    image_->SetLinkDown(false);
    length = 18;
    EXPECT_NE(ReadVals('D', 0, 1, 18, buf.data()), 0);
    EXPECT_NE(ReadDB(1, buf.data(), &length, 0), 0);
}

TEST_F(Plc32Test, BlockFaults)
{
    Bytes buf(600);
    int length = 300;

    ASSERT_TRUE(image_->SetFault('D', 7, BlockFault{true, false, -1}));
    EXPECT_EQ(ReadVals('D', 0, 7, 1, buf.data()), 0) << "unreadable";
    EXPECT_NE(ReadVals('D', 0, 52, 1, buf.data()), 0) << "other blocks unaffected";
    uint16_t w = 0x4242;
    EXPECT_NE(WriteVals('D', 0, 7, 1, &w), 0) << "an unreadable block still takes writes";

    ASSERT_TRUE(image_->SetFault('D', 7, BlockFault{false, true, -1}));
    w = 0x1111;
    EXPECT_EQ(WriteVals('D', 0, 7, 1, &w), 0) << "unwritable";
    ASSERT_NE(ReadVals('D', 0, 7, 1, &w), 0);
    EXPECT_EQ(w, 0x4242) << "the refused write changed nothing";

    ASSERT_TRUE(image_->SetFault('D', 2, BlockFault{false, false, 100}));
    ASSERT_NE(ReadDB(2, buf.data(), &length, 0), 0);
    EXPECT_EQ(length, 100) << "a short block reports its short length";
    EXPECT_NE(ReadVals('D', 99, 2, 1, buf.data()), 0);
    EXPECT_EQ(ReadVals('D', 100, 2, 1, buf.data()), 0);

    ASSERT_TRUE(image_->SetFault('E', 0, BlockFault{true, false, -1}));
    EXPECT_EQ(ReadVals('E', 0, 0, 1, buf.data()), 0);
    EXPECT_FALSE(image_->SetFault('D', 98, BlockFault{true, false, -1}));

    image_->ClearFaults();
    length = 300;
    EXPECT_NE(ReadDB(2, buf.data(), &length, 0), 0);
    EXPECT_EQ(length, 300);
    EXPECT_NE(ReadVals('D', 0, 7, 1, buf.data()), 0);
    EXPECT_NE(ReadVals('E', 0, 0, 1, buf.data()), 0);
}

TEST_F(Plc32Test, SlowAnswersTakeTheirTime)
{
    image_->SetSlowAnswer(std::chrono::milliseconds(30));
    uint16_t w;
    auto start = std::chrono::steady_clock::now();
    EXPECT_NE(ReadVals('D', 0, 1, 1, &w), 0);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
}

TEST_F(Plc32Test, LockOfADeadProcessIsRecovered)
{
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Dies inside a transfer, holding the lock.
        new Image::Lock(*image_);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    uint16_t w;
    EXPECT_NE(ReadVals('D', 0, 1, 1, &w), 0);
    EXPECT_NE(ReadVals('D', 0, 1, 1, &w), 0);
}

// An image names its creator by pid and start, since a pid is handed out again once its process
// ends: a stale image whose pid a later process took must not pass for a living soft PLC (it would
// keep the name from the next soft PLC, "a soft PLC (pid N) owns"). The start is read from the
// kernel's record after the command's name, which may hold spaces and ')'.
TEST(Plc32Owner, AProcessIsToldByItsPidAndItsStart)
{
    const pid_t self = getpid();
    const uint64_t start = plc32::ProcessStartTicks(self);
    ASSERT_GT(start, 0u);
    EXPECT_TRUE(plc32::ProcessStillLives(self, start));
    EXPECT_TRUE(plc32::ProcessStillLives(self, 0)) << "a start not told: the pid alone";
    EXPECT_FALSE(plc32::ProcessStillLives(self, start + 1)) << "the pid names a later process";

    int toParent[2], toChild[2];
    ASSERT_EQ(pipe(toParent), 0);
    ASSERT_EQ(pipe(toChild), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Tells its own start under a plain name, takes an awkward one, and waits to be let go.
        const uint64_t own = plc32::ProcessStartTicks(getpid());
        prctl(PR_SET_NAME, "a) b (c) d", 0, 0, 0);
        if (write(toParent[1], &own, sizeof own) != ssize_t(sizeof own)) _exit(2);
        char go = 0;
        _exit(read(toChild[0], &go, 1) == 1 ? 0 : 3);
    }
    uint64_t told = 0;
    ASSERT_EQ(read(toParent[0], &told, sizeof told), ssize_t(sizeof told));
    EXPECT_GT(told, 0u);
    EXPECT_EQ(plc32::ProcessStartTicks(child), told) << "read past a name with ') '";
    EXPECT_TRUE(plc32::ProcessStillLives(child, told));
    ASSERT_EQ(write(toChild[1], "g", 1), 1);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_FALSE(plc32::ProcessStillLives(child, told)) << "ended and reaped";
    EXPECT_EQ(plc32::ProcessStartTicks(child), 0u);
    for (int fd : {toParent[0], toParent[1], toChild[0], toChild[1]}) close(fd);
}

// Four threads each write their own block whole with one value per pass and read a neighbour's
// block: a read that mixes two passes, or a word whose bytes disagree, is a torn word.
TEST(Plc32Threads, FourThreadsSeeNoTornWord)
{
    ImageLayout layout;
    layout.blocks = {{52, 268}, {53, 268}, {54, 268}, {55, 268}};
    std::string error;
    auto image = Image::CreateShared(std::getenv("KAVRON_SOFTPLC_SHM"), layout, &error);
    ASSERT_TRUE(image) << error;
    plc32::test::Detach();

    constexpr int kPasses = 20000;
    std::atomic<int> torn{0}, failed{0};
    auto worker = [&](int t) {
        std::vector<uint16_t> out(268), in(268);
        const int own = 52 + t, other = 52 + (t + 1) % 4;
        for (int pass = 1; pass <= kPasses; ++pass) {
            const uint16_t v = uint16_t((pass & 0xFF) * 0x0101 ^ (t << 8));
            std::fill(out.begin(), out.end(), v);
            if (!WriteVals('D', 0, own, 268, out.data())) ++failed;
            if (!ReadVals('D', 0, other, 268, in.data())) ++failed;
            for (uint16_t w : in) {
                if (w != in[0]) ++torn;
            }
            if (!ReadVals('D', 0, own, 268, in.data()) || in != out) ++torn;
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) threads.emplace_back(worker, t);
    for (auto& th : threads) th.join();
    EXPECT_EQ(failed.load(), 0);
    EXPECT_EQ(torn.load(), 0);
}

// The program attaches to the soft PLC's shared image lazily, follows a restarted soft PLC and
// fails while none is running.
TEST(Plc32Shared, AttachesLazilyAndFollowsARestart)
{
    const std::string name = std::getenv("KAVRON_SOFTPLC_SHM");
    plc32::test::Detach();
    uint16_t w = 0;
    EXPECT_EQ(ReadVals('D', 0, 1, 1, &w), 0) << "no soft PLC yet";

    ImageLayout first;
    first.blocks = {{1, 18}, {7, 10}};
    std::string error;
    auto plc = Image::CreateShared(name, first, &error);
    ASSERT_TRUE(plc) << error;
    w = 0x0102;
    ASSERT_NE(WriteVals('D', 0, 7, 1, &w), 0);
    EXPECT_EQ(GetS7(*plc, 'D', 7)[0], 0x01);
    EXPECT_FALSE(Image::CreateShared(name, first, &error)) << "the name has a living owner";
    EXPECT_NE(error.find("owns"), std::string::npos) << error;

    const uint64_t generation = plc->Generation();
    plc.reset();
    EXPECT_EQ(ReadVals('D', 0, 7, 1, &w), 0) << "the soft PLC has gone";

    ImageLayout second;
    second.blocks = {{1, 18}, {8, 4}};
    plc = Image::CreateShared(name, second, &error);
    ASSERT_TRUE(plc) << error;
    EXPECT_EQ(ReadVals('D', 0, 7, 1, &w), 0) << "DB7 went with the old soft PLC";
    EXPECT_NE(ReadVals('D', 0, 8, 4, std::vector<uint16_t>(4).data()), 0);
    EXPECT_NE(plc32::test::CurrentImage()->Generation(), generation);
    plc.reset();
    EXPECT_FALSE(Image::AttachShared(name, &error));
}

TEST(Plc32Shared, RefusesBadLayoutsAndNames)
{
    std::string error;
    ImageLayout twice;
    twice.blocks = {{3, 10}, {3, 12}};
    EXPECT_FALSE(Image::CreatePrivate(twice, &error));
    EXPECT_NE(error.find("twice"), std::string::npos) << error;
    ImageLayout empty;
    empty.blocks = {{4, 0}};
    EXPECT_FALSE(Image::CreatePrivate(empty, &error));
    EXPECT_FALSE(Image::CreateShared("no-slash", TestLayout(), &error));
    EXPECT_FALSE(Image::CreateShared("/a/b", TestLayout(), &error));
}

}  // namespace
