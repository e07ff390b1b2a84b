// The PLC user settings form against the soft PLC of this process: opening by level, filling,
// the configurator password, Change with its checks and audit lines, the read-only pages (which
// read the soft PLC into the form's own copy and never write DB52), and the special features.
#include "core/PasswordHash.h"
#include "platform/registry/Registry.h"
#include "plc/PLCHYBDB.h"
#include "plc/PLCReadDB53.h"
#include "plc/PLCUserSettings.h"
#include "reports/MachineData.h"
#include "tests/support/TestHome.h"
#include "tests/ui/main/ErrorWindowSupport.h"
#include "ui/main/SystemLog.h"
#include "ui/setup/PLCUserSettings.h"
#include "ui/setup/SetupLinks.h"
#include "tests/support/LoginDropAtBox.h"
#include "ui/setup/PLCUserSettingsValues.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr const char* kKey = "\\Software\\Velmarke\\Kavron\\PLC\\UserSettings";
constexpr const char* kFeatureKey =
    "\\Software\\Velmarke\\Kavron\\PLC\\UserSettings\\SpecialFeature";

class PLCUserSettingsForm : public kvtest::ErrorWindowFixture {
protected:
    PLCUserSettingsForm()
    {
        log_ = std::make_unique<TfrmSystemLog>(nullptr);
        frmSystemLog = log_.get();
        form_ = std::make_unique<TfrmPLCUserSettings>(nullptr);
        frmPLCUserSettings = form_.get();
        form_->DoCreate();
        Plc().MachineStopped = true;
        main_->txtStaffID->setCaption("S123");
        main_->lblOperator->setCaption("Ann Lee");
        LogIn(9);
        dialogs_.clear();
    }
    ~PLCUserSettingsForm() override
    {
        frmPLCUserSettings = nullptr;
        form_.reset();
        frmSystemLog = nullptr;
        log_.reset();
    }
    TfrmPLCUserSettings& Form() { return *form_; }
    CPLCUserSettings& Block() { return *main_->PLCUserSettings; }
    void LogIn(int level)
    {
        main_->GlobalVar->PasswordOk = true;
        main_->GlobalVar->AccessLevel = std::int16_t(level);
    }
    void Show()
    {
        Form().FormShow(nullptr);
        dialogs_.clear();
    }
    void Change()
    {
        dialogs_.answer(vcl::IDYES);
        Form().btnChangeClick(nullptr);
    }
    std::vector<std::string> AuditLines() const
    {
        std::vector<std::string> out;
        const auto& lines = *log_->txtRESystemLog->Lines();
        for (int i = lines.Count() - 1; i >= 0; --i) out.push_back(lines[i]);  // oldest first
        return out;
    }
    // The lines without their stamp, staff ID and operator.
    std::vector<std::string> Items() const
    {
        std::vector<std::string> out;
        for (const std::string& line : AuditLines())
            out.push_back(line.substr(line.find("Ann Lee, ") + 9));
        return out;
    }
    std::vector<std::string> BoxTexts() const
    {
        std::vector<std::string> out;
        for (const vcl::DialogBox& b : dialogs_.boxes())
            if (b.kind == vcl::DialogBox::kMessageBox) out.push_back(b.text);
        return out;
    }
    static int Stored(const char* key, const std::string& name)
    {
        TRegistry reg;
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        reg.OpenKey(key, false);
        return reg.ValueExists(name) ? reg.ReadInteger(name) : -1;
    }
    static void Store(const std::string& name, const std::string& text)
    {
        TRegistry reg;
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        reg.OpenKey(kKey, true);
        reg.WriteString(name, text);
    }

    std::unique_ptr<TfrmSystemLog> log_;
    std::unique_ptr<TfrmPLCUserSettings> form_;
};

