// The lifespan counter window's operator actions (the reset with its remark, the label edit, the
// display selection, "Change" and "Close Form"), the registry groups of its labels and selection,
// and the change audit that compares each of them with what is stored before it is applied.
#include "core/GlobalVariable.h"
#include "lifespan/CounterLifeSpan.h"
#include "lifespan/EditLifespanLabel.h"
#include "lifespan/LifespanCounter.h"
#include "lifespan/ResetLifespanRemark.h"
#include "lifespan/audit/LifespanAuditLine.h"
#include "platform/registry/Registry.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/vcl/Dialogs.h"
#include "station/Station.h"

#include <string>

namespace {

using lifespan_audit::TWho;

AnsiString D(long long n) { return std::to_string(n); }

// The registry families' stems by kind: labels in LifeSpanLabels, the selection in
// LifeSpanLimitReach. Each value name ends in the counter's number within its kind.
const char* Stem(TLifespanKind kind, const char* probe, const char* chute, const char* other)
{
    return kind == TLifespanKind::TestProbe     ? probe
           : kind == TLifespanKind::SorterChute ? chute
                                                : other;
}
AnsiString LimitLabelValue(const structLifeSpanDetail& e)
{
    return Stem(e.Kind, "TestProbeLimitLabel", "SorterChuteLimitLabel", "OtherLifeSpanLimitLabel") +
           D(e.Number);
}
AnsiString CounterLabelValue(const structLifeSpanDetail& e)
{
    return Stem(e.Kind, "TestProbeCounterLabel", "SorterChuteCounterLabel",
                "OtherLifeSpanCounterLabel") +
           D(e.Number);
}
AnsiString SelectionValue(const structLifeSpanDetail& e)
{
    return Stem(e.Kind, "LifeSpanTestProbeCheckBox", "LifeSpanSorterChuteCheckBox",
                "LifeSpanOtherCheckBox") +
           D(e.Number);
}

// A stored text; a missing value reads as the empty text.
AnsiString Stored(const TRegistry& reg, const AnsiString& name)
{
    return reg.ValueExists(name) ? reg.ReadString(name) : AnsiString();
}

TWho Who() { return TWho{StationStaffID(), StationOperator()}; }

constexpr int kMaxSelected = 3;

}  // namespace

void TfrmLifespanCounter::Line(const AnsiString& line) { DailyLog.AppendDailyLog(line); }

// ---- Counter reset with remark ----

// The counter is the row whose edit was double-clicked (two counters may carry one label). Its
// audit line and remark are written whatever the shown values hold, so a counter reset in the
// soft PLC is never left without them.
void TfrmLifespanCounter::CurrentCounterDblClick(vcl::TObject* Sender)
{
    CCounterLifeSpan* store = Store();
    const TGlobalVariable* g = Global();
    if (!store || !g || !LoggedInWith(store->ResetCounterPasswordLevel)) return;
    auto* edit = dynamic_cast<vcl::TEdit*>(Sender);
    if (!edit) return;
    const AnsiString label = GetCounterLabel(edit->Name(), NameKindCounterEdit);
    TfrmResetLifespanRemark* remark = frmResetLifespanRemark;
    const auto finish = [remark] {
        if (remark) remark->ClearFields();
    };
    if (vcl::Dialogs::MessageBox("RESET " + label + " lifespan counter?", "LifeSpan Counter",
                                 vcl::MB_YESNO) != vcl::IDYES ||
        !remark || !StillLoggedInWith(store->ResetCounterPasswordLevel)) {
        finish();
        return;
    }
    const AnsiString dateText = DateToStr(Date()) + ", " + TimeToStr(Time());
    const TWho who = Who();
    remark->SetStaffID(g->StaffID);
    remark->SetStaffName(who.name);
    remark->SetDateText(dateText);
    remark->SetCounterText(GetCounterLabel(edit->Name(), NameKindCounterEdit));
    if (remark->ShowModal() != vcl::mrOk || !StillLoggedInWith(store->ResetCounterPasswordLevel)) {
        finish();
        return;
    }
    const structLifeSpanDetail* e = nullptr;
    for (size_t i = 0; i < CounterEdit.size(); ++i)
        if (CounterEdit[i] == edit) e = &LifespanCatalogue()[i];
    if (!e) {
        finish();
        return;
    }
    const AnsiString before = edit->Text();
    // A reset the soft PLC did not take (its box is shown) leaves the counter running: no
    // remark says it was done and its limit alarm stays latched. While the feature is off the
    // counters read 0 and a reset has nothing to take.
    if (store->Activated && !store->ResetCounter(e->Kind, e->Number)) {
        finish();
        return;
    }
    AuditCounterReset(label, before, edit->Text());
    LogResetRemark(remark->GetStaffID(), remark->GetStaffName(), remark->GetDateText(),
                   remark->GetCounterText(), remark->GetRemark());
    edit->setText("0");
    edit->setColor(vcl::clWindow);
    if (LimitReach.LimitReachListContains(e->CheckBoxName)) {
        LimitReach.Clear(e->CheckBoxName);
        RefreshLifespanSlots();
    }
    finish();
}

