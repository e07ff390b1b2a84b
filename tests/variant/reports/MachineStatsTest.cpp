// The variant's statistics window over the soft PLC's DB59: its Auto timer, Refresh and Close,
// the read-error box, the figures it shows and the end-lot purge of the machine reports.
#include "tests/reports/MachineDataFixture.h"

#include "platform/rtl/Files.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Mask.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "platform/vcl/StdCtrls.h"
#include "reports/MachineStats.h"

#include <filesystem>
#include <fstream>

using namespace std::chrono_literals;

namespace {

// Runs the statistics window against the simulated DB59 and compares the text in its boxes. Each
// test builds the window with Window(), changes DB59 values, the clock or files, then calls the
// timer handler directly or clicks a button, so nothing waits for real time. Box() reads a figure
// back by control name, and the scripted dialogs count the message boxes. The last test leaves
// DB59 aside and checks which files the purge deletes by their age.
class VariantStats : public MachineDataFixture {
protected:
    std::unique_ptr<TfrmMachineStats> Window()
    {
        Data();
        auto w = std::make_unique<TfrmMachineStats>(nullptr);
        w->DoCreate();
        return w;
    }
    static AnsiString Box(TfrmMachineStats& w, const char* name)
    {
        // A figure may sit in a plain or a masked edit, so both types are tried. A name found as
        // neither fails the test here, and the "?" keeps a comparison from passing.
        if (auto* e = w.find<vcl::TEdit>(name)) return e->Text();
        if (auto* m = w.find<vcl::TMaskEdit>(name)) return m->Text();
        ADD_FAILURE() << name;
        return "?";
    }
    vcl::ScriptedDialogs dialogs;
};

}  // namespace

TEST_F(VariantStats, ShowsTheLotsFiguresFromDb59)
{
    auto w = Window();
    EXPECT_EQ(w->Caption(), "Machine Statistics");
    EXPECT_EQ(w->btnAuto->Caption(), "Stop");  // Auto from the window's creation
    EXPECT_EQ(w->StatsTimer->Interval(), 1000u);
    CMachineData& md = Data();
    md.OnStartLot("LOT-S");
    md.OnPlcError(1, "W", 0);
    Advance(3600s);  // an hour of production, no down time
    Sim("BIN 5 90");
    Sim("BIN 2 10");
    Set("DB59.DBW4", 850);
    w->StatsTimerTimer(nullptr);
    EXPECT_EQ(Box(*w, "txtTotalInput"), "100");
    // The 10 units of bin 2 count as output too: 90 + 10 = 100.
    EXPECT_EQ(Box(*w, "txtTotalOutput"), "100");
    EXPECT_EQ(Box(*w, "txtTotalTested"), "100");
    EXPECT_EQ(Box(*w, "txtTestTime"), "850");
    EXPECT_EQ(Box(*w, "txtUPH"), "100");
    EXPECT_EQ(Box(*w, "txtSprintUPH"), "100");
    // 3600 s over 100 units is 36 s a unit, shown in milliseconds.
    EXPECT_EQ(Box(*w, "txtCycleTime"), "36000");
    EXPECT_EQ(Box(*w, "txtYield"), "100.00");
    // Quality is shown as a ratio, whereas the yield above is a percentage.
    EXPECT_EQ(Box(*w, "txtQuality"), "1.00");
    EXPECT_EQ(Box(*w, "txtProductionTime"), "1h 0s");
    EXPECT_EQ(Box(*w, "txtOperatingTime"), "1h 0s");
    EXPECT_EQ(Box(*w, "txtDownAssist"), "0s");
    EXPECT_EQ(Box(*w, "txtDownAssistCount"), "0");
    EXPECT_EQ(Box(*w, "txtAvailability"), "1.00");
    // With no assist the full hour and all 100 units are shown, so the zero count must not be used
    // as a divisor.
    EXPECT_EQ(Box(*w, "txtMTBA"), "1h 0s");
    EXPECT_EQ(Box(*w, "txtMUBA"), "100.00");
    EXPECT_EQ(w->lblReadTime->Caption(), "Last Read Time: " + DateTimeToStr(Now()));
}