// The menu entry: the limit level opens the form, the configurator level shows its page, and
// the five configurator controls are locked at every opening.
TEST_F(PLCUserSettingsForm, OpeningByLevel)
{
    struct Case {
        int level;
        bool opens, configurator;
    };
    for (const Case c : {Case{8, false, false}, Case{9, true, true}}) {
        SCOPED_TRACE(c.level);
        LogIn(c.level);
        Form().SetConfiguratorControlsEnabled(true);
        bool configurator = false, locked = false;
        dialogs_.clear();
        dialogs_.onModal("frmPLCUserSettings", [&](vcl::TForm&) {
            configurator = Form().tabConfigurator->TabVisible();
            locked = !Form().chkActivatePLCHYBDB->Enabled() &&
                     !Form().chkActivatePLCUserSettings->Enabled() &&
                     !Form().meditConfiguratorPasswordLevel->Enabled();
        });
        main_->mnuUserPLCSettingsClick(nullptr);
        size_t modals = 0;
        for (const vcl::DialogBox& b : dialogs_.boxes())
            modals += b.kind == vcl::DialogBox::kModalForm;
        EXPECT_EQ(modals, c.opens ? 1u : 0u);
        if (!c.opens) {
            EXPECT_EQ(main_->CommandStatus, "Password is not valid ! ");
            continue;
        }
        EXPECT_EQ(configurator, c.configurator);
        EXPECT_TRUE(locked);
        EXPECT_EQ(Form().pgCtrlUserSettings->ActivePage(), Form().tabConfigurator);  // closed
    }
}

TEST_F(PLCUserSettingsForm, ShowingFillsFromTheObject)
{
    Block().Activate();
    Block().SetLabelWord(3, 150);
    Block().UserWordLabels[3] = "Feeder";
    Block().SetLabelBool(1, 0x02, true);  // user bit 9
    Show();
    EXPECT_EQ(Form().pgCtrlUserSettings->ActivePage(), Form().tabWord);
    EXPECT_EQ(Form().meditDBWValue[3]->Text(), "00150");
    EXPECT_EQ(Form().meditDBWValue[0]->Text(), "00000");
    EXPECT_EQ(Form().edtLabelWord[3]->Text(), "Feeder");
    EXPECT_EQ(Form().edtLabelBool[23]->Text(), "Label Bool23");
    EXPECT_TRUE(Form().chkDBX[9]->Checked());
    EXPECT_EQ(Form().chkDBX[9]->Name(), "chkDBX1bit1");
    EXPECT_EQ(Form().chkDBX[23]->Name(), "chkDBX2bit7");
    EXPECT_TRUE(Form().chkActivatePLCUserSettings->Checked());
    EXPECT_EQ(Form().meditSetLimitPasswordLevel->Text(), "9");
    EXPECT_FALSE(Form().edtLabelWord[0]->Enabled());  // labels unlock only by the configurator
}

// Right, wrong, empty and none set; a stored clear text is taken once and replaced by its
// hash. The entry is emptied after each Enter.
TEST_F(PLCUserSettingsForm, ConfiguratorPassword)
{
    Show();
    auto enter = [&](const char* typed) {
        dialogs_.clear();
        Form().edtConfiguratorPasswordEntered->setText(typed);
        Form().btnPasswordEnterClick(nullptr);
        EXPECT_EQ(Form().edtConfiguratorPasswordEntered->Text(), "");
        return Form().chkActivatePLCUserSettings->Enabled();
    };
    EXPECT_FALSE(enter(""));
    ASSERT_EQ(BoxTexts().size(), 1u);
    EXPECT_EQ(BoxTexts()[0],
              "No configurator password is set on this machine. It is set by the installation.");

    Store("ConfiguratorPassword", "abc123456789");  // as an installation leaves it
    Block().Activate();                             // reloads the group
    const AnsiString stored = [] {
        TRegistry reg;
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        reg.OpenKey(kKey, false);
        return reg.ReadString("ConfiguratorPassword");
    }();
    EXPECT_TRUE(CPasswordHash::IsHash(stored));

    EXPECT_TRUE(enter("abc123456789"));
    EXPECT_TRUE(dialogs_.boxes().empty());
    EXPECT_TRUE(Form().chkAllowChangeDescriptionLabels->Enabled());
    for (const char* wrong : {"abc12345678", "ABC123456789", ""}) {
        SCOPED_TRACE(wrong);
        EXPECT_FALSE(enter(wrong));  // locks again what was unlocked
        ASSERT_EQ(BoxTexts().size(), 1u);
        EXPECT_EQ(BoxTexts()[0], "Password entered is in correct!");
        EXPECT_EQ(dialogs_.boxes()[0].caption, "frmPLCUserSettings->Configurator");
        EXPECT_TRUE(enter("abc123456789"));
    }
}

