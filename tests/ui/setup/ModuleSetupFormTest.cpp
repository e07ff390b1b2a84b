// The module setup window: its registry key (fresh key, missing values), the option flags its
// switches give DB1 through the soft PLC, OK's refusals and its success, the change audit, the
// feature interlocks, the machine type's capability, the customer options and the folders.
#include "dblink/SqlServerManager.h"
#include "core/Base.h"
#include "core/GlobalVariable.h"
#include "hostlink/HostFileLink.h"
#include "links/scan/Detape.h"
#include "links/scan/DetapeForm.h"
#include "links/tester/Tester.h"
#include "links/vision/BinDataLogger.h"
#include "links/vision/TestBinSummaryLog.h"
#include "model/LotManagement.h"
#include "model/BinSorter.h"
#include "model/FlexiBin.h"
#include "model/HandlerBinSorter.h"
#include "model/OtherRejectBinSorter.h"
#include "model/QuelmMaster.h"
#include "model/VisionRejectBinSorter.h"
#include "plc/PLCHYBDB.h"
#include "reports/MachineData.h"
#include "links/vision/VisionBinSummaryLog.h"
#include "links/tester/TestTCPIP.h"
#include "platform/registry/Registry.h"
#include "platform/rtl/Files.h"
#include "plc/ColletOrClamperActivation.h"
#include "plc/PLCSeqResetButton.h"
#include "plc/PLCTimersDB.h"
#include "tests/support/TestHome.h"
#include "tests/ui/main/ErrorWindowSupport.h"
#include "ui/main/SystemLog.h"
#include "ui/manual/PLCIOCtrl.h"
#include "ui/setup/ModuleSetupForm.h"
#include "tests/support/KeyFile.h"
#include "tests/support/LoginDropAtBox.h"
#include "tests/support/PressCensus.h"
#include "station/MotionHold.h"
#include "ui/setup/SetupLinks.h"
#include "tests/support/RegistryWriteLock.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Opened in these tests without a root key being set, so it lies under TRegistry's default root.
// The tests of the Velmarke keys set HKEY_LOCAL_MACHINE first; mixing the two up would read a
// different place.
constexpr const char* kKey = "Software\\KAVRON\\Modules";

