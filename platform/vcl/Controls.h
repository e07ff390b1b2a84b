#pragma once
#include "platform/vcl/Classes.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/UITypes.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QEvent;
class QObject;

// Controls: a TControl wraps one QWidget; a TWinControl can be the Parent of other controls.
//
// Properties are P() and setP(v) (Caption(), setCaption("Close Form")). Every control has a
// Tag and keeps its design name (setName) as its Qt object name. A control's Owner deletes it;
// a control's Parent is where it is shown. A control created with a TWinControl as its owner is
// placed on that owner until setParent moves it. Positions (Left, Top) are relative to the
// parent's client area, in pixels.
//
// Events fire as the class library fires them, including on changes made from code where the
// class library does so (each control's header says which). No event fires while a control is
// being destroyed.
namespace vcl {

class TWinControl;
class TForm;
class TControl;
class TPopupMenu;

using TShiftState = unsigned;
constexpr TShiftState ssShift = 0x01;
constexpr TShiftState ssAlt = 0x02;
constexpr TShiftState ssCtrl = 0x04;
constexpr TShiftState ssLeft = 0x08;
constexpr TShiftState ssRight = 0x10;
constexpr TShiftState ssMiddle = 0x20;
constexpr TShiftState ssDouble = 0x40;

enum TMouseButton { mbLeft, mbRight, mbMiddle };

// Key events carry Windows virtual-key codes; a handler that sets Key to 0 swallows the key.
using TKeyEvent = std::function<void(TObject* Sender, unsigned short& Key, TShiftState Shift)>;
using TKeyPressEvent = std::function<void(TObject* Sender, char& Key)>;
using TMouseEvent =
    std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
// A turn of the mouse wheel; a handler that sets Handled keeps the control from scrolling by it.
using TMouseWheelUpDownEvent =
    std::function<void(TObject* Sender, TShiftState Shift, const TPoint& MousePos, bool& Handled)>;
// The context menu is asked for (right button or the menu key); a handler that sets Handled
// keeps every menu from showing, the control's own and its PopupMenu.
using TContextPopupEvent =
    std::function<void(TObject* Sender, const TPoint& MousePos, bool& Handled)>;

constexpr unsigned short VK_BACK = 0x08;
constexpr unsigned short VK_TAB = 0x09;
constexpr unsigned short VK_RETURN = 0x0D;
constexpr unsigned short VK_SHIFT = 0x10;
constexpr unsigned short VK_CONTROL = 0x11;
constexpr unsigned short VK_MENU = 0x12;
constexpr unsigned short VK_PAUSE = 0x13;
constexpr unsigned short VK_ESCAPE = 0x1B;
constexpr unsigned short VK_SPACE = 0x20;
constexpr unsigned short VK_PRIOR = 0x21;
constexpr unsigned short VK_NEXT = 0x22;
constexpr unsigned short VK_END = 0x23;
constexpr unsigned short VK_HOME = 0x24;
constexpr unsigned short VK_LEFT = 0x25;
constexpr unsigned short VK_UP = 0x26;
constexpr unsigned short VK_RIGHT = 0x27;
constexpr unsigned short VK_DOWN = 0x28;
constexpr unsigned short VK_INSERT = 0x2D;
constexpr unsigned short VK_DELETE = 0x2E;
constexpr unsigned short VK_F1 = 0x70;  // VK_F1 + n - 1 is Fn, up to F24
constexpr unsigned short VK_F2 = 0x71;
constexpr unsigned short VK_F3 = 0x72;
constexpr unsigned short VK_F4 = 0x73;
constexpr unsigned short VK_F5 = 0x74;
constexpr unsigned short VK_F6 = 0x75;
constexpr unsigned short VK_F7 = 0x76;
constexpr unsigned short VK_F8 = 0x77;
constexpr unsigned short VK_F9 = 0x78;
constexpr unsigned short VK_F10 = 0x79;
constexpr unsigned short VK_F11 = 0x7A;
constexpr unsigned short VK_F12 = 0x7B;

// The virtual-key code and shift state of a Qt key event (0 when the key has none).
unsigned short VirtualKeyOf(int qtKey);
TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons = {});
TMouseButton MouseButtonOf(Qt::MouseButton button);

