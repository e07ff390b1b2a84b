// The flexible bin assignment: its lookups, its map, its settings and its blocks in the soft PLC.
#include "model/FlexiBin.h"

#include "model/BinKind.h"
#include "model/BinSorter.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "plc/PLCUserSettings.h"
#include "tests/model/ModelTestSupport.h"
#include "tests/plc/SoftPlcFixture.h"
#include "tests/support/PrimaryOnly.h"
#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>

namespace {

const std::string kKey = CFlexiBin::RegistryKey;

// The soft PLC in this process with DB52 switched on, the sorter, and the assignment built over
// them; every box recorded.
class FlexiBinTest : public SoftPlcFixture {
protected:
    FlexiBinTest()
    {
        kvtest::PutInteger("\\Software\\Velmarke\\Kavron\\PLC\\UserSettings", "Activated", 1);
        userSettings_ = std::make_unique<CPLCUserSettings>();
        sorter_ = std::make_unique<CBinSorter>(128);
    }

    // Each call makes a new assignment over the same sorter and settings, so a test can play a
    // restart by dropping one and making another. A test stores its settings before calling this
    // when they are to be found at construction.
    std::unique_ptr<CFlexiBin> Make(int maximumBinCount = 128)
    {
        CFlexiBinLinks links;
        links.Sorter = sorter_.get();
        links.UserSettings = userSettings_.get();
        // The callbacks read the fixture's members at each call, so a test can change the machine
        // type or start a pre-run after the assignment is built.
        links.MachineType = [this] { return machineType_; };
        links.LotPrerunActive = [this] { return prerun_; };
        links.DunmirFormat = [this] { return dunmir_; };
        return std::make_unique<CFlexiBin>(maximumBinCount, links);
    }

    // Program bin p of the tester: its kind, its name and the location bin it was given.
    void PgmBin(int p, unsigned char kind, const char* name, int locBin)
    {
        CPgmBin* bin = sorter_->GetPgmBin(unsigned(p));
        bin->SetKind(kind, name);
        bin->AssignedLocationBin = locBin;
    }

    // These outlive the assignments, which are locals of the tests, so the raw sorter and settings
    // pointers inside them stay valid.
    vcl::ScriptedDialogs dialogs_;
    std::unique_ptr<CPLCUserSettings> userSettings_;
    std::unique_ptr<CBinSorter> sorter_;
    int machineType_ = 0;
    bool prerun_ = false;
    bool dunmir_ = false;
};

TEST_F(FlexiBinTest, LookupsAnswerByModeChecksumAndPrerun)
{
    enum Lookup { Location, Sorter, Smart };
    struct Case {
        const char* what;
        Lookup lookup;
        bool sorterMode;
        bool prerun;
        int bin;
        bool checksumValid;
        int answer;
        const char* latest;
        const char* extracted;
    };
    // Program bin 7 was given location bin 12, program bin 8 none; 9000 is unknown to the map.
    const Case cases[] = {
        {"plain", Location, false, false, 37, true, 37, "0037", "0037"},
        {"plain, bad checksum", Location, false, false, 37, false, 9999, "0037", "0037"},
        {"sorter, mapped", Location, true, false, 7, true, 12, "0007", "0012"},
        {"sorter, no location bin", Location, true, false, 8, true, 1, "0008", "0001"},
        {"sorter, beyond the program bins", Location, true, false, 10001, true, 0, "10001", "0000"},
        {"sorter, program bin 0", Location, true, false, 0, true, 0, "0000", "0000"},
        {"sorter, bad checksum", Location, true, false, 7, false, 9999, "0007", "0012"},
        {"pre-run, plain", Location, false, true, 37, true, 0, "0037", "0000"},
        {"pre-run, sorter", Location, true, true, 7, true, 0, "0007", "0000"},
        {"pre-run, bad checksum", Location, false, true, 37, false, 9999, "0037", "0000"},
        {"sort bin", Sorter, false, false, 5, true, 5, "0005", "0005"},
        {"sort bin beyond the sorter", Sorter, false, false, 129, true, 0, "0129", "0000"},
        {"sort bin in pre-run", Sorter, false, true, 5, true, 0, "0005", "0000"},
        {"smart", Smart, false, false, 7, true, 7, "0007", "0012"},
        {"smart, unknown program bin", Smart, false, false, 10001, true, 10001, "10001", "0000"},
        {"smart in pre-run", Smart, false, true, 7, true, 0, "0007", "0012"},
    };
    PgmBin(7, BinKind::Good, "PASS", 12);
    PgmBin(8, BinKind::Reject, "FAIL", 0);
    sorter_->GetBin(5)->SetKind(BinKind::Reject, "OPEN");
    auto flexi = Make();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one assignment, so mode and pre-run are set anew each time and nothing
        // carries over from the case before.
        flexi->SetSorterActivated(c.sorterMode);
        prerun_ = c.prerun;
        // A value no kind uses here, so an output that was never written would show.
        int kind = -1;
        const int answer = c.lookup == Location ? flexi->GetLocationBin(c.bin, c.checksumValid)
                           : c.lookup == Sorter ? flexi->GetSorterBin(c.bin, kind)
                                                : flexi->GetLocationBinSmartBin(c.bin);
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(flexi->LatestPgmBin, c.latest);
        EXPECT_EQ(flexi->ExtractedLocBin, c.extracted);
        if (c.lookup == Sorter) {
            // Bin 5 reports its kind in the pre-run case too, where the answer is 0. Bin 129 is
            // beyond the sorter, and its kind is set to 0.
            EXPECT_EQ(kind, c.bin == 5 ? BinKind::Reject : 0);
        }
    }
    EXPECT_EQ(dialogs_.count(), 0u);
}