// Builds a module setup window that can run its OK for real inside a test. The windows it reports
// to exist behind their global pointers, and the end of the program is replaced by a counter. What
// the tests check comes from four places: the boxes in dialogs_, the lines in the system log, the
// registry, and the live objects such as the reset button and the PLC timers.
class ModuleSetup : public kvtest::ErrorWindowFixture {
protected:
    // The module setup form is made last, so the log and the PLC I/O window are already reachable
    // through their globals while its constructor runs. The values set here are the "before" state
    // that later tests compare with: reset byte 4, button not activated, sealing time 80.
    ModuleSetup()
    {
        // The fixture owns the window and the global is a plain pointer to it, so the destructor
        // has to clear the global itself.
        log_ = std::make_unique<TfrmSystemLog>(nullptr);
        frmSystemLog = log_.get();
        io_ = std::make_unique<TfrmPLCIOCtrl>(nullptr);
        frmPLCIOCtrl = io_.get();
        // The button lives for the process: every test starts it from the same state.
        io_->FResetButton->SetErrorResetByte(4);
        io_->FResetButton->SetErrorResetBit(3);
        io_->FResetButton->SetActivated(false);
        // 80 is the baseline of the sealing time. The refusal tests type 120 and then expect 80 to
        // be still there, so the two numbers must stay different.
        main_->PLCTimersDB->SetSealingTime(80);
        form_ = std::make_unique<TfrmModuleSetupForm>(nullptr);
        frmModuleSetupForm = form_.get();
        // OK ends the program through this hook. Counting the calls lets a test go on after OK and
        // tell no end (0) from one end (1) and a repeated end (2 or more). The hook is a static
        // member and captures this fixture, so it must not outlive it.
        TfrmModuleSetupForm::ExitHook = [this] { ++exits_; };
        // OK is refused while the machine runs, so a stopped machine is the starting point for the
        // tests that expect OK to go through.
        Plc().MachineStopped = true;
        // Staff number and operator name go into the audit lines, as in "S123, Ann Lee, Module
        // Setup ...". AuditLines() searches for this number to cut the stamp off, so changing it
        // here means changing it there.
        main_->txtStaffID->setCaption("S123");
        main_->lblOperator->setCaption("Ann Lee");
        // Drops boxes raised while the windows were built, so that a test counts just the boxes of
        // its own steps.
        dialogs_.clear();
    }
    // Takes things down in the reverse order of the constructor. The hook goes first because it
    // captures this object, and each global is set to null before its window is destroyed, so that
    // a destructor running here cannot reach a half-destroyed window through it.
    ~ModuleSetup() override
    {
        TfrmModuleSetupForm::ExitHook = nullptr;
        frmModuleSetupForm = nullptr;
        form_.reset();
        frmPLCIOCtrl = nullptr;
        io_.reset();
        frmSystemLog = nullptr;
        log_.reset();
    }
    TfrmModuleSetupForm& Form() { return *form_; }
    // Runs the form's show handler directly, without a modal loop. The handler fills the controls
    // and sets the values the next audit compares with, so edits belong after this call. Boxes
    // raised by the show, and those left from earlier steps, are discarded.
    void Show()
    {
        Form().FormShow(nullptr);
        dialogs_.clear();
    }
    // The audit lines oldest first, each without its stamp.
    std::vector<std::string> AuditLines() const
    {
        std::vector<std::string> out;
        const auto& lines = *log_->txtRESystemLog->Lines();
        // The log keeps its newest line at the top, so walking from the last index down to 0 gives
        // the lines in the order they were written.
        for (int i = lines.Count() - 1; i >= 0; --i) {
            const std::string line = lines[i];
            // Works on a line such as "stamp, S123, Ann Lee, Module Setup ...". The match starts
            // at the comma, and the + 2 skips the comma and the space, so the result begins with
            // "S123". A line without the staff number is kept whole, so it shows up in a
            // comparison instead of vanishing.
            const size_t staff = line.find(", S123");
            out.push_back(staff == std::string::npos ? line : line.substr(staff + 2));
        }
        return out;
    }
    // Texts in the order the boxes came up, gathered since the last dialogs_.clear(). A test that
    // presses OK twice without clearing in between sees the boxes of both presses.
    std::vector<std::string> BoxTexts() const
    {
        std::vector<std::string> out;
        for (const vcl::DialogBox& b : dialogs_.boxes()) out.push_back(b.text);
        return out;
    }
    // Reads the registry through a new TRegistry and not through the form, so it tells what was
    // really stored and not what a check box shows. The false passed to OpenKey means the key is
    // not created by looking at it.
    static bool StoredBool(const char* name)
    {
        TRegistry reg;
        reg.OpenKey(kKey, false);
        return reg.ReadBool(name);
    }
    // Reads an expected text from the source tree. If the file cannot be opened the result is an
    // empty string, so a comparison with real output fails instead of passing unnoticed.
    static std::string Golden(const char* name)
    {
        std::ifstream in(std::filesystem::path(kvtest::SourceDir()) / "tests/ui/setup/golden" /
                         name);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Clears the check boxes through Quietly, which does not run their click handlers. With
    // ordinary clicks the interlocks would raise boxes and move other switches on the way. Radio
    // groups and text fields are not touched; ModuleFlags::AllOff() resets the two radio groups it
    // needs.
    void UncheckAll()
    {
        for (int i = 0; i < Form().ComponentCount(); ++i)
            if (auto* box = dynamic_cast<vcl::TCheckBox*>(Form().Components(i)))
                Form().Quietly(box, false);
    }
    // Finds a check box by its component name. A wrong name, or a component of another type, is
    // reported together with the name. EXPECT is used because gtest's fatal ASSERT macros cannot
    // stand in a function that returns a value.
    vcl::TCheckBox* Box(const std::string& name)
    {
        auto* box = dynamic_cast<vcl::TCheckBox*>(Form().FindComponent(name));
        EXPECT_NE(box, nullptr) << name;
        return box;
    }

    std::unique_ptr<TfrmSystemLog> log_;
    std::unique_ptr<TfrmPLCIOCtrl> io_;
    std::unique_ptr<TfrmModuleSetupForm> form_;
    // How many times the form asked to end the program since the test began or since the test last
    // set it back to 0.
    int exits_ = 0;
};

// ---- Registry key ----

TEST_F(ModuleSetup, FreshKeyHoldsItsSwitchesAndNumbersAndTheFirstLoadAddsOnlyWhatItLacks)
{
    // The key is deleted first, because CreateDefaultModuleRegistry() leaves an existing key alone
    // and would then show nothing about the defaults.
    TRegistry reg;
    reg.DeleteKey(kKey);
    ASSERT_TRUE(Form().CreateDefaultModuleRegistry());
    // Turns the key into "name=number" lines in the order GetValueNames returns them. ReadInteger
    // is enough here because the freshly created key is expected to hold numbers; the texts are
    // added by the first load.
    auto dump = [] {
        TRegistry r;
        r.OpenKey(kKey, false);
        std::vector<AnsiString> names;
        r.GetValueNames(names);
        std::string out;
        for (const AnsiString& n : names) out += n + "=" + std::to_string(r.ReadInteger(n)) + "\n";
        return out;
    };
    // Compares names, values and their order in one step. A new default therefore needs a line at
    // the matching place in the golden file, and the offset 53 further down has to grow with it.
    EXPECT_EQ(dump(), Golden("module-key-fresh.txt"));
    // An existing key is left alone.
    ASSERT_TRUE(Form().CreateDefaultModuleRegistry());
    EXPECT_EQ(dump(), Golden("module-key-fresh.txt"));

    // Loading has a side effect: values that the fresh key lacks are written with their defaults.
    // The list below fixes which ones, and in what order they are added.
    ASSERT_TRUE(Form().LoadModuleRegistry());
    TRegistry r;
    r.OpenKey(kKey, false);
    std::vector<AnsiString> names;
    r.GetValueNames(names);
    // The fresh key has 53 values, so the names from index 53 on are those the load added. This
    // relies on the names coming back in the order they were created.
    const std::vector<AnsiString> added(names.begin() + 53, names.end());
    const std::vector<AnsiString> want = {"MultiBin1",
                                          "MultiBin2",
                                          "MultiBin3",
                                          "MultiBin4",
                                          "MultiBin1Desc",
                                          "MultiBin2Desc",
                                          "MultiBin3Desc",
                                          "MultiBin4Desc",
                                          "ARC",
                                          "ARCInfoAvailableSignalByte",
                                          "ARCInfoAvailableSignalBit",
                                          "DisableTurretA",
                                          "DisableTurretB"};
    EXPECT_EQ(added, want);
    // The ARC byte is stored as a string and the ARC bit as an integer, so each has to be read
    // with its own call.
    EXPECT_EQ(r.ReadString("ARCInfoAvailableSignalByte"), "11");
    EXPECT_EQ(r.ReadInteger("ARCInfoAvailableSignalBit"), 7);
}

TEST_F(ModuleSetup, AValueTheKeyMustHaveStopsTheLoadThereWithItsBox)
{
    {
        // Stores TS2 and TS4 as on and removes TS3 between them. The load reads the values in
        // order, so the gap separates what it still reaches from what it does not. The block ends
        // before the load, so this TRegistry is gone by then.
        TRegistry reg;
        reg.OpenKey(kKey, false);
        reg.WriteBool("TS2Module", true);
        reg.WriteBool("TS4Module", true);
        reg.DeleteValue("TS3Module");
    }
    // The arrays count from 0: cbTS[3] belongs to TS4Module. It is set to off while the registry
    // says on, so a load that ran past the missing TS3Module would be noticed by its turning on.
    // cbTest[0] is ticked for the same purpose.
    Form().cbTS[3]->setChecked(false);
    Form().cbTest[0]->setChecked(true);
    // A failed load returns false and shows one box, but it does not undo what it has already put
    // into the controls, as the check of cbTS[1] below proves.
    EXPECT_FALSE(Form().LoadModuleRegistry());
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Get data from registry fail !"});
    EXPECT_EQ(dialogs_.boxes()[0].caption, "Module Setup - Get Registry");
    EXPECT_TRUE(Form().cbTS[1]->Checked());   // read before the missing value
    EXPECT_FALSE(Form().cbTS[3]->Checked());  // after it: kept
    EXPECT_TRUE(Form().cbTest[0]->Checked());
}

TEST_F(ModuleSetup, AMissingMachineModeIsWrittenTaperOnlyAndTheGroupKeepsItsItem)
{
    {
        // Unlike a missing station value, a missing MachineMode is no failure: the load writes a
        // default and returns true.
        TRegistry reg;
        reg.OpenKey(kKey, false);
        reg.DeleteValue("MachineMode");
    }
    // Item 2 is chosen because it differs from the default 1 that the load writes. If the load
    // also moved the group, the last check would see 1 here.
    Form().grpMachineMode->setItemIndex(2);
    ASSERT_TRUE(Form().LoadModuleRegistry());
    TRegistry reg;
    reg.OpenKey(kKey, false);
    // The stored value and the group differ after this load: the registry says 1 and the window
    // still says 2.
    EXPECT_EQ(reg.ReadInteger("MachineMode"), 1);
    EXPECT_EQ(Form().grpMachineMode->ItemIndex(), 2);
}

TEST_F(ModuleSetup, SavedSwitchesAndTextsComeBackAtTheNextLoad)
{
    // Changes one control of several kinds, a check box, a radio group and text fields, because
    // they are stored in different forms.
    Form().cbTestResultMatching->setChecked(true);
    Form().rgMCResult->setItemIndex(1);
    Form().edtMultiBin[2]->setText("Reject B");
    Form().edtARCInfoAvailableByte->setText("12");
    ASSERT_TRUE(Form().SaveModuleRegistry());
    // Puts other values into the controls after the save, so that the load has to bring the saved
    // ones back for the checks below to hold.
    Form().cbTestResultMatching->setChecked(false);
    Form().rgMCResult->setItemIndex(0);
    Form().edtMultiBin[2]->setText("");
    ASSERT_TRUE(Form().LoadModuleRegistry());
    EXPECT_TRUE(Form().cbTestResultMatching->Checked());
    EXPECT_EQ(Form().rgMCResult->ItemIndex(), 1);
    // MCResultShown follows the radio group: with item 1 back in place it reads "9999".
    EXPECT_EQ(Form().MCResultShown, "9999");
    EXPECT_EQ(Form().edtMultiBin[2]->Text(), "Reject B");
    EXPECT_EQ(Form().edtARCInfoAvailableByte->Text(), "12");
}

// ---- DB1 option flags ----

class ModuleFlags : public ModuleSetup {
protected:
    // The common starting point for the flag tests. Item index -1 means that nothing is selected,
    // so neither a pitch bit nor a placement bit is set. UncheckAll() alone would leave those bits
    // in the image.
    void AllOff()
    {
        UncheckAll();
        Form().rgTapePitchType->setItemIndex(-1);
        Form().rgTapePlacementType->setItemIndex(-1);
    }
    // DB1 bytes 12 to 35 as the soft PLC holds them after one exchange.
    std::vector<long> Options()
    {
        // The form hands over its flags in two calls, the test stations and the remaining modules.
        // Both are needed, as the rows of the switch test cover bits from either group.
        Form().ApplyTestStationFlags();
        Form().ApplyModuleFlags();
        // The flags reach DB1 with the exchange. Without it, Get would return the image of the
        // previous call and the comparison would show no difference.
        Plc().ExchangeHandshake();
        std::vector<long> out;
        // Gives 24 values, where index 0 is byte 12. Diff() adds the 12 back, so the first byte
        // here and the offset there have to change together.
        for (int b = 12; b <= 35; ++b) out.push_back(Get("DB1.DBB" + std::to_string(b)));
        return out;
    }
    // The one bit that differs between two option images, as byte.bit; "" for none or several.
    static std::string Diff(const std::vector<long>& a, const std::vector<long>& b)
    {
        // XOR leaves a 1 where the two images differ. Example: if only index 8 differs, 0x00
        // against 0x20, the shifted value has its lowest bit set at bit 5, and the result is 12 +
        // 8 = 20, so "20.5", which is the row of cbTest4.
        std::string found;
        for (size_t i = 0; i < a.size(); ++i)
            for (int bit = 0; bit < 8; ++bit)
                if (((a[i] ^ b[i]) >> bit) & 1) {
                    // A second differing bit ends the search with "several", which equals no
                    // byte.bit text. A switch that sets its own bit and another one therefore
                    // fails its row, and an empty result means that the images are identical.
                    if (!found.empty()) return "several";
                    found = std::to_string(12 + i) + "." + std::to_string(bit);
                }
        return found;
    }
};

TEST_F(ModuleFlags, EachSwitchAloneSetsItsBitInTheSoftPlc)
{
    // Pairs of component name and expected bit in DB1. The bits are a contract with the PLC
    // program, and they do not follow the numbering of the switches: cbTest3 is 12.6 but cbTest4
    // is 20.5. An empty text expects the image to stay as it is with everything off.
    const std::pair<const char*, const char*> rows[] = {
        {"cbTest1", "12.4"},
        {"cbTest2", "12.5"},
        {"cbTest3", "12.6"},
        {"cbTest4", "20.5"},
        {"cbTest5", "26.0"},
        {"cbTest6", "26.1"},
        {"cbTestOS", "20.2"},
        {"cbTestParity", "19.4"},
        {"cbTestInputActiveHigh", "19.5"},
        {"cbTestOutputActiveHigh", "19.6"},
        {"cbTestEOTActiveHigh", "19.7"},
        {"cbTestResultParallel", "18.0"},
        {"cbTestResultMatching", "18.7"},
        {"cbEnableRetest", "21.7"},
        {"cbVision1", "12.7"},
        {"cbVision2", "13.0"},
        {"cbVision3", "13.1"},
        {"cbVision4", "30.7"},
        {"cbVision5", "31.0"},
        {"cbVision6", "31.1"},
        {"cbVision7", "29.4"},
        {"cbVision8", "29.5"},
        {"cbVisionOrientation", "13.2"},
        {"cbArcModule", "29.7"},
        {"cbPrecisor1", "13.3"},
        {"cbPrecisor2", "13.4"},
        {"cbPrecisor3", "13.5"},
        {"cbPrecisor4", "21.3"},
        {"cbPrecisor5", "23.0"},
        {"cbPrecisor6", "23.1"},
        {"cbTurner1", "13.6"},
        {"cbTurner2", "13.7"},
        {"cbTurner3", "19.0"},
        {"cbTurner4", "21.4"},
        {"cbMultiBin1", "31.2"},
        {"cbMultiBin2", "31.3"},
        {"cbMultiBin3", "31.4"},
        {"cbMultiBin4", "31.5"},
        {"cbTransferSt", "19.3"},
        {"cbLinearMotor", "19.2"},
        {"cbLaser", "19.1"},
        {"cbBinSortA", "20.0"},
        {"cbBinSortB", "20.1"},
        {"cbClearBinMT1", "20.3"},
        {"cbTapeMotoriseSealing", "23.3"},
        {"cbDisableTurretA", "30.3"},
        {"cbDisableTurretB", "30.4"},
        // No bit of their own.
        {"cbCalibration", ""},
        {"cbDualPolarity", ""},
        {"cbTS1", ""},
        {"cbTS6", ""},
    };
    // The image with everything off is taken once and serves as the reference for the rows below.
    AllOff();
    const auto off = Options();
    for (const auto& [control, bit] : rows) {
        // Everything is switched off again for each row. Otherwise the bit of the row before would
        // still be set and Diff() would answer "several".
        AllOff();
        // Set quietly so that an interlock cannot refuse the tick or change another switch:
        // cbDisableTurretA, for example, raises a box when it is clicked.
        Form().Quietly(Box(control), true);
        EXPECT_EQ(Diff(off, Options()), bit) << control;
    }
}

TEST_F(ModuleFlags, PitchAndPlacementAreOneHot)
{
    AllOff();
    const auto off = Options();
    const char* const pitch[] = {"18.1", "18.2", "18.3", "18.4"};
    // Every choice is compared with the same "off" image, without clearing the choice before it.
    // If item 0's bit 18.1 stayed set when item 1 is selected, the result would be "several" and
    // not "18.2", so this also proves that the old bit is cleared.
    for (int i = 0; i < 4; ++i) {
        Form().rgTapePitchType->setItemIndex(i);
        EXPECT_EQ(Diff(off, Options()), pitch[i]) << i;
    }
    // The pitch is deselected before the placement is tried, because its bit would otherwise count
    // as a second difference.
    Form().rgTapePitchType->setItemIndex(-1);
    const char* const placement[] = {"18.5", "18.6"};
    for (int i = 0; i < 2; ++i) {
        Form().rgTapePlacementType->setItemIndex(i);
        EXPECT_EQ(Diff(off, Options()), placement[i]) << i;
    }
    Form().rgTapePlacementType->setItemIndex(-1);
    // With both groups deselected again the image has to equal the reference, so no bit is left
    // behind by the last choice.
    EXPECT_EQ(Diff(off, Options()), "");
}

// ---- OK ----

TEST_F(ModuleSetup, RefusedOkShowsItsBoxWritesNoLineAndAppliesNothing)
{
    // One way to have OK refused. The function spoils a single field of an otherwise valid set of
    // edits, so the box that appears can be traced to that field. For the running machine the edit
    // does nothing and the flag alone causes the refusal.
    struct Case {
        const char* name;
        std::function<void(TfrmModuleSetupForm&)> edit;
        bool running;
        const char* box;
        const char* caption;
    };
    // The value 70000 is made of digits only and still refused with the same text as "abc",
    // because the byte also has to lie within the inputs. "1x" shows that a leading digit is not
    // enough for the ARC byte.
    const Case cases[] = {
        {"running", [](TfrmModuleSetupForm&) {}, true,
         "Not allow to click OK while machine is running !!", "Module Setup"},
        {"error reset byte", [](TfrmModuleSetupForm& f) { f.edtErrorResetByte->setText("abc"); },
         false, "Error Reset byte must be number", "PLC"},
        {"error reset byte beyond the inputs",
         [](TfrmModuleSetupForm& f) { f.edtErrorResetByte->setText("70000"); }, false,
         "Error Reset byte must be number", "PLC"},
        {"ARC byte", [](TfrmModuleSetupForm& f) { f.edtARCInfoAvailableByte->setText("1x"); },
         false, "ARC Info Available Signal byte must be number", "Module (ARC)"},
        {"sealing time", [](TfrmModuleSetupForm& f) { f.txtTimerSealing->setText("ten"); }, false,
         "Sealing Time must be number", "PLC"},
    };
    // Read before the first round, since the refusal must also leave the timer word in the soft
    // PLC unchanged, not just the value held by PLCTimersDB.
    const long sealingWord = Get("DB10.DBW38");
    for (const Case& c : cases) {
        // Showing again reloads the controls and clears the boxes, so a round starts without the
        // bad field of the round before.
        Show();
        // Valid edits that would leave a trace if OK applied anything before refusing: TS1 stored
        // as on, the button activated, byte 6 in place of 4, sealing time 120 in place of 80. They
        // are made before the case's own edit so that this one has the last word.
        Form().cbTS[0]->setChecked(true);
        Form().chkboxErrorResetActivate->setChecked(true);
        Form().edtErrorResetByte->setText("6");
        Form().txtTimerSealing->setText("120");
        c.edit(Form());
        // Set in each round in both directions, so the running machine of the first case does not
        // carry over into the others.
        Plc().MachineStopped = !c.running;
        Form().btnOKClick(nullptr);
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{c.box}) << c.name;
        // Guards the access to the first box. If no box appeared, the comparison above has already
        // failed, and indexing an empty list would end the whole run.
        if (!dialogs_.boxes().empty()) {
            EXPECT_EQ(dialogs_.boxes()[0].caption, c.caption);
        }
        // From here on the round checks the effects of OK one by one: audit, registry, reset
        // button, PLC timers in memory and in DB10, the saved mark and the exit. A refusal has to
        // come before the first of them.
        EXPECT_TRUE(AuditLines().empty()) << c.name;
        EXPECT_FALSE(StoredBool("TS1Module")) << c.name;
        EXPECT_FALSE(io_->FResetButton->IsActivated()) << c.name;
        EXPECT_EQ(io_->FResetButton->ErrorResetByte.load(), 4) << c.name;
        EXPECT_EQ(main_->PLCTimersDB->SealingTime, 80u) << c.name;
        EXPECT_EQ(Get("DB10.DBW38"), sealingWord) << c.name;
        EXPECT_FALSE(Form().SettingsSaved) << c.name;
        EXPECT_EQ(exits_, 0) << c.name;
    }
}

