#include "platform/vcl/db/DBCtrls.h"
#include "tests/platform/vcl/DataControlsFixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QToolButton>

namespace {

using namespace vcl;
using vcltest::DataControls;

class DBEditTest : public DataControls {
protected:
    void SetUp() override
    {
        DataControls::SetUp();
        AddBin(1, "A");
        AddBin(2, "B");
        bins.First();
        edit = new TDBEdit(&form);
        edit->setDataSource(&binSource);
        edit->setDataField("Tag");
    }
    QLineEdit* Line() const { return static_cast<QLineEdit*>(edit->Widget()); }
    TDBEdit* edit = nullptr;
};

TEST_F(DBEditTest, ShowsTheCurrentRowsFieldAndItsSize)
{
    EXPECT_EQ(edit->Text(), "A");
    EXPECT_EQ(edit->MaxLength(), 3);  // the field's width
    EXPECT_EQ(edit->Field()->FieldName(), "Tag");
    bins.Next();
    EXPECT_EQ(edit->Text(), "B");
    bins.Close();
    EXPECT_EQ(edit->Text(), "");
    EXPECT_EQ(edit->Field(), nullptr);
    bins.Open();
    EXPECT_EQ(edit->Text(), "A");
    edit->setDataField("BinNo");
    EXPECT_EQ(edit->Text(), "1");
    edit->setDataField("NoSuchField");
    EXPECT_EQ(edit->Text(), "");
}

TEST_F(DBEditTest, FollowsItsSourceToAnotherOpenDataSet)
{
    db::TTable second;
    Open(second, "CtlBins");
    second.Last();
    binSource.setDataSet(&second);
    EXPECT_EQ(edit->Field()->DataSet(), &second);
    EXPECT_EQ(edit->Text(), "B");
    bins.Close();  // the first table's fields go: nothing refers to them any more
    Line()->selectAll();
    Type(Line(), "S");
    second.Post();
    EXPECT_EQ(second.FieldByName("Tag")->AsString(), "S");
    binSource.setDataSet(nullptr);
    EXPECT_EQ(edit->Field(), nullptr);
}

TEST_F(DBEditTest, TypingStartsAnEditAndPostWritesTheField)
{
    Line()->selectAll();
    Type(Line(), "XY");
    EXPECT_EQ(bins.State(), db::dsEdit);
    EXPECT_EQ(edit->Text(), "XY");
    EXPECT_EQ(bins.FieldByName("Tag")->AsString(), "A");  // not written before the post
    bins.Post();
    EXPECT_EQ(bins.FieldByName("Tag")->AsString(), "XY");
    EXPECT_EQ(edit->Text(), "XY");

    // Another reader of the table sees the posted value.
    db::TTable other;
    Open(other, "CtlBins");
    EXPECT_EQ(other.FieldByName("Tag")->AsString(), "XY");
}

TEST_F(DBEditTest, EscapeGivesTheFieldBackAndCancelDropsTheChange)
{
    Line()->selectAll();
    Type(Line(), "Q");
    Press(Line(), Qt::Key_Escape);
    EXPECT_EQ(edit->Text(), "A");
    bins.Post();
    EXPECT_EQ(bins.FieldByName("Tag")->AsString(), "A");

    Line()->selectAll();
    Type(Line(), "Q");
    bins.Cancel();
    EXPECT_EQ(edit->Text(), "A");
    EXPECT_EQ(bins.State(), db::dsBrowse);
}

TEST_F(DBEditTest, ReadOnlyAnythingLeavesTheTextAndTheRowAlone)
{
    struct Case {
        const char* what;
        std::function<void()> make;
    };
    const Case cases[] = {
        {"control", [this] { edit->setReadOnly(true); }},
        {"field", [this] { bins.FieldByName("Tag")->setReadOnly(true); }},
        {"no auto-edit", [this] { binSource.setAutoEdit(false); }},
        {"table",
         [this] {
             bins.Close();
             bins.setReadOnly(true);
             bins.Open();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        Line()->setReadOnly(false);  // as if the widget took the keys anyway
        Line()->selectAll();
        Type(Line(), "Z");
        EXPECT_EQ(bins.State(), db::dsBrowse);
        EXPECT_EQ(edit->Text(), "A");
        edit->setReadOnly(false);
        bins.FieldByName("Tag")->setReadOnly(false);
        binSource.setAutoEdit(true);
        bins.Close();
        bins.setReadOnly(false);
        bins.Open();
    }
}

TEST_F(DBEditTest, AValueThatDoesNotConvertRefusesThePost)
{
    edit->setDataField("BinNo");
    Line()->selectAll();
    Type(Line(), "x");
    EXPECT_THROW(bins.Post(), db::EDatabaseError);
    EXPECT_EQ(bins.State(), db::dsEdit);
    EXPECT_EQ(edit->Text(), "x");
    bins.Cancel();
    EXPECT_EQ(edit->Text(), "1");
}

TEST_F(DataControls, DBTextShowsTheFieldOfTheCurrentRow)
{
    AddBin(4, "D");
    AddBin(5, "E");
    bins.First();
    auto* text = new TDBText(&form);
    text->setDataSource(&binSource);
    text->setDataField("Tag");
    EXPECT_FALSE(text->AutoSize());
    EXPECT_EQ(text->Caption(), "D");
    bins.Last();
    EXPECT_EQ(text->Caption(), "E");
    bins.Edit();
    bins.FieldByName("Tag")->setAsString("EE");
    EXPECT_EQ(text->Caption(), "EE");
}

TEST_F(DataControls, DBComboBoxValueFromAndToTheField)
{
    AddBin(1, "A");
    AddBin(2, "C");
    bins.First();
    auto* combo = new TDBComboBox(&form);
    combo->setStyle(csDropDownList);
    combo->Items()->Assign({"A", "B", "C"});
    int changes = 0;
    combo->OnChange = [&](TObject*) { ++changes; };
    combo->setDataSource(&binSource);
    combo->setDataField("Tag");
    EXPECT_EQ(combo->ItemIndex(), 0);
    bins.Next();
    EXPECT_EQ(combo->ItemIndex(), 2);
    EXPECT_EQ(changes, 0);  // showing the row is no change of the operator's

    Q_EMIT combo->Combo()->activated(1);  // the operator picks "B"
    EXPECT_EQ(bins.State(), db::dsEdit);
    EXPECT_EQ(combo->Text(), "B");
    EXPECT_EQ(changes, 1);
    bins.Post();
    EXPECT_EQ(bins.FieldByName("Tag")->AsString(), "B");

    combo->setReadOnly(true);
    Q_EMIT combo->Combo()->activated(0);
    EXPECT_EQ(bins.State(), db::dsBrowse);
    EXPECT_EQ(combo->Text(), "B");
}

class LookupTest : public DataControls {
protected:
    void SetUp() override
    {
        DataControls::SetUp();
        AddCategory(10, "Good");
        AddCategory(20, "Retest");
        AddCategory(30, "Scrap");
        AddBin(1, "A", 20);
        AddBin(2, "B", 99);  // a category the list lacks
        bins.First();
        lookup = new TDBLookupComboBox(&form);
        lookup->setListSource(&categorySource);
        lookup->setKeyField("CatNo");
        lookup->setListField("Name");
        lookup->setDataSource(&binSource);
        lookup->setDataField("CatNo");
    }
    TDBLookupComboBox* lookup = nullptr;
};

TEST_F(LookupTest, MapsTheKeyFieldToTheListField)
{
    ASSERT_EQ(lookup->ItemCount(), 3);
    EXPECT_EQ(lookup->ItemText(2), "Scrap");
    EXPECT_EQ(lookup->KeyValue(), db::Variant(20));
    EXPECT_EQ(lookup->Text(), "Retest");
    EXPECT_EQ(lookup->Combo()->currentText(), "Retest");
    bins.Next();
    EXPECT_EQ(lookup->Text(), "");
    EXPECT_EQ(lookup->Combo()->currentIndex(), -1);

    // Set from code a key shows its row and writes nothing.
    lookup->setKeyValue(30);
    EXPECT_EQ(lookup->Text(), "Scrap");
    EXPECT_EQ(bins.State(), db::dsBrowse);
    EXPECT_EQ(bins.FieldByName("CatNo")->AsInteger(), 99);

    // Both fields named: the list shows both.
    lookup->setListField("CatNo;Name");
    EXPECT_EQ(lookup->ItemText(0), "10 Good");
}

TEST_F(LookupTest, TheOperatorsChoiceWritesTheKeyIntoTheField)
{
    int clicks = 0;
    lookup->OnClick = [&](TObject*) { ++clicks; };
    Q_EMIT lookup->Combo()->activated(0);
    EXPECT_EQ(bins.State(), db::dsEdit);
    EXPECT_EQ(bins.FieldByName("CatNo")->AsInteger(), 10);
    EXPECT_EQ(lookup->Text(), "Good");
    EXPECT_EQ(clicks, 1);
    bins.Post();
    EXPECT_EQ(bins.FieldByName("CatNo")->AsInteger(), 10);

    lookup->setReadOnly(true);
    lookup->Choose(2);
    EXPECT_EQ(bins.State(), db::dsBrowse);
    EXPECT_EQ(lookup->Text(), "Good");
}

TEST_F(LookupTest, TheListFollowsItsDataSet)
{
    AddCategory(40, "Hold");
    EXPECT_EQ(lookup->ItemCount(), 4);
    categories.Locate("CatNo", 20);
    categories.Delete();
    EXPECT_EQ(lookup->ItemCount(), 3);
    EXPECT_EQ(lookup->Text(), "");  // the bin's category is gone from the list
    categories.Close();
    EXPECT_EQ(lookup->ItemCount(), 0);
}

class NavigatorTest : public DataControls {
protected:
    void SetUp() override
    {
        DataControls::SetUp();
        AddBin(1, "A");
        AddBin(2, "B");
        AddBin(3, "C");
        bins.First();
        nav = new TDBNavigator(&form);
        nav->setDataSource(&binSource);
    }
    // The enabled buttons, in order, as "FPNLIDEXCR" letters ('.' when disabled).
    std::string Enabled() const
    {
        const char letters[] = "FPNLIDEXCR";
        std::string out;
        for (int b = nbFirst; b <= nbRefresh; ++b) {
            out += nav->ButtonEnabled(TNavigateBtn(b)) ? letters[b] : '.';
        }
        return out;
    }
    TDBNavigator* nav = nullptr;
};

TEST_F(NavigatorTest, ButtonsEnableByTheDataSetsState)
{
    EXPECT_EQ(Enabled(), "..NLIDE..R");  // on the first row
    nav->BtnClick(nbNext);
    EXPECT_EQ(Enabled(), "FPNLIDE..R");
    EXPECT_EQ(bins.RecNo(), 2);
    nav->BtnClick(nbLast);
    EXPECT_EQ(Enabled(), "FP..IDE..R");
    nav->BtnClick(nbEdit);
    EXPECT_EQ(bins.State(), db::dsEdit);
    EXPECT_EQ(Enabled(), "FP..ID.XCR");  // still at the end
    nav->BtnClick(nbCancel);
    EXPECT_EQ(bins.State(), db::dsBrowse);
    nav->BtnClick(nbInsert);
    EXPECT_EQ(bins.State(), db::dsInsert);
    EXPECT_EQ(Enabled(), "FPNLID.XCR");  // a new row is neither at the start nor the end
    bins.FieldByName("BinNo")->setAsInteger(9);
    bins.FieldByName("Tag")->setAsString("I");
    nav->BtnClick(nbPost);
    EXPECT_EQ(bins.RecordCount(), 4);
    nav->BtnClick(nbFirst);
    EXPECT_EQ(bins.RecNo(), 1);
    nav->BtnClick(nbPrior);
    EXPECT_EQ(bins.RecNo(), 1);

    bins.Close();
    EXPECT_EQ(Enabled(), "..........");
    bins.setReadOnly(true);
    bins.Open();
    EXPECT_EQ(Enabled(), "..NL......");
    nav->setEnabled(false);
    EXPECT_EQ(Enabled(), "..........");
}

TEST_F(NavigatorTest, DeleteAsksFirstAndOnClickNamesTheButton)
{
    std::vector<TNavigateBtn> before, after;
    nav->BeforeAction = [&](TObject*, TNavigateBtn b) { before.push_back(b); };
    nav->OnClick = [&](TObject* sender, TNavigateBtn b) {
        EXPECT_EQ(sender, nav);
        after.push_back(b);
    };
    dialogs.answer(mrCancel);
    nav->BtnClick(nbDelete);
    EXPECT_EQ(bins.RecordCount(), 3);
    ASSERT_EQ(dialogs.count(), 1u);
    EXPECT_EQ(dialogs.last().text, "Delete record?");
    EXPECT_EQ(dialogs.last().buttons, mbOKCancel);
    dialogs.answer(mrOk);
    nav->BtnClick(nbDelete);
    EXPECT_EQ(bins.RecordCount(), 2);
    EXPECT_EQ(bins.FieldByName("BinNo")->AsInteger(), 2);
    nav->setConfirmDelete(false);
    nav->BtnClick(nbDelete);
    EXPECT_EQ(bins.RecordCount(), 1);
    EXPECT_EQ(dialogs.count(), 2u);
    EXPECT_EQ(before, (std::vector<TNavigateBtn>{nbDelete, nbDelete, nbDelete}));
    EXPECT_EQ(after, before);

    // A press of the real button does the same.
    auto* next = nav->Widget()->findChild<QToolButton*>("nbRefresh");
    ASSERT_NE(next, nullptr);
    next->click();
    EXPECT_EQ(after.back(), nbRefresh);
}

TEST_F(NavigatorTest, RefusedPostIsShownAndTheRowStaysInEdit)
{
    nav->BtnClick(nbEdit);
    bins.FieldByName("BinNo")->setAsInteger(2);  // the next row's key
    nav->BtnClick(nbPost);
    EXPECT_EQ(bins.State(), db::dsEdit);
    EXPECT_EQ(dialogs.last().icon, mtError);
    nav->BtnClick(nbCancel);
    EXPECT_EQ(bins.FieldByName("BinNo")->AsInteger(), 1);
}

TEST_F(NavigatorTest, VisibleButtonsHideTheOthers)
{
    nav->setVisibleButtons(NavButton(nbFirst) | NavButton(nbLast));
    EXPECT_TRUE(nav->ButtonVisible(nbFirst));
    EXPECT_FALSE(nav->ButtonVisible(nbNext));
    EXPECT_TRUE(nav->Widget()->findChild<QToolButton*>("nbNext")->isHidden());
    EXPECT_FALSE(nav->Widget()->findChild<QToolButton*>("nbLast")->isHidden());
}

}  // namespace
