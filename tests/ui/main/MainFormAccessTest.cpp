// Access levels of the main window: the bands of its buttons and menu items, the per-item levels
// kept in the registry, the default operator account in the user table and the login by staff
// ID, with the automatic log-off that falls back to it.
#include "core/PasswordHash.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/StdCtrls.h"
#include "tests/ui/main/MainWindowFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace {

using kvtest::MainWindowTest;
using Calls = std::vector<std::string>;

// Each control of the bands with the lowest level that enables it.
const std::map<std::string, int> kLowest = {
    {"btnErrMsgHistory", 0},
    {"btnServoRef", 0},
    {"btnStepperRef", 0},
    {"btnManualMode", 5},
    {"btnStartLot", 5},
    {"btnMachineSetup", 5},
    {"btnBinSorter", 5},
    {"btnTester", 5},
    {"btnBarcode", 5},
    {"btnDetape", 5},
    {"btnProductDirectory", 8},
    {"btnBinDef", 8},
    {"btnReelType", 8},
    {"btnShiftSetup", 8},
    {"btnLotControl", 8},
    {"btnExit", 8},
    {"btnSysSetup", 8},
    {"btnEditErrMsg", 8},
    {"btnSysPwdSetup", 10},
    {"mnuStartLot", 5},
    {"mnuRunMES", 5},
    {"mnuRunIPCOMM", 5},
    {"mnuRunQDrive", 5},
    {"mnuTesterOnline", 5},
    {"mnuScannerOnline", 5},
    {"mnuVisionOnline", 5},
    {"mnuMachineSetup", 5},
    {"mnuManualMode", 5},
    {"mnuBinSorterQty", 5},
    {"mnuErrorHistory", 5},
    {"mnuFlexiBinSorterMap", 5},
    {"mnuExit", 8},
    {"mnuAlert", 8},
    {"mnuProductDirectory", 8},
    {"mnuBinDef", 8},
    {"mnuReelSetup", 8},
    {"mnuShiftSetup", 8},
    {"mnuLotControl", 8},
    {"mnuErrorMsgSetup", 8},
    {"mnuSystemSetup", 8},
    {"mnuModuleSetup", 8},
    {"mnuAliasMapping", 8},
    {"mnuUserPLCSettings", 8},
    {"mnuCodeTable", 8},
    {"mnuPLCIOMonitor", 8},
    {"mnuOtherRejectBinMap", 8},
    {"mnuVisionRejectBinMap", 8},
    {"mnuSystemPassword", 10},
    {"mnuSystemAccessLevelSetup", 10},
};

bool IsEnabled(vcl::TComponent* c)
{
    // Menu items and window controls have no common class with an Enabled, so each is tried in
    // turn. A null component fails both casts, which records a failure and returns false instead
    // of following the pointer.
    if (auto* item = dynamic_cast<vcl::TMenuItem*>(c)) return item->Enabled();
    auto* control = dynamic_cast<vcl::TControl*>(c);
    if (!control) ADD_FAILURE() << "not on the window";
    return control && control->Enabled();
}

// The user table's rows as "staff id|name|level|password".
std::vector<std::string> Users()
{
    db::TTable t;
    t.setDatabaseName("Orvo");
    t.setTableName("access.DB");
    t.Open();
    std::vector<std::string> rows;
    // Rows come in table order, so a test can compare the whole vector and see the order of
    // insertion.
    for (t.First(); !t.Eof(); t.Next())
        rows.push_back(t.FieldByName("Staff ID")->AsString() + "|" +
                       t.FieldByName("Name")->AsString() + "|" +
                       t.FieldByName("Access Level")->AsString() + "|" +
                       t.FieldByName("Password")->AsString());
    return rows;
}

class Access : public MainWindowTest {
protected:
    // The window with every control of the bands: the buttons are its own, the menu items its
    // menu does not make yet added under their design names.
    std::unique_ptr<TfrmMainForm> WithAllControls()
    {
        // Tests that go through the whole of kLowest need this form, since IsEnabled records a
        // failure for a name that is not found.
        auto form = Create();
        for (const auto& [name, level] : kLowest) {
            // Only missing menu items are added. A missing button is left out on purpose of this
            // step, so the tests that look for it fail.
            if (form->FindComponent(name) || name.rfind("mnu", 0) != 0) continue;
            // The form owns the item: that lets FindComponent find it by name and frees it
            // together with the form.
            auto* item = new vcl::TMenuItem(form.get());
            item->setName(name);
            form->mnuSpecial->Add(item);
        }
        return form;
    }
    static AnsiString Message(TfrmMainForm& form)
    {
        return form.barMainStatusBar->Panels()->Items(1)->Text();
    }
    static AnsiString StoredPassword()
    {
        TRegistry reg;
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        reg.OpenKey("\\Software\\Velmarke\\Kavron\\UiAutoLogOffForHigherLevel", false);
        return reg.ReadString("DefaultOperatorPassword");
    }
};

