// The count form's reject-class pages: six vision pages, "Other Output (UR)" and "Variance
// Counter", and the 68 retests of their classes, all from one class table. A retest asks, reads
// the class's other-reject bin, tells the vision PC first (top vision and the 5S all-reject
// class), sends "UR" with the class code, then moves the engine's count to its retest total, adds
// the bin's count to its retest counter and takes the alert colour off the count edit.
#include "core/Exception.h"
#include "core/StringTable.h"
#include "model/CFTVarianceCount.h"
#include "model/OtherRejectBin.h"
#include "model/OtherRejectBinSorter.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Design.h"
#include "platform/vcl/Dialogs.h"
#include "plc/PCPLC.h"
#include "reports/VarianceCount.h"

#include <cstdio>
#include <string>

namespace {

using F = TTfrmVarianceCount;
using Row = vcl::design::Row<F>;
using vcl::design::MakeRow;
using vcl::design::MakeSlotRow;
using E = CCFTVarianceCount;

// What a class's retest does in the count engine.
enum class Engine { Vision, RejectCategory, Turret, None };
// Which vision PC station hears of a class's retest first.
enum class Tell { None, TopVision, Vision5S };

// Pages 0 to 5 double as the engine's vision stations in EngineRetest; these two follow them and
// have no station. kPageNames, kPageCaptions and the stems in GroupName are indexed by the same
// numbers.
constexpr int kUrPage = 6;
constexpr int kVariancePage = 7;

struct RejectClass {
    int page;            // 0 to 5 the vision pages (the engine's station), 6 "Other Output (UR)"
    int place;           // the panel's place on its page
    const char* button;  // name stem: the side letter, then `suffix`, follow
    const char* edit;
    const char* suffix;
    const char* caption[2];  // the label; null: category + " Reject " + side letter
    int code;                // side A's class code (side B: + 200); 0 has no button
    // Equal to the code for the vision classes but not for the UR ones: the turret clear bin has
    // code 90 and bin 99, so side B uses 290 and 299.
    int bin;                 // side A's other-reject bin (side B: + 200)
    int message[2];
    Engine engine;
    // Its meaning depends on engine, which decides the call that receives it.
    uint8_t kind;  // the vision class, or the reject category or turret kind
    Tell tell;
    const char* vision;    // "Bottom" ... for the failure texts, null for the UR classes
    const char* category;  // "All", ... as the failure texts and the vision PC box name it
    // Failure text and caption of each side where they are not the vision classes' pattern.
    const char* failure[2];
    const char* failureCaption[2];
};

// A vision class whose button and edit share their name stem, and one whose button's differs.
#define KV_VIS2(page, place, button, edit, code, msg, vision, category, tell, ...)       \
    {                                                                                    \
        page, place, "btn" button, "edt" edit, "", {nullptr, nullptr}, code, code,       \
            {msg, msg + 200}, Engine::Vision, place, tell, vision, category, __VA_ARGS__ \
    }
// Uses one stem for button and edit. KV_VIS2 also fills several fields from one argument: with
// place 2, code 12 and message 3041, kind is 2, bin is 12 and the messages are 3041 for side A and
// 3241 for side B.
#define KV_VIS(page, place, stem, code, msg, vision, category, tell, ...) \
    KV_VIS2(page, place, stem, stem, code, msg, vision, category, tell, __VA_ARGS__)
// Expands to the last two members, the failure texts and their captions. Braces do not shield
// commas from the preprocessor, so when KV_VIS forwards this it splits into several arguments,
// which is why the macros above end in a variadic tail.
#define KV_ODD(fa, fb, ca, cb) \
    {fa, fb}, { ca, cb }
// Null texts make FailureText and FailureCaption build their wording from vision and category.
#define KV_PLAIN \
    {nullptr, nullptr}, { nullptr, nullptr }

// The position in this table is the slot number used throughout: side A takes 0 to 34, side B the
// same order from 35 to 69. The control arrays and the display data of the peers follow it, and
// HighlightRejectCount relies on top vision starting at 5 and the 5S all-reject class being 23, so
// rows cannot be moved or inserted freely. The array size is fixed elsewhere: a missing row would
// compile and be filled with zeros and null strings.
const RejectClass kClasses[TTfrmVarianceCount::RejectClassesPerSide] = {
    KV_VIS(0, 0, "BottomVisionAllReject", 10, 3039, "Bottom", "All", Tell::None,
           KV_ODD("Bottom Vision Bin Qty A!", "Bottom Vision Bin Qty B!",
                  "Clear Bin - Bottom Vision Bin A", "Clear Bin - Bottom Vision Bin B")),
    KV_VIS(0, 1, "BottomVisionOrientationReject", 11, 3040, "Bottom", "Orientation", Tell::None,
           KV_PLAIN),
    KV_VIS(0, 2, "BottomVisionMarkReject", 12, 3041, "Bottom", "Mark", Tell::None, KV_PLAIN),
    KV_VIS(0, 3, "BottomVisionPackageReject", 13, 3042, "Bottom", "Package", Tell::None, KV_PLAIN),
    KV_VIS(0, 4, "BottomVisionLeadReject", 14, 3043, "Bottom", "Lead", Tell::None, KV_PLAIN),
    KV_VIS(1, 0, "TopVisionAllReject", 20, 3049, "Top", "All", Tell::TopVision,
           KV_ODD("Top Vision Bin Qty A!", "Top Vision Bin Qty B!",
                  "Clear Bin - Top Vision Bin Qty A", "Clear Bin - Top Vision Bin Qty B")),
    KV_VIS(1, 1, "TopVisionOrientationReject", 21, 3050, "Top", "Orientation", Tell::TopVision,
           KV_PLAIN),
    KV_VIS(1, 2, "TopVisionMarkReject", 22, 3051, "Top", "Mark", Tell::TopVision, KV_PLAIN),
    KV_VIS(1, 3, "TopVisionPackageReject", 23, 3052, "Top", "Package", Tell::TopVision, KV_PLAIN),
    KV_VIS(1, 4, "TopVisionLeadReject", 24, 3053, "Top", "Lead", Tell::TopVision, KV_PLAIN),
    KV_VIS(1, 5, "TopVisionIncomingReject", 25, 3054, "Top", "Incoming", Tell::TopVision, KV_PLAIN),
    KV_VIS(1, 6, "TopVisionDMCReject", 26, 3055, "Top", "DMC", Tell::TopVision, KV_PLAIN),
    KV_VIS(1, 7, "TopVisionForeignMaterial", 27, 3056, "Top", "Foreign Material", Tell::TopVision,
           KV_ODD("Top Vision Foreign Material A !", "Top Vision Foreign Material B !",
                  "Clear Bin - Top Vision Foreign Material A",
                  "Clear Bin - Top Vision Foreign Material B")),
    KV_VIS2(2, 0, "SideVisionReject", "SideVisionAllReject", 30, 3059, "Side", "All", Tell::None,
            KV_PLAIN),
    KV_VIS(2, 1, "SideVisionOrientationReject", 31, 3060, "Side", "Orientation", Tell::None,
           KV_PLAIN),
    KV_VIS(2, 2, "SideVisionMarkReject", 32, 3061, "Side", "Mark", Tell::None, KV_PLAIN),
    KV_VIS2(2, 3, "SideVisionOPackageReject", "SideVisionPackageReject", 33, 3062, "Side",
            "Package", Tell::None, KV_PLAIN),
    KV_VIS(2, 4, "SideVisionLeadReject", 34, 3063, "Side", "Lead", Tell::None, KV_PLAIN),
    KV_VIS(3, 0, "3DVisionAllReject", 40, 3069, "3D", "All", Tell::None,
           KV_ODD("Vision3D Bin Qty A!", "Vision 3D Bin Qty B!", "Clear Bin - Vision 3D Bin A",
                  "Clear Bin - Vision 3D Bin B")),
    KV_VIS(3, 1, "3DVisionOrientationReject", 41, 3070, "3D", "Orientation", Tell::None, KV_PLAIN),
    KV_VIS(3, 2, "3DVisionMarkReject", 42, 3071, "3D", "Mark", Tell::None, KV_PLAIN),
    KV_VIS(3, 3, "3DVisionPackageReject", 43, 3072, "3D", "Package", Tell::None, KV_PLAIN),
    KV_VIS(3, 4, "3DVisionLeadReject", 44, 3073, "3D", "Lead", Tell::None, KV_PLAIN),
    KV_VIS(4, 0, "5SVisionAllReject", 50, 3079, "5S", "All", Tell::Vision5S,
           KV_ODD("5S Vision BinQty A!", "5S Vision BinQty B!", "Clear Bin - 5S Vision Bin A",
                  "Clear Bin - 5S Vision Bin B")),
    KV_VIS(4, 1, "5SVisionOrientationReject", 51, 3080, "5S", "Orientation", Tell::None, KV_PLAIN),
    KV_VIS(4, 2, "5SVisionMarkReject", 52, 3081, "5S", "Mark", Tell::None, KV_PLAIN),
    KV_VIS(4, 3, "5SVisionPackageReject", 53, 3082, "5S", "Package", Tell::None, KV_PLAIN),
    KV_VIS(4, 4, "5SVisionLeadReject", 54, 3083, "5S", "Lead", Tell::None, KV_PLAIN),
    {5,
     0,
     "btnOrientationVisionAllReject",
     "edtOrientationVisionAllReject",
     "",
     {nullptr, nullptr},
     60,
     60,
     {3289, 3290},
     Engine::Vision,
     0,
     Tell::None,
     "Orientation",
     "All",
     KV_ODD("Orientation Vision BinQty A!", "Orientation Vision BinQty B!",
            "Clear Bin - Orientation Vision Bin A", "Clear Bin - Orientation Vision Bin B")},
    // The "Other Output (UR)" page, in the worker cycle's order; placed O/S, turret and clamper
    // clear bins, QA bin, turret and turntable retests.
    {kUrPage,
     1,
     "btnClearBinTurretRetest",
     "edtClearBinTurret",
     "WithUR",
     {"Clear Bin Turret  A", "Clear Bin Turret B"},
     90,
     99,
     {3024, 3030},
     Engine::RejectCategory,
     1,
     Tell::None,
     nullptr,
     nullptr,
     KV_ODD("CBTurret Qty A!", "CBTurret Qty B!", "Clear Bin - Turret ClearBinQty A",
            "Clear Bin - Turret ClearBin B")},
    {kUrPage,
     2,
     "btnClearBinClamperRetest",
     "edtClearBinClamper",
     "WithUR",
     {"Clear Bin Clamper A", "Clear Bin Clamper B"},
     91,
     100,
     {3025, 3031},
     Engine::RejectCategory,
     2,
     Tell::None,
     nullptr,
     nullptr,
     KV_ODD("CBClamper Qty A!", "CBClamper Qty B!", "Clear Bin - Clampler ClearBinQty A",
            "Clear Bin - Clampler ClearBin B")},
    {kUrPage,
     4,
     "btnTurretRetest",
     "edtTurretRetest",
     "WithUR",
     {"Turret Retest A", "Turret Retest B"},
     92,
     101,
     {3035, 3037},
     Engine::Turret,
     0,
     Tell::None,
     nullptr,
     nullptr,
     KV_ODD("Turret Retest A BintQty!", "Turret Retest B BintQty!",
            "Clear Bin - Turret Retest Bin A", "Clear Bin - Turret Retest Bin B")},
    {kUrPage,
     5,
     "btnTurnTableRetest",
     "edtTurnTableRetest",
     "WithUR",
     {"TurnTable Retest A", "TurnTable Retest B"},
     93,
     102,
     {3036, 3038},
     Engine::Turret,
     1,
     Tell::None,
     nullptr,
     nullptr,
     KV_ODD("TurnTable Retest A BintQty!", "TurnTable Retest B BintQty!",
            "Clear Bin - TurnTable Retest Bin A", "Clear Bin - TurnTable Retest Bin B")},
    {kUrPage,
     0,
     "btnOSRejectRestest",
     "edtOSRejectBin",
     "WithUR",
     {"O/S Reject Bin A", "O/S Reject Bin B"},
     94,
     103,
     {3023, 3029},
     Engine::RejectCategory,
     0,
     Tell::None,
     nullptr,
     nullptr,
     KV_ODD("O/S Bin Qty A!", "O/S Bin Qty B!", "Clear Bin - OS BinQty A",
            "Clear Bin - OS BinQty B")},
    {kUrPage,
     3,
     nullptr,
     "edtQABin",
     "WithUR",
     {"QA Bin A", "QA Bin B"},
     0,
     104,
     {0, 0},
     Engine::None,
     0,
     Tell::None,
     nullptr,
     nullptr,
     KV_PLAIN},
};
#undef KV_VIS
#undef KV_VIS2
#undef KV_ODD
#undef KV_PLAIN

constexpr size_t kPerSide = TTfrmVarianceCount::RejectClassesPerSide;

// These names are also the parents of the group boxes, so a sheet and its groups must take them
// from the same entry.
const char* const kPageNames[F::ClassPages] = {
    "tabBottomVisionReject", "tabTopVisionReject", "tabSideVisionReject",
    "tab3DVisionReject",     "tab5SVisionReject",  "tabOrientationVisionReject",
    "tabOtherOutputUR",      "tabVarianceOutput"};
const char* const kPageCaptions[F::ClassPages] = {
    "Bottom Vision", "Top Vision",         "Side Vision",       "3D Vision",
    "5S Vision",     "Orientation Vision", "Other Output (UR)", "Variance Counter"};
AnsiString GroupName(size_t page, unsigned side)
{
    static const char* const stems[F::ClassPages] = {
        "grpBottomVision", "grpTopVision",         "grpSideVision", "grp3DVision",
        "grp5SVision",     "grpOrientationVision", nullptr,         "grpVariance"};
    const AnsiString letter = side ? "B" : "A";
    // This page's groups are numbered, not lettered, and its stem is null; the test has to come
    // before the stem is made into a string.
    if (page == kUrPage) return side ? "grpOtherOutput2WithUR" : "grpOtherOutput1WithUR";
    return AnsiString(stems[page]) + letter;
}

AnsiString Letter(unsigned side) { return side ? "B" : "A"; }
// The side letter goes between stem and suffix: "edtClearBinTurret", side 0 and "WithUR" give
// "edtClearBinTurretAWithUR".
AnsiString ControlName(const char* stem, unsigned side, const char* suffix)
{
    return AnsiString(stem) + Letter(side) + suffix;
}
// Swaps the three-letter prefix, so the panel and label names follow from the edit's:
// "edtQABinAWithUR" becomes "pnlQABinAWithUR". A name shorter than three characters would make
// substr throw.
AnsiString Renamed(AnsiString edit, const char* prefix) { return prefix + edit.substr(3); }

AnsiString LabelOf(const RejectClass& c, unsigned side)
{
    // A fixed caption has to be taken first: the UR classes have one for each side, and their
    // category is null, which must not reach the string below.
    if (c.caption[side]) return c.caption[side];
    const AnsiString category = c.category;
    if (category == "Foreign Material") return category + " " + Letter(side);
    if (category == "DMC") return "DMC or Laser Mark Reject " + Letter(side);
    return category + " Reject " + Letter(side);
}

// Builds, for example, "Bottom Vision Mark Reject A!" where the table has no text of its own. The
// UR classes with a button all have one, and the QA bin, which has neither a text nor a vision
// name, has no retest that could ask for it.
AnsiString FailureText(const RejectClass& c, unsigned side)
{
    if (c.failure[side]) return c.failure[side];
    return AnsiString(c.vision) + " Vision " + c.category + " Reject " + Letter(side) + "!";
}
AnsiString FailureCaption(const RejectClass& c, unsigned side)
{
    if (c.failureCaption[side]) return c.failureCaption[side];
    return "Clear Bin - " + AnsiString(c.vision) + " Vision " + c.category + " Reject " +
           Letter(side);
}

// Sets the colour alone; being read-only is set by the Init of each row that uses it.
const vcl::Style kReadOnly = vcl::Style().Color(vcl::clBtnFace);

void LogForm(const AnsiString& text)
{
    // The exception object is built and dropped, not thrown, so the caller carries on. The line it
    // records is this one, not the caller's.
    EException(0, 0, text, __FILE__, "TTfrmVarianceCount", __LINE__);
}

// Finds the slot of the control that raised an event. Empty slots are skipped, so a null sender
// cannot match the slot of a class without a button.
template <class T, size_t N>
int IndexOf(const std::array<T*, N>& controls, const vcl::TObject* sender)
{
    for (size_t i = 0; i < N; ++i)
        if (controls[i] && controls[i] == sender) return int(i);
    return -1;
}

// The class of a code (side B's with 200 added); -1 for a code no class has.
int ClassOfCode(unsigned code)
{
    // Code 225 gives side 1 and matches the row with code 25, which is row 10, so the result is 35
    // + 10 = 45.
    const unsigned side = code >= 200 ? 1 : 0;
    for (size_t i = 0; i < kPerSide; ++i)
        if (kClasses[i].code != 0 && unsigned(kClasses[i].code) + 200 * side == code)
            return int(side * kPerSide + i);
    return -1;
}

// Hands the retest to the engine call that fits the class and does nothing else: no question, no
// PLC message, no bin counter. Both the button path and the scan path end here.
void EngineRetest(CCFTVarianceCount& engine, const RejectClass& c, unsigned side)
{
    switch (c.engine) {
        case Engine::Vision:
            // The page number of a vision class is compared with the engine's station constants,
            // so the order of the vision pages must agree with them.
            switch (c.page) {
                case E::kBottomVision:
                    engine.RetestBottomVisionReject(c.kind, side);
                    break;
                case E::kTopVision:
                    engine.RetestTopVisionReject(c.kind, side);
                    break;
                case E::kSideVision:
                    engine.RetestSideVisionReject(c.kind, side);
                    break;
                case E::k3DVision:
                    engine.Retest3DVisionReject(c.kind, side);
                    break;
                case E::k5SVision:
                    engine.Retest5SVisionReject(c.kind, side);
                    break;
                case E::kOrientationVision:
                    engine.RetestOrientationVisionReject(int8_t(c.kind), side);
                    break;
            }
            break;
        case Engine::RejectCategory:
            engine.RetestRejectCategory(c.kind, side);
            break;
        case Engine::Turret:
            engine.RetestTurretBin(int8_t(c.kind), side);
            break;
        case Engine::None:
            break;
    }
}

}  // namespace

