// The machine data log of the three drive stations and its window's position flags, against the
// soft PLC laid out as the variant's (DB100 table drive A1, DB110 turret, DB120 table drive B1).
#include "machinelog/MachineDatalog.h"
#include "machinelog/MachineDatalogForm.h"
#include "platform/registry/Registry.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "tests/plc/SoftPlcFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <memory>
#include <string>
#include <thread>

#include <unistd.h>

namespace {

// Runs the station logs and their window against the fixture's soft PLC and the registry. Each
// test starts with the log's registry key deleted, so a first log finds no saved settings. The log
// tests use CMachineDatalog alone and compare its Records; the window tests build the form through
// MakeForm, set bits in the DB blocks and compare the flags and the recorded dialog boxes. The
// form's constructor already reads the blocks and makes the folders, so a fault, a folder obstacle
// or a login callback has to be in place before MakeForm.
const char* const kSettingNames[] = {"TopVisionPosition",
                                     "TopVisionRejectBinPosition",
                                     "TopVisionRejectBin2Position",
                                     "Vision2DOrOSPosition",
                                     "Vision2DOrOSRejectBinPosition",
                                     "Tester1Position",
                                     "Tester2Position",
                                     "Tester3Position",
                                     "TransferIn1Position",
                                     "TransferIn2Position",
                                     "TransferOutPosition",
                                     "TransferOut2Position",
                                     "SorterBinPosition",
                                     "5SVisionPosition",
                                     "5SVisionRejectPosition",
                                     "Tape1Position",
                                     "Tape2Position",
                                     "ClearBinPosition",
                                     "LastPositionInDriveStation"};

// Parent key of the stations: each log keeps its settings in a subkey named after its station,
// which Key() builds the same way.
const char* const kRoot = "\\Software\\Velmarke\\Kavron\\MachineDatalog";

class MachineDatalogTest : public SoftPlcFixture {
protected:
    // Settings outlive a log, so without this deletion the positions one test saved would be
    // loaded by the next test's logs.
    void SetUp() override
    {
        TRegistry reg;
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        reg.DeleteKey(kRoot);
    }
    // Wiring is shared by all forms and can hold a lambda over a test's local variable. It is
    // emptied here so that the next test's form cannot call into a test that has ended.
    void TearDown() override
    {
        form.reset();
        TfrmMachineDatalog::Wiring() = {};
    }
    // Opens a station's key and creates it if it is missing, so a successful open does not prove
    // that a log wrote there; tests that need that proof ask ValueExists. The caller owns the
    // returned registry object.
    static std::unique_ptr<TRegistry> Key(const std::string& station)
    {
        auto reg = std::make_unique<TRegistry>();
        reg->setRootKey(HKEY_LOCAL_MACHINE);
        EXPECT_TRUE(reg->OpenKey(std::string(kRoot) + "\\" + station, true));
        return reg;
    }
    // Left to each test rather than done in SetUp, because several tests must first prepare PLC
    // faults, the working folder or the wiring that the constructor meets.
    void MakeForm() { form = std::make_unique<TfrmMachineDatalog>(nullptr); }

