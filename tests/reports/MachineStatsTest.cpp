// The statistics window: its clock tick by tick on the fake clock, its pages, the partial reel,
// the shift SPC reminder and indicator, the hourly pages and the purge of old reports.
#include "tests/reports/MachineDataFixture.h"

#include "platform/rtl/Files.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "platform/vcl/StdCtrls.h"
#include "reports/MachineStats.h"
#include "reports/MachineStatsTables.h"

#include <filesystem>
#include <fstream>
#include <vector>

namespace {

// Scripted boxes; while one is "open" the window's timer ticks again, as it does under a real
// modal box.
class TickingDialogs : public vcl::ScriptedDialogs {
public:
    // Optional; an unset function means that a box is simply recorded and answered.
    std::function<void()> whileOpen;
    int ShowBox(vcl::DialogBox& box) override
    {
        // This runs before the base class handles the box, so a tick sent from here arrives while
        // the window is still waiting for its answer.
        if (whileOpen) whileOpen();
        return ScriptedDialogs::ShowBox(box);
    }
};

// Owns what the window reports to the outside: the error numbers it posts and the boxes it shows.
// Tests build their window with Window() and replace further StatsLinks functions as they need.
class StatisticsClock : public MachineDataFixture {
protected:
    // The window as the program makes it: after the machine data.
    std::unique_ptr<TfrmMachineStats> Window()
    {
        // The first call to Data() creates the machine data, which has to exist before the window
        // is made.
        Data();
        auto w = std::make_unique<TfrmMachineStats>(nullptr);
        // The form's creation step is called by hand here, as nothing else in the test runs it.
        w->DoCreate();
        // The function keeps a pointer to the fixture, so a window must not outlive it. The tests
        // hold theirs in a local variable.
        w->StatsLinks.PostErrorByNumber = [this](short n, bool stop) {
            posted.push_back(n);
            EXPECT_TRUE(stop);
        };
        return w;
    }
    static AnsiString Text(TfrmMachineStats& w, const char* name)
    {
        auto* e = w.find<vcl::TEdit>(name);
        EXPECT_NE(e, nullptr) << name;
        // A missing box has already failed the test above; the question mark only avoids a null
        // access, so that the remaining checks can still run.
        return e ? e->Text() : AnsiString("?");
    }
    std::vector<short> posted;
    TickingDialogs dialogs;
};

}  // namespace

TEST_F(StatisticsClock, RefreshesAndRemindsOfSpcOncePerShift)
{
    CMachineData& md = Data();
    // The feature and the lot are set up before the first tick, so that this tick already owes a
    // reminder.
    md.SetActivateShiftSPCFeature(true);
    md.OnStartLot("LOT-1");
    auto window = Window();
    std::vector<int> reminded;
    bool stopped = false;
    window->StatsLinks.MachineStopped = [&] { return stopped; };
    window->StatsLinks.RemindSPC = [&](int shift) { reminded.push_back(shift); };
    // Twelve parts reach bin 5 in the simulated PLC; the next tick reads them as total input.
    Sim("BIN 5 12");
    window->StatsTimerTimer(nullptr);
    EXPECT_EQ(md.TotalInput, 12u);
    EXPECT_EQ(Text(*window, "txtTotalInput"), "12");
    EXPECT_EQ(reminded, std::vector<int>{1});  // 10:00 lies in the first of two shifts
    // The shift is already marked as reminded, so this tick adds nothing.
    window->StatsTimerTimer(nullptr);
    EXPECT_EQ(reminded.size(), 1u);
    At(13);  // the second shift begins at 12:00
    window->StatsTimerTimer(nullptr);
    EXPECT_EQ(reminded, (std::vector<int>{1, 2}));
    Sim("FAULT DB59 UNREADABLE");
    // Clearing the flags makes a reminder due again. It still does not come, because a failed read
    // ends the cycle before the reminder step.
    md.ResetSPCFlags();
    window->StatsTimerTimer(nullptr);  // no refresh, no reminder
    EXPECT_EQ(reminded.size(), 2u);
    // The only box of the test is the one for the failed read.
    EXPECT_EQ(dialogs.count(), 1u);
}