// ---------------------------------------------------------------- design

void TTfrmVarianceCount::RejectClassRows(std::vector<Row>& rows)
{
    // Adds each sheet and then its two groups, side A at x 4 and side B at x 402. Groups lie in
    // one array with side A's pages first, so a group's slot is side * ClassPages + page.
    for (size_t page = 0; page < ClassPages; ++page) {
        Row sheet = MakeSlotRow(&F::tabClassPage, page, kPageNames[page])
                        .In("PageControl1")
                        .Caption(kPageCaptions[page]);
        // Only the top vision page needs a handler on showing, because only it has bin assignment
        // boxes to fill.
        if (page == 1) sheet.On(&vcl::TTabSheet::OnShow, &F::tabTopVisionRejectShow);
        rows.push_back(std::move(sheet));
        for (unsigned side = 0; side < 2; ++side) {
            Row group =
                MakeSlotRow(&F::grpClassPage, side * ClassPages + page, GroupName(page, side))
                    .In(kPageNames[page])
                    .Visible(side == 0)
                    .Bounds(4 + 398 * int(side), 0, 392, 296);
            if (page == kVariancePage) group.Caption(side ? " Side B " : " Side A ");
            rows.push_back(std::move(group));
        }
    }
    for (unsigned side = 0; side < 2; ++side) {
        for (size_t i = 0; i < kPerSide; ++i) {
            const RejectClass& c = kClasses[i];
            // The same slot serves panel, label, edit and button of a class, so an index found
            // from one of them is valid for the others.
            const size_t slot = side * kPerSide + i;
            const AnsiString edit = ControlName(c.edit, side, c.suffix);
            const AnsiString panel = Renamed(edit, "pnl");
            rows.push_back(MakeSlotRow(&F::pnlRejectClass, slot, panel)
                               .In(GroupName(size_t(c.page), side).c_str())
                               .Bounds(8, 16 + 30 * c.place, 374, 28));
            rows.push_back(MakeSlotRow(&F::lblRejectClass, slot, Renamed(edit, "lbl"))
                               .In(panel)
                               .Caption(LabelOf(c, side))
                               .Bounds(6, 6, 170, 16));
            rows.push_back(MakeSlotRow(&F::edtRejectClass, slot, edit)
                               .In(panel)
                               .Like(kReadOnly)
                               .Bounds(180, 3, 80, 21)
                               .Init([](vcl::TEdit& e) { e.setReadOnly(true); }));
            // Top vision classes carry an extra box in the gap between the count edit, which ends
            // at 260, and the button at 298. Its slot is side * 8 + kind, so these 16 boxes do not
            // share the class slots. The box stays hidden and locked until the page's show handler
            // and a double click change that.
            if (c.page == 1) {
                const AnsiString name =
                    "meTopVision" + Letter(side) + "BinAssignment" + std::to_string(c.kind + 1);
                rows.push_back(MakeSlotRow(&F::meTopVisionBinAssignment, side * 8 + c.kind, name)
                                   .In(panel)
                                   .Like(kReadOnly)
                                   .Visible(false)
                                   .Bounds(264, 3, 30, 21)
                                   .Init([](vcl::TMaskEdit& e) {
                                       // In this mask each 9 allows a digit without demanding one,
                                       // and the final 0 is the character shown for a blank place.
                                       e.setEditMask("999;1;0");
                                       e.setMaxLength(3);
                                       e.setReadOnly(true);
                                       e.setHint("TH Bin Assignment Number");
                                       e.setShowHint(true);
                                   })
                                   .OnDblClick(&F::meTopVisionBinAssignmentDblClick)
                                   .OnExit(&F::meTopVisionBinAssignmentExit));
            }
            // The QA bin has no button, so its slot in btnRejectClassRetest gets no control.
            if (!c.button) continue;
            rows.push_back(
                MakeSlotRow(&F::btnRejectClassRetest, slot, ControlName(c.button, side, c.suffix))
                    .In(panel)
                    .Caption("Retest")
                    .Bounds(298, 2, 75, 24)
                    .OnClick(&F::btnRejectClassRetestClick));
        }
    }
    const char* const stems[3] = {"Vision", "Test", "ClearBin"};
    const char* const captions[3] = {"Vision", "Test", "Clear Bin"};
    for (unsigned side = 0; side < 2; ++side) {
        const AnsiString group = GroupName(kVariancePage, side);
        for (size_t k = 0; k < 3; ++k) {
            // Gives names such as "edtVisionVarianceCounterA". The slots are side * 3 + k, so side
            // A has 0 to 2, the ones RefreshRejectClasses writes.
            const AnsiString edit = "edt" + AnsiString(stems[k]) + "VarianceCounter" + Letter(side);
            rows.push_back(MakeSlotRow(&F::lblVarianceCounter, side * 3 + k, Renamed(edit, "lbl"))
                               .In(group)
                               .Caption(captions[k])
                               .Bounds(16, 27 + 34 * int(k), 100, 16));
            rows.push_back(MakeSlotRow(&F::edtVarianceCounter, side * 3 + k, edit)
                               .In(group)
                               .Like(kReadOnly)
                               .Bounds(120, 24 + 34 * int(k), 120, 21)
                               .Init([](vcl::TEdit& e) { e.setReadOnly(true); }));
        }
    }
}

