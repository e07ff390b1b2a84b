// The hourly statistics window over the machine data's hourly table, against the soft PLC's
// statistics block DB59, on a fake clock that sets the hour.
#include "machinelog/HourlyStatsForm.h"
#include "platform/registry/Registry.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "tests/reports/MachineDataFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class HourlyStatsTest : public MachineDataFixture {
protected:
    void SetUp() override
    {
        // Made first: a start puts the stored totals back into DB59.
        Data();
        TfrmHourlyStats::Wiring().MachineData = [this]() -> IHourlyOutput* { return &Data(); };
        TfrmHourlyStats::Wiring().SetStatusPanel1 = [this](const AnsiString& t) { status = t; };
    }
    void TearDown() override
    {
        form.reset();
        TfrmHourlyStats::Wiring() = {};
    }
    void AtHour(int hour) { At(hour, 1); }
    // The soft PLC's total output counter, sampled in the given hour.
    void Sample(int hour, long total)
    {
        AtHour(hour);
        Set("DB59.DBD10", total);
        ASSERT_TRUE(Data().RefreshFromPLC());
    }
    void MakeForm()
    {
        form = std::make_unique<TfrmHourlyStats>(nullptr);
        form->DoCreate();
    }
    AnsiString Total(int h) { return form->TotalOutput[std::size_t(h)]->Text(); }
    AnsiString Hourly(int h) { return form->HourlyOutput[std::size_t(h)]->Text(); }

    vcl::ScriptedDialogs dialogs;
    std::unique_ptr<TfrmHourlyStats> form;
    AnsiString status;
};

TEST_F(HourlyStatsTest, TheWindowAsDesigned)
{
    MakeForm();
    EXPECT_EQ(form->Caption(), "Hourly Statistics");
    EXPECT_EQ(form->Labels[0]->Caption(), "12am - 1am");
    EXPECT_EQ(form->Labels[1]->Caption(), "1am - 2am");
    EXPECT_EQ(form->Labels[11]->Caption(), "11am - 12pm");
    EXPECT_EQ(form->Labels[12]->Caption(), "12pm - 1pm");
    EXPECT_EQ(form->Labels[23]->Caption(), "11pm - 12am");
    EXPECT_EQ(form->Labels[24]->Caption(), "Total Output");
    EXPECT_EQ(form->Labels[25]->Caption(), "Hourly Output");
    EXPECT_EQ(form->Labels[27]->Caption(), "Hourly Output");
    EXPECT_EQ(form->TotalOutput[13]->Name(), "txtTO1pm");
    EXPECT_EQ(form->HourlyOutput[0]->Name(), "txtHO12am");
    EXPECT_EQ(form->TotalOutput[12]->Name(), "txtTO12pm");
    EXPECT_EQ(form->TotalOutput[0]->Text(), "");
}

TEST_F(HourlyStatsTest, TheTableOverTwentyFourHours)
{
    // Hours 22, 23 and 0 hold 1000, 1500 and 1800; hour 5 fell below hour 4 (a counter reset);
    // hour 8 holds 0, so hour 9 shows its whole total.
    Sample(22, 1000);
    Sample(23, 1500);
    Sample(4, 2500);
    Sample(5, 200);
    Sample(8, 0);
    Sample(9, 350);
    Sample(0, 1800);  // the refresh itself samples hour 0 again with the same counter
    AtHour(0);
    MakeForm();
    form->btnRefresh->Click();
    EXPECT_EQ(dialogs.count(), 0u);
    EXPECT_EQ(Total(23), "1500");
    EXPECT_EQ(Hourly(23), "500");
    EXPECT_EQ(Total(0), "1800");
    EXPECT_EQ(Hourly(0), "300");
    EXPECT_EQ(Total(5), "200");
    EXPECT_EQ(Hourly(5), "0");
    EXPECT_EQ(Total(8), "0");
    EXPECT_EQ(Hourly(8), "0");
    EXPECT_EQ(Hourly(9), "350");
    EXPECT_EQ(Total(12), "0");

    // The slots outlive the program: the next start reads them back.
    Restart();
    EXPECT_EQ(Data().TotalOutputHourly[23], 1500u);
    registry::TRegistry reg;
    reg.setRootKey(registry::HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKey("\\Software\\Velmarke\\Kavron\\DownTimeTimers\\MachineData", false));
    EXPECT_EQ(reg.ReadInteger("TotalOutputHourly9"), 350);
}

