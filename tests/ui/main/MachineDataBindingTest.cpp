// The machine statistics as the program binds them: the error window's PLC errors reach the
// machine data's error log and move its down-time watches.
#include "platform/db/Query.h"
#include "reports/MachineData.h"
#include "platform/rtl/Files.h"
#include "platform/vcl/StdCtrls.h"
#include "reports/MachineErrorLog.h"
#include "reports/MachineStats.h"
#include "tests/ui/main/ErrorWindowSupport.h"
#include "app/bindings/MachineDataBinding.h"

#include <gtest/gtest.h>

namespace {

class MachineDataBinding : public kvtest::ErrorWindowFixture {
protected:
    MachineDataBinding()
    {
        // Both numbers the tests raise are put in the catalogue before a test body runs, one as a
        // warning type "W" and one as an error type "E".
        kvtest::WriteCatalogue(
            {{1, "Run", "Machine started", "W"}, {2964, "Vision", "Vision inspection fail", "E"}});
    }
    static int Rows(int errorNo)
    {
        db::TQuery q;
        q.setDatabaseName("ORVO");
        q.SQL()->Add("SELECT COUNT(*) FROM ErrorLog WHERE ErrorNo = :N");
        q.ParamByName("N")->setAsInteger(errorNo);
        q.Open();
        // COUNT(*) gives one row even when no error matches, so the first field can be read
        // without a test for an empty result.
        return q.Fields(0)->AsInteger();
    }
};

}  // namespace

TEST_F(MachineDataBinding, ThePlcErrorsTheWindowShowsMoveTheDownTimeWatches)
{
    BindMachineData();
    CMachineData* md = CMachineData::Existing();
    ASSERT_TRUE(md) << "the main window makes the machine data";
    md->OnStartLot("LOT-1");
    CMachineErrorLog& log = *md->GetErrorLog();
    PlcError(1);  // the first automatic start ends the wait of the lot start
    // The stop has to be set before the alarm, which is judged by the machine's state at the time
    // it arrives.
    Plc().MachineStopped = true;
    PlcError(2964);  // an assist alarm with the machine stopped
    EXPECT_TRUE(log.AssistWatch->IsRunning());
    EXPECT_EQ(Rows(2964), 1);
    EXPECT_EQ(Rows(1), 1);
    Plc().MachineStopped = false;
    PlcError(1);  // the automatic start ends the assist
    EXPECT_FALSE(log.AssistWatch->IsRunning());
    // One assist was begun by 2964 and ended by the second automatic start, so it counts once.
    EXPECT_EQ(log.GetAssistCount(), 1);
    EXPECT_EQ(dialogs_.count(), 0u);
}

TEST_F(MachineDataBinding, TheShiftSpcReminderReachesTheErrorWindowAndTheSpcLogOnce)
{
    TfrmMachineStats stats(nullptr);
    // The global points at a local window, so it is set back to null below before that window goes
    // out of scope.
    frmMachineStats = &stats;
    stats.DoCreate();
    BindMachineData();
    CMachineData* md = CMachineData::Existing();
    ASSERT_TRUE(md);
    md->SetActivateShiftSPCFeature(true);
    main_->txtStaffID->setCaption("4711");
    // Each of the two line break characters becomes a blank, which gives the "Ann  Lee" with two
    // blanks in the log.
    main_->lblOperator->setCaption("Ann\r\nLee");
    stats.StatsTimerTimer(nullptr);
    // The second tick falls in the same shift and must add nothing.
    stats.StatsTimerTimer(nullptr);
    frmMachineStats = nullptr;
    const std::string log =
        rtl::ReadWholeFile(rtl::NativePath(main_->SpcLogFolder + "2026_01_01.RTF"));
    const std::string line =
        "@# : ID: \"4711\", Name: \"Ann  Lee\", Machine Stats (Shift SPC "
        "Feature): Shift 2 Reminder: Please Perform SPC For Current Shift "
        "!\r\n";
    // find gives the first match, so a second copy of the reminder would leave more than one
    // line's length after it.
    EXPECT_EQ(log.size() - log.find(line), line.size()) << log;  // the file's one line
    EXPECT_EQ(log.find(line), log.rfind("@# : "));
    int reminders = 0;
    for (int i = 0; i < Memo().Count(); ++i)
        if (Memo().Strings(i).find("Reminder - Please Perform SPC For Current Shift !") !=
            std::string::npos)
            ++reminders;
    EXPECT_EQ(reminders, 1);
}
