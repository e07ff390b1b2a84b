// The NG bin map of the QM bin summary, opened from the main window's Edit menu: 20 rows of TH
// bin code, QM bin number and description, kept in their 60 registry values, applied to the
// other-reject bins the codes name (side A bin k, side B bin k + 200) and audited row by row.
#include "model/OtherRejectBin.h"
#include "model/OtherRejectBinSorter.h"
#include "platform/registry/Registry.h"
#include "platform/vcl/FormTable.h"
#include "tests/support/TestHome.h"
#include "tests/ui/main/ErrorWindowSupport.h"
#include "ui/main/SystemLog.h"
#include "ui/setup/OtherRejectBinMapQM.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr const char* kKey = "\\Software\\Velmarke\\Kavron\\QuelmMaster\\NGBinConfiguration";

class NGBinMap : public kvtest::ErrorWindowFixture {
protected:
    NGBinMap()
    {
        log_ = std::make_unique<TfrmSystemLog>(nullptr);
        frmSystemLog = log_.get();
        main_->SetLoginState(true, 10, "S123", "Ann Lee");
    }
    ~NGBinMap() override
    {
        frmOtherRejectBinMapQM = nullptr;
        form_.reset();
        frmSystemLog = nullptr;
        log_.reset();
    }
    // The program's start makes the form once.
    TfrmOtherRejectBinMapQM& Create()
    {
        form_ = std::make_unique<TfrmOtherRejectBinMapQM>(nullptr);
        frmOtherRejectBinMapQM = form_.get();
        form_->Sorter = &bins_;
        return *form_;
    }
    static void Put(int row, const AnsiString& code, int number, const AnsiString& text)
    {
        TRegistry reg;
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        reg.OpenKey(kKey, true);
        reg.WriteString("THBinInfo" + std::to_string(row), code);
        reg.WriteInteger("QMBinNumber" + std::to_string(row), number);
        reg.WriteString("QMBinNumberDescription" + std::to_string(row), text);
    }
    static std::vector<AnsiString> Values()
    {
        TRegistry reg;
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        std::vector<AnsiString> names;
        if (reg.OpenKeyReadOnly(kKey)) reg.GetValueNames(names);
        return names;
    }
    static AnsiString StoredCode(int row)
    {
        TRegistry reg;
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        reg.OpenKeyReadOnly(kKey);
        return reg.ReadString("THBinInfo" + std::to_string(row));
    }
    // The Edit menu's item, the script running in the shown form.
    void Open(std::function<void(TfrmOtherRejectBinMapQM&)> script)
    {
        dialogs_.onModal("frmOtherRejectBinMapQM", [script](vcl::TForm& f) {
            script(static_cast<TfrmOtherRejectBinMapQM&>(f));
        });
        main_->mnuOtherRejectBinMapClick(nullptr);
    }
    static void Row(TfrmOtherRejectBinMapQM& f, int n, const AnsiString& code, const AnsiString& qm,
                    const AnsiString& text)
    {
        f.editTHBinInfo[size_t(n - 1)]->setText(code);
        f.meQMBinNo[size_t(n - 1)]->setText(qm);
        f.editBinDescription[size_t(n - 1)]->setText(text);
    }
    std::vector<std::string> AuditLines() const
    {
        std::vector<std::string> out;
        const auto& lines = *log_->txtRESystemLog->Lines();
        for (int i = lines.Count() - 1; i >= 0; --i) out.push_back(lines[i]);  // oldest first
        return out;
    }
    std::vector<std::string> Boxes() const
    {
        std::vector<std::string> out;
        for (const vcl::DialogBox& b : dialogs_.boxes())
            if (b.kind != vcl::DialogBox::kModalForm) out.push_back(b.caption + ": " + b.text);
        return out;
    }
    COtherRejectBin& Bin(unsigned n) { return *bins_.GetBin(n); }

    COtherRejectBinSorter bins_{400};
    std::unique_ptr<TfrmSystemLog> log_;
    std::unique_ptr<TfrmOtherRejectBinMapQM> form_;
};

TEST_F(NGBinMap, AFirstStartWritesTheSixtyValuesAndShowsEmptyRows)
{
    Create();
    EXPECT_EQ(Values().size(), 60u);
    const std::string dump = vcl::DumpForm(*form_);
    for (const char* row :
         {"TfrmOtherRejectBinMapQM frmOtherRejectBinMapQM \"Test Handler NG Bin Configuration (QM "
          "Bin "
          "Summary Feature)\"",
          "TLabel lblBinID", "\"TH Bin\"", "\"QM Bin\"", "\"Bin Description\"",
          "TLabel lblBinList20", "TEdit editTHBinInfo7",
          "\"Must fill in according to format, example AV10\"", "TMaskEdit meQMBinNo20",
          "TEdit editBinDescription1", "TMemo Memo1", "TwButton btnCancel", "TwButton btnOK"})
        EXPECT_NE(dump.find(row), std::string::npos) << row << "\n" << dump;
    EXPECT_EQ(form_->editTHBinInfo[0]->MaxLength(), 5);
    EXPECT_EQ(form_->editBinDescription[0]->MaxLength(), 50);
    EXPECT_EQ(form_->Memo1->Lines()->Strings(1), "AV10: A= Side, V= Vision, 10 = Bin No");
    Open([](TfrmOtherRejectBinMapQM& f) {
        EXPECT_EQ(f.editTHBinInfo[0]->Text(), "");
        EXPECT_EQ(f.meQMBinNo[19]->Text(), "0000");
        f.btnCancel->Click();
    });
}

