#pragma once
#include "platform/rtl/Types.h"

namespace db {
class TTable;
class TDataSource;
}  // namespace db
namespace vcl {
class TButton;
class TComboBox;
}  // namespace vcl

// What the error catalogue's editors share: their two states (browsing, changing) over a table
// with cached updates, and the category list they offer.
namespace catalogue {

struct EditorButtons {
    vcl::TButton *Edit, *Add, *Delete, *Cancel, *OK, *Close;
};

// Browsing: Edit, Add, Delete and Close Form; changing: Cancel and OK. Typing into a data-aware
// control starts an edit only while changing (the data source's auto-edit).
void ShowState(const EditorButtons& buttons, db::TDataSource& source, bool changing);

// Posts a pending edit and writes the change cache to the table; false, with the storage error's
// text, when that fails (the cache is kept).
bool Apply(db::TTable& table, AnsiString& error);

// Drops a pending edit and the whole change cache.
void Discard(db::TTable& table);

// The close request of an editor: refused silently while a change is pending (Close Form
// disabled); otherwise asks `question` (Yes/No), and on Yes drops what is left in the cache,
// closes the table and turns auto-edit off. True when the editor may close.
bool ConfirmClose(const EditorButtons& buttons, const AnsiString& question,
                  const AnsiString& caption, db::TTable& table, db::TDataSource& source);

// Empties the list and fills it with the Category of every category record in table order; the
// category table is opened for it and closed after. An error reaches the caller.
void FillCategories(vcl::TComboBox& list, db::TTable& categories);

}  // namespace catalogue
