// The variant system setup window against the soft PLC laid out as the variant's: what each
// activation shows and records (the serial boxes with their working records and before-texts,
// the QA sample quantity sent to DB51, the scanner labels and NOREAD choice of the stations with
// a processor, the daily switch's interlock), the change audit of the software control, tape
// scanner, serial tester, IXE, tape length and error-history pages against lines written from
// their documented frames, OK refused while the machine runs or on a field that is no number,
// and what OK stores.
#include "ui/setup/SystemSetupForm.h"

#include "core/GlobalVariable.h"
#include "links/scan/BarcodeLabelFixed.h"
#include "links/scan/ProcessBarcode.h"
#include "links/scan/ReelLabelReaders.h"
#include "model/BinSorter.h"
#include "model/CFTVarianceCount.h"
#include "model/FlexiBin.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "plc/PCPLC.h"
#include "plc/PLCTape.h"
#include "station/MotionHold.h"
#include "station/Station.h"
#include "tests/plc/SoftPlcFixture.h"
#include "tests/support/LoginDropAtBox.h"
#include "tests/support/PressCensus.h"
#include "tests/support/RegistryWriteLock.h"
#include "tests/variant/ui/setup/AuditLines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using setuptest::Audit;

// A tape station's barcode processor over a Microscan reader whose port is not open, without
// its window: the window's reactions do nothing.
struct Reader {
    CScannerMicroscan reader;
};
class Processor : private Reader, public CProcessBarcode {
public:
    Processor() : CProcessBarcode(&reader, new CBarcodeLabelQX) {}

protected:
    void OnSwitchScanningSet(int) override {}
    void OnCommError(unsigned) override {}
    void OnCommTimeout() override {}
    void OnScannerTimeout() override {}
    void OnScanStarted() override {}
    void OnScanStopped() override {}
    void OnLabelScanned(bool) override {}
    void OnGoodMatch() override {}
    void OnLabelStringMismatch() override {}
    void OnLabelMismatch() override {}
    void OnLabelDuplicate() override {}
    void OnInvalidLabel() override {}
    void OnDebugText(const AnsiString&) override {}
    void OnPartNumberData(const AnsiString&) override {}
    void OnReadTimeOutData(const AnsiString&) override {}
    void OnScanningExpired() override {}
    void OnMaximumErrorCount() override {}
    void OnNewReelLabel() override {}
    void OnMaxErrorCountAllowableUponTapeBplError(std::uint16_t) override {}
};

class VariantSystemSetup : public SoftPlcFixture {
protected:
    VariantSystemSetup()
    {
        Scans();
        Audit().lines.clear();
        StationAuditTrail.Provide([]() -> IAuditTrail* { return &Audit(); });
        plc_.MachineStopped = true;
        TSystemSetupFormLinks& l = form_->Links;
        l.Plc = &plc_;
        l.Settings = &settings_;
        l.Tape = &tape_;
        l.FlexiBin = flexi_.get();
        l.TesterType = [this](int n) { return types_[n]; };
        l.SetTesterType = [this](int n, int type) { types_[n] = type; };
        l.ScanProcessor = [this](int n) -> CProcessBarcode* {
            auto p = processors_.find(n);
            return p == processors_.end() ? nullptr : p->second.get();
        };
        l.ExitProgram = [this] { ++exits_; };
        l.CountEngine = &engine_;
        l.MachineType = [this] { return machineType_; };
        EXPECT_TRUE(processors_[2]->SetScanTiming(200, 12));
        EXPECT_TRUE(processors_[5]->SetScanTiming(200, 33));
        settings_.ActivateScanner2 = true;
        settings_.ActivateScanner5 = true;
    }
    ~VariantSystemSetup() override { StationAuditTrail.Provide(nullptr); }
    void Open()
    {
        form_->FormActivate(nullptr);
        dialogs_.clear();
    }
    // An operator's pick of an item in a combo.
    void Pick(vcl::TComboBox* box, int index)
    {
        box->setItemIndex(index);
        if (box->OnClick) box->OnClick(box);
    }
    std::vector<std::string> AuditTails() const { return setuptest::AuditTails("System Setup"); }

