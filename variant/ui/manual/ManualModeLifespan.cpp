// The variant window's seven lifespan pages: 60 counters (8 test probes, 4 sorter chutes, 48
// other counters), each with its current, accumulated and limit box, its description and its IMQ
// selection (the soft PLC bit whose edges count it, coded into DB19); the double-click reset, the
// activation switch, the settings' change audit, the F2 unlock with "Apply Settings", and the
// unit-ID counter page.
//
// A reset the soft PLC did not take leaves the box as it was and says so; a switch-off that
// zeroes every counter reads DB18 once, so an absent soft PLC gives one box, not one per counter.
#include "core/GlobalVariable.h"
#include "lifespan/CounterLifeSpan.h"
#include "platform/registry/Registry.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Design.h"
#include "platform/vcl/Dialogs.h"
#include "plc/PLCUnitIDCounter.h"
#include "ui/manual/ManualMode.h"

namespace {

using F = TfrmManualMode;
using Row = vcl::design::Row<F>;

// Short decimal text of a number, used for captions, control names, registry value names and audit
// text alike. It gives no leading zeros, so row 7 becomes "7".
AnsiString D(long long n) { return std::to_string(n); }

// One row count drives each loop over the 60 counters here and the size of the member arrays. The
// limits 8 and 12 in KindOf and NumberOf are written out by hand and have to fit it.
constexpr int kRows = F::kLifespanRows;
// Page and Line both divide by this. Nine rows on each of seven pages leave room for 63, so page 7
// carries only rows 55 to 60.
constexpr int kRowsPerPage = 9;
constexpr unsigned short kF2 = 113;

// Row n (1 to 60) as the store counts it: kind and number within the kind.
TLifespanKind KindOf(int n)
{
    // Row 8 is the last probe, row 12 the last chute, and anything above counts as Other. There is
    // no range check, so callers keep n within 1 to 60.
    return n <= 8    ? TLifespanKind::TestProbe
           : n <= 12 ? TLifespanKind::SorterChute
                     : TLifespanKind::Other;
}
// The number restarts at 1 in each kind: row 9 is chute 1, row 13 is other counter 1 and row 60 is
// other counter 48. It has to use the same limits as KindOf, because the store is addressed by the
// two together.
int NumberOf(int n) { return n <= 8 ? n : n <= 12 ? n - 8 : n - 12; }

// Chute names by chute number less one. They serve the captions and also the control names of the
// chutes' current boxes, such as txtSorterA1.
const char* const kChuteNames[4] = {"A1", "A2", "B1", "B2"};

// The design captions of the description labels.
AnsiString DesignCaption(int n)
{
    // The tests run in rising order and each relies on the ones before it having returned. Row 9
    // therefore reaches the chute line with index 0, giving "Sorter Chute A1".
    if (n <= 8) return "Test Probe " + D(n);
    if (n <= 12) return AnsiString("Sorter Chute ") + kChuteNames[n - 9];
    // From here the captions go by the number within the other counters. Row 14 has k = 2 and
    // reads "Tp1 SealActuator"; row 22 has k = 10 and reads "Tape1 Cutter".
    const int k = n - 12;
    if (k == 1) return "Collet";
    if (k <= 7) return "Tp" + D(k - 1) + " SealActuator";
    if (k == 8) return "InsertionA";
    if (k == 9) return "InsertionB";
    if (k <= 15) return "Tape" + D(k - 9) + " Cutter";
    if (k == 16) return "ClamperA";
    if (k == 17) return "ClamperB";
    // The remaining rows carry the row number n, not k: row 30 is k = 18 and reads
    // "ModuleLifeSpan30".
    return "ModuleLifeSpan" + D(n);
}

// The division is on n - 1 because rows count from 1: row 9 gives 8 / 9 + 1 = page 1, row 10 gives
// page 2 and row 60 gives page 7.
AnsiString Page(int n) { return "ctlTabLifeSpanCounter" + D((n - 1) / kRowsPerPage + 1); }
int Line(int n) { return (n - 1) % kRowsPerPage; }

// A box's text as a whole number; unfilled mask places read as 0.
int Digits(const AnsiString& text)
{
    // The sum is wider than the result so that one more digit can be added before the limit is
    // tested.
    long long v = 0;
    for (char c : text) {
        // Characters that are no digits are passed over, so an empty text gives 0.
        if (c >= '0' && c <= '9') v = v * 10 + (c - '0');
        // Tested at each character, so a long text stops early and cannot overflow the sum. The
        // result fits a uint16_t: "70000" comes back as 65535.
        if (v > 65535) return 65535;
    }
    return int(v);
}

}  // namespace

// Text that LoadIMQInfo writes to the registry for a row without a saved description. Only the
// probes differ from the design caption: row 3 is "Test Probe3" here and "Test Probe 3" on the
// label.
AnsiString TfrmManualMode::DefaultDescription(int n)
{
    // The saved descriptions of the probes have no blank before the digit.
    if (n <= 8) return "Test Probe" + D(n);
    return DesignCaption(n);
}