// One OK press: a new row, a row emptied (both sides of its bin cleared) and a changed number;
// each changed row is one audit line, all with one time stamp, in row order.
TEST_F(NGBinMap, OKAppliesTheRowsToTheirBinsAndAuditsEachChangedRow)
{
    Put(5, "BV30", 7, "Side vision");
    Put(12, "AP91", 12, "Table clear");
    Bin(30).SetQMBinNumber(7);
    Bin(230).SetQMBinNumber(7);
    Bin(230).SetQMBinNumberDescription("Side vision");
    Create();
    Open([](TfrmOtherRejectBinMapQM& f) {
        EXPECT_EQ(f.meQMBinNo[11]->Text(), "0012");
        Row(f, 1, "AV10", "0012", "Bottom Vision Reject A");
        Row(f, 5, "", "0007", "Side vision");
        Row(f, 12, "AP91", "0015", "Table clear");
        f.btnOK->Click();
    });
    EXPECT_EQ(Bin(10).QMBinNumber, 12);
    EXPECT_EQ(Bin(10).QMBinNumberDescription, "Bottom Vision Reject A");
    EXPECT_EQ(Bin(91).QMBinNumber, 15);
    EXPECT_EQ(Bin(30).QMBinNumber, 0);
    EXPECT_EQ(Bin(230).QMBinNumber, 0);
    EXPECT_EQ(Bin(230).QMBinNumberDescription, "");
    EXPECT_EQ(StoredCode(1), "AV10");
    EXPECT_EQ(StoredCode(5), "");
    EXPECT_TRUE(Boxes().empty());

    std::ostringstream got;
    for (const std::string& l : AuditLines()) got << l << "\n";
    std::ifstream in(std::filesystem::path(kvtest::SourceDir()) /
                     "tests/ui/setup/golden/ng-bin-map-audit.txt");
    std::stringstream want;
    want << in.rdbuf();
    EXPECT_EQ(got.str(), want.str());

    // The same again changes nothing and writes no line.
    Open([](TfrmOtherRejectBinMapQM& f) { f.btnOK->Click(); });
    EXPECT_EQ(AuditLines().size(), 3u);
}

// Side B names bin k + 200; a code of another form, number 0 or no number, or a bin the model
// lacks refuses the press with its row's box before any row is applied: the rows above it
// (a changed row and an emptied one) reach no bin, no audit line and not the key.
TEST_F(NGBinMap, ABadCodeInAnyRowRefusesThePressBeforeAnyRowIsApplied)
{
    Put(4, "BV30", 7, "Side vision");
    Bin(30).SetQMBinNumber(7);
    Bin(230).SetQMBinNumber(7);
    Create();
    struct Case {
        const char* code;
        int bin;  // 0: refused
    } cases[] = {{"BP91", 291}, {"AV250", 250}, {"AV7", 7}, {"BV200", 400}, {"av10", 0},
                 {"AX10", 0},   {"CV10", 0},    {"AV", 0},  {"AV0", 0},     {"AVx1", 0},
                 {"BV201", 0},  {"AV401", 0},   {"AV-5", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        if (c.bin) continue;
        dialogs_.clear();
        Open([&](TfrmOtherRejectBinMapQM& f) {
            Row(f, 2, "AV3", "0044", "two");
            Row(f, 4, "", "0007", "Side vision");
            Row(f, 20, c.code, "0033", "twenty");
            f.btnOK->Click();
            // Refused: the form stays open with the entries as typed.
            EXPECT_EQ(f.editTHBinInfo[3]->Text(), "");
            EXPECT_EQ(f.meQMBinNo[3]->Text(), "0007");
            EXPECT_EQ(f.editBinDescription[3]->Text(), "Side vision");
            f.btnCancel->Click();
        });
        EXPECT_EQ(Boxes(), std::vector<std::string>{
                               "TH BinInfo20 Input: Please key in the correct TH BinInfo20 "
                               "according to predefine format !!"});
        EXPECT_EQ(Bin(3).QMBinNumber, 0);
        EXPECT_EQ(Bin(3).QMBinNumberDescription, "");
        EXPECT_EQ(Bin(30).QMBinNumber, 7);
        EXPECT_EQ(Bin(230).QMBinNumber, 7);
        EXPECT_EQ(StoredCode(2), "");
        EXPECT_EQ(StoredCode(4), "BV30");
        EXPECT_TRUE(AuditLines().empty());
    }
    // The form's rows are as the key holds them: the next show offers them again.
    Open([](TfrmOtherRejectBinMapQM& f) {
        EXPECT_EQ(f.editTHBinInfo[1]->Text(), "");
        EXPECT_EQ(f.editTHBinInfo[3]->Text(), "BV30");
        f.btnCancel->Click();
    });
    // The accepted codes name their bins.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        if (!c.bin) continue;
        dialogs_.clear();
        Open([&](TfrmOtherRejectBinMapQM& f) {
            Row(f, 3, c.code, "0033", "three");
            f.btnOK->Click();
        });
        EXPECT_EQ(Bin(unsigned(c.bin)).QMBinNumber, 33);
        EXPECT_TRUE(Boxes().empty());
        EXPECT_EQ(StoredCode(3), c.code);
        Bin(unsigned(c.bin)).SetQMBinNumber(0);
    }
}

}  // namespace
