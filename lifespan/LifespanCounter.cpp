// The lifespan counter window: its design (the counter rows and the limit pages made from the
// catalogue), the lookups by control name, the display refresh, the main window's lifespan slots
// and the window's lifecycle with its access gate.
#include "lifespan/LifespanCounter.h"

#include "core/GlobalVariable.h"
#include "lifespan/CounterLifeSpan.h"
#include "platform/vcl/Design.h"
#include "platform/vcl/Dialogs.h"
#include "station/Station.h"

#include <cstdio>
#include <string>

TfrmLifespanCounter* frmLifespanCounter = nullptr;

namespace {

using F = TfrmLifespanCounter;
using Row = vcl::design::Row<F>;

AnsiString D(long long n) { return std::to_string(n); }

// Pads with zeros to the ten places of the limit edits: 5000 becomes "0000005000". The largest
// 32-bit value, 4294967295, has ten digits too, so the 16-byte buffer is enough.
AnsiString TenDigits(uint32_t v)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%010u", v);
    return buf;
}

const char* const kCounterPages[3] = {"ctlTabLifeSpanCounter", "ctlTabLifeSpanCounter2",
                                      "ctlTabLifeSpanCounter3"};

// The counter rows: per counter its outer panel at its place on its page (three columns of eight,
// down the columns), the label panel with the selection box inside, and the two counter edits.
void CounterRows(std::vector<Row>& rows)
{
    using namespace vcl;
    using vcl::design::MakeSlotRow;
    const char* hint = "Double click to reset limit counter with correct password level";
    for (const structLifeSpanDetail& e : LifespanCatalogue()) {
        const size_t i = size_t(e.Position - 1);
        // Position 37 has i = 36, and 36 % 24 = 12 puts it in column 1, row 4 of the second page:
        // left 347, top 126.
        const int column = int(i % 24) / 8, row = int(i % 24) % 8;
        // Panel, label panel and box are nested by name through In, so each parent's row is pushed
        // ahead of its children, and the inner bounds count from the parent's corner.
        rows.push_back(MakeSlotRow(&F::CounterPanel, i, e.PanelName)
                           .In(kCounterPages[e.Page])
                           .Caption("")
                           .Tag(e.Position)
                           .Bounds(14 + 333 * column, 22 + 26 * row, 315, 26)
                           .Init([](TPanel& p) { p.setBevelOuter(bvNone); }));
        // One double-click handler serves all 62 label panels; the Tag holds the position that
        // tells them apart. The caption is the live label, which GetCounterLabel reads and
        // SetCounterLabel rewrites.
        rows.push_back(MakeSlotRow(&F::InnerPanel, i, e.InnerPanelName)
                           .In(e.PanelName)
                           .Caption(e.DefaultName)
                           .Tag(e.Position)
                           .Bounds(1, 1, 114, 24)
                           .Color(clBtnFace)
                           .ParentFont(false)
                           .FontHeight(-12)
                           .OnDblClick(&F::LabelPanelDblClick)
                           .Init([](TPanel& p) {
                               p.setBevelOuter(bvNone);
                               p.setAlignment(taRightJustify);
                           }));
        rows.push_back(MakeSlotRow(&F::SelectionBox, i, e.CheckBoxName)
                           .In(e.InnerPanelName)
                           .Caption("")
                           .Tag(e.Position)
                           .Bounds(1, 1, 16, 24)
                           .OnClick(&F::SelectionCheckBoxClick));
        // Makes one read-only edit: member chooses the array it lands in, and resets decides
        // whether a double click is wired, which is so for the current counter only.
        const auto edit = [&](std::array<TEdit*, LifespanCounterCount> F::*member,
                              const AnsiString& name, int left, bool resets) {
            Row r = MakeSlotRow(member, i, name)
                        .In(e.PanelName)
                        .Caption("")
                        .Bounds(left, 1, 90, 24)
                        .ParentFont(false)
                        .Font("Arial", -13)
                        .Hint(hint)
                        .ShowHint(true)
                        .Init([](TEdit& box) { box.setReadOnly(true); });
            if (resets) r.OnDblClick(&F::CurrentCounterDblClick);
            rows.push_back(std::move(r));
        };
        edit(&F::CounterEdit, e.CounterEditName, 119, true);
        edit(&F::ActualCounterEdit, e.ActualCounterEditName, 224, false);
    }
    for (int page = 0; page < 3; ++page) {
        for (int column = 0; column < (page == 2 ? 2 : 3); ++column) {
            // The tag is page, then column, so the second page's third column gets
            // "lblCurrentCounter23".
            const AnsiString tag = D(page + 1) + D(column + 1);
            rows.push_back(vcl::design::MakeRow<TLabel, F>(("lblCurrentCounter" + tag).c_str())
                               .In(kCounterPages[page])
                               .Caption("Current Counter")
                               .Bounds(14 + 333 * column + 90, 4, 96, 16));
            rows.push_back(vcl::design::MakeRow<TLabel, F>(("lblAccumulatedCounter" + tag).c_str())
                               .In(kCounterPages[page])
                               .Caption("Accumulated Counter")
                               .Bounds(14 + 333 * column + 188, 4, 127, 16));
            if (page == 2) break;  // the third page: one heading pair
        }
    }
}

