// The "Software - Machine Statistics" page of the system setup window: the machine data's
// statistics settings, stored by the page's own "Save" and not by OK.
#include "core/GlobalVariable.h"
#include "platform/rtl/Files.h"
#include "platform/vcl/Dialogs.h"
#include "reports/MachineData.h"
#include "reports/MachineStats.h"
#include "station/Station.h"
#include "ui/setup/SetupLinks.h"
#include "ui/setup/SystemSetupForm.h"
#include "ui/setup/SystemSetupPages.h"

#include <exception>

namespace {

using F = TfrmSystemSetupForm;
constexpr const char* kCaption = "System Setup";

// The audit walk places the page's first items after the unit-ID tester page and the rest after
// the tape scanner's BPL error limit.
enum Order { kStatistics = 5000, kStatisticsMtba = 8000 };

// The before and after of this one are texts, because the schedule is shown as the hour's text
// from the list. A pattern's conversions have to fit the kind of item it is used with: a text item
// needs "%s" here, a switch or number item needs "%d".
constexpr const char* kM1 =
    "%s, %s, %s, System Setup (Software Control :Daily Statistic Reset "
    "Schedule): \"%s \", Before: \"%s\", After: \"%s\"";
constexpr const char* kM2 =
    "%s, %s, %s, System Setup (Software Control): \"%s \", Before: \"%d\", After: \"%d\"";
constexpr const char* kM3 =
    "%s, %s, %s, System Setup (Software Control :Daily Statistic Reset "
    "Schedule): \"%s \", Before: \"%d\", After: \"%d\"";
constexpr const char* kM4 =
    "%s, %s, %s, System Setup (Daily Statistics Schedule): \"%s \", Before: \"%d\", After: \"%d\"";
constexpr const char* kM5 =
    "%s, %s, %s, System Setup (Software Control : Purge Record): \"%s \", "
    "Before: \"%s\", After: \"%s\"";
constexpr const char* kM6 =
    "%s, %s, %s, System Setup (Software - Machine Statistics): \"%s \", "
    "Before: \"%d\", After: \"%d\"";
constexpr const char* kM7 =
    "%s, %s, %s, System Setup (Shift SPC Feature): \"%s \", Before: \"%d\", After: \"%d\"";
// Takes two leading strings where the patterns above take three, so it cannot stand in for kM7.
// StatisticsAuditItems attaches it as a side pattern to the two SPC items, next to their normal
// pattern.
constexpr const char* kSpcLog =
    "ID: \"%s\", Name: \"%s\", System Setup (Shift SPC Feature): "
    "\"%s\", Before: \"%d\", After: \"%d\"";

// The machine data this page works on: the statistics window's own object when that window exists
// and holds one, otherwise whatever CMachineData::Existing returns. The result can be null, and
// each caller checks it and then leaves without doing anything. The pointer is looked up anew on
// each call and not kept.
CMachineData* Data()
{
    if (frmMachineStats && frmMachineStats->MachineData) return frmMachineStats->MachineData;
    return CMachineData::Existing();
}

// The page's values, every one converted before anything is audited or stored.
struct Values {
    // Equals the item index, as the list holds the hours 0 to 23 in order; -1 when nothing is
    // selected, which the save refuses before it reads the page.
    int hour;       // selected day schedule
    // The list starts at "2", so its second item, index 1, gives 3 shifts.
    int shifts;     // selected index + 2
    // Not yet held to 1 to 365 here; the save does that when it stores the value.
    int purge;      // as typed
    int mtbaTimer;  // seconds
};

// Collects the page's numbers in one place, so that the audit and the store convert them in the
// same way. A text that cannot be converted leaves by an exception, with the field's caption
// passed along to name it; a caller must therefore call this before it changes anything.
Values Read(const F& f)
{
    Values v{};
    v.hour = f.cbDailyStatisticResetSchedule->ItemIndex();
    v.shifts = f.cbShiftCount->ItemIndex() + 2;
    v.purge =
        setupaudit::ToInt(Trim(f.editRecordPurge->Text()), f.lblRecordPurgeAfterNDays->Caption());
    v.mtbaTimer = f.ReadMasked(f.meditMaxTimerAllowableUponMTBAError,
                               f.lblMaxTimerAllowableUponMtbaError->Caption());
    return v;
}

}  // namespace