long long TfrmManualMode::IMQCode(uint16_t selection, uint16_t byte, uint16_t bitItem)
{
    // The bit item is one above the bit number, so bit 0 of byte 0 has address 1 and stays
    // distinct from the 0 that stands for no selection.
    const long long address = 8LL * byte + bitItem;
    switch (selection) {
        case 0:
            return 0;
        case 1:
            return address;
        case 2:
            return 10000 + address;
        case 3:
            return 20000 + address;
        default:
            // Reached by an area outside 0 to 3, such as the 65535 kept for an empty box.
            // ApplyIMQAddresses skips a negative code, so that row's data is not sent.
            return -1;
    }
}

// Adds the design rows of these pages to the list: each row ties a control to its member or array
// slot and gives it a name, parent, place and handlers. Other methods reach the controls through
// those members, so slot index and row number have to stay in step.
void TfrmManualMode::LifespanRows(std::vector<Row>& rows)
{
    using namespace vcl;
    using vcl::design::MakeMemberRow;
    using vcl::design::MakeRow;
    using vcl::design::MakeSlotRow;
    const char* hint = "Double click to reset limit counter with correct password level";
    const auto readOnly = [](TEdit& e) { e.setReadOnly(true); };
    // The frame of each page: column heads, the IMQ group box and a Refresh button. The counters
    // themselves follow in the second loop.
    for (int p = 1; p <= 7; ++p) {
        const AnsiString page = "ctlTabLifeSpanCounter" + D(p);
        const char* heads[4] = {"Description", "Current Counter", "Accumulated Counter", "Limit"};
        const int headX[4] = {40, 176, 300, 440};
        const int headW[4] = {132, 120, 136, 100};
        for (int h = 0; h < 4; ++h)
            rows.push_back(MakeRow<TLabel, F>(("lblLifeSpanHead" + D(p) + D(h)).c_str())
                               .In(page)
                               .Caption(heads[h])
                               .Bounds(headX[h], 8, headW[h], 16));
        // The IMQ controls below name this box as their parent, building the same text from the
        // row number. Both expressions have to give the same name.
        rows.push_back(MakeSlotRow(&F::grpLifeSpanPanel, size_t(p - 1), "grpLifeSpanPanel" + D(p))
                           .In(page)
                           .Caption(" IMQ Selection ")
                           .Bounds(552, 22, 170, 32 + 26 * kRowsPerPage)
                           .Visible(false));
        // The first page's button has a member of its own. Pages 2 to 7 use an array of six, hence
        // the index p - 2. All seven share one click handler.
        if (p == 1) {
            rows.push_back(
                MakeMemberRow<TButton>(&F::btnRefreshReadCounter, "btnRefreshReadCounter")
                    .In(page)
                    .Caption("Refresh")
                    .Bounds(736, 24, 90, 28)
                    .OnClick(&F::btnRefreshReadCounterClick));
        } else {
            rows.push_back(MakeSlotRow(&F::btnRefreshReadCounterPage, size_t(p - 2),
                                       "btnRefreshReadCounter" + D(p))
                               .In(page)
                               .Caption("Refresh")
                               .Bounds(736, 24, 90, 28)
                               .OnClick(&F::btnRefreshReadCounterClick));
        }
    }
    for (int n = 1; n <= kRows; ++n) {
        const AnsiString page = Page(n);
        // The rows are 26 pixels apart from 32 down: row 9 sits at 32 + 26 * 8 = 240, and row 10
        // starts again at 32 on the next page.
        const int y = 32 + 26 * Line(n);
        const size_t i = size_t(n - 1);
        const int k = NumberOf(n);
        char number[8];
        // The number shown counts from 000, one below the row number in the control names: row 1
        // shows "000" and row 60 shows "059".
        std::snprintf(number, sizeof number, "%03d", n - 1);
        rows.push_back(MakeRow<TLabel, F>(("lblLifeSpanRow" + D(n)).c_str())
                           .In(page)
                           .Caption(number)
                           .Bounds(8, y + 4, 28, 16));
        rows.push_back(MakeSlotRow(&F::lblDescription, i, "lblDescription" + D(n))
                           .In(page)
                           .Caption(DesignCaption(n))
                           .Bounds(40, y + 4, 132, 16));
        // The boxes lie in one array per kind, indexed by the number within the kind less one.
        // CurrentBox picks with the same limits, which is how a double click finds its row again.
        Row currentRow = n <= 8
                             ? MakeSlotRow(&F::txtTestProbe, size_t(k - 1), "txtTestProbe" + D(k))
                         : n <= 12 ? MakeSlotRow(&F::txtSorter, size_t(k - 1),
                                                 AnsiString("txtSorter") + kChuteNames[k - 1])
                                   : MakeSlotRow(&F::txtOtherLifeSpanCounter, size_t(k - 1),
                                                 "txtOtherLifeSpanCounter" + D(k));
        Row actualRow = n <= 8    ? MakeSlotRow(&F::txtActualTestProbeCounter, size_t(k - 1),
                                                "txtActualTestProbeCounter" + D(k))
                        : n <= 12 ? MakeSlotRow(&F::txtActualSorterChuteCounter, size_t(k - 1),
                                                "txtActualSorterChuteCounter" + D(k))
                                  : MakeSlotRow(&F::txtActualOtherLifeSpanCounter, size_t(k - 1),
                                                "txtActualOtherLifeSpanCounter" + D(k));
        // The limit boxes follow the same split by kind. The audit, the lock and the apply each go
        // through these three arrays.
        Row limitRow = n <= 8    ? MakeSlotRow(&F::meditTestProbeCounterLimit, size_t(k - 1),
                                               "meditTestProbeCounterLimit" + D(k))
                       : n <= 12 ? MakeSlotRow(&F::meditSorterChuteCounterLimit, size_t(k - 1),
                                               "meditSorterChuteCounterLimit" + D(k))
                                 : MakeSlotRow(&F::meditOtherLifeSpanCounterLimit, size_t(k - 1),
                                               "meditOtherLifeSpanCounterLimit" + D(k));
        rows.push_back(currentRow.In(page)
                           .Caption("0")
                           .Hint(hint)
                           .Bounds(176, y, 110, 22)
                           .OnDblClick(&F::txtLifeSpanCounterDblClick)
                           .Init(readOnly));
        rows.push_back(actualRow.In(page).Caption("0").Bounds(300, y, 110, 22).Init(readOnly));
        rows.push_back(
            limitRow.In(page).Caption("0000000000").Bounds(440, y, 100, 22).Init([](TEdit& e) {
                // The limits start locked, as LockLifespanSettings(true) leaves them. F2 on the
                // settings checkbox opens them.
                e.setReadOnly(true);
                // Ten characters are enough for 2147483647, the largest number StrToInt takes. A
                // larger ten-digit entry can still be typed and is refused at the conversion.
                e.setMaxLength(10);
            }));
        const AnsiString group = "grpLifeSpanPanel" + D((n - 1) / kRowsPerPage + 1);
        // Measured inside the group box, whose top is at 22: 22 + 10 = 32, so the IMQ controls
        // line up with the counter boxes of the same row.
        const int gy = 10 + 26 * Line(n);
        rows.push_back(MakeSlotRow(&F::cmbIMQSelection, i, "cmbIMQSelection" + D(n))
                           .In(group)
                           .Bounds(8, gy, 48, 22)
                           .Enabled(false)
                           .Init([](TComboBox& c) {
                               // The item index is the area code that IMQCode switches on and that
                               // the registry keeps: 0 blank, 1 I, 2 Q, 3 M. Another order would
                               // change the meaning of the saved selections.
                               for (const char* item : {"", "I", "Q", "M"}) c.Items()->Add(item);
                           }));
        rows.push_back(MakeSlotRow(&F::meditIMQBytes, i, "meditIMQBytes" + D(n))
                           .In(group)
                           .Bounds(60, gy, 50, 22)
                           .Init([](TMaskEdit& m) {
                               // The mask holds up to four digits and shows unfilled places as 0.
                               // ShowIMQInfo pads the byte number to four digits to match.
                               m.setEditMask("9999;1;0");
                               m.setReadOnly(true);
                           }));
        rows.push_back(MakeSlotRow(&F::cmbIMQBits, i, "cmbIMQBits" + D(n))
                           .In(group)
                           .Bounds(114, gy, 48, 22)
                           .Enabled(false)
                           .Init([](TComboBox& c) {
                               // The blank item moves each bit up by one, so bit 7 has index 8.
                               // This index, not the bit number, is what is saved and handed to
                               // IMQCode.
                               for (const char* item : {"", "0", "1", "2", "3", "4", "5", "6", "7"})
                                   c.Items()->Add(item);
                           }));
    }

    // Page 1's settings.
    const char* page1 = "ctlTabLifeSpanCounter1";
    // The controls for levels, activation and labels are built hidden, and ShowLifespanSettings is
    // called to set what is on screen. The group boxes with the IMQ controls start hidden as well.
    rows.push_back(
        MakeMemberRow<TLabel>(&F::lblChangeLimitPasswordLevel, "lblChangeLimitPasswordLevel")
            .In(page1)
            .Caption("Change Limit Password Level")
            .Bounds(736, 64, 180, 16)
            .Visible(false));
    // One character limits a level to a single digit. The box can still be left empty, and
    // StrToInt then throws, which the audit and apply handle.
    rows.push_back(
        MakeMemberRow<TEdit>(&F::meditSetLimitPasswordLevel, "meditSetLimitPasswordLevel")
            .In(page1)
            .Bounds(920, 60, 24, 22)
            .Visible(false)
            .Init([](TEdit& e) { e.setMaxLength(1); }));
    rows.push_back(
        MakeMemberRow<TLabel>(&F::lblResetErrorPasswordLevel, "lblResetErrorPasswordLevel")
            .In(page1)
            .Caption("Reset error Password Level")
            .Bounds(736, 92, 180, 16)
            .Visible(false));
    rows.push_back(
        MakeMemberRow<TEdit>(&F::meditResetErrorPasswordLevel, "meditResetErrorPasswordLevel")
            .In(page1)
            .Bounds(920, 88, 24, 22)
            .Visible(false)
            .Init([](TEdit& e) { e.setMaxLength(1); }));
    // The tick has no handler of its own. It takes effect only through "Change Activation" or
    // "Apply Settings", which compare it with or copy it to the value in force.
    rows.push_back(
        MakeMemberRow<TCheckBox>(&F::chkActivateLifeSpanCounter, "chkActivateLifeSpanCounter")
            .In(page1)
            .Caption("Activate LifeSpan Counter feature")
            .Bounds(736, 120, 240, 20)
            .Visible(false));
    rows.push_back(MakeMemberRow<TButton>(&F::btnChangeActivation, "btnChangeActivation")
                       .In(page1)
                       .Caption("Change Activation")
                       .Bounds(736, 146, 140, 28)
                       .Visible(false)
                       .OnClick(&F::btnChangeActivationClick));
    // Ticking does nothing by itself; the key-up handler waits for F2 while this checkbox has the
    // focus. A completed apply clears the tick.
    rows.push_back(MakeMemberRow<TCheckBox>(&F::cbChangeLabel, "cbChangeLabel")
                       .In(page1)
                       .Caption("Change Label and Limit Settings")
                       .Bounds(736, 186, 220, 20)
                       .Visible(false)
                       .On(&TControl::OnKeyUp, &F::cbChangeLabelKeyUp));
    rows.push_back(
        MakeMemberRow<TButton>(&F::btnChangeLabelAndLimitCounter, "btnChangeLabelAndLimitCounter")
            .In(page1)
            .Caption("Apply Settings")
            .Bounds(736, 212, 140, 28)
            .Visible(false)
            .OnClick(&F::btnChangeLabelAndLimitCounterClick));

    // The top turners' line labels.
    const char* lines[3] = {"Pusher", "Clamper", "Orientation"};
    for (int n = 1; n <= 4; ++n)
        for (int line = 0; line < 3; ++line)
            rows.push_back(MakeRow<TLabel, F>(("lblTopTurner" + D(n) + lines[line]).c_str())
                               .In("grpTopTurner" + D(n))
                               .Caption(lines[line])
                               .Bounds(8, 26 + 32 * line, 80, 16));

    // Visions 7 and 8 trigger with buttons of their own.
    rows.push_back(MakeMemberRow<TButton>(&F::wButton1, "wButton1")
                       .In("grpVision7")
                       .Caption("Single Cycle")
                       .Bounds(8, 52, 86, 27)
                       .OnClick(&F::wButton1Click));
    rows.push_back(MakeMemberRow<TButton>(&F::wButton2, "wButton2")
                       .In("grpVision8")
                       .Caption("Single Cycle")
                       .Bounds(8, 52, 86, 27)
                       .OnClick(&F::wButton2Click));

    // The unit-ID counter page.
    const char* unit = "ctlTabUnitIDCounter";
    rows.push_back(MakeRow<TGroupBox, F>("grpUnitIDCounter")
                       .In(unit)
                       .Caption("Unit ID Counter")
                       .Bounds(8, 8, 420, 104));
    const char* sides[2] = {"Unit ID Side A", "Unit ID Side B"};
    const char* blocks[3] = {"DB201", "DB211", "DB221"};
    for (int b = 0; b < 3; ++b)
        rows.push_back(MakeRow<TLabel, F>(("lblUnitIDHead" + D(b)).c_str())
                           .In("grpUnitIDCounter")
                           .Caption(AnsiString(blocks[b]) + ":")
                           .Bounds(110 + 100 * b, 18, 90, 16));
    for (int s = 0; s < 2; ++s) {
        rows.push_back(MakeRow<TLabel, F>(("lblUnitIDSide" + D(s)).c_str())
                           .In("grpUnitIDCounter")
                           .Caption(sides[s])
                           .Bounds(8, 42 + 28 * s, 100, 16));
        // Side first, then block: side B (s = 1) with DB211 (b = 1) is slot 3 * 1 + 1 = 4. Code
        // that fills txtUnitID has to keep this order.
        for (int b = 0; b < 3; ++b)
            rows.push_back(MakeSlotRow(&F::txtUnitID, size_t(3 * s + b),
                                       AnsiString("txtUnitIDSide") + (s ? "B" : "A") + blocks[b])
                               .In("grpUnitIDCounter")
                               .Caption("0")
                               .Bounds(110 + 100 * b, 38 + 28 * s, 90, 22)
                               .Init(readOnly));
    }
    rows.push_back(
        MakeMemberRow<TCheckBox>(&F::chkActivateUnitIDCounter, "chkActivateUnitIDCounter")
            .In(unit)
            .Caption("Activate Unit ID Counter Feature")
            .Bounds(8, 120, 240, 20)
            .OnClick(&F::chkActivateUnitIDCounterClick));
    rows.push_back(
        MakeMemberRow<TButton>(&F::btnRefreshReadUnitIDCounter, "btnRefreshPLCUnitIDCounter")
            .In(unit)
            .Caption("Refresh")
            .Bounds(260, 116, 90, 28)
            .OnClick(&F::btnRefreshPLCUnitIDCounterClick));
}

