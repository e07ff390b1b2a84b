/*
 * Checks how CMachineData cuts the production day into shifts and asks for one SPC per shift. A
 * test writes the shift plan to the registry before Data() loads it, then sets CurrentHour by
 * hand. Restart() stands for a program restart: the next Data() works from what the registry kept.
 */
#include "tests/reports/MachineDataFixture.h"

#include "platform/registry/Registry.h"

using registry::TRegistry;

namespace {

class ShiftSpc : public MachineDataFixture {
protected:
    CMachineData& WithShifts(std::uint16_t reset, std::uint16_t shifts)
    {
        TRegistry reg;
        reg.setRootKey(registry::HKEY_LOCAL_MACHINE);
        reg.OpenKey("\\Software\\Velmarke\\Kavron\\DownTimeTimers\\MachineData", true);
        reg.WriteInteger("DailyShiftResetSchedule", reset);
        reg.WriteInteger("ShiftCount", shifts);
        // Start hours of another shift plan would be kept: each case starts with none.
        reg.DeleteKey("\\Software\\Velmarke\\Kavron\\DownTimeTimers\\MachineData\\SPC");
        reg.OpenKey("\\Software\\Velmarke\\Kavron\\DownTimeTimers\\MachineData\\SPC", true);
        // The feature is off by default, and while it is off the current shift is 0.
        reg.WriteBool("ActivateShiftSPCFeature", true);
        return Data();
    }
};

}  // namespace

TEST_F(ShiftSpc, TheCurrentShiftFollowsTheProductionDay)
{
    // Shifts are 24 / count hours long, counted from the reset hour: reset 0 with three shifts
    // starts them at 0, 8 and 16; reset 7 with two starts them at 7 and 19, so 03:00 still belongs
    // to shift 2.
    const struct {
        std::uint16_t reset, shifts, hour, shift;
    } cases[] = {
        {0, 3, 7, 1},  {0, 3, 8, 2},  {0, 3, 23, 3}, {0, 3, 0, 1}, {7, 2, 7, 1},
        {7, 2, 18, 1}, {7, 2, 19, 2}, {7, 2, 3, 2},  // the night shift goes on past midnight
        {7, 2, 6, 2},
    };
    for (const auto& c : cases) {
        CMachineData& md = WithShifts(c.reset, c.shifts);
        md.CurrentHour = c.hour;
        EXPECT_EQ(md.GetCurrentSPCShift(), c.shift)
            << "reset " << c.reset << ", " << c.shifts << " shifts, " << c.hour << ":00";
        // The next case has another plan, which is not picked up until the data is loaded again.
        Restart();
    }
}

TEST_F(ShiftSpc, AShiftIsRequiredOnceUntilTheFlagsAreCleared)
{
    CMachineData& md = WithShifts(7, 2);
    EXPECT_EQ(md.HourSlotForSPC[1], 7);
    EXPECT_EQ(md.HourSlotForSPC[2], 19);
    md.CurrentHour = 3;
    EXPECT_FALSE(md.RequestSPCForShift(1));  // outside its window
    EXPECT_TRUE(md.RequestSPCForShift(2));
    EXPECT_TRUE(md.IsSPCRequired(2));
    // The flag set by the first request makes the second one answer false.
    EXPECT_FALSE(md.RequestSPCForShift(2));
    md.SetSPCLotStarted(2, true);
    md.SetSPCLotEnd(2, true);
    Restart();  // the flags are kept
    CMachineData& again = Data();
    EXPECT_TRUE(again.IsSPCLotEnd(2));
    again.ResetSPCFlags();
    EXPECT_FALSE(again.IsSPCRequired(2));
    again.CurrentHour = 3;
    EXPECT_TRUE(again.RequestSPCForShift(2));
    EXPECT_FALSE(again.RequestSPCForShift(0));
    again.SetActivateShiftSPCFeature(false);
    // Switching the feature off hides the requirement that was requested just above.
    EXPECT_FALSE(again.IsSPCRequired(2));
    EXPECT_EQ(again.GetCurrentSPCShift(), 0);
}

TEST_F(ShiftSpc, AFirstStartWritesTheDefaults)
{
    Data();
    TRegistry reg;
    reg.setRootKey(registry::HKEY_LOCAL_MACHINE);
    // Opened without creating, so this fails unless Data() has written the key.
    ASSERT_TRUE(
        reg.OpenKey("\\Software\\Velmarke\\Kavron\\DownTimeTimers\\MachineData\\SPC", false));
    EXPECT_FALSE(reg.ReadBool("ActivateShiftSPCFeature"));
    EXPECT_FALSE(reg.ReadBool("Shift_2IsSPCRequire"));
    EXPECT_EQ(reg.ReadInteger("Shift_2HourSlotForSPC"), 12);
}

TEST_F(ShiftSpc, StartHoursOutOfOrderLeaveTheFirstWindowEmpty)
{
    CMachineData& md = WithShifts(0, 2);
    md.HourSlotForSPC[1] = 20;
    md.HourSlotForSPC[2] = 8;
    // Shift 1 would run from 20 to 8 and holds no hour. Shift 2 runs from 8 to the reset at
    // midnight, so 21 falls in it and 5 falls in neither.
    md.CurrentHour = 21;
    EXPECT_EQ(md.GetCurrentSPCShift(), 2);
    md.CurrentHour = 5;
    EXPECT_EQ(md.GetCurrentSPCShift(), 0);
}
