// The variant's machine data against the soft PLC's variant blocks: what a start stores and puts
// back into DB59, the hourly output, the collet lookup in DB168 and DB169, the report variables,
// and the end of lot (statistics row, lot report, reset, 14-day purges).
#include "tests/reports/MachineDataFixture.h"

#include "plc/PLCManager.h"
#include "plc/StartUpOwed.h"
#include "platform/plc32/TestHooks.h"
#include "platform/registry/Registry.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/StringList.h"

#include <filesystem>
#include <fstream>
#include <vector>

using namespace std::chrono_literals;
using registry::TRegistry;

namespace {

constexpr const char* kKey = "\\Software\\Velmarke\\Kavron\\DownTimeTimers\\MachineData";

class VariantMachineData : public MachineDataFixture {
protected:
    long Db59(int byte) { return Get("DB59.DBD" + std::to_string(byte)); }
    static std::vector<AnsiString> StoredNames()
    {
        TRegistry reg;
        reg.setRootKey(registry::HKEY_LOCAL_MACHINE);
        std::vector<AnsiString> names;
        if (reg.OpenKey(kKey, false)) reg.GetValueNames(names);
        return names;
    }
    static long Stored(const char* name)
    {
        TRegistry reg;
        reg.setRootKey(registry::HKEY_LOCAL_MACHINE);
        EXPECT_TRUE(reg.OpenKey(kKey, false));
        return reg.ReadInteger(name);
    }
    static void Exec(const std::string& sql)
    {
        db::TQuery q;
        q.setDatabaseName("ORVO");
        q.SQL()->Add(sql);
        q.ExecSQL();
    }
    static void StatsRow(TDateTime reportDate, const char* lot)
    {
        db::TQuery q;
        q.setDatabaseName("ORVO");
        q.SQL()->Add("INSERT INTO StatsReport (ReportDate, LotNo) VALUES (:D, :L)");
        q.ParamByName("D")->setAsDateTime(reportDate);
        q.ParamByName("L")->setAsString(lot);
        q.ExecSQL();
    }
    static void ErrorRow(TDateTime start)
    {
        db::TQuery q;
        q.setDatabaseName("ORVO");
        q.SQL()->Add(
            "INSERT INTO ErrorLog (ErrorNo, StartTime, EndTime, ErrorState) "
            "VALUES (7, :S, :S, 1)");
        q.ParamByName("S")->setAsDateTime(start);
        q.ExecSQL();
    }
    static void Register(int block) { CPLCManager::GetInstance()->AddDataBlock(block); }
};

}  // namespace

TEST_F(VariantMachineData, AFirstStartStoresItsThirtyValuesAndARestartGivesDb59ItsTotalsBack)
{
    CMachineData& md = Data();
    const std::vector<AnsiString> names = StoredNames();
    EXPECT_EQ(names.size(), 30u);
    for (const char* n : {"LotStartTime", "LotEndTime", "LotNo", "SprintUPH", "TotalInput",
                          "TotalOutput", "TotalOutputHourly0", "TotalOutputHourly23"})
        EXPECT_NE(std::find(names.begin(), names.end(), AnsiString(n)), names.end()) << n;

    EXPECT_EQ(md.OnStartLot("LOT7"), 1);
    Sim("BIN 5 40");
    ASSERT_TRUE(md.RefreshFromPLC());
    EXPECT_EQ(md.TotalInput, 40u);
    EXPECT_EQ(md.TotalTested, 40u);
    // The program ends (its destructor saves); the soft PLC lost its input count, but counted
    // its output on while the program was down. The tested count is not kept: the soft PLC's
    // stands.
    Restart();
    Set("DB59.DBD6", 0);
    Set("DB59.DBD10", 45);
    Set("DB59.DBD14", 33);
    CMachineData& again = Data();
    EXPECT_EQ(again.LotNo, "LOT7");
    EXPECT_EQ(Db59(6), 40);   // total input back
    EXPECT_EQ(Db59(10), 45);  // never lowered to the stored 40
    EXPECT_EQ(Db59(14), 33);
    EXPECT_EQ(again.GetErrorLog()->LotNo, "LOT7");
}

