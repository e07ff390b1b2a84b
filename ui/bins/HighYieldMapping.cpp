// The high-yield result mapping: which test bin each can of the high-yield containers takes
// during a lot. The soft PLC diverts the units; the program draws up the map (DB88) from the lot's
// yield data as the yield refresh last read it, and tells the soft PLC while it maps (the
// mapping bit of DB52) and while the pre-run lasts (the pre-run bit). Every decision goes to the
// daily mapping log with the numbers it was taken on. GUI thread only: the worker reaches it
// through synchronised calls.
#include "ui/bins/DisplayBinsQty.h"

#include "model/BinSorter.h"
#include "model/HighYieldBinSorter.h"
#include "platform/rtl/Format.h"
#include "plc/HandshakeBits.h"
#include "plc/PCPLC.h"
#include "plc/PLCHYBDB.h"
#include "plc/PLCUserSettings.h"

#include <string>

namespace {

AnsiString Dec(int64_t v) { return std::to_string(v); }
// Log form of a number: 12 becomes ("12").
AnsiString Quoted(int64_t v) { return "(\"" + Dec(v) + "\")"; }

constexpr unsigned kFirstEligibleBin = 5;  // bins 1 to 4 never go to a can
// The page shows twenty cans, fewer than the 32 DB88 has words for, so the display loops stop
// earlier than the reset loop.
constexpr int kShownCans = 20;
constexpr int kPlcCans = 32;
constexpr int kResultOrderEntries = 10;
constexpr short kRejectYieldAbortError = 2973;

AnsiString ModeText(bool single, bool threshold)
{
    return AnsiString(single ? "SINGLE" : "MULTI") + " TEST RESULT - " +
           (threshold ? "THRESHOLD MODE" : "ORDER DESC MODE");
}

// Reads the whole text as a non-negative number and gives 0 for anything else: "120" gives 120,
// while "", "-3" and "12x" give 0. Text that is empty or out of range makes stol throw, which also
// ends as 0.
int NumberOr0(const AnsiString& text)
{
    try {
        size_t used = 0;
        const long v = std::stol(text, &used);
        return used == text.size() && v >= 0 ? int(v) : 0;
    } catch (const std::exception&) {
        return 0;
    }
}

}  // namespace

// ---- Inputs ----

int TfrmDisplayBinsQty::HYBIndexCount() const
{
    // Counts the cans the map may fill, which is the highest index MapHighYieldBinResults assigns.
    // Without the block there are none.
    const CPLCHYBDB* hyb = peers_.PLCHYBDB();
    if (!hyb) return 0;
    const int32_t perModule = hyb->TotalBinInOneHYBModule;
    const int32_t p = int32_t(hyb->TotalHYBModule) * perModule;
    // MULTI has a can for its first ten results only; SINGLE's modules must fit the soft PLC's
    // 32 cans.
    if (!hyb->ActivateOneTestResultToOneHYBModule) return std::min(p, kResultOrderEntries);
    // Checked before the division below, which a module size of 0 would break.
    if (perModule <= 0) return 0;
    // Rounds the 32 cans down to whole modules. With 7 modules of 5 cans p is 35, but 32 / 5 * 5 =
    // 30, so no module is cut off at can 32.
    return std::min(p, kPlcCans / perModule * perModule);
}

// The stored index is one-based and names the next index to fill, so the map is full only once it
// has moved past the count: with 10 indexes, at 11. A missing block counts as not complete.
bool TfrmDisplayBinsQty::IsHYBMappingComplete() const
{
    const CPLCHYBDB* hyb = peers_.PLCHYBDB();
    return hyb && int(hyb->LastIndexForTestResultAssignment) > HYBIndexCount();
}

// Without the link, or for a bin beyond the link's array, the count is 0, so such a bin can
// neither win on quantity nor pass the threshold.
uint32_t TfrmDisplayBinsQty::HYBCount(unsigned bin) const
{
    const TPCPLC* link = peers_.PCPLC();
    return link && bin < link->YieldCounts.size() ? uint32_t(link->YieldCounts[bin]) : 0u;
}

