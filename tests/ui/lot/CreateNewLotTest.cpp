// The new-lot dialog: its checks of the lot number and the register, the results the lot start
// reads, customer 1's device name and lot record, the tape label against the traveller and the
// lot, and the scanner count-down.
#include "core/GlobalVariable.h"
#include "dblink/SqlServerManager.h"
#include "model/CreateNewLot.h"
#include "model/LotManagement.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/Files.h"
#include "tests/dbaccess/Fixture.h"
#include "tests/dblink/TestServerLogin.h"
#include "tests/ui/lot/MasterDataSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMouseEvent>

#include <array>
#include <memory>

namespace {

// Drives the new-lot dialog without the program around it: its links are callbacks that read the
// fixture's members, so a test changes a member and the dialog sees the new value at its next
// call. A test shows the dialog through FormShow, fills the fields, presses OK and then reads the
// modal result, the boxes shown and the lot number's file in the register. The derived fixture
// turns the same dialog into customer 1's, with lot management linked, and some of its tests add a
// SQL Server recipe link.
class CreateNewLot : public kvtest::MasterDataFixture {
protected:
    CreateNewLot()
    {
        settings_.StaffID = "S7";
        dlg_->Links.Settings = &settings_;
        dlg_->Links.CustomerID = [this] { return customer_; };
        dlg_->Links.HostLotIdRules = [this] { return rules_; };
        dlg_->Links.LabelWord1 = [this] { return word1_; };
        dlg_->Links.UserFactorPercent = [this] { return factor_; };
        dlg_->Links.ScannerTimeOutMs = [this] { return timeout_; };
        dlg_->Links.MachineCapability = [this] { return capability_; };
        dlg_->Links.FilterChipTypes = [this](const AnsiString& f) { filter_ = f; };
    }

    // Shows the dialog and fills the factory fields.
    void Open(const char* lot, int program = 1)
    {
        // Comes before the fields are filled, since showing the dialog sets it out anew for the
        // current customer and machine.
        dlg_->FormShow(nullptr);
        // ShowModal is not used here, so the result of an earlier round would otherwise stay and
        // could pass for this one's.
        dlg_->setModalResult(vcl::mrNone);
        dlg_->txtLotInputQty->setText("250");
        dlg_->txtOperatorID->setText("OP1");
        dlg_->txtEditLotStHeaderLotNo->setText(lot);
        dlg_->rgTestProgram->setItemIndex(program);
    }
    // Clears the boxes first, so Texts() afterwards holds only what this press of OK brought up.
    void Ok()
    {
        dialogs_.clear();
        dlg_->btnOKClick(nullptr);
    }
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> out;
        for (const auto& b : dialogs_.boxes()) out.push_back(b.text);
        return out;
    }
    // Puts a row straight into the lot table and bypasses the register. The number is then known
    // to the database while its register file does not exist.
    static void AddLotInfo(const char* lot)
    {
        db::TTable t;
        t.setDatabaseName("Orvo");
        t.setTableName("lotinfo.DB");
        t.Open();
        t.Append();
        t.FieldByName("LotNo")->setAsString(lot);
        t.FieldByName("StaffID")->setAsString("S1");
        t.FieldByName("TimeStamp")->setAsFloat(46000.0);
        t.FieldByName("ChipType")->setAsString("CHIP1");
        t.Post();
    }

    // Declared before the dialog, as are the settings, so both outlive it; the dialog keeps a
    // plain pointer to the settings.
    vcl::ScriptedDialogs dialogs_;
    TGlobalVariable settings_;
    std::unique_ptr<TfrmCreateNewLot> dlg_ = std::make_unique<TfrmCreateNewLot>(nullptr);
    int customer_ = 0, timeout_ = 2000, capability_ = -1;
    unsigned word1_ = 0, factor_ = 0;
    THostLotIdRules rules_;
    // The start value tells "never called" from a call with an empty filter.
    AnsiString filter_ = "unset";
};

