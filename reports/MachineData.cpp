#include "reports/MachineData.h"

#include "core/DateUtils.h"
#include "core/DebugManager.h"
#include "core/Exception.h"
#include "plc/CountsCopy.h"
#include "plc/HeldCounters.h"
#include "plc/PCPLC.h"
#include "plc/PLCDataBlock.h"
#include "platform/plc32/Plc32.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Strings.h"
#include "reports/MachineErrorLog.h"

#include <algorithm>
#include <iterator>
#include <mutex>

namespace {

constexpr int kStatsBlock = 59;
constexpr int kStatsMaxWords = 64;
// The four counters of DB59 in the order they are read: input, output, tested, good output.
constexpr int kCounterBytes[] = {6, 10, 14, 18};
// Where the counts a refused clear left in them are kept, by counter.
const char* const kHeldKey = "\\HeldCounts";
const char* const kHeldNames[] = {"Input", "Output", "Tested", "GoodOutput"};

CMachineData* instance = nullptr;

std::mutex& CreationMutex()
{
    static std::mutex m;
    return m;
}

AnsiString Num(long long n) { return std::to_string(n); }

}  // namespace

CMachineData* CMachineData::GetInstance()
{
    std::lock_guard<std::mutex> guard(CreationMutex());
    if (!instance) instance = new CMachineData();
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
    CreateReportFolders();
    CreateStatisticsTables();
    Load();
    plcheld::LoadHeld(MachineDataKey + kHeldKey, kHeldNames, HeldCounts);
    RebuildHourSlots();
    TakeUpStatsCopy();
    RestorePLCCounters();
    CMachineErrorLog* log = GetErrorLog();
    log->Attach(this);
    log->LotStartTime = LotStartTime;
    log->LotEndTime = LotEndTime;
    log->LotNo = LotNo;
    log->RecordPurgeDays = ErrorLogDBRecordPurge;
    log->MtbaWindowMs = std::uint32_t(MaxTimerAllowableUponMTBAError) * 1000u;
    InitSPCFeature();
    if (IsNewDay(Now(), PreviousDateTime)) {
        RunNewDay();
    } else {
        FillHourSlotsToNow();
        SaveMCStatsReportForHour(PreviousHourDateTime);
        UpdatePreviousHourDateTime();
    }
}

CMachineData::~CMachineData()
{
    try {
        Save();
    } catch (const EException&) {
        // its application-log line is written; the object goes all the same
    }
    // The error log may outlive this object (or be gone already): it must not notify it again.
    if (ErrorLog && CMachineErrorLog::Existing() == ErrorLog) ErrorLog->Detach(this);
}

void CMachineData::CreateReportFolders()
{
    for (const char* f :
         {"MachineReport", "MachineReport\\LotReport", "MachineReport\\DailyReport",
          "MachineReport\\ShiftReport", "MachineReport\\DailyProduction",
          "MachineReport\\ShiftReport\\FailUpload", "MachineReport\\ShiftReport\\PendingUpload"}) {
        if (!DirectoryExists(f)) CreateDir(f);
    }
}

