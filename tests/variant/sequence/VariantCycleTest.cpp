// The variant's machine cycle over the soft PLC laid out as the variant's, one cycle at a time on
// the test's (the GUI) thread: the counts a run leaves in the soft PLC reach the bins, the count
// form, the yield counter in the registry; a failed sorter or count read loses and doubles
// nothing; the alarms, the state report, the lifespan check, the module timers and the pre-run
// watcher.
#include "platform/registry/Registry.h"
#include "platform/rtl/Clock.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "plc/PLCLinkHost.h"
#include "tests/sequence/CycleFixture.h"
#include "tests/support/EventLoop.h"
#include "tests/support/LockRecorder.h"
#include "tests/variant/sequence/VariantWords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace variant_words;
using namespace std::chrono_literals;

softplc::Config VariantLayout()
{
    softplc::Config config = softplc::Config::Defaults();
    config.UseVariantLayout();
    return config;
}

struct CycleValuesFromDB98 : IPLCLinkHost {
    bool ReadCycleTimesFromModuleTimers() const override { return true; }
};

class VariantCycle : public CycleFixture {
protected:
    VariantCycle() : CycleFixture(VariantLayout())
    {
        otherReject_ = std::make_unique<COtherRejectBinSorter>(400);
    }
    void StartAuto()
    {
        link_->StopRequest = false;
        link_->AutoRunRequest = true;
        Cycle();
        Cycle();
        ASSERT_FALSE(link_->MachineStopped);
    }
    void Stop()
    {
        link_->StopRequest = true;
        Cycle();
        Cycle();
        ASSERT_TRUE(link_->MachineStopped);
    }
    long Word(int address) { return Get("DB12.DBW" + std::to_string(address)); }
    int Registry(const std::string& name)
    {
        TRegistry reg;
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        EXPECT_TRUE(reg.OpenKeyReadOnly("\\Software\\Velmarke\\Kavron\\PCPLC"));
        return reg.ValueExists(name) ? reg.ReadInteger(name) : -1;
    }
    TThreadMain::TVariantDisplay& Shown() { return Thread().VariantDisplay; }

    vcl::ScriptedDialogs dialogs_;
};

TEST_F(VariantCycle, AThousandUnitsInAutoReachTheBinsTheRejectCountsAndTheYieldCounter)
{
    Thread();
    StartAuto();
    for (int unit = 0; unit < 1000; ++unit) {
        Sim("BIN " + std::to_string(1 + unit * 37 % 128));  // every bin, in a scattered order
        if (unit % 7 == 0) Sim("BUMP DB12.DBW" + std::to_string(kClassWords[unit / 7 % 35].first));
        if (unit % 3 == 0) Cycle();  // a few units per cycle, as from a fast machine
    }
    Cycle();
    ASSERT_FALSE(link_->MachineStopped);
    long sorted = 0;
    for (int n = 1; n <= 128; ++n) {
        const long count = Word(SorterWord(n));
        sorted += count;
        EXPECT_EQ(Bin(unsigned(n)).GetTotal(), count) << "bin " << n;
        EXPECT_EQ(display_.txtMEditSortBinQty[size_t(n - 1)], std::to_string(count)) << n;
        EXPECT_EQ(display_.lblBinQty[size_t(n - 1)], std::to_string(count)) << n;
    }
    EXPECT_EQ(sorted, 1000);
    for (size_t row = 0; row < 35; ++row) {
        const auto [address, bin] = kClassWords[row];
        EXPECT_EQ(otherReject_->GetBin(unsigned(bin))->GetTotal(), Word(address))
            << "DBW" << address;
        EXPECT_EQ(Shown().ClassCounterEdit[row], std::to_string(Word(address))) << "DBW" << address;
    }

    // The bin window's yield refresh reads DB3; the registry then holds what the soft PLC holds.
    ASSERT_EQ(link_->ReadYieldData(), 1);
    for (int n = 1; n <= 128; ++n)
        EXPECT_EQ(Registry("SorterBin" + std::to_string(n) + "_Yield"),
                  Get("DB3.DBD" + std::to_string(YieldDword(n))))
            << n;
    EXPECT_EQ(Registry("GrossTotal_Yield"), 1000);
    EXPECT_EQ(Registry("Total_Yield"), 1000);
    EXPECT_EQ(Registry("Others_Yield"), 1000);
}