TEST_F(CreateNewLot, FactoryLotIsRegisteredAndAnswersByTheChosenProgram)
{
    // The chosen test program decides how the dialog ends: item 1 with mrOk and the chip filter,
    // item 0 with mrIgnore, item 2 with mrYes and loading from the scanner.
    struct Case {
        int program;
        vcl::TModalResult result;
        const char* chip;
    } cases[] = {{1, vcl::mrOk, "CHIP*"}, {0, vcl::mrIgnore, ""}, {2, vcl::mrYes, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        // Every round uses the same number, and a register file left by the round before would
        // make OK refuse it.
        ASSERT_TRUE(!FileExists("LotID.DB/ABC-1.dat") || DeleteFile("LotID.DB/ABC-1.dat"));
        // The blanks and small letters are deliberate: "  abc-1 " must become "ABC-1" in the
        // field, in the register's file name and in NewLotNo.
        Open("  abc-1 ", c.program);
        dlg_->editChiptypeFilter->setText(c.chip);
        Ok();
        EXPECT_EQ(dlg_->txtEditLotStHeaderLotNo->Text(), "ABC-1");
        EXPECT_EQ(dlg_->ModalResult(), c.result);
        EXPECT_TRUE(FileExists("LotID.DB/ABC-1.dat"));
        EXPECT_EQ(dlg_->NewLotNo, "ABC-1");
        EXPECT_EQ(dlg_->NewLotStaffID, "S7");
        EXPECT_EQ(settings_.LotInputQuantity, "250");
        EXPECT_EQ(settings_.TimeStampStartLot, dlg_->CreationStamp);
        // Needs both the recipe program and a filter text, so only the first case sets it.
        EXPECT_EQ(dlg_->DeviceFilterApplied, c.program == 1 && *c.chip);
        EXPECT_EQ(dlg_->LoadFromScanner, c.program == 2);
        EXPECT_TRUE(dialogs_.boxes().empty()) << Texts().front();
    }
    // The two later rounds ran with an empty filter text. Had either passed it on, this would no
    // longer read "CHIP*".
    EXPECT_EQ(filter_, "CHIP*");
}

TEST_F(CreateNewLot, LotNumberRefusals)
{
    // Each number breaks one rule at most, so one message is expected at a time. "HT00000001" has
    // exactly 10 characters and passes, while "HT000000012" has 11 and is refused.
    struct Case {
        const char* lot;
        bool hostRules;
        std::vector<std::string> texts;
        vcl::TModalResult result;
    } cases[] = {
        {"AB_1",
         false,
         {"LotID contain invalid character : _ !\r\nPlease key in valid LotID !"},
         vcl::mrNone},
        {"HT00000001", true, {}, vcl::mrOk},
        {"HT000000012",
         true,
         {"Please ensure that Lot No's number of characters should be <= 10"},
         vcl::mrNone},
        {"AB00000001", true, {"Please ensure that Lot No should begin with 'HT'"}, vcl::mrNone},
        {"HT1.2", true, {"Please ensure that Lot No does not contain '.'"}, vcl::mrNone},
    };
    // The rules stay filled for all cases and Activate alone switches them: "AB_1" runs with them
    // off and is refused for its underscore, not for the missing "HT".
    rules_.Header = "HT";
    rules_.MaxLength = "10";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lot);
        rules_.Activate = c.hostRules;
        Open(c.lot);
        Ok();
        EXPECT_EQ(Texts(), c.texts);
        EXPECT_EQ(dlg_->ModalResult(), c.result);
    }
}