// The form is held by the level the menu opened it for; the automatic log-off or another login
// while "Proceed to do changes on PLC User Settings?" waits leaves the one answering it without
// that level: nothing is written, audited or stored.
TEST_F(PLCUserSettingsForm, TheOneWhoAnswersTheBoxNeedsTheLevelToo)
{
    struct Case {
        const char* name;
        bool loggedIn;
        int level;
    };
    for (const Case& c : {Case{"a lower login", true, 5}, Case{"logged out", false, 0}}) {
        SCOPED_TRACE(c.name);
        LogIn(9);
        Block().Activate();
        Block().SaveSettings();
        Show();
        const int word = Get("DB52.DBW0"), stored = Stored(kKey, "DBW[ref+0]");
        ASSERT_NE(word, 12345);
        Form().meditDBWValue[0]->setText("12345");
        const setup::ModalOpening opening(&Form(), Block().SetLimitPasswordLevel);
        kvtest::LoginDropAtBox drop("Proceed to do changes on PLC User Settings?", [&] {
            main_->GlobalVar->PasswordOk = c.loggedIn;
            main_->GlobalVar->AccessLevel = std::int16_t(c.level);
        });
        Change();
        EXPECT_TRUE(drop.Dropped());
        const std::vector<std::string> boxes = BoxTexts();
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_NE(boxes[1].find("Master password is not valid !"), std::string::npos);
        EXPECT_EQ(Get("DB52.DBW0"), word);
        EXPECT_EQ(Stored(kKey, "DBW[ref+0]"), stored);
        EXPECT_TRUE(AuditLines().empty());
        dialogs_.clear();
    }
}

TEST_F(PLCUserSettingsForm, NothingChangedWritesNoLineAndSaves)
{
    Block().Activate();
    Block().SetLabelWord(5, 150);
    Block().SaveSettings();
    Show();
    EXPECT_EQ(Form().meditDBWValue[5]->Text(), "00150");  // against a stored 150
    Change();
    EXPECT_TRUE(AuditLines().empty());
    EXPECT_EQ(Stored(kKey, "DBW[ref+5]"), 150);
    EXPECT_EQ(Form().pgCtrlUserSettings->ActivePage(), Form().tabConfigurator);  // closed
}

// Every one of the 51 items changed: their lines in item order, as the golden file has them.
TEST_F(PLCUserSettingsForm, AuditGolden)
{
    Show();
    Form().chkActivatePLCUserSettings->setChecked(true);
    Form().chkActivateReadPLCDB53->setChecked(true);
    Form().chkActivatePLCHYBDB->setChecked(true);
    for (int n = 0; n < TfrmPLCUserSettings::UserRows; ++n) {
        Form().edtLabelWord[n]->setText("Word " + std::to_string(n));
        char value[8];
        std::snprintf(value, sizeof value, "%05d", 100 + n);
        Form().meditDBWValue[n]->setText(value);
        Form().edtLabelBool[n]->setText(n % 2 ? "Label Bool" + std::to_string(n) : "Bit");
        Form().chkDBX[n]->setChecked(true);
    }
    Form().edtLabelBool[1]->setText("label bool1");  // a change of letter case alone
    Change();
    std::ostringstream got;
    for (const std::string& item : Items()) got << item << "\n";
    std::ifstream in(kvtest::SourceDir() + "/tests/ui/setup/golden/plcuser-audit.txt");
    std::stringstream want;
    want << in.rdbuf();
    EXPECT_EQ(got.str(), want.str());
    const auto lines = AuditLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front().find("01/01/2026, 12:00:00, S123, Ann Lee, "), 0u);
    // Applied after the lines: the block on, the words and bits in the soft PLC and stored.
    EXPECT_TRUE(Block().Activated);
    EXPECT_EQ(Get("DB52.DBW46"), 123);
    EXPECT_EQ(Get("DB52.DBX102.7"), 1);
    EXPECT_EQ(Stored(kKey, "DBW[ref+8]"), 108);
    EXPECT_EQ(Stored(kKey, "DBX[ref+1][1]"), 1);
    EXPECT_EQ(Stored(kKey, "DBW[ref+24]"), 0);  // words past the page stay as they were
    ASSERT_NE(CMachineData::Existing(), nullptr);
    EXPECT_EQ(CMachineData::Existing()->GoodBinRangeFrom, 108);  // user word 8
}