// Current box of row n, picked from the array of its kind. The index is not checked, so n has to
// be 1 to 60; the search in the double-click handler tests the range before each call.
vcl::TEdit* TfrmManualMode::CurrentBox(int n) const
{
    const int k = NumberOf(n);
    return n <= 8    ? txtTestProbe[size_t(k - 1)]
           : n <= 12 ? txtSorter[size_t(k - 1)]
                     : txtOtherLifeSpanCounter[size_t(k - 1)];
}

// ---- Reset ----

void TfrmManualMode::txtLifeSpanCounterDblClick(vcl::TObject* Sender)
{
    CCounterLifeSpan* life = Links.LifeSpan;
    // First check, before the question is put. A user without the reset level gets no question and
    // the counter is left alone.
    if (!life || !LoggedInWith(life->ResetErrorPasswordLevel)) return;
    // All 60 boxes share this handler, so the row is found by comparing pointers. A Sender that is
    // none of them ends the loop at 61 and the handler returns.
    int n = 1;
    while (n <= kRows && CurrentBox(n) != Sender) ++n;
    if (n > kRows) return;
    const AnsiString caption = lblDescription[size_t(n - 1)]->Caption();
    if (Box("RESET " + caption + " lifespan counter?", "LifeSpan Counter", vcl::MB_YESNO) !=
        vcl::IDYES)
        return;
    // The one answering the box needs the reset level too: a login may change while it waits.
    if (!MayChangeAt(life->ResetErrorPasswordLevel, "LifeSpan Counter")) return;
    // The row number still holds after the question, because it was found from Sender and does not
    // depend on the login.
    vcl::TEdit* box = CurrentBox(n);
    // While the feature is off the counters read 0 and a reset has nothing to take.
    if (life->Activated && !life->ResetCounter(KindOf(n), NumberOf(n))) {
        Box(caption + " lifespan counter was not reset: the soft PLC did not take it.",
            "LifeSpan Counter");
        return;
    }
    box->setText("0");
    // Any warning colour belongs to the old count, so the box returns to the normal background
    // together with the 0.
    box->setColor(vcl::clWindow);
}