// The register holds only the numbers of made lots: an earlier lot's number is refused, a number
// found in the lot table or a cancelled dialog gives this showing's registration back, and a
// second OK after a refusal keeps the one registration.
TEST_F(CreateNewLot, TheRegisterKeepsOnlyMadeLots)
{
    // Registers the number without the dialog, as a lot made earlier would have.
    ASSERT_TRUE(CLotID().Create("OLD1"));
    Open("OLD1");
    Ok();
    EXPECT_EQ(Texts(),
              (std::vector<std::string>{"LotID not availableUnable to register Lot No !"}));
    // With mrNone the dialog stays open for another number.
    EXPECT_EQ(dlg_->ModalResult(), vcl::mrNone);
    EXPECT_TRUE(FileExists("LotID.DB/OLD1.dat")) << "the earlier lot keeps its number";

    AddLotInfo("INDB1");
    Open("INDB1");
    Ok();
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Lot No is in the Database"}));
    // Unlike a number taken in the register, one found in the lot table ends the dialog.
    EXPECT_EQ(dlg_->ModalResult(), vcl::mrCancel);
    EXPECT_FALSE(FileExists("LotID.DB/INDB1.dat"));

    Open("NEW1");
    dlg_->txtOperatorID->setText("");
    Ok();  // refused before the register
    dlg_->txtOperatorID->setText("OP1");
    // The operator is now filled in, so this OK gets as far as the quantity and stops there. Only
    // its own message is listed below, because the first refusal's box was cleared.
    dlg_->txtLotInputQty->setText("x");
    Ok();
    EXPECT_EQ(Texts(),
              (std::vector<std::string>{"Please key in number format only in this input field !"}));
    dlg_->btnCancelClick(nullptr);
    EXPECT_EQ(dlg_->ModalResult(), vcl::mrCancel);
    // Cancel must leave no register file behind, or the number could not be used for a later lot.
    EXPECT_FALSE(FileExists("LotID.DB/NEW1.dat"));
}

