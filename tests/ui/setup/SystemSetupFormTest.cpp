// The system setup window's frame: OK refused while the machine runs, every field checked before
// the first audit line, the audit lines of the Software Control page, the settings stored and
// the program ended through the exit hook; Cancel; page levels; the serial combo mappings.
#include "core/GlobalVariable.h"
#include "dblink/BinBarcode.h"
#include "links/scan/BarcodeGUI.h"
#include "links/scan/CommDetapeScanner.h"
#include "links/scan/CommHandheldScanner.h"
#include "links/scan/DetapeForm.h"
#include "links/scan/Scanner.h"
#include "links/tester/CommUnitIDTester.h"
#include "links/tester/TestTCPIP.h"
#include "links/tester/TestTCPIPServer.h"
#include "platform/net/ScktComp.h"
#include "links/tester/Tester.h"
#include "model/FlexiBin.h"
#include "platform/rtl/Files.h"
#include "model/CFTVarianceCount.h"
#include "reports/MachineData.h"
#include "reports/VarianceCount.h"
#include "platform/registry/Registry.h"
#include "platform/serial/ComDevice.h"
#include "sim/handheld/HandheldSim.h"
#include "sim/reelscanner/ReelScannerSim.h"
#include "station/MotionHold.h"
#include "tests/support/LoginDropAtBox.h"
#include "tests/support/PressCensus.h"
#include "tests/support/PtyPair.h"
#include "tests/support/TestHome.h"
#include "tests/ui/main/ErrorWindowSupport.h"
#include "ui/main/SystemLog.h"
#include "ui/setup/SetupAudit.h"
#include "ui/setup/SystemSetupForm.h"
#include "platform/registry/Store.h"
#include "tests/support/RegistryWriteLock.h"
#include "tests/support/ReadOnlyPath.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Key below the machine root that holds one access level per page, with a value name such as "CFT"
// for the page.
constexpr const char* kLevels =
    "\\Software\\Velmarke\\Kavron\\AccessLevel\\PageControlAccessLevel\\SystemSetup";

// Base of the window's tests. It builds the log window and the setup form over the main window of
// ErrorWindowFixture and counts program ends instead of performing them. A test sets the globals
// through G(), calls Show() to fill the edits, changes some, presses OK, and then reads the boxes,
// the audit lines, the globals and the registry.
class SystemSetup : public kvtest::ErrorWindowFixture {
protected:
    SystemSetup()
    {
        log_ = std::make_unique<TfrmSystemLog>(nullptr);
        // The tests read the audit lines from this window, so the global has to point at it before
        // the form does any work.
        frmSystemLog = log_.get();
        form_ = std::make_unique<TfrmSystemSetupForm>(nullptr);
        frmSystemSetupForm = form_.get();
        // Without the hook a successful OK would end the test program. The counter also lets a
        // test tell one exit from two.
        TfrmSystemSetupForm::ExitHook = [this] { ++exits_; };
        // OK and the statistics Save are refused while this is false, so the tests start from a
        // stopped machine.
        Plc().MachineStopped = true;
        // Staff number and operator name become part of the stamp in front of an audit line.
        main_->txtStaffID->setCaption("S123");
        main_->lblOperator->setCaption("Ann Lee");
        // Boxes shown while the forms were built are dropped, so a test counts only its own.
        dialogs_.clear();
    }
    ~SystemSetup() override
    {
        // The hook captures this, so it goes first. The globals are set to null before their
        // objects are freed, so nothing can reach a destroyed window through them.
        TfrmSystemSetupForm::ExitHook = nullptr;
        frmSystemSetupForm = nullptr;
        form_.reset();
        frmSystemLog = nullptr;
        log_.reset();
    }
    TfrmSystemSetupForm& Form() { return *form_; }
    TGlobalVariable& G() { return *main_->GlobalVar; }
    // Calls the show handler directly, which fills the edits from the current settings and drops
    // earlier unsaved edits. Settings therefore have to be assigned before Show() and edits made
    // after it. Boxes raised by the filling are dropped.
    void Show()
    {
        Form().FormShow(nullptr);
        dialogs_.clear();
    }
    std::vector<std::string> AuditLines() const
    {
        std::vector<std::string> out;
        const auto& lines = *log_->txtRESystemLog->Lines();
        // The log puts its newest line on top, so the list is walked from its end.
        for (int i = lines.Count() - 1; i >= 0; --i) out.push_back(lines[i]);  // oldest first
        return out;
    }
    std::vector<std::string> BoxTexts() const
    {
        std::vector<std::string> out;
        for (const vcl::DialogBox& b : dialogs_.boxes()) out.push_back(b.text);
        return out;
    }
    // Reads the registry rather than the global, which shows whether a value was really stored.
    // The result is -1 when the value is missing, a number that none of these tests stores.
    int StoredScanRate()
    {
        TRegistry reg;
        reg.OpenKey("Software\\ORVO\\Test", false);
        return reg.ValueExists("ScanRate") ? reg.ReadInteger("ScanRate") : -1;
    }

    std::unique_ptr<TfrmSystemLog> log_;
    std::unique_ptr<TfrmSystemSetupForm> form_;
    int exits_ = 0;
};

TEST_F(SystemSetup, OkWhileRunningIsRefusedAndChangesNothing)
{
    Show();
    Form().txtScanRate->setText("250");
    // Set only after the edit was made, so the refusal happens with a changed field waiting.
    Plc().MachineStopped = false;
    Form().btnOKClick(nullptr);
    ASSERT_EQ(dialogs_.boxes().size(), 1u);
    EXPECT_EQ(dialogs_.boxes()[0].text, "Not allow to clik OK while machine is running !!");
    EXPECT_EQ(dialogs_.boxes()[0].caption, "System Setup");
    EXPECT_TRUE(AuditLines().empty());
    // The test does not choose a starting scan rate, so it can only check that the typed 250 did
    // not arrive.
    EXPECT_NE(G().ScanRate, 250);
    EXPECT_EQ(Form().txtScanRate->Text(), "250");  // the edit stays
    EXPECT_FALSE(Form().SettingsSaved);
    EXPECT_EQ(exits_, 0);
}

TEST_F(SystemSetup, OkWithNothingChangedWritesNoLineSavesAndExits)
{
    // 150 lies above the floor of 100, so the OK has no reason to correct it, and the stored value
    // must come back unchanged.
    G().ScanRate = 150;
    Show();
    Form().btnOKClick(nullptr);
    EXPECT_TRUE(AuditLines().empty());
    ASSERT_EQ(dialogs_.boxes().size(), 1u);
    EXPECT_EQ(dialogs_.boxes()[0].text,
              "Note : Setting Saved!!\nKAVRON will be close for setting to be taken effect.\nAfter "
              "re-launch KAVRON, please perform stepper and servo reference");
    EXPECT_TRUE(Form().SettingsSaved);
    EXPECT_EQ(exits_, 1);
    EXPECT_EQ(StoredScanRate(), 150);
}

// While OK waits in its last box (the values stored, the exit to come), a second OK, the close and
// each control of a seeded sample are pressed, every box accepted: the program is still ended
// once, after the box, and the scan rate's line is written once. Pressed inside another step's
// wait (a bag's label) the OK and the statistics' Save are refused and end nothing.
TEST_F(SystemSetup, PressesInsideItsLastBoxLeaveOneExitAndItRefusesInsideAnotherStep)
{
    // The seed is recorded and put in the trace, so a failing choice of presses can be repeated.
    const unsigned seed = kvtest::RecordPressSweepSeed();
    SCOPED_TRACE(kvtest::PressSweepRepeat(seed));
    G().ScanRate = 150;
    Show();
    std::vector<kvtest::Press> presses =
        kvtest::PressSample(kvtest::PressCensus({&Form()}), seed, 8);
    // These two are added by hand because the sample may leave them out, and they are the presses
    // most likely to cause a second exit.
    presses.push_back({"OK again", [this] { Form().btnOKClick(nullptr); }});
    presses.push_back({"close", [this] { Form().Close(); }});
    Form().txtScanRate->setText("250");
    int exitsInBox = -1;
    {
        // The presses run from inside the wait, at the moment the box with this text comes up. The
        // exit count is taken there too, after the last press, since afterwards an early exit
        // could not be told from the proper one.
        kvtest::LoginDropAtBox pressing("Note : Setting Saved!!", [&] {
            kvtest::PressEach(presses);
            exitsInBox = exits_;
        });
        Form().btnOKClick(nullptr);
        // If the box never appeared, none of the presses ran and the checks below would prove
        // nothing.
        EXPECT_TRUE(pressing.Dropped());
    }
    EXPECT_EQ(exitsInBox, 0) << "the program was ended inside the OK";
    EXPECT_EQ(exits_, 1);
    EXPECT_TRUE(kvtest::RefusedInside(dialogs_, "System Setup", "system setup"));
    const std::vector<std::string> lines = AuditLines();
    // The sampled controls may write lines of their own, so only the line that takes the scan rate
    // from 150 to 250 is counted.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) {
                                return l.find("Before: \"150\", After: \"250\"") !=
                                       std::string::npos;
                            }),
              1);

    // Second half: the counter and the setting go back to their start, and Show() drops the boxes
    // collected so far.
    exits_ = 0;
    G().ScanRate = 150;
    Show();
    Form().txtScanRate->setText("300");
    {
        // The text given to the hold is the one quoted in the refusal box. The hold ends with the
        // block, so the checks below run without it.
        const station::MotionHold printing("the label and clear of bag S12");
        Form().btnOKClick(nullptr);
        Form().btnSaveDailyStatisticScheduleClick(nullptr);
    }
    EXPECT_EQ(exits_, 0);
    EXPECT_EQ(G().ScanRate, 150);
    // One box belongs to OK and the other to Save, both with the same text.
    ASSERT_EQ(dialogs_.boxes().size(), 2u);
    for (const vcl::DialogBox& b : dialogs_.boxes()) {
        EXPECT_EQ(b.caption, "System Setup");
        EXPECT_EQ(b.text,
                  "Unable to perform this action as the label and clear of bag S12 is in progress "
                  "!\r\nPlease wait for the completion !");
    }
}

// A store that cannot be written would keep the values only until the exit this OK asks for: the
// OK is refused with a box naming why, before any line or value, and the window stays open.
TEST_F(SystemSetup, OkOnAStoreThatCannotBeWrittenIsRefusedBeforeAnyLine)
{
    G().ScanRate = 150;
    const std::string store = registry::Store::FileName();
    // Values still waiting are written out before the store is forgotten, or the reset could lose
    // them.
    registry::Store::Flush();
    registry::Store::ResetForTests();  // the next use opens the file again, as a start would
    // Has to come before the next use of the store, because the mode is decided when the file is
    // opened.
    kvtest::ScopedReadOnly readOnly(store);
    if (!readOnly.Ok()) GTEST_SKIP() << "cannot make the store read-only here";
    // Confirms that the reopened store is read-only; without this the refusal below could have
    // some other cause.
    ASSERT_EQ(registry::Store::CurrentStatus().mode, registry::Store::Mode::ReadOnly);
    Show();
    Form().txtScanRate->setText("250");
    Form().btnOKClick(nullptr);
    const std::vector<std::string> boxes = BoxTexts();
    ASSERT_EQ(boxes.size(), 1u);
    // Only the start of the text is fixed; the reason after it is left open.
    EXPECT_EQ(boxes[0].rfind("Settings cannot be saved: ", 0), 0u) << boxes[0];
    EXPECT_EQ(dialogs_.boxes()[0].caption, "System Setup");
    EXPECT_TRUE(AuditLines().empty());
    EXPECT_EQ(G().ScanRate, 150);
    EXPECT_FALSE(Form().SettingsSaved);
    EXPECT_EQ(exits_, 0);
}

// A settings file that takes nothing now (another process holds it): the OK stores and audits the
// values, but neither says them saved nor ends the program for a restart that would bring back the
// values before them; once the file is free the next OK does.
TEST_F(SystemSetup, OkWhoseValuesTheHeldSettingsFileDoesNotTakeKeepsTheWindowOpen)
{
    G().ScanRate = 150;
    Show();
    Form().txtScanRate->setText("250");
    // Taken after Show() and the edit, so only the OK itself meets the held file.
    kvtest::HeldSettingsStore held;
    ASSERT_TRUE(held.Holding());
    Form().btnOKClick(nullptr);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{kvtest::kValuesNotStoredText});
    EXPECT_EQ(dialogs_.boxes()[0].caption, "System Setup");
    EXPECT_FALSE(Form().SettingsSaved);
    EXPECT_EQ(exits_, 0);
    // The audit line is written although the file took nothing: the change was made in memory, and
    // only the saving failed.
    EXPECT_EQ(AuditLines().size(), 1u);

    held.Release();
    dialogs_.clear();
    // The edit still shows 250, so the second OK needs no new typing. It stores the value, reports
    // it saved and ends the program once.
    Form().btnOKClick(nullptr);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{
                              "Note : Setting Saved!!\nKAVRON will be close for setting to be "
                              "taken effect.\nAfter re-launch KAVRON, please perform stepper and "
                              "servo reference"});
    EXPECT_TRUE(Form().SettingsSaved);
    EXPECT_EQ(exits_, 1);
    EXPECT_EQ(StoredScanRate(), 250);
}

