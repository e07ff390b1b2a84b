// The tape-motor window against the fake drive bank: the operator's connect, recipe choice,
// torque steps and disconnect, and the automatic set-up at a reel set-up.
#include "core/GlobalVariable.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "tapemotor/FakeMpiDrive.h"
#include "tapemotor/HiwinTapeMotorForm.h"
#include "tests/support/TextFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace {

// The trailing separator lets a file name be appended directly. Callers wrap it in std::string
// first, because two character pointers cannot be added.
constexpr const char* kFolder = "MachineParameter\\Motor\\Hiwin\\Tape\\";
constexpr const char* kConnection = "Hiwin Servo Drive - Connection";

// Key order and line ends match what the window writes, so a whole file can be compared: after one
// step down from 46 it must equal Recipe(45).
std::string Recipe(int torque)
{
    return "[Setting]\r\nTorquePercentage=" + std::to_string(torque) +
           "\r\nMinimumTorqueThresholdLimit=45\r\nMaximumTorqueThresholdLimit=70\r\n";
}

class TapeMotorFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        globals.PasswordOk = true;
        // The lowest level that may write a torque; the access test below shows 7 being refused.
        globals.AccessLevel = 8;
        // The wiring is shared by all windows of this class and is used as soon as one is made, so
        // it has to be in place before Make runs.
        TfrmHiwinTapeMotorConfiguration::Wiring().Mpi = [this] { return &bank; };
        TfrmHiwinTapeMotorConfiguration::Wiring().Globals = [this] { return &globals; };
    }
    void TearDown() override
    {
        // The window goes first, while its bank and globals are still wired. Clearing the wiring
        // afterwards keeps the next test from calling lambdas that point into this fixture.
        form.reset();
        TfrmHiwinTapeMotorConfiguration::Wiring() = {};
    }
    void Make() { form = std::make_unique<TfrmHiwinTapeMotorConfiguration>(nullptr); }
    void Name(int port, const char* id)
    {
        // The ID is stored as the packed number a drive would return, so set it before the window
        // connects and reads it.
        bank.Port(port).ram["X_name[0]"] = FakeMpiDrive::PackName(id);
    }
    std::vector<std::string> Calls(const std::string& prefix) const
    {
        std::vector<std::string> out;
        for (const auto& c : bank.Calls)
            if (c.rfind(prefix, 0) == 0) out.push_back(c);
        return out;
    }
    std::vector<std::string> Recipes() const
    {
        std::vector<std::string> out;
        for (int i = 0; i < form->cmbRecipeSelection->Items()->Count(); ++i)
            out.push_back(form->cmbRecipeSelection->Items()->Get(i));
        return out;
    }
    // The argument is a row of the list, not a device number. The two agree only while both drives
    // were found in order; a drive found late is appended at the end.
    void ConnectLine(int line)
    {
        form->cmbUsbPortDevice->setItemIndex(line);
        form->btnConnect->Click();
    }
    void ChooseRecipe(const std::string& name)
    {
        const auto r = Recipes();
        const auto at = std::find(r.begin(), r.end(), name);
        // A failed assertion here leaves only this helper, and the calling test carries on.
        ASSERT_NE(at, r.end()) << name;
        form->cmbRecipeSelection->setItemIndex(int(at - r.begin()));
        // Setting the index from code does not raise the selection event, so the handler is called
        // by hand.
        form->cmbRecipeSelection->OnSelect(form->cmbRecipeSelection);
    }
    std::string LastBox() const { return dialogs.last().text; }

    vcl::ScriptedDialogs dialogs;
    FakeMpiDrive bank;
    // A deque leaves existing elements in place as it grows, so the reference captured in the
    // wiring stays valid.
    std::deque<FakeMpiDrive> banks;  // one per case, outliving the window made on it
    TGlobalVariable globals;
    std::unique_ptr<TfrmHiwinTapeMotorConfiguration> form;
};

