// The flexible bin viewer over the real assignment, sorter and soft PLC (in this process): the
// location map pages, the program-bin lookup, the read-back pages of DB183/DB184 and the latest
// result lookup.
#include "model/FlexiBinForm.h"

#include "model/BinSorter.h"
#include "model/FlexiBin.h"
#include "model/PgmBin.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "plc/PLCUserSettings.h"
#include "tests/model/ModelTestSupport.h"
#include "tests/plc/SoftPlcFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Builds the chain from the bottom up: settings and sorter, the assignment linked to both, then
// the form that asks for sorter and assignment through callbacks.
class FlexiBinFormTest : public SoftPlcFixture {
protected:
    FlexiBinFormTest()
    {
        // Written before the settings object exists, so that object cannot pick up an earlier
        // value.
        kvtest::PutInteger("\\Software\\Velmarke\\Kavron\\PLC\\UserSettings", "Activated", 1);
        userSettings_ = std::make_unique<CPLCUserSettings>();
        sorter_ = std::make_unique<CBinSorter>(128);
        CFlexiBinLinks links;
        links.Sorter = sorter_.get();
        links.UserSettings = userSettings_.get();
        flexi_ = std::make_unique<CFlexiBin>(128, links);
        form_ = std::make_unique<TfrmFlexiBin>(nullptr);
        // The callbacks read the fixture's members when called, so they return whatever object is
        // held at that moment.
        form_->Sorter = [this] { return sorter_.get(); };
        form_->FlexiBin = [this] { return flexi_.get(); };
        // The assignment is given no link to the form, yet its lookups fill two of the form's
        // fields. This global is the one connection the fixture makes for that.
        frmFlexiBin = form_.get();
    }
    // Runs before the members are destroyed, so the global no longer points at the form once the
    // form goes.
    ~FlexiBinFormTest() override
    {
        form_->Hide();
        frmFlexiBin = nullptr;
    }

    // Hides first, so that a second call is a real showing and not a call on a form already
    // visible.
    void Show()
    {
        form_->Hide();
        form_->Show();
    }
    // Calls the click handler itself after moving the index. The DB selection differs: there
    // setItemIndex alone starts the read.
    void SelectLine(int k)
    {
        form_->PgmBinToLocBinMapList->setItemIndex(k);
        form_->PgmBinToLocBinMapListClick(form_->PgmBinToLocBinMapList);
    }
    // Word n of DB183 or DB184 in the soft PLC: the location bin of program bin n.
    void SetReadBack(int db, int pgmBin, int locBin)
    {
        // Words are two bytes wide, so program bin 7 is at DBW14.
        Set("DB" + std::to_string(db) + ".DBW" + std::to_string(2 * pgmBin), locBin);
    }
    // Rows and location bins count from 1 in these helpers, the form's arrays from 0.
    std::string Row(int j) const { return form_->meditLocBin[size_t(j - 1)]->Text(); }
    std::string Location(int b) const { return form_->txtMEditSortBinPB[size_t(b - 1)]->Text(); }
    void Lookup(const std::string& text)
    {
        form_->edEnterPgmBinNo->setText(text);
        form_->btGetPgnBinNoInfo->Click();
    }

    // Destruction runs in reverse order: the form goes first, then the assignment, then the sorter
    // and settings whose raw pointers it holds.
    vcl::ScriptedDialogs dialogs_;
    std::unique_ptr<CPLCUserSettings> userSettings_;
    std::unique_ptr<CBinSorter> sorter_;
    std::unique_ptr<CFlexiBin> flexi_;
    std::unique_ptr<TfrmFlexiBin> form_;
};

