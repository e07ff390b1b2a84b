// The variant program's settings object: its keys, defaults and the groups that create what is
// missing, against a fresh registry of the test's own.
#include "core/GlobalVariable.h"
#include "platform/registry/Registry.h"
#include "tests/core/SettingsTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kvtest::Shown;

using VariantGlobalVariableTest = kvtest::SettingsTest;
using kvtest::Key;

// Neither path names its root key. This one is opened under TRegistry's default root, the current
// user's, while kHiwin is found only when HKEY_LOCAL_MACHINE is given as the root.
constexpr const char* kComPort = "Software\\ORVO\\COMPORT";
constexpr const char* kHiwin = "Software\\Velmarke\\Kavron\\MachineParameter\\Motor\\Hiwin\\Tape";

// Device is the middle part of a registry value's name: "PCPLC" stands for ComPortPCPLCPort,
// ComPortPCPLCBaudRate and so on. Both pointers are borrowed, so the text behind them has to
// outlive the record.
struct PortRecord {
    const char* Device;
    const char* Port;
    int Baud, DataBits, Parity, StopBits;
};

// The fourteen records with the constructor's defaults, in the group's order.
std::vector<PortRecord> DefaultRecords()
{
    // PCPLC and the first tester both default to COM1, so a port can occur twice in this list.
    std::vector<PortRecord> records = {{"PCPLC", "COM1", 19200, 4, 0, 0}};
    const char* testers[] = {"COM1", "COM2", "COM3", "COM4", "COM5", "COM6"};
    const char* scanners[] = {"COM7", "COM8", "COM9", "COM10", "COM11", "COM12"};
    // The records keep c_str() pointers into these strings, so the vector is static to outlive the
    // call. Each call clears and refills it, which ends the Device pointers of a list returned
    // earlier: finish with one list before asking for the next.
    static std::vector<std::string> names;
    names.clear();
    // All twelve names are in place before the first c_str() is taken. A later push_back could
    // move the strings and leave pointers already handed out dangling.
    for (int n = 1; n <= 6; ++n) names.push_back("TesterNo" + std::to_string(n));
    for (int n = 1; n <= 6; ++n) names.push_back("ScannerNo" + std::to_string(n));
    for (int n = 0; n < 6; ++n) records.push_back({names[n].c_str(), testers[n], 19200, 4, 0, 0});
    // The scanners' names follow the six testers' in the vector, hence 6 + n: n = 0 takes
    // names[6], "ScannerNo1", with COM7. With PCPLC in front and IXE behind, the list has 1 + 6 +
    // 6 + 1 = 14 records.
    for (int n = 0; n < 6; ++n)
        records.push_back({names[6 + n].c_str(), scanners[n], 9600, 3, 2, 0});
    records.push_back({"IXE", "COM14", 9600, 4, 0, 0});
    return records;
}

