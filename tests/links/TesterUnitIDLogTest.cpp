// The tester window's lines of what the unit-ID tester sent, and the unit-ID tester component it
// holds.
#include "links/tester/CommUnitIDTester.h"
#include "links/tester/Tester.h"
#include "model/HandlerBin.h"
#include "platform/registry/Registry.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "plc/PLCManager.h"
#include "tests/plc/SoftPlcFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace {

using namespace std::chrono_literals;

// The form is built by the tests through Create, not by the constructor, so that a test can
// prepare the clock or the registry before the form exists.
class TesterUnitIDLog : public SoftPlcFixture {
protected:
    TesterUnitIDLog()
    {
        // Dropped first so that the two data blocks go into a new manager and not into one left by
        // an earlier test.
        CPLCManager::DestroyInstance();
        CPLCManager::GetInstance()->AddDataBlock(CHandlerBin::CountBlock);
        CPLCManager::GetInstance()->AddDataBlock(CHandlerBin::ResultBlock);
    }
    ~TesterUnitIDLog() override
    {
        // Members are destroyed after this body, so without the reset the form would still be
        // alive when the manager goes.
        form_.reset();
        CPLCManager::DestroyInstance();
    }
    void Create() { form_ = std::make_unique<TfrmTester>(nullptr); }
    vcl::TStrings* Lines() { return form_->txtRETester->Lines(); }

    // 2026-03-04 10:20:30.
    rtl::ScopedFakeClock clock_{EncodeDate(2026, 3, 4) + EncodeTime(10, 20, 30, 0)};
    std::unique_ptr<TfrmTester> form_;
};

TEST_F(TesterUnitIDLog, TheSameMessageWithinASecondIsOneLineASecondLaterTwo)
{
    Create();
    auto* link = form_->CommUnitIDTester1;
    ASSERT_NE(link, nullptr);
    ASSERT_TRUE(link->OnReceivedData) << "bound by the form";
    link->TriggerEventOnReceivedData("PASS 17");
    // The clock is at 10:20:30.4 now, which prints as the same second, so the repeated line is
    // dropped.
    clock_.Advance(400ms);
    link->TriggerEventOnReceivedData("PASS 17");
    ASSERT_EQ(Lines()->Count(), 1);
    EXPECT_EQ(Lines()->Strings(0), "* UnitID Tester 1 Received Data | 04/03/2026:10:20:30:PASS 17");

    // 1.4 s in all gives 10:20:31, a different text. The newest line is at index 0.
    clock_.Advance(1s);
    link->TriggerEventOnReceivedData("PASS 17");
    ASSERT_EQ(Lines()->Count(), 2);
    EXPECT_EQ(Lines()->Strings(0), "* UnitID Tester 1 Received Data | 04/03/2026:10:20:31:PASS 17");
}

TEST_F(TesterUnitIDLog, InvalidMessagesHaveTheirOwnHeadAndNoLineBreaks)
{
    Create();
    // CR and LF become one space each, hence the two spaces before FORGED.
    form_->CommUnitIDTester1->TriggerEventOnInvalidMsg("BAD\r\nFORGED");
    ASSERT_EQ(Lines()->Count(), 1);
    EXPECT_EQ(Lines()->Strings(0),
              "* UnitID Tester 1 Invalid Msg | 04/03/2026:10:20:30:BAD  FORGED");
}

TEST_F(TesterUnitIDLog, TheLinesAreWrittenWithoutTrimmingWhateverTheBoxes)
{
    Create();
    // 60 lines and the tester's one make 61, with the box unchecked.
    for (int i = 0; i < 60; ++i) form_->InsertLogLine("line " + std::to_string(i));
    EXPECT_FALSE(form_->cbTesterRS232ResultDiagnostic->Checked());
    form_->CommUnitIDTester1->TriggerEventOnReceivedData("X");
    EXPECT_EQ(Lines()->Count(), 61);
}

TEST_F(TesterUnitIDLog, TheRS232BoxShowsWhileTheUnitIDTesterIsInUse)
{
    Create();
    EXPECT_FALSE(form_->cbTesterRS232ResultDiagnostic->Visible());
    // The box is checked on a second form, built after the registry value is written.
    form_.reset();
    TRegistry reg;
    reg.setRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKey(TCommUnitIDTester::RegistryKey, true));
    reg.WriteBool("Activated", true);
    Create();
    EXPECT_TRUE(form_->CommUnitIDTester1->Activated);
    EXPECT_TRUE(form_->cbTesterRS232ResultDiagnostic->Visible());
}

}  // namespace
