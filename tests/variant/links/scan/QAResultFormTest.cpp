// The variant's QA tape-sample dialog against the soft PLC in its variant layout: either answer
// releases the machine at once (the variant has no lifespan-counter window to keep it held) and
// the automatic run follows 500 ms later.
#include "links/scan/QAResultForm.h"

#include "core/GlobalVariable.h"
#include "platform/vcl/FormTable.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "plc/PCPLC.h"
#include "plc/PLCTape.h"
#include "tests/plc/SoftPlcFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

// Sleeps return at once and are written down with the moment they end.
class InstantClock : public rtl::Clock {
public:
    TDateTime Now() const override { return 46023.0; }
    rtl::MonoTime Monotonic() const override { return now_; }
    void SleepUntil(rtl::MonoTime deadline) override { now_ = deadline; }
    std::chrono::milliseconds Elapsed() const
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(now_ - rtl::MonoTime{});
    }

private:
    rtl::MonoTime now_{};
};

class VariantQAResult : public SoftPlcFixture {
protected:
    VariantQAResult() : form_(nullptr)
    {
        // As the variant program binds it: no lifespan hook, no taped-quantity label yet.
        form_.Links.Plc = &link_;
        form_.Links.Tape = &tape_;
        form_.Links.Settings = &settings_;
        form_.Links.Clock = &clock_;
        form_.Links.AutoRun = [this](vcl::TObject*) {
            runs_.push_back({clock_.Elapsed(), link_.StopRequest.load()});
        };
        tape_.TapeAbortQASampleAutoCut = true;
    }

    struct Run {
        std::chrono::milliseconds at;
        bool held;
    };
    vcl::ScriptedDialogs dialogs_;
    TPCPLC link_;
    CPLCTape tape_;
    TGlobalVariable settings_;
    InstantClock clock_;
    TfrmQAResultForm form_;
    std::vector<Run> runs_;
};

TEST_F(VariantQAResult, TheDialogIsThePrimarysDesign)
{
    const std::string dump = vcl::DumpForm(form_);
    for (const char* row : {"frmQAResultForm \"QA Tape Sample Result\"", "Bevel1", "lblResult",
                            "btnOK", "\"OK\"", "btnCancel", "\"Cancel\""})
        EXPECT_NE(dump.find(row), std::string::npos) << row << "\n" << dump;
}

TEST_F(VariantQAResult, CancelOnStationFiveClearsItsBitAsksANewReelAndReleasesTheMachine)
{
    tape_.SetTapeFlag(16, 1);
    ASSERT_EQ(Get("DB51.DBX16.0"), 1);
    link_.StopRequest = true;
    form_.ShowSamplingReached(5);
    form_.btnCancel->Click();
    EXPECT_EQ(Get("DB51.DBX16.0"), 0);
    EXPECT_TRUE(settings_.TS5NewReel);
    TGlobalVariable reloaded;
    reloaded.LoadTestSettings();
    EXPECT_TRUE(reloaded.TS5NewReel) << "the Test group is saved";
    EXPECT_FALSE(link_.StopRequest);
    ASSERT_EQ(runs_.size(), 1u);
    EXPECT_EQ(runs_[0].at.count(), 500) << "Auto Run follows 500 ms after the answer";
    EXPECT_FALSE(runs_[0].held) << "the machine was released before";
    EXPECT_FALSE(form_.Visible());
}

TEST_F(VariantQAResult, OkAbortsTheReelAndReleasesTheMachineToo)
{
    for (unsigned station : {1u, 6u}) {
        SCOPED_TRACE(station);
        runs_.clear();
        link_.StopRequest = true;
        form_.ShowSamplingReached(station);
        form_.btnOK->Click();
        EXPECT_FALSE(link_.StopRequest);
        ASSERT_EQ(runs_.size(), 1u);
        EXPECT_FALSE(runs_[0].held);
    }
    EXPECT_EQ(runs_[0].at.count(), 1000) << "a second 500 ms pause for the second answer";
}

}  // namespace
