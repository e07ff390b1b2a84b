#include "platform/vcl/db/DBCtrls.h"

#include "platform/db/DataSource.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Convert.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

#include <cmath>

namespace vcl {
namespace {

using detail::Guarded;
using detail::IsEditing;

// Keys are compared as the values they stand for: 3 and 3.0 and "3" are one key.
bool SameKey(const db::Variant& a, const db::Variant& b)
{
    using K = db::Variant::Kind;
    if (a.IsNull() || b.IsNull()) return a.IsNull() && b.IsNull();
    auto number = [](const db::Variant& v, double& out) {
        switch (v.kind()) {
            case K::Int:
                out = double(v.AsInt());
                return true;
            case K::Float:
                out = v.AsFloat();
                return true;
            case K::Bool:
                out = v.AsBool() ? 1 : 0;
                return true;
            default:
                return false;
        }
    };
    double x = 0, y = 0;
    const bool nx = number(a, x), ny = number(b, y);
    if (nx && ny) return x == y;
    if (nx || ny) {
        // A text key against a number: the text read as a number.
        const AnsiString& text = nx ? b.AsText() : a.AsText();
        char* end = nullptr;
        const double t = std::strtod(text.c_str(), &end);
        return end && *end == '\0' && !text.empty() && t == (nx ? x : y);
    }
    return a.AsText() == b.AsText();
}

}  // namespace

// --- TFieldDataLink ---

void TFieldDataLink::setFieldName(const AnsiString& name)
{
    if (name == fieldName_) return;
    fieldName_ = name;
    FindField();
    RecordChanged(nullptr);
}

void TFieldDataLink::FindField()
{
    db::TDataSet* ds = DataSet();
    field_ = Active() && ds && !fieldName_.empty() ? ds->FindField(fieldName_) : nullptr;
}

bool TFieldDataLink::CanModify() const
{
    return !readOnly_ && field_ && !field_->ReadOnly() && DataSet() && DataSet()->CanModify();
}

bool TFieldDataLink::Edit()
{
    if (!CanModify()) return false;
    if (Editing()) return true;
    Guarded([&] { db::TDataLink::Edit(); });
    return Editing();
}

void TFieldDataLink::Reset() { RecordChanged(nullptr); }

void TFieldDataLink::UpdateRecord()
{
    if (modified_ && Editing()) UpdateData();
}

void TFieldDataLink::ActiveChanged()
{
    FindField();
    if (OnActiveChange) OnActiveChange();
    RecordChanged(nullptr);
}

void TFieldDataLink::EditingChanged()
{
    if (OnEditingChange) OnEditingChange();
}

void TFieldDataLink::RecordChanged(db::TField* field)
{
    if (field && field != field_) return;
    if (OnDataChange) OnDataChange();
    modified_ = false;
}

void TFieldDataLink::LayoutChanged()
{
    FindField();
    RecordChanged(nullptr);
}

void TFieldDataLink::UpdateData()
{
    if (!modified_) return;
    if (field_ && OnUpdateData) OnUpdateData();
    modified_ = false;
}

// --- TDBEdit ---

TDBEdit::TDBEdit(TComponent* owner) : TCustomEdit(owner, new QLineEdit)
{
    link_.OnDataChange = [this] { DataChange(); };
    link_.OnUpdateData = [this] { link_.Field()->setText(Text()); };
    QObject::connect(Edit(), &QLineEdit::textEdited, Widget(), [this] { TextEdited(); });
    DataChange();
    AutoParent();
}

void TDBEdit::setReadOnly(bool on)
{
    link_.setReadOnly(on);
    TCustomEdit::setReadOnly(on);
}

void TDBEdit::DataChange()
{
    if (!Edit()) return;
    showing_ = true;
    db::TField* f = link_.Field();
    if (f && f->DataType() == db::ftString && f->Size() > 0 && MaxLength() == 0) {
        setMaxLength(f->Size());
    }
    setText(f ? f->Text() : AnsiString());
    setModified(false);
    showing_ = false;
}

void TDBEdit::TextEdited()
{
    if (showing_) return;
    if (!link_.Editing()) {
        // Starting the edit shows the row again: what was typed is put back afterwards.
        const QString typed = Edit()->text();
        const int cursor = Edit()->cursorPosition();
        if (!link_.Edit()) {
            link_.Reset();
            return;
        }
        showing_ = true;
        Edit()->setText(typed);
        Edit()->setCursorPosition(cursor);
        showing_ = false;
    }
    link_.Modified();
}

bool TDBEdit::WidgetEvent(QObject* watched, QEvent* event)
{
    if (TCustomEdit::WidgetEvent(watched, event)) return true;
    if (Destroying() || watched != Widget()) return false;
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && link_.IsModified()) {
        link_.Reset();
        SelectAll();
        return true;
    }
    if (event->type() == QEvent::FocusOut && link_.IsModified()) {
        if (!Guarded([&] { link_.UpdateRecord(); })) SetFocus();
    }
    return false;
}