// No Load method is called here, so the members show what the constructor alone leaves in them.
TEST_F(VariantGlobalVariableTest, TheConstructorHoldsElevenKeysAndTheVariantsDefaults)
{
    const TGlobalVariable g;
    // The keys are compared as one list, so both lists must keep the same order. Two keys with
    // their paths swapped fail just as a wrong path does.
    const std::vector<AnsiString> keys = {
        g.KeyOrvo,        g.KeyDefault, g.KeySoftware,    g.KeySystemDir, g.KeyApp,   g.KeyComPort,
        g.KeyLastUseData, g.KeyRetest,  g.KeyTapeSetting, g.KeyTest,      g.KeyVision};
    const std::vector<AnsiString> expected = {"Software\\ORVO",
                                              "Software\\ORVO\\DEFAULT",
                                              "Software\\ORVO\\SOFTWARE",
                                              "Software\\ORVO\\SYSTEMDIR",
                                              "Software\\ORVO\\App",
                                              "Software\\ORVO\\COMPORT",
                                              "Software\\ORVO\\LastUseData",
                                              "Software\\ORVO\\Retest",
                                              "Software\\ORVO\\TapeSetting",
                                              "Software\\ORVO\\Test",
                                              "Software\\ORVO\\Vision"};
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(g.OperatorID, "Operator");
    // An unset shift or lot quantity is a single space, not an empty string, so a test against ""
    // would not recognise it.
    EXPECT_EQ(g.ShiftID, " ");
    EXPECT_EQ(g.LotInputQuantity, " ");
    EXPECT_EQ(g.VisionComPort, 4);
    EXPECT_EQ(g.VisionComPort2, 1);
    EXPECT_EQ(g.VisionBaudRate, "9600");
    EXPECT_EQ(g.VisionBaudRate2, "9600");
    EXPECT_EQ(g.VisionProvider, 1);
    EXPECT_EQ(g.ScanRate, 300);
    EXPECT_EQ(g.QASampleValue, 25);
    EXPECT_EQ(g.DefaultLeader, 40);
    EXPECT_EQ(g.DefaultTrailer, 40);
    EXPECT_EQ(g.TapeScannerType, 1);
    EXPECT_TRUE(g.LotEndTriggerSLEndLot);
    // The seven switches are joined into one condition: a failure tells that at least one starts
    // on, but not which.
    EXPECT_FALSE(g.ActivateHiwinTape1Motor || g.ActivateHiwinTape2Motor ||
                 g.ActivateHiwinTape3Motor || g.ActivateHiwinTape4Motor ||
                 g.ActivateHiwinTape5Motor || g.ActivateHiwinTape6Motor ||
                 g.ActivateAutoLoadHiwinTapeMotorTorqueLimitUponNewLot);
    // The pointers follow DefaultRecords() position by position, since the loop below pairs the
    // two by index alone. The loop runs to the size of the defaults, so a record added there needs
    // its member here too, or the loop reads past this array.
    const ComPortSetting* records[] = {
        &g.ComPortPCPLC,      &g.ComPortTesterNo1,  &g.ComPortTesterNo2,  &g.ComPortTesterNo3,
        &g.ComPortTesterNo4,  &g.ComPortTesterNo5,  &g.ComPortTesterNo6,  &g.ComPortScannerNo1,
        &g.ComPortScannerNo2, &g.ComPortScannerNo3, &g.ComPortScannerNo4, &g.ComPortScannerNo5,
        &g.ComPortScannerNo6, &g.ComPortIXE};
    const std::vector<PortRecord> defaults = DefaultRecords();
    for (size_t i = 0; i < defaults.size(); ++i) {
        EXPECT_EQ(records[i]->Port, defaults[i].Port) << defaults[i].Device;
        EXPECT_EQ(records[i]->BaudRate, defaults[i].Baud) << defaults[i].Device;
        EXPECT_EQ(records[i]->DataBits, defaults[i].DataBits) << defaults[i].Device;
        EXPECT_EQ(records[i]->Parity, defaults[i].Parity) << defaults[i].Device;
        EXPECT_EQ(records[i]->StopBits, defaults[i].StopBits) << defaults[i].Device;
    }
}

// An empty group gets all 76 values with the defaults; a group holding one value keeps it and
// gets the other 75.
TEST_F(VariantGlobalVariableTest, TheComPortGroupCreatesEveryMissingValueFromItsDefault)
{
    for (const bool oneValue : {false, true}) {
        // The first pass leaves a full group behind. Without this the second pass would find all
        // values stored and show nothing about creating the missing ones.
        kvtest::DeleteTrees();
        {
            // The key itself exists in both passes; only its content differs. The inner scope
            // closes it again before the settings object loads the group.
            TRegistry reg;
            ASSERT_TRUE(reg.OpenKey(kComPort, true));
            // COM9 differs from this tester's default COM2, so the checks below can tell a kept
            // value from one overwritten with the default.
            if (oneValue) reg.WriteString("ComPortTesterNo2Port", "COM9");
        }
        TGlobalVariable g;
        EXPECT_TRUE(g.LoadComPortSettings());
        // Missing values are filled in silently: no message box may appear for them.
        EXPECT_EQ(Boxes(), std::vector<Shown>{});
        EXPECT_EQ(g.ComPortTesterNo2.Port, oneValue ? "COM9" : "COM2");

        Key reg(kComPort);
        std::vector<AnsiString> names;
        reg->GetValueNames(names);
        // Fourteen records with five values each make 70, and the six TesterNo1Type to
        // TesterNo6Type values bring the group to 76. The count also catches a value that no check
        // below names.
        EXPECT_EQ(names.size(), 76u);
        for (const PortRecord& r : DefaultRecords()) {
            const std::string prefix = std::string("ComPort") + r.Device;
            const bool tester2 = std::string(r.Device) == "TesterNo2";
            // Only the Port of TesterNo2 was stored beforehand. The other four values of that
            // record must still come from the defaults.
            EXPECT_EQ(reg->ReadString(prefix + "Port"), oneValue && tester2 ? "COM9" : r.Port)
                << prefix;
            EXPECT_EQ(reg->ReadInteger(prefix + "BaudRate"), r.Baud) << prefix;
            EXPECT_EQ(reg->ReadInteger(prefix + "DataBits"), r.DataBits) << prefix;
            EXPECT_EQ(reg->ReadInteger(prefix + "Parity"), r.Parity) << prefix;
            EXPECT_EQ(reg->ReadInteger(prefix + "StopBits"), r.StopBits) << prefix;
        }
        for (int n = 1; n <= 6; ++n) {
            EXPECT_EQ(reg->ReadInteger("TesterNo" + std::to_string(n) + "Type"), 0);
        }
        EXPECT_FALSE(reg->ValueExists("ComPortARCPort"));
    }
}

