/*
 * Builds the shift schedule form and ties its controls to an edit cycle object that carries the
 * table work. The constructor lays out the controls, binds them to the shift table's data source
 * when the data module exists, and then creates cycle_ from the finished buttons and grid. After
 * that the Edit, Add, Delete, OK and Cancel handlers pass their work to cycle_, which calls back
 * into SetControls to lock or unlock the fields. Choosing a day is handled by the form itself,
 * because it writes two fields of the current row.
 */
#include "ui/lot/Shift.h"

#include "core/StringTable.h"
#include "platform/db/Table.h"
#include "platform/vcl/Design.h"
#include "model/DMChip.h"
#include "ui/lot/MasterGrid.h"

TfrmShift* frmShift = nullptr;

namespace {
// Serves both as the form's title and as the name handed to the edit cycle, so the two always read
// the same.
constexpr const char* kCaption = "Shift Setup";
// The position in this array is the day number stored in "DayInNo": Sun is 0, Wed is 3, Sat is 6.
// The list box is filled in the same order, so reordering the names would change the meaning of
// rows already stored.
const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// Gives null when the data module does not exist, so callers have to test the result before using
// it.
db::TTable* Shifts() { return clsDMChip ? clsDMChip->dboTableShiftSetup.get() : nullptr; }
}  // namespace

TfrmShift::TfrmShift(vcl::TComponent* owner) : vcl::TForm(owner)
{
    using namespace vcl;
    using F = TfrmShift;
    // The lines after this call use the control pointers that the rows name, so binding, columns
    // and edit cycle must stay below it.
    Build(
        *this,
        FormRow("frmShift")
            .Caption(kCaption)
            .Position(poScreenCenter)
            .BorderIcons(0)
            .ClientSize(600, 420),
        {
            VCL_ROW_OF(TGroupBox, "grpEditShift")
                .Caption("Edit / Add Shift")
                .Bounds(16, 8, 568, 130),
            VCL_ROW_OF(TLabel, "lblShift")
                .In("grpEditShift")
                .Caption("Shift")
                .Bounds(12, 24, 60, 18),
            VCL_ROW(cmbDBComboBoxShift)
                .In("grpEditShift")
                .Bounds(12, 44, 60, 24)
                .Init([](TDBComboBox& c) {
                    // A drop-down list style lets the operator pick an entry but not type one, so
                    // the shift stays one of 1 to 4.
                    c.setStyle(csDropDownList);
                    for (const char* s : {"1", "2", "3", "4"}) c.Items()->Add(s);
                }),
            VCL_ROW_OF(TLabel, "lblDay").In("grpEditShift").Caption("Day").Bounds(84, 24, 60, 18),
            VCL_ROW(cmbDBComboBoxDay)
                .In("grpEditShift")
                .Bounds(84, 44, 80, 24)
                .Init([](TDBComboBox& c) {
                    c.setStyle(csDropDownList);
                    for (const char* d : kDays) c.Items()->Add(d);
                })
                .OnClick(&F::cmbDBComboBoxDayClick),
            VCL_ROW_OF(TLabel, "lblTime").In("grpEditShift").Caption("Time").Bounds(180, 8, 60, 18),
            VCL_ROW_OF(TLabel, "lblStart")
                .In("grpEditShift")
                .Caption("Start")
                .Bounds(180, 24, 60, 18),
            VCL_ROW(txtDBEditStartTime).In("grpEditShift").Bounds(180, 44, 100, 24),
            VCL_ROW_OF(TLabel, "lblEnd").In("grpEditShift").Caption("End").Bounds(290, 24, 60, 18),
            VCL_ROW(txtDBEditEndTime).In("grpEditShift").Bounds(290, 44, 100, 24),
            VCL_ROW(btnEdit)
                .In("grpEditShift")
                .Caption("Edit")
                .Bounds(12, 90, 80, 28)
                .OnClick(&F::btnEditClick),
            VCL_ROW(btnAdd)
                .In("grpEditShift")
                .Caption("Add")
                .Bounds(100, 90, 80, 28)
                .OnClick(&F::btnAddClick),
            VCL_ROW(btnDelete)
                .In("grpEditShift")
                .Caption("Delete")
                .Bounds(188, 90, 80, 28)
                .OnClick(&F::btnDeleteClick),
            VCL_ROW(btnCancel)
                .In("grpEditShift")
                .Caption("Cancel")
                .Bounds(276, 90, 80, 28)
                .OnClick(&F::btnCancelClick),
            VCL_ROW(btnOK)
                .In("grpEditShift")
                .Caption("OK")
                .Bounds(364, 90, 80, 28)
                .OnClick(&F::btnOKClick),
            VCL_ROW_OF(TLabel, "lblShiftList")
                .Caption("Shift Schedule List")
                .Bounds(16, 146, 200, 18),
            VCL_ROW(grdDBGridShiftSetup).Bounds(16, 166, 460, 240),
            VCL_ROW(btnClose)
                .Caption("Close Form")
                .Bounds(488, 376, 96, 30)
                .OnClick(&F::btnCloseClick),
        });
    grdDBGridShiftSetup->setReadOnly(true);
    // Without the data module the form still builds; its controls are then simply left unbound.
    if (clsDMChip) {
        TDataSource* source = clsDMChip->dboDataSourceShiftSetup;
        cmbDBComboBoxShift->setDataSource(source);
        cmbDBComboBoxShift->setDataField("Shift");
        cmbDBComboBoxDay->setDataSource(source);
        cmbDBComboBoxDay->setDataField("Day");
        txtDBEditStartTime->setDataSource(source);
        txtDBEditStartTime->setDataField("Start Time");
        txtDBEditEndTime->setDataSource(source);
        txtDBEditEndTime->setDataField("End Time");
        grdDBGridShiftSetup->setDataSource(source);
    }
    SetMasterColumns(
        *grdDBGridShiftSetup,
        {{"Shift", 42, ""}, {"Day", 45, ""}, {"Start Time", 119, ""}, {"End Time", 119, ""}});
    // The cycle receives the button and grid pointers by value, so it can be created only once
    // Build has filled them in.
    cycle_ = std::make_unique<TMasterEditCycle>(
        kCaption, TMasterEditCycle::Buttons{btnEdit, btnAdd, btnDelete, btnOK, btnCancel, btnClose},
        grdDBGridShiftSetup);
    // Pointers to members of the data module are passed here, not the table objects themselves, so
    // this line needs no existing module.
    cycle_->BindModule(&TclsDMChip::dboTableShiftSetup, &TclsDMChip::dboDataSourceShiftSetup,
                       &TclsDMChip::dboDBShiftSetup);
    // The cycle knows a single state, writable or not, and it drives both flags of SetControls.
    // Only the delete handler needs them to differ.
    cycle_->SetControls = [this](bool writable) { SetControls(writable, writable); };
    SetControls(false, false);
}

