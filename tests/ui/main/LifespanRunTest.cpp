// The lifespan limits against the soft PLC in this process: the soft PLC counts units into DB18,
// the master timer's passes warn and then stop the machine with error 1678, and Auto Run stays
// refused until the counter is reset.
#include "app/bindings/ProgramWiring.h"
#include "core/GlobalVariable.h"
#include "lifespan/CounterLifeSpan.h"
#include "lifespan/LifespanCounter.h"
#include "links/tester/Tester.h"
#include "model/ReassignBin.h"
#include "model/ReassignBinR61AB.h"
#include "platform/registry/Registry.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "plc/PCPLC.h"
#include "plc/PLCManager.h"
#include "tests/plc/SoftPlcFixture.h"
#include "tests/ui/main/ErrorWindowSupport.h"
#include "ui/main/ErrorMsg.h"
#include "ui/main/MainForm.h"
#include "ui/main/MainFormDevices.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace {

class LifespanRun : public SoftPlcFixture {
protected:
    LifespanRun()
    {
        // A machine whose lifespan counters are on, probe 3 with a limit of 100.
        {
            TRegistry reg;
            reg.setRootKey(HKEY_LOCAL_MACHINE);
            EXPECT_TRUE(reg.OpenKey("\\Software\\Velmarke\\Kavron\\LifeSpanCounter", true));
            reg.WriteBool("Activated", true);
            reg.WriteInteger("TestProbeCounterLimit3", 100);
        }
        CPLCManager::DestroyInstance();
        frmMainForm = &main_;
        main_.DoCreate();
        main_.GlobalVar->ActivateAdvancedLifespanCounter = true;
        main_.GlobalVar->TestProgramVerified = true;
        tester_ = std::make_unique<TfrmTester>(nullptr);
        frmTester = tester_.get();
        kvtest::WriteCatalogue({});
        frmErrorMsg = &errors_;
        frmReassignBin = &reassign_;
        frmReassignBinR61AB = &reassignB_;
        lifespan_ = std::make_unique<TfrmLifespanCounter>(nullptr);
        frmLifespanCounter = lifespan_.get();
        BindManualModeWindow();
        main_.MasterTimerArmed = true;
        Scans(1);
        dialogs_.clear();
    }
    ~LifespanRun() override
    {
        frmLifespanCounter = nullptr;
        lifespan_.reset();
        frmReassignBin = nullptr;
        frmReassignBinR61AB = nullptr;
        frmErrorMsg = nullptr;
        tester_.reset();
        frmTester = nullptr;
        main_.FormDestroy(&main_);
        vcl::Application->ClearTerminated();
        frmMainForm = nullptr;
        CPLCManager::DestroyInstance();
    }
    void Tick() { main_.sysMasterTimerTimer(&main_); }
    // The day's lifespan log, each line without its time stamp.
    std::string DailyLog()
    {
        std::string all;
        for (const auto& f : std::filesystem::directory_iterator("MachineLog/LifespanCounter")) {
            std::ifstream in(f.path(), std::ios::binary);
            for (std::string line; std::getline(in, line);) {
                const size_t at = line.find("@# : ");
                all += (at == std::string::npos ? line : line.substr(at)) + "\n";
            }
        }
        return all;
    }

    vcl::ScriptedDialogs dialogs_;
    TfrmMainForm main_{nullptr};
    std::unique_ptr<TfrmTester> tester_;
    TfrmErrorMsg errors_{nullptr};
    TfrmReassignBin reassign_{nullptr};
    TfrmReassignBinR61AB reassignB_{nullptr};
    std::unique_ptr<TfrmLifespanCounter> lifespan_;
};

TEST_F(LifespanRun, AProbeCountedPastItsLimitStopsTheMachineAndRefusesAutoRunUntilReset)
{
    ASSERT_TRUE(main_.CounterLifeSpan->Activated);
    ASSERT_EQ(main_.CounterLifeSpan->TestProbeCounterLimit[2], 100u);
    Sim("BIN 1 99");  // at 99 % of 100: nothing yet
    Tick();
    EXPECT_EQ(errors_.txtErrorMsg->Lines()->Count(), 0);
    Sim("BIN 1 1");  // 100: past 99 %, one warning
    Tick();
    Tick();
    ASSERT_EQ(errors_.txtErrorMsg->Lines()->Count(), 1);
    EXPECT_EQ(errors_.lblErrorMsg->Caption(),
              "1678: Kavron : Test Probe 3 reach 99% lifespan limit!!");
    EXPECT_FALSE(frmLifespanCounter->LimitReach.AnyLifespanLimitReached());
    EXPECT_FALSE(main_.PCPLC->StopRequest && main_.PCPLC->AlarmRequest)
        << "a warning stops nothing";

    Sim("BIN 1 1");  // 101: past the limit
    Tick();
    Tick();
    EXPECT_EQ(errors_.txtErrorMsg->Lines()->Count(), 2);
    EXPECT_EQ(errors_.lblErrorMsg->Caption(),
              "1678: Kavron : Test Probe 3 reach lifespan limit!! Please CHANGE material!!");
    EXPECT_TRUE(main_.PCPLC->StopRequest);
    EXPECT_TRUE(main_.PCPLC->AlarmRequest);
    EXPECT_TRUE(frmLifespanCounter->LimitReach.AnyLifespanLimitReached());
    EXPECT_EQ(DailyLog(),
              "@# : Test Probe 3 reach 99% lifespan limit!!\r\n"
              "@# : Lifespan Limit Reach Error - Set Activation (g_pc_stop_machine) To 1!!\r\n"
              "@# : Test Probe 3 reach lifespan limit!! Please CHANGE material!!\r\n");

    main_.PCPLC->StopRequest = false;
    main_.btnAutoRun->Click();
    EXPECT_EQ(main_.LastRunReport, "Lifespan Limit Reached. Can't Start Auto Run.");
    EXPECT_FALSE(main_.PCPLC->AutoRunRequest);
    EXPECT_TRUE(main_.PCPLC->StopRequest);

    // The probe replaced: its counter reset and its alarm cleared, Auto Run is taken.
    main_.CounterLifeSpan->ResetCounter(TLifespanKind::TestProbe, 3);
    frmLifespanCounter->LimitReach.Clear("meditTestProbeLabel3");
    EXPECT_EQ(Get("DB18.DBD8"), 0);
    EXPECT_EQ(Get("DB18.DBD56"), 101) << "the accumulated counter stays";
    main_.LastRunReport.clear();
    main_.btnAutoRun->Click();
    EXPECT_EQ(main_.LastRunReport, "");
    EXPECT_TRUE(main_.PCPLC->AutoRunRequest);
}

}  // namespace
