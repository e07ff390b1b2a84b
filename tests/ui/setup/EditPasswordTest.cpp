// The user-table editor: cached changes that reach the table only on OK, hashed passwords, the
// built-in staff ID's level, and the refusals.
#include "platform/registry/Registry.h"
#include "tests/ui/setup/LoginSupport.h"
#include "ui/setup/EditPassword.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using kvtest::HashOf;
using BoxList = std::vector<std::string>;

// Each test drives the editor as an operator would: Run opens it from the menu, and a script then
// works its navigator, fields and buttons while it is modal. Scripts look at the editor's cached
// rows through clsDMChip->dboTableSysPassword, while Rows reads what is really stored, so the two
// can be compared before and after OK.
class Editor : public kvtest::LoginTest {
protected:
    void SetUp() override
    {
        LoginTest::SetUp();
        editor_ = std::make_unique<TfrmEditPassword>(nullptr);
        frmEditPassword = editor_.get();
        AddUser("ann", "Ann Lee", 8, HashOf("pw1"));
        AddUser("517904428", "Service", 3, HashOf("pw1"));
        // The session's level is set here on its own and need not match the stored row: ann is
        // logged in at 10 although her row says 8. Tests about lower levels log in again before
        // they call Run.
        main_->SetLoginState(true, 10, "ann", "Ann Lee");
    }
    void TearDown() override
    {
        // The global pointer is cleared before the form is freed, so it never points at a
        // destroyed editor.
        frmEditPassword = nullptr;
        editor_.reset();
        LoginTest::TearDown();
    }
    // The script has to be registered before the menu click, because the editor runs modally
    // inside that click. It must also close the editor itself, with OK or Cancel. If the menu
    // refuses to open the editor, the script is never called and its expectations are skipped
    // without a failure.
    void Run(std::function<void(TfrmEditPassword&)> script)
    {
        dialogs.onModal("frmEditPassword",
                        [script](vcl::TForm& f) { script(static_cast<TfrmEditPassword&>(f)); });
        main_->mnuSystemPasswordClick(nullptr);
    }
    // The stored rows as "id|name|level".
    static std::vector<std::string> Rows()
    {
        // A table object of its own, separate from the editor's, so rows still in the editor's
        // cache do not show up here. Rows come back in staff ID order, not in the order added:
        // 517904428 precedes ann though ann was added first.
        db::TTable t;
        t.setDatabaseName("Orvo");
        t.setTableName("access.DB");
        t.Open();
        std::vector<std::string> out;
        for (t.First(); !t.Eof(); t.Next())
            out.push_back(t.FieldByName("Staff ID")->AsString() + "|" +
                          t.FieldByName("Name")->AsString() + "|" +
                          t.FieldByName("Access Level")->AsString());
        return out;
    }
    // The fields are set on the dataset, but the password goes through the edit box. The name is
    // derived from the ID, so "bob" becomes "New bob". The closing post may be refused, which
    // leaves the table in insert; a caller that expects this has to cancel the row before moving
    // on.
    static void Insert(TfrmEditPassword& f, const char* id, const char* password, int level)
    {
        f.ctlDBNavigator1->BtnClick(vcl::nbInsert);
        db::TTable& t = *clsDMChip->dboTableSysPassword;
        t.FieldByName("Staff ID")->setAsString(id);
        t.FieldByName("Name")->setAsString(std::string("New ") + id);
        t.FieldByName("Access Level")->setAsInteger(level);
        f.txtDBEditPassword->setText(password);
        f.ctlDBNavigator1->BtnClick(vcl::nbPost);
    }

    std::unique_ptr<TfrmEditPassword> editor_;
};

TEST_F(Editor, OKStoresTheCachedRowsWithHashedPasswords)
{
    Run([](TfrmEditPassword& f) {
        EXPECT_EQ(f.txtDBEditPassword->Text(), "") << "no stored password is shown";
        Insert(f, "bob", "s3cret", 5);
        // Nothing reaches the table before OK.
        EXPECT_EQ(Rows().size(), 2u);
        f.btnOK->Click();
    });
    EXPECT_EQ(Rows(),
              (std::vector<std::string>{"517904428|Service|3", "ann|Ann Lee|8", "bob|New bob|5"}));
    const AnsiString stored = StoredPassword("bob");
    EXPECT_TRUE(CPasswordHash::Verify(stored, "s3cret")) << stored;
    EXPECT_EQ(TakeBoxes(), BoxList{});
    // OK must also leave the editor's table closed once the modal run has ended.
    EXPECT_FALSE(clsDMChip->dboTableSysPassword->Active());
}