// Describes the page's controls as rows of name, parent, caption, position and handler; values
// come later, from FillStatistics. The names must match the form members that the other methods
// use. The upload path rows start hidden, and the shift report's label, edit, Clear and Browse are
// shown by chShiftReportActivatedClick.
void TfrmSystemSetupForm::AddStatisticsRows(std::vector<vcl::design::Row<F>>& rows)
{
    using namespace vcl;
    const char* page = "ctlTabSoftwareMachineStatistics";
    rows.push_back(VCL_ROW(lblHourlyStatisticDailyResetSchedule)
                       .In(page)
                       .Caption("Day Schedule:")
                       .Bounds(16, 20, 110, 18));
    rows.push_back(VCL_ROW(cbDailyStatisticResetSchedule)
                       .In(page)
                       .Bounds(140, 16, 80, 24)
                       .Init([](TComboBox& c) {
                           // With a drop-down list the user can pick but not type, so the item
                           // index is enough to read the choice back.
                           c.setStyle(csDropDownList);
                           // The hours are added in order, so index and hour are the same number:
                           // choosing the eighth item gives index 7 and stores hour 7. Another
                           // order or a gap would break both FillStatistics and Read.
                           for (int h = 0; h < 24; ++h) c.Items()->Add(systemsetup::Hour(h));
                       }));
    rows.push_back(VCL_ROW(chShiftReportActivated)
                       .In(page)
                       .Caption("Activate Shift Report")
                       .Bounds(16, 50, 200, 22)
                       .OnClick(&F::chShiftReportActivatedClick));
    rows.push_back(
        VCL_ROW(lblShiftCount).In(page).Caption("Shift Per Day:").Bounds(32, 80, 100, 18));
    rows.push_back(VCL_ROW(cbShiftCount).In(page).Bounds(140, 76, 60, 24).Init([](TComboBox& c) {
        c.setStyle(csDropDownList);
        // The order ties in with the "index + 2" in Read and the "count - 2" in FillStatistics. A
        // new first item such as "1" would shift both.
        for (const char* n : {"2", "3", "4"}) c.Items()->Add(n);
    }));
    rows.push_back(VCL_ROW(lblShiftMtbaReportUploadPath)
                       .In(page)
                       .Caption("Shift MTBA Report Upload Path (*Optional)")
                       .Bounds(32, 110, 260, 18)
                       .Visible(false));
    rows.push_back(
        VCL_ROW(editShiftMtbaReportUploadPath).In(page).Bounds(32, 130, 400, 24).Visible(false));
    rows.push_back(VCL_ROW(btnClearShiftMtbaReportUploadPath)
                       .In(page)
                       .Caption("Clear")
                       .Bounds(440, 128, 70, 28)
                       .Visible(false)
                       .OnClick(&F::btnClearShiftMtbaReportUploadPathClick));
    rows.push_back(VCL_ROW(btnBrowseShiftMtbaReportUploadPath)
                       .In(page)
                       .Caption("Browse")
                       .Bounds(516, 128, 70, 28)
                       .Visible(false)
                       .OnClick(&F::btnBrowseShiftMtbaReportUploadPathClick));
    rows.push_back(VCL_ROW(btnManualUploadShiftMtbaReport)
                       .In(page)
                       .Caption("Manual Upload")
                       .Bounds(592, 128, 100, 28)
                       .Visible(false)
                       .OnClick(&F::btnManualUploadShiftMtbaReportClick));
    rows.push_back(VCL_ROW(lblDayMtbaReportUploadPath)
                       .In(page)
                       .Caption("Day MTBA Report Upload Path [*Optional] ")
                       .Bounds(340, 200, 260, 18)
                       .Visible(false));
    rows.push_back(
        VCL_ROW(editDayMtbaReportUploadPath).In(page).Bounds(340, 220, 260, 24).Visible(false));
    rows.push_back(VCL_ROW(btnBrowseDayMtbaReportUploadPath)
                       .In(page)
                       .Caption("Browse")
                       .Bounds(606, 218, 70, 28)
                       .Visible(false)
                       .OnClick(&F::btnBrowseDayMtbaReportUploadPathClick));
    rows.push_back(VCL_ROW(btnClearDayMtbaReportUploadPath)
                       .In(page)
                       .Caption("Clear")
                       .Bounds(682, 218, 70, 28)
                       .Visible(false)
                       .OnClick(&F::btnClearDayMtbaReportUploadPathClick));
    rows.push_back(VCL_ROW(lblLotMtbaReportUploadPath)
                       .In(page)
                       .Caption("Lot MTBA Report Upload Path [*Optional] ")
                       .Bounds(340, 256, 260, 18)
                       .Visible(false));
    rows.push_back(
        VCL_ROW(editLotMtbaReportUploadPath).In(page).Bounds(340, 276, 260, 24).Visible(false));
    rows.push_back(VCL_ROW(btnBrowseLotMtbaReportUploadPath)
                       .In(page)
                       .Caption("Browse")
                       .Bounds(606, 274, 70, 28)
                       .Visible(false)
                       .OnClick(&F::btnBrowseLotMtbaReportUploadPathClick));
    rows.push_back(VCL_ROW(btnClearLotMtbaReportUploadPath)
                       .In(page)
                       .Caption("Clear")
                       .Bounds(682, 274, 70, 28)
                       .Visible(false)
                       .OnClick(&F::btnClearLotMtbaReportUploadPathClick));
    rows.push_back(VCL_ROW(cbActivateUseTotalGoodOutputOnly)
                       .In(page)
                       .Caption("Activate use Total Good Output Only")
                       .Bounds(16, 166, 260, 22)
                       .OnClick(&F::chShiftReportActivatedClick));
    rows.push_back(VCL_ROW(lblRecordPurgeAfterNDays)
                       .In(page)
                       .Caption(" Record Purge After")
                       .Bounds(16, 200, 120, 18));
    rows.push_back(VCL_ROW(editRecordPurge).In(page).Bounds(140, 196, 60, 24));
    rows.push_back(VCL_ROW(lblDays).In(page).Caption("Days").Bounds(208, 200, 40, 18));
    rows.push_back(VCL_ROW(lblMaxTimerAllowableUponMtbaError)
                       .In(page)
                       .Caption("Max Timer Allowable Upon MTBA Error")
                       .Bounds(16, 232, 220, 18));
    // The mask lets in one optional digit and uses 0 for a blank position, so the user can type 0
    // to 9 seconds.
    rows.push_back(VCL_ROW(meditMaxTimerAllowableUponMTBAError)
                       .In(page)
                       .Bounds(240, 228, 30, 24)
                       .Init([](TMaskEdit& e) { e.setEditMask("9;1;0"); }));
    rows.push_back(VCL_ROW_OF(TLabel, "lblSecs").In(page).Caption("Secs").Bounds(278, 232, 40, 18));
    rows.push_back(VCL_ROW(cbActivateShiftSPCFeature)
                       .In(page)
                       .Caption("Activate Shift SPC Feature")
                       .Bounds(16, 264, 220, 22)
                       .OnClick(&F::cbActivateShiftSPCFeatureClick));
    rows.push_back(VCL_ROW(cbActivateSPCIndicator)
                       .In(page)
                       .Caption("Activate SPC Indicator")
                       .Bounds(32, 290, 220, 22)
                       .OnClick(&F::cbActivateSPCIndicatorClick));
    rows.push_back(VCL_ROW(btnSaveDailyStatisticSchedule)
                       .In(page)
                       .Caption("Save")
                       .Bounds(16, 330, 100, 33)
                       .OnClick(&F::btnSaveDailyStatisticScheduleClick));
}