// The two flags are separate because a pending deletion wants the fields writable while the two
// lists cannot be opened. The time fields follow the writable flag alone and are never disabled
// here.
void TfrmShift::SetControls(bool writable, bool listsEnabled)
{
    for (vcl::TDBComboBox* c : {cmbDBComboBoxShift, cmbDBComboBoxDay}) {
        c->setReadOnly(!writable);
        c->setEnabled(listsEnabled);
    }
    txtDBEditStartTime->setReadOnly(!writable);
    txtDBEditEndTime->setReadOnly(!writable);
}

void TfrmShift::FormShow(vcl::TObject*) { cycle_->Open(); }
void TfrmShift::FormActivate(vcl::TObject*) { cycle_->Activate(); }
void TfrmShift::btnEditClick(vcl::TObject*) { cycle_->Edit(); }
void TfrmShift::btnAddClick(vcl::TObject*) { cycle_->Add(); }

void TfrmShift::btnDeleteClick(vcl::TObject*)
{
    // When the cycle reports that no deletion began, the handler leaves the controls and auto-edit
    // as they were.
    if (!cycle_->Delete(true)) return;
    // The deletion waits for OK or Cancel with auto-edit off and the lists disabled.
    if (clsDMChip) clsDMChip->dboDataSourceShiftSetup->setAutoEdit(false);
    // This must follow the cycle's Delete, whose own SetControls callback sets both flags alike
    // and would otherwise overwrite the disabled lists.
    SetControls(true, false);
}

void TfrmShift::btnOKClick(vcl::TObject*) { cycle_->OK(); }
void TfrmShift::btnCancelClick(vcl::TObject*) { cycle_->Cancel(); }
void TfrmShift::btnCloseClick(vcl::TObject*) { Close(); }

// Keeps the day's name and its number in step by writing both from the one list index. Picking
// "Wed" gives index 3, so "Day" becomes "Wed" and "DayInNo" becomes 3.
void TfrmShift::cmbDBComboBoxDayClick(vcl::TObject*)
{
    db::TTable* t = Shifts();
    // Field values can be assigned only while the row is being edited or inserted, so a click in
    // any other state is ignored.
    if (!t || (t->State() != db::dsEdit && t->State() != db::dsInsert)) return;
    const int day = cmbDBComboBoxDay->ItemIndex();
    // An index of -1 means nothing is selected; the row then gets Sunday and number 0, which also
    // keeps the array from being read at -1.
    t->FieldByName("Day")->setAsString(day < 0 ? "Sun" : kDays[day]);
    t->FieldByName("DayInNo")->setAsInteger(day < 0 ? 0 : day);
}

// The edit cycle decides whether the form may close; the form supplies just the text of the
// question.
void TfrmShift::FormCloseQuery(vcl::TObject*, bool& CanClose)
{
    CanClose = cycle_->ConfirmClose(CStringTable::LoadStr(327));
}
