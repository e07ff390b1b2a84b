#pragma once
#include "platform/db/DataLink.h"
#include "platform/db/DataSet.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/db/DB.h"

#include <functional>
#include <vector>

class QComboBox;
class QToolButton;

// The data-aware controls: each shows a field of the current row of the dataset behind its
// DataSource and writes it back through the dataset.
//
// - Typing into a TDBEdit or choosing in a TDBComboBox puts the dataset into edit (when the
//   source's AutoEdit allows it and neither the control, the field nor the dataset is read-only;
//   otherwise the change is undone), and the dataset's Post writes what the control holds into
//   the field. Leaving the control writes it too; Escape gives back the field's value.
// - A TDBLookupComboBox lists ListField of the rows of ListSource and writes the KeyField of the
//   row chosen into DataField at once.
// - A TDBNavigator's buttons move and edit the dataset; they enable by its state, as the class
//   library's do.
// An error the dataset raises on an operator's action is shown as an error box; the row keeps
// its values.
namespace vcl {

// The link of a control showing one field, as the class library's controls use it.
class TFieldDataLink : public db::TDataLink {
public:
    const AnsiString& FieldName() const { return fieldName_; }
    void setFieldName(const AnsiString& name);
    // The field of the open dataset named FieldName; nullptr when closed or absent.
    db::TField* Field() const { return field_; }
    bool ReadOnly() const { return readOnly_; }
    void setReadOnly(bool on) { readOnly_ = on; }
    // The control, the field and the dataset allow a change.
    bool CanModify() const;
    // Starts an edit when CanModify and the source's AutoEdit allow it.
    bool Edit();
    // The control holds a change not yet written to the field.
    void Modified() { modified_ = true; }
    bool IsModified() const { return modified_; }
    // Shows the field's value again, dropping the control's change.
    void Reset();
    // Writes the control's change into the field now.
    void UpdateRecord();

    std::function<void()> OnDataChange;
    std::function<void()> OnEditingChange;
    std::function<void()> OnUpdateData;
    std::function<void()> OnActiveChange;

protected:
    void ActiveChanged() override;
    void EditingChanged() override;
    void DataSetChanged() override { RecordChanged(nullptr); }
    void DataSetScrolled(int) override { RecordChanged(nullptr); }
    void RecordChanged(db::TField* field) override;
    void LayoutChanged() override;
    void UpdateData() override;

private:
    void FindField();

    AnsiString fieldName_;
    db::TField* field_ = nullptr;
    bool readOnly_ = false;
    bool modified_ = false;
};

// The DataSource and DataField properties of a control showing one field.
class TFieldBinding {
public:
    db::TDataSource* DataSource() const { return link_.DataSource(); }
    void setDataSource(db::TDataSource* source) { link_.setDataSource(source); }
    const AnsiString& DataField() const { return link_.FieldName(); }
    void setDataField(const AnsiString& name) { link_.setFieldName(name); }
    db::TField* Field() const { return link_.Field(); }

protected:
    TFieldBinding() = default;
    ~TFieldBinding() = default;
    TFieldDataLink link_;
};

class TDBEdit : public TCustomEdit, public TFieldBinding {
public:
    explicit TDBEdit(TComponent* owner);

    bool ReadOnly() const { return link_.ReadOnly(); }
    void setReadOnly(bool on);

protected:
    bool WidgetEvent(QObject* watched, QEvent* event) override;

private:
    void DataChange();
    void TextEdited();

    bool showing_ = false;
};

// A label showing a field; AutoSize is off, as the class library has it.
class TDBText : public TLabel, public TFieldBinding {
public:
    explicit TDBText(TComponent* owner);
};

// A combo box whose text is the field's value; a drop-down list selects the matching item
// (nothing when no item matches).
class TDBComboBox : public TComboBox, public TFieldBinding {
public:
    explicit TDBComboBox(TComponent* owner);

    bool ReadOnly() const { return link_.ReadOnly(); }
    void setReadOnly(bool on) { link_.setReadOnly(on); }

protected:
    bool WidgetEvent(QObject* watched, QEvent* event) override;

private:
    void DataChange();
    void Changed(int chosen);
    void ShowText(const AnsiString& text);
};

class TDBLookupComboBox : public TWinControl, public TFieldBinding {
public:
    explicit TDBLookupComboBox(TComponent* owner);
    ~TDBLookupComboBox() override;

    db::TDataSource* ListSource() const;
    void setListSource(db::TDataSource* source);
    const AnsiString& KeyField() const { return keyField_; }
    void setKeyField(const AnsiString& name);
    // One field, or several as "A;B" (shown joined by blanks).
    const AnsiString& ListField() const { return listField_; }
    void setListField(const AnsiString& names);
    // The key of the row shown; null when none. Set from code it shows that row and writes
    // nothing; chosen by the operator it is written into DataField.
    const db::Variant& KeyValue() const { return keyValue_; }
    void setKeyValue(const db::Variant& key);
    // The list text of the row shown; "" when the key is in no row.
    AnsiString Text() const override;
    bool ReadOnly() const { return link_.ReadOnly(); }
    void setReadOnly(bool on) { link_.setReadOnly(on); }
    // The rows listed, in the list dataset's order.
    int ItemCount() const { return int(items_.size()); }
    AnsiString ItemText(int index) const;
    // Chooses the row at `index` as the operator does.
    void Choose(int index);

    QComboBox* Combo() const;

private:
    class ListLink;
    struct Item {
        db::Variant key;
        AnsiString text;
    };
    void BuildList();
    void ShowKey();
    void DataChange();

    std::unique_ptr<ListLink> listLink_;
    AnsiString keyField_;
    AnsiString listField_;
    db::Variant keyValue_;
    std::vector<Item> items_;
};

enum TNavigateBtn {
    nbFirst,
    nbPrior,
    nbNext,
    nbLast,
    nbInsert,
    nbDelete,
    nbEdit,
    nbPost,
    nbCancel,
    nbRefresh
};
using TButtonSet = unsigned;
constexpr TButtonSet NavButton(TNavigateBtn b) { return 1u << unsigned(b); }
constexpr TButtonSet nbAllButtons = (1u << (unsigned(nbRefresh) + 1)) - 1;

using ENavClick = std::function<void(TObject* Sender, TNavigateBtn Button)>;

class TDBNavigator : public TWinControl {
public:
    explicit TDBNavigator(TComponent* owner);
    ~TDBNavigator() override;

    db::TDataSource* DataSource() const;
    void setDataSource(db::TDataSource* source);
    TButtonSet VisibleButtons() const { return visible_; }
    void setVisibleButtons(TButtonSet buttons);
    // Delete asks "Delete record?" first (on by default).
    bool ConfirmDelete() const { return confirmDelete_; }
    void setConfirmDelete(bool on) { confirmDelete_ = on; }
    bool ButtonEnabled(TNavigateBtn button) const;
    bool ButtonVisible(TNavigateBtn button) const { return (visible_ & NavButton(button)) != 0; }

    // Carries out a button's action, as pressing it does: BeforeAction, the action, OnClick.
    void BtnClick(TNavigateBtn button);
    void setEnabled(bool enabled) override;

    ENavClick BeforeAction;
    // The class library's navigator reports the button pressed.
    ENavClick OnClick;

private:
    class Link;
    void UpdateButtons();

    std::unique_ptr<Link> link_;
    std::vector<QToolButton*> buttons_;
    TButtonSet visible_ = nbAllButtons;
    bool confirmDelete_ = true;
};

}  // namespace vcl
