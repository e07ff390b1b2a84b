/*
 * Shows the input and output counts and carries out the operator's resets and retests of them.
 * Construction goes in a fixed order: peers, controls, count engine, layout; a machine type
 * without an engine leaves VarianceCount null, which the reset and retest paths test before
 * anything else. Displayed figures come from the worker cycle's display state into the edits. An
 * operator's action runs the other way: the sender's place in its control array gives the row, the
 * question is asked, the PLC counter is cleared or taken, and then the engine and, for retests,
 * the bin model are updated.
 */
#include "reports/VarianceCount.h"

#include "core/BuildTraits.h"
#include "core/Exception.h"
#include "core/StringTable.h"
#include "core/WButton.h"
#include "model/Bin.h"
#include "model/BinSorter.h"
#include "model/OtherRejectBin.h"
#include "model/OtherRejectBinSorter.h"
#include "model/TapeStation.h"
#include "model/VisionRejectBin.h"
#include "model/VisionRejectBinSorter.h"
#include "platform/vcl/Dialogs.h"
#include "plc/PCPLC.h"
#include "sequence/CycleDisplay.h"

#include <string>

TTfrmVarianceCount* TfrmVarianceCount = nullptr;

namespace {

AnsiString Msg(int n) { return CStringTable::LoadStr(n); }

void LogForm(const AnsiString& text)
{
    // The exception object is built and dropped, not thrown, so the caller carries on. The line
    // recorded is this helper's own, so the text has to say which operation is speaking.
    EException(0, 0, text, __FILE__, "TTfrmVarianceCount", __LINE__);
}

// What a retest button of the "Other Output" page does, in the order of its rows (side A's
// nine; side B's are the same with the B texts and the bin + 200).
enum class Family { RejectCategory, VisionStation, Turret };
struct OtherRetest {
    // Picks both the PLC exchange and the group of engine calls in RetestOther, so the two
    // switches there must cover the same families.
    Family family;
    // The number within the family, passed unchanged to the PLC and to the engine; it restarts at
    // 0 in each family and does not follow the row order (row 0 has kind 3).
    uint8_t kind;
    // String-table numbers of the confirmation question, indexed by side: 0 for A, 1 for B. The
    // two texts below are indexed the same way.
    int message[2];
    int otherRejectBin;  // side A's; side B's is 200 more
    // Appended to string 618 to form the text of the failure box; the caption is that box's title.
    const char* failure[2];
    const char* caption[2];
};
// The row order must match OtherEdits and OtherRetestButtons, since a control's index is what
// selects the entry. For example, button 12 gives side B and entry 12 % 9 = 3: reject category
// kind 2, question 3031, bin 100 + 200 = 300.
const OtherRetest kOtherRetests[9] = {
    {Family::RejectCategory,
     3,
     {3090, 3290},
     104,
     {"QA Bin Qty A!", "QA Bin Qty B !"},
     {"Clear Bin - QA Bin Qty A", "Clear Bin - QA Bin Qty B"}},
    {Family::RejectCategory,
     0,
     {3023, 3029},
     103,
     {"O/S Bin Qty A!", "O/S Bin Qty B!"},
     {"Clear Bin - OS Bin Qty A", "Clear Bin - OS Bin Qty B"}},
    {Family::RejectCategory,
     1,
     {3024, 3030},
     99,
     {"Turret Clear Bin Qty A!", "Turret Clear Bin Qty B!"},
     {"Clear Bin - Turret Clear Bin Qty A", "Clear Bin - Turret Clear Bin Qty B"}},
    {Family::RejectCategory,
     2,
     {3025, 3031},
     100,
     {"Clamper Clear Bin Qty A!", "Clamper Clear Bin Qty B!"},
     {"Clear Bin - Clampler Clear Bin Qty A", "Clear Bin - Clampler Clear Bin Qty B"}},
    {Family::VisionStation,
     0,
     {3026, 3032},
     20,
     {"Top Vision Bin Qty A!", "Top Vision Bin Qty B!"},
     {"Clear Bin - Top Vision Bin Qty A", "Clear Bin - Top Vision Bin Qty B"}},
    {Family::VisionStation,
     1,
     {3027, 3033},
     40,
     {"3D or 5S Vision Bin Qty A!", "3D or 5S Vision Bin Qty B!"},
     {"Clear Bin - 3D or 5S Vision BinA", "Clear Bin - 3D or 5S Bin Qty B"}},
    {Family::VisionStation,
     2,
     {3028, 3034},
     10,
     {"Bottom Vision Bin Qty A!", "Bottom Vision Bin Qty B!"},
     {"Clear Bin - Bottom Vision BinA", "Clear Bin - Bottom Vision Bin Qty B"}},
    {Family::Turret,
     0,
     {3035, 3037},
     101,
     {"Turret Retest A BintQty!", "Turret Retest B BintQty!"},
     {"Clear Bin - Turret Retest Bin A", "Clear Bin - Turret Retest Bin B"}},
    {Family::Turret,
     1,
     {3036, 3038},
     102,
     {"TurnTable Retest A BintQty!", "TurnTable Retest B BintQty!"},
     {"Clear Bin - TurnTable Retest Bin A", "Clear Bin - TurnTable Retest Bin B"}},
};

// Finds a control by pointer identity; -1 means the sender is not in this array. The handlers turn
// the index into a side and a bin number, so reordering an array changes which counter a button
// acts on.
template <class T, size_t N>
int IndexOf(const std::array<T*, N>& controls, const vcl::TObject* sender)
{
    for (size_t i = 0; i < N; ++i)
        if (controls[i] == sender) return int(i);
    return -1;
}

// Takes k from 1 to 40 across both sides. Without a sorter or without that bin the default name is
// used, so captions and questions still have a name to show.
AnsiString VisionName(CVisionRejectBinSorter* sorter, unsigned k)
{
    CVisionRejectBin* bin = sorter ? sorter->GetBin(k) : nullptr;
    return bin ? bin->BinName : CVisionRejectBin::GetDefaultName(int(k));
}

// A form made before the program's peers are bound: machine type 0, nobody logged in, no objects.
class NoPeers : public IVarianceCountPeers {
public:
    // 0 is within the range of types that have an engine, so a form without program peers still
    // gets one. The null PLC below then stops its resets and retests before they change a count.
    int MachineType() const override { return 0; }
    bool LoggedIn() const override { return false; }
    TPCPLC* PCPLC() const override { return nullptr; }
    CBinSorter* BinSorter() const override { return nullptr; }
    COtherRejectBinSorter* OtherRejectBinSorter() const override { return nullptr; }
    CVisionRejectBinSorter* VisionRejectBinSorter() const override { return nullptr; }
    CTapeStation* TapeStation(int) const override { return nullptr; }
    vcl::TPrintDialog* PrintDialog() const override { return nullptr; }
};

// ProgramPeers is read at the moment a form is constructed; setting it later does not change a
// form that already exists.
std::unique_ptr<IVarianceCountPeers> DefaultPeers()
{
    if (TTfrmVarianceCount::ProgramPeers) return TTfrmVarianceCount::ProgramPeers();
    return std::make_unique<NoPeers>();
}

}  // namespace

