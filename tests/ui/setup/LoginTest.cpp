// The login dialog over the user table: lookups, the password check against salted hashes, the
// login state and displays it leaves, and the password change it starts.
#include "tests/support/ReadOnlyPath.h"
#include "tests/ui/setup/LoginSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using kvtest::HashOf;
using kvtest::LoginTest;
using BoxList = std::vector<std::string>;

// Starts its tests with two users whose rows hold the same hash, at levels 8 and 10, and reaches
// the dialog through the main menu's own handler. A test that must tell users apart by password
// has to add one with another password, as "op" with "pw2".
class Login : public LoginTest {
protected:
    void SetUp() override
    {
        LoginTest::SetUp();
        // HashOf keeps what it made for a password, so the second call with "pw1" returns the same
        // text, salt included, and costs no new hashing.
        AddUser("ann", "Ann Lee", 8, HashOf("pw1"));
        AddUser("top", "Top", 10, HashOf("pw1"));
    }
    // Opens the dialog from the main menu and runs `script` in it.
    void Run(std::function<void(TfrmPassword&)> script)
    {
        // The handler is registered under the form's name before the click, because the click runs
        // the dialog modally and the script has to be in place by then. The script is captured by
        // value.
        dialogs.onModal("frmPassword",
                        [script](vcl::TForm& f) { script(static_cast<TfrmPassword&>(f)); });
        main_->mnuPasswordClick(nullptr);
    }
};

struct LoginCase {
    const char* name;
    const char* id;
    const char* password;
    // Close has no button branch in the test: the script returns with the entries typed and
    // nothing pressed.
    enum { OK, Cancel, Close } press;
    bool loggedIn;
    int level;
    const char* staffId;  // settings and display
    const char* operatorName;
    BoxList boxes;
};

TEST_F(Login, EachEntryLeavesItsStateDisplaysBoxesAndStatus)
{
    // An ID in another letter case ends like an unknown one, with two boxes: one for the ID and
    // one for the entries at OK. A known ID with a wrong or empty password shows no box; it is
    // reported as "Invalid User" in the operator label.
    const LoginCase cases[] = {
        {"right password", "ann", "pw1", LoginCase::OK, true, 8, "ann", "Ann Lee", {}},
        {"another letter case",
         "ANN",
         "pw1",
         LoginCase::OK,
         false,
         0,
         "",
         "",
         {"StaffID Entry | Invalid Staff ID", "Password - Empty | Not valid entries !"}},
        {"wrong password", "ann", "pw2", LoginCase::OK, false, 0, "", "Invalid User", {}},
        {"empty password", "ann", "", LoginCase::OK, false, 0, "", "Invalid User", {}},
        {"cancel", "ann", "pw1", LoginCase::Cancel, false, 0, "", "", {}},
        {"title-bar close", "ann", "pw1", LoginCase::Close, false, 0, "", "", {}},
        {"unknown ID",
         "zed",
         "pw1",
         LoginCase::OK,
         false,
         0,
         "",
         "",
         {"StaffID Entry | Invalid Staff ID", "Password - Empty | Not valid entries !"}},
    };
    for (const LoginCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Somebody else is logged in before; the dialog logs them out whatever happens.
        main_->SetLoginState(true, 10, "top", "Top");
        Run([&](TfrmPassword& f) {
            EnterStaffID(f, c.id);
            f.txtEditPassword->setText(c.password);
            if (c.press == LoginCase::OK) f.btnPasswordOK->Click();
            if (c.press == LoginCase::Cancel) f.btnPasswordCancel->Click();
        });
        const TGlobalVariable& g = *main_->GlobalVar;
        // In the six cases that do not log in, the expected level 0 and empty staff ID differ from
        // the 10 and "top" set above, so state left over from the earlier login fails here.
        EXPECT_EQ(g.PasswordOk, c.loggedIn);
        EXPECT_EQ(g.AccessLevel, c.level);
        EXPECT_EQ(g.StaffID, c.staffId);
        EXPECT_EQ(main_->txtStaffID->Caption(), c.staffId);
        EXPECT_EQ(main_->lblOperator->Caption(), c.operatorName);
        // TakeBoxes also empties the record, so the next case is compared with its own boxes
        // alone.
        EXPECT_EQ(TakeBoxes(), c.boxes);
        EXPECT_EQ(Status(),
                  c.loggedIn ? "Master password is valid ! " : "Master password is not valid ! ");
        // The table belongs to the data module, which outlives the dialog, so destroying or hiding
        // the form would not by itself close it.
        EXPECT_FALSE(clsDMChip->dboTableVarifyPassword->Active()) << "closed with the dialog";
    }
}