TEST_F(StatisticsClock, UnreadableBlockShowsOneBoxPerFailureStreak)
{
    auto window = Window();
    Data().OnStartLot("LOT-1");
    Sim("BIN 5 3");
    window->StatsTimerTimer(nullptr);
    const AnsiString readTime = window->lblReadTime->Caption();
    Sim("FAULT DB59 UNREADABLE");
    // These four parts are counted while the block cannot be read. They show up only after the
    // fault is cleared, as 3 + 4 = 7.
    Sim("BIN 5 4");
    int nested = 0;
    dialogs.whileOpen = [&] {
        ++nested;
        Advance(std::chrono::seconds(1));
        // The window must notice that a cycle is still in progress. Without that, this tick would
        // fail too, open another box inside the first and go on nesting.
        window->StatsTimerTimer(nullptr);  // skipped: the cycle is still in its box
    };
    window->StatsTimerTimer(nullptr);
    Advance(std::chrono::seconds(1));
    window->StatsTimerTimer(nullptr);  // the same streak: no second box
    // Three ticks met the fault, one of them inside the box, and together they opened a single
    // box.
    ASSERT_EQ(dialogs.count(), 1u);
    EXPECT_EQ(nested, 1);
    EXPECT_EQ(dialogs.boxes()[0].caption, "Machine Statistic");
    EXPECT_EQ(dialogs.boxes()[0].text, "Error in reading from PLC");
    EXPECT_EQ(dialogs.boxes()[0].flags, vcl::MB_OK | vcl::MB_ICONWARNING);
    EXPECT_EQ(Text(*window, "txtTotalInput"), "3");  // the display keeps its values
    EXPECT_EQ(window->lblReadTime->Caption(), readTime);

    // A good read ends the streak, which is what allows the next failure to open a box again.
    Sim("FAULT DB59 CLEAR");
    window->StatsTimerTimer(nullptr);
    EXPECT_EQ(Text(*window, "txtTotalInput"), "7");
    Sim("FAULT DB59 UNREADABLE");
    window->StatsTimerTimer(nullptr);  // a new streak, a new box
    EXPECT_EQ(dialogs.count(), 2u);

    // The button tells each failed click, without an icon.
    window->btnRefreshClick(nullptr);
    ASSERT_EQ(dialogs.count(), 3u);
    EXPECT_EQ(dialogs.last().flags, vcl::MB_OK);
}

TEST_F(StatisticsClock, ANewDayOnlyClosesTheDay)
{
    auto window = Window();
    CMachineData& md = Data();
    bool identity = false;
    window->StatsLinks.CopyMachineIdentity = [&] { identity = true; };
    // A first tick on the starting day gives the window a display and a read time to compare with.
    window->StatsTimerTimer(nullptr);
    const TDateTime dayStart = md.PreviousDateTime;
    const AnsiString readTime = window->lblReadTime->Caption();
    Advance(std::chrono::hours(24));
    // The tick that finds a new day moves PreviousDateTime on and has the machine identity copied,
    // but leaves reading to the following tick. The unchanged read time proves that.
    window->StatsTimerTimer(nullptr);
    EXPECT_TRUE(identity);
    EXPECT_GT(md.PreviousDateTime, dayStart);
    EXPECT_EQ(window->lblReadTime->Caption(), readTime);  // no read, no display
    Advance(std::chrono::seconds(1));
    // One second later the day is already closed, so this tick reads and displays as usual.
    window->StatsTimerTimer(nullptr);
    EXPECT_NE(window->lblReadTime->Caption(), readTime);
}

TEST_F(StatisticsClock, RefreshButtonDoesNoStopStepNorSpc)
{
    auto window = Window();
    CMachineData& md = Data();
    md.SetActivateShiftSPCFeature(true);
    md.SetActivateSPCIndicator(true);
    int machineStopAsked = 0, reminded = 0, indicator = 0;
    // The comma expression counts the question and then answers that the machine is not stopped.
    window->StatsLinks.MachineStopped = [&] { return ++machineStopAsked, false; };
    window->StatsLinks.RemindSPC = [&](int) { ++reminded; };
    window->StatsLinks.ShowSPCIndicator = [&](bool) { ++indicator; };
    md.OnStartLot("LOT-1");
    window->btnRefreshClick(nullptr);
    // None of the three links may be used by the button, even with both SPC features on and a lot
    // running. Those steps belong to the timer.
    EXPECT_EQ(machineStopAsked + reminded + indicator, 0);
    // The label's initial caption is gone, so the click did read and display.
    EXPECT_NE(window->lblReadTime->Caption(), "Last Read Time");
}