TEST_F(Editor, AnEmptyPasswordBoxKeepsTheHashAndANewRowNeedsOne)
{
    const AnsiString before = StoredPassword("ann");
    Run([](TfrmEditPassword& f) {
        db::TTable& t = *clsDMChip->dboTableSysPassword;
        // An ASSERT inside a script leaves only the script, not the test, so the checks after Run
        // still execute.
        ASSERT_TRUE(t.Locate("Staff ID", db::Variant(AnsiString("ann"))));
        f.ctlDBNavigator1->BtnClick(vcl::nbEdit);
        t.FieldByName("Name")->setAsString("Ann Tan");
        f.ctlDBNavigator1->BtnClick(vcl::nbPost);
        // A new row without a password is refused at its post and stays in insert.
        f.ctlDBNavigator1->BtnClick(vcl::nbInsert);
        t.FieldByName("Staff ID")->setAsString("nopw");
        f.ctlDBNavigator1->BtnClick(vcl::nbPost);
        EXPECT_EQ(t.State(), db::dsInsert);
        // OK is pressed with the refused row still in insert. That row must be dropped without
        // another box, while ann's posted rename is stored: hence one box in all and two rows
        // below.
        f.btnOK->Click();
    });
    EXPECT_EQ(StoredPassword("ann"), before);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"517904428|Service|3", "ann|Ann Tan|8"}));
    const BoxList boxes = TakeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("Password"), std::string::npos) << boxes[0];
}

TEST_F(Editor, ADuplicateStaffIDIsRefusedAtOKAndTheCacheIsKept)
{
    Run([](TfrmEditPassword& f) {
        Insert(f, "bob", "pw", 5);
        // This post succeeds although ann exists already; the clash is found only when OK applies
        // the cache.
        Insert(f, "ann", "pw", 2);
        f.btnOK->Click();
        EXPECT_EQ(f.ModalResult(), vcl::mrNone) << "the editor stays open";
        EXPECT_TRUE(clsDMChip->dboTableSysPassword->UpdatesPending());
        // Mending the row lets OK through with everything else cached.
        db::TTable& t = *clsDMChip->dboTableSysPassword;
        // Located by name because two rows carry the staff ID "ann" at this point.
        ASSERT_TRUE(t.Locate("Name", db::Variant(AnsiString("New ann"))));
        f.ctlDBNavigator1->BtnClick(vcl::nbEdit);
        t.FieldByName("Staff ID")->setAsString("cat");
        f.ctlDBNavigator1->BtnClick(vcl::nbPost);
        f.btnOK->Click();
    });
    EXPECT_EQ(TakeBoxes(), (BoxList{"Edit ID and Password | Must fill data for Staff ID ! If data "
                                    "fill, must be unique"}));
    // The two rows from SetUp plus bob and the mended cat.
    EXPECT_EQ(Rows().size(), 4u);
}

// OK stores the cached rows for the one who presses it: after a log-out or a lower login with
// the editor still open, it is refused with its box and the table keeps its rows.
TEST_F(Editor, OKPressedAfterTheLevelDroppedStoresNothing)
{
    const std::vector<std::string> before = Rows();
    for (const bool logOut : {true, false}) {
        SCOPED_TRACE(logOut ? "the log-out" : "a lower login");
        // Each round starts from a full login, since the round before ended with the level
        // dropped.
        main_->SetLoginState(true, 10, "ann", "Ann Lee");
        Run([this, logOut](TfrmEditPassword& f) {
            Insert(f, "bob", "s3cret", 5);
            if (logOut)
                main_->mnuLogoutClick(nullptr);
            else
                main_->SetLoginState(true, std::int16_t(main_->mnuSystemPassword->Tag() - 1), "low",
                                     "Low Er");
            (void)TakeBoxes();
            // The boxes raised by the drop itself were taken just before, so the one counted below
            // is OK's own.
            f.btnOK->Click();
            const BoxList boxes = TakeBoxes();
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_NE(boxes[0].find("Master password is not valid"), std::string::npos) << boxes[0];
            // The refused OK does not end the editor, so the script closes it with Cancel.
            f.btnCancel->Click();
        });
        EXPECT_EQ(Rows(), before);
    }
}

TEST_F(Editor, CancelLeavesTheTableAsItWas)
{
    const std::vector<std::string> before = Rows();
    Run([](TfrmEditPassword& f) {
        Insert(f, "bob", "pw", 5);
        db::TTable& t = *clsDMChip->dboTableSysPassword;
        ASSERT_TRUE(t.Locate("Staff ID", db::Variant(AnsiString("ann"))));
        // Without this the delete would first ask for confirmation.
        f.ctlDBNavigator1->setConfirmDelete(false);
        f.ctlDBNavigator1->BtnClick(vcl::nbDelete);
        f.btnCancel->Click();
    });
    EXPECT_EQ(Rows(), before);
}

