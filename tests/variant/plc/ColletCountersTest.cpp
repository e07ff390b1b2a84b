// The variant's collet and clamper use counters: kept in the registry beside the deactivation
// flags, never sent to the soft PLC.
#include "plc/ColletOrClamperActivation.h"

#include "tests/plc/ParamBlockFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr const char* Key = "\\Software\\Velmarke\\Kavron\\ColletOrClamper";

using ColletCounters = ParamBlockFixture;

int Stored(const std::string& name)
{
    TRegistry reg;
    reg.setRootKey(HKEY_LOCAL_MACHINE);
    EXPECT_TRUE(reg.OpenKeyReadOnly(Key));
    return reg.ReadInteger(name);
}

TEST_F(ColletCounters, CountersReachTheRegistryOnlyWhenSavedAndComeBackAtTheNextStart)
{
    const auto db117 = S7Bytes(117);
    {
        CColletOrClamperActivation activation;
        activation.SetMT2Counter(7, 0);  // the stored value: nothing changes
        activation.SetMT2Counter(7, 12);
        activation.SetMT1Counter(40, 3);
        activation.SetMT3Counter(41, 9);  // no such position
        EXPECT_EQ(activation.GetMT3Counter(41), 0);
        EXPECT_EQ(Stored("MainTurner2ColletOrClamperCounter7"), 0);
        ASSERT_TRUE(activation.SaveSettings());
        EXPECT_EQ(Stored("MainTurner2ColletOrClamperCounter7"), 12);
        EXPECT_EQ(Stored("MainTurner1ColletOrClamperCounter40"), 3);
        EXPECT_EQ(S7Bytes(117), db117) << "the counters never reach the soft PLC";
        activation.SetMT3Counter(1, 5);  // saved when the object goes
    }
    CColletOrClamperActivation again;
    EXPECT_EQ(again.GetMT2Counter(7), 12);
    EXPECT_EQ(again.GetMT1Counter(40), 3);
    EXPECT_EQ(again.GetMT3Counter(1), 5);
    again.ClearAllCounters();
    EXPECT_EQ(again.GetMT2Counter(7), 0);
    EXPECT_EQ(Stored("MainTurner2ColletOrClamperCounter7"), 12) << "a clear is not saved";
}

}  // namespace