// Loads the page from the machine data. The save writes back all of these controls, hidden ones
// too, so a setting that is saved but not filled here would be overwritten with whatever its
// control happened to hold. Without machine data the page stays as it is.
void TfrmSystemSetupForm::FillStatistics()
{
    CMachineData* d = Data();
    if (!d) return;
    // A stored hour of 24 or more has no item and selects none. The save then asks for a schedule
    // before it goes on.
    cbDailyStatisticResetSchedule->setItemIndex(
        d->DailyShiftResetSchedule < 24 ? int(d->DailyShiftResetSchedule) : -1);
    // Kept as the audit's "Before" text, since the box itself will show the new choice by the time
    // the items are built. It has to be read after the index is set.
    DayScheduleText = cbDailyStatisticResetSchedule->Text();
    chShiftReportActivated->setChecked(d->ShiftReportActivated);
    // Counts 2, 3 and 4 become index 0, 1 and 2; a count outside that range, such as 5, selects
    // nothing.
    cbShiftCount->setItemIndex(d->ShiftCount >= 2 && d->ShiftCount <= 4 ? d->ShiftCount - 2 : -1);
    cbActivateUseTotalGoodOutputOnly->setChecked(d->ActivateUseTotalGoodOutputOnly);
    editRecordPurge->setText(IntToStr(d->RecordPurge));
    editShiftMtbaReportUploadPath->setText(d->ShiftMtbaReportServerPath);
    editDayMtbaReportUploadPath->setText(d->DayMtbaReportServerPath);
    editLotMtbaReportUploadPath->setText(d->LotMtbaReportServerPath);
    ShowMasked(meditMaxTimerAllowableUponMTBAError, IntToStr(d->MaxTimerAllowableUponMTBAError),
               int(d->MaxTimerAllowableUponMTBAError));
    cbActivateShiftSPCFeature->setChecked(d->ActivateShiftSPCFeature);
    cbActivateSPCIndicator->setChecked(d->ActivateSPCIndicator);
    // Brings the shift controls in line with the box just loaded, whether or not setting it raised
    // a click. The handler does not look at its sender, so null will do.
    chShiftReportActivatedClick(nullptr);
}

