// The manual-mode window's lifespan counter limit page with its change audit, and the unit-ID
// counter page. The limits are unsigned 32-bit numbers: every box is read and checked before
// the first audit line, so a bad box is named and nothing is written or stored.
#include "core/GlobalVariable.h"
#include "lifespan/CounterLifeSpan.h"
#include "platform/registry/Registry.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Design.h"
#include "platform/vcl/Dialogs.h"
#include "plc/PLCUnitIDCounter.h"
#include "ui/manual/ManualMode.h"
#include "ui/manual/PLCAddress.h"

#include <cstdio>

namespace {

using F = TfrmManualMode;
using Row = vcl::design::Row<F>;
using vcl::design::MakeArrayRow;

// Lays out the lifespan and unit-ID pages and moves their values between the boxes, the counter
// objects in Links and the registry. One index runs through the code: 0 to 7 are test probes, 8 to
// 11 sorter chutes and 12 to 31 other counters, and ReadLimitPage, CurrentCounterBox, ZeroCounter
// and CheckLifeSpanLimits must agree on it. A change of limits keeps a fixed order: check the
// level, read the whole page, audit the differences against the values in force, then store.
// Either counter object may be null, and a red box marks a limit already reported.
AnsiString D(long long n) { return std::to_string(n); }

// Default captions of other counters 1 to 20: the counter page's, then the limit page's.
AnsiString DefaultLabel(int k, bool limitPage)
{
    // Takes k from 1 to 20: 7 gives "Tp6 Seal Actuator", 10 gives "Tape 1 Cutter", and 17 gives
    // "Others 1" on the limit page and "Other 1" on the counter page. The tests go upwards, so
    // each relies on those above it.
    if (k == 1) return "Collet";
    if (k <= 7) return "Tp" + D(k - 1) + " Seal Actuator";
    if (k == 8) return "InsertionA";
    if (k == 9) return "InsertionB";
    if (k <= 15) return "Tape " + D(k - 9) + " Cutter";
    if (k == 16) return "Clamper";
    return (limitPage ? "Others " : "Other ") + D(k - 16);
}

// In the order of the chute limits and counters, index 0 to 3. The strings also name the item in
// audit lines and in the box for a bad limit.
const char* const kChutes[4] = {"Sorter Chute A1", "Sorter Chute A2", "Sorter Chute B1",
                                "Sorter Chute B2"};

AnsiString TenDigits(uint32_t v)
{
    // The largest 32-bit value, 4294967295, has ten digits, so the text and its closing zero fit
    // the 16 bytes. 1500 becomes "0000001500".
    char buf[16];
    std::snprintf(buf, sizeof buf, "%010u", v);
    return buf;
}

// Text from the operator into an audit line: its line breaks become blanks.
AnsiString OneLine(AnsiString s)
{
    // Replaced one for one, so CR LF leaves two blanks and the length stays the same.
    for (char& c : s)
        if (c == '\r' || c == '\n') c = ' ';
    return s;
}

// The two counter pages: per counter a caption, its current box and its accumulated box. Probes
// and chutes fill the first column of "LifeSpan Counter", other counters 1 to 12 its second;
// other counters 13 to 20 the first column of "LifeSpan Counter 2".
void CounterPageRows(std::vector<Row>& rows)
{
    using namespace vcl;
    // The Init lambdas copy this pointer and not the text; a string literal stays valid whenever
    // they run.
    const char* hint = "Double click to reset limit counter with correct password level";
    // Twelve slots make a column and columns are 320 pixels apart: slot 13 lands in the second
    // column, second row, at x 328, y 56.
    const auto place = [](int slot) {
        return std::pair<int, int>(8 + 320 * (slot / 12), 32 + 24 * (slot % 12));
    };
    // Adds the rows of one counter at a slot: a caption if labelName is not empty, the current
    // count and, 94 pixels to its right, the accumulated count. Both boxes are read-only, and the
    // double-click that resets a counter is bound to the current one alone.
    const auto counter = [&](const char* page, int slot, const AnsiString& caption,
                             const AnsiString& labelName, auto box, size_t boxIndex, auto actual,
                             size_t actualIndex, const AnsiString& boxName,
                             const AnsiString& actualName) {
        const auto [x, y] = place(slot);
        if (!labelName.empty())
            rows.push_back(vcl::design::MakeRow<TLabel, F>(labelName.c_str())
                               .In(page)
                               .Caption(caption)
                               .Bounds(x, y + 4, 116, 16));
        rows.push_back(vcl::design::MakeSlotRow(box, boxIndex, boxName)
                           .In(page)
                           .Caption("0")
                           .Bounds(x + 120, y, 90, 22)
                           .OnDblClick(&F::txtLifeSpanCounterDblClick)
                           .Init([hint](TEdit& e) {
                               e.setReadOnly(true);
                               e.setHint(hint);
                           }));
        rows.push_back(vcl::design::MakeSlotRow(actual, actualIndex, actualName)
                           .In(page)
                           .Caption("0")
                           .Bounds(x + 214, y, 90, 22)
                           .Init([hint](TEdit& e) {
                               e.setReadOnly(true);
                               e.setHint(hint);
                           }));
    };
    const char* page1 = "ctlTabLifeSpanCounter";
    const char* page2 = "ctlTabLifeSpanCounter2";
    for (int n = 1; n <= 8; ++n)
        counter(page1, n - 1, "Test Probe " + D(n), "lblLifeSpanTestProbe" + D(n), &F::txtTestProbe,
                size_t(n - 1), &F::txtActualTestProbeCounter, size_t(n - 1), "txtTestProbe" + D(n),
                "txtActualTestProbeCounter" + D(n));
    const char* chuteNames[4] = {"A1", "A2", "B1", "B2"};
    // n + 7 puts the chutes in slots 8 to 11, right under the eight probes, which completes the
    // first column.
    for (int n = 1; n <= 4; ++n)
        counter(page1, n + 7, kChutes[n - 1], "lblLifeSpanSorter" + D(n), &F::txtSorter,
                size_t(n - 1), &F::txtActualSorterChuteCounter, size_t(n - 1),
                AnsiString("txtSorter") + chuteNames[n - 1], "txtActualSorterChuteCounter" + D(n));
    for (int n = 1; n <= 20; ++n) {
        // Counter 1 goes to slot 12, the top of the second column, and counter 12 to slot 23;
        // counters 13 to 20 start again at slot 0 of the second page.
        const int slot = n <= 12 ? 11 + n : n - 13;
        const char* page = n <= 12 ? page1 : page2;
        const auto [x, y] = place(slot);
        // These captions get rows of their own, bound to member labels, because their text is
        // loaded from and saved to the registry; counter() is then called with an empty label
        // name.
        rows.push_back(vcl::design::MakeSlotRow(&F::meditOtherLifeSpanCounterLabel, size_t(n - 1),
                                                "meditOtherLifeSpanCounterLabel" + D(n))
                           .In(page)
                           .Caption(DefaultLabel(n, false))
                           .Bounds(x, y + 4, 116, 16));
        counter(page, slot, "", "", &F::txtOtherLifeSpanCounter, size_t(n - 1),
                &F::txtActualOtherLifeSpanCounter, size_t(n - 1), "txtOtherLifeSpanCounter" + D(n),
                "txtActualOtherLifeSpanCounter" + D(n));
    }
    for (const char* page : {page1, page2}) {
        // page is compared as a pointer, which works because the loop runs over the same two
        // variables. The tags come out as 10, 11 and 20, which keeps the heading names distinct.
        for (int col = 0; col < (page == page1 ? 2 : 1); ++col) {
            const AnsiString tag = AnsiString(page == page1 ? "1" : "2") + D(col);
            rows.push_back(vcl::design::MakeRow<TLabel, F>(("lblCurrentCounter" + tag).c_str())
                               .In(page)
                               .Caption("Current Counter")
                               .Bounds(116 + 320 * col, 8, 104, 16));
            rows.push_back(vcl::design::MakeRow<TLabel, F>(("lblAccumulatedCounter" + tag).c_str())
                               .In(page)
                               .Caption("Accumulated Counter")
                               .Bounds(222 + 320 * col, 8, 140, 16));
        }
    }
    rows.push_back(
        vcl::design::MakeMemberRow<TButton>(&F::btnRefreshReadCounter, "btnRefreshReadCounter")
            .In(page1)
            .Caption("Refresh")
            .Bounds(680, 32, 90, 28)
            .OnClick(&F::btnRefreshReadCounterClick));
    // For display alone: it is disabled, and its tick follows the Activated flag in
    // FillLifeSpanPages and btnChangeCounterLimitClick.
    rows.push_back(vcl::design::MakeMemberRow<TCheckBox>(&F::chkLifeSpanActivationStatus,
                                                         "chkLifeSpanActivationStatus")
                       .In(page1)
                       .Caption("Activation status")
                       .Enabled(false)
                       .Bounds(680, 72, 160, 20)
                       .Init([](TCheckBox& c) {
                           c.setColor(clInactiveCaption);
                           c.setHint(
                               "To activate, goto \"Limit\" page using correct level password");
                       }));
    rows.push_back(vcl::design::MakeMemberRow<TButton>(&F::Button1, "Button1")
                       .In(page2)
                       .Caption("Refresh")
                       .Bounds(360, 32, 90, 28)
                       .OnClick(&F::Button1Click));
}

}  // namespace

