// One drive's configuration against the fake drive bank: its hub-port lookup, its connection
// texts for each code, its drive ID, its recipe files and the recipe's torque on the drive.
#include "platform/vcl/Forms.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "tapemotor/FakeMpiDrive.h"
#include "tapemotor/HiwinMotorAndDriverConfiguration.h"
#include "tests/support/TextFiles.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Config = CHiwinMotorAndDriverConfiguration;

// Drives made in one test share a single bank and the same three controls, so one drive's status
// text or list line is visible to, and can be overwritten by, the next.
class DriveConfigTest : public ::testing::Test {
protected:
    std::unique_ptr<Config> Make(int port)
    {
        return std::make_unique<Config>(bank, port, *status, *torque, *connections);
    }
    int Count(const std::string& call) const
    {
        int n = 0;
        // A match at position 0 makes this a prefix test: "setComPar" counts that call for every
        // port, "deleteDCE 0" narrows it to port 0.
        for (const auto& c : bank.Calls) n += c.rfind(call, 0) == 0;
        return n;
    }

    vcl::ScriptedDialogs dialogs;
    FakeMpiDrive bank;
    vcl::TForm form{nullptr};
    // The form owns these controls and deletes them, so the raw pointers need no release of their
    // own.
    vcl::TLabel* status = new vcl::TLabel(&form);
    vcl::TEdit* torque = new vcl::TEdit(&form);
    vcl::TComboBox* connections = new vcl::TComboBox(&form);
};

TEST_F(DriveConfigTest, MakesTheRecipeFoldersAndFindsTheHubPorts)
{
    // Set beforehand so the check below can tell that two successful lookups left the label alone.
    status->setCaption("Status: NA");
    auto a = Make(0);
    auto b = Make(1);
    EXPECT_TRUE(DirectoryExists("MachineParameter\\Motor\\Hiwin\\Tape"));
    ASSERT_EQ(connections->Items()->Count(), 2);
    EXPECT_EQ(connections->Items()->Get(0), "Device: 0, Hub Port Name: USB\\Hub1\\Port3");
    EXPECT_EQ(connections->Items()->Get(1), "Device: 1, Hub Port Name: USB\\Hub2\\Port4");
    EXPECT_TRUE(a->HubPortFound());
    EXPECT_EQ(status->Caption(), "Status: NA");
    // These come from the first drive made: mode, message boxes off and the configuration file
    // precede any other library call.
    EXPECT_EQ(bank.Calls[0], "setMFCmode");
    EXPECT_EQ(bank.Calls[1], "disAllErrMsgBox 1");
    EXPECT_EQ(bank.Calls[2], "openDCE C:\\Thunder\\dce\\D3.dce");
    EXPECT_EQ(dialogs.count(), 0u);
}

TEST_F(DriveConfigTest, NoUsbDeviceIsQuietAnotherLookupFailureNamesDeviceCodeAndMessage)
{
    status->setCaption("Status: NA");
    bank.Unplug(0);
    bank.Port(1).hubCode = 9;
    bank.ErrorTexts[9] = "USB hub not ready";
    auto a = Make(0);
    // Checked before the second drive exists, because that drive writes to the same label.
    EXPECT_EQ(status->Caption(), "Status: NA");
    auto b = Make(1);
    EXPECT_FALSE(a->HubPortFound());
    EXPECT_FALSE(b->HubPortFound());
    EXPECT_EQ(connections->Items()->Count(), 0);
    EXPECT_EQ(status->Caption(), "Device: 1, error code: 9, error message: USB hub not ready");
    // A later lookup releases the configuration it held first.
    bank.Port(0).hubCode = 0;
    // The constructor already made one lookup, which failed, so this is the second on the same
    // object. The single deleteDCE shows that the failed lookup kept its configuration until now.
    EXPECT_TRUE(a->FindUsbHubPort());
    EXPECT_EQ(Count("deleteDCE 0"), 1);
    EXPECT_EQ(connections->Items()->Get(0), "Device: 0, Hub Port Name: USB\\Hub1\\Port3");
}