// The soft PLC sorted on while the program was down: its words stand without a change bit. The
// first cycle whose read succeeds takes them over (a failed read waits for the next), so a lot
// ended before the next unit reports what the soft PLC holds; then only a change bit hands over.
TEST_F(VariantCycle, TheFirstGoodReadAfterTheStartTakesTheSorterWordsOver)
{
    Thread();
    Set("DB12.DBW" + std::to_string(SorterWord(5)), 40);
    Set("DB12.DBW" + std::to_string(SorterWord(128)), 9);
    Sim("FAULT DB12 READS 1 FROM 0");
    Cycle();
    EXPECT_EQ(Bin(5).CounterCurrent, 0u);
    Cycle();
    EXPECT_EQ(Bin(5).GetTotal(), 40);
    EXPECT_EQ(Bin(128).GetTotal(), 9);
    EXPECT_EQ(display_.txtMEditSortBinQty[4], "40");
    Set("DB12.DBW" + std::to_string(SorterWord(5)), 41);
    Cycle();
    EXPECT_EQ(Bin(5).GetTotal(), 40) << "no change bit after the take-over";
}

// The soft PLC fails one read of the sorter words: the pass is skipped, the change bits are kept,
// and the next cycle hands over the real counts. Handing on the zeroed buffer instead would have
// moved each bin's count into its accumulated count and counted it again.
TEST_F(VariantCycle, AFailedSorterReadLosesAndDoublesNothing)
{
    Thread();
    StartAuto();
    Sim("BIN 5 3");
    Sim("BIN 70 4");
    Cycle();
    ASSERT_EQ(Bin(5).GetTotal(), 3);
    Sim("BIN 5 2");
    Sim("FAULT DB12 READS 1 FROM 0");
    Cycle();
    ASSERT_EQ(dialogs_.count(), 1u);
    EXPECT_EQ(dialogs_.last().text, "Error in extracting bins counters! Pls exit program.");
    EXPECT_EQ(dialogs_.last().caption, "Main Thread");
    EXPECT_EQ(Bin(5).CounterCurrent, 3u);
    EXPECT_EQ(Bin(70).CounterCurrent, 4u);
    EXPECT_EQ(display_.txtMEditSortBinQty[4], "3");
    Cycle();  // no new unit: the kept change bit brings the counts
    for (int i = 0; i < 3; ++i) Cycle();
    EXPECT_EQ(Bin(5).GetTotal(), 5);
    EXPECT_EQ(Bin(5).CounterAccumulated, 0);
    EXPECT_EQ(Bin(70).GetTotal(), 4);
    EXPECT_EQ(display_.txtMEditSortBinQty[4], "5");
    EXPECT_EQ(dialogs_.count(), 1u);
}

// With the other-reject sorter not "Activated", bin 99 is fed by the clear-bin turret word and by
// the "Other Output (UR)" word: it takes the larger once, not both in turn at every cycle.
TEST_F(VariantCycle, ABinFedByTwoWordsTakesTheLargerOnce)
{
    Thread();
    Sim("REJECT 1 3");  // DBW328
    Set("DB12.DBW1078", 5);
    Set("DB12.DBW346", 2);  // bottom reject A, bin 10
    Set("DB12.DBW900", 1);  // bottom vision all reject A, bin 10
    for (int i = 0; i < 6; ++i) Cycle();
    EXPECT_EQ(otherReject_->GetBin(99)->GetTotal(), 5);
    EXPECT_EQ(otherReject_->GetBin(99)->CounterAccumulated, 0);
    EXPECT_EQ(otherReject_->GetBin(10)->GetTotal(), 2);
    EXPECT_EQ(Shown().PlainCounterEdit[0], "3");
    EXPECT_EQ(Shown().ClassCounterEdit[29], "5");
    EXPECT_EQ(Shown().PlainCounterEdit[9], "2");

    // "Activated": the plain counters are left alone, the per-class ones go on.
    otherReject_->Activated = true;
    Sim("REJECT 1 4");
    Set("DB12.DBW1078", 6);
    Set("DB12.DBW900", 4);
    Cycle();
    EXPECT_EQ(Shown().PlainCounterEdit[0], "3");
    EXPECT_EQ(otherReject_->GetBin(99)->GetTotal(), 6);
    EXPECT_EQ(otherReject_->GetBin(10)->GetTotal(), 4);
}