TEST_F(FlexiBinFormTest, TheTableMakesEveryFieldOfItsPages)
{
    EXPECT_EQ(form_->Caption(), "FlexiBin");
    EXPECT_EQ(form_->PageControl1->PageCount(), 4);
    EXPECT_EQ(form_->PageControl1->ActivePage(), form_->tsLB1to64);
    // The first and last bin of both pages, where an error of one would put a field on the wrong
    // page.
    for (int b : {1, 64, 65, 128}) {
        const std::string name = "txtMEditSortBin" + std::to_string(b) + "PB";
        auto* field = form_->find<vcl::TMaskEdit>(name);
        ASSERT_NE(field, nullptr) << name;
        EXPECT_EQ(field, form_->txtMEditSortBinPB[size_t(b - 1)]);
        EXPECT_EQ(field->Parent(), b <= 64 ? form_->tsLB1to64 : form_->tsLB65to128);
        EXPECT_EQ(field->EditMask(), "9999;0; ");
        EXPECT_FALSE(field->Enabled());
        EXPECT_EQ(form_->find<vcl::TLabel>("lblLocBin" + std::to_string(b))->Caption(),
                  std::to_string(b) + " :");
    }
    EXPECT_EQ(form_->lblPBtoLBMap[49]->Caption(), "50:");
    EXPECT_TRUE(form_->meditLocBin[0]->ReadOnly());
    EXPECT_EQ(form_->meditLocBin[0]->Text(), "");
    vcl::TStrings* lines = form_->PgmBinToLocBinMapList->Items();
    // One empty line plus 20 lines of 50 program bins, which makes 1000.
    ASSERT_EQ(lines->Count(), 21);
    EXPECT_EQ(lines->Strings(0), "");
    EXPECT_EQ(lines->Strings(1), "PgmBin 1 to 50");
    EXPECT_EQ(lines->Strings(20), "PgmBin 951 to 1000");
    // Nothing is selected before the first showing, so selecting DB183 then counts as a change and
    // reads the block.
    EXPECT_EQ(form_->grpDBSelect->ItemIndex(), -1);
}

TEST_F(FlexiBinFormTest, ShowingFillsTheLocationPagesAndReadsDB183Once)
{
    flexi_->SetLocationBinPgmBin(5, 12);
    // Fields are padded to four digits but not cut: 12 shows as "0012", 10000 keeps its five.
    flexi_->SetLocationBinPgmBin(128, 10000);
    sorter_->SetReAssignedBinQty(230);
    SetReadBack(183, 7, 33);
    Show();
    EXPECT_EQ(Location(5), "0012");
    EXPECT_EQ(Location(6), "0000");
    EXPECT_EQ(Location(128), "10000");
    EXPECT_EQ(form_->edReAssignBinQty->Text(), "000230");
    EXPECT_EQ(form_->grpDBSelect->ItemIndex(), 0);
    EXPECT_EQ(form_->PgmBinToLocBinMapList->ItemIndex(), 0);
    // The rows wait for a line to be chosen; the empty line is the first fifty.
    EXPECT_EQ(Row(7), "");
    SelectLine(0);
    EXPECT_EQ(Row(7), "0033");
    EXPECT_EQ(Row(8), "0000");

    // A map change shows only after Refresh; DB183 still selected is not read again.
    flexi_->SetLocationBinPgmBin(6, 3);
    // The form read 33 at the first showing. The old value in the rows later on shows that no
    // second read took place.
    SetReadBack(183, 7, 44);
    EXPECT_EQ(Location(6), "0000");
    form_->btRefresh2->Click();
    EXPECT_EQ(Location(6), "0003");
    Show();
    SelectLine(1);
    EXPECT_EQ(Row(7), "0033");

    // DB184 is read when chosen; the rows keep what they showed until a line is chosen.
    SetReadBack(184, 7, 55);
    // The change of selection alone reads DB184 and puts the line list back to its empty line.
    form_->grpDBSelect->setItemIndex(1);
    EXPECT_EQ(form_->PgmBinToLocBinMapList->ItemIndex(), 0);
    EXPECT_EQ(Row(7), "0033");
    SelectLine(1);
    EXPECT_EQ(Row(7), "0055");
    // Showing again goes back to DB183 and reads it.
    Show();
    SelectLine(1);
    EXPECT_EQ(Row(7), "0044");
    EXPECT_EQ(dialogs_.count(), 0u);
}

TEST_F(FlexiBinFormTest, TheLastLineEndsAtProgramBin1000WhichNoBlockHolds)
{
    SetReadBack(183, 999, 17);
    Show();
    SelectLine(20);
    EXPECT_EQ(form_->lblPBtoLBMap[0]->Caption(), "951:");
    EXPECT_EQ(form_->lblPBtoLBMap[49]->Caption(), "1000:");
    EXPECT_EQ(Row(49), "0017");
    EXPECT_EQ(Row(50), "0000");
}

