// The variant's high-yield block: a group of 36 values, and the container count reset its main
// window makes after printing a container's label.
#include "plc/PLCHYBDB.h"

#include "plc/PCPLC.h"

#include "tests/plc/ParamBlockFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr const char* Key = "\\Software\\Velmarke\\Kavron\\PLC\\HYBDB";

using HighYieldBlock = ParamBlockFixture;

TEST_F(HighYieldBlock, AFreshKeyHoldsTheSwitchTheMapAndThePreRunValues)
{
    {
        CPLCHYBDB hyb;
        std::vector<std::string> want = {"Activated"};
        for (int n = 0; n <= 32; ++n) want.push_back("DB88DBW[ref+" + std::to_string(n) + "]");
        want.push_back("PreRunSetting");
        want.push_back("PreRunActive");
        EXPECT_EQ(ValueNames(HKEY_LOCAL_MACHINE, Key), want);
        for (const std::string& name : want)
            EXPECT_EQ(Int(HKEY_LOCAL_MACHINE, Key, name), 0) << name;
        EXPECT_EQ(dialogs_.count(), 0u);

        hyb.Activated = true;
        hyb.DB88Words[32] = 31;
        hyb.PreRunSetting = 500;
        hyb.PreRunActive = true;
        hyb.HYBPreRunInterval = 250;  // the primary's setting: no part of this group
        ASSERT_TRUE(hyb.SaveSettings());
        EXPECT_EQ(ValueNames(HKEY_LOCAL_MACHINE, Key), want) << "the save writes the same values";
    }
    CPLCHYBDB hyb;
    EXPECT_TRUE(hyb.Activated);
    EXPECT_EQ(hyb.DB88Words[32], 31);
    EXPECT_EQ(hyb.PreRunSetting, 500);
    EXPECT_TRUE(hyb.PreRunActive);
    EXPECT_EQ(Get("DB88.DBW64"), 31);
}

TEST_F(HighYieldBlock, AContainerResetReachesTheSoftPlcOnlyWhileActivated)
{
    Set("DB84.DBW6", 120);
    Set("DB84.DBW8", 77);
    CPLCHYBDB hyb;
    hyb.SetDB84Word(3, 0);
    EXPECT_EQ(hyb.DB84Words[3], 0);
    EXPECT_EQ(Get("DB84.DBW6"), 120) << "switched off: the cache only";

    hyb.Activated = true;
    Set("DB84.DBW2", 5);  // counted since the last read
    hyb.SetDB84Word(3, 0);
    EXPECT_EQ(Get("DB84.DBW6"), 0);
    EXPECT_EQ(Get("DB84.DBW8"), 77);
    EXPECT_EQ(Get("DB84.DBW2"), 5);
    EXPECT_EQ(hyb.GetDB84Word(1), 5) << "the blocks were read before the reset";
    EXPECT_EQ(dialogs_.count(), 0u);

    hyb.SetDB84Word(40, 9);  // no such container: read, nothing else
    EXPECT_EQ(dialogs_.count(), 0u);
}

TEST_F(HighYieldBlock, AResetTheBlockCannotTakeIsReportedAndTheCacheKeepsIt)
{
    struct Case {
        const char* fault;
        std::vector<std::string> texts;  // the boxes the reset shows
    };
    const std::string write = "Unable to write HYB DB84. Size must > 32 words!";
    const std::string read = "Unable to read HYB  DB84. Size must > 32 words!";
    for (const Case& c :
         {Case{"FAULT DB84 UNWRITABLE", {write}}, Case{"FAULT DB84 SHORT 10", {write}},
          Case{"FAULT DB84 UNREADABLE", {read, write}}}) {
        SCOPED_TRACE(c.fault);
        Sim("FAULT CLEAR");
        Set("DB84.DBW40", 44);
        Sim(c.fault);
        CPLCHYBDB hyb;
        hyb.Activated = true;
        const size_t before = dialogs_.count();
        hyb.SetDB84Word(20, 0);
        EXPECT_EQ(hyb.DB84Words[20], 0);
        ASSERT_EQ(dialogs_.count() - before, c.texts.size());
        for (size_t i = 0; i < c.texts.size(); ++i)
            EXPECT_EQ(dialogs_.boxes()[before + i].text, c.texts[i]);
        EXPECT_EQ(dialogs_.last().caption, "CPLCHYBDB - WriteCounter");
        Sim("FAULT CLEAR");
        EXPECT_EQ(Get("DB84.DBW40"), 44);
    }
}

// A container counting 7 when the soft PLC is restarted with a fresh image (which starts it at
// 0) and 3 more counted by the new one: read through the program's link the container holds 10,
// in the soft PLC too, so its label and its full check take the whole bag. The main window's
// reset after the label (the program's own write of 0) before the restart leaves it at 3.
TEST_F(HighYieldBlock, AContainerResetBeforeASoftPlcRestartIsNotGivenBack)
{
    for (const bool reset : {false, true}) {
        SCOPED_TRACE(reset ? "reset" : "not reset");
        TPCPLC link;
        auto before = plc32::Image::CreatePrivate(config_.layout);
        plc32::test::ScopedImage first(before);
        softplc::SoftPlc old(before, config_);
        ASSERT_EQ(old.Execute("SET DB84.DBW6 7").rfind("OK", 0), 0u);
        CPLCHYBDB hyb(&link);
        hyb.Activated = true;
        ASSERT_TRUE(hyb.ReadHYBBlocks());
        ASSERT_EQ(hyb.GetDB84Word(3), 7);
        if (reset) {
            ASSERT_TRUE(hyb.SetDB84Word(3, 0));
        }

        auto after = plc32::Image::CreatePrivate(config_.layout);
        plc32::test::ScopedImage restarted(after);
        softplc::SoftPlc plc(after, config_);
        ASSERT_EQ(plc.Execute("SET DB84.DBW6 3").rfind("OK", 0), 0u);
        const int expected = reset ? 3 : 10;
        for (int read = 0; read < 2; ++read) {
            ASSERT_TRUE(hyb.ReadHYBBlocks());
            EXPECT_EQ(hyb.GetDB84Word(3), expected) << "read " << read;
            EXPECT_EQ(plc.Execute("GET DB84.DBW6"), "OK " + std::to_string(expected));
        }
    }
}

}  // namespace
