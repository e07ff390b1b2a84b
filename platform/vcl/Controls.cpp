/*
 * Ties each control to one Qt widget and makes it behave as a VCL control. Property setters store
 * the value and push it to the widget. Events take the other way: an event filter hands them to
 * WidgetEvent, which calls the control's handlers before Qt's own handling. Parents keep their
 * children in controls_ and the tab sequence in tabList_, and Realign places the children by
 * anchor and alignment whenever a size, a parent, an alignment or a visibility changes.
 * Destruction marks the whole subtree first, then deletes the children, then the widget, so that
 * no handler runs on a control that is going away.
 */
#include "platform/vcl/Controls.h"

#include "platform/vcl/Convert.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Internal.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace vcl {

TMouseButton MouseButtonOf(Qt::MouseButton b)
{
    if (b == Qt::RightButton) return mbRight;
    if (b == Qt::MiddleButton) return mbMiddle;
    return mbLeft;
}

namespace {

// Key of the widget property that holds the TControl pointer. Its mere presence also tells
// MouseTargetIsOwn that a widget is some control's face and not an inner part.
constexpr const char* kControlProperty = "vclControl";

// Windows' MulDiv: a * b / c rounded half away from zero.
int MulDiv(int a, int b, int c)
{
    // The product is taken in 64 bits, as two large ints would overflow an int before the
    // division.
    const long long p = static_cast<long long>(a) * b;
    // Half the divisor is added with the product's sign because integer division cuts towards
    // zero. 7 * 1 / 2 becomes (7 + 1) / 2 = 4, and -7 * 1 / 2 becomes (-7 - 1) / 2 = -4. This
    // expects c to be positive.
    const long long r = (p >= 0 ? p + c / 2 : p - c / 2) / c;
    return static_cast<int>(r);
}

// The tooltip's part of a "short|long" hint: "Open|Opens a file" gives "Open", and a hint without
// a bar is used whole.
AnsiString ShortHint(const AnsiString& hint)
{
    const size_t bar = hint.find('|');
    return bar == AnsiString::npos ? hint : hint.substr(0, bar);
}

}  // namespace

// Gives nullptr for a null widget and for one that is no control's own, such as a scroll area's
// viewport. The pointer must be read back as TControl*, exactly the type the constructor stored;
// another class could sit at a different address once it has passed through void*.
TControl* detail::ControlOfWidget(const QWidget* widget)
{
    const QVariant v = widget ? widget->property(kControlProperty) : QVariant();
    return v.isValid() ? static_cast<TControl*>(v.value<void*>()) : nullptr;
}

// Gives 0 for a key that has no counterpart here, and WidgetEvent then fires neither OnKeyDown nor
// OnKeyUp for it. Letters and digits pass unchanged since both sides number them by their ASCII
// codes.
unsigned short VirtualKeyOf(int key)
{
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return static_cast<unsigned short>(key);
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return static_cast<unsigned short>(key);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) {
        return static_cast<unsigned short>(VK_F1 + (key - Qt::Key_F1));
    }
    switch (key) {
        case Qt::Key_Backspace:
            return VK_BACK;
        case Qt::Key_Tab:
        // Qt reports Shift+Tab as a key of its own; handlers see VK_TAB with ssShift in the shift
        // state.
        case Qt::Key_Backtab:
            return VK_TAB;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return VK_RETURN;
        case Qt::Key_Shift:
            return VK_SHIFT;
        case Qt::Key_Control:
            return VK_CONTROL;
        case Qt::Key_Alt:
            return VK_MENU;
        case Qt::Key_Pause:
            return VK_PAUSE;
        case Qt::Key_Escape:
            return VK_ESCAPE;
        case Qt::Key_Space:
            return VK_SPACE;
        case Qt::Key_PageUp:
            return VK_PRIOR;
        case Qt::Key_PageDown:
            return VK_NEXT;
        case Qt::Key_End:
            return VK_END;
        case Qt::Key_Home:
            return VK_HOME;
        case Qt::Key_Left:
            return VK_LEFT;
        case Qt::Key_Up:
            return VK_UP;
        case Qt::Key_Right:
            return VK_RIGHT;
        case Qt::Key_Down:
            return VK_DOWN;
        case Qt::Key_Insert:
            return VK_INSERT;
        case Qt::Key_Delete:
            return VK_DELETE;
        default:
            return 0;
    }
}

TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons)
{
    TShiftState s = 0;
    if (modifiers & Qt::ShiftModifier) s |= ssShift;
    if (modifiers & Qt::AltModifier) s |= ssAlt;
    if (modifiers & Qt::ControlModifier) s |= ssCtrl;
    if (buttons & Qt::LeftButton) s |= ssLeft;
    if (buttons & Qt::RightButton) s |= ssRight;
    if (buttons & Qt::MiddleButton) s |= ssMiddle;
    return s;
}

// --- TFont ---

void TFont::setColor(TColor color)
{
    color_ = color;
    control_->ApplyFont();
}

// Points come from the negative em height, hence the sign change. At 96 pixels per inch, size 10
// is stored as height -13 (13.33 rounded), and -13 reads back as 9.75, rounded to 10.
int TFont::Size() const { return -MulDiv(Height(), 72, PixelsPerInch); }

void TFont::setSize(int points) { setHeight(-MulDiv(points, PixelsPerInch, 72)); }

// The control's own height when set, otherwise that of the font the widget shows, given as a
// negative em height. Qt's pixelSize() is -1 for a font sized in points, so those are converted: 9
// points at 96 pixels per inch give -12.
int TFont::Height() const
{
    if (height_) return *height_;
    const QWidget* w = control_->StyleWidget();
    if (!w) return -11;
    const QFont f = w->font();
    if (f.pixelSize() > 0) return -f.pixelSize();
    return -int(f.pointSizeF() * PixelsPerInch / 72 + 0.5);
}

void TFont::setHeight(int pixels)
{
    height_ = pixels;
    control_->ApplyFont();
}

void TFont::setCharset(TFontCharset charset)
{
    charset_ = charset;
    control_->ApplyFont();
}

AnsiString TFont::Name() const
{
    if (name_) return *name_;
    const QWidget* w = control_->StyleWidget();
    return w ? FromQ(w->font().family()) : AnsiString();
}

void TFont::setName(const AnsiString& name)
{
    name_ = name;
    control_->ApplyFont();
}

void TFont::setStyle(TFontStyles style)
{
    style_ = style;
    control_->ApplyFont();
}

// --- TControl ---

class TControl::Hook : public QObject {
public:
    // The control owns its hook, so the plain back pointer is enough: ~TControl destroys the hook,
    // and with it the filter, before it deletes the widget.
    explicit Hook(TControl* control) : control_(control) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        return control_->WidgetEvent(watched, event);
    }

private:
    TControl* control_;
};

// Takes over a widget that must not be null; ~TControl deletes it. Without mouse tracking Qt would
// send moves only while a button is held, and OnMouseMove would miss the rest.
TControl::TControl(TComponent* owner, QWidget* widget, TColor defaultColor)
    : TComponent(owner),
      widget_(widget),
      hook_(std::make_unique<Hook>(this)),
      font_(new TFont(this)),
      color_(defaultColor)
{
    detail::EnsureAppHooks();
    widget_->setProperty(kControlProperty, QVariant::fromValue(static_cast<void*>(this)));
    widget_->installEventFilter(hook_.get());
    widget_->setMouseTracking(true);
    // In a scroll area the mouse events go to the viewport and not to the area itself, so the
    // viewport needs the filter and the tracking too.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(widget_.data())) {
        area->viewport()->installEventFilter(hook_.get());
        area->viewport()->setMouseTracking(true);
    }
}

// Signals are blocked and the hook dropped before the widget goes, as its deletion would otherwise
// call back into a control half destroyed. The control takes itself off its parent's lists
// directly instead of through setParent, which would also move widgets and lay out the parent
// again.
TControl::~TControl()
{
    TComponent::MarkDestroying();
    if (widget_) widget_->blockSignals(true);
    hook_.reset();
    if (parent_) {
        auto& siblings = parent_->controls_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
        // Compared with plain this: by now the TWinControl part is gone, and a dynamic_cast to it
        // would give null.
        auto& tabs = parent_->tabList_;
        tabs.erase(std::remove(tabs.begin(), tabs.end(), this), tabs.end());
        parent_ = nullptr;
    }
    // Null when Qt has already deleted the widget, and deleting null does nothing.
    delete widget_.data();
}

// Makes the owner the parent as well when it can hold controls; with any other owner the parent
// stays as it is.
void TControl::AutoParent()
{
    if (auto* p = dynamic_cast<TWinControl*>(Owner())) setParent(p);
}

