// The access-level setup: the levels it loads into the pages and menu items at start-up, the
// grid it shows per target and the levels chosen there, stored at once.
#include "platform/registry/RegFile.h"
#include "platform/registry/Registry.h"
#include "tests/ui/main/MainWindowFixture.h"
#include "ui/setup/ApplicationAccessLevel.h"
#include "ui/setup/SetupLinks.h"
#include "ui/setup/MachineDataSetup.h"
#include "ui/setup/SystemSetupForm.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

constexpr const char* kBase = "\\Software\\Velmarke\\Kavron\\AccessLevel\\";

class AccessLevels : public kvtest::MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        main_ = Create();
        frmMainForm = main_.get();
        setup_ = std::make_unique<TfrmSystemSetupForm>(nullptr);
        frmSystemSetupForm = setup_.get();
    }
    void TearDown() override
    {
        frmApplicationAccessLevel = nullptr;
        dialog_.reset();
        frmMachineDataSetup = nullptr;
        frmSystemSetupForm = nullptr;
        setup_.reset();
        frmMainForm = nullptr;
        main_.reset();
        MainWindowTest::TearDown();
    }
    TfrmApplicationAccessLevel& Dialog()
    {
        if (!dialog_) {
            dialog_ = std::make_unique<TfrmApplicationAccessLevel>(nullptr);
            frmApplicationAccessLevel = dialog_.get();
        }
        return *dialog_;
    }
    static int Stored(const AnsiString& key, const AnsiString& name)
    {
        TRegistry reg;
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        if (!reg.OpenKey(kBase + key, false) || !reg.ValueExists(name)) return -1;
        return reg.ReadInteger(name);
    }
    static void Store(const AnsiString& key, const AnsiString& name, int level)
    {
        TRegistry reg;
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(reg.OpenKey(kBase + key, true));
        reg.WriteInteger(name, level);
    }
    // Clicks the tree node of that text.
    void Choose(const char* node)
    {
        vcl::TTreeView& tree = *Dialog().tvMenuAccess;
        for (int i = 0; i < tree.Count(); ++i)
            if (tree.Item(i)->Text() == node) return tree.ClickNode(tree.Item(i));
        FAIL() << node;
    }
    // Picks the level cell of grid row `row`, opens its list and chooses `index`.
    void SetLevel(int row, int index)
    {
        TfrmApplicationAccessLevel& d = Dialog();
        bool can = true;
        d.StringGridSelectCell(d.StringGrid, 2, row, can);
        d.StringGridDblClick(d.StringGrid);
        d.cmbAccessLevel->setItemIndex(index);
    }
    AnsiString Cell(int col, int row) { return Dialog().StringGrid->Cells(col, row); }

    std::unique_ptr<TfrmMainForm> main_;
    std::unique_ptr<TfrmSystemSetupForm> setup_;
    std::unique_ptr<TfrmApplicationAccessLevel> dialog_;
};

TEST_F(AccessLevels, AFreshRegistryGetsEveryDesignLevel)
{
    Dialog();
    std::ifstream in(
        std::filesystem::path(kvtest::SourceDir()) / "tests/ui/setup/golden/access-levels.reg",
        std::ios::binary);
    const std::string want(std::istreambuf_iterator<char>(in), {});
    ASSERT_FALSE(want.empty());
    const std::string got =
        registry::ExportRegText("HKEY_LOCAL_MACHINE\\Software\\Velmarke\\Kavron\\AccessLevel");
    EXPECT_EQ(kvtest::SettingsTest::Lines(got), kvtest::SettingsTest::Lines(want));
}

TEST_F(AccessLevels, AStoredLevelBeatsTheDesignTagFromStartUp)
{
    Store("MainMenu\\mnuFile", "mnuExit", 3);
    Store("PageControlAccessLevel\\SystemSetup", "Backup", 9);
    Store("PageControlAccessLevel\\ModuleSetup", "PLC", 2);
    TfrmApplicationAccessLevel& d = Dialog();
    EXPECT_EQ(main_->mnuExit->Tag(), 3);
    EXPECT_EQ(setup_->ctlTabKAVRONBackup->Tag(), 9);
    vcl::TPageControl* module = d.PageControlOf(1);
    ASSERT_NE(module, nullptr);
    ASSERT_EQ(module->PageCount(), 20);
    EXPECT_EQ(module->Pages(13)->Caption(), "PLC");
    EXPECT_EQ(module->Pages(13)->Tag(), 2);
    EXPECT_EQ(d.PageControlOf(2)->PageCount(), 23);
    EXPECT_EQ(d.PageControlOf(3)->PageCount(), 10);
}

TEST_F(AccessLevels, AWindowsOwnPageControlIsGovernedOnceItHasOne)
{
    auto machine = std::make_unique<TfrmMachineDataSetup>(nullptr);
    frmMachineDataSetup = machine.get();
    vcl::TPageControl* pages = machine->ctlMachineSetup;
    Store("PageControlAccessLevel\\MachineDataSetup", "Clamps", 6);
    EXPECT_EQ(Dialog().PageControlOf(3), pages);
    EXPECT_EQ(machine->ctlTabClampsActive->Tag(), 6);
    frmMachineDataSetup = nullptr;
}

