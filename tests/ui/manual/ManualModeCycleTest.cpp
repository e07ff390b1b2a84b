// The manual-mode window's "PC<->PLC Global Object" group as the operator sees it: the machine
// cycle runs against the soft PLC of this process and the window paints what it found on its
// timer, so a soft PLC that stops counting or goes away shows there.
#include "platform/vcl/ScriptedDialogs.h"
#include "tests/sequence/CycleFixture.h"
#include "ui/manual/ManualMode.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class ManualModeCycle : public CycleFixture {
protected:
    ManualModeCycle() : form_(nullptr)
    {
        TManualModeLinks links;
        links.Global = settings_.get();
        links.PCPLC = link_.get();
        links.CycleDisplay = [this] { return &display_; };
        form_.BindLinks(links);
    }
    void Paint() { form_.tmrCycleDisplay->OnTimer(form_.tmrCycleDisplay); }

    vcl::ScriptedDialogs dialogs_;
    TfrmManualMode form_;
};

TEST_F(ManualModeCycle, TheGroupFollowsTheSoftPlc)
{
    ASSERT_TRUE(form_.tmrCycleDisplay->Enabled());
    Cycle();
    Paint();
    EXPECT_TRUE(form_.chkSoftPLC->Checked());
    EXPECT_TRUE(form_.chkPLCActivity->Checked());
    EXPECT_TRUE(form_.chkMachineStop->Checked());
    EXPECT_TRUE(form_.chkQtyUpdated->Checked());
    EXPECT_EQ(form_.lblStaticActivity->Caption(), std::to_string(Get("DB1.DBW8")));
    EXPECT_EQ(form_.lblCycleTime->Caption(), link_->CycleTimeText());
    EXPECT_EQ(form_.lblCycleTime->Caption().substr(form_.lblCycleTime->Caption().size() - 2), "MS");
    EXPECT_EQ(form_.stxTesttime->Caption(), link_->TestTimeText());

    // Alive: the life counter moves on every cycle.
    const AnsiString before = form_.lblStaticActivity->Caption();
    Cycle();
    Paint();
    EXPECT_NE(form_.lblStaticActivity->Caption(), before);

    // A soft PLC that stops counting: the link box goes out, the last life count stays.
    Sim("FREEZE ON");
    Cycle();
    Cycle();
    Paint();
    EXPECT_TRUE(form_.chkSoftPLC->Checked());
    EXPECT_FALSE(form_.chkPLCActivity->Checked());
    const AnsiString frozen = form_.lblStaticActivity->Caption();
    Cycle();
    Paint();
    EXPECT_EQ(form_.lblStaticActivity->Caption(), frozen);
    Sim("FREEZE OFF");

    // A soft PLC that cannot be reached.
    Sim("FAULT DB1 UNREADABLE");
    Cycle();
    Paint();
    EXPECT_FALSE(form_.chkSoftPLC->Checked());
    Sim("FAULT CLEAR");
    Cycle();
    Paint();
    EXPECT_TRUE(form_.chkSoftPLC->Checked());
    EXPECT_TRUE(form_.chkPLCActivity->Checked());
}

TEST_F(ManualModeCycle, ErrorsAndTheOpenShortResultShow)
{
    Sim("ERROR 12");
    Scans(1);
    Cycle();
    Paint();
    EXPECT_TRUE(form_.chkErrorUpdated->Checked());
    Cycle();  // DB2 scanned: the error is drained
    Paint();
    EXPECT_EQ(form_.lblLastErrCode->Caption(), "12");

    Sim("OSTEST 4");
    Cycle();
    Paint();
    EXPECT_EQ(form_.txtOSTestResult->Text(), "Short");
    // The page's own blank stays until the cycle hands on another result.
    form_.txtOSTestResult->setText(" ");
    Cycle();
    Paint();
    EXPECT_EQ(form_.txtOSTestResult->Text(), " ");
}

}  // namespace
