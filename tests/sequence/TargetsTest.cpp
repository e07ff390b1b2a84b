/*
 * Runs single steps of the cycle object on the test's own thread, with no worker started, and
 * checks what each leaves behind. A test puts a value in HandedValue, calls one update for a bin
 * or tape station, then reads the fixture's display, settings, link flags and posted texts. Tests
 * that need other host callbacks change a copy from Host() and build a local TThreadMain from it;
 * the others share the one Thread() makes. Few of them exchange anything with the soft PLC, so
 * link flags keep the value the test or the step gave them.
 */
#include "platform/rtl/Format.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "tests/sequence/CycleFixture.h"

#include <map>
#include <set>

namespace {

// Holds the state behind the bin-full callbacks, so a test can switch the link, the free location
// or the sent flags after the thread object has been built.
class Targets : public CycleFixture {
protected:
    // Smart-bin mode with location bins whose program bins and alarm flags the test holds.
    TMainThreadHost SmartBinHost()
    {
        TMainThreadHost h = Host();
        h.SmartBinActivated = [] { return true; };
        h.BinFullReachThreshold = [this] { return threshold_; };
        h.GetSendBinFullReachCommand = [this](int bin) { return sentFlags_.count(bin) > 0; };
        h.SetSendBinFullReachCommand = [this](int bin) { sentFlags_.insert(bin); };
        // The lambdas capture this and read the members at each call, so a later change to
        // freeLocationBin_ or linkUp_ takes effect at the next update.
        h.HasFreeLocationBinDualDrawer = [this] { return freeLocationBin_; };
        // Only location bin 7 has a program bin, 3, which is where the PB0003 in the expected
        // message comes from.
        h.LocationBinPgmBin = [](int bin) { return bin == 7 ? 3 : 0; };
        // The attempt is recorded before the link state is returned, so sends_ counts failed sends
        // too.
        h.SendBinFullReach = [this](const AnsiString& data) {
            sends_.push_back(data);
            return linkUp_;
        };
        return h;
    }

    uint32_t threshold_ = 250;
    bool freeLocationBin_ = true;
    bool linkUp_ = true;
    std::set<int> sentFlags_;
    std::vector<AnsiString> sends_;
};

}  // namespace

// With the threshold at 250, 249 sends nothing, 250 sends and marks bin 7, and 251 finds the mark
// and stays quiet. The limit is thus inclusive.
TEST_F(Targets, BinFullAlarmGoesOutOnceAtTheThreshold)
{
    Bin(7).SetKind(1, "A007");
    TThreadMain thread(SmartBinHost(), display_);
    for (uint32_t v : {249u, 250u, 251u}) {
        thread.HandedValue = v;
        thread.UpdateSortBin(7);
    }
    ASSERT_EQ(sends_.size(), 1u);
    EXPECT_EQ(sends_[0], ",PB0003,LB0007");
    EXPECT_EQ(sentFlags_, std::set<int>{7});
}

// A send that failed is tried again at the bin's next update instead of being marked sent.
TEST_F(Targets, FailedBinFullAlarmIsSentAgain)
{
    Bin(7).SetKind(1, "A007");
    linkUp_ = false;
    TThreadMain thread(SmartBinHost(), display_);
    thread.HandedValue = 300;
    thread.UpdateSortBin(7);
    // The mark may be set only after the callback has returned true; set earlier, it would
    // suppress the retry at 301.
    EXPECT_TRUE(sentFlags_.empty());
    linkUp_ = true;
    thread.HandedValue = 301;
    thread.UpdateSortBin(7);
    EXPECT_EQ(sends_.size(), 2u);
    EXPECT_EQ(sentFlags_, std::set<int>{7});
}

// Each update breaks one condition while the value, 999, is far over the threshold: a reject bin,
// a bin without a kind, then a good bin with no free location.
TEST_F(Targets, BinFullAlarmNeedsAGoodBinAndAFreeLocation)
{
    Bin(8).SetKind(2, "A008");  // reject
    TThreadMain thread(SmartBinHost(), display_);
    thread.HandedValue = 999;
    thread.UpdateSortBin(8);
    thread.UpdateSortBin(9);  // undefined
    Bin(7).SetKind(1, "A007");
    freeLocationBin_ = false;
    thread.UpdateSortBin(7);
    EXPECT_TRUE(sends_.empty());
}