// Each code a connection can end with, on the first connection (setComPar) and a later one
// (openPort).
TEST_F(DriveConfigTest, EachConnectionCodeGivesItsStatusText)
{
    bank.ErrorTexts[7] = "Drive does not answer";
    const struct {
        int port, code;
        const char* text;
    } cases[] = {
        {0, 0, "Connected !"},
        {0, 2, "Port (0) does not exist !"},
        {1, 5, "Port (1) occupied by other application !"},
        {1, 7, "Port (1), Error Code (7)Drive does not answer"},
    };
    for (const auto& c : cases) {
        // Each case runs twice on a new bank. Code 2 on port 0, for example, must give the same
        // text whether it comes from "setComPar 0" or, after one good connection, from "openPort
        // 0".
        for (bool first : {true, false}) {
            FakeMpiDrive fresh;
            fresh.ErrorTexts[7] = bank.ErrorTexts[7];
            Config drive(fresh, c.port, *status, *torque, *connections);
            if (!first) {
                ASSERT_TRUE(drive.Connect());
                drive.Disconnect();
            }
            // Set only now, since the preparatory connection above has to succeed. Clearing the
            // calls then leaves just those of the connection under test.
            fresh.Port(c.port).connectCode = c.code;
            fresh.Calls.clear();
            EXPECT_EQ(drive.Connect(), c.code == 0) << c.code;
            EXPECT_EQ(status->Caption(), c.text) << c.code << (first ? " first" : " later");
            ASSERT_EQ(fresh.Calls.size(), 1u);
            EXPECT_EQ(fresh.Calls[0],
                      std::string(first ? "setComPar " : "openPort ") + std::to_string(c.port));
        }
    }
}

TEST_F(DriveConfigTest, AFailedFirstConnectionTriesTheParametersAgain)
{
    auto drive = Make(0);
    bank.Port(0).connectCode = 5;
    // A failed attempt does not count as the first connection, so the next one must send the
    // parameters again. Only after a success does openPort suffice, hence two setComPar calls and
    // one openPort below.
    EXPECT_FALSE(drive->Connect());
    bank.Port(0).connectCode = 0;
    EXPECT_TRUE(drive->Connect());
    drive->Disconnect();
    EXPECT_EQ(status->Caption(), "");
    EXPECT_TRUE(drive->Connect());
    EXPECT_EQ(Count("setComPar"), 2);
    EXPECT_EQ(Count("openPort"), 1);
}

TEST_F(DriveConfigTest, TheDriveIdIsItsNameVariableLowestByteFirst)
{
    // The characters 0x54, 0x50, 0x30 and 0x31 fill the bytes from the lowest up, giving
    // 0x31305054, or 825249876. A double holds that exactly, so no character is lost on the way.
    EXPECT_EQ(Config::DecodeDriverID(double('T' | 'P' << 8 | '0' << 16 | '1' << 24)), "TP01");
    // Each zero byte reads as the character 0, so an unnamed drive still gets a four-character ID.
    EXPECT_EQ(Config::DecodeDriverID(0), "0000");
    auto drive = Make(1);
    ASSERT_TRUE(drive->Connect());
    ASSERT_TRUE(drive->ReadDriverID());
    EXPECT_EQ(drive->DriverID, "TP02");
    bank.Port(1).getCode = 7;
    bank.ErrorTexts[7] = "Drive does not answer";
    EXPECT_FALSE(drive->ReadDriverID());
    // A failed read empties the ID instead of leaving TP02, which would otherwise go on naming
    // that drive's recipe files.
    EXPECT_EQ(drive->DriverID, "");
    EXPECT_EQ(status->Caption(), "Error code: 7, error message: Drive does not answer");
}

