// The variant's DB52 against the soft PLC laid out as the variant's: its length taken from the
// soft PLC (at most 170 words), no special features and no size check at the start.
#include "plc/PLCUserSettings.h"

#include "tests/plc/ParamBlockFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr const char* Key = "\\Software\\Velmarke\\Kavron\\PLC\\UserSettings";

class VariantUserSettings : public ParamBlockFixture {};

// The soft PLC's DB52 is longer than the variant's 340 bytes: the block takes the first 340, and
// a write leaves what lies beyond them as the soft PLC has it.
TEST_F(VariantUserSettings, ALongerDb52IsHeldToItsFirst340BytesAndEveryHandshakeBelowWorks)
{
    ASSERT_GE(S7Bytes(52).size(), 400u);
    PutInt(HKEY_LOCAL_MACHINE, Key, "Activated", 1);
    Set("DB52.DBW340", 0x5151);
    Set("DB52.DBB400", 0x77);
    CPLCUserSettings block;
    EXPECT_EQ(dialogs_.count(), 0u);
    block.SetHandshakeBit(9, 64, true);  // DBX159.6, the tape pocket index signal
    block.SetHandshakeBit(19, 128, true);
    block.SetHandshakeWord(0, 0x1111);
    block.SetHandshakeWord(104, 0x2222);  // DBW318, the last handshake word
    block.SetLabelWord(29, 0x3333);
    block.SetLabelBool(6, 1, true);
    block.SetSpecialFeatureWord(0, 9);
    block.SetSpecialFeatureBit(0, 0, true);
    ASSERT_TRUE(block.WriteUserSettings());
    EXPECT_EQ(Get("DB52.DBX159.6"), 1);
    EXPECT_EQ(Get("DB52.DBX169.7"), 1);
    EXPECT_EQ(Get("DB52.DBW110"), 0x1111);
    EXPECT_EQ(Get("DB52.DBW318"), 0x2222);
    EXPECT_EQ(Get("DB52.DBW58"), 0x3333);
    EXPECT_EQ(Get("DB52.DBX106.0"), 1);
    EXPECT_EQ(Get("DB52.DBW340"), 0x5151) << "past the variant's block";
    EXPECT_EQ(Get("DB52.DBB400"), 0x77) << "the primary's special features are not the variant's";
    EXPECT_EQ(Get("DB52.DBW408"), 0);
    EXPECT_EQ(block.GetSpecialFeatureWord(0), 0);
    EXPECT_FALSE(block.GetSpecialFeatureBit(0, 0));

    Set("DB52.DBX152.2", 1);
    ASSERT_TRUE(block.ReadUserSettings());
    EXPECT_TRUE(block.GetHandshakeBit(2, 4));
    EXPECT_FALSE(Exists(HKEY_LOCAL_MACHINE, Key, "SpecialFeature\\LabelWord_0"));
    TRegistry reg;
    reg.setRootKey(HKEY_LOCAL_MACHINE);
    EXPECT_FALSE(reg.KeyExists(std::string(Key) + "\\SpecialFeature"));
}

TEST_F(VariantUserSettings, ASoftPlcWithoutDb52ShowsOnlyTheReadAndWriteBoxes)
{
    ASSERT_EQ(plc_.Execute("FAULT DB52 UNREADABLE"), "OK");
    CPLCUserSettings block;
    EXPECT_EQ(Captions(), (std::vector<std::string>{"CPLCUserSettings - ReadCounter",
                                                    "CPLCUserSettings - WriteCounter"}));
    EXPECT_EQ(dialogs_.boxes()[0].text, "Unable to read user PLC settings DB52!!");
    EXPECT_EQ(dialogs_.boxes()[1].text, "Unable to write user PLC settings DB52!!");
    ASSERT_EQ(plc_.Execute("FAULT DB52 CLEAR"), "OK");
}

// A DB52 of 100 words learned from the soft PLC: what lies in it works, the block is written
// no further than the soft PLC's length.
TEST_F(VariantUserSettings, AShorterDb52IsTakenAtItsOwnLength)
{
    ASSERT_EQ(plc_.Execute("FAULT DB52 SHORT 100"), "OK");
    PutInt(HKEY_LOCAL_MACHINE, Key, "Activated", 1);
    PutInt(HKEY_LOCAL_MACHINE, Key, "DBW[ref+7]", 77);
    CPLCUserSettings block;
    EXPECT_EQ(dialogs_.count(), 0u);
    EXPECT_EQ(Get("DB52.DBW14"), 77);
    block.SetLabelWord(8, 88);
    ASSERT_TRUE(block.WriteUserSettings());
    EXPECT_EQ(Get("DB52.DBW16"), 88);
    ASSERT_EQ(plc_.Execute("FAULT DB52 CLEAR"), "OK");
}

}  // namespace