std::function<std::unique_ptr<IVarianceCountPeers>()> TTfrmVarianceCount::ProgramPeers;

TTfrmVarianceCount::TTfrmVarianceCount(vcl::TComponent* owner,
                                       std::unique_ptr<IVarianceCountPeers> peers)
    : vcl::TForm(owner), peers_(peers ? std::move(peers) : DefaultPeers())
{
    // vSummary1 and vSummary2 are null until the controls are made, and the engine is handed both
    // below, so this has to come first.
    Design();
    ownPrintDialog_ = new vcl::TPrintDialog(this);
    const int machineType = peers_->MachineType();
    // The range is tested on the int, before the narrowing to uint8_t: a type of -1 would
    // otherwise reach the engine as 255.
    if (machineType >= 0 && machineType < build::kCountReportTypes) {
        vcl::TPrintDialog* dialog = peers_->PrintDialog();
        VarianceCount = std::make_unique<CCFTVarianceCount>(
            uint8_t(machineType), vSummary1, vSummary2, dialog ? dialog : ownPrintDialog_,
            peers_->VisionRejectBinSorter());
    } else {
        LogForm("no input/output count for machine type " + std::to_string(machineType));
    }
    // The engine is in place before the layout, which reads it.
    DoCreate();
}

TTfrmVarianceCount::~TTfrmVarianceCount()
{
    // Members are destroyed in reverse order of declaration, which would end peers_ before the
    // engine. Resetting it here ends the engine while the peers and the controls it was given
    // still exist; after FormDestroy has already done so, this does nothing.
    VarianceCount.reset();
    // The global is cleared only if it points at this form, so destroying another instance leaves
    // it intact.
    if (TfrmVarianceCount == this) TfrmVarianceCount = nullptr;
}

