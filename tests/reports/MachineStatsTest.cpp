// The statistics window as the clock of the machine statistics.
#include "tests/reports/MachineDataFixture.h"

#include "reports/MachineStats.h"

#include <vector>

namespace {

class StatisticsClock : public MachineDataFixture {};

}  // namespace

TEST_F(StatisticsClock, RefreshesAndRemindsOfSpcOncePerShift)
{
    CMachineData& md = Data();
    md.SetActivateShiftSPCFeature(true);
    md.OnStartLot("LOT-1");
    TfrmMachineStats window(nullptr);
    std::vector<int> reminded;
    bool stopped = false;
    window.StatsLinks.MachineStopped = [&] { return stopped; };
    window.StatsLinks.RemindSPC = [&](int shift) { reminded.push_back(shift); };
    Sim("BIN 5 12");
    window.tmrStatisticsTimer(nullptr);
    EXPECT_EQ(md.TotalInput, 12u);
    EXPECT_EQ(reminded, std::vector<int>{1});  // 10:00 lies in the first of two shifts
    window.tmrStatisticsTimer(nullptr);
    EXPECT_EQ(reminded.size(), 1u);
    At(13);  // the second shift begins at 12:00
    window.tmrStatisticsTimer(nullptr);
    EXPECT_EQ(reminded, (std::vector<int>{1, 2}));
    Sim("FAULT DB59 UNREADABLE");
    md.ResetSPCFlags();
    window.tmrStatisticsTimer(nullptr);  // no refresh, no reminder
    EXPECT_EQ(reminded.size(), 2u);
}
