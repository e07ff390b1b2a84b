/*
 * Checks how CPLCHYBDB ties a registry group to the PLC blocks DB84, DB86, DB87 and DB88.
 * Constructing the object loads the group, reads the blocks and sends the stored map to DB88, so a
 * test prepares registry, PLC words and faults before it declares one. While Activated is false
 * the getters answer cached words; once it is true they answer from the blocks. Failed block
 * access shows up as a box in dialogs_ and a false result, not as an exception.
 */
#include "plc/PLCHYBDB.h"

#include "core/Exception.h"
#include "tests/plc/ParamBlockFixture.h"
#include "tests/support/PrimaryOnly.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr const char* Key = "\\Software\\Velmarke\\Kavron\\PLC\\HYBDB";

using HYB = ParamBlockFixture;

TEST_F(HYB, FirstStartCreatesEveryValue)
{
    if (kvtest::VariantBuild()) GTEST_SKIP() << "the variant keeps a group of its own";
    // The parent key exists beforehand but HYBDB does not, so the defaults must be created for the
    // missing group alone.
    PutInt(HKEY_LOCAL_MACHINE, "\\Software\\Velmarke\\Kavron\\PLC", "Other", 1);
    CPLCHYBDB hyb;
    const auto names = ValueNames(HKEY_LOCAL_MACHINE, Key);
    // One flag, 33 map words (0 to 32), 257 yields (0 to 256) and 20 further values make 311. The
    // names come back in order of creation, so the map takes indexes 1 to 33 and the yields 34 to
    // 290.
    ASSERT_EQ(names.size(), 1u + 33 + 257 + 20);
    EXPECT_EQ(names[0], "Activated");
    EXPECT_EQ(names[1], "DB88DBW[ref+0]");
    EXPECT_EQ(names[33], "DB88DBW[ref+32]");
    EXPECT_EQ(names[34], "YieldArray0");
    EXPECT_EQ(names[290], "YieldArray256");
    EXPECT_EQ(names[291], "PreRunSetting");
    EXPECT_EQ(names.back(), "ActivateHYBSpecialMapping");
    struct Default {
        const char* name;
        int value;
    };
    const Default defaults[] = {{"Activated", 0},
                                {"DB88DBW[ref+17]", 0},
                                {"YieldArray128", 0},
                                {"TotalHYBModule", 5},
                                {"TotalBinInOneHYBModule", 2},
                                {"LastIndexForTestResultAssignment", 1},
                                {"HYBMappingLoopCounterSetting", 3},
                                {"HYBMappingLoopCounter", 3},
                                {"HYBPreRunInterval", 100},
                                {"HYBPreRunRejectYieldPercentage", 0},
                                {"ForceAbortLot", 0}};
    for (const Default& d : defaults)
        EXPECT_EQ(Int(HKEY_LOCAL_MACHINE, Key, d.name), d.value) << d.name;
    EXPECT_EQ(dialogs_.count(), 0u);
}

TEST_F(HYB, TheStoredMapGoesToDB88EvenWhileOff)
{
    PutInt(HKEY_LOCAL_MACHINE, Key, "DB88DBW[ref+0]", 500);
    PutInt(HKEY_LOCAL_MACHINE, Key, "PreRunSetting", 999);
    PutInt(HKEY_LOCAL_MACHINE, Key, "DB88DBW[ref+1]", 7);
    PutInt(HKEY_LOCAL_MACHINE, Key, "DB88DBW[ref+32]", 0x10011);  // low 16 bits go out
    Set("DB88.DBW66", 0x4242);                                    // beyond the map
    CPLCHYBDB hyb;
    EXPECT_FALSE(hyb.Activated);
    EXPECT_EQ(Get("DB88.DBW0"), 500) << "word 0 from the map, not from PreRunSetting";
    EXPECT_EQ(Get("DB88.DBW2"), 7);
    EXPECT_EQ(Get("DB88.DBW64"), 0x11);
    EXPECT_EQ(Get("DB88.DBW66"), 0x4242);
}