// ---- Label edit ----

void TfrmLifespanCounter::LabelPanelDblClick(vcl::TObject* Sender)
{
    const CCounterLifeSpan* store = Store();
    if (!store || !LoggedInWith(store->SetLimitPasswordLevel)) return;
    auto* panel = dynamic_cast<vcl::TPanel*>(Sender);
    TfrmEditLifespanLabel* dialog = frmEditLifespanLabel;
    if (!panel || !dialog) return;
    dialog->SetLabelText(panel->Caption());
    if (dialog->ShowModal() != vcl::mrOk) return;
    panel->setCaption(dialog->GetAcceptedLabel());
    SetLimitLabelCaption(panel->Tag(), panel->Caption());
    // The stored labels are the audit's "before": they are written only after it.
    if (AuditLabelChanges()) {
        SaveLabels();
        LoadLabels();
    }
    RefreshLifespanSlots();
}

// ---- Display selection ----

void TfrmLifespanCounter::SelectionCheckBoxClick(vcl::TObject* Sender)
{
    const CCounterLifeSpan* store = Store();
    if (!store || !store->Activated) return;
    auto* box = dynamic_cast<vcl::TCheckBox*>(Sender);
    if (!box) return;
    int count = 0;
    for (const vcl::TCheckBox* b : SelectionBox) count += b->Checked() ? 1 : 0;
    if (count > kMaxSelected) {
        if (box->Checked()) {
            box->setChecked(false);  // runs this rule again for the box
            vcl::Dialogs::MessageBox(
                "You can only select a maximum of " + D(kMaxSelected) + " lifespan counters.",
                vcl::Application->Title(), vcl::MB_OK);
        }
    } else if (count == kMaxSelected) {
        for (vcl::TCheckBox* b : SelectionBox)
            if (!b->Checked()) b->setEnabled(false);
    } else {
        for (vcl::TCheckBox* b : SelectionBox) b->setEnabled(true);
    }
    RefreshLifespanSlots();
}

// ---- Change ----