// A bin may be given to a can when it lies in the sorter's usable range, has not been marked used
// and has a BinType below 2. Both mapping modes filter through this, so a bin marked by
// MarkHYBUsed is not picked again.
bool TfrmDisplayBinsQty::HYBEligible(unsigned bin) const
{
    CBinSorter* sorter = peers_.BinSorter();
    if (!sorter || bin < kFirstEligibleBin) return false;
    const int type = peers_.MachineType();
    unsigned last = sorter->GetBinCount();
    if (type == 1 || type == 2 || type == 5) last /= 2;  // the first sorter only
    if (bin > last) return false;
    const CBin* b = sorter->GetBin(bin);
    return b && !b->IsUseForHYBAssignment && b->BinType < 2;
}

// The eligible bin with the greatest count, the lowest among equals; 0 when every eligible bin
// is empty.
unsigned TfrmDisplayBinsQty::HighestCountHYBBin() const
{
    unsigned best = 0;
    uint32_t bestCount = 0;
    for (unsigned b = kFirstEligibleBin; b < CPLCHYBDB::Bins; ++b) {
        if (!HYBEligible(b)) continue;
        // The strict comparison settles two cases: a tie keeps the lower bin, and an empty bin
        // never beats the starting 0. With counts 10, 12 and 12 in bins 5, 6 and 7, bin 6 is
        // chosen.
        if (HYBCount(b) > bestCount) {
            best = b;
            bestCount = HYBCount(b);
        }
    }
    return best;
}

// Growth since the last snapshot beyond the threshold. A count below its snapshot (the bin was
// cleared) has not grown.
bool TfrmDisplayBinsQty::PassesHYBThreshold(unsigned bin) const
{
    // The block is used unchecked here; MapHighYieldBinResults, which calls this, has already
    // returned when it is missing.
    const CPLCHYBDB* hyb = peers_.PLCHYBDB();
    const uint32_t now = HYBCount(bin);
    const uint32_t then = uint32_t(hyb->YieldArray[bin]);
    // The order test comes first because the subtraction is unsigned and would wrap to a huge
    // growth. With a threshold of 50 and a snapshot of 100, a count of 150 fails and 151 passes; a
    // cleared bin at 20 fails.
    return now >= then && now - then > HYBThresholdQty;
}

// ---- Outputs ----

void TfrmDisplayBinsQty::SetHYBBit(bool preRun, bool value)
{
    // Changes one of the two DB52 bits, pre-run or mapping, and writes the block at once. Without
    // DB52 nothing is done.
    CPLCUserSettings* db52 = peers_.PLCUserSettings();
    if (!db52) return;
    db52->SetHandshakeBit(preRun ? db52::HighYieldPreRunActive : db52::HighYieldMappingBusy, value);
    db52->WriteUserSettings();
}

// The text goes to both the program errors and the mapping log; the flag only decides whether the
// link's alarm request is raised as well.
void TfrmDisplayBinsQty::HYBMessage(const AnsiString& text, bool raiseOperatorBit)
{
    if (raiseOperatorBit)
        if (TPCPLC* link = peers_.PCPLC()) link->AlarmRequest = true;
    peers_.PostProgramError(text);
    peers_.WriteHYBMappingLog(text);
}

// Ends the pre-run for both sides. With PreRunActive false, later refreshes still update
// quantities and yields but stop before mapping. The caller must have checked that the block
// exists.
void TfrmDisplayBinsQty::EndHYBPreRun()
{
    CPLCHYBDB* hyb = peers_.PLCHYBDB();
    hyb->PreRunActive = false;
    hyb->SaveSettings();
    if (CPLCUserSettings* db52 = peers_.PLCUserSettings()) {
        db52->SetHandshakeBit(db52::HighYieldPreRunActive, false);
        // The mapping bit is cleared here too, since a pass that ends the pre-run does not reach
        // the clearing at the end of FinishHYBMappingPass.
        db52->SetHandshakeBit(db52::HighYieldMappingBusy, false);
        db52->WriteUserSettings();
    }
    peers_.WriteHYBMappingLog("PRE-RUN ENDED : LAST HYB INDEX " +
                              Quoted(hyb->LastIndexForTestResultAssignment));
}

void TfrmDisplayBinsQty::MarkHYBUsed(unsigned bin)
{
    if (CBinSorter* sorter = peers_.BinSorter())
        if (CBin* b = sorter->GetBin(bin)) b->SetUseForHYBAssignment(true);
}