TEST_F(DriveConfigTest, ARecipeGainsItsMissingKeysAndAFreshOneItsDefaults)
{
    auto drive = Make(0);
    ASSERT_TRUE(drive->Connect());
    // The ID must be read before a recipe is loaded, because it is part of the file name: X1 and
    // TP01 give X1_TP01.rcp.
    ASSERT_TRUE(drive->ReadDriverID());
    kvtest::WriteTextFile("MachineParameter\\Motor\\Hiwin\\Tape\\X1_TP01.rcp",
                          "[Setting]\r\nTorquePercentage=55\r\nMinimumTorqueThresholdLimit=50\r\n");
    drive->RecipeName = "X1";
    EXPECT_TRUE(drive->LoadRecipe());
    EXPECT_EQ(drive->TorquePercentage, 55);
    EXPECT_EQ(drive->MinimumTorqueThreshold, 50);
    // The two keys present keep their values, and only the absent maximum is added with its
    // default of 70.
    EXPECT_EQ(kvtest::ReadTextFile("MachineParameter\\Motor\\Hiwin\\Tape\\X1_TP01.rcp"),
              "[Setting]\r\nTorquePercentage=55\r\nMinimumTorqueThresholdLimit=50\r\n"
              "MaximumTorqueThresholdLimit=70\r\n");

    auto other = Make(1);
    ASSERT_TRUE(other->Connect());
    ASSERT_TRUE(other->ReadDriverID());
    // An empty name stands for FactoryDefault, whose file does not exist yet and is written with
    // the default values.
    EXPECT_TRUE(other->ApplyRecipe(""));
    EXPECT_EQ(kvtest::ReadTextFile("MachineParameter\\Motor\\Hiwin\\Tape\\FactoryDefault_TP02.rcp"),
              "[Setting]\r\nTorquePercentage=50\r\nMinimumTorqueThresholdLimit=45\r\n"
              "MaximumTorqueThresholdLimit=70\r\n");
    EXPECT_EQ(torque->Text(), "50");
}

TEST_F(DriveConfigTest, ARecipeWritesOnlyTheLimitsThatDifferTruncated)
{
    auto drive = Make(0);
    ASSERT_TRUE(drive->Connect());
    ASSERT_TRUE(drive->ReadDriverID());
    kvtest::WriteTextFile("MachineParameter\\Motor\\Hiwin\\Tape\\X1_TP01.rcp",
                          "[Setting]\r\nTorquePercentage=49\r\n");
    // 49.9 truncates to 49 and equals the recipe, so Pt402 is left alone; rounding would give 50
    // and a needless write. Pt403 holds 60 and is the one limit written.
    bank.Port(0).ram["Pt402"] = 49.9;
    bank.Port(0).ram["Pt403"] = 60;
    bank.Calls.clear();
    EXPECT_TRUE(drive->ApplyRecipe("X1"));
    EXPECT_EQ(bank.Calls, (std::vector<std::string>{"GetVarN 0 Pt402", "GetVarN 0 Pt403",
                                                    "SetVarN 0 Pt403 49"}));
    EXPECT_EQ(torque->Text(), "49");
    bank.Calls.clear();
    // Pt402 still holds 49.9 and Pt403 now holds 49, so a second pass finds nothing to change.
    EXPECT_TRUE(drive->ApplyRecipe("X1"));
    EXPECT_EQ(Count("SetVarN"), 0);
    EXPECT_EQ(Count("SendRAMtoFlash"), 0);
}