TEST_F(Login, TheLastStaffIDIsLookedUpAtActivationWithoutGrantingItsLevel)
{
    Run([](TfrmPassword& f) {
        EnterStaffID(f, "ann");
        f.txtEditPassword->setText("pw1");
        f.btnPasswordOK->Click();
    });
    // The second opening relies on "ann" being the last staff ID, which this first login leaves
    // behind.
    ASSERT_TRUE(main_->GlobalVar->PasswordOk);
    Run([&](TfrmPassword& f) {
        EXPECT_EQ(f.txtEditStaffID->Text(), "ann");
        EXPECT_EQ(f.txtEditName->Text(), "Ann Lee");
        EXPECT_EQ(f.txtEditPassword->Text(), "");
        // This is the dialog's own member, not the fixture's static function of the same name.
        EXPECT_TRUE(f.StoredPassword);
        // The lookup alone is no login: nothing of the user is in force yet.
        EXPECT_FALSE(main_->GlobalVar->PasswordOk);
        EXPECT_EQ(main_->GlobalVar->AccessLevel, 0);
        // Leaving the box unchanged looks nothing up again, even after a failed lookup.
        f.txtEditStaffIDExit(f.txtEditStaffID);
        f.txtEditStaffIDExit(f.txtEditStaffID);
        // No staff ID is typed in this run: OK has to work from the one filled in at activation.
        f.txtEditPassword->setText("pw1");
        f.btnPasswordOK->Click();
    });
    EXPECT_TRUE(main_->GlobalVar->PasswordOk);
    EXPECT_EQ(main_->GlobalVar->AccessLevel, 8);
    EXPECT_EQ(TakeBoxes(), BoxList{});
}

TEST_F(Login, AStaffIDEditedAfterItsLookupIsLookedUpBeforeThePasswordCheck)
{
    // With "pw1" here as well, a check against the wrong user's row would pass unnoticed.
    AddUser("op", "Op", 3, HashOf("pw2"));
    Run([](TfrmPassword& f) {
        EnterStaffID(f, "op");
        // The box now names another user, without leaving it.
        f.txtEditStaffID->setText("top");
        // "pw2" fits the row looked up first. A check that still used that lookup would log in at
        // op's level 3.
        f.txtEditPassword->setText("pw2");
        f.btnPasswordOK->Click();
    });
    EXPECT_FALSE(main_->GlobalVar->PasswordOk) << "op's password is not top's";
    EXPECT_EQ(main_->GlobalVar->AccessLevel, 0);
    // The counterpart: "pw1" does not fit op's row, so a login at level 10 shows that top's row
    // was read again at OK.
    Run([](TfrmPassword& f) {
        EnterStaffID(f, "op");
        f.txtEditStaffID->setText("top");
        f.txtEditPassword->setText("pw1");
        f.btnPasswordOK->Click();
    });
    EXPECT_TRUE(main_->GlobalVar->PasswordOk);
    EXPECT_EQ(main_->GlobalVar->StaffID, "top");
    EXPECT_EQ(main_->GlobalVar->AccessLevel, 10);
}

