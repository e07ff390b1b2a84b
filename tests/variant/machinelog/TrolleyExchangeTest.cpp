// The trolley exchange dialog: one accepted trolley scan per side, the previous lot's trolley
// refused, the registration saved in the bin-barcode settings once both sides are done.
#include "machinelog/TrolleyExchangeForm.h"
#include "platform/registry/Registry.h"
#include "platform/vcl/ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Feeds the dialog scans as plain strings and compares the trolleys object, the edit boxes and the
// registry afterwards. A1 and C1 belong to side A (index 0), B1 and D1 to side B (index 1), and
// the stored ID is the letter alone. Once both sides have a trolley, in either order, the
// registration is saved, a success box appears and the dialog hides; EndLot then opens the next
// cycle. The form reaches the trolleys and the machine type through the static Wiring.
const char* const kKey = "\\Software\\Velmarke\\Kavron\\BinBarcode";

class TrolleyExchangeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TRegistry reg;
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        reg.DeleteKey(kKey);
        // Built after the key is deleted, so it starts from the defaults and writes them into the
        // fresh key.
        trolleys = std::make_unique<CBinBarcodeTrolleys>();
        // The lambdas read the fixture's members at each call, so a test can change machineType
        // after the form is built.
        TfrmTrolleyExchange::Wiring().MachineType = [this] { return machineType; };
        TfrmTrolleyExchange::Wiring().Trolleys = [this] { return trolleys.get(); };
        form = std::make_unique<TfrmTrolleyExchange>(nullptr);
    }
    void TearDown() override
    {
        form.reset();
        // The lambdas hold a pointer to this fixture, which is about to be destroyed, so they must
        // not stay in the static wiring.
        TfrmTrolleyExchange::Wiring() = {};
    }
    // What the end of a lot does to the trolleys.
    void EndLot()
    {
        // The copy comes first: emptying Trolley before it would lose the IDs that the next lot
        // must refuse.
        trolleys->PrevLotTrolley = trolleys->Trolley;
        trolleys->Trolley = {"", ""};
        // While this is true the scanner handler ignores scans, so it has to be false before a new
        // lot can register.
        trolleys->SuccessfulRegisterTrolleyID = false;
        ASSERT_TRUE(trolleys->SaveSettings());
    }
    // Reads through a registry object of its own, so it shows what was saved and not what the
    // trolleys object holds in memory. The key is opened without creating it, so a missing key
    // fails the test.
    static AnsiString Stored(const char* name)
    {
        TRegistry reg;
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        EXPECT_TRUE(reg.OpenKey(kKey, false));
        return reg.ReadString(name);
    }
    static bool StoredSwitch(const char* name)
    {
        TRegistry reg;
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        EXPECT_TRUE(reg.OpenKey(kKey, false));
        return reg.ReadBool(name);
    }

    int machineType = 1;
    vcl::ScriptedDialogs dialogs;
    std::unique_ptr<CBinBarcodeTrolleys> trolleys;
    std::unique_ptr<TfrmTrolleyExchange> form;
};

TEST_F(TrolleyExchangeTest, TheDialogAsDesigned)
{
    EXPECT_EQ(form->Caption(), "Trolley ID Verification");
    EXPECT_FALSE(form->Visible());
    EXPECT_EQ(form->lblPrevious->Caption(), "Previous Trolley ID");
    EXPECT_EQ(form->lblCurrent->Caption(), "Current Trolley ID");
    // A fresh key is written with the defaults.
    EXPECT_EQ(Stored("PrevLotTrolleyA"), "");
    EXPECT_FALSE(StoredSwitch("ActivateTrolleyExchange"));
}

TEST_F(TrolleyExchangeTest, OnlyMachinesWithTwoSidesRegister)
{
    // Types 1 and 2, which the other tests use, do register. For the types here a scan is dropped
    // without a box.
    for (int type : {0, 3, 4, 5}) {
        SCOPED_TRACE(type);
        machineType = type;
        form->RegisterTrolleyScan("A1");
        form->RegisterTrolleyScan("B1");
        EXPECT_EQ(trolleys->GetTrolleyID(0), "");
        EXPECT_EQ(trolleys->GetTrolleyID(1), "");
        EXPECT_EQ(dialogs.count(), 0u);
    }
}

TEST_F(TrolleyExchangeTest, OtherCodesRegisterNothing)
{
    // The code must match exactly: lower case, a trailing space, a prefix or another digit is
    // enough to have it ignored, and E is not a known trolley.
    for (const char* code : {"a1", "A2", "A", "A1 ", "TR064A1", "", "b1", "E1"}) {
        SCOPED_TRACE(code);
        form->RegisterTrolleyScan(code);
        EXPECT_EQ(trolleys->GetTrolleyID(0), "");
        EXPECT_EQ(trolleys->GetTrolleyID(1), "");
    }
    EXPECT_EQ(dialogs.count(), 0u);
}