void CMachineData::SetDebugger(const AnsiString& name)
{
    if (Trim(name).empty()) {
        Debugger = nullptr;
        return;
    }
    Debugger = CDebugManager::GetInstance()->GetDebugger(name);
    GetErrorLog()->SetDebugger(name);
    for (const AnsiString& line : pendingTrace_) DebugLog(line);
    pendingTrace_.clear();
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

// --- Events ---

std::int32_t CMachineData::OnPlcError(std::int32_t errorNo, const AnsiString& errorType,
                                      bool machineStopped)
{
    DebugLog("MachineData -> Received PLC Error #" + Num(std::uint32_t(errorNo)));
    return GetErrorLog()->OnPlcError(errorNo, errorType, machineStopped);
}

bool CMachineData::OnStartLot(const AnsiString& lotNo)
{
    DebugLog("MachineData -> Received Start Lot command");
    owedLotReports_.WriteAll();
    const bool cleared = ClearAllData();
    CMachineErrorLog* log = GetErrorLog();
    LotNo = lotNo;
    log->LotNo = LotNo;
    LotStartTime = Now();
    log->LotStartTime = LotStartTime;
    log->LotEndTime = 0;
    ForceAbortLot = false;
    Save();
    return log->OnStartLot() != 0 && cleared;
}

bool CMachineData::OnEndLotCommand(const AnsiString& endedLot)
{
    DebugLog("MachineData -> Received End Lot command");
    CMachineErrorLog* log = GetErrorLog();
    if (LotNo.empty() && !endedLot.empty()) {
        DebugLog("MachineData -> Lot " + endedLot + " was not started in this run");
        LotNo = endedLot;
        log->LotNo = LotNo;
    }
    log->OnEndLot();
    LotEndTime = Now();
    log->LotEndTime = LotEndTime;
    return OnEndLot();
}

void CMachineData::Update(IObservable*, const AnsiString&, Variant)
{
    // The down-time figures are read from the error log, not taken from its notifications.
}

void CMachineData::UpdateMachineStopState(bool machineStopped)
{
    GetErrorLog()->StartDownTimeAfterAlarmStop(machineStopped);
}

// --- Intake ---

bool CMachineData::FetchDB59()
{
    if (!DB59) DB59 = std::make_unique<CPLCDataBlock>(kStatsBlock, kStatsMaxWords, 0);
    return true;
}

bool CMachineData::RefreshFromPLC()
{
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
        std::uint32_t values[4];
        for (int i = 0; i < 4; ++i) values[i] = DB59->GetDataDword(kCounterBytes[i]);
        if (plcheld::AnyHeld(HeldCounts)) {
            if (plcheld::TakeOff(kStatsBlock, kCounterBytes, HeldCounts, values))
                DebugLog("MachineData -> DB59 counters of the ended lot cleared");
            // Held counts the registry did not keep would be counted again after a restart.
            if (!plcheld::SaveHeld(MachineDataKey + kHeldKey, kHeldNames, HeldCounts))
                DebugLog("ERROR: --> held DB59 counts not stored");
        }
        // Counters and totals are reset together at lot start, so a counter below its total
        // means the soft PLC started afresh.
        const std::uint32_t totals[4] = {TotalInput, TotalOutput, TotalTested, TotalGoodOutput};
        plcheld::CarryOver(kStatsBlock, kCounterBytes, restarted, totals, seenCounts_, values,
                           [this](const AnsiString& line) { DebugLog("MachineData -> " + line); });
        if (db59Generation_ == generation) {
            std::lock_guard<rtl::PiMutex> lock(seenLock_);
            if (statsClears_.OfTheRunningLot(read)) {
                std::copy(std::begin(values), std::end(values), seenCounts_.begin());
                NoteStatsCopy();
            }
        }
        SetTotalInput(values[0]);
        SetTotalOutput(values[1]);
        SetTotalTested(values[2]);
        SetTotalGoodOutput(values[3]);
        LastReadTime = Now();
        RefreshFromErrorLog();
        return true;
    } catch (const EException&) {
        TestTime = 0;
        SetTotalInput(0);
        SetTotalOutput(0);
        SetTotalTested(0);
        SetTotalGoodOutput(0);
        return false;
    }
}

void CMachineData::NoteStatsCounters()
{
    FetchDB59();
    plcheld::NoteOrRefresh(
        *DB59, db59Generation_, kCounterBytes, HeldCounts, seenCounts_, statsClears_, seenLock_,
        [this] { NoteStatsCopy(); }, [this] { (void)RefreshFromPLC(); });
}

void CMachineData::TakeUpStatsCopy()
{
    std::string text;
    try {
        text = rtl::ReadWholeFile(TPCPLC::CountsCopyPath());
    } catch (...) {
        return;  // none kept: the first start, or a program that keeps no copy
    }
    const plccopy::TCopy copy = plccopy::Parse(text);
    const auto kept = copy.find({kStatsBlock, 0});
    if (kept == copy.end() || !kept->second.Generation) return;
    db59Generation_ = kept->second.Generation;
    for (size_t i = 0; i < seenCounts_.size(); ++i) {
        const auto count = kept->second.Counts.find(kCounterBytes[i]);
        seenCounts_[i] = count == kept->second.Counts.end() ? 0 : count->second;
    }
}