    // Exists before any form is made, so boxes raised inside the form's constructor are recorded
    // as well.
    vcl::ScriptedDialogs dialogs;
    std::unique_ptr<TfrmMachineDatalog> form;
};

// Checks one record against the cleared state, which is not the state of a new record: clearing
// puts "NA" and defect 99 where a new record has an empty DeviceDMC. The tester names are those of
// the A side, so it is used here for the logs of TableDriveA1 and TurretA1.
void ExpectCleared(const CMachineDatalog::MCDatalog& r, const std::string& where)
{
    SCOPED_TRACE(where);
    EXPECT_EQ(r.VisionStation, "TopVisionA");
    EXPECT_EQ(r.DeviceDMC, "NA");
    EXPECT_EQ(r.VisionDefect, 99);
    EXPECT_EQ(r.VisionResult, "NA");
    EXPECT_EQ(r.TestStation[0], "ZT-A1(FT)");
    EXPECT_EQ(r.TestStation[1], "ZT-A2(FC)");
    EXPECT_EQ(r.TestStation[2], "ZT-A3(FT)");
    // The OR is 0 only if all three bins are 0; a sum could also be 0 for bins such as 5 and -5.
    EXPECT_EQ(r.TestBin[0] | r.TestBin[1] | r.TestBin[2], 0);
    // The joined text is empty only if each of the three replies is empty.
    EXPECT_EQ(r.TestData[0] + r.TestData[1] + r.TestData[2], "");
    EXPECT_EQ(r.Vision5SStation, "5SVision");
    EXPECT_EQ(r.Vision5SDefect, 99);
    EXPECT_EQ(r.Vision5SResult, "NA");
}

TEST_F(MachineDatalogTest, SettingsLiveUnderTheStationsKey)
{
    {
        // Constructing the log over the deleted key is enough to write all the settings with 0; no
        // setter has run when the loop below looks for them.
        CMachineDatalog log("TableDriveA1");
        auto reg = Key("TableDriveA1");
        for (const char* name : kSettingNames) {
            ASSERT_TRUE(reg->ValueExists(name)) << name;
            EXPECT_EQ(reg->ReadInteger(name), 0) << name;
        }
        // The current value writes nothing; a new one writes all 19.
        reg->DeleteValue("Tape2Position");
        // The deleted Tape2Position serves as a probe: any save writes it again, so its absence
        // shows that putting 0 over 0 saved nothing.
        log.SetTopVisionPosition(0);
        EXPECT_FALSE(reg->ValueExists("Tape2Position"));
        log.SetTopVisionPosition(4);
        EXPECT_TRUE(reg->ValueExists("Tape2Position"));
        EXPECT_EQ(reg->ReadInteger("TopVisionPosition"), 4);
        // The records end at 40: 41 is refused and the setting stays.
        EXPECT_TRUE(log.SetLastPositionInDriveStation(40));
        EXPECT_FALSE(log.SetLastPositionInDriveStation(41));
        // The refused 41 is not cut down to the limit either: the 40 stored before it stays, in
        // memory and in the registry.
        EXPECT_EQ(log.LastPositionInDriveStation, 40);
        EXPECT_EQ(reg->ReadInteger("LastPositionInDriveStation"), 40);
    }
    // The inner block has ended the first log by now. A log saves its settings when it is
    // destroyed, so values edited while it lived would be overwritten.
    auto reg = Key("TableDriveA1");
    reg->WriteInteger("SorterBinPosition", 65536 + 7);  // above 65535: its low 16 bits
    reg->WriteInteger("LastPositionInDriveStation", 300);
    // Settings are loaded in the constructor, so this log must be built after the edits above.
    CMachineDatalog again("TableDriveA1");
    EXPECT_EQ(again.TopVisionPosition, 4);
    EXPECT_EQ(again.SorterBinPosition, 7);
    // A hand-edited last position beyond the records stops at the last record.
    EXPECT_EQ(again.LastPosition(), 40);
    // Fills the last record, then shifts while the stored last position is 300. A shift running to
    // 300 would index far beyond the 41 records; bounded at 40, it ends at this record and clears
    // record 0.
    again.Records[40].DeviceDMC = "X";
    again.ShiftRecords();
    ExpectCleared(again.Records[0], "after the shift");
}

// Tries the smallest range, a middle one and the full one. With last position 0 only record 0 is
// in use, and with 40 there is no record beyond the range, which is why the checks of the next
// record are guarded by c.last < 40.
TEST_F(MachineDatalogTest, ClearingAndShiftingReachTheLastPosition)
{
    struct Case {
        std::uint16_t last;
    };
    for (const Case c : {Case{0}, Case{5}, Case{40}}) {
        SCOPED_TRACE(c.last);
        // A new log for each case, so that its records start empty. The last position saved by the
        // case before is loaded again, and the setter below replaces it.
        CMachineDatalog log("TurretA1");
        // In the first case 0 is already the current value; the setter still has to return true
        // for it.
        ASSERT_TRUE(log.SetLastPositionInDriveStation(c.last));
        // Before any clearing the records are empty.
        EXPECT_EQ(log.Records[0].DeviceDMC, "");
        log.ClearRecords();
        for (int p = 0; p <= c.last; ++p) ExpectCleared(log.Records[std::size_t(p)], "cleared");
        if (c.last < 40) {
            EXPECT_EQ(log.Records[std::size_t(c.last) + 1].DeviceDMC, "");
        }
        // Marks all 41 records, also those past the last position, so that a shift reaching too
        // far would show.
        for (int p = 0; p <= 40; ++p)
            log.Records[std::size_t(p)].DeviceDMC = "U" + std::to_string(p);
        log.ShiftRecords();
        ExpectCleared(log.Records[0], "record 0 after the shift");
        // With last position 5, record 1 now holds U0 and record 5 holds U4. U5 has dropped out,
        // and record 6 still holds its own U6.
        for (int p = 1; p <= c.last; ++p)
            EXPECT_EQ(log.Records[std::size_t(p)].DeviceDMC, "U" + std::to_string(p - 1));
        // What lies past the last position is not moved.
        if (c.last < 40) {
            EXPECT_EQ(log.Records[std::size_t(c.last) + 1].DeviceDMC,
                      "U" + std::to_string(c.last + 1));
        }
    }
}

// The links' results land in their unit's record and nowhere else: a tester's bin and reply in
// its test's fields, a top vision's and the 5S vision's in theirs. A position outside the
// records or a fourth test stores nothing; a bin or code no 16-bit field holds goes in as 0.
TEST_F(MachineDatalogTest, ResultsLandInTheirUnitsRecordOnly)
{
    CMachineDatalog log("TableDriveA1");
    ASSERT_TRUE(log.SetLastPositionInDriveStation(40));
    log.ClearRecords();
    // bin is what the link hands over, kept is what the record must hold afterwards, and stored is
    // the expected return value.
    struct Case {
        int position, test, bin;
        bool stored;
        std::int16_t kept;
    };
    // The ends of the 16-bit range, 32767 and -32768, are kept as they are. 32768 and -40000 lie
    // outside it: the call still returns true and the bin becomes 0. Each stored case has a
    // position of its own, so the loop below can expect 0 and an empty reply in the other two
    // tests.
    for (const Case c :
         {Case{0, 0, 7, true, 7}, Case{40, 2, 32767, true, 32767}, Case{5, 1, -32768, true, -32768},
          Case{6, 0, 32768, true, 0}, Case{7, 2, -40000, true, 0}, Case{-1, 0, 3, false, 0},
          Case{41, 0, 3, false, 0}, Case{8, 3, 3, false, 0}, Case{8, -1, 3, false, 0}}) {
        SCOPED_TRACE("position " + std::to_string(c.position) + " test " + std::to_string(c.test) +
                     " bin " + std::to_string(c.bin));
        EXPECT_EQ(log.StoreTestResult(c.position, c.test, c.bin, "reply"), c.stored);
        // A refused position must not be used as an index: -1 turned into std::size_t would be a
        // huge number.
        if (!c.stored) continue;
        const CMachineDatalog::MCDatalog& r = log.Records[std::size_t(c.position)];
        for (int t = 0; t < 3; ++t) {
            EXPECT_EQ(r.TestBin[std::size_t(t)], t == c.test ? c.kept : 0) << t;
            EXPECT_EQ(r.TestData[std::size_t(t)], t == c.test ? "reply" : "") << t;
        }
        EXPECT_EQ(r.DeviceDMC, "NA");
        EXPECT_EQ(r.Vision5SResult, "NA");
    }
    // These are neighbours of the written records 0, 5 and 40, and record 8, where the refused
    // tests 3 and -1 were aimed.
    for (int p : {1, 2, 3, 4, 8, 39}) ExpectCleared(log.Records[std::size_t(p)], "untouched");

    // Defect 70000 does not fit 16 bits. The record gets 0, not the low 16 bits, which would be
    // 4464; the position settings loaded from the registry do take the low bits.
    ASSERT_TRUE(log.StoreTopVisionResult(9, "TopVisionB", "DMC-9", 70000, "FAIL"));
    ASSERT_TRUE(log.StoreVision5SResult(9, "5SVision", 12, "PASS"));
    EXPECT_FALSE(log.StoreTopVisionResult(41, "TopVisionB", "DMC-41", 1, "FAIL"));
    EXPECT_FALSE(log.StoreVision5SResult(-1, "5SVision", 1, "FAIL"));
    // Both stores went to record 9, so the checks below also show that neither one wiped the
    // other's fields.
    const CMachineDatalog::MCDatalog& r = log.Records[9];
    EXPECT_EQ(r.VisionStation, "TopVisionB");
    EXPECT_EQ(r.DeviceDMC, "DMC-9");
    EXPECT_EQ(r.VisionDefect, 0);
    EXPECT_EQ(r.VisionResult, "FAIL");
    EXPECT_EQ(r.Vision5SStation, "5SVision");
    EXPECT_EQ(r.Vision5SDefect, 12);
    EXPECT_EQ(r.Vision5SResult, "PASS");
    EXPECT_EQ(r.TestData[0] + r.TestData[1] + r.TestData[2], "");
    ExpectCleared(log.Records[10], "beside the vision's unit");
}

// A tester's and a vision's results for one unit come on their threads while the indexes move
// the records: every record stays whole, each writer's fields as one store left them.
TEST_F(MachineDatalogTest, ResultsOnTheirThreadsLeaveEveryRecordWhole)
{
    CMachineDatalog log("TableDriveA1");
    ASSERT_TRUE(log.SetLastPositionInDriveStation(40));
    log.ClearRecords();
    // Counting from 1 to 2000 keeps each number inside 16 bits, so it is stored unchanged and the
    // matching text can be rebuilt from it.
    constexpr int kStores = 2000;
    // Both threads write to record 3 while the main thread shifts, so stores and shifts meet on
    // the same record. The tester touches only the fields of test 1.
    std::thread tester([&] {
        for (int k = 1; k <= kStores; ++k) log.StoreTestResult(3, 1, k, "bin " + std::to_string(k));
    });
    std::thread vision([&] {
        for (int k = 1; k <= kStores; ++k)
            log.StoreTopVisionResult(3, "TopVisionA", "DMC" + std::to_string(k), k,
                                     "result " + std::to_string(k));
    });
    // Each shift carries whatever record 3 holds at that moment on towards record 40, which leaves
    // a trail of copies to check.
    for (int i = 0; i < 200; ++i) log.ShiftRecords();
    // Both writers must have ended before the loop below, which reads Records directly.
    tester.join();
    vision.join();
    for (int p = 0; p <= 40; ++p) {
        SCOPED_TRACE(p);
        const CMachineDatalog::MCDatalog& r = log.Records[std::size_t(p)];
        const int bin = r.TestBin[1];
        // Stores start at 1, so bin 0 means that no tester result reached this record and its
        // reply must be empty. Bin 17 must come with "bin 17". The tester's number is not compared
        // with the vision's, because the two threads run at their own pace.
        EXPECT_EQ(r.TestData[1], bin == 0 ? "" : "bin " + std::to_string(bin));
        const int defect = r.VisionDefect;
        // The code decides the branch and not the defect, because the vision's store number 99
        // also leaves defect 99 in a record.
        if (r.DeviceDMC == "NA") {
            EXPECT_EQ(defect, 99);
            EXPECT_EQ(r.VisionResult, "NA");
        } else {
            EXPECT_EQ(r.DeviceDMC, "DMC" + std::to_string(defect));
            EXPECT_EQ(r.VisionResult, "result " + std::to_string(defect));
        }
    }
}

// TransferIn(a1, 0) copies from a1's TransferOutPosition to the turret's TransferIn1Position, here
// record 7 to record 2. TransferIn(b1, 1) copies from b1's TransferOut2Position to
// TransferIn2Position, here record 9 to record 12.
TEST_F(MachineDatalogTest, TransfersCopyATablesUnitIntoTheTurret)
{
    CMachineDatalog a1("TableDriveA1"), b1("TableDriveB1"), turret("TurretA1");
    a1.SetTransferOutPosition(7);
    b1.SetTransferOut2Position(9);
    turret.SetTransferIn1Position(2);
    turret.SetTransferIn2Position(12);
    CMachineDatalog::MCDatalog& unit = a1.Records[7];
    unit.VisionStation = "TopVisionA";
    unit.DeviceDMC = "DMC-A";
    unit.VisionDefect = 3;
    unit.VisionResult = "FAIL";
    unit.TestBin = {1, 2, 5};
    unit.TestData = {"t1", "t2", "t5"};
    // Set in the destination beforehand: the transfer copies the top vision and tester fields and
    // must leave the turret's own 5S result alone.
    turret.Records[2].Vision5SResult = "kept";
    ASSERT_TRUE(turret.TransferIn(a1, 0));
    const auto& in = turret.Records[2];
    EXPECT_EQ(in.DeviceDMC, "DMC-A");
    EXPECT_EQ(in.VisionDefect, 3);
    EXPECT_EQ(in.VisionResult, "FAIL");
    EXPECT_EQ(in.TestBin[2], 5);
    EXPECT_EQ(in.TestData[1], "t2");
    // The test neither sets tester names nor clears a log. The names in the turret's record follow
    // the source table: ZT-A for a unit from a1, ZT-B for one from b1.
    EXPECT_EQ(in.TestStation[0], "ZT-A1(FT)");
    EXPECT_EQ(in.TestStation[2], "ZT-A3(FT)");
    EXPECT_EQ(in.Vision5SResult, "kept");

    b1.Records[9].DeviceDMC = "DMC-B";
    ASSERT_TRUE(turret.TransferIn(b1, 1));
    EXPECT_EQ(turret.Records[12].DeviceDMC, "DMC-B");
    EXPECT_EQ(turret.Records[12].TestStation[0], "ZT-B1(FT)");
    EXPECT_EQ(turret.Records[12].TestStation[1], "ZT-B2(FC)");
    EXPECT_EQ(turret.Records[12].TestStation[2], "ZT-B3(FT)");

    // A position beyond the records copies nothing.
    a1.SetTransferOutPosition(41);
    turret.Records[2].DeviceDMC = "stays";
    // SetTransferOutPosition takes 41, unlike the setter of the last position, so the range is
    // checked at the transfer, before the destination record is touched.
    EXPECT_FALSE(turret.TransferIn(a1, 0));
    EXPECT_EQ(turret.Records[2].DeviceDMC, "stays");
}

TEST_F(MachineDatalogTest, TheWindowOwnsTheThreeLogsAndReadsItsBlocks)
{
    MakeForm();
    EXPECT_EQ(dialogs.count(), 0u);
    EXPECT_EQ(form->Caption(), "Machine Datalog");
    EXPECT_EQ(form->btnTurretA1DB110->Caption(), "Turret 110");
    EXPECT_EQ(form->btnTableA1DB100->Caption(), "MT1 100");
    EXPECT_EQ(form->btnTableB1DB120->Caption(), "MT3 120");
    EXPECT_EQ(form->btnClear->Caption(), "Clear Data");
    // The station name also picks the registry subkey, which is why the turret's settings are read
    // back under TurretA1 below.
    EXPECT_EQ(form->TableDriveA1->StationName, "TableDriveA1");
    EXPECT_EQ(form->TableDriveB1->StationName, "TableDriveB1");
    EXPECT_EQ(form->TurretA1->StationName, "TurretA1");
    form->TurretA1->SetTape1Position(11);
    form.reset();  // each log saves its settings as it goes
    EXPECT_EQ(Key("TurretA1")->ReadInteger("Tape1Position"), 11);
}

TEST_F(MachineDatalogTest, FoldersThatCannotBeMadeAreToldAndTheWindowGoesOn)
{
    namespace fs = std::filesystem;
    const fs::path before = fs::current_path();
    // The process id in the name keeps test runs going on at the same time out of each other's
    // folder.
    const fs::path here = fs::temp_directory_path() / ("machinelog-" + std::to_string(::getpid()));
    fs::remove_all(here);
    fs::create_directories(here);
    fs::current_path(here);
    // The window makes its folders relative to the working folder. A plain file named Datalog
    // blocks that folder and with it the one inside, hence two boxes.
    std::ofstream("Datalog") << "a file where the folder belongs";
    MakeForm();
    // The old working folder is restored before the assertions, because a failing ASSERT leaves
    // the test at once and later tests would then start in a deleted folder.
    fs::current_path(before);
    fs::remove_all(here);
    ASSERT_EQ(dialogs.count(), 2u);
    EXPECT_EQ(dialogs.boxes()[0].text, "Fail to create Datalog directory !!");
    EXPECT_EQ(dialogs.boxes()[1].text, "Fail to create Machine Datalog directory !!");
    EXPECT_EQ(dialogs.boxes()[1].caption, "Machine Datalog Directory");
    EXPECT_EQ(dialogs.boxes()[1].flags & vcl::MB_ICONERROR, vcl::MB_ICONERROR);
    // Byte 136 bit 0 belongs to position setting 1, so it is asked as n = 2. The answer shows that
    // the window still reads its blocks after both failures.
    Set("DB110.DBX136.0", 1);
    EXPECT_EQ(form->GetTurretA1PositionFlag(2), 1);
}

// The flag of position setting s (n = s + 1) is bit (s - 1) mod 8 of byte 132 + 4s + (s - 1)
// div 8 of each station's block.
TEST_F(MachineDatalogTest, PositionFlagsOfTheThreeBlocks)
{
    MakeForm();
    struct Case {
        int n, byte, bit;
    };
    // The cases sit at the edges where the bit wraps to the next byte. n = 9 is setting 8: bit 7
    // of byte 132 + 32 + 0 = 164. n = 10 is setting 9: bit 0 of byte 132 + 36 + 1 = 169. n = 33 is
    // setting 32: bit 7 of byte 132 + 128 + 3 = 263.
    const Case cases[] = {{2, 136, 0},  {3, 140, 1},  {9, 164, 7},  {10, 169, 0}, {17, 197, 7},
                          {18, 202, 0}, {25, 230, 7}, {26, 235, 0}, {33, 263, 7}};
    // Holds a pointer to the getter, so the same cases run over all three blocks.
    struct Station {
        int db;
        int (TfrmMachineDatalog::*flag)(std::uint16_t);
    };
    const Station stations[] = {{100, &TfrmMachineDatalog::GetTableA1PositionFlag},
                                {110, &TfrmMachineDatalog::GetTurretA1PositionFlag},
                                {120, &TfrmMachineDatalog::GetTableB1PositionFlag}};
    for (const Station& s : stations) {
        const std::string db = "DB" + std::to_string(s.db);
        for (const Case& c : cases) {
            SCOPED_TRACE(db + " n=" + std::to_string(c.n));
            const std::string bit =
                db + ".DBX" + std::to_string(c.byte) + "." + std::to_string(c.bit);
            Set(bit, 1);
            EXPECT_EQ((form.get()->*s.flag)(std::uint16_t(c.n)), 1);
            // The other bits of the byte are other flags, or none.
            Set(db + ".DBB" + std::to_string(c.byte), 0xFF & ~(1 << c.bit));
            EXPECT_EQ((form.get()->*s.flag)(std::uint16_t(c.n)), 0);
            // Puts the byte back to zero, so nothing of this case is left for the next one.
            Set(db + ".DBB" + std::to_string(c.byte), 0);
        }
        // n = 1 and n = 34 lie outside the flags whatever the block holds.
        for (int byte = 128; byte < 512; ++byte) Set(db + ".DBB" + std::to_string(byte), 0xFF);
        // For n = 34 the formula would give byte 268 bit 0, which lies in the filled range and is
        // 1. The 0 therefore comes from the range check and not from the block. n = 33 below
        // answers 1 from the same fill.
        EXPECT_EQ((form.get()->*s.flag)(1), 0);
        EXPECT_EQ((form.get()->*s.flag)(34), 0);
        EXPECT_EQ((form.get()->*s.flag)(0xFFFF), 0);
        EXPECT_EQ((form.get()->*s.flag)(33), 1);
    }
    EXPECT_EQ(dialogs.count(), 0u);
}

TEST_F(MachineDatalogTest, TestButtonsShowTheFlagOfTheirBox)
{
    MakeForm();
    // These two bits are n = 2 of the turret and n = 9 of table A1; table B1's block is left
    // without a set flag.
    Set("DB110.DBX136.0", 1);
    Set("DB100.DBX164.7", 1);
    struct Case {
        vcl::TEdit* box;
        vcl::TButton* button;
        const char* text;
        const char* shown;
        const char* caption;
    };
    // An empty box, "x9" and a number too large for an int all show "0" instead of raising an
    // error. The "2" for table B1 is a valid number and shows "0" because its flag is not set.
    const Case cases[] = {
        {form->Edit1, form->btnTurretA1DB110, "2", "1", "Turret A1 Done"},
        {form->Edit1, form->btnTurretA1DB110, "", "0", "Turret A1 Done"},
        {form->Edit2, form->btnTableA1DB100, "9", "1", "Table Drive A1 Done"},
        {form->Edit2, form->btnTableA1DB100, "x9", "0", "Table Drive A1 Done"},
        {form->Edit3, form->btnTableB1DB120, "2", "0", "Table Drive B1 Done"},
        {form->Edit3, form->btnTableB1DB120, "99999999999", "0", "Table Drive B1 Done"},
    };
    EXPECT_EQ(form->Edit1->Text(), "");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.caption) + " box '" + c.text + "'");
        c.box->setText(c.text);
        c.button->Click();
        EXPECT_EQ(dialogs.last().text, c.shown);
        EXPECT_EQ(dialogs.last().caption, c.caption);
    }
    // One box for each click, so bad input did not bring up a second message.
    EXPECT_EQ(dialogs.count(), std::size(cases));
    form->txtREMachineDatalog->Lines()->Add("line");
    form->btnClear->Click();
    EXPECT_EQ(form->txtREMachineDatalog->Lines()->Count(), 0);
}