// Leaves the old parent completely, lists, widget and layout, before joining the new one. The
// control must be in controls_ before the closing Realign, which places only what it finds there
// or is handed. A null parent just takes the control out.
void TControl::setParent(TWinControl* parent)
{
    if (parent == parent_) return;
    auto* self = dynamic_cast<TWinControl*>(this);
    if (parent_) {
        auto& siblings = parent_->controls_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
        auto& tabs = parent_->tabList_;
        tabs.erase(std::remove(tabs.begin(), tabs.end(), self), tabs.end());
        parent_->RemoveChildWidget(this);
        if (align_ != alNone) parent_->Realign();
    }
    parent_ = parent;
    if (parent_) {
        parent_->controls_.push_back(this);
        if (self) parent_->tabList_.push_back(self);
        parent_->InsertChildWidget(this);
        if (self) parent_->ApplyTabOrder();
    } else if (widget_) {
        widget_->setParent(nullptr);
    }
    // Qt hides a widget whose parent changes, so the visibility has to be set again. The hint is
    // renewed because ShowHint may come from the new parent.
    ApplyVisible();
    ApplyHint();
    if (parent_ && align_ != alNone) parent_->Realign(this);
}

// Climbs to the topmost control, starting with this one, so a form without a parent gives itself
// and a form placed inside another gives the outer one. Null when the topmost control is no form.
TForm* TControl::ParentForm() const
{
    const TControl* c = this;
    while (c->parent_) c = c->parent_;
    return dynamic_cast<TForm*>(const_cast<TControl*>(c));
}

void TControl::setName(const AnsiString& name)
{
    TComponent::setName(name);
    if (widget_) widget_->setObjectName(ToQ(name));
}

void TControl::setCaption(const AnsiString& caption)
{
    if (caption == caption_) return;
    caption_ = caption;
    ApplyCaption();
}

// Does nothing by itself; a control that shows its caption overrides it, as TTabSheet does.
void TControl::ApplyCaption() {}

// Realign passes over hidden children, so hiding an aligned control gives its strip to the others
// and showing it takes the strip back.
void TControl::setVisible(bool visible)
{
    visible_ = visible;
    ApplyVisible();
    if (align_ != alNone && parent_) parent_->Realign(this);
}

void TControl::ApplyVisible()
{
    // A widget without a parent would become a window of its own: it stays hidden until placed.
    if (widget_ && widget_->parentWidget()) widget_->setVisible(visible_);
}

// True only when the ancestors are visible too, whereas visible_ is just the control's own
// setting.
bool TControl::Showing() const { return widget_ && widget_->isVisible(); }

void TControl::setEnabled(bool enabled)
{
    enabled_ = enabled;
    if (widget_) widget_->setEnabled(enabled);
}

int TControl::Left() const { return widget_ ? widget_->x() : 0; }

TPoint TControl::ScreenToClient(const TPoint& point) const
{
    if (!widget_) return point;
    const QPoint p = widget_->mapFromGlobal(QPoint(point.X, point.Y));
    return TPoint{p.x(), p.y()};
}

TPoint TControl::ClientToScreen(const TPoint& point) const
{
    if (!widget_) return point;
    const QPoint p = widget_->mapToGlobal(QPoint(point.X, point.Y));
    return TPoint{p.x(), p.y()};
}
int TControl::Top() const { return widget_ ? widget_->y() : 0; }
int TControl::Width() const { return widget_ ? widget_->width() : 0; }
int TControl::Height() const { return widget_ ? widget_->height() : 0; }
void TControl::setLeft(int left) { SetBounds(left, Top(), Width(), Height()); }
void TControl::setTop(int top) { SetBounds(Left(), top, Width(), Height()); }
void TControl::setWidth(int width) { SetBounds(Left(), Top(), width, Height()); }
void TControl::setHeight(int height) { SetBounds(Left(), Top(), Width(), height); }

// The bounds asked for are applied first, then an aligned control is put right by its parent. An
// alTop control set 50 wide and 40 high in a client area 300 wide ends up 300 wide but keeps the
// 40.
void TControl::SetBounds(int left, int top, int width, int height)
{
    PlaceWidget(left, top, width, height);
    // An aligned control's new size is its parent's to settle; a parent places its own children.
    if (align_ != alNone && parent_) parent_->Realign(this);
    // Called directly because Qt holds back the resize event of a widget that is not visible until
    // it is shown.
    if (auto* self = dynamic_cast<TWinControl*>(this)) self->Realign();
}

// Only moves and resizes, without asking for a new layout, which is why Realign places children
// with this and not with SetBounds.
void TControl::PlaceWidget(int left, int top, int width, int height)
{
    if (!widget_) return;
    widget_->move(left, top);
    widget_->resize(std::max(width, 0), std::max(height, 0));
}

