#include "platform/vcl/StdCtrls.h"

#include "platform/vcl/Convert.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Internal.h"

#include <algorithm>

#include <QCheckBox>
#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace vcl {
namespace {

// An edit's MaxLength limits what the operator types, never what the program puts in (as the
// class library's edits do): a longer text set by the program is kept whole, and the operator can
// only shorten it. QLineEdit cuts every text to its own limit, so that limit follows the text while
// the text is longer than MaxLength, kept in a property of the widget. QLineEdit's own "no limit"
// is 32767; the class library's is 0.
constexpr const char* kMaxLength = "kavronMaxLength";

int MaxLengthOf(const QLineEdit* edit)
{
    if (!edit) return 0;
    const QVariant limit = edit->property(kMaxLength);
    if (limit.isValid()) return limit.toInt();
    return edit->maxLength() != 32767 ? edit->maxLength() : 0;
}

// Qt's limit for the text the edit holds; a mask edit's mask sets its own.
void FitLimit(QLineEdit* edit, int textLength)
{
    const QVariant limit = edit->property(kMaxLength);
    if (!limit.isValid() || edit->property(detail::kMaskedEditProperty).toBool()) return;
    edit->setMaxLength(limit.toInt() > 0 ? std::max(limit.toInt(), textLength) : 32767);
}

void SetMaxLength(QLineEdit* edit, int length)
{
    if (!edit) return;
    edit->setProperty(kMaxLength, length > 0 ? length : 0);
    FitLimit(edit, int(edit->text().size()));
}

// The program's text, whole.
void SetWholeText(QLineEdit* edit, const QString& text)
{
    FitLimit(edit, int(text.size()));
    edit->setText(text);
}

// A memo's lines are the document's blocks; the empty block after a final line break is not a
// line.
class MemoLines : public TStrings {
public:
    explicit MemoLines(QPlainTextEdit* editor) : editor_(editor) {}

    int Count() const override { return detail::DocumentLineCount(editor_->document()); }
    AnsiString Get(int index) const override
    {
        CheckIndex(index);
        return FromQ(detail::DocumentLine(editor_->document(), index));
    }
    void Put(int index, const AnsiString& s) override
    {
        CheckIndex(index);
        Edit([&](QTextDocument* doc) { detail::SetDocumentLine(doc, index, ToQ(s)); });
    }
    void Insert(int index, const AnsiString& s) override
    {
        CheckIndex(index, true);
        Edit([&](QTextDocument* doc) { detail::InsertDocumentLine(doc, index, ToQ(s)); });
    }
    void Delete(int index) override
    {
        CheckIndex(index);
        Edit([&](QTextDocument* doc) { detail::DeleteDocumentLine(doc, index); });
    }
    void Clear() override { editor_->clear(); }
    void setText(const AnsiString& text) override { editor_->setPlainText(detail::ToQLines(text)); }

private:
    template <class F>
    void Edit(F edit)
    {
        QTextDocument* doc = editor_->document();
        detail::EditDocumentLines(editor_, doc, [&] { edit(doc); });
    }

    QPlainTextEdit* editor_;
};

// A combo box's items. Qt selects the first item put into an empty box; the class library
// leaves nothing selected, so the selection is put back.
class ComboItems : public TStrings {
public:
    explicit ComboItems(QComboBox* combo) : combo_(combo) {}

    int Count() const override { return combo_->count(); }
    AnsiString Get(int index) const override
    {
        CheckIndex(index);
        return FromQ(combo_->itemText(index));
    }
    void Put(int index, const AnsiString& s) override
    {
        CheckIndex(index);
        combo_->setItemText(index, ToQ(s));
    }
    void Insert(int index, const AnsiString& s) override
    {
        CheckIndex(index, true);
        const int current = combo_->currentIndex();
        const QString edit = combo_->isEditable() ? combo_->currentText() : QString();
        combo_->insertItem(index, ToQ(s));
        if (current < 0 && combo_->currentIndex() >= 0) Unselect(edit);
    }
    void Delete(int index) override
    {
        CheckIndex(index);
        const bool wasCurrent = combo_->currentIndex() == index;
        const QString edit = combo_->isEditable() ? combo_->currentText() : QString();
        combo_->removeItem(index);
        if (wasCurrent) Unselect(edit);
    }
    void Clear() override { combo_->clear(); }

private:
    void Unselect(const QString& edit)
    {
        combo_->setCurrentIndex(-1);
        if (combo_->isEditable()) combo_->setEditText(edit);
    }
    QComboBox* combo_;
};

}  // namespace