// The limit pages: per counter its label (Tag = position) and its ten-digit edit, four columns of
// eight down the columns; positions 1-32 on the first page, 33-62 on the second.
void LimitRows(std::vector<Row>& rows)
{
    using namespace vcl;
    using vcl::design::MakeSlotRow;
    for (const structLifeSpanDetail& e : LifespanCatalogue()) {
        const size_t i = size_t(e.Position - 1);
        // Position 33 starts again at k = 0 on the second page; position 62 gives k = 29, so
        // column 3, row 5. SetLimitLabelCaption splits at the same 32 and must follow any change
        // here.
        const int k = e.Position <= 32 ? int(i) : int(i) - 32;
        const int column = k / 8, row = k % 8;
        const char* page =
            e.Position <= 32 ? "ctlTabLifeSpanCounterLimit" : "ctlTabLifeSpanCounterLimit2";
        rows.push_back(MakeSlotRow(&F::LimitLabel, i, e.LimitLabelName)
                           .In(page)
                           .Caption(e.LimitCaption)
                           .Tag(e.Position)
                           .Bounds(8 + 250 * column, 12 + 26 * row, 120, 16));
        // The mask takes up to ten digits and shows blanks as 0, the same ten places that
        // TenDigits fills.
        rows.push_back(MakeSlotRow(&F::LimitEdit, i, e.LimitEditName)
                           .In(page)
                           .Caption("0000000000")
                           .Bounds(130 + 250 * column, 8 + 26 * row, 90, 22)
                           .Init([](TMaskEdit& m) { m.setEditMask("9999999999;1;0"); }));
    }
}

}  // namespace