    vcl::ScriptedDialogs dialogs_;
    TGlobalVariable settings_;
    TPCPLC plc_;
    CPLCTape tape_;
    CBinSorter sorter_{128};
    std::unique_ptr<CFlexiBin> flexi_ = std::make_unique<CFlexiBin>(128, CFlexiBinLinks{&sorter_});
    std::map<int, int> types_{{1, 0}, {2, 0}, {3, 1}, {4, 2}, {5, 3}, {6, 5}};
    std::map<int, std::unique_ptr<Processor>> processors_ = [] {
        std::map<int, std::unique_ptr<Processor>> m;
        m[2] = std::make_unique<Processor>();
        m[5] = std::make_unique<Processor>();
        return m;
    }();
    std::unique_ptr<TfrmSystemSetupForm> form_ = std::make_unique<TfrmSystemSetupForm>(nullptr);
    CCFTVarianceCount engine_;
    int machineType_ = 0;
    int exits_ = 0;
};

TEST_F(VariantSystemSetup, TheFormHasItsTwentyThreePagesInTabOrder)
{
    const char* const captions[] = {"System Dir",
                                    "PC-Tester (RS)",
                                    "PC-Tester2 (RS)",
                                    "PC-Tester (TCP Client)",
                                    "PC-Tester2 (TCP Client)",
                                    "PC-Tester (TCP Settings)",
                                    "PC-Tester (QM TCP Client)",
                                    "PC-Scanner (TapeReel)",
                                    "PC-Scanner (Detape)",
                                    "PC-Vision (RS)",
                                    "PC-Vision (TCP Client)",
                                    "PC-TempControl (TapeReel)",
                                    "SECS/GEM",
                                    "MC Structure (Module Position)",
                                    "MES",
                                    "IPCOMM",
                                    "Q Drive",
                                    "Software Control",
                                    "Tape Length Control",
                                    "IXE",
                                    "Handheld Scanner",
                                    "CFT",
                                    "Backup"};
    ASSERT_EQ(form_->ctlTabSystemSetup->PageCount(), 23);
    for (int i = 0; i < 23; ++i)
        EXPECT_EQ(form_->ctlTabSystemSetup->Pages(i)->Caption(), captions[i]);
    EXPECT_EQ(form_->Caption(), "System Setup");
    EXPECT_EQ(form_->lblBackupRestoreInformation->Caption(),
              "Attention: This will backup KAVRON Registry to \"D:\\KAVRONBackup\"");
    EXPECT_EQ(form_->cbActivateTester5ForTestResultOnly->Caption(),
              "Activate Tester5 RS232 Result Only (Ex.Box3)");
    EXPECT_EQ(form_->lblLimit[1]->Name(), "lblLimit2");
    EXPECT_EQ(form_->lblLimit[0]->Name(), "lblLimitTS1");
    EXPECT_FALSE(form_->chkActivateTesterNo[4]->Visible());
    EXPECT_TRUE(form_->chkActivateTesterNo[3]->Visible());
}

