// The variant module setup window against the soft PLC laid out as the variant's: the rules its
// boxes enforce on each other (a table of clicks with their messages and states), the change
// audit (one line per changed item, in the list's order), OK refused while the machine runs, and
// what OK writes: the modules key, the owners, DB1's module flags and DB52's switches. Also the
// primary's pages on it: the user PLC timers (DB50) and tape abort settings (DB51) with their own
// Change, the page levels, and the collet and clamper pages of OK with "QV".
#include "tests/variant/links/tester/TesterLinkShared.h"
#include "ui/setup/ModuleSetupForm.h"

#include "core/GlobalVariable.h"
#include "links/tester/TestTCPIP.h"
#include "model/BinSorter.h"
#include "model/FlexiBin.h"
#include "model/OtherRejectBinSorter.h"
#include "model/QuelmMaster.h"
#include "platform/registry/Registry.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "plc/ColletOrClamperActivation.h"
#include "tests/support/LoginDropAtBox.h"
#include "tests/support/PressCensus.h"
#include "tests/support/RegistryWriteLock.h"
#include "ui/setup/SetupLinks.h"
#include "plc/PCPLC.h"
#include "plc/PLCTape.h"
#include "plc/PLCTimersDB.h"
#include "plc/PLCUserSettings.h"
#include "plc/PLCUserTimers.h"
#include "station/MotionHold.h"
#include "station/Station.h"
#include "tests/plc/SoftPlcFixture.h"
#include "tests/variant/ui/setup/AuditLines.h"
#include "ui/manual/ModuleTimer.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using setuptest::Audit;

bool ReadKeyBool(const char* name)
{
    TRegistry reg;
    EXPECT_TRUE(reg.OpenKey(TfrmModuleSetupForm::kModulesKey, false));
    return reg.ReadBool(name);
}

class VariantModuleSetup : public SoftPlcFixture {
protected:
    VariantModuleSetup()
    {
        Scans();
        EXPECT_TRUE(db52_.Activate());
        Audit().lines.clear();
        StationAuditTrail.Provide([]() -> IAuditTrail* { return &Audit(); });
        plc_.MachineStopped = true;
        TModuleSetupFormLinks& l = form_->Links;
        l.Plc = &plc_;
        l.Settings = &settings_;
        l.QuelmMaster = &qm_;
        l.FlexiBin = flexi_.get();
        l.OtherReject = &other_;
        l.BinSorter = &sorter_;
        l.ModuleTimer = &timer_;
        l.TcpTester = tester_.get();
        l.Timers = &timers_;
        l.UserTimers = &userTimers_;
        l.Tape = &tape_;
        l.ColletOrClamper = &collets_;
        l.ShowRegisterDB = [this] { ++registerDb_; };
        l.LotOpen = [this] { return lotOpen_; };
        l.BinScannerActivated = [this] { return scanner_; };
        l.TrolleyExchange = [this] { return trolley_; };
        l.SetTrolleyExchange = [this](bool on) { trolley_ = on; };
        l.ExitProgram = [this] { ++exits_; };
    }
    ~VariantModuleSetup() override
    {
        form_.reset();
        tester_.reset();
        kvtest::ResetTesterLinkShared();
        StationAuditTrail.Provide(nullptr);
    }
    void Open()
    {
        form_->FormShow(nullptr);
        form_->FormActivate(nullptr);
        dialogs_.clear();
    }
    // A user's click: the box toggles, then its rule runs.
    static void Click(vcl::TCheckBox* box) { box->setChecked(!box->Checked()); }
    // One bit of DB1 after the PC link's exchange, by the address the variant's documents give
    // it: the PC side's buffer order, S7 byte k at k XOR 1 (table preciser 1's "byte 30 bit 6" is
    // the soft PLC's DBX31.6).
    bool Db1(int byte, int bit)
    {
        EXPECT_EQ(plc_.ExchangeHandshake(), 0);
        return (S7Bytes(1)[size_t(byte ^ 1)] >> bit) & 1;
    }
    // The audit lines after their stamp, staff ID and operator (all lines of one OK share them;
    // the program's audit lines have no staff ID or operator yet), whichever window they name.
    std::vector<std::string> AuditTails() const { return setuptest::AuditTails(""); }

    vcl::ScriptedDialogs dialogs_;
    TGlobalVariable settings_;
    TPCPLC plc_;
    CPLCUserSettings db52_;
    CQuelmMaster qm_;
    CBinSorter sorter_{128};
    COtherRejectBinSorter other_{400};
    std::unique_ptr<CFlexiBin> flexi_ = [this] {
        CFlexiBinLinks links;
        links.Sorter = &sorter_;
        return std::make_unique<CFlexiBin>(128, links);
    }();
    CModuleTimer timer_;
    CPLCTimersDB timers_;
    CPLCUserTimers userTimers_;
    CPLCTape tape_;
    CColletOrClamperActivation collets_;
    std::unique_ptr<TTestTCPIP> tester_ = std::make_unique<TTestTCPIP>(1, &db52_);
    std::unique_ptr<TfrmModuleSetupForm> form_ = std::make_unique<TfrmModuleSetupForm>(nullptr);
    bool lotOpen_ = false, scanner_ = true, trolley_ = false;
    int exits_ = 0, registerDb_ = 0;