// The default scan rate 50 is below the floor: no line, as the typed value equals the stored
// one, but 100 is what is stored.
TEST_F(SystemSetup, ScanRateFloorAndItsLines)
{
    struct Case {
        int stored;
        const char* typed;
        int kept;
        const char* line;  // after the stamp, staff and operator; nullptr: no line
    };
    // Three cases around the floor. A stored and typed 50 is raised to 100 without a line; a typed
    // 80 becomes 100 with the "Must > 100" line; a typed 100 is accepted as it is and gets the
    // ordinary line.
    const Case cases[] = {
        {50, "50", 100, nullptr},
        {150, "80", 100,
         "System Setup (Sofware Control): \"Tape Reel Scan Rate Must > 100 \", Before: \"150\", "
         "After: \"100\""},
        {150, "100", 100,
         "System Setup (Sofware Control): \"Tape Reel Scan Rate \", Before: \"150\", After: "
         "\"100\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The same log window serves the three cases, so lines of the case before are removed
        // first.
        log_->txtRESystemLog->Lines()->Clear();
        G().ScanRate = c.stored;
        Show();
        Form().txtScanRate->setText(c.typed);
        Form().btnOKClick(nullptr);
        EXPECT_EQ(G().ScanRate, c.kept);
        // Checks the registry as well as the global, because the corrected number has to reach
        // both.
        EXPECT_EQ(StoredScanRate(), c.kept);
        const auto lines = AuditLines();
        if (!c.line) {
            EXPECT_TRUE(lines.empty());
            continue;
        }
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(", S123, Ann Lee, "), std::string::npos) << lines[0];
        // The stamp in front varies, so the comparison begins where the message itself does.
        EXPECT_EQ(lines[0].substr(lines[0].find("System Setup")), c.line);
    }
}

// A field that is no whole number (or a sample quantity outside a PLC word) is refused before
// the first line: the box names it, and nothing is stored, the earlier fields included.
TEST_F(SystemSetup, BadFieldRefusedBeforeAnyLineOrStore)
{
    struct Case {
        const char* scan;
        const char* sample;
        const char* box;
    };
    // In the last three rows the scan rate of 200 is valid and only the sample quantity fails,
    // which shows that a good earlier field is not stored ahead of a bad later one. 65535 is the
    // largest value of a 16-bit word, so 65536 is the first one too big.
    const Case cases[] = {
        {"abc", "70", "'abc' is not a valid integer value (Scan Rate)"},
        {"200", "7x", "'7x' is not a valid integer value (QA Tape Sample Quantity)"},
        {"200", "65536", "QA Tape Sample Quantity must be 0 to 65535"},
        {"200", "-1", "QA Tape Sample Quantity must be 0 to 65535"},
    };
    G().ScanRate = 150;
    G().QASampleValue = 70;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        Show();
        Form().txtScanRate->setText(c.scan);
        Form().txtSampleQty->setText(c.sample);
        // A real change on a third control: if the OK wrote lines before it finished checking,
        // this one would appear.
        Form().cbAutoQASampleEveryReel->setChecked(!G().QASampleEveryReel);
        Form().btnOKClick(nullptr);
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{c.box});
        EXPECT_TRUE(AuditLines().empty());
        EXPECT_EQ(G().ScanRate, 150);
        EXPECT_EQ(G().QASampleValue, 70);
        EXPECT_FALSE(Form().SettingsSaved);
        EXPECT_EQ(exits_, 0);
    }
}

// One changed item per pattern of the page, in the audit's order; the QA sample goes to the
// soft PLC's DB51.DBW14.
TEST_F(SystemSetup, SoftwareControlAuditGolden)
{
    G().ScanRate = 150;
    G().QASampleValue = 70;
    G().AutoErrorHistorySaveSchB = 3;
    Show();
    // The word still holds 70 after the page is shown, so the 25 read at the end must come from
    // the OK.
    EXPECT_EQ(Get("DB51.DBW14"), 70);
    // 80 is below the floor, so the golden text covers the corrected form of the scan rate line.
    Form().txtScanRate->setText("80");
    Form().txtSampleQty->setText("25");
    Form().cbAutoQASampleEveryReel->setChecked(true);
    Form().cbAutoErrorHistorySaveSchB->setItemIndex(14);
    // Setting the index from code does not count as a user's click, so the handler is called by
    // hand.
    Form().cbAutoErrorHistorySaveSchBClick(nullptr);
    Form().chSchCActivate->setChecked(true);
    Form().cbActivateAdvancedLifespanCounter->setChecked(true);
    Form().btnOKClick(nullptr);
    std::ostringstream got;
    // Cuts off the part of the stamp before the staff number, which holds the changing time and
    // cannot stand in a golden file.
    for (const std::string& line : AuditLines()) got << line.substr(line.find(", S123")) << "\n";
    std::ifstream in(kvtest::SourceDir() + "/tests/ui/setup/golden/software-audit.txt");
    std::stringstream want;
    want << in.rdbuf();
    EXPECT_EQ(got.str(), want.str());
    EXPECT_EQ(Get("DB51.DBW14"), 25);
    EXPECT_EQ(G().AutoErrorHistorySaveSchB, 14);
    EXPECT_TRUE(G().SchCActivate);
    EXPECT_TRUE(G().ActivateAdvancedLifespanCounter);
}

TEST_F(SystemSetup, ChangedBackAndCancelledEditsWriteNothing)
{
    G().ScanRate = 150;
    Show();
    Form().txtScanRate->setText("300");
    Form().btnCancelClick(nullptr);
    EXPECT_EQ(G().ScanRate, 150);
    Show();  // refilled from the settings, not the cancelled edit
    EXPECT_EQ(Form().txtScanRate->Text(), "150");
    // Ticked the other way and back again. The comparison is made at OK against the stored
    // setting, so the detour leaves no line.
    Form().chSchAActivate->setChecked(!G().SchAActivate);
    Form().chSchAActivate->setChecked(G().SchAActivate);
    Form().btnOKClick(nullptr);
    EXPECT_TRUE(AuditLines().empty());
    EXPECT_EQ(exits_, 1);
}

TEST_F(SystemSetup, DailySavingClickClearsSchedulesButFillingDoesNot)
{
    // Both schedules and the daily saving are stored as on, a combination that filling the page
    // must show as it is. Only the change made after Show() unticks the schedules.
    G().SchAActivate = G().SchBActivate = true;
    G().AutoSaveErrorHistoryByDaily = true;
    Show();
    EXPECT_TRUE(Form().chSchAActivate->Checked());
    Form().cbAutoErrHistSavingByDaily->setChecked(false);
    EXPECT_FALSE(Form().chSchAActivate->Checked());
    EXPECT_FALSE(Form().chSchBActivate->Checked());
}

// Customer ID 0 shows every page whatever is stored; otherwise a stored level above the
// user's hides the page, and a page with no value keeps its visibility.
TEST_F(SystemSetup, PageLevels)
{
    {
        TRegistry reg;
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        // The second argument creates the key when it is missing; a level can then be written for
        // two of the pages.
        ASSERT_TRUE(reg.OpenKey(kLevels, true));
        reg.WriteInteger("CFT", 8);
        reg.WriteInteger("IXE", 3);
    }
    // Finds a page by its caption and gives null when no page has it. The callers use the result
    // unchecked, so they may ask only for captions that exist.
    auto page = [this](const char* caption) {
        for (int i = 0; i < Form().ctlTabSystemSetup->PageCount(); ++i)
            if (Form().ctlTabSystemSetup->Pages(i)->Caption() == caption)
                return Form().ctlTabSystemSetup->Pages(i);
        return static_cast<vcl::TTabSheet*>(nullptr);
    };
    struct Case {
        int customer, level;
        bool cft, ixe;
    };
    // The stored levels are 8 for CFT and 3 for IXE. A user at 5 sees IXE only, at 8 sees both
    // because an equal level is enough, and at 2 sees neither. Customer 0 sees both even at level
    // 0.
    for (const Case c : {Case{0, 0, true, true}, Case{1, 5, false, true}, Case{1, 8, true, true},
                         Case{1, 2, false, false}}) {
        SCOPED_TRACE(testing::Message() << c.customer << " " << c.level);
        main_->CustomerID = c.customer;
        G().AccessLevel = std::int16_t(c.level);
        Show();
        EXPECT_EQ(page("CFT")->TabVisible(), c.cft);
        EXPECT_EQ(page("IXE")->TabVisible(), c.ixe);
        // No level was stored for MES, so it stays visible at every level tried.
        EXPECT_TRUE(page("MES")->TabVisible());
    }
    // The level read from the registry is kept in the page's Tag.
    EXPECT_EQ(page("CFT")->Tag(), 8);
}

TEST(SystemSetupMappings, SerialCombos)
{
    using F = TfrmSystemSetupForm;
    EXPECT_EQ(F::BaudRateItem(110), 0);
    // A rate that is not in the list falls back to the first item instead of leaving the box
    // empty.
    EXPECT_EQ(F::BaudRateItem(4000), 0);
    EXPECT_EQ(F::BaudRateItem(300), 1);
    EXPECT_EQ(F::BaudRateItem(256000), 14);
    EXPECT_EQ(F::BaudRateFromIndex(6, 1200), 9600);
    EXPECT_EQ(F::BaudRateFromIndex(0, 1200), 110);
    // The second argument is the value in force: no selection keeps it, while an index past the
    // end gives 9600. The other mappings from an index also keep the current value for -1.
    EXPECT_EQ(F::BaudRateFromIndex(-1, 1200), 1200);
    EXPECT_EQ(F::BaudRateFromIndex(15, 1200), 9600);
    // The stored data bits are codes and not bit counts: item 0 stands for code 3 and item 1 for
    // code 4.
    EXPECT_EQ(F::DataBitsFromIndex(0, 4), 3);
    EXPECT_EQ(F::DataBitsFromIndex(1, 3), 4);
    EXPECT_EQ(F::DataBitsFromIndex(-1, 3), 3);
    EXPECT_EQ(F::DataBitsItem(4), 1);
    EXPECT_EQ(F::DataBitsItem(3), 0);
    EXPECT_EQ(F::ParityFromIndex(4, 0), 4);
    // Parity items and codes are the same number. An index past the end, or an unknown code on the
    // way back, counts as 0.
    EXPECT_EQ(F::ParityFromIndex(7, 2), 0);
    EXPECT_EQ(F::ParityFromIndex(-1, 2), 2);
    EXPECT_EQ(F::ParityItem(5), 0);
    // The two items map to the codes 0 and 2. Code 1 has no item, so StopBitsItem(1) shows the
    // first one.
    EXPECT_EQ(F::StopBitsFromIndex(1, 0), 2);
    EXPECT_EQ(F::StopBitsFromIndex(0, 2), 0);
    EXPECT_EQ(F::StopBitsFromIndex(-1, 2), 2);
    EXPECT_EQ(F::StopBitsItem(2), 1);
    EXPECT_EQ(F::StopBitsItem(1), 0);
    EXPECT_EQ(F::ParityLetter(2), "E");
    EXPECT_EQ(F::ParityLetter(9), "N");
    // The counts double from item to item: 64 at index 2, 128 at 3 and 256 at 4. An unlisted count
    // such as 100 selects index 3, which makes it 128 at the next OK.
    EXPECT_EQ(F::ReportBinCountFromIndex(4), 256);
    EXPECT_EQ(F::ReportBinCountFromIndex(3), 128);
    EXPECT_EQ(F::IndexFromReportBinCount(64), 2);
    EXPECT_EQ(F::IndexFromReportBinCount(100), 3);
}

TEST(SystemSetupAudit, FillTakesOnlySlotPlaces)
{
    // Inserted values are not scanned again: the first slot receives the text "%d", and the 7
    // still goes to the template's own %d. A double percent sign gives one, and an unknown letter
    // such as %x is copied through.
    EXPECT_EQ(setupaudit::Fill("a %s b %d c %% %x", {"%d", "7"}), "a %d b 7 c % %x");
    // Slots without a value become empty, and the two spaces between them remain.
    EXPECT_EQ(setupaudit::Fill("%s %s %s", {"x"}), "x  ");
}

}  // namespace