void TControl::setAlign(TAlign align)
{
    if (align == align_) return;
    align_ = align;
    if (parent_) parent_->Realign(this);
}

void TControl::setHint(const AnsiString& hint)
{
    hint_ = hint;
    ApplyHint();
}

bool TControl::ShowHint() const
{
    if (showHint_) return *showHint_;
    return parent_ ? parent_->ShowHint() : false;
}

void TControl::setShowHint(bool show)
{
    showHint_ = show;
    ApplyHint();
}

// Turning it off freezes the value inherited at that moment as the control's own; turning it on
// drops the own value, and the parent's counts again.
void TControl::setParentShowHint(bool parent)
{
    if (parent) {
        showHint_.reset();
    } else if (!showHint_) {
        showHint_ = ShowHint();
    }
    ApplyHint();
}

// Goes down through the children that follow their parent's ShowHint. One with a setting of its
// own stops the descent, as nothing changes below it.
void TControl::ApplyHint()
{
    if (widget_) widget_->setToolTip(ShowHint() ? ToQ(ShortHint(hint_)) : QString());
    if (auto* self = dynamic_cast<TWinControl*>(this)) {
        for (TControl* child : self->controls_) {
            if (child->ParentShowHint()) child->ApplyHint();
        }
    }
}

TColor TControl::Color() const
{
    if (parentColor_ && parent_) return parent_->Color();
    return color_;
}

void TControl::setColor(TColor color)
{
    color_ = color;
    colorSet_ = true;
    parentColor_ = false;
    ApplyColor();
}

void TControl::setParentColor(bool parent)
{
    if (parent == parentColor_) return;
    parentColor_ = parent;
    if (!parent) {
        // The control keeps the colour it showed, as its own.
        setColor(Color());
        return;
    }
    // With colorSet_ off, ApplyColor leaves the palette alone, so the widget shows what it
    // inherits.
    colorSet_ = false;
    ResetPalette();
}

// There is no flag for this: the font follows the parent as long as none of its five properties is
// set.
bool TControl::ParentFont() const
{
    return !font_->height_ && !font_->name_ && !font_->style_ && !font_->color_ && !font_->charset_;
}

// Turning it off stores the height now shown, as one set property is enough to make ParentFont()
// false. Turning it on for a font with settings of its own clears them all, the text colour
// included.
void TControl::setParentFont(bool parent)
{
    if (!parent || ParentFont()) {
        // Taking the font as the control's own: only the next property set differs.
        if (!parent && ParentFont()) font_->height_ = font_->Height();
        ApplyFont();
        return;
    }
    *font_ = TFont(this);
    // A default QFont has no property marked as set, so the widget takes its parent widget's font
    // again. That undoes the full mask ApplyFont gave it.
    if (QWidget* w = StyleWidget()) w->setFont(QFont());
    ResetPalette();
}

// Face and text colours share one palette, so clearing it loses both; whichever of them the
// control has set itself is put back afterwards.
void TControl::ResetPalette()
{
    QWidget* w = StyleWidget();
    if (!w) return;
    // An empty palette inherits every role from the parent widget again.
    w->setPalette(QPalette());
    w->setAutoFillBackground(false);
    ApplyColor();
    if (font_->color_) ApplyFont();
}

void TControl::ApplyColor()
{
    QWidget* w = StyleWidget();
    if (!w || !colorSet_) return;
    // Only the role the widget paints its face with: a form's colour must not reach the
    // background of the edits on it.
    QPalette pal = w->palette();
    const QColor c = detail::ToQColor(color_);
    // Edits, combo boxes and scroll areas paint their face with Base, buttons with Button. A plain
    // widget paints no background of its own, so it also needs autoFillBackground for its Window
    // colour to show.
    if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
        qobject_cast<QAbstractScrollArea*>(w)) {
        pal.setColor(QPalette::Base, c);
    } else if (qobject_cast<QAbstractButton*>(w)) {
        pal.setColor(QPalette::Button, c);
    } else {
        pal.setColor(QPalette::Window, c);
        w->setAutoFillBackground(true);
    }
    w->setPalette(pal);
}

// Both colours become the control's own, so it no longer follows its parent's colour or font.
void SetReadableColor(TControl& control, TColor face)
{
    control.setColor(face);
    control.Font()->setColor(ReadableTextColor(face));
}