// The lifespan settings stay on screen across a log-out until the next resize or activation: a
// press that changes them needs their level of the one pressing now. A refusal takes them away.
bool TfrmManualMode::MayChangeLifespanSettings()
{
    // False without a lifespan store. The callers rely on this and use their life pointer after a
    // true result without testing it again.
    const CCounterLifeSpan* life = Links.LifeSpan;
    if (!life) return false;
    if (MayChangeAt(life->SetLimitPasswordLevel, "Manual Mode - LifeSpan Counter Limit"))
        return true;
    ShowLifespanSettings();
    return false;
}

// Compares the tick with the state in force. On to off asks first and then resets the counters,
// off to on calls Activate, and an unchanged tick only writes the audit lines. A page number that
// does not convert ends the press before any of these.
void TfrmManualMode::btnChangeActivationClick(vcl::TObject*)
{
    CCounterLifeSpan* life = Links.LifeSpan;
    if (!MayChangeLifespanSettings()) return;
    // The lines are made (and the page's numbers checked) before the box, and written only once
    // the press is answered and still allowed.
    std::vector<AnsiString> lines;
    try {
        LifeSpanLimitChangeLines(lines);
    } catch (const EConvertError& e) {
        // As the audit of the limits: the lines before the item that is no number stay.
        AddAuditLines(lines);
        Box(e.what(), "Manual mode");
        return;
    }
    // Held back as a call because the two paths write at different moments: the switch-off only
    // after the answer and the second level check, the other path at once. Answering No writes no
    // line.
    const auto audit = [&] { AddAuditLines(lines); };
    const bool ticked = chkActivateLifeSpanCounter->Checked();
    if (life->Activated && !ticked) {
        if (Box("RESET activation will reset all counters to 0 once click <Change> button! "
                "Proceed?",
                "LifeSpan Counter", vcl::MB_YESNO) != vcl::IDYES)
            return;
        // The one answering the box needs the level too: a login may have changed while it waited.
        if (!MayChangeLifespanSettings()) return;
        audit();
        // One read tells whether the soft PLC is there: without it no counter can be reset, and
        // the pages keep what they show.
        if (life->ReadCountersAsked()) {
            for (int n = 1; n <= kRows; ++n) {
                // Each box goes to 0 only if its own reset was taken, so a refused one keeps its
                // number.
                if (life->ResetCounter(KindOf(n), NumberOf(n))) CurrentBox(n)->setText("0");
            }
        }
        // Leaves here so that the audit lines are not written a second time below.
        return;
    }
    audit();
    if (!life->Activated && ticked) life->Activate();
}