TEST_F(StatisticsClock, SprintUphIsZeroWhileUphIsZeroThenTheHighest)
{
    auto window = Window();
    CMachineData& md = Data();
    // With exactly one hour of production time, UPH is the same number as the input, which keeps
    // the steps easy to follow.
    Log().ProductionWatch->AccumulatedSeconds = 3600;
    const struct {
        unsigned input;
        // The sprint value holds the highest UPH seen, so it stays at 100 when UPH falls to 50. A
        // UPH of 0 resets it.
        const char *uph, *sprint;
    } steps[] = {{0, "0", "0"}, {100, "100", "100"}, {50, "50", "100"}, {0, "0", "0"}};
    for (const auto& s : steps) {
        md.TotalInput = s.input;
        window->RefreshStatistics();
        EXPECT_EQ(Text(*window, "txtUPH"), s.uph) << s.input;
        EXPECT_EQ(Text(*window, "txtSprintUPH"), s.sprint) << s.input;
    }
}

TEST_F(StatisticsClock, DailyPageFromTheDaysFigures)
{
    auto window = Window();
    CMachineData& md = Data();
    md.AccumulatedTotalHourlyInput = 400;
    md.AccumulatedTotalHourlyOutput = 390;
    // Operating time is production minus assist time, 5000 - 750 = 4250 s, or 1h 10m 50s.
    // Availability is 4250 / 5000 = 0.85, shown as a ratio, while yield is a percentage, 390 / 400
    // = 97.50.
    md.AccumulatedTotalHourlyProductionTime = 5000;
    md.AccumulatedTotalHourlyDownTimeAssist = 750;
    // With no assist there is nothing to divide by: MTTA shows 0s, while MTBA and MUBA show the
    // whole operating time and the whole input.
    md.AccumulatedTotalHourlyDownTimeAssistCount = 0;
    window->RefreshStatistics();
    struct Case {
        const char* box;
        const char* text;
    };
    for (const Case& c : std::vector<Case>{{"txtTotalInputPerDay", "400"},
                                           {"txtYieldPerDay", "97.50"},
                                           {"txtAvailabilityPerDay", "0.85"},
                                           {"txtProductionTimePerDay", "1h 23m 20s"},
                                           {"txtOperatingTimePerDay", "1h 10m 50s"},
                                           {"txtIdleTotalPerDay", "0s"},
                                           {"txtMTTAPerDay", "0s"},
                                           {"txtMTBAPerDay", "1h 10m 50s"},
                                           {"txtMUBAPerDay", "400.00"}})
        EXPECT_EQ(Text(*window, c.box), c.text) << c.box;
    // With the switch on, good output replaces total output in the yield as well: 380 / 400 is
    // 95.00.
    md.ActivateUseTotalGoodOutputOnly = true;
    md.AccumulatedTotalHourlyGoodOutput = 380;
    window->RefreshStatistics();
    EXPECT_EQ(Text(*window, "txtTotalOutputPerDay"), "380");
    EXPECT_EQ(Text(*window, "txtYieldPerDay"), "95.00");
}

TEST_F(StatisticsClock, PartialReelAvailableQuantityAndTheEmptyLot)
{
    auto window = Window();
    CMachineData& md = Data();
    md.ActivatePartialReelRemovalFeature = true;
    md.UserFactorInYieldLossPercentage = 7;
    AnsiString lotSize = "100";
    // The link captures the variable by reference, so changing lotSize below changes what the
    // window reads at its next refresh.
    window->StatsLinks.LotInputQuantity = [&] { return lotSize; };
    window->RefreshStatistics();
    EXPECT_EQ(Text(*window, "txtUnPickQty"), "100");
    EXPECT_EQ(Text(*window, "txtTotalYieldLossInPercentage"), "7");
    // A loss of 7 percent leaves 100 x 0.93. The single-precision factor is slightly more than
    // 0.93, so the product is just over 93 and is rounded up to 94.
    EXPECT_EQ(Text(*window, "txtAvailableQty"), "94");  // 0.93 in single precision lies above
    EXPECT_TRUE(posted.empty());

    // An empty text, a zero and a text that is no number all count as a lot without input.
    for (const char* empty : {"", "0", "abc"}) {
        // The abort flag stays set once raised and blocks another post, so it is cleared for each
        // case.
        md.SetForceAbortLot(false);
        posted.clear();
        lotSize = empty;
        window->RefreshStatistics();
        window->RefreshStatistics();
        EXPECT_EQ(Text(*window, "txtUnPickQty"), "0") << empty;
        EXPECT_EQ(posted, std::vector<short>{2984}) << empty;  // once per lot
        EXPECT_TRUE(md.ForceAbortLot);
    }
}