enum TAlignment { taLeftJustify, taRightJustify, taCenter };
enum TTextLayout { tlTop, tlCenter, tlBottom };

// Where a control sits in its parent: alTop, alBottom, alLeft and alRight controls take the
// parent's edges in that order (each group in the order of its position), alClient the rest.
enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };

// The edges a control keeps its distance to when its parent is resized; left and right together
// stretch it.
using TAnchors = unsigned;
constexpr TAnchors akLeft = 0x1;
constexpr TAnchors akTop = 0x2;
constexpr TAnchors akRight = 0x4;
constexpr TAnchors akBottom = 0x8;

// The Windows character sets a font can ask for.
using TFontCharset = unsigned char;
constexpr TFontCharset ANSI_CHARSET = 0;
constexpr TFontCharset DEFAULT_CHARSET = 1;
constexpr TFontCharset SYMBOL_CHARSET = 2;
constexpr TFontCharset SHIFTJIS_CHARSET = 128;
constexpr TFontCharset HANGEUL_CHARSET = 129;
constexpr TFontCharset GB2312_CHARSET = 134;
constexpr TFontCharset CHINESEBIG5_CHARSET = 136;
constexpr TFontCharset OEM_CHARSET = 255;

using TFontStyles = unsigned;
constexpr TFontStyles fsBold = 0x1;
constexpr TFontStyles fsItalic = 0x2;
constexpr TFontStyles fsUnderline = 0x4;
constexpr TFontStyles fsStrikeOut = 0x8;

// A control's font. Only what a program sets is applied; the rest follows the parent's font
// (ParentFont) or stays the platform's. Height is in pixels, as designs give it: negative is the
// character height without the internal leading (the usual form), positive the cell height.
// Size is in points at the design's 96 pixels per inch; the two are one property.
class TFont {
public:
    static constexpr int PixelsPerInch = 96;

    TColor Color() const { return color_.value_or(clWindowText); }
    void setColor(TColor color);
    int Size() const;
    void setSize(int points);
    int Height() const;
    void setHeight(int pixels);
    TFontCharset Charset() const { return charset_.value_or(DEFAULT_CHARSET); }
    void setCharset(TFontCharset charset);
    AnsiString Name() const;
    void setName(const AnsiString& name);
    TFontStyles Style() const { return style_.value_or(0); }
    void setStyle(TFontStyles style);

private:
    friend class TControl;
    explicit TFont(TControl* control) : control_(control) {}
    TControl* control_;
    std::optional<TColor> color_;
    std::optional<int> height_;  // pixels, as set; Size converts
    std::optional<AnsiString> name_;
    std::optional<TFontStyles> style_;
    std::optional<TFontCharset> charset_;
};

class TControl : public TComponent {
public:
    ~TControl() override;

    QWidget* Widget() const { return widget_; }

    TWinControl* Parent() const { return parent_; }
    virtual void setParent(TWinControl* parent);
    // The form this control is on (the top of its Parent chain), or nullptr.
    TForm* ParentForm() const;

    // The design name is also the widget's Qt object name.
    void setName(const AnsiString& name) override;

    virtual AnsiString Caption() const { return caption_; }
    virtual void setCaption(const AnsiString& caption);
    // Caption and Text are one property in the class library; edits override Text.
    virtual AnsiString Text() const { return Caption(); }
    virtual void setText(const AnsiString& text) { setCaption(text); }

    // The Visible property (a control on a hidden parent can be Visible and not Showing).
    bool Visible() const { return visible_; }
    virtual void setVisible(bool visible);
    void Show() { setVisible(true); }
    void Hide() { setVisible(false); }
    bool Showing() const;

    bool Enabled() const { return enabled_; }
    virtual void setEnabled(bool enabled);