// Adds the rows of the limit page, the two counter pages and the unit-ID page to the caller's
// list. Captions such as "9" and "0000000000" are starting texts, which FillLifeSpanPages replaces
// with the values in force. Boxes start 4 pixels above their labels so that the two texts line up.
void TfrmManualMode::LifespanRows(std::vector<Row>& rows)
{
    using namespace vcl;
    const char* limitPage = "ctlTabLifeSpanCounterLimit";
    rows.push_back(VCL_ROW(chkActivateLifeSpanCounter)
                       .In(limitPage)
                       .Caption("Activate LifeSpan Counter feature")
                       .Bounds(8, 8, 250, 20));
    rows.push_back(VCL_ROW_OF(TLabel, "lblSetLimitPasswordLevel")
                       .In(limitPage)
                       .Caption("Change Limit Password Level")
                       .Bounds(414, 10, 190, 16));
    rows.push_back(
        VCL_ROW(meditSetLimitPasswordLevel).In(limitPage).Caption("9").Bounds(608, 6, 24, 22));
    rows.push_back(VCL_ROW_OF(TLabel, "lblResetErrorPasswordLevel")
                       .In(limitPage)
                       .Caption("Reset error Password Level")
                       .Bounds(634, 10, 168, 16));
    rows.push_back(
        VCL_ROW(meditResetErrorPasswordLevel).In(limitPage).Caption("0").Bounds(804, 6, 24, 22));
    rows.push_back(vcl::design::MakeRow<TLabel, F>("lblTestProbe#")
                       .Over(1, 8)
                       .In(limitPage)
                       .Caption("Test Probe #")
                       .Init([](TLabel& l, int n) { l.SetBounds(8, 16 + 24 * n, 90, 16); }));
    rows.push_back(MakeArrayRow(&F::meditTestProbeCounterLimit, "meditTestProbeCounterLimit#", 1, 8)
                       .In(limitPage)
                       .Caption("0000000000")
                       .Init([](TEdit& e, int n) { e.SetBounds(100, 12 + 24 * n, 90, 22); }));
    for (int n = 1; n <= 4; ++n) {
        rows.push_back(vcl::design::MakeRow<TLabel, F>(("lblSorterChute" + D(n)).c_str())
                           .In(limitPage)
                           .Caption(kChutes[n - 1])
                           .Bounds(200, 16 + 24 * n, 100, 16));
    }
    rows.push_back(
        MakeArrayRow(&F::meditSorterChuteCounterLimit, "meditSorterChuteCounterLimit#", 1, 4)
            .In(limitPage)
            .Caption("0000000000")
            .Init([](TEdit& e, int n) { e.SetBounds(304, 12 + 24 * n, 90, 22); }));
    rows.push_back(
        MakeArrayRow(&F::meditOtherLifeSpanLimitLabel, "meditOtherLifeSpanLimitLabel#", 1, 20)
            .In(limitPage)
            .Init([](TLabel& l, int n) {
                l.setCaption(DefaultLabel(n, true));
                // Ten labels make a column: label 10 is at x 404, y 256 and label 11 at x 704, y
                // 40. The limit boxes use the same arithmetic and must move together with the
                // labels.
                l.SetBounds(404 + 300 * ((n - 1) / 10), 16 + 24 * ((n - 1) % 10 + 1), 120, 16);
            }));
    rows.push_back(
        MakeArrayRow(&F::meditOtherLifeSpanCounterLimit, "meditOtherLifeSpanCounterLimit#", 1, 20)
            .In(limitPage)
            .Caption("0000000000")
            .Init([](TEdit& e, int n) {
                e.SetBounds(528 + 300 * ((n - 1) / 10), 12 + 24 * ((n - 1) % 10 + 1), 90, 22);
            }));
    rows.push_back(VCL_ROW(btnChangeCounterLimit)
                       .In(limitPage)
                       .Caption("Change")
                       .Bounds(8, 256, 90, 28)
                       .OnClick(&F::btnChangeCounterLimitClick));
    CounterPageRows(rows);

    rows.push_back(VCL_ROW_OF(TGroupBox, "grpUnitIDCounter")
                       .In("ctlTabUnitIDCounter")
                       .Caption("Unit ID Counter")
                       .Bounds(8, 8, 420, 200));
    const char* blocks[3] = {"DB201", "DB211", "DB221"};
    // Indexes 0 to 2 are side A and 3 to 5 side B, each over the three blocks: 4 gives
    // txtUnitIDSideBDB211, in the second column and second row.
    for (int i = 0; i < 6; ++i) {
        const char* side = i < 3 ? "A" : "B";
        const AnsiString name = AnsiString("txtUnitIDSide") + side + blocks[i % 3];
        rows.push_back(vcl::design::MakeSlotRow(&F::txtUnitID, size_t(i), name)
                           .In("grpUnitIDCounter")
                           .Caption("0")
                           .Bounds(80 + 160 * (i / 3), 40 + 28 * (i % 3), 150, 22)
                           .Init([](TEdit& e) { e.setReadOnly(true); }));
    }
    for (int r = 0; r < 3; ++r) {
        rows.push_back(
            vcl::design::MakeRow<TLabel, F>(("lblUnitID" + std::string(blocks[r])).c_str())
                .In("grpUnitIDCounter")
                .Caption(std::string(blocks[r]) + ":")
                .Bounds(8, 44 + 28 * r, 60, 16));
    }
    rows.push_back(VCL_ROW(chkActivateUnitIDCounter)
                       .In("grpUnitIDCounter")
                       .Caption("Activate Unit ID Counter Feature")
                       .Bounds(8, 132, 220, 20)
                       .OnClick(&F::chkActivateUnitIDCounterClick));
    rows.push_back(VCL_ROW(btnRefreshReadUnitIDCounter)
                       .In("grpUnitIDCounter")
                       .Caption("Refresh")
                       .Bounds(240, 128, 90, 28)
                       .OnClick(&F::btnRefreshReadUnitIDCounterClick));
}

