// The variant's new-lot dialog: its design, the lot-number revision "_A" to "_Z" of a used
// number, the lot table check, the lot-number edit's Enter and exit handling and the results the
// lot start reads.
#include "core/GlobalVariable.h"
#include "model/CreateNewLot.h"
#include "model/DMChip.h"
#include "platform/db/Table.h"
#include "platform/rtl/Files.h"
#include "platform/vcl/FormTable.h"
#include "platform/vcl/ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Members are destroyed in reverse order, so dialogs_ and settings_, declared ahead of dlg_,
// outlive the dialog that uses them. Keep that order when adding members the dialog refers to.
class VariantCreateNewLot : public ::testing::Test {
protected:
    VariantCreateNewLot()
    {
        settings_.StaffID = "S7";
        settings_.StartLotNo = "LAST1";
        settings_.NewLotStarting = true;
        // The dialog receives the address, so a test can change settings_ between two openings and
        // the dialog works with the new values.
        dlg_->Links.Settings = &settings_;
        // Returns rules_ as it stands at the time of the call, which lets a test change the rules
        // after the dialog was built.
        dlg_->Links.HostLotIdRules = [this] { return rules_; };
        dlg_->Links.FilterChipTypes = [this](const AnsiString& f) { filter_ = f; };
    }

    // Activates the dialog and types the lot number.
    void Open(const char* lot, int program = 1)
    {
        // Activation writes the previous lot number and choice 1 into the controls, so it has to
        // run before the test's own values are typed.
        dlg_->FormActivate(nullptr);
        // Drops the result of an earlier press; without this, a later mrNone could not show that
        // the dialog stayed open.
        dlg_->setModalResult(vcl::mrNone);
        dlg_->txtEditLotStHeaderLotNo->setText(lot);
        dlg_->rgTestProgram->setItemIndex(program);
    }
    // Forgets the boxes of earlier steps, so Texts() and Captions() describe this press alone.
    // Tests queue their answer before calling it and so depend on clear() keeping queued answers.
    void Ok()
    {
        dialogs_.clear();
        dlg_->btnOKClick(nullptr);
    }
    // Keeps the order in which the boxes were recorded. Comparing the whole vector therefore also
    // proves that no further box appeared.
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> out;
        for (const auto& b : dialogs_.boxes()) out.push_back(b.text);
        return out;
    }
    std::vector<std::string> Captions() const
    {
        std::vector<std::string> out;
        for (const auto& b : dialogs_.boxes()) out.push_back(b.caption);
        return out;
    }

    vcl::ScriptedDialogs dialogs_;
    TGlobalVariable settings_;
    std::unique_ptr<TfrmCreateNewLot> dlg_ = std::make_unique<TfrmCreateNewLot>(nullptr);
    THostLotIdRules rules_;
    // Starts with a value no test types, so a filter callback that never ran can be told from one
    // that passed an empty filter.
    AnsiString filter_ = "unset";
};

// The lot table of the chip data module exists.
class VariantCreateNewLotTable : public VariantCreateNewLot {
protected:
    // Needs the table to exist, which dm_ sees to before a test body runs. Append only starts the
    // record; Post is what stores it.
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
    // Built after the dialog of the base class and destroyed before it. Tests on the base class
    // alone run without this module, and there OK ends with the "Table not Active!" box.
    std::unique_ptr<TclsDMChip> dm_ = std::make_unique<TclsDMChip>(nullptr);
};