    int Left() const;
    // A point of the screen in this control's client coordinates, and back.
    TPoint ScreenToClient(const TPoint& point) const;
    TPoint ClientToScreen(const TPoint& point) const;
    int Top() const;
    int Width() const;
    int Height() const;
    void setLeft(int left);
    void setTop(int top);
    void setWidth(int width);
    void setHeight(int height);
    void SetBounds(int left, int top, int width, int height);
    // The position as the parent's alignment or anchors leave it: moves the widget only.
    void PlaceWidget(int left, int top, int width, int height);

    // Hint "short|long": the tool-tip shows the short part while ShowHint is on. ShowHint
    // follows the parent's until set (ParentShowHint); a form's is off until set.
    const AnsiString& Hint() const { return hint_; }
    void setHint(const AnsiString& hint);
    bool ShowHint() const;
    void setShowHint(bool show);
    bool ParentShowHint() const { return !showHint_.has_value(); }
    void setParentShowHint(bool parent);

    TFont* Font() { return font_.get(); }
    const TFont* Font() const { return font_.get(); }
    // True while the control uses its parent's font; setting any font property ends it, setting
    // it true drops the control's own font.
    bool ParentFont() const;
    void setParentFont(bool parent);

    // With ParentColor the control shows (and Color reads) its parent's colour.
    TColor Color() const;
    virtual void setColor(TColor color);
    bool ParentColor() const { return parentColor_; }
    void setParentColor(bool parent);

    TAlign Align() const { return align_; }
    void setAlign(TAlign align);
    TAnchors Anchors() const { return anchors_; }
    void setAnchors(TAnchors anchors) { anchors_ = anchors; }

    TCursor Cursor() const { return cursor_; }
    void setCursor(TCursor cursor);

    void SetFocus();
    bool Focused() const;
    void BringToFront();
    void SendToBack();
    void Repaint();
    void Invalidate() { Repaint(); }
    void Refresh() { Repaint(); }

    // Fires OnClick, as a click does.
    virtual void Click();

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TMouseMoveEvent OnMouseMove;
    TMouseWheelUpDownEvent OnMouseWheelDown;
    TMouseWheelUpDownEvent OnMouseWheelUp;
    TContextPopupEvent OnContextPopup;
    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;
    TKeyPressEvent OnKeyPress;

    // The Qt cursor shape of a cursor value.
    static Qt::CursorShape CursorShapeOf(TCursor cursor);

    // The menu a right-click on the control pops up; nullptr for none (or once it is freed).
    TPopupMenu* PopupMenu() const { return popupMenu_.lock().get(); }
    void setPopupMenu(TPopupMenu* menu);

protected:
    // Takes ownership of widget. defaultColor is the control's Color until set.
    TControl(TComponent* owner, QWidget* widget, TColor defaultColor = clBtnFace);

    // The last statement of every concrete control's constructor: places the control on its
    // owner when the owner can hold controls (forms, panels, group boxes).
    void AutoParent();

    // Mouse releases inside the control fire OnClick (labels, panels, edits); controls with a
    // click signal of their own (buttons) leave it off.
    void setClickOnMouseUp(bool on) { clickOnMouseUp_ = on; }

    void Fire(const TNotifyEvent& event)
    {
        if (event && !Destroying()) event(this);
    }

    // Applies the Visible property to the widget; forms and tab sheets do it their own way.
    virtual void ApplyVisible();
    // The caption as the widget shows it.
    virtual void ApplyCaption();
    virtual void ApplyFont();
    virtual void ApplyColor();
    // The widget that shows the control's own colour and font: the widget itself, but for a
    // form, whose client area alone takes them.
    virtual QWidget* StyleWidget() const { return widget_; }
    void ApplyHint();
    // Drops the palette the control set itself and applies its colours again.
    void ResetPalette();
    // Passes another widget's events (a form's client area) to WidgetEvent too.
    void WatchWidget(QWidget* widget);

    // Every event of the widget passes here first; return true to swallow it.
    virtual bool WidgetEvent(QObject* watched, QEvent* event);

private:
    friend class TWinControl;
    friend class TFont;
    class Hook;

    bool MouseTargetIsOwn(QObject* watched, const QPoint& pos) const;

