#include "reports/MachineData.h"

#include "core/DebugManager.h"
#include "core/Exception.h"
#include "plc/CounterRaise.h"
#include "plc/HeldCounters.h"
#include "plc/PLCDataBlock.h"
#include "plc/PLCManager.h"
#include "plc/StartUpOwed.h"
#include "platform/plc32/Plc32.h"
#include "platform/db/Query.h"
#include "platform/registry/RegistryRecord.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Strings.h"
#include "reports/MachineErrorLog.h"
#include "reports/StatsReportRows.h"

#include <algorithm>
#include <iterator>
#include <mutex>

namespace {

constexpr int kStatsBlock = 59;
// The three counters of DB59 the variant keeps: input, output, tested.
constexpr int kCounterBytes[] = {6, 10, 14};
// Where the counts a refused clear left in them are kept, by counter.
const char* const kHeldKey = "\\HeldCounts";
const char* const kHeldNames[] = {"Input", "Output", "Tested"};
constexpr int kStatsMaxWords = 64;
constexpr int kColletBlock1 = 168;
constexpr int kColletBlock2 = 169;
constexpr unsigned kErrorsInFirstColletBlock = 1800;
constexpr double kPurgeDays = 14;

CMachineData* instance = nullptr;

std::mutex& CreationMutex()
{
    static std::mutex m;
    return m;
}

AnsiString Num(long long n) { return std::to_string(n); }

// The stored values in the order they are read and written.
registry::Rows<CMachineData> StoredRows()
{
    using M = CMachineData;
    const auto write = registry::Missing::WriteMember;
    registry::Rows<M> rows = {
        {"LotStartTime", &M::LotStartTime, write},
        {"LotEndTime", &M::LotEndTime, write},
        {"LotNo", &M::LotNo, write},
        {"SprintUPH", &M::SprintUPH, write},
        {"TotalInput", &M::TotalInput, write},
        {"TotalOutput", &M::TotalOutput, write},
    };
    for (std::size_t h = 0; h < 24; ++h)
        rows.push_back({"TotalOutputHourly" + std::to_string(h),
                        [h](M& m) -> registry::Target { return &m.TotalOutputHourly[h]; }, write});
    return rows;
}

}  // namespace

CMachineData* CMachineData::GetInstance()
{
    std::lock_guard<std::mutex> guard(CreationMutex());
    if (!instance) {
        instance = new CMachineData();
        instance->Save(false);
    }
    return instance;
}

CMachineData* CMachineData::Existing()
{
    std::lock_guard<std::mutex> guard(CreationMutex());
    return instance;
}

void CMachineData::ReleaseInstance()
{
    std::lock_guard<std::mutex> guard(CreationMutex());
    delete instance;
    instance = nullptr;
}

CMachineData::CMachineData()
{
    CreateStatisticsTables();
    CMachineErrorLog* log = GetErrorLog();
    log->Attach(this);
    Load();
    plcheld::LoadHeld(MachineDataKey + kHeldKey, kHeldNames, HeldCounts);
    log->LotStartTime = LotStartTime;
    log->LotEndTime = LotEndTime;
    log->LotNo = LotNo;
    // A restart in the middle of a lot gives a soft PLC that lost its counts back what it had
    // counted; the tested count is not kept. Beside a link that answers nothing the raise is
    // owed: the link's initialisation makes it once the link is up, and no read of DB59 counts
    // before it (a fresh image's zeros would stand for the kept totals).
    raiseOwed_ = true;
    plcstartup::Run(this, [this] { return TakeOwedRaise(); });
}

CMachineData::~CMachineData()
{
    plcstartup::Forget(this);
    try {
        Save(true);
    } catch (const EException&) {
        // its application-log line is written; the object goes all the same
    }
    if (ErrorLog && CMachineErrorLog::Existing() == ErrorLog) ErrorLog->Detach(this);
}

