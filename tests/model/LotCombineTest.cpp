// The QM lot dialog: its two choices and their confirmations, the end-lot bit it pulses in DB52
// (the soft PLC in this process) and the acknowledgement wait in the message box.
#include "tests/model/LotCombineFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

// This program's dialog also starts the end-lot reel datalog and reaches the combine path.
class LotCombineTest : public LotCombineFixture {
protected:
    // The base constructor has already bound the links both builds share. These three go into the
    // same Links object, and their lambdas just note the call in this class's fields, so a test
    // can tell which path the dialog took.
    LotCombineTest()
    {
        TLotCombineLinks& l = dialog_.Links;
        l.MarkEndLotTapeDatalogRunning = [this] { datalogRunning_ = true; };
        // transferStarts_ is read at the moment of the call, so a test may clear it after
        // construction. The side is noted even when the start is then refused.
        l.StartEndLotTapeReelDatalog = [this](int side) {
            transfers_.push_back(side);
            return transferStarts_;
        };
        l.CombineLot = [this] { ++combines_; };
    }

    bool transferStarts_ = true;
    bool datalogRunning_ = false;
    // The sides asked for, in call order: 1 for side A and 2 for side B of a dual lot, 0 for an
    // end lot that is not split by side.
    std::vector<int> transfers_;
    int combines_ = 0;
};

TEST_F(LotCombineTest, CombineLotIsOfferedOnlyWhereTheMachineSorts)
{
    // Capabilities 0 and 2 offer the button, 1 hides it, and -1 shows that a value outside these
    // hides it as well.
    const struct {
        int capability;
        bool shown;
    } cases[] = {{0, true}, {1, false}, {2, true}, {-1, false}};
    for (const auto& c : cases) {
        // The dialog asks for the capability through its link, so changing this field between two
        // showings is enough and one dialog object serves all the cases.
        capability_ = c.capability;
        // Starting from the opposite of the expected value makes the case fail if the callback
        // below does not run.
        bool shown = !c.shown;
        dialogs_.onModal("frmLotCombine", [&](vcl::TForm&) { shown = dialog_.btnYes->Visible(); });
        dialog_.ShowModal();
        EXPECT_EQ(shown, c.shown) << "capability " << c.capability;
    }
}

TEST_F(LotCombineTest, TheCloseBoxLeavesNoChoiceAndAConfirmedCombineReachesTheCombinePath)
{
    // The callback presses nothing, so the modal run ends as if the close box had been used, with
    // mrCancel.
    dialogs_.onModal("frmLotCombine", [](vcl::TForm&) {});
    EXPECT_EQ(dialog_.ShowModal(), vcl::mrCancel);
    EXPECT_TRUE(dialog_.ClosedWithoutChoice);
    EXPECT_FALSE(dialog_.CombineChosen);

    // No: the cancel note, and the dialog waits on (here closed by its close box).
    dialogs_.answer(vcl::IDNO);
    EXPECT_EQ(Run(&TfrmLotCombine::btnYes), vcl::mrCancel);
    // The first caption is left over from the ShowModal above, because the record was not cleared.
    // A modal form is recorded once its callback has returned, so the dialog's own caption follows
    // the boxes opened from it, and the cancel note stands at index 2.
    EXPECT_EQ(Captions(), (std::vector<std::string>{"QM Lot Handling", "Combine Lot Confirmation",
                                                    "Combine Lot - Cancel", "QM Lot Handling"}));
    EXPECT_EQ(dialogs_.boxes()[2].text,
              "Operation cancelled! To exit without action, click [X] at Form.");
    EXPECT_TRUE(dialog_.ClosedWithoutChoice);
    EXPECT_EQ(combines_, 0);

    // Clearing drops the boxes recorded so far, so index 0 below is the confirmation of this run.
    dialogs_.clear();
    dialogs_.answer(vcl::IDYES);
    EXPECT_EQ(Run(&TfrmLotCombine::btnYes), vcl::mrYes);
    EXPECT_EQ(dialogs_.boxes()[0].text, "Are you sure want to COMBINE LOT ?");
    EXPECT_FALSE(dialog_.ClosedWithoutChoice);
    EXPECT_TRUE(dialog_.CombineChosen);
    EXPECT_EQ(combines_, 1);
    EXPECT_TRUE(transfers_.empty());
}