// Takes both caption sets of the 20 other counters from the registry. A missing value is written
// from the caption on screen, so a first run stores the defaults and later runs read them back. If
// the key cannot be opened the captions stay as they are, without a box. An exception is told and
// ends the loading, with the captions read so far kept.
void TfrmManualMode::LoadLifeSpanLimitLabels()
{
    try {
        TRegistry reg;
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        if (!reg.OpenKey(LifeSpanLabelsKey, true)) return;
        for (int k = 1; k <= 20; ++k) {
            for (const bool limit : {true, false}) {
                vcl::TLabel* l = (limit ? meditOtherLifeSpanLimitLabel
                                        : meditOtherLifeSpanCounterLabel)[size_t(k - 1)];
                const AnsiString name =
                    AnsiString(limit ? "OtherLifeSpanLimitLabel" : "OtherLifeSpanCounterLabel") +
                    D(k);
                if (reg.ValueExists(name))
                    l->setCaption(reg.ReadString(name));
                else
                    reg.WriteString(name, l->Caption());
            }
        }
        reg.CloseKey();
    } catch (const std::exception&) {
        Box(Msg(704), "Manual Mode - Get Registry");
    }
}

// Writes the captions under the value names that LoadLifeSpanLimitLabels reads.
// AuditLifeSpanLimitChanges reads the limit labels by the same names, so a renamed value must be
// changed in all three.
void TfrmManualMode::SaveLifeSpanLimitLabels()
{
    try {
        TRegistry reg;
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        if (!reg.OpenKey(LifeSpanLabelsKey, true)) return;
        for (int k = 1; k <= 20; ++k) {
            reg.WriteString("OtherLifeSpanLimitLabel" + D(k),
                            meditOtherLifeSpanLimitLabel[size_t(k - 1)]->Caption());
            reg.WriteString("OtherLifeSpanCounterLabel" + D(k),
                            meditOtherLifeSpanCounterLabel[size_t(k - 1)]->Caption());
        }
        reg.CloseKey();
    } catch (const std::exception&) {
        Box(Msg(1623), "Manual Mode - Save Registry");
    }
}