    // A control the primary's pages made on the window, by its design name.
    template <class T>
    T* Find(const char* name) const
    {
        auto* c = dynamic_cast<T*>(form_->FindComponent(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    void Login(int level)
    {
        settings_.PasswordOk = level > 0;
        settings_.AccessLevel = std::int16_t(level);
    }
};

// ---- The rules of the boxes ----

using Boxes = std::vector<std::pair<vcl::TCheckBox * TfrmModuleSetupForm::*, bool>>;
struct Msg {
    const char* text;
    const char* caption;
};

struct RuleCase {
    const char* name;
    Boxes before;  // set in this order, their rules running, before the click
    bool lotOpen, scanner;
    vcl::TCheckBox* TfrmModuleSetupForm::*click;
    std::vector<Msg> messages;
    Boxes after;
};

using F = TfrmModuleSetupForm;
constexpr const char* kQm = "QM must be activate first before check this !!";
constexpr const char* kDetape =
    "Detape feature activated!!\nPlease un-check Detape feature first before check this!!";
constexpr const char* kScanner = "Please activate Bin Handheld Scanner before check this !!";

const RuleCase kRuleCases[] = {
    {"ReelAbortWithoutQm",
     {},
     false,
     true,
     &F::cbPartialOrFullReelAbortFeature,
     {{kQm, "Partial / Full Reel Feature"}},
     {{&F::cbPartialOrFullReelAbortFeature, false}}},
    {"ReelAbortWithDetape",
     {{&F::cbSoftwareQuelmMaster, true}, {&F::cbDetapeActivated, true}},
     false,
     true,
     &F::cbPartialOrFullReelAbortFeature,
     {{kDetape, "Partial / Full Reel Feature"}},
     {{&F::cbPartialOrFullReelAbortFeature, false}, {&F::cbDetapeActivated, true}}},
    {"ReelAbortWithUnitId",
     {{&F::cbSoftwareQuelmMaster, true},
      {&F::cbPartialOrFullReelAbortFeatureWithUnitIDInTape, true}},
     false,
     true,
     &F::cbPartialOrFullReelAbortFeature,
     {{"Partial Reel Abort With UnitID in Tape feature activated!!\nPlease un-check first "
       "before check this!!",
       "Partial / Full Reel Feature"}},
     {{&F::cbPartialOrFullReelAbortFeature, false},
      {&F::cbPartialOrFullReelAbortFeatureWithUnitIDInTape, true}}},
    {"ReelAbortWithQmAlone",
     {{&F::cbSoftwareQuelmMaster, true}},
     false,
     true,
     &F::cbPartialOrFullReelAbortFeature,
     {},
     {{&F::cbPartialOrFullReelAbortFeature, true}}},
    {"DetapeWithoutQm",
     {},
     false,
     true,
     &F::cbDetapeActivated,
     {{kQm, "Detape Feature"}},
     {{&F::cbDetapeActivated, false}}},
    {"DetapeWithReelAbort",
     {{&F::cbSoftwareQuelmMaster, true}, {&F::cbPartialOrFullReelAbortFeature, true}},
     false,
     true,
     &F::cbDetapeActivated,
     {{"Partial / Full Reel Abort feature activated!!\nPlease un-check first before check this!!",
       "Detape Feature"}},
     {{&F::cbDetapeActivated, false}, {&F::cbPartialOrFullReelAbortFeature, true}}},
    {"DetapeWithUnitId",
     {{&F::cbSoftwareQuelmMaster, true},
      {&F::cbPartialOrFullReelAbortFeatureWithUnitIDInTape, true}},
     false,
     true,
     &F::cbDetapeActivated,
     {{"Partial / Full Reel Abort With UnitID feature activated!!\nPlease un-check first before "
       "check this!!",
       "Detape Feature"}},
     {{&F::cbDetapeActivated, false}}},
    {"UnitIdWithoutQm",
     {},
     false,
     true,
     &F::cbPartialOrFullReelAbortFeatureWithUnitIDInTape,
     {{"QM must be activate before check this !!", "Partial / Full Reel Feature With UnitID"}},
     {{&F::cbPartialOrFullReelAbortFeatureWithUnitIDInTape, false}}},
    {"UnitIdWithReelAbort",
     {{&F::cbSoftwareQuelmMaster, true}, {&F::cbPartialOrFullReelAbortFeature, true}},
     false,
     true,
     &F::cbPartialOrFullReelAbortFeatureWithUnitIDInTape,
     {{"Partial Or Full Reel Abort Feature activated!!\nPlease un-check this feature first "
       "before check this!!",
       "Partial / Full Reel Feature With UnitID"}},
     {{&F::cbPartialOrFullReelAbortFeatureWithUnitIDInTape, false}}},
    {"UnitIdWithDetape",
     {{&F::cbSoftwareQuelmMaster, true}, {&F::cbDetapeActivated, true}},
     false,
     true,
     &F::cbPartialOrFullReelAbortFeatureWithUnitIDInTape,
     {{kDetape, "Partial / Full Reel Feature With UnitID"}},
     {{&F::cbPartialOrFullReelAbortFeatureWithUnitIDInTape, false}}},
    {"ForceScanWithoutUnitId",
     {{&F::cbSoftwareQuelmMaster, true}},
     false,
     true,
     &F::cbForceNewTapeReelScan,
     {{"Tape Abort Feature [*Optional For SECSGEM UnitID Datalog or New Reel Scan Feature] must "
       "be activate before check this !",
       "Tape Abort Feature"}},
     {{&F::cbForceNewTapeReelScan, false}}},
    {"ForceScanWithUnitId",
     {{&F::cbSoftwareQuelmMaster, true},
      {&F::cbPartialOrFullReelAbortFeatureWithUnitIDInTape, true}},
     false,
     true,
     &F::cbForceNewTapeReelScan,
     {},
     {{&F::cbForceNewTapeReelScan, true}}},
    {"QmBinSummaryWithoutQm",
     {},
     false,
     true,
     &F::cbQMBinSummaryReportFeature,
     {{kQm, "QM Bin Summary Report Feature"}},
     {{&F::cbQMBinSummaryReportFeature, false}}},
    {"FlexiSorterWithoutQm",
     {},
     false,
     true,
     &F::cbFlexiBinSorterActivated,
     {{kQm, "Flexibin Sorter Feature"}},
     {{&F::cbFlexiBinSorterActivated, false}}},
    // The smart bin box carries the sorter box with it: unticked here, whose own rule speaks.
    {"SmartBinWithoutQm",
     {},
     false,
     true,
     &F::cbSmartBinActivated,
     {{kQm, "Flexi Smart Feature"}},
     {{&F::cbSmartBinActivated, false}, {&F::cbFlexiBinSorterActivated, false}}},
    {"SmartBinWithQm",
     {{&F::cbSoftwareQuelmMaster, true}},
     false,
     true,
     &F::cbSmartBinActivated,
     {},
     {{&F::cbSmartBinActivated, true}, {&F::cbFlexiBinSorterActivated, true}}},
    {"TrolleyDuringALotWithoutScanner",
     {},
     true,
     false,
     &F::cbTrolleyExchange,
     {{"Please END this lot first before check this feature !!", "Trolley Exchange Feature"},
      {kScanner, "Trolley Exchange Feature"}},
     {{&F::cbTrolleyExchange, false}}},
    {"TrolleyWithScannerNoLot",
     {},
     false,
     true,
     &F::cbTrolleyExchange,
     {},
     {{&F::cbTrolleyExchange, true}}},
    {"OtherRejectBinScanWithoutScanner",
     {},
     false,
     false,
     &F::cbOtherRejectOrSpecialBinWtBinScanFeature,
     {{kScanner, "Other Reject Or Special Bin Label Scan With Bin Scan Feature"}},
     {{&F::cbOtherRejectOrSpecialBinWtBinScanFeature, false}}},
    // The primary's turret rule: one side disabled at a time, the procedure when one is.
    {"TurretBWithTheASideDisabled",
     {{&F::cbDisableTurretA, true}},
     false,
     true,
     &F::cbDisableTurretB,
     {{"Warning: Disable Turret Side A checkbox had checked !!\nPlease un-check Disable Turret "
       "Side A checkbox first before check this!!",
       "Turret Maintenance Side B"}},
     {{&F::cbDisableTurretB, false}, {&F::cbDisableTurretA, true}}},
    {"TurretAAlone",
     {},
     false,
     true,
     &F::cbDisableTurretA,
     {{"Please follow procedure as below:\nClick OK button at module setup to save setting "
       "!!\nExit KAVRON and re-launch KAVRON !!\nPress E-Stop switch for 1 second and release it "
       "!!\nPerform stepper and servo reference !!",
       "Turret Maintenance Side A"}},
     {{&F::cbDisableTurretA, true}}},
    {"TapeStationReportWithDetape",
     {{&F::cbSoftwareQuelmMaster, true}, {&F::cbDetapeActivated, true}},
     false,
     true,
     &F::cbTapeStationReportActivation,
     {{"Please un-check Detape or Partial Reel Abort feature first before check this!!",
       "Tape Station Report Feature"}},
     {{&F::cbTapeStationReportActivation, false}, {&F::cbDetapeActivated, false}}},
};

TEST_F(VariantModuleSetup, EachRuleClickGivesItsMessagesAndLeavesItsBoxes)
{
    Open();
    for (const RuleCase& c : kRuleCases) {
        SCOPED_TRACE(c.name);
        // A fresh form per case: the boxes start from the owners' defaults.
        form_ = std::make_unique<TfrmModuleSetupForm>(nullptr);
        form_->Links = TModuleSetupFormLinks{};
        form_->Links.LotOpen = [this] { return lotOpen_; };
        form_->Links.BinScannerActivated = [this] { return scanner_; };
        lotOpen_ = c.lotOpen;
        scanner_ = c.scanner;
        for (auto [box, on] : c.before) (form_.get()->*box)->setChecked(on);
        dialogs_.clear();
        Click(form_.get()->*c.click);
        const auto boxes = dialogs_.boxes();
        ASSERT_EQ(boxes.size(), c.messages.size());
        for (size_t i = 0; i < boxes.size(); ++i) {
            EXPECT_EQ(boxes[i].text, c.messages[i].text) << i;
            EXPECT_EQ(boxes[i].caption, c.messages[i].caption) << i;
        }
        for (auto [box, on] : c.after) EXPECT_EQ((form_.get()->*box)->Checked(), on);
    }
}

TEST_F(VariantModuleSetup, UntickingATickedFlexiSorterWithoutQmStillSpeaksAndTheHiwinBoxesFollow)
{
    Open();
    form_->cbSoftwareQuelmMaster->setChecked(true);
    form_->cbFlexiBinSorterActivated->setChecked(true);
    form_->cbSoftwareQuelmMaster->setChecked(false);
    dialogs_.clear();
    Click(form_->cbFlexiBinSorterActivated);
    ASSERT_EQ(dialogs_.count(), 1u);
    EXPECT_EQ(dialogs_.last().text, kQm);
    EXPECT_EQ(dialogs_.last().caption, "Flexibin Sorter Feature");
    EXPECT_FALSE(form_->cbFlexiBinSorterActivated->Checked());

    // A station and its HIWIN motor, silently.
    Click(form_->cbTS[2]);
    Click(form_->cbActivateHiwinTapeMotor[2]);
    EXPECT_TRUE(form_->cbActivateHiwinTapeMotor[2]->Checked());
    Click(form_->cbTS[2]);
    EXPECT_FALSE(form_->cbActivateHiwinTapeMotor[2]->Checked());
    Click(form_->cbActivateHiwinTapeMotor[3]);  // station 4 is not in the machine
    EXPECT_FALSE(form_->cbActivateHiwinTapeMotor[3]->Checked());
    EXPECT_EQ(dialogs_.count(), 1u);

    // The tape station datalog group shows with its box.
    form_->cbTapeStationReportActivation->setChecked(true);
    EXPECT_TRUE(form_->editQMShareTapeDatalogPath->Visible());
    form_->cbTapeStationReportActivation->setChecked(false);
    EXPECT_FALSE(form_->editQMShareTapeDatalogPath->Visible());
}

TEST_F(VariantModuleSetup, AStoredSorterWithoutQmIsRefusedWhileLoadingAndOkStoresItOff)
{
    flexi_->SetSorterActivated(true);
    form_->FormShow(nullptr);
    form_->FormActivate(nullptr);
    ASSERT_EQ(dialogs_.count(), 1u);
    EXPECT_EQ(dialogs_.last().text, kQm);
    EXPECT_EQ(dialogs_.last().caption, "Flexibin Sorter Feature");
    EXPECT_FALSE(form_->cbFlexiBinSorterActivated->Checked());
    form_->btnOKClick(nullptr);
    ASSERT_EQ(AuditTails().size(), 1u);
    EXPECT_EQ(AuditTails()[0],
              "Module Setup (Software): \"Activate FlexiBin Sorter (DB 108, 118 && 128) \", "
              "Before: \"1\", After: \"0\"");
    EXPECT_FALSE(flexi_->SorterActivated);
}

// ---- Audit and OK ----

// The press sweep of the window while its OK waits in its last box ("Setting saved !", the values
// stored, the exit to come): each control the window offers is pressed (OK again and the close
// among them), every box accepted. Each is refused with a box or does nothing: the program is
// ended once, after the box. The OK pressed inside another step's wait (an end lot) is refused
// and ends nothing.
TEST_F(VariantModuleSetup, EachPressWhileItsOkWaitsIsRefusedOrDoesNothing)
{
    const unsigned seed = kvtest::RecordPressSweepSeed();
    SCOPED_TRACE(kvtest::PressSweepRepeat(seed));
    const auto ok = [&](const std::vector<kvtest::Press>& presses) {
        Open();
        exits_ = 0;
        int exitsInBox = -1;
        {
            kvtest::LoginDropAtBox pressing("Setting saved !", [&] {
                kvtest::PressEach(presses);
                exitsInBox = exits_;
            });
            form_->btnOKClick(nullptr);
            EXPECT_TRUE(pressing.Dropped()) << "no last box";
        }
        EXPECT_EQ(exitsInBox, 0) << "the program was ended inside the OK";
        return exits_;
    };
    ASSERT_EQ(ok({}), 1);
    Open();
    std::vector<kvtest::Press> presses =
        kvtest::PressSample(kvtest::PressCensus({form_.get()}), seed, 8);
    presses.push_back({"OK again", [this] { form_->btnOKClick(nullptr); }});
    presses.push_back({"close", [this] { form_->Close(); }});
    EXPECT_EQ(ok(presses), 1);
    EXPECT_TRUE(kvtest::RefusedInside(dialogs_, "Module Setup", "module setup"));

    Open();
    exits_ = 0;
    {
        const station::MotionHold ending("end lot");
        form_->btnOKClick(nullptr);
    }
    EXPECT_TRUE(kvtest::RefusedInside(dialogs_, "Module Setup", "end lot"));
    EXPECT_EQ(exits_, 0);
    EXPECT_FALSE(form_->SettingsSaved);
}

TEST_F(VariantModuleSetup, OkWritesOneAuditLineForEachChangedItemInTheListsOrderThenStores)
{
    Open();
    form_->btnOKClick(nullptr);
    EXPECT_TRUE(Audit().lines.empty()) << "nothing changed, nothing written";
    EXPECT_EQ(exits_, 1);

    form_->cbTS[2]->setChecked(true);
    form_->SaveModuleSettings();
    settings_.ActivatedTS3 = true;
    Open();
    Click(form_->cbTS[2]);
    // Clicked in another order than the list's.
    Click(form_->cbActivateReadMcCycleOrTestTimeFromDB98);
    form_->meditPurgeBinRetestQtyLimit->setText("07");
    form_->meditBinFullReachThreshold->setText("00012");
    Click(form_->cbActivateTapePocketIndexSignal);
    Click(form_->cbTablePreciser[0]);
    form_->edtVision[1]->setText("Side");
    form_->edtVision[0]->setText("Top");
    Click(form_->cbTS[0]);
    Click(form_->cbActivateHiwinTapeMotor[0]);
    Click(form_->cbEOTOptions);
    Click(form_->cbActivateTesterFullTcpFeature);
    Audit().lines.clear();
    form_->btnOKClick(nullptr);

    const std::vector<std::string> expected = {
        "Module Setup (TapeStations): \"Tape Station No 1 \", Before: \"0\", After: \"1\"",
        "Module Setup (TapeStations): \"Tape Station No 3 \", Before: \"1\", After: \"0\"",
        "Module Setup (Precisers): \"Table Preciser Station No 1 \", Before: \"0\", After: \"1\"",
        "Module Setup: \"Vision1 Description (Vision)\", Before: \"\", After: \"Top\"",
        "Module Setup (Vision): \"Vision2 Description \", Before: \"\", After: \"Side\"",
        "Module Setup (Software): \" Activate Tape Pocket Index Signal (Internal) \", Before: "
        "\"0\", After: \"1\"",
        "Module Setup (Software): \"Activate TCPIP Test Result Only \", Before: \"0\", After: "
        "\"1\"",
        "Module Setup (Software): \"Activate Tester TCP/IP Full Feature (SOT, EOM, EOT) \", "
        "Before: \"0\", After: \"1\"",
        "Module Setup (Bin Full Reach Threshold): \"Bin Full Reach Threshold \", Before: \"0\", "
        "After: \"12\"",
        "Module Setup (Software - Purge Bin Retest Qty Limit): \"Purge Bin Retest Qty Limit \", "
        "Before: \"0\", After: \"7\"",
        "Module Setup (Software - Read Machine Cycle Time Or Test Time From DB): \"Activate Read "
        "Machine Cycle / Test Time From DB (*Optional) \", Before: \"0\", After: \"1\"",
        "Module Setup (Tape1 - Hiwin Motor): \"Hiwin Tape1 Motor Activation \", Before: \"0\", "
        "After: \"1\"",
    };
    EXPECT_EQ(AuditTails(), expected);

    // Stored, and the closing message before the program's exit.
    EXPECT_TRUE(ReadKeyBool("TS1Module"));
    EXPECT_TRUE(ReadKeyBool("TablePreciser1"));
    EXPECT_TRUE(ReadKeyBool("ActivateTapePocketIndexSignal"));
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(TfrmModuleSetupForm::kModulesKey, false));
        EXPECT_EQ(reg.ReadString("VisionDesc1"), "Top");
    }
    EXPECT_TRUE(form_->ActivateTapePocketIndexSignal);
    EXPECT_EQ(other_.PurgeBinRetestQtyLimit, 7);
    EXPECT_EQ(flexi_->BinFullReachThreshold, 12);
    EXPECT_TRUE(timer_.ActivateReadMcCycleTestTime.load());
    EXPECT_TRUE(settings_.ActivateHiwinTape1Motor);
    // A station put in does not activate its tape page; one taken out deactivates it.
    EXPECT_FALSE(settings_.ActivatedTS1);
    EXPECT_FALSE(settings_.ActivatedTS3);
    EXPECT_EQ(dialogs_.last().caption, "Module Setup");
    EXPECT_EQ(dialogs_.last().text,
              "Note: Setting saved !\nKavron will be close for setting to be taken effect.\nAfter "
              "re-launch Kavron, please perform stepper and servo reference");
    EXPECT_TRUE(form_->SettingsSaved);
    EXPECT_EQ(exits_, 2);

    // DB52: the switches of the TCP tester links; DB1: the added module flags at their S7
    // addresses (table preciser 1 at DBX30.6).
    Scans();
    EXPECT_EQ(Get("DB52.DBX151.7"), 1);
    EXPECT_EQ(Get("DB52.DBX156.2"), 1);
    form_->ApplyModuleFlags();
    EXPECT_TRUE(Db1(30, 6));
    EXPECT_FALSE(Db1(30, 7));
    EXPECT_EQ(Get("DB1.DBX31.6"), 1) << "the soft PLC's own S7 address";
}

TEST_F(VariantModuleSetup, TheAddedModuleFlagsReachDb1AtTheirAddresses)
{
    Open();
    struct Case {
        vcl::TCheckBox* box;
        int byte, bit;
    };
    const Case cases[] = {
        {form_->cbTablePreciser[1], 30, 7},  {form_->cbTablePreciser[2], 29, 0},
        {form_->cbTablePreciser[3], 29, 1},  {form_->cbTurnerPreciser[0], 29, 2},
        {form_->cbTurnerPreciser[3], 29, 5}, {form_->cbTopTurner[0], 29, 6},
        {form_->cbTopTurner[1], 29, 7},      {form_->cbTopTurner[2], 28, 0},
        {form_->cbTopTurner[3], 28, 1},      {form_->cbVision[6], 28, 4},
        {form_->cbVision[7], 28, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box->Name().c_str());
        c.box->setChecked(true);
        form_->ApplyModuleFlags();
        EXPECT_TRUE(Db1(c.byte, c.bit));
        c.box->setChecked(false);
        form_->ApplyModuleFlags();
        EXPECT_FALSE(Db1(c.byte, c.bit));
    }
}

TEST_F(VariantModuleSetup, OkWhileTheMachineRunsIsRefusedAndAppliesNothing)
{
    Open();
    plc_.MachineStopped = false;
    Click(form_->cbTS[1]);
    Click(form_->cbActivateTesterFullTcpFeature);
    form_->meditPurgeBinRetestQtyLimit->setText("09");
    form_->btnOKClick(nullptr);
    ASSERT_EQ(dialogs_.count(), 1u);
    EXPECT_EQ(dialogs_.last().text, "Not allow to click OK while machine is running !!");
    EXPECT_EQ(dialogs_.last().caption, "Module Setup");
    EXPECT_TRUE(Audit().lines.empty());
    EXPECT_FALSE(ReadKeyBool("TS2Module"));
    EXPECT_EQ(other_.PurgeBinRetestQtyLimit, 0);
    EXPECT_FALSE(TTestTCPIP::ActivateTesterFullTcpIpFeature.load());
    Scans();
    EXPECT_EQ(Get("DB52.DBX156.2"), 0);
    EXPECT_FALSE(form_->SettingsSaved);
    EXPECT_EQ(exits_, 0);

    // Stopped, the same OK goes through.
    plc_.MachineStopped = true;
    form_->btnOKClick(nullptr);
    EXPECT_TRUE(ReadKeyBool("TS2Module"));
    EXPECT_EQ(exits_, 1);
}

// A settings file that takes nothing now (another process holds it): the OK stores the values
// but neither says them saved nor ends the program for a restart that would bring back the
// values before them; once the file is free the next OK does.
TEST_F(VariantModuleSetup, OkWhoseValuesTheHeldSettingsFileDoesNotTakeKeepsTheWindowOpen)
{
    Open();
    Click(form_->cbTS[1]);
    kvtest::HeldSettingsStore held;
    ASSERT_TRUE(held.Holding());
    form_->btnOKClick(nullptr);
    ASSERT_EQ(dialogs_.count(), 1u);
    EXPECT_EQ(dialogs_.last().text, kvtest::kValuesNotStoredText);
    EXPECT_EQ(dialogs_.last().caption, "Module Setup");
    EXPECT_FALSE(form_->SettingsSaved);
    EXPECT_EQ(exits_, 0);

    held.Release();
    form_->btnOKClick(nullptr);
    EXPECT_TRUE(ReadKeyBool("TS2Module"));
    EXPECT_TRUE(form_->SettingsSaved);
    EXPECT_EQ(exits_, 1);
}

TEST_F(VariantModuleSetup, ALetterInTheErrorResetByteStopsOkBeforeAnyAuditLineWithNothingStored)
{
    ASSERT_TRUE(timers_.SetSealingTime(80));
    Open();
    EXPECT_EQ(form_->txtTimerSealing->Text(), "80");
    Click(form_->cbTS[4]);
    form_->edtErrorResetByte->setText("4x");
    form_->btnOKClick(nullptr);
    ASSERT_EQ(dialogs_.count(), 1u);
    EXPECT_EQ(dialogs_.last().text, "Error Reset byte must be number");
    EXPECT_EQ(dialogs_.last().caption, "PLC");
    EXPECT_EQ(form_->ctlPageCtrlModuleSetup->ActivePage(), form_->Sheets[10]);
    EXPECT_TRUE(AuditTails().empty());
    EXPECT_FALSE(ReadKeyBool("TS5Module"));
    EXPECT_FALSE(form_->SettingsSaved);
    EXPECT_EQ(exits_, 0);

    // Letters in the sealing time are refused the same way, not sent as 0.
    form_->edtErrorResetByte->setText("4");
    form_->txtTimerSealing->setText("12a");
    dialogs_.clear();
    form_->btnOKClick(nullptr);
    ASSERT_EQ(dialogs_.count(), 1u);
    EXPECT_EQ(dialogs_.last().text, "Sealing Time must be number");
    EXPECT_EQ(dialogs_.last().caption, "Timers");
    EXPECT_EQ(timers_.SealingTime, 80u);
    EXPECT_FALSE(ReadKeyBool("TS5Module"));
    EXPECT_TRUE(AuditTails().empty());

    // A number goes to DB10.DBW38 as S5TIME on the 10 ms base; the accepted OK writes each
    // changed item's line once.
    form_->txtTimerSealing->setText("120");
    form_->btnOKClick(nullptr);
    EXPECT_EQ(AuditTails(),
              (std::vector<std::string>{
                  "Module Setup (TapeStations): \"Tape Station No 5 \", Before: \"0\", After: "
                  "\"1\"",
                  "Module Setup (Timers): \"Sealing Time (For Old M/C) \", Before: \"80\", After: "
                  "\"120\""}));
    EXPECT_EQ(timers_.SealingTime, 120u);
    EXPECT_EQ(Get("DB10.DBW38"), 0x0012);
    EXPECT_EQ(exits_, 1);
}

TEST_F(VariantModuleSetup, AnActivationDiscardsWhatWasNotSavedAndShowsTheTapeStations)
{
    Open();
    form_->ctlPageCtrlModuleSetup->setActivePage(form_->Sheets[9]);
    Click(form_->cbTS[0]);
    Click(form_->cbActivateReadMcCycleOrTestTimeFromDB98);
    auto* position =
        dynamic_cast<vcl::TCheckBox*>(form_->FindComponent("ChkBoxColletOrClamper40MT2Inactive"));
    ASSERT_NE(position, nullptr);
    position->setChecked(true);
    form_->FormActivate(nullptr);
    EXPECT_FALSE(form_->cbTS[0]->Checked());
    EXPECT_FALSE(form_->cbActivateReadMcCycleOrTestTimeFromDB98->Checked());
    EXPECT_FALSE(position->Checked()) << "the collet positions are reloaded too";
    EXPECT_EQ(form_->ctlPageCtrlModuleSetup->ActivePage(), form_->Sheets[0]);
    EXPECT_EQ(form_->Sheets[0]->Caption(), "Tape Stations");
    EXPECT_EQ(form_->Sheets[9]->Caption(), "Software 2");

    // A stored machine type the four items cannot show selects the last, and OK stores 3.
    int saved = -1;
    form_->Links.MachineType = [] { return 5; };
    form_->Links.SaveMachineType = [&saved](int type) { saved = type; };
    form_->FormActivate(nullptr);
    EXPECT_EQ(form_->grpMachineType->ItemIndex(), 3);
    Audit().lines.clear();
    form_->btnOKClick(nullptr);
    EXPECT_EQ(AuditTails(),
              std::vector<std::string>{"Module Setup (Machine Type): \"Machine Type \", Before: "
                                       "\"RV71\", After: \"RV71\""});
    EXPECT_EQ(saved, 3);
}

}  // namespace

