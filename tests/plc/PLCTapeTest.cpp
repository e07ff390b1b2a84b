#include "plc/PLCTape.h"
#include "plc/StartUpOwed.h"

#include "platform/plc32/TestHooks.h"
#include "tests/plc/ParamBlockFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr const char* Key = "\\Software\\Orvo\\TapeSetting";

using Tape = ParamBlockFixture;

// The page as the block holds it now.
CPLCTape::TPage PageOf(const CPLCTape& tape)
{
    CPLCTape::TPage page;
    page.Activated = tape.Activated;
    page.SetLimitPasswordLevel = tape.SetLimitPasswordLevel;
    page.CutterActivateOption = tape.CutterActivateOption;
    page.LeaderQty = tape.TapeAbortLeaderQty;
    page.TrailerQty = tape.TapeAbortTrailerQty;
    page.PreLeaderQty = tape.TapeAbortPreLeaderQty;
    return page;
}

TEST_F(Tape, FirstStartCreatesTheGroupAndReadsButDoesNotWriteDB51)
{
    Set("DB51.DBW0", 1234);
    CPLCTape tape;
    const auto names = ValueNames(HKEY_CURRENT_USER, Key);
    EXPECT_EQ(names,
              (std::vector<std::string>{
                  "Activated", "SetLimitPasswordLevel", "TapeAbortManual", "TapeAbortQASample",
                  "TapeAbortSaveNSend", "TapeAbortNewLot", "TapeAbortChangeReel",
                  "TapeAbortScanFail", "TapeAbortQASampleAutoCut", "CutterActivateOption",
                  "TapeAbortLeaderQty1", "TapeAbortLeaderQty2", "TapeAbortTrailerQty1",
                  "TapeAbortTrailerQty2", "TapeAbortPreLeaderQty1", "TapeAbortPreLeaderQty2"}));
    EXPECT_EQ(Int(HKEY_CURRENT_USER, Key, "SetLimitPasswordLevel"), 9);
    EXPECT_EQ(Get("DB51.DBW0"), 1234) << "not Activated: DB51 is not written";
    EXPECT_EQ(dialogs_.count(), 0u);
}

TEST_F(Tape, SetTapeFlagTouchesItsBitOnly)
{
    Set("DB51.DBB12", 0xA5);  // 1010 0101: bit 3 clear
    Set("DB51.DBB13", 0x5A);
    Set("DB51.DBB16", 0x00);
    CPLCTape tape;
    const auto before = S7Bytes(51);
    ASSERT_TRUE(tape.SetTapeFlag(12, 8));
    auto expected = before;
    expected[12] = 0xAD;
    EXPECT_EQ(S7Bytes(51), expected);
    EXPECT_EQ(Get("DB51.DBX12.3"), 1);

    ASSERT_TRUE(tape.SetTapeFlag(16, 2));
    EXPECT_EQ(Get("DB51.DBB16"), 0x02);
    ASSERT_TRUE(tape.ClearTapeFlag(12, 8));
    EXPECT_EQ(Get("DB51.DBB12"), 0xA5);
    EXPECT_FALSE(tape.Activated) << "the flags go out whether or not the block is on";
}

TEST_F(Tape, QuantitiesWaitWhileOffAndGoToTheirProfileWordsWhileOn)
{
    CPLCTape tape;
    CPLCTape::TPage page = PageOf(tape);
    page.LeaderQty[1] = 11;
    EXPECT_TRUE(tape.ApplyPage(page));
    EXPECT_EQ(tape.GetAbortLeaderQty(1), 11);
    EXPECT_EQ(Get("DB51.DBW0"), 0) << "not sent while off";
    EXPECT_EQ(Int(HKEY_CURRENT_USER, Key, "TapeAbortLeaderQty1"), 11);

    struct Case {
        std::array<uint16_t, 3> CPLCTape::TPage::*quantity;
        int profile;
        const char* address;
    };
    const Case cases[] = {{&CPLCTape::TPage::LeaderQty, 1, "DB51.DBW0"},
                          {&CPLCTape::TPage::TrailerQty, 1, "DB51.DBW2"},
                          {&CPLCTape::TPage::PreLeaderQty, 1, "DB51.DBW4"},
                          {&CPLCTape::TPage::LeaderQty, 2, "DB51.DBW6"},
                          {&CPLCTape::TPage::TrailerQty, 2, "DB51.DBW8"},
                          {&CPLCTape::TPage::PreLeaderQty, 2, "DB51.DBW10"}};
    page.Activated = true;
    uint16_t q = 100;
    for (const Case& c : cases) (page.*c.quantity)[size_t(c.profile)] = ++q;
    EXPECT_TRUE(tape.ApplyPage(page));
    EXPECT_TRUE(tape.Activated);
    q = 100;
    for (const Case& c : cases) EXPECT_EQ(Get(c.address), ++q) << c.address;
    EXPECT_EQ(tape.GetAbortPreLeaderQty(2), 106);
    ASSERT_TRUE(tape.SetQASampleQty(25));
    EXPECT_EQ(Get("DB51.DBW14"), 25);
}