TEST_F(VariantSystemSetup, ActivationShowsTheValuesInForceAndRecordsWhatTheBoxesShow)
{
    settings_.ComPortTesterNo1 = {"COM99", 1000, 3, 7, 1};
    settings_.ComPortTesterNo2 = {"COM12", 57600, 4, 3, 2};
    settings_.QASampleValue = 37;
    settings_.AutoErrorHistorySaveSchB = 14;
    settings_.SchBActivate = true;
    processors_[5]->SetAutoSendNOREAD(false);
    Open();
    // A port that is no item shows "COM1" and stays in force; unknown codes show the first item.
    EXPECT_EQ(form_->cmbComboComPortTesterNo[0]->Text(), "COM1");
    EXPECT_EQ(form_->PortSettings[0].Port, "COM99");
    const std::map<std::string, std::string> shown = {
        {"cmbComboComPortTesterNo1", "COM1"},
        {"cmbComboBaudRateTesterNo1", "110"},
        {"cmbComboDataBitsTesterNo1", "7"},
        {"cmbComboParityTesterNo1", "No Parity"},
        {"cmbComboStopBitsTesterNo1", "1"},
        {"cmbComboComPortTesterNo2", "COM12"},
        {"cmbComboBaudRateTesterNo2", "57600"},
        {"cmbComboDataBitsTesterNo2", "8"},
        {"cmbComboParityTesterNo2", "Mark Parity"},
        {"cmbComboStopBitsTesterNo2", "2"},
        {"cmbComboComPortScannerNo1", "COM7"},
        {"cmbComboParityScannerNo1", "Even Parity"},
        {"cmbComboComPortIXE", "COM14"},
        {"cbAutoErrorHistorySaveSchB", "14:00"},
        {"rgTester6Type", "QM"},
        {"grpAutoSendNoRead", "No auto send NOREAD (old models)"}};
    for (const auto& [name, text] : shown) {
        ASSERT_TRUE(form_->BeforeTexts.count(name)) << name;
        EXPECT_EQ(form_->BeforeTexts.at(name), text) << name;
    }
    // The soft PLC counts the QA sample from the value in force.
    EXPECT_EQ(Get("DB51.DBW14"), 37);
    // Stations 2 and 5 have processors and are activated: the last decides the NOREAD choice.
    EXPECT_EQ(form_->lblScanner[1]->Caption(), "Scanner 2: 12");
    EXPECT_EQ(form_->lblScanner[4]->Caption(), "Scanner 5: 33");
    EXPECT_EQ(form_->lblScanner[0]->Caption(), "Scanner 1: ");
    EXPECT_EQ(form_->grpAutoSendNoRead->ItemIndex(), 0);
    EXPECT_EQ(form_->PickedScheduleHour[1], 14);
    EXPECT_TRUE(form_->chSchBActivate->Checked());

    // The daily switch takes the schedules off as it is filled; edits are lost at the next
    // activation.
    settings_.AutoSaveErrorHistoryByDaily = true;
    form_->txtScanRate->setText("999");
    Open();
    EXPECT_FALSE(form_->chSchBActivate->Checked());
    EXPECT_EQ(form_->txtScanRate->Text(), "300");
}