class ListItems : public TStrings {
public:
    ListItems(TListBox* owner, QListWidget* list) : owner_(owner), list_(list) {}

    int Count() const override { return list_->count(); }
    AnsiString Get(int index) const override
    {
        CheckIndex(index);
        return FromQ(list_->item(index)->text());
    }
    void Put(int index, const AnsiString& s) override
    {
        CheckIndex(index);
        list_->item(index)->setText(ToQ(s));
    }
    void Insert(int index, const AnsiString& s) override
    {
        CheckIndex(index, true);
        Quiet q(owner_);
        const int current = list_->currentRow();
        list_->insertItem(index, ToQ(s));
        if (current < 0 && list_->currentRow() >= 0) list_->setCurrentRow(-1);
    }
    void Delete(int index) override
    {
        CheckIndex(index);
        Quiet q(owner_);
        const bool wasCurrent = list_->currentRow() == index;
        delete list_->takeItem(index);
        if (wasCurrent) list_->setCurrentRow(-1);
    }
    void Clear() override
    {
        Quiet q(owner_);
        list_->clear();
    }

private:
    struct Quiet {
        explicit Quiet(TListBox* box) : box_(box), was_(box->quiet_) { box_->quiet_ = true; }
        ~Quiet() { box_->quiet_ = was_; }
        TListBox* box_;
        bool was_;
    };
    TListBox* owner_;
    QListWidget* list_;
};

// --- TButton ---

TButton::TButton(TComponent* owner) : TWinControl(owner, new QPushButton)
{
    Button()->setAutoDefault(false);
    Widget()->resize(75, 25);
    QObject::connect(Button(), &QPushButton::clicked, Widget(), [this] { Click(); });
    AutoParent();
}

QPushButton* TButton::Button() const { return static_cast<QPushButton*>(Widget()); }

void TButton::ApplyCaption()
{
    if (Button()) Button()->setText(ToQ(Caption()));
}

void TButton::setDefault(bool on)
{
    default_ = on;
    if (Button()) Button()->setDefault(on);
}

void TButton::Click()
{
    if (TForm* form = ParentForm()) form->setModalResult(modalResult_);
    TWinControl::Click();
}

// --- TLabel ---

namespace {

// An italic caption leans past its first and last letters' advances, where the label's edge
// would cut it: the label keeps that overhang free on each side, so the text shows whole against
// either edge (and an auto-sized label takes it into its size).
void KeepOverhangFree(QLabel* label)
{
    if (!label) return;
    const QString text = label->text();
    const QFont& font = label->font();
    int left = 0, right = 0;
    if (font.italic() && !text.isEmpty()) {
        const QFontMetrics m(font);
        left = std::max(0, -m.leftBearing(text.front()));
        right = std::max(0, -m.rightBearing(text.back()));
    }
    label->setContentsMargins(left, 0, right, 0);
}

}  // namespace

TLabel::TLabel(TComponent* owner) : TControl(owner, new QLabel)
{
    Label()->setTextFormat(Qt::PlainText);
    Label()->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setClickOnMouseUp(true);
    // A label shows its parent's colour until it is given its own, as there.
    setParentColor(true);
    Widget()->resize(65, 17);
    AutoParent();
}

QLabel* TLabel::Label() const { return static_cast<QLabel*>(Widget()); }

void TLabel::ApplyCaption()
{
    if (!Label()) return;
    Label()->setText(ToQ(detail::StripAccelerator(Caption())));
    KeepOverhangFree(Label());
    if (autoSize_ && !Label()->wordWrap()) Label()->adjustSize();
}

void TLabel::ApplyFont()
{
    TControl::ApplyFont();
    KeepOverhangFree(Label());
    if (autoSize_ && Label() && !Label()->wordWrap()) Label()->adjustSize();
}

void TLabel::setAutoSize(bool on)
{
    autoSize_ = on;
    ApplyCaption();
}

void TLabel::setAlignment(TAlignment alignment)
{
    alignment_ = alignment;
    ApplyTextAlignment();
}

void TLabel::setLayout(TTextLayout layout)
{
    layout_ = layout;
    ApplyTextAlignment();
}

