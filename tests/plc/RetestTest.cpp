/*
 * Checks how CRetest keeps its three settings under HKEY_LOCAL_MACHINE: a load creates missing
 * values with their defaults, a save can be read by another object, and a wrongly typed value
 * makes the load return false.
 */
#include "plc/Retest.h"

#include "tests/plc/ParamBlockFixture.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* Key = "\\Software\\Velmarke\\Kavron\\Retest";

using Retest = ParamBlockFixture;

TEST_F(Retest, AnEmptyKeyIsCreatedWithTheDefaults)
{
    CRetest retest;
    ASSERT_TRUE(retest.LoadFromRegistry());
    EXPECT_EQ(Int(HKEY_LOCAL_MACHINE, Key, "Activate"), 0);
    EXPECT_EQ(Int(HKEY_LOCAL_MACHINE, Key, "RetestQty"), 0);
    EXPECT_EQ(Int(HKEY_LOCAL_MACHINE, Key, "RetestWithMechanical"), 0);
}

TEST_F(Retest, SavedValuesComeBack)
{
    CRetest first;
    first.Activate = true;
    first.RetestQty = 250;
    first.RetestWithMechanical = true;
    ASSERT_TRUE(first.SaveToRegistry());
    // A separate object, so the values can only have come through the registry.
    CRetest second;
    ASSERT_TRUE(second.LoadFromRegistry());
    EXPECT_TRUE(second.Activate);
    EXPECT_EQ(second.RetestQty, 250);
    EXPECT_TRUE(second.RetestWithMechanical);
}

TEST_F(Retest, AValueOfAnotherTypeFailsTheLoad)
{
    // RetestQty is the middle value: Activate has been created by the time it fails,
    // RetestWithMechanical not yet.
    PutStr(HKEY_LOCAL_MACHINE, Key, "RetestQty", "ten");
    CRetest retest;
    EXPECT_FALSE(retest.LoadFromRegistry());
    EXPECT_EQ(Int(HKEY_LOCAL_MACHINE, Key, "Activate"), 0) << "the values before it are done";
    EXPECT_FALSE(OnKey(HKEY_LOCAL_MACHINE, Key,
                       [](TRegistry& r) { return r.ValueExists("RetestWithMechanical"); }));
}

}  // namespace
