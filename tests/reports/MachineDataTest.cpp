#include "tests/reports/MachineDataFixture.h"

#include "core/Exception.h"
#include "plc/CountsCopy.h"
#include "plc/PCPLC.h"
#include "platform/plc32/TestHooks.h"
#include "platform/rtl/DurableWrite.h"
#include "platform/rtl/Files.h"
#include "platform/registry/Registry.h"

#include <cstdio>
#include <optional>
#include <span>
#include <vector>

using namespace std::chrono_literals;
using registry::TRegistry;

namespace {

constexpr const char* kKey = "\\Software\\Velmarke\\Kavron\\DownTimeTimers\\MachineData";

class MachineData : public MachineDataFixture {
protected:
    static void Store(const char* name, int value)
    {
        TRegistry reg;
        reg.setRootKey(registry::HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(reg.OpenKey(kKey, true));
        reg.WriteInteger(name, value);
    }
    long Db59(int byte) { return Get("DB59.DBD" + std::to_string(byte)); }
    static size_t StoredValues()
    {
        TRegistry reg;
        reg.setRootKey(registry::HKEY_LOCAL_MACHINE);
        if (!reg.OpenKey(kKey, false)) return 0;
        std::vector<AnsiString> names;
        reg.GetValueNames(names);
        return names.size();
    }
};

}  // namespace

TEST_F(MachineData, AFreshHomeStoresEveryValueWithItsDefault)
{
    CMachineData& md = Data();
    EXPECT_EQ(StoredValues(), 331u);
    TRegistry reg;
    reg.setRootKey(registry::HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKey(kKey, false));
    EXPECT_EQ(reg.ReadInteger("ShiftCount"), 2);
    EXPECT_EQ(reg.ReadInteger("RecordPurge"), 90);
    EXPECT_EQ(reg.ReadInteger("ErrorLogDBRecordPurge"), 5);
    EXPECT_EQ(reg.ReadInteger("HourSlotPosition23"), 23);
    EXPECT_DOUBLE_EQ(md.PreviousDateTime, Day());                  // today at reset hour 0
    EXPECT_DOUBLE_EQ(md.PreviousHourDateTime, Day() + 10.0 / 24);  // today at the hour
    EXPECT_EQ(md.TotalInput, 0u);
    EXPECT_EQ(Db59(6), 0);
}

TEST_F(MachineData, AStartTimeOfAnotherTypeFailsTheLoad)
{
    Store("LotStartTime", 12);
    try {
        Data();
        FAIL() << "no exception";
    } catch (const EException& e) {
        EXPECT_EQ(e.Code(), 12);
        EXPECT_EQ(e.Message(), "CMachineData.Load");
    }
}

TEST_F(MachineData, StoredNumbersThatCannotBeUsedLoadAsDefaults)
{
    Store("ShiftCount", 70000);  // low 16 bits 4464: more shifts than hours
    Store("DailyShiftResetSchedule", 30);
    Store("RecordPurge", 0);  // would purge every row
    Store("ErrorLogDBRecordPurge", 0);
    Store("CurrentHour", 24);
    CMachineData& md = Data();
    EXPECT_EQ(md.ShiftCount, 2);
    EXPECT_EQ(md.DailyShiftResetSchedule, 0);
    EXPECT_EQ(md.RecordPurge, 90);
    EXPECT_EQ(md.ErrorLogDBRecordPurge, 5);
    EXPECT_LE(md.CurrentHour, 23);
    EXPECT_TRUE(Traced("MachineData -> Stored ShiftCount 70000 is out of range, 2 used instead"));
    EXPECT_EQ(md.HourSlotForSPC.size(), 3u);
}

TEST_F(MachineData, TotalsTakeTheGrowthOfTheirCounter)
{
    CMachineData& md = Data();
    md.OnStartLot("LOT-1");
    const struct {
        long db59;       // what the soft PLC holds before the refresh
        unsigned total;  // the lot total after it
        unsigned day;    // the day accumulation after it
        long db59After;  // the soft PLC's counter after it
    } steps[] = {
        {100, 100, 100, 100},
        {130, 130, 130, 130},
        {20, 150, 150, 150},  // the soft PLC restarted: its count goes on top of the total
        {155, 155, 155, 155},
    };
    for (const auto& s : steps) {
        Set("DB59.DBD6", s.db59);
        ASSERT_TRUE(md.RefreshFromPLC());
        EXPECT_EQ(md.TotalInput, s.total) << s.db59;
        EXPECT_EQ(md.AccumulatedTotalHourlyInput, s.day) << s.db59;
        EXPECT_EQ(md.TotalInputHourly[md.CurrentHour], std::int32_t(s.day)) << s.db59;
        EXPECT_EQ(Db59(6), s.db59After) << s.db59;
    }
    EXPECT_TRUE(Traced("re-seeded to 150"));
}

TEST_F(MachineData, UnitsTheSoftPlcCountsWhileTheProgramIsOffAreKept)
{
    CMachineData& md = Data();
    md.OnStartLot("LOT-1");
    Sim("BIN 5 10");
    ASSERT_TRUE(md.RefreshFromPLC());
    EXPECT_EQ(md.TotalInput, 10u);
    Restart();
    Sim("BIN 5 50");
    CMachineData& again = Data();
    EXPECT_EQ(Db59(6), 60);
    ASSERT_TRUE(again.RefreshFromPLC());
    EXPECT_EQ(again.TotalInput, 60u);
    EXPECT_EQ(again.TotalGoodOutput, 60u);
    EXPECT_EQ(again.AccumulatedTotalHourlyInput, 60u);
}

TEST_F(MachineData, ASoftPlcRestartedMidLotLosesNoUnit)
{
    CMachineData& md = Data();
    md.OnStartLot("LOT-1");
    Sim("BIN 5 10");
    Sim("BIN 2 4");  // rejects: no good output
    ASSERT_TRUE(md.RefreshFromPLC());
    EXPECT_EQ(md.TotalOutput, 14u);
    EXPECT_EQ(md.TotalGoodOutput, 10u);
    // A new soft PLC: its image starts at zero.
    auto image = plc32::Image::CreatePrivate(config_.layout);
    plc32::test::ScopedImage scoped(image);
    softplc::SoftPlc plc(image, config_);
    plc.Execute("BIN 6 7");
    ASSERT_TRUE(md.RefreshFromPLC());
    EXPECT_EQ(md.TotalInput, 21u);
    EXPECT_EQ(md.TotalGoodOutput, 17u);
    EXPECT_EQ(plc.Execute("GET DB59.DBD6"), "OK 21");
}

// A soft PLC restarted with its blocks kept holds the lot's counts already (and one unit
// counted since): nothing is added again.
TEST_F(MachineData, ASoftPlcRestartedWithItsBlocksKeptIsGivenNothingTwice)
{
    CMachineData& md = Data();
    md.OnStartLot("LOT-1");
    Sim("BIN 5 10");
    Sim("BIN 2 4");
    ASSERT_TRUE(md.RefreshFromPLC());
    auto image = plc32::Image::CreatePrivate(config_.layout);
    plc32::test::ScopedImage scoped(image);
    softplc::SoftPlc plc(image, config_);
    plc.Execute("BIN 5 10");
    plc.Execute("BIN 2 4");
    plc.Execute("BIN 6 1");
    ASSERT_TRUE(md.RefreshFromPLC());
    EXPECT_EQ(md.TotalInput, 15u);
    EXPECT_EQ(md.TotalOutput, 15u);
    EXPECT_EQ(md.TotalGoodOutput, 11u);
    EXPECT_EQ(plc.Execute("GET DB59.DBD6"), "OK 15");
}

TEST_F(MachineData, StartupGivesARestartedSoftPlcTheStoredTotals)
{
    CMachineData& md = Data();
    md.OnStartLot("LOT-1");
    Sim("BIN 5 10");
    md.RefreshFromPLC();
    Restart();
    Set("DB59.DBD6", 0);  // a soft PLC started afresh while the program was off
    Data();
    EXPECT_EQ(Db59(6), 10);
}

// DB59's counters go into the link's copy as they are read; the totals are stored only with the
// statistics' tick. A power cut (the image gone with the process, a fresh soft PLC started before
// the next process) after units the tick has not stored yet: the next process gives the fresh
// soft PLC what the process before last read, on top of what it counted since, once. A kill
// alone, the soft PLC counting on, is given nothing; a lot start's clear empties the copy first,
// so the next lot gets none of the ended lot's units, even with a yield read (on the real-time
// thread) landing inside the clear, after the copy's emptying and before the soft PLC's zeros.
TEST_F(MachineData, APowerCutGivesTheFreshSoftPlcTheStatisticsCountsTheProcessBeforeRead)
{
    enum class Then { PowerCut, KilledOnly, PowerCutAfterTheLotStart, ReadInsideTheLotStartsClear };
    const struct {
        const char* name;
        Then then;
        long input, goodOutput;  // DB59.DBD6 and DBD18 once the next process has read them
    } rows[] = {
        {"a power cut", Then::PowerCut, 18, 18},
        {"a kill alone, the soft PLC counting on", Then::KilledOnly, 18, 18},
        {"a power cut after the next lot's start", Then::PowerCutAfterTheLotStart, 2, 2},
        {"a power cut after the next lot's start, a yield read inside its clear",
         Then::ReadInsideTheLotStartsClear, 2, 2},
    };
    const auto keep = [](CMachineData& md, TPCPLC& link) {
        md.KeepStatsCopy = [&link](unsigned long long generation, std::span<const int> at,
                                   std::span<const std::uint32_t> counts) {
            link.KeepCopiedCounts(59, generation, at, counts);
        };
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        std::remove(TPCPLC::CountsCopyPath().c_str());
        auto before = plc32::Image::CreatePrivate(config_.layout);
        std::optional<plc32::test::ScopedImage> first(before);
        softplc::SoftPlc old(before, config_);
        {
            TPCPLC link;
            link.KeepCountsCopy();
            CMachineData& md = Data();
            keep(md, link);
            md.OnStartLot("LOT-1");
            old.Execute("BIN 5 10");
            ASSERT_TRUE(md.RefreshFromPLC());  // the tick: totals 10 stored
            old.Execute("BIN 5 6");
            md.NoteStatsCounters();  // a yield read: 16 seen, nothing stored
            ASSERT_EQ(md.TotalInput, 10u);
            if (r.then == Then::ReadInsideTheLotStartsClear) {
                // Each read of DB59 the start makes lets a yield read note the block first.
                plc32::test::ScopedCallHook inside(
                    [&md](plc32::test::Call call, char area, int db) {
                        if (call != plc32::test::Call::Write && area == 'D' && db == 59)
                            md.NoteStatsCounters();
                    });
                md.OnStartLot("LOT-2");
            }
            if (r.then == Then::PowerCutAfterTheLotStart) md.OnStartLot("LOT-2");
            md.KeepStatsCopy = nullptr;
            Restart();
        }
        auto after = plc32::Image::CreatePrivate(config_.layout);
        std::optional<plc32::test::ScopedImage> restarted;
        std::optional<softplc::SoftPlc> fresh;
        softplc::SoftPlc* plc = &old;
        if (r.then == Then::KilledOnly) {
            old.Execute("BIN 5 2");
        } else {
            first.reset();
            restarted.emplace(after);
            fresh.emplace(after, config_);
            plc = &*fresh;
            plc->Execute("BIN 5 2");
        }
        TPCPLC link;
        link.KeepCountsCopy();
        CMachineData& md = Data();
        keep(md, link);
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round ? "read again: carried once" : "the first read");
            ASSERT_TRUE(md.RefreshFromPLC());
            EXPECT_EQ(plc->Execute("GET DB59.DBD6"), "OK " + std::to_string(r.input));
            EXPECT_EQ(plc->Execute("GET DB59.DBD18"), "OK " + std::to_string(r.goodOutput));
            EXPECT_EQ(md.TotalInput, std::uint32_t(r.input));
        }
        md.KeepStatsCopy = nullptr;
        Restart();
    }
}