    QPointer<QWidget> widget_;
    std::unique_ptr<Hook> hook_;
    TWinControl* parent_ = nullptr;
    std::unique_ptr<TFont> font_;
    AnsiString caption_;
    AnsiString hint_;
    std::optional<bool> showHint_;
    TColor color_;
    bool colorSet_ = false;
    bool parentColor_ = false;
    TAlign align_ = alNone;
    TAnchors anchors_ = akLeft | akTop;
    TCursor cursor_ = crDefault;
    bool visible_ = true;
    bool enabled_ = true;
    bool clickOnMouseUp_ = false;
    std::weak_ptr<TPopupMenu> popupMenu_;
};

// Gives the control the face colour and a text colour that reads on it (black or white): for a
// face the design colours and text it leaves in the default colour.
void SetReadableColor(TControl& control, TColor face);

class TWinControl : public TControl {
public:
    // Frees its child controls first, as the class library does.
    ~TWinControl() override;

    int ControlCount() const { return int(controls_.size()); }
    TControl* Controls(int index) const;

    // Where child controls' widgets go.
    virtual QWidget* ClientWidget() const { return Widget(); }

    // The place of this control in its parent's tab order (0 first); setting it moves the
    // others up or down, as there. A control without a parent is -1.
    int TabOrder() const;
    void setTabOrder(int order);
    // Whether Tab stops on the control; controls that never take the focus stay out.
    bool TabStop() const;
    void setTabStop(bool stop);

    // Places the aligned children and moves the anchored ones after a change of the client size.
    // A child that has just changed its alignment, bounds or visibility goes first among the
    // children of its alignment that lie level with it.
    virtual void Realign(TControl* changed = nullptr);

protected:
    using TControl::TControl;

    virtual void InsertChildWidget(TControl* child);
    virtual void RemoveChildWidget(TControl* child);
    void MarkDestroying() override;
    bool WidgetEvent(QObject* watched, QEvent* event) override;
    // Told the client area that the aligned children leave (forms put their MDI client there).
    virtual void AlignedClientRect(int left, int top, int width, int height);
    // Brings the client widget's size up to date before it is read (a hidden window lays out
    // its client area only when asked).
    virtual void SyncClientSize() {}

private:
    friend class TControl;
    void ApplyTabOrder();

    std::vector<TControl*> controls_;
    std::vector<TWinControl*> tabList_;
    int clientWidth_ = -1;
    int clientHeight_ = -1;
    bool aligning_ = false;
};

// The base of the controls that paint themselves: Paint draws on Canvas (by default it fires
// OnPaint), and what the mouse, the focus, the keys and the font do reaches the methods below,
// each after the control's events have fired. The canvas writes in the control's font until its
// own font is set. TGraphicControl and TCustomControl are its two kinds.
template <class Base>
class TPaintedControl : public Base {
public:
    TCanvas* Canvas() { return &canvas_; }
    const TCanvas* Canvas() const { return &canvas_; }

    TNotifyEvent OnPaint;

protected:
    explicit TPaintedControl(TComponent* owner);

    virtual void Paint();
    virtual void MouseEnter() {}
    virtual void MouseLeave() {}
    // A double click is a press too.
    virtual void MouseDown(TMouseButton, TShiftState, int /*x*/, int /*y*/) {}
    virtual void MouseUp(TMouseButton, TShiftState, int /*x*/, int /*y*/) {}
    virtual void DoEnter() {}
    virtual void DoExit() {}
    // Setting key to 0 swallows the key.
    virtual void KeyDown(unsigned short& /*key*/, TShiftState) {}
    // Its own font or the parent's that it follows has changed.
    virtual void FontChanged() {}

    bool WidgetEvent(QObject* watched, QEvent* event) override;

private:
    TCanvas canvas_;
};

extern template class TPaintedControl<TControl>;
extern template class TPaintedControl<TWinControl>;

// A painted control without a window of its own in the class library: it never takes the focus.
class TGraphicControl : public TPaintedControl<TControl> {
protected:
    using TPaintedControl::TPaintedControl;
};

// A painted control that takes the focus (click or Tab) and can hold other controls.
class TCustomControl : public TPaintedControl<TWinControl> {
protected:
    explicit TCustomControl(TComponent* owner);
};

}  // namespace vcl