// Gives one can its test bin in the can's record and in DB88, then moves the stored index to
// nextIndex. The record takes the number only while it holds 0; the DB88 word is set in either
// case.
void TfrmDisplayBinsQty::AssignHYB(const AnsiString& mode, unsigned bin, int can, int nextIndex)
{
    CPLCHYBDB* hyb = peers_.PLCHYBDB();
    if (CHighYieldBinSorter* cans = peers_.HighYieldBinSorter())
        if (CHighYieldBin* c = cans->GetBin(can); c && c->AssignedTestBinNumber == 0)
            c->SetAssignedTestBinNumber(int(bin));
    hyb->SetDB88Word(can, int(bin));
    hyb->WriteDB88();
    hyb->SetLastIndexForTestResultAssignment(uint16_t(nextIndex));
    peers_.WriteHYBMappingLog(mode + " : ASSIGN TEST BIN NO " + Quoted(bin) + " TO HYB " +
                              Quoted(can));
}

void TfrmDisplayBinsQty::ShowHYBAssignments()
{
    const CHighYieldBinSorter* cans = peers_.HighYieldBinSorter();
    for (int n = 1; n <= kShownCans; ++n) {
        const CHighYieldBin* c = cans ? cans->GetBin(n) : nullptr;
        // Cans are numbered from 1 and the edits from 0. A can without a record shows 0.
        meHighYieldBinAssignTestBin[size_t(n - 1)]->setText(Dec(c ? c->AssignedTestBinNumber : 0));
    }
}

void TfrmDisplayBinsQty::ShowHYBMap()
{
    CPLCHYBDB* hyb = peers_.PLCHYBDB();
    // Both loops start at word 1 because word 0 of DB88 holds the pre-run quantity, not a can.
    // Test bin 7 shows as 0007 in these sixteen edits and as 7 in the twenty below.
    for (size_t n = 1; n <= 16; ++n)
        meAssignTestBin[n - 1]->setText(FormatFloat("0000", hyb->DB88Words[n]));
    for (size_t n = 1; n <= size_t(kShownCans); ++n)
        meHighYieldBinAssignTestBin[n - 1]->setText(Dec(hyb->DB88Words[n]));
}

// ---- The test-result order ----

void TfrmDisplayBinsQty::BuildHYBTestResultOrder()
{
    // The special order fills the odd cans first, then the even ones: result 2 goes to can 3 and
    // result 6 to can 2. Otherwise result i goes to can i.
    static constexpr int kSpecial[kResultOrderEntries] = {1, 3, 5, 7, 9, 2, 4, 6, 8, 10};
    const CPLCHYBDB* hyb = peers_.PLCHYBDB();
    const bool special = hyb && hyb->ActivateHYBSpecialMapping;
    for (int i = 1; i <= kResultOrderEntries; ++i)
        HYBTestResultOrder["HYB_TEST_RESULT_" + Dec(i)] = special ? kSpecial[i - 1] : i;
}

// ---- The refresh ----