TEST_F(ModuleSetup, OkAppliesSavesAndEndsThroughTheExit)
{
    Show();
    Form().cbTS[1]->setChecked(true);
    // The leading zero is deliberate: "05" has to be read as the number 5.
    Form().edtErrorResetByte->setText("05");
    Form().chkboxErrorResetActivate->setChecked(true);
    Form().txtTimerSealing->setText("120");
    Form().btnOKClick(nullptr);
    // Fatal, because the next check indexes the first box. Exactly one box also means that no
    // warning came up beside the note.
    ASSERT_EQ(dialogs_.boxes().size(), 1u);
    EXPECT_EQ(dialogs_.boxes()[0].text,
              "Note : Setting Saved!!\nKAVRON will be close for setting to be taken effect.\nAfter "
              "re-launch KAVRON, please perform stepper and servo reference");
    // Station boxes count from 0 and registry names from 1, so cbTS[1] is stored as TS2Module.
    EXPECT_TRUE(StoredBool("TS2Module"));
    EXPECT_EQ(io_->FResetButton->ErrorResetByte.load(), 5);
    EXPECT_TRUE(io_->FResetButton->IsActivated());
    EXPECT_EQ(main_->PLCTimersDB->SealingTime, 120u);
    EXPECT_TRUE(Form().SettingsSaved);
    // The exit comes once and after the values are stored. Since the hook only counts, the form is
    // still alive here and its SettingsSaved can be read.
    EXPECT_EQ(exits_, 1);
}

// The press sweep of the window while its OK waits in its last box ("Setting Saved!!", the values
// stored, the exit to come): each control the window offers is pressed (OK again and the close
// among them), every box accepted. Each is refused with a box or does nothing: the program is
// ended once, after the box, with the audit lines of an OK nobody pressed into. The OK pressed
// inside another step's wait (an end lot) is refused, stores nothing and ends nothing.
TEST_F(ModuleSetup, EachPressWhileItsOkWaitsIsRefusedOrDoesNothing)
{
    // The sweep presses a sample of the controls, and the seed decides which. The seed is recorded
    // and put into the trace, so a failing run can be repeated with the same sample.
    const unsigned seed = kvtest::RecordPressSweepSeed();
    SCOPED_TRACE(kvtest::PressSweepRepeat(seed));
    // Brings the window back to the same edit for each run. The timer is set to 80 before the
    // show, because an earlier OK has already applied 120 and the show takes the value in force as
    // the "before" of the audit. Without this, the second run would have nothing to audit. The log
    // and the counter are emptied after the show.
    const auto change = [&] {
        main_->PLCTimersDB->SetSealingTime(80);
        Show();
        log_->txtRESystemLog->Lines()->Clear();
        exits_ = 0;
        Form().txtTimerSealing->setText("120");
    };
    // Runs one OK and makes the given presses while its last box is open. Returns the number of
    // exits and the audit lines, so that two runs can be compared as a whole.
    const auto ok = [&](const std::vector<kvtest::Press>& presses) {
        change();
        // Starts at -1 and not at 0: if the callback never ran, the check below would otherwise
        // pass without having tested anything.
        int exitsInBox = -1;
        {
            // The helper runs its callback when a box with this text comes up. Here it is used to
            // press controls at that moment and not to change the login. The inner block limits it
            // to this one OK.
            kvtest::LoginDropAtBox pressing("Setting Saved!!", [&] {
                kvtest::PressEach(presses);
                exitsInBox = exits_;
            });
            Form().btnOKClick(nullptr);
            EXPECT_TRUE(pressing.Dropped()) << "no last box";
        }
        // The count is taken inside the box, after the presses. The program may end after the box
        // is closed but not from a press made while OK is still waiting.
        EXPECT_EQ(exitsInBox, 0) << "the program was ended inside the OK";
        return std::make_pair(exits_, AuditLines());
    };
    // The reference run without any press. What it gives is the expected result of the run with
    // presses.
    const auto alone = ok({});
    // The reference itself has to be sound: one exit and at least one audit line. Two runs that
    // both did nothing would otherwise compare as equal.
    ASSERT_EQ(alone.first, 1);
    ASSERT_FALSE(alone.second.empty());
    // The census is taken from a shown form, because the show decides which pages and controls are
    // offered.
    Show();
    std::vector<kvtest::Press> presses =
        kvtest::PressSample(kvtest::PressCensus({&Form()}), seed, 8);
    // OK and close are added by hand, so they are pressed whichever controls the seeded sample
    // picks. They are the two presses most likely to end the program a second time or take the
    // window away under the waiting OK.
    presses.push_back({"OK again", [this] { Form().btnOKClick(nullptr); }});
    presses.push_back({"close", [this] { Form().Close(); }});
    const auto swept = ok(presses);
    EXPECT_TRUE(kvtest::RefusedInside(dialogs_, "Module Setup", "module setup"));
    EXPECT_EQ(swept.first, alone.first);
    // Equal audit lines mean that no press changed a value which the waiting OK had still to
    // report, and that no second OK wrote its own lines.
    EXPECT_EQ(swept.second, alone.second);

    change();
    {
        // Stands for another step that is waiting, under the name "end lot". The hold lasts until
        // the end of the block, so OK is pressed while it is in force.
        const station::MotionHold ending("end lot");
        Form().btnOKClick(nullptr);
    }
    EXPECT_TRUE(kvtest::RefusedInside(dialogs_, "Module Setup", "end lot"));
    EXPECT_EQ(exits_, 0);
    // The edit to 120 is in the window, but 80 is still in force, so the refusal comes before the
    // values are applied and not just before the exit.
    EXPECT_EQ(main_->PLCTimersDB->SealingTime, 80u);
    EXPECT_TRUE(AuditLines().empty());
}

// A settings file that takes nothing now (another process holds it): the OK applies the values
// but neither says them saved nor ends the program for a restart that would bring back the
// values before them; once the file is free the next OK does.
TEST_F(ModuleSetup, OkWhoseValuesTheHeldSettingsFileDoesNotTakeKeepsTheWindowOpen)
{
    Show();
    Form().cbTS[1]->setChecked(true);
    // Taken after the show and the edit, so that nothing but OK meets the held file. The check on
    // Holding() makes sure that the obstacle is really there; without it the test could pass for
    // the wrong reason.
    kvtest::HeldSettingsStore held;
    ASSERT_TRUE(held.Holding());
    Form().btnOKClick(nullptr);
    ASSERT_EQ(dialogs_.boxes().size(), 1u);
    EXPECT_EQ(dialogs_.boxes()[0].text, kvtest::kValuesNotStoredText);
    EXPECT_EQ(dialogs_.boxes()[0].caption, "Module Setup");
    // Neither the saved mark nor the exit may follow from an OK that could not store its values.
    // The window stays open, so the user's edits are still there to be tried again.
    EXPECT_FALSE(Form().SettingsSaved);
    EXPECT_EQ(exits_, 0);

    held.Release();
    // No edit is made between the two presses. The form must therefore still treat TS2 as
    // something to store, although the first OK has already applied it.
    Form().btnOKClick(nullptr);
    EXPECT_TRUE(StoredBool("TS2Module"));
    EXPECT_TRUE(Form().SettingsSaved);
    EXPECT_EQ(exits_, 1);
}

TEST_F(ModuleSetup, AnEmptyErrorResetByteLeavesTheButtonAsItIs)
{
    Show();
    // Empty is different from a wrong number: "abc" refuses the whole OK, while an empty field
    // lets OK finish and skips the reset button altogether, including the activation that is
    // ticked here.
    Form().edtErrorResetByte->setText("");
    Form().chkboxErrorResetActivate->setChecked(true);
    Form().btnOKClick(nullptr);
    EXPECT_EQ(exits_, 1);
    EXPECT_FALSE(io_->FResetButton->IsActivated());
    EXPECT_EQ(io_->FResetButton->ErrorResetByte.load(), 4);
}