TEST_F(FlexiBinFormTest, AFailedBlockReadIsReportedTwiceAndKeepsTheLastEntries)
{
    SetReadBack(183, 2, 9);
    Show();
    // Set after the showing, so DB183 has been read properly and only the switch to DB184 fails.
    ASSERT_TRUE(image_->SetFault('D', 184, {true, false, -1}));
    form_->grpDBSelect->setItemIndex(1);
    // One change of selection gives two identical boxes, and both are expected.
    ASSERT_EQ(dialogs_.count(), 2u);
    for (const vcl::DialogBox& box : dialogs_.boxes()) {
        EXPECT_EQ(box.text, "Unable to read PBtoLBMap assignment!!");
        EXPECT_EQ(box.caption, "PBtoLBMap Read Assignment Error - DB184");
    }
    EXPECT_EQ(form_->PgmBinToLocBinMapList->ItemIndex(), 0);
    SelectLine(1);
    // The 9 came from DB183. The failed read of DB184 did not clear the entries, although DB184 is
    // now selected.
    EXPECT_EQ(Row(2), "0009");
}

TEST_F(FlexiBinFormTest, TheProgramBinLookupShowsTheSortersEntry)
{
    CPgmBin* p = sorter_->GetPgmBin(7);
    p->SetKind(2, "OPEN");
    p->AssignedLocationBin = 12;
    sorter_->SetReAssignedBinQty(5);
    Lookup("7");
    EXPECT_EQ(form_->edPgmBinAssignLB->Text(), "12");
    EXPECT_EQ(form_->edPgmBinBinName->Text(), "OPEN");
    // The radio index is not the kind itself: kind 2 selects index 1, and kind 0 below selects
    // index 2.
    EXPECT_EQ(form_->rgPgmBinBinType->ItemIndex(), 1);
    EXPECT_EQ(form_->edReAssignBinQty->Text(), "000005");
    Lookup("8");  // kind 0, no location bin
    EXPECT_EQ(form_->edPgmBinAssignLB->Text(), "0");
    EXPECT_EQ(form_->rgPgmBinBinType->ItemIndex(), 2);
    EXPECT_EQ(dialogs_.count(), 0u);

    // Text that is not a whole number and a number without a program bin give different boxes. "0"
    // gives none, but it leaves the fields alone like the others.
    const struct {
        const char* text;
        const char* box;  // nullptr: none
    } cases[] = {
        {"0", nullptr},
        {"", "Value enter is invalid!"},
        {"12a", "Value enter is invalid!"},
        {"10001", "oBinSorter return PgmBin poiter NULL. Pls re-check enter value."},
        {"-5", "oBinSorter return PgmBin poiter NULL. Pls re-check enter value."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        dialogs_.clear();
        // Changed from 5, so the first case shows that the quantity is refreshed even when the
        // lookup finds nothing.
        sorter_->SetReAssignedBinQty(6);
        Lookup(c.text);
        EXPECT_EQ(form_->edReAssignBinQty->Text(), "000006");
        // The "0" was left by the lookup of program bin 8.
        EXPECT_EQ(form_->edPgmBinAssignLB->Text(), "0");  // the fields keep their content
        ASSERT_EQ(dialogs_.count(), c.box ? 1u : 0u);
        if (c.box) {
            EXPECT_EQ(dialogs_.last().text, c.box);
            EXPECT_EQ(dialogs_.last().caption, "frmFlexiBin");
        }
    }
}

TEST_F(FlexiBinFormTest, EveryResultLookupShowsItsBinsHiddenOrNot)
{
    EXPECT_FALSE(form_->Visible());
    // The failed checksum changes only the answer. The fields still show the bin that was looked
    // up, and they are filled while the form is hidden.
    EXPECT_EQ(flexi_->GetLocationBin(37, false), 9999);
    EXPECT_EQ(form_->edLatestPgmBin->Text(), "0037");
    EXPECT_EQ(form_->edExtractedLocBin->Text(), "0037");
    // Showing leaves them alone.
    Show();
    EXPECT_EQ(form_->edLatestPgmBin->Text(), "0037");
}

}  // namespace
