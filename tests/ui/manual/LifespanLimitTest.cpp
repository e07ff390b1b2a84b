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

}  // namespace