TEST_F(MachineDatalogTest, AnUnreadableBlockIsToldOnceAndItsLastImageAnswers)
{
    // The bit and the faults come before MakeForm because the constructor makes the first read,
    // the one whose failure is told. DB120 stays readable, so it gets a good image with this bit
    // set.
    Set("DB120.DBX140.1", 1);
    Sim("FAULT DB100 UNREADABLE");
    Sim("FAULT DB110 SHORT 10");
    MakeForm();
    ASSERT_EQ(dialogs.count(), 2u);
    EXPECT_EQ(dialogs.boxes()[0].text, "Unable to read DB100!");
    EXPECT_EQ(dialogs.boxes()[0].caption, "MT1 Status Read");
    EXPECT_EQ(dialogs.boxes()[1].text, "Unable to read DB110!");
    EXPECT_EQ(dialogs.boxes()[1].caption, "MT2 Status Read");
    // The block stays in use: all zero until a read succeeds.
    Set("DB100.DBX136.0", 1);
    // The bit is already set in the PLC, but the fault still stands, so the getter answers from
    // the zero image.
    EXPECT_EQ(form->GetTableA1PositionFlag(2), 0);
    Sim("FAULT CLEAR");
    // The same window sees the bit as soon as the fault is gone, so the getter reads the block
    // again when it is called.
    EXPECT_EQ(form->GetTableA1PositionFlag(2), 1);
    // A read failing later answers from the last good image, silently.
    EXPECT_EQ(form->GetTableB1PositionFlag(3), 1);
    Sim("FAULT DB120 UNREADABLE");
    // Clearing the bit in the PLC after the fault is set tells the two sources apart: a fresh read
    // would give 0, the kept image gives 1.
    Set("DB120.DBX140.1", 0);
    EXPECT_EQ(form->GetTableB1PositionFlag(3), 1);
    EXPECT_EQ(dialogs.count(), 2u);
}