// --- TDBText ---

TDBText::TDBText(TComponent* owner) : TLabel(owner)
{
    setAutoSize(false);
    link_.OnDataChange = [this] {
        setCaption(link_.Field() ? link_.Field()->DisplayText() : AnsiString());
    };
    AutoParent();
}

// --- TDBComboBox ---

TDBComboBox::TDBComboBox(TComponent* owner) : TComboBox(owner)
{
    link_.OnDataChange = [this] { DataChange(); };
    link_.OnUpdateData = [this] { link_.Field()->setText(Text()); };
    QObject::connect(Combo(), &QComboBox::activated, Widget(),
                     [this](int index) { Changed(index); });
    if (QLineEdit* edit = Combo()->lineEdit()) {
        QObject::connect(edit, &QLineEdit::textEdited, Widget(), [this] { Changed(-1); });
    }
    AutoParent();
}

void TDBComboBox::ShowText(const AnsiString& text)
{
    QComboBox* c = Combo();
    if (!c) return;
    const int index = Items()->IndexOf(text);
    const QSignalBlocker quiet(c);
    if (c->isEditable()) {
        c->setCurrentIndex(index);
        c->setEditText(ToQ(text));
    } else {
        c->setCurrentIndex(index);
    }
}

void TDBComboBox::DataChange() { ShowText(link_.Field() ? link_.Field()->Text() : AnsiString()); }

void TDBComboBox::Changed(int chosen)
{
    if (link_.Editing()) {
        link_.Modified();
        return;
    }
    const AnsiString text = chosen >= 0 ? Items()->Get(chosen) : Text();
    const int cursor = Combo()->lineEdit() ? Combo()->lineEdit()->cursorPosition() : 0;
    if (!link_.Edit()) {
        link_.Reset();
        return;
    }
    ShowText(text);
    if (Combo()->lineEdit()) Combo()->lineEdit()->setCursorPosition(cursor);
    link_.Modified();
}

bool TDBComboBox::WidgetEvent(QObject* watched, QEvent* event)
{
    if (TComboBox::WidgetEvent(watched, event)) return true;
    if (!Destroying() && watched == Widget() && event->type() == QEvent::FocusOut &&
        link_.IsModified()) {
        if (!Guarded([&] { link_.UpdateRecord(); })) SetFocus();
    }
    return false;
}

// --- TDBLookupComboBox ---

class TDBLookupComboBox::ListLink : public db::TDataLink {
public:
    explicit ListLink(TDBLookupComboBox* box) : box_(box) {}

protected:
    void ActiveChanged() override { box_->BuildList(); }
    void DataSetChanged() override { box_->BuildList(); }
    void LayoutChanged() override { box_->BuildList(); }

private:
    TDBLookupComboBox* box_;
};

TDBLookupComboBox::TDBLookupComboBox(TComponent* owner)
    : TWinControl(owner, new QComboBox, clWindow), listLink_(std::make_unique<ListLink>(this))
{
    Combo()->setEditable(false);
    Widget()->resize(145, 24);
    link_.OnDataChange = [this] { DataChange(); };
    QObject::connect(Combo(), &QComboBox::activated, Widget(),
                     [this](int index) { Choose(index); });
    AutoParent();
}

TDBLookupComboBox::~TDBLookupComboBox() = default;

QComboBox* TDBLookupComboBox::Combo() const { return static_cast<QComboBox*>(Widget()); }

db::TDataSource* TDBLookupComboBox::ListSource() const { return listLink_->DataSource(); }