TEST_F(Editor, TheBuiltInStaffIDAlwaysHasTheTopLevel)
{
    Run([](TfrmEditPassword& f) {
        db::TTable& t = *clsDMChip->dboTableSysPassword;
        // Merely moving onto this row puts it into edit and raises its level from the stored 3 to
        // 10.
        f.ctlDBNavigator1->BtnClick(vcl::nbFirst);  // onto the built-in row
        EXPECT_EQ(t.State(), db::dsEdit);
        EXPECT_EQ(t.FieldByName("Access Level")->AsInteger(), 10);
        // A lower level chosen in the list is overwritten when the list is left.
        t.FieldByName("Access Level")->setAsInteger(4);
        f.cmbDBComboBoxAccessLevelExit(&f);
        EXPECT_EQ(t.FieldByName("Access Level")->AsInteger(), 10);
        f.ctlDBNavigator1->BtnClick(vcl::nbPost);
        f.btnOK->Click();
    });
    // The raised level reaches the table only through the post and OK above.
    EXPECT_EQ(Rows().front(), "517904428|Service|10");
}

// A level-8 editor may neither raise a row (his own included) above level 8, nor change or delete
// a row above it; rows up to his level stay his to edit.
TEST_F(Editor, NobodyGivesOrTouchesALevelAboveHisOwn)
{
    AddUser("boss", "Boss", 10, HashOf("pw1"));
    main_->SetLoginState(true, 8, "ann", "Ann Lee");
    const std::vector<std::string> before = Rows();
    Run([](TfrmEditPassword& f) {
        db::TTable& t = *clsDMChip->dboTableSysPassword;
        Insert(f, "bob", "pw", 10);
        EXPECT_EQ(t.State(), db::dsInsert) << "refused at its post";
        f.ctlDBNavigator1->BtnClick(vcl::nbCancel);
        ASSERT_TRUE(t.Locate("Staff ID", db::Variant(AnsiString("ann"))));
        f.ctlDBNavigator1->BtnClick(vcl::nbEdit);
        t.FieldByName("Access Level")->setAsInteger(10);
        f.ctlDBNavigator1->BtnClick(vcl::nbPost);
        EXPECT_EQ(t.State(), db::dsEdit) << "his own row neither";
        f.ctlDBNavigator1->BtnClick(vcl::nbCancel);
        ASSERT_TRUE(t.Locate("Staff ID", db::Variant(AnsiString("boss"))));
        f.ctlDBNavigator1->BtnClick(vcl::nbEdit);
        EXPECT_EQ(t.State(), db::dsBrowse) << "a row above him is not his to change";
        f.ctlDBNavigator1->setConfirmDelete(false);
        f.ctlDBNavigator1->BtnClick(vcl::nbDelete);
        // Level 8 equals the editor's own, so this row passes where bob's 10 did not.
        Insert(f, "cat", "pw", 8);
        f.btnOK->Click();
    });
    std::vector<std::string> after = before;
    after.push_back("cat|New cat|8");
    EXPECT_EQ(Rows(), after);
    const BoxList boxes = TakeBoxes();
    // One box each for bob's post, ann's post, boss's edit and boss's delete.
    ASSERT_EQ(boxes.size(), 4u);
    for (const std::string& box : boxes)
        EXPECT_NE(box.find("above your own access level"), std::string::npos) << box;
}

TEST_F(Editor, AnEmptyBuiltInSettingTurnsTheRuleOff)
{
    {
        // The inner block closes the key before the editor opens.
        TRegistry reg;
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(reg.OpenKey("\\Software\\Velmarke\\Kavron\\SystemPassword", true));
        reg.WriteString("BuiltInStaffID", "");
    }
    Run([](TfrmEditPassword& f) {
        f.ctlDBNavigator1->BtnClick(vcl::nbFirst);
        // The same move put the row into edit in the built-in ID test; here it stays in browse and
        // keeps its level 3.
        EXPECT_EQ(clsDMChip->dboTableSysPassword->State(), db::dsBrowse);
        f.btnOK->Click();
    });
    EXPECT_EQ(Rows().front(), "517904428|Service|3");
}

TEST_F(Editor, BelowTheItemsLevelTheEditorDoesNotOpen)
{
    main_->SetLoginState(true, 7, "ann", "Ann Lee");
    bool opened = false;
    Run([&](TfrmEditPassword&) { opened = true; });
    EXPECT_FALSE(opened);
    // This refusal appears on the status line, whereas OK's refusal after a drop comes as a box.
    EXPECT_EQ(Status(), "Master password is not valid ! ");
}

}  // namespace