// A number bound for a PLC word outside 0-65535 is refused before the audit: a box, no line,
// nothing applied or stored; the largest word goes through whole.
TEST_F(PLCUserSettingsForm, WordValuesOutsideAPLCWordAreRefused)
{
    Block().Activate();
    Block().SaveSettings();
    struct Case {
        const char* text;
        bool taken;
    };
    for (const Case c : {Case{"99999", false}, Case{"65536", false}, Case{"65535", true}}) {
        SCOPED_TRACE(c.text);
        Show();
        Form().meditDBWValue[2]->setText(c.text);
        Form().edtLabelWord[2]->setText("changed");
        Change();
        if (c.taken) {
            EXPECT_EQ(Get("DB52.DBW4"), 65535);
            EXPECT_EQ(Stored(kKey, "DBW[ref+2]"), 65535);
            EXPECT_EQ(AuditLines().size(), 1u);
            continue;
        }
        const auto boxes = BoxTexts();
        ASSERT_EQ(boxes.size(), 2u);  // the question, then the refusal
        EXPECT_EQ(boxes[1], "User word 02 value \"" + std::string(c.text) +
                                "\" is not valid ! Enter a number from 0 to 65535.");
        EXPECT_TRUE(AuditLines().empty());
        EXPECT_EQ(Get("DB52.DBW4"), 0);
        EXPECT_EQ(Stored(kKey, "DBW[ref+2]"), 0);
        EXPECT_EQ(Block().UserWordLabels[2], "Label Word2");
    }
}

// A stored value the group no longer holds stops the change before its first line.
TEST_F(PLCUserSettingsForm, AMissingStoredValueStopsTheChangeWhole)
{
    Show();
    Form().chkActivateReadPLCDB53->setChecked(true);
    Form().meditDBWValue[9]->setText("00042");
    {
        TRegistry reg;
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        reg.OpenKey(kKey, false);
        reg.DeleteValue("DBW[ref+7]");
    }
    Change();
    EXPECT_TRUE(AuditLines().empty());
    EXPECT_EQ(BoxTexts().size(), 2u);
    EXPECT_FALSE(main_->PLCReadDB53->Activated);
    EXPECT_EQ(Block().GetLabelWord(9), 0);
}

// Switching the high-yield bins off clears the pre-run bit and the container map.
TEST_F(PLCUserSettingsForm, HighYieldOffClearsThePreRunBitAndTheMap)
{
    Block().Activate();
    CPLCHYBDB& hyb = *main_->PLCHYBDB;
    hyb.Activated = true;
    hyb.PreRunActive = true;
    for (int i = 1; i <= 32; ++i) hyb.SetDB88Word(i, 40 + i);
    hyb.WriteDB88();
    Block().SetHandshakeBit(1, 32, true);
    Block().WriteUserSettings();
    Show();
    ASSERT_TRUE(Form().chkActivatePLCHYBDB->Checked());
    Form().chkActivatePLCHYBDB->setChecked(false);
    Change();
    EXPECT_EQ(Get("DB52.DBX151.5"), 0);
    EXPECT_EQ(Get("DB88.DBW2"), 0);
    EXPECT_EQ(Get("DB88.DBW64"), 0);
    EXPECT_FALSE(hyb.Activated);
    EXPECT_FALSE(hyb.PreRunActive);
    EXPECT_EQ(Stored(CPLCHYBDB::RegistryKey, "DB88DBW[ref+5]"), 0);
}

