/*
 * Builds the module setup window from tables: design rows for its controls, rules its check boxes
 * enforce on each other, and feature items for the audit trail. The tables name controls by
 * pointer to member, so they hold no window; the form is passed in when a row is used. AddRows
 * only appends rows, and BindRules follows the control pointers, so the controls must have been
 * made in between. BindRules sends clicks to the form's RuleBoxClick, and RunRule then carries out
 * what the tables hold for one box. AddFeatureItems pairs the values the owners hold now with what
 * the boxes show, so it has to run before the boxes are stored. The rule table, the item table and
 * the set of running rules are function statics shared by the whole program.
 */
#include "ui/setup/ModuleSetupRules.h"

#include "core/GlobalVariable.h"
#include "links/scan/Detape.h"
#include "links/tester/TestTCPIP.h"
#include "model/BinSorter.h"
#include "model/FlexiBin.h"
#include "model/OtherRejectBinSorter.h"
#include "model/QuelmMaster.h"
#include "platform/vcl/Dialogs.h"
#include "ui/manual/ModuleTimer.h"
#include "ui/setup/ModuleSetupPatterns.h"
#include "ui/setup/ModuleSetupSharedRules.h"

#include <functional>
#include <optional>
#include <set>

namespace {

using F = TfrmModuleSetupForm;
using vcl::TCheckBox;
using vcl::TMaskEdit;

// ---- Design ----

// Check boxes of one sheet, placed one under the other from `top` in the column at `x`.
struct Column {
    // The caller's list, held by reference: Box and Masked append to it, so two columns on one
    // page can fill the same list, and the list must outlive the column.
    std::vector<vcl::design::Row<F>>& rows;
    const char* sheet;
    // x stays put while y is a cursor that moves down 22 with each row added. A column begun at y
    // 8 puts its first row at 8, its second at 30 and its eighth at 162.
    int x, y;
    // A row's width, and a masked edit's label's: a row clear of any other column may take more.
    int width = 360, labelWidth = 220;
    // A row that is not visible moves the cursor too, so hiding a box leaves a gap and does not
    // shift the rows under it. Width is read at the time of the call: changing it affects later
    // rows only.
    void Box(TCheckBox* F::*member, const char* name, const char* caption,
             const char* hint = nullptr, bool visible = true)
    {
        auto row = vcl::design::MakeMemberRow<TCheckBox>(member, name)
                       .In(sheet)
                       .Caption(caption)
                       .Bounds(x, y, width, 20)
                       .Visible(visible);
        // Without a text neither the hint nor its display is switched on.
        if (hint) row.Hint(hint).ShowHint(true);
        rows.push_back(std::move(row));
        y += 22;
    }
    // Makes two rows, a label named after the edit with "lbl" in front and the edit itself, both
    // on the same line and shown or hidden together. The label has no member on the form. The edit
    // starts 10 past the label's width: in a column at x 390 with the default 220 it runs from 620
    // to 680.
    void Masked(TMaskEdit* F::*member, const char* name, const char* label, const char* mask,
                bool visible = true)
    {
        rows.push_back(vcl::design::MakeRow<vcl::TLabel, F>((std::string("lbl") + name).c_str())
                           .In(sheet)
                           .Caption(label)
                           .Bounds(x, y + 2, labelWidth, 18)
                           .Visible(visible));
        // The initialiser keeps only the pointer to the mask and not a copy of its characters, so
        // callers must pass a text that lives on, as the string literals here do.
        rows.push_back(vcl::design::MakeMemberRow<TMaskEdit>(member, name)
                           .In(sheet)
                           .Bounds(x + labelWidth + 10, y, 60, 20)
                           .Visible(visible)
                           .Init([mask](TMaskEdit& e) { e.setEditMask(mask); }));
        y += 22;
    }
};

// Station boxes "Station No #" of a group.
template <size_t N>
void Stations(std::vector<vcl::design::Row<F>>& rows, std::array<TCheckBox*, N> F::*member,
              const char* pattern, const char* parent, int x, int y)
{
    // The array's size sets how many boxes there are, numbered from 1, and the number replaces the
    // # in name and caption. Box n stands at y + 22 * n, which leaves room for the group's title:
    // with y 4 the first box is at 26 and the sixth at 136.
    rows.push_back(vcl::design::MakeArrayRow(member, pattern, 1, int(N))
                       .In(parent)
                       .Caption("Station No #")
                       .Init([x, y](TCheckBox& c, int n) { c.SetBounds(x, y + 22 * n, 150, 20); }));
}

// No member of the form points to such a group. Its name is the only link: the rows inside it give
// the same text to In, so a renamed group needs those rows changed with it.
void Group(std::vector<vcl::design::Row<F>>& rows, const char* name, const char* sheet,
           const char* caption, int x, int y, int w, int h)
{
    rows.push_back(vcl::design::MakeRow<vcl::TGroupBox, F>(name).In(sheet).Caption(caption).Bounds(
        x, y, w, h));
}

// The position of a text in the list is the ItemIndex of that choice, counted from 0, so "2 (8mm)"
// of the pitch group is 1. Inserting or reordering texts changes what an index means to code that
// reads or sets it.
void Radio(std::vector<vcl::design::Row<F>>& rows, vcl::TRadioGroup* F::*member, const char* name,
           const char* sheet, const char* caption, std::vector<const char*> items, int x, int y,
           int w, int h)
{
    // The initialiser takes its own copy of the list, because the row outlives this call and a
    // reference to the parameter would dangle.
    rows.push_back(vcl::design::MakeMemberRow<vcl::TRadioGroup>(member, name)
                       .In(sheet)
                       .Caption(caption)
                       .Bounds(x, y, w, h)
                       .Init([items](vcl::TRadioGroup& g) {
                           for (const char* i : items) g.Items()->Add(i);
                       }));
}

// ---- Rules ----

struct Step {
    // True means the box has to be refused, not that it is allowed: a condition that holds unticks
    // the box and shows the text.
    std::function<bool(const F&)> when;
    const char* text;
    const char* caption;
};

// What one box enforces: first its refusals in table order, then the follow-up.
struct Rule {
    TCheckBox* F::*box;
    // May be empty, for a box that has only a follow-up.
    std::vector<Step> steps;
    // Optional. It also runs after a refusal, so it must read the box as it stands by then and not
    // assume that it is ticked.
    std::function<void(F&)> after{};
};

// These conditions read the boxes on the window and not the owners' flags, so a tick that has not
// been saved yet already counts.
bool QmOff(const F& f) { return !f.cbSoftwareQuelmMaster->Checked(); }
bool DetapeOn(const F& f) { return f.cbDetapeActivated->Checked(); }
bool ReelAbortOn(const F& f) { return f.cbPartialOrFullReelAbortFeature->Checked(); }
bool UnitIdOn(const F& f) { return f.cbPartialOrFullReelAbortFeatureWithUnitIDInTape->Checked(); }
// Until the bin barcode object is bound its scanner is not known to be off: a stored switch is
// not taken away for want of it.
bool ScannerOff(const F& f)
{
    // The first half also protects the call: invoking an empty std::function throws.
    return f.Links.BinScannerActivated && !f.Links.BinScannerActivated();
}

// Takes the tick back from the box that was clicked and leaves the other side as it is. The shared
// check needs to know which side is asking, hence the comparison with the box of turret A.
void TurretSide(F& f, TCheckBox* box, TCheckBox* other)
{
    if (modulesetup::TurretSideRefused(box == f.cbDisableTurretA, box->Checked(), other->Checked()))
        box->setChecked(false);
}

// Shared by the rows that use the same wording. The row for the abort with UnitID spells out its
// own text for a missing QM.
constexpr const char* kQmFirst = "QM must be activate first before check this !!";
// Used by both reel abort rows, each under its own caption.
constexpr const char* kDetapeOn =
    "Detape feature activated!!\nPlease un-check Detape feature first before check this!!";
constexpr const char* kScanner = "Please activate Bin Handheld Scanner before check this !!";

// Reel abort, reel abort with UnitID and Detape exclude one another: each needs QM ticked and
// lists the other two as refusals. With QM and Detape ticked, a tick on reel abort passes QmOff,
// meets DetapeOn and is taken back, while Detape stays. A condition is tested when the row's own
// box changes.
const std::vector<Rule>& Rules()
{
    // Built at the first call and constant from then on. RunRule can be entered again while it
    // walks this table, which is harmless to the loop because nothing adds or removes rows.
    static const std::vector<Rule> rules = {
        {&F::cbPartialOrFullReelAbortFeature,
         {{QmOff, kQmFirst, "Partial / Full Reel Feature"},
          {DetapeOn, kDetapeOn, "Partial / Full Reel Feature"},
          {UnitIdOn,
           "Partial Reel Abort With UnitID in Tape feature activated!!\nPlease un-check first "
           "before check this!!",
           "Partial / Full Reel Feature"}}},
        {&F::cbDetapeActivated,
         {{QmOff, kQmFirst, "Detape Feature"},
          {ReelAbortOn,
           "Partial / Full Reel Abort feature activated!!\nPlease un-check first before check "
           "this!!",
           "Detape Feature"},
          {UnitIdOn,
           "Partial / Full Reel Abort With UnitID feature activated!!\nPlease un-check first "
           "before check this!!",
           "Detape Feature"}}},
        {&F::cbPartialOrFullReelAbortFeatureWithUnitIDInTape,
         {{QmOff, "QM must be activate before check this !!",
           "Partial / Full Reel Feature With UnitID"},
          {ReelAbortOn,
           "Partial Or Full Reel Abort Feature activated!!\nPlease un-check this feature first "
           "before check this!!",
           "Partial / Full Reel Feature With UnitID"},
          {DetapeOn, kDetapeOn, "Partial / Full Reel Feature With UnitID"}}},
        {&F::cbForceNewTapeReelScan,
         {{[](const F& f) { return !UnitIdOn(f); },
           "Tape Abort Feature [*Optional For SECSGEM UnitID Datalog or New Reel Scan Feature] "
           "must be activate before check this !",
           "Tape Abort Feature"}}},
        {&F::cbQMBinSummaryReportFeature, {{QmOff, kQmFirst, "QM Bin Summary Report Feature"}}},
        {&F::cbFlexiBinSorterActivated, {{QmOff, kQmFirst, "Flexibin Sorter Feature"}}},
        {&F::cbSmartBinActivated,
         {{QmOff, kQmFirst, "Flexi Smart Feature"}},
         [](F& f) { f.cbFlexiBinSorterActivated->setChecked(f.cbSmartBinActivated->Checked()); }},
        {&F::cbTrolleyExchange,
         {{[](const F& f) { return f.Links.LotOpen && f.Links.LotOpen(); },
           "Please END this lot first before check this feature !!", "Trolley Exchange Feature"},
          {ScannerOff, kScanner, "Trolley Exchange Feature"}}},
        {&F::cbOtherRejectOrSpecialBinWtBinScanFeature,
         {{ScannerOff, kScanner, "Other Reject Or Special Bin Label Scan With Bin Scan Feature"}}},
        {&F::cbTapeStationReportActivation,
         {},
         [](F& f) {
             // Read once at the start, so that the five controls below follow the same state even
             // though the box may be changed further down.
             const bool on = f.cbTapeStationReportActivation->Checked();
             // The list type is written out because the controls are of different classes; a bare
             // braced list would have no common type to deduce.
             for (vcl::TControl* c : std::initializer_list<vcl::TControl*>{
                      f.lblEmptyPocketRateThreshold, f.meditEmptyPocketRateThreshold,
                      f.editQMShareTapeDatalogPath, f.btnBrowseQMShareTapeDatalogPath,
                      f.btnClearQMShareTapeDatalogPath})
                 c->setVisible(on);
             // The report conflicts with these three features. With none of them ticked there is
             // nothing to settle and the click stands.
             if (!DetapeOn(f) && !ReelAbortOn(f) && !UnitIdOn(f)) return;
             for (TCheckBox* b : {f.cbDetapeActivated, f.cbPartialOrFullReelAbortFeature,
                                  f.cbPartialOrFullReelAbortFeatureWithUnitIDInTape,
                                  f.cbTapeStationReportActivation})
                 b->setChecked(false);
             vcl::Dialogs::MessageBox(
                 "Please un-check Detape or Partial Reel Abort feature first before check this!!",
                 "Tape Station Report Feature", vcl::MB_OK | vcl::MB_ICONWARNING);
         }},
        // As the primary's: unticking the host file link unticks its debug mode.
        {&F::cbSoftwareOrvonet,
         {},
         [](F& f) {
             if (!f.cbSoftwareOrvonet->Checked()) f.cbSoftwareOrvonetDebug->setChecked(false);
         }},
        // The primary's: a reminder while the Software page shows, one turret side at a time.
        {&F::cbFlexiBinActivated,
         {},
         [](F& f) {
             // The last argument tells whether the page holding both boxes, ctlTab8, is in front.
             // When code sets the box while another page is showing, it is false.
             modulesetup::WarnFlexiBinWithoutRs232(
                 f.cbFlexiBinActivated->Checked(), f.cbRS232TestResultActivated->Checked(),
                 f.ctlPageCtrlModuleSetup->ActivePage() == f.Sheets[8]);
         }},
        {&F::cbDisableTurretA,
         {},
         [](F& f) { TurretSide(f, f.cbDisableTurretA, f.cbDisableTurretB); }},
        {&F::cbDisableTurretB,
         {},
         [](F& f) { TurretSide(f, f.cbDisableTurretB, f.cbDisableTurretA); }},
    };
    return rules;
}

// The boxes whose rule is running (GUI thread only).
std::set<const TCheckBox*>& Running()
{
    // Holds box addresses and not a single flag, because rules nest: ticking Smart Bin sets the
    // FlexiBin Sorter box, whose own rule then runs while the first is unfinished. Both boxes are
    // in the set at that moment, and only a repeat for the same box is held back.
    static std::set<const TCheckBox*> running;
    return running;
}

// ---- Audit of the features ----

struct FeatureItem {
    // The page text of the audit item, passed through PagePattern first.
    const char* page;
    // Rows with an edit must give one, since an edit has no caption to fall back on.
    const char* label;  // nullptr: the box's caption
    // A row sets either this or edit, never both. AddFeatureItems tests box first and takes a row
    // without one as a number.
    TCheckBox* F::*box = nullptr;
    TMaskEdit* F::*edit = nullptr;
    // The value held by the feature's owner, to compare with the control. No value means that the
    // owner is not bound, and the row then gives no audit item; flags come as 0 or 1.
    std::function<std::optional<long long>(const F&)> before;
};

// Makes a reader for a value of one linked object. It keeps the pointer to the link's member and
// not the object, and looks the object up in the form at each call. That matters because the item
// table is built only once: an object bound or replaced later is still found.
template <class O>
std::function<std::optional<long long>(const F&)> From(O* TModuleSetupFormLinks::*owner,
                                                       std::function<long long(const O&)> read)
{
    return [owner, read](const F& f) -> std::optional<long long> {
        // An unbound object gives no value instead of 0, so a missing owner is not reported as a
        // feature that was switched off.
        if (const O* o = f.Links.*owner) return read(*o);
        return std::nullopt;
    };
}

// The same for a yes/no hook. The hook too is looked up at each call, and an unbound one gives no
// value instead of "off".
std::function<std::optional<long long>(const F&)> Hook(
    std::function<bool()> TModuleSetupFormLinks::*hook)
{
    return [hook](const F& f) -> std::optional<long long> {
        if (!(f.Links.*hook)) return std::nullopt;
        return (f.Links.*hook)() ? 1 : 0;
    };
}

const std::vector<FeatureItem>& FeatureItems()
{
    using L = TModuleSetupFormLinks;
    using QM = CQuelmMaster;
    using FB = CFlexiBin;
    using OR = COtherRejectBinSorter;
    using BS = CBinSorter;
    // The small helpers below turn a member of one owner into a reader, so that a table row needs
    // to name only the member. The member pointer is copied into the reader, so nothing refers
    // back to these locals once the table is built.
    auto qm = [](bool QM::*m) {
        return From<QM>(&L::QuelmMaster, [m](const QM& o) { return o.*m; });
    };
    // The member's type is left open, so one helper serves both switches and numbers: Activated
    // comes out as 0 or 1, BinFullReachThreshold as its value.
    auto fb = [](auto FB::*m) {
        return From<FB>(&L::FlexiBin, [m](const FB& o) { return (long long)(o.*m); });
    };
    auto orb = [](auto OR::*m) {
        return From<OR>(&L::OtherReject, [m](const OR& o) { return (long long)(o.*m); });
    };
    auto bs = [](auto BS::*m) {
        return From<BS>(&L::BinSorter, [m](const BS& o) { return (long long)(o.*m); });
    };
    auto dt = [](auto CDetape::*m) {
        return From<CDetape>(&L::Detape, [m](const CDetape& o) { return (long long)(o.*m); });
    };
    // For flags that belong to the class and not to an object. There is no owner that could be
    // unbound, so these rows always have a value.
    auto shared = [](std::atomic<bool>* flag) {
        return [flag](const F&) -> std::optional<long long> { return flag->load(); };
    };
    // Serves the auto-load switch in the last row. The six motor switches themselves are added by
    // AddFeatureItems.
    auto hiwin = [](bool TGlobalVariable::*m) {
        return From<TGlobalVariable>(&L::Settings, [m](const TGlobalVariable& g) { return g.*m; });
    };
    // The order of the rows is the order of the audit items. The auto-load row must stay last,
    // because AddFeatureItems finds the place for the six HIWIN motor items by the last index; a
    // row added after it would move them. New rows belong above it.
    static const std::vector<FeatureItem> items = {
        {"Software", nullptr, &F::cbSoftwareOrvonet, nullptr, Hook(&L::HostLinkActive)},
        {"Software", nullptr, &F::cbSoftwareOrvonetDebug, nullptr, Hook(&L::HostLinkDebug)},
        {"Software", nullptr, &F::cbSoftwareDualLotMgmt, nullptr, Hook(&L::DualLotActive)},
        {"Software", nullptr, &F::cbSoftwareQuelmMaster, nullptr, qm(&QM::Activated)},
        {"Software", nullptr, &F::cbPreRunEndHandlerClear, nullptr, qm(&QM::PreRunEndHandlerClear)},
        {"Software", nullptr, &F::cbPreRunEndWtZNStartLot, nullptr, qm(&QM::PreRunEndWtZNStartLot)},
        {"Software", nullptr, &F::cbPartialOrFullReelAbortFeature, nullptr,
         qm(&QM::PartialOrFullReelAbortFeature)},
        {"Software", nullptr, &F::cbPartialOrFullReelAbortFeatureWithUnitIDInTape, nullptr,
         qm(&QM::PartialOrFullReelAbortFeatureWithUnitIDInTape)},
        {"Software", nullptr, &F::cbFlexiBinActivated, nullptr, fb(&FB::Activated)},
        {"Software", nullptr, &F::cbRS232TestResultActivated, nullptr,
         fb(&FB::RS232TestResultActivated)},
        {"Software", nullptr, &F::cbFlexiBinSorterActivated, nullptr, fb(&FB::SorterActivated)},
        {"Software", nullptr, &F::cbPrintLocBin, nullptr, fb(&FB::PrintLocBin)},
        {"Software", nullptr, &F::cbEOTOptions, nullptr, shared(&TTestTCPIP::IOEOT)},
        {"Software", nullptr, &F::cbActivateTesterFullTcpFeature, nullptr,
         shared(&TTestTCPIP::ActivateTesterFullTcpIpFeature)},
        {"Software - Smart Bin", nullptr, &F::cbSmartBinActivated, nullptr,
         fb(&FB::SmartBinActivated)},
        {"Bin Full Reach Threshold", "Bin Full Reach Threshold", nullptr,
         &F::meditBinFullReachThreshold, fb(&FB::BinFullReachThreshold)},
        {"Software - Detape", nullptr, &F::cbDetapeActivated, nullptr,
         dt(&CDetape::DetapeActivated)},
        {"Software - Detape - Minimum Consecutive Empty Pocket Between Splice",
         "Minimum Consecutive Empty Pocket Between Splice", nullptr,
         &F::meditMinConsecutiveEmptyPocketBetweenSplice,
         dt(&CDetape::MinConsecutiveEmptyPocketBetweenSplice)},
        {"Software - Detape - Maximum Consecutive Empty Pocket Between Splice",
         "Maximum Consecutive Empty Pocket Between Splice", nullptr,
         &F::meditMaxConsecutiveEmptyPocketBetweenSplice,
         dt(&CDetape::MaxConsecutiveEmptyPocketBetweenSplice)},
        {"Software - Trolley Exchange Feature", nullptr, &F::cbTrolleyExchange, nullptr,
         Hook(&L::TrolleyExchange)},
        {"Software - Other Reject Or Special Bin Feature", nullptr,
         &F::cbOtherRejectOrSpecialBinFeature, nullptr, orb(&OR::Activated)},
        {"Software", nullptr, &F::cbActivateDunmirFormat, nullptr, qm(&QM::ActivateDunmirFormat)},
        {"Software", nullptr, &F::cbForceNewTapeReelScan, nullptr, qm(&QM::ForceNewTapeReelScan)},
        {"Software - QM Bin Summary Report Feature", nullptr, &F::cbQMBinSummaryReportFeature,
         nullptr, qm(&QM::ActivateQMBinSummaryReport)},
        {"Software - Other Reject Or Special Bin Feature", nullptr,
         &F::cbOtherRejectOrSpecialBinWtBinScanFeature, nullptr, orb(&OR::ActivateBinScan)},
        {"Software - Vision Reject Retest Activation", nullptr, &F::cbActivateVisionRejectBinRetest,
         nullptr, orb(&OR::ActivateVisionRejectBinRetest)},
        {"Software - Purge Bin Retest Activation", nullptr, &F::cbActivatePurgeBinRetest, nullptr,
         orb(&OR::ActivatePurgeBinRetest)},
        {"Software - Test Reject Retest Activation", nullptr, &F::cbActivateTestRejectBinRetest,
         nullptr, bs(&BS::ActivateTestRejectBinRetest)},
        {"Software - Vision Reject Retest Percentage Limit",
         "Vision Reject Retest Percentage Limit", nullptr,
         &F::meditVisionRejectBinRetestPercentageLimit,
         orb(&OR::VisionRejectBinRetestPercentageLimit)},
        {"Software - Vision Reject Retest Qty Limit", "Vision Reject Retest Qty Limit", nullptr,
         &F::meditVisionRejectBinRetestQtyLimit, orb(&OR::VisionRejectBinRetestQtyLimit)},
        {"Software - Purge Bin Retest Percentage Limit", "Purge Bin Retest Percentage Limit",
         nullptr, &F::meditPurgeBinRetestPercentageLimit, orb(&OR::PurgeBinRetestPercentageLimit)},
        {"Software - Purge Bin Retest Qty Limit", "Purge Bin Retest Qty Limit", nullptr,
         &F::meditPurgeBinRetestQtyLimit, orb(&OR::PurgeBinRetestQtyLimit)},
        {"Software - Test Reject Retest Percentage Limit", "Test Reject Retest Percentage Limit",
         nullptr, &F::meditTestRejectBinRetestPercentageLimit,
         bs(&BS::TestRejectBinRetestPercentageLimit)},
        {"Software - Test Reject Retest Qty Limit", "Test Reject Retest Qty Limit", nullptr,
         &F::meditTestRejectBinRetestQtyLimit, bs(&BS::TestRejectBinRetestQtyLimit)},
        {"Software - Read Machine Cycle Time Or Test Time From DB", nullptr,
         &F::cbActivateReadMcCycleOrTestTimeFromDB98, nullptr,
         From<CModuleTimer>(&L::ModuleTimer,
                            [](const CModuleTimer& t) {
                                return (long long)t.ActivateReadMcCycleTestTime.load();
                            })},
        {"Tape - Auto Load Hiwin Motor Torque Limit", nullptr,
         &F::cbActivateAutoLoadHiwinTapeMotorTorqueLimitUponNewLot, nullptr,
         hiwin(&TGlobalVariable::ActivateAutoLoadHiwinTapeMotorTorqueLimitUponNewLot)},
    };
    return items;
}

}  // namespace