// The shift count stays in view but is greyed out while the shift report is off; the shift path's
// label, edit and two buttons disappear altogether. Hiding does not clear the path, so it is still
// stored by a save and is back when the box is ticked again.
void TfrmSystemSetupForm::chShiftReportActivatedClick(vcl::TObject*)
{
    const bool on = chShiftReportActivated->Checked();
    lblShiftCount->setEnabled(on);
    cbShiftCount->setEnabled(on);
    lblShiftMtbaReportUploadPath->setVisible(on);
    editShiftMtbaReportUploadPath->setVisible(on);
    btnClearShiftMtbaReportUploadPath->setVisible(on);
    btnBrowseShiftMtbaReportUploadPath->setVisible(on);
}

namespace {

// Shared by the three Browse buttons. A cancelled dialog leaves the edit as it was. The chosen
// folder only goes into the edit, in normalised form; the machine data gets it with the page's
// Save.
void BrowseFolder(const AnsiString& title, vcl::TEdit* edit)
{
    // Starts empty, so the path already in the edit is not handed to the dialog.
    AnsiString folder;
    if (vcl::Dialogs::SelectDirectory(title, folder)) edit->setText(rtl::NormaliseFolder(folder));
}

}  // namespace

void TfrmSystemSetupForm::btnBrowseShiftMtbaReportUploadPathClick(vcl::TObject*)
{
    BrowseFolder("Select Shift MTBA Report Upload Path", editShiftMtbaReportUploadPath);
}