// Starts from the font the widget shows and replaces only the properties set here. The pixel size
// is kept at 1 or more because Qt refuses zero and negative sizes.
void TControl::ApplyFont()
{
    QWidget* w = StyleWidget();
    if (!w) return;
    QFont f = w->font();
    // A control's own font is whole, as there: what it does not set is what its parent's was
    // when it stopped following it, not what the parent's becomes later.
    f.setResolveMask(QFont::AllPropertiesResolved);
    // A design's pixel height is the em height (negative) or the cell height (positive); Qt's
    // pixel size is the em height, which the cell height approximates closely enough.
    if (font_->height_) f.setPixelSize(std::max(std::abs(*font_->height_), 1));
    if (font_->name_) f.setFamily(ToQ(*font_->name_));
    // The style is set as a whole: a flag missing from it switches that trait off, even if the
    // inherited font had it.
    if (font_->style_) {
        f.setBold(*font_->style_ & fsBold);
        f.setItalic(*font_->style_ & fsItalic);
        f.setUnderline(*font_->style_ & fsUnderline);
        f.setStrikeOut(*font_->style_ & fsStrikeOut);
    }
    // Keeps Qt from taking glyphs the symbol font lacks from some other font.
    if (font_->charset_ && *font_->charset_ == SYMBOL_CHARSET) {
        f.setStyleStrategy(QFont::NoFontMerging);
    }
    w->setFont(f);
    // Which role draws the text depends on the widget: WindowText on labels, Text in edits,
    // ButtonText on buttons. All three are set so the kind need not be known.
    if (font_->color_) {
        QPalette pal = w->palette();
        const QColor c = detail::ToQColor(*font_->color_);
        pal.setColor(QPalette::WindowText, c);
        pal.setColor(QPalette::Text, c);
        pal.setColor(QPalette::ButtonText, c);
        w->setPalette(pal);
    }
}

void TControl::setCursor(TCursor cursor)
{
    cursor_ = cursor;
    if (!widget_) return;
    // Unsetting lets the parent widget's cursor show through; setting an arrow would hide it.
    if (cursor == crDefault) {
        widget_->unsetCursor();
    } else {
        widget_->setCursor(CursorShapeOf(cursor));
    }
}

Qt::CursorShape TControl::CursorShapeOf(TCursor cursor)
{
    switch (cursor) {
        case crNone:
            return Qt::BlankCursor;
        case crCross:
            return Qt::CrossCursor;
        case crIBeam:
            return Qt::IBeamCursor;
        case crSizeNESW:
            return Qt::SizeBDiagCursor;
        case crSizeNS:
            return Qt::SizeVerCursor;
        case crSizeNWSE:
            return Qt::SizeFDiagCursor;
        case crSizeWE:
            return Qt::SizeHorCursor;
        case crUpArrow:
            return Qt::UpArrowCursor;
        case crHourGlass:
        case crSQLWait:
            return Qt::WaitCursor;
        case crAppStart:
            return Qt::BusyCursor;
        case crNoDrop:
        case crNo:
            return Qt::ForbiddenCursor;
        case crHSplit:
            return Qt::SplitHCursor;
        case crVSplit:
            return Qt::SplitVCursor;
        case crHelp:
            return Qt::WhatsThisCursor;
        case crHandPoint:
            return Qt::PointingHandCursor;
        case crSizeAll:
            return Qt::SizeAllCursor;
        case crDrag:
        case crMultiDrag:
            return Qt::DragMoveCursor;
        default:
            return Qt::ArrowCursor;
    }
}

void TControl::SetFocus()
{
    if (widget_) widget_->setFocus(Qt::OtherFocusReason);
}

bool TControl::Focused() const { return widget_ && widget_->hasFocus(); }

void TControl::BringToFront()
{
    if (widget_) widget_->raise();
}

void TControl::SendToBack()
{
    if (widget_) widget_->lower();
}

// Asks Qt for a paint on a later pass of the event loop; nothing is drawn before this returns, and
// several calls may merge into one paint.
void TControl::Repaint()
{
    if (widget_) widget_->update();
}

void TControl::Click() { Fire(OnClick); }

// Sends the events of a further widget through the same hook. It must lie inside widget_, since
// WidgetEvent maps its positions with mapTo, which needs an ancestor. Focus and key events from it
// fire nothing, as those cases accept widget_ alone.
void TControl::WatchWidget(QWidget* widget) { widget->installEventFilter(hook_.get()); }