TEST_F(VariantSystemSetup, TheAuditWritesOneLinePerChangedItemInItsOrder)
{
    Open();
    form_->txtScanRate->setText("50");
    form_->grpAutoSendNoRead->setItemIndex(0);
    form_->grpScannerModel->setItemIndex(2);
    form_->txtSampleQty->setText("30");
    form_->cbAutoQASampleEveryReel->setChecked(true);
    Pick(form_->cmbComboComPortTesterNo[0], 2);
    form_->chkActivateTesterNo[0]->setChecked(true);
    form_->rgTesterType[1]->setItemIndex(5);
    form_->cbActivateTester3ForTestResultOnly->setChecked(true);
    Pick(form_->cmbComboStopBitsTesterNo[3], 1);
    Pick(form_->cmbComboParityTesterNo[4], 2);
    Pick(form_->cmbComboBaudRateTesterNo[5], 6);
    Pick(form_->cmbComboDataBitsTesterNo[5], 0);
    // A box picked and picked back writes nothing.
    Pick(form_->cmbComboBaudRateTesterNo[2], 6);
    Pick(form_->cmbComboBaudRateTesterNo[2], 8);
    Pick(form_->cmbComboComPortScannerNo[0], 19);
    Pick(form_->cmbComboParityScannerNo[1], 0);
    form_->chkScanner[2]->setChecked(true);
    Pick(form_->cmbComboParityIXE, 1);
    form_->chkActivateIXE->setChecked(true);
    form_->txtTapeLengthLimitTS[0]->setText("50");
    form_->txtCTapeLengthLimitTS[0]->setText("60");
    form_->txtTapeLengthLimitTS[3]->setText("000");  // the same number: no line
    form_->txtCTConversion->setText("3");
    Pick(form_->cbAutoErrorHistorySaveSchA, 5);
    form_->chSchBActivate->setChecked(true);
    form_->btnOKClick(nullptr);
    const std::vector<std::string> want = {
        R"(System Setup (Sofware Control): "Tape Reel Scan Rate Must > 100 ", Before: "300", After: "100")",
        R"(System Setup (PC-Scanner - TapeReel2): "Barcode Scanner Type ", Before: "1", After: "0")",
        R"(System Setup (PC-Scanner - TapeReel5): "Barcode Scanner Type ", Before: "1", After: "0")",
        R"(System Setup (PC-Scanner - Tape Scanner Selection): "Scanner Model  ", Before: "1", After: "2")",
        R"(System Setup (Software Control): "QA Tape Sample Quantity ", Before: "25", After: "30")",
        R"(System Setup (Software Control): "Auto Activate for Every Reel ", Before: "0", After: "1")",
        R"(System Setup (PC-Tester(RS - Test Station No.1)): "Com Port for Tester Station No.1 ", Before: "COM1", After: "COM3")",
        R"(System Setup (PC-Tester(RS - Test Station No.1)): "Activate Tester1 ", Before: "0", After: "1")",
        R"(System Setup (PC-Tester(RS - Test Station No.2)): "Tester Type ", Before: "Def", After: "QM")",
        R"(System Setup (PC-Tester(RS - Test Station No.3)): "Activate Tester3 RS232 Result Only (Ex.Box2) ", Before: "0", After: "1")",
        R"(System Setup (PC-Tester(RS - Test Station No.4)): "Stop Bits for Tester Station No.4(PC-Tester(RS)) ", Before: "1", After: "2")",
        R"(System Setup (PC-Tester(RS - Test Station No.5)): Parity for Tester Station No.5 ", Before: "No Parity", After: "Even Parity")",
        R"(System Setup (PC-Tester(RS - Test Station No.6)): "Baud Rate for Tester Station No.6 ", Before: "19200", After: "9600")",
        R"(System Setup (PC-Tester(RS - Test Station No.6)): "Data Bits for Tester Station No.6 ", Before: "8", After: "7")",
        R"(System Setup (PC-Scanner(TapeReel - TapeStation1)): "Com Port for Tape Reel No.1 ", Before: "COM7", After: "COM20")",
        R"(System Setup (PC-Scanner(TapeReel - TapeStation2)): "Parity for Tape Reel No.2(PC-Scanner(TapeReel)) ", Before: "Even Parity", After: "No Parity")",
        R"(System Setup (PC-Scanner(TapeReel - TapeStation3)): "Activate ", Before: "0", After: "1")",
        R"(System Setup (IXE): "Parity for IXE(IXE) ", Before: "No Parity", After: "Odd Parity")",
        R"(System Setup (IXE): "Activate IXE ", Before: "0", After: "1")",
        R"(System Setup (Tape Length Control): "Length Limit for TS1 ", Before: "0", After: "50")",
        R"(System Setup (Tape Length Control): "Length Limit for TS1 ", Before: "0", After: "60")",
        R"(System Setup (Tape Length Control): "Conversion Factor ", Before: "0", After: "3")",
        R"(System Setup (Software Control - Auto Error History Saving): "Schedule A ", Before: "00:00", After: "05:00")",
        R"(System Setup (Software Control - Auto Error History Saving): "Activate ", Before: "0", After: "1")",
    };
    EXPECT_EQ(AuditTails(), want);

    // What OK stored.
    EXPECT_EQ(settings_.ScanRate, 100);
    EXPECT_EQ(form_->txtScanRate->Text(), "100");
    EXPECT_FALSE(processors_[2]->AutoSendNoRead());
    EXPECT_FALSE(processors_[5]->AutoSendNoRead());
    EXPECT_EQ(settings_.TapeScannerType, 2);
    EXPECT_EQ(settings_.QASampleValue, 30);
    EXPECT_EQ(Get("DB51.DBW14"), 30);
    EXPECT_EQ(settings_.ComPortTesterNo1.Port, "COM3");
    EXPECT_EQ(settings_.ComPortTesterNo4.StopBits, 2);
    EXPECT_EQ(settings_.ComPortTesterNo5.Parity, 2);
    EXPECT_EQ(settings_.ComPortTesterNo6.BaudRate, 9600);
    EXPECT_EQ(settings_.ComPortTesterNo6.DataBits, 3);
    EXPECT_EQ(settings_.ComPortScannerNo1.Port, "COM20");
    EXPECT_EQ(settings_.ComPortIXE.Parity, 1);
    EXPECT_TRUE(settings_.ActivateIXE);
    EXPECT_EQ(types_[2], 5);
    EXPECT_TRUE(flexi_->ActivateTester3ForTestResultOnly);
    EXPECT_EQ(settings_.TapeLengthLimitTS1, 50);
    EXPECT_EQ(settings_.CTapeLengthLimitTS1, 60);
    EXPECT_EQ(settings_.CTConversion, 3);
    EXPECT_EQ(settings_.AutoErrorHistorySaveSchA, 5);
    EXPECT_TRUE(settings_.SchBActivate);
    ASSERT_EQ(dialogs_.boxes().size(), 1u);
    EXPECT_EQ(dialogs_.boxes()[0].caption, "System Setup");
    EXPECT_EQ(dialogs_.boxes()[0].text,
              "Note: Setting saved !\nKAVRON will be close for setting to be taken effect.\nAfter "
              "re-launch KAVRON, please perform stepper and servo reference");
    EXPECT_EQ(exits_, 1) << "the close ends the program";

    // Nothing changed: no line.
    Audit().lines.clear();
    Open();
    form_->btnOKClick(nullptr);
    EXPECT_EQ(AuditTails(), std::vector<std::string>{});
}