TEST_F(StatisticsClock, PartialReelCheckOfAStation)
{
    auto window = Window();
    CMachineData& md = Data();
    struct Case {
        const char* what;
        // Lot management and side 1 of a twin machine can each forbid the run. Their answer counts
        // only when the matching mode is on, which is why the cases pair every mode with both
        // answers.
        bool lotManagement, lotAllows, twin, side1Allows;
        // Station 1 is the valid example; 0 and 7 lie just outside the accepted range, and a check
        // for them does nothing.
        int station;
        const char* scanQty;
        // With label word 5, a taped quantity of 90 makes 95 and reaches the limit of 94, while 88
        // makes 93 and stays below it.
        const char* taped;
        bool raised;
    };
    // Lot 100, nothing picked, user factor 5: floor(100 x 0.95) is 94, as 0.95 in single
    // precision lies below; taped is the caption plus label word 1 (5).
    const std::vector<Case> cases = {
        {"taped reaches the limit", false, false, false, false, 1, "500", "90", true},
        {"taped below the limit", false, false, false, false, 1, "500", "88", false},
        {"lot management stops it", true, false, false, false, 1, "500", "90", false},
        {"lot management lets it run", true, true, false, false, 1, "500", "90", true},
        {"twin side 1 stops it", false, false, true, false, 1, "500", "90", false},
        {"twin side 1 lets it run", false, false, true, true, 1, "500", "90", true},
        {"station 0", false, false, false, false, 0, "500", "90", false},
        {"station 7", false, false, false, false, 7, "500", "90", false},
        {"no reel scanned", false, false, false, false, 1, "0", "90", false},
        {"a taped text that is no number", false, false, false, false, 1, "500", "x", false},
    };
    for (const Case& c : cases) {
        // A flag left from a raised case would silence the next one, so each case starts with it
        // cleared.
        md.SetForceAbortLot(false);
        posted.clear();
        auto& l = window->StatsLinks;
        l.LotInputQuantity = [] { return AnsiString("100"); };
        // These functions refer to the loop's current case. They are replaced on each pass before
        // the window uses them again.
        l.LotManagementActive = [&] { return c.lotManagement; };
        l.LotManagementAllowsRun = [&] { return c.lotAllows; };
        l.TwinMachine = [&] { return c.twin; };
        l.Side1AllowsRun = [&] { return c.side1Allows; };
        l.StationActivated = [](int) { return true; };
        l.StationScanQty = [&](int) { return AnsiString(c.scanQty); };
        l.StationTapedQty = [&](int) { return AnsiString(c.taped); };
        l.LabelWord1 = [] { return 5; };
        window->CheckPartialReelQuantity(std::uint16_t(c.station));
        EXPECT_EQ(posted.size(), c.raised ? 1u : 0u) << c.what;
        EXPECT_EQ(md.ForceAbortLot, c.raised) << c.what;
        // In a raised case the abort flag now holds back a second post. In the others the
        // unchanged inputs must still give none.
        window->CheckPartialReelQuantity(std::uint16_t(c.station));  // later checks do nothing
        EXPECT_EQ(posted.size(), c.raised ? 1u : 0u) << c.what;
    }
}

TEST_F(StatisticsClock, SpcReminderLineAndIndicator)
{
    // The carriage return and the line feed each become a space, hence the two spaces in the name.
    // A name with line breaks thus cannot split the reminder over several lines.
    EXPECT_EQ(TfrmMachineStats::SpcReminderLine("4711", "Ann\r\nLee", 2),
              "ID: \"4711\", Name: \"Ann  Lee\", Machine Stats (Shift SPC Feature): Shift 2 "
              "Reminder: Please Perform SPC For Current Shift !");
    auto window = Window();
    CMachineData& md = Data();
    md.SetActivateSPCIndicator(true);
    md.SetActivateShiftSPCFeature(true);
    md.OnStartLot("LOT-1");
    std::vector<bool> shown;
    window->StatsLinks.ShowSPCIndicator = [&](bool on) { shown.push_back(on); };
    window->StatsTimerTimer(nullptr);
    // The indicator link is called only when the state changes, so two ticks in the same state
    // give one entry.
    window->StatsTimerTimer(nullptr);
    EXPECT_EQ(shown, std::vector<bool>{true});
    // Marking the current shift as done is what switches the indicator off at the next tick.
    md.SetSPCLotEnd(md.GetCurrentSPCShift(), true);
    window->StatsTimerTimer(nullptr);
    EXPECT_EQ(shown, (std::vector<bool>{true, false}));
}