// A yield read notes DB59 as well (the primary's statistics follow each read of DB3). A power
// cut right after the copy's first write since the read must find both blocks as the read found
// them: DB3's counts on disk without DB59's would give a fresh soft PLC the lot's units back for
// its report and not for its statistics.
TEST_F(MachineData, AYieldReadsFirstWriteOfTheCopyHoldsTheStatisticsCountsReadWithIt)
{
    std::remove(TPCPLC::CountsCopyPath().c_str());
    static std::vector<std::string> written;
    written.clear();
    rtl::durable::SetObserver([](const std::string& what) {
        if (what.size() >= 7 && what.compare(what.size() - 7, 7, "-counts") == 0)
            written.push_back(rtl::ReadWholeFile(TPCPLC::CountsCopyPath()));
    });
    {
        TPCPLC link;
        link.KeepCountsCopy();
        CMachineData& md = Data();
        md.KeepStatsCopy = [&link](unsigned long long generation, std::span<const int> at,
                                   std::span<const std::uint32_t> counts) {
            link.KeepCopiedCounts(59, generation, at, counts);
        };
        link.OnYieldCountersRead = [&md] { md.NoteStatsCounters(); };
        md.OnStartLot("LOT-1");
        ASSERT_TRUE(link.ReadYieldDataQuiet());
        Sim("BIN 5 7");
        written.clear();
        ASSERT_TRUE(link.ReadYieldDataQuiet());
        md.KeepStatsCopy = nullptr;
        link.OnYieldCountersRead = nullptr;
    }
    rtl::durable::SetObserver(nullptr);
    ASSERT_FALSE(written.empty()) << "the read wrote no copy";
    const plccopy::TCopy first = plccopy::Parse(written.front());
    const auto db3 = first.find({3, 0});
    const auto db59 = first.find({59, 0});
    ASSERT_NE(db3, first.end()) << written.front();
    ASSERT_NE(db59, first.end()) << written.front();
    // Bin 5's yield counter (DB3.DBD16) and the total (DBD84); DB59's input (DBD6) and output
    // (DBD10).
    EXPECT_EQ(db3->second.Counts.count(16) ? db3->second.Counts.at(16) : 0u, 7u) << written.front();
    EXPECT_EQ(db3->second.Counts.count(84) ? db3->second.Counts.at(84) : 0u, 7u) << written.front();
    EXPECT_EQ(db59->second.Counts.count(6) ? db59->second.Counts.at(6) : 0u, 7u) << written.front();
    EXPECT_EQ(db59->second.Counts.count(10) ? db59->second.Counts.at(10) : 0u, 7u)
        << written.front();
    Restart();
}