// The read-only pages show the soft PLC's blocks from the form's own copy: a bit the hand-over
// thread has set in the image and not yet written stays pending, and no page writes DB52.
TEST_F(PLCUserSettingsForm, ReadOnlyPagesReadACopyAndNeverWrite)
{
    Block().Activate();
    main_->PLCReadDB53->Activated = true;
    Set("DB52.DBW112", 777);
    Set("DB52.DBX152.6", 1);
    Set("DB53.DBX1.3", 1);
    Block().SetHandshakeBit(0, 0x01, true);  // set by the hand-over, not yet written
    Show();
    Form().ShowPage(Form().tabKavronWord);
    EXPECT_EQ(Form().meditKavronDBWValue[1]->Text(), "00777");
    EXPECT_EQ(Form().edtKavronDBWAddress[19]->Text(), "DB52.DBW148");
    Form().ShowPage(Form().tabKavronBool);
    EXPECT_TRUE(Form().chkKavronDBX[22]->Checked());
    EXPECT_FALSE(Form().chkKavronDBX[0]->Checked());  // the soft PLC has not got it yet
    EXPECT_EQ(Get("DB52.DBX150.0"), 0);
    Form().ShowPage(Form().tabReadDB53Bool);
    EXPECT_TRUE(Form().chkDB53DBX[11]->Checked());
    EXPECT_EQ(Form().edtDB53DBXAddress[11]->Text(), "DBX1.3");
    Set("DB52.DBW112", 5);  // a write of the form's copy would put 777 back
    Form().ShowPage(Form().tabWord);
    EXPECT_EQ(Get("DB52.DBW112"), 5);
    EXPECT_TRUE(dialogs_.boxes().empty());

    // The pending bit was kept in the image and goes with the next write. The refresh that
    // then turns the first box on (its click handler runs) writes nothing either.
    Block().WriteUserSettings();
    EXPECT_EQ(Get("DB52.DBX150.0"), 1);
    Set("DB52.DBW112", 5);
    Form().ShowPage(Form().tabKavronBool);
    EXPECT_TRUE(Form().chkKavronDBX[0]->Checked());
    EXPECT_EQ(Get("DB52.DBW112"), 5);
}

// A block the soft PLC does not give: the object's box, the page from the object's copies.
TEST_F(PLCUserSettingsForm, AnUnreadableBlockShowsItsBoxAndTheCopies)
{
    Block().Activate();
    main_->PLCReadDB53->Activated = true;
    Block().SetHandshakeBit(2, 0x40, true);
    Set("DB52.DBW112", 777);
    Show();
    Sim("FAULT DB52 UNREADABLE");
    Sim("FAULT DB53 UNREADABLE");
    Form().ShowPage(Form().tabKavronWord);
    Form().ShowPage(Form().tabKavronBool);
    Form().ShowPage(Form().tabReadDB53Bool);
    Sim("FAULT CLEAR");
    std::vector<std::string> captions;
    for (const vcl::DialogBox& b : dialogs_.boxes()) captions.push_back(b.caption + ": " + b.text);
    EXPECT_EQ(captions,
              (std::vector<std::string>{
                  "CPLCUserSettings - ReadCounter: Unable to read user PLC settings DB52!!",
                  "CPLCUserSettings - ReadCounter: Unable to read user PLC settings DB52!!",
                  "CPLCReadDB53 - ReadCounter: Unable to read user timers DB53!!"}));
    EXPECT_EQ(Form().meditKavronDBWValue[1]->Text(), "00000");  // the image as last read
    EXPECT_TRUE(Form().chkKavronDBX[22]->Checked());            // the pending bit of the image
}

class SpecialFeatures : public PLCUserSettingsForm {
protected:
    SpecialFeatures()
    {
        LogIn(10);
        Show();
        unsigned short key = vcl::VK_F2;
        Form().edtConfiguratorPasswordEnteredKeyUp(nullptr, key, 0);
    }
    vcl::TStringGrid& Bools() { return *Form().StringGridOfSpecialFeatureBool; }
    vcl::TStringGrid& Words() { return *Form().StringGridOfSpecialFeatureWord; }
    void Pick(vcl::TStringGrid& grid, int col, int row)
    {
        grid.setRow(row);
        grid.setCol(col);
        Form().SelectedCol = col;
        Form().SelectedRow = row;
    }
    void Enter(vcl::TStringGrid& grid)
    {
        char key = '\r';
        if (&grid == &Bools())
            Form().StringGridOfSpecialFeatureBoolKeyPress(nullptr, key);
        else
            Form().StringGridOfSpecialFeatureWordKeyPress(nullptr, key);
    }
};