// Gathers the fixed controls, the catalogue's rows and the limit pages' settings in one list and
// builds the form from it. The tab sheets come early in the list since the later rows name them as
// parents. The form starts minimised, and its Tag of 5 is the lowest access level that FormResize
// lets see it.
void TfrmLifespanCounter::BuildDesign()
{
    using namespace vcl;
    // The mask asks for one digit, so a password level typed here lies between 0 and 9.
    const auto level = [](TMaskEdit& m) { m.setEditMask("0;1;0"); };
    std::vector<Row> rows = {
        VCL_ROW(pnlTop).Caption("").Align(alTop).Bounds(0, 0, 1008, 40),
        VCL_ROW(btnClose)
            .In("pnlTop")
            .Caption("Close Form")
            .Bounds(8, 6, 100, 28)
            .OnClick(&F::btnCloseClick),
        VCL_ROW(ctlPageCtlLifespanCounter).Align(alClient).Bounds(0, 40, 1008, 321),
        VCL_ROW(ctlTabLifeSpanCounter)
            .In("ctlPageCtlLifespanCounter")
            .Caption("LifeSpan Counter")
            .On(&TWinControl::OnEnter, &F::ctlTabLifeSpanCounterEnter),
        VCL_ROW(ctlTabLifeSpanCounter2)
            .In("ctlPageCtlLifespanCounter")
            .Caption("LifeSpan Counter 2")
            .On(&TWinControl::OnEnter, &F::ctlTabLifeSpanCounterEnter),
        VCL_ROW(ctlTabLifeSpanCounter3)
            .In("ctlPageCtlLifespanCounter")
            .Caption("LifeSpan Counter 3"),
        VCL_ROW(ctlTabLifeSpanCounterLimit)
            .In("ctlPageCtlLifespanCounter")
            .Caption("LifeSpan Counter Limit"),
        VCL_ROW(ctlTabLifeSpanCounterLimit2)
            .In("ctlPageCtlLifespanCounter")
            .Caption("LifeSpan Counter Limit 2"),
        VCL_ROW(btnRefreshReadCounter)
            .In("ctlTabLifeSpanCounter")
            .Caption("Refresh")
            .Bounds(14, 240, 90, 28)
            .OnClick(&F::btnRefreshReadCounterClick),
        VCL_ROW(chkLifeSpanActivationStatus)
            .In("ctlTabLifeSpanCounter")
            .Caption("Activation status")
            .Enabled(false)
            .Hint("To activate, goto \"Limit\" page using correct level password")
            .ShowHint(true)
            .Bounds(120, 244, 160, 20),
        VCL_ROW(btnRefreshReadCounter2)
            .In("ctlTabLifeSpanCounter2")
            .Caption("Refresh")
            .Bounds(14, 240, 90, 28)
            .OnClick(&F::btnRefreshReadCounter2Click),
        VCL_ROW(btnRefreshReadCounter3)
            .In("ctlTabLifeSpanCounter3")
            .Caption("Refresh")
            .Bounds(680, 22, 90, 28)
            .OnClick(&F::btnRefreshReadCounter3Click),
    };
    // The counter rows reach down to 230 on a page, which leaves room for the refresh buttons at
    // 240. The third page fills only two columns, so its button stands at 680, the left edge of
    // the empty third one.
    CounterRows(rows);
    LimitRows(rows);
    const char* limit = "ctlTabLifeSpanCounterLimit";
    const char* limit2 = "ctlTabLifeSpanCounterLimit2";
    rows.push_back(VCL_ROW(chkActivateLifeSpanCounter)
                       .In(limit)
                       .Caption("Activate LifeSpan Counter feature")
                       .Bounds(8, 226, 230, 20));
    rows.push_back(VCL_ROW(Label25)
                       .In(limit)
                       .Caption("Change Limit Password Level")
                       .Bounds(254, 228, 174, 16));
    // This "9" and the start texts of the other two levels stand only until FormResize finds a
    // store and writes its levels over them.
    rows.push_back(VCL_ROW(meditSetLimitPasswordLevel)
                       .In(limit)
                       .Caption("9")
                       .Bounds(430, 224, 24, 22)
                       .Init(level));
    rows.push_back(
        VCL_ROW(Label26).In(limit).Caption("Reset error Password Level").Bounds(508, 228, 170, 16));
    rows.push_back(VCL_ROW(meditResetErrorPasswordLevel)
                       .In(limit)
                       .Caption("0")
                       .Bounds(680, 224, 24, 22)
                       .Init(level));
    rows.push_back(VCL_ROW(btnChangeCounterLimit)
                       .In(limit)
                       .Caption("Change")
                       .Bounds(8, 252, 90, 28)
                       .OnClick(&F::btnChangeCounterLimitClick));
    rows.push_back(
        VCL_ROW(Label7).In(limit2).Caption("Reset Counter Password Level").Bounds(8, 228, 182, 16));
    rows.push_back(VCL_ROW(meditResetCounterPasswordLevel)
                       .In(limit2)
                       .Caption("8")
                       .Bounds(192, 224, 24, 22)
                       .Init(level));
    rows.push_back(VCL_ROW(btnChangeCounterLimit2)
                       .In(limit2)
                       .Caption("Change")
                       .Bounds(8, 252, 90, 28)
                       .OnClick(&F::btnChangeCounterLimitClick));
    Build(*this,
          FormRow("frmLifespanCounter")
              .Caption("Lifespan Counter")
              .Tag(5)
              .FormStyle(fsMDIChild)
              .WindowState(wsMinimized)
              .ClientSize(1008, 361),
          rows);
}

TfrmLifespanCounter::TfrmLifespanCounter(vcl::TComponent* owner) : vcl::TForm(owner)
{
    // Comes first: EnableCounterLabels below, and a slot refresh asked for by the list, go through
    // the control arrays that this fills.
    BuildDesign();
    if (const TMainServices* main = StationMain()) DailyLog.Folder = main->LifespanLogFolder;
    // Lets the limit-reach list repaint the main window's slots. The lambda keeps a bare this,
    // which is why the destructor takes it away.
    LimitReach.Refresh = [this] { RefreshLifespanSlots(); };
    LoadLabels();
    LoadDisplaySelection();
    LimitReach.LoadLimitReachFlags();
    EnableCounterLabels(false);
}