TEST_F(MachineData, AShortOrUnreadableBlockRefreshesNothing)
{
    Sim("FAULT DB59 SHORT 2");  // four bytes: no counter in it
    CMachineData& md = Data();
    md.TotalInput = 3;
    md.TestTime = 99;
    EXPECT_FALSE(md.RefreshFromPLC());
    EXPECT_EQ(md.TestTime, 0);
    EXPECT_EQ(md.TotalInput, 3u);
    Sim("FAULT DB59 CLEAR");
    Sim("FAULT DB59 UNREADABLE");
    md.TestTime = 99;
    EXPECT_FALSE(md.RefreshFromPLC());
    EXPECT_EQ(md.TestTime, 99);  // not read at all: nothing changes
    EXPECT_EQ(md.TotalInput, 3u);
}

TEST_F(MachineData, ALotStartClearsTheLotAndTheCounters)
{
    CMachineData& md = Data();
    md.OnStartLot("LOT-1");
    Sim("BIN 5 8");
    md.RefreshFromPLC();
    md.ForceAbortLot = true;
    Advance(1h);
    ASSERT_TRUE(md.OnStartLot("LOT-2"));
    EXPECT_EQ(md.TotalInput, 0u);
    EXPECT_EQ(Db59(6), 0);
    EXPECT_EQ(md.LotNo, "LOT-2");
    EXPECT_DOUBLE_EQ(md.LotStartTime, clock_.Now());
    EXPECT_FALSE(md.ForceAbortLot);
    EXPECT_EQ(md.AccumulatedTotalHourlyInput, 8u);  // the day keeps what it counted
    EXPECT_EQ(Log().LotNo, "LOT-2");
}

