// The variant's audit trail closes as its own: the Close button minimises the window without a
// close; a close minimises it and keeps its lines while the program runs, and frees it, its lines
// written, once the main window is closing.
#include "ui/main/SystemLog.h"
#include "ui/main/SystemLogWiring.h"

#include "core/GlobalVariable.h"
#include "platform/rtl/Files.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class VariantSystemLog : public ::testing::Test {
protected:
    VariantSystemLog()
    {
        settings_.PasswordOk = true;
        settings_.AccessLevel = 10;
        SystemLogWiring().Settings = [this] { return &settings_; };
        SystemLogWiring().MainWindowClosing = [this] { return closing_; };
        log_ = new TfrmSystemLog(nullptr);
        frmSystemLog = log_;
        log_->Show();
        log_->AddLogLine("line 1");
        vcl::Application->ProcessMessages();
    }
    ~VariantSystemLog() override
    {
        if (frmSystemLog) delete frmSystemLog;
        frmSystemLog = nullptr;
        SystemLogWiring() = {};
    }
    bool Alive() const { return frmSystemLog == log_; }

    vcl::ScriptedDialogs dialogs_;
    TGlobalVariable settings_;
    bool closing_ = false;
    TfrmSystemLog* log_ = nullptr;
};

TEST_F(VariantSystemLog, TheCloseButtonMinimisesWithoutClosingEvenWhileTheProgramEnds)
{
    closing_ = true;  // a close would free the window now
    log_->btnClose->Click();
    vcl::Application->ProcessMessages();
    ASSERT_TRUE(Alive());
    EXPECT_EQ(log_->WindowState(), vcl::wsMinimized);
    EXPECT_EQ(log_->txtRESystemLog->Lines()->Count(), 1);
}

TEST_F(VariantSystemLog, ACloseMinimisesWhileTheProgramRunsAndFreesOnceTheMainWindowCloses)
{
    log_->Close();
    vcl::Application->ProcessMessages();
    ASSERT_TRUE(Alive());
    EXPECT_EQ(log_->WindowState(), vcl::wsMinimized);
    EXPECT_EQ(log_->txtRESystemLog->Lines()->Get(0), "line 1");

    log_->setWindowState(vcl::wsNormal);
    log_->AddLogLine("line 2");  // its write still waits
    closing_ = true;
    log_->Close();
    vcl::Application->ProcessMessages();
    EXPECT_EQ(frmSystemLog, nullptr);
    EXPECT_EQ(StationAuditTrail(), nullptr);
    EXPECT_EQ(rtl::ReadWholeFile(TfrmSystemLog::FileName), "line 2\r\nline 1\r\n");
    EXPECT_EQ(dialogs_.count(), 0u);
}

}  // namespace
