// The variant's QM lot dialog: the machine held at its activation, its two choices and their
// confirmations, the end-lot bit it pulses in DB52 (the soft PLC in this process) and the
// acknowledgement wait in the message box.
#include "tests/model/LotCombineFixture.h"

#include "platform/vcl/FormTable.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

using LotCombineTest = LotCombineFixture;

TEST_F(LotCombineTest, TheDialogIsThePrimarysDesign)
{
    const std::string dump = vcl::DumpForm(dialog_);
    for (const char* row :
         {"frmLotCombine \"QM Lot Handling\"", "lblCombineLot", "\"End Lot Selection:\"", "btnYes",
          "\"Combine Lot\"", "btnNo", "\"End Lot\""})
        EXPECT_NE(dump.find(row), std::string::npos) << row << "\n" << dump;
}

TEST_F(LotCombineTest, ActivationHoldsARunningMachineAndOffersCombineOnlyWhereItSorts)
{
    // The combine button is offered for capabilities 0 and 2 and hidden for 1 and -1. A stop is
    // requested only when the machine was not already stopped.
    const struct {
        int capability;
        bool stopped, shown;
    } cases[] = {{0, false, true}, {1, true, false}, {2, false, true}, {-1, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.capability);
        capability_ = c.capability;
        plcLink_.MachineStopped = c.stopped;
        plcLink_.StopRequest = false;
        // shown starts as the opposite of what is expected, so the test fails if the callback
        // never runs.
        bool shown = !c.shown, held = false;
        // Runs while the dialog is open and before any button, so it captures what activation
        // alone has done.
        dialogs_.onModal("frmLotCombine", [&](vcl::TForm&) {
            shown = dialog_.btnYes->Visible();
            held = plcLink_.StopRequest;
        });
        dialog_.ShowModal();
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(held, !c.stopped) << "held before any button is pressed";
    }
}

TEST_F(LotCombineTest, TheCloseBoxLeavesNoChoiceAndAConfirmedCombineIsAnnounced)
{
    // An empty script presses nothing, which stands for closing the dialog by its frame.
    dialogs_.onModal("frmLotCombine", [](vcl::TForm&) {});
    EXPECT_EQ(dialog_.ShowModal(), vcl::mrCancel);
    EXPECT_TRUE(dialog_.ClosedWithoutChoice);
    EXPECT_FALSE(dialog_.CombineLotChosen);

    dialogs_.answer(vcl::IDNO);
    EXPECT_EQ(Run(&TfrmLotCombine::btnYes), vcl::mrCancel);
    // A form is listed after the boxes raised while it was open. The first entry is thus the
    // showing closed above, and the last one is the showing in which the combine was declined.
    EXPECT_EQ(Captions(), (std::vector<std::string>{"QM Lot Handling", "Combine Lot Confirmation",
                                                    "Combine Lot - Cancel", "QM Lot Handling"}));
    EXPECT_TRUE(dialog_.ClosedWithoutChoice);
    EXPECT_FALSE(dialog_.CombineLotChosen);

    dialogs_.clear();
    dialogs_.answer(vcl::IDYES);
    EXPECT_EQ(Run(&TfrmLotCombine::btnYes), vcl::mrYes);
    EXPECT_EQ(Captions(), (std::vector<std::string>{"Combine Lot Confirmation",
                                                    "KAVRON Combine Lot", "QM Lot Handling"}));
    // Indexes 0 and 1 are the confirmation and the announcement; the dialog itself comes last in
    // the list.
    EXPECT_EQ(dialogs_.boxes()[0].text, "Are you sure want to COMBINE LOT ?");
    EXPECT_EQ(dialogs_.boxes()[1].text, "Proceed to send Combine Lot command (LM) to QM !!");
    EXPECT_FALSE(dialog_.ClosedWithoutChoice);
    EXPECT_TRUE(dialog_.CombineLotChosen);

    // A later showing closed by its frame forgets the earlier choice.
    dialogs_.clear();
    dialogs_.onModal("frmLotCombine", [](vcl::TForm&) {});
    dialog_.ShowModal();
    EXPECT_TRUE(dialog_.ClosedWithoutChoice);
    EXPECT_FALSE(dialog_.CombineLotChosen);
}

TEST_F(LotCombineTest, EndLotWithoutReelAbortOrDetapePulsesNothingAndShowsNoCountdown)
{
    dialogs_.answer(vcl::IDYES);
    bool counted = false;
    dialogs_.onModal("frmMessageBox", [&](vcl::TForm&) { counted = true; });
    // Collects the bit at each write during the run. An empty list is a stronger proof than a
    // final 0, which a completed pulse would leave as well.
    const std::vector<long> writes =
        BitAtEachWrite("DB52.DBX153.7", [&] { EXPECT_EQ(Run(&TfrmLotCombine::btnNo), vcl::mrNo); });
    EXPECT_EQ(Captions(), (std::vector<std::string>{"End Lot Confirmation", "KAVRON End Lot",
                                                    "QM Lot Handling"}));
    EXPECT_EQ(dialogs_.boxes()[1].text, "Proceed to send End Lot command (LE) to QM !!");
    EXPECT_TRUE(writes.empty());
    EXPECT_FALSE(counted);
    EXPECT_EQ(dialog_.AckWaitMode, 0);
    EXPECT_FALSE(dialog_.ClosedWithoutChoice);
    EXPECT_FALSE(dialog_.CombineLotChosen);
}