// Dropped before the members are destroyed, so no late refresh can run on a window half gone.
TfrmLifespanCounter::~TfrmLifespanCounter() { LimitReach.Refresh = nullptr; }

// Looked up afresh on each call and null without the main services, so callers must test the
// result.
TGlobalVariable* TfrmLifespanCounter::Global() const
{
    const TMainServices* main = StationMain();
    return main ? main->GlobalVar.get() : nullptr;
}

CCounterLifeSpan* TfrmLifespanCounter::Store() const
{
    const TMainServices* main = StationMain();
    return main ? main->CounterLifeSpan.get() : nullptr;
}

// A level of 10 passes every check; the level is taken from the user table before the password is
// checked, so the logged-in flag is tested as well.
bool TfrmLifespanCounter::LoggedInWith(int level) const
{
    const TGlobalVariable* g = Global();
    return g && g->PasswordOk && int(g->AccessLevel) >= level;
}

// The automatic log-off or another login may come while a box or dialog waits; the one who
// answers it needs the level too.
bool TfrmLifespanCounter::StillLoggedInWith(int level) const
{
    if (LoggedInWith(level)) return true;
    vcl::Dialogs::MessageBox(
        "Master password is not valid (>= Level " + std::to_string(level) + ")", "LifeSpan Counter",
        vcl::MB_OK | vcl::MB_ICONWARNING);
    return false;
}

// Maps a VCL colour name, as the limit-reach list hands it out, to its value. The match is exact
// and an unlisted name falls back to the plain window colour, so a new colour must be added to the
// table before it can show.
vcl::TColor LifespanColour(const AnsiString& name)
{
    static const std::pair<const char*, vcl::TColor> kNames[] = {
        {"clGreen", vcl::clGreen},   {"clYellow", vcl::clYellow}, {"clRed", vcl::clRed},
        {"clInfoBk", vcl::clInfoBk}, {"clWindow", vcl::clWindow}, {"clBtnFace", vcl::clBtnFace},
        {"clWhite", vcl::clWhite},   {"clBlack", vcl::clBlack},   {"clLime", vcl::clLime}};
    for (const auto& [n, c] : kNames)
        if (name == n) return c;
    return vcl::clWindow;
}

// ---- Lookups ----

const structLifeSpanDetail* TfrmLifespanCounter::Entry(const AnsiString& name,
                                                       std::int16_t kind) const
{
    return FindLifespanEntry(name, kind);
}

// Pages count from 0 to 2; 65535 means no such name and must be tested for before the value is
// used as an index.
std::uint16_t TfrmLifespanCounter::FindCounterPage(const AnsiString& name, std::int16_t kind) const
{
    const structLifeSpanDetail* e = Entry(name, kind);
    return e ? std::uint16_t(e->Page) : std::uint16_t(65535);
}

// This and the next two getters give an empty string for an unknown name. For example
// "txtTestProbe3" with NameKindCounterEdit gives "LifeSpanPanel3"; the same name with
// NameKindCheckBox finds nothing.
AnsiString TfrmLifespanCounter::GetCounterPanelName(const AnsiString& name, std::int16_t kind) const
{
    const structLifeSpanDetail* e = Entry(name, kind);
    return e ? e->PanelName : AnsiString();
}

AnsiString TfrmLifespanCounter::GetCounterInnerPanelName(const AnsiString& name,
                                                         std::int16_t kind) const
{
    const structLifeSpanDetail* e = Entry(name, kind);
    return e ? e->InnerPanelName : AnsiString();
}

AnsiString TfrmLifespanCounter::GetCounterCheckBoxName(const AnsiString& name,
                                                       std::int16_t kind) const
{
    const structLifeSpanDetail* e = Entry(name, kind);
    return e ? e->CheckBoxName : AnsiString();
}