TEST_F(StatisticsClock, HourlyPagesFollowTheStartHour)
{
    CMachineData& md = Data();
    // The window takes its start hour when it is created, so the schedule has to be set before
    // Window() is called.
    md.SetDailyShiftResetSchedule(6);
    auto window = Window();
    ASSERT_EQ(window->StartHour, 6);
    // The counters are running totals indexed by the hour of the day, not by the slot. With start
    // hour 6, slot 1 reads index 6.
    md.TotalInputHourly = {};
    md.TotalInputHourly[6] = 120;
    md.TotalInputHourly[7] = 250;
    md.TotalInputHourly[8] = 250;
    md.TotalProductionTimeHourly = {};
    md.TotalProductionTimeHourly[6] = 3000;
    md.TotalProductionTimeHourly[7] = 6700;
    window->ShowHourlyStatistics();
    // Gives the running total and the hour's own part for slot n of a page, in that order.
    auto row = [&](const char* page, int n) {
        return std::pair(Text(*window, (AnsiString("txtTotalHourly") + page + IntToStr(n)).c_str()),
                         Text(*window, (AnsiString("txtHourly") + page + IntToStr(n)).c_str()));
    };
    using P = std::pair<AnsiString, AnsiString>;
    EXPECT_EQ(row("Input", 1), P("120", "120"));
    EXPECT_EQ(row("Input", 2), P("250", "130"));
    EXPECT_EQ(row("Input", 3), P("250", "0"));
    // Slot 4 follows a total of 250 with 0. The hour's part is shown as 0, not as -250.
    for (int n = 4; n <= 24; ++n) EXPECT_EQ(row("Input", n), P("0", "0")) << n;
    EXPECT_EQ(row("ProductionTime", 1), P("50m 0s", "50m 0s"));
    // The difference is 6700 - 3000 = 3700 s, more than an hour can hold, so the hour's part is
    // limited to 3600 s. The running total is not limited.
    EXPECT_EQ(row("ProductionTime", 2), P("1h 51m 40s", "1h 0s"));
    EXPECT_EQ(row("DownTimeIdle", 24), P("0s", "0s"));
    EXPECT_EQ(window->find<vcl::TLabel>("lblPg2Hour1")->Caption(), "6am - 7am");
    // Slot 19 covers hour 6 + 18 = 24, which wraps to midnight.
    EXPECT_EQ(window->find<vcl::TLabel>("lblHour19")->Caption(), "12am - 1am");

    // Slot n covers hour (20 + n - 1) mod 24. Slot 5 wraps to 0, slot 16 is 11 and slot 17 is 12,
    // which covers the changes between am and pm at midnight and at noon.
    window->BuildHourSlotTexts(20);
    for (const char* page : {"lblHour", "lblPg2Hour", "lblPg8Hour"}) {
        auto caption = [&](int n) {
            return window->find<vcl::TLabel>((AnsiString(page) + IntToStr(n)).c_str())->Caption();
        };
        EXPECT_EQ(caption(1), "8pm - 9pm");
        EXPECT_EQ(caption(5), "12am - 1am");
        EXPECT_EQ(caption(16), "11am - 12pm");
        EXPECT_EQ(caption(17), "12pm - 1pm");
    }
    // The last hour of the day as start hour: the first slot already ends at midnight, and slot 24
    // is (23 + 23) mod 24 = 22, or 10pm.
    window->BuildHourSlotTexts(23);
    EXPECT_EQ(window->find<vcl::TLabel>("lblPg3Hour1")->Caption(), "11pm - 12am");
    EXPECT_EQ(window->find<vcl::TLabel>("lblPg3Hour2")->Caption(), "12am - 1am");
    EXPECT_EQ(window->find<vcl::TLabel>("lblPg3Hour24")->Caption(), "10pm - 11pm");
}