// DB59 refuses the clear at the end of a lot of 34 units and at the next lot's start: the
// ended lot's counts are held off, so the next lot counts only its own units and the day counts
// each unit once; a restart keeps the held counts, and the first read that may write clears
// them in the soft PLC, keeping the units counted meanwhile.
TEST_F(MachineData, ARefusedClearNeitherCountsTheEndedLotAgainNorLosesTheNextLotsUnits)
{
    CMachineData& md = Data();
    ASSERT_TRUE(md.OnStartLot("LOT-1"));
    Sim("BIN 5 34");
    ASSERT_TRUE(md.RefreshFromPLC());
    Sim("FAULT DB59 UNWRITABLE");
    EXPECT_FALSE(md.OnEndLotCommand("LOT-1")) << "the refusal is told";
    EXPECT_TRUE(Traced("DB59 counters not cleared"));
    EXPECT_FALSE(md.OnStartLot("LOT-2")) << "the refusal is told again";
    const struct {
        const char* step;  // what happens before the read
        unsigned lot, day;
        long db59;  // DB59.DBD6 after the read
    } reads[] = {
        {"BIN 5 4", 4, 38, 38},          // still refused: held off
        {"RESTART", 4, 38, 38},          // the program restarts with the counts held
        {"FAULT DB59 CLEAR", 4, 38, 4},  // the clear goes through, the lot's 4 kept
        {"BIN 5 8", 12, 46, 12},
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
        EXPECT_EQ(now.TotalGoodOutput, r.lot);
        EXPECT_EQ(now.AccumulatedTotalHourlyInput, r.day);
        EXPECT_EQ(Db59(6), r.db59);
    }
    EXPECT_TRUE(Traced("DB59 counters of the ended lot cleared"));
    EXPECT_TRUE(Data().OnEndLotCommand("LOT-2"));
    EXPECT_EQ(Db59(6), 0);
}