void CMachineData::SetDebugger(const AnsiString& name)
{
    if (Trim(name).empty()) {
        Debugger = nullptr;
        return;
    }
    Debugger = CDebugManager::GetInstance()->GetDebugger(name);
    GetErrorLog()->SetDebugger(name);
}

void CMachineData::DebugLog(const AnsiString& line)
{
    if (Debugger) Debugger->Log(line);
}

CMachineErrorLog* CMachineData::GetErrorLog()
{
    if (!ErrorLog) ErrorLog = CMachineErrorLog::GetInstance();
    return ErrorLog;
}

void CMachineData::Update(IObservable*, const AnsiString&, Variant)
{
    // The down-time figures are read from the error log, not taken from its notifications.
}

// --- Storage ---

void CMachineData::Load()
{
    DebugLog("MachineData -> Load from registry");
    const bool ok = registry::WithKey(HKEY_LOCAL_MACHINE, MachineDataKey, [this](TRegistry& reg) {
        registry::LoadRows(reg, *this, StoredRows());
    });
    if (!ok) KV_THROW_EEXCEPTION(12, 0, "CMachineData.Load", "CMachineData::Load");
}

void CMachineData::Save(bool all)
{
    DebugLog("MachineData -> Saving into registry");
    const bool ok = registry::WithKey(HKEY_LOCAL_MACHINE, MachineDataKey, [&](TRegistry& reg) {
        if (all) registry::SaveRows(reg, *this, StoredRows());
    });
    if (!ok) KV_THROW_EEXCEPTION(12, 0, "CMachineData.Save", "CMachineData::Save");
}

// --- Intake ---

bool CMachineData::FetchDB59()
{
    if (!DB59) DB59 = std::make_unique<CPLCDataBlock>(kStatsBlock, kStatsMaxWords, 0);
    return true;
}

bool CMachineData::RefreshFromPLC()
{
    if (!TakeOwedRaise()) return false;
    FetchDB59();
    const unsigned long long generation = ImageGeneration();
    const plccarry::TClears::TRead read = statsClears_.ReadBegins();
    if (!DB59->Read()) return false;
    // Another soft PLC than the one last read: it started from nothing, whatever it counted
    // since, so every total goes on top of its counts.
    const bool restarted = generation && db59Generation_ && generation != db59Generation_ &&
                           ImageGeneration() == generation;
    if (ImageGeneration() == generation) db59Generation_ = generation;
    try {
        TestTime = DB59->GetDataWord(4);
        std::uint32_t values[3];
        for (int i = 0; i < 3; ++i) values[i] = DB59->GetDataDword(kCounterBytes[i]);
        if (plcheld::AnyHeld(HeldCounts)) {
            if (plcheld::TakeOff(kStatsBlock, kCounterBytes, HeldCounts, values))
                DebugLog("MachineData -> DB59 counters of the ended lot cleared");
            // Held counts the registry did not keep would be counted again after a restart.
            if (!plcheld::SaveHeld(MachineDataKey + kHeldKey, kHeldNames, HeldCounts))
                DebugLog("ERROR: --> held DB59 counts not stored");
        }
        // Only on a restart: the totals follow the counters otherwise, down as well as up.
        const std::uint32_t totals[3] = {TotalInput, TotalOutput, TotalTested};
        if (restarted)
            plcheld::CarryOver(
                kStatsBlock, kCounterBytes, restarted, totals, seenCounts_, values,
                [this](const AnsiString& line) { DebugLog("MachineData -> " + line); });
        if (db59Generation_ == generation) {
            std::lock_guard<rtl::PiMutex> lock(seenLock_);
            if (statsClears_.OfTheRunningLot(read))
                std::copy(std::begin(values), std::end(values), seenCounts_.begin());
        }
        TotalInput = values[0];
        TotalOutput = values[1];
        TotalTested = values[2];
    } catch (const EException&) {
        TestTime = TotalInput = TotalOutput = TotalTested = 0;
        return false;
    }
    LastReadTime = Now();
    Word hour, minute, second, ms;
    DecodeTime(LastReadTime, hour, minute, second, ms);
    TotalOutputHourly[hour % 24u] = TotalOutput;
    // Stored as they change, as the read gives them: a power cut runs no destructor, and the
    // next start gives a soft PLC that lost its counts back these totals.
    const std::array<std::uint32_t, 4> now{TotalInput, TotalOutput, TotalTested,
                                           TotalOutputHourly[hour % 24u]};
    if (now != savedTotals_) {
        try {
            Save(true);
            savedTotals_ = now;
        } catch (const EException&) {
            // its application-log line is written; the next read that changes a total tries again
        }
    }
    return true;
}