// With the other-reject sorter not "Activated", bin 20 is fed by the top vision reject word
// DBW342 and the top vision all reject word DBW920. While one of DB12's two count reads fails
// (for 3 s: 50 cycles), the other word alone, lower than the bin's count, would be taken for the
// soft PLC restarting the bin and the bin counted again (8 -> 16). It keeps its last good count
// instead, the operator is told once, and the next good reads count on from there.
TEST_F(VariantCycle, AFailedCountReadKeepsABinTwoWordsFeedAndIsToldOnce)
{
    struct Case {
        const char* block;
        int firstWord;    // of the failing read
        long plain, all;  // DBW342, DBW920
        const char* box;  // names the read that failed
    };
    const Case cases[] = {
        {"reject words fail", 450, 5, 8, "Error in extracting reject counters! Pls exit program."},
        {"count words fail", 164, 12, 10, "Error in extracting bins counters! Pls exit program."}};
    Thread();
    COtherRejectBin& bin = *otherReject_->GetBin(20);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block);
        const long good = std::max(c.plain, c.all);
        Set("DB12.DBW342", c.plain);
        Set("DB12.DBW920", c.all);
        for (int i = 0; i < 3; ++i) Cycle();
        ASSERT_EQ(bin.GetTotal(), good);
        const size_t boxes = dialogs_.count();

        Sim("FAULT DB12 READS 50 FROM " + std::to_string(c.firstWord));
        for (int i = 0; i < 50; ++i) Cycle();
        EXPECT_EQ(bin.GetTotal(), good);
        EXPECT_EQ(bin.CounterCurrent, uint32_t(good));
        ASSERT_EQ(dialogs_.count(), boxes + 1) << "once for the whole failure";
        EXPECT_EQ(dialogs_.last().text, c.box);
        EXPECT_EQ(dialogs_.last().caption, "Main Thread");

        Set("DB12.DBW342", c.plain + 1);
        Set("DB12.DBW920", c.all + 1);
        for (int i = 0; i < 3; ++i) Cycle();
        EXPECT_EQ(bin.GetTotal(), good + 1);
        EXPECT_EQ(bin.CounterAccumulated, 0);
        EXPECT_EQ(dialogs_.count(), boxes + 1);
        // A new failure after good reads is told again.
        Sim("FAULT DB12 READS 1 FROM " + std::to_string(c.firstWord));
        Cycle();
        EXPECT_EQ(dialogs_.count(), boxes + 2);
        EXPECT_EQ(bin.GetTotal(), good + 1);
    }
}

