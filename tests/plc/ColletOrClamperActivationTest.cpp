/*
 * Checks CColletOrClamperActivation against a simulated soft PLC and registry. Its constructor
 * loads the flags from the registry, creates missing ones as 0 and sends them to DB107, DB117 and
 * DB127 for MT1, MT2 and MT3. A setter changes the flag in memory and then writes the block, while
 * a getter answers from memory alone. SaveSettings puts the flags in the registry, so a second
 * object shows what was kept.
 */
#include "plc/ColletOrClamperActivation.h"

#include "platform/vcl/UITypes.h"
#include "tests/plc/ParamBlockFixture.h"
#include "tests/support/PrimaryOnly.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr const char* Key = "\\Software\\Velmarke\\Kavron\\ColletOrClamper";

using ColletOrClamper = ParamBlockFixture;

TEST_F(ColletOrClamper, FirstStartCreatesEveryFlagAndSendsThemAsZero)
{
    // Word 402 belongs to position 40, the last one, so a 1 planted there shows whether the
    // constructor's zeros reach the end of the range.
    for (int db : {107, 117, 127}) Set("DB" + std::to_string(db) + ".DBW402", 1);
    Set("DB117.DBW0", 0x7777);
    CColletOrClamperActivation activation;
    // The values run position by position, not MT by MT: index 3 * 39 + 2 = 119 is MT3 at position
    // 40. Three counters more per position make the step 6, and 6 * 39 + 5 = 239 is the last
    // counter.
    const auto names = ValueNames(HKEY_LOCAL_MACHINE, Key);
    EXPECT_EQ(names[0], "DeactivateMT1ColletOrClamperPos1");
    EXPECT_EQ(names[1], "DeactivateMT2ColletOrClamperPos1");
    if (kvtest::VariantBuild()) {
        // The variant's use counters follow each position's three flags.
        ASSERT_EQ(names.size(), 240u);
        EXPECT_EQ(names[3], "MainTurner1ColletOrClamperCounter1");
        EXPECT_EQ(names[239], "MainTurner3ColletOrClamperCounter40");
    } else {
        ASSERT_EQ(names.size(), 120u);
        EXPECT_EQ(names[119], "DeactivateMT3ColletOrClamperPos40");
    }
    for (int db : {107, 117, 127}) EXPECT_EQ(Get("DB" + std::to_string(db) + ".DBW402"), 0);
    EXPECT_EQ(Get("DB117.DBW0"), 0x7777) << "the rest of the block goes back as read";
    EXPECT_EQ(dialogs_.count(), 0u);
}

TEST_F(ColletOrClamper, MT3Position40IsDB127Word402)
{
    CColletOrClamperActivation activation;
    const auto db107 = S7Bytes(107);
    const auto db117 = S7Bytes(117);
    const auto db127 = S7Bytes(127);
    // Position p sits in word 322 + 2 * p: 40 gives 402, 17 gives 356 and 1 gives 324.
    ASSERT_TRUE(activation.SetMT3Deactivation(40, true));
    EXPECT_EQ(Get("DB127.DBW402"), 1);
    EXPECT_TRUE(activation.GetMT3Deactivation(40));
    EXPECT_EQ(S7Bytes(107), db107);
    EXPECT_EQ(S7Bytes(117), db117);
    auto expected = db127;
    // S7 words hold the high byte first, so a 1 in word 402 changes byte 403 alone.
    expected[403] = 1;
    EXPECT_EQ(S7Bytes(127), expected);

    ASSERT_TRUE(activation.SetMT1Deactivation(1, true));
    EXPECT_EQ(Get("DB107.DBW324"), 1);
    ASSERT_TRUE(activation.SetMT2Deactivation(17, true));
    EXPECT_EQ(Get("DB117.DBW356"), 1);
    // Positions run from 1 to 40; outside them a setter refuses and a getter answers false.
    EXPECT_FALSE(activation.SetMT2Deactivation(41, true));
    EXPECT_FALSE(activation.GetMT2Deactivation(0));
}