// On the twin machine drawer B's bins report as their drawer-A location bin.
TEST_F(Targets, TwinMachineDrawerBReportsAsLocationBin)
{
    // Bin 71 reports as 71 - 64 = 7. Only bin 7 is given a kind and a program bin, so the lookups
    // behind the message have to use the location bin's number, not 71.
    machineType_ = 1;
    Bin(7).SetKind(1, "A007");
    TThreadMain thread(SmartBinHost(), display_);
    thread.HandedValue = 260;
    thread.UpdateSortBin(71);
    ASSERT_EQ(sends_.size(), 1u);
    EXPECT_EQ(sends_[0], ",PB0003,LB0007");
}

// Bin 5 sits at index 4 of the display arrays. The handed 40 reaches only the quantity edit; the
// model's counter and the label made from it stay at 25.
TEST_F(Targets, FrozenBinKeepsItsCountButShowsThePlcValue)
{
    Bin(5).SetCurrentCounter(25);
    Bin(5).SetFrozen(true);
    Thread().HandedValue = 40;
    Thread().UpdateSortBin(5);
    EXPECT_EQ(display_.txtMEditSortBinQty[4], "40");
    EXPECT_EQ(Bin(5).CounterCurrent, 25u);
    EXPECT_EQ(display_.lblBinQty[4], "25");
}

// Each alert the check raises is posted; the stop is requested once.
TEST_F(Targets, YieldAlertStopsOnceAndPostsEveryAlert)
{
    TMainThreadHost host = Host();
    host.RefreshYieldPages = [](AnsiString& text) {
        text = "Bin 3 yield below limit";
        return true;
    };
    TThreadMain thread(host, display_);
    thread.CheckYieldAlert();
    EXPECT_TRUE(link_->StopRequest);
    EXPECT_TRUE(link_->AlarmRequest);
    // The alarm is taken down by hand while StopRequest stays up, so the second check shows that a
    // stop already pending raises no new alarm, though its text is still posted.
    link_->AlarmRequest = false;
    thread.CheckYieldAlert();
    EXPECT_TRUE(link_->StopRequest);
    EXPECT_FALSE(link_->AlarmRequest);
    EXPECT_EQ(posted_,
              (std::vector<AnsiString>{"Bin 3 yield below limit", "Bin 3 yield below limit"}));
}

// Timer n is shown at index n - 1. The -5 appears as its unsigned 32-bit value, 4294967296 - 5 =
// 4294967291, yet the overall timer shows 1200, so that huge number must not win.
TEST_F(Targets, ModuleTimersAndTheirColours)
{
    Sim("TIMER 1 500");
    Sim("TIMER 2 1200");
    Sim("TIMER 120 -5");
    Thread().RefreshModuleTimers();
    EXPECT_EQ(display_.txtOverallModuleTimer, "1200");
    EXPECT_EQ(display_.txtCurrentTimer[0], "500");
    EXPECT_EQ(display_.txtCurrentTimer[119], "4294967291");
    // Colouring works from the displayed texts: 1300 is above the overall 1200 and turns yellow,
    // while timer 2, equal to it at 1200, keeps the window colour, as does the wrapped negative.
    display_.txtCurrentTimer[0] = "1300";
    Thread().ColourModuleTimers();
    EXPECT_EQ(display_.CurrentTimerColour[0], vcl::clYellow);
    EXPECT_EQ(display_.CurrentTimerColour[1], vcl::clWindow);
    EXPECT_EQ(display_.CurrentTimerColour[119], vcl::clWindow);
}

// A block that cannot be read shows one box, then a status line until it reads again.
TEST_F(Targets, UnreadableModuleTimersShowOneBox)
{
    vcl::ScriptedDialogs dialogs;
    Sim("FAULT DB98 UNREADABLE");
    for (int i = 0; i < 3; ++i) Thread().RefreshModuleTimers();
    ASSERT_EQ(dialogs.count(), 1u);
    EXPECT_EQ(dialogs.last().text, "Unable to read DB98 !");
    EXPECT_EQ(dialogs.last().caption, "Module Timer - ReadDB");
    EXPECT_EQ(display_.ModuleTimerStatus, "Unable to read DB98 !");
    // One good read clears the status line and arms the box again, so the next failure brings the
    // count to two.
    Sim("FAULT CLEAR");
    Thread().RefreshModuleTimers();
    EXPECT_TRUE(display_.ModuleTimerStatus.empty());
    Sim("FAULT DB98 UNREADABLE");
    Thread().RefreshModuleTimers();
    EXPECT_EQ(dialogs.count(), 2u);
}