// ---------------------------------------------------------------- pages and counts

void TTfrmVarianceCount::ChooseRejectClassPages()
{
    const COtherRejectBinSorter* others = peers_->OtherRejectBinSorter();
    // Without a sorter the window behaves as if it were not activated. The old page and the class
    // pages exclude each other: one or the other is visible, not both.
    const bool activated = others && others->Activated;
    tabOtherOutput->setTabVisible(!activated);
    for (vcl::TTabSheet* page : tabClassPage) page->setTabVisible(activated);
}

void TTfrmVarianceCount::RefreshRejectClasses()
{
    const IVarianceCountPeers::RejectClassDisplay d = peers_->RejectClasses();
    // Stops at kPerSide, so side A's edits are the ones written, and at d.count, so a shorter list
    // from the peers is not overrun.
    for (size_t i = 0; d.text && i < d.count && i < kPerSide; ++i) {
        vcl::TEdit* edit = edtRejectClass[i];
        // An empty text leaves the edit as it is. The comparison avoids setting, and so
        // repainting, a control whose text has not changed.
        if (!d.text[i].empty() && edit->Text() != d.text[i]) edit->setText(d.text[i]);
        if (d.colour && edit->Color() != d.colour[i]) edit->setColor(d.colour[i]);
    }
    for (size_t k = 0; d.variance && k < 3; ++k)
        if (!d.variance[k].empty() && edtVarianceCounter[k]->Text() != d.variance[k])
            edtVarianceCounter[k]->setText(d.variance[k]);
}