TEST_F(VariantCreateNewLot, TheFormMatchesItsDesign)
{
    // The rows are searched as substrings at any position, so additions to the form do not fail
    // the test, but a changed name, caption or hint does.
    const std::string dump = vcl::DumpForm(*dlg_);
    for (const char* row : {
             "TfrmCreateNewLot frmCreateNewLot \"Create New Lot Options\"",
             "border=bsDialog icons=none",
             "TRadioGroup rgTestProgram in frmCreateNewLot",
             "TEdit editChiptypeFilter in frmCreateNewLot",
             "hint=\"Use to filter chiptype list, * as wildcard is possible\"",
             "TEdit txtEditLotStHeaderLotNo in frmCreateNewLot",
             "hint=\"Production lot number, must be unique\"",
             "TBitBtn btnOK in frmCreateNewLot",
             "\"OK\"",
             "TBitBtn btnCancel in frmCreateNewLot",
             "\"Cancel\"",
             "TEdit txtEditLotStStaffID in frmCreateNewLot",
             "hint=\"Log in staff ID\"",
             "TEdit txtEditLotStTimeStamp in frmCreateNewLot",
             "hint=\"Date and time of creation of new lot\"",
             "TEdit txtShiftID in frmCreateNewLot",
             "TEdit txtOperatorID in frmCreateNewLot",
             "TEdit txtLotInputQty in frmCreateNewLot",
             "\"1. New test program ?\"",
             "\"2. Filter Chip Type list ?\"",
             "\"3. Lot No\"",
             "\"4. Shift ID\"",
             "\"5. Operator ID\"",
             "\"6. Lot Input Quantity\"",
             "\"Staff ID :\"",
             "\"Timestamp :\"",
         })
        EXPECT_NE(dump.find(row), std::string::npos) << row << "\n" << dump;
    // Tab order as the design lists the controls.
    const vcl::TWinControl* order[] = {dlg_->rgTestProgram,
                                       dlg_->editChiptypeFilter,
                                       dlg_->txtEditLotStHeaderLotNo,
                                       dlg_->btnOK,
                                       dlg_->btnCancel,
                                       dlg_->txtEditLotStStaffID,
                                       dlg_->txtEditLotStTimeStamp,
                                       dlg_->txtShiftID,
                                       dlg_->txtOperatorID,
                                       dlg_->txtLotInputQty};
    // The bound must equal the length of order, and the position in the array is the expected tab
    // index.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(order[i]->TabOrder(), i) << order[i]->Name();
    // The positions of these three choices are the program numbers that Open() takes.
    EXPECT_EQ(dlg_->rgTestProgram->Items()->Count(), 3);
    EXPECT_EQ(dlg_->rgTestProgram->Items()->Strings(2), "Load From Scanner");
    EXPECT_EQ(dlg_->txtEditLotStHeaderLotNo->MaxLength(), 20);
    EXPECT_EQ(dlg_->txtEditLotStStaffID->MaxLength(), 9);
    EXPECT_TRUE(dlg_->txtEditLotStStaffID->ReadOnly());
    EXPECT_TRUE(dlg_->txtEditLotStTimeStamp->ReadOnly());
    EXPECT_TRUE(dlg_->editChiptypeFilter->ReadOnly());
}

TEST_F(VariantCreateNewLot, ActivationFillsThePreviousLotAndLeavesTheFilterReadOnly)
{
    // Moves the choice away from 1 first, so that finding 1 afterwards proves that activation set
    // it.
    dlg_->rgTestProgram->setItemIndex(2);
    dlg_->FormActivate(nullptr);
    EXPECT_EQ(dlg_->txtEditLotStHeaderLotNo->Text(), "LAST1");
    EXPECT_EQ(dlg_->txtEditLotStStaffID->Text(), "S7");
    EXPECT_EQ(dlg_->rgTestProgram->ItemIndex(), 1);
    EXPECT_TRUE(dlg_->editChiptypeFilter->ReadOnly()) << "until the operator clicks the choice";
    // The text comes from the clock, so only its length is compared: the pattern has 22
    // characters.
    EXPECT_EQ(dlg_->txtEditLotStTimeStamp->Text().size(),
              std::string("dd/mm/yyyy hh:mm:ss AM").size());
    // Activation already left choice 1 selected, so the test goes by way of 0 to make selecting 1
    // a real change, which then unlocks the filter.
    dlg_->rgTestProgram->setItemIndex(0);
    dlg_->rgTestProgram->setItemIndex(1);
    EXPECT_FALSE(dlg_->editChiptypeFilter->ReadOnly());
}