// Stations 2 and 5 are both red over two checks, but only station 2 is named, and only once.
TEST_F(Targets, RedTapeReelPostsOneMessageForTheLowestStation)
{
    TMainThreadHost host = Host();
    host.TapePanelRed = [](int station) { return station == 2 || station == 5; };
    TThreadMain thread(host, display_);
    thread.CheckTapeReelColours();
    thread.CheckTapeReelColours();
    EXPECT_EQ(posted_,
              std::vector<AnsiString>{"Please make sure TapeReel2 is not in RED color !!"});
    EXPECT_TRUE(link_->StopRequest);
}

// Station 2 was given no count and must read "0", which shows that the counters do not slip to a
// neighbour's place.
TEST_F(Targets, DetapeCountersFromTheirBlock)
{
    Sim("DETAPE 1 4");
    Sim("DETAPE 3 9");
    Thread().RefreshDetapeQuantities();
    EXPECT_EQ(display_.lblDetapeDetapedQty[0], "4");
    EXPECT_EQ(display_.lblDetapeDetapedQty[1], "0");
    EXPECT_EQ(display_.lblDetapeDetapedQty[2], "9");
}

// Completing a reel of 100 uses the unit itself plus leader 20 and trailer 30, so 51: 1000 - 51 =
// 949. The second length falls by 51 * CTConversion = 102, to 898. A length equal to the limit of
// 949 gives no warning yet.
TEST_F(Targets, EndOfReelAndMinimumLevels)
{
    settings_->Tape1SizeSet = 100;
    settings_->Tape1LeaderSet = 20;
    settings_->Tape1TrailerSet = 30;
    settings_->CTConversion = 2;
    settings_->TapeLengthTS1 = 1000;
    settings_->CTapeLengthTS1 = 1000;
    settings_->TapeLengthLimitTS1 = 949;
    Thread().HandedValue = 100;
    Thread().UpdateTapeStation(1);
    EXPECT_EQ(settings_->TapeLengthTS1, 949);
    EXPECT_EQ(settings_->CTapeLengthTS1, 898);
    EXPECT_TRUE(posted_.empty());
    Thread().HandedValue = 1;
    Thread().UpdateTapeStation(1);  // 948 < 949: the warning, once
    Thread().UpdateTapeStation(1);
    EXPECT_EQ(display_.TapeLengthColour[0], vcl::clRed);
    EXPECT_EQ(posted_, std::vector<AnsiString>{"Tape Station No1's Tape Reel is at minimum level"});
}

// The watcher must see the machine run and then stop before it ends the lot; a stop with no run
// before it leaves the step at 0. At step 2 it waits for Side1AllowsRun, and once that opens it
// ends the lot and drops its own request.
TEST_F(Targets, PrerunWatcherEndsTheLotAfterRunAndStop)
{
    int ended = 0;
    bool allow = false;
    TMainThreadHost host = Host();
    host.Side1AllowsRun = [&] { return allow; };
    host.EndLotButton = [&] { ++ended; };
    TThreadMain thread(host, display_);
    thread.RequestPrerun();
    link_->MachineStopped = true;
    thread.StepPrerunWatcher();
    EXPECT_EQ(thread.GetPrerunStep(), 0);  // never started
    link_->MachineStopped = false;
    thread.StepPrerunWatcher();
    link_->MachineStopped = true;
    thread.StepPrerunWatcher();
    EXPECT_EQ(thread.GetPrerunStep(), 2);  // the lot gate is closed
    EXPECT_EQ(ended, 0);
    allow = true;
    thread.StepPrerunWatcher();
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(thread.IsPrerunRequested());
    EXPECT_TRUE(link_->StopRequest);
}

// The first step with the machine stopped acknowledges with "PE" and "00" and calls the stepper
// reference. After that, each reference counts as done when ManualExecute has been seen set and
// then cleared, which takes the sequence from 4 to 7 and then to its end.
TEST_F(Targets, QmPrerunEndRunsBothReferences)
{
    Scans(1);  // the reset button's input idles at 1: the machine is not locked
    std::vector<AnsiString> acks;
    int stepper = 0;
    // The host keeps a plain pointer to the button, so the button is declared before the thread
    // object and outlives it.
    CPLCSeqResetButton button;
    TMainThreadHost host = Host();
    host.ResetButton = &button;
    host.AckLotFunction = [&](const AnsiString& c, const AnsiString& d) {
        acks.push_back(c + d);
        return true;
    };
    host.StepperReference = [&] { ++stepper; };
    TThreadMain thread(host, display_);
    thread.RequestQmReference();
    link_->MachineStopped = true;
    thread.StepQmReference();
    EXPECT_EQ(acks, std::vector<AnsiString>{"PE00"});
    EXPECT_EQ(stepper, 1);
    EXPECT_EQ(thread.GetQmReferenceStep(), 4);
    for (bool manual : {true, false}) {
        link_->ManualExecute = manual;
        thread.StepQmReference();
    }
    EXPECT_EQ(thread.GetQmReferenceStep(), 7);
    for (bool manual : {true, false}) {
        link_->ManualExecute = manual;
        thread.StepQmReference();
    }
    EXPECT_FALSE(thread.IsQmReferenceRequested());
    EXPECT_EQ(posted_.back(), "QM: Prerun Completed!! Please CLEAR Bin Containers!!");
    EXPECT_EQ(posted_.size(), 4u);
}