// Reads the panel's caption on the window rather than the catalogue's default, so a label changed
// through SetCounterLabel is what comes back. Positions start at 1 and the control arrays at 0,
// hence the - 1.
AnsiString TfrmLifespanCounter::GetCounterLabel(const AnsiString& name, std::int16_t kind) const
{
    const structLifeSpanDetail* e = Entry(name, kind);
    return e ? InnerPanel[size_t(e->Position - 1)]->Caption() : AnsiString();
}

void TfrmLifespanCounter::SetCounterLabel(const AnsiString& checkBoxName, const AnsiString& text)
{
    if (const structLifeSpanDetail* e = Entry(checkBoxName, NameKindCheckBox))
        InnerPanel[size_t(e->Position - 1)]->setCaption(text);
}

bool TfrmLifespanCounter::IsCounterSelected(const AnsiString& name, std::int16_t kind) const
{
    const structLifeSpanDetail* e = Entry(name, kind);
    return e && SelectionBox[size_t(e->Position - 1)]->Checked();
}

void TfrmLifespanCounter::SetCounterSelected(const AnsiString& checkBoxName, bool checked)
{
    if (const structLifeSpanDetail* e = Entry(checkBoxName, NameKindCheckBox))
        SelectionBox[size_t(e->Position - 1)]->setChecked(checked);
}

// Only an edit of the name itself is found: a check-box name finds the row but no edit.
vcl::TEdit* TfrmLifespanCounter::FindEdit(const AnsiString& name, std::int16_t kind) const
{
    const structLifeSpanDetail* e = Entry(name, kind);
    if (!e) return nullptr;
    const size_t i = size_t(e->Position - 1);
    for (vcl::TEdit* edit : {CounterEdit[i], ActualCounterEdit[i]})
        if (edit->Name() == name) return edit;
    return nullptr;
}

void TfrmLifespanCounter::SetCounterValue(const AnsiString& editName, std::uint32_t value,
                                          std::int16_t kind)
{
    // Writes plain decimal without padding, 42 as "42", unlike the ten digits of the limit edits.
    // A name that finds no edit is ignored.
    if (vcl::TEdit* edit = FindEdit(editName, kind)) edit->setText(D(value));
}

std::int32_t TfrmLifespanCounter::GetCounterValue(const AnsiString& editName,
                                                  std::int16_t kind) const
{
    const vcl::TEdit* edit = FindEdit(editName, kind);
    uint32_t value = 0;
    // An edit that is not found and a text that ParseLimit rejects both give -1.
    if (!edit || !CCounterLifeSpan::ParseLimit(edit->Text(), value)) return -1;
    return std::int32_t(value);
}

void TfrmLifespanCounter::SetCounterColour(const AnsiString& editName, const AnsiString& colour,
                                           std::int16_t kind)
{
    if (vcl::TEdit* edit = FindEdit(editName, kind)) edit->setColor(LifespanColour(colour));
}

// A disabled panel takes no mouse input, and neither does the selection box inside it, so this one
// switch locks both the double click on the label and the ticking of the box.
void TfrmLifespanCounter::EnableCounterLabels(bool enabled)
{
    for (vcl::TPanel* p : InnerPanel) p->setEnabled(enabled);
}

void TfrmLifespanCounter::SetAllCounterSelections(bool checked)
{
    for (vcl::TCheckBox* box : SelectionBox) box->setChecked(checked);
}

// ---- Display refresh ----

void TfrmLifespanCounter::RefreshCounterDisplay(bool asked)
{
    CCounterLifeSpan* store = Store();
    if (!store) return;
    // An operator's refresh that finds no block says so each time, not only once per streak of
    // the master timer's reads: the counters shown are then the last good read's.
    const bool read = asked ? store->ReadCountersAsked() : store->ReadCounters();
    // Both loops run after the read so that they show its values; each goes from kind and number
    // in the store to an edit found by name.
    for (const structLifeSpanDetail& e : LifespanCatalogue())
        SetCounterValue(e.CounterEditName, store->GetCounter(e.Kind, e.Number),
                        NameKindCounterEdit);
    for (const structLifeSpanDetail& e : LifespanCatalogue())
        SetCounterValue(e.ActualCounterEditName, store->GetAccumulated(e.Kind, e.Number),
                        NameKindActualCounterEdit);
    // Without the block the save has no counter to store (and would ask the soft PLC again).
    if (store->Activated && read) store->SaveSettings();
}

