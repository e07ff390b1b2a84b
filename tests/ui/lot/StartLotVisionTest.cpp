// The lot start's vision recipe transfer against two vision simulators on ptys: who is told which
// lot name and recipe, in which order, and what each lot flow shows when a vision refuses.
#include "core/GlobalVariable.h"
#include "hostlink/HostFileLink.h"
#include "links/tester/StatusIndication.h"
#include "links/vision/Vision.h"
#include "model/CreateNewLot.h"
#include "model/LotID.h"
#include "platform/db/Table.h"
#include "platform/serial/ComDevice.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "plc/PCPLC.h"
#include "sim/vision/VisionSim.h"
#include "tests/support/EventLoop.h"
#include "tests/support/PressCensus.h"
#include "tests/support/PtyPair.h"
#include "model/DMChip.h"
#include "tests/ui/lot/LotStartFixture.h"
#include "ui/lot/StartLot.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace std::chrono_literals;
using V = TfrmStartLot::VisionTransfer;
using Frames = std::vector<std::string>;

// Vision A on COM1 and vision B on COM2, each a simulator of the chosen kind; the wait dialog's
// script pumps events until a link's answer ends the wait, as the modal loop does.
struct VisionRig {
    // The port settings count from zero: VisionComPort 0 must reach the resolver as COM1 and
    // VisionComPort2 1 as COM2, or a port finds no pty. The resolver, both simulators and the
    // window's links are set up before the two opens, so an open that needs one finds it. Both
    // settings and machineType are kept by reference, so the caller's objects must outlive the rig
    // and later changes to them are seen.
    VisionRig(TGlobalVariable& settings, const int& machineType, visionsim::Kind kind,
              const visionsim::Knobs& knobsA, const visionsim::Knobs& knobsB)
    {
        // The resolver is process-wide and captures this rig, so two rigs must not be alive at
        // once. A port number other than 1 or 2 gets an empty device name.
        serial::SetComDeviceResolver([this](unsigned n) {
            return n == 1 ? a.DevicePath() : n == 2 ? b.DevicePath() : std::string();
        });
        // The callback lets the simulator drop its own line: a HANGUP command to it ends in the
        // pty's HangUp.
        simA =
            std::make_unique<visionsim::VisionSim>(a.FarFd(), kind, knobsA, [this] { a.HangUp(); });
        simB =
            std::make_unique<visionsim::VisionSim>(b.FarFd(), kind, knobsB, [this] { b.HangUp(); });
        form.Links.Settings = [&settings] { return &settings; };
        form.Links.MachineType = [&machineType] { return machineType; };
        form.Links.StatusDialog = [this]() -> vcl::TForm* { return &status; };
        EXPECT_TRUE(form.OpenVision1Port());
        EXPECT_TRUE(form.OpenVision2Port());
    }
    // Runs before the members are destroyed, so no port can be resolved through a rig whose ptys
    // are gone.
    ~VisionRig() { serial::SetComDeviceResolver({}); }

    // The declaration order matters, since members are destroyed in reverse: the simulators go
    // first while their ptys are still open, then the vision window, then the status window its
    // link points to, and the ptys last.
    kvtest::PtyPair a, b;
    TfrmStatusIndication status{nullptr};
    TfrmVision form{nullptr};
    std::unique_ptr<visionsim::VisionSim> simA, simB;
};

// Holds one lot start window and its settings, and leaves the rig to each test, because the
// settings and the refusals differ. A test builds its rig, points form_->Vision at it and calls
// the transfer, which runs its waits through the scripted status dialog before it returns.
class StartLotVision : public ::testing::Test {
protected:
    StartLotVision()
    {
        // The global pointer borrows dm_; the destructor takes it back before dm_ is freed.
        clsDMChip = dm_.get();
        settings_.VisionComPort = 0;
        settings_.VisionComPort2 = 1;
        settings_.ChipType = "CHIP1";
        form_->Settings = &settings_;
        form_->HistoryLog = [this](const AnsiString& line) { history_.push_back(line); };
        // The script returns once a link has set a modal result, and the 5000 ms bound keeps a
        // missing answer from hanging the test run.
        dialogs_.onModal("frmStatusIndication", [](vcl::TForm& f) {
            kvtest::SpinUntil([&] { return f.ModalResult() != vcl::mrNone; }, 5000ms);
        });
    }
    ~StartLotVision() override { clsDMChip = nullptr; }