void TfrmDisplayBinsQty::RefreshHighYieldBinResultMapping()
{
    // Shows the can quantities and yields on every refresh of an activated block, then runs a
    // mapping pass when the pre-run is active and enough units have been tested.
    CPLCHYBDB* hyb = peers_.PLCHYBDB();
    if (!hyb || !hyb->Activated) return;
    hyb->ReadHYBBlocks();  // a failure has shown its box; the last values stand
    CHighYieldBinSorter* cans = peers_.HighYieldBinSorter();
    for (int n = 1; n <= kShownCans; ++n)
        meHighYieldBinQty[size_t(n - 1)]->setText(Dec(hyb->GetDB84Word(n)));
    // The counters are taken back from the edits just filled, so this loop must follow the one
    // above.
    for (int n = 1; n <= kShownCans; ++n)
        if (CHighYieldBin* c = cans ? cans->GetBin(n) : nullptr)
            c->SetCurrentCounter(uint32_t(NumberOr0(meHighYieldBinQty[size_t(n - 1)]->Text())));

    const TPCPLC* link = peers_.PCPLC();
    const int32_t total = link ? link->TotalCount : 0;
    for (int n = 1; n <= kShownCans; ++n) {
        // Multiplied by 100 before dividing, so 12 units of 400 tested give 1200 / 400, shown as
        // 3.00.
        const uint32_t product = uint32_t(hyb->GetDB84Word(n)) * 100u;
        meHighYieldBinYieldPct[size_t(n - 1)]->setText(
            total <= 0 ? AnsiString("0.00")
                       : FormatFloat("##0.00", double(product) / double(total)));
    }
    // Also guarantees that tested is above 0 for the reject yield division further down.
    if (total <= 0 || !hyb->PreRunActive) return;

    const uint32_t tested = uint32_t(total);
    if (!hyb->ActivateHYBMapByGoodYieldCalc) {
        // The pass is due only above the countdown: with 500 it starts at 501 tested units.
        if (tested <= HYBPreRunCountdown) return;
        peers_.WriteHYBMappingLog("PRE-RUN DUE : TESTED QTY " + Quoted(tested) +
                                  " ABOVE COUNTDOWN " + Quoted(HYBPreRunCountdown));
    } else {
        uint32_t rejects = 0;
        // Every bin below the good range counts as a reject; a range from 5 adds up bins 4 to 1.
        // The index is signed so that a range starting at 0 or 1 simply skips the loop.
        for (int b = int(peers_.GoodBinRangeFrom()) - 1; b >= 1; --b)
            rejects += HYBCount(unsigned(b));
        const uint32_t good = tested - rejects;
        if (good <= HYBPreRunCountdown) return;
        // Whole percent, rounded down: 7 rejects of 300 give 2, which is not above a limit of 2.
        const uint32_t rejectYield = rejects * 100u / tested;
        peers_.WriteHYBMappingLog("PRE-RUN DUE : GOOD QTY " + Quoted(good) + " ABOVE COUNTDOWN " +
                                  Quoted(HYBPreRunCountdown) + ", REJECT QTY " + Quoted(rejects) +
                                  " OF TESTED QTY " + Quoted(tested) + ", REJECT YIELD " +
                                  Quoted(rejectYield) + " %");
        const uint32_t limit = hyb->HYBPreRunRejectYieldPercentage;
        // A limit of 0 turns the abort off.
        if (limit > 0 && rejectYield > limit) {
            peers_.WriteHYBMappingLog("REJECT YIELD " + Quoted(rejectYield) + " % ABOVE LIMIT " +
                                      Quoted(limit) + " % : LOT ABORTED, MACHINE ERROR " +
                                      Quoted(kRejectYieldAbortError));
            peers_.PostErrorByNumber(kRejectYieldAbortError, true);
            hyb->SetForceAbortLot(true);
            // Ending the pre-run here keeps the next refresh from posting the same error and abort
            // again.
            EndHYBPreRun();
            return;
        }
    }

    // Set before the mapping starts; each way out below clears it through FinishHYBMappingPass or
    // EndHYBPreRun.
    SetHYBBit(false, true);
    MapHighYieldBinResults();

    // A setting of 0 means the number of passes is not limited, and the pre-run goes on until the
    // map is complete.
    if (hyb->HYBMappingLoopCounterSetting == 0) {
        FinishHYBMappingPass();
        return;
    }
    --HYBUpdateCountdown;
    if (HYBUpdateCountdown < 0) HYBUpdateCountdown = 0;  // a reloaded 0 is used up, not 65535
    // Saved after each pass so that LoadHYBWorkingValues can pick up the remaining passes. From 3
    // the passes leave 2, 1 and 0, and the third ends the pre-run.
    hyb->HYBMappingLoopCounter = uint16_t(HYBUpdateCountdown);
    hyb->SaveSettings();
    peers_.WriteHYBMappingLog("UPDATE FREQUENCY LEFT " + Quoted(HYBUpdateCountdown));
    if (HYBUpdateCountdown != 0) {
        FinishHYBMappingPass();
        return;
    }
    // The last allowed pass ends the pre-run whether or not the map is full; only the message
    // differs.
    HYBMessage(IsHYBMappingComplete()
                   ? "High Yield Bin Result Mapping Completed!"
                   : "High Yield Bin Result Update Frequency reached 0, unable to complete full "
                     "High Yield Bin Result Mapping!",
               true);
    EndHYBPreRun();
}