TEST_F(ModuleSetup, AuditLinesOfTheStationMachineAndPlcPages)
{
    Show();
    // Edits on several pages at once, made in the window before a single OK. The golden file fixes
    // both the wording of the lines and their order.
    Form().cbTS[1]->setChecked(true);
    Form().cbTurner[0]->setChecked(true);
    Form().cbTurner[2]->setChecked(true);
    Form().cbTest[0]->setChecked(true);
    Form().cbTest[1]->setChecked(true);
    Form().edtMultiBin[0]->setText("Spare");
    Form().edtVision[0]->setText("Top");
    Form().edtVision[1]->setText("Bottom");
    Form().rgTapePitchType->setItemIndex(3);
    Form().grpMachineType->setItemIndex(3);
    Form().edtErrorResetByte->setText("5");
    Form().cbErrorResetBit->setItemIndex(6);
    // The letter makes the first OK fail after all the other edits are in place, so the test can
    // show that a refused OK loses none of them.
    Form().txtTimerSealing->setText("x");
    // A box ticked and unticked again writes nothing.
    Form().cbPrecisor[0]->setChecked(true);
    // The audit compares the value at the show with the value at OK. It does not record clicks, so
    // two changes that cancel each other out leave no line.
    Form().cbPrecisor[0]->setChecked(false);
    Form().btnOKClick(nullptr);
    // The sealing time refuses the OK: the letters are not audited as 0 any more.
    ASSERT_EQ(exits_, 0);
    dialogs_.clear();
    // "0" is a valid number, so this OK goes through. The window was not shown again in between,
    // and the lines written now still include the edits made before the refused OK.
    Form().txtTimerSealing->setText("0");
    Form().btnOKClick(nullptr);
    ASSERT_EQ(exits_, 1);
    std::string text;
    // Joined with a newline after each line, the last one included, to match the form of the
    // golden file.
    for (const std::string& line : AuditLines()) text += line + "\n";
    EXPECT_EQ(text, Golden("module-audit.txt"));
}

TEST_F(ModuleSetup, TheShowTakesThePitchTheSoftPlcWasGivenAndTheAuditReportsIt)
{
    // Set before the show, because the show reads the pitch from the soft PLC's flags. The group
    // counts from 0, so the third pitch is item 2 and the audit names it "3 (12mm)".
    Plc().TapePitch3 = true;
    Show();
    EXPECT_EQ(Form().rgTapePitchType->ItemIndex(), 2);
    // The operator edits nothing here. The line still appears, because the pitch the window took
    // over differs from the one it held as "before", 1 (4mm).
    Form().btnOKClick(nullptr);
    const std::vector<std::string> want = {
        "S123, Ann Lee, Module Setup (TapeStations): \"Pitch Type \", Before: \"1 (4mm)\", "
        "After: \"3 (12mm)\""};
    EXPECT_EQ(AuditLines(), want);
}

TEST_F(ModuleSetup, MaintenancePagesAreForLevelTen)
{
    main_->GlobalVar->PasswordOk = true;
    // 8 is a level that may open the window but not see the maintenance page; 10 is where the page
    // appears. The window is shown again for each level because the visibility is decided in the
    // show.
    for (const int level : {8, 10}) {
        main_->GlobalVar->AccessLevel = std::int16_t(level);
        Show();
        EXPECT_EQ(Form().ctlTabMaintenance3->TabVisible(), level == 10) << level;
    }
}

TEST_F(ModuleSetup, OkWithNothingChangedWritesNoLine)
{
    Show();
    Form().btnOKClick(nullptr);
    // An OK without changes still counts as a full OK: it ends the program once, and just the
    // audit stays empty.
    EXPECT_TRUE(AuditLines().empty());
    EXPECT_EQ(exits_, 1);
}

// ---- Collet and clamper take-over ----

TEST_F(ModuleSetup, ARefusedTakeOverShowsOneBoxStaysStoredAndTheNextOkSendsIt)
{
    // Two ways for the take-over to fail, with different outcomes. When the soft PLC refuses the
    // write, the other settings are stored all the same. When the link is down, nothing is stored.
    // In both cases the window stays open and the take-over remains pending.
    const std::pair<const char*, const char*> faults[] = {
        {"FAULT DB9 UNWRITABLE", "Fail to send QV code! Exit program and check softPLC setting."},
        {"LINK DOWN",
         "Soft PLC link is down !\nSetting not saved, please check softPLC and try again."},
    };
    for (const auto& [fault, box] : faults) {
        Show();
        // Marks the take-over as due without changing a collet box, so the test covers the sending
        // and not the page that leads to it.
        Form().MarkColletUpdatePending();
        Form().cbTS[4]->setChecked(true);
        // The fault is injected after the show, so it hits nothing before OK.
        Sim(fault);
        Form().btnOKClick(nullptr);
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{box}) << fault;
        EXPECT_EQ(exits_, 0) << fault;
        // Down: nothing is written; refused by the soft PLC: the rest is stored.
        EXPECT_EQ(StoredBool("TS5Module"), std::string(fault) != "LINK DOWN") << fault;
        Sim("FAULT CLEAR");
        // Lets the soft PLC side run on after the fault is cleared, so the link is working again
        // before the next OK.
        Scans();
        // Stored: a window made afresh (the next start) still has it to send.
        TfrmModuleSetupForm again(nullptr);
        // A second form made now did not see the failed OK. If it reports the take-over as
        // pending, the mark must have been stored and would survive a restart.
        EXPECT_TRUE(again.ColletUpdatePending()) << fault;
        dialogs_.clear();
        // The simulator's log keeps growing over the rounds, so the test compares with the count
        // just before OK. Exactly one more entry means that the request went out once.
        const size_t before = LogCount("REQUEST DBX35.6");
        Form().btnOKClick(nullptr);  // no box changed
        Scans();
        EXPECT_EQ(LogCount("REQUEST DBX35.6"), before + 1) << fault;
        EXPECT_EQ(exits_, 1) << fault;
        // Asked of the second form, which was made before the successful OK. It sees the mark
        // gone, so the answer comes from the shared stored state and not from a copy taken at
        // construction.
        EXPECT_FALSE(again.ColletUpdatePending()) << fault;
        // Prepares the next fault. The first round has stored TS5Module as on; without unticking
        // and saving it here, the "LINK DOWN" round would find it on and could not tell that its
        // own OK wrote nothing.
        exits_ = 0;
        Form().cbTS[4]->setChecked(false);
        Form().SaveModuleRegistry();
    }
}

TEST_F(ModuleSetup, TheWindowsOkCarriesTheHostedPages)
{
    // The collet pages are the window's, shown from level 10; a changed box is audited after the
    // window's own items, stored, and taken over through the window's one "QV".
    main_->GlobalVar->PasswordOk = true;
    main_->GlobalVar->AccessLevel = 10;
    Show();
    // A control of the hosted pages is found as a component of the setup window itself, so the
    // pages belong to it and are reached by its OK.
    ASSERT_NE(Form().FindComponent("grpAbortSettings"), nullptr);
    auto* box =
        dynamic_cast<vcl::TCheckBox*>(Form().FindComponent("ChkBoxColletOrClamper5MT1Inactive"));
    ASSERT_NE(box, nullptr);
    box->setChecked(true);
    const size_t before = LogCount("REQUEST DBX35.6");
    Form().btnOKClick(nullptr);
    Scans();
    EXPECT_EQ(LogCount("REQUEST DBX35.6"), before + 1);
    EXPECT_EQ(exits_, 1);
    // The 5 in the name of the check box is the station number passed here, and a ticked
    // "Inactive" box reads back as deactivated.
    EXPECT_TRUE(main_->ColletOrClamper->GetMT1Deactivation(5));
    const std::vector<std::string> lines = AuditLines();
    // One changed box gives one line, even though two sets of pages take part in the same OK.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("MT1"), std::string::npos) << lines[0];
}

// A page's "Change" writes its block at once: the login may change while its question waits
// (the automatic log-off, a lower login, a log-out), and the one answering it must still hold
// the window's level. The block, the settings and the audit stay as they were.
TEST_F(ModuleSetup, APagesChangeAnsweredAfterTheLevelDroppedWritesNothing)
{
    // One page with a "Change" button that sends straight to the PLC, together with the controls
    // needed to make the press send something and the word in which a write would show.
    struct Case {
        const char* button;
        const char* question;
        const char* activate;  // the page's switch, ticked so that the press sends
        const char* field;     // typed before the press
        const char* word;      // what the press would send
    };
    const Case cases[] = {
        {"btnChangeUserPLCTimers", "Proceed to do changes on user PLC timers setting?",
         "chkActivateUserPLCTimers", "meditTimerSet1", "DB50.DBW0"},
        {"btnChangePLCTape", "Proceed to do changes on PLC Tape settings?", "chkActivatePLCTape",
         "meditTapeAbortLeaderQty1", "DB51.DBW0"}};
    TGlobalVariable& g = *main_->GlobalVar;
    for (const Case& c : cases) {
        // Level 5 is a lower login that is still logged in; level 0 also clears PasswordOk and
        // stands for a log-out. Both have to stop the write.
        for (const int drop : {5, 0}) {
            SCOPED_TRACE(std::string(c.button) + " to level " + std::to_string(drop));
            g.PasswordOk = true;
            g.AccessLevel = 10;
            // Records that the window was opened at level 8, the level that whoever answers the
            // question must still hold. It lives for one round of the loop, as does the login set
            // above.
            const setup::ModalOpening opened(&Form(), 8);  // the menu's level
            Show();
            auto* field = dynamic_cast<vcl::TMaskEdit*>(Form().FindComponent(c.field));
            auto* button = dynamic_cast<vcl::TButton*>(Form().FindComponent(c.button));
            ASSERT_NE(field, nullptr);
            ASSERT_NE(button, nullptr);
            field->setText("044");
            dynamic_cast<vcl::TCheckBox*>(Form().FindComponent(c.activate))->setChecked(true);
            // A marker value in the word the press would overwrite. It differs from what "044"
            // would give, so an unchanged 7 proves that nothing was sent.
            Set(c.word, 7);
            dialogs_.answer(vcl::IDYES);
            // Runs while the question is on the screen, before Yes is returned. The check at the
            // button press has passed at level 10 by then, so it takes a second check after the
            // answer to stop the write.
            kvtest::LoginDropAtBox box(c.question, [&] {
                g.PasswordOk = drop > 0;
                g.AccessLevel = std::int16_t(drop);
            });
            button->Click();
            EXPECT_TRUE(box.Dropped());
            // Two boxes are expected in this order: the question, then the refusal about the
            // password. Answering Yes is therefore not enough.
            ASSERT_EQ(BoxTexts().size(), 2u);
            EXPECT_EQ(BoxTexts()[0], c.question);
            EXPECT_NE(BoxTexts()[1].find("Master password is not valid !"), std::string::npos)
                << BoxTexts()[1];
            // Gives the PLC exchange time to run before the word is read. Without it, a write
            // still on its way would go unnoticed.
            Scans();
            EXPECT_EQ(Get(c.word), 7);
            EXPECT_TRUE(AuditLines().empty());
        }
    }
    // Still at the window's level when the box returns, the same press goes out.
    g.PasswordOk = true;
    // Level 8 is exactly the level the window was opened with and lower than the 10 used above,
    // which shows that equal is enough.
    g.AccessLevel = 8;
    const setup::ModalOpening opened(&Form(), 8);
    Show();
    dynamic_cast<vcl::TMaskEdit*>(Form().FindComponent("meditTimerSet1"))->setText("044");
    dynamic_cast<vcl::TCheckBox*>(Form().FindComponent("chkActivateUserPLCTimers"))
        ->setChecked(true);
    dialogs_.answer(vcl::IDYES);
    dynamic_cast<vcl::TButton*>(Form().FindComponent("btnChangeUserPLCTimers"))->Click();
    Scans();
    // The typed digits go out as BCD: "044" becomes 0x0044, which is 68 as a plain number. A
    // binary conversion would give 44, or 0x002C, and fail here.
    EXPECT_EQ(Get("DB50.DBW0"), 0x0044);
    EXPECT_FALSE(AuditLines().empty());
}