// ---------------------------------------------------------------- layout

void TTfrmVarianceCount::FormCreate(vcl::TObject*)
{
    grpOutput2->setVisible(true);
    lblInsertionB->setVisible(true);
    edtInsertionB->setVisible(true);
    const int mt = peers_->MachineType();
    CBinSorter* sorter = peers_->BinSorter();
    // A sorter with this setting hides both sorter-bin pages; the captions below are still set,
    // but the tabs stay out of view.
    if (sorter && sorter->ActivateTestRejectBinRetest) {
        tsSorterBinA->setTabVisible(false);
        tsSorterBinB->setTabVisible(false);
    }
    if (mt == 1 || mt == 2) {
        tsSorterBinA->setCaption("Sorter Bin A");
        tsSorterBinB->setCaption("Sorter Bin B");
        // Bins 65 to 128 are the second drawer here and are numbered from 1 again: bin 70 shows "6
        // :", in step with the "B6" that AddressOfBin puts in the reset question. The label array
        // is zero-based, hence n - 1.
        for (int n = 65; n <= 128; ++n)
            lblBin[size_t(n - 1)]->setCaption(std::to_string(n - 64) + " :");
        if (mt == 1) {
            grpTapeCount2->setVisible(true);
            grpTapeCount1->setCaption("A Side");
            grpTapeCount2->setCaption("B Side");
        }
    }
    // A missing tape station reads as 0, so the edit never starts out blank on that account.
    auto station = [&](int n) -> AnsiString {
        CTapeStation* t = peers_->TapeStation(n);
        return std::to_string(t ? t->GetTotal() : 0u);
    };
    edtTS[0]->setText(station(1));
    edtTS[1]->setText(station(2));
    edtTS[4]->setText(station(5));
    edtTS[5]->setText(station(6));
    // The twin machine's stations 3 and 4 tape side B.
    const bool twin = mt == 1;
    edtTS[twin ? 6 : 2]->setText(station(3));
    edtTS[twin ? 7 : 3]->setText(station(4));
    // The two edits left without a station get a plain "0": edtTS[2] and [3] on the twin machine,
    // [6] and [7] on the others.
    edtTS[twin ? 2 : 6]->setText("0");
    edtTS[twin ? 3 : 7]->setText("0");

    CVisionRejectBinSorter* vision = peers_->VisionRejectBinSorter();
    if (build::kCountVisionRejectBins == 0) {
        // No vision-reject-bin pages: the reject-class pages stand in their place.
    } else if (vision && vision->Activated) {
        // Types 1 to 3 show the B pages. On type 3 they are not a second side but the continuation
        // of one run of 40 bins, which is why the captions are renumbered from 21.
        const bool sideB = mt == 1 || mt == 2 || mt == 3;
        tabVisionRejectBinB1->setTabVisible(sideB);
        tabVisionRejectBinB2->setTabVisible(sideB);
        if (mt == 3) {
            tabVisionRejectBinA1->setCaption("Vision Reject Bin 1-10");
            tabVisionRejectBinA2->setCaption("Vision Reject Bin 11-20");
            tabVisionRejectBinB1->setCaption("Vision Reject Bin 21-30");
            tabVisionRejectBinB2->setCaption("Vision Reject Bin 31-40");
        }
        ShowVisionRejectBinNames();
    } else {
        for (vcl::TTabSheet* t : {tabVisionRejectBinA1, tabVisionRejectBinA2, tabVisionRejectBinB1,
                                  tabVisionRejectBinB2})
            t->setTabVisible(false);
    }
    tabSummary->setTabVisible(false);
    // These pages can be absent. The first pointer is tested for both, so the two pages have to be
    // created together or not at all.
    if (tsSorterBin129to192) {
        tsSorterBin129to192->setTabVisible(false);
        tsSorterBin193to256->setTabVisible(false);
        // Type 4 shows the extra pages with their existing numbering, while type 5 treats the 256
        // bins as two drawers of 128.
        if (mt == 4) ShowSorterBinPages129To256();
        if (mt == 5) LayoutDualDrawer128Bins();
    }
    PageControl1->setActivePage(build::kCountRejectClassPages ? tsTapeStation : tabOtherOutput);
    ChooseRejectClassPages();
}

