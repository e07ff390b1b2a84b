// The variant's module-timer group: the switch that takes the machine cycle and test times from
// DB98 is read after the 120 labels, created false when missing, saved last, and saved only
// when it changes.
#include "ui/manual/ModuleTimer.h"

#include "platform/registry/Registry.h"
#include "tests/core/SettingsTestSupport.h"
#include "tests/ui/manual/ModuleTimerWindow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr const char* Key = "\\Software\\Velmarke\\Kavron\\ModuleTimer";

template <class Fn>
auto OnKey(Fn fn)
{
    TRegistry reg;
    reg.setRootKey(HKEY_LOCAL_MACHINE);
    EXPECT_TRUE(reg.OpenKey(Key, true));
    return fn(reg);
}

std::vector<std::string> Names()
{
    return OnKey([](TRegistry& r) {
        std::vector<std::string> names;
        r.GetValueNames(names);
        return names;
    });
}

bool Switch()
{
    return OnKey([](TRegistry& r) { return r.ReadBool("ActivateReadMcCycleTestTime"); });
}

AnsiString Label3()
{
    return OnKey([](TRegistry& r) { return r.ReadString("ModuleTimerLabel3"); });
}

class VariantModuleTimer : public ::testing::Test {
protected:
    VariantModuleTimer() { kvtest::DeleteTrees(); }
};

TEST_F(VariantModuleTimer, AFirstStartCreatesTheSwitchOffAfterTheLabels)
{
    CModuleTimer timer;
    EXPECT_FALSE(timer.ActivateReadMcCycleTestTime);
    const auto names = Names();
    ASSERT_EQ(names.size(), 121u);
    EXPECT_EQ(names.front(), "ModuleTimerLabel1");
    EXPECT_EQ(names[119], "ModuleTimerLabel120");
    EXPECT_EQ(names.back(), "ActivateReadMcCycleTestTime");
    EXPECT_FALSE(Switch());
}

TEST_F(VariantModuleTimer, TheSwitchIsStoredWhenItChangesAndLoadedAtTheNextStart)
{
    {
        CModuleTimer timer;
        timer.SetActivateReadMcCycleTestTime(true);
        EXPECT_TRUE(Switch());
        // An equal value saves nothing: a label changed behind its back stays.
        OnKey([](TRegistry& r) {
            r.WriteString("ModuleTimerLabel3", "Changed elsewhere");
            return 0;
        });
        timer.SetActivateReadMcCycleTestTime(true);
        EXPECT_EQ(Label3(), "Changed elsewhere");
    }
    CModuleTimer next;
    EXPECT_TRUE(next.ActivateReadMcCycleTestTime);
    next.SetActivateReadMcCycleTestTime(false);
    EXPECT_FALSE(Switch());
    EXPECT_EQ(Label3(), "Changed elsewhere") << "the save writes the labels the object loaded";
}

using VariantModuleTimerWindow = kvtest::ModuleTimerWindow;

// Here the calculation page, the label switch and Apply carry no level: restored by anyone
// logged in they are there, and Apply itself asks for the administrator's level 10 of the one
// pressing, before its question and after it, with its own box.
TEST_F(VariantModuleTimerWindow, AnIconOfTheMainWindowWhoseApplyAsksForTheAdministrator)
{
    const std::string denied =
        "Access denied !!\nMake sure you have administrator access before continue !!";
    EXPECT_EQ(host_.MDIChildCount(), 1);
    EXPECT_EQ(host_.MDIChildren(0), form_);
    EXPECT_TRUE(form_->Visible());
    EXPECT_EQ(form_->WindowState(), vcl::wsMinimized);
    Login(0);
    Restore();
    EXPECT_FALSE(form_->btnChangeLabelAndTimer->Visible()) << "nobody logged in";
    Login(5);
    Minimise();
    Restore();
    ASSERT_TRUE(form_->btnChangeLabelAndTimer->Visible());
    EXPECT_TRUE(form_->ctlTabMachineTimingCalc->TabVisible());
    ExpectApplyShownWhole("ModuleTimer-halbreck-variant.png");
    const std::string stored = StoredLabel1();
    form_->edtLabel[0]->setText("Level five");
    dialogs_.answer(vcl::IDYES);
    form_->btnChangeLabelAndTimer->Click();
    EXPECT_EQ(Boxes(), std::vector<std::string>{denied});
    EXPECT_EQ(StoredLabel1(), stored);
    ExpectApplyRefused(10, {5, 0}, denied);
}

}  // namespace
