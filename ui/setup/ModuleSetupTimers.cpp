// The module setup window's "User PLC Timers" page: twenty timers of DB50, their labels and time
// bases, with a "Change" of its own that audits, stores and sends at once.
#include "plc/PLCUserTimers.h"
#include "platform/registry/Registry.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Dialogs.h"
#include "ui/setup/SetupLinks.h"
#include "ui/setup/ModuleSetupPageFields.h"
#include "ui/setup/ModuleSetupPages.h"

#include <cstdio>
#include <exception>
#include <string>

namespace modulesetup {

namespace {

// The order of the items in each time base list. kCodes holds the stored code for the same index,
// so both arrays must change together. AuditLines also relies on the first hexadecimal digit of
// each code being its item index.
const char* const kTimeBases[] = {"10ms", "100ms", "1s", "10s"};
constexpr uint16_t kCodes[] = {0x0000, 0x1000, 0x2000, 0x3000};

// The "%d" places are filled from text as well: AuditLines passes "1" or "0" for them.
constexpr const char* kSwitchPattern =
    "%s, %s, %s, Module Setup (User PLC Timers): \"%s \", Before: \"%d\", After: \"%d\"";

// The timer number is part of the field names, so each timer needs its own pattern: 7 gives
// "TimeLabel7 Before: ...". The ten places must match the order of the list in AuditLines: stamp,
// staff, operator, item, then before and after for label, value and time base.
AnsiString TimerPattern(int n)
{
    const std::string t = std::to_string(n);
    return "%s, %s, %s, Module Setup (User PLC Timers): \"%s \", TimeLabel" + t +
           " Before: \"%s\", After: \"%s\", TimeSet" + t +
           " Before: \"%d\", After: \"%d\", TimeBase" + t + " Before: \"%s\", After: \"%s\"";
}

int ItemOfCode(uint16_t code)
{
    // The search starts at 1 because item 0 is also the answer for an unknown code: 0x2000 gives
    // 2, while 0x0000 and 0x1234 both give 0, shown as "10ms".
    for (int i = 1; i < 4; ++i)
        if (code == kCodes[i]) return i;
    return 0;
}

// An index outside 1 to 3, including the -1 of a list with no item chosen, gives code 0, the same
// as item 0.
uint16_t CodeOfItem(int item) { return item >= 1 && item <= 3 ? kCodes[item] : 0; }

// The first hexadecimal digit of the stored code, at least two digits written (4096 gives "1").
AnsiString CodeDigit(int code)
{
    // Eight hexadecimal digits and the terminator fit with room to spare. For code 0 the text is
    // "00", so the digit is "0" and agrees with item 0.
    char text[16];
    std::snprintf(text, sizeof text, "%02X", unsigned(code));
    return AnsiString(1, text[0]);
}

}  // namespace

TUserPLCTimersPage::TUserPLCTimersPage(vcl::TComponent* owner, vcl::TWinControl* page,
                                       TModulePageLinks links)
    : Links(std::move(links))
{
    using namespace vcl;
    // Two columns of ten rows, 28 pixels apart. Index 13, timer 14, lands at left 404 and top 12 +
    // 3 * 28 = 96. Control names count from 1, the arrays from 0.
    for (int i = 0; i < Rows; ++i) {
        const std::string n = std::to_string(i + 1);
        const int left = i < 10 ? 8 : 404;
        const int top = 12 + (i % 10) * 28;
        char row[4];
        std::snprintf(row, sizeof row, "%02d", i + 1);
        lblRow[size_t(i)] = MakeControl<TLabel>(owner, page, ("lblTimerRow" + n).c_str(), row, left,
                                                top + 4, 20, 18);
        TEdit* label = MakeControl<TEdit>(owner, page, ("edtTimerLabel" + n).c_str(),
                                          "Timer Label1:", left + 24, top, 170, 24);
        label->setMaxLength(20);
        // Labels start locked. Apply is what enables them, when the "Change timer labels" box is
        // ticked.
        label->setEnabled(false);
        edtTimerLabel[size_t(i)] = label;
        TMaskEdit* set = MakeControl<TMaskEdit>(owner, page, ("meditTimerSet" + n).c_str(), "",
                                                left + 200, top, 44, 24);
        // In VCL mask syntax this takes up to three optional digits and shows blanks as 0, which
        // fits the 0 to 999 range tested in Check.
        set->setEditMask("999;1;0");
        set->setHint("Timer value within timer scale set at right side field");
        set->setShowHint(true);
        meditTimerSet[size_t(i)] = set;
        MakeControl<TLabel>(owner, page, ("lblTimerX" + n).c_str(), "X", left + 250, top + 4, 12,
                            18);
        TComboBox* base = MakeControl<TComboBox>(owner, page, ("cmbTimeBase" + n).c_str(), "",
                                                 left + 266, top, 80, 24);
        base->setStyle(csDropDown);
        for (const char* item : kTimeBases) base->Items()->Add(item);
        base->setHint("Timer scale");
        base->setShowHint(true);
        cmbTimeBase[size_t(i)] = base;
    }
    chkActivateUserPLCTimers = MakeControl<TCheckBox>(owner, page, "chkActivateUserPLCTimers",
                                                      "Activate User PLC timers", 8, 300, 220, 22);
    lblSetLimitPasswordLevel = MakeControl<TLabel>(
        owner, page, "lblSetLimitPasswordLevel", "Change Limit Password Level", 240, 304, 180, 18);
    meditSetLimitPasswordLevel =
        MakeControl<TMaskEdit>(owner, page, "meditSetLimitPasswordLevel", "", 424, 300, 30, 24);
    meditSetLimitPasswordLevel->setEditMask("0;1;0");
    chkAllowChangeTimerLabels = MakeControl<TCheckBox>(owner, page, "chkAllowChangeTimerLabels",
                                                       "Change timer labels", 8, 328, 220, 22);
    chkAllowChangeTimerLabels->setHint(
        "Check if want to change timer label description then click change button");
    chkAllowChangeTimerLabels->setShowHint(true);
    btnChangeUserPLCTimers =
        MakeControl<TButton>(owner, page, "btnChangeUserPLCTimers", "Change", 660, 320, 100, 30);
    btnChangeUserPLCTimers->OnClick = [this](TObject* s) { btnChangeUserPLCTimersClick(s); };
}

// Loads the page from the timer object and leaves the controls as they are when there is none. The
// object's arrays are indexed from 1 and the page's from 0, hence n = i + 1 beside i. Values are
// padded to three digits, so 5 shows as "005".
void TUserPLCTimersPage::Fill()
{
    CPLCUserTimers* t = Links.Timers();
    if (!t) return;
    chkActivateUserPLCTimers->setChecked(t->Activated);
    meditSetLimitPasswordLevel->setText(IntToStr(t->SetLimitPasswordLevel));
    for (int i = 0; i < Rows; ++i) {
        const int n = i + 1;
        edtTimerLabel[size_t(i)]->setText(t->TimerLabel[size_t(n)]);
        meditTimerSet[size_t(i)]->setText(FormatFloat("000", t->GetTimerSet(n)));
        cmbTimeBase[size_t(i)]->setItemIndex(ItemOfCode(t->TimeBase[size_t(n)]));
        // Kept as the "Before" text of the time base in the audit line, since by then the list
        // shows the new choice. It is taken from the list after the item is set, so this line must
        // stay last in the loop.
        TimeBaseTextBefore[size_t(i)] = cmbTimeBase[size_t(i)]->Text();
    }
}

// Apply takes the lock state of the label edits from this box, so the tick must be given anew
// after the window has been closed.
void TUserPLCTimersPage::FormClose() { chkAllowChangeTimerLabels->setChecked(false); }

// Returns the first refusal, or an empty text when the page may be applied. The timers come first
// and the loop ends at the first bad one, so the password level is tested only when all twenty
// values pass.
AnsiString TUserPLCTimersPage::Check() const
{
    AnsiString refusal;
    for (int i = 0; i < Rows && refusal.empty(); ++i)
        fields::Whole(meditTimerSet[size_t(i)]->EditText(), 0, 999,
                      "Timer " + std::to_string(i + 1) + " value", refusal);
    if (refusal.empty())
        fields::Whole(meditSetLimitPasswordLevel->EditText(), 0, 9,
                      lblSetLimitPasswordLevel->Caption(), refusal);
    return refusal;
}

// Compares the page with the values stored in the registry, using the timer object's value as the
// default for each. The lines must be built before Apply, or the old values would already be
// replaced. All lines of one change share the given stamp.
std::vector<AnsiString> TUserPLCTimersPage::AuditLines(const AnsiString& stamp) const
{
    std::vector<AnsiString> lines;
    CPLCUserTimers* t = Links.Timers();
    if (!t) return lines;
    const AnsiString staff = Links.Staff(), op = Links.Operator();
    fields::StoredGroup stored(HKEY_LOCAL_MACHINE, CPLCUserTimers::RegistryKey);

    const bool wasOn = stored.Bool("Activated", t->Activated);
    const bool on = chkActivateUserPLCTimers->Checked();
    if (wasOn != on)
        lines.push_back(
            setupaudit::Fill(kSwitchPattern, {stamp, staff, op, chkActivateUserPLCTimers->Caption(),
                                              wasOn ? "1" : "0", on ? "1" : "0"}));
    for (int i = 0; i < Rows; ++i) {
        const int n = i + 1;
        const std::string s = std::to_string(n);
        const AnsiString label = stored.Str("TimerLabel" + s, t->TimerLabel[size_t(n)]);
        const int set = stored.Int("TimerSet" + s, t->TimerSet[size_t(n)]);
        const int code = stored.Int("TimeBase" + s, t->TimeBase[size_t(n)]);
        const AnsiString pageLabel = edtTimerLabel[size_t(i)]->Text();
        const int pageSet = fields::Number(meditTimerSet[size_t(i)]->EditText());
        const int item = cmbTimeBase[size_t(i)]->ItemIndex();
        // Both keys have the form label, value, time base, so one comparison covers all three. A
        // stored "Blow", 50 and 0x1000 gives "Blow, 50, 1", which equals the page's key when item
        // 1 ("100ms") is selected.
        const AnsiString storedKey = label + ", " + IntToStr(set) + ", " + CodeDigit(code);
        const AnsiString pageKey = pageLabel + ", " + IntToStr(pageSet) + ", " + IntToStr(item);
        if (storedKey == pageKey) continue;
        lines.push_back(
            setupaudit::Fill(TimerPattern(n).c_str(),
                             {stamp, staff, op, "TimerLabel" + s + ": ", fields::OneLine(label),
                              fields::OneLine(pageLabel), IntToStr(set), IntToStr(pageSet),
                              fields::OneLine(TimeBaseTextBefore[size_t(i)]),
                              fields::OneLine(cmbTimeBase[size_t(i)]->Text())}));
    }
    return lines;
}

// Gathers the whole page into one object and hands it over in a single guarded call. Returns false
// when there is no timer object.
bool TUserPLCTimersPage::Apply()
{
    CPLCUserTimers* t = Links.Timers();
    if (!t) return false;
    const bool unlock = chkAllowChangeTimerLabels->Checked();
    // A first "Change" with the box ticked opens the labels for typing, and a second one stores
    // what was typed. The label texts are read below whether or not the edits are enabled.
    for (vcl::TEdit* e : edtTimerLabel) e->setEnabled(unlock);
    CPLCUserTimers::TPage page;
    page.Activated = chkActivateUserPLCTimers->Checked();
    page.SetLimitPasswordLevel = fields::Number(meditSetLimitPasswordLevel->EditText());
    for (int i = 0; i < Rows; ++i) {
        // Slots count from 1, as in the timer object, so slot 0 of the page's arrays is not
        // written here.
        const size_t n = size_t(i + 1);
        page.TimeBase[n] = CodeOfItem(cmbTimeBase[size_t(i)]->ItemIndex());
        page.TimerSet[n] = fields::Number(meditTimerSet[size_t(i)]->EditText());
        page.TimerLabel[n] = edtTimerLabel[size_t(i)]->Text();
    }
    return fields::ApplyGuarded(*t, page, "Fail to change user PLC timers! Pls get vendor support.",
                                Caption);
}

void TUserPLCTimersPage::btnChangeUserPLCTimersClick(vcl::TObject*)
{
    // The page's blocks go to the soft PLC at once: the one pressing, and the one answering the
    // question, must still hold the window's level.
    const auto allowed = [this] {
        const vcl::TForm* form = btnChangeUserPLCTimers->ParentForm();
        // A page without a parent form has no window level to test and counts as allowed.
        return !form || setup::CheckStillAllowed(*form);
    };
    if (!allowed()) return;
    // The steps are passed as callables, so the page is read when a step runs and not when the
    // button is pressed. The audit stamp is likewise taken when the lines are built.
    fields::ChangeSequence(
        "Proceed to do changes on user PLC timers setting?", Caption, allowed,
        [this] { return Check(); }, [this] { return AuditLines(setupaudit::Stamp()); },
        [this](const AnsiString& line) { Links.Log(line); }, [this] { Apply(); });
}

}  // namespace modulesetup