TEST_F(ColletOrClamper, AFlagNotSavedIsBackToTheStoredOneAfterTheNextStart)
{
    {
        CColletOrClamperActivation activation;
        ASSERT_TRUE(activation.SetMT1Deactivation(5, true));
        ASSERT_TRUE(activation.SetMT2Deactivation(6, true));
        ASSERT_TRUE(activation.SaveSettings());
        ASSERT_TRUE(activation.SetMT1Deactivation(7, true));  // not saved
    }
    CColletOrClamperActivation activation;
    EXPECT_TRUE(activation.GetMT1Deactivation(5));
    EXPECT_TRUE(activation.GetMT2Deactivation(6));
    // The variant saves its settings when the object goes, so there the flag stays.
    EXPECT_EQ(activation.GetMT1Deactivation(7), kvtest::VariantBuild());
    EXPECT_EQ(Get("DB107.DBW332"), 1);
    // The first object's setter had already put 1 in position 7's word, 322 + 14 = 336; without a
    // save, the second start sends the stored 0 over it.
    EXPECT_EQ(Get("DB107.DBW336"), kvtest::VariantBuild() ? 1 : 0);
    EXPECT_EQ(Get("DB117.DBW334"), 1);
}

TEST_F(ColletOrClamper, ABlockUnreadableAtStartIsReportedAndNeverWrittenOver)
{
    Set("DB117.DBW0", 0x7777);
    // The stored flag of position 1 is 0, so this 1 would be lost if the constructor sent a block
    // it had failed to read.
    Set("DB117.DBW324", 1);
    Sim("FAULT DB117 UNREADABLE");
    CColletOrClamperActivation activation;
    ASSERT_EQ(dialogs_.count(), 1u);
    EXPECT_EQ(dialogs_.last().text, "Unable to read DB117. Size must > 400 Word!");
    EXPECT_EQ(dialogs_.last().caption, "Collet Or Clamper Deactivation - Read");
    EXPECT_EQ(dialogs_.last().flags & vcl::MB_ICONMASK, vcl::MB_ICONERROR);
    EXPECT_EQ(Get("DB117.DBW0"), 0x7777);
    EXPECT_EQ(Get("DB117.DBW324"), 1);
    EXPECT_EQ(Get("DB107.DBW324"), 0) << "the other blocks are sent";

    EXPECT_FALSE(activation.SetMT2Deactivation(2, true));
    EXPECT_TRUE(activation.GetMT2Deactivation(2)) << "the flag stays changed in memory";
    EXPECT_EQ(Get("DB117.DBW0"), 0x7777);
    EXPECT_EQ(dialogs_.last().text,
              "Unable to write Collet Or Clamper Deactivation Status to DB117 !");
    EXPECT_EQ(dialogs_.last().caption, "Collet Or Clamper Deactivation Status - Write Counter");

    // Once the block reads, a setter sends it as the soft PLC has it.
    Sim("FAULT CLEAR");
    ASSERT_TRUE(activation.SetMT2Deactivation(3, true));
    EXPECT_EQ(Get("DB117.DBW0"), 0x7777);
    EXPECT_EQ(Get("DB117.DBW328"), 1);
}

TEST_F(ColletOrClamper, GettersAnswerFromMemoryWithTheSoftPlcUnreachable)
{
    PutInt(HKEY_LOCAL_MACHINE, Key, "DeactivateMT3ColletOrClamperPos12", 1);
    CColletOrClamperActivation activation;
    // The link drops only after the constructor has loaded the planted flag, so a getter that went
    // to the block could not answer for position 12.
    Sim("LINK DOWN");
    EXPECT_TRUE(activation.GetMT3Deactivation(12));
    EXPECT_FALSE(activation.GetMT3Deactivation(13));
}

}  // namespace