// A power cut runs no destructor: the totals a read gives are stored as the read gives them, so
// the next start gives a fresh soft PLC image the lot's counts back from them.
TEST_F(VariantMachineData, TheTotalsAreStoredAsAReadChangesThemSoAPowerCutKeepsThem)
{
    CMachineData& md = Data();
    EXPECT_EQ(md.OnStartLot("LOT8"), 1);
    Sim("BIN 5 8");
    ASSERT_TRUE(md.RefreshFromPLC());
    EXPECT_EQ(Stored("TotalInput"), 8);
    EXPECT_EQ(Stored("TotalOutput"), 8);
    Sim("BIN 5 4");
    ASSERT_TRUE(md.RefreshFromPLC());
    EXPECT_EQ(Stored("TotalInput"), 12) << "stored before any destructor or lot step";
    EXPECT_EQ(Stored("TotalOutput"), 12);

    // The fresh image after the cut: the next start raises its counters to the stored totals.
    Restart();
    Set("DB59.DBD6", 0);
    Set("DB59.DBD10", 0);
    CMachineData& again = Data();
    EXPECT_EQ(Db59(6), 12);
    EXPECT_EQ(Db59(10), 12);
    ASSERT_TRUE(again.RefreshFromPLC());
    EXPECT_EQ(again.TotalInput, 12u);
    EXPECT_EQ(again.TotalOutput, 12u);
}

// A power cut, then a start beside a link that answers nothing: the start's raise of the fresh
// image to the stored totals waits for the link, and no read before it takes the image's zeros
// for the lot's totals. The raise is taken by the link's initialisation once the link is up, or
// by the first read that comes before it.
TEST_F(VariantMachineData, AStartBesideADeadLinkGivesTheFreshImageTheStoredTotalsOnceTheLinkIsUp)
{
    for (const bool byTheInitialisation : {true, false}) {
        SCOPED_TRACE(byTheInitialisation ? "raised by the link's initialisation"
                                         : "raised by the first read");
        CMachineData& md = Data();
        ASSERT_TRUE(md.ClearAllData());
        EXPECT_EQ(md.OnStartLot("LOT8"), 1);
        Sim("BIN 5 12");
        ASSERT_TRUE(md.RefreshFromPLC());
        ASSERT_EQ(Stored("TotalOutput"), 12);

        Restart();
        Set("DB59.DBD6", 0);
        Set("DB59.DBD10", 0);
        Set("DB59.DBD14", 0);
        Sim("LINK DOWN");
        CMachineData& again = Data();
        EXPECT_FALSE(again.RefreshFromPLC());
        EXPECT_FALSE(again.RefreshFromPLC());
        Sim("LINK UP");
        if (byTheInitialisation) {
            EXPECT_TRUE(plcstartup::SendOwed());
            EXPECT_EQ(Db59(6), 12) << "raised before any read";
            EXPECT_EQ(Db59(10), 12);
        }
        ASSERT_TRUE(again.RefreshFromPLC());
        EXPECT_EQ(again.TotalInput, 12u);
        EXPECT_EQ(again.TotalOutput, 12u);
        EXPECT_EQ(Stored("TotalInput"), 12);
        EXPECT_EQ(Stored("TotalOutput"), 12);
        // The lot goes on from the raised counts, which are raised once only.
        Sim("BIN 5 3");
        ASSERT_TRUE(again.RefreshFromPLC());
        EXPECT_TRUE(plcstartup::SendOwed()) << "nothing owed any more";
        EXPECT_EQ(Db59(10), 15);
        EXPECT_EQ(again.TotalOutput, 15u);
        EXPECT_EQ(Stored("TotalOutput"), 15);
    }
}