void CMachineData::NoteStatsCopy()
{
    if (KeepStatsCopy && db59Generation_)
        KeepStatsCopy(db59Generation_, kCounterBytes, seenCounts_);
}

bool CMachineData::RefreshFromErrorLog()
{
    CMachineErrorLog* log = GetErrorLog();
    if (!log) return false;
    const std::uint32_t planned = std::uint32_t(log->GetPlannedProductionTime());
    const std::uint32_t assist = std::uint32_t(log->GetAssistDowntime());
    const std::uint32_t idle = std::uint32_t(log->GetIdleDowntime());
    SetPlannedProdTime(planned);
    SetDownTimeAssist(assist);
    SetDownTimeIdle(idle);
    SetDownTimeAssistCount(std::uint32_t(log->GetAssistCount()));
    SetNonProdIdle(std::uint32_t(log->GetNonProductionIdleTime()));
    const std::uint64_t down = std::uint64_t(assist) + idle;
    SetOperatingTime(down < planned ? std::uint32_t(planned - down) : 0);
    return true;
}

bool CMachineData::ResetPLCCounters()
{
    try {
        FetchDB59();
        if (!DB59->Read()) return false;
        for (int at : kCounterBytes) DB59->SetDataDword(at, 0);
        // Only the counters: the rest of the block is the soft PLC's.
        return DB59->WriteRange(6, 16);
    } catch (const EException&) {
        return false;
    }
}

// A refused clear leaves the ended lot's counts in DB59: they are held off every read (and
// kept across a restart) until a read clears them, so neither the next lot nor the day counts
// them again.
bool CMachineData::ClearPLCCountersOrHold()
{
    // Out of the copy first: a power cut after the clear must not give the ended lot's counts to
    // the next one. A cut before it loses nothing the lot's reports have not taken. A read begun
    // before the zeros are written notes nothing, neither here nor in the copy.
    std::uint64_t clear = 0;
    {
        std::lock_guard<rtl::PiMutex> lock(seenLock_);
        clear = statsClears_.Begin();
        seenCounts_.fill(0);
    }
    if (KeepStatsCopy)
        KeepStatsCopy(db59Generation_, kCounterBytes, std::array<std::uint32_t, 4>{});
    const bool cleared = ResetPLCCounters();
    if (cleared) {
        HeldCounts.fill(0);
    } else {
        const std::uint32_t last[4] = {TotalInput, TotalOutput, TotalTested, TotalGoodOutput};
        FetchDB59();
        plcheld::HoldAfterRefusedClear(*DB59, kCounterBytes, HeldCounts, last);
    }
    // Done either way: a refused clear's counts are held off every read from here.
    statsClears_.Done(clear);
    // Held counts the registry did not keep would be counted again after a restart.
    if (!plcheld::SaveHeld(MachineDataKey + kHeldKey, kHeldNames, HeldCounts))
        DebugLog("ERROR: --> held DB59 counts not stored");
    if (cleared) return true;
    DebugLog("ERROR: --> DB59 counters not cleared; held off until cleared: input " +
             Num(HeldCounts[0]) + ", output " + Num(HeldCounts[1]) + ", tested " +
             Num(HeldCounts[2]) + ", good output " + Num(HeldCounts[3]));
    return false;
}

bool CMachineData::RestorePLCCounters()
{
    try {
        FetchDB59();
        const unsigned long long generation = ImageGeneration();
        if (!DB59->Read()) return false;
        const std::uint32_t totals[4] = {TotalInput, TotalOutput, TotalTested, TotalGoodOutput};
        std::uint32_t values[4];
        for (int i = 0; i < 4; ++i) values[i] = DB59->GetDataDword(kCounterBytes[i]);
        // A counter at or above its total kept counting while the program was off; one below it
        // was restarted, and what it counted since goes on top of the total, or of what the
        // process before last saw it hold (its copy) when the soft PLC started since that read.
        const bool restarted = generation && db59Generation_ && generation != db59Generation_;
        std::uint32_t before[4];
        std::copy(std::begin(values), std::end(values), std::begin(before));
        plcheld::CarryOver(kStatsBlock, kCounterBytes, restarted, totals, seenCounts_, values,
                           [this](const AnsiString& line) { pendingTrace_.push_back(line); });
        bool ok = true;  // false when an add was refused: the first read tries it again
        for (int i = 0; i < 4; ++i)
            if (values[i] < (restarted ? std::max(totals[i], seenCounts_[size_t(i)]) : totals[i]))
                ok = false;
        // This soft PLC is now the one read: the next read carries nothing again.
        if (ImageGeneration() == generation) {
            db59Generation_ = generation;
            plcheld::NoteSeen(*DB59, kCounterBytes, HeldCounts, seenCounts_);
            for (int i = 0; i < 4; ++i)
                if (values[i] != before[i]) seenCounts_[size_t(i)] = values[i];
        }
        return ok;
    } catch (const EException&) {
        return false;
    }
}