TEST_F(Access, EachLevelEnablesItsBandAndDisablesTheRest)
{
    auto form = WithAllControls();
    // The levels lie on both sides of each band's edge: 4 and 5, 7 and 8, 9 and 10. -1 and 11 lie
    // outside the bands altogether.
    for (int level : {-1, 0, 4, 5, 7, 8, 9, 10, 11}) {
        SCOPED_TRACE(level);
        form->GlobalVar->AccessLevel = static_cast<std::int16_t>(level);
        form->GlobalVar->PasswordOk = false;  // the bands do not look at the login
        form->ApplyAccessLevel();
        // A level below 0 counts as 0, so at -1 the three buttons with a lowest level of 0 stay
        // enabled. At 7 the items of level 5 are on and those of level 8 off.
        for (const auto& [name, lowest] : kLowest)
            EXPECT_EQ(IsEnabled(form->FindComponent(name)), std::max(level, 0) >= lowest) << name;
    }
}

// Every button the bands name is one of the window's tool buttons, on one of its two strips.
TEST_F(Access, TheBandsButtonsAreTheWindowsToolButtons)
{
    auto form = Create();
    for (const auto& [name, level] : kLowest) {
        // Menu items are passed over, as they have no parent strip.
        if (name.rfind("btn", 0) != 0) continue;
        SCOPED_TRACE(name);
        auto* button = dynamic_cast<vcl::TBitBtn*>(form->FindComponent(name));
        ASSERT_NE(button, nullptr) << "no such button on the window";
        ASSERT_NE(button->Parent(), nullptr);
        const AnsiString strip = button->Parent()->Name();
        EXPECT_TRUE(strip == "pnlProdInfo" || strip == "pnlSystem") << strip;
    }
}

TEST_F(Access, ControlsOutsideTheBandsAreLeftAlone)
{
    auto form = WithAllControls();
    // Level 10 enables everything in the table. An item outside it that was switched off
    // beforehand and stays off shows that the bands did not touch it.
    form->mnuCascade->setEnabled(false);
    form->GlobalVar->AccessLevel = 10;
    form->ApplyAccessLevel();
    EXPECT_FALSE(form->mnuCascade->Enabled());
}

TEST_F(Access, TheDefaultOperatorIsInsertedWithItsPasswordHashed)
{
    auto form = Create();
    TGlobalVariable& g = *form->GlobalVar;
    // The settings have to be in place before FormShow, which makes the account only when the
    // automatic log-off is on.
    g.ActivateUiAutoLogOffForHigherLevel = true;
    g.UiAutoLogOffForHigherLevelTimeOut = 60;
    form->FormShow(form.get());
    EXPECT_EQ(ShownBoxes(), Calls{});
    EXPECT_EQ(g.AccountLevel, 5);
    EXPECT_EQ(form->AutoLogOffRemaining, 60);

    // The setting keeps a salted hash of the built-in "954", and the account row holds it.
    const AnsiString stored = StoredPassword();
    EXPECT_TRUE(CPasswordHash::IsHash(stored)) << stored;
    // The hash is salted, so it cannot be compared with a fixed text and has to be verified
    // against the password.
    EXPECT_TRUE(CPasswordHash::Verify(stored, "954"));
    const std::vector<std::string> rows = Users();
    ASSERT_EQ(rows.size(), 1u);
    // The row holds the very same string as the setting. Hashing the password a second time would
    // give another salt and fail here.
    EXPECT_EQ(rows[0], "operator|Operator|5|" + stored);

    // A second start finds the account (an engineer has raised its level) and adds nothing.
    {
        db::TQuery q;
        q.setDatabaseName("Orvo");
        // Level 6 differs from the default of 5, so the second start shows whether the level was
        // read from the table or just assumed.
        q.SQL()->Add("UPDATE access SET \"Access Level\" = 6");
        q.ExecSQL();
    }
    // The first window is gone before the second is made, so the second start has only the stored
    // data to go by.
    form.reset();
    auto next = Create();
    next->GlobalVar->ActivateUiAutoLogOffForHigherLevel = true;
    next->FormShow(next.get());
    EXPECT_EQ(next->GlobalVar->AccountLevel, 6);
    EXPECT_EQ(Users().size(), 1u);
    EXPECT_EQ(StoredPassword(), stored) << "a hash is kept as it is";
}