TEST_F(AccessLevels, TheGridShowsATargetAndAChosenLevelIsStoredAtOnce)
{
    main_->SetLoginState(true, 10, "top", "Top");
    Choose("File");
    TfrmApplicationAccessLevel& d = Dialog();
    ASSERT_TRUE(d.StringGrid->Visible());
    EXPECT_EQ(d.StringGrid->RowCount(), 1 + 14);  // 11 items and 3 separators
    EXPECT_EQ(Cell(0, 1), "1");
    EXPECT_EQ(Cell(1, 1), "StartLot");
    EXPECT_EQ(Cell(2, 2), "8");
    EXPECT_EQ(Cell(1, 3), "-");

    SetLevel(2, 5);  // Alert
    EXPECT_EQ(main_->mnuAlert->Tag(), 5);
    EXPECT_EQ(Stored("MainMenu\\mnuFile", "mnuAlert"), 5);
    EXPECT_EQ(Cell(2, 2), "5");
    EXPECT_FALSE(d.cmbAccessLevel->Visible());

    SetLevel(1, 12);  // a blank entry: a level nobody reaches
    EXPECT_EQ(Stored("MainMenu\\mnuFile", "mnuStartLot"), 12);

    SetLevel(3, 4);  // a separator arms nothing
    EXPECT_EQ(d.SelectedRow, 0);
    EXPECT_EQ(main_->mnuLine1->Tag(), 0);

    Choose("System Setup");
    EXPECT_EQ(Cell(1, 20), "Backup");
    SetLevel(20, 10);
    EXPECT_EQ(setup_->ctlTabKAVRONBackup->Tag(), 10);
    EXPECT_EQ(Stored("PageControlAccessLevel\\SystemSetup", "Backup"), 10);
}

// A level chosen is stored at once, for the one who chooses it: with the dialog still open after
// a log-out or a lower login, the choice is refused with its box and nothing changes.
TEST_F(AccessLevels, ALevelChosenAfterTheLevelDroppedIsRefusedAndStoresNothing)
{
    vcl::ScriptedDialogs boxes;
    for (const bool logOut : {true, false}) {
        SCOPED_TRACE(logOut ? "the log-out" : "a lower login");
        main_->SetLoginState(true, 10, "top", "Top");
        // Held by the menu item's level, as the main window shows it.
        const setup::ModalOpening opening(&Dialog(), main_->mnuSystemAccessLevelSetup->Tag());
        Choose("File");
        const int stored = Stored("MainMenu\\mnuFile", "mnuAlert");
        if (logOut)
            main_->mnuLogoutClick(nullptr);
        else
            main_->SetLoginState(true, 9, "low", "Low Er");
        boxes.clear();
        SetLevel(2, 5);  // Alert
        EXPECT_EQ(main_->mnuAlert->Tag(), 8);
        EXPECT_EQ(Stored("MainMenu\\mnuFile", "mnuAlert"), stored);
        ASSERT_EQ(boxes.count(), 1u);
        EXPECT_NE(boxes.last().text.find("Master password is not valid"), std::string::npos)
            << boxes.last().text;
    }
}

TEST_F(AccessLevels, AParentNodeHidesTheGridSoNothingCanBeChosen)
{
    main_->SetLoginState(true, 10, "top", "Top");
    Choose("Run");
    Choose("Main Menu");
    TfrmApplicationAccessLevel& d = Dialog();
    EXPECT_FALSE(d.StringGrid->Visible());
    SetLevel(1, 2);
    EXPECT_EQ(main_->mnuRunMES->Tag(), 8);
    EXPECT_EQ(Stored("MainMenu\\mnuRun", "mnuRunMES"), 8);
}

TEST_F(AccessLevels, TheSetupItselfTakesNoLevelAboveTheUsersOwn)
{
    vcl::ScriptedDialogs boxes;
    main_->SetLoginState(true, 10, "top", "Top");
    Choose("Edit");
    const int row = 1 + main_->mnuEdit->IndexOf(main_->mnuSystemAccessLevelSetup);
    ASSERT_EQ(Cell(1, row), "SystemAccessLevelSetup");
    // The blank levels would lock everybody out of this dialog for good.
    for (int blank : {11, 12}) {
        SetLevel(row, blank);
        EXPECT_EQ(main_->mnuSystemAccessLevelSetup->Tag(), 10);
        EXPECT_EQ(Stored("MainMenu\\mnuEdit", "mnuSystemAccessLevelSetup"), 10);
    }
    EXPECT_EQ(boxes.count(), 2u);
    SetLevel(row, 9);
    EXPECT_EQ(main_->mnuSystemAccessLevelSetup->Tag(), 9);
    EXPECT_EQ(Stored("MainMenu\\mnuEdit", "mnuSystemAccessLevelSetup"), 9);
}

}  // namespace