TEST_F(VariantSystemSetup, ScanRateLinesSayWhatOkStores)
{
    struct Case {
        int inForce;
        const char* typed;
        const char* line;  // nullptr: none
    };
    const Case cases[] = {
        {300, "50", R"("Tape Reel Scan Rate Must > 100 ", Before: "300", After: "100")"},
        {100, "50", R"("Tape Reel Scan Rate Must > 100 ", Before: "100", After: "100")"},
        {300, "100", R"("Tape Reel Scan Rate ", Before: "300", After: "100")"},
        {300, "0300", nullptr},
    };
    for (const Case& c : cases) {
        Audit().lines.clear();
        settings_.ScanRate = c.inForce;
        Open();
        form_->txtScanRate->setText(c.typed);
        form_->btnOKClick(nullptr);
        const std::vector<std::string> tails = AuditTails();
        if (!c.line) {
            EXPECT_TRUE(tails.empty()) << c.typed;
            continue;
        }
        ASSERT_EQ(tails.size(), 1u) << c.typed;
        EXPECT_EQ(tails[0], std::string("System Setup (Sofware Control): ") + c.line);
    }
}

TEST_F(VariantSystemSetup, ActivatedTesterNeverStaysForResultsOnly)
{
    Open();
    form_->chkActivateTesterNo[0]->setChecked(true);
    form_->cbActivateTester1ForTestResultOnly->setChecked(true);
    flexi_->SetActivateTester1ForTestResultOnly(true);
    form_->btnOKClick(nullptr);
    EXPECT_FALSE(form_->cbActivateTester1ForTestResultOnly->Checked());
    EXPECT_FALSE(flexi_->ActivateTester1ForTestResultOnly);
    EXPECT_TRUE(settings_.ActivateTesterNo1);
}

// Nothing is written while the machine runs, while a field is no number or while the QA sample
// quantity is none the soft PLC's word (DB51.DBW14) can hold: no line, no value.
TEST_F(VariantSystemSetup, OkIsRefusedWithNothingAppliedWhileRunningOrOnAFieldItCannotTake)
{
    struct Case {
        const char* name;
        bool running;
        vcl::TEdit* TfrmSystemSetupForm::*edit;
        const char* text;
        const char* box;
    };
    const Case cases[] = {
        {"running", true, nullptr, nullptr, "Not allow to click OK while machine is running !!"},
        {"scan rate", false, &TfrmSystemSetupForm::txtScanRate, "abc",
         "'abc' is not a valid integer value (Tape Reel Scan Rate)"},
        {"sample quantity", false, &TfrmSystemSetupForm::txtSampleQty, "",
         "'' is not a valid integer value (QA Tape Sample Quantity)"},
        {"conversion factor", false, &TfrmSystemSetupForm::txtCTConversion, "1.5",
         "'1.5' is not a valid integer value (Conversion Factor)"},
        {"sample quantity below a word", false, &TfrmSystemSetupForm::txtSampleQty, "-1",
         "'-1' is outside 0 to 65535 (QA Tape Sample Quantity)"},
        {"sample quantity above a word", false, &TfrmSystemSetupForm::txtSampleQty, "70000",
         "'70000' is outside 0 to 65535 (QA Tape Sample Quantity)"},
    };
    for (const Case& c : cases) {
        Audit().lines.clear();
        plc_.MachineStopped = !c.running;
        Open();
        form_->txtSampleQty->setText("99");  // a change that must not be written
        Pick(form_->cmbComboComPortIXE, 3);
        if (c.edit) (form_.get()->*c.edit)->setText(c.text);
        form_->btnOKClick(nullptr);
        EXPECT_TRUE(Audit().lines.empty()) << c.name;
        EXPECT_EQ(settings_.QASampleValue, 25) << c.name;
        EXPECT_EQ(settings_.ComPortIXE.Port, "COM14") << c.name;
        EXPECT_EQ(Get("DB51.DBW14"), 25) << c.name;
        ASSERT_EQ(dialogs_.boxes().size(), 1u) << c.name;
        EXPECT_EQ(dialogs_.boxes()[0].text, c.box) << c.name;
        EXPECT_FALSE(form_->ExitAfterClose) << c.name;
    }
    EXPECT_EQ(exits_, 0);

    // The word's top is a quantity.
    Audit().lines.clear();
    Open();
    form_->txtSampleQty->setText("65535");
    form_->btnOKClick(nullptr);
    EXPECT_EQ(settings_.QASampleValue, 65535);
    EXPECT_EQ(Get("DB51.DBW14"), 65535);
    EXPECT_EQ(exits_, 1);
}