// Shows the values in force and decides which pages are visible. It overwrites what has been
// typed, which is how btnChangeCounterLimitClick takes back a refused edit. With no lifespan
// object, or with the advanced counter active, the boxes are left alone and the three lifespan
// pages are hidden.
void TfrmManualMode::FillLifeSpanPages()
{
    const bool advanced = Links.Global && Links.Global->ActivateAdvancedLifespanCounter;
    CCounterLifeSpan* life = Links.LifeSpan;
    // The result is used below without a null test, so the four page names asked for must exist in
    // the form.
    const auto sheet = [this](const char* name) {
        return dynamic_cast<vcl::TTabSheet*>(FindComponent(name));
    };
    if (life && !advanced) {
        chkActivateLifeSpanCounter->setChecked(life->Activated);
        chkLifeSpanActivationStatus->setChecked(life->Activated);
        meditSetLimitPasswordLevel->setText(D(life->SetLimitPasswordLevel));
        meditResetErrorPasswordLevel->setText(D(life->ResetErrorPasswordLevel));
        for (size_t i = 0; i < 8; ++i)
            meditTestProbeCounterLimit[i]->setText(TenDigits(life->TestProbeCounterLimit[i]));
        for (size_t i = 0; i < 4; ++i)
            meditSorterChuteCounterLimit[i]->setText(TenDigits(life->SorterChuteCounterLimit[i]));
        for (size_t i = 0; i < 20; ++i)
            meditOtherLifeSpanCounterLimit[i]->setText(
                TenDigits(life->OtherLifeSpanCounterLimit[i]));
    }
    const bool shown = life && !advanced;
    const auto show = [&](const char* name, bool on) {
        vcl::TTabSheet* page = sheet(name);
        page->setTabVisible(on);
        page->setEnabled(on);
        page->setVisible(on);
    };
    show("ctlTabLifeSpanCounter", shown);
    show("ctlTabLifeSpanCounter2", shown);
    // life is read behind shown, which is false when life is null. The limit page also needs a
    // login of the level that may change the limits.
    show("ctlTabLifeSpanCounterLimit", shown && LoggedInWith(life->SetLimitPasswordLevel));
    sheet("ctlTabUnitIDCounter")->setTabVisible(Links.UnitID != nullptr);
    ShowUnitIDActivation();
}

