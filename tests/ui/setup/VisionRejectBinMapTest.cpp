// The vision-reject bin map, opened from the main window's Edit menu as an operator does: the 40
// names of the bin model's vision-reject bins, side B offered by machine types 1 to 3.
#include "model/VisionRejectBinSorter.h"
#include "platform/vcl/FormTable.h"
#include "tests/ui/main/ErrorWindowSupport.h"
#include "ui/setup/VisionRejectBinMap.h"
#include "tests/support/RegistryWriteLock.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

class VisionRejectMap : public kvtest::ErrorWindowFixture {
protected:
    VisionRejectMap()
    {
        bins_.NameBins();  // as the tester form names them at launch
        form_ = std::make_unique<TfrmVisionRejectBinMap>(nullptr);
        frmVisionRejectBinMap = form_.get();
        form_->Sorter = &bins_;
        main_->GlobalVar->PasswordOk = true;
        main_->GlobalVar->AccessLevel = 10;
    }
    ~VisionRejectMap() override { frmVisionRejectBinMap = nullptr; }

    // The Edit menu's item, the script running in the shown form.
    void Open(int machineType, std::function<void(TfrmVisionRejectBinMap&)> script)
    {
        main_->MachineType = machineType;
        dialogs_.onModal("frmVisionRejectBinMap", [script](vcl::TForm& f) {
            script(static_cast<TfrmVisionRejectBinMap&>(f));
        });
        main_->mnuVisionRejectBinMapClick(nullptr);
    }
    // The names as the registry keeps them: a new bin model reads them.
    static AnsiString Stored(int bin)
    {
        CVisionRejectBinSorter reread(40);
        return reread.GetBin(bin)->BinName;
    }

    CVisionRejectBinSorter bins_{40};
    std::unique_ptr<TfrmVisionRejectBinMap> form_;
};

TEST_F(VisionRejectMap, TheDumpedFormIsItsDesign)
{
    const std::string dump = vcl::DumpForm(*form_);
    for (const char* row : {"TfrmVisionRejectBinMap frmVisionRejectBinMap \"Vision Reject Bin\"",
                            "TTabSheet tabVisionRejectBinA in PageControl1",
                            "TTabSheet tabVisionRejectBinB in PageControl1",
                            "TLabel lblVisionRejectBinA1 in tabVisionRejectBinA",
                            "TEdit edtVisionRejectBinA20Desc in tabVisionRejectBinA",
                            "TLabel lblVisionRejectBinB20 in tabVisionRejectBinB",
                            "TEdit edtVisionRejectBinB1Desc in tabVisionRejectBinB",
                            "TButton btnCancel", "TButton btnOK"})
        EXPECT_NE(dump.find(row), std::string::npos) << row << "\n" << dump;
    for (const char* caption :
         {"\"Vision Reject Bin (A Side)\"", "\"Vision Reject Bin (B Side)\"",
          "\"Vision Reject Bin A1\"", "\"Vision Reject Bin B20\"", "\"Vision Bin \"",
          "\"Vision Reject Bin Name\"", "\"Cancel\"", "\"OK\""})
        EXPECT_NE(dump.find(caption), std::string::npos) << caption;
    EXPECT_EQ(form_->edtVisionRejectBinDesc[22]->Name(), "edtVisionRejectBinB3Desc");
    EXPECT_EQ(form_->edtVisionRejectBinDesc[0]->MaxLength(), 30);
}

// Renaming B3 changes bin 23 and no other; every name is stored as typed, spaces and all, and
// the box confirms.
TEST_F(VisionRejectMap, OKStoresTheNamesAsTyped)
{
    const AnsiString thirty(30, 'x');
    Open(1, [&](TfrmVisionRejectBinMap& f) {
        EXPECT_TRUE(f.tabVisionRejectBinB->TabVisible());
        EXPECT_EQ(f.tabVisionRejectBinA->Caption(), "Vision Reject Bin (A Side)");
        EXPECT_EQ(f.edtVisionRejectBinDesc[22]->Text(), "V023");
        f.edtVisionRejectBinDesc[22]->setText(" Bottom B3 ");
        f.edtVisionRejectBinDesc[1]->setText("");
        f.edtVisionRejectBinDesc[4]->setText(thirty);
        f.btnOK->Click();
    });
    EXPECT_EQ(Stored(23), " Bottom B3 ");
    EXPECT_EQ(bins_.GetBin(2)->BinName, "") << "an empty name is kept empty";
    EXPECT_EQ(Stored(5), thirty);
    EXPECT_EQ(Stored(22), "V022");
    EXPECT_EQ(Stored(24), "V024");
    std::vector<std::string> boxes;
    for (const vcl::DialogBox& b : dialogs_.boxes())
        if (b.kind != vcl::DialogBox::kModalForm) boxes.push_back(b.caption + ": " + b.text);
    EXPECT_EQ(boxes, std::vector<std::string>{"Vision Reject Bin Map: Setting Saved."});
}

// A settings file that takes nothing now (another process holds it): the names are taken, but
// not said saved while a restart would bring back the ones before them.
TEST_F(VisionRejectMap, OKWhoseNamesTheHeldSettingsFileDoesNotTakeIsNotSaidSaved)
{
    kvtest::HeldSettingsStore held;
    ASSERT_TRUE(held.Holding());
    Open(1, [&](TfrmVisionRejectBinMap& f) {
        f.edtVisionRejectBinDesc[22]->setText("Bottom B3");
        f.btnOK->Click();
    });
    std::vector<std::string> boxes;
    for (const vcl::DialogBox& b : dialogs_.boxes())
        if (b.kind != vcl::DialogBox::kModalForm) boxes.push_back(b.caption + ": " + b.text);
    EXPECT_EQ(boxes, std::vector<std::string>{std::string("Vision Reject Bin Map: ") +
                                              kvtest::kValuesNotStoredText});
}

// Machine types without a B side show only the A page; the B names stay as they are. Type 3
// names its pages by bin range.
TEST_F(VisionRejectMap, TheBSideFollowsTheMachineType)
{
    for (int type : {0, 4, 5}) {
        Open(type, [&](TfrmVisionRejectBinMap& f) {
            EXPECT_FALSE(f.tabVisionRejectBinB->TabVisible()) << type;
            f.btnOK->Click();
        });
    }
    EXPECT_EQ(Stored(21), "V021");
    Open(3, [&](TfrmVisionRejectBinMap& f) {
        EXPECT_TRUE(f.tabVisionRejectBinB->TabVisible());
        EXPECT_EQ(f.tabVisionRejectBinA->Caption(), "Vision Reject Bin 1-20");
        EXPECT_EQ(f.tabVisionRejectBinB->Caption(), "Vision Reject Bin 21-40");
        f.btnCancel->Click();
    });
}

// Cancel stores nothing; the next show displays the stored names again.
TEST_F(VisionRejectMap, CancelDiscardsWhatWasTyped)
{
    Open(1, [&](TfrmVisionRejectBinMap& f) {
        f.edtVisionRejectBinDesc[0]->setText("typed");
        f.btnCancel->Click();
    });
    EXPECT_EQ(Stored(1), "V001");
    Open(1, [&](TfrmVisionRejectBinMap& f) {
        EXPECT_EQ(f.edtVisionRejectBinDesc[0]->Text(), "V001");
        f.btnCancel->Click();
    });
}

}  // namespace