TEST_F(VariantCycle, ARejectBinOverItsRetestLimitStopsTheMachineNamedByDrawer)
{
    struct Case {
        int machineType, bin, limitBin;
        const char* label;
    };
    const Case cases[] = {{1, 70, 6, "B6"},
                          {2, 128, 64, "B64"},
                          {0, 70, 70, "A70"},
                          {3, 65, 65, "A65"},
                          {1, 1, 1, "A1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        machineType_ = c.machineType;
        sorter_ = std::make_unique<CBinSorter>(128);
        sorter_->ActivateTestRejectBinRetest = true;
        sorter_->TestRejectBinRetestQtyLimit = 3;
        Bin(unsigned(c.limitBin)).BinType = 2;
        thread_.reset();
        posted_.clear();
        Thread();
        for (int b : {1, 65, 70, 128}) Set("DB12.DBW" + std::to_string(SorterWord(b)), 0);
        StartAuto();
        Sim("BIN " + std::to_string(c.bin) + " 2");
        Cycle();
        EXPECT_TRUE(posted_.empty());
        Sim("BIN " + std::to_string(c.bin));
        link_->StopRequest = false;
        Cycle();
        ASSERT_EQ(posted_.size(), 1u);
        EXPECT_EQ(posted_[0],
                  std::string("Sorter Bin: Retest limit reached, please trigger retest for Bin ") +
                      c.label + " !");
        EXPECT_TRUE(link_->StopRequest);
        EXPECT_TRUE(link_->AlarmRequest);
        EXPECT_EQ(Shown().SortBinEditColour[size_t(c.bin - 1)], vcl::clYellow);
        Stop();
    }
}

TEST_F(VariantCycle, RetestLimitsArePercentOfTheBinLimitRoundedDownOrACount)
{
    Bin(9).BinType = 2;
    Bin(8).BinType = 1;
    struct Case {
        int binLimit, percent, quantity;
        unsigned count;
        bool reached;
    };
    const Case cases[] = {
        {3000, 100, 0, 2999, false}, {3000, 100, 0, 3000, true}, {3000, 33, 0, 989, false},
        {3000, 33, 0, 990, true},    {2999, 33, 0, 989, true},   {3000, 33, 500, 500, true},
        {3000, 0, 0, 65535, false},  {0, 10, 0, 1, true},        {3000, 0, 200, 199, false},
    };
    for (const Case& c : cases) {
        sorter_->BinQtyLimit = c.binLimit;
        sorter_->TestRejectBinRetestPercentageLimit = c.percent;
        sorter_->TestRejectBinRetestQtyLimit = c.quantity;
        EXPECT_EQ(Thread().IsSortBinRetestLimitReached(9, c.count), c.reached)
            << c.binLimit << " " << c.percent << "% " << c.quantity << " at " << c.count;
        EXPECT_FALSE(Thread().IsSortBinRetestLimitReached(8, c.count)) << "a good bin";
    }
}

TEST_F(VariantCycle, AVisionClassOverItsLimitPostsItsOwnMessageUnlessAnEndLotRuns)
{
    bool endLot = false;
    TMainThreadHost host = Host();
    host.EndLotOrAbortInProgress = [&] { return endLot; };
    otherReject_->ActivateVisionRejectBinRetest = true;
    otherReject_->VisionRejectBinRetestPercentageLimit = 15;  // of 1000: 150
    otherReject_->ActivatePurgeBinRetest = true;
    otherReject_->PurgeBinRetestQtyLimit = 200;
    thread_ = std::make_unique<TThreadMain>(host, display_);
    StartAuto();
    Set("DB12.DBW920", 149);
    Set("DB12.DBW1088", 199);
    Cycle();
    EXPECT_TRUE(posted_.empty());
    Set("DB12.DBW920", 150);
    Set("DB12.DBW1088", 200);
    Cycle();
    ASSERT_EQ(posted_.size(), 2u);
    EXPECT_EQ(
        posted_[0],
        "Top Vision: Retest limit reached, please trigger retest for Top Vision All Reject A !");
    EXPECT_EQ(posted_[1], "QA Bin: Retest limit reached, please trigger retest for QA Bin A !");
    EXPECT_EQ(Shown().ClassCounterColour[5], vcl::clYellow);
    EXPECT_EQ(Shown().ClassCounterColour[34], vcl::clYellow);
    EXPECT_EQ(Shown().ClassCounterColour[0], vcl::clWindow);
    Cycle();
    EXPECT_EQ(posted_.size(), 4u) << "no latch: again at every refresh";
    endLot = true;
    Cycle();
    EXPECT_EQ(posted_.size(), 4u);
}

TEST_F(VariantCycle, EachChangeOfTheMachineStateGoesToTheSecsGemHostOnceWhileItsLinkIsUp)
{
    bool connected = false, lot = false;
    short stored = 2;
    std::vector<std::pair<short, short>> events;
    TMainThreadHost host = Host();
    host.SecsGemActivated = [] { return true; };
    host.SecsGemConnected = [&] { return connected; };
    host.LotActive = [&] { return lot; };
    host.StoredMachineStatus = [&] { return stored; };
    host.SetMachineStatus = [&](short s) { stored = s; };
    host.SendMachineStatusEvent = [&](short s, short p) { events.push_back({s, p}); };
    thread_ = std::make_unique<TThreadMain>(host, display_);
    Cycle();
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(stored, 2);
    connected = true;
    Cycle();
    Cycle();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], (std::pair<short, short>{0, 2}));
    lot = true;
    Cycle();
    StartAuto();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[1], (std::pair<short, short>{1, 0}));
    EXPECT_EQ(events[2], (std::pair<short, short>{2, 1}));
    EXPECT_EQ(stored, 2);
}

