/*
 * Each test puts the QA question on screen with ShowSamplingReached, answers it with a click on OK
 * or Cancel, and checks what the answer did to the station's request bit, the stop request, the
 * settings and the quantity label. The fixture binds the form's links to a PLC link, tape and
 * settings of its own, while the clock, the label setter and AutoRun only record their calls. A
 * question stays open until a button answers it, so a station shown in between has to wait its
 * turn.
 */
#include "links/scan/QAResultForm.h"

#include "core/GlobalVariable.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "plc/PCPLC.h"
#include "plc/PLCTape.h"
#include "tests/plc/SoftPlcFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

// Sleeps return at once and are written down.
class InstantClock : public rtl::Clock {
public:
    TDateTime Now() const override { return 46023.0; }
    rtl::MonoTime Monotonic() const override { return now_; }
    // Moving now_ up to the deadline makes the next wait count from the end of this one, so each
    // entry in sleeps is the length of a single wait.
    void SleepUntil(rtl::MonoTime deadline) override
    {
        sleeps.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now_));
        now_ = deadline;
    }
    std::vector<std::chrono::milliseconds> sleeps;

private:
    rtl::MonoTime now_{};
};

class QAResult : public SoftPlcFixture {
protected:
    QAResult() : form_(nullptr)
    {
        form_.Links.Plc = &link_;
        form_.Links.Tape = &tape_;
        form_.Links.Settings = &settings_;
        form_.Links.Clock = &clock_;
        form_.Links.SetTapedQtyLabel = [this](int station, const AnsiString& text) {
            labels_.push_back(std::to_string(station) + "=" + text);
        };
        // Each entry is the number of sleeps taken before that call; the test itself checks only
        // how many entries there are.
        form_.Links.AutoRun = [this](vcl::TObject*) { autoRuns_.push_back(clock_.sleeps.size()); };
    }

    bool RequestBit(int station)
    {
        // Stations 1 to 4 use the low four bits of byte 12, stations 5 and 6 the low two bits of
        // byte 16. Station 6 reads index 5, so byte 16 with mask 2. The station must lie in 1 to
        // 6, as it indexes both arrays unchecked.
        const int byte[6] = {12, 12, 12, 12, 16, 16};
        const int mask[6] = {1, 2, 4, 8, 1, 2};
        return (S7Bytes(51)[size_t(byte[station - 1])] & mask[station - 1]) != 0;
    }

    vcl::ScriptedDialogs dialogs_;
    TPCPLC link_;
    CPLCTape tape_;
    TGlobalVariable settings_;
    InstantClock clock_;
    // Declared after link_, tape_, settings_ and clock_, whose addresses it holds, so it is
    // destroyed before them.
    TfrmQAResultForm form_;
    std::vector<std::string> labels_;
    std::vector<size_t> autoRuns_;
};

TEST_F(QAResult, EachAnswerMovesItsStationsRequestBit)
{
    struct Case {
        int station;
        bool ok;
        bool autoCut;
        bool bitBefore;
        bool bitAfter;
    };
    // With auto-cut, OK clears the bit at stations 1 and 5 but sets it at 3 and 4, while Cancel
    // clears it at 6 and 3. These rows start from the opposite value, so a missing write shows.
    // Without auto-cut the bit must stay as it was, set or clear.
    const Case cases[] = {
        {1, true, true, true, false},  {3, true, true, false, true},
        {4, true, true, false, true},  {5, true, true, true, false},
        {6, false, true, true, false}, {3, false, true, true, false},
        {2, true, false, true, true},  {2, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.station) + (c.ok ? " OK" : " Cancel") +
                     (c.autoCut ? " auto-cut" : ""));
        tape_.TapeAbortQASampleAutoCut = c.autoCut;
        const int byte[6] = {12, 12, 12, 12, 16, 16};
        const int mask[6] = {1, 2, 4, 8, 1, 2};
        // The starting bit is written for every row because the rows share one PLC: station 3
        // comes up twice, and its first row leaves the bit set.
        if (c.bitBefore)
            tape_.SetTapeFlag(byte[c.station - 1], uint8_t(mask[c.station - 1]));
        else
            tape_.ClearTapeFlag(byte[c.station - 1], uint8_t(mask[c.station - 1]));
        labels_.clear();
        // Raised beforehand so that the check after the click proves the answer itself released
        // it.
        link_.StopRequest = true;
        form_.ShowSamplingReached(unsigned(c.station));
        EXPECT_EQ(form_.lblResult->Caption(), TfrmQAResultForm::Question(unsigned(c.station)));
        ASSERT_TRUE(form_.Visible());
        (c.ok ? form_.btnOK : form_.btnCancel)->Click();
        EXPECT_FALSE(form_.Visible());
        EXPECT_EQ(RequestBit(c.station), c.bitAfter);
        EXPECT_FALSE(link_.StopRequest);
        // OK zeroes the station's taped quantity label, for example "3=0"; Cancel writes no label.
        EXPECT_EQ(labels_, c.ok ? std::vector<std::string>{std::to_string(c.station) + "=0"}
                                : std::vector<std::string>{});
    }
    EXPECT_EQ(autoRuns_.size(), std::size(cases)) << "every answer restarts automatic running";
    for (const auto& s : clock_.sleeps) EXPECT_EQ(s.count(), 500);
}

TEST_F(QAResult, CancelAsksForANewReelAndSavesTheTestGroup)
{
    form_.ShowSamplingReached(2);
    form_.btnCancel->Click();
    EXPECT_TRUE(settings_.TS2NewReel);
    // A second settings object starts without the form's change, so the flag can reach it only
    // through the stored settings.
    TGlobalVariable reloaded;
    reloaded.LoadTestSettings();
    EXPECT_TRUE(reloaded.TS2NewReel) << "saved";
    form_.ShowSamplingReached(1);
    form_.btnOK->Click();
    EXPECT_FALSE(settings_.TS1NewReel) << "OK changes no setting";
}

TEST_F(QAResult, AReachedLifespanLimitKeepsTheHold)
{
    // With the limit reached, the answer must not release StopRequest, which it does in the answer
    // table above.
    form_.Links.LifespanLimitReached = [] { return true; };
    link_.StopRequest = true;
    form_.ShowSamplingReached(1);
    form_.btnCancel->Click();
    EXPECT_TRUE(link_.StopRequest);
}

TEST_F(QAResult, ASecondStationWaitsForTheOpenQuestion)
{
    // Station 3 opens the question and the first 5 joins the queue. The second 5 is already
    // waiting and the last 3 is already on screen, so neither is added and one station waits.
    form_.ShowSamplingReached(3);
    form_.ShowSamplingReached(5);
    form_.ShowSamplingReached(5);
    form_.ShowSamplingReached(3);
    EXPECT_EQ(form_.Station(), 3) << "the open question keeps its station";
    EXPECT_EQ(form_.Waiting().size(), 1u);
    form_.btnOK->Click();
    EXPECT_TRUE(form_.Visible()) << "station 5's question follows";
    EXPECT_EQ(form_.Station(), 5);
    EXPECT_EQ(form_.lblResult->Caption(), TfrmQAResultForm::Question(5));
    form_.btnCancel->Click();
    EXPECT_FALSE(form_.Visible());
    // Station 5 was answered with Cancel, so only station 3's OK left a label entry.
    EXPECT_EQ(labels_, std::vector<std::string>{"3=0"});
}

}  // namespace
