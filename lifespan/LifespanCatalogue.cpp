/*
 * Turns a compact table of counters into the full catalogue of control names, pages and captions,
 * and searches it by name. Entry expands one row from its position and kind, LifespanCatalogue
 * runs it over the table on first use and keeps the result, and FindLifespanEntry scans that
 * result. The window and the checks address a counter by the names made here, so a changed stem
 * changes the lookups too.
 */
#include "lifespan/LifespanCatalogue.h"

namespace {

// The rows: kind, number, default label and, where the limit page's label starts otherwise, its
// caption. Everything else follows from the position and the kind.
struct TRow {
    TLifespanKind kind;
    int number;
    const char* name;
    // Null means the limit page shows the default label, as for "Collet"; "Other 17" has its own,
    // "Others 1".
    const char* limitCaption = nullptr;
};

constexpr TLifespanKind P = TLifespanKind::TestProbe;
constexpr TLifespanKind S = TLifespanKind::SorterChute;
constexpr TLifespanKind O = TLifespanKind::Other;

// The order is the catalogue position, so a row inserted in the middle moves each later counter to
// another position, panel name and perhaps page. The numbers restart at 1 for each kind: 8 + 4 +
// 50 rows make 62. A row too many does not compile, but one too few does, and leaves a last row
// with a null name.
const TRow Rows[LifespanCounterCount] = {
    {P, 1, "Test Probe 1"},
    {P, 2, "Test Probe 2"},
    {P, 3, "Test Probe 3"},
    {P, 4, "Test Probe 4"},
    {P, 5, "Test Probe 5"},
    {P, 6, "Test Probe 6"},
    {P, 7, "Test Probe 7"},
    {P, 8, "Test Probe 8"},
    {S, 1, "Sorter Chute A1"},
    {S, 2, "Sorter Chute A2"},
    {S, 3, "Sorter Chute B1"},
    {S, 4, "Sorter Chute B2"},
    {O, 1, "Collet"},
    {O, 2, "Tp1 Seal Actuator"},
    {O, 3, "Tp2 Seal Actuator"},
    {O, 4, "Tp3 Seal Actuator"},
    {O, 5, "Tp4 Seal Actuator"},
    {O, 6, "Tp5 Seal Actuator"},
    {O, 7, "Tp6 Seal Actuator"},
    {O, 8, "InsertionA"},
    {O, 9, "InsertionB"},
    {O, 10, "Tape 1 Cutter"},
    {O, 11, "Tape 2 Cutter"},
    {O, 12, "Tape 3 Cutter"},
    {O, 13, "Tape 4 Cutter"},
    {O, 14, "Tape 5 Cutter"},
    {O, 15, "Tape 6 Cutter"},
    {O, 16, "Clamper"},
    {O, 17, "Other 17", "Others 1"},
    {O, 18, "Other 18", "Others 2"},
    {O, 19, "Other 19", "Others 3"},
    {O, 20, "Other 20", "Others 4"},
    {O, 21, "Other 21", "Others 21"},
    {O, 22, "Other 22", "Others 22"},
    {O, 23, "Other 23", "Others 23"},
    {O, 24, "Other 24", "Others 24"},
    {O, 25, "Other 25", "Others 25"},
    {O, 26, "Other 26", "Others 26"},
    {O, 27, "Other 27", "Others 27"},
    {O, 28, "Other 28", "Others 28"},
    {O, 29, "Other 29", "Others 29"},
    {O, 30, "Other 30", "Others 30"},
    {O, 31, "Other 31", "Others 31"},
    {O, 32, "Multibin 1"},
    {O, 33, "Multibin 2"},
    {O, 34, "Multibin 3"},
    {O, 35, "Multibin 4"},
    {O, 36, "Multibin 5"},
    {O, 37, "Multibin 6"},
    {O, 38, "Other 38", "Others 38"},
    {O, 39, "Other 39", "Others 39"},
    {O, 40, "Other 40", "Others 40"},
    {O, 41, "Other 41", "Others 41"},
    {O, 42, "Other 42", "Others 42"},
    {O, 43, "Other 43", "Others 43"},
    {O, 44, "Other 44", "Others 44"},
    {O, 45, "Other 45", "Others 45"},
    {O, 46, "High Yield Bin 1"},
    {O, 47, "High Yield Bin 2"},
    {O, 48, "High Yield Bin 3"},
    {O, 49, "High Yield Bin 4"},
    {O, 50, "High Yield Bin 5"},
};

AnsiString Num(const char* stem, int n) { return stem + std::to_string(n); }

structLifeSpanDetail Entry(int position, const TRow& row)
{
    // Indexed by n - 1, so chute numbers must stay within 1 to 4. Only the counter edit uses these
    // suffixes: chute 3 gives "txtSorterB1" beside "txtActualSorterChuteCounter3".
    static const char* const Chutes[] = {"A1", "A2", "B1", "B2"};
    structLifeSpanDetail e;
    e.Position = position;
    e.Kind = row.kind;
    e.Number = row.number;
    e.DefaultName = row.name;
    // A page takes 24 counters: position 24 gives page 0, 25 gives 1 and 62 gives 2.
    e.Page = std::int16_t((position - 1) / 24);
    // Panels are numbered by position and the controls below by number within the kind, so Collet,
    // at position 13, has "LifeSpanPanel13" but "txtOtherLifeSpanCounter1".
    e.PanelName = Num("LifeSpanPanel", position);
    e.InnerPanelName = Num("InnerPanel", position);
    e.LimitCaption = row.limitCaption ? row.limitCaption : row.name;
    const int n = row.number;
    switch (row.kind) {
        case TLifespanKind::TestProbe:
            e.CheckBoxName = Num("meditTestProbeLabel", n);
            e.CounterEditName = Num("txtTestProbe", n);
            e.ActualCounterEditName = Num("txtActualTestProbeCounter", n);
            e.LimitEditName = Num("meditTestProbeCounterLimit", n);
            e.LimitLabelName = Num("meditTestProbeLimitLabel", n);
            break;
        case TLifespanKind::SorterChute:
            e.CheckBoxName = Num("meditSorterChuteLabel", n);
            e.CounterEditName = AnsiString("txtSorter") + Chutes[n - 1];
            e.ActualCounterEditName = Num("txtActualSorterChuteCounter", n);
            e.LimitEditName = Num("meditSorterChuteCounterLimit", n);
            e.LimitLabelName = Num("meditSorterChuteLimitLabel", n);
            break;
        case TLifespanKind::Other:
            e.CheckBoxName = Num("meditOtherLifeSpanCounterLabel", n);
            e.CounterEditName = Num("txtOtherLifeSpanCounter", n);
            e.ActualCounterEditName = Num("txtActualOtherLifeSpanCounter", n);
            e.LimitEditName = Num("meditOtherLifeSpanCounterLimit", n);
            e.LimitLabelName = Num("meditOtherLifeSpanLimitLabel", n);
            break;
    }
    return e;
}

}  // namespace

const std::array<structLifeSpanDetail, LifespanCounterCount>& LifespanCatalogue()
{
    // A function-local static is built on the first call, under the language's own once-only
    // guard, and pointers into it hold until the program ends.
    static const auto catalogue = [] {
        std::array<structLifeSpanDetail, LifespanCounterCount> out;
        for (int i = 0; i < LifespanCounterCount; ++i) out[size_t(i)] = Entry(i + 1, Rows[i]);
        return out;
    }();
    return catalogue;
}

const structLifeSpanDetail* FindLifespanEntry(const AnsiString& name, std::int16_t nameKind)
{
    for (const structLifeSpanDetail& e : LifespanCatalogue()) {
        // An unknown kind leaves the pointer null, so no entry matches and the search ends in
        // null.
        const AnsiString* field = nameKind == NameKindCheckBox            ? &e.CheckBoxName
                                  : nameKind == NameKindCounterEdit       ? &e.CounterEditName
                                  : nameKind == NameKindActualCounterEdit ? &e.ActualCounterEditName
                                                                          : nullptr;
        if (field && *field == name) return &e;
    }
    return nullptr;
}
