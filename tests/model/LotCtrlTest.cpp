// The lot information window over a real lot table: the report of the selected lot (compared
// with its golden layout), the navigator's and grid's rebuilds and the rich-text save.
#include "model/LotCtrl.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "platform/rtl/Files.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Shows the lot window over a table file written by the test and reads the result from its
// rich-text area, its saved file and the dialogs it raised. Open writes the table first and
// creates the form after it, because DoCreate opens the table if it is there. The tests that need
// no table, or a malformed one, build the form themselves. ShowLotReport reports the current
// record, so tests with several lots move the record through the grid or the navigator and look at
// the text again.
struct Lot {
    std::string lotNo;
    std::vector<int> bins;  // Bin1 onwards; the rest blank
    int gt20;
    int total;
};

// Writes the records in the order given; the first one is current when the form opens. The table
// has Bin1 to Bin20, so a lot may carry at most 20 counts.
void CreateLotTable(const std::vector<Lot>& lots)
{
    db::TTable t;
    t.setDatabaseName("Orvo");
    t.setTableName("Lotinfo.DB");
    t.FieldDefs()->Add("LotNo", db::ftString, 20, true);
    t.FieldDefs()->Add("TimeStamp", db::ftString, 30);
    t.FieldDefs()->Add("StaffID", db::ftString, 10);
    for (int n = 1; n <= 20; ++n) t.FieldDefs()->Add("Bin" + std::to_string(n), db::ftInteger);
    t.FieldDefs()->Add("GT20", db::ftInteger);
    t.FieldDefs()->Add("TOTAL", db::ftInteger);
    t.CreateTable();
    t.Open();
    for (const Lot& l : lots) {
        t.Append();
        t.FieldByName("LotNo")->setAsString(l.lotNo);
        t.FieldByName("TimeStamp")->setAsString("03/07/2024 02:05:12 PM");
        t.FieldByName("StaffID")->setAsString("4711");
        // Index 0 goes to Bin1. Fields past the end of the list are not set and stay blank, which
        // is not the same as a count of 0.
        for (size_t i = 0; i < l.bins.size(); ++i)
            t.FieldByName("Bin" + std::to_string(i + 1))->setAsInteger(l.bins[i]);
        t.FieldByName("GT20")->setAsInteger(l.gt20);
        t.FieldByName("TOTAL")->setAsInteger(l.total);
        t.Post();
    }
}

// Reads from the source folder, so the result does not depend on the folder the test runs in.
std::string Golden(const std::string& name)
{
    return rtl::ReadWholeFile(
        (fs::path(kvtest::SourceDir()) / "tests/model/golden" / name).string());
}

class LotCtrlTest : public ::testing::Test {
protected:
    void Open(const std::vector<Lot>& lots)
    {
        CreateLotTable(lots);
        form_ = std::make_unique<TfrmLotCtrl>(nullptr);
        form_->DoCreate();
    }

    // Declared before form_, so the form is destroyed first, while the scripted dialogs still
    // exist.
    vcl::ScriptedDialogs dialogs_;
    std::unique_ptr<TfrmLotCtrl> form_;
};

// 1000 units: bin 1 955 (95 %), bins 3 and 4 at 0, 6 to 20 blank, above bin 20 12 (1 %).
const Lot kL2301{"L2301", {955, 21, 0, 0, 5}, 12, 1000};

TEST_F(LotCtrlTest, TheReportShowsEachBinsUnitsAndWholePercent)
{
    Open({kL2301});
    form_->ShowLotReport();
    EXPECT_EQ(form_->RichEdit1->Text(), Golden("lotreport-L2301.txt"));
    // Strings counts from 0, so this is the eighth line. 955 of 1000 is 95.5 %, shown as 95: the
    // percentage is cut, not rounded.
    EXPECT_EQ(form_->RichEdit1->Lines()->Strings(7), "       1       955        95%");
}

TEST_F(LotCtrlTest, ALotWithoutUnitsShowsOnlyNA)
{
    // A total of 0 leaves nothing to take a percentage of; neither header nor bin lines appear.
    Open({{"L0", {}, 0, 0}});
    form_->ShowLotReport();
    EXPECT_EQ(form_->RichEdit1->Text(), "NANA");
}

TEST_F(LotCtrlTest, OnlyMovingThroughTheLotsRebuildsTheReport)
{
    Open({kL2301, {"L2302", {50}, 0, 100}});
    // A click on the second lot's row: the row becomes current, then the cell-click event.
    form_->DBGrid1->SelectRow(1);
    form_->DBGrid1->OnCellClick(form_->DBGrid1->Columns()->Items(0));
    EXPECT_NE(form_->RichEdit1->Text().find("Lot No     :L2302"), std::string::npos);
    EXPECT_NE(form_->RichEdit1->Text().find("       1        50        50%"), std::string::npos);

    form_->ctlDBNavigator->BtnClick(vcl::nbFirst);
    EXPECT_NE(form_->RichEdit1->Text().find("Lot No     :L2301"), std::string::npos);
    // Refresh moves nothing and builds nothing: the area keeps what it showed.
    form_->RichEdit1->setText("kept");
    form_->ctlDBNavigator->BtnClick(vcl::nbRefresh);
    EXPECT_EQ(form_->RichEdit1->Text(), "kept");
    // Next must arrive at the second lot, which also proves that the refresh left the first one
    // current.
    form_->ctlDBNavigator->BtnClick(vcl::nbNext);
    EXPECT_NE(form_->RichEdit1->Text().find("Lot No     :L2302"), std::string::npos);
}