// While OK waits in its last box (the values stored, the exit to come), a second OK, the close and
// each control of a seeded sample are pressed, every box accepted: the program is still ended
// once, after the box, and the scan rate's line is written once. Pressed inside another step's
// wait (a bag's label) the OK is refused and ends nothing.
TEST_F(VariantSystemSetup, PressesInsideItsLastBoxLeaveOneExitAndItRefusesInsideAnotherStep)
{
    const unsigned seed = kvtest::RecordPressSweepSeed();
    SCOPED_TRACE(kvtest::PressSweepRepeat(seed));
    settings_.ScanRate = 300;
    Open();
    form_->Show();
    std::vector<kvtest::Press> presses =
        kvtest::PressSample(kvtest::PressCensus({form_.get()}), seed, 8);
    presses.push_back({"OK again", [this] { form_->btnOKClick(nullptr); }});
    presses.push_back({"close", [this] { form_->Close(); }});
    form_->txtScanRate->setText("250");
    int exitsInBox = -1;
    {
        kvtest::LoginDropAtBox pressing("Note: Setting saved !", [&] {
            kvtest::PressEach(presses);
            exitsInBox = exits_;
        });
        form_->btnOKClick(nullptr);
        EXPECT_TRUE(pressing.Dropped());
    }
    EXPECT_EQ(exitsInBox, 0) << "the program was ended inside the OK";
    EXPECT_EQ(exits_, 1);
    EXPECT_TRUE(kvtest::RefusedInside(dialogs_, "System Setup", "system setup"));
    const std::vector<std::string> tails = AuditTails();
    EXPECT_EQ(
        std::count(
            tails.begin(), tails.end(),
            R"(System Setup (Sofware Control): "Tape Reel Scan Rate ", Before: "300", After: "250")"),
        1)
        << ::testing::PrintToString(tails);

    exits_ = 0;
    settings_.ScanRate = 300;
    Open();
    form_->Show();
    form_->txtScanRate->setText("400");
    {
        const station::MotionHold printing("the label and clear of bag S12");
        form_->btnOKClick(nullptr);
    }
    EXPECT_EQ(exits_, 0);
    EXPECT_EQ(settings_.ScanRate, 300);
    ASSERT_EQ(dialogs_.boxes().size(), 1u);
    EXPECT_EQ(dialogs_.boxes()[0].caption, "System Setup");
    EXPECT_EQ(dialogs_.boxes()[0].text,
              "Unable to perform this action as the label and clear of bag S12 is in progress "
              "!\r\nPlease wait for the completion !");
}