// Both pages must exist; FormCreate makes sure of that before calling this, directly or through
// LayoutDualDrawer128Bins.
void TTfrmVarianceCount::ShowSorterBinPages129To256()
{
    tsSorterBin129to192->setTabVisible(true);
    tsSorterBin193to256->setTabVisible(true);
}

// Each drawer fills two pages, so two neighbouring tabs carry the same caption.
void TTfrmVarianceCount::LayoutDualDrawer128Bins()
{
    ShowSorterBinPages129To256();
    tsSorterBinA->setCaption("Sorter Bin A");
    tsSorterBinB->setCaption("Sorter Bin A");
    tsSorterBin129to192->setCaption("Sorter Bin B");
    tsSorterBin193to256->setCaption("Sorter Bin B");
    grpTapeCount2->setVisible(true);
    grpTapeCount1->setCaption("A Side");
    grpTapeCount2->setCaption("B Side");
    // Drawer A runs through to 128, so its second page keeps the real bin numbers; drawer B starts
    // again at 1. Bin 130 shows "2 :", matching "B2" from AddressOfBin for type 5.
    for (int n = 65; n <= 128; ++n) lblBin[size_t(n - 1)]->setCaption(std::to_string(n) + " :");
    for (int n = 129; n <= 256; ++n)
        lblBin[size_t(n - 1)]->setCaption(std::to_string(n - 128) + " :");
}

// Run at layout and again on each resize while the form is in use, so names changed in the sorter
// since then are picked up. Rows without a label are skipped.
void TTfrmVarianceCount::ShowVisionRejectBinNames()
{
    CVisionRejectBinSorter* vision = peers_->VisionRejectBinSorter();
    for (unsigned k = 1; k <= 40; ++k)
        if (lblVisionReject[k - 1]) lblVisionReject[k - 1]->setCaption(VisionName(vision, k));
}

// ---------------------------------------------------------------- counts

namespace {

// The "Other Output" row of each reject place of the cycle's display state, in its order:
// clear-bin turret A, B, clamper A, B, O/S A, B, QA A, the three vision rejects A, QA B, the
// three vision rejects B.
constexpr size_t kRejectPlaceRows[14] = {2, 11, 3, 12, 1, 10, 0, 4, 5, 6, 9, 13, 14, 15};
// Turret A, B, turntable A, B.
constexpr size_t kTurretRows[4] = {7, 16, 8, 17};

// An empty text means there is nothing to show yet and leaves the edit as it is. An unchanged text
// is not written again, which spares the control needless updates on every timer tick. A null
// control is accepted.
void ShowText(vcl::TWinControl* edit, const AnsiString& text)
{
    if (edit && !text.empty() && edit->Caption() != text) edit->setCaption(text);
}

}  // namespace

