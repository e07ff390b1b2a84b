/*
 * Runs the edit cycle shared by master table editors: browse, change, then OK or Cancel. Edit, Add
 * and Delete switch the window to its changing state through Show, and OK or Cancel settles the
 * row and any cached updates before switching it back. Table, source and connection are fetched
 * through functions at each use, and a missing one is skipped or ends the step.
 */
#include "ui/lot/MasterEditing.h"

#include "platform/db/Database.h"
#include "platform/db/DataSource.h"
#include "platform/db/Table.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/StdCtrls.h"
#include "model/DMChip.h"

void TMasterEditCycle::BindModule(std::unique_ptr<db::TTable> TclsDMChip::*table,
                                  vcl::TDataSource* TclsDMChip::*source,
                                  std::unique_ptr<db::TDatabase> TclsDMChip::*connection)
{
    // The member pointer is resolved at each call, not at binding, so this may run before
    // clsDMChip exists and gives null while it does not.
    Table = [table]() -> db::TTable* { return clsDMChip ? (clsDMChip->*table).get() : nullptr; };
    Source = [source]() -> db::TDataSource* { return clsDMChip ? clsDMChip->*source : nullptr; };
    Connection = [connection]() -> db::TDatabase* {
        return clsDMChip && connection ? (clsDMChip->*connection).get() : nullptr;
    };
}

// The one place that sets the two states: OK and Cancel are enabled exactly when the other buttons
// and the grid are not. Buttons an editor lacks may be null; writable only reaches SetControls.
void TMasterEditCycle::Show(bool changing, bool writable)
{
    changing_ = changing;
    for (vcl::TButton* b : {buttons_.Edit, buttons_.Add, buttons_.Delete, buttons_.Close})
        if (b) b->setEnabled(!changing);
    for (vcl::TButton* b : {buttons_.OK, buttons_.Cancel})
        if (b) b->setEnabled(changing);
    if (grid_) grid_->setEnabled(!changing);
    if (db::TDataSource* s = Source ? Source() : nullptr) s->setAutoEdit(changing);
    if (SetControls) SetControls(writable);
}

void TMasterEditCycle::ShowError(const AnsiString& text) const
{
    vcl::Dialogs::MessageBox(text, caption_, vcl::MB_OK | vcl::MB_ICONERROR);
}

bool TMasterEditCycle::Open()
{
    db::TTable* table = Table ? Table() : nullptr;
    if (!table) return false;
    try {
        // The connection is opened ahead of the table that uses it. If either fails, the error is
        // shown and the buttons stay as they were.
        if (db::TDatabase* c = Connection ? Connection() : nullptr) c->Open();
        table->Open();
    } catch (const std::exception& e) {
        ShowError(e.what());
        return false;
    }
    Show(false, false);
    return true;
}

void TMasterEditCycle::Activate()
{
    if (db::TDatabase* c = Connection ? Connection() : nullptr)
        c->setTransIsolation(db::tiDirtyRead);
    if (db::TDataSource* s = Source ? Source() : nullptr) s->setEnabled(true);
    // With cached updates, posted and deleted rows wait in memory, which is what lets Cancel still
    // take them back.
    if (db::TTable* t = Table ? Table() : nullptr; t && !t->CachedUpdates())
        t->setCachedUpdates(true);
}

void TMasterEditCycle::Edit()
{
    db::TTable* table = Table ? Table() : nullptr;
    if (!table || !table->Active()) return;
    Show(true, true);
    table->Edit();  // on an empty table this starts a new row, as Add does
}

void TMasterEditCycle::Add()
{
    db::TTable* table = Table ? Table() : nullptr;
    if (!table || !table->Active()) return;
    Show(true, true);
    table->Insert();
}

// With cached updates on, the deletion is pending until OK applies it or Cancel restores the row,
// so the editor stays in the changing state even on success.
bool TMasterEditCycle::Delete(bool writable)
{
    db::TTable* table = Table ? Table() : nullptr;
    if (!table || !table->Active()) return false;
    Show(true, writable);
    try {
        table->Delete();
    } catch (const std::exception& e) {
        ShowError(e.what());  // no row: nothing deleted, the editor stays changing
        return false;
    }
    return true;
}

bool TMasterEditCycle::OK()
{
    db::TTable* table = Table ? Table() : nullptr;
    if (!table) return false;
    try {
        // Post comes first because only posted rows are in the cache that ApplyUpdates writes.
        // After a Delete there is no open row, so just the second step runs. On failure the editor
        // stays changing, so the user can correct or cancel.
        if (table->State() == db::dsEdit || table->State() == db::dsInsert) table->Post();
        if (table->CachedUpdates()) table->ApplyUpdates();
    } catch (const std::exception& e) {
        ShowError(e.what());
        return false;
    }
    Show(false, false);
    return true;
}

void TMasterEditCycle::Cancel()
{
    if (db::TTable* table = Table ? Table() : nullptr; table && table->Active()) {
        if (table->State() == db::dsEdit || table->State() == db::dsInsert) table->Cancel();
        if (table->CachedUpdates()) table->CancelUpdates();
    }
    Show(false, false);
}

bool TMasterEditCycle::ConfirmClose(const AnsiString& question, bool refuseWhileChanging,
                                    const std::function<void()>& beforeClose)
{
    // A disabled Close button is the sign of a change in progress, as Show sets it; an editor
    // without that button is never refused here.
    if (refuseWhileChanging && buttons_.Close && !buttons_.Close->Enabled()) return false;
    if (vcl::Dialogs::MessageBox(question, caption_, vcl::MB_YESNO | vcl::MB_ICONQUESTION) !=
        vcl::IDYES)
        return false;
    // Runs after the user's yes but while the table is still open, so it can still read the
    // current row.
    if (beforeClose) beforeClose();
    if (db::TTable* table = Table ? Table() : nullptr) {
        if (table->Active()) {
            if (table->State() == db::dsEdit || table->State() == db::dsInsert) table->Cancel();
            if (table->CachedUpdates()) table->CancelUpdates();
        }
        table->setCachedUpdates(false);
        table->Close();
    }
    if (db::TDatabase* c = Connection ? Connection() : nullptr) c->Close();
    Show(false, false);
    // Show has just enabled the grid, so this has to come after it to leave the grid off over a
    // closed table.
    if (grid_) grid_->setEnabled(false);
    return true;
}

void FilterChipTypeTable(db::TTable& table, const AnsiString& pattern)
{
    // The pattern is captured by value because the handler outlives this call. An empty pattern
    // turns filtering off, and the refresh brings the rows in line.
    table.OnFilterRecord = [pattern](db::TDataSet* ds, bool& accept) {
        accept = MatchesChipTypePattern(ds->FieldByName("ChipType")->AsString(), pattern);
    };
    table.setFiltered(!pattern.empty());
    table.Refresh();
}

// Case is ignored, and a star counts only at the end: "ab*" matches "AB12", "*" matches every
// name, and "A*B" matches only that very text. A name shorter than the prefix does not match.
bool MatchesChipTypePattern(const AnsiString& name, const AnsiString& pattern)
{
    if (pattern.empty()) return true;
    const AnsiString n = UpperCase(name);
    AnsiString p = UpperCase(pattern);
    if (p.back() == '*') {
        p.pop_back();
        return n.compare(0, p.size(), p) == 0;
    }
    return n == p;
}