TEST_F(Tape, StoredQuantitiesKeepTheirLow16Bits)
{
    PutInt(HKEY_CURRENT_USER, Key, "TapeAbortLeaderQty1", 70000);
    PutInt(HKEY_CURRENT_USER, Key, "TapeAbortPreLeaderQty2", 9);
    PutInt(HKEY_CURRENT_USER, Key, "Activated", 1);
    CPLCTape tape;
    EXPECT_EQ(tape.GetAbortLeaderQty(1), 4464);
    EXPECT_EQ(Get("DB51.DBW0"), 4464);
    EXPECT_EQ(Get("DB51.DBW10"), 9);
}

TEST_F(Tape, CutterOptionIsSavedAndSent)
{
    Set("DB51.DBB12", 0x01);
    CPLCTape tape;
    ASSERT_TRUE(tape.SetCutterActivateOption(true));
    EXPECT_EQ(Get("DB51.DBB12"), 0x21);
    EXPECT_EQ(Int(HKEY_CURRENT_USER, Key, "CutterActivateOption"), 1);
    ASSERT_TRUE(tape.SetCutterActivateOption(false));
    EXPECT_EQ(Get("DB51.DBB12"), 0x01);
}

TEST_F(Tape, AFailedReadWritesNothing)
{
    CPLCTape tape;
    Set("DB51.DBB12", 0x00);
    Sim("FAULT DB51 UNREADABLE");
    EXPECT_FALSE(tape.SetTapeFlag(12, 1));
    EXPECT_FALSE(tape.SetQASampleQty(3));
    EXPECT_EQ(Get("DB51.DBB12"), 0);
    EXPECT_EQ(Get("DB51.DBW14"), 0);
    ASSERT_EQ(dialogs_.count(), 2u);
    EXPECT_EQ(dialogs_.last().text, "Unable to read user timers DB51!!");
    EXPECT_EQ(dialogs_.last().caption, "CPLCTape - ReadCounter");

    Sim("FAULT DB51 CLEAR");
    Sim("FAULT DB51 UNWRITABLE");
    EXPECT_FALSE(tape.SetTapeFlag(12, 1));
    EXPECT_EQ(dialogs_.last().text, "Unable to write user timers DB51!!");
    EXPECT_EQ(dialogs_.last().caption, "CPLCTape - WriteCounter");
}

// While a start waits for the link (a block's first read is owed), a read the GUI thread makes
// and that meets the link down shows no box, even when the link is back by the time the failure
// is told (the hook brings it back right after the failed call); once the owed read is made, a
// failing read shows its box again.
TEST_F(Tape, AReadThatMetTheLinkDownWhileAStartWaitsShowsNoBoxThoughTheLinkIsBackWhenItIsTold)
{
    CPLCTape tape;
    ASSERT_NO_FATAL_FAILURE(StartWaitingForTheLink());
    {
        plc32::test::ScopedCallHook linkBack([&](plc32::test::Call, char, int db) {
            if (db == 51) image_->SetLinkDown(false);
        });
        EXPECT_FALSE(tape.ReadDB51());
    }
    EXPECT_EQ(dialogs_.count(), 0u);
    ASSERT_TRUE(plcstartup::SendOwed());
    Sim("FAULT DB51 UNREADABLE");
    EXPECT_FALSE(tape.ReadDB51());
    ASSERT_EQ(dialogs_.count(), 1u);
    EXPECT_EQ(dialogs_.last().text, "Unable to read user timers DB51!!");
}

// A soft PLC started again has lost the settings the start gave it: a start-up transfer made with
// TOnNewImage::Again is owed again (once, however often a new image is looked at before the
// sends) and made by SendOwed; a transfer made once (a count given back) is not, nor one whose
// owner has gone.
TEST_F(Tape, TheStartUpWriteIsOwedAgainToANewImageAndACountRestoreIsNot)
{
    CPLCTape tape;
    int settings = 0, restores = 0;
    ASSERT_TRUE(plcstartup::Run(
        this,
        [&] {
            ++settings;
            return tape.SendStartUp();
        },
        nullptr, plcstartup::TOnNewImage::Again));
    ASSERT_TRUE(plcstartup::Run(this, [&] { return ++restores > 0; }));
    plcstartup::OweAgain();
    plcstartup::OweAgain();
    EXPECT_TRUE(plcstartup::SendOwed());
    EXPECT_EQ(settings, 2);
    EXPECT_EQ(restores, 1);
    plcstartup::Forget(this);
    plcstartup::OweAgain();
    EXPECT_TRUE(plcstartup::SendOwed());
    EXPECT_EQ(settings, 2) << "forgotten with its owner";
    EXPECT_EQ(dialogs_.count(), 0u);
}

TEST_F(Tape, AFlagOutsideTheBlockIsRefused)
{
    CPLCTape tape;  // DB51 is 9 words here
    EXPECT_FALSE(tape.SetTapeFlag(18, 1));
    EXPECT_FALSE(tape.SetTapeFlag(-1, 1));
}

}  // namespace
