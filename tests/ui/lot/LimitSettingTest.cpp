// The yield alert check, the alert limits' registry values and their change audit.
#include "platform/registry/Registry.h"
#include "platform/rtl/Clock.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "ui/lot/LimitSetting.h"
#include "ui/main/SystemLog.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace {

// Drives the alert limits form without showing it, with scripted dialogs and a fixed clock in
// place from before the form is created. The tests type into the form's controls, click OK to have
// the values taken, audited and stored, and then feed bin counts to the alert check. Results are
// read back from the yield captions, the alert text, the registry and the system log. Yields count
// from a baseline, so a test makes a first check to set it before a check that is meant to alert.
class LimitSetting : public ::testing::Test {
protected:
    LimitSetting()
    {
        log_ = std::make_unique<TfrmSystemLog>(nullptr);
        frmSystemLog = log_.get();
        form_ = std::make_unique<TfrmLimitSetting>(nullptr);
        form_->AlertActive = true;
    }
    ~LimitSetting() override
    {
        // The form goes before the log, and the global pointer is cleared before the log it points
        // to is destroyed, so neither is left pointing at a dead log.
        form_.reset();
        frmSystemLog = nullptr;
        log_.reset();
    }
    // One check: bin counts by bin number, the total tested, the taped quantities' texts.
    bool Check(std::initializer_list<std::pair<int, int>> bins, int total,
               std::array<AnsiString, 6> taped = {})
    {
        std::array<int32_t, 64> counts{};
        // Bin numbers start at 1 and the array at 0, so bin 64 lands in the last slot; a test may
        // only pass bins 1 to 64 here.
        for (auto [bin, n] : bins) counts[size_t(bin - 1)] = n;
        const std::array<int32_t, 6> tapes{};
        // Cleared before each check, so the text afterwards comes from that check alone.
        alert_.clear();
        return form_->CheckAlert(counts.data(), total, tapes.data(), taped, alert_);
    }
    void Tick(int entry, int bin, const char* limit)
    {
        auto& e = form_->Entry[size_t(entry)];
        e.cbSelect->setChecked(true);
        // Bin numbers below ten are typed with a leading zero, so 3 goes in as "03".
        e.meBinNo->setText(bin < 10 ? "0" + std::to_string(bin) : std::to_string(bin));
        e.meLimit->setText(limit);
    }
    AnsiString Yield(int entry) const { return form_->Entry[size_t(entry)].stYield->Caption(); }
    std::vector<AnsiString> AuditLines() const
    {
        std::vector<AnsiString> out;
        const auto& lines = *log_->txtRESystemLog->Lines();
        // The log control holds its newest line first, hence the walk from the end.
        for (int i = lines.Count() - 1; i >= 0; --i) out.push_back(lines[i]);  // oldest first
        return out;
    }

    vcl::ScriptedDialogs dialogs_;
    // Day 46023 is 1 January 2026 and the half is noon, which gives the audit lines their fixed
    // stamp of 01/01/2026, 12:00:00.
    rtl::ScopedFakeClock clock_{46023.5};
    std::unique_ptr<TfrmSystemLog> log_;
    std::unique_ptr<TfrmLimitSetting> form_;
    AnsiString alert_;
};

TEST_F(LimitSetting, TheDefaultsAreStoredWithLimitsAsDoubles)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly("Software\\KAVRON\\Alert"));
    EXPECT_EQ(reg.ReadInteger("DenomCounter"), 1);
    EXPECT_EQ(reg.ReadInteger("NumerMinQty"), 10);
    EXPECT_EQ(reg.ReadString("BinCDescription"), "Optical Test");
    EXPECT_EQ(reg.ReadInteger("BinNoF"), 6);
    // The limit is kept as the eight raw bytes of a double, not as text.
    EXPECT_EQ(reg.GetDataType("BinALimit"), rdBinary);
    EXPECT_EQ(reg.GetDataSize("BinALimit"), 8);
    EXPECT_EQ(form_->meNumerMinQty->Text(), "010");
    EXPECT_EQ(Yield(0), "NA");
}