// ---- Interlocks ----

TEST_F(ModuleSetup, FeatureInterlocks)
{
    // One operator click and everything that must follow from it: the boxes in their order, and
    // the switches that are on and off afterwards. A case lists the switches it cares about;
    // others are not checked.
    struct Case {
        const char* name;
        std::vector<const char*> on;  // checked quietly before the click
        const char* click;            // checked (or unchecked when already on) by the operator
        std::vector<const char*> boxes;
        std::vector<const char*> checkedAfter;
        std::vector<const char*> uncheckedAfter;
    };
    // Three patterns recur. A feature ticked without the one it depends on shows a box and goes
    // back off. A feature switched off takes its dependents with it, silently, as "HYB off" does
    // with both mapping switches. Two features that exclude each other show a box, and what stays
    // on differs: detape and reel abort both end off, while turret B keeps its tick. "retape
    // without lot management" expects two boxes, so the second check runs even when the first has
    // already refused.
    const Case cases[] = {
        {"reel abort with detape",
         {"cbDetapeActivated"},
         "cbPartialOrFullReelAbortFeature",
         {"Detape feature activated!!\nPlease un-check Detape feature first before check this!!"},
         {},
         {"cbDetapeActivated", "cbPartialOrFullReelAbortFeature"}},
        {"detape with reel abort",
         {"cbPartialOrFullReelAbortFeature"},
         "cbDetapeActivated",
         {"Partial / Full Reel Abort feature activated!!\nPlease un-check Partial / Full Reel "
          "Abort feature first before check this!!"},
         {},
         {"cbDetapeActivated", "cbPartialOrFullReelAbortFeature"}},
        {"turret A with B",
         {"cbDisableTurretB"},
         "cbDisableTurretA",
         {"Warning: Disable Turret Side B checkbox had checked !!\nPlease un-check Disable "
          "Turret Side B checkbox first before check this!!"},
         {"cbDisableTurretB"},
         {"cbDisableTurretA"}},
        {"turret A alone",
         {},
         "cbDisableTurretA",
         {"Please follow procedure as below:\nClick OK button at module setup to save setting "
          "!!\nExit KAVRON and re-launch KAVRON !!\nPress E-Stop switch for 1 second and release "
          "it !!\nPerform stepper and servo reference !!"},
         {"cbDisableTurretA"},
         {}},
        {"smart bin", {}, "cbSmartBinActivated", {}, {"cbFlexiBinSorterActivated"}, {}},
        {"QM summary without QM",
         {},
         "cbQMRejectBinSummaryFeature",
         {"Must activate QM to use this feature !!"},
         {},
         {"cbQMRejectBinSummaryFeature"}},
        {"lot management with OrvoNet",
         {"cbSoftwareOrvonet", "cbSoftwareOrvonetDebug", "cbRetapeOrTestNTapeOption",
          "cbActivateMultiTesterIpcAutolink", "cbTHServerRecipeManagement",
          "cbSqlServerRecipeManagement", "cbActivatePrioritySelectionToMcID",
          "cbTestNTapeUsingSorterLotTravelerOption"},
         "cbLotManagement",
         {"Please deactivate OrvoNet Module first before activate this !"},
         {"cbTestNTapeUsingSorterLotTravelerOption"},
         {"cbSoftwareOrvonet", "cbSoftwareOrvonetDebug", "cbLotManagement",
          "cbRetapeOrTestNTapeOption", "cbActivateMultiTesterIpcAutolink",
          "cbTHServerRecipeManagement", "cbSqlServerRecipeManagement",
          "cbActivatePrioritySelectionToMcID"}},
        {"lot management off",
         {"cbLotManagement", "cbRetapeOrTestNTapeOption",
          "cbTestNTapeUsingSorterLotTravelerOption"},
         "cbLotManagement",
         {},
         {"cbTestNTapeUsingSorterLotTravelerOption"},
         {"cbRetapeOrTestNTapeOption"}},
        {"retape without lot management, with test and tape",
         {"cbTestNTapeUsingSorterLotTravelerOption"},
         "cbRetapeOrTestNTapeOption",
         {"Must activate Lot Management to use this feature !!",
          "Test N Tape Using Sorter Lot Traveler is activated ! Please select 1 option only ! "},
         {"cbTestNTapeUsingSorterLotTravelerOption"},
         {"cbRetapeOrTestNTapeOption"}},
        {"test and tape with retape",
         {"cbLotManagement", "cbRetapeOrTestNTapeOption"},
         "cbTestNTapeUsingSorterLotTravelerOption",
         {"Retape Or Test N Tape feature is activated ! Please select 1 option only ! "},
         {"cbRetapeOrTestNTapeOption"},
         {"cbTestNTapeUsingSorterLotTravelerOption"}},
        {"TH server recipe",
         {},
         "cbTHServerRecipeManagement",
         {"Must activate Lot Management to use this feature !!"},
         {},
         {"cbTHServerRecipeManagement"}},
        {"SQL recipe",
         {},
         "cbSqlServerRecipeManagement",
         {"Must activate Lot Management to use this feature !!"},
         {},
         {"cbSqlServerRecipeManagement"}},
        {"priority",
         {"cbLotManagement"},
         "cbActivatePrioritySelectionToMcID",
         {"Must activate Sql Server Recipe Management to use this feature !!"},
         {},
         {"cbActivatePrioritySelectionToMcID"}},
        {"IPC autolink",
         {},
         "cbActivateMultiTesterIpcAutolink",
         {"Must activate Lot Management to use this feature !!"},
         {},
         {"cbActivateMultiTesterIpcAutolink"}},
        {"HYB off",
         {"cbActivateHYBFeature", "cbActivateHYBMapByGoodYieldCalc", "cbActivateHYBSpecialMapping"},
         "cbActivateHYBFeature",
         {},
         {},
         {"cbActivateHYBMapByGoodYieldCalc", "cbActivateHYBSpecialMapping"}},
        {"HYB good yield",
         {},
         "cbActivateHYBMapByGoodYieldCalc",
         {"Must activate High Yield Bin to use this feature !!"},
         {},
         {"cbActivateHYBMapByGoodYieldCalc"}},
        {"HYB special",
         {},
         "cbActivateHYBSpecialMapping",
         {"Must activate High Yield Bin to use this feature !!"},
         {},
         {"cbActivateHYBSpecialMapping"}},
        {"handler bin off",
         {"cbActivateHandlerBinMultiBin", "cbActivateMergeMultipleBinResult"},
         "cbActivateHandlerBinMultiBin",
         {},
         {},
         {"cbActivateMergeMultipleBinResult"}},
        {"merge",
         {},
         "cbActivateMergeMultipleBinResult",
         {"Must activate Handler Bin Multi Bin to use this feature !!"},
         {},
         {"cbActivateMergeMultipleBinResult"}},
        {"other reject off",
         {"cbActivateOtherRejectBinFeature", "cbActivateOtherRejectBinScan"},
         "cbActivateOtherRejectBinFeature",
         {},
         {},
         {"cbActivateOtherRejectBinScan"}},
        {"other reject scan",
         {},
         "cbActivateOtherRejectBinScan",
         {"Must activate Other Reject Bin to use this feature !!"},
         {},
         {"cbActivateOtherRejectBinScan"}},
        {"vision reject off",
         {"cbActivateVisionRejectBinFeature", "cbActivatedVisionPusher",
          "cbActivateVisionRejectBinScan"},
         "cbActivateVisionRejectBinFeature",
         {},
         {},
         {"cbActivatedVisionPusher", "cbActivateVisionRejectBinScan"}},
        {"vision reject scan",
         {},
         "cbActivateVisionRejectBinScan",
         {"Must activate Vision Reject Bin to use this feature !!"},
         {},
         {"cbActivateVisionRejectBinScan"}},
    };
    for (const Case& c : cases) {
        // Starts each case with all switches off and sets the prerequisites quietly. A normal tick
        // would run the interlocks already here and might refuse a combination that the case
        // needs.
        UncheckAll();
        for (const char* name : c.on) Form().Quietly(Box(name), true);
        dialogs_.clear();
        vcl::TCheckBox* clicked = Box(c.click);
        // setChecked runs the click handler, as an operator's click does. Negating the present
        // state makes one line serve both kinds of case: a box listed in "on" is switched off, any
        // other is switched on.
        clicked->setChecked(!clicked->Checked());
        // The expected texts are turned into std::string first, because comparing const char*
        // values would compare addresses and not the letters.
        std::vector<std::string> want(c.boxes.begin(), c.boxes.end());
        EXPECT_EQ(BoxTexts(), want) << c.name;
        for (const char* name : c.checkedAfter) EXPECT_TRUE(Box(name)->Checked()) << c.name << name;
        for (const char* name : c.uncheckedAfter)
            EXPECT_FALSE(Box(name)->Checked()) << c.name << " " << name;
    }
}

TEST_F(ModuleSetup, SortOnlyMachineTypesSnapTheCapabilityBack)
{
    // Type 0 with mode 2 is the starting point, so the change of type has something to correct.
    Form().grpMachineType->setItemIndex(0);
    Form().grpMachineMode->setItemIndex(2);
    Form().grpMachineType->setItemIndex(4);
    // Two paths lead back to mode 0: choosing type 4 while mode 2 is selected, and choosing mode 2
    // while type 4 is selected. Both handlers have to enforce the rule, or the order of the clicks
    // would decide the result.
    EXPECT_EQ(Form().grpMachineMode->ItemIndex(), 0);
    Form().grpMachineMode->setItemIndex(2);
    EXPECT_EQ(Form().grpMachineMode->ItemIndex(), 0);
    // With type 1 the mode stays where it is put, so the correction is tied to the type and is not
    // a general block on mode 2.
    Form().grpMachineType->setItemIndex(1);
    Form().grpMachineMode->setItemIndex(2);
    EXPECT_EQ(Form().grpMachineMode->ItemIndex(), 2);
}

TEST_F(ModuleSetup, CustomerZeroHidesTheLotManagementPageAndTheCustomerControls)
{
    // Customer 1 is shown first, so that the checks for customer 0 see the page and the controls
    // disappear and not merely be absent from the start.
    Form().ShowCustomerOptions(1);
    EXPECT_TRUE(Form().ctlTabLotManagement->TabVisible());
    EXPECT_TRUE(Form().meditProcessorCoreAssignment->Visible());
    // Not everything is offered to customer 1: this switch stays hidden there as well.
    EXPECT_FALSE(Form().cbActivateCheckOnMcRunMode->Visible());
    Form().editTapeScannerLogUploadPath->setText("D:\\Logs\\");
    Form().ShowCustomerOptions(0);
    EXPECT_FALSE(Form().ctlTabLotManagement->TabVisible());
    EXPECT_FALSE(Form().meditProcessorCoreAssignment->Visible());
    EXPECT_FALSE(Form().editTapeScannerLogUploadPath->Visible());
    // Hiding a control does not empty it. The path typed before the change of customer is still in
    // the field.
    EXPECT_EQ(Form().editTapeScannerLogUploadPath->Text(), "D:\\Logs\\");
}