// ---- The change audit ----

void TfrmManualMode::AddAuditLines(const std::vector<AnsiString>& lines)
{
    // The audit link is optional: without it the lines are dropped and the action goes on.
    if (Links.AddAuditLine)
        for (const AnsiString& l : lines) Links.AddAuditLine(l);
}

// Makes the lines and writes them, also when a number fails to convert. The exception is passed on
// so the caller can decide: the apply stops, while the unit-ID switch shows the text and carries
// on.
void TfrmManualMode::LogLifeSpanLimitChanges()
{
    // A number that is no whole number ends the audit at its item: the lines before it stay.
    std::vector<AnsiString> lines;
    try {
        LifeSpanLimitChangeLines(lines);
    } catch (const EConvertError&) {
        AddAuditLines(lines);
        throw;
    }
    AddAuditLines(lines);
}

void TfrmManualMode::LifeSpanLimitChangeLines(std::vector<AnsiString>& lines) const
{
    CCounterLifeSpan* life = Links.LifeSpan;
    // Taken once, so all lines of one press carry the same date and time.
    const AnsiString stamp = DateToStr(Date()) + ", " + TimeToStr(Time());
    const AnsiString staff = Links.StaffID ? Links.StaffID() : AnsiString();
    const AnsiString name = Links.OperatorName ? Links.OperatorName() : AnsiString();
    // Adds a line only where the two values differ. A limit of 5000 with "0000006000" in its box
    // gives Before: "5000", After: "6000"; with "0000005000" it gives none.
    const auto line = [&](const char* section, const AnsiString& item, long long before,
                          long long after) {
        if (before == after) return;
        lines.push_back(stamp + ", " + staff + ", " + name + ", Manual Mode (" + section + "): \"" +
                        item + "\", Before: \"" + D(before) + "\", After: \"" + D(after) + "\"");
    };
    if (life) {
        const char* s = "LifeSpan Counter Limit";
        // The switches go through the same numeric line, so turning the feature on reads Before:
        // "0", After: "1".
        line(s, chkActivateLifeSpanCounter->Caption(), life->Activated,
             chkActivateLifeSpanCounter->Checked());
        line(s, lblChangeLimitPasswordLevel->Caption(), life->SetLimitPasswordLevel,
             StrToInt(meditSetLimitPasswordLevel->Text()));
        line(s, lblResetErrorPasswordLevel->Caption(), life->ResetErrorPasswordLevel,
             StrToInt(meditResetErrorPasswordLevel->Text()));
        // The values in force are unsigned; the pages' values are signed whole numbers, so a
        // limit above 2147483647 in force reads as its signed value, as the line shows it.
        for (int n = 1; n <= kRows; ++n) {
            const int k = NumberOf(n);
            vcl::TEdit* box = n <= 8    ? meditTestProbeCounterLimit[size_t(k - 1)]
                              : n <= 12 ? meditSorterChuteCounterLimit[size_t(k - 1)]
                                        : meditOtherLifeSpanCounterLimit[size_t(k - 1)];
            // The pointer leads straight to the limit in force. The audit only reads it; the apply
            // writes through the same pointer.
            const uint32_t* limit = life->Limit(KindOf(n), k);
            // The cast puts both sides on the same signed scale: 3000000000 in force is compared
            // and shown as -1294967296.
            line(s, lblDescription[size_t(n - 1)]->Caption(), int32_t(*limit),
                 StrToInt(box->Text()));
        }
    }
    // Comes last, after the lifespan items, and is left out without a unit-ID counter. It does not
    // depend on the lifespan store being there.
    if (Links.UnitID)
        line("Unit ID Counter", chkActivateUnitIDCounter->Caption(), Links.UnitID->Activated,
             chkActivateUnitIDCounter->Checked());
}