void TfrmDisplayBinsQty::MapHighYieldBinResults()
{
    CPLCHYBDB* hyb = peers_.PLCHYBDB();
    if (!hyb) return;
    HYBMessage(
        "Machine is performing High Yield Bin result mapping action, machine is ready to "
        "run in a moment !",
        true);
    BuildHYBTestResultOrder();
    const bool single = hyb->ActivateOneTestResultToOneHYBModule;
    // Threshold mode needs the option and an earlier pass that ran out of bins with a count. Until
    // then bins are taken in descending order of quantity.
    const bool threshold = hyb->PreRunCompletedWtUnassignedHYB && hyb->PreRunByCalculateThreshold;
    const AnsiString mode = ModeText(single, threshold);
    peers_.WriteHYBMappingLog(mode + " : CURRENT HYB INDEX " +
                              Quoted(hyb->LastIndexForTestResultAssignment));
    const int p = HYBIndexCount();
    const int perModule = single ? int(hyb->TotalBinInOneHYBModule) : 1;
    // Read afresh at each use, because every AssignHYB moves the stored index.
    auto index = [hyb] { return int(hyb->LastIndexForTestResultAssignment); };
    // The cans of the next index: a module of consecutive cans (SINGLE) or the result order's
    // can (MULTI).
    auto assign = [&](unsigned bin) {
        // Kept in a local because AssignHYB moves the index inside the loop. With modules of 4 and
        // index 5, cans 5 to 8 get the bin and the index ends at 9.
        const int i = index();
        if (single) {
            for (int c = i; c < i + perModule; ++c) AssignHYB(mode, bin, c, c + 1);
        } else {
            AssignHYB(mode, bin, HYBTestResultOrder["HYB_TEST_RESULT_" + Dec(i)], i + 1);
        }
    };

    if (!threshold) {
        // Each round marks one bin used and moves the index on, so the loop ends with the cans
        // full or no eligible bin holding units.
        while (index() <= p) {
            const unsigned bin = HighestCountHYBBin();
            if (bin == 0) {
                // Cans are still free but no bin is left for them. The saved flag lets the next
                // pass use threshold mode if that option is on.
                hyb->PreRunCompletedWtUnassignedHYB = true;
                hyb->SaveSettings();
                peers_.WriteHYBMappingLog(mode + " : COMPLETED");
                break;
            }
            peers_.WriteHYBMappingLog(mode + " : HIGHEST QTY TEST BIN NO " + Quoted(bin) + " QTY " +
                                      Quoted(HYBCount(bin)));
            MarkHYBUsed(bin);
            assign(bin);
        }
    } else if (index() <= p) {
        // Here bins are taken in number order, not by quantity: the first ones past the threshold
        // get the free cans.
        for (unsigned b = kFirstEligibleBin; b < CPLCHYBDB::Bins; ++b) {
            if (!HYBEligible(b) || !PassesHYBThreshold(b)) continue;
            peers_.WriteHYBMappingLog(mode + " : TEST BIN NO " + Quoted(b) + " QTY " +
                                      Quoted(HYBCount(b)) + " AT LAST PASS " +
                                      Quoted(peers_.PLCHYBDB()->YieldArray[b]) +
                                      " ABOVE THRESHOLD " + Quoted(HYBThresholdQty));
            MarkHYBUsed(b);
            // An earlier assignment in this same loop may have filled the last can, so the index
            // is tested again for each bin.
            if (index() > p) {
                peers_.WriteHYBMappingLog(mode + " : TEST BIN NO " + Quoted(b) +
                                          " PASSED WITHOUT A FREE HYB");
                break;
            }
            assign(b);
        }
    }
    ShowHYBAssignments();
}

