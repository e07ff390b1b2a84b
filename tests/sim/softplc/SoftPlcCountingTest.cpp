#include "tests/plc/SoftPlcFixture.h"

namespace {

class SoftPlcCounting : public SoftPlcFixture {};

// A counting word goes up on its own, one unit every n scans, until it is stopped; what the PC
// zeroes meanwhile counts on from 0.
TEST_F(SoftPlcCounting, WordsCountOnTheirOwn)
{
    Set("DB12.DBW336", 65534);
    Sim("COUNT DB12.DBW336");
    Sim("count db12.dbw338 3");
    Scans(3);
    EXPECT_EQ(Get("DB12.DBW336"), 1) << "wraps at 16 bits";
    EXPECT_EQ(Get("DB12.DBW338"), 1);
    Set("DB12.DBW336", 0);
    Scans(2);
    EXPECT_EQ(Get("DB12.DBW336"), 2);
    Sim("COUNT DB12.DBW336 OFF");
    Scans(3);
    EXPECT_EQ(Get("DB12.DBW336"), 2);
    EXPECT_EQ(Get("DB12.DBW338"), 2);
    Sim("COUNT OFF");
    Scans(3);
    EXPECT_EQ(Get("DB12.DBW338"), 2);
    for (const char* bad :
         {"COUNT", "COUNT DB12.DBX3.0", "COUNT DB12.DBW2 0", "COUNT MW4", "COUNT DB12.DBW2 x"})
        EXPECT_EQ(plc_.Execute(bad).rfind("ERR ", 0), 0u) << bad;
}

}  // namespace