void TfrmSystemSetupForm::btnBrowseDayMtbaReportUploadPathClick(vcl::TObject*)
{
    BrowseFolder("Select Day MTBA Report Upload Path", editDayMtbaReportUploadPath);
}

void TfrmSystemSetupForm::btnBrowseLotMtbaReportUploadPathClick(vcl::TObject*)
{
    BrowseFolder("Select Lot MTBA Report Upload Path", editLotMtbaReportUploadPath);
}

// Empties the edit only. The stored path stays until the page's Save writes the empty text over
// it; the other two Clear buttons work the same way.
void TfrmSystemSetupForm::btnClearDayMtbaReportUploadPathClick(vcl::TObject*)
{
    editDayMtbaReportUploadPath->setText("");
}

void TfrmSystemSetupForm::btnClearLotMtbaReportUploadPathClick(vcl::TObject*)
{
    editLotMtbaReportUploadPath->setText("");
}

// Passes two gates before the upload: a path must be in the edit, and the user must answer Yes. An
// answer other than Yes ends it without an upload.
void TfrmSystemSetupForm::btnManualUploadShiftMtbaReportClick(vcl::TObject*)
{
    constexpr const char* caption = "Shift MTBA Report - Manual Upload";
    if (editShiftMtbaReportUploadPath->Text().empty()) {
        vcl::Dialogs::MessageBox(
            "Shift MTBA report upload path is EMPTY ! Please setup the upload "
            "server path before continue this !",
            caption, vcl::MB_OK | vcl::MB_ICONWARNING);
        return;
    }
    if (vcl::Dialogs::MessageBox("Are you sure to perform manual upload on Shift MTBA report ?",
                                 caption, vcl::MB_YESNO | vcl::MB_ICONWARNING) != vcl::IDYES)
        return;
    // The data is looked up after the question has been answered, and without it the Yes has no
    // effect.
    if (CMachineData* d = Data()) d->ManualUploadShiftMtbaReports();
}

void TfrmSystemSetupForm::btnClearShiftMtbaReportUploadPathClick(vcl::TObject*)
{
    editShiftMtbaReportUploadPath->setText("");
}

// Together with cbActivateSPCIndicatorClick this keeps one rule: the indicator can be ticked only
// while the shift SPC feature is. This half covers switching the feature off, which takes a ticked
// indicator with it and tells the user why.
void TfrmSystemSetupForm::cbActivateShiftSPCFeatureClick(vcl::TObject*)
{
    // While the form is being filled the two boxes are set one after the other and may briefly
    // break the rule. Without the filling_ test, loading stored settings could change a box and
    // raise a message.
    if (filling_ || cbActivateShiftSPCFeature->Checked() || !cbActivateSPCIndicator->Checked())
        return;
    // If clearing the box raises its own click handler, that one returns at once because the
    // indicator is no longer ticked, so the user gets one message and not two.
    cbActivateSPCIndicator->setChecked(false);
    vcl::Dialogs::MessageBox("Must activate Shift SPC Feature to use SPC Indicator feature !!",
                             "Shift SPC Feature - Activation", vcl::MB_OK);
}

// The other half of the rule: ticking the indicator while the feature is off is undone. The
// feature is not switched on for the user.
void TfrmSystemSetupForm::cbActivateSPCIndicatorClick(vcl::TObject*)
{
    if (filling_ || !cbActivateSPCIndicator->Checked() || cbActivateShiftSPCFeature->Checked())
        return;
    // A click raised by this change ends at the test above, as the box is now clear.
    cbActivateSPCIndicator->setChecked(false);
    vcl::Dialogs::MessageBox("Must activate Shift SPC Feature to use this feature !!",
                             "Shift SPC Feature - SPC Indicator", vcl::MB_OK);
}