void TfrmManualMode::chkActivateUnitIDCounterClick(vcl::TObject*)
{
    // Setting a checkbox from code raises its click event too. The flag keeps such a fill from
    // being taken for a press by the user.
    if (fillingUnitID_ || !Links.UnitID) return;
    // The tick has already changed when the click arrives. A refusal therefore calls
    // ShowUnitIDActivation, and the feature itself is not touched.
    if (!MayDriveNow("Manual Mode - Unit ID Counter")) {
        ShowUnitIDActivation();
        return;
    }
    try {
        // Logged before SetActivated, since the audit compares the tick with the value still in
        // force. Afterwards the two would be equal and give no line.
        LogLifeSpanLimitChanges();
    } catch (const EConvertError& e) {
        Box(e.what(), "Manual mode");
    }
    Links.UnitID->SetActivated(chkActivateUnitIDCounter->Checked());
}

void TfrmManualMode::btnRefreshPLCUnitIDCounterClick(vcl::TObject*)
{
    CPLCUnitIDCounter* u = Links.UnitID;
    // While the feature is off, Refresh neither fills the boxes nor asks for new counts.
    if (!u || !u->Activated) return;
    ShowUnitIDCounters(*u);
    u->RefreshCounters();
}

// ---- Unlock and apply ----

void TfrmManualMode::LockLifespanSettings(bool locked)
{
    // Combo boxes are locked by disabling them, edit boxes by making them read-only, which keeps
    // their text at normal contrast and selectable.
    for (int n = 1; n <= kRows; ++n) {
        const size_t i = size_t(n - 1);
        cmbIMQSelection[i]->setEnabled(!locked);
        meditIMQBytes[i]->setReadOnly(locked);
        cmbIMQBits[i]->setEnabled(!locked);
    }
    // Together these three arrays cover the 60 limits, 8 + 4 + 48, so no row number is needed.
    for (auto* e : meditTestProbeCounterLimit) e->setReadOnly(locked);
    for (auto* e : meditSorterChuteCounterLimit) e->setReadOnly(locked);
    for (auto* e : meditOtherLifeSpanCounterLimit) e->setReadOnly(locked);
}

