// The hand-over thread as the program runs it: the tester form creates it, the main window's
// first showing releases it, the tester form's FormDestroy stops it; the soft PLC in this process
// scans on its own thread.
#include "core/HandoverHold.h"
#include "links/tester/HandOver.h"
#include "links/tester/Tester.h"
#include "model/HandlerBin.h"
#include "plc/PLCManager.h"
#include "plc/PLCReadDB53.h"
#include "plc/PLCUserSettings.h"
#include "reports/VarianceCount.h"
#include "tests/links/HandOverSupport.h"
#include "tests/model/ModelTestSupport.h"
#include "tests/plc/SoftPlcFixture.h"
#include "tests/support/EventLoop.h"
#include "ui/main/MainForm.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Checks when the hand-over thread may answer the soft PLC, with requests raised through the
// simulator's commands and results read back from the data blocks. HandoverHold is the shared
// gate: while it is set the thread counts held passes and answers nothing. The main window must be
// built, published in frmMainForm and created before the tester form, because the thread takes its
// PLC objects from it.
class HandOverProgramTest : public SoftPlcFixture {
protected:
    HandOverProgramTest()
    {
        kvtest::ActivateHandOverBlocks();
        Scans();
        CPLCManager::DestroyInstance();
        CPLCManager::GetInstance()->AddDataBlock(CHandlerBin::CountBlock);
        CPLCManager::GetInstance()->AddDataBlock(CHandlerBin::ResultBlock);
    }
    ~HandOverProgramTest() override
    {
        // The scan thread uses plc_ and stop_, so it has to end before either is destroyed. A test
        // that never called StartScanning leaves scans_ not joinable, and joining it then would
        // throw.
        stop_ = true;
        if (scans_.joinable()) scans_.join();
        frmTester = nullptr;
        frmMainForm = nullptr;
        CPLCManager::DestroyInstance();
    }
    void StartScanning()
    {
        scans_ = std::thread([this] { plc_.Run(stop_); });
    }

    std::atomic<bool> stop_{false};
    std::thread scans_;
};

TEST_F(HandOverProgramTest, NothingIsAnsweredBeforeTheMainWindowsFirstShowing)
{
    TfrmMainForm main(nullptr);
    frmMainForm = &main;
    main.DoCreate();
    auto tester = std::make_unique<TfrmTester>(nullptr);
    frmTester = tester.get();
    tManageXmtTestResultWtPLC* handOver = tester->HandOverThread;
    ASSERT_NE(handOver, nullptr);
    EXPECT_EQ(handOver->PLCUserSettings, main.PLCUserSettings.get());
    EXPECT_EQ(handOver->PLCReadDB53, main.PLCReadDB53.get());
    StartScanning();

    Sim("SIGNAL INDEX");
    ASSERT_TRUE(tester->HandOverThread->StartTestResultTransfer1(9, 1));
    // A hundred held passes prove that the thread is running; without this wait, zero answers
    // could just mean it had not started.
    ASSERT_TRUE(kvtest::SpinUntil([&] { return handOver->HeldPasses() >= 100; }, 10s));
    EXPECT_EQ(handOver->Passes(), 0u);
    EXPECT_EQ(Get("DB52.DBX151.6"), 0);
    EXPECT_EQ(Get("DB52.DBW110"), 0);
    EXPECT_TRUE(HandoverHold);

    main.FormShow(&main);
    EXPECT_FALSE(HandoverHold);
    EXPECT_TRUE(kvtest::SpinUntil([&] { return LogCount("ANSWERED INDEX") == 1; }, 10s));
    EXPECT_TRUE(kvtest::SpinUntil([&] { return plc_.HandOverResults().size() == 1; }, 10s));

    EXPECT_TRUE(kvtest::SpinUntil([&] { return Get("DB52.DBX151.6") == 0; }, 10s));

    tester->FormDestroy(tester.get());
    EXPECT_EQ(tester->HandOverThread, nullptr) << "stopped, joined and deleted";
    // The PLC scan still runs here, so a request left standing is down to the ended hand-over
    // thread.
    Sim("SIGNAL INDEX");
    Sim("SYNC 5");
    EXPECT_EQ(Get("DB53.DBX1.7"), 1) << "no pass runs after FormDestroy to answer it";
    EXPECT_EQ(LogCount("ANSWERED INDEX"), 1u);
}

// The soft PLC learns the count report's bin count from the program's start, from the count
// engine's setting (64 when there is none).
TEST_F(HandOverProgramTest, TheFirstShowingSendsTheReportBinCount)
{
    // The 0 round stores nothing and expects the default 64. It has to come first, since the 128
    // stored by the next round would hide the default.
    for (int stored : {0, 128}) {
        SCOPED_TRACE(stored);
        if (stored)
            kvtest::PutInteger(CCFTVarianceCount::RegistryKey, "NoOfBinInR61Report", stored);
        // Cleared so that a count left by the round before cannot meet the expectation.
        Set("DB52.DBW122", 0);
        TTfrmVarianceCount counts(nullptr);
        TfrmVarianceCount = &counts;
        {
            TfrmMainForm main(nullptr);
            frmMainForm = &main;
            main.DoCreate();
            auto tester = std::make_unique<TfrmTester>(nullptr);
            frmTester = tester.get();
            main.FormShow(&main);
            EXPECT_EQ(Get("DB52.DBW122"), stored ? stored : 64);
            tester->FormDestroy(tester.get());
            frmTester = nullptr;
        }
        frmMainForm = nullptr;
        TfrmVarianceCount = nullptr;
    }
}

}  // namespace