TEST_F(HourlyStatsTest, TheEndOfALotClearsWhatTheWindowShowsAndNothingWritesTheOldDayBack)
{
    // The window once kept a table of its own, saved at exit over the machine data's cleared
    // slots: the day before the lot's end came back at the next start.
    Sample(9, 350);
    AtHour(9);
    MakeForm();
    form->btnRefresh->Click();
    ASSERT_EQ(Total(9), "350");
    Data().ClearAllData();  // DB59's totals too
    form->btnRefresh->Click();
    EXPECT_EQ(Total(9), "0");
    form.reset();
    Restart();
    EXPECT_EQ(Data().TotalOutputHourly[9], 0u);
}

TEST_F(HourlyStatsTest, AutoRefreshIsOnFromCreationAndClosingTurnsItBackOn)
{
    MakeForm();
    EXPECT_EQ(form->btnAuto->Caption(), "Stop");
    EXPECT_EQ(form->HourlyStatsTimer->Interval(), 1000u);
    form->btnAuto->Click();
    EXPECT_EQ(form->btnAuto->Caption(), "Auto");
    EXPECT_EQ(form->HourlyStatsTimer->Interval(), 0u);
    form->btnClose->Click();
    EXPECT_EQ(form->btnAuto->Caption(), "Stop");
    EXPECT_EQ(form->HourlyStatsTimer->Interval(), 1000u);

    // A tick samples the current hour, in one read of DB59 for the whole table: on a slow link
    // a read for each of its 48 figures kept the window's thread in DB59 for a second a tick,
    // and the worker's calls handed to that thread (and with them the machine's Stop) waited.
    AtHour(14);
    Set("DB59.DBD10", 777);
    const size_t reads = std::stoul(Sim("CALLS DB59"));
    form->HourlyStatsTimer->OnTimer(form->HourlyStatsTimer);
    EXPECT_EQ(Total(14), "777");
    EXPECT_EQ(std::stoul(Sim("CALLS DB59")), reads + 1);
}

TEST_F(HourlyStatsTest, AnUnreadableBlockLeavesTheBoxesAndSaysSo)
{
    MakeForm();
    Sample(3, 40);
    AtHour(3);
    form->btnRefresh->Click();
    ASSERT_EQ(Total(3), "40");
    Sim("FAULT DB59 SHORT 2");
    form->btnRefresh->Click();
    EXPECT_EQ(status, "Error in reading Hourly Stats from PLC");
    ASSERT_EQ(dialogs.count(), 1u);
    EXPECT_EQ(dialogs.last().text, "Error in reading from PLC");
    EXPECT_EQ(dialogs.last().caption, "Hourly Statistic");
    EXPECT_EQ(Total(3), "40");
    form->HourlyStatsTimer->OnTimer(form->HourlyStatsTimer);
    EXPECT_EQ(status, "Error in reading Hourly Statistic Data from PLC");
    EXPECT_EQ(dialogs.count(), 1u);
    // The block readable again: the next tick's read clears the status bar's error.
    Sim("FAULT CLEAR");
    Set("DB59.DBD10", 41);
    form->HourlyStatsTimer->OnTimer(form->HourlyStatsTimer);
    EXPECT_EQ(Total(3), "41");
    EXPECT_EQ(status, "");
    EXPECT_EQ(dialogs.count(), 1u);
}

}  // namespace