bool TControl::MouseTargetIsOwn(QObject* watched, const QPoint& pos) const
{
    // A press on a child control reaches the parents too when the child ignores it; only the
    // control under the mouse answers, as there.
    if (watched != widget_.data()) return true;  // the viewport of a scrolling control
    // Walks up from the innermost widget under the mouse. Meeting another control's face means the
    // press is that control's; inner parts without the property still count as this control.
    for (QWidget* w = widget_->childAt(pos); w && w != widget_; w = w->parentWidget()) {
        if (w->property(kControlProperty).isValid()) return false;
    }
    return true;
}

// Returning true swallows the event, so neither the widget nor Qt acts on it; false lets it go on.
// Wheel, context menu and key handlers can swallow, while focus and mouse button handlers only
// look on.
bool TControl::WidgetEvent(QObject* watched, QEvent* event)
{
    if (Destroying() || !widget_) return false;
    switch (event->type()) {
        case QEvent::Enter:
        case QEvent::Leave:
            // The application's hint follows the pointer: the long part ("short|long") of the
            // control it enters, "" when it leaves.
            if (watched == widget_ && Application) {
                // "Open|Opens a file" gives "Opens a file" here; without a bar the whole text
                // serves as both the short and the long hint.
                const size_t bar = hint_.find('|');
                const AnsiString longHint = bar == AnsiString::npos ? hint_ : hint_.substr(bar + 1);
                Application->setHint(event->type() == QEvent::Enter ? longHint : AnsiString());
            }
            break;
        case QEvent::FocusIn:
            if (watched == widget_) Fire(OnEnter);
            break;
        case QEvent::FocusOut:
            if (watched == widget_) Fire(OnExit);
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove: {
            auto* me = static_cast<QMouseEvent*>(event);
            QPoint pos = me->position().toPoint();
            if (!MouseTargetIsOwn(watched, pos)) break;
            // The viewport has its own origin, so its positions are moved into the control's
            // coordinates, which the handlers expect.
            if (watched != widget_) pos = static_cast<QWidget*>(watched)->mapTo(widget_, pos);
            // Qt's buttons() already holds the button on a press but no longer on its release, so
            // OnMouseUp gets a shift state without the released button.
            const TShiftState shift = ShiftStateOf(me->modifiers(), me->buttons());
            if (event->type() == QEvent::MouseMove) {
                if (OnMouseMove) OnMouseMove(this, shift, pos.x(), pos.y());
            } else if (event->type() == QEvent::MouseButtonPress) {
                if (OnMouseDown)
                    OnMouseDown(this, MouseButtonOf(me->button()), shift, pos.x(), pos.y());
            } else if (event->type() == QEvent::MouseButtonDblClick) {
                // Qt sends press, release, double click, release. The second press therefore fires
                // OnDblClick in place of OnMouseDown, and its release goes through OnMouseUp, and
                // where it applies Click, once more.
                Fire(OnDblClick);
            } else {
                if (OnMouseUp)
                    OnMouseUp(this, MouseButtonOf(me->button()), shift, pos.x(), pos.y());
                // Qt sends the release to the widget that was pressed, wherever the pointer is by
                // then, so moving off before letting go cancels the click. widget_ is tested again
                // because the OnMouseUp handler has just run.
                if (clickOnMouseUp_ && me->button() == Qt::LeftButton && widget_ &&
                    widget_->rect().contains(pos)) {
                    Click();
                }
            }
            break;
        }
        case QEvent::Wheel: {
            auto* we = static_cast<QWheelEvent*>(event);
            const int delta = we->angleDelta().y();
            const TMouseWheelUpDownEvent& handler = delta < 0 ? OnMouseWheelDown : OnMouseWheelUp;
            // A purely sideways turn has no vertical delta and is left to Qt.
            if (delta == 0 || !handler) break;
            QPoint pos = we->position().toPoint();
            if (watched != widget_) pos = static_cast<QWidget*>(watched)->mapTo(widget_, pos);
            bool handled = false;
            handler(this, ShiftStateOf(we->modifiers(), we->buttons()), TPoint{pos.x(), pos.y()},
                    handled);
            if (handled) return true;
            break;
        }
        case QEvent::ContextMenu: {
            if (!OnContextPopup) break;
            auto* ce = static_cast<QContextMenuEvent*>(event);
            QPoint pos = ce->pos();
            if (watched != widget_) pos = static_cast<QWidget*>(watched)->mapTo(widget_, pos);
            bool handled = false;
            OnContextPopup(this, TPoint{pos.x(), pos.y()}, handled);
            if (handled) return true;
            break;
        }
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            // Qt offers a key the focused widget ignores to its parents, whose filters see it too;
            // the focus test keeps their key handlers from firing for it.
            if (watched != widget_ || !widget_->hasFocus()) break;
            auto* ke = static_cast<QKeyEvent*>(event);
            const TKeyEvent& handler = event->type() == QEvent::KeyPress ? OnKeyDown : OnKeyUp;
            unsigned short key = VirtualKeyOf(ke->key());
            if (handler && key != 0) {
                handler(this, key, ShiftStateOf(ke->modifiers()));
                // A handler swallows the key by setting it to 0, and then OnKeyPress is not fired
                // either.
                if (key == 0) return true;
            }
            // Only presses that produce text get here; arrow and function keys normally have none.
            // Setting the character to '\0' swallows the press.
            if (event->type() == QEvent::KeyPress && OnKeyPress && !ke->text().isEmpty()) {
                AnsiString text = FromQ(ke->text());
                char ch = text.empty() ? '\0' : text[0];
                if (ch != '\0') {
                    OnKeyPress(this, ch);
                    if (ch == '\0') return true;
                }
            }
            break;
        }
        default:
            break;
    }
    return false;
}