// A running machine cancels the request through the status update alone, with no step of the
// sequence called and no message posted.
TEST_F(Targets, RunningMachineEndsTheQmSequenceSilently)
{
    Thread().RequestQmReference();
    Thread().ShowMachineRunning();
    EXPECT_FALSE(Thread().IsQmReferenceRequested());
    EXPECT_TRUE(posted_.empty());
}

TEST_F(Targets, QASampleArmsAboveAndFiresInItsWindow)
{
    settings_->QASampleEveryReel = true;
    settings_->QASampleValue = 70;
    std::vector<std::pair<int, bool>> flags;
    std::vector<int> shown;
    TMainThreadHost host = Host();
    host.TapeScannerReady = [](int) { return true; };
    host.TapeAbortQASampleAutoCut = [] { return true; };
    host.SetTapeFlag = [&](int byte, uint8_t mask, bool on) {
        // Byte and mask are packed into one number, so station 5's flag, byte 16 with mask 1, is
        // recorded as 16 * 256 + 1 = 4097.
        flags.push_back({byte * 256 + mask, on});
    };
    host.ShowSamplingReached = [&](int station) { shown.push_back(station); };
    TThreadMain thread(host, display_);
    // Six values must give just one set and one clear of the flag; repeated values above or inside
    // the window add no entry.
    for (uint32_t v : {80u, 81u, 90u, 1u, 75u, 80u}) {
        thread.HandedValue = v;
        thread.UpdateTapeStation(5);
    }
    const std::vector<std::pair<int, bool>> expected = {{16 * 256 + 1, true},
                                                        {16 * 256 + 1, false}};
    EXPECT_EQ(flags, expected);
    EXPECT_EQ(shown, std::vector<int>{5});
    EXPECT_TRUE(link_->StopRequest);
}

// A request the operator raised on the machine data setup's QA tape-sample page is ended in the
// same window and re-enables that station's button.
TEST_F(Targets, AnOperatorsTapeSampleRequestEndsInItsWindow)
{
    settings_->QASampleValue = 70;
    bool requested = true;
    std::vector<int> enabled;
    TMainThreadHost host = Host();
    host.TapeScannerReady = [](int) { return true; };
    host.TapeSampleRequested = [&](int station) { return station == 2 && requested; };
    host.EnableSamplingButton = [&](int station) {
        enabled.push_back(station);
        // Dropping the request here, as the callback runs, keeps a later value in the window from
        // enabling the button again.
        requested = false;
    };
    TThreadMain thread(host, display_);
    for (uint32_t v : {40u, 69u, 72u, 75u}) {
        thread.HandedValue = v;
        thread.UpdateTapeStation(2);
    }
    EXPECT_EQ(enabled, std::vector<int>{2});
}

// The save belongs to the change from running to standing: none before the first run, and one over
// the three cycles after the stop request.
TEST_F(Targets, UnitIdCountersAreSavedOnceAfterARun)
{
    int saves = 0;
    TMainThreadHost host = Host();
    host.UnitIdActivated = [] { return true; };
    host.RefreshUnitIdCounters = [&] { ++saves; };
    TThreadMain thread(host, display_);
    // The fixture's Cycle() would run the thread object from Thread(), which lacks these
    // callbacks, so the scan and cycle are paired here for the local one.
    auto cycle = [&] {
        Scans(1);
        thread.RunCycle();
    };
    cycle();  // standing since the start: nothing to save
    EXPECT_EQ(saves, 0);
    link_->StopRequest = false;
    link_->AutoRunRequest = true;
    cycle();
    cycle();  // running
    ASSERT_FALSE(link_->MachineStopped);
    link_->StopRequest = true;
    cycle();
    cycle();
    cycle();
    EXPECT_TRUE(link_->MachineStopped);
    EXPECT_EQ(saves, 1);
}
