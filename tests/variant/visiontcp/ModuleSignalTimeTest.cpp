// The module signal-time set-up in the registry and its window: what a first load writes, the
// numbers as the registry holds them, and the window's unlock, apply and reload of all 24 timers
// by a level-10 user.
#include "core/WButton.h"
#include "platform/registry/Registry.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "platform/vcl/UITypes.h"
#include "visiontcp/ModuleSignalTime.h"
#include "tests/support/LoginDropAtBox.h"
#include "visiontcp/ModuleSignalTimeForm.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

namespace {

using M = CModuleSignalTimeMeasurement;

TRegistry& Key()
{
    static TRegistry reg;
    reg.CloseKey();
    reg.setRootKey(HKEY_LOCAL_MACHINE);
    EXPECT_TRUE(reg.OpenKey(M::RegistryKey, true));
    return reg;
}

// A first load on an empty key writes 240 zeros and the 24 labels as their own names; the end
// terms' pass, which handles each label again, reads them back. A stored 65537 loads as 1, a data
// value written by hand survives loads and saves, and a setter given the stored value writes
// nothing.
TEST(ModuleSignalTime, TheRegistryHoldsTheSetUp)
{
    {
        M m;
        EXPECT_TRUE(m.LoadRegistry());
        EXPECT_EQ(m.GetModuleTimeSignalDescription(7), "ModuleTimeSignalDescription7");
        TRegistry& reg = Key();
        int zeros = 0;
        for (int i = 1; i <= 2; ++i)
            for (int j = 1; j <= 24; ++j)
                for (const char* stem :
                     {"PNInput%dSelection%d", "IMQInput%dSelection%d", "IMQInput%dBytes%d",
                      "IMQInput%dBits%d", "IMQDataValue%dSelection%d"}) {
                    char name[40];
                    std::snprintf(name, sizeof name, stem, i, j);
                    zeros += reg.ValueExists(name) && reg.ReadInteger(name) == 0;
                }
        EXPECT_EQ(zeros, 240);
        for (int j = 1; j <= 24; ++j)
            EXPECT_EQ(reg.ReadString("ModuleTimeSignalDescription" + IntToStr(j)),
                      "ModuleTimeSignalDescription" + IntToStr(j));
        EXPECT_TRUE(m.LoadRegistry());
        EXPECT_EQ(m.GetModuleTimeSignalDescription(24), "ModuleTimeSignalDescription24");
        reg.WriteInteger("IMQInput2Bits3", 65537);
        reg.WriteInteger("IMQDataValue2Selection3", -42);
        EXPECT_TRUE(m.LoadRegistry());
        EXPECT_EQ(m.GetIMQInputBits(2, 3), 1);
        reg.DeleteValue("IMQInput1Bytes1");
        m.SetIMQInputBytes(1, 1, 0);  // unchanged: not saved
        EXPECT_FALSE(Key().ValueExists("IMQInput1Bytes1"));
        m.SetModuleTimeSignalDescription(1, "moduletimesignaldescription1");  // case counts
        EXPECT_EQ(Key().ReadString("ModuleTimeSignalDescription1"), "moduletimesignaldescription1");
        EXPECT_TRUE(Key().ValueExists("IMQInput1Bytes1"));
    }  // the destructor saves once more
    EXPECT_EQ(Key().ReadInteger("IMQDataValue2Selection3"), -42);
    EXPECT_EQ(Key().ReadInteger("IMQInput2Bits3"), 1);
}

class ModuleSignalTimeFormTest : public ::testing::Test {
protected:
    ModuleSignalTimeFormTest()
    {
        auto& w = TfrmModuleSignalTimeMeasurement::Wiring();
        w.LoggedIn = [this] { return loggedIn_; };
        w.AccessLevel = [this] { return level_; };
    }
    ~ModuleSignalTimeFormTest() override { TfrmModuleSignalTimeMeasurement::Wiring() = {}; }

    std::unique_ptr<TfrmModuleSignalTimeMeasurement> Open()
    {
        auto f = std::make_unique<TfrmModuleSignalTimeMeasurement>(nullptr);
        f->FormActivate(f.get());
        return f;
    }

