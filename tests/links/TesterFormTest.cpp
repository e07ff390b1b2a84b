// The tester window: the model it owns and its log.
#include "links/tester/Tester.h"

#include "hostlink/HostFileLink.h"
#include "platform/rtl/Files.h"
#include "model/BinSorter.h"
#include "model/FlexiBin.h"
#include "model/HandlerBin.h"
#include "platform/registry/Registry.h"
#include "model/LotManagement.h"
#include "hostlink/LotManager.h"
#include "model/QuelmMaster.h"
#include "model/TapeStation.h"
#include "plc/PLCManager.h"
#include "tests/plc/SoftPlcFixture.h"
#include "tests/support/TrimmedLog.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Each test gets a freshly built tester window on top of the soft PLC fixture, drives it through
// its public members and event handlers, and reads the results back from the model objects, the
// log control, the registry or the disk. The constructor replaces the shared PLC manager and
// registers two handler data blocks before it creates the form, and the destructor takes them down
// in the opposite order. Several tests call FormDestroy directly, so that the form's pointers can
// still be inspected after the model has been released.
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

TEST_F(TesterFormTest, TheFlexibleBinAssignmentWorksOnTheFormsSorter)
{
    ASSERT_NE(form_->FlexiBin, nullptr);
    EXPECT_EQ(form_->FlexiBin->MaximumBinCount, 128);
    EXPECT_FALSE(form_->cbTesterRS232ResultDiagnostic->Visible());
    // Program bin 7 gets its name before the mapping is made, so assigning location 5 to it should
    // carry "PASS" over to sorter bin 5.
    form_->BinSorter->GetPgmBin(7)->SetKind(1, "PASS");
    form_->FlexiBin->SetLocationBinPgmBin(5, 7);
    EXPECT_EQ(form_->BinSorter->GetBin(5)->BinName, "PASS");

    // FormDestroy frees it, saving its settings.
    form_->FlexiBin->SetBinFullReachThreshold(40);
    form_->FormDestroy(form_.get());
    EXPECT_EQ(form_->FlexiBin, nullptr);
    TRegistry reg(KEY_READ);
    reg.setRootKey(HKEY_LOCAL_MACHINE);
    // Asserted rather than expected, because the read below means nothing unless the key is open.
    ASSERT_TRUE(reg.OpenKeyReadOnly(CFlexiBin::RegistryKey));
    EXPECT_EQ(reg.ReadInteger("BinFullReachThreshold"), 40);
}

TEST_F(TesterFormTest, TheRS232DiagnosticBoxShowsWhileSerialResultsGoToThePLC)
{
    // The box's visibility is checked straight after construction, so the stored flag has to be in
    // place before a new form is built; changing it under the fixture's form would not exercise
    // that path.
    form_.reset();
    {
        TRegistry reg;
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        reg.OpenKey(CFlexiBin::RegistryKey, true);
        reg.WriteBool("RS232TestResultActivated", true);
    }
    form_ = std::make_unique<TfrmTester>(nullptr);
    EXPECT_TRUE(form_->cbTesterRS232ResultDiagnostic->Visible());
}

TEST_F(TesterFormTest, ClosingMinimisesAndKeepsTheLog)
{
    form_->InsertLogLine("first");
    // Starts at a value other than the expected one, so caMinimize can only have come from the
    // handler.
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

// A long run with the tester diagnostic on: the log holds the window's 51 lines, nothing more.
TEST_F(TesterFormTest, ALongRunKeepsNoMoreThanTheFiftyOneLinesShown)
{
    QTextEdit* editor = form_->txtRETester->Editor();
    kvtest::ExpectTrimmedLogStaysBounded(editor->document(), editor, 51, [&](int i) {
        form_->InsertTrimmedLogLine("10:00:00: Tester 1 | DATA reply " + std::to_string(i));
    });
    EXPECT_EQ(form_->txtRETester->Lines()->Count(), 51);
}

// The lot model the form owns, wired as the other windows reach it, and gone after FormDestroy.
TEST_F(TesterFormTest, OwnsTheLotModelUntilFormDestroy)
{
    for (int n = 1; n <= 12; ++n) {
        // The array counts from 0 while stations are numbered from 1, so station 12 sits at index
        // 11.
        ASSERT_NE(form_->TapeStations[n - 1], nullptr);
        EXPECT_EQ(form_->TapeStations[n - 1]->StationNumber, n);
    }
    ASSERT_NE(form_->QuelmMaster, nullptr);
    ASSERT_NE(form_->OrvoNet1, nullptr);
    ASSERT_NE(form_->OrvoNet2, nullptr);
    EXPECT_EQ(form_->OrvoNet1->Side, "1");
    EXPECT_EQ(form_->OrvoNet2->RegistryKey, "\\Software\\Velmarke\\Kavron\\Orvonet2");
    // These compare pointers: both links must refer to the form's own objects, not to equal
    // copies.
    EXPECT_EQ(form_->OrvoNet1->MasterLink, form_->QuelmMaster);
    EXPECT_EQ(form_->OrvoNet2->TapeStations, form_->TapeStations);
    ASSERT_NE(form_->LotManager, nullptr);
    EXPECT_EQ(form_->LotManager->SideA, form_->OrvoNet1);
    EXPECT_EQ(form_->LotManager->SideB, form_->OrvoNet2);
    EXPECT_FALSE(form_->LotManager->TwinMachine);  // machine type 0
    ASSERT_NE(form_->LotManagement, nullptr);
    EXPECT_TRUE(std::filesystem::is_directory("Report"));

    // A lot started through the form's lot management clears the form's own bins.
    form_->BinSorter->GetBin(1)->SetCurrentCounter(9);
    // Both counters are made non-zero first, otherwise the zero totals after the lot start would
    // prove nothing.
    form_->TapeStations[0]->SetCounterCurrent(4);
    ASSERT_TRUE(form_->LotManagement->StartNewLot("L1"));
    EXPECT_EQ(form_->BinSorter->GetBin(1)->GetTotal(), 0);
    EXPECT_EQ(form_->TapeStations[0]->GetTotal(), 0u);

    form_->FormDestroy(form_.get());
    EXPECT_EQ(form_->QuelmMaster, nullptr);
    EXPECT_EQ(form_->LotManager, nullptr);
    EXPECT_EQ(form_->LotManagement, nullptr);
    EXPECT_EQ(form_->OrvoNet1, nullptr);
    EXPECT_EQ(form_->TapeStations[11], nullptr);
    // A null pointer alone does not show that the object was freed; the line its destructor writes
    // to the log of lot L1 does. The file therefore has to be read after FormDestroy.
    EXPECT_NE(rtl::ReadWholeFile("LogFiles/L1_LotManagementLog.txt")
                  .find("--CLotManagement class object destructor."),
              std::string::npos);
}

}  // namespace