namespace {

// The statistics page against the machine data the program makes, stored only by its "Save".
class SystemSetupStatistics : public SystemSetup {
protected:
    SystemSetupStatistics() : data_(CMachineData::GetInstance()) {}
    // The data object belongs to CMachineData and not to the fixture, so it is released and never
    // deleted here; each test then gets a new one.
    ~SystemSetupStatistics() override { CMachineData::ReleaseInstance(); }
    // Sets a default answer rather than a single queued one, because a Save can show several
    // boxes, for instance a warning besides the question.
    void Save(int answer = vcl::IDYES)
    {
        dialogs_.clear();
        dialogs_.setDefaultAnswer(answer);
        Form().btnSaveDailyStatisticScheduleClick(nullptr);
    }
    CMachineData* data_;
};

TEST_F(SystemSetupStatistics, RecordPurgeRangeAndConversion)
{
    struct Case {
        const char* typed;
        int stored;
        bool warned;
    };
    // The accepted range is 1 to 365. A number outside it is not refused: it is replaced by 90,
    // with a warning, and the Save goes on.
    for (const Case c : {Case{"0", 90, true}, Case{"366", 90, true}, Case{"-5", 90, true},
                         Case{"365", 365, false}, Case{"1", 1, false}}) {
        SCOPED_TRACE(c.typed);
        // Starts each case from 30, so a 90 or a typed number found afterwards must have come from
        // this Save.
        data_->SetRecordPurge(30);
        Show();
        Form().editRecordPurge->setText(c.typed);
        Save();
        EXPECT_EQ(data_->RecordPurge, c.stored);
        bool warned = false;
        // Looks through all the boxes of this Save for the warning's opening words, since other
        // boxes are expected beside it.
        for (const std::string& t : BoxTexts())
            warned |= t.rfind("Record Purge should set more than 0 day", 0) == 0;
        EXPECT_EQ(warned, c.warned);
        EXPECT_TRUE(Form().SettingsSaved);
    }
    // Five cases, five exits: a corrected value ends the program just as an accepted one does.
    EXPECT_EQ(exits_, 5);
}

// Refused while the machine runs, for a text that is no number, and on No: nothing audited or
// stored in each case.
TEST_F(SystemSetupStatistics, RefusalsStoreNothing)
{
    data_->SetRecordPurge(30);
    Show();
    Form().editRecordPurge->setText("45");
    // A second change on the page, so a refused Save would have more than the purge field to leak.
    Form().chShiftReportActivated->setChecked(!data_->ShiftReportActivated);
    Plc().MachineStopped = false;
    Save();
    EXPECT_EQ(BoxTexts(),
              std::vector<std::string>{"Not allow to clik OK while machine is running !!"});
    Plc().MachineStopped = true;
    Save(vcl::IDNO);
    // The blank in the middle makes the text no number.
    Form().editRecordPurge->setText("4 5");
    Save();
    // Only the last box is compared, so a question shown before it does not matter.
    EXPECT_EQ(BoxTexts().back(), "'4 5' is not a valid integer value ( Record Purge After)");
    // Checked once at the end for the three refusals together, since none of them may leave
    // anything behind.
    EXPECT_TRUE(AuditLines().empty());
    EXPECT_EQ(data_->RecordPurge, 30);
    EXPECT_EQ(exits_, 0);
}

// A stored value wider than its mask edit ("9") is kept by a Save that does not touch it, and
// writes no line; typed over, the field reads as typed.
TEST_F(SystemSetupStatistics, AStoredTimerWiderThanItsMaskIsKeptUntilRetyped)
{
    // 12 has two digits and the mask one place, so the edit cannot show the stored value. A Save
    // that read the edit back without looking for a change would shorten it.
    data_->SetMaxTimerAllowableUponMTBAError(12);
    Show();
    Save();
    EXPECT_EQ(data_->MaxTimerAllowableUponMTBAError, 12);
    EXPECT_TRUE(AuditLines().empty());
    Form().meditMaxTimerAllowableUponMTBAError->setText("7");
    // Once the field has been typed over, its text counts: 12 becomes 7, with one line.
    Save();
    EXPECT_EQ(data_->MaxTimerAllowableUponMTBAError, 7);
    EXPECT_EQ(AuditLines().size(), 1u);
}

// A new day schedule moves the hour slots; the SPC switch writes its audit line and its SPC log
// line; OK leaves this page alone and "Save" the other pages; the hidden day and lot upload
// paths keep what is stored.
TEST_F(SystemSetupStatistics, SaveStoresOnlyThisPage)
{
    // Fixes the old value quoted in the expected line, 06:00.
    data_->SetDailyShiftResetSchedule(6);
    data_->SetDayMtbaReportServerPath("\\\\srv\\day\\");
    G().ScanRate = 150;
    Show();
    Form().cbDailyStatisticResetSchedule->setItemIndex(8);
    Form().cbActivateShiftSPCFeature->setChecked(!data_->ActivateShiftSPCFeature);
    // An edit on another page, left pending to show that this page's Save does not take it along.
    Form().txtScanRate->setText("300");
    Save();
    EXPECT_EQ(data_->DailyShiftResetSchedule, 8);
    // Slot 0 starts at the reset hour and the slots wrap at midnight: with a schedule of 8, slot
    // 15 is hour 23 and slot 16 is (8 + 16) % 24 = 0.
    for (int i = 0; i < 24; ++i) EXPECT_EQ(data_->HourSlotPosition[size_t(i)], (8 + i) % 24);
    EXPECT_EQ(data_->DayMtbaReportServerPath, "\\\\srv\\day\\");
    EXPECT_EQ(G().ScanRate, 150);
    const auto lines = AuditLines();
    // The schedule line comes first and the SPC line second. The typed scan rate has none, as its
    // page was not saved.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("System Setup (Software Control :Daily Statistic Reset Schedule): "
                            "\"Day Schedule: \", Before: \"06:00\", After: \"08:00\""),
              std::string::npos)
        << lines[0];
    EXPECT_NE(lines[1].find("System Setup (Shift SPC Feature): \"Activate Shift SPC Feature \""),
              std::string::npos);
    // The SPC switch is also recorded in a separate log file, with staff number and name labelled
    // and without the trailing blank in the item's name.
    const std::string spc =
        rtl::ReadWholeFile(rtl::NativePath(main_->SpcLogFolder + "2026_01_01.RTF"));
    EXPECT_NE(spc.find("ID: \"S123\", Name: \"Ann Lee\", System Setup (Shift SPC Feature): "
                       "\"Activate Shift SPC Feature\", Before: \"0\", After: \"1\""),
              std::string::npos)
        << spc;

    // OK after it: the statistics changes are not its business.
    Show();
    Form().cbDailyStatisticResetSchedule->setItemIndex(2);
    // The lines of the Save are still in the window and would hide whether the OK added one.
    log_->txtRESystemLog->Lines()->Clear();
    Form().btnOKClick(nullptr);
    EXPECT_TRUE(AuditLines().empty());
    EXPECT_EQ(data_->DailyShiftResetSchedule, 8);
}

// Browse puts the stored form of the folder into its row (a mapped drive under its network
// path); Cancel keeps the row; "Save" stores the three rows.
TEST_F(SystemSetupStatistics, BrowseRowsAndSave)
{
    const std::string root = rtl::DriveRoot();
    ForceDirectories("\\\\srv\\up\\shift");
    // Drive M becomes a link to the shared folder, in place of a mapped network drive. The link's
    // target is relative, so it is resolved from the drive root folder.
    std::filesystem::create_directory_symlink("unc/srv/up", root + "/M");
    data_->SetLotMtbaReportServerPath("D:\\Lot\\");
    Show();
    Form().chShiftReportActivated->setChecked(true);
    // Ticking the shift report shows that row's browse button at once. The day row and the manual
    // upload stay hidden.
    EXPECT_TRUE(Form().btnBrowseShiftMtbaReportUploadPath->Visible());
    EXPECT_FALSE(Form().editDayMtbaReportUploadPath->Visible());
    EXPECT_FALSE(Form().btnManualUploadShiftMtbaReport->Visible());
    EXPECT_EQ(Form().editLotMtbaReportUploadPath->Text(), "D:\\Lot\\");
    // M:\shift is picked through the mapped drive, and the row shows the share's name with a final
    // backslash.
    dialogs_.answerFile(rtl::NativePath("M:\\shift"));
    Form().btnBrowseShiftMtbaReportUploadPathClick(nullptr);
    EXPECT_EQ(Form().editShiftMtbaReportUploadPath->Text(), "\\\\srv\\up\\shift\\");
    EXPECT_EQ(dialogs_.last().caption, "Select Shift MTBA Report Upload Path");
    dialogs_.answerFile(rtl::NativePath("D:\\Day"));
    Form().btnBrowseDayMtbaReportUploadPathClick(nullptr);
    EXPECT_EQ(Form().editDayMtbaReportUploadPath->Text(), "D:\\Day\\");
    dialogs_.answer(vcl::mrCancel);
    Form().btnBrowseLotMtbaReportUploadPathClick(nullptr);
    EXPECT_EQ(dialogs_.last().caption, "Select Lot MTBA Report Upload Path");
    Save();
    EXPECT_EQ(data_->ShiftMtbaReportServerPath, "\\\\srv\\up\\shift\\");
    EXPECT_EQ(data_->DayMtbaReportServerPath, "D:\\Day\\");
    EXPECT_EQ(data_->LotMtbaReportServerPath, "D:\\Lot\\");
}

TEST_F(SystemSetupStatistics, ManualUploadAsksFirst)
{
    Show();
    // The empty path is reported before the question is asked, so one box is all that appears.
    Form().editShiftMtbaReportUploadPath->setText("");
    Form().btnManualUploadShiftMtbaReportClick(nullptr);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Shift MTBA report upload path is EMPTY ! "
                                                   "Please setup the upload server path before "
                                                   "continue this !"});

    ForceDirectories("D:\\Up");
    ForceDirectories(data_->ShiftReportFolder);
    // One report file in the source folder; whether it turns up in the upload folder shows if the
    // upload ran.
    rtl::WriteFileAtomic(data_->ShiftReportFolder + "\\S1.TXT", "shift");
    data_->SetShiftMtbaReportServerPath("D:\\Up");
    // No comes first on purpose: after a Yes the file would already be in the target folder, and
    // the check for No could not tell anything.
    for (int answer : {vcl::IDNO, vcl::IDYES}) {
        dialogs_.clear();
        dialogs_.setDefaultAnswer(answer);
        Form().editShiftMtbaReportUploadPath->setText("D:\\Up\\");
        Form().btnManualUploadShiftMtbaReportClick(nullptr);
        EXPECT_EQ(BoxTexts(),
                  std::vector<std::string>{"Are you sure to perform manual upload on Shift MTBA "
                                           "report ?"});
        EXPECT_EQ(FileExists("D:\\Up\\S1.TXT"), answer == vcl::IDYES);
    }
}

}  // namespace

namespace {

// The directory, program and count pages; the count engine is the variance window's.
class SystemSetupPages : public SystemSetup {
protected:
    SystemSetupPages()
    {
        variance_ = std::make_unique<TTfrmVarianceCount>(nullptr);
        TfrmVarianceCount = variance_.get();
    }
    // The global is cleared in the destructor's body, which runs before the member that owns the
    // window is destroyed.
    ~SystemSetupPages() override { TfrmVarianceCount = nullptr; }
    CCFTVarianceCount& Engine() { return *variance_->VarianceCount; }
    std::unique_ptr<TTfrmVarianceCount> variance_;
};

TEST_F(SystemSetupPages, SearchStoresAtOnceAndOkSavesTheFolders)
{
    G().Application2 = "c:\\old\\ipcomm.exe";
    Show();
    dialogs_.answerFile("C:\\Tools\\ipcomm2.exe");
    Form().btnSearchApp2Click(nullptr);
    // The chosen program is in the settings before any OK, so the Cancel that follows does not
    // take it back.
    EXPECT_EQ(G().Application2, "C:\\Tools\\ipcomm2.exe");
    Form().btnCancelClick(nullptr);
    Show();
    EXPECT_EQ(Form().txtApp2->Text(), "C:\\Tools\\ipcomm2.exe");
    // No answer is queued for this dialog, so it ends without a file and the stored program stays
    // in the edit.
    Form().btnMESClick(nullptr);  // closed without a choice
    EXPECT_EQ(Form().txtApp1->Text(), G().Application1);
    Form().txtEditSystemTesterNo2DirCal->setText("d:\\cal\\two");
    Form().btnOKClick(nullptr);
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("Software\\Orvo\\SYSTEMDIR", false));
    EXPECT_EQ(reg.ReadString("TesterNo2CalDir"), "d:\\cal\\two");
    // The leading backslash starts from the root key. Without it the path would be looked up below
    // the key opened just before.
    ASSERT_TRUE(reg.OpenKey("\\Software\\Orvo\\App", false));
    EXPECT_EQ(reg.ReadString("Application2"), "C:\\Tools\\ipcomm2.exe");
    EXPECT_TRUE(AuditLines().empty());  // none of these is audited
}