// Builds the before and after of the page's settings without changing anything. It must run while
// the machine data still holds the old values, and it throws when a number on the page cannot be
// converted. Without machine data the list is empty.
std::vector<setupaudit::Item> TfrmSystemSetupForm::StatisticsAuditItems() const
{
    using namespace setupaudit;
    std::vector<Item> items;
    const CMachineData* d = Data();
    if (!d) return items;
    const Values v = Read(*this);
    Item day = setupaudit::Text(kStatistics, kM1, lblHourlyStatisticDailyResetSchedule->Caption(),
                                DayScheduleText, cbDailyStatisticResetSchedule->Text());
    // The texts are what gets written, but the hours decide whether there is a change. So 7
    // against 8 is logged with the two texts the list showed.
    day.compare = Compare::Value;
    day.beforeValue = d->DailyShiftResetSchedule;
    day.afterValue = v.hour;
    items.push_back(day);
    items.push_back(Switch(kStatistics, kM2, chShiftReportActivated->Caption(),
                           d->ShiftReportActivated, chShiftReportActivated->Checked()));
    items.push_back(Number(kStatistics, kM3, lblShiftCount->Caption(), d->ShiftCount, v.shifts));
    Item purge = setupaudit::Text(kStatistics, kM5, lblRecordPurgeAfterNDays->Caption(),
                                  IntToStr(d->RecordPurge), editRecordPurge->Text());
    // Compared by number for the same reason: "90 " typed with a trailing space is trimmed to 90
    // and is no change from a stored 90, although the texts differ.
    purge.compare = Compare::Value;
    purge.beforeValue = d->RecordPurge;
    purge.afterValue = v.purge;
    items.push_back(purge);
    items.push_back(Switch(kStatistics, kM4, cbActivateUseTotalGoodOutputOnly->Caption(),
                           d->ActivateUseTotalGoodOutputOnly,
                           cbActivateUseTotalGoodOutputOnly->Checked()));
    items.push_back(Number(kStatisticsMtba, kM6, lblMaxTimerAllowableUponMtbaError->Caption(),
                           d->MaxTimerAllowableUponMTBAError, v.mtbaTimer));
    // Both SPC boxes take the same order, pattern and side pattern, so they share one loop. The
    // feature comes first and the indicator after it.
    for (auto [box, stored] : {std::pair{cbActivateShiftSPCFeature, d->ActivateShiftSPCFeature},
                               std::pair{cbActivateSPCIndicator, d->ActivateSPCIndicator}}) {
        Item spc = Switch(kStatisticsMtba, kM7, box->Caption(), stored, box->Checked());
        spc.sidePattern = kSpcLog;
        items.push_back(spc);
    }
    return items;
}

void TfrmSystemSetupForm::btnSaveDailyStatisticScheduleClick(vcl::TObject*)
{
    // Its boxes wait with the message loop running, and it ends in the program's exit: held as
    // the OK is.
    if (!setup::RunHeldSetupOk(kCaption, "system setup",
                               [this] { return SaveDailyStatisticSchedule(); }))
        return;
    // Reached only when the save returned true. It is set before Close, so that code run by the
    // closing already finds it.
    SettingsSaved = true;
    Close();
}