// Reads a masked edit as a number. Positions left blank are trimmed at both ends, so " 25 " gives
// 25. An empty text, or one with a blank between its digits such as "2 5", gives 0.
int moduleSetupRows::MaskedInt(const vcl::TMaskEdit* edit)
{
    int value = 0;
    // The result of the conversion decides, so a failed one gives 0 whatever it left in value.
    return TryStrToInt(Trim(edit->Text()), value) ? value : 0;
}

// Describes the controls and creates none; the form is not touched. Rows are appended, so what the
// caller already put into the list stays. Positions count from the parent named in In: a row
// inside a group is placed relative to that group, the others relative to their page.
void moduleSetupRows::AddRows(F& form, std::vector<vcl::design::Row<F>>& rows)
{
    (void)form;
    using namespace vcl;
    using design::MakeMemberRow;
    // Tape Stations: the station boxes with their HIWIN motor boxes beside them.
    Group(rows, "grpTapeStationsModule", "ctlTab0", "Tape Stations Module in Use", 8, 8, 200, 190);
    // RunRule pairs the first six of these boxes with the HIWIN boxes by array position, so both
    // arrays must keep the same station order.
    Stations(rows, &F::cbTS, "cbTS#", "grpTapeStationsModule", 12, 4);
    rows.push_back(design::MakeRow<TLabel, F>("lblUseHiwinMotor")
                       .In("ctlTab0")
                       .Caption("Use Hiwin Motor ?")
                       .Bounds(212, 8, 120, 18));
    // The # stands in the middle of the name here: cbActivateHiwinTape1Motor to
    // cbActivateHiwinTape6Motor. The caption is empty because the label above speaks for the whole
    // column.
    rows.push_back(
        design::MakeArrayRow(&F::cbActivateHiwinTapeMotor, "cbActivateHiwinTape#Motor", 1, 6)
            .In("ctlTab0")
            .Caption("")
            .Init([](TCheckBox& c, int n) { c.SetBounds(240, 12 + 26 * n, 20, 20); }));
    Group(rows, "grpMotoriseTapeSealing", "ctlTab0", "Motorise TapeSealing", 8, 206, 200, 56);
    rows.push_back(
        design::MakeMemberRow<TCheckBox>(&F::cbTapeMotoriseSealing, "cbTapeMotoriseSealing")
            .In("grpMotoriseTapeSealing")
            .Caption("Activate Motorise Sealing")
            .Bounds(12, 24, 180, 20));
    // Under the stations: the tape abort settings take the right half of the page.
    Radio(rows, &F::rgTapePitchType, "rgTapePitchType", "ctlTab0", "Pitch Type",
          {"1 (4mm)", "2 (8mm)", "3 (12mm)", "X (X mm)"}, 8, 270, 180, 130);
    Radio(rows, &F::rgTapePlacementType, "rgTapePlacementType", "ctlTab0", "Placement Type",
          {"Down-Index-Up", "Down-Up-Index"}, 200, 270, 180, 80);

    // Precisers, turners, multi-bin.
    Group(rows, "grpPrecisers", "ctlTab1", "Precisers Module in Use", 8, 8, 180, 180);
    Stations(rows, &F::cbPreciser, "cbPreciser#", "grpPrecisers", 12, 4);
    Group(rows, "grpTablePrecisers", "ctlTab1", " Table Preciser Module In Use ", 200, 8, 200, 130);
    Stations(rows, &F::cbTablePreciser, "cbTablePreciser#", "grpTablePrecisers", 12, 4);
    Group(rows, "grpTurnerPrecisers", "ctlTab1", " Turner Preciser Module In Use ", 410, 8, 200,
          130);
    Stations(rows, &F::cbTurnerPreciser, "cbTurnerPreciser#", "grpTurnerPrecisers", 12, 4);
    Group(rows, "grpTurners", "ctlTab2", "Turners Module in Use", 8, 8, 180, 130);
    Stations(rows, &F::cbTurner, "cbTurner#", "grpTurners", 12, 4);
    Group(rows, "grpTopTurners", "ctlTab2", " Top Turner Module In Use ", 200, 8, 200, 130);
    Stations(rows, &F::cbTopTurner, "cbTopTurner#", "grpTopTurners", 12, 4);
    Group(rows, "grpMultiBin", "ctlTab3", " Multi Bin In Use ", 8, 8, 420, 130);
    Stations(rows, &F::cbMultiBin, "cbMultiBin#", "grpMultiBin", 12, 4);
    // Uses the same 4 + 22 * n as Stations, so each edit is level with its box. It starts at 170,
    // clear of the boxes, which end at 12 + 150 = 162.
    rows.push_back(design::MakeArrayRow(&F::edtMultiBin, "edtMultiBin#", 1, 4)
                       .In("grpMultiBin")
                       .Init([](TEdit& e, int n) { e.SetBounds(170, 4 + 22 * n, 200, 20); }));

    // Test stations and their interface.
    Group(rows, "grpTestStations", "ctlTab4", "Test Stations Module in Use", 8, 8, 180, 180);
    Stations(rows, &F::cbTest, "cbTest#", "grpTestStations", 12, 4);
    // These boxes stand on the page itself, to the right of the group, which ends at x 188.
    Column test{rows, "ctlTab4", 210, 12};
    test.Box(&F::cbTestOS, "cbTestOS", "Open / Short Test Station");
    test.Box(&F::cbCalibration, "cbCalibration", "Calibration");
    test.Box(&F::cbTestInputActiveHigh, "cbTestInputActiveHigh", "Input Active High");
    test.Box(&F::cbTestOutputActiveHigh, "cbTestOutputActiveHigh", "Output Active High");
    test.Box(&F::cbTestEOTActiveHigh, "cbTestEOTActiveHigh", "EOT Active High");
    test.Box(&F::cbTestResultParallel, "cbTestResultParallel", "Test Result Parallel");
    test.Box(&F::cbTestParity, "cbTestParity", "Test Parity");
    test.Box(&F::cbTestResultMatching, "cbTestResultMatching", "Test Result Matching");
    test.Box(&F::cbDualPolarity, "cbDualPolarity", "Dual Polarity");
    test.Box(&F::cbEnableRetest, "cbEnableRetest", "Enable Retest");

    // Vision, others.
    Group(rows, "grpVision", "ctlTab5", " Vision Module in Use ", 8, 8, 420, 240);
    Stations(rows, &F::cbVision, "cbVision#", "grpVision", 12, 4);
    // Placed by hand under the numbered rows: the eighth edit runs from 4 + 22 * 8 = 180 to 200. A
    // ninth row would start at 202 and run into this box.
    rows.push_back(design::MakeMemberRow<TCheckBox>(&F::cbVisionOrientation, "cbVisionOrientation")
                       .In("grpVision")
                       .Caption("Orientation")
                       .Bounds(12, 210, 150, 20));
    rows.push_back(design::MakeArrayRow(&F::edtVision, "edtVision#", 1, 8)
                       .In("grpVision")
                       .Init([](TEdit& e, int n) { e.SetBounds(150, 4 + 22 * n, 250, 20); }));
    Column others{rows, "ctlTab6", 12, 12};
    others.Box(&F::cbTransferSt, "cbTransferSt", "Transfer Station");
    others.Box(&F::cbLinearMotor, "cbLinearMotor", "Linear Motor");
    others.Box(&F::cbLaser, "cbLaser", "Laser Marking");
    others.Box(&F::cbBinSortA, "cbBinSortA", "Bin Sorter A");
    others.Box(&F::cbBinSortB, "cbBinSortB", "Bin Sorter B");
    others.Box(&F::cbTableClearBin, "cbTableClearBin", "Table Clear Bin");

    // Machine type and capability (no handlers: the choice takes effect at the next start).
    Radio(rows, &F::grpMachineType, "grpMachineType", "ctlTab7", "Machine Type",
          {"R61 / RV61", "Twin RV / Twin RJ", "R61 - Duplicate Drawer A to B", "RV71"}, 8, 8, 260,
          130);
    Radio(rows, &F::grpMachineMode, "grpMachineMode", "ctlTab7", "Machine Capability",
          {"FT (Sorter Only)", "FC (Taper Only)", "FTFC (Sort And Tape)"}, 280, 8, 220, 110);

    // Software.
    Column s1{rows, "ctlTab8", 8, 8};
    // The first seven rows keep the default width and end at x 368, which leaves room for the
    // second column at 390.
    s1.Box(&F::cbSoftwareOrvonet, "cbSoftwareOrvonet", "Orvonet Module");
    s1.Box(&F::cbSoftwareOrvonetDebug, "cbSoftwareOrvonetDebug", "Debug Orvonet");
    s1.Box(&F::cbSoftwareDualLotMgmt, "cbSoftwareDualLotMgmt", "Dual Lot Management Sys");
    s1.Box(&F::cbSoftwareQuelmMaster, "cbSoftwareQuelmMaster", "Activate QM");
    s1.Box(&F::cbPreRunEndHandlerClear, "cbPreRunEndHandlerClear", "Pre-Run End Handler Clear");
    s1.Box(&F::cbPreRunEndWtZNStartLot, "cbPreRunEndWtZNStartLot", "Pre-Run End With ZN Start Lot");
    s1.Box(&F::cbPartialOrFullReelAbortFeature, "cbPartialOrFullReelAbortFeature",
           "(Beyond) Partial Reel Abort Feature");
    // Below the second column's last row: the rest of the first column takes the page's width.
    s1.width = 760;
    // Eighth row, at y 8 + 7 * 22 = 162. The second column's seventh and last row runs from 140 to
    // 160, so the wide rows just clear it. One more row in that column would start at 162 and lie
    // over them.
    s1.Box(&F::cbPartialOrFullReelAbortFeatureWithUnitIDInTape,
           "cbPartialOrFullReelAbortFeatureWithUnitIDInTape",
           "Tape Abort Feature [*Optional For SECSGEM UnitID Datalog or New Reel Scan Feature]");
    s1.Box(&F::cbForceNewTapeReelScan, "cbForceNewTapeReelScan",
           "Force New Tape Reel Scan [*Optional for New Reel Scan Feature]",
           "Machine to auto STOP after tape abort for new tape reel scan before first unit tape "
           "in");
    s1.Box(&F::cbQMBinSummaryReportFeature, "cbQMBinSummaryReportFeature",
           "QM Bin Summary Feature (Report)",
           "Alert !! Please activate QM in order to enable this feature !!");
    s1.Box(&F::cbActivateDunmirFormat, "cbActivateDunmirFormat",
           "Activate Dunmir Format (Alternative to DADUDO)");
    s1.Box(&F::cbActivateTesterFullTcpFeature, "cbActivateTesterFullTcpFeature",
           "Activate Tester TCP/IP Full Feature (SOT, EOM, EOT)");
    // A column of its own on the same page: it has its own cursor and starts again at the top, but
    // appends to the same list.
    Column s1b{rows, "ctlTab8", 390, 8};
    s1b.Box(&F::cbEOTOptions, "cbEOTOptions", "Activate TCPIP Test Result Only");
    s1b.Box(&F::cbRS232TestResultActivated, "cbRS232TestResultActivated",
            "Activate RS232 Test Result (test link 1, 3, 5, 6 only)");
    // The doubled ampersand shows as a single one; alone it would be taken as the mark of a
    // shortcut key.
    s1b.Box(&F::cbFlexiBinSorterActivated, "cbFlexiBinSorterActivated",
            "Activate FlexiBin Sorter (DB 108, 118 && 128)");
    s1b.Box(&F::cbSmartBinActivated, "cbSmartBinActivated", "Activate Smart Bin",
            "Alert !! Use for Sorter machine only with FlexiBin Enabled !!");
    s1b.Box(&F::cbFlexiBinActivated, "cbFlexiBinActivated", "Activate FlexiBin Tape");
    s1b.Box(&F::cbPrintLocBin, "cbPrintLocBin", "Print Location Bin");
    s1b.Masked(&F::meditBinFullReachThreshold, "meditBinFullReachThreshold",
               "Bin Full Reach Threshold", "99999;1;0");

    // Software 2.
    Column s2{rows, "ctlTab9", 8, 8};
    s2.Box(&F::cbActivateTapePocketIndexSignal, "cbActivateTapePocketIndexSignal",
           "Activate Tape Pocket Index Signal (Internal)",
           "PLC will trigger tape pocket index signal upon this activation");
    s2.Box(&F::cbActivateTapeLogFeature, "cbActivateTapeLogFeature",
           "Activate Tape Log Feature (Internal)",
           "Alert !! Please enable taping track scanner before check this checkbox !!");
    s2.Box(&F::cbDetapeActivated, "cbDetapeActivated", "Activate Detape feature");
    // The page's other controls stand from x 400 down to y 78: the labels of the splice limits
    // stop short of them, and the rows below may take the page's width.
    s2.labelWidth = 320;
    // With the wider label the edit runs from 8 + 320 + 10 = 338 to 398, just short of the
    // controls that start at x 400. The label width is not set back, so the masked rows further
    // down use it too.
    s2.Masked(&F::meditMinConsecutiveEmptyPocketBetweenSplice,
              "meditMinConsecutiveEmptyPocketBetweenSplice",
              "Minimum Consecutive Empty Pocket Between Splice", "999;1;0");
    s2.Masked(&F::meditMaxConsecutiveEmptyPocketBetweenSplice,
              "meditMaxConsecutiveEmptyPocketBetweenSplice",
              "Maximum Consecutive Empty Pocket Between Splice", "999;1;0");
    // From y 118 on, below the controls on the right, which end at 78.
    s2.width = 760;
    // Hidden but still made: the rule table and the audit items both go through this box's
    // pointer, so the row cannot simply be dropped.
    s2.Box(&F::cbTrolleyExchange, "cbTrolleyExchange",
           "Activate Trolley Exchange Feature (For Sorter Only)", nullptr, false);
    s2.Box(&F::cbOtherRejectOrSpecialBinFeature, "cbOtherRejectOrSpecialBinFeature",
           "Activate Other Reject And Special Bin Feature");
    s2.Box(&F::cbOtherRejectOrSpecialBinWtBinScanFeature,
           "cbOtherRejectOrSpecialBinWtBinScanFeature",
           "Activate Other Reject And Special Bin With Bin Scan Feature");
    s2.Box(&F::cbActivateVisionRejectBinRetest, "cbActivateVisionRejectBinRetest",
           "Activate Vision Reject Bin Retest");
    // This row and the four limits after it are hidden, yet they take their places from y 206 to
    // 294. That is why the page shows a gap between the vision box at 184 and the test reject box
    // at 316.
    s2.Box(&F::cbActivatePurgeBinRetest, "cbActivatePurgeBinRetest", "Activate Purge Bin Retest",
           nullptr, false);
    s2.Masked(&F::meditVisionRejectBinRetestPercentageLimit,
              "meditVisionRejectBinRetestPercentageLimit", "Vision Retest Percentage Limit",
              "99;1;0", false);
    s2.Masked(&F::meditVisionRejectBinRetestQtyLimit, "meditVisionRejectBinRetestQtyLimit",
              "Vision Retest Qty Limit", "99;1;0", false);
    s2.Masked(&F::meditPurgeBinRetestPercentageLimit, "meditPurgeBinRetestPercentageLimit",
              "Purge Retest Percentage Limit", "99;1;0", false);
    s2.Masked(&F::meditPurgeBinRetestQtyLimit, "meditPurgeBinRetestQtyLimit",
              "Purge Retest Qty Limit", "99;1;0", false);
    s2.Box(&F::cbActivateTestRejectBinRetest, "cbActivateTestRejectBinRetest",
           "Activate Test Reject Bin Retest");
    // The mask has two digit places, so 99 is the highest limit that can be entered here.
    s2.Masked(&F::meditTestRejectBinRetestPercentageLimit,
              "meditTestRejectBinRetestPercentageLimit",
              "Test Retest Percentage Limit (Bin Qty * %)", "99;1;0");
    s2.Masked(&F::meditTestRejectBinRetestQtyLimit, "meditTestRejectBinRetestQtyLimit",
              "Test Retest Qty Limit", "99;1;0");
    s2.Box(&F::cbActivateReadMcCycleOrTestTimeFromDB98, "cbActivateReadMcCycleOrTestTimeFromDB98",
           "Activate Read Machine Cycle / Test Time From DB (*Optional)");
    s2.Box(&F::cbActivateAutoLoadHiwinTapeMotorTorqueLimitUponNewLot,
           "cbActivateAutoLoadHiwinTapeMotorTorqueLimitUponNewLot",
           "Activate Auto Load Hiwin Tape Motor Torque Limit Upon New Lot");
    // The tape station datalog group: shown and hidden, never loaded nor stored.
    s2.Box(&F::cbTapeStationReportActivation, "cbTapeStationReportActivation",
           "Tape Station Datalog Feature", nullptr, false);
    // This label and the controls after it are placed by hand and start hidden, like the box that
    // governs them. They are members of the form because that box's rule shows and hides them.
    rows.push_back(design::MakeMemberRow<TLabel>(&F::lblEmptyPocketRateThreshold,
                                                 "lblEmptyPocketRateThreshold")
                       .In("ctlTab9")
                       .Caption("Empty Pocket Rate(%)")
                       .Bounds(400, 8, 140, 18)
                       .Visible(false));
    rows.push_back(design::MakeMemberRow<TMaskEdit>(&F::meditEmptyPocketRateThreshold,
                                                    "meditEmptyPocketRateThreshold")
                       .In("ctlTab9")
                       .Bounds(550, 6, 60, 20)
                       .Visible(false)
                       .Init([](TMaskEdit& e) {
                           // The mask is set before the text, so that the text goes into an edit
                           // that is already masked. It fills the mask's six places, with blanks
                           // where no digit stands.
                           e.setEditMask("99.999;1;0");
                           e.setText("  . 25");
                       }));
    // Read only, so a path cannot be typed in; the buttons beside it have handlers of their own.
    rows.push_back(
        design::MakeMemberRow<TEdit>(&F::editQMShareTapeDatalogPath, "editQMShareTapeDatalogPath")
            .In("ctlTab9")
            .Bounds(400, 30, 220, 20)
            .Visible(false)
            .Init([](TEdit& e) { e.setReadOnly(true); }));
    rows.push_back(design::MakeMemberRow<TButton>(&F::btnBrowseQMShareTapeDatalogPath,
                                                  "btnBrowseQMShareTapeDatalogPath")
                       .In("ctlTab9")
                       .Caption("Browse")
                       .Bounds(400, 54, 70, 24)
                       .Visible(false)
                       .OnClick(&F::btnBrowseQMShareTapeDatalogPathClick));
    rows.push_back(design::MakeMemberRow<TButton>(&F::btnClearQMShareTapeDatalogPath,
                                                  "btnClearQMShareTapeDatalogPath")
                       .In("ctlTab9")
                       .Caption("Clear")
                       .Bounds(480, 54, 70, 24)
                       .Visible(false)
                       .OnClick(&F::btnClearQMShareTapeDatalogPathClick));

    // PLC: the continue-lot command, the MC result, the error-reset push-button.
    rows.push_back(
        design::MakeMemberRow<TCheckBox>(&F::chkboxActivateContinueLot, "chkboxActivateContinueLot")
            .In("ctlTab10")
            .Caption("Activate Continue Lot Command")
            .Bounds(8, 8, 260, 20));
    Radio(rows, &F::rgMCResult, "rgMCResult", "ctlTab10", "MC Result", {"99", "9999"}, 8, 34, 200,
          70);
    Group(rows, "grpErrorReset", "ctlTab10", "Error Reset", 280, 8, 220, 110);
    rows.push_back(
        design::MakeMemberRow<TCheckBox>(&F::chkboxErrorResetActivate, "chkboxErrorResetActivate")
            .In("grpErrorReset")
            .Caption("Activate")
            .Bounds(12, 20, 100, 20));
    // A plain edit without a mask, like the sealing time below: it takes any text, so its content
    // has to be checked as a number before it is used.
    rows.push_back(design::MakeMemberRow<TEdit>(&F::edtErrorResetByte, "edtErrorResetByte")
                       .In("grpErrorReset")
                       .Bounds(12, 46, 60, 20));
    rows.push_back(design::MakeMemberRow<TComboBox>(&F::cbErrorResetBit, "cbErrorResetBit")
                       .In("grpErrorReset")
                       .Bounds(90, 46, 60, 20)
                       .Init([](TComboBox& c) {
                           // The list style allows only the listed entries, so no check of typed
                           // text is needed.
                           c.setStyle(csDropDownList);
                           // Added in the order 0 to 7, so the ItemIndex equals the bit number;
                           // with nothing chosen it is -1.
                           for (int b = 0; b < 8; ++b) c.Items()->Add(std::to_string(b));
                       }));

    rows.push_back(design::MakeMemberRow<TButton>(&F::btnRegisterDB, "btnRegisterDB")
                       .In("ctlTab10")
                       .Caption("Register DB")
                       .Bounds(280, 126, 120, 30)
                       .OnClick(&F::btnRegisterDBClick));

    // Timers.
    rows.push_back(design::MakeRow<TLabel, F>("lblTimerSealing")
                       .In("ctlTab11")
                       .Caption("Sealing Time (ms)")
                       .Bounds(12, 20, 120, 18));
    rows.push_back(design::MakeMemberRow<TEdit>(&F::txtTimerSealing, "txtTimerSealing")
                       .In("ctlTab11")
                       .Hint("Old version, use new version for latest PLC prog")
                       .ShowHint(true)
                       .Bounds(140, 16, 80, 22));

    // Maintenance: the turret drive option of the twin machine.
    rows.push_back(
        design::MakeMemberRow<TGroupBox>(&F::grpTurretMaintenance, "grpTurretMaintenance")
            .In("ctlTab13")
            .Caption(" Turret Drive Option ")
            .Bounds(8, 8, 300, 80));
    // This box and the next each have a row in the rule table that names the other as its
    // counterpart.
    rows.push_back(design::MakeMemberRow<TCheckBox>(&F::cbDisableTurretA, "cbDisableTurretA")
                       .In("grpTurretMaintenance")
                       .Caption("Disable Turret A")
                       .Bounds(12, 20, 140, 20));
    rows.push_back(design::MakeMemberRow<TCheckBox>(&F::cbDisableTurretB, "cbDisableTurretB")
                       .In("grpTurretMaintenance")
                       .Caption("Disable Turret B")
                       .Bounds(12, 44, 140, 20));
    rows.push_back(design::MakeRow<TLabel, F>("lblTurretNote")
                       .In("ctlTab13")
                       .Caption("Note : These feature is for Twin RJ Sorter. Must bundle with "
                                "special dedicated PLC software to use this function .")
                       .Bounds(8, 96, 760, 18));
}