void CMachineData::SetTotal(std::uint32_t v, std::uint32_t& total, std::uint32_t& day,
                            Hourly& hourly)
{
    if (v > total) {
        day += v - total;
        total = v;
    }
    hourly[CurrentHour % 24] = std::int32_t(day);
    Save();
}

void CMachineData::SetTotalInput(std::uint32_t v)
{
    SetTotal(v, TotalInput, AccumulatedTotalHourlyInput, TotalInputHourly);
}
void CMachineData::SetTotalOutput(std::uint32_t v)
{
    SetTotal(v, TotalOutput, AccumulatedTotalHourlyOutput, TotalOutputHourly);
}
void CMachineData::SetTotalGoodOutput(std::uint32_t v)
{
    SetTotal(v, TotalGoodOutput, AccumulatedTotalHourlyGoodOutput, TotalGoodOutputHourly);
}
void CMachineData::SetTotalTested(std::uint32_t v)
{
    SetTotal(v, TotalTested, AccumulatedTotalHourlyTested, TotalTestedHourly);
}
void CMachineData::SetPlannedProdTime(std::uint32_t v)
{
    SetTotal(v, PlannedProdTime, AccumulatedTotalHourlyProductionTime, TotalProductionTimeHourly);
}
void CMachineData::SetOperatingTime(std::uint32_t v)
{
    SetTotal(v, OperatingTime, AccumulatedTotalHourlyOperatingTime, TotalOperatingTimeHourly);
}
void CMachineData::SetDownTimeAssist(std::uint32_t v)
{
    SetTotal(v, DownTimeAssist, AccumulatedTotalHourlyDownTimeAssist, TotalDownTimeAssistHourly);
}
void CMachineData::SetDownTimeIdle(std::uint32_t v)
{
    SetTotal(v, DownTimeIdle, AccumulatedTotalHourlyDownTimeIdle, TotalDownTimeIdleHourly);
}
void CMachineData::SetDownTimeAssistCount(std::uint32_t v)
{
    SetTotal(v, DownTimeAssistCount, AccumulatedTotalHourlyDownTimeAssistCount,
             TotalDownTimeAssistCountHourly);
}
void CMachineData::SetNonProdIdle(std::uint32_t v)
{
    SetTotal(v, NonProdIdle, AccumulatedTotalHourlyNonProdIdle, TotalNonProdIdleHourly);
}

void CMachineData::SetVisionRejectBinCount(short bin, int count)
{
    if (bin >= 1 && bin <= 40) VisionRejectBinCount[size_t(bin)] = std::uint32_t(count);
}

void CMachineData::SetSide(int kind, short side, int count)
{
    if (side == 0 || side == 1) SideCount[size_t(kind)][size_t(side)] = std::uint32_t(count);
}

void CMachineData::SetQABinCount(short side, int count) { SetSide(0, side, count); }
void CMachineData::SetOSRejectBinCount(short side, int count) { SetSide(1, side, count); }
void CMachineData::SetClearBinTurretCount(short side, int count) { SetSide(2, side, count); }
void CMachineData::SetClearBinClamperCount(short side, int count) { SetSide(3, side, count); }
void CMachineData::SetVisionTopRejectCount(short side, int count) { SetSide(4, side, count); }
void CMachineData::SetVisionLeadRejectCount(short side, int count) { SetSide(5, side, count); }
void CMachineData::SetVision3RejectCount(short side, int count) { SetSide(6, side, count); }
void CMachineData::SetTurretRetestCount(short side, int count) { SetSide(7, side, count); }
void CMachineData::SetTurnTableRetestCount(short side, int count) { SetSide(8, side, count); }