// Works in a fixed order: refusals, the user's confirmation, conversion, audit, then storing. Each
// false return comes before the first setter, so a refused or cancelled save leaves the machine
// data untouched and the window open.
bool TfrmSystemSetupForm::SaveDailyStatisticSchedule()
{
    CMachineData* d = Data();
    if (!d) return false;
    // Closing a statistics day while the machine runs would split the running hour; OK is
    // refused then too.
    if (RefusedWhileRunning()) return false;
    // Without this test an index of -1 would go through the 16-bit cast below and be stored as
    // hour 65535.
    if (cbDailyStatisticResetSchedule->ItemIndex() < 0) {
        vcl::Dialogs::MessageBox(
            "Please select a correct Schedule before click Save Schedule button !",
            "System Setup - Daily Statistic Schedule", vcl::MB_OK | vcl::MB_ICONWARNING);
        return false;
    }
    if (vcl::Dialogs::MessageBox("Are you sure you want to change machine data settings ?\r\nNote "
                                 ": \tPlease ensure there is NO production lot running before "
                                 "perform this action.",
                                 "Machine Data Statistics Setting",
                                 vcl::MB_YESNO | vcl::MB_ICONQUESTION) != vcl::IDYES)
        return false;
    // Declared outside the try so that the storing part uses the very values that were converted
    // in it.
    Values v{};
    std::vector<setupaudit::Item> items;
    try {
        // Both calls convert the page and both can throw, so they share the handler. After them no
        // further text on the page has to be turned into a number.
        v = Read(*this);
        items = StatisticsAuditItems();
    } catch (const std::exception& e) {
        vcl::Dialogs::MessageBox(e.what(), kCaption, vcl::MB_OK | vcl::MB_ICONERROR);
        return false;
    }
    // The items were built while the old values were still in place, so their "Before" is right.
    // They are written ahead of the first setter.
    AuditChanges(items);
    const auto shifts = std::uint16_t(v.shifts);
    // Saving with the same hour skips this block, so a change to the purge days or a path alone
    // does not close the statistics day.
    if (v.hour != d->DailyShiftResetSchedule) {
        // The day so far is closed on the old schedule: its figures and reports first.
        if (frmMachineStats) frmMachineStats->btnRefreshClick(nullptr);
        // The hour slots are brought up to now before the change is announced, and the new hour is
        // set only after both. Setting it earlier would close the old day with the new schedule
        // already in force.
        d->FillHourSlotsToNow();
        d->OnChangingDailyShiftResetSchedule();
        d->SetDailyShiftResetSchedule(std::uint16_t(v.hour));
        // The new shift settings go in before the hour slots are positioned for the new hour, so
        // nothing in that step can see the old ones.
        d->SetShiftReportActivated(chShiftReportActivated->Checked());
        d->SetShiftCount(shifts);
        d->SetHourSlotPositions(std::uint16_t(v.hour));
    }
    // Set again outside the block because a save with an unchanged hour has to store these two as
    // well.
    d->SetShiftReportActivated(chShiftReportActivated->Checked());
    d->SetShiftCount(shifts);
    d->SetActivateUseTotalGoodOutputOnly(cbActivateUseTotalGoodOutputOnly->Checked());
    d->SetActivateShiftSPCFeature(cbActivateShiftSPCFeature->Checked());
    d->SetActivateSPCIndicator(cbActivateSPCIndicator->Checked());
    // A number out of range does not stop the save: the user is told and 90 is stored instead. So
    // 0 and 400 both end as 90, while 1 and 365 are kept as typed.
    if (v.purge < 1 || v.purge > 365) {
        vcl::Dialogs::MessageBox(
            "Record Purge should set more than 0 day and not more than 365 days, default to 90 "
            "days",
            "System Setup - Record Purge", vcl::MB_OK | vcl::MB_ICONWARNING);
        d->SetRecordPurge(90);
    } else {
        d->SetRecordPurge(std::uint16_t(v.purge));
    }
    // The hidden day and lot rows were filled with the stored paths, so they are kept.
    d->SetShiftMtbaReportServerPath(editShiftMtbaReportUploadPath->Text());
    d->SetDayMtbaReportServerPath(editDayMtbaReportUploadPath->Text());
    d->SetLotMtbaReportServerPath(editLotMtbaReportUploadPath->Text());
    d->SetMaxTimerAllowableUponMTBAError(std::uint16_t(v.mtbaTimer));
    // The result goes back through the held run to the Save button, where true closes the window.
    return EndWithSettingsSaved();
}
