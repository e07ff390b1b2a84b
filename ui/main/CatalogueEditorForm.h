#pragma once
#include "platform/rtl/Types.h"
#include "ui/lot/MasterEditorForm.h"
#include "ui/main/CatalogueEditing.h"

#include <memory>

class CStringTable;
class TclsDMErrorMsg;

// The error catalogue's editors over their table of the error data module, with cached updates.
// What both do alike: Edit and Delete (on a row), Cancel (drops the cache), Close Form (answers
// Yes), the close request (asks, then drops what is left) and the cached updates at each
// activation. What each shows while browsing or changing is its own (ShowEditing), as are Add
// and OK.
class TCatalogueEditorForm : public TMasterEditorForm {
public:
    void FormActivate(vcl::TObject* Sender) override;
    void FormCloseQuery(vcl::TObject* Sender, bool& CanClose) override;
    void btnEditClick(vcl::TObject* Sender) override;
    // Deletes the current row into the cache, where nothing is written before OK.
    void btnDeleteClick(vcl::TObject* Sender) override;
    void btnCancelClick(vcl::TObject* Sender) override;
    void btnCloseClick(vcl::TObject* Sender) override;

protected:
    // The table and its source in the data module, looked up at each call (the module exists
    // only once the program has made it); the close question from the message table, `fallback`
    // without one.
    TCatalogueEditorForm(vcl::TComponent* owner, std::unique_ptr<db::TTable> TclsDMErrorMsg::*table,
                         vcl::TDataSource* TclsDMErrorMsg::*source,
                         AnsiString (CStringTable::*closeQuestion)() const, const char* fallback);

    db::TTable* Table() const;
    db::TDataSource* Source() const;
    catalogue::EditorButtons Buttons() const
    {
        return {btnEdit, btnAdd, btnDelete, btnCancel, btnOK, btnClose};
    }
    // The data controls writable or read-only and the buttons of browsing or changing.
    virtual void ShowEditing(bool changing, bool writable) = 0;
    // Whether the current row may go; a refusal has told why.
    virtual bool MayDelete() { return true; }

private:
    std::unique_ptr<db::TTable> TclsDMErrorMsg::*table_;
    vcl::TDataSource* TclsDMErrorMsg::*source_;
    AnsiString (CStringTable::*closeQuestion_)() const;
    const char* fallback_;
};
