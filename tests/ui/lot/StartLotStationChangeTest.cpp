// A station change against the soft PLC: the running lot's stations taken over, one cleared by
// its label's double click, and OK publishing the change and sending the cleared station's tape
// settings ("D1" to "D6", DB11).
#include "core/GlobalVariable.h"
#include "platform/plc32/TestHooks.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "plc/PCPLC.h"
#include "plc/PLCLinkSettings.h"
#include "tests/plc/SoftPlcFixture.h"
#include "tests/support/LoginDropAtBox.h"
#include "tests/support/PressCensus.h"
#include "ui/lot/StartLot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace {

class StationChange : public SoftPlcFixture {
protected:
    StationChange()
    {
        link_.SetHost(&host_);
        form_.Plc = &link_;
        form_.Settings = &settings_;
        hook_.emplace([this](plc32::test::Call call, char area, int db) {
            if (call != plc32::test::Call::Read && area == 'D' && db == 9) Scans();
        });
        settings_.ActivatedTS2 = settings_.ActivatedTS3 = true;
        settings_.DefaultLeader = 11;
        settings_.DefaultTrailer = 12;
        for (auto [lot, size] : {std::pair{&TGlobalVariable::Tape2ScanLotNo, 2},
                                 std::pair{&TGlobalVariable::Tape3ScanLotNo, 3}})
            settings_.*lot = "RUN-" + std::to_string(size);
        settings_.Tape2SizeSet = 2000;
        settings_.Tape3SizeSet = 3000;
        form_.ShowTapeStationStates();
    }

    vcl::ScriptedDialogs dialogs_;
    TGlobalVariable settings_;
    TPCPLC link_;
    CPLCLinkSettings host_{settings_};
    std::optional<plc32::test::ScopedCallHook> hook_;
    TfrmStartLot form_{nullptr};
};

TEST_F(StationChange, OkPublishesTheChangeAndSendsOnlyTheClearedStation)
{
    form_.btnChangeStationClick(nullptr);
    ASSERT_EQ(form_.StartLotMode, 1);
    EXPECT_EQ(form_.StationReelQty[3], 3000) << "taken from the running lot";
    dialogs_.answer(vcl::IDOK);
    form_.lblTapeDblClick(2);
    form_.btnOKClick(nullptr);
    EXPECT_EQ(dialogs_.boxes()[1].text, "You have made changes to Tape Station");
    EXPECT_EQ(settings_.Tape2ScanLotNo, "");
    EXPECT_EQ(settings_.Tape2LeaderSet, 11);
    EXPECT_EQ(settings_.Tape3ScanLotNo, "RUN-3");
    Scans();
    EXPECT_EQ(LogCount("MAILBOX D2 0"), 1u);
    EXPECT_EQ(LogCount("MAILBOX D3 3000"), 0u) << "station 3 was not changed";
    EXPECT_EQ(Get("DB11.DBW56"), 11) << "station 2's leader";
    EXPECT_FALSE(form_.StationCleared[2]);
    EXPECT_FALSE(form_.TapeClearAllowed);
    form_.ShowTapeStationStates();
    EXPECT_EQ(form_.lblTape[1]->Color(), vcl::clSilver);
    EXPECT_EQ(form_.lblTape[2]->Color(), vcl::clLime);
}

// Inside the change's box, OK again and a seeded sample of the window's controls are pressed,
// every box accepted: each is refused with a box naming the change or does nothing; the cleared
// station's settings go out once.
TEST_F(StationChange, EachPressInsideItsBoxIsRefusedOrDoesNothing)
{
    const unsigned seed = kvtest::RecordPressSweepSeed();
    SCOPED_TRACE(kvtest::PressSweepRepeat(seed));
    form_.btnChangeStationClick(nullptr);
    ASSERT_EQ(form_.StartLotMode, 1);
    dialogs_.answer(vcl::IDOK);
    form_.lblTapeDblClick(2);
    std::vector<kvtest::Press> presses =
        kvtest::PressSample(kvtest::PressCensus({&form_}), seed, 8);
    presses.push_back({"OK again", [this] { form_.btnOKClick(nullptr); }});
    {
        kvtest::LoginDropAtBox pressing("You have made changes to Tape Station",
                                        [&] { kvtest::PressEach(presses); });
        form_.btnOKClick(nullptr);
        EXPECT_TRUE(pressing.Dropped()) << "the change's box did not come";
    }
    EXPECT_TRUE(kvtest::RefusedInside(dialogs_, "Start Lot", "tape station change"));
    const auto boxes = dialogs_.boxes();
    EXPECT_EQ(std::count_if(boxes.begin(), boxes.end(),
                            [](const vcl::DialogBox& b) {
                                return b.text == "You have made changes to Tape Station";
                            }),
              1);
    Scans();
    EXPECT_EQ(LogCount("MAILBOX D2 0"), 1u);
    EXPECT_EQ(settings_.Tape3ScanLotNo, "RUN-3");
}

}  // namespace