// The true marks an operator's refresh. The other pages' buttons and the page entry below end up
// here too, so they count as asked as well.
void TfrmLifespanCounter::btnRefreshReadCounterClick(vcl::TObject*) { RefreshCounterDisplay(true); }

void TfrmLifespanCounter::btnRefreshReadCounter2Click(vcl::TObject*)
{
    // Runs the first page's handler, so the refresh buttons cannot drift apart. The test avoids a
    // call through an unset handler.
    if (btnRefreshReadCounter->OnClick) btnRefreshReadCounter->OnClick(this);
}

void TfrmLifespanCounter::btnRefreshReadCounter3Click(vcl::TObject*)
{
    if (btnRefreshReadCounter->OnClick) btnRefreshReadCounter->OnClick(this);
}

void TfrmLifespanCounter::ctlTabLifeSpanCounterEnter(vcl::TObject*)
{
    // Wired to the first two counter pages, so entering either reads the counters again; Click
    // fires the button's own handler.
    btnRefreshReadCounter->Click();
}

// ---- The main window's lifespan slots ----

static vcl::TLabel* SlotLabel(std::int16_t slot)
{
    const TMainServices* main = StationMain();
    // Slots count from 1, LifespanSlot from 0. A number outside 1 to 3 gives null, which PaintSlot
    // takes as nothing to paint; ColourLifespanSlots leans on this, as its slot number can pass 3.
    return main && slot >= 1 && slot <= 3 ? main->LifespanSlot(size_t(slot - 1)) : nullptr;
}

static void PaintSlot(std::int16_t slot, const AnsiString& caption, vcl::TColor colour)
{
    if (vcl::TLabel* label = SlotLabel(slot)) {
        label->setCaption(caption);
        label->setColor(colour);
    }
}

void TfrmLifespanCounter::ClearLifespanSlot(std::int16_t slot)
{
    PaintSlot(slot, "LIFESPAN " + D(slot), vcl::clInfoBk);
}

// Green is the starting colour of a shown counter; ColourLifespanSlots then paints over it for a
// counter in the limit-reach list.
void TfrmLifespanCounter::ShowCounterInSlot(std::int16_t slot, const AnsiString& text)
{
    PaintSlot(slot, text, vcl::clGreen);
}

void TfrmLifespanCounter::RefreshLifespanSlots()
{
    const TGlobalVariable* g = Global();
    if (!g || !g->ActivateAdvancedLifespanCounter) return;
    // Cleared ahead of the login test, so a refresh after a log-off leaves the three idle captions
    // instead of the last user's counters.
    for (std::int16_t slot = 1; slot <= 3; ++slot) ClearLifespanSlot(slot);
    if (!g->PasswordOk || g->AccessLevel == 0) return;
    std::int16_t slot = 1;
    // Ticked boxes fill the slots in catalogue order, and those beyond the third are not shown:
    // with positions 3, 10, 41 and 50 ticked, the slots show 3, 10 and 41.
    for (size_t i = 0; i < SelectionBox.size() && slot <= 3; ++i) {
        if (!SelectionBox[i]->Checked()) continue;
        ShowCounterInSlot(slot, InnerPanel[i]->Caption());
        ++slot;
    }
    ColourLifespanSlots();
}

void TfrmLifespanCounter::ColourLifespanSlots()
{
    if (LimitReach.Entries().empty()) return;
    std::int16_t slot = 1;
    // Counts ticked boxes just as RefreshLifespanSlots does, so a counter meets the same slot in
    // both; the two loops must change together. From the fourth ticked box on, nothing is painted.
    for (size_t i = 0; i < SelectionBox.size(); ++i) {
        if (!SelectionBox[i]->Checked()) continue;
        const AnsiString label = InnerPanel[i]->Caption();
        ShowCounterInSlot(slot, label);
        const AnsiString key = SelectionBox[i]->Name();
        if (LimitReach.LimitReachListContains(key))
            PaintSlot(slot, label, LifespanColour(LimitReach.GetLimitReachColour(key)));
        ++slot;
    }
}

// ---- Lifecycle and access gate ----

void TfrmLifespanCounter::FormCreate(vcl::TObject*)
{
    // Index 0 is the first counter page, which no access level hides. Show, hide, close and resize
    // go back to it as well, so the window does not reopen on a limit page.
    ctlPageCtlLifespanCounter->setActivePageIndex(0);
}