TEST_F(VariantCycle, TheLifespanLimitsAreCheckedAtEveryRunStartAndTheCountersRefreshedAtTheStop)
{
    int refreshes = 0;
    std::vector<int> red;
    TMainThreadHost host = Host();
    host.LifespanActivated = [] { return true; };
    host.LifespanLimitReached = [](int kind, int n) {
        return (kind == 0 && n == 2) || (kind == 1 && n == 3) || (kind == 2 && n == 5);
    };
    host.LifespanLabel = [](int order) {
        const char* captions[] = {"Test Probe 2", "Sorter Chute B1", "Tp4 SealActuator"};
        return order == 2    ? captions[0]
               : order == 11 ? captions[1]
               : order == 17 ? captions[2]
                             : "?";
    };
    host.ShowLifespanLimitReached = [&](int order) { red.push_back(order); };
    host.RefreshLifespanPages = [&] { ++refreshes; };
    thread_ = std::make_unique<TThreadMain>(host, display_);
    Cycle();
    EXPECT_TRUE(posted_.empty());
    EXPECT_EQ(refreshes, 0);
    StartAuto();
    Cycle();
    const std::vector<AnsiString> expected = {
        "Test Probe 2 reach lifespan limit!! Please CHANGE material!!",
        "Sorter Chute B1 reach lifespan limit!! Please CHANGE material!!",
        "Tp4 SealActuator reach lifespan limit!! Please CHANGE material!!"};
    EXPECT_EQ(posted_, expected);
    EXPECT_EQ(red, (std::vector<int>{2, 11, 17}));
    EXPECT_EQ(refreshes, 0) << "the pages are refreshed after the run, not during it";
    Stop();
    Cycle();
    Cycle();
    EXPECT_EQ(refreshes, 1) << "once per run";
    StartAuto();
    EXPECT_EQ(posted_.size(), 6u) << "reported again at the next run start";
}

TEST_F(VariantCycle, WithTheSwitchOnTheCycleValuesComeFromDB98)
{
    CycleValuesFromDB98 linkHost;
    link_->SetHost(&linkHost);
    TMainThreadHost host = Host();
    host.ReadCycleTimesFromDB98 = [] { return true; };
    thread_ = std::make_unique<TThreadMain>(host, display_);
    Set("DB98.DBD0", 100);
    Set("DB98.DBD900", 2500);
    Set("DB98.DBD904", 480);
    Set("DB98.DBD4", 2600);  // timer 1: equal to the overall timer
    Set("DB98.DBD8", 2601);
    Set("DB98.DBD384", 4000000000);  // timer 96: no signed number, counts as 0
    Set("DB98.DBD388", 9999);        // timer 97: not the variant's
    StartAuto();
    EXPECT_EQ(link_->CycleTimeText(), "2S 500MS");
    EXPECT_EQ(link_->UphText(), "1440");
    EXPECT_EQ(link_->TestTimeText(), " 480MS");
    EXPECT_EQ(display_.txtOverallModuleTimer, "2600");
    EXPECT_EQ(display_.txtCurrentTimer[0], "2600");
    EXPECT_EQ(display_.CurrentTimerColour[0], vcl::clWindow);
    EXPECT_EQ(display_.CurrentTimerColour[1], vcl::clYellow);
    EXPECT_EQ(display_.txtCurrentTimer[95], "4000000000");
    EXPECT_EQ(display_.CurrentTimerColour[95], vcl::clWindow);
    EXPECT_TRUE(display_.txtCurrentTimer[96].empty());

    Set("DB98.DBD900", 3000);
    Cycle();
    EXPECT_EQ(link_->CycleTimeText(), "3S 0MS");
    EXPECT_EQ(link_->UphText(), "1200");
    Set("DB98.DBD900", 0);
    Cycle();
    EXPECT_EQ(link_->CycleTimeText(), " 0MS");
    EXPECT_EQ(link_->UphText(), "0");
    EXPECT_EQ(display_.txtOverallModuleTimer, "100");
}

