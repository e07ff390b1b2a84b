// The module timers' labels in the registry and the window's cycle-time calculator (the worker
// thread's refresh of DB98 is tested with the thread).
#include "platform/plc32/Image.h"
#include "platform/plc32/TestHooks.h"
#include "platform/registry/Registry.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "sim/softplc/Config.h"
#include "sim/softplc/SoftPlc.h"
#include "ui/manual/ModuleTimer.h"
#include "ui/manual/ModuleTimerForm.h"

#include "tests/ui/manual/InProcessSoftPlc.h"
#include "tests/ui/manual/ModuleTimerWindow.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class ModuleTimers : public ::testing::Test, protected InProcessSoftPlc {
protected:
    ModuleTimers() {}
};

TEST_F(ModuleTimers, LabelsSeedTheRegistryAndKeepWhatItHolds)
{
    {
        TRegistry reg;
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(reg.OpenKey("\\Software\\Velmarke\\Kavron\\ModuleTimer", true));
        reg.WriteString("ModuleTimerLabel7", "Mine");
    }
    CModuleTimer timers;
    EXPECT_EQ(timers.TimerLabel[6], "Mine");
    EXPECT_EQ(timers.TimerLabel[0], "TimerLabel 1");
    TRegistry reg;
    reg.setRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKey("\\Software\\Velmarke\\Kavron\\ModuleTimer", false));
    EXPECT_EQ(reg.ReadString("ModuleTimerLabel1"), "Insertion1 Up/Down");
    EXPECT_EQ(reg.ReadString("ModuleTimerLabel96"), "High Yield Bin 10");
    EXPECT_EQ(reg.ReadString("ModuleTimerLabel114"), "Vision A8/B4");
    EXPECT_EQ(reg.ReadString("ModuleTimerLabel115"), "TimerLabel 115");
}

TEST_F(ModuleTimers, CalculatorTable)
{
    TfrmModuleTimer form(nullptr);
    const auto set = [&](const char* name, const char* v) { form.Box(name)->setText(v); };
    const auto get = [&](const char* name) { return form.Box(name)->Text(); };
    set("txtTestTime", "80");
    set("txtMechanicalTime", "60");
    set("txtIndexTime", "30");
    set("txtTurretIndexTime", "30");
    set("txtTestTableIndexTime", "30");
    form.btnCalculateNormalMCClick(nullptr);
    EXPECT_EQ(get("txtTestModuleTime"), "140");
    EXPECT_EQ(get("txtCycleTime"), "170");
    EXPECT_EQ(get("txtUPH"), "21177");
    EXPECT_EQ(get("txtTurretCycleTime"), "140");
    EXPECT_EQ(get("txtTestTableTime"), "170");

    set("txtPATestTime", "400");
    set("txtPAMechanicalTime", "60");
    set("txtPATestTableShortCycleTime", "81");
    set("txtPATestTableIndex1Time", "30");
    set("txtPATestTableIndex2Time", "30");
    set("txtPATurretIndexTime", "30");
    form.btnCalculatePaMCClick(nullptr);
    EXPECT_EQ(get("txtPATotalCycleTimeFor2Cycle"), "601");
    EXPECT_EQ(get("txtPACycleTime"), "301");
    EXPECT_EQ(get("txtPAUph"), "11961");
    EXPECT_EQ(get("txtPATurretTime"), "601");

    // A box without a number stops the calculation there, with a box.
    set("txtIndexTime", "x");
    form.btnCalculateNormalMCClick(nullptr);
    EXPECT_EQ(dialogs_.count(), 1u);
    EXPECT_EQ(get("txtCycleTime"), "170");
}

using ModuleTimerWindow = kvtest::ModuleTimerWindow;

// The window waits from the start as an icon in the main window. Restored, its calculation page,
// label switch and Apply are there for level 10 only, Apply shown whole; Apply asks the level of
// the one pressing, and again once its question returns, since the controls are gated only at a
// resize. Closing it makes it an icon again.
TEST_F(ModuleTimerWindow, AnIconOfTheMainWindowWhoseApplyIsForLevelTenOfTheOneWhoPresses)
{
    EXPECT_EQ(host_.MDIChildCount(), 1);
    EXPECT_EQ(host_.MDIChildren(0), form_);
    EXPECT_TRUE(form_->Visible());
    EXPECT_EQ(form_->WindowState(), vcl::wsMinimized);
    for (const int level : {0, 9, 10}) {
        SCOPED_TRACE(level);
        Login(level);
        Minimise();
        Restore();
        EXPECT_EQ(form_->btnChangeLabelAndTimer->Visible(), level == 10);
        EXPECT_EQ(form_->chkAllowChangeModuleTimerLabels->Visible(), level == 10);
        EXPECT_EQ(form_->ctlTabMachineTimingCalc->TabVisible(), level == 10);
    }
    ExpectApplyShownWhole("ModuleTimer-halbreck.png");
    ExpectApplyRefused(10, {9, 0}, "Master password is not valid (>= Level 10)");
    form_->btnCloseClick(nullptr);
    kvtest::Spin(std::chrono::milliseconds(50));
    EXPECT_EQ(form_->WindowState(), vcl::wsMinimized);
}

}  // namespace
