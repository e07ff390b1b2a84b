/*
 * Drives a CPLCSeqResetButton against a simulated PLC input and a fake clock, and checks when a
 * low input counts as a press, how the settings reach the registry and what a failed read raises.
 * Step runs one Execute and then lets 60 ms pass; Hold sets E4.3 and repeats Step for a span;
 * Count totals the cycles that reported a press. The button carries its state from one Hold to the
 * next, so the order of the Hold calls is part of what a test checks.
 */
#include "plc/PLCSeqResetButton.h"

#include "core/Exception.h"
#include "platform/rtl/Clock.h"
#include "tests/plc/ParamBlockFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr const char* Key = "\\Software\\Velmarke\\Kavron\\PLC\\ErrorReset";
constexpr auto Cycle = 60ms;

class ResetButton : public ParamBlockFixture {
protected:
    // One worker cycle: the sequence's step, then the cycle's time passes.
    bool Step()
    {
        button_.Execute();
        // Pressed is taken before the clock moves, so it belongs to the moment Execute ran; the
        // first cycle after an edge therefore sees 0 ms.
        const bool pressed = button_.Pressed;
        clock_.Advance(Cycle);
        return pressed;
    }
    // Steps while the input holds for `span` and returns Pressed of each cycle.
    std::vector<bool> Hold(int input, std::chrono::milliseconds span)
    {
        Set("E4.3", input);
        std::vector<bool> pressed;
        // The cycle count is the span divided by 60 ms, rounded up: 300 ms gives 5 cycles and 2000
        // ms gives 34, the last of them at 1980 ms.
        for (auto t = 0ms; t < span; t += Cycle) pressed.push_back(Step());
        return pressed;
    }
    static int Count(const std::vector<bool>& v)
    {
        return int(std::count(v.begin(), v.end(), true));
    }

    // Declared before button_, so the fake clock is already in place when the button is
    // constructed and outlives it.
    rtl::ScopedFakeClock clock_;
    CPLCSeqResetButton button_;
};

TEST_F(ResetButton, FirstStartCreatesTheGroup)
{
    const auto names = ValueNames(HKEY_LOCAL_MACHINE, Key);
    EXPECT_EQ(names,
              (std::vector<std::string>{"ErrorResetActivate", "ErrorResetByte", "ErrorResetBit"}));
    EXPECT_EQ(Int(HKEY_LOCAL_MACHINE, Key, "ErrorResetActivate"), 0);
    EXPECT_EQ(Int(HKEY_LOCAL_MACHINE, Key, "ErrorResetByte"), 4);
    EXPECT_EQ(Int(HKEY_LOCAL_MACHINE, Key, "ErrorResetBit"), 3);
    EXPECT_EQ(button_.GetName(), "PLCResetButton");
    EXPECT_EQ(button_.GetVersion(), "1.0");
    EXPECT_FALSE(button_.IsActivated());
}

TEST_F(ResetButton, ReleasedBefore500MsIsNoPress)
{
    button_.SetActivated(true);
    EXPECT_EQ(Count(Hold(1, 300ms)), 0);
    EXPECT_EQ(Count(Hold(0, 400ms)), 0);
    // The early release must not show up as a late press either, so the high phase is counted too.
    EXPECT_EQ(Count(Hold(1, 1000ms)), 0);
}

TEST_F(ResetButton, HeldFor2SecondsIsPressedFrom500To1500Ms)
{
    button_.SetActivated(true);
    Hold(1, 120ms);
    const auto held = Hold(0, 2000ms);
    // Cycle n after the falling edge sees n x 60 ms: pressed from 540 ms to 1500 ms inclusive.
    ASSERT_EQ(held.size(), 34u);
    // 8 x 60 = 480 ms is still too short and 26 x 60 = 1560 ms is too long, which leaves cycles 9
    // to 25.
    for (size_t n = 0; n < held.size(); ++n)
        EXPECT_EQ(held[n], n >= 9 && n <= 25) << "cycle " << n << ", " << n * 60 << " ms";
    // The lock follows the low input itself, so it still holds after Pressed has ended.
    EXPECT_TRUE(button_.IsMachineLocked());

    // Released and pressed again, it counts again.
    EXPECT_EQ(Count(Hold(1, 120ms)), 0);
    EXPECT_FALSE(button_.IsMachineLocked());
    EXPECT_EQ(Count(Hold(0, 2000ms)), 17);
}

TEST_F(ResetButton, AnInputLowAtTheStartCountsOnlyAfterItWasHigh)
{
    button_.SetActivated(true);
    EXPECT_EQ(Count(Hold(0, 2000ms)), 0);
    // One cycle with the input high is enough to make the next low phase count.
    Hold(1, 60ms);
    EXPECT_GT(Count(Hold(0, 2000ms)), 0);
}

