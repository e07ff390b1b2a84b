#include "tests/plc/SoftPlcFixture.h"

namespace {

class SoftPlcCounters : public SoftPlcFixture {};

}  // namespace

// Each counter command moves its word and posts the change bit of its group (or none).
TEST_F(SoftPlcCounters, CommandsMoveTheirCountersAndChangeBits)
{
    struct Case {
        const char* command;
        const char* address;
        long value;
        const char* changeBit;  // nullptr: the group has none
    } cases[] = {
        {"BIN 21 3", "DB12.DBW96", 3, "DB1.DBX4.0"},
        {"TAPE 1 4", "DB12.DBW46", 4, "DB1.DBX6.5"},
        {"TAPE 6", "DB12.DBW86", 1, "DB1.DBX7.2"},
        {"TAPE 8 2", "DB12.DBW384", 2, nullptr},
        {"REJECT 11 5", "DB12.DBW368", 5, nullptr},
        {"INSERTION B 7", "DB12.DBD408", 7, nullptr},
        {"DETAPE 2 9", "DB39.DBW46", 9, nullptr},
        {"OSTEST 3", "DB12.DBW42", 3, "DB1.DBX7.5"},
        {"TIMER 120 -1", "DB98.DBD480", 0xFFFFFFFF, nullptr},
    };
    for (const Case& c : cases) {
        Set("DB1.DBB4", 0);
        Set("DB1.DBB6", 0);
        Set("DB1.DBB7", 0);
        Sim(c.command);
        EXPECT_EQ(Get(c.address), c.value) << c.command;
        if (c.changeBit) {
            EXPECT_EQ(Get(c.changeBit), 1) << c.command;
        }
        const int bitsSet = __builtin_popcountl(Get("DB1.DBB4")) +
                            __builtin_popcountl(Get("DB1.DBB6")) +
                            __builtin_popcountl(Get("DB1.DBB7"));
        EXPECT_EQ(bitsSet, c.changeBit ? 1 : 0) << c.command;  // no other group's bit
    }
}

TEST_F(SoftPlcCounters, InsertionCarriesIntoTheHighWord)
{
    Set("DB12.DBD348", 0xFFFF);
    Sim("INSERTION A");
    EXPECT_EQ(Get("DB12.DBW348"), 1);
    EXPECT_EQ(Get("DB12.DBW350"), 0);
}

TEST_F(SoftPlcCounters, CounterRestartZeroesTheSorterArea)
{
    Sim("BIN 128 6");
    Sim("TAPE 3 2");
    Set("DB12.DBW1700", 4);  // vision-retest area: not the PLC's restart
    Sim("COUNTERS RESET");
    EXPECT_EQ(Get("DB12.DBW326"), 0);
    EXPECT_EQ(Get("DB12.DBW62"), 0);
    EXPECT_EQ(Get("DB12.DBW1700"), 4);
    EXPECT_EQ(Get("DB1.DBB4"), 1);
    EXPECT_EQ(Get("DB1.DBB6"), 0xE0);
    EXPECT_EQ(Get("DB1.DBB7"), 0x07);
}

TEST_F(SoftPlcCounters, BadArgumentsAreRefused)
{
    for (const char* command :
         {"TAPE 0", "TAPE 11", "TAPE 1 0", "REJECT 15", "INSERTION C", "DETAPE 4", "OSTEST 70000",
          "TIMER 0 5", "TIMER 121 5", "COUNTERS CLEAR", "TAPE 1 2 3"}) {
        EXPECT_EQ(plc_.Execute(command).rfind("ERR", 0), 0u) << command;
    }
    EXPECT_EQ(Get("DB12.DBW46"), 0);
}

// Every unit through a sort bin wears the tools it passes: all eight test probes, its bin's sorter
// chute, the collet and insertion A, current and accumulated counters alike; nothing else in DB18.
TEST_F(SoftPlcCounters, UnitsCountTheLifespanCountersOfTheToolsTheyPass)
{
    Set("DB18.DBD8", 4294967294);  // probe 3 wraps at 32 bits as the PLC's counters do
    Sim("BIN 6 3");                // bin 6: chute 2 (A2)
    Sim("BIN 1");                  // bin 1: chute 1 (A1)
    for (int probe = 1; probe <= 8; ++probe) {
        const int current = 4 * (probe - 1);
        EXPECT_EQ(Get("DB18.DBD" + std::to_string(current)), probe == 3 ? 2 : 4) << probe;
        EXPECT_EQ(Get("DB18.DBD" + std::to_string(48 + current)), 4) << probe;
    }
    EXPECT_EQ(Get("DB18.DBD32"), 1);  // chute A1
    EXPECT_EQ(Get("DB18.DBD80"), 1);
    EXPECT_EQ(Get("DB18.DBD36"), 3);  // chute A2
    EXPECT_EQ(Get("DB18.DBD84"), 3);
    EXPECT_EQ(Get("DB18.DBD40"), 0);
    EXPECT_EQ(Get("DB18.DBD96"), 4);  // the collet
    EXPECT_EQ(Get("DB18.DBD144"), 4);
    EXPECT_EQ(Get("DB18.DBD124"), 4);  // insertion A
    EXPECT_EQ(Get("DB18.DBD172"), 4);
    EXPECT_EQ(Get("DB18.DBD100"), 0);
    EXPECT_EQ(Get("DB18.DBD192"), 0);
    EXPECT_EQ(Get("DB18.DBD1300"), 0);
}