TEST_F(SpecialFeatures, F2AtLevelTenShowsThePageAndTheGridsLayOutTheBlock)
{
    EXPECT_TRUE(Form().tabSpecialFeature->TabVisible());
    EXPECT_EQ(Bools().Cells(1, 9), "1");  // row 9 is byte 1, bit 0
    EXPECT_EQ(Bools().Cells(2, 9), "0");
    EXPECT_EQ(Bools().Cells(1, 64), "7");
    EXPECT_EQ(Bools().Cells(3, 1), "LabelBool_0");
    EXPECT_EQ(Bools().Cells(4, 0), "Activate");
    vcl::TCloseAction action = vcl::caHide;
    Form().FormClose(nullptr, action);
    EXPECT_FALSE(Form().tabSpecialFeature->TabVisible());

    LogIn(9);
    unsigned short key = vcl::VK_F2;
    Form().edtConfiguratorPasswordEnteredKeyUp(nullptr, key, 0);
    EXPECT_FALSE(Form().tabSpecialFeature->TabVisible());
}

TEST_F(SpecialFeatures, ARunningMachineOpensNoCell)
{
    Plc().MachineStopped = false;
    Pick(Bools(), 4, 12);
    Form().StringGridOfSpecialFeatureBoolDblClick(nullptr);
    Pick(Words(), 2, 3);
    Form().StringGridOfSpecialFeatureWordDblClick(nullptr);
    ASSERT_EQ(dialogs_.boxes().size(), 2u);
    for (const vcl::DialogBox& b : dialogs_.boxes()) {
        EXPECT_EQ(b.text, "Please stop machine before amend any value !");
        EXPECT_EQ(b.caption, "Special Feature (Bool Setup)");
    }
    EXPECT_FALSE(Form().cmbActivation->Visible());
    EXPECT_FALSE(Words().Options() & vcl::goEditing);
}

TEST_F(SpecialFeatures, RowTwelveActivationSetsDBX401Bit3)
{
    Block().Activate();
    Pick(Bools(), 4, 12);
    Form().StringGridOfSpecialFeatureBoolDblClick(nullptr);
    ASSERT_TRUE(Form().cmbActivation->Visible());
    EXPECT_EQ(Form().cmbActivation->ItemIndex(), -1);
    Form().cmbActivation->setItemIndex(1);
    EXPECT_FALSE(Form().cmbActivation->Visible());
    ASSERT_EQ(Items().size(), 1u);
    EXPECT_EQ(
        Items()[0],
        "PLCUserSetting (Special Feature) No (12) Bool Activate, Before: \"0\", After: \"1\"");
    EXPECT_EQ(Bools().Cells(4, 12), "Yes");
    EXPECT_EQ(Stored(kFeatureKey, "DBX[ref+1][3]"), 1);
    Block().WriteUserSettings();  // as the hand-over's next pass does
    EXPECT_EQ(Get("DB52.DBX401.3"), 1);

    // The same choice again: saved and refilled, no line.
    Pick(Bools(), 4, 12);
    Form().StringGridOfSpecialFeatureBoolDblClick(nullptr);
    Form().cmbActivation->setItemIndex(1);
    EXPECT_EQ(Items().size(), 1u);
}

// While the block is off a bit or value change is not taken and writes no line; labels are
// stored and logged in any case.
TEST_F(SpecialFeatures, ChangesNotTakenWriteNoLine)
{
    Pick(Bools(), 4, 12);
    Form().StringGridOfSpecialFeatureBoolDblClick(nullptr);
    Form().cmbActivation->setItemIndex(1);
    Pick(Words(), 2, 5);
    Words().setCells(2, 5, "300");
    Enter(Words());
    EXPECT_TRUE(AuditLines().empty());
    EXPECT_EQ(Bools().Cells(4, 12), "No");

    Pick(Bools(), 3, 2);
    Bools().setCells(3, 2, "Vacuum check");
    Enter(Bools());
    ASSERT_EQ(Items().size(), 1u);
    EXPECT_EQ(Items()[0],
              "PLCUserSetting (Special Feature) No(2) Bool Label, Before: "
              "\"LabelBool_1\", After: \"Vacuum check\"");
    EXPECT_EQ(Block().GetSpecialFeatureBoolLabel(1), "Vacuum check");
}