TEST_F(LotCtrlTest, SaveWritesTheReportAsRichTextUnderTheNameTyped)
{
    Open({kL2301});
    form_->ShowLotReport();

    // Cancelling the name prompt ends the save at once: one dialog, no file and no message.
    dialogs_.setDefaultAnswer(vcl::IDCANCEL);
    form_->btnSave->Click();
    EXPECT_EQ(dialogs_.count(), 1u);
    EXPECT_EQ(dialogs_.last().caption, "Save File");
    EXPECT_EQ(dialogs_.last().text, "Filename");
    EXPECT_FALSE(fs::exists("L2301.RTF"));

    dialogs_.clear();
    // An answer of 0 accepts the proposed name, so a second box follows with the outcome.
    dialogs_.setDefaultAnswer(0);
    form_->btnSave->Click();  // the proposal, as it stands
    ASSERT_EQ(dialogs_.count(), 2u);
    EXPECT_EQ(dialogs_.boxes()[1].caption, "Lot Control");
    EXPECT_EQ(dialogs_.boxes()[1].text, "Saved into file L2301.RTF");
    const std::string rtf = rtl::ReadWholeFile("L2301.RTF");
    // rfind with position 0 matches only at the start, so this asks whether the file begins as
    // rich text.
    EXPECT_EQ(rtf.rfind("{\\rtf", 0), 0u);
    EXPECT_NE(rtf.find("Lot No     :L2301"), std::string::npos);

    // A folder that is not there: a clear error, nothing claimed.
    dialogs_.clear();
    dialogs_.answerInput("missing/L2301.RTF");
    form_->btnSave->Click();
    ASSERT_EQ(dialogs_.count(), 2u);
    EXPECT_EQ(dialogs_.boxes()[1].text.rfind("Unable to save into file missing/L2301.RTF", 0), 0u);
}

TEST_F(LotCtrlTest, ALotNumberThatIsNoFileNameIsNotProposed)
{
    // The lot number holds a path separator and would lead out of the folder, so a fixed name is
    // proposed in its place.
    Open({{"..\\L9", {1}, 0, 1}});
    dialogs_.setDefaultAnswer(vcl::IDCANCEL);
    form_->btnSave->Click();
    EXPECT_EQ(dialogs_.last().value, "LotReport.RTF");
}

TEST_F(LotCtrlTest, NoLotTableYetLeavesAnEmptyWindow)
{
    form_ = std::make_unique<TfrmLotCtrl>(nullptr);
    form_->DoCreate();
    // A missing table is no error: the form is created with the table closed, and the report call
    // does nothing and raises no box.
    EXPECT_FALSE(form_->dboTableLotCtrl->Active());
    form_->ShowLotReport();
    EXPECT_EQ(form_->RichEdit1->Text(), "");
    EXPECT_EQ(dialogs_.count(), 0u);
    // A table made meanwhile is opened at the next showing.
    CreateLotTable({kL2301});
    form_->FormShow(form_.get());
    EXPECT_TRUE(form_->dboTableLotCtrl->Active());
}

TEST_F(LotCtrlTest, ARecordWithoutItsCountsIsRefusedAndTheReportKept)
{
    {
        // The inner block ends this table object before the form opens the same file.
        db::TTable t;
        t.setDatabaseName("Orvo");
        t.setTableName("Lotinfo.DB");
        t.FieldDefs()->Add("LotNo", db::ftString, 20, true);
        // Bin1 is a text field holding a word, and the total fields are absent, so the counts
        // cannot be read as numbers.
        t.FieldDefs()->Add("Bin1", db::ftString, 10);
        t.CreateTable();
        t.Open();
        t.Append();
        t.FieldByName("LotNo")->setAsString("L1");
        t.FieldByName("Bin1")->setAsString("many");
        t.Post();
    }
    form_ = std::make_unique<TfrmLotCtrl>(nullptr);
    form_->DoCreate();
    form_->RichEdit1->setText("kept");
    form_->ShowLotReport();
    // The old text survives, so the area must not be cleared before the whole record has been
    // read.
    EXPECT_EQ(form_->RichEdit1->Text(), "kept");
    ASSERT_EQ(dialogs_.count(), 1u);
    EXPECT_EQ(dialogs_.last().text.rfind("The lot record cannot be shown: ", 0), 0u);
}

}  // namespace