bool TfrmLifespanCounter::ReadLimitPage(TLimitPage& page)
{
    const auto bad = [](const AnsiString& item, const AnsiString& text, const char* what) {
        vcl::Dialogs::MessageBox(
            item + ": '" + text + "' is not " + what + ". Nothing was changed.", "LifeSpan Counter",
            vcl::MB_OK);
        return false;
    };
    page.Activated = chkActivateLifeSpanCounter->Checked();
    const std::pair<vcl::TMaskEdit*, std::int32_t*> levels[3] = {
        {meditSetLimitPasswordLevel, &page.SetLevel},
        {meditResetErrorPasswordLevel, &page.ResetErrorLevel},
        {meditResetCounterPasswordLevel, &page.ResetCounterLevel}};
    const vcl::TLabel* levelLabels[3] = {Label25, Label26, Label7};
    for (size_t i = 0; i < 3; ++i) {
        uint32_t v = 0;
        const AnsiString text = levels[i].first->Text();
        if (!CCounterLifeSpan::ParseLimit(text, v) || v > 10)
            return bad(levelLabels[i]->Caption(), text, "an access level of 0 to 10");
        *levels[i].second = std::int32_t(v);
    }
    for (size_t i = 0; i < LimitEdit.size(); ++i) {
        const AnsiString text = LimitEdit[i]->Text();
        if (!CCounterLifeSpan::ParseLimit(text, page.Limits[i]))
            return bad(LimitLabel[i]->Caption(), text, "a limit of 0 to 4294967295");
    }
    return true;
}

// Every field is read and checked first: a field that does not convert refuses the whole Change
// with its box, so nothing is audited, applied or stored and no half-applied set of limits
// remains. The limits take the whole unsigned 32-bit range.
void TfrmLifespanCounter::btnChangeCounterLimitClick(vcl::TObject*)
{
    CCounterLifeSpan* store = Store();
    if (!store || !LoggedInWith(store->SetLimitPasswordLevel)) return;
    TLimitPage page;
    if (!ReadLimitPage(page)) return;
    const bool switchingOff = store->Activated && !page.Activated;
    bool reset = switchingOff && vcl::Dialogs::MessageBox(
                                     "RESET activation will reset all counters to 0 once click "
                                     "<Change> button! Proceed?",
                                     "LifeSpan Counter", vcl::MB_YESNO) == vcl::IDYES;
    if (reset && !StillLoggedInWith(store->SetLimitPasswordLevel)) {
        chkActivateLifeSpanCounter->setChecked(true);
        return;
    }
    AuditLimitChanges(page);
    if (switchingOff) {
        // A counter the soft PLC did not take (its box is shown) leaves the feature on, as a No
        // does: switched off, the counters would go on counting where no one looks.
        for (const structLifeSpanDetail& e : LifespanCatalogue()) {
            if (!reset) break;
            reset = store->ResetCounter(e.Kind, e.Number);
            if (reset) SetCounterValue(e.CounterEditName, 0, NameKindCounterEdit);
        }
        if (reset) {
            SetAllCounterSelections(false);
            RefreshLifespanSlots();
            SaveDisplaySelection();
            LimitReach.SaveLimitReachFlags();
            EnableCounterLabels(false);
        } else {
            chkActivateLifeSpanCounter->setChecked(true);
            page.Activated = true;
        }
    }
    if (!store->Activated && page.Activated) store->Activate();
    store->Activated = page.Activated;
    chkLifeSpanActivationStatus->setChecked(store->Activated);
    store->SetLimitPasswordLevel = page.SetLevel;
    store->ResetErrorPasswordLevel = page.ResetErrorLevel;
    store->ResetCounterPasswordLevel = page.ResetCounterLevel;
    for (const structLifeSpanDetail& e : LifespanCatalogue())
        *store->Limit(e.Kind, e.Number) = page.Limits[size_t(e.Position - 1)];
    if (page.Activated) EnableCounterLabels(true);
    store->SaveSettings();
    RefreshLifespanSlots();
}

// ---- Close Form ----

void TfrmLifespanCounter::btnCloseClick(vcl::TObject*)
{
    ctlPageCtlLifespanCounter->setActivePageIndex(0);
    AuditDisplaySelection();
    SaveLabels();
    SaveDisplaySelection();
    LimitReach.SaveLimitReachFlags();
    Close();
}

// ---- Labels and selection in the registry ----