TEST_F(VariantMachineData, HourlyOutputIsTheHoursTotalLessTheHourBeforeIt)
{
    CMachineData& md = Data();
    At(23, 30);
    Sim("BIN 5 100");
    ASSERT_TRUE(md.RefreshFromPLC());
    EXPECT_EQ(md.GetHourlyOutputTotal(23), 100u);
    At(0, 10);  // the next day's first hour compares with hour 23
    Sim("BIN 5 25");
    ASSERT_TRUE(md.RefreshFromPLC());
    const size_t reads = std::stoul(Sim("CALLS DB59"));
    EXPECT_EQ(md.GetHourlyOutput(0), 25u);
    EXPECT_EQ(md.GetHourlyOutputTotal(0), 125u);
    EXPECT_EQ(md.GetHourlyOutput(2), 0u);  // no refresh in hour 2 yet
    EXPECT_EQ(md.GetHourlyOutput(24), 0u);
    EXPECT_EQ(md.GetHourlyOutputTotal(24), 0u);
    EXPECT_EQ(std::stoul(Sim("CALLS DB59")), reads) << "the figures are the last read's";
    At(1, 5);
    ASSERT_TRUE(md.RefreshFromPLC());
    EXPECT_EQ(md.GetHourlyOutput(1), 0u);  // taken now, equal to hour 0
    Sim("FAULT DB59 UNREADABLE");
    EXPECT_FALSE(md.RefreshFromPLC());
}

TEST_F(VariantMachineData, TheColletOrClamperComesFromDb168UpTo1800AndDb169Beyond)
{
    CMachineData& md = Data();
    EXPECT_EQ(md.GetColletOrClamperNo(5), 0u);  // neither block registered
    Register(168);
    Register(169);
    Set("DB168.DBW0", 3);
    Set("DB168.DBW3598", 11);
    Set("DB169.DBW0", 12);
    Set("DB169.DBW2", 13);
    EXPECT_EQ(md.GetColletOrClamperNo(1), 3u);
    EXPECT_EQ(md.GetColletOrClamperNo(1800), 11u);
    EXPECT_EQ(md.GetColletOrClamperNo(1801), 12u);
    EXPECT_EQ(md.GetColletOrClamperNo(1802), 13u);
    EXPECT_EQ(md.GetColletOrClamperNo(0), 0u);
    EXPECT_EQ(md.GetColletOrClamperNo(1801 + 4800), 0u);  // beyond DB169
    Set("DB168.DBW3598", 14);
    EXPECT_EQ(md.GetColletOrClamperNo(1800), 14u);  // read on every call
}

TEST_F(VariantMachineData, TheReportVariablesAreTheLotsAndNoneOfThePrimarysOwn)
{
    CMachineData& md = Data();
    Register(12);
    Set("DB12.DBW336", 4);
    Set("DB12.DBW374", 9);
    EXPECT_EQ(md.GetVariableValue(" bin_os_reject_a "), "4");
    EXPECT_EQ(md.GetVariableValue("BIN_3DVISION_REJECT_B"), "9");
    EXPECT_EQ(md.GetVariableValue("MD_QUALITY"), "0.00");  // no input yet
    EXPECT_EQ(md.GetVariableValue("MD_YIELD"), "0.00");
    for (const char* none : {"BIN_QA_BIN_A", "MACHINE_ID", "SOFTWARE_VERSION", "MD_DAILY_STATS",
                             "SORT_BIN_1", "MD_MCSTATS_SUM_UPH", "HANDLER_BIN_MULTI_BIN_1_BIN_1"})
        EXPECT_EQ(md.GetVariableValue(none), "") << none;
    EXPECT_EQ(md.GetVariableValue("MD_MTBF"), "0");
    md.OnStartLot("LOT9");
    Sim("BIN 2 3");  // a reject bin: no good output, but output all the same
    Sim("BIN 5 1");
    md.RefreshFromPLC();
    EXPECT_EQ(md.GetVariableValue("MD_TOTAL_OUTPUT"), "4");
    EXPECT_EQ(md.GetVariableValue("MD_QUALITY"), "100.00");
    EXPECT_EQ(md.GetVariableValue("MD_YIELD"), "100.00");
    EXPECT_EQ(md.GetVariableValue("MD_LOTNO"), "LOT9");
}