    static void Unlock(TfrmModuleSignalTimeMeasurement& f, unsigned short key)
    {
        f.chkAllowChangeLabelAndSettings->OnKeyUp(f.chkAllowChangeLabelAndSettings, key, 0);
    }

    bool loggedIn_ = true;
    int level_ = 10;
    vcl::ScriptedDialogs dialogs_;
};

// A level-10 user unlocks with the function key, sets all 24 timers and applies; the window is
// locked again, and a new window (as at the next start) shows all 24 as applied.
TEST_F(ModuleSignalTimeFormTest, TheTwentyFourTimersAreSavedAndReloaded)
{
    {
        auto f = Open();
        EXPECT_TRUE(f->btnApplySettings->Visible());
        EXPECT_TRUE(f->grpModuleSignal[5]->Visible());
        EXPECT_FALSE(f->cmbPNInput[0][0]->Enabled());
        Unlock(*f, vcl::VK_F3);  // another key unlocks nothing
        EXPECT_FALSE(f->Unlocked());
        Unlock(*f, TfrmModuleSignalTimeMeasurement::kUnlockKey);
        EXPECT_TRUE(f->cmbPNInput[1][23]->Enabled());
        EXPECT_FALSE(f->edtLabel[0]->ReadOnly());
        for (int n = 1; n <= 24; ++n) {
            const size_t k = size_t(n - 1);
            f->edtLabel[k]->setText(n == 24 ? "Twenty-five characters ok" : "Timer " + IntToStr(n));
            for (int i = 0; i < 2; ++i) {
                f->cmbPNInput[size_t(i)][k]->setItemIndex(1 + (n + i) % 2);
                f->cmbIMQInput[size_t(i)][k]->setItemIndex(1 + (n + i) % 3);
                f->meditIMQInputBytes[size_t(i)][k]->setText(
                    n == 5 && i == 0 ? "0120" : "00" + IntToStr(10 + n));
                f->cmbIMQBits[size_t(i)][k]->setItemIndex(1 + (n + i) % 8);
            }
        }
        dialogs_.answer(vcl::IDYES);
        f->btnApplySettings->Click();
        ASSERT_EQ(dialogs_.count(), 1u);
        EXPECT_EQ(dialogs_.boxes()[0].caption, "Module Signal Time - Change Label And Settings");
        EXPECT_EQ(dialogs_.boxes()[0].text, "Proceed to do changes label and settings ?");
        EXPECT_FALSE(f->Unlocked());
        EXPECT_FALSE(f->cmbIMQBits[0][0]->Enabled());
        EXPECT_TRUE(f->meditIMQInputBytes[1][3]->ReadOnly());
    }
    EXPECT_EQ(Key().ReadInteger("IMQInput1Bytes5"), 120);
    EXPECT_EQ(Key().ReadInteger("PNInput2Selection1"), 1);  // 1 + (1 + 1) % 2
    auto f = Open();
    for (int n = 1; n <= 24; ++n) {
        SCOPED_TRACE(n);
        const size_t k = size_t(n - 1);
        EXPECT_EQ(f->edtLabel[k]->Text(),
                  n == 24 ? "Twenty-five characters ok" : "Timer " + IntToStr(n));
        EXPECT_EQ(f->txtCurrentTimer[k]->Text(), "");
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(f->cmbPNInput[size_t(i)][k]->ItemIndex(), 1 + (n + i) % 2);
            EXPECT_EQ(f->cmbIMQInput[size_t(i)][k]->ItemIndex(), 1 + (n + i) % 3);
            EXPECT_EQ(f->meditIMQInputBytes[size_t(i)][k]->Text(),
                      n == 5 && i == 0 ? "0120" : "00" + IntToStr(10 + n));
            EXPECT_EQ(f->cmbIMQBits[size_t(i)][k]->ItemIndex(), 1 + (n + i) % 8);
        }
    }
}