void TTfrmVarianceCount::RefreshCounts()
{
    // Done before the display state is looked up, so the reject-class pages are refreshed even
    // when that state is null.
    RefreshRejectClasses();
    const TCycleDisplay* d = peers_->CycleDisplay();
    if (!d) return;
    ShowText(edtInsertionA, d->edtInsertion[0]);
    ShowText(edtInsertionB, d->edtInsertion[1]);
    // The state lists places in a different order from the rows, so each goes through the table:
    // place 1 (clear-bin turret B) lands in row 11, which is 9 for side B plus 2.
    for (size_t i = 0; i < 14; ++i)
        ShowText(OtherEdits[kRejectPlaceRows[i]], d->RejectPlaceEdit[i]);
    for (size_t i = 0; i < 4; ++i) ShowText(OtherEdits[kTurretRows[i]], d->TurretRetestEdit[i]);
    for (size_t i = 0; i < 8; ++i) {
        ShowText(edtTS[i], d->edtTS[i]);
        ShowText(edtEmptyPocket[i], d->edtEmptyPocket[i]);
    }
    for (size_t i = 0; i < 40; ++i) ShowText(edtVisionRejectBin[i], d->edtVisionRejectBin[i]);
    for (size_t i = 0; i < 256; ++i) {
        const AnsiString& text = d->lblBinQty[i];
        if (lblBinQty[i] && !text.empty() && lblBinQty[i]->Caption() != text)
            lblBinQty[i]->setCaption(text);
    }
}

// ---------------------------------------------------------------- window

void TTfrmVarianceCount::FormClose(vcl::TObject*, vcl::TCloseAction& Action)
{
    // Closing must not free the form: it holds the count engine, and the counts have to outlive
    // the window being put away.
    Action = vcl::caMinimize;
}

void TTfrmVarianceCount::btnCloseClick(vcl::TObject*) { Close(); }

void TTfrmVarianceCount::FormResize(vcl::TObject*)
{
    if (resizing_) return;  // the minimise below raises the event again
    resizing_ = true;
    // The window opens up only for a logged-in user with an engine whose ActivateCFT is set;
    // otherwise any attempt to restore it ends minimised again.
    const bool inUse = peers_->LoggedIn() && VarianceCount && VarianceCount->ActivateCFT;
    if (!inUse) {
        setWindowState(vcl::wsMinimized);
    } else if (CVisionRejectBinSorter* vision = peers_->VisionRejectBinSorter();
               vision && vision->Activated) {
        ShowVisionRejectBinNames();
    }
    resizing_ = false;
}

// The engine goes while the form object still exists, so a handler called after this finds
// VarianceCount null and must test it.
void TTfrmVarianceCount::FormDestroy(vcl::TObject*) { VarianceCount.reset(); }

void TTfrmVarianceCount::btnReprintClick(vcl::TObject*)
{
    if (!VarianceCount) {
        LogForm("reprint: no input/output count on this machine type");
        return;
    }
    if (!VarianceCount->PrintReport) {
        vcl::MessageDlg("Printing function has been diabled!", vcl::mtInformation, {vcl::mbOK}, 0);
        return;
    }
    bool printed = true;
    if (!VarianceCount->ReprintVarianceReport(printed))
        vcl::MessageDlg("Previous lot report not available for reprint", vcl::mtInformation,
                        {vcl::mbOK}, 0);
}

void TTfrmVarianceCount::edtHintMouseMove(vcl::TObject* Sender, vcl::TShiftState, int, int)
{
    auto* edit = dynamic_cast<vcl::TEdit*>(Sender);
    if (!edit) return;
    AnsiString name;
    if (const int row = IndexOf(OtherEdits, Sender); row >= 0) {
        // Rows 9 to 17 reuse side A's entries with 200 added: row 10 gives entry 1, bin 103 + 200
        // = 303. If that bin does not exist the name stays empty and so does the hint.
        const int bin = kOtherRetests[row % 9].otherRejectBin + (row >= 9 ? 200 : 0);
        COtherRejectBinSorter* others = peers_->OtherRejectBinSorter();
        COtherRejectBin* b = others ? others->GetBin(unsigned(bin)) : nullptr;
        if (b) name = b->BinName;
    } else if (const int k = IndexOf(edtVisionRejectBin, Sender); k >= 0 && k < 10) {
        name = VisionName(peers_->VisionRejectBinSorter(), unsigned(k + 1));
    } else {
        return;
    }
    edit->setShowHint(true);
    edit->setHint(name);
}

// ---------------------------------------------------------------- per-bin reset