TEST_F(StatisticsClock, OutputPageFollowsTheGoodOutputSwitchAtEachCall)
{
    CMachineData& md = Data();
    // A start hour of 0 makes slot 1 the hour with index 0, which is the one filled below.
    md.SetDailyShiftResetSchedule(0);
    auto window = Window();
    md.TotalOutputHourly[0] = 10250;
    md.TotalGoodOutputHourly[0] = 9000;
    window->ShowHourlyStatistics();
    EXPECT_EQ(Text(*window, "txtTotalHourlyOutput1"), "10250");
    // The same window is used on both sides of the switch, so the choice of counter must be made
    // at display time and not when the window is built.
    md.ActivateUseTotalGoodOutputOnly = true;
    window->ShowHourlyStatistics();
    EXPECT_EQ(Text(*window, "txtTotalHourlyOutput1"), "9000");
    EXPECT_EQ(Text(*window, "txtHourlyOutput1"), "9000");
}

TEST_F(StatisticsClock, DesignFollowsItsTables)
{
    auto window = Window();
    const std::vector<AnsiString> tabs = {"Machine Statistic (Lot Basis)",
                                          "Machine Statistic (Daily)",
                                          "Input",
                                          "Output",
                                          "Tested",
                                          "Production Time",
                                          "Operating Time",
                                          "DownTime Assist",
                                          "DownTime Assist Count",
                                          "DownTime Idle"};
    // A hard stop, because the loop below uses the size of this list to index the pages.
    ASSERT_EQ(window->PageControl1->PageCount(), int(tabs.size()));
    for (int i = 0; i < int(tabs.size()); ++i)
        EXPECT_EQ(window->PageControl1->Pages(i)->Caption(), tabs[size_t(i)]);
    int boxes = 0;
    for (const machinestats::ValueRow& r : machinestats::kValueTable)
        for (const char* name : {r.lotBox, r.dailyBox}) {
            // A row may have a box on only one of the two pages; the other name is then null.
            if (!name) continue;
            auto* e = window->find<vcl::TEdit>(name);
            ASSERT_NE(e, nullptr) << name;
            EXPECT_TRUE(e->ReadOnly()) << name;
            // A row without a hint must leave the box's hint empty.
            EXPECT_EQ(e->Hint(), r.hint ? r.hint : "") << name;
            ++boxes;
        }
    // The count guards against a table that has lost rows, which the loop by itself would accept.
    EXPECT_EQ(boxes, 41);
    EXPECT_EQ(window->find<vcl::TLabel>("lbltxtMUBA")->Caption(), "MUBA");
    EXPECT_EQ(window->grpPartialReelRemoval->Caption(), " *Optional: Partial Reel Removal ");
    EXPECT_NE(window->find<vcl::TEdit>("txtHourlyDownTimeAssistCount24"), nullptr);
    EXPECT_NE(window->find<vcl::TEdit>("txtTotalHourlyOperatingTime13"), nullptr);
    // Creating the window connects the timer but does not start it. Ticks begin only after
    // StartStatsTimer, one per second.
    EXPECT_FALSE(window->StatsTimer->Enabled());
    EXPECT_TRUE(bool(window->StatsTimer->OnTimer));
    EXPECT_EQ(window->StatsTimer->Interval(), 1000u);
    window->StartStatsTimer();
    EXPECT_TRUE(window->StatsTimer->Enabled());
    window->FormActivate(nullptr);  // the partial-reel group only with its feature on
    EXPECT_FALSE(window->grpPartialReelRemoval->Visible());
    Data().ActivatePartialReelRemovalFeature = true;
    // The group's visibility is worked out at each activation, so switching the feature on takes
    // effect the next time the form is activated.
    window->FormActivate(nullptr);
    EXPECT_TRUE(window->grpPartialReelRemoval->Visible());
}

TEST_F(StatisticsClock, PurgeDeletesOnlyOldReportFiles)
{
    auto window = Window();
    CMachineData& md = Data();
    namespace fs = std::filesystem;
    // The paths are relative, so the report folder is created in the test's working directory.
    fs::create_directories("MachineReport/LotReport");
    for (const char* name : {"MachineReport/LotReport/old.txt", "MachineReport/LotReport/keep.csv"})
        std::ofstream(name) << "x";
    md.SetRecordPurge(90);
    // Both files are set to 100 days old, past the limit of 90, and differ only in name. The text
    // file is deleted and the csv file stays, so age alone does not decide.
    for (const char* name :
         {"MachineReport\\LotReport\\old.txt", "MachineReport\\LotReport\\keep.csv"})
        FileSetDate(name, Now() - 100);
    window->PurgeOldReports();
    EXPECT_FALSE(fs::exists("MachineReport/LotReport/old.txt"));
    EXPECT_TRUE(fs::exists("MachineReport/LotReport/keep.csv"));
}