namespace {

TEST_F(VariantModuleSetup, CancelPutsTheKeyBackAndTheCloseTheReelAbortBoxesWithoutAuditOrExit)
{
    qm_.SetActivated(true);
    qm_.SetPartialOrFullReelAbortFeatureWithUnitIDInTape(true);
    Open();
    EXPECT_TRUE(form_->cbPartialOrFullReelAbortFeatureWithUnitIDInTape->Checked());
    Click(form_->cbTS[5]);
    Click(form_->cbForceNewTapeReelScan);
    Click(form_->cbPartialOrFullReelAbortFeatureWithUnitIDInTape);
    form_->btnCancelClick(nullptr);
    EXPECT_FALSE(form_->cbTS[5]->Checked());
    EXPECT_TRUE(form_->cbPartialOrFullReelAbortFeatureWithUnitIDInTape->Checked());
    EXPECT_FALSE(form_->cbForceNewTapeReelScan->Checked());
    EXPECT_TRUE(Audit().lines.empty());
    EXPECT_FALSE(qm_.ForceNewTapeReelScan);
    EXPECT_EQ(exits_, 0);
}

}  // namespace

// ---- The primary's pages on this window ----

namespace {

TEST_F(VariantModuleSetup, TheUserPlcTimersChangeSendsDb50AtOnceWithItsOwnLines)
{
    Open();
    Find<vcl::TCheckBox>("chkActivateUserPLCTimers")->setChecked(true);
    // 999 on the 10 s base is 0x3999, 5 on 100 ms 0x1005 (S5TIME: BCD value, base in bits 12-13).
    Find<vcl::TMaskEdit>("meditTimerSet1")->setText("999");
    Find<vcl::TComboBox>("cmbTimeBase1")->setItemIndex(3);
    Find<vcl::TMaskEdit>("meditTimerSet2")->setText("005");
    Find<vcl::TComboBox>("cmbTimeBase2")->setItemIndex(1);
    const long stored = Get("DB50.DBW0");
    dialogs_.answer(vcl::IDNO);
    Find<vcl::TButton>("btnChangeUserPLCTimers")->Click();
    EXPECT_EQ(dialogs_.last().text, "Proceed to do changes on user PLC timers setting?");
    EXPECT_EQ(dialogs_.last().caption, "frmModuleSetup->User PLC Timers");
    EXPECT_TRUE(Audit().lines.empty()) << "No changes nothing";
    EXPECT_EQ(Get("DB50.DBW0"), stored);

    dialogs_.answer(vcl::IDYES);
    Find<vcl::TButton>("btnChangeUserPLCTimers")->Click();
    EXPECT_EQ(Get("DB50.DBW0"), 0x3999);
    EXPECT_EQ(Get("DB50.DBW2"), 0x1005);
    ASSERT_EQ(AuditTails().size(), 3u) << "the switch and the two timers";
    EXPECT_EQ(AuditTails()[0],
              "Module Setup (User PLC Timers): \"Activate User PLC timers \", Before: \"0\", "
              "After: \"1\"");
    EXPECT_NE(AuditTails()[1].find("TimeSet1 Before: \"10\", After: \"999\", TimeBase1 Before: "
                                   "\"10ms\", After: \"10s\""),
              std::string::npos)
        << AuditTails()[1];

    // OK neither audits nor stores the page again; the close unticks "Change timer labels".
    Find<vcl::TCheckBox>("chkAllowChangeTimerLabels")->setChecked(true);
    Audit().lines.clear();
    form_->btnOKClick(nullptr);
    EXPECT_TRUE(Audit().lines.empty());
    EXPECT_FALSE(Find<vcl::TCheckBox>("chkAllowChangeTimerLabels")->Checked());
    EXPECT_EQ(exits_, 1);
}

// The primary's pages keep their rule here: the login may change while a Change's question waits,
// and the one answering it must still hold the window's level; nothing is sent, stored or
// audited.
TEST_F(VariantModuleSetup, APagesChangeAnsweredAfterTheLevelDroppedWritesNothing)
{
    static TGlobalVariable* settings = nullptr;
    settings = &settings_;
    StationGlobalVar.Provide([]() -> TGlobalVariable* { return settings; });
    struct Case {
        const char* button;
        const char* question;
        const char* activate;
        const char* field;
        const char* word;
    };
    const Case cases[] = {
        {"btnChangeUserPLCTimers", "Proceed to do changes on user PLC timers setting?",
         "chkActivateUserPLCTimers", "meditTimerSet1", "DB50.DBW0"},
        {"btnChangePLCTape", "Proceed to do changes on PLC Tape settings?", "chkActivatePLCTape",
         "meditTapeAbortLeaderQty1", "DB51.DBW0"}};
    for (const Case& c : cases) {
        for (const int drop : {5, 0}) {
            SCOPED_TRACE(std::string(c.button) + " to level " + std::to_string(drop));
            Login(10);
            const setup::ModalOpening opened(form_.get(), 9);
            Open();
            Find<vcl::TCheckBox>(c.activate)->setChecked(true);
            Find<vcl::TMaskEdit>(c.field)->setText("044");
            Set(c.word, 7);
            dialogs_.answer(vcl::IDYES);
            kvtest::LoginDropAtBox box(c.question, [&] { Login(drop); });
            Find<vcl::TButton>(c.button)->Click();
            EXPECT_TRUE(box.Dropped());
            ASSERT_EQ(dialogs_.boxes().size(), 2u);
            EXPECT_NE(dialogs_.boxes()[1].text.find("Master password is not valid !"),
                      std::string::npos)
                << dialogs_.boxes()[1].text;
            EXPECT_EQ(Get(c.word), 7);
            EXPECT_TRUE(Audit().lines.empty());
        }
    }
    StationGlobalVar.Provide(nullptr);
}

TEST_F(VariantModuleSetup, TheTapeStationsPageIsForTheTapeLevelAndItsChangeSendsDb51)
{
    // Not logged in: hidden and disabled; below the tape settings' level (9) too.
    tape_.CutterActivateOption = true;
    Open();
    EXPECT_FALSE(form_->Sheets[0]->TabVisible());
    EXPECT_FALSE(form_->Sheets[0]->Enabled());
    // Every showing sends the stored cutter option to DB51.DBX12.5.
    EXPECT_EQ(Get("DB51.DBX12.5"), 1);
    Login(8);
    Open();
    EXPECT_FALSE(form_->Sheets[0]->TabVisible());
    Login(9);
    Open();
    EXPECT_TRUE(form_->Sheets[0]->TabVisible());
    EXPECT_TRUE(form_->Sheets[0]->Enabled());
    EXPECT_EQ(Find<vcl::TGroupBox>("grpAbortSettings")->Parent(), form_->Sheets[0]);

    // AB1's leader and AB2's pre-leader quantities: DB51.DBW0 and DBW10, once activated.
    Find<vcl::TCheckBox>("chkActivatePLCTape")->setChecked(true);
    Find<vcl::TMaskEdit>("meditTapeAbortLeaderQty1")->setText("044");
    Find<vcl::TMaskEdit>("meditTapeAbortPreLeaderQty2")->setText("033");
    dialogs_.answer(vcl::IDYES);
    Find<vcl::TButton>("btnChangePLCTape")->Click();
    EXPECT_EQ(dialogs_.boxes().at(0).text, "Proceed to do changes on PLC Tape settings?");
    EXPECT_EQ(dialogs_.boxes().at(0).caption, "frmModuleSetup->User PLC Tape");
    EXPECT_EQ(Get("DB51.DBW0"), 44);
    EXPECT_EQ(Get("DB51.DBW10"), 33);
    EXPECT_EQ(Get("DB51.DBX12.5"), 1);
    EXPECT_EQ(AuditTails(),
              (std::vector<std::string>{
                  "Module Setup (Tape Stations - Abort Settings): \"Abort Leader Qty1 \", Before: "
                  "\"0\", After: \"44\"",
                  "Module Setup (Tape Stations - Abort Settings): \"Abort PreLeader Qty2 \", "
                  "Before: \"0\", After: \"33\"",
                  "Module Setup (Tape Stations - Abort Settings): \"Activate PLC Tape Settings \", "
                  "Before: \"0\", After: \"1\""}));

    // Register DB on the "PLC" page opens the block list.
    EXPECT_EQ(form_->btnRegisterDB->Parent(), form_->Sheets[10]);
    form_->btnRegisterDB->Click();
    EXPECT_EQ(registerDb_, 1);
}

TEST_F(VariantModuleSetup, OkStoresChangedColletPositionsAndSendsQvBeforeTheHiwinStep)
{
    Login(9);
    Open();
    for (size_t i = 14; i < 17; ++i) EXPECT_FALSE(form_->Sheets[i]->TabVisible()) << i;
    Login(10);
    Open();
    for (size_t i = 14; i < 17; ++i) EXPECT_TRUE(form_->Sheets[i]->TabVisible()) << i;
    EXPECT_EQ(form_->Sheets[14]->Caption(), "Maintenance 2 (Optional)");

    Click(form_->cbTS[0]);
    Click(form_->cbActivateHiwinTapeMotor[0]);
    Find<vcl::TCheckBox>("ChkBoxColletOrClamper5MT1Inactive")->setChecked(true);
    Find<vcl::TCheckBox>("ChkBoxColletOrClamper3MT3Inactive")->setChecked(true);
    // The soft PLC does not take the request: its box and the window's; the positions before it
    // are stored, the HIWIN settings are not, the window stays open.
    Sim("FAULT DB9 UNWRITABLE");
    form_->btnOKClick(nullptr);
    const std::vector<std::string> lines = {
        "Module Setup (TapeStations): \"Tape Station No 1 \", Before: \"0\", After: \"1\"",
        "Module Setup (Tape1 - Hiwin Motor): \"Hiwin Tape1 Motor Activation \", Before: \"0\", "
        "After: \"1\"",
        "Machine Data Setup (Clamp Or Collet MT1): \"Clamp Or Collet MT1 No: 5 \", Before: \"0\", "
        "After: \"1\"",
        "Machine Data Setup (Clamp Or Collet MT3): \"Clamp Or Collet MT3 No: 3 \", Before: \"0\", "
        "After: \"1\""};
    EXPECT_EQ(AuditTails(), lines);
    EXPECT_EQ(Get("DB107.DBW332"), 1);  // DBW(322 + 2p)
    EXPECT_EQ(Get("DB127.DBW328"), 1);
    EXPECT_TRUE(collets_.GetMT1Deactivation(5));
    EXPECT_TRUE(ReadKeyBool("TS1Module"));
    ASSERT_FALSE(dialogs_.boxes().empty());
    EXPECT_EQ(dialogs_.last().text,
              "Fail to send \"QV\" manual mode command to PLC for Collet Or Clamper Deactivation "
              "!\nPlease contact for vendor support !");
    EXPECT_EQ(dialogs_.last().caption, "Module Setup - Collet Or Clamper Deactivation");
    EXPECT_FALSE(settings_.ActivateHiwinTape1Motor);
    EXPECT_FALSE(form_->SettingsSaved);
    EXPECT_EQ(exits_, 0);

    // Taken at the next OK, which has no position left to audit.
    Sim("FAULT DB9 CLEAR");
    Scans();
    Audit().lines.clear();
    dialogs_.clear();
    form_->btnOKClick(nullptr);
    Scans();
    EXPECT_EQ(LogCount("REQUEST DBX35.6"), 1u);
    EXPECT_EQ(AuditTails(), std::vector<std::string>{lines[1]})
        << "the station was stored by the first OK, the HIWIN box was not; the positions were";
    EXPECT_TRUE(settings_.ActivateHiwinTape1Motor);
    EXPECT_TRUE(form_->SettingsSaved);
    EXPECT_EQ(exits_, 1);
}

}  // namespace