TEST_F(VariantMachineData, TheEndOfLotStoresTheLotWritesItsReportAndClearsEverything)
{
    std::filesystem::create_directories("Template");
    {
        std::ofstream t("Template/LotReportTemplate.txt");
        t << "Lot: &&MD_LOTNO&&\nInput: &&MD_TOTAL_INPUT&&\nYield: &&MD_YIELD&&\n"
             "Assist: &&MD_TOTAL_ASSIST_COUNT&&\nAlarms:\n&&MD_ERROR_LIST_LOTNO_ERROR_ASSIST&&\n";
    }
    clock_.SetNow(EncodeDate(2023, 1, 31) + EncodeTime(9, 0, 0, 0));
    CMachineData& md = Data();
    md.SetReportTemplate(" Template\\LotReportTemplate.txt ");
    md.ReportFolder = "MachineReport";
    Exec("CREATE TABLE Error (ErrorNo INTEGER, Category TEXT, Description TEXT)");
    Exec("INSERT INTO Error VALUES (1201, 'Turret', 'Collet vacuum')");
    const TDateTime now = Now();
    StatsRow(now - 14 - 1.0 / 24, "OLD");
    ErrorRow(now - 14 - 1.0 / 24);
    ErrorRow(now - 13);
    // A lot number a statement would trip on reaches the table as it is.
    md.OnStartLot("LOT7");
    md.OnPlcError(1, "W", 0);  // machine start
    Sim("BIN 5 90");
    Sim("BIN 2 10");
    md.OnPlcError(1201, "E", 4);
    clock_.SetNow(EncodeDate(2023, 1, 31) + EncodeTime(15, 30, 0, 0));
    StatsRow(Now() - 14, "KEPT");  // exactly 14 days before the purge
    ASSERT_TRUE(md.OnEndLot());

    const AnsiString file = "MachineReport/LOT7_202301311530.txt";
    ASSERT_TRUE(FileExists(file)) << "no report";
    TStringList lines;
    lines.LoadFromFile(file);
    EXPECT_EQ(lines.Strings(0), "Lot: LOT7");
    EXPECT_EQ(lines.Strings(1), "Input: 100");
    EXPECT_EQ(lines.Strings(2), "Yield: 100.00");
    EXPECT_EQ(lines.Strings(3), "Assist: 1");
    EXPECT_NE(lines.Text().find("1201\tTurret: Collet vacuum"), std::string::npos) << lines.Text();
    EXPECT_TRUE(Traced("MachineData -> Report generated MachineReport\\LOT7_202301311530.txt"));

    EXPECT_EQ(Number("SELECT COUNT(*) FROM StatsReport WHERE LotNo = 'LOT7' AND TotalInput = 100 "
                     "AND TotalOutput = 100"),
              1);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM StatsReport WHERE LotNo = 'KEPT'"), 1);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM StatsReport WHERE LotNo = 'OLD'"), 0);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ErrorLog WHERE ErrorNo = 7"), 1);  // 13 days old kept

    EXPECT_EQ(md.TotalInput, 0u);
    EXPECT_EQ(md.LotNo, "");
    EXPECT_EQ(Db59(6), 0);
    EXPECT_EQ(Db59(10), 0);
    EXPECT_EQ(Stored("TotalInput"), 0);
    EXPECT_EQ(Stored("TotalOutputHourly9"), 0);
    EXPECT_EQ(md.GetErrorLog()->GetAssistCount(), 0);
    EXPECT_EQ(md.GetErrorLog()->LotNo, "");
}

// DB59 refuses the zeros at the end of a lot of 34 units: the end tells of it and the counts
// stay held off, so the next lot counts only its own units, across a restart too; the first
// read that may write clears them in the soft PLC and keeps the units counted meanwhile.
TEST_F(VariantMachineData, ARefusedClearAtTheEndOfALotCountsNothingOfItInTheNextLot)
{
    CMachineData& md = Data();
    EXPECT_EQ(md.OnStartLot("LOT7"), 1);
    Sim("BIN 5 34");
    ASSERT_TRUE(md.RefreshFromPLC());
    Sim("FAULT DB59 UNWRITABLE");
    EXPECT_FALSE(md.OnEndLot()) << "the refusal is told";
    EXPECT_TRUE(Traced("DB59 counters not cleared"));
    EXPECT_EQ(md.OnStartLot("LOT8"), 1);
    const struct {
        const char* step;  // what happens before the read
        unsigned lot;
        long db59;  // DB59.DBD10 after the read
    } reads[] = {
        {"BIN 5 4", 4, 38},
        {"RESTART", 4, 38},
        {"FAULT DB59 CLEAR", 4, 4},
        {"BIN 5 8", 12, 12},
    };
    for (const auto& r : reads) {
        SCOPED_TRACE(r.step);
        if (std::string(r.step) == "RESTART") {
            Restart();
        } else {
            Sim(r.step);
        }
        CMachineData& now = Data();
        ASSERT_TRUE(now.RefreshFromPLC());
        EXPECT_EQ(now.TotalInput, r.lot);
        EXPECT_EQ(now.TotalOutput, r.lot);
        EXPECT_EQ(now.TotalTested, r.lot);
        EXPECT_EQ(Db59(10), r.db59);
    }
    EXPECT_TRUE(Traced("DB59 counters of the ended lot cleared"));
    EXPECT_TRUE(Data().OnEndLot());
    EXPECT_EQ(Db59(10), 0);
}