TEST_F(TapeMotorFormTest, TheWindowAsDesignedListsTheDrivesFound)
{
    Make();
    EXPECT_EQ(form->Name(), "frmHiwinTapeMotorConfiguration");
    EXPECT_EQ(form->Caption(), "Hiwin Motor - Tape Torque Setting");
    EXPECT_EQ(form->lblStatusMessage->Caption(), "Status: NA");
    EXPECT_EQ(form->lblDriverID->Caption(), "Driver ID: NA");
    // The designed text, not a value from a drive; choosing a recipe replaces it.
    EXPECT_EQ(form->txtTorquePercentage->Text(), "500");
    EXPECT_TRUE(form->txtTorquePercentage->ReadOnly());
    EXPECT_TRUE(form->btnConnect->Visible());
    EXPECT_FALSE(form->btnDisconnect->Visible());
    EXPECT_FALSE(form->cmbRecipeSelection->Enabled());
    EXPECT_FALSE(form->btnTorquePercentageDecrement->Enabled());
    EXPECT_FALSE(form->btnTorquePercentageIncrement->Enabled());
    ASSERT_EQ(form->cmbUsbPortDevice->Items()->Count(), 2);
    EXPECT_EQ(form->cmbUsbPortDevice->Items()->Get(0),
              "Device: 0, Hub Port Name: USB\\Hub1\\Port3");
    // No line is preselected, so the operator has to pick one before connecting.
    EXPECT_EQ(form->cmbUsbPortDevice->ItemIndex(), -1);
}

TEST_F(TapeMotorFormTest, ADriveFoundLaterIsListedWhenTheWindowIsShown)
{
    bank.Unplug(0);
    Make();
    ASSERT_EQ(form->cmbUsbPortDevice->Items()->Count(), 1);
    bank.Port(0).hubCode = 0;
    form->FormShow(form.get());
    ASSERT_EQ(form->cmbUsbPortDevice->Items()->Count(), 2);
    // Device 0 takes the second row because it is added after the one found earlier.
    EXPECT_EQ(form->cmbUsbPortDevice->Items()->Get(1),
              "Device: 0, Hub Port Name: USB\\Hub1\\Port3");
    // Showing the window retries only the drives not yet found: device 1 was looked up once, at
    // construction.
    EXPECT_EQ(Calls("getUsbHubPort 1").size(), 1u);
}

TEST_F(TapeMotorFormTest, ConnectWithoutALineCallsNoLibraryFunction)
{
    Make();
    // Construction has already called the library, so the list must be emptied for the check below
    // to speak of the click alone.
    bank.Calls.clear();
    form->btnConnect->Click();
    EXPECT_EQ(LastBox(), "Please select a valid connection !");
    EXPECT_EQ(dialogs.last().caption, kConnection);
    EXPECT_TRUE(bank.Calls.empty());
}

// The codes a connection can end with, as the status label and the window's box give them.
TEST_F(TapeMotorFormTest, EachConnectionCodeThroughTheWindow)
{
    // The successful code comes last, as connecting swaps the Connect button for Disconnect. The
    // failures before it leave the window ready for another attempt.
    const struct {
        int code;
        const char* status;
    } cases[] = {
        {2, "Port (0) does not exist !"},
        {5, "Port (0) occupied by other application !"},
        {131, "Port (0), Error Code (131)No USB device found"},
        {0, "Connected !"},
    };
    Make();
    for (const auto& c : cases) {
        dialogs.clear();
        bank.Port(0).connectCode = c.code;
        ConnectLine(0);
        EXPECT_EQ(form->lblStatusMessage->Caption(), c.status) << c.code;
        EXPECT_EQ(form->btnDisconnect->Visible(), c.code == 0) << c.code;
        if (c.code != 0) {
            EXPECT_EQ(LastBox(), "Fail to connect to select Hiwin Motor Connection !");
        } else {
            EXPECT_EQ(dialogs.count(), 0u);
        }
    }
    EXPECT_EQ(form->lblDriverID->Caption(), "TP01");
}