// Customer 1's dialog: the same links with the customer switched and a lot management object whose
// options the tests set.
class CreateNewLotCustomer : public CreateNewLot {
protected:
    CreateNewLotCustomer()
    {
        // Early enough although the base class has already bound the link, since the callback
        // reads the member only when it is called.
        customer_ = 1;
        lots_.SetActivateLotManagement(true);
        dlg_->Links.LotManagement = &lots_;
    }
    void OkTaperLotD();
    // All twelve pointers are null. The array stands before lots_, which is given its address and
    // so must be constructed later and destroyed earlier.
    std::array<CTapeStation*, 12> tapes_{};
    CLotManagement lots_{0, tapes_.data(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
};

TEST_F(CreateNewLotCustomer, DeviceNameAndLotRecord)
{
    // A name is made of the kind's prefix, the program name, "_" and the grouping without its
    // "G.": P100 and G.GRP7 give T_P100_GRP7 on a taper. Sorting without the sorter traveller
    // option leaves the last part empty and the name ends in "_". SPC/CAL on a taper takes the
    // bare program name, unless that option is on.
    struct Case {
        int capability;
        bool spc, retapeOption, sorterTraveller;
        const char* device;
    } cases[] = {
        {1, false, false, false, "T_P100_GRP7"}, {1, false, true, false, "S_P100_"},
        {1, false, false, true, "S_P100_GRP7"},  {0, false, false, false, "S_P100_"},
        {1, true, false, false, "P100"},         {1, true, false, true, "S_P100_"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        capability_ = c.capability;
        lots_.SetActivateRetapeOrTestNTapeOption(c.retapeOption);
        lots_.SetActivateTestNTapeUsingSorterLotTraveler(c.sorterTraveller);
        dlg_->FormShow(nullptr);
        dlg_->rgRecipeMode->setItemIndex(c.spc ? 1 : 0);
        // Shown in every case, so where GRP7 is absent from the name it is the machine kind, the
        // mode or an option that drops it, not a hidden box.
        dlg_->GrpLotTraveller->setVisible(true);
        dlg_->txtEditProgramName->setText("P100");
        dlg_->txtedtLotTravellerGrouping->setText("G.GRP7");
        EXPECT_EQ(dlg_->ComposeDeviceName(), c.device);
    }
    // SPC/CAL without the sorter traveller option: quantity, operator and base part are
    // disabled and empty, so the record carries the dummy value for them.
    capability_ = 0;
    // The table's last case left the sorter traveller option on, which would change the fields
    // that SPC/CAL disables.
    lots_.SetActivateRetapeOrTestNTapeOption(false);
    lots_.SetActivateTestNTapeUsingSorterLotTraveler(false);
    dlg_->FormShow(nullptr);
    dlg_->rgRecipeMode->setItemIndex(1);
    dlg_->txtEditLotStHeaderLotNo->setText("L1");
    dlg_->txtEditProgramName->setText("D");
    Ok();
    // Six fields parted by ";": the lot number comes first, and the dummy stands in the second,
    // third and sixth places.
    EXPECT_EQ(dlg_->LotRecord, "L1;999999;999999;D;D;999999");
    // Only the last box is compared, as others may come before it.
    EXPECT_EQ(Texts().back(),
              "No TH recipe configuration found ! Please check the setting before start to use "
              "this lot management system !");

    // A ";" would split the tester's lot record frame: refused, naming the field.
    dlg_->FormShow(nullptr);
    dlg_->rgRecipeMode->setItemIndex(0);
    dlg_->txtEditLotStHeaderLotNo->setText("L2");
    dlg_->txtEditProgramName->setText("D");
    dlg_->txtLotInputQty->setText("100");
    // Inside a record of six fields this text would count as two, making seven and moving
    // everything after it by one place.
    dlg_->txtOperatorID->setText("OP;1");
    dlg_->txtEditBasePart->setText("BP");
    Ok();
    EXPECT_EQ(Texts().back(),
              "Operator ID must not hold ';' or a control character ! Please key in again !");
}

// Customer 1's SPC/CAL lot "L1" of device "D" on a taper (machine kind 1), confirmed.
void CreateNewLotCustomer::OkTaperLotD()
{
    // Set before FormShow, which already sets the dialog out by the machine kind.
    capability_ = 1;
    dlg_->FormShow(nullptr);
    dlg_->rgRecipeMode->setItemIndex(1);
    dlg_->txtEditLotStHeaderLotNo->setText("L1");
    dlg_->txtEditProgramName->setText("D");
    Ok();
}

// The new-lot dialog's recipe branch bound to a recipe-management link, as the program binds it.
void BindRecipeLink(TCreateNewLotLinks::TRecipeDatabase& db, CSqlServerManager& link)
{
    // The callbacks hold the link by reference, so it must live for as long as the dialog may call
    // them. They read its options at each call, so an option changed after the binding still
    // counts.
    db.Activated = [&link] { return link.ActivateSqlServerRecipeManagement; };
    db.PriorityByMachineId = [&link] { return link.ActivatePrioritySelectionAccordingToMachineID; };
    db.Connect = [&link] { return link.ConnectDatabase(); };
    db.Disconnect = [&link] { link.DisconnectDatabase(); };
    db.WriteRecipeFileHeader = [&link] { return link.WriteRecipeFileHeader(); };
    db.RetrieveDevice = [&link](int kind, const AnsiString& device, const AnsiString& id) {
        return link.RetrieveDevice(kind, device, id);
    };
    db.StatusText = [&link] { return link.GetStatusText(); };
}

TEST_F(CreateNewLotCustomer, TheSqlServerRecipeLinkWithoutALoginCancelsTheLotWithItsStatus)
{
    CSqlServerManager link(CSqlServerManager::RecipeManagementKey, true);
    link.SetActivateRecipeManagement(true);
    // Set only so that the test can prove it does not turn up in the message; no login goes with
    // it.
    link.SetPassword("TopSecret9");
    BindRecipeLink(dlg_->Links.RecipeDatabase, link);
    OkTaperLotD();
    const std::vector<vcl::DialogBox> boxes = dialogs_.boxes();
    ASSERT_FALSE(boxes.empty());
    const vcl::DialogBox& box = boxes.back();
    EXPECT_EQ(box.caption, "SQL Server Connection");
    // The link's own status text must reach the operator, so that the box says why the lot was
    // cancelled.
    EXPECT_NE(box.text.find("No SQL Server login is set for the recipe management link"),
              std::string::npos)
        << box.text;
    EXPECT_EQ(box.text.find("TopSecret9"), std::string::npos);
    EXPECT_EQ(dlg_->ModalResult(), vcl::mrCancel);
    // A lot cancelled by the failed link gives its number back.
    EXPECT_FALSE(FileExists("LotID.DB/L1.dat"));
}

// The device recipe comes from the server's table of the machine kind (1: the taper's) into
// the recipe file and from there into the master data the lot runs with.
TEST_F(CreateNewLotCustomer, TheSqlServerRecipeBranchImportsTheDeviceRecipeFromTheServer)
{
    const std::unique_ptr<kvtest::Admin> server =
        kvtest::FreshFactoryTables(kvtest::Server::PostgreSQL);
    // Without a test server the test is skipped rather than failed.
    if (!server) GTEST_SKIP() << "no test PostgreSQL server";
    // The row goes into the taper's table because OkTaperLotD runs as machine kind 1, and its
    // DeviceName 'D' is the program name typed there.
    ASSERT_TRUE(
        server->Exec("INSERT INTO Taper (DeviceName, ControlFile, TapeDeviceName, "
                     "ProductNo, TapeGrouping, MCResult1, ReelType, ReelQty, Leader, "
                     "Trailer, SizeType, MachineID) VALUES ('D', '#AL#T9', 'TAPE-D', "
                     "'P-9', 'G9', 3, 'R7', 2500, 50, 40, 'L', '')"))
        << server->Error();
    CSqlServerManager link(CSqlServerManager::RecipeManagementKey, true);
    kvtest::UseTestServer(link);
    link.SetActivateRecipeManagement(true);
    BindRecipeLink(dlg_->Links.RecipeDatabase, link);
    OkTaperLotD();
    // A good import shows no box at all, so each one found is reported as a failure with its text.
    for (const vcl::DialogBox& box : dialogs_.boxes())
        ADD_FAILURE() << box.caption << ": " << box.text;
    EXPECT_NE(dlg_->ModalResult(), vcl::mrCancel);
    // One server row is spread over three local tables: DeviceName becomes the chip type,
    // TapeDeviceName the sub-type, and the reel's data go to ReelInfo. A list of exactly one value
    // also proves that no other row is stored in the table.
    EXPECT_EQ(kvtest::StoredColumn("Chip_Type.DB", "ChipType"), std::vector<std::string>{"D"});
    EXPECT_EQ(kvtest::StoredColumn("Chip_Type.DB", "ControlFile"),
              std::vector<std::string>{"#AL#T9"});
    EXPECT_EQ(kvtest::StoredColumn("Sub_Type.DB", "SubType"), std::vector<std::string>{"TAPE-D"});
    EXPECT_EQ(kvtest::StoredColumn("ReelInfo.DB", "ReelQty"), std::vector<std::string>{"2500"});
}

TEST_F(CreateNewLot, TapeLabelAgainstTravellerAndLot)
{
    // Product number 1-10, lot number 11-21, grouping 22-33, quantity 34-38.
    const std::string label =
        "PRODUCT001" + std::string("HL2301ABCDE") + "AB12        " + " 5000" + "XX";
    // 10 + 11 + 12 + 5 + 2 = 40. The fields are found by position alone, so one blank too few in
    // the literal would move all that follow it.
    ASSERT_EQ(label.size(), 40u);
    // The line cut to 39 characters fails the grouping check as well, although its grouping is
    // intact, yet its lot number still matches. A traveller text without "G." does not match, and
    // the lot number is compared with its case.
    struct Case {
        const char* name;
        std::string line;
        const char* traveller;
        const char* lot;
        bool length, grouping, lotNo;
    } cases[] = {
        {"39 characters", label.substr(0, 39), "G.AB12", "HL2301ABCDE", false, false, true},
        {"40 characters", label, "G.AB12", "HL2301ABCDE", true, true, true},
        {"no G. prefix", label, "AB12", "HL2301ABCDE", true, false, true},
        {"lot in other case", label, "G.AB12", "hl2301abcde", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Run again before each check, so that no check works on fields which an earlier one may
        // have changed.
        const auto fill = [&] {
            dlg_->txtedtTapeLabelProductNoLine->setText(c.line);
            dlg_->txtedtLotTravellerGrouping->setText(c.traveller);
            dlg_->txtEditLotStHeaderLotNo->setText(c.lot);
        };
        fill();
        EXPECT_EQ(dlg_->CheckTapeLabelLength(), c.length);
        fill();
        EXPECT_EQ(dlg_->CheckTapeLabelGrouping(), c.grouping);
        fill();
        EXPECT_EQ(dlg_->CheckLotNoAgainstTapeLabel(), c.lotNo);
    }
    // The lot must exceed the tape's 5000, not just equal it: 5000 fails and 5001 passes. With a
    // factor of 10 percent the limit is 5000 + 500 = 5500, so 5500 covers the plain quantity only
    // and 5501 covers both.
    struct Qty {
        const char* lotQty;
        unsigned factor;
        bool covers, withFactor;
    } quantities[] = {
        {"5000", 0, false, false},
        {"5001", 0, true, true},
        {"5500", 10, true, false},
        {"5501", 10, true, true},
    };
    for (const Qty& q : quantities) {
        SCOPED_TRACE(q.lotQty);
        factor_ = q.factor;
        dlg_->txtedtTapeLabelProductNoLine->setText(label);
        dlg_->txtLotInputQty->setText(q.lotQty);
        EXPECT_EQ(dlg_->LotInputQtyCoversTapeQty(), q.covers);
        EXPECT_EQ(dlg_->LotInputQtyCoversTapeQtyWithFactor(), q.withFactor);
    }
}

TEST_F(CreateNewLot, ScannerCountDownAndTravellerPrefixes)
{
    customer_ = 1;
    dlg_->FormShow(nullptr);
    vcl::TEdit* lot = dlg_->txtEditLotStHeaderLotNo;
    unsigned short key = 'L';
    // The first key starts the count-down; the text set after it stands for what was typed by
    // hand.
    dlg_->EditKeyDown(lot, key, {});
    lot->setText("LOT1");
    // The form's timer, as the message loop ticks it while it is enabled.
    const auto tick = [this] {
        // Asks for Enabled first, so a count-down that has stopped gets no more ticks, just as
        // with the real timer.
        if (dlg_->CountDownTimer->Enabled()) dlg_->CountDownTimerTimer(nullptr);
    };
    // A tick is 100 ms, so 19 of them stay below the 2000 ms limit and the text must still be
    // there.
    for (int t = 0; t < 19; ++t) tick();  // 1.9 s
    EXPECT_EQ(lot->Text(), "LOT1");
    EXPECT_TRUE(dialogs_.boxes().empty());
    // Two ticks step over the limit, so the test does not depend on whether the end comes at
    // exactly 2.0 s or just after it.
    tick();
    tick();  // 2.1 s
    EXPECT_EQ(lot->Text(), "");
    EXPECT_EQ(
        Texts(),
        (std::vector<std::string>{"Please use Lot Traveler Scanner to scan the barcode info !"}));

    // 40000 ms are 40 s, not a 16-bit wrap that ends at the first tick.
    dialogs_.clear();
    timeout_ = 40000;
    dlg_->EditKeyDown(lot, key, {});
    lot->setText("LOT2");
    // As a signed 16-bit number 40000 would be -25536, and this one tick would already be past it.
    tick();
    EXPECT_EQ(lot->Text(), "LOT2");
    EXPECT_TRUE(dlg_->IsScanCountdownRunning());
    char paste = 22;  // Ctrl+V
    // A paste empties the field and ends the running count-down at once, without waiting for the
    // time limit.
    dlg_->EditKeyPress(lot, paste);
    EXPECT_EQ(lot->Text(), "");
    EXPECT_FALSE(dlg_->IsScanCountdownRunning());

    // Customer 0: a scanned traveller's prefixes.
    customer_ = 0;
    rules_.MaxLength = "10";
    // The ten-character texts starting with "6P" and "X" are emptied, while the "6P" text of nine
    // characters stays. "1THL2301ABCDE" loses its "1T", and the 11 characters left are cut to the
    // maximum of 10, giving "HL2301ABCD".
    struct Case {
        const char* typed;
        const char* kept;
    } cases[] = {{"6P12345678", ""},
                 {"X123456789", ""},
                 {"6P1234567", "6P1234567"},
                 {"1THL2301ABCDE", "HL2301ABCD"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Open("");
        dlg_->txtOperatorID->setText("");  // OK refuses early: only the normalising is seen
        lot->setText(c.typed);
        char enter = '\r';
        // Enter ends a scan: the field is put in order and the dialog goes on to its OK.
        dlg_->EditKeyPress(lot, enter);
        EXPECT_EQ(lot->Text(), c.kept);
    }
}

}  // namespace

namespace {

TEST_F(CreateNewLotCustomer, OpeningShowsWhatTheCustomerCapabilityAndShiftWant)
{
    // The same scanner settings hold for all cases, so whether the tape label shows depends on the
    // customer, the machine kind and the answer given.
    settings_.TapeScannerType = 2;
    settings_.ActivateScanner1 = true;
    // A machine of capability 2 can do both, and the answer decides: mrYes sorts, mrNo tapes.
    // Customer 0 keeps the factory layout even on a taper. An SPC lot that is due preselects mode
    // 1, and it hides the traveller on a plain taper but not on a sort-and-tape machine that is
    // taping.
    struct Case {
        const char* name;
        int customer, capability, answer;
        bool spcDue;
        const char* chipLabel;
        bool program, traveller, tapeLabel;
        int mode;
    } cases[] = {
        {"factory", 0, 1, 0, false, "1. Chip Type", true, false, false, 0},
        {"taper", 1, 1, 0, false, "1. Device Name", false, true, true, 0},
        {"taper, SPC due", 1, 1, 0, true, "1. Device Name", false, false, true, 1},
        {"sort and tape: sort", 1, 2, vcl::mrYes, false, "1. Device Name", false, false, false, 0},
        {"sort and tape: tape, SPC due", 1, 2, vcl::mrNo, true, "1. Device Name", false, true, true,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        customer_ = c.customer;
        capability_ = c.capability;
        // Bound again in every round, before FormShow, which needs the answer and the due state of
        // that round's case.
        dlg_->Links.MachineModeAnswer = [&c] { return c.answer; };
        dlg_->Links.SpcLotDue = [&c] { return c.spcDue; };
        dlg_->FormShow(nullptr);
        EXPECT_EQ(dlg_->lblChipType->Caption(), c.chipLabel);
        EXPECT_EQ(dlg_->rgTestProgram->Visible(), c.program);
        EXPECT_EQ(dlg_->GrpLotTraveller->Visible(), c.traveller);
        EXPECT_EQ(dlg_->GrpTapeLabel->Visible(), c.tapeLabel);
        EXPECT_EQ(dlg_->rgRecipeMode->ItemIndex(), c.mode);
        EXPECT_EQ(dlg_->SpcCalMode, c.mode == 1);
        // While an SPC lot is due the operator cannot choose Production.
        dlg_->rgRecipeMode->setItemIndex(0);
        EXPECT_EQ(dlg_->rgRecipeMode->ItemIndex(), c.spcDue ? 1 : 0);
    }
}

TEST_F(CreateNewLotCustomer, RetapeBoxTogglesWithAHistoryLine)
{
    std::vector<std::string> history;
    dlg_->Links.HistoryLine = [&](const AnsiString& l) { history.push_back(l); };
    dlg_->FormShow(nullptr);
    // The operator's click: the box's press and its release.
    const auto press = [this] {
        QWidget* box = dlg_->cbRetapeOption->Widget();
        const QPointF at(8, 10);
        // A press reports the left button as held and a release reports none, as Qt does for a
        // real click. Both are sent because handling the box on each of them would toggle it
        // twice.
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(type, at, box->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
            QApplication::sendEvent(box, &e);
        }
    };
    press();
    EXPECT_TRUE(dlg_->cbRetapeOption->Checked());  // ticked once, not ticked and unticked
    EXPECT_TRUE(dlg_->GrpLotTraveller->Visible());
    EXPECT_EQ(Texts(), (std::vector<std::string>{
                           "Please confirm this selection only use for Retaping process !"}));
    // Text that the un-tick has to remove, so that no grouping from a retape stays for the next
    // process.
    dlg_->txtedtLotTravellerGrouping->setText("G.X");
    press();
    EXPECT_FALSE(dlg_->cbRetapeOption->Checked());
    EXPECT_EQ(dlg_->txtedtLotTravellerGrouping->Text(), "");
    // Exactly one history line per click; a second run of the handler would show up here.
    ASSERT_EQ(history.size(), 2u);
    EXPECT_NE(history[0].find("@# : 1676 : Kavron : User clicked Retaping process checkbox "
                              "activation in New Lot action !"),
              std::string::npos);
    EXPECT_NE(history[1].find("@# : 1676 : Kavron : User un-tick Retaping process checkbox "
                              "activation in New Lot action !"),
              std::string::npos);
}

// A scanned edit takes no pasted text: Shift+Insert is refused as Ctrl+V is (the field emptied,
// the scanner warning), and the right button opens no menu with its Paste.
TEST_F(CreateNewLotCustomer, AScannedEditTakesNoPastedText)
{
    dlg_->FormShow(nullptr);
    dlg_->Show();
    // With text on the clipboard, an empty field afterwards proves that the paste was refused and
    // not that there was nothing to paste.
    QApplication::clipboard()->setText("LOT-PASTED");
    vcl::TEdit* lot = dlg_->txtEditLotStHeaderLotNo;
    QWidget* line = lot->Widget();
    // Key events act on the focused edit, and an edit gets the focus only in a shown, active
    // window, hence Show and this call before setFocus.
    QApplication::setActiveWindow(dlg_->Window());
    line->setFocus();
    ASSERT_TRUE(line->hasFocus());
    QKeyEvent shiftInsert(QEvent::KeyPress, Qt::Key_Insert, Qt::ShiftModifier);
    QApplication::sendEvent(line, &shiftInsert);
    EXPECT_EQ(lot->Text(), "");
    EXPECT_EQ(
        Texts(),
        (std::vector<std::string>{"Please use Lot Traveler Scanner to scan the barcode info !"}));
    EXPECT_FALSE(dlg_->IsScanCountdownRunning());

    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 5), line->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(line, &menu);
    QWidget* popup = QApplication::activePopupWidget();
    EXPECT_EQ(popup, nullptr) << "a context menu opened";
    // Closed even though the check has failed, so that an open menu does not take the events of
    // the steps below.
    if (popup) popup->close();

    // Customer 0 has no scanned fields: the same keys paste there.
    customer_ = 0;
    dlg_->FormShow(nullptr);
    line->setFocus();
    QApplication::sendEvent(line, &shiftInsert);
    EXPECT_EQ(lot->Text(), "LOT-PASTED");
    dlg_->Hide();
}

}  // namespace
