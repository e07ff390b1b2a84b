// The manual-mode lifespan limit page and the unit-ID page: the change audit, unsigned limits,
// a refused box changing nothing.
#include "lifespan/CounterLifeSpan.h"
#include "platform/registry/Registry.h"
#include "platform/rtl/Clock.h"
#include "plc/PLCUnitIDCounter.h"
#include "tests/support/TestHome.h"
#include "tests/ui/manual/ManualModeFixture.h"

#include <fstream>
#include <iterator>

namespace {

class LifespanLimit : public ManualModeFixture {
protected:
    LifespanLimit()
    {
        global_.AccessLevel = 9;  // the limit page's own level
        life_.TestProbeCounterLimit[4] = 500000;
        form_->Links.LifeSpan = &life_;
        form_->Links.UnitID = &unitID_;
        form_->Links.AddAuditLine = [this](const AnsiString& l) { audit_.push_back(l); };
        form_->Links.StaffID = [] { return AnsiString("S123"); };
        form_->Links.OperatorName = [] { return AnsiString("Ana Lim"); };
        form_->LoadLifeSpanLimitLabels();
        form_->FillLifeSpanPages();
    }
    rtl::ScopedFakeClock clock_;
    CCounterLifeSpan life_;
    CPLCUnitIDCounter unitID_;
    std::vector<AnsiString> audit_;
};

TEST_F(LifespanLimit, AChangeWritesOneLinePerDifferenceAsTheGoldenFileHasThem)
{
    EXPECT_EQ(form_->meditTestProbeCounterLimit[4]->Text(), "0000500000");
    form_->btnChangeCounterLimitClick(nullptr);
    EXPECT_TRUE(audit_.empty()) << "an unedited page writes nothing";

    form_->meditTestProbeCounterLimit[4]->setText("0000600000");
    form_->meditSorterChuteCounterLimit[2]->setText("4294967295");
    form_->meditOtherLifeSpanCounterLimit[0]->setText("12");
    form_->meditOtherLifeSpanLimitLabel[0]->setCaption("Collet tip");
    form_->btnChangeCounterLimitClick(nullptr);
    EXPECT_EQ(life_.TestProbeCounterLimit[4], 600000u);
    EXPECT_EQ(life_.SorterChuteCounterLimit[2], 4294967295u);

    form_->chkActivateUnitIDCounter->setChecked(true);
    std::string got;
    for (const auto& l : audit_) got += l + "\n";
    std::ifstream want(kvtest::SourceDir() + "/tests/ui/manual/golden/lifespan-audit.txt");
    ASSERT_TRUE(want.good());
    EXPECT_EQ(got, std::string(std::istreambuf_iterator<char>(want), {}));
    EXPECT_TRUE(unitID_.Activated);

    // The largest limit is kept through the registry (taken back by a store whose group says
    // activated) and shown again in its ten digits.
    {
        TRegistry reg;
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(reg.OpenKey(life_.RegistryKey, true));
        reg.WriteBool("Activated", true);
    }
    CCounterLifeSpan again;
    EXPECT_EQ(again.SorterChuteCounterLimit[2], 4294967295u);
    form_->FillLifeSpanPages();
    EXPECT_EQ(form_->meditSorterChuteCounterLimit[2]->Text(), "4294967295");
}

TEST_F(LifespanLimit, ABadBoxIsNamedAndNothingIsWrittenOrStored)
{
    for (const char* bad : {"abc", "4294967296", "-1", ""}) {
        SCOPED_TRACE(bad);
        dialogs_.clear();
        form_->meditTestProbeCounterLimit[0]->setText("0000000001");
        form_->meditTestProbeCounterLimit[4]->setText(bad);
        form_->btnChangeCounterLimitClick(nullptr);
        ASSERT_EQ(dialogs_.count(), 1u);
        EXPECT_NE(dialogs_.boxes()[0].text.find("Test Probe 5"), std::string::npos);
        EXPECT_TRUE(audit_.empty());
        EXPECT_EQ(life_.TestProbeCounterLimit[0], 0u);
        EXPECT_EQ(life_.TestProbeCounterLimit[4], 500000u);
    }
}

// The window stays on screen across a log-out or a lower user's login until its next resize: the
// limit page's Change and the unit-ID switch ask the level of the one pressing then. Refused, they
// store, reset and write nothing, and the page goes with its boxes back to what is in force.
TEST_F(LifespanLimit, APressByWhoeverIsLoggedInNowNeedsThePagesLevel)
{
    const int probe1 = CCounterLifeSpan::TestProbeAddress(1);
    const auto db18 = [&] { return plc_.Execute("GET DB18.DBD" + std::to_string(probe1)); };
    ASSERT_EQ(plc_.Execute("SET DB18.DBD" + std::to_string(probe1) + " 1234"), "OK");
    life_.Activated = true;
    form_->FillLifeSpanPages();
    auto* limitTab =
        dynamic_cast<vcl::TTabSheet*>(form_->FindComponent("ctlTabLifeSpanCounterLimit"));
    ASSERT_NE(limitTab, nullptr);
    ASSERT_TRUE(limitTab->TabVisible()) << "level 9 sees the page";
    const std::pair<bool, int> whoPresses[] = {{false, 9}, {true, 5}};  // logged out; a level 5
    for (const auto& [loggedIn, level] : whoPresses) {
        SCOPED_TRACE(std::to_string(loggedIn) + " " + std::to_string(level));
        global_.PasswordOk = true;  // a level 9 opened the page
        global_.AccessLevel = 9;
        form_->FillLifeSpanPages();
        ASSERT_TRUE(limitTab->TabVisible());
        global_.PasswordOk = loggedIn;
        global_.AccessLevel = std::int16_t(level);
        form_->meditSetLimitPasswordLevel->setText("0");
        form_->meditResetErrorPasswordLevel->setText("0");
        form_->meditTestProbeCounterLimit[4]->setText("0000000001");
        form_->chkActivateLifeSpanCounter->setChecked(false);
        dialogs_.clear();
        dialogs_.answer(vcl::IDYES);
        Click("btnChangeCounterLimit");
        EXPECT_EQ(Texts(), (std::vector<AnsiString>{"Manual Mode - LifeSpan Counter Limit | "
                                                    "Master password is not valid (>= Level 9)"}));
        EXPECT_EQ(life_.SetLimitPasswordLevel, 9);
        EXPECT_EQ(life_.ResetErrorPasswordLevel, CCounterLifeSpan().ResetErrorPasswordLevel);
        EXPECT_EQ(life_.TestProbeCounterLimit[4], 500000u);
        EXPECT_TRUE(life_.Activated);
        EXPECT_EQ(db18(), "OK 1234") << "no counter reset";
        EXPECT_TRUE(audit_.empty());
        EXPECT_FALSE(limitTab->TabVisible()) << "the page goes with the level";
        EXPECT_EQ(form_->meditSetLimitPasswordLevel->Text(), "9");
        EXPECT_EQ(form_->meditTestProbeCounterLimit[4]->Text(), "0000500000");

        // The unit-ID switch needs the window's own level.
        dialogs_.clear();
        form_->chkActivateUnitIDCounter->setChecked(true);
        if (loggedIn) {
            EXPECT_TRUE(unitID_.Activated) << "level 5 has the window's level";
            unitID_.SetActivated(false);
            audit_.clear();
            continue;
        }
        EXPECT_EQ(Texts(), (std::vector<AnsiString>{"Manual Mode - Unit ID Counter | Master "
                                                    "password is not valid (>= Level 5)"}));
        EXPECT_FALSE(unitID_.Activated);
        EXPECT_FALSE(form_->chkActivateUnitIDCounter->Checked());
        EXPECT_TRUE(audit_.empty());
    }
}

}  // namespace