TEST_F(VariantCycle, ThePrerunWatcherEndsAnArmedLotAfterRunAndStop)
{
    struct Case {
        int machineType;
        bool automated, secsGem;
        const char* expected;
    };
    const Case cases[] = {{0, false, false, "end lot button"},
                          {0, true, false, "end lot"},
                          {0, true, true, "SECS/GEM end lot"},
                          {1, true, true, "start lot"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        std::vector<std::string> calls;
        machineType_ = c.machineType;
        settings_->AutomatedEndLotWithClearFeed = c.automated;
        TMainThreadHost host = Host();
        host.Side1AllowsRun = [] { return true; };
        host.SecsGemActivated = [&] { return c.secsGem; };
        host.StartLot = [&] { calls.push_back("start lot"); };
        host.RunEndLotModule = [&] { calls.push_back("end lot"); };
        host.RunSecsGemEndLotModule = [&] { calls.push_back("SECS/GEM end lot"); };
        host.EndLotButton = [&] { calls.push_back("end lot button"); };
        thread_ = std::make_unique<TThreadMain>(host, display_);
        Cycle();
        thread_->RequestPrerun();
        Cycle();
        Cycle();
        EXPECT_TRUE(calls.empty()) << "armed while standing: waits for a run";
        EXPECT_EQ(thread_->GetPrerunStep(), 0);
        StartAuto();
        EXPECT_EQ(thread_->GetPrerunStep(), 1);
        link_->StopRequest = true;
        Cycle();
        Cycle();
        ASSERT_EQ(calls, std::vector<std::string>{c.expected});
        EXPECT_FALSE(thread_->IsPrerunRequested());
        EXPECT_TRUE(link_->StopRequest);
        for (int i = 0; i < 3; ++i) Cycle();
        EXPECT_EQ(calls.size(), 1u) << "once per arming";
    }
}

}  // namespace

// The real worker against the soft PLC scanning on its own thread, while the GUI thread deals
// with no event (a long handler of its own), standing and running: the cycles go on, waiting
// for no call, and what the soft PLC counted meanwhile (a sorter bin, a per-class reject) arrives
// once the GUI thread is free, as the cycles read it. The SECS/GEM host hears each change of the
// machine state once, a lot open throughout: a report that went by the switches before the GUI
// thread first answered would tell it "stopped without a lot" first. Neither real-time thread
// takes a lock that cannot lend it its priority.
TEST_F(VariantCycle, WhileTheGuiThreadIsBusyTheCyclesGoOnAndTheCountsArriveAfter)
{
    std::vector<std::pair<short, short>> events;  // GUI thread
    short stored = 2;                             // running, as the program last stored
    TMainThreadHost host = Host();
    host.SecsGemActivated = [] { return true; };
    host.SecsGemConnected = [] { return true; };
    host.LotActive = [] { return true; };
    host.StoredMachineStatus = [&] { return stored; };
    host.SetMachineStatus = [&](short s) { stored = s; };
    host.SendMachineStatusEvent = [&](short s, short p) { events.push_back({s, p}); };
    thread_ = std::make_unique<TThreadMain>(host, display_);

    kvtest::RealTimeLockRecorder recorder;
    const RunningWorker running(*this);
    Sim("BIN 3 5");
    ASSERT_TRUE(Served([&] { return Bin(3).CounterCurrent == 5 && !events.empty(); }));

    const auto heldThenArrives = [&](int sorted, int rejected, const char* phase) {
        Sim("BIN 3 2");
        Sim("BUMP DB12.DBW902 " + std::to_string(rejected));
        const uint64_t from = Thread().Cycles();
        ASSERT_TRUE(kvtest::WhileHeld([&] { return Thread().Cycles() >= from + 10; }))
            << phase << ": the cycle waited for the GUI thread";
        EXPECT_EQ(Bin(3).CounterCurrent, uint32_t(sorted - 2)) << phase;
        EXPECT_TRUE(Served([&] {
            return Bin(3).CounterCurrent == uint32_t(sorted) &&
                   Shown().ClassCounterEdit[1] == std::to_string(Word(902));
        })) << phase
            << ": bin 3 at " << Bin(3).CounterCurrent << ", DBW902's edit \""
            << Shown().ClassCounterEdit[1] << "\"";
        EXPECT_EQ(otherReject_->GetBin(11)->GetTotal(), Word(902)) << phase;
    };
    heldThenArrives(7, 4, "standing");

    link_->StopRequest = false;
    link_->AutoRunRequest = true;
    ASSERT_TRUE(Served([&] { return !link_->MachineStopped && events.size() >= 2; }));
    heldThenArrives(9, 3, "running");
    EXPECT_EQ(Word(902), 7);

    link_->StopRequest = true;
    ASSERT_TRUE(Served([&] { return link_->MachineStopped && events.size() >= 3; }));
    EXPECT_EQ(events, (std::vector<std::pair<short, short>>{{1, 2}, {2, 1}, {1, 2}}));
    const std::vector<std::string> takes = recorder.Takes();
    EXPECT_TRUE(takes.empty()) << takes.size() << " plain locks, the first: " << takes.front();
}