void TLabel::ApplyTextAlignment()
{
    if (!Label()) return;
    Qt::Alignment h = Qt::AlignLeft;
    if (alignment_ == taRightJustify) h = Qt::AlignRight;
    if (alignment_ == taCenter) h = Qt::AlignHCenter;
    Qt::Alignment v = Qt::AlignTop;
    if (layout_ == tlCenter) v = Qt::AlignVCenter;
    if (layout_ == tlBottom) v = Qt::AlignBottom;
    Label()->setAlignment(h | v);
}

void TLabel::setTransparent(bool on)
{
    transparent_ = on;
    ApplyColor();
}

void TLabel::ApplyColor()
{
    TControl::ApplyColor();
    if (Label() && transparent_) Label()->setAutoFillBackground(false);
}

bool TLabel::WordWrap() const { return Label() && Label()->wordWrap(); }

void TLabel::setWordWrap(bool on)
{
    if (Label()) Label()->setWordWrap(on);
}

// --- TCustomEdit ---

TCustomEdit::TCustomEdit(TComponent* owner, QLineEdit* edit) : TWinControl(owner, edit, clWindow)
{
    setClickOnMouseUp(true);
    Widget()->resize(121, 24);
    QObject::connect(edit, &QLineEdit::textChanged, Widget(), [this] { Fire(OnChange); });
    edit->setAcceptDrops(false);
    // What the operator removed from a longer text cannot be typed back beyond MaxLength.
    QObject::connect(edit, &QLineEdit::textEdited, Widget(),
                     [edit](const QString& text) { FitLimit(edit, int(text.size())); });
}

bool TCustomEdit::WidgetEvent(QObject* watched, QEvent* event)
{
    if (TWinControl::WidgetEvent(watched, event)) return true;
    return watched == Widget() && event->type() == QEvent::MouseButtonRelease &&
           static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton;
}

QLineEdit* TCustomEdit::Edit() const { return static_cast<QLineEdit*>(Widget()); }

AnsiString TCustomEdit::Text() const { return Edit() ? FromQ(Edit()->text()) : AnsiString(); }

void TCustomEdit::setText(const AnsiString& text)
{
    const QString q = ToQ(text);
    if (Edit() && Edit()->text() != q) SetWholeText(Edit(), q);
}

int TCustomEdit::MaxLength() const { return MaxLengthOf(Edit()); }

void TCustomEdit::setMaxLength(int length) { SetMaxLength(Edit(), length); }

void TCustomEdit::setPasswordChar(char c)
{
    passwordChar_ = c;
    if (Edit()) Edit()->setEchoMode(c ? QLineEdit::Password : QLineEdit::Normal);
}

bool TCustomEdit::ReadOnly() const { return Edit() && Edit()->isReadOnly(); }

void TCustomEdit::setReadOnly(bool on)
{
    if (Edit()) Edit()->setReadOnly(on);
}

bool TCustomEdit::Modified() const { return Edit() && Edit()->isModified(); }

void TCustomEdit::setModified(bool on)
{
    if (Edit()) Edit()->setModified(on);
}

int TCustomEdit::SelStart() const
{
    if (!Edit()) return 0;
    return Edit()->hasSelectedText() ? Edit()->selectionStart() : Edit()->cursorPosition();
}

void TCustomEdit::setSelStart(int start)
{
    if (!Edit()) return;
    Edit()->deselect();
    Edit()->setCursorPosition(start);
}

int TCustomEdit::SelLength() const { return Edit() ? Edit()->selectionLength() : 0; }

void TCustomEdit::setSelLength(int length)
{
    if (Edit()) Edit()->setSelection(SelStart(), length);
}

void TCustomEdit::SelectAll()
{
    if (Edit()) Edit()->selectAll();
}

TEdit::TEdit(TComponent* owner) : TCustomEdit(owner, new QLineEdit) { AutoParent(); }

// --- TMemo ---

TMemo::TMemo(TComponent* owner) : TWinControl(owner, new QPlainTextEdit, clWindow)
{
    lines_ = std::make_unique<MemoLines>(Editor());
    Widget()->resize(185, 89);
    QObject::connect(Editor(), &QPlainTextEdit::textChanged, Widget(), [this] { Fire(OnChange); });
    AutoParent();
}

TMemo::~TMemo() = default;

QPlainTextEdit* TMemo::Editor() const { return static_cast<QPlainTextEdit*>(Widget()); }

AnsiString TMemo::Text() const
{
    if (!Editor()) return AnsiString();
    return detail::FromQLines(Editor()->toPlainText());
}

