// The tester window: the model it owns and its log.
#include "links/tester/Tester.h"

#include "model/BinSorter.h"
#include "model/HandlerBin.h"
#include "plc/PLCManager.h"
#include "tests/plc/SoftPlcFixture.h"

#include <gtest/gtest.h>

namespace {

class TesterFormTest : public SoftPlcFixture {
protected:
    TesterFormTest()
    {
        CPLCManager::DestroyInstance();
        CPLCManager::GetInstance()->AddDataBlock(CHandlerBin::CountBlock);
        CPLCManager::GetInstance()->AddDataBlock(CHandlerBin::ResultBlock);
        form_ = std::make_unique<TfrmTester>(nullptr);
    }
    ~TesterFormTest() override
    {
        form_.reset();
        CPLCManager::DestroyInstance();
    }
    std::unique_ptr<TfrmTester> form_;
};

TEST_F(TesterFormTest, BuildsTheModelWithoutAMainWindow)
{
    EXPECT_EQ(form_->Name(), "frmTester");
    EXPECT_EQ(form_->SorterBinCount, 128);
    ASSERT_NE(form_->BinSorter, nullptr);
    EXPECT_EQ(form_->BinSorter->GetBinCount(), 128u);
    EXPECT_NE(form_->HandlerBinSorter, nullptr);
    EXPECT_FALSE(form_->DiagnosticsMode);
}

TEST_F(TesterFormTest, ClosingMinimisesAndKeepsTheLog)
{
    form_->InsertLogLine("first");
    vcl::TCloseAction action = vcl::caHide;
    form_->FormClose(form_.get(), action);
    EXPECT_EQ(action, vcl::caMinimize);
    EXPECT_EQ(form_->txtRETester->Lines()->Count(), 1);
    form_->btnClearClick(form_.get());
    EXPECT_EQ(form_->txtRETester->Lines()->Count(), 0);
}

TEST_F(TesterFormTest, TheTrimmingWriterKeepsFiftyOneLines)
{
    for (int i = 0; i < 80; ++i) form_->InsertLogLine("line " + std::to_string(i));
    form_->InsertTrimmedLogLine("newest");
    auto* lines = form_->txtRETester->Lines();
    EXPECT_EQ(lines->Count(), 51);
    EXPECT_EQ(lines->Strings(0), "newest");
    EXPECT_EQ(lines->Strings(1), "line 79");
    EXPECT_EQ(lines->Strings(50), "line 30");
}

}  // namespace