TEST_F(HYB, GettersAnswerTheCacheWhileOffAndTheBlocksOnceActivated)
{
    Set("DB84.DBW2", 120);
    Set("DB86.DBW64", 33);
    Set("DB87.DBW0", 45);
    PutInt(HKEY_LOCAL_MACHINE, Key, "DB88DBW[ref+3]", 9);
    CPLCHYBDB hyb;
    // The blocks already hold 120, 33 and 45, but while off the getters answer the cached words,
    // which are still 0.
    EXPECT_EQ(hyb.GetDB84Word(1), 0);
    EXPECT_EQ(hyb.GetDB86Word(32), 0);
    EXPECT_EQ(hyb.GetDB87Word(0), 0);
    EXPECT_EQ(hyb.GetDB88Word(3), 9) << "the map is the cache of DB88";
    ASSERT_TRUE(hyb.Activate());
    EXPECT_FALSE(hyb.Activated) << "reloaded from the registry; the form sets it after";
    hyb.Activated = true;
    EXPECT_EQ(hyb.GetDB84Word(1), 120);
    EXPECT_EQ(hyb.GetDB86Word(32), 33);
    EXPECT_EQ(hyb.GetDB87Word(0), 45);
    EXPECT_EQ(hyb.GetDB88Word(3), 9);
    EXPECT_EQ(hyb.GetDB84Word(33), 0) << "beyond the 33 words";
    EXPECT_EQ(hyb.GetDB84Word(-1), 0);
}

TEST_F(HYB, SetDB88WordChangesTheImageOnlyWhileOn)
{
    CPLCHYBDB hyb;
    hyb.SetDB88Word(5, 12);
    EXPECT_EQ(hyb.DB88Words[5], 12);
    // While off, the setter changed DB88Words but not the image that WriteDB88 sends, so word 5,
    // at byte 10, stays 0 in the PLC.
    ASSERT_TRUE(hyb.WriteDB88());
    EXPECT_EQ(Get("DB88.DBW10"), 0);
    ASSERT_TRUE(hyb.Activate());
    hyb.Activated = true;
    hyb.SetDB88Word(5, 13);
    ASSERT_TRUE(hyb.WriteDB88());
    EXPECT_EQ(Get("DB88.DBW10"), 13);
}

TEST_F(HYB, ASetterWithTheSameValueSavesNothing)
{
    if (kvtest::VariantBuild()) GTEST_SKIP() << "the variant keeps a group of its own";
    CPLCHYBDB hyb;
    // This value is a probe: the object still holds 0, so any save would overwrite the 77. The
    // setter below that really changes something saves the whole group, and the probe then turns
    // to 0.
    PutInt(HKEY_LOCAL_MACHINE, Key, "HYBPreRunRejectYieldPercentage", 77);  // behind its back
    hyb.SetHYBPreRunRejectYieldPercentage(0);
    EXPECT_EQ(Int(HKEY_LOCAL_MACHINE, Key, "HYBPreRunRejectYieldPercentage"), 77);
    hyb.SetForceAbortLot(true);
    EXPECT_EQ(Int(HKEY_LOCAL_MACHINE, Key, "ForceAbortLot"), 1);
    EXPECT_EQ(Int(HKEY_LOCAL_MACHINE, Key, "HYBPreRunRejectYieldPercentage"), 0);
}

TEST_F(HYB, SettingsRoundTrip)
{
    if (kvtest::VariantBuild()) GTEST_SKIP() << "the variant keeps a group of its own";
    {
        CPLCHYBDB hyb;
        hyb.Activated = true;
        hyb.TotalHYBModule = 7;
        // Indexes 256 here and 32 below are the last of their arrays, so a loop that stops one
        // early would lose them.
        hyb.YieldArray[256] = 123456;
        hyb.DB88Words[32] = 31;
        hyb.HYBPreRunInterval = 250;
        hyb.PreRunByCalculateThreshold = true;
        ASSERT_TRUE(hyb.SaveSettings());
    }
    CPLCHYBDB hyb;
    EXPECT_TRUE(hyb.Activated);
    EXPECT_EQ(hyb.TotalHYBModule, 7);
    EXPECT_EQ(hyb.YieldArray[256], 123456);
    EXPECT_EQ(hyb.DB88Words[32], 31);
    EXPECT_EQ(hyb.HYBPreRunInterval, 250);
    EXPECT_TRUE(hyb.PreRunByCalculateThreshold);
    EXPECT_EQ(Get("DB88.DBW64"), 31);
}

