// The variant's module-timer group: the switch that takes the machine cycle and test times from
// DB98 is read after the 120 labels, created false when missing, saved last, and saved only
// when it changes.
#include "ui/manual/ModuleTimer.h"

#include "platform/registry/Registry.h"
#include "tests/core/SettingsTestSupport.h"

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

}  // namespace