// --- TWinControl ---

TWinControl::~TWinControl()
{
    MarkDestroying();
    if (Widget()) Widget()->blockSignals(true);
    while (!controls_.empty()) {
        TControl* child = controls_.back();
        child->BeforeDestruction();
        delete child;  // leaves controls_ and its owner's components
    }
}

TControl* TWinControl::Controls(int index) const
{
    if (index < 0 || index >= ControlCount()) {
        throw EComponentError("Control index out of bounds (" + std::to_string(index) + ")");
    }
    return controls_[size_t(index)];
}

int TWinControl::TabOrder() const
{
    if (!Parent()) return -1;
    const auto& tabs = Parent()->tabList_;
    const auto it = std::find(tabs.begin(), tabs.end(), this);
    return it == tabs.end() ? -1 : int(it - tabs.begin());
}

// The control is taken out before the order is clamped, so the order is its place in the finished
// list. The first of three controls given order 2 becomes the last, and so it does with 9; a
// negative order makes it the first.
void TWinControl::setTabOrder(int order)
{
    if (!Parent()) return;
    auto& tabs = Parent()->tabList_;
    tabs.erase(std::remove(tabs.begin(), tabs.end(), this), tabs.end());
    order = std::clamp(order, 0, int(tabs.size()));
    tabs.insert(tabs.begin() + order, this);
    Parent()->ApplyTabOrder();
}

// Qt knows only pairs, "after follows before", so the chain is built from the front, each link
// resting on the one before. A pair with a missing widget is skipped.
void TWinControl::ApplyTabOrder()
{
    for (size_t i = 1; i < tabList_.size(); ++i) {
        QWidget* before = tabList_[i - 1]->Widget();
        QWidget* after = tabList_[i]->Widget();
        if (before && after) QWidget::setTabOrder(before, after);
    }
}

