#pragma once
#include "platform/rtl/Types.h"

#include <functional>
#include <memory>
#include <vector>

namespace db {
class TDatabase;
class TDataSet;
class TTable;
class TDataSource;
}  // namespace db
class TclsDMChip;
namespace vcl {
class TDataSource;
class TButton;
class TControl;
class TWinControl;
}  // namespace vcl

// The editing cycle the master-data editors share. An editor is browsing (grid enabled, data
// controls read-only, Edit/Add/Delete/Close Form enabled, OK/Cancel disabled, auto-edit off) or
// changing (the reverse). Changes collect in the table's cached updates and reach the file only on
// OK; Cancel discards them. A post or commit the table refuses is shown with its reason and the
// editor stays changing with the changes pending.
class TMasterEditCycle {
public:
    struct Buttons {
        vcl::TButton *Edit, *Add, *Delete, *OK, *Cancel, *Close;
    };

    TMasterEditCycle(AnsiString caption, Buttons buttons, vcl::TWinControl* grid)
        : caption_(std::move(caption)), buttons_(buttons), grid_(grid)
    {
    }

    // Looked up at each call: the data module exists only once the program has made it.
    std::function<db::TTable*()> Table;
    std::function<db::TDataSource*()> Source;
    std::function<db::TDatabase*()> Connection;  // may answer nullptr (the alias's own)
    // Sets the data controls writable (or read-only) for each state; run after the buttons.
    std::function<void(bool writable)> SetControls;

    // Binds Table, Source and Connection to members of the data module, looked up at each call
    // (connection: nullptr for a view on the alias's own).
    void BindModule(std::unique_ptr<db::TTable> TclsDMChip::*table,
                    vcl::TDataSource* TclsDMChip::*source,
                    std::unique_ptr<db::TDatabase> TclsDMChip::*connection);

    bool Changing() const { return changing_; }
    // The button and grid states of browsing or changing; `writable` as the data controls go.
    void Show(bool changing, bool writable);

    // Connects, opens the view, browsing look.
    bool Open();
    // Each activation: dirty read, the source enabled, cached updates on.
    void Activate();
    void Edit();
    void Add();
    // Deletes the current row into the cached changes; false (nothing changed) on an empty view.
    bool Delete(bool writable);
    // Posts and commits; false, with the reason shown, when the table refuses.
    bool OK();
    void Cancel();
    // The close request: refused without a word while Close Form is disabled; else asks
    // `question` (Yes/No); on Yes drops what is pending, closes the view and its connection and
    // turns to the browsing look with the grid disabled. True when the window may hide.
    // beforeClose runs on Yes, while the table is still open.
    bool ConfirmClose(const AnsiString& question, bool refuseWhileChanging = true,
                      const std::function<void()>& beforeClose = {});

    // Shows a refused operation's reason in a box captioned with the editor's caption.
    void ShowError(const AnsiString& text) const;

private:
    AnsiString caption_;
    Buttons buttons_;
    vcl::TWinControl* grid_;
    bool changing_ = false;
};

// The product directory's filter: an empty pattern passes every name; otherwise the name equals
// the pattern without regard to case, a trailing '*' matching any rest (a prefix match). Every
// other character, quotes included, stands for itself.
bool MatchesChipTypePattern(const AnsiString& name, const AnsiString& pattern);

// Filters the chip-type table by a pattern (an empty one lists every row). The product directory
// and the lot start filter the same table: each installs its own pattern whenever it filters, so
// one never lists the rows of the other's pattern.
void FilterChipTypeTable(db::TTable& table, const AnsiString& pattern);