TEST_F(MachineData, OperatingTimeNeverWraps)
{
    CMachineData& md = Data();
    CMachineErrorLog& log = Log();
    log.ProductionWatch->AccumulatedSeconds = 3000;
    log.AssistWatch->AccumulatedSeconds = 2000;
    log.ProductionIdleWatch->AccumulatedSeconds = 2000;
    ASSERT_TRUE(md.RefreshFromErrorLog());
    EXPECT_EQ(md.OperatingTime, 0u);
    EXPECT_EQ(md.GetOperatingTime(), 0u);
}

TEST_F(MachineData, LotFigures)
{
    const struct {
        unsigned input, planned, assist, idle, assists;
        unsigned uph, cycle;
        double performance, availability, mtba;
    } cases[] = {
        {199, 3590, 0, 0, 0, 199, 18090, 1.002786, 1, 3590},  // truncated, not rounded
        {100, 3599, 0, 0, 0, 100, 36000, 1.000278, 1, 3599},
        {4999, 1800, 0, 0, 0, 9998, 360, 1.0, 1, 1800},
        {50, 300, 200, 100, 2, 0, 0, 0, 0, 0},  // down-times eat the planned time
        {0, 1000, 0, 0, 0, 0, 0, 0, 1, 1000},   // no input
        {120, 4000, 300, 100, 4, 120, 30000, 1.0, 0.9, 900},
    };
    CMachineData& md = Data();
    CMachineErrorLog& log = Log();
    for (const auto& c : cases) {
        md.TotalInput = c.input;
        log.ProductionWatch->AccumulatedSeconds = std::int32_t(c.planned);
        log.AssistWatch->AccumulatedSeconds = std::int32_t(c.assist);
        log.ProductionIdleWatch->AccumulatedSeconds = std::int32_t(c.idle);
        log.AssistWatch->TriggerCount = std::int32_t(c.assists);
        EXPECT_EQ(md.GetUPH(), c.uph) << c.input << "/" << c.planned;
        EXPECT_EQ(md.GetCycleTime(), c.cycle) << c.input << "/" << c.planned;
        EXPECT_NEAR(md.GetPerformance(), c.performance, 1e-6) << c.input << "/" << c.planned;
        EXPECT_NEAR(md.GetAvailability(), c.availability, 1e-6) << c.input;
        EXPECT_NEAR(md.GetMTBA(), c.mtba, 1e-6) << c.input;
        EXPECT_NEAR(md.GetMUBA(), c.assists ? double(c.input) / c.assists : c.input, 1e-9);
    }
    md.TotalInput = 1000;
    md.TotalOutput = 980;
    md.TotalGoodOutput = 950;
    EXPECT_NEAR(md.GetQuality(), 0.98, 1e-12);
    md.ActivateUseTotalGoodOutputOnly = true;
    EXPECT_NEAR(md.GetQuality(), 0.95, 1e-12);
    EXPECT_NEAR(md.GetYield(), 95.0, 1e-9);
}