void TMemo::setText(const AnsiString& text)
{
    const QString q = detail::ToQLines(text);
    if (Editor() && Editor()->toPlainText() != q) Editor()->setPlainText(q);
}

bool TMemo::ReadOnly() const { return Editor() && Editor()->isReadOnly(); }

void TMemo::setReadOnly(bool on)
{
    if (Editor()) Editor()->setReadOnly(on);
}

bool TMemo::WordWrap() const
{
    return Editor() && Editor()->lineWrapMode() != QPlainTextEdit::NoWrap;
}

void TMemo::setWordWrap(bool on)
{
    if (Editor())
        Editor()->setLineWrapMode(on ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

void TMemo::setScrollBars(TScrollStyle style)
{
    scrollBars_ = style;
    if (!Editor()) return;
    const auto policy = [](bool shown) {
        return shown ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
    };
    Editor()->setHorizontalScrollBarPolicy(policy(style == ssHorizontal || style == ssBoth));
    Editor()->setVerticalScrollBarPolicy(policy(style == ssVertical || style == ssBoth));
}

// --- TCheckBox ---

TCheckBox::TCheckBox(TComponent* owner) : TWinControl(owner, new QCheckBox)
{
    Widget()->resize(97, 20);
    QObject::connect(Box(), &QCheckBox::clicked, Widget(), [this] { Click(); });
    AutoParent();
}

QCheckBox* TCheckBox::Box() const { return static_cast<QCheckBox*>(Widget()); }

void TCheckBox::ApplyCaption()
{
    if (Box()) Box()->setText(ToQ(Caption()));
}

TCheckBoxState TCheckBox::State() const
{
    if (!Box()) return cbUnchecked;
    switch (Box()->checkState()) {
        case Qt::Checked:
            return cbChecked;
        case Qt::PartiallyChecked:
            return cbGrayed;
        default:
            return cbUnchecked;
    }
}

void TCheckBox::setState(TCheckBoxState state)
{
    if (!Box() || state == State()) return;
    if (state == cbGrayed) Box()->setTristate(true);
    Box()->setCheckState(state == cbChecked  ? Qt::Checked
                         : state == cbGrayed ? Qt::PartiallyChecked
                                             : Qt::Unchecked);
    Click();  // the class library's check box clicks itself when its state is set
}

bool TCheckBox::WidgetEvent(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::MouseButtonPress || watched != Widget())
        return TWinControl::WidgetEvent(watched, event);
    const TCheckBoxState before = State();
    if (TWinControl::WidgetEvent(watched, event)) return true;
    // Swallowed, the press never puts the box down, so its release clicks nothing.
    return State() != before;
}

bool TCheckBox::AllowGrayed() const { return Box() && Box()->isTristate(); }

void TCheckBox::setAllowGrayed(bool on)
{
    if (Box()) Box()->setTristate(on);
}

// --- TRadioButton ---

TRadioButton::TRadioButton(TComponent* owner) : TWinControl(owner, new QRadioButton)
{
    Widget()->resize(113, 20);
    QObject::connect(Radio(), &QRadioButton::toggled, Widget(), [this](bool on) {
        if (on && !quiet_) Click();
    });
    AutoParent();
}

QRadioButton* TRadioButton::Radio() const { return static_cast<QRadioButton*>(Widget()); }

void TRadioButton::ApplyCaption()
{
    if (Radio()) Radio()->setText(ToQ(Caption()));
}

bool TRadioButton::Checked() const { return Radio() && Radio()->isChecked(); }

void TRadioButton::setChecked(bool checked)
{
    if (!Radio() || checked == Checked()) return;
    quiet_ = true;
    if (checked) {
        Radio()->setChecked(true);  // unchecks the others in the same parent
    } else {
        // Qt keeps one button of an exclusive set checked; the class library allows none.
        Radio()->setAutoExclusive(false);
        Radio()->setChecked(false);
        Radio()->setAutoExclusive(true);
    }
    quiet_ = false;
    if (checked) Click();
}

// --- TComboBox ---

TComboBox::TComboBox(TComponent* owner) : TWinControl(owner, new QComboBox, clWindow)
{
    items_ = std::make_unique<ComboItems>(Combo());
    Combo()->setEditable(true);
    Combo()->setInsertPolicy(QComboBox::NoInsert);
    Widget()->resize(145, 24);
    QObject::connect(Combo(), &QComboBox::activated, Widget(), [this] {
        Click();
        if (OnSelect) {
            Fire(OnSelect);
        } else {
            Fire(OnChange);
        }
    });
    ConnectEdit();
    AutoParent();
}

TComboBox::~TComboBox() = default;

QComboBox* TComboBox::Combo() const { return static_cast<QComboBox*>(Widget()); }

void TComboBox::ConnectEdit()
{
    if (QLineEdit* edit = Combo()->lineEdit()) {
        QObject::connect(edit, &QLineEdit::textEdited, Widget(), [this] { Fire(OnChange); });
    }
}

int TComboBox::ItemIndex() const
{
    if (!Combo()) return -1;
    const int index = Combo()->currentIndex();
    if (index >= 0 && Combo()->isEditable() && Combo()->currentText() != Combo()->itemText(index)) {
        return -1;  // the operator typed over the selection
    }
    return index;
}

void TComboBox::setItemIndex(int index)
{
    if (!Combo()) return;
    if (index < -1 || index >= Combo()->count()) index = -1;
    if (index == ItemIndex()) return;
    Combo()->setCurrentIndex(index);
    if (Combo()->isEditable()) {
        Combo()->setEditText(index >= 0 ? Combo()->itemText(index) : QString());
    }
    Fire(OnChange);
}

AnsiString TComboBox::Text() const
{
    return Combo() ? FromQ(Combo()->currentText()) : AnsiString();
}

void TComboBox::setText(const AnsiString& text)
{
    if (!Combo()) return;
    if (style_ == csDropDownList) {
        const int index = items_->IndexOf(text);
        if (index >= 0) setItemIndex(index);
        return;
    }
    Combo()->setEditText(ToQ(text));
}

void TComboBox::setStyle(TComboBoxStyle style)
{
    style_ = style;
    const bool editable =
        style != csDropDownList && style != csOwnerDrawFixed && style != csOwnerDrawVariable;
    if (editable == Combo()->isEditable()) return;
    Combo()->setEditable(editable);
    if (editable) {
        Combo()->setInsertPolicy(QComboBox::NoInsert);
        ConnectEdit();
    }
}

int TComboBox::DropDownCount() const { return Combo() ? Combo()->maxVisibleItems() : 0; }

void TComboBox::setDropDownCount(int count)
{
    if (Combo()) Combo()->setMaxVisibleItems(count);
}

int TComboBox::MaxLength() const { return MaxLengthOf(Combo() ? Combo()->lineEdit() : nullptr); }

void TComboBox::setMaxLength(int length)
{
    SetMaxLength(Combo() ? Combo()->lineEdit() : nullptr, length);
}

bool TComboBox::DroppedDown() const
{
    return Combo() && Combo()->view() && Combo()->view()->isVisible();
}

void TComboBox::setDroppedDown(bool down)
{
    if (!Combo() || down == DroppedDown()) return;
    if (down) {
        Combo()->showPopup();
    } else {
        Combo()->hidePopup();
    }
}

void TComboBox::Clear()
{
    items_->Clear();
    if (Combo() && Combo()->isEditable()) Combo()->setEditText(QString());
}

// --- TListBox ---

TListBox::TListBox(TComponent* owner) : TWinControl(owner, new QListWidget, clWindow)
{
    items_ = std::make_unique<ListItems>(this, List());
    Widget()->resize(121, 97);
    QObject::connect(List(), &QListWidget::currentRowChanged, Widget(), [this](int row) {
        if (!quiet_ && row >= 0) Click();
    });
    AutoParent();
}

TListBox::~TListBox() = default;

QListWidget* TListBox::List() const { return static_cast<QListWidget*>(Widget()); }

int TListBox::ItemIndex() const { return List() ? List()->currentRow() : -1; }

void TListBox::setItemIndex(int index)
{
    if (!List()) return;
    if (index < -1 || index >= List()->count()) index = -1;
    quiet_ = true;
    List()->setCurrentRow(index);
    if (index < 0) List()->clearSelection();
    quiet_ = false;
}

void TListBox::Clear() { items_->Clear(); }

// --- TGroupBox ---

TGroupBox::TGroupBox(TComponent* owner) : TWinControl(owner, new detail::CaptionFramedGroup)
{
    Widget()->resize(185, 105);
    AutoParent();
}

QGroupBox* TGroupBox::Group() const { return static_cast<QGroupBox*>(Widget()); }

void TGroupBox::ApplyCaption()
{
    if (Group()) Group()->setTitle(ToQ(Caption()));
}

}  // namespace vcl