// A count outside the list shows as 128 and is stored so, with its line; machine types without
// the choice keep the stored count whatever the hidden group holds.
TEST_F(SystemSetupPages, ReportBinCount)
{
    struct Case {
        int machineType, stored, stays;
        const char* line;
    };
    // Machine type 4 offers the choice: 100 is not in the list, shows as 128 and is stored so.
    // Type 1 has the group hidden and keeps its 64. A line of nullptr doubles as the mark for the
    // hidden group.
    const Case cases[] = {
        {4, 100, 128,
         "System Setup (CFT): \"R61 - No of Bins in Report  \", Before: \"100\", After: \"128\""},
        {1, 64, 64, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.machineType);
        log_->txtRESystemLog->Lines()->Clear();
        main_->MachineType = c.machineType;
        Engine().SetActivateCFT(true);
        Engine().SetReportBinCount(c.stored);
        // Written to the registry as well, so that memory and store agree when the page is shown.
        Engine().SaveSettings();
        Show();
        EXPECT_EQ(Form().grpNoOfBinForR61->Visible(), c.line != nullptr);
        EXPECT_TRUE(Form().cbPrintReport->Enabled());
        Form().btnOKClick(nullptr);
        EXPECT_EQ(Engine().ReportBinCount, c.stays);
        const auto lines = AuditLines();
        if (!c.line) {
            EXPECT_TRUE(lines.empty());
            continue;
        }
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].substr(lines[0].find("System Setup")), c.line);
    }
}

TEST_F(SystemSetupPages, CftSwitchGovernsPrintReportAndTheGroup)
{
    main_->MachineType = 4;
    Engine().SetActivateCFT(true);
    Engine().SetPrintReport(true);
    Engine().SaveSettings();
    Show();
    Form().cbCFT->setChecked(false);
    EXPECT_FALSE(Form().cbPrintReport->Enabled());
    // The print box is only disabled and keeps its tick, so the setting survives switching CFT
    // off, as the check after the OK confirms.
    EXPECT_TRUE(Form().cbPrintReport->Checked());
    EXPECT_FALSE(Form().grpNoOfBinForR61->Visible());
    // Turning the switch on and off again shows that the group follows it each time, and leaves it
    // off for the OK.
    Form().cbCFT->setChecked(true);
    EXPECT_TRUE(Form().grpNoOfBinForR61->Visible());
    Form().cbCFT->setChecked(false);
    Form().btnOKClick(nullptr);
    EXPECT_FALSE(Engine().ActivateCFT);
    EXPECT_TRUE(Engine().PrintReport);
    ASSERT_EQ(AuditLines().size(), 1u);
    // Only the CFT switch is audited; the disabled print box has not changed its value.
    EXPECT_NE(AuditLines()[0].find("\"Activate CFT Variance Count \", Before: \"1\", After: \"0\""),
              std::string::npos);
}

}  // namespace

namespace {

// The carrier-tape lines come before the cover-tape lines of the same station, with the same
// item; negative and zero values are taken as typed; an empty edit refuses the whole OK.
TEST_F(SystemSetup, TapeLengthLimits)
{
    G().TapeLengthLimitTS2 = 0;
    G().CTapeLengthLimitTS2 = 10;
    G().CTConversion = 3;
    Show();
    // The arrays count from 0, so index 1 is test station 2.
    Form().txtCTapeLengthLimitTS[1]->setText("-4");
    Form().txtTapeLengthLimitTS[1]->setText("500");
    Form().txtCTConversion->setText("");
    Form().btnOKClick(nullptr);
    EXPECT_EQ(BoxTexts(),
              std::vector<std::string>{"'' is not a valid integer value (Conversion Factor)"});
    EXPECT_TRUE(AuditLines().empty());
    // The two good limits typed above were not stored either, because the empty conversion factor
    // stopped the whole OK.
    EXPECT_EQ(G().TapeLengthLimitTS2, 0);

    dialogs_.clear();
    Form().txtCTConversion->setText("0");
    Form().btnOKClick(nullptr);
    const auto lines = AuditLines();
    ASSERT_EQ(lines.size(), 3u);
    // The first two lines name the same item and differ only in their numbers: 0 to 500 belongs to
    // TapeLengthLimitTS2 and 10 to -4 to CTapeLengthLimitTS2. Their order is the only other way to
    // tell them apart.
    const char* want[] = {
        "System Setup (Tape Length Control): \"Length Limit for TS2 \", Before: \"0\", After: "
        "\"500\"",
        "System Setup (Tape Length Control): \"Length Limit for TS2 \", Before: \"10\", After: "
        "\"-4\"",
        "System Setup (Tape Length Control): \"Conversion Factor \", Before: \"3\", After: \"0\""};
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(lines[i].substr(lines[i].find("System Setup")), want[i]);
    EXPECT_EQ(G().TapeLengthLimitTS2, 500);
    EXPECT_EQ(G().CTapeLengthLimitTS2, -4);
    EXPECT_EQ(G().CTConversion, 0);
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("Software\\ORVO\\SOFTWARE", false));
    EXPECT_EQ(reg.ReadInteger("TapeLengthLimitTS2"), 500);
}

}  // namespace

namespace {

// The tester pages act on the tester form's links and its flexible bin assignment.
class SystemSetupTesters : public SystemSetup {
protected:
    SystemSetupTesters()
    {
        tester_ = std::make_unique<TfrmTester>(nullptr);
        frmTester = tester_.get();
        // The base class cleared the boxes before the tester form was built, so this has to be
        // done again.
        dialogs_.clear();
    }
    ~SystemSetupTesters() override
    {
        frmTester = nullptr;
        tester_.reset();
    }
    // Sets the item and then calls the handler that the serial boxes share, with the box as
    // sender. The handler is what records the pick; setting the index alone would leave the stored
    // value in force.
    void Pick(vcl::TComboBox* box, int index)
    {
        box->setItemIndex(index);
        Form().TesterSerialBoxClick(box);
    }
    // Audit lines without their stamps, oldest first. A line that lacks "System Setup" would make
    // substr throw and fail the test.
    std::vector<std::string> Lines() const
    {
        std::vector<std::string> out;
        for (const std::string& l : AuditLines()) out.push_back(l.substr(l.find("System Setup")));
        return out;
    }
    std::unique_ptr<TfrmTester> tester_;
};

// A stored value that is no item is kept until the user picks one; a box is logged with the
// text it showed, even when the pick shows the same text.
TEST_F(SystemSetupTesters, UnlistedStoredValuesAreKeptAndLoggedByTheirTexts)
{
    // The fields are port, baud rate, data bits, parity and stop bits, the last three as codes.
    // Neither COM25 nor 4000 is in its list, so both boxes show their first item.
    G().ComPortTesterNo1 = {"COM25", 4000, 4, 0, 0};
    G().ComPortTesterNo2.Port = "COM2";
    Show();
    EXPECT_EQ(Form().cmbComboComPortTester[0]->Text(), "COM1");
    EXPECT_EQ(Form().cmbComboBaudRateTester[0]->Text(), "110");
    // An OK without a pick: the boxes show COM1 and 110, yet COM25 and 4000 have to stay stored.
    Form().btnOKClick(nullptr);
    EXPECT_TRUE(AuditLines().empty());
    EXPECT_EQ(G().ComPortTesterNo1.Port, "COM25");
    EXPECT_EQ(G().ComPortTesterNo1.BaudRate, 4000);
    EXPECT_EQ(exits_, 1);

    Show();
    // Picks the item already shown. The text does not change, but the stored port goes from COM25
    // to COM1, and so a line is written with COM1 on both sides.
    Pick(Form().cmbComboComPortTester[0], 0);
    Pick(Form().cmbComboBaudRateTester[0], 6);
    // Station 2 goes from COM2 to COM4, while its line ends with an empty text because the box
    // shows nothing.
    Pick(Form().cmbComboComPortTester[1], -1);  // no selection: the fourth item's port
    Form().btnOKClick(nullptr);
    const std::vector<std::string> want = {
        "System Setup (PC-Tester(RS - Test Station No.1)): \"Com Port for Tester Station No.1 \", "
        "Before: \"COM1\", After: \"COM1\"",
        "System Setup (PC-Tester(RS - Test Station No.1)): \"Baud Rate for Tester Station No.1 "
        "\", Before: \"110\", After: \"9600\"",
        "System Setup (PC-Tester(RS - Test Station No.2)): \"Com Port for Tester Station No.2 \", "
        "Before: \"COM2\", After: \"\""};
    EXPECT_EQ(Lines(), want);
    EXPECT_EQ(G().ComPortTesterNo1.Port, "COM1");
    EXPECT_EQ(G().ComPortTesterNo1.BaudRate, 9600);
    EXPECT_EQ(G().ComPortTesterNo2.Port, "COM4");
}

// Tester 4's stop bits carry the page's name; a type acts on the link at once and is saved.
TEST_F(SystemSetupTesters, StopBitsVariantAndTesterType)
{
    Show();
    // Item 1 is shown as "2" and stored as code 2; index 3 is station 4.
    Pick(Form().cmbComboStopBitsTester[3], 1);
    Form().rgTesterType[1]->setItemIndex(1);
    Form().btnOKClick(nullptr);
    const std::vector<std::string> want = {
        "System Setup (PC-Tester(RS - Test Station No.2)): \"Tester Type \", Before: \"Def\", "
        "After: \"MC\"",
        "System Setup (PC-Tester(RS - Test Station No.4)): \"Stop Bits for Tester Station "
        "No.4(PC-Tester(RS)) \", Before: \"1\", After: \"2\""};
    auto got = Lines();
    // Sorted because the order of these two lines is not what is tested here.
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, want);
    // Read from the link itself, which holds the new type without a restart.
    EXPECT_EQ(tester_->Tester2->TesterType.load(), 1);
    EXPECT_EQ(G().ComPortTesterNo4.StopBits, 2);
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("Software\\ORVO\\COMPORT", false));
    EXPECT_EQ(reg.ReadInteger("TesterNo2Type"), 1);
}

// An activated tester never stays for results only, and no line claims it does.
TEST_F(SystemSetupTesters, ActivationTurnsResultOnlyOff)
{
    // Tester 5 is already activated, so ticking its result-only box below has to come to nothing
    // as well.
    G().ActivateTesterNo5 = true;
    Show();
    Form().chkActivateTester[0]->setChecked(true);
    // Ticked after the activation. The OK clears it again in the assignment and on the screen, and
    // the one line written is that of the activation.
    Form().cbActivateTesterForTestResultOnly[0]->setChecked(true);
    Form().cbActivateTesterForTestResultOnly[4]->setChecked(true);
    Form().btnOKClick(nullptr);
    EXPECT_EQ(Lines(), std::vector<std::string>{
                           "System Setup (PC-Tester(RS - Test Station No.1)): \"Activate Tester "
                           "No.1 \", Before: \"0\", After: \"1\""});
    EXPECT_TRUE(G().ActivateTesterNo1);
    EXPECT_FALSE(tester_->FlexiBin->ActivateTester1ForTestResultOnly);
    EXPECT_FALSE(tester_->FlexiBin->ActivateTester5ForTestResultOnly);
    EXPECT_FALSE(Form().cbActivateTesterForTestResultOnly[0]->Checked());
}

// Two devices that would open one port at the next start refuse the OK, naming both.
TEST_F(SystemSetupTesters, PortClash)
{
    struct Case {
        bool active3, resultOnly3, scanner1;
        const char* box;  // nullptr when the OK goes through
    };
    // Tester 1 is always moved to COM3. A clash needs a second device in use there: tester 3
    // activated, tester 3 for results only, or scanner 1. In the last row nobody else is in use,
    // and sharing the port name is allowed.
    const Case cases[] = {
        {true, false, false, "Tester Station No.1 and Tester Station No.3 are both set to COM3"},
        {false, true, false, "Tester Station No.1 and Tester Station No.3 are both set to COM3"},
        {false, false, true, "Tester Station No.1 and Tape Reel Scanner No.1 are both set to COM3"},
        {false, false, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box ? c.box : "no clash");
        G().ComPortTesterNo1.Port = "COM1";
        G().ComPortTesterNo3.Port = "COM3";
        // Lower case on purpose: port names are compared without regard to case, and the box shows
        // COM3.
        G().ComPortScannerNo1.Port = "com3";
        G().ActivateScanner1 = c.scanner1;
        Show();
        exits_ = 0;
        // Item 2 is COM3. The picks are made again in each case because Show() has refilled the
        // boxes.
        Pick(Form().cmbComboComPortTester[0], 2);
        Form().chkActivateTester[0]->setChecked(true);
        Form().chkActivateTester[2]->setChecked(c.active3);
        Form().cbActivateTesterForTestResultOnly[2]->setChecked(c.resultOnly3);
        Form().btnOKClick(nullptr);
        if (c.box) {
            EXPECT_EQ(BoxTexts(), std::vector<std::string>{c.box});
            EXPECT_TRUE(AuditLines().empty());
            // The refused OK leaves both the old port and the old activation, so the next case
            // starts from the same state.
            EXPECT_EQ(G().ComPortTesterNo1.Port, "COM1");
            EXPECT_FALSE(G().ActivateTesterNo1);
            EXPECT_EQ(exits_, 0);
        } else {
            EXPECT_EQ(G().ComPortTesterNo1.Port, "COM3");
            EXPECT_EQ(exits_, 1);
        }
    }
}

}  // namespace

