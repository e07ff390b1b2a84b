/*
 * Checks what TGlobalVariable holds when new, which registry keys it lays out on a first start,
 * and how its loaders and savers react to missing, mistyped or out-of-range values. Most tests let
 * FirstStart fill the store, alter single values through Key, and then call a loader or saver on a
 * new object. The edge cases do this from a table whose Arrange, Act and Check steps share one
 * object. Results are judged by the return value, the members, the stored values and the message
 * boxes that Boxes reports. Several groups load in a fixed order and stop at the first bad value,
 * so many checks compare members before and after that point.
 */
#include "core/GlobalVariable.h"

#include "tests/core/SettingsTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <set>
#include <vector>

namespace {

using kvtest::Key;
using kvtest::Shown;

// Text (1) is expected from the writer of the default keys and from the vision group, text (2)
// from the DEFAULT loader, so the number tells which step failed.
constexpr const char* kNotSetUp1 = "Application's registry not properly set up ! (1)";
constexpr const char* kNotSetUp2 = "Application's registry not properly set up ! (2)";
// The start-up adds this text in a box of its own after a group has failed; the caption names the
// group.
constexpr const char* kRetrieve = "Error in retrieving registry";
constexpr const char* kSaveFailed = "Save data to registry fail !";

class GlobalVariableTest : public kvtest::SettingsTest {};

// The object lives in an inner block so that its destructor has run before the registry is looked
// at: neither building nor destroying it may create a key.
TEST_F(GlobalVariableTest, ConstructorGivesFirstValuesAndTouchesNoRegistry)
{
    {
        TGlobalVariable g;
        const ComPortSetting* testers[] = {&g.ComPortTesterNo1, &g.ComPortTesterNo2,
                                           &g.ComPortTesterNo3, &g.ComPortTesterNo4,
                                           &g.ComPortTesterNo5, &g.ComPortTesterNo6};
        for (int n = 1; n <= 6; ++n) {
            const ComPortSetting& t = *testers[n - 1];
            EXPECT_EQ(t.Port, "COM" + std::to_string(n));
            EXPECT_EQ(t.BaudRate, 19200);
            EXPECT_EQ(t.DataBits, 4);
            EXPECT_EQ(t.Parity, 0);
            EXPECT_EQ(t.StopBits, 0);
        }
        // Only the six tester ports get first values. The other ports start empty with a baud rate
        // of 0 and have to be filled by the COMPORT loader.
        for (const ComPortSetting* other : {&g.ComPortPCPLC, &g.ComPortScannerNo1,
                                            &g.ComPortScannerNo6, &g.ComPortIXE, &g.ComPortARC}) {
            EXPECT_EQ(other->Port, "");
            EXPECT_EQ(other->BaudRate, 0);
        }
        // First values of texts differ: this one is a single space, the tape quantity is "0" and
        // ShiftID is empty, so a test for an empty text does not recognise all of them as unset.
        EXPECT_EQ(g.StartLotNo, " ");
        EXPECT_EQ(g.Tape6DisplayTapeQty, "0");
        EXPECT_EQ(g.ShiftID, "");
        EXPECT_EQ(g.MachineID, "Velmarke001");
        EXPECT_EQ(g.SoftwareVersion, "5.4.1.01N10.21 ZN");
        EXPECT_EQ(g.VisionComPort2, 1);
        EXPECT_EQ(g.VisionStopBits2, "1");
        EXPECT_TRUE(g.LotEndTriggerSLEndLot);
        EXPECT_EQ(g.TapeScannerReadTimeout, 30);
        EXPECT_EQ(g.MaxErrorCountAllowableUponTapeBplError, 3);
        EXPECT_EQ(g.UiAutoLogOffForHigherLevelTimeOut, 300);
        EXPECT_EQ(g.ProcessorCoreAssignmentForSoftPLC, 4);
        EXPECT_EQ(g.LifespanPercent, 99);
        EXPECT_FALSE(g.TestProgramVerified);
        EXPECT_EQ(g.LastPlcErrorNo, 0);
        EXPECT_EQ(g.KeyLotInformation, "Software\\Orvo\\LastUseData\\LotInformation");
    }
    // A new TRegistry looks under HKEY_CURRENT_USER; the root is then switched, because the
    // settings are spread over the user's tree and the machine's tree.
    TRegistry reg;
    EXPECT_FALSE(reg.KeyExists("\\Software\\Orvo"));
    reg.setRootKey(HKEY_LOCAL_MACHINE);
    EXPECT_FALSE(reg.KeyExists("\\Software\\Velmarke"));
}

TEST_F(GlobalVariableTest, DefaultKeyWriterLaysOutSevenGroupsThatLoadWithoutFailure)
{
    TGlobalVariable g;
    g.CreateDefaultSettingsKey();
    Key orvo("Software\\Orvo");
    std::vector<AnsiString> keys;
    orvo->GetKeyNames(keys);
    // Sets are compared, so the order of the keys does not matter, but a missing or an additional
    // key fails. TapeSetting, Test and Vision are not among the seven, yet their loaders below
    // must succeed, so those groups do not depend on this writer.
    EXPECT_EQ(std::set<AnsiString>(keys.begin(), keys.end()),
              (std::set<AnsiString>{"App", "COMPORT", "DEFAULT", "LastUseData", "Retest",
                                    "SOFTWARE", "SYSTEMDIR"}));

    using Loader = bool (TGlobalVariable::*)();
    // The braced list takes its element type from its entries, so all loaders in it must share one
    // signature. LoadActivationSettings gives no result and therefore cannot stand here. All
    // loaders run on the same object, which collects the values checked afterwards.
    for (Loader load : {&TGlobalVariable::LoadDefaultSettings,
                        &TGlobalVariable::LoadSystemDirSettings,
                        &TGlobalVariable::LoadAppSettings,
                        &TGlobalVariable::LoadLastUseData,
                        &TGlobalVariable::LoadComPortSettings,
                        &TGlobalVariable::LoadClampSettings,
                        &TGlobalVariable::LoadTapeStationActivation,
                        &TGlobalVariable::LoadRetestSettings,
                        &TGlobalVariable::LoadTapeSettings,
                        &TGlobalVariable::LoadTestSettings,
                        &TGlobalVariable::LoadVisionSettings,
                        &TGlobalVariable::LoadLotInformationSettings,
                        &TGlobalVariable::LoadTapeScannerTimeout,
                        &TGlobalVariable::LoadBucketDrawerSetting,
                        &TGlobalVariable::LoadMachineIdentity,
                        &TGlobalVariable::LoadReelScanInfoFeature,
                        &TGlobalVariable::LoadTapeBplErrorLimit,
                        &TGlobalVariable::LoadTapeScannerLogUpload,
                        &TGlobalVariable::LoadUiAutoLogOff,
                        &TGlobalVariable::LoadNetworkCheckFeature,
                        &TGlobalVariable::LoadSoftPlcCoreAssignment,
                        &TGlobalVariable::LoadAdvancedLifespanFeature}) {
        EXPECT_TRUE((g.*load)());
    }
    EXPECT_EQ(Boxes(), std::vector<Shown>{});
    EXPECT_TRUE(g.ClampNo20);
    EXPECT_TRUE(g.HolderNo1);
    EXPECT_EQ(g.TapeLengthTS1, 50000);
    EXPECT_EQ(g.CTapeLengthLimitTS6, 2000);
    EXPECT_EQ(g.ComPortIXE.StopBits, 2);
    EXPECT_EQ(g.TesterNo1TestDir, "c:\\Tester\\program\\First");
}

// The writer goes by the root key alone. An existing but empty root gets no groups and no message,
// so this call does not complete a partly filled store.
TEST_F(GlobalVariableTest, DefaultKeyWriterLeavesAnExistingRootAlone)
{
    TRegistry reg;
    reg.CreateKey("Software\\Orvo");
    TGlobalVariable g;
    g.CreateDefaultSettingsKey();
    ASSERT_TRUE(reg.OpenKey("Software\\Orvo", false));
    EXPECT_FALSE(reg.HasSubKeys());
    EXPECT_EQ(Boxes(), std::vector<Shown>{});
}

TEST_F(GlobalVariableTest, FirstStartLeavesTheGoldenTrees)
{
    FirstStart();
    // Each registry tree has its own golden text, one for the user's settings and one for the
    // machine-wide ones.
    for (auto [tree, golden] : {std::pair{kvtest::kOrvoTree, "first-start-hkcu.reg"},
                                std::pair{kvtest::kKavronTree, "first-start-hklm.reg"}}) {
        std::string want = Golden(golden);
        // Without a golden text there is nothing to compare with, so the test stops here instead
        // of reporting every exported line as a difference.
        ASSERT_FALSE(want.empty()) << golden;
        std::string got = registry::ExportRegText(tree);
        // The comparison by lines makes a failure readable; the one after it takes the whole text
        // and so catches differences that the splitting hides.
        EXPECT_EQ(Lines(got), Lines(want)) << golden;
        EXPECT_TRUE(got == want) << golden << ": the bytes differ";
    }
}

// The loaders create some values that they miss, so a load can write. After a complete first start
// nothing may be left to create, and the export must stay the same.
TEST_F(GlobalVariableTest, SecondStartChangesNothing)
{
    FirstStart();
    std::string first = Export();
    TGlobalVariable g;
    EXPECT_TRUE(g.LoadSettingsAtStartUp());
    EXPECT_EQ(Boxes(), std::vector<Shown>{});
    EXPECT_EQ(Export(), first);
    // The port is empty in a new object, so this value can only come from the load.
    EXPECT_EQ(g.ComPortARC.Port, "COM15");
    EXPECT_EQ(g.Tape3DisplayTapeQty, "0");
}

// ---- edge cases, each on a store as the first start left it ----

struct EdgeCase {
    const char* Name;
    std::function<void(TGlobalVariable&)> Arrange;  // changes the store or presets members
    // Loaders that give no result are wrapped to return true here; for them the boxes and the
    // Check step carry the evidence.
    std::function<bool(TGlobalVariable&)> Act;
    bool Result;
    // Caption and text of each expected box, in the order shown. An empty list demands that the
    // case stays silent.
    std::vector<Shown> Boxes;
    // Runs last and may look at the store as well as the members; nullptr when result and boxes
    // say enough.
    std::function<void(TGlobalVariable&)> Check;
};

// The deletion itself is checked, so a misspelt value name fails the case instead of leaving the
// store complete.
void Delete(const AnsiString& key, const AnsiString& value)
{
    Key k(key);
    EXPECT_TRUE(k->DeleteValue(value)) << value;
}

bool ValueExists(const AnsiString& key, const AnsiString& value, HKEY root = HKEY_CURRENT_USER)
{
    Key k(key, root);
    return k->ValueExists(value);
}

int DwordOf(const AnsiString& key, const AnsiString& value, HKEY root = HKEY_CURRENT_USER)
{
    Key k(key, root);
    return k->ReadInteger(value);
}

// The lambdas run after this function has returned, so they capture the key names by copy; a
// capture by reference would dangle. Presets in Arrange are chosen to differ from the stored
// values, which makes an untouched member distinguishable from a loaded one.
std::vector<EdgeCase> EdgeCases()
{
    const AnsiString def = "Software\\Orvo\\DEFAULT";
    const AnsiString com = "Software\\Orvo\\COMPORT";
    const AnsiString kavron = "\\Software\\Velmarke\\Kavron\\";
    return {
        {"deleted DEFAULT key: the group's box, then the start-up box",
         [](TGlobalVariable&) {
             TRegistry reg;
             reg.DeleteKey("Software\\Orvo\\DEFAULT");
             // The switch is stored as on, so finding it off afterwards proves that the start-up
             // did not go on to the activation group.
             Key("Software\\Orvo\\SOFTWARE")->WriteBool("ActivateTesterNo1", true);
         },
         [](TGlobalVariable& g) { return g.LoadSettingsAtStartUp(); },
         false,
         {{"Global Variables", kNotSetUp2}, {"KAVRON_SPCTester", kRetrieve}},
         [](TGlobalVariable& g) {
             EXPECT_FALSE(g.ActivateTesterNo1);  // the activation group is not loaded
             EXPECT_TRUE(g.LotEndTriggerSLEndLot);
             Key k("Software\\Orvo\\DEFAULT");
             std::vector<AnsiString> names;
             k->GetValueNames(names);
             // The key does not get its values back: the default writer acts only without a root
             // key, and the DEFAULT loader does not create what it misses.
             EXPECT_TRUE(names.empty());
         }},
        {"missing quantity ends DEFAULT there, later members keep their values",
         [def](TGlobalVariable& g) {
             Key k(def);
             k->WriteInteger("SortBin16QtySet", 16);
             k->WriteInteger("SortBin18QtySet", 18);
             k->WriteBool("LotEndClearFeedingOption", true);
             k->DeleteValue("SortBin17QtySet");
             // The store holds 18 while the member holds 7. The loader takes 16 for bin 16, stops
             // at the missing bin 17, and so leaves the 7 in place.
             g.SortBin18QtySet = 7;
         },
         [](TGlobalVariable& g) { return g.LoadDefaultSettings(); },
         false,
         {{"Global Variables", kNotSetUp2}},
         [def](TGlobalVariable& g) {
             EXPECT_EQ(g.SortBin16QtySet, 16);
             EXPECT_EQ(g.SortBin18QtySet, 7);
             EXPECT_FALSE(g.LotEndClearFeedingOption);
             EXPECT_FALSE(ValueExists(def, "SortBin17QtySet"));
         }},
        {"missing scanner baud rate ends COMPORT there",
         [com](TGlobalVariable&) { Delete(com, "ComPortScannerNo1BaudRate"); },
         [](TGlobalVariable& g) { return g.LoadComPortSettings(); },
         false,
         {{"Global Variables", "Problem getting the serial com ports"}},
         [](TGlobalVariable& g) {
             // The port is read just before the missing baud rate and keeps its new value: a
             // failed load does not roll back what it has already read.
             EXPECT_EQ(g.ComPortScannerNo1.Port, "COM8");
             EXPECT_EQ(g.ComPortScannerNo1.BaudRate, 0);
             EXPECT_EQ(g.ComPortARC.Port, "");
             EXPECT_EQ(g.ComPortIXE.Port, "");
             EXPECT_EQ(g.TesterNo6Type, 0);
             // A new object has COM6 here, so COM7 comes from the store and shows that the testers
             // are read before the scanners.
             EXPECT_EQ(g.ComPortTesterNo6.Port, "COM7");
         }},
        {"missing scan rate ends Test with its caption",
         [](TGlobalVariable& g) {
             Delete("Software\\Orvo\\Test", "ScanRate");
             g.QASampleValue = 5;
         },
         [](TGlobalVariable& g) { return g.LoadTestSettings(); },
         false,
         {{"Global Variables - Test Data", "Problem getting the Test data"}},
         [](TGlobalVariable& g) { EXPECT_EQ(g.QASampleValue, 5); }},
        {"missing LastUseData key: texts empty, stamps created, stops at the tape lengths",
         [](TGlobalVariable& g) {
             // With the whole key gone, the kinds of value part ways: the texts read as empty, the
             // stamps and the lot quantity are created, and the first missing tape length ends the
             // load.
             TRegistry().DeleteKey("Software\\Orvo\\LastUseData");
             g.TapeLengthTS1 = 9;
             g.ProgramName = "P";
         },
         [](TGlobalVariable& g) { return g.LoadLastUseData(); },
         false,
         {{"Global Variables", "Problem getting the last used data"}},
         [](TGlobalVariable& g) {
             const AnsiString key = "Software\\Orvo\\LastUseData";
             EXPECT_EQ(g.ChipType, "");
             EXPECT_EQ(g.Tape6ScanSerialNo, "");
             EXPECT_EQ(g.TimeStampStartLot, " ");  // created empty, member unchanged
             EXPECT_TRUE(ValueExists(key, "LotInputQuantity"));
             EXPECT_EQ(g.TapeLengthTS1, 9);
             // ProgramName is read after the tape lengths, so it keeps its preset although a
             // missing text alone would not have stopped the load.
             EXPECT_EQ(g.ProgramName, "P");
             EXPECT_FALSE(ValueExists(key, "ProgramName"));
             // Missing tape texts are only read as empty; unlike LotInputQuantity they are not
             // written back.
             EXPECT_FALSE(ValueExists(key, "Tape1ScanLotNo"));
         }},
        {"missing IXE switch: the activation box, the rest unchanged",
         [](TGlobalVariable& g) {
             Delete("Software\\Orvo\\SOFTWARE", "ActivateIXE");
             // The stored 9 and the preset switch below both differ from what the object or the
             // store holds, so the check can tell that neither was loaded once ActivateIXE was
             // missing.
             Key("Software\\Orvo\\SOFTWARE")->WriteInteger("CTConversion", 9);
             g.ActivateARC = true;
         },
         [](TGlobalVariable& g) {
             g.LoadActivationSettings();
             return true;
         },
         true,
         {{"Global Variables - Registry",
           "Problem getting Scanners' IXE's Carrier's and Cover Tape's limit"}},
         [](TGlobalVariable& g) {
             EXPECT_TRUE(g.ActivateARC);
             EXPECT_EQ(g.CTConversion, 0);
         }},
        {"missing reel-changer switch is created off",
         [](TGlobalVariable&) { Delete("Software\\Orvo\\SOFTWARE", "ActivateARC"); },
         [](TGlobalVariable& g) {
             g.LoadActivationSettings();
             return true;
         },
         true,
         {},
         [](TGlobalVariable& g) {
             EXPECT_FALSE(g.ActivateARC);
             EXPECT_EQ(DwordOf("Software\\Orvo\\SOFTWARE", "ActivateARC"), 0);
             // The 4 from the store shows that loading went on after the switch was created, in
             // contrast to the missing ActivateIXE above.
             EXPECT_EQ(g.CTConversion, 4);
         }},
        {"retest rate as REG_DWORD fails the Retest group",
         [](TGlobalVariable&) {
             // The rate is stored as an eight-byte binary value, so a REG_DWORD of that name has
             // the wrong type. It counts as a failure and is not converted to 3.
             Key("Software\\Orvo\\Retest")->WriteInteger("RetestRateLimit", 3);
         },
         [](TGlobalVariable& g) { return g.LoadRetestSettings(); },
         false,
         {{"Global Variables", "Problem getting the Retest data"}},
         [](TGlobalVariable& g) { EXPECT_EQ(g.RetestRateLimit, 0.0f); }},
        {"retest rate beyond the float's range loads as infinity",
         [](TGlobalVariable&) {
             // The value fits a double but not a float, whose largest magnitude is about 3.4e38.
             // Narrowing it gives minus infinity, and the loader still reports success.
             Key("Software\\Orvo\\Retest")->WriteFloat("RetestRateLimit", -1e300);
         },
         [](TGlobalVariable& g) { return g.LoadRetestSettings(); },
         true,
         {},
         [](TGlobalVariable& g) {
             EXPECT_EQ(g.RetestRateLimit, -std::numeric_limits<float>::infinity());
         }},
        {"tester directory as REG_DWORD fails SYSTEMDIR there",
         [](TGlobalVariable& g) {
             // A wrong type ends this group, whereas a missing directory, as in the next case,
             // reads as empty and lets the load go on.
             Key("Software\\Orvo\\SYSTEMDIR")->WriteInteger("TesterNo1TestDir", 1);
             g.TesterNo2TestDir = "kept";
         },
         [](TGlobalVariable& g) { return g.LoadSystemDirSettings(); },
         false,
         {{"Global Variables", "Problem getting System Directory data"}},
         [](TGlobalVariable& g) { EXPECT_EQ(g.TesterNo2TestDir, "kept"); }},
        {"missing tester directory reads empty and is not created",
         [](TGlobalVariable& g) {
             Delete("Software\\Orvo\\SYSTEMDIR", "TesterNo1TestDir");
             g.TesterNo1TestDir = "old";
         },
         [](TGlobalVariable& g) { return g.LoadSystemDirSettings(); },
         true,
         {},
         [](TGlobalVariable& g) {
             EXPECT_EQ(g.TesterNo1TestDir, "");
             EXPECT_FALSE(ValueExists("Software\\Orvo\\SYSTEMDIR", "TesterNo1TestDir"));
         }},
        {"16-bit time-out keeps the low 16 bits",
         [](TGlobalVariable&) {
             // 70000 - 65536 = 4464: the stored number has 32 bits, the member keeps the lower 16,
             // and the loader does not report the loss.
             Key("Software\\Orvo\\SOFTWARE")->WriteInteger("TapeScannerReadTimeout", 70000);
         },
         [](TGlobalVariable& g) { return g.LoadTapeScannerTimeout(); },
         true,
         {},
         [](TGlobalVariable& g) { EXPECT_EQ(g.TapeScannerReadTimeout, 4464); }},
        {"16-bit log-off time-out keeps the low 16 bits",
         [kavron](TGlobalVariable&) {
             Key(kavron + "UiAutoLogOffForHigherLevel", HKEY_LOCAL_MACHINE)
                 ->WriteInteger("UiAutoLogOffForHigherLevelTimeOut", 70000);
         },
         [](TGlobalVariable& g) { return g.LoadUiAutoLogOff(); },
         true,
         {},
         [](TGlobalVariable& g) { EXPECT_EQ(g.UiAutoLogOffForHigherLevelTimeOut, 4464); }},
        {"key of an older version: testers 4 to 6 from the records, reel changer fixed",
         [com](TGlobalVariable&) {
             // Takes away five fields for each of four devices and then the six tester types,
             // which leaves a key without any of these later values. The loader must fill them in
             // and still return true.
             Key k(com);
             for (const char* dev : {"TesterNo4", "TesterNo5", "TesterNo6", "ARC"}) {
                 for (const char* field : {"Port", "BaudRate", "DataBits", "Parity", "StopBits"}) {
                     k->DeleteValue(AnsiString("ComPort") + dev + field);
                 }
             }
             for (int n = 1; n <= 6; ++n) k->DeleteValue("TesterNo" + std::to_string(n) + "Type");
         },
         [](TGlobalVariable& g) { return g.LoadComPortSettings(); },
         true,
         {},
         [com](TGlobalVariable& g) {
             Key k(com);
             EXPECT_EQ(k->ReadString("ComPortTesterNo4Port"), "COM4");
             // The first start stored COM7 for tester 6, while the member of a new object says
             // COM6. Finding COM6 proves that the value was recreated from the member and not from
             // the default layout.
             EXPECT_EQ(k->ReadString("ComPortTesterNo6Port"), "COM6");
             EXPECT_EQ(k->ReadInteger("ComPortTesterNo5BaudRate"), 19200);
             EXPECT_EQ(k->ReadInteger("ComPortTesterNo5DataBits"), 4);
             EXPECT_EQ(k->ReadInteger("TesterNo2Type"), 0);
             // The member for this port starts empty, so COM15 and the settings below cannot come
             // from it; the loader supplies them itself and puts them into both the store and the
             // member.
             EXPECT_EQ(k->ReadString("ComPortARCPort"), "COM15");
             EXPECT_EQ(k->ReadInteger("ComPortARCParity"), 2);
             EXPECT_EQ(g.ComPortARC.Port, "COM15");
             EXPECT_EQ(g.ComPortARC.BaudRate, 9600);
             EXPECT_EQ(g.ComPortARC.DataBits, 3);
             EXPECT_EQ(g.ComPortARC.Parity, 2);
             EXPECT_EQ(g.ComPortARC.StopBits, 0);
             // Tester 3's first value and tester 4's record meet on COM4.
             EXPECT_EQ(g.ComPortTesterNo3.Port, "COM4");
             EXPECT_EQ(g.ComPortTesterNo4.Port, "COM4");
         }},
        {"vision port as text: the vision box only, no group box",
         [](TGlobalVariable&) { Key("Software\\Orvo\\Vision")->WriteString("VisionComPort", "1"); },
         [](TGlobalVariable& g) { return g.LoadSettingsAtStartUp(); },
         false,
         {{"PC - Vision", kNotSetUp1}},
         [](TGlobalVariable& g) { EXPECT_EQ(g.VisionBaudRate, "19200"); }},
        {"vision 2's stop bits go to vision 2",
         [](TGlobalVariable&) {
             Key("Software\\Orvo\\Vision")->WriteString("VisionStopBits2", "2");
         },
         [](TGlobalVariable& g) { return g.LoadVisionSettings(); },
         true,
         {},
         [](TGlobalVariable& g) {
             // Only the second device was changed, so the first must still read "1"; crossed value
             // names would show here.
             EXPECT_EQ(g.VisionStopBits, "1");
             EXPECT_EQ(g.VisionStopBits2, "2");
         }},
        {"lot grouping as REG_DWORD: silent false, the start-up names the group",
         [](TGlobalVariable& g) {
             // This loader fails without a box of its own, so the single box comes from the
             // start-up. The preset text belongs to a later value and must survive.
             Key("Software\\Orvo\\LastUseData\\LotInformation")
                 ->WriteInteger("LotTravellerGrouping", 4);
             g.TapeLabelProductNoLine = "line";
         },
         [](TGlobalVariable& g) { return g.LoadSettingsAtStartUp(); },
         false,
         {{"KAVRON Production Lot Information", kRetrieve}},
         [](TGlobalVariable& g) { EXPECT_EQ(g.TapeLabelProductNoLine, "line"); }},
        {"reel-scan path as REG_DWORD stops after the switch",
         [kavron](TGlobalVariable& g) {
             Key k(kavron + "ReelScanInfo", HKEY_LOCAL_MACHINE);
             // The switch is valid and is read before the mistyped path. The load returns false
             // and yet leaves ReelScanInfoActivated on, so a caller cannot take false to mean that
             // nothing changed.
             k->WriteInteger("Activated", 1);
             k->WriteInteger("ReelScanInfoServerPath", 2);
             g.ReelScanInfoFileName = "name";
             g.ActivateLogEndReelTime = true;
         },
         [](TGlobalVariable& g) { return g.LoadReelScanInfoFeature(); },
         false,
         {},
         [](TGlobalVariable& g) {
             EXPECT_TRUE(g.ReelScanInfoActivated);
             EXPECT_EQ(g.ReelScanInfoFileName, "name");
             EXPECT_TRUE(g.ActivateLogEndReelTime);
         }},
        {"missing TapeSetting key is laid out by its loader",
         [](TGlobalVariable&) { TRegistry().DeleteKey("Software\\Orvo\\TapeSetting"); },
         [](TGlobalVariable& g) { return g.LoadTapeSettings(); },
         true,
         {},
         [](TGlobalVariable& g) {
             EXPECT_EQ(g.DefaultLeader, 40);
             EXPECT_EQ(g.DefaultTrailer, 40);
             // The loader does more than fall back on members: it writes the missing key, so the
             // value can be read from the store afterwards.
             EXPECT_EQ(DwordOf("Software\\Orvo\\TapeSetting", "EnableTimerScanInterval"), 0);
         }},
        {"Test key of an older version gets its schedule values",
         [](TGlobalVariable&) {
             Key k("Software\\Orvo\\Test");
             // These eight values may be missing and are created by the loader. ScanRate is
             // different: as an earlier case shows, its absence ends the group.
             for (const char* v :
                  {"AutoErrorHistorySaveSchA", "SchAActivate", "AutoErrorHistorySaveSchB",
                   "SchBActivate", "AutoErrorHistorySaveSchC", "SchCActivate",
                   "TestParallelDisable", "AutoSaveErrorHistoryByDaily"}) {
                 k->DeleteValue(v);
             }
         },
         [](TGlobalVariable& g) { return g.LoadTestSettings(); },
         true,
         {},
         [](TGlobalVariable& g) {
             EXPECT_EQ(g.ScanRate, 50);
             EXPECT_EQ(DwordOf("Software\\Orvo\\Test", "AutoErrorHistorySaveSchC"), 0);
             EXPECT_TRUE(ValueExists("Software\\Orvo\\Test", "AutoSaveErrorHistoryByDaily"));
         }},
        {"DEFAULT key that cannot be written: the writer's box, the loaders still run",
         [](TGlobalVariable& g) {
             // The default writer runs only when the root key is absent, so the store that was
             // laid out for the case has to go first.
             kvtest::DeleteTrees();
             // Windows limits the name of a registry key to 255 characters, so a name of 300
             // cannot be created or opened. The cases below use the same means to make a key fail.
             g.KeyDefault = "Software\\Orvo\\" + AnsiString(300, 'x');
         },
         [](TGlobalVariable& g) { return g.LoadSettingsAtStartUp(); },
         false,
         // Missing texts read as empty; the first missing numbers end their groups.
         {{"Global Variables", kNotSetUp1},
          {"Global Variables", kNotSetUp2},
          {"KAVRON_SPCTester", kRetrieve},
          {"Global Variables", "Problem getting the last used data"},
          {"KAVRON_LastUse", kRetrieve},
          {"Global Variables", "Problem getting the serial com ports"},
          {"KAVRON_ComPort", kRetrieve},
          {"Global Variables", "Problem getting the Retest data"},
          {"KAVRON_Retest", kRetrieve}},
         [](TGlobalVariable& g) {
             EXPECT_EQ(g.Application1, "");
             // The TapeSetting loader lays out its own key, so this group gets its 40 although the
             // default writer failed.
             EXPECT_EQ(g.DefaultLeader, 40);
         }},
        {"a first-form saver that cannot open its key shows its box",
         [](TGlobalVariable& g) { g.KeyRetest = "Software\\Orvo\\" + AnsiString(300, 'x'); },
         [](TGlobalVariable& g) { return g.SaveRetestSettings(); },
         false,
         {{"Global Variables", "Problem saving the Retest data"}},
         nullptr},
        {"a second-form saver that cannot open its key shows message 1623",
         [](TGlobalVariable& g) { g.KeyVision = "Software\\Orvo\\" + AnsiString(300, 'x'); },
         [](TGlobalVariable& g) { return g.SaveVisionSettings(); },
         false,
         {{"PC - Vision", kSaveFailed}},
         nullptr},
        {"a second-form loader that cannot open its key fails silently",
         [](TGlobalVariable& g) { g.KeyMachineID = "Software\\Orvo\\" + AnsiString(300, 'x'); },
         [](TGlobalVariable& g) { return g.LoadMachineIdentity(); },
         false,
         {},
         nullptr},
    };
}

TEST_F(GlobalVariableTest, EdgeCases)
{
    for (const EdgeCase& c : EdgeCases()) {
        SCOPED_TRACE(c.Name);
        // Every case gets a store laid out anew and, after that, a new object, so the order of the
        // table does not matter.
        kvtest::DeleteTrees();
        FirstStart();
        TGlobalVariable g;
        // Arrange works on the same object as Act, which lets a case preset members or redirect a
        // key name before the call.
        c.Arrange(g);
        EXPECT_EQ(c.Act(g), c.Result);
        // Boxes are compared before Check runs, so the list covers Arrange and Act only. The loop
        // relies on it starting empty for each case.
        EXPECT_EQ(Boxes(), c.Boxes);
        if (c.Check) c.Check(g);
    }
}

// ---- savers ----

TEST_F(GlobalVariableTest, SwitchesStoredAsOtherNumbersAreSavedBackAsOne)
{
    FirstStart();
    // Any number other than 0 loads as on. The loaded member is a bool, so the original 5 or 2 is
    // lost and the saver writes 1.
    Key("Software\\Orvo\\DEFAULT")->WriteInteger("ClampNo3", 5);
    Key("Software\\Orvo\\DEFAULT")->WriteInteger("ActivatedTS3", 2);
    Key("Software\\Orvo\\SOFTWARE")->WriteInteger("ActivateBucketDrawer", 5);
    Key("\\Software\\Velmarke\\Kavron\\LifeSpanCounter", HKEY_LOCAL_MACHINE)
        ->WriteInteger("ActivateAdvancedLifespanCounter", 5);
    TGlobalVariable g;
    ASSERT_TRUE(g.LoadClampSettings());
    ASSERT_TRUE(g.LoadTapeStationActivation());
    ASSERT_TRUE(g.LoadBucketDrawerSetting());
    ASSERT_TRUE(g.LoadAdvancedLifespanFeature());
    EXPECT_TRUE(g.ClampNo3);
    EXPECT_TRUE(g.ActivatedTS3);
    EXPECT_TRUE(g.ActivateBucketDrawer);
    EXPECT_TRUE(g.ActivateAdvancedLifespanCounter);
    // This one saver covers both the clampers and the tape stations, although each has a loader of
    // its own.
    ASSERT_TRUE(g.SaveDefaultSettings());
    ASSERT_TRUE(g.SaveBucketDrawerSetting());
    ASSERT_TRUE(g.SaveAdvancedLifespanFeature());
    EXPECT_EQ(DwordOf("Software\\Orvo\\DEFAULT", "ClampNo3"), 1);
    EXPECT_EQ(DwordOf("Software\\Orvo\\DEFAULT", "ActivatedTS3"), 1);
    EXPECT_EQ(DwordOf("Software\\Orvo\\SOFTWARE", "ActivateBucketDrawer"), 1);
    EXPECT_EQ(DwordOf("\\Software\\Velmarke\\Kavron\\LifeSpanCounter",
                      "ActivateAdvancedLifespanCounter", HKEY_LOCAL_MACHINE),
              1);
    EXPECT_EQ(Boxes(), std::vector<Shown>{});
}

TEST_F(GlobalVariableTest, RetestRateIsAnEightByteDoubleInBothKeys)
{
    FirstStart();
    // 2.5 is exact as float and as double, so the checks can compare for equality after the value
    // has been narrowed on loading and widened on saving.
    Key("Software\\Orvo\\Retest")->WriteFloat("RetestRateLimit", 2.5);
    TGlobalVariable g;
    ASSERT_TRUE(g.LoadRetestSettings());
    EXPECT_EQ(g.RetestRateLimit, 2.5f);
    g.FirstBinNo = 12;
    ASSERT_TRUE(g.SaveRetestSettings());
    // The retest values are held in two keys by two savers; a change to the stored form of one has
    // to be made in the other as well.
    ASSERT_TRUE(g.SaveDefaultSettings());
    for (const char* key : {"Software\\Orvo\\Retest", "Software\\Orvo\\DEFAULT"}) {
        Key k(key);
        EXPECT_EQ(k->GetDataType("RetestRateLimit"), rdBinary) << key;
        EXPECT_EQ(k->GetDataSize("RetestRateLimit"), 8) << key;
        EXPECT_EQ(k->ReadFloat("RetestRateLimit"), 2.5) << key;
        // The stored name begins with a digit and differs from the member's name FirstBinNo, so a
        // search for the member does not find the registry value.
        EXPECT_EQ(k->ReadInteger("1stBinNo"), 12) << key;
    }
}

TEST_F(GlobalVariableTest, ComPortSaverWritesTheTesterLinksTypes)
{
    FirstStart();
    TGlobalVariable g;
    ASSERT_TRUE(g.LoadComPortSettings());
    // TesterLinkType is still empty here, and the saver must cope with that by writing the types
    // from the members.
    ASSERT_TRUE(g.SaveComPortSettings());  // no tester form yet: the members
    EXPECT_EQ(DwordOf("Software\\Orvo\\COMPORT", "TesterNo2Type"), 0);
    g.TesterNo5Type = 3;
    // Once the function is set it decides for every tester: tester 2 is stored as 4, and tester 5
    // as 0 although its member says 3.
    g.TesterLinkType = [](int tester) { return tester == 2 ? 4 : 0; };
    ASSERT_TRUE(g.SaveComPortSettings());
    EXPECT_EQ(DwordOf("Software\\Orvo\\COMPORT", "TesterNo2Type"), 4);
    EXPECT_EQ(DwordOf("Software\\Orvo\\COMPORT", "TesterNo5Type"), 0);
    // The saver writes the answer of the function to the store only; the member stays at 0 until
    // it is loaded again.
    EXPECT_EQ(g.TesterNo2Type, 0);
}

TEST_F(GlobalVariableTest, SaversNeverDeleteAndLoadersRecreateFromMembers)
{
    FirstStart();
    const AnsiString key = "\\Software\\Velmarke\\Kavron\\TapeStation";
    Key(key, HKEY_LOCAL_MACHINE)->DeleteValue("TapeScannerLogServerPath");
    TGlobalVariable g;
    // The path is set in the object only, so finding it in the store shows that the loader
    // recreates the value from the member. A missing tester directory is treated differently: it
    // empties the member and is not created.
    g.TapeScannerLogServerPath = "\\\\server\\logs";
    ASSERT_TRUE(g.LoadTapeScannerLogUpload());
    EXPECT_EQ(Key(key, HKEY_LOCAL_MACHINE)->ReadString("TapeScannerLogServerPath"),
              "\\\\server\\logs");
}

}  // namespace
