// The "Abort Settings" group of the module setup window's "Tape Stations" page: the two reel
// abort profiles of DB51, the six trigger options and the cutter, with a "Change" of its own.
#include "plc/PLCTape.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Dialogs.h"
#include "ui/setup/SetupLinks.h"
#include "ui/setup/ModuleSetupPageFields.h"
#include "ui/setup/ModuleSetupPages.h"

#include <algorithm>
#include <exception>
#include <string>

namespace modulesetup {

namespace {

// Titles of the two dialogs: this one goes to the change question, the next to the message of a
// failed Apply.
constexpr const char* kCaption = "frmModuleSetup->User PLC Tape";
constexpr const char* kFailCaption = "frmModuleSetup->PLC Tape";

// Log patterns. The order and kind of the placeholders are fixed by the audit items: "%d" for
// quantities and switches, "%s" for the texts of the trigger options. A pattern given to the wrong
// kind of item would format a number as a text.
constexpr const char* kA =
    "%s, %s, %s, Module Setup (Tape Stations - Abort Settings): \"%s \", Before: \"%d\", After: "
    "\"%d\"";
constexpr const char* kB =
    "%s, %s, %s, Module Setup (Tape Stations - Trigger Option): \"%s \", Before: \"%s\", After: "
    "\"%s\"";
constexpr const char* kC =
    "%s, %s, %s, Module Setup (Tape Stations - Trigger Option): : \"%s \", Before: \"%d\", After: "
    "\"%d\"";
// Differs from kB in the second colon. AuditItems uses kB for the first two triggers and this one
// for the other four, so the two can't be merged without changing the log's wording.
constexpr const char* kD =
    "%s, %s, %s, Module Setup (Tape Stations - Trigger Option): : \"%s \", Before: \"%s\", After: "
    "\"%s\"";

struct Trigger {
    const char* label;    // design name of its label
    const char* caption;  // as stored: "&&" shows one ampersand
    const char* combo;
    const char* value;  // registry value
};
// The position in this table is the trigger's index everywhere: in lblTrigger and cmbTrigger, in
// the list from TriggerOptions() and in page.Triggers. Moving a row here alone would tie a combo
// box to another trigger's option.
constexpr Trigger kTriggers[] = {
    {"Label47", "1. Manual", "cmbTapeAbortManual", "TapeAbortManual"},
    {"Label48", "2. QA Sample", "cmbTapeAbortQASample", "TapeAbortQASample"},
    {"Label49", "3. Save && Send", "cmbTapeAbortSaveNSend", "TapeAbortSaveNSend"},
    {"Label50", "4. New Lot", "cmbTapeAbortNewLot", "TapeAbortNewLot"},
    {"Label51", "5. Change Reel", "cmbTapeAbortChangeReel", "TapeAbortChangeReel"},
    {"Label58", "6. Scan Fail", "cmbTapeAbortScanFail", "TapeAbortScanFail"},
};

// First index is the column (leader, trailer, pre leader), second the profile, the same order as
// the loops of the constructor use.
const char* const kHints[3][2] = {
    {"Abort reel option AB1 leader quantity", "Abort reel option AB2 leader quantity"},
    {"Abort reel option AB1 trailer quantity", "Abort reel option AB2 trailer quantity"},
    {"Abort reel option AB1 pre leader quantity", "Abort reel option AB2 pre leader quantity"},
};

// Pads to three digits to fill the edit mask: 5 becomes "005".
AnsiString Qty(uint16_t q) { return FormatFloat("000", q); }

}  // namespace

TTapeAbortPage::TTapeAbortPage(vcl::TComponent* owner, vcl::TWinControl* page,
                               TModulePageLinks links)
    : Links(std::move(links))
{
    using namespace vcl;
    grpAbortSettings =
        MakeControl<TGroupBox>(owner, page, "grpAbortSettings", "Abort Settings", 8, 8, 560, 330);
    TWinControl* g = grpAbortSettings;
    const char* heads[] = {"Leader Qty", "Trailer Qty", "PreLeader Qty"};
    const char* names[3] = {"meditTapeAbortLeaderQty", "meditTapeAbortTrailerQty",
                            "meditTapeAbortPreLeaderQty"};
    // Pointers to the three member arrays, so that the loop can pick the array by column and the
    // entry by profile. heads, names, edits and kHints must all keep the same column order.
    std::array<TMaskEdit*, 2>* edits[] = {&meditTapeAbortLeaderQty, &meditTapeAbortTrailerQty,
                                          &meditTapeAbortPreLeaderQty};
    for (int c = 0; c < 3; ++c)
        MakeControl<TLabel>(owner, g, ("lblTapeAbortHead" + std::to_string(c + 1)).c_str(),
                            heads[c], 80 + c * 90, 22, 86, 18);
    for (int p = 0; p < 2; ++p) {
        // Profile rows sit at 44 and 74, their columns at 80, 170 and 260, the same lefts as the
        // headings.
        const int top = 44 + p * 30;
        MakeControl<TLabel>(owner, g, ("lblTapeAbortRow" + std::to_string(p + 1)).c_str(),
                            p == 0 ? "XX01" : "XX02", 12, top + 4, 60, 18);
        for (int c = 0; c < 3; ++c) {
            TMaskEdit* e = MakeControl<TMaskEdit>(
                owner, g, (std::string(names[c]) + std::to_string(p + 1)).c_str(), "", 80 + c * 90,
                top, 60, 24);
            // In a VCL mask "9" is an optional digit and the last field is the blank character, so
            // a position left empty shows as 0. This fits the range 0 to 999 that Check allows.
            e->setEditMask("999;1;0");
            e->setHint(kHints[c][p]);
            e->setShowHint(true);
            (*edits[c])[size_t(p)] = e;
        }
    }
    chkCutterActivateOption = MakeControl<TCheckBox>(owner, g, "chkCutterActivateOption",
                                                     "Cutter Activate Option ", 12, 110, 220, 22);
    chkActivatePLCTape = MakeControl<TCheckBox>(owner, g, "chkActivatePLCTape",
                                                "Activate PLC Tape Settings", 12, 136, 220, 22);
    MakeControl<TLabel>(owner, g, "lblPLCTapeSetLimitPasswordLevel", "Change Limit Password Level",
                        12, 166, 180, 18);
    meditPLCTapeSetLimitPasswordLevel =
        MakeControl<TMaskEdit>(owner, g, "meditPLCTapeSetLimitPasswordLevel", "", 200, 162, 30, 24);
    // One required digit, matching the range 0 to 9 in Check.
    meditPLCTapeSetLimitPasswordLevel->setEditMask("0;1;0");
    btnChangePLCTape =
        MakeControl<TButton>(owner, g, "btnChangePLCTape", "Change", 12, 290, 100, 30);
    // The handler captures this, so the page object must live as long as the button can be
    // clicked.
    btnChangePLCTape->OnClick = [this](TObject* s) { btnChangePLCTapeClick(s); };

    grpTriggerOptions = MakeControl<TGroupBox>(owner, g, "grpTriggerOptions", "Trigger Options",
                                               290, 100, 260, 220);
    for (int i = 0; i < Triggers; ++i) {
        const Trigger& t = kTriggers[i];
        const int top = 22 + i * 28;
        lblTrigger[size_t(i)] =
            MakeControl<TLabel>(owner, grpTriggerOptions, t.label, t.caption, 10, top + 4, 120, 18);
        TComboBox* combo =
            MakeControl<TComboBox>(owner, grpTriggerOptions, t.combo, "", 136, top, 100, 24);
        // The item index is the option's number: Fill sets it from the stored option, and Apply
        // stores it back. The items must stay in the order 0, 1, 2.
        for (const char* item : {"XX00", "XX01", "XX02"}) combo->Items()->Add(item);
        combo->setHint("Abort reel using leader&trailer option 0(normal)/AB1/AB2");
        combo->setShowHint(true);
        cmbTrigger[size_t(i)] = combo;
    }
    chkTapeAbortQASampleAutoCut =
        MakeControl<TCheckBox>(owner, grpTriggerOptions, "chkTapeAbortQASampleAutoCut",
                               "QA Sample Abort AutoCut", 10, 192, 220, 22);
}

// Shows the current tape settings and notes the trigger texts that the audit later reports as
// "Before". Without tape settings the controls keep what they hold.
void TTapeAbortPage::Fill()
{
    CPLCTape* t = Links.TapeSettings();
    if (!t) return;
    chkActivatePLCTape->setChecked(t->Activated);
    meditPLCTapeSetLimitPasswordLevel->setText(IntToStr(t->SetLimitPasswordLevel));
    // The entries are pointers to the option values, hence the * when one is read.
    const auto options = t->TriggerOptions();
    for (int i = 0; i < Triggers; ++i) {
        cmbTrigger[size_t(i)]->setItemIndex(*options[size_t(i)]);
        TriggerTextBefore[size_t(i)] = cmbTrigger[size_t(i)]->Text();
    }
    chkTapeAbortQASampleAutoCut->setChecked(t->TapeAbortQASampleAutoCut);
    chkCutterActivateOption->setChecked(t->CutterActivateOption);
    // Filling is not purely a read: the value shown is handed back to the tape settings through
    // the setter.
    t->SetCutterActivateOption(chkCutterActivateOption->Checked());
    // The tape settings count the profiles from 1, the control arrays from 0: profile 2 goes to
    // entry 1.
    for (int p = 1; p <= 2; ++p) {
        meditTapeAbortLeaderQty[size_t(p - 1)]->setText(Qty(t->GetAbortLeaderQty(p)));
        meditTapeAbortTrailerQty[size_t(p - 1)]->setText(Qty(t->GetAbortTrailerQty(p)));
        meditTapeAbortPreLeaderQty[size_t(p - 1)]->setText(Qty(t->GetAbortPreLeaderQty(p)));
    }
}

// A narrower, taller layout. The group starts at 390, just right of the pitch and placement
// groups, which end at 220 + 160 = 380. The trigger options move below the other fields, and the
// button below them: 196 + 220 = 416, so it sits at 428.
void TTapeAbortPage::PlaceBesideModuleSwitches()
{
    grpAbortSettings->SetBounds(390, 8, 376, 500);
    grpTriggerOptions->SetBounds(12, 196, 260, 220);
    btnChangePLCTape->SetBounds(12, 428, 100, 30);
}

// A login is needed in any case. The level is compared only if there are tape settings: with a
// limit of 3, level 2 is refused and level 3 allowed.
bool TTapeAbortPage::PageAllowed() const
{
    const CPLCTape* t = Links.TapeSettings();
    return Links.UserLoggedIn() && (!t || Links.Level() >= t->SetLimitPasswordLevel);
}

// Returns the refusal text that the field checks build up. Apply narrows the quantities to 16 bits
// without a test of its own, so this has to run first.
AnsiString TTapeAbortPage::Check() const
{
    AnsiString refusal;
    for (int p = 0; p < 2; ++p) {
        const std::string n = std::to_string(p + 1);
        fields::Whole(meditTapeAbortLeaderQty[size_t(p)]->EditText(), 0, 999,
                      "Abort Leader Qty" + n, refusal);
        fields::Whole(meditTapeAbortTrailerQty[size_t(p)]->EditText(), 0, 999,
                      "Abort Trailer Qty" + n, refusal);
        fields::Whole(meditTapeAbortPreLeaderQty[size_t(p)]->EditText(), 0, 999,
                      "Abort PreLeader Qty" + n, refusal);
    }
    fields::Whole(meditPLCTapeSetLimitPasswordLevel->EditText(), 0, 9,
                  "Change Limit Password Level", refusal);
    return refusal;
}

std::vector<setupaudit::Item> TTapeAbortPage::AuditItems() const
{
    using namespace setupaudit;
    std::vector<Item> items;
    CPLCTape* t = Links.TapeSettings();
    if (!t) return items;
    // "Before" values come from the registry, and the settings in memory serve as the fallback for
    // a value that is not stored.
    fields::StoredGroup stored(HKEY_CURRENT_USER, CPLCTape::RegistryKey);
    auto qty = [&](const char* name, const char* item, int fallback, vcl::TMaskEdit* e) {
        items.push_back(
            Number(0, kA, item, stored.Int(name, fallback), fields::Number(e->EditText())));
    };
    // The names carry the profile number from 1, like the settings array, while the edit for that
    // profile is entry 0.
    qty("TapeAbortLeaderQty1", "Abort Leader Qty1", t->TapeAbortLeaderQty[1],
        meditTapeAbortLeaderQty[0]);
    qty("TapeAbortLeaderQty2", "Abort Leader Qty2", t->TapeAbortLeaderQty[2],
        meditTapeAbortLeaderQty[1]);
    qty("TapeAbortTrailerQty1", "Abort Trailer Qty1", t->TapeAbortTrailerQty[1],
        meditTapeAbortTrailerQty[0]);
    qty("TapeAbortTrailerQty2", "Abort Trailer Qty2", t->TapeAbortTrailerQty[2],
        meditTapeAbortTrailerQty[1]);
    qty("TapeAbortPreLeaderQty1", "Abort PreLeader Qty1", t->TapeAbortPreLeaderQty[1],
        meditTapeAbortPreLeaderQty[0]);
    qty("TapeAbortPreLeaderQty2", "Abort PreLeader Qty2", t->TapeAbortPreLeaderQty[2],
        meditTapeAbortPreLeaderQty[1]);
    items.push_back(Switch(0, kA, "Cutter Activation?",
                           stored.Bool("CutterActivateOption", t->CutterActivateOption),
                           chkCutterActivateOption->Checked()));
    items.push_back(Switch(0, kA, "Activate PLC Tape Settings",
                           stored.Bool("Activated", t->Activated), chkActivatePLCTape->Checked()));
    const auto options = t->TriggerOptions();
    auto trigger = [&](int i, const char* pattern) {
        // The trigger's name in the log is its label's caption, so a changed caption changes the
        // log as well.
        Item it = setupaudit::Text(0, pattern, lblTrigger[size_t(i)]->Caption(),
                                   TriggerTextBefore[size_t(i)], cmbTrigger[size_t(i)]->Text());
        // The option behind the texts is what counts; the texts only tell the reader.
        it.compare = Compare::Value;
        it.beforeValue = stored.Int(kTriggers[i].value, *options[size_t(i)]);
        it.afterValue = cmbTrigger[size_t(i)]->ItemIndex();
        // A text that matches no item gives index -1. The replacement lies far from the options 0
        // to 2, so the item counts as changed.
        if (it.afterValue < 0) it.afterValue = -1000;  // a typed text always differs
        items.push_back(it);
    };
    // The items are added in the order of the log: triggers 1 and 2, the auto-cut switch that
    // belongs to "QA Sample", then triggers 3 to 6.
    trigger(0, kB);
    trigger(1, kB);
    items.push_back(Switch(0, kC, chkTapeAbortQASampleAutoCut->Caption(),
                           stored.Bool("TapeAbortQASampleAutoCut", t->TapeAbortQASampleAutoCut),
                           chkTapeAbortQASampleAutoCut->Checked()));
    for (int i = 2; i < Triggers; ++i) trigger(i, kD);
    return items;
}

// Collects the whole page in one TPage before anything is handed over, so the settings receive a
// complete set. It returns false if there are no tape settings.
bool TTapeAbortPage::Apply()
{
    CPLCTape* t = Links.TapeSettings();
    if (!t) return false;
    CPLCTape::TPage page;
    page.Activated = chkActivatePLCTape->Checked();
    page.SetLimitPasswordLevel = fields::Number(meditPLCTapeSetLimitPasswordLevel->EditText());
    // max() turns -1, a combo box without a matching item, into option 0, so a negative option
    // never reaches the settings.
    for (int i = 0; i < Triggers; ++i)
        page.Triggers[size_t(i)] = std::max(0, cmbTrigger[size_t(i)]->ItemIndex());
    page.TapeAbortQASampleAutoCut = chkTapeAbortQASampleAutoCut->Checked();
    page.CutterActivateOption = chkCutterActivateOption->Checked();
    for (int p = 1; p <= 2; ++p) {
        // The cast keeps the value because Check has limited it to 999. Entry 0 of the page's
        // arrays is not filled here, as the profiles start at 1.
        page.LeaderQty[size_t(p)] =
            uint16_t(fields::Number(meditTapeAbortLeaderQty[size_t(p - 1)]->EditText()));
        page.TrailerQty[size_t(p)] =
            uint16_t(fields::Number(meditTapeAbortTrailerQty[size_t(p - 1)]->EditText()));
        page.PreLeaderQty[size_t(p)] =
            uint16_t(fields::Number(meditTapeAbortPreLeaderQty[size_t(p - 1)]->EditText()));
    }
    return fields::ApplyGuarded(
        *t, page, "Fail to change PLC Tape settings! Pls get vendor support.", kFailCaption);
}

void TTapeAbortPage::btnChangePLCTapeClick(vcl::TObject*)
{
    // The page's blocks go to the soft PLC at once: the one pressing, and the one answering the
    // question, must still hold the window's level.
    const auto allowed = [this] {
        // Looked up at each call, because the answer can change while the question is open. A
        // button without a parent form has no level to check and passes.
        const vcl::TForm* form = btnChangePLCTape->ParentForm();
        return !form || setup::CheckStillAllowed(*form);
    };
    // Stops before the question appears. The same test is passed on to the sequence for the moment
    // after the answer.
    if (!allowed()) return;
    // The steps are passed as callbacks so that the sequence reads the controls when it needs
    // them, not at the click. The audit lines compare the controls with the stored values, so they
    // have to be built before Apply replaces those.
    fields::ChangeSequence(
        "Proceed to do changes on PLC Tape settings?", kCaption, allowed,
        [this] { return Check(); },
        [this] {
            return setupaudit::Lines(AuditItems(), setupaudit::Stamp(), Links.Staff(),
                                     Links.Operator());
        },
        [this](const AnsiString& line) { Links.Log(line); }, [this] { Apply(); });
}

}  // namespace modulesetup