TEST_F(LotCombineTest, EndLotWithoutReelAbortOnlyAnnouncesTheEndLotCommand)
{
    // The feature is switched on so that answering No is what holds the pulse back; with it off
    // there would be no pulse to hold back.
    reelAbort_ = true;
    dialogs_.answer(vcl::IDNO);
    std::vector<long> writes =
        BitAtEachWrite("DB52.DBX153.7", [&] { Run(&TfrmLotCombine::btnNo); });
    EXPECT_EQ(Captions(), (std::vector<std::string>{"End Lot Confirmation", "End Lot - Cancel",
                                                    "QM Lot Handling"}));
    // The hook notes a value at each write of DB52, whichever bit was meant, so an empty list
    // proves that nothing in the block was written.
    EXPECT_TRUE(writes.empty());
    EXPECT_TRUE(dialog_.ClosedWithoutChoice);

    // Detape is off too, so Yes leads to the plain announcement: no pulse, no reel datalog and no
    // wait in the message box.
    reelAbort_ = false;
    dialogs_.clear();
    dialogs_.answer(vcl::IDYES);
    writes =
        BitAtEachWrite("DB52.DBX153.7", [&] { EXPECT_EQ(Run(&TfrmLotCombine::btnNo), vcl::mrNo); });
    EXPECT_EQ(Captions(), (std::vector<std::string>{"End Lot Confirmation", "KAVRON End Lot",
                                                    "QM Lot Handling"}));
    EXPECT_EQ(dialogs_.boxes()[1].text, "Proceed to send End Lot command (LE) to QM !!");
    EXPECT_TRUE(writes.empty());
    EXPECT_TRUE(transfers_.empty());
    EXPECT_FALSE(datalogRunning_);
    EXPECT_FALSE(dialog_.ClosedWithoutChoice);
    EXPECT_FALSE(dialog_.CombineChosen);
}

TEST_F(LotCombineTest, EndLotPulsesTheSidesBitAndStartsItsReelDatalog)
{
    reelAbort_ = true;
    // The side picks the bit only on machine type 1 with a dual lot: A gives DBX158.0 and transfer
    // 1, B gives DBX158.1 and transfer 2. A dual lot without a chosen side pulses and transfers
    // nothing. The last two rows ignore side B, since one is not dual and the other is machine
    // type 2, and use DBX153.7 with transfer 0.
    const struct {
        int machineType;
        bool dualLot;
        const char* side;
        const char* bit;  // pulsed, or none
        std::vector<int> transfers;
    } cases[] = {
        {1, true, "A", "DB52.DBX158.0", {1}}, {1, true, "B", "DB52.DBX158.1", {2}},
        {1, true, "", nullptr, {}},           {1, false, "B", "DB52.DBX153.7", {0}},
        {2, true, "B", "DB52.DBX153.7", {0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.machineType) + (c.dualLot ? " dual " : " single ") + c.side);
        machineType_ = c.machineType;
        dualLot_ = c.dualLot;
        side_ = c.side;
        transfers_.clear();
        // The fixture lives through all the rows, so the flags are reset here; otherwise a true
        // left by the row before would satisfy the checks below.
        datalogRunning_ = false;
        plcLink_.StopRequest = false;
        dialogs_.clear();
        dialogs_.answer(vcl::IDYES);
        AnsiString caption;
        dialogs_.onModal("frmMessageBox", [&](vcl::TForm& f) { caption = f.Caption(); });
        // Where no pulse is expected some address is still needed to read; DBX153.7 will do,
        // because a write anywhere in DB52 would add an entry.
        const std::vector<long> writes =
            BitAtEachWrite(c.bit ? c.bit : "DB52.DBX153.7", [&] { Run(&TfrmLotCombine::btnNo); });
        // The first write sets the bit and the second clears it. A bit left standing would give
        // {1} alone.
        EXPECT_EQ(writes, (c.bit ? std::vector<long>{1, 0} : std::vector<long>{}));
        EXPECT_EQ(transfers_, c.transfers);
        // Marking the datalog as running and requesting the stop do not depend on a side: both
        // hold for the row that transfers nothing.
        EXPECT_TRUE(datalogRunning_);
        EXPECT_TRUE(plcLink_.StopRequest);
        EXPECT_EQ(caption, "End Lot - Partial Reel Abort Feature (Auto Abort Tape Reel)");
        EXPECT_FALSE(dialog_.ClosedWithoutChoice);
    }
}