// The operator's own path: a double click opens the label cell, the text is typed into the
// cell's editor and one Enter takes it.
TEST_F(SpecialFeatures, ALabelTypedInTheCellIsTakenWithOneEnter)
{
    Pick(Bools(), 3, 2);
    Form().StringGridOfSpecialFeatureBoolDblClick(nullptr);
    ASSERT_TRUE(Bools().Options() & vcl::goEditing);
    QTableView* view = Bools().View();
    const QModelIndex cell = view->model()->index(2, 3);
    view->edit(cell);
    auto* editor = qobject_cast<QLineEdit*>(view->indexWidget(cell));
    ASSERT_NE(editor, nullptr);
    editor->setText("Vacuum check");
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    QApplication::sendEvent(editor, &enter);
    ASSERT_EQ(Items().size(), 1u);
    EXPECT_EQ(Items()[0],
              "PLCUserSetting (Special Feature) No(2) Bool Label, Before: "
              "\"LabelBool_1\", After: \"Vacuum check\"");
    EXPECT_EQ(Block().GetSpecialFeatureBoolLabel(1), "Vacuum check");
    EXPECT_FALSE(Bools().Options() & vcl::goEditing);
    QApplication::processEvents();
    EXPECT_EQ(view->indexWidget(cell), nullptr);
}

// A word value is a PLC word: anything else is refused with a box and no line; a good one is
// logged, put in the image at DBW408 + 2 index and stored.
TEST_F(SpecialFeatures, WordValues)
{
    Block().Activate();
    struct Case {
        const char* text;
        bool taken;
    };
    for (const Case c : {Case{"abc", false}, Case{"70000", false}, Case{"", false},
                         Case{"-1", false}, Case{"300", true}}) {
        SCOPED_TRACE(c.text);
        dialogs_.clear();
        Pick(Words(), 2, 5);
        Words().setCells(2, 5, c.text);
        Enter(Words());
        EXPECT_EQ(dialogs_.boxes().size(), c.taken ? 0u : 1u);
        EXPECT_EQ(Words().Cells(2, 5), c.taken ? "300" : "0");
    }
    ASSERT_EQ(Items().size(), 1u);
    EXPECT_EQ(Items()[0],
              "PLCUserSetting (Special Feature) No(5) WORD Value, Before: \"0\", After: \"300\"");
    EXPECT_EQ(Stored(kFeatureKey, "DBW[ref+4]"), 300);
    Block().WriteUserSettings();
    EXPECT_EQ(Get("DB52.DBW416"), 300);
}

TEST(PLCUserSettingsValues, WordNumbers)
{
    struct Case {
        const char* text;
        bool ok;
        int value;
    };
    for (const Case c :
         {Case{"00000", true, 0}, Case{"00150", true, 150}, Case{" 65535 ", true, 65535},
          Case{"65536", false, 0}, Case{"99999", false, 0}, Case{"", false, 0},
          Case{"  ", false, 0}, Case{"-1", false, 0}, Case{"+1", false, 0}, Case{"1 2", false, 0},
          Case{"12a", false, 0}, Case{"00000000000000000007", true, 7}}) {
        int value = -5;
        EXPECT_EQ(plcuser::ParseWord(c.text, value), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

TEST(PLCUserSettingsValues, DisplayDecodingStopsAtTheBlocksEnd)
{
    plcuser::S7Bytes block(153, 0);
    block[112] = 0x03;
    block[113] = 0x09;  // DBW112 = 777
    block[148] = 0xFF;
    block[149] = 0xFE;  // DBW148, the last word
    block[152] = 0x40;  // DBX152.6
    bool complete = false;
    auto words = plcuser::DecodeWords(block, plcuser::HandshakeWordBase, complete);
    EXPECT_TRUE(complete);
    EXPECT_EQ(words[1], 777);
    EXPECT_EQ(words[19], 65534);
    words = plcuser::DecodeWords(plcuser::S7Bytes(block.begin(), block.begin() + 149),
                                 plcuser::HandshakeWordBase, complete);
    EXPECT_FALSE(complete);
    EXPECT_EQ(words[1], 777);
    EXPECT_EQ(words[19], 0);
    const auto bits = plcuser::DecodeBits(block, plcuser::HandshakeBitBase, complete);
    EXPECT_TRUE(complete);
    EXPECT_TRUE(bits[22]);
    EXPECT_FALSE(bits[21]);
    plcuser::DecodeBits(plcuser::S7Bytes(2, 0xFF), plcuser::AcknowledgeBitBase, complete);
    EXPECT_FALSE(complete);
}

}  // namespace