namespace {

// Leaving an address part or a port edit: a wrong text gets its box and the part's default.
TEST_F(SystemSetupTesters, TcpAddressAndPortExitChecks)
{
    struct Case {
        // The parts fall back to 127, 0, 0 and 1 and the port to 8890, so the default for a wrong
        // text depends on the part it stands in.
        int part;  // 0 to 3, or 4 for the port
        const char* text;
        const char* after;
    };
    const Case cases[] = {{0, "256", "127"},
                          {1, "-1", "0"},
                          {2, "1a", "0"},
                          {3, "", "1"},
                          {0, "0", "0"},
                          {3, "255", "255"},
                          {4, "70000", "8890"},
                          {4, "0", "8890"},
                          {4, "65535", "65535"},
                          // Decimal digits only: "$10" would reach the link as a host name.
                          {1, "$10", "0"},
                          {3, "0x1", "1"},
                          {4, "$1F90", "8890"},
                          {4, "1", "1"}};
    Show();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.part) + " " + c.text);
        dialogs_.clear();
        vcl::TEdit* e =
            c.part < 4 ? Form().txtEditTesterIPAddress[1][c.part] : Form().txtEditTesterIPPort[1];
        e->setText(c.text);
        // The handler serves the address parts and the ports; the sender tells it which edit was
        // left.
        Form().TcpAddressExit(e);
        EXPECT_EQ(e->Text(), c.after);
        // A corrected text differs from the typed one, so a difference means that a box is due.
        // This works because no wrong text in the table equals its own default.
        const bool wrong = std::string(c.text) != c.after;
        ASSERT_EQ(dialogs_.boxes().size(), wrong ? 1u : 0u);
        if (wrong) {
            EXPECT_EQ(dialogs_.boxes()[0].caption, c.part < 4 ? "Invalid IP" : "Invalid Port");
            EXPECT_EQ(dialogs_.boxes()[0].text, c.part < 4
                                                    ? "Please insert value between 0 to 255"
                                                    : "Please insert value between 1 to 65535");
        }
    }
    // The cases worked on station 2, index 1; station 3 must still show its default port.
    EXPECT_EQ(Form().txtEditTesterIPPort[2]->Text(), "8890");  // other stations untouched
}

TEST_F(SystemSetupTesters, TcpButtonsNeedTheSwitchOnTheScreen)
{
    Show();
    // The tick on the screen counts, before any OK has stored it.
    Form().cbActivateTCPResult[1]->setChecked(false);
    for (vcl::TButton* b : {Form().btnTesterConnect[1], Form().btnTesterDisconnect[1]}) {
        dialogs_.clear();
        b->Click();
        ASSERT_EQ(dialogs_.boxes().size(), 1u);
        EXPECT_EQ(dialogs_.boxes()[0].text, "Please activate Tester 2 TCP");
        EXPECT_EQ(dialogs_.boxes()[0].caption, "Invalid operation");
    }
    // Neither button may have switched the link on.
    EXPECT_FALSE(tester_->TCPTester2->ConnectTester.load());
}

// The TCP switches of stations 1 and 3 and the result-only boxes of testers 1 and 3 exclude
// each other; stations 2 and 4 have no partner. Both stored on: the result-only box wins.
TEST_F(SystemSetupTesters, TcpSwitchPairing)
{
    // Both are stored as on, which the page itself would not allow. Filling has to settle it in
    // favour of the result-only box.
    tester_->TCPTester1->ConnectTester = true;
    tester_->FlexiBin->ActivateTester1ForTestResultOnly = true;
    Show();
    EXPECT_TRUE(Form().cbActivateTesterForTestResultOnly[0]->Checked());
    EXPECT_FALSE(Form().cbActivateTCPResult[0]->Checked());

    // Ticking the TCP switch unticks its partner at once, with no OK needed.
    Form().cbActivateTCPResult[0]->setChecked(true);
    EXPECT_FALSE(Form().cbActivateTesterForTestResultOnly[0]->Checked());
    Form().cbActivateTesterForTestResultOnly[2]->setChecked(true);
    Form().cbActivateTCPResult[2]->setChecked(true);
    // Unticking the TCP switch does not bring the result-only box back.
    Form().cbActivateTCPResult[2]->setChecked(false);
    EXPECT_FALSE(Form().cbActivateTesterForTestResultOnly[2]->Checked());
    // Station 2 has no partner, so switching it on and off leaves station 1 as it was.
    Form().cbActivateTCPResult[1]->setChecked(true);
    Form().cbActivateTCPResult[1]->setChecked(false);
    EXPECT_TRUE(Form().cbActivateTCPResult[0]->Checked());
    EXPECT_FALSE(Form().cbActivateTesterForTestResultOnly[0]->Checked());
}

// Every field is checked before the first line: an empty part, a port the link would refuse
// and a test site that is no number each stop the OK with nothing written or stored.
TEST_F(SystemSetupTesters, TcpOkChecksThenAuditsAndStores)
{
    Show();
    const AnsiString before = tester_->TCPTester1->GetIPAddress();
    // Presses OK and expects exactly one box and no trace of the edits. The edits stay as typed
    // between calls, so each step below corrects one field or breaks another.
    auto refused = [&](const char* box) {
        dialogs_.clear();
        Form().btnOKClick(nullptr);
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{box});
        EXPECT_TRUE(AuditLines().empty());
        EXPECT_EQ(tester_->TCPTester1->GetIPAddress(), before);
        EXPECT_EQ(exits_, 0);
    };
    // A valid change made before the bad ones; the address check in the helper shows that it does
    // not slip through with a refused OK.
    Form().txtEditTesterIPAddress[0][0]->setText("10");
    Form().txtEditTesterIPAddress[0][1]->setText("");
    // The box counts the parts from 1, so array index 1 is part 2.
    refused("IP: part 2 must be 0 to 255 (Tester Station No.1)");
    Form().txtEditTesterIPAddress[0][1]->setText("0");
    Form().txtEditTesterIPPort[1]->setText("0");
    refused("Port: must be 1 to 65535 (Tester Station No.2)");
    Form().txtEditTesterIPPort[1]->setText("$10");
    refused("Port: must be 1 to 65535 (Tester Station No.2)");
    // The dollar spelling of a hexadecimal number is refused in an address part just as in a port.
    Form().txtEditTesterIPAddress[0][1]->setText("$10");
    Form().txtEditTesterIPPort[1]->setText("8890");
    refused("IP: part 2 must be 0 to 255 (Tester Station No.1)");
    Form().txtEditTesterIPAddress[0][1]->setText("0");
    Form().txtEditTesterPosition[3]->setText("abc");
    refused("'abc' is not a valid integer value (Test Site: (Tester Station No.4))");
    Form().txtEditTesterPosition[3]->setText("0");

    // With the last bad field corrected, this OK goes through, and just two lines appear: the
    // address and station 3's device ID.
    Form().txtEditTesterDeviceID[2]->setText("QM0009");
    dialogs_.clear();
    Form().btnOKClick(nullptr);
    const std::vector<std::string> want = {
        "System Setup(PC-Tester(TCP Client - Test Station1)): \"IP: \", Before: \"" +
            std::string(before) + "\", After: \"10.0.0.1\"",
        "System Setup (PC-Tester(TCP Client - Test Station3)): \"Device ID: \", Before: "
        "\"QM0001\", After: \"QM0009\""};
    EXPECT_EQ(Lines(), want);
    EXPECT_EQ(tester_->TCPTester1->GetIPAddress(), "10.0.0.1");
    EXPECT_EQ(tester_->TCPTester3->GetDeviceID(), "QM0009");
    EXPECT_EQ(exits_, 1);
}

}  // namespace

namespace {

TEST_F(SystemSetupTesters, TcpServerExitChecks)
{
    // A row names its edit and its exit handler through member pointers, so one loop can run the
    // checks of different fields.
    struct Case {
        vcl::TEdit* TfrmSystemSetupForm::*edit;
        void (TfrmSystemSetupForm::*exit)(vcl::TObject*);
        const char* text;
        const char* after;
        const char* caption;  // nullptr when the text stays
    };
    using F = TfrmSystemSetupForm;
    // A wrong text is replaced by the field's own default: 10, 5, 30 or 8910. $22CE is 8910 in
    // hexadecimal, so the text afterwards would be right even if it had been converted; the
    // expected box is what shows that it was refused.
    const Case cases[] = {
        {&F::txtEditNumRetry, &F::txtEditNumRetryExit, "0", "10", "Invalid Retry Number"},
        {&F::txtEditNumRetry, &F::txtEditNumRetryExit, "3", "3", nullptr},
        {&F::txtEditTCPMessageTimeout, &F::txtEditTCPMessageTimeoutExit, "0", "5",
         "Invalid TCP Message Timeout value"},
        {&F::txtEditServerMessageTimeout, &F::txtEditServerMessageTimeoutExit, "x", "30",
         "Invalid Message Timeout value"},
        {&F::txtEditServerIPPort, &F::txtEditServerIPPortExit, "0", "8910", "Invalid Port"},
        {&F::txtEditServerIPPort, &F::txtEditServerIPPortExit, "1", "1", nullptr},
        {&F::txtEditServerIPPort, &F::txtEditServerIPPortExit, "$22CE", "8910", "Invalid Port"},
        {&F::txtEditServerIPPort, &F::txtEditServerIPPortExit, "65535", "65535", nullptr},
        {&F::txtEditServerIPPort, &F::txtEditServerIPPortExit, "65536", "8910", "Invalid Port"},
        {&F::txtEditServerIPPort, &F::txtEditServerIPPortExit, "-1", "8910", "Invalid Port"},
        {&F::txtEditServerIPPort, &F::txtEditServerIPPortExit, "", "8910", "Invalid Port"},
    };
    Show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        dialogs_.clear();
        vcl::TEdit* e = Form().*c.edit;
        e->setText(c.text);
        (Form().*c.exit)(e);
        EXPECT_EQ(e->Text(), c.after);
        ASSERT_EQ(dialogs_.boxes().size(), c.caption ? 1u : 0u);
        if (c.caption) {
            EXPECT_EQ(dialogs_.boxes()[0].caption, c.caption);
        }
    }
}

// A new port while the server listens is kept for the next start: the QM host keeps its
// connection and the OK completes. Names differing per link give one line each.
TEST_F(SystemSetupTesters, TcpServerPortAndSharedNames)
{
    TTestTCPIPServer& server = *tester_->QMServer;
    server.ServerPort = 0;  // an ephemeral port, so tests run side by side
    ASSERT_EQ(server.Open(), 0);
    // The system chose this port, so it is remembered in order to see later that the socket was
    // not reopened.
    const int listening = server.ServerSocket->ListeningPort();
    // Gives link 3 a name that differs from link 1's. The page has one edit for the shared name
    // and shows link 1's, so the OK brings link 3 into line.
    tester_->TCPTester3->SetFTBinName("FT_X");
    Show();
    EXPECT_EQ(Form().txtEditFTBinName->Text(), tester_->TCPTester1->GetFTBinName());
    Form().txtEditServerIPPort->setText("18911");
    Form().rgSETVARType->setItemIndex(6);
    Form().btnOKClick(nullptr);
    const std::vector<std::string> want = {
        "System Setup (PC-Tester(TCP Server)): \"FT / Split Bin Info Transmission Mode  \", "
        "Before: \"Test 1 > Test 2 (FTFC)\", After: \"None\"",
        "System Setup (PC-Tester(TCP Server - QM)): \"Port: \", Before: \"0\", After: \"18911\"",
        "System Setup (PC-Tester(TCP Server)): \"FTBin Variable Name (FTFC / FC) \", Before: "
        "\"FT_X\", After: \"" +
            std::string(tester_->TCPTester1->GetFTBinName()) + "\""};
    EXPECT_EQ(Lines(), want);
    EXPECT_EQ(exits_, 1);
    // The setting has the new port while the open socket still listens on the old one.
    EXPECT_EQ(server.ServerPort, 18911);
    EXPECT_TRUE(server.ServerSocket->Active());
    EXPECT_EQ(server.ServerSocket->ListeningPort(), listening);
    EXPECT_EQ(tester_->TCPTester3->GetFTBinName(), tester_->TCPTester1->GetFTBinName());
    EXPECT_EQ(TTestTCPIP::SETVARType.load(), 6);
    // Put back by hand because the value is static: a later test in this process would otherwise
    // start with 6.
    TTestTCPIP::SETVARType = 0;  // shared by every link of the process
    server.Close();
}