TEST_F(LotCombineTest, ATransferThatCannotStartIsReportedAndTheWaitStillRuns)
{
    // Only detape is on here, which selects the other caption and wait mode 2.
    detape_ = true;
    transferStarts_ = false;
    dialogs_.answer(vcl::IDYES);
    AnsiString caption;
    dialogs_.onModal("frmMessageBox", [&](vcl::TForm& f) { caption = f.Caption(); });
    Run(&TfrmLotCombine::btnNo);
    // The error box comes before the wait, and the end lot command is still announced after it, so
    // a refused transfer does not break off the end of the lot.
    EXPECT_EQ(Captions(), (std::vector<std::string>{
                              "End Lot Confirmation", "End Lot - Tape Reel Datalog Execution",
                              "End Lot - Detape Feature (Auto Abort Tape Reel)", "KAVRON End Lot",
                              "QM Lot Handling"}));
    EXPECT_EQ(dialogs_.boxes()[1].text, "Cannot start executing end lot tape reel datalog task !");
    EXPECT_EQ(dialogs_.boxes()[1].icon, vcl::mtError);
    EXPECT_EQ(caption, "End Lot - Detape Feature (Auto Abort Tape Reel)");
    EXPECT_EQ(dialog_.AckWaitMode, 2);
    // The callback made no tick, so the countdown did not run out: the timer is off because the
    // box was closed.
    EXPECT_FALSE(dialog_.AckTimer->Enabled());
}

TEST_F(LotCombineTest, TheWaitClosesTheBoxItselfOnlyWhenEveryReelIsAcknowledged)
{
    reelAbort_ = true;
    activated_ = {true, true, false, false, false, false};
    for (bool secondAcknowledged : {true, false}) {
        SCOPED_TRACE(secondAcknowledged ? "all acknowledged" : "tape 2 missing");
        // Tapes 3 to 6 are acknowledged but not activated. They must not hold up the wait, and
        // their labels must still say not activated, so activation is judged before the
        // acknowledgement.
        acknowledged_ = {true, secondAcknowledged, true, true, true, true};
        dialogs_.clear();
        dialogs_.answer(vcl::IDYES);
        std::vector<std::string> timer;
        vcl::TModalResult result = vcl::mrNone;
        bool okShown = false;
        std::array<std::string, 6> labels;
        dialogs_.onModal("frmMessageBox", [&](vcl::TForm&) {
            EXPECT_TRUE(dialog_.AckTimer->Enabled());
            // The OK button stays hidden during the countdown, so the operator cannot leave the
            // wait early.
            EXPECT_FALSE(box_.btnOK->Visible());
            // The ticks are made by hand, without waiting. Tick 1 shows 10s, tick 10 (index 9)
            // shows 1s, and tick 11 empties the label, stops the timer and judges the reels.
            for (int tick = 1; tick <= 11; ++tick) {
                dialog_.AckTimerTick(dialog_.AckTimer);
                timer.push_back(box_.lblTimer->Caption());
            }
            // The result is copied while the box is still up: it shows whether the last tick
            // itself asked the box to close.
            result = box_.ModalResult();
            okShown = box_.btnOK->Visible();
            for (size_t i = 0; i < 6; ++i) labels[i] = box_.lblTapeMessage[i]->Caption();
        });
        Run(&TfrmLotCombine::btnNo);
        EXPECT_EQ(timer.front(), "10s");
        EXPECT_EQ(timer[9], "1s");
        EXPECT_EQ(timer.back(), "");
        EXPECT_TRUE(okShown);
        EXPECT_FALSE(dialog_.AckTimer->Enabled());
        EXPECT_EQ(labels[0], "Tape1 success receive ACK from QM !!");
        EXPECT_EQ(box_.lblTapeMessage[0]->Font()->Color(), vcl::clGreen);
        EXPECT_EQ(labels[1], secondAcknowledged ? "Tape2 success receive ACK from QM !!"
                                                : "Tape2 not yet receive ACK from QM !!");
        EXPECT_EQ(labels[5], "Tape6 not activated !!");
        // mrOk means the box closes by itself. mrNone leaves it open with its OK button, so the
        // operator sees which tape is missing.
        EXPECT_EQ(result, secondAcknowledged ? vcl::mrOk : vcl::mrNone);
    }
}

}  // namespace