void TTfrmVarianceCount::ClearRetestAlert(unsigned classCode)
{
    // A code that belongs to no class is ignored.
    const int i = ClassOfCode(classCode);
    if (i < 0) return;
    edtRejectClass[size_t(i)]->setColor(vcl::clWindow);
    const IVarianceCountPeers::RejectClassDisplay d = peers_->RejectClasses();
    // The colour is also written back into the peers' data; otherwise the next
    // RefreshRejectClasses would copy the old alert colour onto the edit again. The bound is
    // tested because a side B slot may lie beyond the count the peers give.
    if (d.colour && size_t(i) < d.count) d.colour[i] = vcl::clWindow;
}

void TTfrmVarianceCount::HighlightRejectCount(unsigned station, int field)
{
    // Station 0 top vision A, 1 top vision B (field 1 to 8), 2 the 5S vision (side A's
    // all-reject class).
    size_t i = 0;
    // The 5 skips the bottom vision classes, and fields count from 1: station 1 with field 3 gives
    // 35 + 5 + 2 = 42, side B's top vision mark class.
    if (station <= 1 && field >= 1 && field <= 8)
        i = station * kPerSide + 5 + size_t(field - 1);
    else if (station == 2)
        i = 23;
    else
        return;
    // As in ClearRetestAlert, edit and shared colour change together, so the next refresh keeps
    // the yellow until the alert is cleared.
    edtRejectClass[i]->setColor(vcl::clYellow);
    const IVarianceCountPeers::RejectClassDisplay d = peers_->RejectClasses();
    if (d.colour && i < d.count) d.colour[i] = vcl::clYellow;
}