TEST_F(TrolleyExchangeTest, ThePreviousLotsTrolleyIsRefused)
{
    trolleys->Trolley = {"A", "B"};
    EndLot();  // the previous lot ran on A and B
    // The form was built before the trolleys were set, so the texts checked below were filled in
    // when it was shown.
    form->Show();
    EXPECT_EQ(form->txtEditPrevTrolleyA->Text(), "A");
    EXPECT_EQ(form->txtEditPrevTrolleyB->Text(), "B");
    EXPECT_EQ(form->txtEditTrolleyA->Text(), "");

    // A is the previous trolley of this side. The refusal does not use up the side's scan, so C1
    // is still accepted below.
    form->RegisterTrolleyScan("A1");
    ASSERT_EQ(dialogs.count(), 1u);
    EXPECT_EQ(dialogs.last().text,
              "New TrolleyID same as previous lot TrolleyID.\nPlease re-scan new TrolleyID");
    EXPECT_EQ(dialogs.last().caption, "Trolley ID A1");
    EXPECT_EQ(dialogs.last().flags & vcl::MB_ICONERROR, vcl::MB_ICONERROR);
    EXPECT_EQ(trolleys->GetTrolleyID(0), "");
    EXPECT_EQ(form->txtEditTrolleyA->Text(), "");

    form->RegisterTrolleyScan("C1");
    EXPECT_EQ(trolleys->GetTrolleyID(0), "C");
    EXPECT_EQ(form->txtEditTrolleyA->Text(), "C");
    form->RegisterTrolleyScan("B1");
    ASSERT_EQ(dialogs.count(), 2u);
    EXPECT_EQ(dialogs.last().caption, "Trolley ID B1");
    EXPECT_EQ(form->txtEditTrolleyB->Text(), "");
    // Nothing of the refused or unfinished cycle reached the registry.
    EXPECT_EQ(Stored("TrolleyA"), "");
    EXPECT_FALSE(StoredSwitch("SuccessfulRegisterTrolleyID"));

    // The second accepted side completes the cycle; only now do C and D both reach the registry.
    form->RegisterTrolleyScan("D1");
    ASSERT_EQ(dialogs.count(), 3u);
    EXPECT_EQ(dialogs.last().text, "Successful register new Trolley ID !");
    EXPECT_EQ(dialogs.last().caption, "TrolleyID AB Registration");
    EXPECT_FALSE(form->Visible());
    EXPECT_EQ(Stored("TrolleyA"), "C");
    EXPECT_EQ(Stored("TrolleyB"), "D");
    EXPECT_TRUE(StoredSwitch("SuccessfulRegisterTrolleyID"));
}

TEST_F(TrolleyExchangeTest, EachSideTakesOneScanPerCycle)
{
    // Before the first lot end every trolley is accepted; B first, then A completes the cycle.
    form->RegisterTrolleyScan("B1");
    EXPECT_EQ(dialogs.count(), 0u);
    form->RegisterTrolleyScan("B1");
    form->RegisterTrolleyScan("D1");  // side B is done: ignored
    EXPECT_EQ(trolleys->GetTrolleyID(1), "B");
    EXPECT_EQ(dialogs.count(), 0u);
    form->RegisterTrolleyScan("A1");
    ASSERT_EQ(dialogs.count(), 1u);
    EXPECT_EQ(dialogs.last().caption, "TrolleyID AB Registration");

    // The next lot: again one accepted scan per side, and the old trolleys are refused.
    EndLot();
    // The same form goes on into the next lot, so its memory of which sides are done must have
    // been reset; otherwise C1 would be ignored.
    form->RegisterTrolleyScan("C1");
    EXPECT_EQ(trolleys->GetTrolleyID(0), "C");
    EXPECT_EQ(dialogs.count(), 1u);
    form->RegisterTrolleyScan("B1");
    EXPECT_EQ(dialogs.last().caption, "Trolley ID B1");
    form->RegisterTrolleyScan("D1");
    EXPECT_EQ(dialogs.last().caption, "TrolleyID AB Registration");
    // The three boxes are the first success, the refusal of B and the second success.
    EXPECT_EQ(dialogs.count(), 3u);
    EXPECT_EQ(Stored("PrevLotTrolleyB"), "B");
    EXPECT_EQ(Stored("TrolleyB"), "D");
}

TEST_F(TrolleyExchangeTest, TheScannerHandlerPassesScansOnlyWhileRegistrationIsDue)
{
    machineType = 2;
    form->TrolleyBarcodeReceived("A1");  // the exchange is off
    EXPECT_FALSE(form->Visible());
    EXPECT_EQ(trolleys->GetTrolleyID(0), "");
    trolleys->ActivateTrolleyExchange = true;
    form->TrolleyBarcodeReceived("A1");  // the scanner is off
    EXPECT_EQ(trolleys->GetTrolleyID(0), "");
    trolleys->ActivateScanner = true;
    // With both switches on and no registration yet, the handler shows the dialog itself and
    // passes the scan on.
    form->TrolleyBarcodeReceived("A1");
    EXPECT_TRUE(form->Visible());
    EXPECT_EQ(form->txtEditTrolleyA->Text(), "A");
    form->TrolleyBarcodeReceived("B1");
    EXPECT_FALSE(form->Visible());
    EXPECT_TRUE(trolleys->SuccessfulRegisterTrolleyID);
    // Registered: further scans are ignored until the next lot end.
    form->TrolleyBarcodeReceived("C1");
    EXPECT_EQ(trolleys->GetTrolleyID(0), "A");
    EXPECT_FALSE(form->Visible());
    // Only the success box was shown, so the ignored scans brought up no message.
    EXPECT_EQ(dialogs.count(), 1u);
}

}  // namespace