// Needs the controls to exist, since it follows the form's pointers. It replaces OnClick, so a
// handler given to one of these boxes in its design row would be lost; AddRows gives them none.
void moduleSetupRows::BindRules(F& form)
{
    // The handler refers to the form itself and not to this function's locals, so it stays valid
    // after the return for as long as the form lives.
    auto bind = [&form](TCheckBox* box) {
        box->OnClick = [&form](vcl::TObject* sender) { form.RuleBoxClick(sender); };
    };
    for (const Rule& rule : Rules()) bind(form.*rule.box);
    // The station and motor boxes have no row in the rule table. They are bound here because
    // RunRule handles them in its own loop; without this their clicks would never reach it.
    for (TCheckBox* box : form.cbTS) bind(box);
    for (TCheckBox* box : form.cbActivateHiwinTapeMotor) bind(box);
}

// Runs for a change made by code as well as for a user's click, because setting Checked to a new
// value fires OnClick. One call can therefore lead to others, for the same box or for a different
// one.
void moduleSetupRows::RunRule(F& form, TCheckBox& box)
{
    // The station and its HIWIN motor go together, without a word.
    for (size_t i = 0; i < 6; ++i) {
        // Station unticked: its motor goes with it. Ticking the station again does not bring the
        // motor's tick back.
        if (&box == form.cbTS[i] && !box.Checked())
            form.cbActivateHiwinTapeMotor[i]->setChecked(false);
        // Motor ticked while its station is off: the tick is taken back. The unticking calls this
        // function once more, but by then the state no longer changes, so this pair needs no
        // guard.
        if (&box == form.cbActivateHiwinTapeMotor[i] && !form.cbTS[i]->Checked())
            box.setChecked(false);
    }
    // Stops a rule from answering its own change. Without it, unticking the box below would fire
    // the click again while the condition still holds, and the same message would appear twice.
    if (Running().count(&box)) return;
    for (const Rule& rule : Rules()) {
        // The search goes on after a match, so if a box were given a second row, that row would
        // run as well, in table order.
        if (form.*rule.box != &box) continue;
        Running().insert(&box);
        // The hooks, the message box and the follow-up may throw. The set outlives this call, so
        // an entry left in it would silence this box's rule until the program ends.
        try {
            // There is no stop at the first refusal: each condition that holds shows its message.
            // Ticking reel abort with QM off and Detape on gives two boxes, one after the other.
            for (const Step& step : rule.steps) {
                if (!step.when(form)) continue;
                // Unticked before the message, so the window already shows the refusal while the
                // box waits for its answer.
                box.setChecked(false);
                vcl::Dialogs::MessageBox(step.text, step.caption, vcl::MB_OK | vcl::MB_ICONWARNING);
            }
            // Runs whether or not a step refused. If Smart Bin is ticked with QM off, the step
            // unticks it, and the follow-up then copies that unticked state to the FlexiBin Sorter
            // box.
            if (rule.after) rule.after(form);
        } catch (...) {
            Running().erase(&box);
            throw;
        }
        Running().erase(&box);
    }
}

