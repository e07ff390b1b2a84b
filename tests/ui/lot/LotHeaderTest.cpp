// The lot header dialog on the lot-information table and the register of used lot IDs.
#include "core/GlobalVariable.h"
#include "links/scan/LotHeader.h"
#include "platform/rtl/Clock.h"
#include "tests/ui/lot/MasterDataSupport.h"

namespace {

// Runs the lot header dialog against a real lot-information table and lot ID register, with a
// callback that records the staff, time stamp and lot number it hands on. Tests type a number and
// press Enter, then look at the recorded header, the scripted message boxes and the register. An
// empty record means that no number has been accepted.
class LotHeader : public kvtest::MasterDataFixture {
protected:
    LotHeader()
    {
        settings_.StaffID = "S7";
        settings_.StartLotNo = "RUNNING";
        settings_.NewLotStarting = true;
        dialog_.Links.Settings = &settings_;
        dialog_.Links.LotInfo = dm_->dboTableCheckLotInfo.get();
        dialog_.Links.SetLotHeader = [this](const AnsiString& staff, const AnsiString& stamp,
                                            const AnsiString& lot) {
            header_ = {staff, stamp, lot};
        };
        // Activation comes after the links and settings are filled in, since it sets up the number
        // field from them; a test that changes the settings activates the dialog again.
        dialog_.FormActivate(nullptr);
    }
    static void AddLotInfo(const char* lot)
    {
        db::TTable t;
        t.setDatabaseName("Orvo");
        t.setTableName("lotinfo.DB");
        t.Open();
        t.Append();
        t.FieldByName("StaffID")->setAsString("S1");
        t.FieldByName("TimeStamp")->setAsDateTime(Now());
        t.FieldByName("LotNo")->setAsString(lot);
        t.FieldByName("ChipType")->setAsString("DEV");
        t.Post();
    }
    void Enter(const char* text)
    {
        dialog_.txtEditLotStHeaderLotNo->setText(text);
        char key = '\r';
        dialog_.txtEditLotStHeaderLotNoKeyPress(nullptr, key);
    }

    TGlobalVariable settings_;
    TfrmLotHeader dialog_{nullptr};
    std::vector<AnsiString> header_;
    // A separate object from the dialog's own, yet it sees the lot IDs the dialog registers.
    CLotID register_;
};

TEST(LotHeaderNumber, TheEnterKeyNormalisesScannedNumbers)
{
    struct Case {
        const char* text;
        const char* lot;
    };
    // Blanks are trimmed and letters raised. Nine characters starting with 6P or X are kept, ten
    // come back empty. The 13-character 1T number loses its first two characters and is cut to the
    // next ten, while the 11-character one stays whole.
    for (const Case& c :
         {Case{"  lot1 ", "LOT1"}, Case{"6P1234567", "6P1234567"}, Case{"6P12345678", ""},
          Case{"X12345678", "X12345678"}, Case{"X123456789", ""},
          Case{"1THABCDEFGH", "1THABCDEFGH"}, Case{"1THABCDEFGHIJ", "HABCDEFGHI"}})
        EXPECT_EQ(TfrmLotHeader::NormaliseLotNo(c.text), c.lot) << c.text;
}

TEST_F(LotHeader, AnAcceptedNumberIsRegisteredAndHandedOn)
{
    EXPECT_FALSE(dialog_.txtEditLotStHeaderLotNo->ReadOnly());
    Enter("   ");
    EXPECT_EQ(dialogs_.count(), 0u) << "a blank number only normalises";
    EXPECT_TRUE(header_.empty());
    Enter(" new1 ");
    EXPECT_EQ(dialog_.ModalResult(), vcl::mrOk);
    ASSERT_EQ(header_.size(), 3u);
    EXPECT_EQ(header_[0], "S7");
    EXPECT_EQ(header_[2], "NEW1");
    EXPECT_FALSE(register_.IsFree("NEW1"));
}

TEST_F(LotHeader, ANumberInTheLotTableIsRefusedAndLeftFree)
{
    AddLotInfo("DONE1");
    Enter("DONE1");
    EXPECT_EQ(dialogs_.last().text, "Lot No is in the Database");
    EXPECT_EQ(dialogs_.last().caption, "Lot Header - LotID");
    EXPECT_TRUE(register_.IsFree("DONE1")) << "registered only when accepted";
    EXPECT_TRUE(header_.empty());
}

TEST_F(LotHeader, AUsedNumberIsRevisedOrRefused)
{
    ASSERT_TRUE(register_.Create("USED"));
    // The answer is queued before Enter, because the question comes up while the key is being
    // handled.
    dialogs_.answer(vcl::IDNO);
    Enter("USED");
    EXPECT_EQ(dialog_.txtEditLotStHeaderLotNo->Text(), "") << "No empties the number";
    dialogs_.answer(vcl::IDYES);
    Enter("USED");
    ASSERT_EQ(header_.size(), 3u);
    EXPECT_EQ(header_[2], "USED_A");
    // The loop starts at B because accepting USED_A has already registered it; with A to Z all
    // taken, no revision is left.
    for (char c = 'B'; c <= 'Z'; ++c) ASSERT_TRUE(register_.Create(AnsiString("USED_") + c));
    dialogs_.answer(vcl::IDYES);
    Enter("USED");
    EXPECT_EQ(dialogs_.last().text, "Unable to revise Lot No !");
}

TEST_F(LotHeader, WithoutANewLotTheRunningNumberIsShownAndNothingRegistered)
{
    settings_.NewLotStarting = false;
    dialog_.FormActivate(nullptr);
    EXPECT_TRUE(dialog_.txtEditLotStHeaderLotNo->ReadOnly());
    EXPECT_EQ(dialog_.txtEditLotStHeaderLotNo->Text(), "RUNNING");
    dialog_.btnOKClick(nullptr);
    ASSERT_EQ(header_.size(), 3u);
    // The running number is handed on without going into the register.
    EXPECT_TRUE(register_.IsFree("RUNNING"));
    settings_.StaffID = "";
    dialog_.FormActivate(nullptr);
    dialog_.btnOKClick(nullptr);
    // The header recorded by the first OK is still there, so the refusal for the empty staff ID is
    // seen by the message caption.
    EXPECT_EQ(dialogs_.last().caption, "Lot Header - ID Validation");
}

}  // namespace
