// The machine statistics as the program binds them: the error window's PLC errors reach the
// machine data's error log and move its down-time watches.
#include "platform/db/Query.h"
#include "reports/MachineData.h"
#include "reports/MachineErrorLog.h"
#include "tests/ui/main/ErrorWindowSupport.h"
#include "ui/main/MachineDataBinding.h"

#include <gtest/gtest.h>

namespace {

class MachineDataBinding : public kvtest::ErrorWindowFixture {
protected:
    MachineDataBinding()
    {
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
    Plc().MachineStopped = true;
    PlcError(2964);  // an assist alarm with the machine stopped
    EXPECT_TRUE(log.AssistWatch->IsRunning());
    EXPECT_EQ(Rows(2964), 1);
    EXPECT_EQ(Rows(1), 1);
    Plc().MachineStopped = false;
    PlcError(1);  // the automatic start ends the assist
    EXPECT_FALSE(log.AssistWatch->IsRunning());
    EXPECT_EQ(log.GetAssistCount(), 1);
    EXPECT_EQ(dialogs_.count(), 0u);
}