// The load reports success although the key did not exist, and leaves the whole group written with
// the defaults.
TEST_F(VariantGlobalVariableTest, AMissingTapeSettingKeyIsCreatedWithTheScannerTypeOne)
{
    TGlobalVariable g;
    EXPECT_TRUE(g.LoadTapeSettings());
    EXPECT_EQ(g.TapeScannerType, 1);
    Key reg("Software\\ORVO\\TapeSetting");
    EXPECT_EQ(reg->ReadInteger("DefaultLeader"), 40);
    EXPECT_EQ(reg->ReadInteger("DefaultTrailer"), 40);
    EXPECT_FALSE(reg->ReadBool("UseTapeConsecutiveEmptyPocket"));
    EXPECT_EQ(reg->ReadInteger("TapeScannerType"), 1);
    EXPECT_FALSE(reg->ReadBool("EnableTimerScanInterval"));

    // A key without the scanner type gets the member's value, which stays.
    reg->DeleteValue("TapeScannerType");
    TGlobalVariable again;
    // 2 differs from the constructor's 1, so finding 2 in the registry afterwards shows that the
    // missing value is written from the member as it stands at the load, not from a fixed default.
    again.TapeScannerType = 2;
    EXPECT_TRUE(again.LoadTapeSettings());
    EXPECT_EQ(again.TapeScannerType, 2);
    EXPECT_EQ(reg->ReadInteger("TapeScannerType"), 2);
}

// Loading the missing group creates it, and a save followed by a load in a new object has to bring
// back each switch checked.
TEST_F(VariantGlobalVariableTest, TheHiwinGroupIsCreatedFalseAndSavedInItsOrder)
{
    TGlobalVariable g;
    EXPECT_TRUE(g.LoadHiwinTapeMotorSettings());
    const char* names[] = {"ActivateHiwinTape1Motor",
                           "ActivateHiwinTape2Motor",
                           "ActivateHiwinTape3Motor",
                           "ActivateHiwinTape4Motor",
                           "ActivateHiwinTape5Motor",
                           "ActivateHiwinTape6Motor",
                           "ActivateAutoLoadHiwinTapeMotorTorqueLimitUponNewLot"};
    {
        // This group lies under the machine's root, so the root is passed explicitly.
        Key reg(kHiwin, HKEY_LOCAL_MACHINE);
        std::vector<AnsiString> stored;
        reg->GetValueNames(stored);
        // This has to be an ASSERT: the loop indexes stored up to 6 and would run past a shorter
        // list.
        ASSERT_EQ(stored.size(), 7u);
        for (int i = 0; i < 7; ++i) {
            // Names are compared by position, so the order in which the group creates its values
            // is part of what is tested.
            EXPECT_EQ(stored[i], names[i]);
            EXPECT_FALSE(reg->ReadBool(names[i]));
        }
    }
    // Switches 3 and the torque limit go on while 2 stays off, so a save that mixes up neighbours
    // or writes one value for all shows up below.
    g.ActivateHiwinTape3Motor = true;
    g.ActivateAutoLoadHiwinTapeMotorTorqueLimitUponNewLot = true;
    EXPECT_TRUE(g.SaveHiwinTapeMotorSettings());
    // A new object starts with these switches off, so the true values read below can only have
    // come from the registry.
    TGlobalVariable loaded;
    EXPECT_TRUE(loaded.LoadHiwinTapeMotorSettings());
    EXPECT_TRUE(loaded.ActivateHiwinTape3Motor);
    EXPECT_FALSE(loaded.ActivateHiwinTape2Motor);
    EXPECT_TRUE(loaded.ActivateAutoLoadHiwinTapeMotorTorqueLimitUponNewLot);
    EXPECT_EQ(Boxes(), std::vector<Shown>{});
}