TEST_F(LimitSetting, TheCheckBaselinesComparesStrictlyAndRebaselinesTheAlert)
{
    form_->rgDenomCounter->setItemIndex(0);  // total tested
    Tick(0, 1, "10.0");                      // A: bin 1 over 10 %
    Tick(2, 3, "10.0");                      // C: bin 3 over 10 %
    form_->btnOKClick(nullptr);
    // The switch is set again after OK because a check with it off computes nothing.
    form_->AlertActive = true;
    struct Step {
        std::initializer_list<std::pair<int, int>> bins;
        int total;
        bool alert;
        const char* yieldA;
        const char* yieldC;
    };
    // Baseline at 100 tested; then A reaches exactly 10 % (no alert), below the minimum count,
    // and over: A alerts first and C waits for the next check.
    const Step steps[] = {
        {{{1, 5}, {3, 5}}, 100, false, "0.0%   ( 00 / 01 )", "0.0%   ( 00 / 01 )"},
        {{{1, 25}, {3, 5}}, 300, false, "10.0%   ( 20 / 200 )", "0.0%   ( 00 / 200 )"},
        {{{1, 14}, {3, 5}}, 140, false, "22.5%   ( 09 / 40 )", "0.0%   ( 00 / 40 )"},
        {{{1, 30}, {3, 30}}, 200, true, "25.0%   ( 25 / 100 )", "0.0%   ( 00 / 40 )"},
        {{{1, 31}, {3, 31}}, 210, true, "10.0%   ( 01 / 10 )", "23.6%   ( 26 / 110 )"},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        const Step& s = steps[i];
        // Step 2 starts from a fresh baseline of 5 in 100, since its total of 140 is below step
        // 1's 300.
        if (i == 2) form_->ResetAlertBaselines(), Check({{1, 5}, {3, 5}}, 100);
        EXPECT_EQ(Check(s.bins, s.total), s.alert) << "step " << i;
        EXPECT_EQ(Yield(0), s.yieldA) << "step " << i;
        EXPECT_EQ(Yield(2), s.yieldC) << "step " << i;
    }
    EXPECT_EQ(alert_, "Alert for Bin No.3 [Optical Test] yield 23.6% > 10.0% limit !");
}

TEST_F(LimitSetting, ATapeReelSumGoingBackRebaselinesEveryEntry)
{
    form_->rgDenomCounter->setItemIndex(1);
    // With a limit of zero, a count that reaches the minimum quantity is enough to alert.
    Tick(0, 1, "00.0");
    form_->btnOKClick(nullptr);
    form_->AlertActive = true;
    EXPECT_FALSE(Check({{1, 0}}, 0, {"100", "", "", "", "", ""}));
    // The denominator is the growth of the summed tape texts, 150 - 100 = 50, so 20 parts make 40
    // %; the total tested stays 0 and plays no part.
    EXPECT_TRUE(Check({{1, 20}}, 0, {"150", "x", "", "", "", ""}));  // "x" counts 0
    EXPECT_FALSE(Check({{1, 40}}, 0, {"50", "", "", "", "", ""}));   // went back: fresh baseline
    EXPECT_EQ(Yield(0), "0.0%   ( 00 / 01 )");
}

// Only bins 1 to 64 are read: any other bin number counts nothing.
TEST_F(LimitSetting, ABinOutsideTheSixtyFourCountsNothing)
{
    form_->rgDenomCounter->setItemIndex(0);
    for (int bin : {0, 70}) {
        // Set directly on the entry, because OK ignores a number such as 70 and would keep the old
        // bin.
        form_->Entry[0].BinNo = bin;
        form_->Entry[0].cbSelect->setChecked(true);
        form_->ResetAlertBaselines();
        Check({{64, 50}}, 100);
        // The denominator still moves from 100 to 1000, hence 900 in the caption, while the rise
        // in bin 64 must not leak into the entry's count.
        EXPECT_FALSE(Check({{64, 500}}, 1000));
        EXPECT_EQ(Yield(0), "0.0%   ( 00 / 900 )") << bin;
    }
}