TEST_F(FlexiBinTest, TheSortBinLookupsKindFollowsTheDunmirFormatAndInTheVariantTheFlexibleSort)
{
    PgmBin(7, BinKind::Good, "PASS", 12);
    PgmBin(8, BinKind::Reject, "FAIL", 0);
    sorter_->GetBin(3)->SetKind(BinKind::Good, "GOOD");
    // Sort bin 7 is a reject and program bin 7 is good, so the kind returned tells which of the
    // two was asked.
    sorter_->GetBin(7)->SetKind(BinKind::Reject, "SEVEN");
    auto flexi = Make();
    struct Case {
        bool dunmir;
        int bin;
        int answer, kind;
    };
    // Bin 4 was never defined (kind 0).
    for (const Case& c : {Case{false, 4, 4, 0}, Case{true, 4, 4, BinKind::Reject},
                          Case{true, 3, 3, BinKind::Good}, Case{true, 200, 0, 0}}) {
        dunmir_ = c.dunmir;
        int kind = -1;
        EXPECT_EQ(flexi->GetSorterBin(c.bin, kind), c.answer) << c.bin;
        EXPECT_EQ(kind, c.kind) << c.bin << (c.dunmir ? " Dunmir" : "");
    }
    dunmir_ = false;
    flexi->SetSorterActivated(true);
    int kind = -1;
    // Both builds run this test, and the sorter switch changes this lookup in the variant only.
    if (kvtest::VariantBuild()) {
        // The bin is a program bin: its location bin, 1 without one, 0 unknown; kind untouched.
        EXPECT_EQ(flexi->GetSorterBin(7, kind), 12);
        EXPECT_EQ(flexi->GetSorterBin(8, kind), 1);
        EXPECT_EQ(flexi->GetSorterBin(10001, kind), 0);
        EXPECT_EQ(kind, -1);
        EXPECT_EQ(flexi->ExtractedLocBin, "0000");
    } else {
        // The ordinary build ignores the switch here: bin 7 answers 7 with the sort bin's reject
        // kind, not program bin 7's good one.
        EXPECT_EQ(flexi->GetSorterBin(7, kind), 7);
        EXPECT_EQ(kind, BinKind::Reject);
    }
    prerun_ = true;
    EXPECT_EQ(flexi->GetSorterBin(7, kind), 0) << "a lot pre-run sorts nothing";
}