// ---------------------------------------------------------------- top-vision bin assignments

void TTfrmVarianceCount::tabTopVisionRejectShow(vcl::TObject*)
{
    const COtherRejectBinSorter* others = peers_->OtherRejectBinSorter();
    // Leaves the boxes hidden when vision retests are not active or there is no count engine to
    // read from.
    if (!others || !others->ActivateVisionRejectBinRetest || !VarianceCount) return;
    // Boxes 0 to 7 are side A and 8 to 15 side B: k = 10 is side 1, class 2. Every showing of the
    // page writes the engine's values again, so an entry that was not stored is lost.
    for (unsigned k = 0; k < 16; ++k) {
        vcl::TMaskEdit* edit = meTopVisionBinAssignment[k];
        edit->setVisible(true);
        char text[16];
        // Pads to the three places of the mask: 7 becomes "007".
        std::snprintf(text, sizeof text, "%03u",
                      unsigned(VarianceCount->GetTopVisionBinAssignment(k / 8, uint8_t(k % 8))));
        edit->setText(text);
    }
}

void TTfrmVarianceCount::meTopVisionBinAssignmentDblClick(vcl::TObject* Sender)
{
    // Unlocks just the box that was double-clicked; leaving it with a valid number locks it again.
    if (const int k = IndexOf(meTopVisionBinAssignment, Sender); k >= 0)
        meTopVisionBinAssignment[size_t(k)]->setReadOnly(false);
}