void TDBLookupComboBox::setListSource(db::TDataSource* source)
{
    listLink_->setDataSource(source);
    BuildList();
}

void TDBLookupComboBox::setKeyField(const AnsiString& name)
{
    keyField_ = name;
    BuildList();
}

void TDBLookupComboBox::setListField(const AnsiString& names)
{
    listField_ = names;
    BuildList();
}

void TDBLookupComboBox::BuildList()
{
    items_.clear();
    db::TDataSet* ds = listLink_->Active() ? listLink_->DataSet() : nullptr;
    db::TField* key = ds && !keyField_.empty() ? ds->FindField(keyField_) : nullptr;
    std::vector<int> shown;
    if (ds) {
        size_t start = 0;
        while (start <= listField_.size()) {
            size_t end = listField_.find(';', start);
            if (end == AnsiString::npos) end = listField_.size();
            if (db::TField* f = ds->FindField(Trim(listField_.substr(start, end - start)))) {
                shown.push_back(f->Index());
            }
            start = end + 1;
        }
        // Without a list field the key itself is shown.
        if (shown.empty() && key) shown.push_back(key->Index());
    }
    if (key) {
        const int rows = ds->DisplayRowCount();
        items_.reserve(size_t(rows));
        for (int r = 0; r < rows; ++r) {
            Item item{ds->DisplayValue(r, key->Index()), AnsiString()};
            for (int f : shown) {
                if (!item.text.empty()) item.text += ' ';
                item.text += ds->DisplayText(r, f);
            }
            items_.push_back(std::move(item));
        }
    }
    if (QComboBox* c = Combo()) {
        const QSignalBlocker quiet(c);
        c->clear();
        for (const Item& item : items_) c->addItem(ToQ(item.text));
    }
    ShowKey();
}

void TDBLookupComboBox::ShowKey()
{
    int index = -1;
    for (size_t i = 0; i < items_.size() && index < 0; ++i) {
        if (SameKey(items_[i].key, keyValue_)) index = int(i);
    }
    if (QComboBox* c = Combo()) {
        const QSignalBlocker quiet(c);
        c->setCurrentIndex(index);
    }
}

void TDBLookupComboBox::DataChange()
{
    keyValue_ = link_.Field() ? link_.Field()->Value() : db::Variant();
    ShowKey();
}

void TDBLookupComboBox::setKeyValue(const db::Variant& key)
{
    keyValue_ = key;
    ShowKey();
}

AnsiString TDBLookupComboBox::Text() const
{
    for (const Item& item : items_) {
        if (SameKey(item.key, keyValue_)) return item.text;
    }
    return AnsiString();
}

AnsiString TDBLookupComboBox::ItemText(int index) const
{
    return index >= 0 && index < ItemCount() ? items_[size_t(index)].text : AnsiString();
}

void TDBLookupComboBox::Choose(int index)
{
    if (index < 0 || index >= ItemCount()) return;
    const db::Variant key = items_[size_t(index)].key;
    if (link_.DataSource() && !link_.FieldName().empty()) {
        // A bound box writes the choice at once, or keeps showing the field when it cannot.
        if (!link_.Edit() || !Guarded([&] { link_.Field()->setValue(key); })) {
            DataChange();
            return;
        }
    }
    keyValue_ = key;
    ShowKey();
    Click();
}

// --- TDBNavigator ---

class TDBNavigator::Link : public db::TDataLink {
public:
    explicit Link(TDBNavigator* nav) : nav_(nav) {}

protected:
    void ActiveChanged() override { nav_->UpdateButtons(); }
    void EditingChanged() override { nav_->UpdateButtons(); }
    void DataSetChanged() override { nav_->UpdateButtons(); }
    void DataSetScrolled(int) override { nav_->UpdateButtons(); }

private:
    TDBNavigator* nav_;
};

