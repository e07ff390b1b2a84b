#include "platform/vcl/ScriptedDialogs.h"
#include "tests/sequence/CycleFixture.h"

#include <algorithm>

namespace {

class MachineCycle : public CycleFixture {};

}  // namespace

TEST_F(MachineCycle, LostLinkShowsStopAndClearsTheFlags)
{
    settings_->TestProgramVerified = true;
    link_->EnableTest1 = true;
    link_->EnableTest6 = true;
    display_.chkSoftPLC = true;
    // The handshake block cannot be read; the mailbox still can.
    Sim("FAULT DB1 UNREADABLE");
    Cycle();
    Scans(1);

    EXPECT_FALSE(display_.chkSoftPLC);
    EXPECT_FALSE(settings_->TestProgramVerified);
    EXPECT_FALSE(link_->EnableTest1);
    EXPECT_FALSE(link_->EnableTest6);
    EXPECT_TRUE(link_->MachineStopped);
    EXPECT_EQ(display_.labelMachineStatus, "STOP");
    EXPECT_EQ(display_.MachineStatusColour, vcl::clRed);
    EXPECT_EQ(LogCount("MAILBOX UB 0"), 1u);
    EXPECT_FALSE(display_.chkQtyUpdated);  // nothing else of the cycle ran

    // With every call failing the cycle still shows STOP, and the error queue is drained.
    Sim("FAULT CLEAR");
    Sim("LINK DOWN");
    display_.labelMachineStatus.clear();
    link_->ErrorQueue->PushMessage("17");
    Cycle();
    EXPECT_EQ(display_.labelMachineStatus, "STOP");
    EXPECT_EQ(errorsShown_, std::vector<int>{17});
    EXPECT_EQ(settings_->LastPlcErrorNo, 17);
}

TEST_F(MachineCycle, FrozenActivityOnlyUnchecksTheLink)
{
    Cycle();
    EXPECT_TRUE(display_.chkPLCActivity);
    EXPECT_TRUE(display_.chkQtyUpdated);
    EXPECT_EQ(display_.labelMachineStatus, "STOP");

    Sim("FREEZE ON");
    Cycle();  // the word moved once more before it froze
    Sim("LOG CLEAR");
    display_ = TCycleDisplay{};
    display_.chkPLCActivity = true;
    link_->ErrorQueue->PushMessage("5");
    Cycle();
    Scans(1);

    EXPECT_FALSE(display_.chkPLCActivity);
    EXPECT_TRUE(display_.chkSoftPLC);
    EXPECT_TRUE(display_.labelMachineStatus.empty());
    EXPECT_FALSE(display_.chkQtyUpdated);
    EXPECT_EQ(LogCount("MAILBOX UB 0"), 0u);
    EXPECT_EQ(errorsShown_, std::vector<int>{5});  // queued errors are still shown
}

TEST_F(MachineCycle, ErrorBitIsAcknowledgedThenScannedInOrder)
{
    Sim("ERROR 12 3 40");
    Scans(1);
    Cycle();  // sees DBX0.1: raises the error-seen flag only
    EXPECT_TRUE(display_.chkErrorUpdated);
    EXPECT_TRUE(link_->ErrorAcknowledge);
    EXPECT_TRUE(errorsShown_.empty());

    Cycle();  // DBX0.1 still set and the flag raised: DB2 is scanned
    EXPECT_EQ(errorsShown_, (std::vector<int>{3, 12, 40}));
    EXPECT_EQ(display_.lblLastErrCode, "40");
    EXPECT_FALSE(link_->ErrorAcknowledge);

    Scans(3);  // the soft PLC sees the cleared DB2 and drops DBX0.1
    Cycle();
    EXPECT_FALSE(display_.chkErrorUpdated);
    EXPECT_EQ(errorsShown_.size(), 3u);
}

// What waits for a standing machine (the host's restart) hears of the stop once, at the first
// standing cycle after a run: not at every standing cycle, not before the machine ever ran.
TEST_F(MachineCycle, TheFirstStandingCycleAfterARunTellsTheStopOnce)
{
    int stops = 0;
    TMainThreadHost host = Host();
    host.MachineStoppedAfterRun = [&] { ++stops; };
    thread_ = std::make_unique<TThreadMain>(host, display_);
    // A request goes out with one exchange and the soft PLC answers it at its next scan.
    const auto request = [&](std::atomic<bool>& bit) {
        bit = true;
        Cycle();
        Scans(1);
        Cycle();
        Cycle();
    };
    Cycle();
    Cycle();
    EXPECT_EQ(stops, 0) << "it never ran";
    request(link_->AutoRunRequest);
    ASSERT_FALSE(link_->MachineStopped);
    EXPECT_EQ(stops, 0) << "it runs";
    request(link_->StopRequest);
    ASSERT_TRUE(link_->MachineStopped);
    Cycle();
    EXPECT_EQ(stops, 1);
}

TEST_F(MachineCycle, RunningMachineShowsRun)
{
    display_.btnAutoRun.Enabled = true;
    display_.btnCycleRun.Enabled = true;
    link_->AutoRunRequest = true;
    Cycle();  // the request goes out with this exchange
    Scans(1);
    Cycle();
    EXPECT_FALSE(link_->MachineStopped);
    EXPECT_EQ(display_.labelMachineStatus, "RUN");
    EXPECT_EQ(display_.MachineStatusColour, vcl::clLime);
    EXPECT_TRUE(display_.btnStopRun.Enabled);
    EXPECT_FALSE(display_.btnAutoRun.Enabled);
    EXPECT_FALSE(display_.chkMachineStop);
}

// A run button disabled by its click (Tag 1) comes back on the fourth STOP update.
TEST_F(MachineCycle, RunButtonComesBackOnTheFourthStop)
{
    display_.btnAutoRun = {false, 1};
    for (int stop = 1; stop <= 3; ++stop) {
        Thread().ShowMachineStopped();
        EXPECT_FALSE(display_.btnAutoRun.Enabled) << stop;
    }
    Thread().ShowMachineStopped();
    EXPECT_TRUE(display_.btnAutoRun.Enabled);
}

TEST_F(MachineCycle, OSTestResultTexts)
{
    const std::pair<uint32_t, const char*> cases[] = {
        {0, "  "}, {1, "Right"}, {2, "Left"}, {3, "Open"}, {4, "Short"}, {5, "  "}, {65535, "  "}};
    for (auto [value, text] : cases) EXPECT_EQ(TThreadMain::OSTestResultText(value), text);
    Sim("OSTEST 4");
    Cycle();
    EXPECT_EQ(display_.txtOSTestResult, "Short");
}

TEST_F(MachineCycle, PreRunModeInTheStatusTexts)
{
    bool prerun = true;
    TMainThreadHost host = Host();
    host.LotPrerunActive = [&] { return prerun; };
    TThreadMain thread(host, display_);
    thread.ShowMachineRunning();
    EXPECT_EQ(display_.labelMachineStatus, "RUN (PreRun Mode)");
    thread.ShowMachineStopped();
    EXPECT_EQ(display_.labelMachineStatus, "STOP (PreRun Mode)");
}