TEST_F(LimitSetting, WithTheSwitchOffNothingIsComputed)
{
    form_->AlertActive = false;
    EXPECT_FALSE(Check({{1, 50}}, 100));
    EXPECT_EQ(Yield(0), "NA");
}

TEST_F(LimitSetting, OKTakesTheFieldsAuditsThemAndStoresThem)
{
    form_->meNumerMinQty->setText("005");
    form_->Entry[1].meBinNo->setText("70");
    form_->Entry[3].editDescription->setText("Leak\r\nTest");
    form_->rgDenomCounter->setItemIndex(0);
    form_->btnOKClick(nullptr);
    EXPECT_EQ(form_->MinimumCount(), 10);
    EXPECT_EQ(form_->Entry[1].BinNo, 2);  // 70 is ignored
    // The audit records what was typed, even where it is not taken: 5 and bin 70 appear as After
    // values while 10 and bin 2 stay in force. An entry's line carries all four of its values,
    // changed or not, and the line break in the description becomes two spaces.
    const std::vector<AnsiString> want = {
        "01/01/2026, 12:00:00, , , Alert Limit: \"Minimum Qty )\", Before: \"10\", After: \"5\"",
        "01/01/2026, 12:00:00, , , Alert Limit: \"vs Counter (Denominator) )\", Before: \"Tape "
        "Reel\", After: \"Total Tested\"",
        "01/01/2026, 12:00:00, , , Alert Limit: \"Bin No.2:  \", Activation Before: \"0\", "
        "Activation After: \"0\", BinBNo Before: \"2\", BinBNo After: \"70\", BinBDescription "
        "Before: \"Static Test\", BinBDescription After: \"Static Test\", BinBLimit Before: "
        "\"0.00\", BinBLimit After: \"0.00\"",
        "01/01/2026, 12:00:00, , , Alert Limit: \"Bin No.4:  \", Activation Before: \"0\", "
        "Activation After: \"0\", BinDNo Before: \"4\", BinDNo After: \"4\", BinDDescription "
        "Before: \"Bin 4\", BinDDescription After: \"Leak  Test\", BinDLimit Before: \"0.00\", "
        "BinDLimit After: \"0.00\"",
    };
    EXPECT_EQ(AuditLines(), want);
    TRegistry reg;
    reg.OpenKeyReadOnly("Software\\KAVRON\\Alert");
    EXPECT_EQ(reg.ReadInteger("NumerMinQty"), 10);
    EXPECT_EQ(reg.ReadInteger("BinNoB"), 2);
    // Unchanged, OK adds nothing more.
    form_->FormShow(nullptr);
    form_->btnOKClick(nullptr);
    EXPECT_EQ(AuditLines().size(), want.size());
}

// Every field is converted before the first line: a refused OK leaves no line and no value.
TEST_F(LimitSetting, AFieldThatDoesNotConvertRefusesOKWithoutAnyLine)
{
    // A valid change next to the bad one: the minimum count staying at 10 shows that nothing is
    // taken in part.
    form_->meNumerMinQty->setText("020");
    form_->Entry[4].meLimit->setText("");
    // The mask is removed so that the field can hold a letter, which then fails to convert.
    form_->Entry[4].meLimit->setEditMask("");
    form_->Entry[4].meLimit->setText("x");
    form_->btnOKClick(nullptr);
    ASSERT_EQ(dialogs_.count(), 1u);
    EXPECT_TRUE(AuditLines().empty());
    EXPECT_EQ(form_->MinimumCount(), 10);
}

}  // namespace