TTfrmVarianceCount::BinAddress TTfrmVarianceCount::AddressOfBin(int machineType, int n)
{
    // The engine's index is zero-based while bin numbers start at 1, so n must be at least 1.
    const unsigned index = unsigned(n - 1);
    const bool lettered = machineType == 1 || machineType == 2 || machineType == 5;
    if (!lettered) return {std::to_string(n), 0, index};
    if (machineType == 5)
        return n <= 128 ? BinAddress{"A" + std::to_string(n), 0, index}
                        : BinAddress{"B" + std::to_string(n - 128), 0, index};
    if (n <= 64) return {"A" + std::to_string(n), 0, index};
    // Drawer B of the 64 + 64 machine lies behind drawer A on side A; the twin machine's second
    // sorter is side B.
    return {"B" + std::to_string(n - 64), machineType == 1 ? 1u : 0u,
            machineType == 1 ? unsigned(n - 65) : index};
}

void TTfrmVarianceCount::btnResetBinClick(vcl::TObject* Sender)
{
    const int i = IndexOf(btnResetBin, Sender);
    if (i >= 0) ResetBin(i + 1);
}

void TTfrmVarianceCount::ResetBin(int n)
{
    if (!VarianceCount) {
        LogForm("bin reset: no input/output count on this machine type");
        return;
    }
    // The label and the side and index serve the question and the engine; the PLC and the sorter
    // below are addressed by the plain bin number n.
    const BinAddress a = AddressOfBin(peers_->MachineType(), n);
    if (vcl::MessageDlg(Msg(3021) + a.label + Msg(3022), vcl::mtConfirmation,
                        {vcl::mbYes, vcl::mbNo}, 0) != vcl::mrYes)
        return;
    TPCPLC* plc = peers_->PCPLC();
    // The PLC is cleared before the engine is touched. If there is no link or the command fails,
    // the engine's count stays as it was and still agrees with the uncleared counter.
    if (!plc || !plc->SendClearSortBinQty(n)) return;  // the link has shown its box
    VarianceCount->RetestSorterBin(a.side, a.index);
    CBinSorter* sorter = peers_->BinSorter();
    CBin* bin = sorter ? sorter->GetBin(unsigned(n)) : nullptr;
    if (!bin) {
        LogForm("bin reset: the sorter has no bin " + std::to_string(n));
        return;
    }
    // The label is set at once from the engine's figure instead of waiting for the next refresh.
    const int figure = VarianceCount->UpdateSortBinVariance(a.side, a.index, bin->GetTotal());
    lblBinQty[size_t(n - 1)]->setCaption(std::to_string(figure));
}

// ---------------------------------------------------------------- retests

void TTfrmVarianceCount::btnOtherRetestClick(vcl::TObject* Sender)
{
    const int row = IndexOf(OtherRetestButtons, Sender);
    if (row >= 0) RetestOther(size_t(row));
}

void TTfrmVarianceCount::RetestOther(size_t row)
{
    if (!VarianceCount) {
        LogForm("retest: no input/output count on this machine type");
        return;
    }
    const unsigned side = row >= 9 ? 1 : 0;
    const OtherRetest& r = kOtherRetests[row % 9];
    if (vcl::MessageDlg(Msg(r.message[side]), vcl::mtConfirmation, {vcl::mbYes, vcl::mbNo}, 0) !=
        vcl::mrYes)
        return;
    TPCPLC* plc = peers_->PCPLC();
    // The counter is taken and zeroed in one exchange, and the units taken are what is retested:
    // what the soft PLC counted while the question was open is in them, and what it counts
    // after the exchange stays in the word.
    uint16_t taken = 0;
    // Stays false without a PLC link, so a missing link and a failed exchange end in the same
    // failure box and leave the engine and the bin unchanged.
    bool cleared = false;
    if (plc) {
        switch (r.family) {
            case Family::RejectCategory:
                cleared = plc->TakeRetestCounter(r.kind, side, taken);
                break;
            case Family::VisionStation:
                cleared = plc->TakeVisionStationRetestCounter(r.kind, side, taken);
                break;
            case Family::Turret:
                cleared = plc->TakeTurretRetestCounter(r.kind, side, taken);
                break;
        }
    }
    if (!cleared) {
        vcl::Application->MessageBox(Msg(618) + r.failure[side], r.caption[side], vcl::MB_OK);
        return;
    }
    CCFTVarianceCount& c = *VarianceCount;
    const int units = taken;
    // The quantity is set first and the retest called second, so the retest works on the units
    // just taken and not on an older figure. The kind selects one setter; the retest call is
    // common to the family.
    switch (r.family) {
        case Family::RejectCategory:
            if (r.kind == 0) c.SetOSRejectQty(side, units);
            if (r.kind == 1) c.SetClearBinTurretQty(side, units);
            if (r.kind == 2) c.SetClearBinClamperQty(side, units);
            if (r.kind == 3) c.SetQABinQty(side, units);
            c.RetestRejectCategory(r.kind, side);
            break;
        case Family::VisionStation:
            c.SetVisionRejectQty(side, r.kind, units);
            c.RetestVisionReject(int8_t(r.kind), side);
            break;
        case Family::Turret:
            c.SetTurretRetestQty(side, r.kind, units);
            c.RetestTurretBin(int8_t(r.kind), side);
            break;
    }
    COtherRejectBinSorter* others = peers_->OtherRejectBinSorter();
    // The engine has been updated by now; without a sorter or this bin, just the bin's own
    // bookkeeping is skipped.
    if (COtherRejectBin* bin =
            others ? others->GetBin(unsigned(r.otherRejectBin + 200 * int(side))) : nullptr) {
        // The bin's count follows the units taken, so its total keeps them once the cleared
        // counter reaches it.
        bin->SetCurrentCounter(taken);
        bin->AddRetestCount(units);
    }
}