TEST_F(FlexiBinTest, MapEntriesGiveSortBinsTheirProgramBinsKindAndName)
{
    PgmBin(7, BinKind::Good, "PASS", 0);
    auto flexi = Make();

    // One call changes three places: the map entry, the program bin's location bin, and the name
    // and kind of sort bin 5.
    flexi->SetLocationBinPgmBin(5, 7);
    EXPECT_EQ(flexi->GetLocationBinPgmBin(5), 7);
    EXPECT_EQ(sorter_->GetPgmBin(7)->AssignedLocationBin, 5);
    EXPECT_EQ(sorter_->GetBin(5)->BinName, "PASS");
    EXPECT_EQ(sorter_->GetBin(5)->BinType, BinKind::Good);

    // Out of range: nothing changes.
    for (auto [loc, pgm] : {std::pair{0, 5}, {129, 5}, {5, 10001}, {5, -1}}) {
        flexi->SetLocationBinPgmBin(loc, pgm);
        EXPECT_EQ(flexi->GetLocationBinPgmBin(5), 7) << loc << "," << pgm;
    }
    EXPECT_EQ(flexi->GetLocationBinPgmBin(0), 0);
    EXPECT_EQ(flexi->GetLocationBinPgmBin(129), 0);

    // Program bin 0 only clears the entry.
    flexi->SetLocationBinPgmBin(5, 0);
    EXPECT_EQ(flexi->GetLocationBinPgmBin(5), 0);
    EXPECT_EQ(sorter_->GetPgmBin(7)->AssignedLocationBin, 5);
    EXPECT_EQ(sorter_->GetBin(5)->BinName, "PASS");

    // Drawer B: entry and sort bin 67, the program bin keeps drawer A's location bin.
    flexi->SetLocationBinPgmBinDrawerB(3, 7);
    EXPECT_EQ(flexi->GetLocationBinPgmBin(67), 7);
    EXPECT_EQ(flexi->GetLocationBinPgmBinDrawerB(3), 7);
    EXPECT_EQ(sorter_->GetBin(67)->BinName, "PASS");
    EXPECT_EQ(sorter_->GetPgmBin(7)->AssignedLocationBin, 5);
    // A drawer has 64 bins, so 65 is refused and reads as 0.
    EXPECT_EQ(flexi->GetLocationBinPgmBinDrawerB(65), 0);

    EXPECT_TRUE(flexi->HasLocationMap());
    // The answer is 10000 although one program bin had a location, so it is not a count of the
    // assignments removed. Unlike setting an entry to 0, this also resets the program bins, names
    // included.
    EXPECT_EQ(flexi->ClearLocationMap(), 10000);
    EXPECT_FALSE(flexi->HasLocationMap());
    EXPECT_EQ(sorter_->GetPgmBin(7)->AssignedLocationBin, 0);
    EXPECT_EQ(sorter_->GetPgmBin(7)->BinName, "");
}

TEST_F(FlexiBinTest, AFreeDrawerABinCountsOnlyOnDualDrawerMachines)
{
    auto flexi = Make();
    // The map is empty, so the false comes from the machine type alone.
    EXPECT_FALSE(flexi->HasFreeLocationBinDualDrawer());  // type 0, empty map
    machineType_ = 2;
    EXPECT_TRUE(flexi->HasFreeLocationBinDualDrawer());
    // Fills drawer A with program bins 101 to 164. Entries 65 to 128 stay empty, yet no free bin
    // is reported, so drawer B does not count.
    for (int b = 1; b <= 64; ++b) flexi->SetLocationBinPgmBin(b, 100 + b);
    EXPECT_FALSE(flexi->HasFreeLocationBinDualDrawer());
    machineType_ = 1;
    flexi->SetLocationBinPgmBin(64, 0);
    EXPECT_TRUE(flexi->HasFreeLocationBinDualDrawer());
}

TEST_F(FlexiBinTest, AStoredBinCountNarrowsTheMap)
{
    // The stored 64 wins over the 128 passed to the constructor.
    kvtest::PutInteger(kKey, "MaximumBinCount", 64);
    auto flexi = Make();
    EXPECT_EQ(flexi->MaximumBinCount, 64);
    flexi->SetLocationBinPgmBin(65, 5);
    EXPECT_EQ(flexi->GetLocationBinPgmBin(65), 0);
    // Bin 1 of drawer B would be entry 65, which the narrowed map refuses. With 64 bins there is
    // no drawer B.
    flexi->SetLocationBinPgmBinDrawerB(1, 5);
    EXPECT_EQ(flexi->GetLocationBinPgmBinDrawerB(1), 0);

    // A count beyond the map's 256 entries keeps to them.
    kvtest::PutInteger(kKey, "MaximumBinCount", 1000);
    flexi = Make();
    flexi->SetLocationBinPgmBin(256, 5);
    flexi->SetLocationBinPgmBin(257, 5);
    EXPECT_EQ(flexi->GetLocationBinPgmBin(256), 5);
    EXPECT_EQ(flexi->GetLocationBinPgmBin(257), 0);
}