TEST_F(Access, APasswordLeftInTheClearBecomesItsHash)
{
    {
        kvtest::Key key("\\Software\\Velmarke\\Kavron\\UiAutoLogOffForHigherLevel",
                        HKEY_LOCAL_MACHINE);
        key->WriteString("DefaultOperatorPassword", "2468");
    }
    auto form = Create();
    const AnsiString hash = form->DefaultOperatorPasswordHash();
    EXPECT_TRUE(CPasswordHash::Verify(hash, "2468"));
    // The call that returns the hash also writes it back over the clear text, so the next read
    // finds a hash and keeps it.
    EXPECT_EQ(StoredPassword(), hash);
}

TEST_F(Access, WithoutTheAutomaticLogOffNoAccountIsMade)
{
    auto form = Create();
    form->FormShow(form.get());
    EXPECT_EQ(form->GlobalVar->AccountLevel, 0);
    db::TTable t;
    t.setDatabaseName("Orvo");
    t.setTableName("access.DB");
    EXPECT_FALSE(t.Exists());
}

// The values are bound, never spliced: quotes and SQL in them are stored as they are.
TEST_F(Access, AnAccountIsInsertedWithBoundValues)
{
    auto form = Create();
    // The quotes would end a spliced text early. Bound as parameters they are plain data, and the
    // table is still there for the second insert.
    ASSERT_TRUE(form->InsertUserAccount("o'hara\"", "x'); DROP TABLE access; --", 7, "p'w"));
    ASSERT_TRUE(form->InsertUserAccount("second", "Two", 9, "pw"));
    EXPECT_EQ(Users(), (std::vector<std::string>{"o'hara\"|x'); DROP TABLE access; --|7|p'w",
                                                 "second|Two|9|pw"}));
    EXPECT_EQ(ShownBoxes(), Calls{});
}

TEST_F(Access, AnAccountThatCannotBeStoredIsReportedAndTheStartGoesOn)
{
    {
        // A user table of an older layout, without the password field.
        db::TTable t;
        t.setDatabaseName("Orvo");
        t.setTableName("access.DB");
        // With only these two fields the table exists, so it is not made anew, but the insert
        // names fields it does not have and fails.
        t.FieldDefs()->Add("Staff ID", db::ftString, 20, true);
        t.FieldDefs()->Add("Name", db::ftString, 40);
        t.CreateTable();
    }
    auto form = Create();
    form->GlobalVar->ActivateUiAutoLogOffForHigherLevel = true;
    form->EnsureDefaultUser("operator", "Operator", 5, "hash");
    const Calls boxes = ShownBoxes();
    // The failure is told twice: first by the insert with its statement, then by the caller with
    // what to do about it.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].rfind("Add User Accout | INSERT INTO", 0), 0u) << boxes[0];
    // The statement is shown with its parameter names, so the password hash does not appear in the
    // box.
    EXPECT_NE(boxes[0].find("VALUES (:StaffID, :Name, :AccessLevel, :Password)"),
              std::string::npos);
    EXPECT_EQ(boxes[1],
              "User Account Creation | Unable to create Operator account in data storage, please "
              "manual create the user account before continue to run mc !");
    // The level asked for is still taken, so the log-off has a level to fall back to although no
    // row was stored.
    EXPECT_EQ(form->GlobalVar->AccountLevel, 5);
}

TEST_F(Access, LoginTakesTheAccountsLevelAndNameAndAMissingOneLogsOut)
{
    auto form = WithAllControls();
    ASSERT_TRUE(form->InsertUserAccount("4711", "Ann", 8, "pw"));
    TGlobalVariable& g = *form->GlobalVar;
    // The login goes by staff ID alone; the level and the name come from the account's row.
    form->LoginAs("4711");
    EXPECT_TRUE(g.PasswordOk);
    EXPECT_EQ(g.AccessLevel, 8);
    EXPECT_EQ(g.StaffID, "4711");
    EXPECT_EQ(form->txtStaffID->Caption(), "4711");
    EXPECT_EQ(form->lblOperator->Caption(), "Ann");
    EXPECT_TRUE(form->FindComponent("btnSysSetup") &&
                IsEnabled(form->FindComponent("btnSysSetup")));

    // An unknown ID does not leave the earlier user logged in: the level drops to 0 and the
    // controls follow at once.
    form->LoginAs("nobody");
    EXPECT_FALSE(g.PasswordOk);
    EXPECT_EQ(g.AccessLevel, 0);
    EXPECT_EQ(g.StaffID, "");
    EXPECT_EQ(form->txtStaffID->Caption(), "");
    EXPECT_EQ(form->lblOperator->Caption(), "Invalid User");
    EXPECT_FALSE(IsEnabled(form->FindComponent("btnManualMode")));
}