// A settings file that takes nothing now (another process holds it): the OK stores the values
// but neither says them saved nor ends the program for a restart that would bring back the
// values before them; once the file is free the next OK does.
TEST_F(VariantSystemSetup, OkWhoseValuesTheHeldSettingsFileDoesNotTakeKeepsTheWindowOpen)
{
    Open();
    form_->txtSampleQty->setText("99");
    kvtest::HeldSettingsStore held;
    ASSERT_TRUE(held.Holding());
    form_->btnOKClick(nullptr);
    ASSERT_EQ(dialogs_.boxes().size(), 1u);
    EXPECT_EQ(dialogs_.boxes()[0].text, kvtest::kValuesNotStoredText);
    EXPECT_EQ(dialogs_.boxes()[0].caption, "System Setup");
    EXPECT_FALSE(form_->ExitAfterClose);
    EXPECT_EQ(exits_, 0);

    held.Release();
    form_->btnOKClick(nullptr);
    EXPECT_EQ(settings_.QASampleValue, 99);
    EXPECT_EQ(exits_, 1);
}

// The CFT page: shown from the engine's stored settings, the bin-count group only for layouts
// 0, 2 and 3 while the switch is on; its audit lines and stores. A hidden group keeps the count
// in force: it was never set from the engine, so what it holds is no choice of the operator's.
TEST_F(VariantSystemSetup, TheCftPageShowsAuditsAndStoresTheCountEngine)
{
    struct Case {
        int machineType;
        bool cft;
        int count;
        bool shown;
        int item;
    };
    const Case cases[] = {{0, true, 256, true, 3},  {2, true, 32, true, 1},
                          {3, true, 64, true, 2},   {1, true, 20, false, -2},
                          {4, true, 20, false, -2}, {0, false, 20, false, -2}};
    for (const Case& c : cases) {
        machineType_ = c.machineType;
        engine_.ActivateCFT = c.cft;
        engine_.PrintReport = false;
        engine_.ReportBinCount = c.count;
        engine_.SaveSettings();
        engine_.ActivateCFT = !c.cft;  // the activation reloads what is stored
        Open();
        EXPECT_EQ(form_->cbCFT->Checked(), c.cft) << c.machineType;
        EXPECT_EQ(form_->cbPrintReport->Enabled(), c.cft) << c.machineType;
        EXPECT_EQ(form_->grpNoOfBinForR61->Visible(), c.shown) << c.machineType << c.cft;
        if (c.item >= 0) {
            EXPECT_EQ(form_->grpNoOfBinForR61->ItemIndex(), c.item);
        }
    }

    // Layout 1 hides the group: OK keeps 20 whatever the group holds, and writes no line for it.
    Audit().lines.clear();
    form_->grpNoOfBinForR61->setItemIndex(1);
    form_->btnOKClick(nullptr);
    EXPECT_EQ(AuditTails(), std::vector<std::string>{});
    EXPECT_EQ(engine_.ReportBinCount, 20);

    machineType_ = 0;
    engine_.ReportBinCount = 64;
    engine_.ActivateCFT = true;
    engine_.SaveSettings();
    Audit().lines.clear();
    Open();
    form_->cbPrintReport->setChecked(true);
    form_->grpNoOfBinForR61->setItemIndex(1);
    form_->btnOKClick(nullptr);
    const std::vector<std::string> want = {
        R"(System Setup (CFT): "Print Report at End Lot ", Before: "0", After: "1")",
        R"(System Setup (CFT): "R61 - No of Bins in Report  ", Before: "64", After: "32")",
    };
    EXPECT_EQ(AuditTails(), want);
    EXPECT_TRUE(engine_.PrintReport);
    EXPECT_EQ(engine_.ReportBinCount, 32);
    CCFTVarianceCount reloaded;
    reloaded.LoadSettings();
    EXPECT_EQ(reloaded.ReportBinCount, 32) << "saved";
    EXPECT_TRUE(reloaded.PrintReport);
}

// "Search" puts the program picked in force at once and on its page; closing the dialog without
// a choice changes nothing.
TEST_F(VariantSystemSetup, SearchPicksAProgramForItsPage)
{
    settings_.Application2 = "C:\\ipcomm.exe";
    Open();
    dialogs_.answerFile("/opt/mes/mes.exe");
    form_->btnMES->Click();
    EXPECT_EQ(settings_.Application1, "/opt/mes/mes.exe");
    EXPECT_EQ(form_->txtApp1->Text(), "/opt/mes/mes.exe");
    form_->btnSearchApp2->Click();  // no answer: cancelled
    EXPECT_EQ(settings_.Application2, "C:\\ipcomm.exe");
    EXPECT_EQ(form_->txtApp2->Text(), "C:\\ipcomm.exe");
}

}  // namespace