TEST_F(FlexiBinTest, TheFirstStartWritesEveryDefault)
{
    // Starts from no key at all, so the values found afterwards were written by this one start.
    kvtest::DeleteKey(kKey);
    Make().reset();
    const auto values = kvtest::Snapshot(kKey);
    EXPECT_EQ(values.at("Activated"), "dword:0");
    EXPECT_EQ(values.at("MaximumBinCount"), "dword:128");
    EXPECT_EQ(values.at("CheckSumErrorBin"), "dword:9999");
    EXPECT_EQ(values.at("FCBinNo"), "dword:0");
    EXPECT_EQ(values.at("PrintLocBin"), "dword:0");
    EXPECT_EQ(values.at("BinFullReachThreshold"), "dword:0");
    EXPECT_EQ(values.at("SendBinFullReachCommand[1]"), "dword:0");
    EXPECT_EQ(values.at("SendBinFullReachCommand[128]"), "dword:0");
    // The flags are numbered from 1 to the bin count, so the 128 bins end at [128].
    EXPECT_EQ(values.count("SendBinFullReachCommand[129]"), 0u);
    // The 13 single settings plus one flag for each of the 128 bins. A new stored setting has to
    // raise the 13.
    EXPECT_EQ(values.size(), 13u + 128u);
}

TEST_F(FlexiBinTest, SettingsSurviveARestartButSavesLeavePrintLocBinAlone)
{
    auto flexi = Make();
    flexi->SetActivated(true);
    flexi->SetSmartBinActivated(true);
    flexi->SetFCBinNo(-2);
    flexi->SetBinFullReachThreshold(250);
    // Sets the value in the object, while the next write puts 0 in the registry behind its back.
    // If the setter after that saved this value too, the 0 would turn into 1.
    flexi->SetPrintLocBin(true);
    // Someone else's change of PrintLocBin stays: a save never writes it.
    kvtest::PutInteger(kKey, "PrintLocBin", 0);
    flexi->SetActivateTester3ForTestResultOnly(true);
    // Drops the old object before the next Make(). With a plain assignment the new one would be
    // built while the old one still existed.
    flexi.reset();
    EXPECT_EQ(kvtest::Value(kKey, "PrintLocBin"), "dword:0");

    flexi = Make();
    EXPECT_TRUE(flexi->Activated);
    EXPECT_TRUE(flexi->SmartBinActivated);
    EXPECT_TRUE(flexi->ActivateTester3ForTestResultOnly);
    // The negative number comes back with its sign.
    EXPECT_EQ(flexi->FCBinNo, -2);
    EXPECT_EQ(flexi->BinFullReachThreshold, 250);
    EXPECT_FALSE(flexi->PrintLocBin);
}

TEST_F(FlexiBinTest, BinFullFlagsSurviveARestartUntilClearedTogether)
{
    auto flexi = Make();
    flexi->SetSendBinFullReachCommand(5, true);
    flexi->SetSendBinFullReachCommand(128, true);
    // The setter can only raise a flag. Taking it back needs ClearSendBinFullReachCommands(),
    // which clears all of them at once.
    flexi->SetSendBinFullReachCommand(5, false);  // clears nothing
    // Bins 0 and 129 are outside the flags. The calls do nothing, and reading them later gives
    // false.
    flexi->SetSendBinFullReachCommand(0, true);   // no flag
    flexi->SetSendBinFullReachCommand(129, true);
    // Checked while the object still lives: the flag is stored when it is set, not first at the
    // end.
    EXPECT_EQ(kvtest::Value(kKey, "SendBinFullReachCommand[5]"), "dword:1");
    flexi.reset();

    flexi = Make();
    EXPECT_TRUE(flexi->GetSendBinFullReachCommand(5));
    EXPECT_TRUE(flexi->GetSendBinFullReachCommand(128));
    EXPECT_FALSE(flexi->GetSendBinFullReachCommand(6));
    EXPECT_FALSE(flexi->GetSendBinFullReachCommand(0));
    EXPECT_FALSE(flexi->GetSendBinFullReachCommand(129));

    // Read back through a new object, so this shows that the stored flags were cleared as well as
    // those in memory.
    flexi->ClearSendBinFullReachCommands();
    flexi.reset();
    flexi = Make();
    EXPECT_FALSE(flexi->GetSendBinFullReachCommand(5));
    EXPECT_FALSE(flexi->GetSendBinFullReachCommand(128));
}