bool TfrmLifespanCounter::LoadLabels()
{
    try {
        TRegistry reg;
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        if (!reg.OpenKey(LabelsKey, true)) return false;
        for (const structLifeSpanDetail& e : LifespanCatalogue()) {
            vcl::TLabel* label = LimitLabel[size_t(e.Position - 1)];
            const AnsiString name = LimitLabelValue(e);
            if (reg.ValueExists(name))
                label->setCaption(reg.ReadString(name));
            else
                reg.WriteString(name, label->Caption());
        }
        for (const structLifeSpanDetail& e : LifespanCatalogue()) {
            const AnsiString name = CounterLabelValue(e);
            if (reg.ValueExists(name))
                SetCounterLabel(e.CheckBoxName, reg.ReadString(name));
            else
                reg.WriteString(name, GetCounterLabel(e.CheckBoxName, NameKindCheckBox));
        }
        reg.CloseKey();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool TfrmLifespanCounter::SaveLabels()
{
    try {
        TRegistry reg;
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        if (!reg.OpenKey(LabelsKey, true)) return false;
        for (const structLifeSpanDetail& e : LifespanCatalogue())
            reg.WriteString(LimitLabelValue(e), LimitLabel[size_t(e.Position - 1)]->Caption());
        for (const structLifeSpanDetail& e : LifespanCatalogue())
            reg.WriteString(CounterLabelValue(e),
                            GetCounterLabel(e.CheckBoxName, NameKindCheckBox));
        reg.CloseKey();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool TfrmLifespanCounter::LoadDisplaySelection()
{
    try {
        TRegistry reg;
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        if (!reg.OpenKey(LimitReach.LimitReachKey, true)) return false;
        for (const structLifeSpanDetail& e : LifespanCatalogue()) {
            const AnsiString name = SelectionValue(e);
            if (reg.ValueExists(name))
                SetCounterSelected(e.CheckBoxName, reg.ReadBool(name));
            else
                reg.WriteBool(name, IsCounterSelected(e.CheckBoxName, NameKindCheckBox));
        }
        reg.CloseKey();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool TfrmLifespanCounter::SaveDisplaySelection()
{
    try {
        TRegistry reg;
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        if (!reg.OpenKey(LimitReach.LimitReachKey, true)) return false;
        for (const structLifeSpanDetail& e : LifespanCatalogue())
            reg.WriteBool(SelectionValue(e), IsCounterSelected(e.CheckBoxName, NameKindCheckBox));
        reg.CloseKey();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// ---- The change audit ----

// Three sections in order: the limit labels against the stored ones, the limits as typed against
// the store's, then the activation and the three levels.
void TfrmLifespanCounter::AuditLimitChanges(const TLimitPage& page)
{
    CCounterLifeSpan* store = Store();
    if (!store) return;
    try {
        TRegistry reg;
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        reg.OpenKey(LabelsKey, true);
        for (const structLifeSpanDetail& e : LifespanCatalogue()) {
            const AnsiString before = Stored(reg, LimitLabelValue(e));
            const AnsiString after = LimitLabel[size_t(e.Position - 1)]->Caption();
            const AnsiString item =
                Stem(e.Kind, "LifeSpan Counter Limit Test Probe ",
                     "LifeSpan Counter Limit Sorter Chute ", "LifeSpan Counter Limit Other") +
                D(e.Number);
            if (before != after) Line(lifespan_audit::LimitLabelLine(Who(), item, before, after));
        }
        reg.CloseKey();
    } catch (const std::exception&) {
        // A stored label that is no text ends the label section; the limits are still audited.
    }
    for (const structLifeSpanDetail& e : LifespanCatalogue()) {
        const uint32_t before = *store->Limit(e.Kind, e.Number);
        const uint32_t after = page.Limits[size_t(e.Position - 1)];
        if (before != after)
            Line(lifespan_audit::LimitValueLine(Who(),
                                                LimitLabel[size_t(e.Position - 1)]->Caption(),
                                                std::int32_t(before), std::int32_t(after)));
    }
    const std::pair<const vcl::TControl*, std::pair<std::int32_t, std::int32_t>> settings[4] = {
        {chkActivateLifeSpanCounter, {store->Activated ? 1 : 0, page.Activated ? 1 : 0}},
        {Label25, {store->SetLimitPasswordLevel, page.SetLevel}},
        {Label26, {store->ResetErrorPasswordLevel, page.ResetErrorLevel}},
        {Label7, {store->ResetCounterPasswordLevel, page.ResetCounterLevel}}};
    for (const auto& [control, values] : settings)
        if (values.first != values.second)
            Line(lifespan_audit::LimitSettingLine(Who(), control->Caption(), values.first,
                                                  values.second));
}

bool TfrmLifespanCounter::AuditLabelChanges()
{
    try {
        TRegistry reg;
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        reg.OpenKey(LabelsKey, true);
        for (const structLifeSpanDetail& e : LifespanCatalogue()) {
            const AnsiString after = GetCounterLabel(e.CheckBoxName, NameKindCheckBox);
            const AnsiString before = Stored(reg, CounterLabelValue(e));
            const AnsiString item =
                Stem(e.Kind, "LifeSpan Counter Test Probe ", "LifeSpan Counter Sorter Chute ",
                     "LifeSpan Counter Other") +
                D(e.Number);
            if (before != after) Line(lifespan_audit::CounterLabelLine(Who(), item, before, after));
        }
        for (const structLifeSpanDetail& e : LifespanCatalogue()) {
            const AnsiString before = Stored(reg, LimitLabelValue(e));
            const AnsiString after = LimitLabel[size_t(e.Position - 1)]->Caption();
            const AnsiString item =
                Stem(e.Kind, "LifeSpan Counter Test Probe ", "LifeSpan Counter Limit Sorter Chute ",
                     "LifeSpan Counter Limit Other ") +
                D(e.Number);
            if (before != after) Line(lifespan_audit::LimitLabelLine(Who(), item, before, after));
        }
        reg.CloseKey();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Every counter whose shown value differs from the soft PLC's is written, the reset one (shown
// value before, 0 after) among them; the three texts are not needed for that.
void TfrmLifespanCounter::AuditCounterReset(const AnsiString&, const AnsiString&, const AnsiString&)
{
    CCounterLifeSpan* store = Store();
    if (!store) return;
    for (const structLifeSpanDetail& e : LifespanCatalogue()) {
        const std::int32_t shown = GetCounterValue(e.CounterEditName, NameKindCounterEdit);
        const std::int32_t held = std::int32_t(store->GetCounter(e.Kind, e.Number));
        if (shown != held)
            Line(lifespan_audit::CounterResetLine(
                Who(), GetCounterLabel(e.CounterEditName, NameKindCounterEdit), shown, held));
    }
}

// A stored selection that is missing or no number counts as not selected, so the audit never
// keeps "Close Form" from saving.
void TfrmLifespanCounter::AuditDisplaySelection()
{
    try {
        TRegistry reg;
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        reg.OpenKey(LimitReach.LimitReachKey, true);
        for (const structLifeSpanDetail& e : LifespanCatalogue()) {
            const int after = IsCounterSelected(e.CheckBoxName, NameKindCheckBox) ? 1 : 0;
            int before = 0;
            try {
                before = reg.ValueExists(SelectionValue(e)) && reg.ReadBool(SelectionValue(e));
            } catch (const std::exception&) {
                before = 0;
            }
            if (before != after)
                Line(lifespan_audit::DisplaySelectionLine(
                    Who(), GetCounterLabel(e.CheckBoxName, NameKindCheckBox), before, after));
        }
        reg.CloseKey();
    } catch (const std::exception&) {
    }
}

void TfrmLifespanCounter::LogResetRemark(const AnsiString& staffId, const AnsiString& staffName,
                                         const AnsiString& date, const AnsiString& counter,
                                         const AnsiString& remark)
{
    Line(lifespan_audit::ResetRemarkLine(Who(), staffId, staffName, date, counter, remark));
}