TEST_F(HYB, AMissingDB84IsReportedAtEachReadAndStopsTheOthers)
{
    // DB87 is faulted as well, so reading on after DB84 would show as a second box.
    Sim("FAULT DB84 UNREADABLE");
    Sim("FAULT DB87 UNREADABLE");
    CPLCHYBDB hyb;
    ASSERT_EQ(dialogs_.count(), 1u) << "DB86 and DB87 are not read after DB84 failed";
    EXPECT_EQ(dialogs_.last().text, "Unable to read HYB  DB84. Size must > 32 words!");
    EXPECT_EQ(dialogs_.last().caption, "CPLCHYBDB - ReadCounter");
    EXPECT_FALSE(hyb.ReadHYBBlocks());
    EXPECT_EQ(dialogs_.count(), 2u);
}

TEST_F(HYB, AnUnreadableDB88IsReportedAndNotWrittenOver)
{
    Set("DB88.DBW0", 0x5555);
    Sim("FAULT DB88 UNREADABLE");
    // A stored 1 that differs from the 0x5555 in the PLC would give away a write made in spite of
    // the failed read.
    PutInt(HKEY_LOCAL_MACHINE, Key, "DB88DBW[ref+0]", 1);
    CPLCHYBDB hyb;
    ASSERT_EQ(dialogs_.count(), 1u);
    EXPECT_EQ(dialogs_.last().text, "Unable to read HYB  DB88. Size must > 32 words!");
    EXPECT_EQ(Get("DB88.DBW0"), 0x5555);
    EXPECT_FALSE(hyb.Activate());
    EXPECT_EQ(Get("DB88.DBW0"), 0x5555);

    // With reading restored and writing blocked, Activate gets past the read and fails at the
    // write, which has its own text and caption.
    Sim("FAULT DB88 CLEAR");
    Sim("FAULT DB88 UNWRITABLE");
    EXPECT_FALSE(hyb.Activate());
    EXPECT_EQ(dialogs_.last().text, "Unable to write HYB DB88. Size must > 32 words!");
    EXPECT_EQ(dialogs_.last().caption, "CPLCHYBDB - WriteCounter");
}

// A getter never raises on a running machine: a word the block does not hold answers the cached
// value, and the block's box comes once for a whole refresh, not once per word.
TEST_F(HYB, GettersOfAnUnreadableOrShortBlockAnswerTheCacheWithOneBox)
{
    struct Case {
        const char* fault;
        size_t boxesAtStart;  // the construction's own read reports an unreadable block
    };
    // Both cases end with one box, raised at different times. The unreadable block is reported at
    // construction, and the getters add nothing. The short block is read without complaint, and
    // the first word past its end raises the box.
    for (const Case& c : {Case{"FAULT DB84 UNREADABLE", 1}, Case{"FAULT DB84 SHORT 10", 0}}) {
        SCOPED_TRACE(c.fault);
        const bool isShort = std::string(c.fault).find("SHORT") != std::string::npos;
        Sim("FAULT CLEAR");
        Set("DB84.DBW2", 11);
        Set("DB84.DBW40", 44);
        Sim(c.fault);
        // Both cases share one dialogs_, so boxes are counted from here.
        const size_t before = dialogs_.count();
        CPLCHYBDB hyb;
        ASSERT_EQ(dialogs_.count() - before, c.boxesAtStart);
        hyb.Activated = true;
        hyb.DB84Words[20] = 7;  // as cached before the block went short
        for (int n = 0; n < CPLCHYBDB::Words; ++n) EXPECT_NO_THROW(hyb.GetDB84Word(n)) << n;
        EXPECT_EQ(hyb.GetDB84Word(20), 7) << "the cached value";
        EXPECT_EQ(hyb.GetDB84Word(1), isShort ? 11 : 0);
        ASSERT_EQ(dialogs_.count() - before, 1u) << "one box for the block";
        EXPECT_EQ(dialogs_.last().text, "Unable to read HYB  DB84. Size must > 32 words!");
        EXPECT_EQ(dialogs_.last().caption, "CPLCHYBDB - ReadCounter");

        // A block that can be read again (a short one keeps the length it was learned with).
        Sim("FAULT CLEAR");
        // The block that was unreadable now gives 44 from byte 40, which is word 20. The short one
        // still ends before that word, so the cached 7 remains.
        ASSERT_TRUE(hyb.ReadHYBBlocks());
        EXPECT_EQ(hyb.GetDB84Word(20), isShort ? 7 : 44);
    }
}

}  // namespace