TEST_F(FlexiBinTest, ConstructionSendsTheFeatureBitsOfDB52)
{
    // The switches are stored before Make(), because two of them are sent to the PLC only while
    // the assignment is being built.
    kvtest::PutInteger(kKey, "Activated", 1);
    kvtest::PutInteger(kKey, "RS232TestResultActivated", 1);
    kvtest::PutInteger(kKey, "SorterActivated", 1);
    kvtest::PutInteger(kKey, "SmartBinActivated", 1);
    // Both bits must be 0 after construction, so that the PLC does not act on a request from an
    // earlier run.
    Set("DB52.DBX150.2", 1);  // a strobe and a map request left over from a run before
    Set("DB52.DBX151.1", 1);
    auto flexi = Make();
    EXPECT_EQ(Get("DB52.DBX151.0"), 1);
    EXPECT_EQ(Get("DB52.DBX150.1"), 1);
    EXPECT_EQ(Get("DB52.DBX150.2"), 0);
    EXPECT_EQ(Get("DB52.DBX151.1"), 0);
    EXPECT_EQ(Get("DB52.DBX151.2"), 1);
    EXPECT_EQ(Get("DB52.DBX155.0"), 1);

    // The sorter and smart-bin switches reach DB52 only at construction.
    flexi->SetSorterActivated(false);
    flexi->SetSmartBinActivated(false);
    EXPECT_EQ(Get("DB52.DBX151.2"), 1);
    EXPECT_EQ(Get("DB52.DBX155.0"), 1);

    // SetActivated sends its bit even when the value is unchanged.
    Set("DB52.DBX151.0", 0);
    flexi->SetActivated(true);
    EXPECT_EQ(Get("DB52.DBX151.0"), 1);
    // This switch acts at once, on both its bit and the stored value.
    flexi->SetRS232TestResultActivated(false);
    EXPECT_EQ(Get("DB52.DBX150.1"), 0);
    EXPECT_EQ(kvtest::Value(kKey, "RS232TestResultActivated"), "dword:0");
    EXPECT_EQ(dialogs_.count(), 0u);
}

TEST_F(FlexiBinTest, FeatureTagsFollowTheirSwitchesInOrder)
{
    auto flexi = Make();
    EXPECT_EQ(flexi->FeatureTags(), "");
    // Smart bin is switched on first but its tag comes last: the order of the tags is fixed and
    // does not follow the calls.
    flexi->SetSmartBinActivated(true);
    flexi->SetRS232TestResultActivated(true);
    EXPECT_EQ(flexi->FeatureTags(), "+RS+SmartBin");
    flexi->SetActivated(true);
    flexi->SetSorterActivated(true);
    EXPECT_EQ(flexi->FeatureTags(), "+FlexiTape+RS+FlexiSort+SmartBin");
}

TEST_F(FlexiBinTest, TheReportBinCountGoesToDB52Word6)
{
    EXPECT_TRUE(WriteReportBinCountToPLC(userSettings_.get(), 64));
    EXPECT_EQ(Get("DB52.DBW122"), 64);
    // Without user settings there is no way to the PLC, and the call answers false.
    EXPECT_FALSE(WriteReportBinCountToPLC(nullptr, 64));
}

TEST_F(FlexiBinTest, TheLocationMapReachesDB182WholeOrOneWord)
{
    // Word 0 belongs to no location bin, but the whole-map write sets it to 0. Word n is at byte
    // 2n, so bins 1 to 128 take bytes 2 to 257.
    Set("DB182.DBW0", 77);
    Set("DB182.DBW258", 4242);  // word 129: beyond the map, left alone
    auto flexi = Make();
    flexi->SetLocationBinPgmBin(1, 12);
    flexi->SetLocationBinPgmBin(64, 9999);
    flexi->SetLocationBinPgmBin(128, 10000);
    ASSERT_TRUE(flexi->WriteLocationMapDB182());
    EXPECT_EQ(Get("DB182.DBW0"), 0);
    EXPECT_EQ(Get("DB182.DBW2"), 12);
    EXPECT_EQ(Get("DB182.DBW4"), 0);
    EXPECT_EQ(Get("DB182.DBW128"), 9999);
    EXPECT_EQ(Get("DB182.DBW256"), 10000);
    EXPECT_EQ(Get("DB182.DBW258"), 4242);

    // Writes bin 5 alone, at byte 10. Bin 1 keeps its 12, so the rest of the block is not sent
    // again with other values.
    ASSERT_TRUE(flexi->SetLocationMapWordDB182(5, 33));
    EXPECT_EQ(Get("DB182.DBW10"), 33);
    EXPECT_EQ(Get("DB182.DBW2"), 12);
    EXPECT_EQ(dialogs_.count(), 0u);

    // Set after the good writes, so both ways of writing meet the same failure. Each reports it
    // with a box of its own and answers false.
    Sim("FAULT DB182 UNWRITABLE");
    EXPECT_FALSE(flexi->WriteLocationMapDB182());
    EXPECT_FALSE(flexi->SetLocationMapWordDB182(5, 34));
    ASSERT_EQ(dialogs_.count(), 2u);
    EXPECT_EQ(dialogs_.last().caption, "FlexiBin Critical Error");
    EXPECT_EQ(dialogs_.last().text, "Unable to update flexibin assignment!!");
}

