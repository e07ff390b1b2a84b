#pragma once
#include "platform/vcl/Controls.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

// The standard controls. Which changes fire events:
// - TButton: OnClick on a click or Click(); Click() first sets the parent form's ModalResult to
//   the button's ModalResult (so a button with mrOk closes a modal form with mrOk).
// - TCheckBox, TRadioButton: OnClick on a click and whenever Checked changes from code (a radio
//   button only when it becomes checked; the others in its parent are unchecked silently). A
//   check box whose OnMouseDown changes its state is not toggled again by that click.
// - TEdit, TMemo: OnChange whenever the text changes, typed or set from code (Lines too).
// - TComboBox: a choice from the list fires OnClick and then OnSelect (or OnChange when OnSelect
//   is empty); typing fires OnChange; setting ItemIndex from code fires OnChange when the index
//   changes; setting Text from code fires nothing (a drop-down list selects the matching item,
//   which counts as an ItemIndex change).
// - TListBox: OnClick when the operator changes the selection; ItemIndex set from code fires
//   nothing.
namespace vcl {

class TButton : public TWinControl {
public:
    explicit TButton(TComponent* owner);

    TModalResult ModalResult() const { return modalResult_; }
    void setModalResult(TModalResult result) { modalResult_ = result; }
    // Enter on the form clicks the Default button, Escape the Cancel button.
    bool Default() const { return default_; }
    void setDefault(bool on);
    bool Cancel() const { return cancel_; }
    void setCancel(bool on) { cancel_ = on; }

    void Click() override;

protected:
    QPushButton* Button() const;
    void ApplyCaption() override;

private:
    TModalResult modalResult_ = mrNone;
    bool default_ = false;
    bool cancel_ = false;
};

class TLabel : public TControl {
public:
    explicit TLabel(TComponent* owner);

    // With AutoSize (the default) the label takes the size of its caption.
    bool AutoSize() const { return autoSize_; }
    void setAutoSize(bool on);
    TAlignment Alignment() const { return alignment_; }
    void setAlignment(TAlignment alignment);
    bool WordWrap() const;
    void setWordWrap(bool on);
    // A transparent label paints no background: its parent shows through.
    bool Transparent() const { return transparent_; }
    void setTransparent(bool on);
    // Where the caption sits vertically.
    TTextLayout Layout() const { return layout_; }
    void setLayout(TTextLayout layout);

protected:
    QLabel* Label() const;
    void ApplyCaption() override;
    void ApplyFont() override;
    void ApplyColor() override;

private:
    void ApplyTextAlignment();

    bool autoSize_ = true;
    bool transparent_ = false;
    TAlignment alignment_ = taLeftJustify;
    TTextLayout layout_ = tlTop;
};

// One-line edits (TEdit, TMaskEdit).
class TCustomEdit : public TWinControl {
public:
    AnsiString Caption() const override { return Text(); }
    void setCaption(const AnsiString& caption) override { setText(caption); }
    AnsiString Text() const override;
    void setText(const AnsiString& text) override;

    // 0: no limit.
    int MaxLength() const;
    void setMaxLength(int length);
    // '\0': the text is shown; any other character hides it.
    char PasswordChar() const { return passwordChar_; }
    void setPasswordChar(char c);
    bool ReadOnly() const;
    void setReadOnly(bool on);
    bool Modified() const;
    void setModified(bool on);
    int SelStart() const;
    void setSelStart(int start);
    int SelLength() const;
    void setSelLength(int length);
    void SelectAll();
    void Clear() { setText(""); }

    TNotifyEvent OnChange;

protected:
    TCustomEdit(TComponent* owner, QLineEdit* edit);
    QLineEdit* Edit() const;
    // Text reaches an edit as the class library's edit takes it, typed or pasted by its keys and
    // its menu; the window system's other ways in (a dropped text, the middle button's paste of
    // the selection) stay shut, since no handler of the system's forms would hear of them.
    bool WidgetEvent(QObject* watched, QEvent* event) override;

private:
    char passwordChar_ = '\0';
};

class TEdit : public TCustomEdit {
public:
    explicit TEdit(TComponent* owner);
};

// Which scroll bars a memo shows: a bar it is given is always there, one it is not given never.
enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

class TMemo : public TWinControl {
public:
    explicit TMemo(TComponent* owner);
    ~TMemo() override;