namespace {

struct NavButtonLook {
    const char* name;
    const char* glyph;
    const char* hint;
};

// In TNavigateBtn order; the hints are the class library's.
const NavButtonLook kNavButtons[] = {
    {"First", "|\xE2\x97\x80", "First record"}, {"Prior", "\xE2\x97\x80", "Prior record"},
    {"Next", "\xE2\x96\xB6", "Next record"},    {"Last", "\xE2\x96\xB6|", "Last record"},
    {"Insert", "+", "Insert record"},           {"Delete", "\xE2\x88\x92", "Delete record"},
    {"Edit", "\xE2\x96\xB2", "Edit record"},    {"Post", "\xE2\x9C\x93", "Post edit"},
    {"Cancel", "\xE2\x9C\x97", "Cancel edit"},  {"Refresh", "\xE2\x9F\xB3", "Refresh data"},
};

}  // namespace

TDBNavigator::TDBNavigator(TComponent* owner)
    : TWinControl(owner, new QWidget), link_(std::make_unique<Link>(this))
{
    auto* layout = new QHBoxLayout(Widget());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int b = nbFirst; b <= nbRefresh; ++b) {
        auto* button = new QToolButton(Widget());
        button->setObjectName(QStringLiteral("nb") + QLatin1String(kNavButtons[b].name));
        button->setText(QString::fromUtf8(kNavButtons[b].glyph));
        button->setToolTip(QLatin1String(kNavButtons[b].hint));
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        QObject::connect(button, &QToolButton::clicked, Widget(),
                         [this, b] { BtnClick(TNavigateBtn(b)); });
        layout->addWidget(button);
        buttons_.push_back(button);
    }
    Widget()->resize(240, 25);
    UpdateButtons();
    AutoParent();
}

TDBNavigator::~TDBNavigator() = default;

db::TDataSource* TDBNavigator::DataSource() const { return link_->DataSource(); }

void TDBNavigator::setDataSource(db::TDataSource* source)
{
    link_->setDataSource(source);
    UpdateButtons();
}

void TDBNavigator::setVisibleButtons(TButtonSet buttons)
{
    visible_ = buttons & nbAllButtons;
    for (int b = nbFirst; b <= nbRefresh; ++b) {
        buttons_[size_t(b)]->setVisible(ButtonVisible(TNavigateBtn(b)));
    }
}

void TDBNavigator::setEnabled(bool enabled)
{
    TWinControl::setEnabled(enabled);
    UpdateButtons();
}

bool TDBNavigator::ButtonEnabled(TNavigateBtn button) const
{
    return buttons_[size_t(button)]->isEnabled();
}

void TDBNavigator::UpdateButtons()
{
    if (buttons_.empty() || Destroying()) return;
    db::TDataSet* ds = link_->Active() ? link_->DataSet() : nullptr;
    const bool active = Enabled() && ds;
    const bool up = active && !ds->Bof();
    const bool down = active && !ds->Eof();
    const bool canModify = active && ds->CanModify();
    const bool editing = active && IsEditing(ds);
    const bool state[] = {
        up,                                      // nbFirst
        up,                                      // nbPrior
        down,                                    // nbNext
        down,                                    // nbLast
        canModify,                               // nbInsert
        canModify && !(ds->Bof() && ds->Eof()),  // nbDelete
        canModify && !editing,                   // nbEdit
        canModify && editing,                    // nbPost
        canModify && editing,                    // nbCancel
        canModify,                               // nbRefresh
    };
    for (int b = nbFirst; b <= nbRefresh; ++b) buttons_[size_t(b)]->setEnabled(state[b]);
}

void TDBNavigator::BtnClick(TNavigateBtn button)
{
    db::TDataSet* ds = link_->Active() ? link_->DataSet() : nullptr;
    if (!ds || Destroying()) return;
    if (BeforeAction) BeforeAction(this, button);
    Guarded([&] {
        switch (button) {
            case nbFirst:
                ds->First();
                break;
            case nbPrior:
                ds->Prior();
                break;
            case nbNext:
                ds->Next();
                break;
            case nbLast:
                ds->Last();
                break;
            case nbInsert:
                ds->Insert();
                break;
            case nbDelete:
                if (!confirmDelete_ || detail::ConfirmDelete()) ds->Delete();
                break;
            case nbEdit:
                ds->Edit();
                break;
            case nbPost:
                ds->Post();
                break;
            case nbCancel:
                ds->Cancel();
                break;
            case nbRefresh:
                ds->Refresh();
                break;
        }
    });
    UpdateButtons();
    if (OnClick && !Destroying()) OnClick(this, button);
}

}  // namespace vcl