void CMachineData::NoteStatsCounters()
{
    FetchDB59();
    plcheld::NoteOrRefresh(*DB59, db59Generation_, kCounterBytes, HeldCounts, seenCounts_,
                           statsClears_, seenLock_, nullptr, [this] { (void)RefreshFromPLC(); });
}

bool CMachineData::WriteTotalsToPLC()
{
    try {
        FetchDB59();
        if (!DB59->Read()) return false;
        DB59->SetDataDword(6, TotalInput);
        DB59->SetDataDword(10, TotalOutput);
        DB59->SetDataDword(14, TotalTested);
        // Only the three totals: the rest of the block is the soft PLC's, and a whole-block
        // write would put back whatever it had changed since the read.
        return DB59->WriteRange(6, 12);
    } catch (const EException&) {
        return false;
    }
}

bool CMachineData::RestoreTotalsToPLC()
{
    FetchDB59();
    return DB59->Read() && plcraise::RaiseCounters(*DB59, {{6, TotalInput}, {10, TotalOutput}});
}

bool CMachineData::TakeOwedRaise()
{
    if (!raiseOwed_) return true;
    if (!RestoreTotalsToPLC()) return false;
    raiseOwed_ = false;
    DebugLog("MachineData -> DB59 raised to the stored totals");
    return true;
}

unsigned CMachineData::GetHourlyOutputTotal(unsigned hour)
{
    if (hour > 23) return 0;
    return TotalOutputHourly[hour];
}

unsigned CMachineData::GetHourlyOutput(unsigned hour)
{
    if (hour > 23) return 0;
    const std::uint32_t before = TotalOutputHourly[hour == 0 ? 23 : hour - 1];
    return TotalOutputHourly[hour] > before ? TotalOutputHourly[hour] - before : 0;
}

std::uint16_t CMachineData::GetColletOrClamperNo(unsigned errorNo)
{
    if (this != Existing()) return 0;
    CPLCManager* manager = CPLCManager::GetInstance();
    // A handle whose first read failed is dropped and asked for again next time.
    for (auto [handle, block] :
         {std::pair{&ColletBlock1, kColletBlock1}, std::pair{&ColletBlock2, kColletBlock2}}) {
        if (!*handle) *handle = manager->GetDataBlock(block);
        if (!*handle) return 0;
    }
    if (!ColletBlock1->Read() || !ColletBlock2->Read()) return 0;
    try {
        if (errorNo == 0) return 0;
        return errorNo <= kErrorsInFirstColletBlock
                   ? ColletBlock1->GetDataWord(int(2 * (errorNo - 1)))
                   : ColletBlock2->GetDataWord(int(2 * (errorNo - 1801)));
    } catch (const EException&) {
        return 0;  // an error number beyond the block
    }
}

// --- Events ---

std::int32_t CMachineData::OnPlcError(std::int32_t errorNo, const AnsiString& errorType,
                                      std::int32_t colletOrClamperNo)
{
    DebugLog("MachineData -> Received PLC Error #" + Num(std::uint32_t(errorNo)));
    return GetErrorLog()->OnPlcError(errorNo, errorType, colletOrClamperNo);
}

