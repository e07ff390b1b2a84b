// The module setup's feature switches, one row each (see ModuleSetupFeatureRows.h).
#include "ui/setup/ModuleSetupFeatureRows.h"

#include "core/GlobalVariable.h"
#include "dblink/SqlServerManager.h"
#include "hostlink/HostFileLink.h"
#include "hostlink/LotManager.h"
#include "links/scan/Detape.h"
#include "links/scan/DetapeForm.h"
#include "links/tester/TestTCPIP.h"
#include "links/tester/Tester.h"
#include "links/vision/BinDataLogger.h"
#include "links/vision/VisionBinSummaryLog.h"
#include "model/BinSorter.h"
#include "model/FlexiBin.h"
#include "model/HandlerBinSorter.h"
#include "model/LotManagement.h"
#include "model/OtherRejectBinSorter.h"
#include "model/QuelmMaster.h"
#include "model/VisionRejectBinSorter.h"
#include "plc/PLCHYBDB.h"
#include "reports/MachineData.h"
#include "station/Station.h"

namespace modulesetup {

// Builds the table that ties the setup form's checkboxes to the settings behind them: a row names
// the checkbox, its sheet and caption, and usually an audit page and a pair of functions that read
// and write the value. The small finder functions locate the object that owns a value and give
// null while the window or station leading to it does not exist. Rows receive the finder itself
// and not its result, so the table can be built before those objects exist and holds no pointer to
// them. SwitchRows builds the list on its first call and returns that same list from then on.
TGlobalVariable* Settings() { return StationMain() ? StationMain()->GlobalVar.get() : nullptr; }
// The main window's recipe-management database link.
CSqlServerManager* RecipeLink()
{
    // The pointer is only lent; the station's smart pointer keeps ownership, so callers must not
    // delete it or keep it beyond the station's life.
    return StationMain() ? StationMain()->SqlServerManager.get() : nullptr;
}
// Works on the first detape object only; further elements of objDetape are not reached through
// this table.
CDetape* Detaper() { return frmDetape ? frmDetape->objDetape[0].get() : nullptr; }
// Unlike the other finders this one depends on no window or station, since the object comes from
// its own GetInstance.
CMachineData* MachineData() { return CMachineData::GetInstance(); }
CVisionBinDataLogger* VisionLogger()
{
    // The logger belongs to the summary log window, so its switch has no object to work on until
    // that window exists.
    return frmVisionBinSummaryLog ? frmVisionBinSummaryLog->Logger() : nullptr;
}

namespace {

using F = TfrmModuleSetupForm;
using B = Block;

// Reads the global at the time of the call, so a tester window created after the table was built
// is still found.
TfrmTester* Tester() { return frmTester; }
// This finder and the similar ones below go through the tester window and look the pointer up
// afresh on each call. The result can be null for two reasons: the window is missing, or its
// member is not set.
CQuelmMaster* Quelm() { return frmTester ? frmTester->QuelmMaster : nullptr; }
CFlexiBin* Flexi() { return frmTester ? frmTester->FlexiBin : nullptr; }
CBinSorter* Sorter() { return frmTester ? frmTester->BinSorter : nullptr; }
CLotManagement* Lots() { return frmTester ? frmTester->LotManagement : nullptr; }
CVisionRejectBinSorter* VisionReject()
{
    return frmTester ? frmTester->VisionRejectBinSorter : nullptr;
}
COtherRejectBinSorter* OtherReject()
{
    return frmTester ? frmTester->OtherRejectBinSorter : nullptr;
}
CHandlerBinSorter* Handler() { return frmTester ? frmTester->HandlerBinSorter : nullptr; }
// High yield bin settings hang on the main station and not on the tester window, so they can be
// reached while the tester finders still give null.
CPLCHYBDB* HighYield() { return StationMain() ? StationMain()->PLCHYBDB.get() : nullptr; }

// The pages' sheets.
constexpr const char *kS1 = "ctlTabSoftware", *kS2 = "ctlTabSoftware2",
                     *kLm = "ctlTabLotManagement";
// The audit pages that several rows share.
constexpr const char *kSoftware = "Software", *kLmPage = "Software - Lot Management [Optional]",
                     *kSqlPage = "Software - SQL Lot Management [Optional]",
                     *kHybPage = "Software - High Yield Bin Feature",
                     *kReelScanPage = "Software - Reel Scanning Info Report Feature",
                     *kPartialReelPage = "Software - Partial Reel Removal Feature";
// Shared by the reel abort and Smart Bin rows so that both show the same wording.
constexpr const char* kTrackScannerHint =
    "Alert !! Please enable taping track scanner before check this checkbox !!";

// Adds the rows in page order: Software, Software 2, then Lot Management. The read and write
// lambdas capture nothing and work only on the object passed in, or on globals in the case of the
// EOT row. The row for cbActivateTestBinDataLogger has no audit page and no value functions, so
// code that walks the list must allow for rows without them.
std::vector<SwitchRow> MakeRows()
{
    using T = TfrmTester;
    using G = TGlobalVariable;
    std::vector<SwitchRow> rows;
    // Takes a pointer to a member of the form, not a checkbox, so rows can be made without a form
    // and applied to one later. The member and the name text are passed separately and have to be
    // kept the same by hand.
    auto row = [&rows](vcl::TCheckBox* F::*member, const char* name, const char* sheet,
                       const char* caption) -> SwitchRow& {
        // The reference points into the vector, and the next emplace_back may move the elements.
        // Each chain of calls must therefore finish within its own statement; keeping the
        // reference for later would leave it dangling.
        return rows.emplace_back(member, name, sheet, caption);
    };

    // ---- Software ----
    row(&F::cbSoftwareOrvonet, "cbSoftwareOrvonet", kS1, "Orvonet Module")
        .Audit(B::Tester, kSoftware)
        // On only while both host-link sides are; OK sets both.
        .Value(
            Tester,
            [](const T& t) {
                // A missing link counts as off. With link 1 active and link 2 inactive the box
                // shows off, and pressing OK with it unticked then switches link 1 off as well.
                return t.OrvoNet1 && t.OrvoNet2 && t.OrvoNet1->ActivateOrvoNet &&
                       t.OrvoNet2->ActivateOrvoNet;
            },
            [](T& t, bool on) {
                // The links are tested one by one, so a missing one does not keep the other from
                // being switched.
                if (t.OrvoNet1) t.OrvoNet1->SetActivated(on);
                if (t.OrvoNet2) t.OrvoNet2->SetActivated(on);
            });
    // Unlike the module switch above, debugging is read from and written to the first link alone.
    row(&F::cbSoftwareOrvonetDebug, "cbSoftwareOrvonetDebug", kS1, "Debug Orvonet")
        .Audit(B::Tester, kSoftware)
        .Value(
            Tester, [](const T& t) { return t.OrvoNet1 && t.OrvoNet1->ActivateDebugger; },
            [](T& t, bool on) {
                if (t.OrvoNet1) t.OrvoNet1->SetDebugMode(on);
            });
    // A tester window without a lot manager reads as off, and a write is then dropped without a
    // message.
    row(&F::cbSoftwareDualLotMgmt, "cbSoftwareDualLotMgmt", kS1, "Dual Lot Management System")
        .Audit(B::Tester, kSoftware)
        .Value(
            Tester, [](const T& t) { return t.LotManager && t.LotManager->IsDualLotActive(); },
            [](T& t, bool on) {
                if (t.LotManager) t.LotManager->SetActivated(on);
            });
    // This row and the two after it switch three separate flags of the same CQuelmMaster object
    // and share one audit block.
    row(&F::cbSoftwareQuelmMaster, "cbSoftwareQuelmMaster", kS1, "Activate QM Feature")
        .Audit(B::QuelmMaster, kSoftware)
        .Value(
            Quelm, [](const CQuelmMaster& q) { return q.Activated; },
            [](CQuelmMaster& q, bool on) { q.SetActivated(on); });
    row(&F::cbPreRunEndHandlerClear, "cbPreRunEndHandlerClear", kS1, "PreRunEnd Handler Clear")
        .Audit(B::QuelmMaster, kSoftware)
        .Value(
            Quelm, [](const CQuelmMaster& q) { return q.PreRunEndHandlerClear; },
            [](CQuelmMaster& q, bool on) { q.SetPreRunEndHandlerClear(on); });
    // Stored apart from cbPreRunEndHandlerClear: neither row's functions touch the other flag.
    row(&F::cbPreRunEndWtZNStartLot, "cbPreRunEndWtZNStartLot", kS1,
        "PreRunEnd with ZN StartLot process")
        .Audit(B::QuelmMaster, kSoftware)
        .Value(
            Quelm, [](const CQuelmMaster& q) { return q.PreRunEndWtZNStartLot; },
            [](CQuelmMaster& q, bool on) { q.SetPreRunEndWtZNStartLot(on); });
    // The tape switch. The sorter variant further down has its own flag on the same object, so
    // both can be on at once as far as these functions go. The conditions named in the hint are
    // not tested by the row's functions.
    row(&F::cbFlexiBinActivated, "cbFlexiBinActivated", kS1, "Activate FlexiBin (Tape)")
        .Hint(
            "Option to turn on FlexiBin features BUT RS232 Test Result & "
            "PLCUserSettings(DB52&DB53) must be activated!")
        .Audit(B::FlexiBin, kSoftware)
        .Value(
            Flexi, [](const CFlexiBin& f) { return f.Activated; },
            [](CFlexiBin& f, bool on) { f.SetActivated(on); });
    // Held by the FlexiBin object and audited in its block, although the caption speaks of test
    // results; looking for the flag among the tester links would miss it.
    row(&F::cbRS232TestResultActivated, "cbRS232TestResultActivated", kS1,
        "Activate RS232 Test Result (test link 1 or 3 ONLY)")
        .Hint(
            "Option to activate RS232 tes result for PLC BUT make sure "
            "PLCUserSettings(DB52&DB53) is activated!")
        .Audit(B::FlexiBin, kSoftware)
        .Value(
            Flexi, [](const CFlexiBin& f) { return f.RS232TestResultActivated; },
            [](CFlexiBin& f, bool on) { f.SetRS232TestResultActivated(on); });
    // Sets SorterActivated, not Activated, so switching the sorter variant leaves the tape
    // variant's flag as it was.
    row(&F::cbFlexiBinSorterActivated, "cbFlexiBinSorterActivated", kS1,
        "Activate FlexiBin (Sorter: Use DB 108, 118 && 128)")
        .Audit(B::FlexiBin, kSoftware)
        .Value(
            Flexi, [](const CFlexiBin& f) { return f.SorterActivated; },
            [](CFlexiBin& f, bool on) { f.SetSorterActivated(on); });
    // Printing the location bin is also a FlexiBin flag, so without that object the row has no
    // value to show or store.
    row(&F::cbPrintLocBin, "cbPrintLocBin", kS1, "Print Location Bin")
        .Hint("Check to print barcode label with Location Bin info")
        .Audit(B::FlexiBin, kSoftware)
        .Value(
            Flexi, [](const CFlexiBin& f) { return f.PrintLocBin; },
            [](CFlexiBin& f, bool on) { f.SetPrintLocBin(on); });
    // Uses the form of Value without a finder, because the value is static and belongs to no
    // single object. Reading therefore works even without a tester window.
    row(&F::cbEOTOptions, "cbEOTOptions", kS1, "Activate TCP/IP Test Result wit IO EOT")
        .Audit(B::IoEot, kSoftware)
        // One value for every TCP tester link: any link stores it for all. OK hands it over only
        // while the tester window is there.
        .Value([] { return TTestTCPIP::IOEOT.load(); },
               [](bool on) {
                   // The global is copied once so that the test and the later uses work on the
                   // same pointer.
                   TfrmTester* t = frmTester;
                   if (!t) return;
                   // The first link is used when it exists, since its SetIOEOT stores the value
                   // for the others too. Without it the static is set directly, so the choice is
                   // not lost on a tester window that has no first link.
                   if (t->TCPTester1)
                       t->TCPTester1->SetIOEOT(on);
                   else
                       TTestTCPIP::IOEOT = on;
               });
    // The flag sits on CQuelmMaster but has an audit block of its own, so it is not grouped with
    // the QM rows above.
    row(&F::cbPartialOrFullReelAbortFeature, "cbPartialOrFullReelAbortFeature", kS1,
        "Partial / Full Reel Abort Feature")
        .Hint(kTrackScannerHint)
        .Audit(B::ReelAbort, kSoftware)
        .Value(
            Quelm, [](const CQuelmMaster& q) { return q.PartialOrFullReelAbortFeature; },
            [](CQuelmMaster& q, bool on) { q.SetPartialOrFullReelAbortFeature(on); });
    // Another FlexiBin flag with a separate block and audit page; the owner of a value and its
    // audit group are chosen independently in these rows.
    row(&F::cbSmartBinActivated, "cbSmartBinActivated", kS1, "Activate Smart Bin")
        .Hint(kTrackScannerHint)
        .Audit(B::SmartBin, "Software - Smart Bin")
        .Value(
            Flexi, [](const CFlexiBin& f) { return f.SmartBinActivated; },
            [](CFlexiBin& f, bool on) { f.SetSmartBinActivated(on); });
    // Goes through Detaper, so it switches only the first detape object and has no value to work
    // on while the detape window is missing.
    row(&F::cbDetapeActivated, "cbDetapeActivated", kS1, "Activate Detape feature")
        .Audit(B::Detape, "Software - Detape")
        .Value(
            Detaper, [](const CDetape& d) { return d.DetapeActivated; },
            [](CDetape& d, bool on) { d.SetDetapeActivated(on); });
    // The hint asks for QM to be active, but the functions read and write only the summary flag;
    // switching this row does not switch QM itself.
    row(&F::cbQMRejectBinSummaryFeature, "cbQMRejectBinSummaryFeature", kS1,
        "QM Bin Summary Feature")
        .Hint("Alert !! Please activate QM in order to enable this feature !!")
        .Audit(B::QmBinSummary, kSoftware)
        .Value(
            Quelm, [](const CQuelmMaster& q) { return q.ActivateQMBinSummaryReport; },
            [](CQuelmMaster& q, bool on) { q.SetActivateQMBinSummaryReport(on); });
    // The flag is taken from the tester window's bin sorter, not from the vision, other reject or
    // handler sorters, which have rows of their own.
    row(&F::cbActivateTestRejectBinRetest, "cbActivateTestRejectBinRetest", kS1,
        "Activate Test Reject Bin Retest")
        .Audit(B::TestRejectRetest, "Software - Test Reject Retest Activation")
        .Value(
            Sorter, [](const CBinSorter& s) { return s.ActivateTestRejectBinRetest; },
            [](CBinSorter& s, bool on) { s.SetActivateTestRejectBinRetest(on); });
    // Assigns the field directly where most tester rows call a Set method, so the lambda itself
    // does nothing beyond changing the settings object.
    row(&F::cbActivateBucketDrawer, "cbActivateBucketDrawer", kS1,
        "Activate Bucket Drawer Feature (for Sorter)")
        .Audit(B::BucketDrawer, "Software - Bucket Drawer Feature")
        .Value(
            Settings, [](const G& g) { return g.ActivateBucketDrawer; },
            [](G& g, bool on) { g.ActivateBucketDrawer = on; });
    // The block's own values; OK saves them in one call after its numbers.
    row(&F::cbActivateHYBFeature, "cbActivateHYBFeature", kS1, "Activate High Yield Bin Feature")
        .Audit(B::HighYieldBin, kHybPage)
        .Value(
            HighYield, [](const CPLCHYBDB& h) { return h.Activated; },
            [](CPLCHYBDB& h, bool on) { h.Activated = on; });
    // Marked hidden, yet it keeps its audit page and value functions, so the flag remains part of
    // the high yield bin block.
    row(&F::cbActivateManualAssignTestBinFeature, "cbActivateManualAssignTestBinFeature", kS1,
        "Activate Manual Assign Test Bin Number (Optional)")
        .Hidden()
        .Audit(B::HighYieldBin, kHybPage)
        .Value(
            HighYield, [](const CPLCHYBDB& h) { return h.ActivateHYBManualAssignTestBinNo; },
            [](CPLCHYBDB& h, bool on) { h.ActivateHYBManualAssignTestBinNo = on; });
    // This row and the next go through Set methods and carry their own block, unlike the two
    // above, whose plain fields are saved together. Moving them into the HighYieldBin block would
    // mix the two ways of storing.
    row(&F::cbActivateHYBMapByGoodYieldCalc, "cbActivateHYBMapByGoodYieldCalc", kS1,
        "Activate High Yield Bin Mapping By Good Yield Calc")
        .Audit(B::HighYieldBinMapping, kHybPage)
        .Value(
            HighYield, [](const CPLCHYBDB& h) { return h.ActivateHYBMapByGoodYieldCalc; },
            [](CPLCHYBDB& h, bool on) { h.SetActivateHYBMapByGoodYieldCalc(on); });
    row(&F::cbActivateHYBSpecialMapping, "cbActivateHYBSpecialMapping", kS1,
        "Activate HYB Special Mapping")
        .Audit(B::HighYieldBinMapping, kHybPage)
        .Value(
            HighYield, [](const CPLCHYBDB& h) { return h.ActivateHYBSpecialMapping; },
            [](CPLCHYBDB& h, bool on) { h.SetActivateHYBSpecialMapping(on); });
    // This row and the next two switch separate flags of one vision reject sorter. They share a
    // block but write to different audit pages, so the log shows which of the three was changed.
    row(&F::cbActivateVisionRejectBinFeature, "cbActivateVisionRejectBinFeature", kS1,
        "Activate Vision Reject Bin Feature")
        .Audit(B::VisionReject, "Software - Vision Reject Bin Feature")
        .Value(
            VisionReject, [](const CVisionRejectBinSorter& v) { return v.Activated; },
            [](CVisionRejectBinSorter& v, bool on) { v.SetActivated(on); });
    // Only the pusher flag is touched; turning off the vision reject feature through the row above
    // leaves this value unchanged in these functions.
    row(&F::cbActivatedVisionPusher, "cbActivatedVisionPusher", kS1,
        "Activate Manual Mode Pusher Control (* OPTIONAL *)")
        .Audit(B::VisionReject, "Software - Vision Pusher")
        .Value(
            VisionReject, [](const CVisionRejectBinSorter& v) { return v.ActivatedVisionPusher; },
            [](CVisionRejectBinSorter& v, bool on) { v.SetActivatedVisionPusher(on); });
    // The scan flag is called ActivateBinScan here and on COtherRejectBinSorter as well; the
    // finder decides which sorter is meant.
    row(&F::cbActivateVisionRejectBinScan, "cbActivateVisionRejectBinScan", kS1,
        "Activate Vision Reject Bin Scan")
        .Audit(B::VisionReject, "Software - Vision Bin Scan")
        .Value(
            VisionReject, [](const CVisionRejectBinSorter& v) { return v.ActivateBinScan; },
            [](CVisionRejectBinSorter& v, bool on) { v.SetActivateBinScan(on); });
    // The settings object's values; OK saves each group in one call after its path or number.
    row(&F::cbActivateReelScanInfoReport, "cbActivateReelScanInfoReport", kS1,
        "Activate Reel Scanning Info Report (* Optional *)")
        .CustomerOne()
        .Audit(B::ReelScanInfo, kReelScanPage)
        .Value(
            Settings, [](const G& g) { return g.ReelScanInfoActivated; },
            [](G& g, bool on) { g.ReelScanInfoActivated = on; });
    // Shares the audit page of the reel scanning report above but not its block, so the two are
    // separate groups that appear under one heading.
    row(&F::cbActivateLogEndReelTime, "cbActivateLogEndReelTime", kS1,
        "Activate Log End Reel Time (*Optional)")
        .CustomerOne()
        .Audit(B::LogEndReelTime, kReelScanPage)
        .Value(
            Settings, [](const G& g) { return g.ActivateLogEndReelTime; },
            [](G& g, bool on) { g.ActivateLogEndReelTime = on; });
    // The value lives on CMachineData, not on the settings object used by the rows before it. The
    // explicit bool makes the lambda return a plain bool whatever type the member has.
    row(&F::cbActivatePartialReelRemovalFeature, "cbActivatePartialReelRemovalFeature", kS1,
        "Activate Partial Reel Removal Feature (* Optional *)")
        .CustomerOne()
        .Audit(B::PartialReelRemoval, kPartialReelPage)
        .Value(
            MachineData,
            [](const CMachineData& m) { return bool(m.ActivatePartialReelRemovalFeature); },
            [](CMachineData& m, bool on) { m.ActivatePartialReelRemovalFeature = on; });
    // Hidden, but in the same block as the partial reel removal switch, so the two belong to one
    // group when the values are handled.
    row(&F::cbActivateCheckOnMcRunMode, "cbActivateCheckOnMcRunMode", kS1,
        "Activate Check On Machine Run Mode (* Optional *)")
        .Hidden()
        .Audit(B::PartialReelRemoval, kPartialReelPage)
        .Value(
            MachineData, [](const CMachineData& m) { return bool(m.ActivateCheckOnMcRunMode); },
            [](CMachineData& m, bool on) { m.ActivateCheckOnMcRunMode = on; });

    // ---- Software 2 ----
    row(&F::cbActivateAutoLogOffOptionForHigherLevel, "cbActivateAutoLogOffOptionForHigherLevel",
        kS2, "Activate Auto Log Off Option For Higher Level")
        .CustomerOne()
        .Audit(B::AutoLogOff, "Software - Auto Log Off For Higher Level Activation")
        .Value(
            Settings, [](const G& g) { return g.ActivateUiAutoLogOffForHigherLevel; },
            [](G& g, bool on) { g.ActivateUiAutoLogOffForHigherLevel = on; });
    // One box for the six test-station loggers: its code stands beside the rows.
    row(&F::cbActivateTestBinDataLogger, "cbActivateTestBinDataLogger", kS2,
        "Activate Test Bin Data Logger via EOT Signal (* Optional *)")
        .CustomerOne();
    // A plain settings field again, with a block of its own, so a change here is kept apart from
    // the bin data logger rows around it.
    row(&F::cbActivateTapeScannerLogUpload, "cbActivateTapeScannerLogUpload", kS2,
        "Activate Tape Scanner Log Upload (* Optional *)")
        .CustomerOne()
        .Audit(B::TapeScannerLog, "Software - Tape Scanner Log Report Feature")
        .Value(
            Settings, [](const G& g) { return g.ActivateTapeScannerLogUpload; },
            [](G& g, bool on) { g.ActivateTapeScannerLogUpload = on; });
    row(&F::cbActivateCheckNetworkPresentAtNewOrEndLot,
        "cbActivateCheckNetworkPresentAtNewOrEndLot", kS2,
        "Activate Check Network Present At New Or EndLot (*Optional)")
        .CustomerOne()
        .Audit(B::CheckNetwork, "Software - Check Network Present At New Or End Lot (*Optional")
        .Value(
            Settings, [](const G& g) { return g.ActivateCheckNetworkPresentAtNewOrEndLot; },
            [](G& g, bool on) { g.ActivateCheckNetworkPresentAtNewOrEndLot = on; });
    // Both directions use the logger's methods, as its state is not read as a field. The finder
    // gives null without the summary log window, so this switch depends on that window and not on
    // the tester's.
    row(&F::cbActivateVisionBinDataLogger, "cbActivateVisionBinDataLogger", kS2,
        "Activate Vision Bin Data Logger via EOT Signal (* Optional *)")
        .CustomerOne()
        .Audit(B::VisionLogger, "Software - Vision1 Bin Data Logger via EOT Signal Activation")
        .Value(
            VisionLogger, [](const CVisionBinDataLogger& l) { return l.Activated(); },
            [](CVisionBinDataLogger& l, bool on) { l.SetActivated(on); });
    // The functions only record the choice in the settings object; no processor core is assigned
    // here.
    row(&F::cbActivateProcessorCoreAssignmentForSoftPLC,
        "cbActivateProcessorCoreAssignmentForSoftPLC", kS2,
        "Activate Processor Core Assignment for SoftPLC (* Optional *)")
        .CustomerOne()
        .Audit(B::ProcessorCore,
               "Software - Activate Processor Core Assignment for SoftPLC (* Optional *)")
        .Value(
            Settings, [](const G& g) { return g.ActivateProcessorCoreAssignmentForSoftPLC; },
            [](G& g, bool on) { g.ActivateProcessorCoreAssignmentForSoftPLC = on; });
    // This row and the next share a block and therefore pass a third audit text, "Handler Multi
    // Bin" here and "Merge Multi Result" there, which tells the two apart.
    row(&F::cbActivateHandlerBinMultiBin, "cbActivateHandlerBinMultiBin", kS2,
        "Activate Handler Bin Multi Bin")
        .Audit(B::HandlerBin, "Software - Activate Handler Multi Bin (* Optional *)",
               "Handler Multi Bin")
        .Value(
            Handler, [](const CHandlerBinSorter& h) { return h.Activated; },
            [](CHandlerBinSorter& h, bool on) { h.SetActivated(on); });
    // Merging is a flag of its own beside Activated on the same handler sorter, so either can be
    // set without changing the other.
    row(&F::cbActivateMergeMultipleBinResult, "cbActivateMergeMultipleBinResult", kS2,
        "Activate Merge Multiple Bin Result")
        .Audit(B::HandlerBin, "Software - Activate Merge Multi Result (* Optional *)",
               "Merge Multi Result")
        .Value(
            Handler, [](const CHandlerBinSorter& h) { return h.ActivateMultiResult; },
            [](CHandlerBinSorter& h, bool on) { h.SetActivateMultiResult(on); });
    // Follows the pattern of the vision reject rows with a different sorter: one row for the
    // feature, one for its scan, both in one block with separate audit pages.
    row(&F::cbActivateOtherRejectBinFeature, "cbActivateOtherRejectBinFeature", kS2,
        "Activate Other Reject Bin Feature")
        .Audit(B::OtherReject, "Software - Other Reject Bin Feature")
        .Value(
            OtherReject, [](const COtherRejectBinSorter& o) { return o.Activated; },
            [](COtherRejectBinSorter& o, bool on) { o.SetActivated(on); });
    // Changes only the scan flag of the other reject sorter; the feature flag set by the row above
    // stays as it is.
    row(&F::cbActivateOtherRejectBinScan, "cbActivateOtherRejectBinScan", kS2,
        "Activate Other Reject Bin Scan")
        .Audit(B::OtherReject, "Software - Other Bin Scan")
        .Value(
            OtherReject, [](const COtherRejectBinSorter& o) { return o.ActivateBinScan; },
            [](COtherRejectBinSorter& o, bool on) { o.SetActivateBinScan(on); });

    // ---- Software - Lot Management (customer 1 only: OK hands any other customer "off") ----
    row(&F::cbLotManagement, "cbLotManagement", kLm, "Activate Lot Management Feature")
        .Audit(B::LotManagement, kLmPage)
        .Value(
            Lots, [](const CLotManagement& l) { return l.ActivateLotManagement; },
            [](CLotManagement& l, bool on) { l.SetActivateLotManagement(on); });
    // Covers both retape (T_) and test and tape (S_). The last row of this page handles S_ alone
    // through a different flag, so the two must not be taken for one another.
    row(&F::cbRetapeOrTestNTapeOption, "cbRetapeOrTestNTapeOption", kLm,
        "Activate Retape (T_) / Test and Tape (S_) Using Sorter Lot Traveler (*Optional and ONLY "
        "applicable for special product)")
        .Audit(B::LotManagement, kLmPage)
        .Value(
            Lots, [](const CLotManagement& l) { return l.ActivateRetapeOrTestNTapeOption; },
            [](CLotManagement& l, bool on) { l.SetActivateRetapeOrTestNTapeOption(on); });
    // Held by the lot management object, while the SQL server recipe switch below sits on the
    // station's database link. The two recipe options therefore depend on different windows being
    // there.
    row(&F::cbTHServerRecipeManagement, "cbTHServerRecipeManagement", kLm,
        "Activate TH Server Recipe Management (*Optional)")
        .Audit(B::ThServerRecipe, kLmPage)
        .Value(
            Lots, [](const CLotManagement& l) { return l.ActivateTHServerRecipeManagement; },
            [](CLotManagement& l, bool on) { l.SetActivateTHServerRecipeManagement(on); });
    // Uses the lot management object like its neighbours but has a separate block, so it is
    // handled apart from the main lot management switches.
    row(&F::cbActivateMultiTesterIpcAutolink, "cbActivateMultiTesterIpcAutolink", kLm,
        "Activate Multi Tester IPC Autolink (*Optional and ONLY applicable for special product)")
        .Audit(B::TesterAutolink, kLmPage)
        .Value(
            Lots, [](const CLotManagement& l) { return l.ActivateMultiTesterIpcAutolink; },
            [](CLotManagement& l, bool on) { l.SetActivateMultiTesterIpcAutolink(on); });
    // The object comes from the main station, so this row works without a tester window. The field
    // read and the method that writes it have different names: ActivateSqlServerRecipeManagement
    // and SetActivateRecipeManagement.
    row(&F::cbSqlServerRecipeManagement, "cbSqlServerRecipeManagement", kLm,
        "Activate Sql Server Recipe Management (*Optional)")
        .Audit(B::SqlRecipe, kSqlPage)
        .Value(
            RecipeLink,
            [](const CSqlServerManager& s) { return s.ActivateSqlServerRecipeManagement; },
            [](CSqlServerManager& s, bool on) { s.SetActivateRecipeManagement(on); });
    row(&F::cbActivatePrioritySelectionToMcID, "cbActivatePrioritySelectionToMcID", kLm,
        "Activate Priority Selection According To Machine ID")
        .Audit(B::SqlPriority, kSqlPage)
        .Value(
            RecipeLink,
            [](const CSqlServerManager& s) {
                // Pairs with SetActivatePriorityByMachineId below, another field whose setter is
                // named differently, so searching for the field name alone does not find the place
                // where it is written.
                return s.ActivatePrioritySelectionAccordingToMachineID;
            },
            [](CSqlServerManager& s, bool on) { s.SetActivatePriorityByMachineId(on); });
    // Has its own flag and its own block, separate from the combined T_ and S_ option above,
    // though both write to the same audit page.
    row(&F::cbTestNTapeUsingSorterLotTravelerOption, "cbTestNTapeUsingSorterLotTravelerOption", kLm,
        "Activate Test and Tape (S_) Using Sorter Lot Traveler (*Optional and ONLY applicable for "
        "special product)")
        .Audit(B::SorterLotTraveler, kLmPage)
        .Value(
            Lots, [](const CLotManagement& l) { return l.ActivateTestNTapeUsingSorterLotTraveler; },
            [](CLotManagement& l, bool on) { l.SetActivateTestNTapeUsingSorterLotTraveler(on); });
    return rows;
}

}  // namespace

// The one way in from outside to the finished table. Callers get a read-only reference that stays
// valid until the program ends, so they may keep pointers to rows, which is not possible while
// MakeRows is still adding them.
const std::vector<SwitchRow>& SwitchRows()
{
    // Built on the first call and only once, even if two threads arrive together, as the language
    // guarantees for a local static. Later changes to windows or settings need no rebuild, because
    // the rows look their objects up through the finders.
    static const std::vector<SwitchRow> rows = MakeRows();
    return rows;
}

}  // namespace modulesetup