// Torques and thresholds outside the drives' safe 45 to 70 are refused whole: nothing reaches the
// drive, the members or the file.
TEST_F(DriveConfigTest, ARecipeOutsideTheSafeRangeIsRefused)
{
    auto drive = Make(0);
    ASSERT_TRUE(drive->Connect());
    ASSERT_TRUE(drive->ReadDriverID());
    // In turn: above the default maximum; above 70 although the file raises its own maximum to 95;
    // below 45 although the file lowers its minimum to 30; and within 45 to 70 but under the
    // file's own minimum of 65.
    const char* recipes[] = {
        "[Setting]\r\nTorquePercentage=90\r\n",
        "[Setting]\r\nTorquePercentage=90\r\nMaximumTorqueThresholdLimit=95\r\n",
        "[Setting]\r\nTorquePercentage=40\r\nMinimumTorqueThresholdLimit=30\r\n",
        "[Setting]\r\nTorquePercentage=60\r\nMinimumTorqueThresholdLimit=65\r\n",
    };
    for (const char* recipe : recipes) {
        kvtest::WriteTextFile("MachineParameter\\Motor\\Hiwin\\Tape\\Bad_TP01.rcp", recipe);
        bank.Calls.clear();
        EXPECT_FALSE(drive->ApplyRecipe("Bad")) << recipe;
        // Even the reads of the present limits are absent, so the refusal comes before the drive
        // is asked anything.
        EXPECT_TRUE(bank.Calls.empty()) << recipe;
        EXPECT_EQ(drive->TorquePercentage, 50);
        EXPECT_EQ(drive->MinimumTorqueThreshold, 45);
        EXPECT_EQ(drive->MaximumTorqueThreshold, 70);
        // A refused file does not gain its missing keys either.
        EXPECT_EQ(kvtest::ReadTextFile("MachineParameter\\Motor\\Hiwin\\Tape\\Bad_TP01.rcp"),
                  recipe);
        EXPECT_EQ(status->Caption(),
                  "Recipe (Bad) refused: the torque must lie within 45 to 70 % !");
        EXPECT_EQ(dialogs.last().text, status->Caption());
        EXPECT_EQ(dialogs.last().caption, "Hiwin Servo Drive - Torque Recipe");
    }
}

TEST_F(DriveConfigTest, RecipeAndDriveNamesThatAreNoFileNamesNameNoRecipe)
{
    EXPECT_EQ(Config::RecipePath("X1", "TP01"),
              "MachineParameter\\Motor\\Hiwin\\Tape\\X1_TP01.rcp");
    // Separators of both kinds and a drive colon give an empty path, so a name cannot lead out of
    // the recipe folder.
    for (const char* recipe : {"../x", "..\\x", "a/b", "C:x"})
        EXPECT_EQ(Config::RecipePath(recipe, "TP01"), "") << recipe;
    // The ID is read from the drive, so it is held to the same rule as the recipe name.
    EXPECT_EQ(Config::RecipePath("X1", "T/01"), "");
    auto drive = Make(0);
    ASSERT_TRUE(drive->Connect());
    drive->DriverID = "TP01";
    EXPECT_FALSE(drive->ApplyRecipe("../x"));
    // This is where "../x" would have landed, one folder above Tape.
    EXPECT_FALSE(FileExists("MachineParameter\\Motor\\Hiwin\\x_TP01.rcp"));
    EXPECT_EQ(Count("SetVarN"), 0);
}

TEST_F(DriveConfigTest, FailedTorqueAndFlashCallsShowTheirBoxesAndKeepThePercentage)
{
    auto drive = Make(1);
    ASSERT_TRUE(drive->Connect());
    ASSERT_TRUE(drive->ReadDriverID());
    // The failures are set after connecting and reading the ID, so that only the torque write and
    // the flash save meet them.
    bank.Port(1).setCode = 7;
    bank.Port(1).flashCode = 7;
    bank.ErrorTexts[7] = "Drive does not answer";
    EXPECT_FALSE(drive->SetReverseTorque(60));
    // The percentage is taken over only once the drive has accepted it; 60 was refused, so 50
    // stays.
    EXPECT_EQ(drive->TorquePercentage, 50);
    EXPECT_FALSE(drive->SaveToFlash());
    ASSERT_EQ(dialogs.count(), 2u);
    EXPECT_EQ(dialogs.boxes()[0].text,
              "Device: 1, error code: 7, error message: Drive does not answer");
    EXPECT_EQ(dialogs.boxes()[0].caption, "Set - Reverse Torque Percentage");
    EXPECT_EQ(dialogs.boxes()[1].text, "Port (1), Error Code (7)Drive does not answer");
    EXPECT_EQ(dialogs.boxes()[1].caption, "Set - Save to Flash Memory");
}

}  // namespace