int CMachineData::OnStartLot(const AnsiString& lotNo)
{
    DebugLog("MachineData -> Received Start Lot command");
    owedLotReports_.WriteAll();
    CMachineErrorLog* log = GetErrorLog();
    LotNo = lotNo;
    log->LotNo = LotNo;
    LotStartTime = Now();
    log->LotStartTime = LotStartTime;
    log->LotEndTime = 0;
    Save(true);
    return log->OnStartLotCommand() ? 1 : 0;
}

bool CMachineData::OnEndLot()
{
    DebugLog("MachineData -> Received End Lot command");
    CMachineErrorLog* log = GetErrorLog();
    log->OnEndLotCommand();
    LotEndTime = Now();
    log->LotEndTime = LotEndTime;
    ProcessEndLot();
    return !plcheld::AnyHeld(HeldCounts);
}

void CMachineData::ProcessEndLot()
{
    DebugLog("MachineData -> On End Lot");
    DebugLog("MachineData -> Saving report data into database");
    RefreshFromPLC();
    InsertStatsReport();
    owedLotReports_.WriteAll();
    LotReportFailure.clear();
    const size_t owed = owedLotReports_.size();
    AnsiString failed;
    bool refused = false;
    // A report the folder does not take must not keep the lot's figures from being cleared.
    try {
        if (statsrows::LotReportOf(ReportFolder, LotNo).empty()) WriteLotReport();
    } catch (const std::exception& e) {
        refused = true;
        failed = e.what();
    } catch (const EException& e) {
        refused = true;
        failed = e.Message();
    }
    if (refused)
        LotReportFailure =
            statsrows::UnwrittenLotReportText(LotNo, failed, owedLotReports_.size() > owed);
    if (!LotReportFailure.empty()) DebugLog("MachineData -> ERROR: --> " + LotReportFailure);
    ClearAllData();
}

bool CMachineData::InsertStatsReport()
{
    if (statsrows::LotRowStored(*this, LotNo)) return true;
    CMachineErrorLog* log = GetErrorLog();
    statsrows::Row r;
    r.reportDate = LotEndTime;
    r.uph = GetUPH();
    r.cycleTime = GetCycleTime();
    r.testTime = TestTime;
    r.input = TotalInput;
    r.output = TotalOutput;
    r.tested = TotalTested;
    r.planned = GetPlannedProductionTime();
    r.operating = GetOperatingTime();
    r.assist = std::uint32_t(log->GetAssistDowntime());
    r.idle = std::uint32_t(log->GetIdleDowntime());
    r.assistCount = std::uint32_t(log->GetAssistCount());
    r.idleCount = log->GetIdleCount();
    r.availability = GetAvailability();
    r.performance = GetPerformance();
    r.quality = GetQuality();
    r.oee = GetOEE();
    r.mtba = GetMTBA();
    r.mtta = GetMTTA();
    r.muba = GetMUBA();
    r.yield = GetYield();
    r.lotNo = LotNo;
    r.sprintUph = SprintUPH;
    return statsrows::Run(*this, statsrows::kLotInsert, r, false);
}

void CMachineData::WriteLotReport()
{
    if (!ReportParser) return;
    DebugLog("MachineData -> Report Generator found");
    TStringList* lines = ReportParser->Generate();
    if (!lines) return;
    if (!ReportFolder.empty() && !DirectoryExists(ReportFolder)) CreateDir(ReportFolder);
    AnsiString lot = LotNo;
    try {
        rtl::SafeFileName(lot);
    } catch (const rtl::EUnsafePath&) {
        // A lot number that would leave the report folder names the report as an empty one does.
        DebugLog("MachineData -> Lot number \"" + lot +
                 "\" is no file name: report named without it");
        lot.clear();
    }
    const AnsiString prefix =
        (ReportFolder.empty() ? AnsiString() : ReportFolder + "\\") + lot + "_";
    const AnsiString path = ReportParser->GetReportFileName(prefix, "", "txt", "yyyymmddhhnn");
    DebugLog("MachineData -> Report generated " + path);
    try {
        lines->SaveToFile(path);
    } catch (...) {
        owedLotReports_.Keep(ReportFolder, path, *lines);
        throw;
    }
}

