/*
 * Connects the SECS/GEM link to the rest of the program through callbacks, in both directions.
 * BindSecsGem fills the log window's static wiring with functions the link calls to read counters,
 * texts, bins and unit records. BindSecsGemStations gives the hand-over thread's links the
 * opposite way, into the SECS/GEM client. The callbacks look their window or object up at each
 * call, so binding may come before the forms exist, and a missing one yields a neutral answer. For
 * the tapes, SecsGemStationReport clears a record flag that TapeUnitPlaced later reads.
 */
#include "app/HostLinkBinding.h"
#include "app/SecsGemBinding.h"

#include "app/MainForm.h"
#include "app/ModuleSetupBinding.h"
#include "app/QmHostBinding.h"
#include "app/VarianceCountBinding.h"
#include "lifespan/CounterLifeSpan.h"
#include "links/tester/ExchangeLinks.h"
#include "machinelog/MachineDatalog.h"
#include "machinelog/MachineDatalogForm.h"
#include "links/tester/Tester.h"
#include "model/BinSorter.h"
#include "model/FlexiBin.h"
#include "model/QuelmMaster.h"
#include "plc/PCPLC.h"
#include "qmhost/QMCombineDatalogTCPIP.h"
#include "reports/MachineData.h"
#include "reports/MachineErrorLog.h"
#include "secsgem/SecsGemForm.h"
#include "ui/setup/ModuleSetupForm.h"
#include "visiontcp/VisionBinMapSecsGemQM.h"

#include <iterator>
#include <mutex>

namespace {

// What the station hooks read: the machine data log's position records, the vision bin map's
// SECS/GEM lookups (its rows read under its lock), the QM combine datalog's TestDatalogType and
// the sorter's bins.
void BindStationHooks(TSecsGemLinks& l)
{
    l.AutoPurgeAfterDays = HostPurgeDays;
    // Set 0 is table drive A1, 1 is table drive B1 and 2 is the turret; another set gives no
    // record. The position is unsigned, so only its upper end needs a check, and kHighestPosition
    // itself is still allowed.
    l.UnitRecord = [](int set, std::uint16_t position) -> std::optional<TSecsGemUnitRecord> {
        if (!frmMachineDatalog || position > CMachineDatalog::kHighestPosition) return std::nullopt;
        CMachineDatalog* log = set == 0   ? frmMachineDatalog->TableDriveA1.get()
                               : set == 1 ? frmMachineDatalog->TableDriveB1.get()
                               : set == 2 ? frmMachineDatalog->TurretA1.get()
                                          : nullptr;
        if (!log) return std::nullopt;
        // The log's lock is held while the fields are copied, so they belong to one state of the
        // record. The caller gets its own copy and needs no lock to use it.
        std::lock_guard<std::recursive_mutex> hold(log->Lock);
        const CMachineDatalog::MCDatalog& r = log->Records[position];
        TSecsGemUnitRecord out;
        out.UnitID = r.DeviceDMC;
        out.TopVisionDefect = std::uint16_t(r.VisionDefect);
        out.Vision5SDefect = std::uint16_t(r.Vision5SDefect);
        for (size_t n = 0; n < 3; ++n) out.Bins[n] = std::uint16_t(r.TestBin[n]);
        return out;
    };
    // Without the bin map window the answer is the same as for a code outside the map, so the link
    // has one case to handle.
    l.VisionSecsGemBinNo = [](int code) {
        return frmVisionBinMapSecsGemQM ? frmVisionBinMapSecsGemQM->GetSECSGEMBinNo(code)
                                        : TfrmVisionBinMapSecsGemQM::kSECSGEMOutOfRange;
    };
    l.VisionBinDescription = [](int code) {
        return frmVisionBinMapSecsGemQM
                   ? frmVisionBinMapSecsGemQM->GetBinDescription(code)
                   : AnsiString(TfrmVisionBinMapSecsGemQM::kDescriptionOutOfRange);
    };
    l.DunmirFormat = [] {
        return frmTester && frmTester->QuelmMaster && frmTester->QuelmMaster->ActivateDunmirFormat;
    };
    // The type is read from the combine datalog link at each call, so a later change of it takes
    // effect at once; 5 is the answer while there is no such link.
    l.TestDatalogType = [] {
        TQMCombineDatalogTCPIP* c = QmCombineDatalogLink();
        return c ? c->TestDatalogType.load() : 5;
    };
    // The tape's unit counter, DBW46 for tape 1 and DBW54 for tape 2 (0 when unreadable).
    l.TapedCount = [](int tape) {
        // Tape 2 reads word 54, for example, while tape 3 gives 0 without a read. A 0 can
        // therefore mean an empty tape or a failed read.
        return tape == 1 || tape == 2 ? Db12Word(tape == 1 ? 46 : 54).value_or(0u) : 0u;
    };
    // No value means there is no sorter or no such bin, which the caller can tell apart from a bin
    // whose name is empty.
    l.SorterBinName = [](unsigned bin) -> std::optional<AnsiString> {
        if (!frmTester || !frmTester->BinSorter) return std::nullopt;
        const CBin* b = frmTester->BinSorter->GetBin(bin);
        if (!b) return std::nullopt;
        return b->BinName;
    };
    l.SorterBin = [](unsigned bin) -> std::optional<TSecsGemSorterBin> {
        if (!frmTester || !frmTester->BinSorter) return std::nullopt;
        const CBin* b = frmTester->BinSorter->GetBin(bin);
        if (!b) return std::nullopt;
        return TSecsGemSorterBin{b->BinType, b->BinName, b->WendixBinName};
    };
}

}  // namespace