// A unit seen by the top vision moves one position per index; at the first reject bin the
// result hand-over thread asks the flag of that position + 1 and reports the record there.
TEST_F(MachineDatalogTest, RecordsMoveToTheFlaggedRejectPosition)
{
    MakeForm();
    CMachineDatalog& a1 = *form->TableDriveA1;
    a1.SetTopVisionPosition(3);
    a1.SetTopVisionRejectBinPosition(5);
    // The last position has to lie beyond record 6, where the unit ends up, or the shifts would
    // not carry it that far.
    ASSERT_TRUE(a1.SetLastPositionInDriveStation(16));
    a1.ClearRecords();
    a1.Records[a1.TopVisionPosition].DeviceDMC = "DMC-0042";
    a1.Records[a1.TopVisionPosition].VisionDefect = 4;
    // n = 5 + 1 = 6 serves both as the flag's argument and as the record's index. The unit starts
    // in record 3, so three shifts bring it there: 3 to 4, 4 to 5, 5 to 6.
    const std::uint16_t n = a1.TopVisionRejectBinPosition + 1;
    a1.ShiftRecords();
    a1.ShiftRecords();
    EXPECT_EQ(form->GetTableA1PositionFlag(n), 0);  // the soft PLC has not rejected it
    a1.ShiftRecords();
    // Position setting 5: bit 4 of byte 152.
    Set("DB100.DBX152.4", 1);
    ASSERT_EQ(form->GetTableA1PositionFlag(n), 1);
    EXPECT_EQ(a1.Records[n].DeviceDMC, "DMC-0042");
    EXPECT_EQ(a1.Records[n].VisionDefect, 4);
    // Three shifts have moved the cleared record 0 up to position 3, so no copy of the unit stays
    // behind.
    ExpectCleared(a1.Records[3], "where the unit was seen");
    // Table B1's block does not answer for table A1.
    EXPECT_EQ(form->GetTableB1PositionFlag(n), 0);
}

TEST_F(MachineDatalogTest, NobodyLoggedInKeepsTheWindowMinimised)
{
    bool loggedIn = false;
    // Captured by reference, so changing loggedIn later changes the answer for a form that is
    // already built.
    TfrmMachineDatalog::Wiring().LoggedIn = [&loggedIn] { return loggedIn; };
    MakeForm();
    // Restores the window as a user would, then calls the resize handler directly; with nobody
    // logged in the handler minimises it again.
    form->setWindowState(vcl::wsNormal);
    form->FormResize(form.get());
    EXPECT_EQ(form->WindowState(), vcl::wsMinimized);
    loggedIn = true;
    form->setWindowState(vcl::wsNormal);
    form->FormResize(form.get());
    EXPECT_EQ(form->WindowState(), vcl::wsNormal);
}

}  // namespace