    // One entry per line; a final line break does not make an empty last line.
    TStrings* Lines() const { return lines_.get(); }
    AnsiString Caption() const override { return Text(); }
    void setCaption(const AnsiString& caption) override { setText(caption); }
    // The lines joined with CR LF (no line break after the last one unless the text has it).
    AnsiString Text() const override;
    void setText(const AnsiString& text) override;
    bool ReadOnly() const;
    void setReadOnly(bool on);
    bool WordWrap() const;
    void setWordWrap(bool on);
    // ssNone until set; a memo whose bars were never set shows each only while its text needs it.
    TScrollStyle ScrollBars() const { return scrollBars_; }
    void setScrollBars(TScrollStyle style);
    void Clear() { setText(""); }

    TNotifyEvent OnChange;

    QPlainTextEdit* Editor() const;

private:
    std::unique_ptr<TStrings> lines_;
    TScrollStyle scrollBars_ = ssNone;
};

enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };

class TCheckBox : public TWinControl {
public:
    explicit TCheckBox(TComponent* owner);

    bool Checked() const { return State() == cbChecked; }
    void setChecked(bool checked) { setState(checked ? cbChecked : cbUnchecked); }
    TCheckBoxState State() const;
    void setState(TCheckBoxState state);
    bool AllowGrayed() const;
    void setAllowGrayed(bool on);

protected:
    QCheckBox* Box() const;
    void ApplyCaption() override;
    // A press whose OnMouseDown set the box's state itself is the whole click: the box does not
    // toggle again when the button comes up.
    bool WidgetEvent(QObject* watched, QEvent* event) override;
};

class TRadioButton : public TWinControl {
public:
    explicit TRadioButton(TComponent* owner);

    bool Checked() const;
    void setChecked(bool checked);

protected:
    QRadioButton* Radio() const;
    void ApplyCaption() override;

private:
    bool quiet_ = false;
};

enum TComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };

class TComboBox : public TWinControl {
public:
    explicit TComboBox(TComponent* owner);
    ~TComboBox() override;

    TStrings* Items() const { return items_.get(); }
    // -1 when nothing is selected (or the typed text is no item's).
    int ItemIndex() const;
    void setItemIndex(int index);
    AnsiString Caption() const override { return Text(); }
    void setCaption(const AnsiString& caption) override { setText(caption); }
    AnsiString Text() const override;
    void setText(const AnsiString& text) override;
    TComboBoxStyle Style() const { return style_; }
    void setStyle(TComboBoxStyle style);
    int DropDownCount() const;
    void setDropDownCount(int count);
    int MaxLength() const;
    void setMaxLength(int length);
    // Whether the list is shown; setting it shows or hides the list. A combo box without items
    // shows none and stays not dropped down.
    bool DroppedDown() const;
    void setDroppedDown(bool down);
    void Clear();

    TNotifyEvent OnChange;
    TNotifyEvent OnSelect;

    QComboBox* Combo() const;

private:
    void ConnectEdit();
    std::unique_ptr<TStrings> items_;
    TComboBoxStyle style_ = csDropDown;
};

class TListBox : public TWinControl {
public:
    explicit TListBox(TComponent* owner);
    ~TListBox() override;

    TStrings* Items() const { return items_.get(); }
    int ItemIndex() const;
    void setItemIndex(int index);
    void Clear();

    QListWidget* List() const;

private:
    friend class ListItems;
    std::unique_ptr<TStrings> items_;
    bool quiet_ = false;
};

class TGroupBox : public TWinControl {
public:
    explicit TGroupBox(TComponent* owner);

protected:
    QGroupBox* Group() const;
    void ApplyCaption() override;
};

}  // namespace vcl

namespace vcl {

enum TStaticBorderStyle { sbsNone, sbsSingle, sbsSunken };

// A label with a window of its own: it can have a border and sits above graphic controls. With
// AutoSize (the default) it takes the size of its caption. A mouse release fires OnClick.
class TStaticText : public TWinControl {
public:
    explicit TStaticText(TComponent* owner);

    TAlignment Alignment() const { return alignment_; }
    void setAlignment(TAlignment alignment);
    TStaticBorderStyle BorderStyle() const { return borderStyle_; }
    void setBorderStyle(TStaticBorderStyle style);
    bool AutoSize() const { return autoSize_; }
    void setAutoSize(bool on);
    // With ShowAccelChar (the default) "&x" underlines x; without it '&' is shown as it is.
    bool ShowAccelChar() const { return showAccelChar_; }
    void setShowAccelChar(bool on);

protected:
    void ApplyCaption() override;
    void ApplyFont() override;

private:
    QLabel* Label() const;
    void Fit();
    TAlignment alignment_ = taLeftJustify;
    TStaticBorderStyle borderStyle_ = sbsNone;
    bool autoSize_ = true;
    bool showAccelChar_ = true;
};

}  // namespace vcl