// The address the QM host server listens on is edited beside its port: shown, checked, audited
// and kept for the server's next start.
TEST_F(SystemSetupTesters, TcpServerBindAddress)
{
    TTestTCPIPServer& server = *tester_->QMServer;
    Show();
    EXPECT_EQ(Form().txtEditServerBindAddress->Text(), "127.0.0.1");
    // Looks the label up by name and checks that it sits in the same group as its edit.
    vcl::TLabel* caption = Form().find<vcl::TLabel>("lblServerBindAddress");
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->Caption(), "Bind Address:");
    EXPECT_EQ(caption->Parent(), Form().grpServerSetting);
    EXPECT_EQ(Form().txtEditServerBindAddress->Parent(), Form().grpServerSetting);

    // A host name is refused although it might resolve: the field takes an IP address or nothing.
    Form().txtEditServerBindAddress->setText("qm-host.local");
    Form().btnOKClick(nullptr);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Bind Address: must be an IP address of the "
                                                   "station, or empty for every address "
                                                   "(PC-Tester (TCP Server))"});
    EXPECT_EQ(exits_, 0);
    EXPECT_EQ(server.BindAddress, "127.0.0.1");

    Show();
    // A single blank counts as empty, which means listening on every address, and it is stored as
    // an empty text.
    Form().txtEditServerBindAddress->setText(" ");
    Form().btnOKClick(nullptr);
    EXPECT_EQ(exits_, 1);
    EXPECT_EQ(Lines(), std::vector<std::string>{"System Setup (PC-Tester(TCP Server - QM)): "
                                                "\"Bind Address: \", Before: \"127.0.0.1\", "
                                                "After: \"\""});
    EXPECT_EQ(server.BindAddress, "");
    // A new server object reads its settings from the store, so this checks more than the memory
    // of the first.
    TTestTCPIPServer again;  // the setting is stored
    EXPECT_EQ(again.BindAddress, "");
    // Restores the default, as the empty address has been stored and a later server would read it.
    server.SetBindAddress("127.0.0.1");
}

}  // namespace

namespace {

// The positions index a register of 41 places: any other is refused, by name, before a line.
TEST_F(SystemSetupTesters, UnitIDPositionRange)
{
    struct Case {
        const char* text;
        const char* box;  // nullptr when the OK goes through
    };
    // The refused rows come before the accepted ones, and must: the first accepted row stores 7
    // data bits and writes lines, after which the checks for "8" and for an empty log would fail.
    const Case cases[] = {{"41", "Test Site Position: must be 0 to 40"},
                          {"-1", "Test Site Position: must be 0 to 40"},
                          {"x", "'x' is not a valid integer value (Test Site Position:)"},
                          {"0", nullptr},
                          {"40", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Show();
        exits_ = 0;
        Form().txtEditTestSitePosition->setText(c.text);
        // A second valid change, to show that a bad position also holds back the other fields.
        Form().cmbUnitIDTesterDataBits1->setText("7");
        Form().btnOKClick(nullptr);
        if (c.box) {
            EXPECT_EQ(BoxTexts(), std::vector<std::string>{c.box});
            EXPECT_TRUE(AuditLines().empty());
            EXPECT_EQ(tester_->CommUnitIDTester1->DataBits, "8");
            EXPECT_EQ(exits_, 0);
        } else {
            EXPECT_EQ(tester_->CommUnitIDTester1->TestPosition.load(), std::stoi(c.text));
            EXPECT_EQ(exits_, 1);
        }
    }
}

TEST_F(SystemSetupTesters, UnitIDAuditAndStore)
{
    Show();
    EXPECT_EQ(Form().cmbUnitIDTesterComPort1->Text(), "7");
    // The box shows port numbers from 1 while the link keeps the index from 0: item 0 is shown as
    // "1" and stored as 0.
    Form().cmbUnitIDTesterComPort1->setItemIndex(0);
    Form().cmbUnitIDTesterDataBits1->setText("7");
    Form().cmbUnitIDTesterParity1->setItemIndex(2);
    Form().cmbUnitIDTesterBaudRate1->setText("250000");  // typed, kept as typed
    Form().btnOKClick(nullptr);
    const std::vector<std::string> want = {
        "System Setup (PC-Tester (UnitID Info)): \"Com Port for UnitID Tester No.1 \", Before: "
        "\"7\", After: \"1\"",
        "System Setup (PC-Tester (UnitID Info)): \"Baud Rate for UnitID Tester No.1 \", Before: "
        "\"38400\", After: \"250000\"",
        "System Setup (PC-Tester (UnitID Info)): \"Data Bits for UnitID Tester No.1 \", Before: "
        "\"8\", After: \"7\"",
        "System Setup (PC-Tester (UnitID Info)): \"Parity for UnitID Tester No.1 \", Before: \"No "
        "Parity\", After: \"Even Parity\""};
    EXPECT_EQ(Lines(), want);
    const TCommUnitIDTester& link = *tester_->CommUnitIDTester1;
    EXPECT_EQ(link.ComPort, 0u);
    EXPECT_EQ(link.BaudRate, "250000");
    EXPECT_EQ(link.Parity, 2u);

    // No selection keeps the stored index; an unchanged page writes no line.
    Show();
    // With no selection the box has no text, but this is not taken as a change.
    Form().cmbUnitIDTesterComPort1->setItemIndex(-1);
    Form().btnOKClick(nullptr);
    // The log was not cleared, so the count of the first OK must still be the same.
    EXPECT_EQ(AuditLines().size(), want.size());
    EXPECT_EQ(link.ComPort, 0u);
    TRegistry reg;
    reg.setRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKey("\\Software\\Velmarke\\Kavron\\UnitIDTesterRsComm", false));
    EXPECT_EQ(reg.ReadString("DataBits"), "7");
}

}  // namespace

namespace {

// The tape-reel scanner page over the scanner window, with running processors for stations 1
// and 3 whose readers are the reel scanner simulator on ptys.
class SystemSetupTapeScanners : public SystemSetup {
protected:
    SystemSetupTapeScanners()
        : reader1_(pty1_.FarFd(), reelscansim::ReelScanner::Kind::Microscan),
          reader3_(pty3_.FarFd(), reelscansim::ReelScanner::Kind::Microscan)
    {
        const std::string one = pty1_.DevicePath(), three = pty3_.DevicePath();
        // Port 4 leads to the first pty and port 5 to the second; another number gives an empty
        // path, meaning no device. The resolver has to be in place before the stations are set up,
        // since that opens the ports.
        serial::SetComDeviceResolver([one, three](unsigned n) {
            return n == 4 ? one : n == 5 ? three : std::string();
        });
        scanner_ = std::make_unique<TfrmScanner>(nullptr);
        frmScanner = scanner_.get();
        TapeStationSetup setup;
        setup.Port = "COM4";
        EXPECT_TRUE(scanner_->SetupTapeStationScanner(1, setup));
        setup.Port = "COM5";
        EXPECT_TRUE(scanner_->SetupTapeStationScanner(3, setup));
        G().ActivateScanner1 = G().ActivateScanner3 = true;
        dialogs_.clear();
    }
    ~SystemSetupTapeScanners() override
    {
        frmScanner = nullptr;
        // The scanner window goes while the ptys and simulators still exist, as they are members
        // destroyed after this body. The resolver is removed last.
        scanner_.reset();
        serial::SetComDeviceResolver({});
    }
    // Only for stations that were set up: the pointer is used without a check.
    CBarcodeGUI& Processor(int station) { return *scanner_->Processor(station); }
    void Pick(vcl::TComboBox* box, int index)
    {
        box->setItemIndex(index);
        Form().TapeScannerSerialBoxClick(box);
    }
    std::vector<std::string> Lines() const
    {
        std::vector<std::string> out;
        for (const std::string& l : AuditLines()) out.push_back(l.substr(l.find("System Setup")));
        return out;
    }
    bool StoredNoRead(int station)
    {
        TRegistry reg;
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        reg.OpenKey("\\Software\\Velmarke\\Kavron\\Barcode\\Tape" + std::to_string(station), false);
        return reg.ReadBool("AutoSendNOREAD");
    }