TEST_F(MachineData, PartialReelCheck)
{
    CMachineData& md = Data();
    md.TotalInput = 400;
    md.TotalOutput = 380;
    md.UserFactorInYieldLossPercentage = 3;
    EXPECT_EQ(md.GetUnPickQty(1000), 600);
    EXPECT_EQ(md.GetYieldLossQty(), 20u);
    EXPECT_EQ(md.GetYieldLossPercentage(1000), 2);
    EXPECT_EQ(md.GetTotalYieldLossPercentage(1000), 5);
    // 600 × 0.95 in single precision: the check rounds down to 569, the window shows 570.
    EXPECT_EQ(md.GetAvailableQtyShown(1000), 570);
    EXPECT_TRUE(md.IsAvailableQtyEnough(1000, 568));
    EXPECT_FALSE(md.ForceAbortLot);
    EXPECT_FALSE(md.IsAvailableQtyEnough(1000, 569));
    EXPECT_TRUE(md.ForceAbortLot);
    md.ForceAbortLot = false;
    EXPECT_FALSE(md.IsAvailableQtyEnough(0, 0));  // lot size 0
    EXPECT_TRUE(md.ForceAbortLot);
    EXPECT_EQ(md.GetUnPickQty(0), 0);
    md.TotalOutput = 400;  // no loss: the user factor alone
    EXPECT_EQ(md.GetTotalYieldLossPercentage(1000), 3);
    md.TotalOutput = 8;
    md.UserFactorInYieldLossPercentage = 5;
    EXPECT_EQ(md.GetTotalYieldLossPercentage(400), 100);  // 98 + 5, capped
}