bool CMachineData::ClearAllData()
{
    DebugLog("MachineData -> Clearing all data");
    const std::uint32_t last[3] = {TotalInput, TotalOutput, TotalTested};
    // The totals a start still owed DB59 are the ones cleared now.
    raiseOwed_ = false;
    LastReadTime = 0;
    TestTime = TotalInput = TotalOutput = TotalTested = 0;
    // A read begun before the zeros are written notes nothing: it may hold the ended lot's.
    std::uint64_t clear = 0;
    {
        std::lock_guard<rtl::PiMutex> lock(seenLock_);
        clear = statsClears_.Begin();
        seenCounts_.fill(0);
    }
    SprintUPH = 0;
    LotNo.clear();
    LotStartTime = 0;
    LotEndTime = 0;
    TotalOutputHourly.fill(0);
    DebugLog("MachineData -> Reseting PLC data values");
    const bool cleared = WriteTotalsToPLC();
    if (cleared) {
        HeldCounts.fill(0);
    } else {
        FetchDB59();
        plcheld::HoldAfterRefusedClear(*DB59, kCounterBytes, HeldCounts, last);
        DebugLog("ERROR: --> DB59 counters not cleared; held off until cleared: input " +
                 Num(HeldCounts[0]) + ", output " + Num(HeldCounts[1]) + ", tested " +
                 Num(HeldCounts[2]));
    }
    statsClears_.Done(clear);
    // Held counts the registry did not keep would be counted again after a restart.
    if (!plcheld::SaveHeld(MachineDataKey + kHeldKey, kHeldNames, HeldCounts))
        DebugLog("ERROR: --> held DB59 counts not stored");
    GetErrorLog()->ResetErrorTimers();
    Save(true);
    DBPurgeMachineStats();
    GetErrorLog()->DBPurgeErrorLog();
    return cleared;
}

void CMachineData::DBPurgeMachineStats()
{
    db::TQuery q;
    try {
        q.setDatabaseName(DatabaseName);
        q.Close();
        q.SQL()->Add("DELETE FROM StatsReport WHERE ReportDate < :CurrentDateTime");
        q.ParamByName("CurrentDateTime")->setAsDateTime(Now() - kPurgeDays);
        q.Prepare();
        q.ExecSQL();
        DebugLog("SQL: " + q.SQL()->Text());
    } catch (const std::exception&) {
        DebugLog("DBPurgeMachineStats: --> " + q.SQL()->Text());
        q.Close();
    }
}

// --- Reports ---

void CMachineData::SetReportTemplate(const AnsiString& fileName)
{
    DebugLog("MachineData -> Set report template filename to " + fileName);
    ReportTemplate = Trim(fileName);
    ReportParser = std::make_unique<CReportParser>(this, ReportTemplate);
    ReportParser->AddVariableProvider(GetErrorLog());
    ReportParser->ReloadOnGenerate = true;
}

void CMachineData::SetErrorReportFilter(std::uint8_t errorType, TDateTime from, TDateTime to)
{
    CMachineErrorLog* log = GetErrorLog();
    log->ReportFromDate = from;
    log->ReportToDate = to;
    log->ErrorTypeFilter = errorType;
}

void CMachineData::SetErrorCategoryFilter(const AnsiString& category)
{
    GetErrorLog()->CategoryFilter = category;
}

void CMachineData::SetErrorColletFilter(int colletNo) { GetErrorLog()->ColletNoFilter = colletNo; }

void CMachineData::UpdateSprintUPH()
{
    const std::uint32_t uph = GetUPH();
    if (uph == 0)
        SprintUPH = 0;
    else if (uph > SprintUPH)
        SprintUPH = uph;
}