TEST_F(ResetButton, SwitchedOffItReadsNothingButStillReportsTheLock)
{
    Sim("LINK DOWN");
    // The button starts switched off, so Read answers true even with the link down.
    EXPECT_TRUE(button_.Read());
    EXPECT_NO_THROW(button_.Execute());
    Sim("LINK UP");
    Set("E4.3", 0);
    EXPECT_TRUE(button_.IsMachineLocked());
    Set("E4.3", 1);
    EXPECT_FALSE(button_.IsMachineLocked());

    button_.SetActivated(true);
    EXPECT_EQ(Int(HKEY_LOCAL_MACHINE, Key, "ErrorResetActivate"), 1);
    Sim("LINK DOWN");
    try {
        button_.Execute();
        ADD_FAILURE() << "a failed read raises";
    } catch (const EException& e) {
        EXPECT_EQ(e.Code(), 108);
        EXPECT_EQ(e.Message(), "PLCResetButton 1.0.ReadFailed");
    }
}

TEST_F(ResetButton, SwitchingOffEndsAPress)
{
    button_.SetActivated(true);
    Hold(1, 60ms);
    // 600 ms are 10 cycles, the last at 540 ms, just inside the pressed window.
    const auto held = Hold(0, 600ms);
    ASSERT_TRUE(held.back());
    button_.SetActivated(false);
    // No Execute runs in between: SetActivated(false) itself clears Pressed.
    EXPECT_FALSE(button_.Pressed);
}

TEST_F(ResetButton, TheInputCanMove)
{
    EXPECT_TRUE(button_.SetErrorResetBit(7));
    // The member holds the mask, 1 << 7 = 128, while the setter, the getter and the registry use
    // the bit number.
    EXPECT_EQ(button_.ErrorResetBit, 128);
    EXPECT_EQ(button_.GetErrorResetBit(), 7u);
    EXPECT_EQ(Int(HKEY_LOCAL_MACHINE, Key, "ErrorResetBit"), 7);
    try {
        button_.SetErrorResetBit(8);
        ADD_FAILURE() << "bit 8 raises";
    } catch (const EException& e) {
        EXPECT_EQ(e.Code(), 105);
    }
    EXPECT_EQ(button_.GetErrorResetBit(), 7u);
    EXPECT_EQ(Int(HKEY_LOCAL_MACHINE, Key, "ErrorResetBit"), 7);

    // A byte beyond the inputs read so far.
    ASSERT_TRUE(button_.SetErrorResetByte(10));
    EXPECT_EQ(Int(HKEY_LOCAL_MACHINE, Key, "ErrorResetByte"), 10);
    Set("E10.7", 0);
    EXPECT_TRUE(button_.IsMachineLocked());
    Set("E10.7", 1);
    EXPECT_FALSE(button_.IsMachineLocked());
    button_.SetActivated(true);
    Step();
    Set("E10.7", 0);
    std::vector<bool> held;
    // The twelfth cycle runs 11 x 60 = 660 ms after the edge, inside the pressed window.
    for (int n = 0; n < 12; ++n) held.push_back(Step());
    EXPECT_TRUE(held.back());

    // A byte out of range is refused with false, unlike a bit out of range, which raises; the
    // former byte stays.
    EXPECT_FALSE(button_.SetErrorResetByte(-1));
    EXPECT_FALSE(button_.SetErrorResetByte(70000));
    EXPECT_EQ(button_.ErrorResetByte, 10);
}

TEST_F(ResetButton, StoredSettingsAreLoadedAndABadBitEndsTheLoad)
{
    PutInt(HKEY_LOCAL_MACHINE, Key, "ErrorResetActivate", 1);
    PutInt(HKEY_LOCAL_MACHINE, Key, "ErrorResetByte", 6);
    PutInt(HKEY_LOCAL_MACHINE, Key, "ErrorResetBit", 2);
    CPLCSeqResetButton stored;
    EXPECT_TRUE(stored.IsActivated());
    EXPECT_EQ(stored.ErrorResetByte, 6);
    EXPECT_EQ(stored.GetErrorResetBit(), 2u);

    PutInt(HKEY_LOCAL_MACHINE, Key, "ErrorResetBit", 9);
    CPLCSeqResetButton bad;
    // The byte is loaded before the bit, so it keeps the stored 6 while the refused bit 9 leaves
    // the default 3.
    EXPECT_EQ(bad.ErrorResetByte, 6);
    EXPECT_EQ(bad.GetErrorResetBit(), 3u);
}

}  // namespace