void TfrmManualMode::cbChangeLabelKeyUp(vcl::TObject*, unsigned short& Key, vcl::TShiftState)
{
    // Only opens the controls; nothing in force changes until "Apply Settings", which checks the
    // level itself.
    if (Key == kF2) LockLifespanSettings(false);
}

void TfrmManualMode::btnChangeLabelAndLimitCounterClick(vcl::TObject*)
{
    CCounterLifeSpan* life = Links.LifeSpan;
    // A refusal locks the fields again as well as refreshing what is on screen. Answering No, or a
    // number that does not convert, leaves them open so the entries can be corrected.
    if (!MayChangeLifespanSettings()) {
        LockLifespanSettings(true);
        return;
    }
    if (Box("Proceed to change label and limit counter settings ?",
            "Life Span Counter - Change Label And Limit Counter Settings",
            vcl::MB_YESNO) != vcl::IDYES)
        return;
    // Asked again of the one who answered: a login may change while the box waits.
    if (!MayChangeLifespanSettings()) {
        LockLifespanSettings(true);
        return;
    }
    try {
        // The audit converts every box first: a bad one ends the apply before anything is stored.
        LogLifeSpanLimitChanges();
    } catch (const EConvertError& e) {
        Box(e.what(), "Manual mode");
        return;
    }
    // From here the settings in force are overwritten, so the audit has to come first to see the
    // old values. The conversions below repeat ones that have just succeeded on the same texts.
    life->Activated = chkActivateLifeSpanCounter->Checked();
    life->SetLimitPasswordLevel = StrToInt(meditSetLimitPasswordLevel->Text());
    life->ResetErrorPasswordLevel = StrToInt(meditResetErrorPasswordLevel->Text());
    // Each limit is written through the pointer into the store, so it is in force at once. An
    // entry of -1 becomes 4294967295, which the audit reads back as -1.
    for (int n = 1; n <= kRows; ++n) {
        const int k = NumberOf(n);
        vcl::TEdit* box = n <= 8    ? meditTestProbeCounterLimit[size_t(k - 1)]
                          : n <= 12 ? meditSorterChuteCounterLimit[size_t(k - 1)]
                                    : meditOtherLifeSpanCounterLimit[size_t(k - 1)];
        *life->Limit(KindOf(n), k) = uint32_t(StrToInt(box->Text()));
    }
    // Keeps the values just set; the IMQ selections and descriptions are stored separately by
    // CommitIMQInfo.
    life->SaveSettings();
    CommitIMQInfo();
    LockLifespanSettings(true);
    cbChangeLabel->setChecked(false);
}

// ---- IMQ information ----

bool TfrmManualMode::LoadIMQInfo()
{
    try {
        TRegistry reg;
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        // The second argument creates the key if it is missing, so a first start finds an empty
        // key and fills it below.
        reg.OpenKey(IMQInfoKey, true);
        for (int n = 1; n <= kRows; ++n) {
            // Three values per row, named by prefix and row number such as IMQBytes12, each paired
            // with its entry in memory. The arrays are indexed by n itself, unlike the control
            // arrays, which use n - 1.
            const std::pair<const char*, uint16_t*> values[3] = {
                {"IMQSelections", &IMQSelections[size_t(n)]},
                {"IMQBytes", &IMQBytes[size_t(n)]},
                {"IMQBits", &IMQBits[size_t(n)]}};
            for (const auto& [prefix, entry] : values) {
                const AnsiString value = prefix + D(n);
                // A missing number is created as 0, which is no selection, while the entry in
                // memory keeps what it holds. The next load then finds the value.
                if (reg.ValueExists(value))
                    *entry = uint16_t(reg.ReadInteger(value));
                else
                    reg.WriteInteger(value, 0);
            }
        }
        for (int n = 1; n <= kRows; ++n) {
            const AnsiString value = "IMQDescription" + D(n);
            if (reg.ValueExists(value))
                IMQDescriptions[size_t(n)] = reg.ReadString(value);
            else
                reg.WriteString(value, DefaultDescription(n));
        }
        reg.CloseKey();
        return true;
    } catch (const std::exception&) {
        // An exception part way leaves the entries read so far in place. The user gets a box and
        // the caller gets false.
        Box(Msg(141), "Manual Mode - LifeSpan Info Load Registry");
        return false;
    }
}

