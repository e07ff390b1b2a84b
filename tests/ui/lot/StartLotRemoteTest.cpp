// Lots the QM host starts, against the soft PLC: the codes of "NP", "RR" and "PB", decided before
// anything changes, and what a started lot leaves (its number registered, "LN"/"LC", the side bit).
#include "model/LotID.h"
#include "platform/rtl/Files.h"
#include "station/MotionHold.h"
#include "tests/support/PressCensus.h"
#include "tests/ui/lot/LotStartFixture.h"

#include <gtest/gtest.h>

namespace {

class StartLotRemote : public kvtest::LotStartFixture {
protected:
    StartLotRemote()
    {
        kvtest::AddProduct("CHIP1");
        kvtest::AddProduct("CHIP2", "#AL", "ZU300No2TestFile");
        settings_.StartLotNo = "RUNNING";
    }
};

TEST_F(StartLotRemote, NewLotCodesAreDecidedBeforeAnythingChanges)
{
    ASSERT_TRUE(CLotID().Create("USED1"));
    struct Case {
        const char* chip;
        const char* lot;
        bool running;
        int code;
    } cases[] = {
        {"CHIP1", "LOT9", true, 2},    {"NOCHIP", "LOT9", false, 4},  {"CHIP1", "", false, 11},
        {"CHIP1", "USED1", false, 12}, {"CHIP1", "..\\x", false, 14}, {"CHIP1", "A_B", false, 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.chip) + " " + c.lot);
        lots_.ActivateLotManagement = true;
        lots_.IsLotRunning = c.running;
        link_.StopRequest = false;
        EXPECT_EQ(form_->RemoteNewLot(c.chip, c.lot, ""), c.code);
        EXPECT_FALSE(link_.StopRequest) << "a refused lot holds nothing";
        EXPECT_EQ(settings_.StartLotNo, "RUNNING");
        EXPECT_FALSE(FileExists("LotID.DB/LOT9.dat"));
    }
    lots_.ActivateLotManagement = false;
    EXPECT_EQ(LogCount("MAILBOX LN 0"), 0u);
    EXPECT_TRUE(dialogs_.boxes().empty());
}

TEST_F(StartLotRemote, NewLotStartsOnItsSide)
{
    Set("DB52.DBX151.3", 0);
    ASSERT_TRUE(db52_.ReadUserSettings());
    settings_.LotInputQuantity = "250";  // the last lot's
    EXPECT_EQ(form_->RemoteNewLot("CHIP1", "LOT9", ""), 0);
    Scans();
    EXPECT_EQ(settings_.StartLotNo, "LOT9");
    EXPECT_EQ(settings_.LotInputQuantity, "") << "no quantity of an earlier lot";
    EXPECT_EQ(settings_.ChipType, "CHIP1");
    EXPECT_TRUE(settings_.TestProgramVerified);
    EXPECT_TRUE(FileExists("LotID.DB/LOT9.dat"));
    EXPECT_EQ(LogCount("MAILBOX LN 0"), 1u);
    EXPECT_EQ(Get("DB52.DBX151.3"), 1);
    EXPECT_TRUE(dialogs_.boxes().empty());
}

TEST_F(StartLotRemote, ReRegisterAndPreRun)
{
    EXPECT_EQ(form_->RemoteReRegisterChipType("NOCHIP", ""), 4);
    EXPECT_EQ(LogCount("MAILBOX LC 0"), 0u);
    EXPECT_EQ(form_->RemoteReRegisterChipType("CHIP1", ""), 0);
    EXPECT_EQ(LogCount("MAILBOX LC 0"), 1u);
    EXPECT_EQ(settings_.StartLotNo, "RUNNING") << "a new chip type keeps the lot";
    EXPECT_EQ(settings_.ChipType, "CHIP1");

    EXPECT_EQ(form_->RemotePreRunBeginLot("NOCHIP"), 4);
    EXPECT_EQ(LogCount("MAILBOX LN 0"), 0u);
    EXPECT_EQ(form_->RemotePreRunBeginLot("CHIP2"), 0);
    EXPECT_EQ(LogCount("MAILBOX LN 0"), 1u);
    EXPECT_EQ(settings_.StartLotNo, "PreRun");
    EXPECT_EQ(form_->txtEditLotStTesterNo2TestFile->Text(), "");
    EXPECT_EQ(form_->txtEditLotStTesterNo1CalFile->Text(), "CHIP2_ZU300No1CalFile");
    // A product without a second program is not a field that cannot be read: no box waits.
    EXPECT_TRUE(dialogs_.boxes().empty());
}

}  // namespace

namespace {

// The press sweep of the lot window inside the QM host's new lot (as its tape steps begin):
// each control the window offers, End Lot and Continue Lot among them, is pressed, every box
// accepted. Each is refused with a box or does nothing: between the first press and the last, no
// mailbox command and no change of the lot; the host's lot then starts as it would alone.
TEST_F(StartLotRemote, EachPressInsideTheHostsNewLotIsRefusedOrDoesNothing)
{
    const unsigned seed = kvtest::RecordPressSweepSeed();
    SCOPED_TRACE(kvtest::PressSweepRepeat(seed));
    form_->Show();
    bool pressed = false;
    form_->Steps.ResetBinBarcodes = [&] {
        if (pressed) return;
        pressed = true;
        const auto state = [&] {
            std::vector<std::string> mailbox;
            for (const std::string& line : Log())
                if (line.rfind("MAILBOX", 0) == 0) mailbox.push_back(line);
            return std::make_tuple(mailbox, settings_.StartLotNo,
                                   bool(settings_.TestProgramVerified));
        };
        const auto before = state();
        std::vector<kvtest::Press> presses =
            kvtest::PressSample(kvtest::PressCensus({form_.get()}), seed, 8);
        presses.push_back({"End Lot", [this] { form_->btnEndLotClick(nullptr); }});
        presses.push_back({"Continue Lot", [this] { form_->btnContinueLotClick(nullptr); }});
        kvtest::PressEach(presses);
        EXPECT_TRUE(state() == before) << "a press took effect inside the host's new lot";
        EXPECT_TRUE(kvtest::RefusedInside(dialogs_, "End Lot", station::kHostLotStep));
    };
    EXPECT_EQ(form_->RemoteNewLot("CHIP1", "LOT9", ""), 0);
    ASSERT_TRUE(pressed) << "the host's new lot ran no tape steps";
    Scans();
    EXPECT_EQ(settings_.StartLotNo, "LOT9");
    EXPECT_EQ(LogCount("MAILBOX LN 0"), 1u);
}

}  // namespace