TEST_F(FlexiBinTest, TheProgramBinMapsOfDB183AndDB184)
{
    auto flexi = Make();
    Set("DB183.DBW14", 21);   // program bin 7 at location bin 21
    Set("DB183.DBW1998", 3);  // program bin 999
    Set("DB184.DBW14", 42);
    ASSERT_TRUE(flexi->ReadPBtoLBMapDB183());
    EXPECT_EQ(flexi->GetPBtoLBMapEntry(7), 21);
    EXPECT_EQ(flexi->GetPBtoLBMapEntry(999), 3);
    // The block's last word is 999, so program bin 1000 has no entry and reads as 0.
    EXPECT_EQ(flexi->GetPBtoLBMapEntry(1000), 0);
    // Both blocks are read into the same entries. Reading DB184 replaces what came from DB183, so
    // bin 999 goes from 3 to 0, and a caller must know which block was read last.
    ASSERT_TRUE(flexi->ReadPBtoLBMapDB184());
    EXPECT_EQ(flexi->GetPBtoLBMapEntry(7), 42);
    EXPECT_EQ(flexi->GetPBtoLBMapEntry(999), 0);

    ASSERT_TRUE(flexi->ClearPBtoLBMapDB183());
    ASSERT_TRUE(flexi->ClearPBtoLBMapDB184());
    for (int db : {183, 184}) {
        const auto bytes = S7Bytes(db);
        // 1000 words of two bytes. The clear has to reach all of them, not only those set above.
        ASSERT_EQ(bytes.size(), 2000u);
        EXPECT_EQ(std::count(bytes.begin(), bytes.end(), 0), 2000) << "DB" << db;
    }
    EXPECT_EQ(dialogs_.count(), 0u);

    // Each fault hits just one direction of one block. The boxes come in the order of the two
    // calls, and their captions name the block and whether it was read or written.
    Sim("FAULT DB184 UNREADABLE");
    Sim("FAULT DB183 UNWRITABLE");
    EXPECT_FALSE(flexi->ReadPBtoLBMapDB184());
    EXPECT_FALSE(flexi->ClearPBtoLBMapDB183());
    ASSERT_EQ(dialogs_.count(), 2u);
    EXPECT_EQ(dialogs_.boxes()[0].caption, "PBtoLBMap Read Assignment Error - DB184");
    EXPECT_EQ(dialogs_.boxes()[0].text, "Unable to read PBtoLBMap assignment!!");
    EXPECT_EQ(dialogs_.boxes()[1].caption, "PBtoLBMap Write Assignment Error - DB183");
    EXPECT_EQ(dialogs_.boxes()[1].text, "Unable to write PBtoLBMap assignment!!");
}

