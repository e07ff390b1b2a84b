// The data-block list against the soft PLC of this process: registering, the list's text order,
// refused numbers and removal, and the registry values the manager keeps.
#include "platform/plc32/Image.h"
#include "platform/plc32/TestHooks.h"
#include "platform/registry/Registry.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "plc/PLCManager.h"
#include "sim/softplc/Config.h"
#include "sim/softplc/SoftPlc.h"
#include "ui/manual/PLCDBList.h"

#include "tests/ui/manual/InProcessSoftPlc.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class PLCDBListFixture : public ::testing::Test, protected InProcessSoftPlc {
protected:
    PLCDBListFixture() { CPLCManager::DestroyInstance(); }
    ~PLCDBListFixture() override { CPLCManager::DestroyInstance(); }
    void Add(const char* text)
    {
        form_.txtDBNumber->setText(text);
        form_.btnRegisterClick(nullptr);
    }
    std::vector<AnsiString> Lines() const
    {
        std::vector<AnsiString> out;
        for (int i = 0; i < form_.lstDB->Items()->Count(); ++i)
            out.push_back(form_.lstDB->Items()->Strings(i));
        return out;
    }

    TfrmPLCDBList form_{nullptr};
};

TEST_F(PLCDBListFixture, RegistersInTextOrderAndKeepsTheRegistryValue)
{
    form_.FormActivate(nullptr);
    Add(" 12 ");
    EXPECT_EQ(form_.txtDBNumber->Text(), "12");
    Add("1");
    Add("10");
    Add("2");
    EXPECT_EQ(Lines(), (std::vector<AnsiString>{"DB 1", "DB 10", "DB 12", "DB 2"}));
    TRegistry reg;
    reg.setRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKey("\\Software\\Velmarke\\Kavron\\PLC\\DataBlocks", false));
    EXPECT_EQ(reg.ReadInteger("DB 12"), 8096);

    dialogs_.clear();
    Add("12");  // already registered
    Add("77");  // no such block in the soft PLC
    for (const char* bad : {"0", "256", "-3", "abc"}) Add(bad);
    ASSERT_EQ(dialogs_.count(), 6u);
    EXPECT_EQ(dialogs_.boxes()[0].text,
              "Unable to register PLC DB!!\nCould be invalid or registered DB.");
    EXPECT_EQ(dialogs_.boxes()[1].text, dialogs_.boxes()[0].text);
    for (size_t i = 2; i < 6; ++i) EXPECT_EQ(dialogs_.boxes()[i].text, "Invalid DB Number!!");
    EXPECT_EQ(form_.txtDBNumber->Text(), "");
    EXPECT_EQ(Lines().size(), 4u);

    dialogs_.clear();
    form_.lstDB->setItemIndex(-1);
    form_.btnUnregisterClick(nullptr);
    form_.lstDB->setItemIndex(2);
    form_.btnUnregisterClick(nullptr);
    ASSERT_EQ(dialogs_.count(), 2u);
    EXPECT_EQ(dialogs_.boxes()[0].text, "No DB selected!!");
    EXPECT_EQ(dialogs_.boxes()[1].text, "Unregistration successful!!");
    EXPECT_EQ(Lines(), (std::vector<AnsiString>{"DB 1", "DB 10", "DB 2"}));
    EXPECT_FALSE(reg.ValueExists("DB 12"));
}

}  // namespace
