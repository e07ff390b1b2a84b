// The counter rule, the same for every counted bin kind.
#include "tests/model/BinKindsTestSupport.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "tests/model/ModelTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

struct CounterCase {
    std::int32_t accumulated;
    std::uint32_t current;
    std::uint32_t value;
    std::int32_t wantAccumulated;
    std::uint32_t wantCurrent;
    int wantTotal;
};

// accumulated, current, new value -> accumulated, current, total
const CounterCase kCases[] = {
    {4, 100, 10, 104, 10, 114},  // the soft PLC restarted: its old count is kept
    {100, 10, 4, 110, 4, 114},
    {100, 10, 12, 100, 12, 112},  // counting on
    {100, 10, 10, 100, 10, 110},  // equal: no count changes
    {0, 0, 0, 0, 0, 0},
    {0, 25, 0, 25, 0, 25},  // a clear in the soft PLC
    {7, 0x80000000u, 1, std::int32_t(0x80000007u), 1, std::int32_t(0x80000008u)},  // unsigned
    {-1, 2, 1, 1, 1, 2},  // 32-bit wrapping
};

template <class Bin>
class BinCounterTest : public ::testing::Test {
protected:
    using Traits = kvtest::BinKindTraits<Bin>;
    void SetUp() override { kvtest::DeleteKey(Traits::Key(1)); }
    std::string Stored(const char* name) { return kvtest::Value(Traits::Key(1), name); }
    // Any box a bin shows without the soft PLC is answered here.
    vcl::ScriptedDialogs dialogs_;
};

using BinKinds =
    ::testing::Types<CBin, COtherRejectBin, CHighYieldBin, CVisionRejectBin, CHandlerBin>;
TYPED_TEST_SUITE(BinCounterTest, BinKinds);

TYPED_TEST(BinCounterTest, RuleTable)
{
    for (const CounterCase& c : kCases) {
        SCOPED_TRACE(::testing::Message()
                     << c.accumulated << "/" << c.current << " <- " << c.value);
        TypeParam bin(1);
        bin.CounterAccumulated = c.accumulated;
        bin.CounterCurrent = c.current;
        bin.SetCurrentCounter(c.value);
        EXPECT_EQ(bin.CounterAccumulated, c.wantAccumulated);
        EXPECT_EQ(bin.CounterCurrent, c.wantCurrent);
        EXPECT_EQ(bin.GetTotal(), c.wantTotal);
        // Every update is in the registry at once.
        EXPECT_EQ(this->Stored("CounterAccumulated"), "dword:" + std::to_string(c.wantAccumulated));
        EXPECT_EQ(this->Stored("CounterCurrent"),
                  "dword:" + std::to_string(std::int32_t(c.wantCurrent)));
    }
}

TYPED_TEST(BinCounterTest, SeriesOfRestartsMakesOneRunningTotal)
{
    TypeParam bin(1);
    for (std::uint32_t v : {5u, 9u, 0u, 3u, 3u, 1u, 20u}) bin.SetCurrentCounter(v);
    EXPECT_EQ(bin.GetTotal(), 9 + 3 + 20);
    TypeParam reloaded(1);
    EXPECT_EQ(reloaded.GetTotal(), 32);
}

TYPED_TEST(BinCounterTest, EqualValueStillWritesTheBin)
{
    TypeParam bin(1);
    bin.SetCurrentCounter(10);
    kvtest::PutInteger(TestFixture::Traits::Key(1), "CounterCurrent", 999);
    bin.SetCurrentCounter(10);
    EXPECT_EQ(this->Stored("CounterCurrent"), "dword:10");
}

TYPED_TEST(BinCounterTest, FrozenBinChangesAndWritesNothing)
{
    TypeParam bin(1);
    bin.SetCurrentCounter(40);
    bin.SetFrozen(true);
    kvtest::PutInteger(TestFixture::Traits::Key(1), "CounterCurrent", 999);
    bin.SetCurrentCounter(0);
    bin.SetCurrentCounter(7);
    EXPECT_EQ(bin.CounterCurrent, 40u);
    EXPECT_EQ(bin.CounterAccumulated, 0);
    EXPECT_EQ(this->Stored("CounterCurrent"), "dword:999");
    // The clear still works while frozen and writes.
    EXPECT_TRUE(bin.Clear());
    EXPECT_EQ(bin.GetTotal(), 0);
    EXPECT_TRUE(bin.IsFrozen());
    EXPECT_EQ(this->Stored("CounterCurrent"), "dword:0");
    bin.SetFrozen(false);
    bin.SetCurrentCounter(3);
    EXPECT_EQ(bin.GetTotal(), 3);
}

}  // namespace
