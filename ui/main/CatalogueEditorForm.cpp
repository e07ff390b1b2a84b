/*
 * Runs the editing cycle over one table, which the derived class picks through member pointers.
 * Edit and Delete check for an open table with a row, call ShowEditing to enter the changing state
 * and then act on the table; Cancel discards and returns to browsing. Activation switches cached
 * updates on and an agreed close switches them off, so the next showing starts with a fresh cache.
 */
#include "ui/main/CatalogueEditorForm.h"

#include "core/StringTable.h"
#include "platform/db/Table.h"
#include "platform/vcl/db/DB.h"
#include "ui/main/DMErrorMsg.h"
#include "station/Station.h"

TCatalogueEditorForm::TCatalogueEditorForm(vcl::TComponent* owner,
                                           std::unique_ptr<db::TTable> TclsDMErrorMsg::*table,
                                           vcl::TDataSource* TclsDMErrorMsg::*source,
                                           AnsiString (CStringTable::*closeQuestion)() const,
                                           const char* fallback)
    : TMasterEditorForm(owner),
      table_(table),
      source_(source),
      closeQuestion_(closeQuestion),
      fallback_(fallback)
{
}

db::TTable* TCatalogueEditorForm::Table() const
{
    // The module pointer is tested first, because a member pointer must not be applied to a null
    // object; callers have to expect null.
    return clsDMErrorMsg ? (clsDMErrorMsg->*table_).get() : nullptr;
}

db::TDataSource* TCatalogueEditorForm::Source() const
{
    return clsDMErrorMsg ? clsDMErrorMsg->*source_ : nullptr;
}

void TCatalogueEditorForm::FormActivate(vcl::TObject*)
{
    if (db::TTable* table = Table(); table && !table->CachedUpdates())
        table->setCachedUpdates(true);
}

void TCatalogueEditorForm::btnEditClick(vcl::TObject*)
{
    db::TTable* table = Table();
    if (!table || !table->Active() || table->IsEmpty()) return;
    ShowEditing(true, true);
    table->Edit();
}

void TCatalogueEditorForm::btnDeleteClick(vcl::TObject*)
{
    db::TTable* table = Table();
    // MayDelete comes last, so an override can rely on an open table with a current row.
    if (!table || !table->Active() || table->IsEmpty() || !MayDelete()) return;
    // Changing but not writable: the fields stay read-only until OK or Cancel settles the
    // deletion.
    ShowEditing(true, false);
    table->Delete();
}

void TCatalogueEditorForm::btnCancelClick(vcl::TObject*)
{
    if (db::TTable* table = Table()) catalogue::Discard(*table);
    ShowEditing(false, false);
}

void TCatalogueEditorForm::btnCloseClick(vcl::TObject*) { setModalResult(vcl::mrYes); }

void TCatalogueEditorForm::FormCloseQuery(vcl::TObject*, bool& CanClose)
{
    db::TTable* table = Table();
    db::TDataSource* source = Source();
    const CStringTable* texts = StationStrings();
    CanClose = table && source &&
               catalogue::ConfirmClose(Buttons(),
                                       texts ? (texts->*closeQuestion_)() : AnsiString(fallback_),
                                       Caption(), *table, *source);
    // An agreed close answers Yes even when it did not come from btnCloseClick.
    if (CanClose) setModalResult(vcl::mrYes);
}