// Closes a pass: a full map ends the pre-run, otherwise the next pass is scheduled and the soft
// PLC is told that mapping has stopped.
void TfrmDisplayBinsQty::FinishHYBMappingPass()
{
    CPLCHYBDB* hyb = peers_.PLCHYBDB();
    if (!hyb) return;
    if (IsHYBMappingComplete()) {
        HYBMessage("High Yield Bin Result Mapping Completed!", false);
        EndHYBPreRun();
        return;
    }
    HYBMessage(
        "High Yield Bin result mapping not able to complete now, machine will continue run "
        "for another " +
            Dec(HYBPreRunIntervalQty) + " units to get more High Yield Bin mapping !",
        true);
    // The counts are stored after this pass's mapping, so the next threshold pass measures growth
    // since now. This also happens after a descending pass, which gives the first threshold pass
    // its base.
    if (hyb->PreRunByCalculateThreshold) {
        CBinSorter* sorter = peers_.BinSorter();
        const int type = peers_.MachineType();
        unsigned last = sorter ? sorter->GetBinCount() : 0;
        if (type == 1 || type == 2 || type == 5) last /= 2;
        for (unsigned b = kFirstEligibleBin; b <= last && b < CPLCHYBDB::Bins; ++b)
            hyb->YieldArray[b] = int32_t(HYBCount(b));
        hyb->SaveSettings();
    }
    // Added, not restarted, because it is compared with the lot's running quantity: after 500 with
    // an interval of 200, the next pass is due above 700.
    HYBPreRunCountdown += HYBPreRunIntervalQty;
    hyb->HYBPreRunCounter = int32_t(HYBPreRunCountdown);
    hyb->SetDB88Word(0, hyb->PreRunSetting);
    hyb->WriteDB88();
    hyb->SaveSettings();
    peers_.WriteHYBMappingLog("NEXT PASS AT TESTED QTY " + Quoted(HYBPreRunCountdown));
    SetHYBBit(false, false);
}

// Copies the block's stored counters into the form's working values, which the refresh then
// compares and counts down.
void TfrmDisplayBinsQty::LoadHYBWorkingValues()
{
    const CPLCHYBDB* hyb = peers_.PLCHYBDB();
    if (!hyb) return;
    HYBPreRunCountdown = uint32_t(hyb->HYBPreRunCounter);
    HYBPreRunIntervalQty = uint32_t(hyb->HYBPreRunInterval);
    HYBThresholdQty = uint32_t(hyb->MinimumThreshold);
    // Signed, so that counting down from 0 gives -1, which the refresh can catch and set back to
    // 0.
    HYBUpdateCountdown = int16_t(hyb->HYBMappingLoopCounter);
}

void TfrmDisplayBinsQty::ResetHighYieldBinMapping()
{
    CPLCHYBDB* hyb = peers_.PLCHYBDB();
    if (!hyb) return;
    // With manual assignment activated the new lot starts without a pre-run, so the refresh does
    // no mapping for it.
    hyb->PreRunActive = !hyb->ActivateHYBManualAssignTestBinNo;
    SetHYBBit(true, hyb->PreRunActive);
    hyb->SetLastIndexForTestResultAssignment(1);
    hyb->HYBPreRunCounter = hyb->PreRunSetting;
    hyb->HYBMappingLoopCounter = hyb->HYBMappingLoopCounterSetting;
    hyb->TestYieldArraySaved = false;
    hyb->PreRunCompletedWtUnassignedHYB = false;
    // Must follow the counter resets above, or the working values would carry on from the previous
    // lot.
    LoadHYBWorkingValues();
    hyb->SetForceAbortLot(false);
    CHighYieldBinSorter* cans = peers_.HighYieldBinSorter();
    // Clears all 32 can words, not just the twenty shown, and leaves word 0 alone. The words are
    // cleared even when there are no can records.
    for (int n = 1; n <= kPlcCans; ++n) {
        hyb->SetDB88Word(n, 0);
        if (CHighYieldBin* c = cans ? cans->GetBin(n) : nullptr) c->SetAssignedTestBinNumber(0);
    }
    hyb->WriteDB88();
    // With a zero snapshot, a bin's growth is its whole count until a pass stores new values.
    hyb->YieldArray.fill(0);
    hyb->SaveSettings();
    peers_.WriteHYBMappingLog("NEW LOT : HYB MAP RESET, PRE-RUN QTY " + Quoted(hyb->PreRunSetting) +
                              ", INTERVAL " + Quoted(hyb->HYBPreRunInterval) +
                              ", UPDATE FREQUENCY " + Quoted(hyb->HYBMappingLoopCounterSetting));
    ShowHYBMap();
}