    // The lot start's own boxes, not the vision window's.
    std::vector<std::string> TransferBoxes() const
    {
        // rfind with position 0 is a starts-with test, so it takes both the "Start Lot - Vision
        // Recipe Transfer" and the "Start Lot - Vision B Recipe Transfer" captions. Each entry is
        // joined as "caption: text", in the order shown.
        std::vector<std::string> out;
        for (const auto& box : dialogs_.boxes())
            if (box.caption.rfind("Start Lot - Vision", 0) == 0)
                out.push_back(box.caption + ": " + box.text);
        return out;
    }
    // Waits for the expected number of entries but returns the whole log, so a surplus frame that
    // has arrived fails the comparison as a missing one does.
    static Frames Sent(const visionsim::VisionSim& sim, std::size_t count)
    {
        // The result of the wait is not needed: after a timeout the log is short and the caller's
        // comparison shows what was missing.
        sim.WaitForLog(count, 1000ms);
        return sim.Log();
    }

    vcl::ScriptedDialogs dialogs_;
    std::unique_ptr<TclsDMChip> dm_ = std::make_unique<TclsDMChip>(nullptr);
    TGlobalVariable settings_;
    // A member rather than a local, because the rig's MachineType link reads it by reference each
    // time it is asked.
    int machineType_ = 0;
    std::unique_ptr<TfrmStartLot> form_ = std::make_unique<TfrmStartLot>(nullptr);
    std::vector<std::string> history_;
};

// The word picks the step that fails. With "LD" the vision refuses the recipe and sees one frame;
// with "NEW" it takes the recipe, refuses the lot and so sees both frames.
visionsim::Knobs Nak(const char* word)
{
    visionsim::Knobs k;
    k.nak.insert(word);
    return k;
}

// The two frames of a complete transfer, recipe first. Vitrox("BASE9", "LOT7", "T") gives
// "<LD,BASE9,0,T>" and "<NEW,LOT7,0,0>"; without a prefix the last recipe field stays empty but
// keeps its comma, as in "<LD,PKG1,0,>".
Frames Vitrox(const char* recipe, const char* lot, const char* prefix = "")
{
    return {std::string("<LD,") + recipe + ",0," + prefix + ">",
            std::string("<NEW,") + lot + ",0,0>"};
}