TEST_F(FlexiBinTest, TestPlateBinsAreReplacedUntilABlockFails)
{
    // The three blocks start out alike. Words 0 and 39 are the two ends of the plate data, and
    // word 40 shows that the replacing stops there even where the value matches.
    for (int db : {108, 118, 128}) {
        Set("DB" + std::to_string(db) + ".DBW0", 12);
        Set("DB" + std::to_string(db) + ".DBW78", 12);  // word 39
        Set("DB" + std::to_string(db) + ".DBW80", 12);  // word 40: not a plate word
        Set("DB" + std::to_string(db) + ".DBW2", 7);
    }
    auto flexi = Make();
    ASSERT_TRUE(flexi->ReplaceTestPlateBin(12, 1));
    for (int db : {108, 118, 128}) {
        const std::string b = "DB" + std::to_string(db);
        EXPECT_EQ(Get(b + ".DBW0"), 1) << b;
        EXPECT_EQ(Get(b + ".DBW78"), 1) << b;
        EXPECT_EQ(Get(b + ".DBW80"), 12) << b;
        EXPECT_EQ(Get(b + ".DBW2"), 7) << b;
    }

    // The blocks are handled in the order 108, 118, 128, and the first failure ends the work.
    // Nothing is rolled back: DB108 keeps the new bin while the other two keep the old one, so a
    // caller that gets false may face a partly changed set.
    Sim("FAULT DB118 UNWRITABLE");
    EXPECT_FALSE(flexi->ReplaceTestPlateBin(7, 1));
    EXPECT_EQ(Get("DB108.DBW2"), 1);  // already changed
    EXPECT_EQ(Get("DB118.DBW2"), 7);
    EXPECT_EQ(Get("DB128.DBW2"), 7);  // never reached
    ASSERT_EQ(dialogs_.count(), 1u);
    EXPECT_EQ(dialogs_.last().caption, "FlexiBin");
    EXPECT_EQ(dialogs_.last().text, "Unable to write to turret data (DB118)!");
}

TEST_F(FlexiBinTest, AShortOrMissingBlockIsReportedAndConstructionGoesOn)
{
    // Both faults must be in place before Make(), because it is the constructor's reading that is
    // tested.
    Sim("FAULT DB61 UNREADABLE");
    Sim("FAULT DB183 SHORT 10");
    auto flexi = Make();
    // Only DB61 is reported at construction. The short DB183 goes unnoticed until something works
    // on it.
    ASSERT_EQ(dialogs_.count(), 1u);
    EXPECT_EQ(dialogs_.last().caption, "CFlexiBin - Read");
    EXPECT_EQ(dialogs_.last().text, "Unable to read DB61. Size must > 128 words!");

    // DB183 looks 10 words long: an operation on its 1000 words fails instead of running off it.
    EXPECT_FALSE(flexi->ClearPBtoLBMapDB183());
    EXPECT_FALSE(flexi->ReadPBtoLBMapDB183());
    // The box from construction plus one for each of the two refused operations.
    EXPECT_EQ(dialogs_.count(), 3u);
    // A failed read at the start does not disable the object: its map can still be changed and
    // written.
    flexi->SetLocationBinPgmBin(3, 4);
    EXPECT_TRUE(flexi->WriteLocationMapDB182());
}

// The hand-over thread's calls run beside the GUI thread's map changes.
TEST_F(FlexiBinTest, TheHandOverCallsRunOnAnotherThread)
{
    auto flexi = Make();
    // The lambda holds the locals by reference, so the thread must be joined before the test
    // leaves this scope.
    std::thread handOver([&] {
        for (int i = 0; i < 50; ++i) {
            EXPECT_TRUE(flexi->ClearPBtoLBMapDB183());
            EXPECT_TRUE(flexi->ClearPBtoLBMapDB184());
            EXPECT_TRUE(flexi->WriteLocationMapDB182());
        }
    });
    // Works on the same blocks and the same map as the other thread. What the calls achieve in
    // between depends on timing, so their results are not checked here.
    for (int i = 1; i <= 50; ++i) {
        flexi->SetLocationBinPgmBin(i, i + 100);
        flexi->SetLocationMapWordDB182(i, i + 100);
        flexi->ReadPBtoLBMapDB183();
    }
    handOver.join();
    // Written once more after the join, so the result no longer depends on which thread came last.
    // Entry 50 holds 150, at byte 100.
    ASSERT_TRUE(flexi->WriteLocationMapDB182());
    EXPECT_EQ(Get("DB182.DBW100"), 150);

    // A failure on that thread is queued to the GUI thread, not shown there.
    Sim("FAULT DB182 UNWRITABLE");
    // Joined at once, so the failed write is over before the count is read. The box is still
    // missing then, because the GUI thread has not yet worked through its queue.
    std::thread([&] { EXPECT_FALSE(flexi->WriteLocationMapDB182()); }).join();
    EXPECT_EQ(dialogs_.count(), 0u);
    // Waits until the queued box has been shown, as it may not be there at the first look.
    EXPECT_TRUE(kvtest::SpinUntil([&] { return dialogs_.count() == 1u; }));
    EXPECT_EQ(dialogs_.last().text, "Unable to update flexibin assignment!!");
}

}  // namespace