// No: nothing is stored and the window stays unlocked; the next activation shows the stored
// set-up, still unlocked. A stored edge of 5 shows as no selection and is applied as 65535; a
// label longer than the 25 characters one may type is shown in full.
TEST_F(ModuleSignalTimeFormTest, NoStoresNothingAndAnUnknownSelectionComesBackAs65535)
{
    {
        M m;
        m.LoadRegistry();
    }
    Key().WriteInteger("PNInput1Selection2", 5);
    Key().WriteString("ModuleTimeSignalDescription3", "A label of thirty characters!!");
    auto f = Open();
    EXPECT_EQ(f->cmbPNInput[0][1]->ItemIndex(), -1);
    EXPECT_EQ(f->edtLabel[2]->Text(), "A label of thirty characters!!");  // shown in full
    Unlock(*f, TfrmModuleSignalTimeMeasurement::kUnlockKey);
    f->edtLabel[0]->setText("Changed");
    dialogs_.answer(vcl::IDNO);
    f->btnApplySettings->Click();
    EXPECT_TRUE(f->Unlocked());
    EXPECT_EQ(Key().ReadString("ModuleTimeSignalDescription1"), "ModuleTimeSignalDescription1");
    f->FormResize(f.get());
    EXPECT_EQ(f->edtLabel[0]->Text(), "ModuleTimeSignalDescription1");
    EXPECT_TRUE(f->Unlocked());
    dialogs_.answer(vcl::IDYES);
    f->btnApplySettings->Click();
    EXPECT_EQ(Key().ReadInteger("PNInput1Selection2"), 65535);
}

// Nothing closes the window when the login changes: Apply asks level 10 at the press and once
// its box returns, and below it (a lower login, a log-out) stores nothing.
TEST_F(ModuleSignalTimeFormTest, ApplyAsksLevelTenAtThePressAndAfterItsBox)
{
    for (const bool whileTheBoxWaits : {false, true})
        for (const auto& [logged, level] : {std::pair{true, 9}, std::pair{false, 10}}) {
            SCOPED_TRACE(std::to_string(whileTheBoxWaits) + " " + std::to_string(level));
            loggedIn_ = true;
            level_ = 10;
            auto f = Open();
            Unlock(*f, TfrmModuleSignalTimeMeasurement::kUnlockKey);
            f->edtLabel[0]->setText("Changed");
            const auto drop = [&, logged = logged, level = level] {
                loggedIn_ = logged;
                level_ = level;
            };
            dialogs_.clear();
            dialogs_.answer(vcl::IDYES);
            std::optional<kvtest::LoginDropAtBox> atBox;
            if (whileTheBoxWaits)
                atBox.emplace("Proceed to do changes label and settings ?", drop);
            else
                drop();
            f->btnApplySettings->Click();
            ASSERT_EQ(dialogs_.count(), whileTheBoxWaits ? 2u : 1u);
            EXPECT_EQ(dialogs_.last().text, "Access denied !!");
            EXPECT_NE(Key().ReadString("ModuleTimeSignalDescription1"), "Changed");
            EXPECT_FALSE(f->btnApplySettings->Visible());
            EXPECT_FALSE(f->Unlocked());
        }
}

// Below level 10, or logged out: the tabs, the labels and the empty time boxes only. Closing
// from the third page shows the first one when the window comes back.
TEST_F(ModuleSignalTimeFormTest, BelowLevelTenTheTermsAreHidden)
{
    for (const auto& [logged, level] : {std::pair{true, 9}, std::pair{false, 10}}) {
        loggedIn_ = logged;
        level_ = level;
        auto f = Open();
        for (auto* g : f->grpModuleSignal) EXPECT_FALSE(g->Visible());
        EXPECT_FALSE(f->chkAllowChangeLabelAndSettings->Visible());
        EXPECT_FALSE(f->btnApplySettings->Visible());
        EXPECT_TRUE(f->edtLabel[23]->Visible());
        f->ctlPageCtlModuleTimeMeasurement->setActivePageIndex(2);
        f->btnClose->Click();
        EXPECT_EQ(f->ctlPageCtlModuleTimeMeasurement->ActivePageIndex(), 0);
    }
}

}  // namespace