void BindSecsGem()
{
    // The wiring is reached through a static function of the form's class, so it can be filled
    // without a form object.
    TSecsGemWiring& wiring = TfrmSECSGEM::Wiring();
    wiring.Globals = ProgramSettings;
    // The lifespan counters' accumulated values; 0 before the store exists.
    wiring.Links.LifespanCounter = [](int n) {
        CCounterLifeSpan* s = ProgramLifespanCounters();
        return s ? unsigned(s->GetActualCounter(n)) : 0u;
    };
    // The counter number is checked before the cast, because a negative one would turn into a very
    // large unsigned number.
    wiring.Links.LifespanOtherCounter = [](int n) {
        CCounterLifeSpan* s = ProgramLifespanCounters();
        return s && n > 0 ? unsigned(s->GetActualOtherCounter(unsigned(n))) : 0u;
    };
    // The figures the main window's status bar shows, as the PLC link last computed them.
    wiring.Links.CycleTexts = [] {
        // The order is fixed: test time, UPH, cycle time. Without a PLC link all three are empty.
        if (!frmMainForm || !frmMainForm->PCPLC) return std::array<AnsiString, 3>{};
        const TPCPLC& link = *frmMainForm->PCPLC;
        return std::array<AnsiString, 3>{link.TestTimeText(), link.UphText(), link.CycleTimeText()};
    };
    BindStationHooks(wiring.Links);
    wiring.Links.InsertionCounts = VarianceCountInsertionTexts;
    // Variable 150: the yield table's total as the PLC link last read it from DB3.
    wiring.Links.YieldTotal = [] {
        return frmMainForm && frmMainForm->PCPLC ? int(frmMainForm->PCPLC->TotalCount) : 0;
    };
    // 151, 152: the machine data's error log's assist watch.
    wiring.Links.AssistDowntimeSeconds = [] {
        // The error log belongs to the machine data, which may have been left out or already
        // released, so both steps are checked and 0 stands for either missing.
        CMachineData* md = CMachineData::Existing();
        CMachineErrorLog* log = md ? md->GetErrorLog() : nullptr;
        return log ? unsigned(log->GetAssistDowntime()) : 0u;
    };
    wiring.Links.AssistCount = [] {
        CMachineData* md = CMachineData::Existing();
        CMachineErrorLog* log = md ? md->GetErrorLog() : nullptr;
        return log ? unsigned(log->GetAssistCount()) : 0u;
    };
    // 153: the tester form's flexible bins' threshold.
    wiring.Links.BinFullReachThreshold = [] {
        return frmTester && frmTester->FlexiBin
                   ? unsigned(frmTester->FlexiBin->BinFullReachThreshold)
                   : 0u;
    };
    // 154 to 157: user PLC timer 1 to 4 of the module setup, its value and its time base.
    wiring.Links.UserTimer = [](int timer) {
        if (!frmModuleSetupForm || !frmModuleSetupForm->CommonPages ||
            !frmModuleSetupForm->CommonPages->Timers || timer < 1 || timer > 4)
            return AnsiString();
        const auto& page = *frmModuleSetupForm->CommonPages->Timers;
        // Timers count from 1 and the page's arrays from 0, so timer 2 uses index 1. With 50 in
        // the edit and a picked entry "s" the answer is "50s"; with nothing picked the index is -1
        // and the number stands alone.
        const size_t i = size_t(timer - 1);
        const vcl::TComboBox& base = *page.cmbTimeBase[i];
        const int pick = base.ItemIndex();
        return page.meditTimerSet[i]->Text() + (pick >= 0 && pick < base.Items()->Count()
                                                    ? base.Items()->Strings(pick)
                                                    : AnsiString());
    };
    // The PLC link's stop request and machine-stopped state.
    wiring.Links.StopRequest = [] {
        // This only raises the flag on the PLC link and returns; it does not wait for the machine
        // to stop.
        if (frmMainForm && frmMainForm->PCPLC) frmMainForm->PCPLC->StopRequest = true;
    };
    wiring.Links.MachineStopped = [] {
        return frmMainForm && frmMainForm->PCPLC && frmMainForm->PCPLC->MachineStopped.load();
    };
}