// A first start: the default keys put the scanners on COM7 to COM12 and hold no reel changer;
// the Test group starts at scan rate 300 and QA sample 25; the operator is "Operator"; the
// primary program's own groups are not written.
TEST_F(VariantGlobalVariableTest, AFirstStartLaysOutTheVariantsGroupsOnly)
{
    TGlobalVariable g;
    // The start-up load has to succeed on an empty registry, creating the groups it needs without
    // a message box.
    EXPECT_TRUE(g.LoadSettingsAtStartUp());
    EXPECT_EQ(Boxes(), std::vector<Shown>{});
    {
        Key reg(kComPort);
        for (int n = 1; n <= 6; ++n) {
            // Scanner n belongs on COM(n + 6): n = 1 gives COM7 and n = 6 gives COM12.
            EXPECT_EQ(reg->ReadString("ComPortScannerNo" + std::to_string(n) + "Port"),
                      "COM" + std::to_string(n + 6));
        }
        EXPECT_EQ(reg->ReadString("ComPortIXEPort"), "COM14");
        EXPECT_FALSE(reg->ValueExists("ComPortARCPort"));
        EXPECT_FALSE(reg->ValueExists("ComPortARCBaudRate"));
    }
    {
        Key reg("Software\\ORVO\\Test");
        EXPECT_EQ(reg->ReadInteger("ScanRate"), 300);
        EXPECT_EQ(reg->ReadInteger("QASampleValue"), 25);
    }
    {
        Key reg("Software\\ORVO\\LastUseData");
        EXPECT_EQ(reg->ReadString("OperatorID"), "Operator");
        // Only the presence of this value is checked, not its content.
        EXPECT_TRUE(reg->ValueExists("TimeStampNewLot"));
        EXPECT_FALSE(reg->ValueExists("TimeStampStartLot"));
        EXPECT_FALSE(reg->ValueExists("ProgramName"));
        EXPECT_FALSE(reg->ValueExists("BasePart"));
    }
    {
        Key reg("Software\\ORVO\\SOFTWARE");
        EXPECT_FALSE(reg->ValueExists("ActivateARC"));
        EXPECT_FALSE(reg->ValueExists("TapeScannerReadTimeout"));
        EXPECT_FALSE(reg->ValueExists("ActivateBucketDrawer"));
    }
    {
        Key reg("Software\\ORVO\\Vision");
        EXPECT_FALSE(reg->ValueExists("ActivateBottomVision"));
        EXPECT_FALSE(reg->ValueExists("ActivateToSendSortOrTapeModePrefixToVision"));
        EXPECT_EQ(reg->ReadInteger("VisionComPort"), 4);
    }
    TRegistry user;
    EXPECT_FALSE(user.KeyExists("\\Software\\ORVO\\LastUseData\\LotInformation"));
    EXPECT_FALSE(user.KeyExists("\\Software\\ORVO\\MachineID"));
    TRegistry machine;
    // Without the change of root the lookups below would search the user's tree, where a missing
    // key says nothing about the machine's settings.
    machine.setRootKey(HKEY_LOCAL_MACHINE);
    // kHiwin has no leading backslash, so one is put in front to make the path absolute, like the
    // others here.
    EXPECT_TRUE(machine.KeyExists(AnsiString("\\") + kHiwin));
    for (const char* absent :
         {"\\Software\\Velmarke\\Kavron\\ReelScanInfo", "\\Software\\Velmarke\\Kavron\\TapeStation",
          "\\Software\\Velmarke\\Kavron\\UiAutoLogOffForHigherLevel",
          "\\Software\\Velmarke\\Kavron\\LifeSpanCounter"}) {
        EXPECT_FALSE(machine.KeyExists(absent)) << absent;
    }
    // A second start reads what the first laid out, without a box.
    TGlobalVariable second;
    EXPECT_TRUE(second.LoadSettingsAtStartUp());
    EXPECT_EQ(Boxes(), std::vector<Shown>{});
    EXPECT_EQ(second.ComPortScannerNo1.Port, "COM7");
}

// The DEFAULT group's eighteen tape-station values are created when missing, not a failure.
TEST_F(VariantGlobalVariableTest, AMissingTapeStationValueInDefaultIsCreated)
{
    FirstStart();
    {
        // The inner scope closes the key before the load opens the same group.
        Key reg("Software\\ORVO\\DEFAULT");
        reg->DeleteValue("Tape4LeaderSet");
    }
    TGlobalVariable g;
    // The member is set to 12 before the load, so the stored 12 shows that the missing value is
    // created from the object's current member.
    g.Tape4LeaderSet = 12;
    EXPECT_TRUE(g.LoadDefaultSettings());
    EXPECT_EQ(Boxes(), std::vector<Shown>{});
    Key reg("Software\\ORVO\\DEFAULT");
    EXPECT_EQ(reg->ReadInteger("Tape4LeaderSet"), 12);
}

}  // namespace
