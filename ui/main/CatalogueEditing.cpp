/*
 * Carries out the steps the catalogue editors have in common, as free functions over a table, its
 * data source and a set of buttons, with no state of their own. ShowState marks an editor as
 * browsing or changing, Apply or Discard ends a change, and ConfirmClose reads the mark back from
 * the Close button.
 */
#include "ui/main/CatalogueEditing.h"

#include "platform/db/DataSource.h"
#include "platform/db/Table.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/StdCtrls.h"

namespace catalogue {

void ShowState(const EditorButtons& buttons, db::TDataSource& source, bool changing)
{
    for (vcl::TButton* b : {buttons.Edit, buttons.Add, buttons.Delete, buttons.Close})
        b->setEnabled(!changing);
    for (vcl::TButton* b : {buttons.Cancel, buttons.OK}) b->setEnabled(changing);
    source.setAutoEdit(changing);
}

bool Apply(db::TTable& table, AnsiString& error)
{
    try {
        // With cached updates on, Post moves the pending row into the change cache, so it has to
        // come before ApplyUpdates, which writes what the cache holds.
        if (table.State() == db::dsEdit || table.State() == db::dsInsert) table.Post();
        if (table.CachedUpdates()) table.ApplyUpdates();
        return true;
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
}

void Discard(db::TTable& table)
{
    if (!table.Active()) return;
    if (table.State() == db::dsEdit || table.State() == db::dsInsert) table.Cancel();
    if (table.CachedUpdates()) table.CancelUpdates();
}

bool ConfirmClose(const EditorButtons& buttons, const AnsiString& question,
                  const AnsiString& caption, db::TTable& table, db::TDataSource& source)
{
    if (!buttons.Close->Enabled()) return false;
    if (vcl::Dialogs::MessageBox(question, caption, vcl::MB_YESNO | vcl::MB_ICONQUESTION) !=
        vcl::IDYES)
        return false;
    Discard(table);
    // Caching goes off only after Discard has emptied the cache;
    // TCatalogueEditorForm::FormActivate turns it on again.
    table.setCachedUpdates(false);
    table.Close();
    source.setAutoEdit(false);
    return true;
}

void FillCategories(vcl::TComboBox& list, db::TTable& categories)
{
    list.Items()->Clear();
    categories.Open();
    for (categories.First(); !categories.Eof(); categories.Next())
        list.Items()->Add(categories.FieldByName("Category")->AsString());
    categories.Close();
}

}  // namespace catalogue
