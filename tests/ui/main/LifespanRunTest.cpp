// The lifespan limits against the soft PLC in this process: the soft PLC counts units into DB18,
// the master timer's passes warn and then stop the machine with error 1678, and Auto Run stays
// refused until the counter is reset.
#include "tests/support/TestHome.h"
#include "tests/ui/main/LifespanFixture.h"

namespace {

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

    // The probe replaced: a user with the reset level resets it on the lifespan window with a
    // remark; the reset is audited, the alarm cleared and Auto Run taken.
    Login(8);
    const size_t logged = DailyLog().size();
    ResetOnWindow(lifespan_->CounterEdit[2], "Probe 3 replaced");
    EXPECT_EQ(Get("DB18.DBD8"), 0);
    EXPECT_EQ(Get("DB18.DBD56"), 101) << "the accumulated counter stays";
    EXPECT_EQ(lifespan_->CounterEdit[2]->Text(), "0");
    EXPECT_EQ(lifespan_->CounterEdit[2]->Color(), vcl::clWindow);
    EXPECT_EQ(remarkDialog_.GetRemark(), "") << "the dialog is emptied after the reset";
    std::ifstream want(kvtest::SourceDir() + "/tests/ui/main/golden/lifespan-reset.txt");
    ASSERT_TRUE(want.good());
    EXPECT_EQ(DailyLog().substr(logged), std::string(std::istreambuf_iterator<char>(want), {}));
    EXPECT_FALSE(frmLifespanCounter->LimitReach.AnyLifespanLimitReached());
    main_.LastRunReport.clear();
    main_.btnAutoRun->Click();
    EXPECT_EQ(main_.LastRunReport, "");
    EXPECT_TRUE(main_.PCPLC->AutoRunRequest);
}

// The probe past its limit is reset on the window while the soft PLC refuses writes to DB18: the
// operator is told, and nothing says the reset was done. The counter stays, no remark or audit
// line is logged, the alarm stays latched and Auto Run refused; with DB18 writable again the same
// reset goes through.
TEST_F(LifespanRun, AResetTheSoftPlcRefusesLogsNothingAndKeepsTheLimitAlarm)
{
    Sim("BIN 1 150");
    Tick();
    Tick();
    ASSERT_TRUE(frmLifespanCounter->LimitReach.AnyLifespanLimitReached());
    ASSERT_EQ(lifespan_->CounterEdit[2]->Text(), "150");
    Login(8);
    const std::string logged = DailyLog();
    dialogs_.clear();

    Sim("FAULT DB18 UNWRITABLE");
    ResetOnWindow(lifespan_->CounterEdit[2], "Probe 3 replaced");
    size_t writeBoxes = 0;
    for (const vcl::DialogBox& b : dialogs_.boxes())
        writeBoxes += b.caption == "Lifespan Counter - WriteCounter" &&
                      b.text == "Unable to write LifeSpan Counter DB18!!";
    EXPECT_EQ(writeBoxes, 1u);
    EXPECT_EQ(Get("DB18.DBD8"), 150);
    EXPECT_EQ(lifespan_->CounterEdit[2]->Text(), "150");
    EXPECT_EQ(DailyLog(), logged) << "no remark and no audit line for a reset not made";
    EXPECT_TRUE(frmLifespanCounter->LimitReach.AnyLifespanLimitReached());
    main_.PCPLC->StopRequest = false;
    main_.btnAutoRun->Click();
    EXPECT_EQ(main_.LastRunReport, "Lifespan Limit Reached. Can't Start Auto Run.");
    Tick();
    EXPECT_EQ(lifespan_->CounterEdit[2]->Text(), "150");
    EXPECT_EQ(lifespan_->CounterEdit[2]->Color(), vcl::clRed) << "still past its limit";

    Sim("FAULT DB18 CLEAR");
    ResetOnWindow(lifespan_->CounterEdit[2], "Probe 3 replaced");
    EXPECT_EQ(Get("DB18.DBD8"), 0);
    EXPECT_NE(DailyLog().find("Probe 3 replaced", logged.size()), std::string::npos);
    EXPECT_FALSE(frmLifespanCounter->LimitReach.AnyLifespanLimitReached());
}

// The soft PLC's DB18 turns shorter than the counters need: each tick's read fails (one box for
// the streak), so no counter on the window falls to 0 and the save of each tick leaves the saved
// counts as they were; the whole block back, the counts made meanwhile are shown and saved.
TEST_F(LifespanRun, AShortDb18LowersNoCounterShownOrSaved)
{
    const auto saved = [](const char* name) {
        TRegistry reg;
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        reg.OpenKeyReadOnly("\\Software\\Velmarke\\Kavron\\LifeSpanCounter");
        return reg.ReadInteger(name);
    };
    const auto readBoxes = [this] {
        size_t n = 0;
        for (const vcl::DialogBox& b : dialogs_.boxes())
            n += b.caption == "Lifespan Counter - ReadCounter" &&
                 b.text == "Unable to read LifeSpan Counter DB18!!";
        return n;
    };
    Sim("BIN 5 7");  // every probe, chute A1, the collet and insertion A count 7
    Tick();
    vcl::TEdit* collet = lifespan_->CounterEdit[12];
    ASSERT_EQ(collet->Text(), "7");
    ASSERT_EQ(saved("OtherCounterSave1"), 7);

    // 48 words: the probes' and chutes' counters, none of the others.
    Sim("FAULT DB18 SHORT 48");
    Sim("BIN 5 1");
    Tick();
    Tick();
    EXPECT_EQ(readBoxes(), 1u);
    EXPECT_EQ(collet->Text(), "7");
    EXPECT_EQ(lifespan_->ActualCounterEdit[12]->Text(), "7");
    EXPECT_EQ(lifespan_->CounterEdit[0]->Text(), "7") << "the last good read";
    EXPECT_EQ(saved("OtherCounterSave1"), 7);
    EXPECT_EQ(saved("ActualOtherCounterSave1"), 7);
    EXPECT_EQ(saved("TestProbeCounterSave1"), 7);

    Sim("FAULT DB18 CLEAR");
    Tick();
    EXPECT_EQ(collet->Text(), "8");
    EXPECT_EQ(saved("OtherCounterSave1"), 8);
    EXPECT_EQ(saved("ActualOtherCounterSave1"), 8);
    EXPECT_EQ(readBoxes(), 1u);
}

}  // namespace
