#pragma once
#include "platform/vcl/Design.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "ui/lot/MasterEditing.h"

#include <initializer_list>
#include <memory>
#include <vector>

// What every master-data editor has: its six buttons Edit, Add, Delete, OK, Cancel and Close
// Form, the rows that make them and their handlers. By default a handler takes its step of the
// editing cycle (Delete deletes into the cached changes) and Close Form closes the window; an
// editor that takes a step its own way overrides that handler. The error catalogue's editors
// edit without the cycle and override every one.
class TMasterEditorForm : public vcl::TForm {
public:
    enum class Button { Edit, Add, Delete, OK, Cancel, Close };

    vcl::TButton* btnEdit = nullptr;
    vcl::TButton* btnAdd = nullptr;
    vcl::TButton* btnDelete = nullptr;
    vcl::TButton* btnOK = nullptr;
    vcl::TButton* btnCancel = nullptr;
    vcl::TButton* btnClose = nullptr;

    // The cycle's opening and each activation.
    void FormShow(vcl::TObject* Sender) override;
    void FormActivate(vcl::TObject* Sender) override;
    virtual void btnEditClick(vcl::TObject* Sender);
    virtual void btnAddClick(vcl::TObject* Sender);
    virtual void btnDeleteClick(vcl::TObject* Sender);
    virtual void btnOKClick(vcl::TObject* Sender);
    virtual void btnCancelClick(vcl::TObject* Sender);
    virtual void btnCloseClick(vcl::TObject* Sender);

    TMasterEditCycle& Cycle() { return *cycle_; }

protected:
    explicit TMasterEditorForm(vcl::TComponent* owner);
    ~TMasterEditorForm() override;

    // The row of one button of the editor F: its member, design name, caption and handler; the
    // form gives its place.
    template <class F>
    static vcl::design::Row<F> ButtonRow(Button button);
    // The rows of the buttons listed, in that order, the first at left, top in `parent` ("" the
    // form), each next one `down` pixels lower and `across` further right.
    template <class F>
    static void AddButtons(std::vector<vcl::design::Row<F>>& rows,
                           std::initializer_list<Button> buttons, const char* parent, int left,
                           int top, int width, int height, int down, int across);

    // The editing cycle over the six buttons and the grid, captioned as the editor.
    TMasterEditCycle& StartCycle(const AnsiString& caption, vcl::TWinControl* grid);

    std::unique_ptr<TMasterEditCycle> cycle_;
};

template <class F>
vcl::design::Row<F> TMasterEditorForm::ButtonRow(Button button)
{
    using Handler = void (F::*)(vcl::TObject*);
    struct Spec {
        vcl::TButton* TMasterEditorForm::*member;
        const char* name;
        const char* caption;
        Handler handler;
    };
    const Spec specs[] = {
        {&TMasterEditorForm::btnEdit, "btnEdit", "Edit", &F::btnEditClick},
        {&TMasterEditorForm::btnAdd, "btnAdd", "Add", &F::btnAddClick},
        {&TMasterEditorForm::btnDelete, "btnDelete", "Delete", &F::btnDeleteClick},
        {&TMasterEditorForm::btnOK, "btnOK", "OK", &F::btnOKClick},
        {&TMasterEditorForm::btnCancel, "btnCancel", "Cancel", &F::btnCancelClick},
        {&TMasterEditorForm::btnClose, "btnClose", "Close Form", &F::btnCloseClick},
    };
    const Spec& s = specs[int(button)];
    return vcl::design::MakeMemberRow<vcl::TButton, vcl::TButton, F>(s.member, s.name)
        .Caption(s.caption)
        .OnClick(s.handler);
}

template <class F>
void TMasterEditorForm::AddButtons(std::vector<vcl::design::Row<F>>& rows,
                                   std::initializer_list<Button> buttons, const char* parent,
                                   int left, int top, int width, int height, int down, int across)
{
    for (Button b : buttons) {
        vcl::design::Row<F> row = ButtonRow<F>(b);
        if (*parent) row.In(parent);
        rows.push_back(std::move(row.Bounds(left, top, width, height)));
        left += across;
        top += down;
    }
}
