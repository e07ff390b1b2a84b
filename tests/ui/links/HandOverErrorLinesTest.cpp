// The hand-over thread's failures as the operator meets them: the engine runs against the soft
// PLC of this process through the tester window's own peers, and what it reports reaches the
// error window and the error history.
#include "core/HandoverHold.h"
#include "links/tester/HandOver.h"
#include "links/tester/Tester.h"
#include "app/bindings/TesterHandOverPeers.h"
#include "model/HandlerBin.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "plc/PCPLC.h"
#include "plc/PLCManager.h"
#include "plc/PLCReadDB53.h"
#include "plc/PLCUserSettings.h"
#include "tests/links/HandOverSupport.h"
#include "tests/plc/SoftPlcFixture.h"
#include "tests/support/EventLoop.h"
#include "ui/main/ErrHistory.h"
#include "ui/main/ErrorMsg.h"
#include "ui/main/MainForm.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

namespace {

using namespace std::chrono_literals;

class HandOverErrorLines : public SoftPlcFixture {
protected:
    HandOverErrorLines()
    {
        CPLCManager::DestroyInstance();
        CPLCManager::GetInstance()->AddDataBlock(CHandlerBin::CountBlock);
        CPLCManager::GetInstance()->AddDataBlock(CHandlerBin::ResultBlock);
        kvtest::ActivateHandOverBlocks();
        Scans();
        main_ = std::make_unique<TfrmMainForm>(nullptr);
        frmMainForm = main_.get();
        main_->DoCreate();
        // The master timer's own DB53 status read shows its box on the GUI thread; these tests
        // count the hand-over thread's boxes alone.
        main_->sysMasterTimer->setEnabled(false);
        tester_ = std::make_unique<TfrmTester>(nullptr);
        frmTester = tester_.get();
        // The form's own hand-over thread would meet the same soft PLC and raise boxes of its
        // own: only the engine under test runs.
        delete tester_->HandOverThread;
        tester_->HandOverThread = nullptr;
        errors_ = std::make_unique<TfrmErrorMsg>(nullptr);
        frmErrorMsg = errors_.get();
        history_ = std::make_unique<TfrmErrHistory>(nullptr);
        frmErrHistory = history_.get();
        db52_ = std::make_unique<CPLCUserSettings>();
        db53_ = std::make_unique<CPLCReadDB53>();
        HandoverHold = false;
    }
    ~HandOverErrorLines() override
    {
        frmErrHistory = nullptr;
        frmErrorMsg = nullptr;
        history_.reset();
        errors_.reset();
        tester_.reset();
        frmTester = nullptr;
        main_.reset();
        frmMainForm = nullptr;
        CPLCManager::DestroyInstance();
    }

    std::unique_ptr<tManageXmtTestResultWtPLC> Engine(bool running)
    {
        return std::make_unique<tManageXmtTestResultWtPLC>(!running, db52_.get(), db53_.get(),
                                                           nullptr, tester_->HandOverPeers.get());
    }
    static bool Holds(vcl::TStrings& lines, const std::string& piece)
    {
        for (int i = 0; i < lines.Count(); ++i)
            if (lines.Strings(i).find(piece) != std::string::npos) return true;
        return false;
    }

    vcl::ScriptedDialogs dialogs_;
    std::unique_ptr<TfrmMainForm> main_;
    std::unique_ptr<TfrmTester> tester_;
    std::unique_ptr<TfrmErrorMsg> errors_;
    std::unique_ptr<TfrmErrHistory> history_;
    std::unique_ptr<CPLCUserSettings> db52_;
    std::unique_ptr<CPLCReadDB53> db53_;
};

// A full bin map the soft PLC never answers times out: its program error reaches the error window
// (number 1676, source "Kavron", the label followed directly by the text) and the history.
TEST_F(HandOverErrorLines, AJobsProgramErrorReachesTheErrorWindowAndHistory)
{
    Sim("ANSWER BINMAP NEVER");
    auto engine = Engine(false);
    ASSERT_TRUE(engine->StartFullBinMapTransfer());
    for (int pass = 0; pass < 2100 && engine->IsJobActive(HandOverJob::FullBinMapTransfer);
         ++pass) {
        engine->Pass();
        plc_.Scan();
    }
    ASSERT_FALSE(engine->IsJobActive(HandOverJob::FullBinMapTransfer));
    const std::string text =
        "1676 : Kavron  : KavronFail to exchange full bin map data at sequence (";
    EXPECT_TRUE(kvtest::SpinUntil([&] { return Holds(*errors_->txtErrorMsg->Lines(), text); }))
        << errors_->txtErrorMsg->Text();
    EXPECT_TRUE(Holds(*history_->txtLine->Lines(), text)) << history_->txtLine->Text();
    EXPECT_TRUE(errors_->Visible());
}

// The running thread meets a soft PLC whose DB53 cannot be read on every pass while the operator
// closes each box at once: one box for the loss, the passes after it counted; once DB53 reads
// again the next loss raises its own box.
TEST_F(HandOverErrorLines, ALostBlockRaisesOneBoxPerLoss)
{
    Sim("FAULT DB53 UNREADABLE");
    auto engine = Engine(true);
    const auto passesFrom = engine->Passes();
    ASSERT_TRUE(kvtest::SpinUntil([&] { return engine->Passes() > passesFrom + 300; }, 20s));
    kvtest::Spin(20ms);
    EXPECT_EQ(dialogs_.count(), 1u);

    Sim("FAULT CLEAR");
    const auto clearedAt = engine->Passes();
    ASSERT_TRUE(kvtest::SpinUntil([&] { return engine->Passes() > clearedAt + 20; }, 20s));
    Sim("FAULT DB53 UNREADABLE");
    const auto lostAt = engine->Passes();
    ASSERT_TRUE(kvtest::SpinUntil([&] { return engine->Passes() > lostAt + 300; }, 20s));
    kvtest::Spin(20ms);
    engine->Terminate();
    engine.reset();
    ASSERT_EQ(dialogs_.count(), 2u);
    for (const auto& box : dialogs_.boxes()) {
        EXPECT_EQ(box.text, "Unable to read user timers DB53!!");
        EXPECT_EQ(box.caption, "CPLCReadDB53 - ReadCounter");
    }
}

}  // namespace