// Reads the limit page into the structure and stops at the first bad box, naming it. After a false
// result the structure is filled just up to that box, so a caller must not store or compare it.
bool TfrmManualMode::ReadLimitPage(TLimitPage& page)
{
    const auto bad = [this](const AnsiString& item, const AnsiString& text, const char* what) {
        Box(item + ": '" + text + "' is not " + what + ". Nothing was changed.",
            "Manual Mode - LifeSpan Counter Limit");
        return false;
    };
    page.Activated = chkActivateLifeSpanCounter->Checked();
    const std::pair<vcl::TEdit*, int*> levels[2] = {
        {meditSetLimitPasswordLevel, &page.SetLevel},
        {meditResetErrorPasswordLevel, &page.ResetLevel}};
    const char* levelNames[2] = {"Change Limit Password Level", "Reset error Password Level"};
    for (int i = 0; i < 2; ++i) {
        const AnsiString text = Trim(levels[i].first->Text());
        // The number is written straight into the page structure by the first test, and the range
        // test after it relies on that order.
        if (!plcaddress::IsUnsignedNumber(text, levels[i].second) || *levels[i].second > 10)
            return bad(levelNames[i], text, "an access level of 0 to 10");
    }
    for (size_t i = 0; i < 32; ++i) {
        vcl::TEdit* box = i < 8    ? meditTestProbeCounterLimit[i]
                          : i < 12 ? meditSorterChuteCounterLimit[i - 8]
                                   : meditOtherLifeSpanCounterLimit[i - 12];
        const AnsiString item = i < 8    ? "Test Probe " + D(long(i) + 1)
                                : i < 12 ? AnsiString(kChutes[i - 8])
                                         : meditOtherLifeSpanCounterLabel[i - 12]->Caption();
        const AnsiString text = Trim(box->Text());
        unsigned long long v = 0;
        // At most ten digits keep v below 10,000,000,000, far inside 64 bits, so the range test
        // sees the true value. A longer text may wrap v, but ok is false by then and stays false.
        bool ok = !text.empty() && text.size() <= 10;
        for (char c : text) {
            ok = ok && c >= '0' && c <= '9';
            v = v * 10 + unsigned(c - '0');
        }
        // Ten digits can still be too large: 4294967295 passes and 4294967296 does not. An empty
        // box is refused, while 0 passes and means no limit in CheckLifeSpanLimits.
        if (!ok || v > 0xFFFFFFFFull) return bad(item, text, "a limit of 0 to 4294967295");
        page.Limits[i] = uint32_t(v);
    }
    return true;
}

