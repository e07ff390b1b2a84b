#include "model/TapeStation.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>

namespace {

TEST(TapeStationCounter, ARestartedCounterIsCarriedIntoTheAccumulatedCount)
{
    struct Case {
        std::uint32_t stored, next, accumulated, current;
    };
    const Case cases[] = {
        {500, 3, 1500, 3},      // the soft PLC restarted: 500 carried over
        {500, 500, 1000, 500},  // equal: nothing carried, saved again
        {500, 800, 1000, 800},
        {500, 0, 1500, 0},
        {0xFFFFFFFFu, 1, 0xFFFFFFFFu + 1000u, 1},  // unsigned compare; the sum wraps
    };
    for (const Case& c : cases) {
        CTapeStation s(4);
        s.CounterAccumulated = 1000;
        s.CounterCurrent = c.stored;
        EXPECT_TRUE(s.SetCounterCurrent(c.next));
        EXPECT_EQ(s.CounterAccumulated, c.accumulated) << c.stored << " -> " << c.next;
        EXPECT_EQ(s.CounterCurrent, c.current);
        CTapeStation reloaded(4);
        EXPECT_EQ(reloaded.GetTotal(), s.GetTotal()) << "in the registry when the call returns";
    }
}

}  // namespace
