// The PLC I/O monitor against the soft PLC of this process: its addresses, forcing a bit, the
// viewer rows and the snapshot file.
#include "core/GlobalVariable.h"
#include "platform/plc32/Image.h"
#include "platform/plc32/TestHooks.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "plc/PCPLC.h"
#include "sim/softplc/Config.h"
#include "sim/softplc/SoftPlc.h"
#include "tests/support/TestHome.h"
#include "ui/manual/PLCAddress.h"
#include "ui/manual/PLCIOCtrl.h"

#include "tests/ui/manual/InProcessSoftPlc.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>

namespace {

TEST(PLCAddress, ViewerAddresses)
{
    struct Case {
        const char* text;
        bool ok;
        // What a refused text leaves unset.
        bool db = false;
        char area = 0, type = 0;
        int number = 0, byte = 0, bit = 0;
    };
    const Case cases[] = {
        {"MD10", true, false, 'M', 'D', 0, 10, 0},
        {" qw2 ", true, false, 'A', 'W', 0, 2, 0},
        {"I4.3", true, false, 'E', 'X', 0, 4, 3},
        {"I3999.7", true, false, 'E', 'X', 0, 3999, 7},
        {"MD3996", true, false, 'M', 'D', 0, 3996, 0},
        {"DB12.DBW4", true, true, 0, 'W', 12, 4, 0},
        {"db10.dbx3.5", true, true, 0, 'X', 10, 3, 5},
        {"MD3997", false},
        {"I4.8", false},
        {"IB-1", false},
        {"DB5.DBX2.8", false},
        {"DB0.DBB0", false},
        {"DB.DBB0", false},
        {"DB12DBW4", false},
        {"DB12.DBQ4", false},
        {"X1", false},
        {"IB99999999999", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        plcaddress::TViewerAddress a;
        ASSERT_EQ(plcaddress::ParseViewerAddress(c.text, a), c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(a.DataBlock, c.db);
        EXPECT_EQ(a.Type, c.type);
        EXPECT_EQ(a.Byte, c.byte);
        EXPECT_EQ(a.Bit, c.bit);
        if (c.db)
            EXPECT_EQ(a.DB, c.number);
        else
            EXPECT_EQ(a.Area, c.area);
    }
}

TEST(PLCAddress, GroupAddresses)
{
    int area = -1, byte = -1;
    EXPECT_TRUE(plcaddress::ParseGroupAddress("I5", area, byte));
    EXPECT_EQ(area, 1);
    EXPECT_EQ(byte, 5);
    EXPECT_TRUE(plcaddress::ParseGroupAddress("i5", area, byte));
    EXPECT_EQ(area, 0);  // active, with no area: every read fails
    for (const char* bad : {"", "I", "I-1", "IX", "Q 3"})
        EXPECT_FALSE(plcaddress::ParseGroupAddress(bad, area, byte)) << bad;
    EXPECT_EQ(plcaddress::ToBinaryText(10), std::string(28, '0') + "1010");
}

class PLCIOCtrlFixture : public ::testing::Test, protected InProcessSoftPlc {
protected:
    PLCIOCtrlFixture()
    {
        global_.PasswordOk = true;
        global_.AccessLevel = 8;
        form_ = std::make_unique<TfrmPLCIOCtrl>(nullptr);
        form_->PCPLC = &link_;
        form_->Global = &global_;
    }
    std::string Get(const std::string& a) { return plc_.Execute("GET " + a); }

    TGlobalVariable global_;
    TPCPLC link_;
    std::unique_ptr<TfrmPLCIOCtrl> form_;
};

TEST_F(PLCIOCtrlFixture, ForcingABitRewritesTheOutputByte)
{
    EXPECT_FALSE(form_->chkGroup[8]->Enabled());
    plc_.Execute("SET AB3 5");
    form_->txtGroup[1]->setText("Q3");
    form_->txtGroup[2]->setText("i5");
    form_->btnUpdateBitClick(nullptr);
    EXPECT_TRUE(form_->Timer1->Enabled());
    form_->Timer1Timer(nullptr);
    EXPECT_TRUE(form_->chkGroup[8]->Checked());
    EXPECT_FALSE(form_->chkGroup[9]->Checked());
    EXPECT_EQ(form_->lblCommInfo->Caption(), "Can not update Group 3");

    form_->ToggleGroupBit(2, 1);
    EXPECT_EQ(Get("AB3"), "OK 7");
    form_->ToggleGroupBit(2, 1);
    EXPECT_EQ(Get("AB3"), "OK 5");

    // Below level 8 the click forces nothing and says why; a refused write says so too.
    global_.AccessLevel = 7;
    form_->ToggleGroupBit(2, 0);
    EXPECT_EQ(Get("AB3"), "OK 5");
    EXPECT_NE(form_->lblCommInfo->Caption().find("access level 8"), std::string::npos);
    global_.AccessLevel = 8;
    plc_.Execute("FAULT A UNWRITABLE");
    form_->ToggleGroupBit(2, 0);
    EXPECT_EQ(form_->lblCommInfo->Caption(), "Can not force Group 2 bit 0");
    plc_.Execute("FAULT CLEAR");

    form_->txtGroup[1]->setText("Q4");  // editing stops the group at once
    EXPECT_FALSE(form_->chkGroup[8]->Enabled());
}

TEST_F(PLCIOCtrlFixture, ViewerShowsHexDecimalAndBinary)
{
    plc_.Execute("SET DB12.DBW4 8096");
    plc_.Execute("SET MB7 10");
    form_->edtViewer[0]->setText("DB12.DBW4");
    form_->edtViewer[1]->setText("mb7");
    form_->edtViewer[2]->setText("M7.1");
    form_->edtViewer[3]->setText("DB12.DBW9999");
    form_->btnUpdateViewerClick(nullptr);
    EXPECT_EQ(form_->lblHexViewer[0]->Caption(), "1FA0");
    EXPECT_EQ(form_->lblDecViewer[0]->Caption(), "8096");
    EXPECT_EQ(form_->lblHexViewer[1]->Caption(), "0A");
    EXPECT_EQ(form_->lblBinViewer[1]->Caption(), std::string(28, '0') + "1010");
    EXPECT_EQ(form_->lblBinViewer[2]->Caption(), "1");
    EXPECT_EQ(form_->lblViewerInfo->Caption(), "Row 4 invalid entry");
    EXPECT_TRUE(form_->Timer2->Enabled());
}

TEST_F(PLCIOCtrlFixture, SnapshotFileAndItsChecks)
{
    plc_.Execute("SET AB0 171");
    form_->edtFileName->setText(kvtest::Home() + "/shot.vpd");
    form_->edtISize->setText("0");
    form_->edtQSize->setText("10");
    form_->edtMSize->setText("-1");
    form_->btnCaptureClick(nullptr);
    ASSERT_EQ(dialogs_.count(), 1u);
    EXPECT_EQ(dialogs_.boxes()[0].text, "Memory size must be positive integer!");
    form_->edtMSize->setText("0");
    form_->btnCaptureClick(nullptr);
    ASSERT_EQ(dialogs_.count(), 2u);
    EXPECT_EQ(dialogs_.boxes()[1].text, kvtest::Home() + "/shot.vpd saved");
    std::ifstream got(kvtest::Home() + "/shot.vpd", std::ios::binary);
    std::ifstream want(kvtest::SourceDir() + "/tests/ui/manual/golden/q10.vpd", std::ios::binary);
    ASSERT_TRUE(want.good());
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(got), {}),
              std::string(std::istreambuf_iterator<char>(want), {}));
}

}  // namespace