// Runs every row on the same window, so each pass sets again whatever a row can change. A row
// checks five things together: the return value, the frames at each vision, the boxes, the history
// line and whether the lot number is free again.
TEST_F(StartLotVision, EachFlowTellsTheVisionsItsRulesCallFor)
{
    const std::string unable = "Unable to transfer vision recipe to Vision System!";
    // The rows are filled by position, so a new field needs a value at the same place in every
    // row.
    const struct Case {
        const char* name;
        V variant;
        int machineType, customer;
        bool visionA, visionB;
        visionsim::Knobs knobsA, knobsB;
        bool result;
        // The expected frames also set how many log entries are waited for. An empty list means
        // that this vision must not be told anything.
        Frames sentA, sentB;
        std::vector<std::string> boxes;
        const char* log;  // the error-history text, "" for none
    } cases[] = {
        {"single machine, both visions",
         V::Standard,
         0,
         0,
         true,
         true,
         {},
         {},
         true,
         Vitrox("PKG1", "LOT7"),
         Vitrox("PKG1", "LOT7"),
         {},
         ""},
        {"vision A refuses: B is not asked",
         V::Standard,
         0,
         0,
         true,
         true,
         Nak("NEW"),
         {},
         false,
         Vitrox("PKG1", "LOT7"),
         {},
         {"Start Lot - Vision Recipe Transfer: " + unable},
         "Vision Start Lot : Unable to transfer vision recipe to Vision System!"},
        {"vision B refuses after A took the lot",
         V::ScannerLoad,
         0,
         0,
         true,
         true,
         {},
         Nak("LD"),
         false,
         Vitrox("PKG1", "LOT7"),
         {"<LD,PKG1,0,>"},
         {"Start Lot - Vision B Recipe Transfer: " + unable},
         "Vision B Start Lot : Unable to transfer vision recipe to Vision System!"},
        {"twin machine names each side's lot",
         V::Standard,
         1,
         0,
         true,
         true,
         {},
         {},
         true,
         Vitrox("PKG1", "LOT7(A)"),
         Vitrox("PKG1", "LOT7(B)"),
         {},
         ""},
        {"twin machine, vision A refuses",
         V::Standard,
         1,
         0,
         true,
         true,
         Nak("LD"),
         {},
         false,
         {"<LD,PKG1,0,>"},
         {},
         {"Start Lot - Vision Recipe Transfer: Unable to transfer vision recipe to Vision System "
          "A!"},
         "Vision Start Lot : Unable to transfer vision recipe to Vision System A!"},
        {"twin machine with vision B alone",
         V::Standard,
         1,
         0,
         false,
         true,
         {},
         {},
         true,
         {},
         Vitrox("PKG1", "LOT7"),
         {},
         ""},
        {"customer 1 sends the base part",
         V::Standard,
         0,
         1,
         true,
         false,
         {},
         {},
         true,
         Vitrox("BASE9", "LOT7"),
         {},
         {},
         ""},
        {"kept test program: the status tells, no box",
         V::Continue,
         0,
         0,
         true,
         true,
         {},
         Nak("NEW"),
         false,
         Vitrox("PKG1", "LOT7"),
         Vitrox("PKG1", "LOT7"),
         {},
         "NEW Lot(CT): Vision B new lot fail"},
        {"chip type, customer 1, tape answer",
         V::ChipType,
         0,
         1,
         true,
         false,
         {},
         {},
         true,
         Vitrox("BASE9", "LOT7", "T"),
         {},
         {},
         ""},
        {"chip type, vision B refuses for another customer: no box",
         V::ChipType,
         0,
         0,
         false,
         true,
         {},
         Nak("NEW"),
         false,
         {},
         Vitrox("PKG1", "LOT7"),
         {},
         "Vision B Start Lot : Unable to transfer vision recipe to Vision System!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs_.clear();
        history_.clear();
        // Provider 1 goes with the Vitrox simulator and provider 0 with the Visdynamic one; the
        // setting and the rig's kind have to match.
        settings_.VisionProvider = 1;
        settings_.ActivateVision = c.visionA;
        settings_.ActivateVision2 = c.visionB;
        // The prefix is switched on in every row, yet "T" is expected just in the chip-type row of
        // customer 1. The other rows thereby check that their flows leave the prefix out.
        settings_.ActivateToSendSortOrTapeModePrefixToVision = true;
        // The machine type is held twice: the vision window reads machineType_ through its link
        // and the lot start reads MachineInfo. Both must say the same for a twin-machine row to
        // mean anything.
        machineType_ = c.machineType;
        form_->MachineInfo.machineType = c.machineType;
        form_->MachineInfo.customerID = c.customer;
        form_->MachineInfo.capability = 2;
        form_->MachineModeAnswer = vcl::mrNo;
        form_->NewLotNo = "LOT7";
        form_->NewLotBasePart = "BASE9";
        form_->txtPackageType->setText("PKG1");
        // The number has to be taken before the transfer, otherwise the later IsFree check could
        // not tell a released lot from one that was never registered.
        CLotID().Create("LOT7");
        // A new rig for each row gives empty logs and that row's own refusals. It ends with the
        // pass, so form_->Vision is pointed at the new one before the transfer.
        VisionRig rig(settings_, machineType_, visionsim::Kind::Vitrox, c.knobsA, c.knobsB);
        form_->Vision = &rig.form;

        EXPECT_EQ(form_->TransferVisionRecipe(c.variant), c.result);
        EXPECT_EQ(Sent(*rig.simA, c.sentA.size()), c.sentA);
        EXPECT_EQ(Sent(*rig.simB, c.sentB.size()), c.sentB);
        EXPECT_EQ(TransferBoxes(), c.boxes);
        // A row with a text expects exactly one history line. The text is searched for behind its
        // "@# : " mark, so whatever else the line carries does not matter.
        if (*c.log) {
            ASSERT_EQ(history_.size(), 1u);
            EXPECT_NE(history_[0].find(std::string("@# : ") + c.log), std::string::npos)
                << history_[0];
        } else {
            EXPECT_TRUE(history_.empty());
        }
        // A refused lot gives its number back to the register.
        EXPECT_EQ(CLotID().IsFree("LOT7"), !c.result);
        // The continue flow puts the same text on the message panel as in the history, so c.log
        // serves for both.
        if (!c.result && c.variant == V::Continue) {
            EXPECT_EQ(form_->paMessage->Caption(), c.log);
        }
        // Frees the number for the next row's Create; after a refusal the transfer has already
        // released it.
        CLotID().Delete("LOT7");
    }
}

// Having nothing to send counts as success: both calls return true, so the lot start is not held
// up, and neither vision gets a frame nor does a box appear.
TEST_F(StartLotVision, NothingIsSentWithoutARecipeOrForASpcLotOfCustomerOne)
{
    settings_.VisionProvider = 1;
    settings_.ActivateVision = true;
    settings_.ActivateVision2 = true;
    form_->NewLotNo = "LOT7";
    VisionRig rig(settings_, machineType_, visionsim::Kind::Vitrox, {}, {});
    form_->Vision = &rig.form;
    form_->txtPackageType->setText("");
    EXPECT_TRUE(form_->TransferVisionRecipe(V::Standard));
    form_->MachineInfo.customerID = 1;
    form_->RecipeModeSpcCal = true;
    EXPECT_TRUE(form_->TransferVisionRecipe(V::ChipType));
    EXPECT_TRUE(rig.simA->Log().empty());
    EXPECT_TRUE(rig.simB->Log().empty());
    EXPECT_TRUE(dialogs_.boxes().empty());
}

// This kind of controller gets recipe and lot in a single frame, so one log entry per vision is
// the whole transfer.
TEST_F(StartLotVision, VisdynamicControllersTakeTheLotInformation)
{
    settings_.VisionProvider = 0;
    settings_.ActivateVision = true;
    settings_.ActivateVision2 = true;
    form_->NewLotNo = "LOT7";
    form_->txtPackageType->setText("PKG1");
    VisionRig rig(settings_, machineType_, visionsim::Kind::Visdynamic, {}, {});
    form_->Vision = &rig.form;
    EXPECT_TRUE(form_->TransferVisionRecipe(V::Standard));
    // The simulator's log spells control bytes out as text: the doubled backslash stands for the
    // four characters \x01, not for the byte 1. Recipe PKG1 and lot LOT7 follow the Q without a
    // separator.
    EXPECT_EQ(Sent(*rig.simA, 1), Frames{"\\x01QPKG1LOT7\\x02"});
    EXPECT_EQ(Sent(*rig.simB, 1), Frames{"\\x01QPKG1LOT7\\x02"});

    // Vision B's line is gone: the lot start is cancelled with vision B's texts.
    ASSERT_EQ(rig.simB->Execute("HANGUP").rfind("OK", 0), 0u);
    // Vision A still answers here, so the failure is vision B's. The first transfer left no box,
    // which is why the list below holds a single entry.
    EXPECT_FALSE(form_->TransferVisionRecipe(V::Standard));
    EXPECT_EQ(TransferBoxes(), std::vector<std::string>{"Start Lot - Vision B Recipe Transfer: "
                                                        "Unable to transfer vision recipe to "
                                                        "Vision System!"});
    EXPECT_EQ(form_->paMessage->Caption(), "CANCEL Button clicked");
}

// OK of a new lot stops at a refused recipe before any lot data reaches the settings.
TEST_F(StartLotVision, ARefusedRecipeLeavesTheLastLotInTheSettings)
{
    // The chip type chosen further down needs a product row of its own, with the same control file
    // "#R1" that the test enters. Post is what stores the appended row.
    db::TTable t;
    t.setDatabaseName("Orvo");
    t.setTableName("Chip_Type.DB");
    t.Open();
    t.Append();
    t.FieldByName("ChipType")->setAsString("CHIP2");
    t.FieldByName("ControlFile")->setAsString("#R1");
    for (const char* f :
         {"ZU300No1TestFile", "ZU300No2TestFile", "ZU300No1CalFile", "ZU300No2CalFile"})
        t.FieldByName(f)->setAsString("P");
    t.Post();
    settings_.VisionProvider = 1;
    settings_.ActivateVision = true;
    // A marker for the previous lot: if any of the new lot's data were stored before the vision's
    // answer, this would no longer read OLD1.
    settings_.StartLotNo = "OLD1";
    // Refusing "NEW" lets the recipe through first, so the refusal comes as late in the transfer
    // as it can and two frames are expected.
    VisionRig rig(settings_, machineType_, visionsim::Kind::Vitrox, Nak("NEW"), {});
    form_->Vision = &rig.form;
    form_->btnNewLotClick(nullptr);
    form_->txtEditChipType->setText("CHIP2");
    form_->txtEditControlFile->setText("#R1");
    form_->NewLotNo = "LOT8";
    form_->btnOKClick(nullptr);
    EXPECT_EQ(Sent(*rig.simA, 2), Vitrox("PKG1", "LOT8"));
    EXPECT_EQ(settings_.StartLotNo, "OLD1");
    // CHIP1 is the fixture's chip type in the settings, so seeing it again in place of the entered
    // CHIP2 shows that the edit fields were filled back from settings that had not changed.
    EXPECT_EQ(form_->txtEditChipType->Text(), "CHIP1") << "Cancel refilled the last lot";
    EXPECT_EQ(TransferBoxes().size(), 1u);
}

TEST_F(StartLotVision, ContinueAsksCustomerOnesVisionForItsBarcodeInspection)
{
    settings_.VisionProvider = 1;
    settings_.ActivateVision = true;
    TPCPLC plc;
    form_->Plc = &plc;
    VisionRig rig(settings_, machineType_, visionsim::Kind::Vitrox, {}, {});
    bool inspection = false;
    // These links are replaced after the rig has opened its ports. The inspection state lives in a
    // local variable that the vision window reads and sets through them.
    rig.form.Links.UnitIDTesterActivated = [] { return true; };
    rig.form.Links.BarcodeInspectionActivated = [&] { return inspection; };
    rig.form.Links.SetBarcodeInspectionActivated = [&](bool on) { inspection = on; };
    form_->Vision = &rig.form;
    // Switches the inspection on at the simulator, so that the later "<LDBARCODE>" request has a
    // positive answer to bring back.
    ASSERT_EQ(rig.simA->Execute("INSPECTION 1").rfind("OK", 0), 0u);
    form_->RequestContinueBarcodeInspection();
    EXPECT_TRUE(rig.simA->Log().empty()) << "customer 0 is never asked";

    form_->MachineInfo.customerID = 1;
    form_->RequestContinueBarcodeInspection();
    EXPECT_EQ(Sent(*rig.simA, 1), Frames{"<LDBARCODE>"});
    // The answer has to arrive in two places, the operator's option box and the PLC object's flag.
    EXPECT_TRUE(form_->OptionBoxes[controlfile::BarcodeInspection]->Checked());
    EXPECT_TRUE(plc.BarcodeInspectionActivated);
}

// The press sweep inside a vision's reply wait: the lot start's recipe sent to vision A and its
// answer awaited in the status window (its buttons hidden), the vision silent until the presses
// are made and answering after them. Each press the status window offers, its close among them, is
// made as the window's modal loop takes it: none gives the wait up, the late answer ends it and
// the lot goes on to the vision as it does with no press.
TEST_F(StartLotVision, EachPressInsideTheVisionsReplyWaitIsRefusedOrDoesNothing)
{
    settings_.VisionProvider = 1;
    settings_.ActivateVision = true;
    form_->NewLotNo = "LOT7";
    form_->txtPackageType->setText("PKG1");
    // What one run leaves behind, so that the run with presses can be compared field by field with
    // the run without.
    struct Effects {
        bool result, ended;
        Frames sent;
        std::vector<std::string> boxes;
    };
    // Builds everything anew for each run, so the two differ in the presses alone. The lot is
    // created and deleted inside, and the boxes are cleared at the start.
    const auto transfer = [&](bool press) {
        dialogs_.clear();
        CLotID().Create("LOT7");
        visionsim::Knobs silent;  // on the recipe, answered by hand
        silent.drop.insert("LD");
        VisionRig rig(settings_, machineType_, visionsim::Kind::Vitrox, silent, {});
        form_->Vision = &rig.form;
        // The transfer waits twice, for the recipe's answer and for the lot's. The flag confines
        // the presses and the hand-sent answer to the first wait; in the second the simulator
        // answers by itself.
        bool ended = false, first = true;
        dialogs_.onModal("frmStatusIndication", [&](vcl::TForm& f) {
            if (std::exchange(first, false)) {
                // The dropped recipe must be in the log before any press is made, otherwise a
                // press could come before the command it is meant to interrupt.
                EXPECT_TRUE(rig.simA->WaitForLog("DROPPED LD", 1));
                // The window's census (its close last), then its close once more.
                std::vector<kvtest::Press> presses;
                if (press) presses = kvtest::PressCensus({&f});
                if (press) presses.push_back({"the wait's close", [&f] { f.Close(); }});
                ended = kvtest::PressEachInModal(f, presses);
                // If a press ended the window there is no wait left to answer; the flag carries
                // that out to the caller's check.
                if (ended) return;
                EXPECT_EQ(rig.simA->Execute("SEND <LDRP,OK>").rfind("OK", 0), 0u);  // late
            }
            kvtest::SpinUntil([&] { return f.ModalResult() != vcl::mrNone; }, 5000ms);
        });
        // Values in braces are evaluated from left to right, so the transfer has run before ended
        // is copied and the log is read. With parentheses that order would not be guaranteed.
        // Three entries are awaited because the simulator logs "DROPPED LD" between the two
        // frames.
        Effects e{form_->TransferVisionRecipe(V::Standard), ended, Sent(*rig.simA, 3), {}};
        e.boxes = TransferBoxes();
        // The rig ends with this call, so the window must not keep a pointer to its vision form.
        form_->Vision = nullptr;
        CLotID().Delete("LOT7");
        return e;
    };
    // The run without presses is asserted first; without that, two runs failing alike would
    // compare as equal.
    const Effects alone = transfer(false);
    ASSERT_TRUE(alone.result);
    ASSERT_EQ(alone.sent, (Frames{"<LD,PKG1,0,>", "DROPPED LD", "<NEW,LOT7,0,0>"}));
    const Effects swept = transfer(true);
    EXPECT_FALSE(swept.ended) << "a press gave up the wait the vision still answers";
    EXPECT_EQ(swept.result, alone.result);
    EXPECT_EQ(swept.sent, alone.sent);
    EXPECT_EQ(swept.boxes, alone.boxes);
}

// The New Lot paths reach the transfer with their own variants: the chip type fixed in the new-lot
// dialog refuses without the standard variant's box, and a kept test program tells vision B too.
class StartLotVisionNewLot : public StartLotVision {
protected:
    // The base constructor has already prepared the settings and the lot start window. This adds
    // the global dialog pointer and switches both visions on, so each test's rig must come after
    // it, as it does in a test body.
    StartLotVisionNewLot()
    {
        frmCreateNewLot = dialog_.get();
        dialog_->Links.Settings = &settings_;
        settings_.StaffID = "S7";
        settings_.VisionProvider = 1;
        settings_.ActivateVision = true;
        settings_.ActivateVision2 = true;
    }
    ~StartLotVisionNewLot() override { frmCreateNewLot = nullptr; }
    // The operator's new lot LOT9: program 0 continues the test program, 1 takes a new one; a
    // chip type given is fixed in the dialog's filter.
    void Answer(int program, const char* chipFilter)
    {
        // Registers the script and returns; it runs when btnNewLotClick opens the dialog, so
        // Answer has to be called first. The pointer chipFilter is kept until then, which string
        // literals allow.
        dialogs_.onModal("frmCreateNewLot", [program, chipFilter](vcl::TForm& f) {
            auto& d = static_cast<TfrmCreateNewLot&>(f);
            d.txtLotInputQty->setText("100");
            d.txtOperatorID->setText("OP1");
            d.txtEditLotStHeaderLotNo->setText("LOT9");
            d.rgTestProgram->setItemIndex(program);
            // An empty text leaves the filter alone, so the dialog fixes no chip type.
            if (*chipFilter) d.editChiptypeFilter->setText(chipFilter);
            d.btnOKClick(nullptr);
        });
    }

    std::unique_ptr<TfrmCreateNewLot> dialog_ = std::make_unique<TfrmCreateNewLot>(nullptr);
};

TEST_F(StartLotVisionNewLot, AChipTypeFixedInTheDialogRefusesWithoutTheStandardBox)
{
    kvtest::AddProduct("CHIP7", "#R1");
    // Vision A takes the whole transfer and B refuses at the lot, so B's log holds both frames
    // although the lot fails.
    VisionRig rig(settings_, machineType_, visionsim::Kind::Vitrox, {}, Nak("NEW"));
    form_->Vision = &rig.form;
    Answer(1, "CHIP7");
    form_->btnNewLotClick(nullptr);
    // The lot goes out with the operator's ID joined on: LOT9 and OP1 from the dialog become
    // "LOT9@OP1".
    EXPECT_EQ(Sent(*rig.simB, 2), Vitrox("PKG1", "LOT9@OP1"));
    EXPECT_EQ(TransferBoxes(), std::vector<std::string>{}) << "the chip-type variant shows none";
    ASSERT_FALSE(history_.empty());
    // Checks the last history line, since other steps of the new lot may write lines before the
    // refusal.
    EXPECT_NE(history_.back().find("@# : Vision B Start Lot : Unable to transfer vision recipe to "
                                   "Vision System!"),
              std::string::npos)
        << history_.back();
    EXPECT_NE(settings_.StartLotNo, "LOT9");
    EXPECT_TRUE(CLotID().IsFree("LOT9"));
}

TEST_F(StartLotVisionNewLot, AKeptTestProgramTellsBothVisions)
{
    kvtest::AddProduct("CHIP1", "#R1");
    // The previous lot's control file and its four test and calibration files are set before
    // LoadLastUsedLot, so that there is a test program for the new lot to keep.
    settings_.ControlFile = "#R1";
    settings_.MC1TestFile = "CHIP1_ZU300No1TestFile";
    settings_.MC2TestFile = "CHIP1_ZU300No2TestFile";
    settings_.MC1CalFile = "CHIP1_ZU300No1CalFile";
    settings_.MC2CalFile = "CHIP1_ZU300No2CalFile";
    form_->LoadLastUsedLot();
    form_->ParseControlFile("#R1");
    COrvoNet side("A", "\\Software\\Velmarke\\Kavron\\OrvoNet1", 0, nullptr, nullptr, nullptr,
                  nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    // The host side allows the reel to continue while not allowing the machine to run. The flags
    // are saved before the window is given this object.
    side.AllowMachineToRun = false;
    side.AllowContinueReel = true;
    side.SaveSettings(false);
    form_->HostSide = &side;
    VisionRig rig(settings_, machineType_, visionsim::Kind::Vitrox, {}, {});
    form_->Vision = &rig.form;
    Answer(0, "");
    form_->btnNewLotClick(nullptr);
    // The good counterpart of the "NEW Lot(CT): Vision B new lot fail" text in the flow table; it
    // is checked before the frames because the click has already run the whole flow.
    EXPECT_EQ(form_->paMessage->Caption(), "NEW Lot(CT): Successful");
    EXPECT_EQ(Sent(*rig.simA, 2), Vitrox("PKG1", "LOT9@OP1"));
    EXPECT_EQ(Sent(*rig.simB, 2), Vitrox("PKG1", "LOT9@OP1"));
    EXPECT_EQ(settings_.StartLotNo, "LOT9");
    // side is a local object, so the window lets go of it before the test body ends.
    form_->HostSide = nullptr;
}

}  // namespace