bool TWinControl::TabStop() const
{
    return Widget() && (Widget()->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
}

// Turning it off takes away only the Tab key's access: a control that took the focus by mouse
// still does.
void TWinControl::setTabStop(bool stop)
{
    if (!Widget()) return;
    const Qt::FocusPolicy policy = Widget()->focusPolicy();
    if (stop) {
        Widget()->setFocusPolicy(Qt::StrongFocus);
    } else if (policy & Qt::ClickFocus) {
        Widget()->setFocusPolicy(Qt::ClickFocus);
    } else {
        Widget()->setFocusPolicy(Qt::NoFocus);
    }
}

// Told the area the aligned children left over. It runs while aligning_ is set, so a Realign of
// this same control from an override returns at once.
void TWinControl::AlignedClientRect(int, int, int, int) {}

void TWinControl::Realign(TControl* changed)
{
    QWidget* client = ClientWidget();
    // Placing children can lead back here, through a resize event or a child's SetBounds; the flag
    // ends such a nested call at once.
    if (!client || aligning_) return;
    aligning_ = true;
    SyncClientSize();
    const int width = client->width();
    const int height = client->height();
    // Anchored children follow the change since the last placing.
    if (clientWidth_ >= 0 && (width != clientWidth_ || height != clientHeight_)) {
        // When the client grows from 300 to 340, dw is 40: a child anchored left and right gets 40
        // wider, one anchored right only moves by 40, one anchored to neither moves by 20. While
        // clientWidth_ is negative there is no earlier size to compare with, and the size is only
        // recorded.
        const int dw = width - clientWidth_;
        const int dh = height - clientHeight_;
        for (TControl* c : controls_) {
            // Aligned children get their place from the groups below. Hidden ones are not skipped,
            // so they stand right when shown later.
            if (c->Align() != alNone) continue;
            const TAnchors a = c->Anchors();
            int l = c->Left(), t = c->Top(), w = c->Width(), h = c->Height();
            if (a & akRight) {
                if (a & akLeft)
                    w += dw;
                else
                    l += dw;
            } else if (!(a & akLeft)) {
                l += dw / 2;
            }
            if (a & akBottom) {
                if (a & akTop)
                    h += dh;
                else
                    t += dh;
            } else if (!(a & akTop)) {
                t += dh / 2;
            }
            c->PlaceWidget(l, t, w, h);
        }
    }
    clientWidth_ = width;
    clientHeight_ = height;

    // The edges go to the aligned children group by group, each group in the order of position.
    int left = 0, top = 0, right = width, bottom = height;
    // The changed control goes in first and the sort is stable, so it wins a tie: of two alTop
    // controls at Top 0, the one just changed lies above. Bottom and right groups start with the
    // outermost edge because they are stacked inwards. Hidden controls take no room.
    auto group = [this, changed](TAlign align) {
        std::vector<TControl*> out;
        if (changed && changed->Align() == align && changed->Visible()) out.push_back(changed);
        for (TControl* c : controls_) {
            if (c != changed && c->Align() == align && c->Visible()) out.push_back(c);
        }
        std::stable_sort(out.begin(), out.end(), [align](TControl* a, TControl* b) {
            switch (align) {
                case alTop:
                    return a->Top() < b->Top();
                case alBottom:
                    return a->Top() + a->Height() > b->Top() + b->Height();
                case alLeft:
                    return a->Left() < b->Left();
                case alRight:
                    return a->Left() + a->Width() > b->Left() + b->Width();
                default:
                    return false;
            }
        });
        return out;
    };
    // Top and bottom strips come first and take the full width; left and right fit between them.
    // In a 300 by 200 client with a top strip of 30, a bottom strip of 20 and a left one of 80,
    // the left one is 150 high and alClient gets 220 by 150 at (80, 30).
    for (TControl* c : group(alTop)) {
        c->PlaceWidget(left, top, right - left, c->Height());
        // Read back after placing, since the widget's size limits may have changed the height
        // asked for.
        top += c->Height();
    }
    for (TControl* c : group(alBottom)) {
        bottom -= c->Height();
        c->PlaceWidget(left, bottom, right - left, c->Height());
    }
    for (TControl* c : group(alLeft)) {
        c->PlaceWidget(left, top, c->Width(), std::max(bottom - top, 0));
        left += c->Width();
    }
    for (TControl* c : group(alRight)) {
        right -= c->Width();
        c->PlaceWidget(right, top, c->Width(), std::max(bottom - top, 0));
    }
    // These share one rectangle and so lie on top of each other.
    for (TControl* c : group(alClient)) {
        c->PlaceWidget(left, top, std::max(right - left, 0), std::max(bottom - top, 0));
    }
    AlignedClientRect(left, top, std::max(right - left, 0), std::max(bottom - top, 0));
    aligning_ = false;
    // Children whose size changed place their own children.
    for (TControl* c : controls_) {
        // Runs for each windowed child whether or not it was resized, which also reaches those not
        // visible yet, whose resize events Qt delays.
        if (auto* w = dynamic_cast<TWinControl*>(c)) w->Realign();
    }
}

bool TWinControl::WidgetEvent(QObject* watched, QEvent* event)
{
    // Watches the client widget, whose size is what the layout depends on, and passes the event on
    // so that the usual handlers still run.
    if (event->type() == QEvent::Resize && watched == ClientWidget() && !Destroying()) Realign();
    return TControl::WidgetEvent(watched, event);
}

void TWinControl::InsertChildWidget(TControl* child)
{
    if (child->Widget() && ClientWidget()) child->Widget()->setParent(ClientWidget());
}

// Without a parent widget the child's widget is no longer deleted along with this one; only its
// control deletes it.
void TWinControl::RemoveChildWidget(TControl* child)
{
    if (child->Widget()) child->Widget()->setParent(nullptr);
}

// Marks the whole subtree before any of it is deleted. WidgetEvent then ignores events for all of
// these controls, so deleting one child cannot set off handlers of its siblings.
void TWinControl::MarkDestroying()
{
    TComponent::MarkDestroying();
    for (TControl* child : controls_) {
        if (!child->Destroying()) child->MarkDestroying();
        if (child->Widget()) child->Widget()->blockSignals(true);
    }
}

}  // namespace vcl