TEST_F(MachineData, HourFigures)
{
    CMachineData& md = Data();
    md.DailyShiftResetSchedule = 7;
    md.TotalInputHourly.fill(0);
    md.TotalInputHourly[7] = 120;
    md.TotalInputHourly[8] = 100;
    md.TotalInputHourly[23] = 300;
    md.TotalInputHourly[0] = 340;
    EXPECT_EQ(md.GetHourlyInput(7), 120);  // the first hour of the day is its own slot
    EXPECT_EQ(md.GetHourlyInput(8), 0);    // never negative
    EXPECT_EQ(md.GetHourlyInput(0), 40);   // measured against slot 23
    EXPECT_EQ(md.GetHourlyInput(24), 0);
    md.TotalProductionTimeHourly[9] = 100;
    md.TotalProductionTimeHourly[10] = 3800;
    md.TotalProductionTimeHourly[7] = 3700;
    EXPECT_EQ(md.GetHourlyProductionTime(10), 3600);
    EXPECT_EQ(md.GetHourlyProductionTime(7), 3600);
}

TEST_F(MachineData, TheWorkersReportCountsLandInMemoryOnly)
{
    CMachineData& md = Data();
    md.SetReportCount("TurretRetest", 1, 7);
    md.SetReportCount("VisionRejectBin", 40, 3);
    md.SetReportCount("HandlerBin", 82, 9);
    md.SetReportCount("QABin", 2, 5);  // no side 2
    md.SetReportCount("NoSuchCount", 0, 5);
    EXPECT_EQ(md.SideCount[7][1], 7u);
    EXPECT_EQ(md.VisionRejectBinCount[40], 3u);
    EXPECT_EQ(md.HandlerBinCount[82], 9);
    EXPECT_EQ(md.SideCount[0][0], 0u);
    EXPECT_EQ(StoredValues(), 331u);
}

// Each side counter the worker names lands in its own getter, on its side only.
TEST_F(MachineData, EveryNamedSideCountReachesItsGetter)
{
    CMachineData& md = Data();
    struct Row {
        const char* name;
        int (CMachineData::*get)(short) const;
    };
    const Row rows[] = {{"QABin", &CMachineData::GetQABinCount},
                        {"OSRejectBin", &CMachineData::GetOSRejectBinCount},
                        {"ClearBinTurret", &CMachineData::GetClearBinTurretCount},
                        {"ClearBinClamper", &CMachineData::GetClearBinClamperCount},
                        {"VisionTopReject", &CMachineData::GetVisionTopRejectCount},
                        {"VisionLeadReject", &CMachineData::GetVisionLeadRejectCount},
                        {"Vision3Reject", &CMachineData::GetVision3RejectCount},
                        {"TurretRetest", &CMachineData::GetTurretRetestCount},
                        {"TurnTableRetest", &CMachineData::GetTurnTableRetestCount}};
    int total = 10;
    for (const Row& r : rows) {
        md.SetReportCount(r.name, 1, ++total);
        EXPECT_EQ((md.*r.get)(1), total) << r.name;
        EXPECT_EQ((md.*r.get)(0), 0) << r.name;
    }
}

TEST_F(MachineData, SprintUphKeepsTheHighestAndFallsToZeroWithTheUph)
{
    CMachineData& md = Data();
    CMachineErrorLog& log = Log();
    log.ProductionWatch->AccumulatedSeconds = 3600;
    md.AccumulatedTotalHourlyProductionTime = 3600;
    const struct {
        unsigned input, sprint;
    } steps[] = {{100, 100}, {300, 300}, {200, 300}, {0, 0}};
    for (const auto& s : steps) {
        md.TotalInput = s.input;
        md.AccumulatedTotalHourlyInput = s.input;
        md.UpdateSprintUPH();
        EXPECT_EQ(md.SprintUPH, s.sprint) << s.input;
        EXPECT_EQ(md.SprintUPHPerDay, s.sprint) << s.input;
    }
}

// The error log lives on when the machine data is released (a test, or a later start of it): its
// next event must not reach the released object.
TEST_F(MachineData, AReleasedMachineDataHearsNoMoreErrorLogEvents)
{
    CMachineErrorLog& log = Log();
    CMachineData::ReleaseInstance();
    log.OnEndLot();
    EXPECT_EQ(CMachineErrorLog::Existing(), &log);
}