TEST_F(TapeMotorFormTest, TheRecipeListHoldsTheConnectedDrivesRecipes)
{
    kvtest::WriteTextFile(std::string(kFolder) + "A_TP01.rcp", Recipe(50));
    kvtest::WriteTextFile(std::string(kFolder) + "B_TP02.rcp", Recipe(50));
    kvtest::WriteTextFile(std::string(kFolder) + "C_TP01_old.rcp", Recipe(50));
    kvtest::WriteTextFile(std::string(kFolder) + "D_tp01.rcp", Recipe(50));
    Make();
    ConnectLine(0);
    // A matches the drive's ID and B belongs to the other drive. C is listed although text follows
    // its ID, while D is left out because the ID is compared with regard to case.
    EXPECT_EQ(Recipes(), (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(form->cmbRecipeSelection->ItemIndex(), -1);
    EXPECT_TRUE(form->cmbRecipeSelection->Enabled());
}

TEST_F(TapeMotorFormTest, StepsWriteDriveRecipeAndFlashAndStopAtTheThresholds)
{
    // One step above the minimum of 45, so the first click down is allowed and the second is not.
    kvtest::WriteTextFile(std::string(kFolder) + "A_TP01.rcp", Recipe(46));
    Make();
    ConnectLine(0);
    ChooseRecipe("A");
    EXPECT_EQ(bank.Port(0).ram["Pt402"], 46);
    EXPECT_EQ(bank.Port(0).ram["Pt403"], 46);
    EXPECT_EQ(bank.Port(0).flash["Pt402"], 50);  // a recipe choice leaves the flash alone
    EXPECT_TRUE(form->btnTorquePercentageDecrement->Enabled());
    EXPECT_EQ(form->txtTorquePercentage->Text(), "46");

    form->btnTorquePercentageDecrement->Click();
    // Unlike the recipe choice, a step goes to the flash as well, and to the recipe file.
    EXPECT_EQ(bank.Port(0).flash["Pt402"], 45);
    EXPECT_EQ(bank.Port(0).flash["Pt403"], 45);
    EXPECT_EQ(form->txtTorquePercentage->Text(), "45");
    EXPECT_EQ(kvtest::ReadTextFile(std::string(kFolder) + "A_TP01.rcp"), Recipe(45));
    EXPECT_EQ(dialogs.count(), 0u);

    bank.Calls.clear();
    form->btnTorquePercentageDecrement->Click();
    EXPECT_EQ(LastBox(), "Minimum torque threshold limit reach ! ");
    EXPECT_EQ(dialogs.last().caption, "Servo Drive - Torque Parameter");
    // The step to 44 is turned down before the drive is called at all.
    EXPECT_TRUE(bank.Calls.empty());

    // From 45, 25 clicks reach 70 and the 26th only brings up the box.
    for (int i = 0; i < 26; ++i) form->btnTorquePercentageIncrement->Click();
    EXPECT_EQ(bank.Port(0).flash["Pt402"], 70);
    EXPECT_EQ(LastBox(), "Maximum torque threshold limit reach ! ");
}

// The window's writes need the level machine writes need; reading and connecting do not.
TEST_F(TapeMotorFormTest, WritingATorqueNeedsTheMachineWriteLevel)
{
    kvtest::WriteTextFile(std::string(kFolder) + "A_TP01.rcp", Recipe(60));
    globals.AccessLevel = 7;
    Make();
    ConnectLine(0);
    EXPECT_EQ(form->lblDriverID->Caption(), "TP01");
    bank.Calls.clear();
    ChooseRecipe("A");
    EXPECT_EQ(LastBox(), "Setting the torque limit needs access level 8 !");
    EXPECT_FALSE(form->btnTorquePercentageIncrement->Enabled());
    // The handler checks the level itself and does not rely on the button being disabled.
    form->btnTorquePercentageIncrement->Click();  // as if it were enabled
    EXPECT_TRUE(bank.Calls.empty());
    EXPECT_EQ(bank.Port(0).ram["Pt402"], 50);

    globals.AccessLevel = 10;
    // A sufficient level is not enough without the password flag; both must hold before anything
    // is written.
    globals.PasswordOk = false;
    ChooseRecipe("A");
    EXPECT_TRUE(Calls("SetVarN").empty());
    globals.PasswordOk = true;
    ChooseRecipe("A");
    EXPECT_EQ(bank.Port(0).ram["Pt402"], 60);
}

TEST_F(TapeMotorFormTest, AFailedWriteKeepsTheSteppedValueAndShowsBothBoxes)
{
    kvtest::WriteTextFile(std::string(kFolder) + "A_TP01.rcp", Recipe(50));
    Make();
    ConnectLine(0);
    ChooseRecipe("A");
    // Set after the recipe is chosen, so the failure meets the step alone. The recipe's 50 equals
    // what the drive held.
    bank.Port(0).setCode = 7;
    bank.ErrorTexts[7] = "Drive does not answer";
    form->btnTorquePercentageIncrement->Click();
    const auto boxes = dialogs.boxes();
    ASSERT_EQ(boxes.size(), 2u);
    // The drive's own box with the library's message comes first, then the window's general one.
    EXPECT_EQ(boxes[0].text, "Device: 0, error code: 7, error message: Drive does not answer");
    EXPECT_EQ(boxes[1].text, "Fail to set Forward Torque Percentage Value ! ");
    // The step is kept in memory although the write failed, so this value now differs from the 50
    // in both the drive and the file.
    EXPECT_EQ(form->Drives[0]->TorquePercentage, 51);
    EXPECT_EQ(bank.Port(0).ram["Pt402"], 50);
    EXPECT_EQ(kvtest::ReadTextFile(std::string(kFolder) + "A_TP01.rcp"), Recipe(50));
    // A failed write to working memory must not be followed by a flash save.
    EXPECT_TRUE(Calls("SendRAMtoFlash").empty());
}

TEST_F(TapeMotorFormTest, DisconnectAndCloseResetTheWindow)
{
    kvtest::WriteTextFile(std::string(kFolder) + "A_TP01.rcp", Recipe(50));
    Make();
    ConnectLine(1);
    EXPECT_EQ(form->lblDriverID->Caption(), "TP02");
    vcl::TCloseAction action = vcl::caHide;
    // The handler is called directly and does the same clean-up as a disconnect: port closed,
    // recipe list emptied, line deselected.
    form->FormClose(form.get(), action);
    EXPECT_FALSE(bank.Port(1).open);
    EXPECT_TRUE(form->btnConnect->Visible());
    EXPECT_FALSE(form->cmbRecipeSelection->Enabled());
    EXPECT_EQ(form->cmbRecipeSelection->Items()->Count(), 0);
    EXPECT_EQ(form->cmbUsbPortDevice->ItemIndex(), -1);
    // The labels are emptied, not returned to their designed "NA" texts.
    EXPECT_EQ(form->lblDriverID->Caption(), "");
    EXPECT_EQ(form->lblStatusMessage->Caption(), "");
    EXPECT_EQ(form->Drives[1]->DriverID, "");
    // A later connection reopens the port.
    ConnectLine(1);
    // The port's parameters were already set by the first connection, so this one only opens it.
    EXPECT_EQ(Calls("openPort 1").size(), 1u);
}

TEST_F(TapeMotorFormTest, AutoSetupPicksTheDriveByItsIdAndWritesTheRecipeTorque)
{
    Name(0, "TP03");
    Name(1, "TP05");
    kvtest::WriteTextFile(std::string(kFolder) + "X1_TP05.rcp", Recipe(62));
    kvtest::WriteTextFile(std::string(kFolder) + "X1_TP03.rcp", Recipe(48));
    Make();
    bank.Calls.clear();
    // Number 5 stands for ID TP05. Port 0 is opened first, answers TP03 and is closed again; port
    // 1 matches and takes 62 from X1_TP05.rcp, not the 48 meant for TP03.
    EXPECT_TRUE(form->AutoSetupHiwinDrives(5, "X1"));
    EXPECT_EQ(dialogs.count(), 0u);
    EXPECT_EQ(bank.Port(1).ram["Pt402"], 62);
    EXPECT_EQ(bank.Port(1).ram["Pt403"], 62);
    EXPECT_EQ(bank.Port(0).ram["Pt402"], 50);
    EXPECT_EQ(bank.Port(1).flash["Pt402"], 50);  // working memory only
    EXPECT_EQ(Calls("SetVarN"),
              (std::vector<std::string>{"SetVarN 1 Pt402 62", "SetVarN 1 Pt403 62"}));
    // The order shows that the drive that did not match was released before the matching one.
    EXPECT_EQ(Calls("closePort"), (std::vector<std::string>{"closePort 0", "closePort 1"}));
    EXPECT_FALSE(bank.Port(0).open);
    EXPECT_FALSE(bank.Port(1).open);
    EXPECT_EQ(form->Drives[1]->DriverID, "");

    dialogs.clear();
    // Neither drive is TP02, so both are tried, both are closed and the box speaks of no drive
    // found.
    EXPECT_FALSE(form->AutoSetupHiwinDrives(2, "X1"));
    EXPECT_EQ(LastBox(),
              "Fail to connect to any Hiwin Driver !\nPlease check the USB connection from PC to "
              "Hiwin Driver !");
    EXPECT_EQ(dialogs.last().caption, kConnection);
    EXPECT_FALSE(bank.Port(0).open);
    EXPECT_FALSE(bank.Port(1).open);
}

TEST_F(TapeMotorFormTest, AutoSetupFailures)
{
    // Each row fails at one stage: connecting, reading the number from the ID, or finding the
    // recipe. Letters in place of digits give 99, so a drive really named TP99 is refused in the
    // same way.
    const struct {
        const char* id0;
        int connect0;
        const char* chip;
        const char* file;
        const char* box;
    } cases[] = {
        {"TP01", 5, "X1", "X1_TP01.rcp", "Fail to connect to Hiwin Motor Connection !"},
        {"TPAB", 0, "X1", "X1_TP01.rcp",
         "Detected DriverID number is 99 ! Please setup the DriverID format as (TPXX) !"},
        {"TP99", 0, "X1", "X1_TP01.rcp",
         "Detected DriverID number is 99 ! Please setup the DriverID format as (TPXX) !"},
        {"TP01", 0, "X1", "X2_TP01.rcp", "Fail to retrieve current device recipe file !"},
        // A chip type that would lead the recipe file out of its folder names no recipe.
        {"TP01", 0, "../x", "../x_TP01.rcp", "Fail to retrieve current device recipe file !"},
    };
    for (const auto& c : cases) {
        // A new bank for each row, so that the calls and the open port of one cannot show up in
        // the next.
        FakeMpiDrive& fresh = banks.emplace_back();
        TfrmHiwinTapeMotorConfiguration::Wiring().Mpi = [&fresh] { return &fresh; };
        fresh.Port(0).ram["X_name[0]"] = FakeMpiDrive::PackName(c.id0);
        fresh.Port(0).connectCode = c.connect0;
        // The file for "../x" does exist, one folder up, so that row fails because of its name and
        // not because the file is absent.
        kvtest::WriteTextFile(std::string(kFolder) + c.file, Recipe(60));
        dialogs.clear();
        Make();
        EXPECT_FALSE(form->AutoSetupHiwinDrives(1, c.chip)) << c.box;
        ASSERT_EQ(dialogs.count(), 1u) << c.box;
        EXPECT_EQ(LastBox(), c.box) << c.id0;
        EXPECT_EQ(dialogs.last().caption, kConnection);
        EXPECT_EQ(dialogs.last().flags, vcl::MB_OK | vcl::MB_ICONERROR);
        EXPECT_FALSE(fresh.Port(0).open) << c.box;
        // No torque is written, and port 1 is not tried: these failures end the search, whereas a
        // valid ID with another number moves on to the next drive.
        EXPECT_TRUE(fresh.Calls.end() == std::find_if(fresh.Calls.begin(), fresh.Calls.end(),
                                                      [](const std::string& s) {
                                                          return s.rfind("SetVarN", 0) == 0 ||
                                                                 s.rfind("setComPar 1", 0) == 0;
                                                      }))
            << c.box;
        form.reset();
        // Left in place, X1_TP01.rcp from the earlier rows would give the fourth row the recipe it
        // has to miss.
        DeleteFile(std::string(kFolder) + c.file);
    }
}

// A recipe torque beyond the thresholds is refused: nothing reaches the drive.
TEST_F(TapeMotorFormTest, AutoSetupRefusesARecipeTorqueOf90)
{
    // The file's own maximum of 95 would admit 90, so the refusal must come from the fixed range
    // of 45 to 70.
    kvtest::WriteTextFile(std::string(kFolder) + "X1_TP02.rcp",
                          "[Setting]\r\nTorquePercentage=90\r\nMinimumTorqueThresholdLimit=45\r\n"
                          "MaximumTorqueThresholdLimit=95\r\n");
    Make();
    bank.Calls.clear();
    EXPECT_FALSE(form->AutoSetupHiwinDrives(2, "X1"));
    const auto boxes = dialogs.boxes();
    // The refusal shows its own box, then the set-up reports its failure in a second one.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "Recipe (X1) refused: the torque must lie within 45 to 70 % !");
    EXPECT_EQ(boxes[1].text, "Fail to setup torque setting parameter to Hiwin Driver !");
    EXPECT_TRUE(Calls("SetVarN").empty());
    EXPECT_EQ(bank.Port(1).ram["Pt402"], 50);
    EXPECT_EQ(bank.Port(1).ram["Pt403"], 50);
    // The port is closed after a refused recipe just as after a successful set-up.
    EXPECT_FALSE(bank.Port(1).open);
}

}  // namespace