    kvtest::PtyPair pty1_, pty3_;
    reelscansim::ReelScanner reader1_, reader3_;
    std::unique_ptr<TfrmScanner> scanner_;
};

// The group shows the last activated station's setting; OK hands the choice to every processor,
// and each that had the other setting writes a line.
TEST_F(SystemSetupTapeScanners, NoReadChoiceReachesEveryProcessor)
{
    // The two processors disagree, so the group can show only one of them. Station 3 is the last
    // activated, and its setting selects item 1.
    Processor(1).SetAutoSendNOREAD(false);
    Processor(3).SetAutoSendNOREAD(true);
    Show();
    EXPECT_EQ(Form().grpAutoSendNoRead->ItemIndex(), 1);
    EXPECT_EQ(Form().lblScanner[0]->Caption(),
              "Scanner 1: " + std::to_string(Processor(1).ScanExpireQty()));
    // Station 2 has no processor, so its label ends without a number.
    EXPECT_EQ(Form().lblScanner[1]->Caption(), "Scanner 2:");
    Form().grpAutoSendNoRead->setItemIndex(0);
    Form().btnOKClick(nullptr);
    // Station 1 already had the chosen setting, so station 3 alone writes a line.
    EXPECT_EQ(Lines(), std::vector<std::string>{
                           "System Setup (PC-Scanner - TapeReel3): \"Barcode Scanner Type \", "
                           "Before: \"1\", After: \"0\""});
    EXPECT_FALSE(Processor(1).AutoSendNoRead());
    EXPECT_FALSE(Processor(3).AutoSendNoRead());
    EXPECT_FALSE(StoredNoRead(3));
    EXPECT_EQ(exits_, 1);

    // Agreeing processors and no change: no line.
    log_->txtRESystemLog->Lines()->Clear();
    Show();
    Form().btnOKClick(nullptr);
    EXPECT_TRUE(AuditLines().empty());
}

TEST_F(SystemSetupTapeScanners, StationModelAndLimitLinesAndStores)
{
    // Station 2's start values: 9600, code 2 for even parity, and a port that the OK must leave
    // alone.
    G().ComPortScannerNo2 = {"COM9", 9600, 3, 2, 0};
    G().TapeScannerType = 0;
    G().TapeScannerReadTimeout = 30;
    G().MaxErrorCountAllowableUponTapeBplError = 3;
    Show();
    // The mask has four places and pads with zeros, so 30 is shown as "0030".
    EXPECT_EQ(Form().meTapeScannerReadTimeout->Text(), "0030");
    // The time-out group is hidden for model 0 and appears as soon as model 2 is chosen, without
    // an OK.
    EXPECT_FALSE(Form().grpScannerReadTimeout->Visible());
    Pick(Form().cmbComboBaudRateScanner[1], 8);
    Pick(Form().cmbComboParityScanner[1], 0);
    Pick(Form().cmbComboParityScanner[0], 2);  // the stored one: no line
    Form().chkScanner[1]->setChecked(true);
    Form().grpScannerModel->setItemIndex(2);
    EXPECT_TRUE(Form().grpScannerReadTimeout->Visible());
    Form().meTapeScannerReadTimeout->setText("0045");
    Form().meMaxErrorCountAllowableUponTapeBplError->setText("5");
    Form().btnOKClick(nullptr);
    // The audit's order is not that of the edits: time-out and model come first, then the
    // station's boxes, and the error limit last.
    const std::vector<std::string> want = {
        "System Setup (PC-Scanner - TapeReel): \"Scanner Timeout (sec) : \", Before: \"30\", "
        "After: \"45\"",
        "System Setup (PC-Scanner - Tape Scanner Selection): \" Scanner Model  \", Before: "
        "\"0\", After: \"2\"",
        "System Setup (PC-Scanner(TapeReel - TapeStation2)): \"Baud Rate for Tape Reel No.2 \", "
        "Before: \"9600\", After: \"19200\"",
        "System Setup (PC-Scanner(TapeReel - TapeStation2)): \"Parity for Tape Reel "
        "No.2(PC-Scanner(TapeReel)) \", Before: \"Even Parity\", After: \"No Parity\"",
        "System Setup (PC-Scanner(TapeReel - TapeStation2)): \"Activate \", Before: \"0\", "
        "After: \"1\"",
        "System Setup (PC-Scanner - TapeReel): \"Max error count allowable for tape bpl error \", "
        "Before: \"3\", After: \"5\"",
    };
    EXPECT_EQ(Lines(), want);
    EXPECT_EQ(G().ComPortScannerNo2.BaudRate, 19200);
    EXPECT_EQ(G().ComPortScannerNo2.Parity, 0);
    EXPECT_EQ(G().ComPortScannerNo2.Port, "COM9");
    EXPECT_TRUE(G().ActivateScanner2);
    EXPECT_EQ(G().TapeScannerType, 2);
    EXPECT_EQ(G().TapeScannerReadTimeout, 45);
    EXPECT_EQ(G().MaxErrorCountAllowableUponTapeBplError, 5);
    // A fresh settings object starts without this test's values, so what it loads must have come
    // from the store.
    TGlobalVariable reloaded;
    reloaded.LoadComPortSettings();
    reloaded.LoadActivationSettings();
    reloaded.LoadTapeSettings();
    reloaded.LoadTapeScannerTimeout();
    reloaded.LoadTapeBplErrorLimit();
    EXPECT_EQ(reloaded.ComPortScannerNo2.BaudRate, 19200);
    EXPECT_TRUE(reloaded.ActivateScanner2);
    EXPECT_EQ(reloaded.TapeScannerType, 2);
    EXPECT_EQ(reloaded.TapeScannerReadTimeout, 45);
    EXPECT_EQ(reloaded.MaxErrorCountAllowableUponTapeBplError, 5);
}

// Stored values wider than their mask edits ("9999", "9") are kept by an OK that touches neither,
// with no line, whether or not the model that shows them is chosen.
TEST_F(SystemSetupTapeScanners, StoredLimitsWiderThanTheirMasksAreKeptByAnUntouchedOK)
{
    G().TapeScannerType = 0;
    // Five digits in an edit of four places, and two digits in an edit of one below: the shown
    // texts cannot equal the stored numbers.
    G().TapeScannerReadTimeout = 12345;
    G().MaxErrorCountAllowableUponTapeBplError = 12;
    Show();
    Form().btnOKClick(nullptr);
    EXPECT_EQ(Lines(), std::vector<std::string>{});
    EXPECT_EQ(G().TapeScannerReadTimeout, 12345);
    EXPECT_EQ(G().MaxErrorCountAllowableUponTapeBplError, 12);
    TGlobalVariable reloaded;
    reloaded.LoadTapeScannerTimeout();
    reloaded.LoadTapeBplErrorLimit();
    EXPECT_EQ(reloaded.TapeScannerReadTimeout, 12345);
    EXPECT_EQ(reloaded.MaxErrorCountAllowableUponTapeBplError, 12);
}

// The operator selects the time-out and types a new one over it: the typed number is stored,
// not the number followed by the mask's blanks.
TEST_F(SystemSetupTapeScanners, ATimeOutRetypedOverItsSelectionIsStoredAsTyped)
{
    G().TapeScannerType = 2;
    G().TapeScannerReadTimeout = 30;
    Show();
    // Works on the Qt line edit below the control, because the fault to be caught lies in real
    // typing and setText() would go round it.
    auto* line = static_cast<QLineEdit*>(Form().meTapeScannerReadTimeout->Widget());
    line->selectAll();
    for (const char* digit : {"4", "5"}) {
        // The event carries the digit as its text with no key code, and the line edit takes the
        // text.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, digit);
        QApplication::sendEvent(line, &press);
    }
    // The two digits replace the selected "0030" and are padded again on the left, so 45 is
    // stored.
    EXPECT_EQ(Form().meTapeScannerReadTimeout->EditText(), "0045");
    Form().btnOKClick(nullptr);
    EXPECT_EQ(G().TapeScannerReadTimeout, 45);
}

// The key-up checks only warn; a port picked on this page that a tester has refuses the OK.
TEST_F(SystemSetupTapeScanners, KeyUpWarningsAndPortClash)
{
    struct Case {
        vcl::TMaskEdit* TfrmSystemSetupForm::*edit;
        const char* text;
        const char* box;  // nullptr: none
    };
    // For both edits a zero brings up a warning and a larger value none. The handler changes
    // nothing and refuses nothing.
    const Case cases[] = {
        {&TfrmSystemSetupForm::meTapeScannerReadTimeout, "0000",
         "Please enter time value greater than 0 seconds"},
        {&TfrmSystemSetupForm::meTapeScannerReadTimeout, "0012", nullptr},
        {&TfrmSystemSetupForm::meMaxErrorCountAllowableUponTapeBplError, "0",
         "Please enter the value greater than 0 !"},
        {&TfrmSystemSetupForm::meMaxErrorCountAllowableUponTapeBplError, "4", nullptr},
    };
    Show();
    for (const Case& c : cases) {
        dialogs_.clear();
        vcl::TMaskEdit* edit = Form().*(c.edit);
        edit->setText(c.text);
        unsigned short key = '0';
        // Calls the event handler directly. The key goes in through a variable because the handler
        // takes it by reference.
        edit->OnKeyUp(edit, key, 0);
        EXPECT_EQ(BoxTexts(), c.box ? std::vector<std::string>{c.box} : std::vector<std::string>{})
            << c.text;
    }
    dialogs_.clear();
    G().ComPortTesterNo1.Port = "COM7";
    G().ActivateTesterNo1 = true;
    Show();
    // Station 3 gets item 6, COM7. It clashes with tester 1, whose port was only set in the
    // globals and not touched on its own page.
    Pick(Form().cmbComboComPortScanner[2], 6);
    Form().btnOKClick(nullptr);
    EXPECT_EQ(BoxTexts(),
              std::vector<std::string>{
                  "Tester Station No.1 and Tape Reel Scanner No.3 are both set to COM7"});
    EXPECT_EQ(exits_, 0);
}

}  // namespace

namespace {

// The pages that write their own lines in one walk: reel changer, IXE, detape, vision, handheld.
class SystemSetupDevices : public SystemSetup {
protected:
    SystemSetupDevices()
    {
        detape_ = std::make_unique<TfrmDetape>(nullptr);
        frmDetape = detape_.get();
        dialogs_.clear();
    }
    ~SystemSetupDevices() override
    {
        frmDetape = nullptr;
        detape_.reset();
    }
    // Sets the item and calls the handler shared by the reel changer and IXE boxes, which puts the
    // pick into the page's working record.
    void Pick(vcl::TComboBox* box, int index)
    {
        box->setItemIndex(index);
        Form().SerialDeviceBoxClick(box);
    }
    std::vector<std::string> Lines() const
    {
        std::vector<std::string> out;
        for (const std::string& l : AuditLines()) out.push_back(l.substr(l.find("System Setup")));
        return out;
    }
    // Readers are numbered from 1 and the array from 0. An n below 1 or above the number of
    // readers is outside the array.
    TCommDetapeScanner& Reader(int n) { return *detape_->DetapeScanner[size_t(n - 1)]; }
    std::unique_ptr<TfrmDetape> detape_;
};

TEST_F(SystemSetupDevices, ReelChangerAndIxeKeepWorkingRecords)
{
    G().ComPortARC = {"COM15", 9600, 3, 2, 0};
    G().ComPortIXE = {"COM14", 9600, 3, 2, 2};
    G().ActivateARC = G().ActivateIXE = false;
    Show();
    EXPECT_EQ(Form().cmbComboComPortARC->Text(), "COM15");
    EXPECT_EQ(Form().cmbComboStopBitsIXE->Text(), "2");
    Pick(Form().cmbComboParityIXE, 0);
    Pick(Form().cmbComboParityARC, 0);
    // An empty selection gives each box its own default: COM3 for the reel changer and COM4 for
    // the IXE. The lines show the empty text and not the port that is stored.
    Pick(Form().cmbComboComPortARC, -1);  // no item chosen: the third item
    Pick(Form().cmbComboComPortIXE, -1);  // and for the IXE the fourth
    Pick(Form().cmbComboBaudRateIXE, 3);
    // Item 6 is 9600, the stored rate. These boxes are compared at the OK with what was stored, so
    // going away and back leaves no line.
    Pick(Form().cmbComboBaudRateIXE, 6);  // and back: no line
    Form().chkARC->setChecked(true);
    Form().btnOKClick(nullptr);
    const std::vector<std::string> want = {
        "System Setup (PC-Automated Reel Changer): \"Com Port for ARC \", Before: \"COM15\", "
        "After: \"\"",
        "System Setup (PC-Automated Reel Changer): \"Parity for ARC \", Before: \"Even Parity\", "
        "After: \"No Parity\"",
        "System Setup (PC-Automated Reel Changer): \"Activate ARC \", Before: \"0\", After: \"1\"",
        "System Setup (IXE): \"Com Port for IXE \", Before: \"COM14\", After: \"\"",
        "System Setup (IXE): \"Parity for IXE(IXE) \", Before: \"Even Parity\", After: \"No "
        "Parity\"",
    };
    EXPECT_EQ(Lines(), want);
    EXPECT_EQ(G().ComPortARC.Port, "COM3");
    EXPECT_EQ(G().ComPortIXE.Port, "COM4");
    EXPECT_EQ(G().ComPortIXE.Parity, 0);
    EXPECT_EQ(G().ComPortIXE.BaudRate, 9600);
    EXPECT_TRUE(G().ActivateARC);
    TGlobalVariable reloaded;
    reloaded.LoadComPortSettings();
    reloaded.LoadActivationSettings();
    EXPECT_EQ(reloaded.ComPortIXE.Port, "COM4");
    EXPECT_TRUE(reloaded.ActivateARC);
}

TEST_F(SystemSetupDevices, DetapeReadersTakeWhatTheBoxesHold)
{
    // An index beyond the list leaves the port box without a selection and without text. The OK
    // must then keep 20.
    Reader(1).ComPort = 20;  // outside the list
    Reader(2).BaudRate = "19200";
    Show();
    EXPECT_EQ(Form().cmbDetapeScannerComPort[0]->ItemIndex(), -1);
    EXPECT_EQ(Form().cmbDetapeScannerComPort[0]->Text(), "");
    Form().cmbDetapeScannerBaudRate[1]->setText("9600");
    // 1.5 is typed as free text, and the reader keeps the text itself, not an index.
    Form().cmbDetapeScannerStopBits[2]->setText("1.5");  // typed: stored as typed
    Form().chkActivateDetapeScanner[2]->setChecked(true);
    Form().btnOKClick(nullptr);
    // The port box without a selection keeps the stored index and writes no line.
    const std::vector<std::string> want = {
        "System Setup (PC-Detape Scanner): \"Baud Rate for Detape Scanner No.2 \", Before: "
        "\"19200\", After: \"9600\"",
        "System Setup (PC-Detape Scanner): \"Stop Bits for Detape Scanner No.3 \", Before: "
        "\"1\", After: \"1.5\"",
        "System Setup (PC-Detape Scanner): \"Activate \", Before: \"0\", After: \"1\"",
    };
    EXPECT_EQ(Lines(), want);
    EXPECT_EQ(Reader(1).ComPort, 20);
    EXPECT_EQ(Reader(2).BaudRate, "9600");
    EXPECT_TRUE(Reader(3).Activated);
    TCommDetapeScanner reloaded(nullptr);
    // The number selects which reader's settings are loaded, so it has to be set before the load.
    reloaded.DetapeScannerID = 3;
    reloaded.LoadFromRegistry();
    EXPECT_EQ(reloaded.StopBits, "1.5");
    EXPECT_TRUE(reloaded.Activated);

    log_->txtRESystemLog->Lines()->Clear();
    Show();
    Form().btnOKClick(nullptr);
    // What the first OK stored fills the boxes again without a difference, so a second OK is
    // silent.
    EXPECT_TRUE(AuditLines().empty());
}

TEST_F(SystemSetupDevices, VisionPageOnTheTwinMachine)
{
    main_->MachineType = 0;
    Show();
    EXPECT_EQ(Form().grpVision1->Caption(), "Vision");
    EXPECT_FALSE(Form().grpVision2->Visible());
    // Type 1 has two vision systems: the first group is renamed and the second appears. With type
    // 0 only one group is shown.
    main_->MachineType = 1;
    G().VisionUploadPath = "\\\\srv\\vision\\";
    Show();
    EXPECT_EQ(Form().grpVision1->Caption(), "Vision A");
    EXPECT_TRUE(Form().grpVision2->Visible());
    EXPECT_EQ(Form().cmbVisionComPort2->Text(), "2");
    Form().cmbVisionBaudRate1->setText("9600");
    Form().cmbVisionBaudRate2->setText("9600");
    // Item 12 has no text, so the line ends empty, while index 12 is stored and found again below.
    Form().cmbVisionComPort2->setItemIndex(12);  // the empty item: COM13
    Form().rdVisionProvider->setItemIndex(1);
    // Empties the upload path on the page; the stored path changes only with the OK.
    Form().btnClearClick(nullptr);
    Form().btnOKClick(nullptr);
    const std::vector<std::string> want = {
        "System Setup (PC-Vision): \"Baud Rate for Vision No.1 \", Before: \"19200\", After: "
        "\"9600\"",
        "System Setup (PC-Vision): \"Com Port for Vision No.2 \", Before: \"2\", After: \"\"",
        "System Setup (PC-Vision): \"Baud Rate for Vision No.2 (PC-Vision) \", Before: \"19200\", "
        "After: \"9600\"",
        "System Setup (PC-Vision): \"Vision Provider \", Before: \"Vis\", After: \"Vit / TTV\"",
        "System Setup (PC-Vision): \"Server Path \", Before: \"\\\\srv\\vision\\\", After: \"\"",
    };
    EXPECT_EQ(Lines(), want);
    TGlobalVariable reloaded;
    reloaded.LoadVisionSettings();
    EXPECT_EQ(reloaded.VisionComPort2, 12);
    EXPECT_EQ(reloaded.VisionBaudRate2, "9600");
    EXPECT_EQ(reloaded.VisionProvider, 1);
    EXPECT_EQ(reloaded.VisionUploadPath, "");
}

// Browse stores the folder with one final "\", also a drive's root; Cancel keeps the path.
TEST_F(SystemSetupDevices, VisionBrowse)
{
    G().VisionUploadPath = "D:\\Old\\";
    Show();
    dialogs_.answer(vcl::mrCancel);
    Form().btnBrowseClick(nullptr);
    EXPECT_EQ(Form().edtServerPath->Text(), "D:\\Old\\");
    for (const auto& [picked, shown] :
         {std::pair{"D:\\", "D:\\"}, std::pair{"D:\\Vision\\Up", "D:\\Vision\\Up\\"}}) {
        dialogs_.answerFile(rtl::NativePath(picked));
        Form().btnBrowseClick(nullptr);
        EXPECT_EQ(Form().edtServerPath->Text(), shown);
    }
    EXPECT_EQ(dialogs_.last().kind, vcl::DialogBox::kFolderDialog);
    EXPECT_EQ(dialogs_.last().caption, "Select a folder");
}

// The constructor made the key with its defaults; the page shows them and of the switches only
// the header label is ticked.
TEST_F(SystemSetupDevices, HandheldDefaultsAuditAndStore)
{
    main_->MachineType = 0;
    Show();
    EXPECT_EQ(Form().cmbComPort->Text(), "1");
    EXPECT_EQ(Form().cmbBaudRate->Text(), "19200");
    EXPECT_EQ(Form().cmbParity->Text(), "No Parity");
    EXPECT_EQ(Form().cmbDataBits->Text(), "8");
    EXPECT_EQ(Form().cmbStopBits->Text(), "1");
    EXPECT_EQ(Form().txtPrinterName->Text(), "");
    EXPECT_FALSE(Form().chkHandheld->Checked());
    EXPECT_TRUE(Form().chkPrintHeaderWithQty->Checked());
    EXPECT_FALSE(Form().txtPrinterName2->Visible());
    EXPECT_EQ(Form().lblStatus->Caption(), "Status:Not Connected");
    EXPECT_EQ(Form().txtEditTesterIPAddress[3][3]->MaxLength(), 3);
    EXPECT_EQ(Form().txtEditServerIPPort->MaxLength(), 5);

    // Switched on in memory only, so that the unticked box is a change from 1 to 0.
    Form().BinBarcode->EnableBinScanWhenMCRunning = true;
    Form().cbEnableBinScanWhenMCRunning->setChecked(false);
    // Machine type 0 hides the second printer's edit, but its text takes part in the audit and the
    // save all the same.
    Form().txtPrinterName2->setText("file:bins-b.txt");  // hidden, still compared and saved
    Form().cmbParity->setItemIndex(2);
    Form().chkAccumulatedQty->setChecked(true);
    Form().btnOKClick(nullptr);
    const std::vector<std::string> want = {
        "System Setup (Handheld Scanner): \"Parity : \", Before: \"No Parity\", After: \"Even "
        "Parity\"",
        "System Setup (Handheld Scanner): \"Barcode Printer Name (B) : \", Before: \"\", After: "
        "\"file:bins-b.txt\"",
        "System Setup (Handheld Scanner): \"Print accumulated qty at end lot \", Before: \"0\", "
        "After: \"1\"",
        "System Setup (Handheld Scanner): \"Enable Bin scanning when machine running\", Before: "
        "\"1\", After:\"0\"",
    };
    EXPECT_EQ(Lines(), want);
    // The bin scanning line is built with a stamp of its own, with the comma after the blank and
    // not before it.
    EXPECT_NE(AuditLines().back().find(" ,S123 ,Ann Lee, System Setup"), std::string::npos);
    // A new object loads the switches from the key, which shows that the OK stored them.
    CBinBarcode reloaded("", "");
    EXPECT_TRUE(reloaded.PrintAccumulatedQty);
    EXPECT_FALSE(reloaded.EnableBinScanWhenMCRunning);
    TRegistry reg;
    reg.setRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKey("\\Software\\Velmarke\\Kavron\\BinBarcode", false));
    EXPECT_EQ(reg.ReadInteger("Parity"), 2);
    EXPECT_EQ(reg.ReadString("PrinterName2"), "file:bins-b.txt");