// Writes one audit line for each compared setting whose value in force differs from the page. It
// has to run before the new values are stored; afterwards both sides would be equal and no line
// would be written.
void TfrmManualMode::AuditLifeSpanLimitChanges(const TLimitPage& page)
{
    if (!Links.AddAuditLine) return;
    // Taken once, so the lines of one change carry the same time.
    const AnsiString when = DateToStr(Date()) + ", " + TimeToStr(Time());
    // Joins the time, staff ID, operator name, section, item and both values; a callback not set
    // in Links leaves its field empty. OneLine works on the joined text, as a caption or a name
    // may hold line breaks as well as a value.
    const auto line = [&](const char* section, const AnsiString& item, const AnsiString& before,
                          const AnsiString& after) {
        const AnsiString staff = Links.StaffID ? Links.StaffID() : AnsiString();
        const AnsiString name = Links.OperatorName ? Links.OperatorName() : AnsiString();
        Links.AddAuditLine(OneLine(when + ", " + staff + ", " + name + ", Manual Mode (" + section +
                                   "): \"" + item + "\", Before: \"" + before + "\", After: \"" +
                                   after + "\""));
    };
    const bool advanced = Links.Global && Links.Global->ActivateAdvancedLifespanCounter;
    if (!advanced && Links.LifeSpan) {
        const CCounterLifeSpan& life = *Links.LifeSpan;
        // A registry failure costs the caption lines not yet written; the number comparisons below
        // still run.
        try {
            TRegistry reg;
            reg.setRootKey(HKEY_LOCAL_MACHINE);
            reg.OpenKey(LifeSpanLabelsKey, true);
            for (int n = 1; n <= 12; ++n) {
                const AnsiString stored = reg.ReadString("OtherLifeSpanLimitLabel" + D(n));
                const AnsiString shown = meditOtherLifeSpanLimitLabel[size_t(n - 1)]->Caption();
                if (stored != shown)
                    line(n == 1 ? "Life Span Counter Limit" : "LifeSpan Counter Limit",
                         "LifeSpan Counter Limit Other" + D(n) + ": ", stored, shown);
            }
            reg.CloseKey();
        } catch (const std::exception&) {
        }
        const char* section = "LifeSpan Counter Limit";
        // Flags, levels and 32-bit limits all fit a long long, so one comparison serves them. A
        // limit changed from 500 to 800 gives Before "500" and After "800"; a flag shows as 0 or
        // 1.
        const auto number = [&](const AnsiString& item, long long before, long long after) {
            if (before != after) line(section, item, D(before), D(after));
        };
        number(chkActivateLifeSpanCounter->Caption(), life.Activated, page.Activated);
        number("Change Limit Password Level", life.SetLimitPasswordLevel, page.SetLevel);
        number("Reset error Password Level", life.ResetErrorPasswordLevel, page.ResetLevel);
        for (size_t i = 0; i < 8; ++i)
            number("Test Probe " + D(long(i) + 1), life.TestProbeCounterLimit[i], page.Limits[i]);
        for (size_t i = 0; i < 4; ++i)
            number(kChutes[i], life.SorterChuteCounterLimit[i], page.Limits[8 + i]);
        for (size_t i = 0; i < 20; ++i)
            number(meditOtherLifeSpanCounterLabel[i]->Caption(), life.OtherLifeSpanCounterLimit[i],
                   page.Limits[12 + i]);
    }
    // Stands outside the lifespan block, so a unit-ID change is audited without a lifespan object
    // too.
    if (Links.UnitID && Links.UnitID->Activated != chkActivateUnitIDCounter->Checked())
        line("Unit ID Counter", chkActivateUnitIDCounter->Caption(), D(Links.UnitID->Activated),
             D(chkActivateUnitIDCounter->Checked()));
}