void SecsGemStationReport(int station)
{
    TSecsGemTHDataClientTCPIP* c = frmSECSGEM ? frmSECSGEM->Client() : nullptr;
    if (!c || !c->Activate || !c->Connected || !frmMachineDatalog) return;
    const CMachineDatalog* a = frmMachineDatalog->TableDriveA1.get();
    const CMachineDatalog* b = frmMachineDatalog->TableDriveB1.get();
    const CMachineDatalog* t = frmMachineDatalog->TurretA1.get();
    using C = TSecsGemTHDataClientTCPIP;
    // One row ties a station to its log, to the log's member that holds the position, and to the
    // client method that reports it.
    struct Station {
        const CMachineDatalog* log;
        std::uint16_t CMachineDatalog::*position;
        void (C::*hook)(std::uint16_t);
    };
    // The row's index is the station number, so the order must not change. Station 4, for example,
    // takes SorterBinPosition from the turret's log and calls ReportSortA1 with it.
    const Station stations[] = {
        {a, &CMachineDatalog::TopVisionRejectBinPosition, &C::ReportTopVisionRejectA1},
        {a, &CMachineDatalog::TopVisionRejectBin2Position, &C::ReportTopVisionRejectA2},
        {b, &CMachineDatalog::TopVisionRejectBinPosition, &C::ReportTopVisionRejectB1},
        {b, &CMachineDatalog::TopVisionRejectBin2Position, &C::ReportTopVisionRejectB2},
        {t, &CMachineDatalog::SorterBinPosition, &C::ReportSortA1},
        {t, &CMachineDatalog::Vision5SRejectPosition, &C::Report5SVisionReject},
        {t, &CMachineDatalog::Tape1Position, &C::ReportTape1},
        {t, &CMachineDatalog::Tape2Position, &C::ReportTape2},
    };
    // The range is tested first, so the table is never read outside its eight rows; a row whose
    // log has not been made is skipped.
    if (station < 0 || station >= int(std::size(stations)) || !stations[station].log) return;
    const Station& s = stations[station];
    // The flag is cleared before the report, so TapeUnitPlaced cannot answer from the previous
    // unit's record. Clearing it afterwards could wipe out a completion set during the report.
    if (station == 6) c->Tape1RecordDone = false;
    if (station == 7) c->Tape2RecordDone = false;
    (c->*s.hook)(s.log->*s.position);
}

void BindSecsGemStations(TExchangeLinks& l)
{
    // Each callback below keeps its own copy of this lookup, since the local is gone when they
    // run. It captures nothing, so the client is found afresh at each call.
    auto client = []() -> TSecsGemTHDataClientTCPIP* {
        return frmSECSGEM ? frmSECSGEM->Client() : nullptr;
    };
    l.SecsGemStationReport = SecsGemStationReport;
    l.SecsGemActive = [client] { return client() && client()->Activate.load(); };
    // This is the switch alone, whether or not the link is activated; SecsGemActive answers that
    // separately.
    l.SecsGemReelCompletionSummary = [client] {
        return client() && client()->ActivateReelCompletionSummary;
    };
    l.SendReelCompletionEvent = [client](int tape) {
        if (client()) client()->TakeReelAbort(tape);
    };
    l.ReelAbortReleased = [client](int tape) {
        if (client()) client()->ReelAbortReleased(tape);
    };
    // A tape number other than 1 or 2 has no record flag and counts as placed, so a job asking for
    // it is not held up.
    l.TapeUnitPlaced = [client](int tape) {
        TSecsGemTHDataClientTCPIP* c = client();
        if (!c) return true;
        return tape == 1 ? c->Tape1RecordDone.load() : tape == 2 ? c->Tape2RecordDone.load() : true;
    };
}