void TTfrmVarianceCount::btnVisionRetestClick(vcl::TObject* Sender)
{
    const int i = IndexOf(btnVisionRetest, Sender);
    // Buttons 0 to 19 are side A and 20 to 39 side B, with n running from 1 to 20 on each: button
    // 25 becomes side 1, n = 6.
    if (i >= 0) RetestVisionBin(i >= 20 ? 1 : 0, unsigned(i % 20 + 1));
}

void TTfrmVarianceCount::RetestVisionBin(unsigned side, unsigned n)
{
    if (!VarianceCount) {
        LogForm("vision-reject retest: no input/output count on this machine type");
        return;
    }
    // The sorter numbers the bins 1 to 40 across both sides, while the PLC and the engine take n
    // with the side. Side 1, n = 6 is the sorter's bin 26; mixing the two up would retest one bin
    // and book it on another.
    const unsigned k = n + 20 * side;
    CVisionRejectBinSorter* vision = peers_->VisionRejectBinSorter();
    const AnsiString name = VisionName(vision, k);
    if (vcl::MessageDlg("Are you sure want to retest " + name + " ?", vcl::mtConfirmation,
                        {vcl::mbYes, vcl::mbNo}, 0) != vcl::mrYes)
        return;
    TPCPLC* plc = peers_->PCPLC();
    uint16_t taken = 0;
    // A null PLC and a failed exchange are handled alike: the operator is told, and neither the
    // engine nor the bin model has been changed.
    if (!plc || !plc->TakeVisionRetestCounter(n, side, taken)) {
        vcl::Application->MessageBox(Msg(618) + name + " !", "Clear Bin -" + name, vcl::MB_OK);
        return;
    }
    VarianceCount->SetVisionRejectBinQty(side, n, taken);
    VarianceCount->RetestVisionRejectBin(n, side);
    if (CVisionRejectBin* bin = vision ? vision->GetBin(k) : nullptr) {
        // The current counter is set to the units taken before they are added as retested, the
        // same order as in RetestOther.
        bin->SetCurrentCounter(taken);
        bin->AddRetestCount(taken);
    }
}

void TTfrmVarianceCount::ShowTapeStationTotals(bool twin)
{
    if (!VarianceCount) return;
    for (int station = 1; station <= 6; ++station) {
        const TTapeCountSlot slot = TapeCountSlot(station, twin);
        // edtTS7 and edtTS8 are side B's first two stations.
        const size_t edit = slot.side == 1 ? size_t(6 + slot.index) : size_t(station - 1);
        edtTS[edit]->setText(
            std::to_string(VarianceCount->GetTapeStationTotal(slot.side, slot.index)));
    }
    // The two edits the machine type leaves without a station.
    edtTS[twin ? 2 : 6]->setText("0");
    edtTS[twin ? 3 : 7]->setText("0");
}