void TTfrmVarianceCount::meTopVisionBinAssignmentExit(vcl::TObject* Sender)
{
    const int k = IndexOf(meTopVisionBinAssignment, Sender);
    // Runs whenever a box loses the focus, also when it was never unlocked; then the number shown
    // is simply stored again.
    if (k < 0 || !VarianceCount) return;
    vcl::TMaskEdit* edit = meTopVisionBinAssignment[size_t(k)];
    int value = 0;
    try {
        value = StrToInt(Trim(edit->Text()));
    } catch (const EConvertError& e) {
        // Not stored; the edit stays writable for the operator to mend.
        vcl::MessageDlg(e.what(), vcl::mtError, {vcl::mbOK}, 0);
        return;
    }
    VarianceCount->SetTopVisionBinAssignment(unsigned(k / 8), uint8_t(k % 8), value);
    // Reached only after the value has been stored.
    edit->setReadOnly(true);
}

// Reads what the box shows, not what the engine holds, so the two can differ while the operator is
// typing. Fields count from 1: side 1 with field 3 is box 10. A side or field out of range, or a
// text that is no number, gives no value instead of an exception.
std::optional<int> TTfrmVarianceCount::TopVisionBinAssignmentField(unsigned side, int field) const
{
    if (side > 1 || field < 1 || field > 8) return std::nullopt;
    const AnsiString text = Trim(meTopVisionBinAssignment[side * 8 + size_t(field - 1)]->Text());
    try {
        return StrToInt(text);
    } catch (const EConvertError&) {
        return std::nullopt;
    }
}

