/*
 * Passes the shared buttons and window events on to the editing cycle that StartCycle builds.
 * Until a derived editor has called it, cycle_ is null and each handler except Close Form does
 * nothing.
 */
#include "ui/lot/MasterEditorForm.h"

TMasterEditorForm::TMasterEditorForm(vcl::TComponent* owner) : vcl::TForm(owner) {}

TMasterEditorForm::~TMasterEditorForm() = default;

// The cycle gets copies of the six button pointers, so the form's rows must be built before this
// call; earlier it would receive the null defaults.
TMasterEditCycle& TMasterEditorForm::StartCycle(const AnsiString& caption, vcl::TWinControl* grid)
{
    cycle_ = std::make_unique<TMasterEditCycle>(
        caption, TMasterEditCycle::Buttons{btnEdit, btnAdd, btnDelete, btnOK, btnCancel, btnClose},
        grid);
    return *cycle_;
}

void TMasterEditorForm::FormShow(vcl::TObject*)
{
    if (cycle_) cycle_->Open();
}
void TMasterEditorForm::FormActivate(vcl::TObject*)
{
    if (cycle_) cycle_->Activate();
}
void TMasterEditorForm::btnEditClick(vcl::TObject*)
{
    if (cycle_) cycle_->Edit();
}
void TMasterEditorForm::btnAddClick(vcl::TObject*)
{
    if (cycle_) cycle_->Add();
}
void TMasterEditorForm::btnDeleteClick(vcl::TObject*)
{
    if (cycle_) cycle_->Delete(true);
}
void TMasterEditorForm::btnOKClick(vcl::TObject*)
{
    if (cycle_) cycle_->OK();
}
void TMasterEditorForm::btnCancelClick(vcl::TObject*)
{
    if (cycle_) cycle_->Cancel();
}
void TMasterEditorForm::btnCloseClick(vcl::TObject*) { Close(); }