TEST_F(VariantStats, SprintUphIsTheHighestSinceTheUphWasLastZero)
{
    auto w = Window();
    CMachineData& md = Data();
    md.OnStartLot("LOT-S");
    md.OnPlcError(1, "W", 0);
    Advance(3600s);
    // 90 keeps the peak of 150; the 0 drops it, so 80 becomes the new peak. Without that reset the
    // last step would still show 150.
    const int inputs[] = {0, 120, 150, 90, 0, 80};
    const char* shown[] = {"0", "120", "150", "150", "0", "80"};
    for (size_t i = 0; i < 6; ++i) {
        Set("DB59.DBD6", inputs[i]);  // one hour of operation: the UPH is the input
        w->StatsTimerTimer(nullptr);
        EXPECT_EQ(Box(*w, "txtSprintUPH"), shown[i]) << i;
    }
}

TEST_F(VariantStats, AFailedReadShowsOneBoxPerAutoStartAndOnEveryRefresh)
{
    auto w = Window();
    Sim("FAULT DB59 UNREADABLE");
    w->StatsTimerTimer(nullptr);
    w->StatsTimerTimer(nullptr);
    // Two failed ticks give one box: the first box silences the later ones until Auto is started
    // again.
    ASSERT_EQ(dialogs.count(), 1u);
    EXPECT_EQ(dialogs.last().text, "Error in reading from PLC");
    EXPECT_EQ(dialogs.last().caption, "Machine Statistic");
    w->btnAuto->Click();  // off
    EXPECT_EQ(w->StatsTimer->Interval(), 0u);
    w->btnAuto->Click();  // and on again: a new box
    w->StatsTimerTimer(nullptr);
    EXPECT_EQ(dialogs.count(), 2u);
    w->btnRefresh->Click();
    w->btnRefresh->Click();
    EXPECT_EQ(dialogs.count(), 4u);  // every failed Refresh
    w->btnAuto->Click();             // Auto off
    w->btnClose->Click();            // Close switches Auto back on and hides the box
    EXPECT_EQ(w->btnAuto->Caption(), "Stop");
    EXPECT_EQ(w->StatsTimer->Interval(), 1000u);
    // The read still fails here, yet the count stays at 4: Auto restarted by Close brings no new
    // box, unlike Auto restarted by its own button.
    w->StatsTimerTimer(nullptr);
    EXPECT_EQ(dialogs.count(), 4u);
}

TEST_F(VariantStats, TheEndLotPurgeTakesTheHostLinksDaysAndZeroDaysDeleteNothing)
{
    auto w = Window();
    std::filesystem::create_directories("MachineReport");
    auto file = [&](const char* name, double daysOld) {
        const std::string path = std::string("MachineReport/") + name;
        std::ofstream(path) << "x";
        // The age is set on the file itself, measured back from the same Now() the test uses.
        FileSetDate(path, Now() - daysOld);
        return path;
    };
    const auto exact = file("A_1.txt", 10);
    const auto young = file("B_1.txt", 10 - 1.0 / 24);
    const auto other = file("C.log", 11);
    AnsiString days = "10";
    // The lambda captures by reference, so each new value of days reaches the next purge without
    // linking again.
    w->StatsLinks.PurgeDaysText = [&] { return days; };
    // Taken as a real limit, 0 days would delete all three files, since each is older than that.
    days = "0";
    w->PurgeMachineReports();
    EXPECT_TRUE(FileExists(exact));
    days = "10";
    w->PurgeMachineReports();
    EXPECT_FALSE(FileExists(exact));  // exactly as old as the purge days
    EXPECT_FALSE(FileExists(other));  // every file of the folder
    EXPECT_TRUE(FileExists(young));
    days = "ten";  // no number: 30 days
    // At 29 days the file outlives the 30-day fallback, but would go if the limit of 10 were still
    // in force.
    file("D.txt", 29);
    w->PurgeMachineReports();
    EXPECT_TRUE(FileExists("MachineReport/D.txt"));
}