TEST_F(LotCombineTest, EndLotPulsesOnlyTheSidesBitAndWaitsUnderTheQmCaption)
{
    // On machine type 1 the side selects the bit: A gives DBX158.0 and B gives DBX158.1. An empty
    // side pulses nothing but still opens the waiting box. On type 0, side B pulses DBX153.7.
    const struct {
        int machineType;
        bool dualLot, reelAbort;
        const char* side;
        const char* bit;  // pulsed, or none
        const char* caption;
    } cases[] = {
        {1, true, true, "B", "DB52.DBX158.1", "QM - Partial Reel Abort Feature"},
        {1, true, false, "A", "DB52.DBX158.0", "QM - Detape Feature"},
        {1, true, true, "", nullptr, "QM - Partial Reel Abort Feature"},
        {0, true, true, "B", "DB52.DBX153.7", "QM - Partial Reel Abort Feature"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.machineType) + " " + c.side);
        machineType_ = c.machineType;
        dualLot_ = c.dualLot;
        reelAbort_ = c.reelAbort;
        // The complement of reelAbort_, so exactly one of the two features is on in each case and
        // the expected caption is unambiguous.
        detape_ = !c.reelAbort;
        side_ = c.side;
        dialogs_.clear();
        dialogs_.answer(vcl::IDYES);
        AnsiString caption;
        bool labelsShown = false;
        // The caption and labels are read while the box is open. labelsShown ends true only if the
        // timer label and every tape label are visible.
        dialogs_.onModal("frmMessageBox", [&](vcl::TForm& f) {
            caption = f.Caption();
            labelsShown = box_.lblTimer->Visible();
            for (vcl::TLabel* l : box_.lblTapeMessage) labelsShown = labelsShown && l->Visible();
        });
        // The three end-lot bits at each write of DB52.
        std::vector<std::vector<long>> seen;
        {
            // Reads all three bits at each write to DB52, because a pulse is over before Run()
            // returns and could not be seen afterwards. The block limits the hook to this run.
            plc32::test::ScopedCallHook hook([&](plc32::test::Call call, char area, int db) {
                if (call == plc32::test::Call::Write && area == 'D' && db == 52)
                    seen.push_back(
                        {Get("DB52.DBX153.7"), Get("DB52.DBX158.0"), Get("DB52.DBX158.1")});
            });
            Run(&TfrmLotCombine::btnNo);
        }
        std::vector<long> writes;
        for (const std::vector<long>& bits : seen) {
            long sum = 0;
            for (long b : bits) sum += b;
            EXPECT_LE(sum, 1) << "one bit at a time";
            // Picks the column of the expected bit, in the order in which the hook stored them.
            // Without an expected bit the value is irrelevant, as any entry makes the list differ
            // from the empty one.
            writes.push_back(c.bit ? bits[c.bit == std::string("DB52.DBX153.7")   ? 0
                                          : c.bit == std::string("DB52.DBX158.0") ? 1
                                                                                  : 2]
                                   : sum);
        }
        // Exactly two writes are allowed, one that sets the bit and one that clears it; an extra
        // write to DB52 fails even if it changes none of these bits.
        EXPECT_EQ(writes, (c.bit ? std::vector<long>{1, 0} : std::vector<long>{}));
        EXPECT_EQ(caption, c.caption);
        EXPECT_TRUE(labelsShown);
        EXPECT_EQ(dialog_.AckWaitMode, c.reelAbort ? 1 : 2);
        // The timer has to be off once the box is closed, or it would go on ticking after the
        // wait.
        EXPECT_FALSE(dialog_.AckTimer->Enabled());
    }
}

TEST_F(LotCombineTest, TheWaitClosesTheBoxItselfOnlyWhenEveryReelIsAcknowledged)
{
    reelAbort_ = true;
    // Tapes 1 and 2 alone take part. The others are marked as acknowledged below, yet tape 6 must
    // still read "not activated".
    activated_ = {true, true, false, false, false, false};
    for (bool secondAcknowledged : {true, false}) {
        SCOPED_TRACE(secondAcknowledged ? "all acknowledged" : "tape 2 missing");
        acknowledged_ = {true, secondAcknowledged, true, true, true, true};
        dialogs_.clear();
        dialogs_.answer(vcl::IDYES);
        std::vector<std::string> timer;
        vcl::TModalResult result = vcl::mrNone;
        std::array<std::string, 6> labels;
        dialogs_.onModal("frmMessageBox", [&](vcl::TForm&) {
            EXPECT_TRUE(dialog_.AckTimer->Enabled());
            // The ticks are called by hand, so the test does not wait in real time. The first
            // shows "10s", and the eleventh is past the countdown and leaves the label blank.
            for (int tick = 1; tick <= 11; ++tick) {
                dialog_.AckTimerTick(dialog_.AckTimer);
                timer.push_back(box_.lblTimer->Caption());
            }
            // Read before the callback returns, so it is the result the ticks themselves gave the
            // box; mrNone means that the box was left open for the operator.
            result = box_.ModalResult();
            for (size_t i = 0; i < 6; ++i) labels[i] = box_.lblTapeMessage[i]->Caption();
        });
        Run(&TfrmLotCombine::btnNo);
        EXPECT_EQ(timer.front(), "10s");
        EXPECT_EQ(timer.back(), "");
        EXPECT_EQ(labels[1], secondAcknowledged ? "Tape2 success receive ACK from QM !!"
                                                : "Tape2 not yet receive ACK from QM !!");
        EXPECT_EQ(labels[5], "Tape6 not activated !!");
        EXPECT_EQ(result, secondAcknowledged ? vcl::mrOk : vcl::mrNone);
    }
}

}  // namespace