// Puts the limit page in force. A refused level or a bad box returns before the audit, with the
// lifespan object unchanged.
void TfrmManualMode::btnChangeCounterLimitClick(vcl::TObject*)
{
    CCounterLifeSpan* life = Links.LifeSpan;
    if (!life) return;
    // The page stays on screen across a log-out until the next resize: the one pressing now
    // needs the page's level. A refusal takes the page away with the values in force back.
    if (!MayChangeAt(life->SetLimitPasswordLevel, "Manual Mode - LifeSpan Counter Limit")) {
        FillLifeSpanPages();
        return;
    }
    TLimitPage page;
    if (!ReadLimitPage(page)) return;
    // The question comes up just when the feature is on and the page turns it off; in the other
    // cases reset is false without asking.
    const bool reset =
        life->Activated && !page.Activated &&
        Box("RESET activation will reset all counters to 0 once click <Change> button! Proceed?",
            "LifeSpan Counter", vcl::MB_YESNO) == vcl::IDYES;
    // The automatic log-off or another login may come while the box waits: the one answering
    // it needs the level too, and a refusal leaves no audit line.
    if (reset &&
        !MayChangeAt(life->SetLimitPasswordLevel, "Manual Mode - LifeSpan Counter Limit")) {
        FillLifeSpanPages();
        return;
    }
    AuditLifeSpanLimitChanges(page);
    if (reset) {
        // Still Activated here, so the setters act; accumulated counters stay. A reset the soft
        // PLC refuses (its box told) keeps the feature on, with the counts it holds shown.
        for (size_t i = 0; i < 32; ++i) {
            if (!ZeroCounter(i)) {
                chkActivateLifeSpanCounter->setChecked(true);
                return;
            }
            CurrentCounterBox(i)->setText("0");
        }
    }
    // Called on the change from off to on alone; a press with the feature already on skips it. The
    // test needs the old flag, so it stands before the assignment.
    if (!life->Activated && page.Activated) life->Activate();
    life->Activated = page.Activated;
    chkLifeSpanActivationStatus->setChecked(life->Activated);
    // From here on the next press of Change is checked against the new level.
    life->SetLimitPasswordLevel = page.SetLevel;
    life->ResetErrorPasswordLevel = page.ResetLevel;
    for (size_t i = 0; i < 8; ++i) life->TestProbeCounterLimit[i] = page.Limits[i];
    for (size_t i = 0; i < 4; ++i) life->SorterChuteCounterLimit[i] = page.Limits[8 + i];
    for (size_t i = 0; i < 20; ++i) life->OtherLifeSpanCounterLimit[i] = page.Limits[12 + i];
    // Comes last, so that the flag, levels and limits set above are what is saved.
    life->SaveSettings();
}

// Audits the unit-ID tick and then hands it to the counter object. It does nothing while
// fillingUnitID_ is set, and a refused click goes back through ShowUnitIDActivation.
void TfrmManualMode::chkActivateUnitIDCounterClick(vcl::TObject*)
{
    if (fillingUnitID_ || !Links.UnitID) return;
    if (!MayDriveNow("Manual Mode - Unit ID Counter")) {
        ShowUnitIDActivation();
        return;
    }
    TLimitPage page;
    // The lifespan items are compared only when the page reads whole; the unit-ID item always.
    if (Links.LifeSpan && ReadLimitPage(page)) {
        AuditLifeSpanLimitChanges(page);
    } else {
        CCounterLifeSpan* life = Links.LifeSpan;
        // With LifeSpan null for this one call, AuditLifeSpanLimitChanges skips its lifespan part
        // and does not touch page, which is not completely filled here. The pointer is put back
        // straight afterwards.
        Links.LifeSpan = nullptr;
        AuditLifeSpanLimitChanges(page);
        Links.LifeSpan = life;
    }
    // Follows the audit, which compares the flag still in force with the tick.
    Links.UnitID->SetActivated(chkActivateUnitIDCounter->Checked());
}

// Maps the common index to the current-count box; i must be below 32. Index 9 is chute A2 and 13
// the second of the other counters.
vcl::TEdit* TfrmManualMode::CurrentCounterBox(size_t i) const
{
    return i < 8 ? txtTestProbe[i] : i < 12 ? txtSorter[i - 8] : txtOtherLifeSpanCounter[i - 12];
}

// Sets one counter to 0 by the common index and returns false if that failed. The setters count
// from 1: index 8 becomes chute 1, index 12 other counter 1 and index 31 other counter 20.
bool TfrmManualMode::ZeroCounter(size_t i)
{
    CCounterLifeSpan* life = Links.LifeSpan;
    if (!life) return false;
    // While the feature is off the block is not the program's to write, and the pages show 0.
    if (!life->Activated) return true;
    if (i < 8) return life->SetTestProbeCounter(int(i) + 1, 0);
    if (i < 12) return life->SetSorterChuteCounter(int(i) - 7, 0);
    return life->SetOtherCounter(unsigned(i) - 11, 0);
}

void TfrmManualMode::btnRefreshReadUnitIDCounterClick(vcl::TObject*)
{
    CPLCUnitIDCounter* u = Links.UnitID;
    if (!u) return;
    ShowUnitIDCounters(*u);
    if (u->Activated) u->RefreshCounters();
}