// Adds an item for each row whose owner is bound, with the old and the new value, even when they
// are equal; nothing is compared here. The old values are read live from the owners. order is the
// caller's running number: each item added takes the next one, and a skipped row uses none up.
void moduleSetupRows::AddFeatureItems(const F& form, std::vector<setupaudit::Item>& items,
                                      int& order)
{
    using modulesetup::PagePattern;
    const auto& rows = FeatureItems();
    // The HIWIN boxes come before the auto-load box, the last row.
    for (size_t r = 0; r < rows.size(); ++r) {
        const FeatureItem& row = rows[r];
        // Placed by index, just before the last row is handled. Without the settings object the
        // motors are left out, and so is the last row, which reads from the same object.
        if (r + 1 == rows.size() && form.Links.Settings) {
            const TGlobalVariable& g = *form.Links.Settings;
            // Six separately named settings, gathered so that the loop can match them with the
            // boxes; the order here must be that of the box array.
            const bool hiwin[] = {g.ActivateHiwinTape1Motor, g.ActivateHiwinTape2Motor,
                                  g.ActivateHiwinTape3Motor, g.ActivateHiwinTape4Motor,
                                  g.ActivateHiwinTape5Motor, g.ActivateHiwinTape6Motor};
            for (size_t i = 0; i < 6; ++i) {
                // Stations are numbered from 1 in the texts: index 2 gives "Tape3 - Hiwin Motor"
                // and "Hiwin Tape3 Motor Activation".
                const AnsiString n = IntToStr(int(i + 1));
                items.push_back(setupaudit::Switch(order++,
                                                   PagePattern("Tape" + n + " - Hiwin Motor", true),
                                                   "Hiwin Tape" + n + " Motor Activation", hiwin[i],
                                                   form.cbActivateHiwinTapeMotor[i]->Checked()));
            }
        }
        // Read once per row, so the test for a missing value and the item use the same reading.
        const std::optional<long long> before = row.before(form);
        if (!before) continue;
        if (row.box) {
            const TCheckBox* box = form.*row.box;
            // Without a label of its own the item takes the caption of the box, so the QM switch
            // is listed as "Activate QM". Changing such a caption changes the audit text too.
            items.push_back(setupaudit::Switch(order++, PagePattern(row.page, true),
                                               row.label ? AnsiString(row.label) : box->Caption(),
                                               *before != 0, box->Checked()));
        } else {
            // An edit that is empty or not a number counts as 0 here, so clearing a limit that was
            // 25 is listed as 25 against 0.
            items.push_back(setupaudit::Number(order++, PagePattern(row.page, true), row.label,
                                               *before, MaskedInt(form.*row.edit)));
        }
    }
}