TEST_F(ModuleSetup, PageLevelsApplyForCustomerOneOnly)
{
    {
        TRegistry reg;
        // The page levels lie under HKEY_LOCAL_MACHINE, unlike the module key. The true passed to
        // OpenKey creates the key if it does not exist.
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        reg.OpenKey(
            "\\Software\\Velmarke\\Kavron\\AccessLevel\\PageControlAccessLevel\\ModuleSetup", true);
        // One above the level 10 used below, so the page is out of reach by the smallest margin.
        reg.WriteInteger("Others", 11);
    }
    main_->GlobalVar->AccessLevel = 10;
    // For customer 0 the stored level is ignored: the page stays visible although 11 is greater
    // than 10.
    main_->CustomerID = 0;
    Form().ApplyPageAccessLevels();
    EXPECT_TRUE(Form().ctlTabOthers->TabVisible());
    main_->CustomerID = 1;
    Form().ApplyPageAccessLevels();
    EXPECT_FALSE(Form().ctlTabOthers->TabVisible());
    // The level found in the registry is kept in the page's Tag.
    EXPECT_EQ(Form().ctlTabOthers->Tag(), 11);
    EXPECT_TRUE(Form().ctlTabVision->TabVisible());  // no value: as it was
}

// ---- Software pages against their owners ----

class ModuleSetupSoftware : public ModuleSetup {
protected:
    // Adds the windows whose objects own the software settings. The base class has already built
    // the setup form when these are made, so the form cannot rely on them in its constructor and
    // has to find them through the globals when it is shown or when OK is pressed.
    ModuleSetupSoftware()
    {
        tester_ = std::make_unique<TfrmTester>(nullptr);
        frmTester = tester_.get();
        detape_ = std::make_unique<TfrmDetape>(nullptr);
        frmDetape = detape_.get();
        loggers_ = std::make_unique<TfrmTestBinSummaryLog>(nullptr);
        frmTestBinSummaryLog = loggers_.get();
        dialogs_.clear();
    }
    // Runs before the base destructor, so the owners are gone while the setup form still exists.
    // Setting each global to null before the reset keeps the form from following a dangling
    // pointer.
    ~ModuleSetupSoftware() override
    {
        frmTestBinSummaryLog = nullptr;
        loggers_.reset();
        frmDetape = nullptr;
        detape_.reset();
        frmTester = nullptr;
        tester_.reset();
    }
    // The lines from the module setup's page text on.
    std::vector<std::string> Lines() const
    {
        std::vector<std::string> out;
        // Cuts off staff number and operator, so the expected lists can start at the page name. A
        // line without "Module Setup" would make substr throw, which fails the test instead of
        // comparing a wrong text.
        for (const std::string& l : AuditLines()) out.push_back(l.substr(l.find("Module Setup")));
        return out;
    }
    std::unique_ptr<TfrmTester> tester_;
    std::unique_ptr<TfrmDetape> detape_;
    std::unique_ptr<TfrmTestBinSummaryLog> loggers_;
};

TEST_F(ModuleSetupSoftware, AnUntouchedFormWritesNoLine)
{
    // The base fixture has the same test without the owner windows. Here the software pages are
    // filled from real objects, so a field whose shown form differs from its stored form would
    // appear as a false change.
    Show();
    Form().btnOKClick(nullptr);
    EXPECT_TRUE(AuditLines().empty());
    EXPECT_EQ(exits_, 1);
}

TEST_F(ModuleSetupSoftware, AuditLinesOfTheSoftwarePages)
{
    // Side 1 on and side 2 off: the one check box stands for both sides, and this mixture shows
    // that it is ticked only when both are on.
    tester_->OrvoNet1->SetActivated(true);
    tester_->OrvoNet2->SetActivated(false);
    // Loggers 2 and 5 are off and the others on. Ticking the shared box then changes just those
    // two, which is why two logger lines are expected below and not six.
    for (int n = 1; n <= 6; ++n) loggers_->Logger(n)->SetActivated(n != 2 && n != 5);
    for (int n = 1; n <= 6; ++n) loggers_->Logger(n)->SetSampleSize(100);
    Show();
    EXPECT_FALSE(Form().cbSoftwareOrvonet->Checked());  // only side 1 is on
    Form().cbSoftwareOrvonet->setChecked(true);
    Form().cbActivateBucketDrawer->setChecked(true);
    Form().grpCustomerID->setItemIndex(1);
    Form().cbActivateTestBinDataLogger->setChecked(true);
    // "0100" and the 100 in force are the same number, so the audit has to compare values and not
    // the typed text.
    Form().meditTestBinDataLogSampleSize->setEditText("0100");  // as in force: no line
    Form().edtTesterAutolinkTimeOut->setText("soon");           // counts as 60: no line
    // "012" is read as 12 and differs from the 10 in force, so this one does give a line, with the
    // leading zero gone.
    Form().meditMinConsecutiveEmptyPocketBetweenSplice->setEditText("012");
    Form().cbDebugMode->setChecked(true);
    Form().btnOKClick(nullptr);
    ASSERT_EQ(exits_, 1);
    // The lines follow the form's own order of pages and not the order of the edits above: the
    // pocket count was typed late but is reported second.
    const std::vector<std::string> want = {
        "Module Setup (Software): \"Orvonet Module \", Before: \"0\", After: \"1\"",
        "Module Setup (Software - Detape - Minimum Consecutive Empty Pocket Between Splice): "
        "\"Minimum Consecutive Empty Pocket Between Splice \", Before: \"10\", After: \"12\"",
        "Module Setup (Customer ID Setup): \" Customer ID Selection  \", Before: \"0 (Default: "
        "Factory)\", After: \"1\"",
        "Module Setup (Software - Bucket Drawer Feature): \"Activate Bucket Drawer Feature (for "
        "Sorter) \", Before: \"0\", After: \"1\"",
        "Module Setup (Software - Test2 Bin Data Logger via EOT Signal Activation): \"Activate "
        "Test Bin Data Logger via EOT Signal (* Optional *) \", Before: \"0\", After: \"1\"",
        "Module Setup (Software - Test5 Bin Data Logger via EOT Signal Activation): \"Activate "
        "Test Bin Data Logger via EOT Signal (* Optional *) \", Before: \"0\", After: \"1\"",
        "Module Setup - Debug Mode: \"Debug Mode\", Before: \"0\", After: \"1\"",
    };
    EXPECT_EQ(Lines(), want);
    // Besides the audit, the values have to arrive in the owners: side 2 is now on, the detape
    // object has the 12, and the debug mode is on.
    EXPECT_TRUE(tester_->OrvoNet2->ActivateOrvoNet);
    EXPECT_EQ(detape_->objDetape[0]->MinConsecutiveEmptyPocketBetweenSplice, 12);
    EXPECT_TRUE(main_->Base->DebugMode_OnOff);
}

// "Debug Orvonet" is side 1's debug switch, stored with its setup values by OK; unticking the
// OrvoNet box unticks it, and the next OK stores it off.
TEST_F(ModuleSetupSoftware, DebugOrvonetIsSideOnesStoredDebugSwitch)
{
    // Opens the key anew on each call and so reads what is stored at that moment, independent of
    // the live object checked beside it.
    const auto stored = [] {
        TRegistry reg;
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        reg.OpenKey("\\Software\\Velmarke\\Kavron\\Orvonet\\Settings", false);
        return reg.ReadBool("ActivateDebugger");
    };
    Show();
    Form().cbSoftwareOrvonet->setChecked(true);
    Form().cbSoftwareOrvonetDebug->setChecked(true);
    Form().btnOKClick(nullptr);
    ASSERT_EQ(exits_, 1);
    // The switch goes to side 1 in memory and in the registry, and side 2 stays without it,
    // although the OrvoNet box itself stands for both sides.
    EXPECT_TRUE(tester_->OrvoNet1->ActivateDebugger);
    EXPECT_TRUE(stored());
    EXPECT_FALSE(tester_->OrvoNet2->ActivateDebugger);

    // Shown again to prove that the box is filled from the stored state before the switching off
    // is tried.
    Show();
    EXPECT_TRUE(Form().cbSoftwareOrvonetDebug->Checked());
    Form().cbSoftwareOrvonet->setChecked(false);
    Form().cbSoftwareOrvonetClick(nullptr);
    EXPECT_FALSE(Form().cbSoftwareOrvonetDebug->Checked());
    Form().btnOKClick(nullptr);
    EXPECT_FALSE(tester_->OrvoNet1->ActivateDebugger);
    EXPECT_FALSE(stored());
}