// A used number answered Yes gets the first free letter: "_B" while "_A" is used; with "_A" to
// "_Z" all used the revision ends the action; No clears the number and the dialog stays open.
TEST_F(VariantCreateNewLotTable, AUsedLotNumberIsRevisedToItsFirstFreeLetter)
{
    // Registers the number itself and its first revision, which leaves "_B" as the first free one.
    CLotID reg;
    ASSERT_TRUE(reg.Create("LOT7"));
    ASSERT_TRUE(reg.Create("LOT7_A"));
    // Typed in small letters, the number must still be recognized as the registered LOT7.
    Open("lot7");
    dialogs_.answer(vcl::IDNO);
    Ok();
    EXPECT_EQ(Texts(), (std::vector<std::string>{
                           "New Lot No. is not valid, Repeat Lot No.!!\nPlease check with "
                           "supervisor whether to revise Lot No.\nRevise Lot No.?"}));
    EXPECT_EQ(Captions(), (std::vector<std::string>{"Lot Header"}));
    ASSERT_FALSE(dialogs_.boxes().empty());
    // MB_DEFBUTTON2 makes No the default, so pressing Enter on the question does not revise the
    // number.
    EXPECT_EQ(dialogs_.boxes()[0].flags, vcl::MB_YESNO | vcl::MB_ICONWARNING | vcl::MB_DEFBUTTON2);
    EXPECT_EQ(dlg_->txtEditLotStHeaderLotNo->Text(), "");
    EXPECT_EQ(dlg_->ModalResult(), vcl::mrNone);
    EXPECT_FALSE(FileExists("LotID.DB/LOT7_B.dat"));

    Open("LOT7");
    dialogs_.answer(vcl::IDYES);
    Ok();
    EXPECT_EQ(dlg_->txtEditLotStHeaderLotNo->Text(), "LOT7_B");
    // OK registers the revised number as well, so "_B" counts as used from this point on.
    EXPECT_TRUE(FileExists("LotID.DB/LOT7_B.dat"));
    EXPECT_EQ(dlg_->ModalResult(), vcl::mrOk);
    EXPECT_EQ(dlg_->NewLotNo, "LOT7_B");
    EXPECT_EQ(dlg_->NewLotStaffID, "S7");

    // "_B" is left out because the dialog registered it above. With "_A" from the start and "_C"
    // to "_Z" from this loop, all 26 letters are then used.
    for (char c = 'B'; c <= 'Z'; ++c)
        if (c != 'B') ASSERT_TRUE(reg.Create(AnsiString("LOT7_") + c));
    Open("LOT7");
    dialogs_.answer(vcl::IDYES);
    Ok();
    // The question whether to revise comes first in the list, so the failure is read from the last
    // box.
    EXPECT_EQ(Texts().back(), "Unable to revise Lot No !");
    EXPECT_EQ(Captions().back(), "Lot Header - LotNo");
    EXPECT_EQ(dlg_->ModalResult(), vcl::mrNone);
    // A failed revision leaves the typed number in place, while answering No to the question
    // empties the edit.
    EXPECT_EQ(dlg_->txtEditLotStHeaderLotNo->Text(), "LOT7");
}

// A number registered by this dialog but found in the lot table ends with Cancel and stays
// registered; a number in neither is handed over.
TEST_F(VariantCreateNewLotTable, TheLotTableRefusesAKnownLot)
{
    // The lot goes into the table only, not into the register, so OK passes the check for used
    // numbers and is stopped by the table lookup.
    AddLotInfo("INDB1");
    Open("INDB1");
    Ok();
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Lot No is in the Database"}));
    EXPECT_EQ(Captions(), (std::vector<std::string>{"Create New Lot - LotNo"}));
    EXPECT_EQ(dlg_->ModalResult(), vcl::mrCancel);
    EXPECT_TRUE(FileExists("LotID.DB/INDB1.dat"));
    // The result fields are filled only for an accepted lot, so a refused one leaves NewLotNo
    // empty.
    EXPECT_EQ(dlg_->NewLotNo, "");

    // A lot that is not new is not registered, but still looked up.
    settings_.NewLotStarting = false;
    Open("OTHER1", 0);
    dlg_->txtOperatorID->setText("");
    dlg_->txtShiftID->setText("N");
    dlg_->txtLotInputQty->setText("");
    Ok();
    // The message is evaluated only when the expectation fails, that is, when there is at least
    // one box for front() to return.
    EXPECT_TRUE(dialogs_.boxes().empty()) << Texts().front();
    EXPECT_EQ(dlg_->ModalResult(), vcl::mrIgnore);
    EXPECT_FALSE(FileExists("LotID.DB/OTHER1.dat"));
    // A blank operator and a blank quantity are accepted without a box and reach the settings as
    // empty texts.
    EXPECT_EQ(settings_.OperatorID, "");
    EXPECT_EQ(settings_.ShiftID, "N");
    EXPECT_EQ(settings_.LotInputQuantity, "");
}

TEST_F(VariantCreateNewLot, ALotTableThatCannotOpenCancels)
{
    Open("NEW9");
    Ok();
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Table not Active!"}));
    EXPECT_EQ(Captions(), (std::vector<std::string>{"Create New Lot - TableError"}));
    EXPECT_EQ(dlg_->ModalResult(), vcl::mrCancel);
}

TEST_F(VariantCreateNewLotTable, TheChoiceGivesTheResult)
{
    // The choice alone decides the result: 1 gives mrOk with or without a filter, 0 gives mrIgnore
    // and 2 gives mrYes.
    struct Case {
        int program;
        const char* filter;
        vcl::TModalResult result;
    } cases[] = {
        {1, "CHIP*", vcl::mrOk}, {1, "", vcl::mrOk}, {0, "", vcl::mrIgnore}, {2, "", vcl::mrYes}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        // Takes a fresh number for each case, CH1 to CH4, because OK registers the number and a
        // repeated one would raise the question about revising it.
        const AnsiString lot = "CH" + std::to_string(++n);
        Open(lot.c_str(), c.program);
        dlg_->editChiptypeFilter->setText(c.filter);
        Ok();
        EXPECT_EQ(dlg_->ModalResult(), c.result);
        // The first character tells whether the filter is empty: "CHIP*" must report a filter as
        // applied, "" must not.
        EXPECT_EQ(dlg_->ChipTypeFilterApplied, *c.filter != 0);
        EXPECT_EQ(dlg_->LoadFromScanner, c.program == 2);
        // Checked for choice 1 only, as filter_ otherwise still holds the value of an earlier
        // case. The second case expects "" after "CHIP*", so the callback has to run for an empty
        // filter too.
        if (c.program == 1) EXPECT_EQ(filter_, c.filter);
    }
}