// The end of a lot empties DB59 while the yield reads of the real-time thread go on: one landing
// inside the clear, before the zeros are written, reads the ended lot's counts. A soft PLC
// restarted under the next lot then gets that lot's units back alone, none of the ended lot's.
TEST_F(VariantMachineData, AYieldReadInsideTheEndOfLotsClearGivesARestartedSoftPlcNoneOfTheEndedLot)
{
    CMachineData& md = Data();
    EXPECT_EQ(md.OnStartLot("LOT7"), 1);
    Sim("BIN 5 6");
    ASSERT_TRUE(md.RefreshFromPLC());
    {
        plc32::test::ScopedCallHook inside([&md](plc32::test::Call call, char area, int db) {
            if (call != plc32::test::Call::Write && area == 'D' && db == 59) md.NoteStatsCounters();
        });
        EXPECT_TRUE(md.OnEndLot());
    }
    EXPECT_EQ(Db59(6), 0);
    EXPECT_EQ(md.OnStartLot("LOT8"), 1);

    auto after = plc32::Image::CreatePrivate(config_.layout);
    plc32::test::ScopedImage restarted(after);
    softplc::SoftPlc plc(after, config_);
    plc.Execute("BIN 5 2");
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round ? "read again" : "the first read");
        ASSERT_TRUE(md.RefreshFromPLC());
        EXPECT_EQ(md.TotalInput, 2u);
        EXPECT_EQ(md.TotalOutput, 2u);
        EXPECT_EQ(plc.Execute("GET DB59.DBD6"), "OK 2");
    }
}

TEST_F(VariantMachineData, LotNumbersAreBoundAndNeverNameAPathOutsideTheReportFolder)
{
    std::filesystem::create_directories("Template");
    std::ofstream("Template/Lot.txt") << "&&MD_LOTNO&&\n";
    CMachineData& md = Data();
    md.SetReportTemplate("Template\\Lot.txt");
    md.OnStartLot("O'BRIEN\"; DROP TABLE StatsReport; --");
    md.OnEndLot();
    EXPECT_EQ(Number("SELECT COUNT(*) FROM StatsReport WHERE LotNo = "
                     "'O''BRIEN\"; DROP TABLE StatsReport; --'"),
              1);
    md.OnStartLot("../../escape");
    md.OnEndLot();
    EXPECT_FALSE(FileExists("escape_202612161000.txt"));
    EXPECT_FALSE(FileExists("../escape_202612161000.txt"));
    EXPECT_TRUE(FileExists("MachineReport/_202612161000.txt"));
    EXPECT_TRUE(Traced("is no file name"));
}

TEST_F(VariantMachineData, AFailingPurgeIsTracedAndTheEndOfLotCompletes)
{
    CMachineData& md = Data();
    md.OnStartLot("LOT1");
    StatsRow(Now() - 20, "OLD");
    ErrorRow(Now() - 20);
    Refuse("StatsReport", "DELETE");
    Refuse("ErrorLog", "DELETE");
    EXPECT_TRUE(md.OnEndLot());
    EXPECT_TRUE(
        Traced("DBPurgeMachineStats: --> DELETE FROM StatsReport WHERE ReportDate < "
               ":CurrentDateTime"));
    EXPECT_TRUE(
        Traced("DBPurgeErrorLog: --> DELETE FROM ErrorLog WHERE StartTime < "
               ":CurrentDateTime"));
    EXPECT_EQ(md.LotNo, "");
    EXPECT_EQ(Number("SELECT COUNT(*) FROM StatsReport WHERE LotNo = 'OLD'"), 1);
}