// Writes the four values of each row from memory, not from the controls, so CommitIMQInfo has to
// fill the arrays first. A failure is told only by the result, without a box.
bool TfrmManualMode::SaveIMQInfo()
{
    try {
        TRegistry reg;
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        reg.OpenKey(IMQInfoKey, true);
        for (int n = 1; n <= kRows; ++n) {
            const size_t i = size_t(n);
            reg.WriteInteger("IMQSelections" + D(n), IMQSelections[i]);
            reg.WriteInteger("IMQBytes" + D(n), IMQBytes[i]);
            reg.WriteInteger("IMQBits" + D(n), IMQBits[i]);
            reg.WriteString("IMQDescription" + D(n), IMQDescriptions[i]);
        }
        reg.CloseKey();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void TfrmManualMode::ShowIMQInfo()
{
    // An index with no item (a stored area of 5) leaves the box without a selection.
    const auto select = [](vcl::TComboBox* box, uint16_t index) {
        // The selection box has 4 items and the bit box 9. A stored 65535, kept for an empty box,
        // is beyond both and becomes -1 again, so an empty box survives saving and loading.
        box->setItemIndex(index < box->Items()->Count() ? int(index) : -1);
    };
    for (int n = 1; n <= kRows; ++n)
        lblDescription[size_t(n - 1)]->setCaption(IMQDescriptions[size_t(n)]);
    for (int n = 1; n <= kRows; ++n)
        select(cmbIMQSelection[size_t(n - 1)], IMQSelections[size_t(n)]);
    for (int n = 1; n <= kRows; ++n) {
        char four[8];
        // At least four digits to fit the mask: byte 7 shows as "0007". The largest uint16_t has
        // five digits, which fits the buffer with its end mark.
        std::snprintf(four, sizeof four, "%04u", unsigned(IMQBytes[size_t(n)]));
        meditIMQBytes[size_t(n - 1)]->setText(four);
    }
    for (int n = 1; n <= kRows; ++n) select(cmbIMQBits[size_t(n - 1)], IMQBits[size_t(n)]);
}

// Takes the controls into memory, then saves them, then sends them. The last two steps read only
// the arrays, so all four loops have to run before them.
void TfrmManualMode::CommitIMQInfo()
{
    // An empty box (item -1) is kept as 65535, which sends nothing.
    for (int n = 1; n <= kRows; ++n)
        IMQSelections[size_t(n)] = uint16_t(cmbIMQSelection[size_t(n - 1)]->ItemIndex());
    for (int n = 1; n <= kRows; ++n)
        IMQBits[size_t(n)] = uint16_t(cmbIMQBits[size_t(n - 1)]->ItemIndex());
    for (int n = 1; n <= kRows; ++n)
        IMQBytes[size_t(n)] = uint16_t(Digits(meditIMQBytes[size_t(n - 1)]->Text()));
    for (int n = 1; n <= kRows; ++n)
        IMQDescriptions[size_t(n)] = lblDescription[size_t(n - 1)]->Caption();
    // Saved before sending, and the sending does not wait on the result: the new addresses go out
    // even if the registry refuses.
    SaveIMQInfo();
    ApplyIMQAddresses();
}

void TfrmManualMode::ApplyIMQAddresses()
{
    CCounterLifeSpan* life = Links.LifeSpan;
    // Without a lifespan store there is nowhere to send the codes; the saved selections stay as
    // they are.
    if (!life) return;
    for (int n = 1; n <= kRows; ++n) {
        const size_t i = size_t(n);
        const long long code = IMQCode(IMQSelections[i], IMQBytes[i], IMQBits[i]);
        // Code 0 is sent as well, so choosing the blank area replaces an address set earlier. Only
        // a negative code is skipped.
        if (code >= 0) life->SetIMQData(n, int(code));
    }
}

// ---- Visions 7 and 8 ----

void TfrmManualMode::wButton1Click(vcl::TObject*) { TriggerVision78(7); }
// Both buttons share one method and differ only in the vision number passed.
void TfrmManualMode::wButton2Click(vcl::TObject*) { TriggerVision78(8); }

void TfrmManualMode::TriggerVision78(int vision)
{
    const AnsiString caption = "Manual Mode - Vision" + D(vision);
    // Asks as for a real trigger, with the number set between the message text and the question
    // mark. A refusal ends here without the box below.
    if (!Confirm(Msg(125) + D(vision) + " ?", caption)) return;
    Box("Vision " + D(vision) +
            " has no single-cycle request in the soft PLC's manual block: nothing was sent.",
        caption);
}