// Each feature switch alone, flipped on the window: OK writes its own line only and changes its
// own owner's value only.
TEST_F(ModuleSetupSoftware, EachSwitchWritesItsOwnLineAndReachesItsOwnOwnerOnly)
{
    // The vision logger's switch is one of the cases below, and its owner is a window the fixture
    // does not make. It is created for this test and published through its global like the others.
    auto vision = std::make_unique<TfrmVisionBinSummaryLog>(nullptr);
    frmVisionBinSummaryLog = vision.get();
    // The lot management switches reach their owners for customer 1 only.
    Show();
    // Customer 1 is saved in an OK of its own, so its audit line is not mixed up with the first
    // case. With customer 0, OK would switch the lot management features off and their cases could
    // not pass.
    Form().grpCustomerID->setItemIndex(1);
    Form().btnOKClick(nullptr);
    ASSERT_EQ(exits_, 1);
    TfrmTester& t = *tester_;
    TGlobalVariable& g = *main_->GlobalVar;
    CPLCHYBDB& hyb = *main_->PLCHYBDB;
    CMachineData& md = *CMachineData::GetInstance();
    CSqlServerManager& sql = *main_->SqlServerManager;
    CLotManagement& lm = *t.LotManagement;
    CDetape& detape = *detape_->objDetape[0];
    // A switch with the page and label that make up its audit line, and a function reading the
    // live value from the object that owns it. The value is read when the function is called, so
    // the same table serves before and after each OK.
    struct Case {
        const char* box;
        const char* page;
        const char* label;
        std::function<bool()> owner;
    };
    const char* const sw = "Software";
    const char* const lmPage = "Software - Lot Management [Optional]";
    const char* const hybPage = "Software - High Yield Bin Feature";
    const std::vector<Case> cases = {
        {"cbSoftwareOrvonet", sw, "Orvonet Module",
         [&] { return t.OrvoNet1->ActivateOrvoNet && t.OrvoNet2->ActivateOrvoNet; }},
        {"cbSoftwareOrvonetDebug", sw, "Debug Orvonet",
         [&] { return t.OrvoNet1->ActivateDebugger; }},
        {"cbSoftwareQuelmMaster", sw, "Activate QM Feature",
         [&] { return t.QuelmMaster->Activated; }},
        {"cbPreRunEndHandlerClear", sw, "PreRunEnd Handler Clear",
         [&] { return t.QuelmMaster->PreRunEndHandlerClear; }},
        {"cbPreRunEndWtZNStartLot", sw, "PreRunEnd with ZN StartLot process",
         [&] { return t.QuelmMaster->PreRunEndWtZNStartLot; }},
        {"cbPartialOrFullReelAbortFeature", sw, "Partial / Full Reel Abort Feature",
         [&] { return t.QuelmMaster->PartialOrFullReelAbortFeature; }},
        {"cbFlexiBinActivated", sw, "Activate FlexiBin (Tape)",
         [&] { return t.FlexiBin->Activated; }},
        {"cbRS232TestResultActivated", sw, "Activate RS232 Test Result (test link 1 or 3 ONLY)",
         [&] { return t.FlexiBin->RS232TestResultActivated; }},
        {"cbFlexiBinSorterActivated", sw, "Activate FlexiBin (Sorter: Use DB 108, 118 && 128)",
         [&] { return t.FlexiBin->SorterActivated; }},
        {"cbPrintLocBin", sw, "Print Location Bin", [&] { return t.FlexiBin->PrintLocBin; }},
        {"cbEOTOptions", sw, "Activate TCP/IP Test Result wit IO EOT",
         [] { return TTestTCPIP::IOEOT.load(); }},
        {"cbSmartBinActivated", "Software - Smart Bin", "Activate Smart Bin",
         [&] { return t.FlexiBin->SmartBinActivated; }},
        {"cbQMRejectBinSummaryFeature", sw, "QM Bin Summary Feature",
         [&] { return t.QuelmMaster->ActivateQMBinSummaryReport; }},
        {"cbDetapeActivated", "Software - Detape", "Activate Detape feature",
         [&] { return detape.DetapeActivated; }},
        {"cbActivateTestRejectBinRetest", "Software - Test Reject Retest Activation",
         "Activate Test Reject Bin Retest",
         [&] { return t.BinSorter->ActivateTestRejectBinRetest; }},
        {"cbLotManagement", lmPage, "Activate Lot Management Feature",
         [&] { return lm.ActivateLotManagement; }},
        {"cbRetapeOrTestNTapeOption", lmPage,
         "Activate Retape (T_) / Test and Tape (S_) Using Sorter Lot Traveler (*Optional and ONLY "
         "applicable for special product)",
         [&] { return lm.ActivateRetapeOrTestNTapeOption; }},
        {"cbTHServerRecipeManagement", lmPage, "Activate TH Server Recipe Management (*Optional)",
         [&] { return lm.ActivateTHServerRecipeManagement; }},
        {"cbActivateBucketDrawer", "Software - Bucket Drawer Feature",
         "Activate Bucket Drawer Feature (for Sorter)", [&] { return g.ActivateBucketDrawer; }},
        {"cbActivateHYBFeature", hybPage, "Activate High Yield Bin Feature",
         [&] { return hyb.Activated; }},
        {"cbActivateManualAssignTestBinFeature", hybPage,
         "Activate Manual Assign Test Bin Number (Optional)",
         [&] { return hyb.ActivateHYBManualAssignTestBinNo; }},
        {"cbActivateHYBMapByGoodYieldCalc", hybPage,
         "Activate High Yield Bin Mapping By Good Yield Calc",
         [&] { return hyb.ActivateHYBMapByGoodYieldCalc; }},
        {"cbActivateHYBSpecialMapping", hybPage, "Activate HYB Special Mapping",
         [&] { return hyb.ActivateHYBSpecialMapping; }},
        {"cbActivateVisionRejectBinFeature", "Software - Vision Reject Bin Feature",
         "Activate Vision Reject Bin Feature", [&] { return t.VisionRejectBinSorter->Activated; }},
        {"cbActivatedVisionPusher", "Software - Vision Pusher",
         "Activate Manual Mode Pusher Control (* OPTIONAL *)",
         [&] { return t.VisionRejectBinSorter->ActivatedVisionPusher; }},
        {"cbActivateVisionRejectBinScan", "Software - Vision Bin Scan",
         "Activate Vision Reject Bin Scan",
         [&] { return t.VisionRejectBinSorter->ActivateBinScan; }},
        {"cbActivateOtherRejectBinFeature", "Software - Other Reject Bin Feature",
         "Activate Other Reject Bin Feature", [&] { return t.OtherRejectBinSorter->Activated; }},
        {"cbActivateOtherRejectBinScan", "Software - Other Bin Scan",
         "Activate Other Reject Bin Scan", [&] { return t.OtherRejectBinSorter->ActivateBinScan; }},
        {"cbActivateReelScanInfoReport", "Software - Reel Scanning Info Report Feature",
         "Activate Reel Scanning Info Report (* Optional *)",
         [&] { return g.ReelScanInfoActivated; }},
        {"cbActivateLogEndReelTime", "Software - Reel Scanning Info Report Feature",
         "Activate Log End Reel Time (*Optional)", [&] { return g.ActivateLogEndReelTime; }},
        {"cbActivatePartialReelRemovalFeature", "Software - Partial Reel Removal Feature",
         "Activate Partial Reel Removal Feature (* Optional *)",
         [&] { return md.ActivatePartialReelRemovalFeature; }},
        {"cbActivateCheckOnMcRunMode", "Software - Partial Reel Removal Feature",
         "Activate Check On Machine Run Mode (* Optional *)",
         [&] { return md.ActivateCheckOnMcRunMode; }},
        {"cbActivateAutoLogOffOptionForHigherLevel",
         "Software - Auto Log Off For Higher Level Activation",
         "Activate Auto Log Off Option For Higher Level",
         [&] { return g.ActivateUiAutoLogOffForHigherLevel; }},
        {"cbActivateTapeScannerLogUpload", "Software - Tape Scanner Log Report Feature",
         "Activate Tape Scanner Log Upload (* Optional *)",
         [&] { return g.ActivateTapeScannerLogUpload; }},
        {"cbActivateMultiTesterIpcAutolink", lmPage,
         "Activate Multi Tester IPC Autolink (*Optional and ONLY applicable for special product)",
         [&] { return lm.ActivateMultiTesterIpcAutolink; }},
        {"cbSqlServerRecipeManagement", "Software - SQL Lot Management [Optional]",
         "Activate Sql Server Recipe Management (*Optional)",
         [&] { return sql.ActivateSqlServerRecipeManagement; }},
        {"cbActivatePrioritySelectionToMcID", "Software - SQL Lot Management [Optional]",
         "Activate Priority Selection According To Machine ID",
         [&] { return sql.ActivatePrioritySelectionAccordingToMachineID; }},
        {"cbActivateCheckNetworkPresentAtNewOrEndLot",
         "Software - Check Network Present At New Or End Lot (*Optional",
         "Activate Check Network Present At New Or EndLot (*Optional)",
         [&] { return g.ActivateCheckNetworkPresentAtNewOrEndLot; }},
        {"cbActivateVisionBinDataLogger",
         "Software - Vision1 Bin Data Logger via EOT Signal Activation",
         "Activate Vision Bin Data Logger via EOT Signal (* Optional *)",
         [&] { return vision->Logger()->Activated(); }},
        {"cbActivateProcessorCoreAssignmentForSoftPLC",
         "Software - Activate Processor Core Assignment for SoftPLC (* Optional *)",
         "Activate Processor Core Assignment for SoftPLC (* Optional *)",
         [&] { return g.ActivateProcessorCoreAssignmentForSoftPLC; }},
        {"cbTestNTapeUsingSorterLotTravelerOption", lmPage,
         "Activate Test and Tape (S_) Using Sorter Lot Traveler (*Optional and ONLY applicable for "
         "special product)",
         [&] { return lm.ActivateTestNTapeUsingSorterLotTraveler; }},
        {"cbActivateHandlerBinMultiBin", "Software - Activate Handler Multi Bin (* Optional *)",
         "Handler Multi Bin", [&] { return t.HandlerBinSorter->Activated; }},
        {"cbActivateMergeMultipleBinResult",
         "Software - Activate Merge Multi Result (* Optional *)", "Merge Multi Result",
         [&] { return t.HandlerBinSorter->ActivateMultiResult; }},
    };
    // A snapshot of all the owners' values in the order of the table. Comparing whole snapshots is
    // what shows that a switch reached no other owner.
    auto values = [&] {
        std::vector<bool> out;
        for (const Case& c : cases) out.push_back(c.owner());
        return out;
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.box);
        // Expected state after this round: the present values with entry i flipped. The switches
        // are not put back afterwards, so the next round starts from what this one leaves.
        std::vector<bool> want = values();
        const bool before = want[i];
        want[i] = !before;
        // The log is not cleared between rounds, so the number of lines so far is noted to find
        // out how many this OK adds.
        const size_t written = Lines().size();
        Show();
        // Flipped quietly, because a click would let the interlocks move dependent switches, and
        // then more than one line and one owner would change.
        Form().Quietly(Box(c.box), !before);
        Form().btnOKClick(nullptr);
        // The OK that saved the customer was exit 1, so case 0 ends with 2, case 1 with 3, and so
        // on. A refused OK stops the test here and is named by the trace.
        ASSERT_EQ(exits_, int(i) + 2);
        const std::vector<std::string> lines = Lines();
        // Exactly one new line. The check is fatal because the next one takes the last line as the
        // one this round has written.
        ASSERT_EQ(lines.size(), written + 1);
        // For a switch that was off, the line ends in Before: "0", After: "1"; for one that was
        // on, the other way round.
        EXPECT_EQ(lines.back(), "Module Setup (" + std::string(c.page) + "): \"" + c.label +
                                    " \", Before: \"" + (before ? "1" : "0") + "\", After: \"" +
                                    (before ? "0" : "1") + "\"");
        EXPECT_EQ(values(), want);
    }
    // The window is destroyed at the end of this test, so the global must not keep pointing to it.
    frmVisionBinSummaryLog = nullptr;
}

TEST_F(ModuleSetupSoftware, CustomerZeroSwitchesTheLotManagementFeaturesOff)
{
    CLotManagement& lm = *tester_->LotManagement;
    // The features are switched on in their owner beforehand, so that finding them off after OK
    // means OK has done it.
    lm.SetActivateLotManagement(true);
    lm.SetActivateTHServerRecipeManagement(true);
    lm.SetProtocolDummyValue("123456");
    Show();
    Form().grpCustomerID->setItemIndex(0);
    // Ticked although the customer is 0: the choice of customer outweighs the boxes.
    Form().Quietly(Form().cbLotManagement, true);
    Form().Quietly(Form().cbTHServerRecipeManagement, true);
    // The text typed here is dropped. For customer 0 the switches are forced off, but texts keep
    // their old value, so they are still there if the customer is changed back.
    Form().edtProtocolDummyValue->setText("654321");
    Form().btnOKClick(nullptr);
    ASSERT_EQ(exits_, 1);
    EXPECT_FALSE(lm.ActivateLotManagement);
    EXPECT_FALSE(lm.ActivateTHServerRecipeManagement);
    EXPECT_EQ(lm.ProtocolDummyValue, "123456");  // texts stay as they are
}