TEST_F(Login, ChangeIsOfferedByCustomerAndLevel)
{
    // Level 7 lies just below ann's 8. For customer 1 the button is hidden at 7 and shown at 8,
    // while customer 0 gets it at 7 already.
    AddUser("bob", "Bob", 7, HashOf("pw1"));
    struct {
        int customer;
        const char* id;
        bool shown;
    } const cases[] = {{0, "bob", true}, {1, "bob", false}, {1, "ann", true}, {1, "zed", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.customer) + " " + c.id);
        main_->CustomerID = c.customer;
        Run([&](TfrmPassword& f) {
            f.txtEditStaffID->setText(c.id);
            f.FormShow(&f);  // the activation's lookup of the last staff ID
            EXPECT_EQ(f.btnChangePassword->Visible(), c.shown);
        });
        // The boxes, such as those for the unknown "zed", are not under test here and are dropped.
        TakeBoxes();
    }
}

TEST_F(Login, AClearPasswordLogsInOnceAndIsThenKeptAsItsHash)
{
    AddUser("old", "Old Timer", 5, "954");
    // The first pass meets the clear value and must leave a hash in the row; the second logs in
    // against that hash.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        Run([](TfrmPassword& f) {
            EnterStaffID(f, "old");
            f.txtEditPassword->setText("954");
            f.btnPasswordOK->Click();
        });
        EXPECT_TRUE(main_->GlobalVar->PasswordOk);
        EXPECT_EQ(main_->GlobalVar->AccessLevel, 5);
        // Read through a table object of its own, so this is what was posted to the table, not
        // what the dialog holds in memory.
        const AnsiString stored = StoredPassword("old");
        EXPECT_TRUE(CPasswordHash::IsHash(stored)) << stored;
        EXPECT_TRUE(CPasswordHash::Verify(stored, "954"));
    }
    // The hash text itself is no password.
    const AnsiString hash = StoredPassword("old");
    // Were the stored text still compared directly with the entry, typing the hash would log in.
    Run([&](TfrmPassword& f) {
        EnterStaffID(f, "old");
        f.txtEditPassword->setText(hash);
        f.btnPasswordOK->Click();
    });
    EXPECT_FALSE(main_->GlobalVar->PasswordOk);
}

TEST_F(Login, TheDefaultOperatorAccountLogsInWithItsPassword)
{
    main_->GlobalVar->ActivateUiAutoLogOffForHigherLevel = true;
    // The row is made by the program's own calls instead of AddUser, so the login below tests the
    // default hash and level together.
    main_->EnsureDefaultUser("operator", "Operator", 5, main_->DefaultOperatorPasswordHash());
    Run([](TfrmPassword& f) {
        EnterStaffID(f, "operator");
        f.txtEditPassword->setText("954");
        f.btnPasswordOK->Click();
    });
    EXPECT_TRUE(main_->GlobalVar->PasswordOk);
    EXPECT_EQ(main_->GlobalVar->AccessLevel, 5);
    EXPECT_EQ(main_->lblOperator->Caption(), "Operator");
}

// A row edited outside the program logs in within the levels 0 to 10.
TEST_F(Login, AStoredLevelOutsideTheRangeLogsInWithinIt)
{
    AddUser("big", "Big", 99, HashOf("pw1"));
    AddUser("neg", "Neg", -3, HashOf("pw1"));
    // The stored 99 comes out as 10 and the stored -3 as 0.
    for (const auto& [id, level] : {std::pair{"big", 10}, std::pair{"neg", 0}}) {
        // The init-capture copies the name because C++17 does not let a lambda capture a
        // structured binding directly.
        Run([id = id](TfrmPassword& f) {
            EnterStaffID(f, id);
            f.txtEditPassword->setText("pw1");
            f.btnPasswordOK->Click();
        });
        EXPECT_TRUE(main_->GlobalVar->PasswordOk) << id;
        EXPECT_EQ(main_->GlobalVar->AccessLevel, level) << id;
    }
}

// ---- The password change ----

struct ChangeCase {
    const char* name;
    const char* current;  // typed in the login dialog
    const char* newEntry;
    const char* confirm;
    BoxList boxes;
    const char* storedAfter;  // the password the row then checks with
};