namespace {

// The machine runs and stops before the GUI thread first answers the switches (a long handler of
// its own from the start): the run is decided by the first answer, which comes at the stop, not by
// switches read as off before it. The unit-ID counters then are refreshed once, and not at all
// while they are off.
TEST_F(VariantCycle, ARunBeforeTheSwitchesAreFirstAnsweredIsDecidedByTheFirstAnswer)
{
    for (const bool activated : {true, false}) {
        SCOPED_TRACE(activated ? "activated" : "off");
        EXPECT_EQ(UnitIdRefreshesOfARunBeforeTheFirstAnswer(activated), activated ? 1 : 0);
    }
}

// Under load: the GUI thread held busy throughout (a long handler of its own), standing and
// running, on a clock the test moves a period at a time. Every period runs one whole cycle, the
// worker asleep for the next deadline again, and none is late: a cycle that waited for the GUI
// thread would not come back to sleep. The longest real time a period's cycle took is printed.
TEST_F(VariantCycle, WhileTheGuiThreadIsBusyEveryPeriodRunsOneWholeCycle)
{
    rtl::ScopedFakeClock clock;
    const RunningWorker worker(*this);
    // It sleeps on this clock: woken before the worker is waited for.
    struct Release {
        TThreadMain& thread;
        rtl::FakeClock& clock;
        ~Release()
        {
            thread.Terminate();
            clock.Advance(TThreadMain::FirstWait);
        }
    } release{Thread(), clock};
    ASSERT_TRUE(clock.WaitForSleepers(1));
    // The first exchange reads the soft PLC's standing state: a DB1 not yet scanned says nothing
    // of it (its stop bit still 0), and a loaded machine's scanner may start late.
    ASSERT_TRUE(kvtest::WhileHeld([&] { return plc_.ScanCount() >= 2; }));
    clock.Advance(TThreadMain::FirstWait);

    using Steady = std::chrono::steady_clock;
    Steady::duration longest{};
    uint64_t periods = 0, running = 0;  // running: the periods the machine ran in
    const auto period = [&] {
        const auto at = Steady::now();
        clock.Advance(TThreadMain::CyclePeriod);
        ++periods;
        const bool back = kvtest::WhileHeld(
            [&] { return Thread().Cycles() == periods && clock.Sleepers() == 1; });
        longest = std::max(longest, Steady::now() - at);
        running += !link_->MachineStopped;
        // The soft PLC scans in real time: two scans before the next exchange, as a period
        // leaves it, so it takes what this one sent and the next finds it alive.
        const uint64_t scanned = plc_.ScanCount();
        return back && kvtest::WhileHeld([&] { return plc_.ScanCount() >= scanned + 2; });
    };
    for (int n = 0; n < 10; ++n) ASSERT_TRUE(period()) << "standing, period " << periods;
    EXPECT_EQ(running, 0u);
    link_->StopRequest = false;
    link_->AutoRunRequest = true;
    while (running < 10 && periods < 500)
        ASSERT_TRUE(period()) << "period " << periods << ", " << running << " running";
    EXPECT_EQ(running, 10u) << "the machine did not go into auto";
    EXPECT_EQ(Thread().LateCycles(), 0u);
    std::printf("longest real time of a cycle while the GUI thread was busy: %.1f ms\n",
                std::chrono::duration<double, std::milli>(longest).count());
}

}  // namespace