void TfrmManualMode::Button1Click(vcl::TObject*) { btnRefreshReadCounterClick(this); }

void TfrmManualMode::txtLifeSpanCounterDblClick(vcl::TObject* Sender)
{
    CCounterLifeSpan* life = Links.LifeSpan;
    // A login below the reset level gets no box at this point; the double-click simply does
    // nothing.
    if (!life || !LoggedInWith(life->ResetErrorPasswordLevel)) return;
    size_t i = 0;
    while (i < 32 && CurrentCounterBox(i) != Sender) ++i;
    // 32 means that the sender is none of the current-count boxes. Without this test the index
    // would run past the last counter below.
    if (i == 32) return;
    const char* chutes[4] = {"A1", "A2", "B1", "B2"};
    AnsiString text, caption;
    if (i < 8) {
        text = "RESET Testprobe lifespan counter " + D(long(i) + 1) + "?";
        caption = "LifeSpan Counter Testprobe" + D(long(i) + 1);
    } else if (i < 12) {
        text = AnsiString("RESET SorterChute lifespan counter ") + chutes[i - 8] + "?";
        caption = AnsiString("LifeSpan Counter SorterChute") + chutes[i - 8];
    } else {
        text = "RESET " + meditOtherLifeSpanCounterLabel[i - 12]->Caption() + " lifespan counter?";
        caption = "LifeSpan Counter";
    }
    if (Box(text, caption, vcl::MB_YESNO) != vcl::IDYES) return;
    // The one answering the box needs the reset level too: a login may change while it waits.
    if (!MayChangeAt(life->ResetErrorPasswordLevel, caption)) return;
    // A reset the soft PLC refused (its box told) leaves the count it holds on show.
    if (!ZeroCounter(i)) return;
    CurrentCounterBox(i)->setText("0");
    // The window colour also lets CheckLifeSpanLimits report this counter again, as that method
    // passes over a red box.
    CurrentCounterBox(i)->setColor(vcl::clWindow);
}

// Serves both modes: with the advanced counter active the ordinary pages are hidden and the
// settings are saved; otherwise the Refresh button's handler runs.
void TfrmManualMode::RefreshLifeSpanCounters()
{
    CCounterLifeSpan* life = Links.LifeSpan;
    if (!life) return;
    if (Links.Global && Links.Global->ActivateAdvancedLifespanCounter) {
        life->SaveSettings();  // reads the block first
        return;
    }
    btnRefreshReadCounterClick(this);
}

// Compares the 32 counters with their limits and posts a program error for each one newly over.
// With the advanced counter active it does nothing.
void TfrmManualMode::CheckLifeSpanLimits()
{
    CCounterLifeSpan* life = Links.LifeSpan;
    if (!life || (Links.Global && Links.Global->ActivateAdvancedLifespanCounter)) return;
    const char* chutes[4] = {"A1", "A2", "B1", "B2"};
    for (size_t i = 0; i < 32; ++i) {
        uint32_t limit = 0, counter = 0;
        AnsiString text;
        if (i < 8) {
            limit = life->TestProbeCounterLimit[i];
            counter = life->GetTestProbeCounter(int(i) + 1);
            text =
                "Testprobe" + D(long(i) + 1) + " reach lifespan limit!! Please CHANGE testprobes!!";
        } else if (i < 12) {
            limit = life->SorterChuteCounterLimit[i - 8];
            counter = life->GetSorterChuteCounter(int(i) - 7);
            text = AnsiString("SorterChute") + chutes[i - 8] +
                   " reach lifespan limit!! Please CHANGE sorterchute!!";
        } else {
            limit = life->OtherLifeSpanCounterLimit[i - 12];
            counter = life->GetOtherCounter(unsigned(i) - 11);
            text = meditOtherLifeSpanCounterLabel[i - 12]->Caption() +
                   " reach lifespan limit!! Please CHANGE material!!";
        }
        vcl::TEdit* box = CurrentCounterBox(i);
        // A limit of 0 switches the check off, and a count equal to the limit is not yet over it:
        // with a limit of 1000, a count of 1000 passes and 1001 is reported. The red colour is the
        // memory of a report already made, so repeated calls do not post the same message while
        // the box stays red.
        if (limit == 0 || counter <= limit || box->Color() == vcl::clRed) continue;
        if (Links.PostProgramError) Links.PostProgramError(text);
        box->setColor(vcl::clRed);
    }
}