TEST_F(Login, ChangeChecksTheEntriesAndWritesOnlyAHash)
{
    // The order matters: "valid" changes ann's password to "n3w", and the cases before it need the
    // row to check with "pw1" still. A new case that types "pw1" belongs above it.
    const ChangeCase cases[] = {
        {"wrong current", "nope", "", "", {"Incorrect Password | Incorrect password"}, "pw1"},
        {"mismatch, then cancel",
         "pw1",
         "abc",
         "abd",
         {"Change Password | New and confirm password entries doesn't match !"},
         "pw1"},
        {"two empty entries", "pw1", "", "", {"Password - Empty | Not valid entries !"}, "pw1"},
        {"valid", "pw1", "n3w", "n3w", {"Change Password | New password is valid !"}, "n3w"},
    };
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        db::TTable t;
        dialogs.onModal("frmPasswordDlgChange", [&](vcl::TForm& form) {
            auto& d = static_cast<TfrmPasswordDlgChange&>(form);
            // The new-password box opens holding the current password, so the script has to
            // overwrite it even for an empty entry.
            EXPECT_EQ(d.txtEditNewPassword->Text(), c.current) << "the current password";
            EXPECT_EQ(d.txtEditConfirmPassword->Text(), "");
            d.txtEditNewPassword->setText(c.newEntry);
            d.txtEditConfirmPassword->setText(c.confirm);
            d.btnOK->Click();
            // Refused entries leave the result at mrNone and the dialog open, so Cancel ends it.
            // After a valid change OK has set a result and Cancel is skipped.
            if (d.ModalResult() == vcl::mrNone) d.btnCancel->Click();
        });
        Run([&](TfrmPassword& f) {
            EnterStaffID(f, "ann");
            f.txtEditPassword->setText(c.current);
            // The change dialog runs modally inside this click, so the handler above has finished
            // when the next line is reached.
            f.btnChangePassword->Click();
            EXPECT_EQ(f.ModalResult(), vcl::mrNone) << "the login dialog stays open";
            // The passed check alone logs nobody in.
            EXPECT_FALSE(main_->GlobalVar->PasswordOk);
            f.btnPasswordOK->Click();
        });
        // The list covers the final OK too: with "nope" it fails without adding a box.
        EXPECT_EQ(TakeBoxes(), c.boxes);
        const AnsiString stored = StoredPassword("ann");
        EXPECT_TRUE(CPasswordHash::IsHash(stored));
        EXPECT_TRUE(CPasswordHash::Verify(stored, c.storedAfter));
        // After a change the login dialog's box holds the new password: OK logged in with it.
        EXPECT_EQ(main_->GlobalVar->PasswordOk, std::string(c.current) != "nope");
    }
}

TEST_F(Login, AReadOnlyTableRefusesTheChangeAndKeepsTheOldHash)
{
    const AnsiString before = StoredPassword("ann");
    db::TTable* table = clsDMChip->dboTableVarifyPassword.get();
    // Set before Open, so that the table is already open read-only when the dialog comes to write.
    table->setReadOnly(true);
    table->Open();
    dialogs.onModal("frmPasswordDlgChange", [](vcl::TForm& form) {
        auto& d = static_cast<TfrmPasswordDlgChange&>(form);
        // Repeating the prefilled password makes the two entries match, which gets past the entry
        // checks and on to the write.
        d.txtEditConfirmPassword->setText(d.txtEditNewPassword->Text());
        d.btnOK->Click();
    });
    Run([](TfrmPassword& f) {
        EnterStaffID(f, "ann");
        f.txtEditPassword->setText("pw1");
        f.btnChangePassword->Click();
    });
    // The first box speaks of the entries alone and comes before the write; the other two report
    // that the write was refused.
    EXPECT_EQ(TakeBoxes(),
              (BoxList{"Change Password | New password is valid !",
                       "Password | Table not Active or Read Only!",
                       "Password - Database Error | Database error. Cannot change password"}));
    // The new password equals the old one, so Verify could not show a rewrite. A fresh salted hash
    // would differ as text, which is why the texts are compared.
    EXPECT_EQ(StoredPassword("ann"), before);
    EXPECT_FALSE(main_->GlobalVar->PasswordOk) << "closed without OK";
}

}  // namespace