void CMachineData::SetReportCount(const char* which, int sideOrBin, int total)
{
    const AnsiString w = which ? which : "";
    const short n = short(sideOrBin);
    if (w == "VisionRejectBin") return SetVisionRejectBinCount(n, total);
    if (w == "HandlerBin") return SetHandlerBinCount(n, total);
    struct Named {
        const char* name;
        void (CMachineData::*set)(short, int);
    };
    static const Named sides[] = {{"QABin", &CMachineData::SetQABinCount},
                                  {"OSRejectBin", &CMachineData::SetOSRejectBinCount},
                                  {"ClearBinTurret", &CMachineData::SetClearBinTurretCount},
                                  {"ClearBinClamper", &CMachineData::SetClearBinClamperCount},
                                  {"VisionTopReject", &CMachineData::SetVisionTopRejectCount},
                                  {"VisionLeadReject", &CMachineData::SetVisionLeadRejectCount},
                                  {"Vision3Reject", &CMachineData::SetVision3RejectCount},
                                  {"TurretRetest", &CMachineData::SetTurretRetestCount},
                                  {"TurnTableRetest", &CMachineData::SetTurnTableRetestCount}};
    for (const Named& s : sides)
        if (w == s.name) return (this->*s.set)(n, total);
}

void CMachineData::SetHandlerBinCount(short bin, int total)
{
    if (bin >= 0 && bin <= 82) HandlerBinCount[size_t(bin)] = total;
}

void CMachineData::SetHandlerBinModuleName(short bin, const AnsiString& name)
{
    if (bin >= 0 && bin <= 82) HandlerBinModuleName[size_t(bin)] = name;
}

void CMachineData::SetVisionRejectBinName(short bin, const AnsiString& name)
{
    if (bin >= 1 && bin <= 40) VisionRejectBinName[size_t(bin)] = name;
}

// --- Settings ---

void CMachineData::SetDailyShiftResetSchedule(std::uint16_t hour)
{
    if (hour > 23 || hour == DailyShiftResetSchedule) return;
    DailyShiftResetSchedule = hour;
    UpdatePreviousDateTime(false);
    Save();
}

void CMachineData::SetGoodBinRangeFrom(std::uint16_t bin)
{
    if (bin == GoodBinRangeFrom) return;
    GoodBinRangeFrom = bin;
    Save();
}

void CMachineData::SetShiftCount(std::uint16_t count)
{
    // The day is divided by the shift count; 0 and more shifts than hours are refused.
    if (count == 0 || count > 24 || count == ShiftCount) return;
    ShiftCount = count;
    Save();
}

void CMachineData::SetRecordPurge(std::uint16_t days)
{
    if (days == 0 || days == RecordPurge) return;
    RecordPurge = days;
    Save();
}

void CMachineData::SetShiftReportActivated(bool on)
{
    if (on == ShiftReportActivated) return;
    ShiftReportActivated = on;
    Save();
}

void CMachineData::SetActivateUseTotalGoodOutputOnly(bool on)
{
    if (on == ActivateUseTotalGoodOutputOnly) return;
    ActivateUseTotalGoodOutputOnly = on;
    Save();
}

void CMachineData::SetForceAbortLot(bool on)
{
    if (on == ForceAbortLot) return;
    ForceAbortLot = on;
    Save();
}

void CMachineData::SetMaxTimerAllowableUponMTBAError(std::uint16_t seconds)
{
    if (seconds == MaxTimerAllowableUponMTBAError) return;
    MaxTimerAllowableUponMTBAError = seconds;
    Save();
}

void CMachineData::SetErrorReportFilter(std::uint8_t errorType, TDateTime from, TDateTime to)
{
    if (!ErrorLog) return;
    ErrorLog->ReportFromDate = from;
    ErrorLog->ReportToDate = to;
    ErrorLog->ErrorTypeFilter = errorType;
}

void CMachineData::SetErrorCategoryFilter(const AnsiString& category)
{
    if (ErrorLog) ErrorLog->CategoryFilter = category;
}

void CMachineData::SetErrorColletFilter(int colletNo)
{
    if (ErrorLog) ErrorLog->ColletNoFilter = colletNo;
}