    // Showing again reads the switches back from the key, replacing what memory held.
    Form().BinBarcode->AllowMachineToRun = true;
    Show();
    EXPECT_FALSE(Form().BinBarcode->AllowMachineToRun);
}

// One changed item per pattern of the device pages, in the order of the whole audit walk.
TEST_F(SystemSetupDevices, DevicePagesAuditGolden)
{
    main_->MachineType = 1;
    G().ComPortScannerNo3 = {"COM10", 9600, 3, 2, 0};
    G().ComPortIXE = {"COM14", 9600, 3, 2, 2};
    Show();
    Form().meTapeScannerReadTimeout->setText("0060");
    Form().grpScannerModel->setItemIndex(1);
    // The pages have different click handlers, so the helper takes the one to call together with
    // the box.
    auto pick = [this](vcl::TComboBox* box, int index,
                       void (TfrmSystemSetupForm::*click)(vcl::TObject*)) {
        box->setItemIndex(index);
        (Form().*click)(box);
    };
    pick(Form().cmbComboStopBitsScanner[0], 1, &TfrmSystemSetupForm::TapeScannerSerialBoxClick);
    pick(Form().cmbComboParityScanner[2], 1, &TfrmSystemSetupForm::TapeScannerSerialBoxClick);
    Form().chkScanner[5]->setChecked(true);
    pick(Form().cmbComboDataBitsARC, 1, &TfrmSystemSetupForm::SerialDeviceBoxClick);
    Form().chkARC->setChecked(true);
    pick(Form().cmbComboBaudRateIXE, 8, &TfrmSystemSetupForm::SerialDeviceBoxClick);
    pick(Form().cmbComboParityIXE, 3, &TfrmSystemSetupForm::SerialDeviceBoxClick);
    Form().chkActivateIXE->setChecked(true);
    Form().txtPrinterName->setText("file:bins.txt");
    Form().chkLastScanInfoVisible->setChecked(true);
    Form().cbEnableBinScanWhenMCRunning->setChecked(true);
    Form().cmbVisionStopBits1->setText("2");
    Form().chkActivateBottomVision->setChecked(true);
    Form().cmbVisionBaudRate2->setText("38400");
    Form().cmbDetapeScannerDataBits[0]->setText("7");
    Form().chkActivateDetapeScanner[1]->setChecked(true);
    Form().meMaxErrorCountAllowableUponTapeBplError->setText("7");
    Form().btnOKClick(nullptr);
    // A refused OK would leave the audit empty and the difference hard to read, so the test stops
    // here and prints the first box.
    ASSERT_EQ(exits_, 1) << (BoxTexts().empty() ? "" : BoxTexts()[0]);
    std::ostringstream got;
    // Cuts at "S123" without the comma, because the bin scanning line puts its blank and comma the
    // other way round than the rest.
    for (const std::string& line : AuditLines()) got << line.substr(line.find("S123")) << "\n";
    std::ifstream in(kvtest::SourceDir() + "/tests/ui/setup/golden/device-audit.txt");
    std::stringstream want;
    want << in.rdbuf();
    EXPECT_EQ(got.str(), want.str());
}

// A key the bin-barcode object made for its switches alone gets the missing port values.
TEST_F(SystemSetupDevices, HandheldKeyWithoutPortValues)
{
    TRegistry reg;
    reg.setRootKey(HKEY_LOCAL_MACHINE);
    // The fixture's form has already filled this key, so it is removed and made again with just
    // two values.
    reg.DeleteKey("\\Software\\Velmarke\\Kavron\\BinBarcode");
    ASSERT_TRUE(reg.OpenKey("\\Software\\Velmarke\\Kavron\\BinBarcode", true));
    reg.WriteBool("PrintAccumulatedQty", true);
    reg.WriteString("BaudRate", "9600");
    reg.CloseKey();
    dialogs_.clear();
    // A second form is built because the missing values are added on construction. The port gets
    // its default "1", while the baud rate already there, 9600, is kept.
    TfrmSystemSetupForm form(nullptr);
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_EQ(form.cmbComPort->Text(), "1");
    EXPECT_EQ(form.cmbBaudRate->Text(), "9600");
    EXPECT_TRUE(form.chkAccumulatedQty->Checked());
}

// The one opening of the port: on the simulator's line the status says connected; on a port
// that is not there, one box and "Not Connected".
TEST_F(SystemSetupDevices, HandheldConnect)
{
    kvtest::PtyPair pty;
    handheldsim::Handheld reader(pty.FarFd());
    const std::string device = pty.DevicePath();
    // Only port 3 leads to the simulator; another number has no device behind it.
    serial::SetComDeviceResolver([device](unsigned n) { return n == 3 ? device : std::string(); });
    main_->HandheldScanner = std::make_unique<TCommHandheldScanner>(main_.get());
    Show();
    // Item 2 is port 3, the one with the simulator.
    Form().cmbComPort->setItemIndex(2);
    EXPECT_TRUE(Form().ConnectHandheldScanner());
    EXPECT_EQ(Form().lblStatus->Caption(), "Status:Connected");
    EXPECT_TRUE(BoxTexts().empty());
    // Closes the line first, so the next attempt really opens a port.
    main_->HandheldScanner->CloseConnection();

    // Item 6 is port 7, which the resolver does not know: the opening fails with one box.
    Form().cmbComPort->setItemIndex(6);
    EXPECT_FALSE(Form().ConnectHandheldScanner());
    EXPECT_EQ(Form().lblStatus->Caption(), "Status:Not Connected");
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Cannot connect to Bin Handheld Scanner !"});

    // A form made with the scanner switched on opens the stored port once, as the start does.
    Form().chkHandheld->setChecked(true);
    Form().btnOKClick(nullptr);
    dialogs_.clear();
    TfrmSystemSetupForm again(nullptr);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Cannot connect to Bin Handheld Scanner !"});
    EXPECT_EQ(again.lblStatus->Caption(), "Status:Not Connected");
    // The resolver is shared by the process and would otherwise still answer in later tests.
    serial::SetComDeviceResolver({});
}

// Every page's activated device joins the clash check with the port it will open.
TEST_F(SystemSetupDevices, PortClashAcrossPages)
{
    G().ComPortTesterNo1.Port = "COM3";
    G().ActivateTesterNo1 = true;
    struct Case {
        // A row sets up its device on the page it belongs to. Item 2 means COM3 in each of these
        // boxes, the port of tester 1.
        std::function<void(TfrmSystemSetupForm&)> set;
        const char* box;
    };
    const Case cases[] = {
        {[](TfrmSystemSetupForm& f) {
             f.cmbVisionComPort1->setItemIndex(2);
             f.chkActivateVision1->setChecked(true);
         },
         "Tester Station No.1 and Vision No.1 are both set to COM3"},
        {[](TfrmSystemSetupForm& f) {
             f.cmbDetapeScannerComPort[1]->setItemIndex(2);
             f.chkActivateDetapeScanner[1]->setChecked(true);
         },
         "Tester Station No.1 and Detape Scanner No.2 are both set to COM3"},
        {[](TfrmSystemSetupForm& f) {
             f.cmbComPort->setItemIndex(2);
             f.chkHandheld->setChecked(true);
         },
         "Tester Station No.1 and Handheld Scanner are both set to COM3"},
        {[](TfrmSystemSetupForm& f) {
             f.cmbUnitIDTesterComPort1->setItemIndex(2);
             f.chkActivateUnitIDTester1->setChecked(true);
         },
         "Tester Station No.1 and UnitID Tester No.1 are both set to COM3"},
    };
    for (const Case& c : cases) {
        // Refills the pages from the settings, which drops the device ticked by the case before;
        // otherwise two clashes would be present at once.
        Show();
        c.set(Form());
        Form().btnOKClick(nullptr);
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{c.box});
        EXPECT_EQ(exits_, 0);
    }
}

}  // namespace