void TfrmLifespanCounter::FormShow(vcl::TObject*)
{
    ctlPageCtlLifespanCounter->setActivePageIndex(0);
}

void TfrmLifespanCounter::FormHide(vcl::TObject*)
{
    if (TMainServices* main = StationMain()) main->SetCommandStatus("Hide Lifespan Counter Form ");
    ctlPageCtlLifespanCounter->setActivePageIndex(0);
}

void TfrmLifespanCounter::FormClose(vcl::TObject*, vcl::TCloseAction& Action)
{
    ctlPageCtlLifespanCounter->setActivePageIndex(0);
    // The window is minimised rather than destroyed, so its selections, labels and limit-reach
    // list live on.
    Action = vcl::caMinimize;
}

// TabVisible takes the tab itself away, so the page cannot be chosen; enabled and visible go with
// it, so the controls on the page are shut too.
void TfrmLifespanCounter::ShowLimitPage(bool on)
{
    ctlTabLifeSpanCounterLimit->setEnabled(on);
    ctlTabLifeSpanCounterLimit->setVisible(on);
    ctlTabLifeSpanCounterLimit->setTabVisible(on);
}

void TfrmLifespanCounter::ShowLimitPage2(bool on)
{
    ctlTabLifeSpanCounterLimit2->setEnabled(on);
    ctlTabLifeSpanCounterLimit2->setVisible(on);
    ctlTabLifeSpanCounterLimit2->setTabVisible(on);
}

// Every change of size is the gate: a user below the window's level (its Tag) sees it minimised
// again; the limit pages and the label panels need the set-limit level.
void TfrmLifespanCounter::FormResize(vcl::TObject*)
{
    if (resizing_) return;  // the minimising below resizes once more
    resizing_ = true;
    const TGlobalVariable* g = Global();
    const int level = g ? int(g->AccessLevel) : 0;
    // With the form's Tag of 5, level 4 is minimised and level 5 stays. Without the global
    // variables the level counts as 0 and is refused. A window already minimised is left alone.
    if ((level == 0 || level < Tag()) && WindowState() != vcl::wsMinimized)
        setWindowState(vcl::wsMinimized);
    // Runs even for a window just minimised, so the limit pages are locked and the values fresh
    // before it is restored.
    if (CCounterLifeSpan* store = Store()) {
        chkActivateLifeSpanCounter->setChecked(store->Activated);
        chkLifeSpanActivationStatus->setChecked(store->Activated);
        meditSetLimitPasswordLevel->setText(D(store->SetLimitPasswordLevel));
        meditResetErrorPasswordLevel->setText(D(store->ResetErrorPasswordLevel));
        meditResetCounterPasswordLevel->setText(D(store->ResetCounterPasswordLevel));
        // Each pass rewrites the limit edits from the store, so digits typed but not yet stored
        // are replaced.
        for (const structLifeSpanDetail& e : LifespanCatalogue())
            LimitEdit[size_t(e.Position - 1)]->setText(TenDigits(*store->Limit(e.Kind, e.Number)));
        if (LoggedInWith(store->SetLimitPasswordLevel)) {
            ShowLimitPage(true);
            ShowLimitPage2(true);
            // The label panels need the activated feature as well as the level.
            if (store->Activated) EnableCounterLabels(true);
        } else {
            ShowLimitPage(false);
            ShowLimitPage2(false);
            EnableCounterLabels(false);
        }
    }
    ctlPageCtlLifespanCounter->setActivePageIndex(0);
    // Each way past the first test must reach this line: an early return in between would leave
    // the flag set and the gate switched off for later resizes.
    resizing_ = false;
}

void TfrmLifespanCounter::SetLimitLabelCaption(std::int32_t tag, const AnsiString& text)
{
    // Tags here are positions, 1 to 62. Refusing 0 matters because labels built without a Tag,
    // such as Label25, hold 0 and would otherwise match.
    if (tag <= 0 || tag > LifespanCounterCount) return;
    vcl::TTabSheet* page = tag <= 32 ? ctlTabLifeSpanCounterLimit : ctlTabLifeSpanCounterLimit2;
    for (int i = 0; i < page->ControlCount(); ++i) {
        auto* label = dynamic_cast<vcl::TLabel*>(page->Controls(i));
        if (label && label->Tag() == tag) {
            label->setCaption(text);
            return;
        }
    }
}