// ---------------------------------------------------------------- retests

void TTfrmVarianceCount::btnRejectClassRetestClick(vcl::TObject* Sender)
{
    const int i = IndexOf(btnRejectClassRetest, Sender);
    if (i >= 0) RetestRejectClass(size_t(i));
}

// Runs the steps in an order that keeps the counts untouched until both partners have agreed:
// question, vision PC, PLC, and only then engine, bin and colour. Each failure on the way returns
// at once.
void TTfrmVarianceCount::RetestRejectClass(size_t index)
{
    const unsigned side = index >= kPerSide ? 1 : 0;
    // Slot 45 is side 1 and row 10, top vision incoming.
    const RejectClass& c = kClasses[index % kPerSide];
    if (!c.button) return;
    if (!VarianceCount) {
        LogForm("retest: no input/output count on this machine type");
        return;
    }
    // Any answer but Yes, closing the dialog included, ends here with nothing changed.
    if (vcl::MessageDlg(CStringTable::LoadStr(c.message[side]), vcl::mtConfirmation,
                        {vcl::mbYes, vcl::mbNo}, 0) != vcl::mrYes)
        return;
    // The count the bin's retest counter takes, whatever the soft PLC counts meanwhile.
    COtherRejectBinSorter* others = peers_->OtherRejectBinSorter();
    // A missing sorter or bin is not an error: the retest goes on with a count of 0 and no bin
    // counter to add to.
    COtherRejectBin* bin = others ? others->GetBin(unsigned(c.bin) + 200 * side) : nullptr;
    const int count = bin ? int(bin->CounterCurrent) : 0;

    // The vision PC is told only when its retests are active and ConnectVision succeeds; when that
    // returns false, the step is skipped and the retest goes on. A send that fails after
    // connecting, however, stops the retest.
    if (c.tell != Tell::None && others && others->ActivateVisionRejectBinRetest &&
        peers_->ConnectVision()) {
        const bool top = c.tell == Tell::TopVision;
        // Top vision has an id for each side, while both sides of the 5S vision share "5sVision".
        // For the 5S the letter appears only in the name shown to the operator.
        const AnsiString id = top ? "TopVision" + Letter(side) : AnsiString("5sVision");
        const AnsiString name = top ? id : "5sVision" + Letter(side);
        // Top vision sends the bin number assigned to the class in the engine; the 5S sends a
        // fixed 1.
        const int binNo = top ? VarianceCount->GetTopVisionBinAssignment(side, c.kind) : 1;
        if (!peers_->SendVisionRetest(id, binNo, count)) {
            vcl::Application->MessageBox(
                "Unable to proceed retest process with " + name + " " + c.category +
                    " Reject Bin !\r\nPlease check for Vision connection first before proceed to "
                    "retest !",
                name + " Retest", vcl::MB_OK | vcl::MB_ICONERROR);
            // Nothing has gone to the PLC yet and no count has moved, so the operator can press
            // Retest again.
            return;
        }
    }

    const unsigned code = unsigned(c.code) + 200 * side;
    TPCPLC* plc = peers_->PCPLC();
    // A missing PLC object is treated like a failed send. The engine's counts, the bin's counter
    // and the alert colour are left as they were, although the vision PC may already have been
    // told.
    if (!plc || !plc->SendClearOtherRejectBinQty(int(code))) {
        vcl::Application->MessageBox(CStringTable::LoadStr(618) + FailureText(c, side),
                                     FailureCaption(c, side), vcl::MB_OK);
        return;
    }
    EngineRetest(*VarianceCount, c, side);
    // Adds the count read before the messages went out, the same number the vision PC was given.
    if (bin) bin->AddRetestCount(count);
    ClearRetestAlert(code);
}

// A scanned bin moves only the engine's count: there is no question, no message to the PLC or the
// vision PC, and neither the bin's retest counter nor the alert colour changes.
void TTfrmVarianceCount::RetestRejectBinByScan(const AnsiString& binCode, const AnsiString& drawer)
{
    const COtherRejectBinSorter* others = peers_->OtherRejectBinSorter();
    if (!others || !others->Activated) return;
    // A number part that is no whole number raises the conversion error to the scan handler.
    const int number = StrToInt(binCode.size() > 2 ? binCode.substr(2) : AnsiString());
    // Drawers A and C belong to side A; any other text counts as side B.
    const unsigned side = drawer == "A" || drawer == "C" ? 0 : 1;
    if (!VarianceCount || number == 60) return;  // the orientation vision is not scanned
    for (const RejectClass& c : kClasses)
        if (c.code != 0 && c.code == number) EngineRetest(*VarianceCount, c, side);
}