TEST_F(Access, AHigherUserFallsBackToTheOperatorAfterTheTimeOutWithoutAPointerMove)
{
    auto form = WithAllControls();
    TGlobalVariable& g = *form->GlobalVar;
    g.ActivateUiAutoLogOffForHigherLevel = true;
    g.UiAutoLogOffForHigherLevelTimeOut = 60;
    form->EnsureDefaultUser("operator", "Operator", 5, form->DefaultOperatorPasswordHash());
    form->MasterTimerArmed = true;
    vcl::TPoint pointer{100, 200};
    // The pointer is caught by reference, so the test moves the mouse by assigning to the variable
    // and the real cursor plays no part.
    form->ReadCursorPos = [&] { return pointer; };
    g.PasswordOk = true;
    // The count runs only for a level above the default account's 5.
    g.AccessLevel = 8;

    form->sysMasterTimerTimer(form.get());  // the pointer moved: the count starts
    EXPECT_EQ(form->AutoLogOffRemaining, 60);
    // Each call stands for one second without a move: 60 - 30 leaves 30.
    for (int i = 0; i < 30; ++i) form->sysMasterTimerTimer(form.get());
    EXPECT_EQ(form->lblAutoLogOffRemainingSecond->Caption(), "30");
    pointer = {101, 200};  // a move starts it again
    form->sysMasterTimerTimer(form.get());
    EXPECT_EQ(form->AutoLogOffRemaining, 60);
    // The move set the count back to 60, so 59 calls leave 1 and the level holds. The next call
    // reaches 0 and logs the operator in.
    for (int i = 0; i < 59; ++i) form->sysMasterTimerTimer(form.get());
    EXPECT_EQ(g.AccessLevel, 8);
    form->sysMasterTimerTimer(form.get());
    EXPECT_EQ(g.AccessLevel, 5);
    EXPECT_TRUE(g.PasswordOk);
    EXPECT_EQ(g.StaffID, "operator");
    EXPECT_EQ(form->lblOperator->Caption(), "Operator");
    EXPECT_EQ(Message(*form), "Master password is valid ! ");
    EXPECT_EQ(form->AutoLogOffRemaining, 60);
    // btnExit needs level 8, so the bands were applied along with the new login.
    EXPECT_FALSE(IsEnabled(form->FindComponent("btnExit")));

    // At the default account's level nothing counts down.
    for (int i = 0; i < 100; ++i) form->sysMasterTimerTimer(form.get());
    EXPECT_EQ(g.AccessLevel, 5);
    EXPECT_EQ(form->lblAutoLogOffRemainingSecond->Caption(), "");
}

TEST_F(Access, MenuItemLevelsFromTheRegistryApplyOnlyForACustomer)
{
    auto form = WithAllControls();
    TGlobalVariable& g = *form->GlobalVar;
    form->mnuTile->setEnabled(true);
    g.PasswordOk = false;
    form->ApplyMenuItemAccessLevels();
    EXPECT_TRUE(form->mnuTile->Enabled()) << "customer 0: nothing read";
    TRegistry reg;
    // The key must not even be created for customer 0, so a pass that does nothing leaves no trace
    // in the registry.
    reg.setRootKey(HKEY_LOCAL_MACHINE);
    EXPECT_FALSE(reg.KeyExists("\\Software\\Velmarke\\Kavron\\AccessLevel"));

    form->CustomerID = 1;
    form->ApplyMenuItemAccessLevels();
    EXPECT_FALSE(form->mnuTile->Enabled()) << "nobody logged in: every sub-item off";
    EXPECT_FALSE(form->mnuTesterOnline->Enabled());
    // For a customer the pass creates the key of each menu it looks at, which gives a place to
    // enter levels.
    EXPECT_TRUE(reg.KeyExists("\\Software\\Velmarke\\Kavron\\AccessLevel\\MainMenu\\mnuWindow"));

    {
        kvtest::Key levels("\\Software\\Velmarke\\Kavron\\AccessLevel\\MainMenu\\mnuSpecial",
                           HKEY_LOCAL_MACHINE);
        levels->WriteInteger("mnuTesterOnline", 7);
    }
    g.PasswordOk = true;
    g.AccessLevel = 6;
    // The pass above switched both items off. They are enabled again so that "kept" and "switched
    // off" can be told apart.
    form->mnuTile->setEnabled(true);
    form->mnuTesterOnline->setEnabled(true);
    form->ApplyMenuItemAccessLevels();
    EXPECT_FALSE(form->mnuTesterOnline->Enabled());
    EXPECT_TRUE(form->mnuTile->Enabled()) << "no stored level: kept";
    // An item is enabled from its stored level on: 6 was below the 7, and 7 is enough.
    g.AccessLevel = 7;
    form->ApplyMenuItemAccessLevels();
    EXPECT_TRUE(form->mnuTesterOnline->Enabled());
}

}  // namespace