TEST_F(ModuleSetupSoftware, CustomerZeroSwitchesTheSqlServerRecipeLinkOffAndKeepsItsLogin)
{
    CSqlServerManager& sql = *main_->SqlServerManager;
    sql.SetActivateRecipeManagement(true);
    sql.SetActivatePriorityByMachineId(true);
    sql.SetServerName("SQL01");
    Show();
    Form().grpCustomerID->setItemIndex(0);
    // The same rule as for the lot management: the two switches go off, while the server name
    // typed here is ignored and "SQL01" stays.
    Form().txtSqlServerName->setText("SQL09");
    Form().btnOKClick(nullptr);
    ASSERT_EQ(exits_, 1);
    EXPECT_FALSE(sql.ActivateSqlServerRecipeManagement);
    EXPECT_FALSE(sql.ActivatePrioritySelectionAccordingToMachineID);
    EXPECT_EQ(sql.GetServerName(), "SQL01");
}

// A new password that cannot be sealed (a damaged machine key) is a box and a refused OK: no
// audit line, nothing stored, the old sealed value stays what the next start reads.
TEST_F(ModuleSetupSoftware, ANewPasswordThatCannotBeSealedRefusesTheOk)
{
    CSqlServerManager& sql = *main_->SqlServerManager;
    // The old password is stored while the machine key is still intact. The key is damaged
    // afterwards, so the failure can come just from sealing the new one.
    ASSERT_TRUE(sql.SetPassword("oldS3cret"));
    TRegistry reg;
    reg.setRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(
        reg.OpenKey(std::string(CSqlServerManager::RecipeManagementKey) + "\\Settings", false));
    // The sealed text as stored, compared again at the end. It does not have to be opened for
    // that.
    const std::string before = reg.ReadString("SqlServerPassword");
    kvtest::WriteKeyFile("C:\\ProgramData\\Kavron\\MachineKey.bin", "damaged");
    tester_->LotManagement->SetActivateLotManagement(true);
    Show();
    Form().grpCustomerID->setItemIndex(1);
    // A second edit next to the password. It would be valid on its own, so its absence at the end
    // shows that nothing is applied when the password fails.
    Form().txtSqlServerName->setText("SQL02");
    Form().txtSqlServerPassword->setText("newS3cret");
    Form().btnOKClick(nullptr);
    const std::vector<std::string> boxes = BoxTexts();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("The SQL Server password cannot be stored"), std::string::npos)
        << boxes[0];
    // The box also gives the cause, here that the key file is damaged, and not just the fact that
    // storing failed.
    EXPECT_NE(boxes[0].find("damaged"), std::string::npos) << boxes[0];
    EXPECT_EQ(exits_, 0);
    EXPECT_FALSE(Form().SettingsSaved);
    EXPECT_TRUE(AuditLines().empty());
    EXPECT_EQ(sql.GetServerName(), "(local)") << "nothing applied";
    // Read again through the same open key: the sealed value is the same as before the refused OK.
    EXPECT_EQ(reg.ReadString("SqlServerPassword"), before);
}

TEST_F(ModuleSetupSoftware, TheSqlServerRecipeLinkIsShownAuditedWithItsPasswordMaskedAndApplied)
{
    CSqlServerManager& sql = *main_->SqlServerManager;
    sql.SetServerName("SQL01");
    sql.SetPassword("oldS3cret");
    sql.SetUserName("RecipeReader");
    sql.SetOdbcDriver("ODBC Driver 11 for SQL Server");
    // Makes the show tick the lot management box. Without it, the interlock would refuse the click
    // on the SQL recipe box below.
    tester_->LotManagement->SetActivateLotManagement(true);
    Show();
    Form().grpCustomerID->setItemIndex(1);
    EXPECT_EQ(Form().txtSqlServerName->Text(), "SQL01");
    EXPECT_EQ(Form().txtSqlServerPassword->PasswordChar(), '*');
    EXPECT_EQ(Form().txtSqlServerUserName->Text(), "RecipeReader");
    // Ticked before the priority switch, because the priority selection in turn requires the SQL
    // recipe management to be on.
    Form().cbSqlServerRecipeManagement->setChecked(true);
    Form().txtSqlServerName->setText("SQL02\\FLOOR");
    Form().txtSqlServerPassword->setText("newS3cret");
    Form().txtSqlServerConnectionString->setText("ODBC Driver 18 for SQL Server");
    Form().cbActivatePrioritySelectionToMcID->setChecked(true);
    Form().btnOKClick(nullptr);
    ASSERT_EQ(exits_, 1);
    const char* page = "Module Setup (Software - SQL Lot Management [Optional]): ";
    // The password line tells that the password was changed but masks both sides, with eight
    // asterisks each for passwords that are nine letters long, so not even the length shows.
    const std::vector<std::string> want = {
        std::string(page) +
            "\"Activate Sql Server Recipe Management (*Optional) \", Before: \"0\", After: \"1\"",
        std::string(page) + "\"SQL Server Name : \", Before: \"SQL01\", After: \"SQL02\\FLOOR\"",
        std::string(page) + "\"SQL Server Password : \", Before: \"********\", After: \"********\"",
        std::string(page) +
            "\"SQL Server Conection String :  \", Before: \"ODBC Driver 11 for SQL Server\", "
            "After: \"ODBC Driver 18 for SQL Server\"",
        std::string(page) +
            "\"Activate Priority Selection According To Machine ID \", Before: \"0\", After: "
            "\"1\"",
    };
    // OK also writes a line for the change of customer, so the list is reduced to the SQL page
    // before it is compared.
    std::vector<std::string> lines;
    for (const std::string& l : Lines())
        if (l.find("SQL Lot") != std::string::npos) lines.push_back(l);
    EXPECT_EQ(lines, want);
    for (const std::string& line : AuditLines()) {
        // Looks through the complete lines and not just the SQL ones. "S3cret" is the part that
        // the old and the new password share, so one search covers both.
        EXPECT_EQ(line.find("S3cret"), std::string::npos) << line;
    }
    EXPECT_TRUE(sql.ActivateSqlServerRecipeManagement);
    EXPECT_TRUE(sql.ActivatePrioritySelectionAccordingToMachineID);
    EXPECT_EQ(sql.GetServerName(), "SQL02\\FLOOR");
    EXPECT_EQ(sql.GetOdbcDriver(), "ODBC Driver 18 for SQL Server");
    // A second manager made from the same registry key stands for the next start of the program:
    // it has to give back the new password in plain form and the switch as on.
    const CSqlServerManager stored(CSqlServerManager::RecipeManagementKey, true);
    EXPECT_EQ(stored.GetPassword(), "newS3cret");
    EXPECT_TRUE(stored.ActivateSqlServerRecipeManagement);
}

TEST_F(ModuleSetupSoftware, CancelRestoresTheStationsAndTheCloseTheFlexiBinBoxes)
{
    Show();
    // Three kinds of control are changed, because cancel treats them differently: the station box
    // and the FlexiBin box go back at once, while the bucket drawer box keeps its tick until the
    // next show fills it again.
    Form().cbTS[2]->setChecked(true);
    Form().Quietly(Form().cbPrintLocBin, true);
    Form().cbActivateBucketDrawer->setChecked(true);
    Form().btnCancelClick(nullptr);
    EXPECT_FALSE(Form().cbTS[2]->Checked());
    EXPECT_FALSE(Form().cbPrintLocBin->Checked());
    EXPECT_TRUE(Form().cbActivateBucketDrawer->Checked());  // until the next show
    // The tick left in the window has no effect: the owner gets its value from OK, and OK was not
    // pressed.
    EXPECT_FALSE(main_->GlobalVar->ActivateBucketDrawer);
    EXPECT_EQ(exits_, 0);
}

TEST_F(ModuleSetupSoftware, DualLotStaysOffOnAMachineThatIsNotTheTwin)
{
    Show();
    // The tick is taken back without refusing OK: the program still ends once, and the box is off
    // afterwards.
    Form().cbSoftwareDualLotMgmt->setChecked(true);
    Form().btnOKClick(nullptr);
    ASSERT_EQ(exits_, 1);
    EXPECT_FALSE(Form().cbSoftwareDualLotMgmt->Checked());
}

TEST_F(ModuleSetupSoftware, TheProductInfoFolderIsStoredAtOnceAndCancelKeepsIt)
{
    Show();
    // Prepares the answer of the folder dialog. The path comes back without a trailing backslash
    // and is stored with one, in the form that NormaliseFolderPath gives.
    dialogs_.answerFile(rtl::NativePath("D:\\Data"));
    Form().btnBrowseProductInfoDownloadPathClick(nullptr);
    // No OK has been pressed yet: the browse button writes to the owner directly. This is why
    // cancel further down has nothing to undo, unlike with the boxes of the window.
    EXPECT_EQ(tester_->LotManagement->ProductDirectoryDownloadPath, "D:\\Data\\");
    EXPECT_EQ(Form().editProductInfoDownloadPath->Text(), "D:\\Data\\");
    Form().btnCancelClick(nullptr);
    EXPECT_EQ(tester_->LotManagement->ProductDirectoryDownloadPath, "D:\\Data\\");
    // Clearing works in the same direct way and stores an empty path, without a lone backslash.
    Form().btnClearProductInfoDownloadPathClick(nullptr);
    EXPECT_EQ(tester_->LotManagement->ProductDirectoryDownloadPath, "");
}

TEST(ModuleSetupFolders, StoredFormOfAFolder)
{
    // Input and stored form. Blanks around the path are cut, a missing trailing backslash is added
    // and an existing one is not doubled, and a path of nothing but blanks stays empty. Dots are
    // resolved: in D:\Data\.\Old\..\Reports the "." falls away and ".." removes "Old", which
    // leaves D:\Data\Reports\. A mapped drive is replaced by its share, so the path does not
    // depend on the drive letter.
    const std::pair<const char*, const char*> cases[] = {
        {"D:\\Data", "D:\\Data\\"},
        {"D:\\Data\\", "D:\\Data\\"},
        {"  D:\\Data\\  ", "D:\\Data\\"},
        {"", ""},
        {"   ", ""},
        {"D:\\", "D:\\"},
        {"D:\\Data\\.\\Old\\..\\Reports", "D:\\Data\\Reports\\"},
        {"\\\\server\\share\\logs", "\\\\server\\share\\logs\\"},
        {"M:\\logs", "\\\\server\\share\\logs\\"},
    };
    // Drive M: is mapped to the share.
    ForceDirectories("\\\\server\\share\\logs");
    // The mapping is imitated by a symbolic link named M under the drive root. Its target is
    // relative and is resolved from the directory that holds the link, so the share's folder has
    // to lie under that same root.
    std::filesystem::create_directory_symlink("unc/server/share", rtl::DriveRoot() + "/M");
    for (const auto& [in, want] : cases)
        EXPECT_EQ(TfrmModuleSetupForm::NormaliseFolderPath(in), want) << in;
}

}  // namespace