TEST_F(VariantCreateNewLotTable, RefusalsOfTheStaffIdAndTheLotNumber)
{
    // An underscore is refused when typed, although the dialog's own revisions such as LOT7_B
    // contain one.
    Open("AB_1");
    Ok();
    EXPECT_EQ(Texts(), (std::vector<std::string>{
                           "LotID contain invalid character !\r\nPlease key in valid LotID !"}));
    EXPECT_EQ(Captions(), (std::vector<std::string>{"Create New Lot - LotID"}));
    EXPECT_EQ(dlg_->txtEditLotStHeaderLotNo->Text(), "");
    EXPECT_EQ(dlg_->ModalResult(), vcl::mrCancel);

    // Leaving the edit with an illegal number clears it; OK then finds it blank.
    Open("A/B");
    dialogs_.clear();
    // Calls the exit handler directly. It clears the edit but sets no modal result, so the dialog
    // is still open for the OK that follows.
    dlg_->txtEditLotStHeaderLotNoExit(nullptr);
    EXPECT_EQ(Captions(), (std::vector<std::string>{"LotID Input"}));
    EXPECT_EQ(dlg_->txtEditLotStHeaderLotNo->Text(), "");
    EXPECT_EQ(dlg_->ModalResult(), vcl::mrNone);
    Ok();
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Please ensure Lot No. is not blank !"}));
    EXPECT_EQ(dlg_->ModalResult(), vcl::mrCancel);

    // A single space counts as blank. It has to be set before Open(), since activation copies the
    // staff ID into the edit.
    settings_.StaffID = " ";
    Open("GOOD1");
    Ok();
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Please ensure Staff ID is not blank !"}));
    EXPECT_EQ(dlg_->ModalResult(), vcl::mrCancel);
    // The staff ID is checked before the number is registered, so the refused number stays free.
    EXPECT_FALSE(FileExists("LotID.DB/GOOD1.dat"));

    // The host rules refuse with their own message; the dialog stays open.
    settings_.StaffID = "S7";
    rules_ = {true, "HT", "10", false, false};
    Open("AB1");
    Ok();
    EXPECT_EQ(Texts(),
              (std::vector<std::string>{"Please ensure that Lot No should begin with 'HT'"}));
    EXPECT_EQ(dlg_->ModalResult(), vcl::mrNone);
    EXPECT_FALSE(FileExists("LotID.DB/AB1.dat"));
}

TEST_F(VariantCreateNewLotTable, EnterCutsScannedPrefixesThenPressesOk)
{
    // With a limit of 10, "1TH1234567890" loses its "1T" and is then cut to ten characters,
    // H123456789. The overlong "6P" and "X" entries are cleared instead. An entry within the limit
    // keeps its prefix, as "6P12345" does. A limit that is no number clears even "1TH1".
    struct Case {
        const char* maxLength;
        const char* typed;
        const char* left;
        bool submitted;
    } cases[] = {
        {"10", "6P1234567890", "", false},      {"10", "6P12345", "6P12345", true},
        {"10", "X1234567890", "", false},       {"10", "1TH1234567890", "H123456789", true},
        {"10", "1TH123456", "1TH123456", true}, {"ten", "1TH1", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        rules_.MaxLength = c.maxLength;
        Open(c.typed);
        dialogs_.clear();
        // The handler takes the key by reference and may change it, so it needs a variable and not
        // a literal.
        char key = '\r';
        dlg_->txtEditLotStHeaderLotNo->OnKeyPress(dlg_->txtEditLotStHeaderLotNo, key);
        EXPECT_EQ(dlg_->txtEditLotStHeaderLotNo->Text(), c.left);
        EXPECT_EQ(dlg_->ModalResult(), c.submitted ? vcl::mrOk : vcl::mrNone);
        // For a cleared entry the path becomes "LotID.DB/.dat", so this also proves that no empty
        // number was registered.
        EXPECT_EQ(FileExists(AnsiString("LotID.DB/") + c.left + ".dat"), c.submitted);
    }
    // A key other than Enter must come back unchanged, or the edit would lose typed characters.
    char other = 'a';
    dlg_->txtEditLotStHeaderLotNo->OnKeyPress(dlg_->txtEditLotStHeaderLotNo, other);
    EXPECT_EQ(other, 'a');
}

}  // namespace
