#include "platform/vcl/Controls.h"
#include "platform/vcl/Internal.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace vcl {

namespace {

// Ends the canvas's paint however Paint leaves.
struct Painting {
    TCanvas& canvas;
    Painting(TCanvas& c, QPainter& painter) : canvas(c) { canvas.BeginPaint(&painter); }
    ~Painting() { canvas.EndPaint(); }
};

}  // namespace

template <class Base>
TPaintedControl<Base>::TPaintedControl(TComponent* owner)
    : Base(owner, new detail::PaintWidget), canvas_(this)
{
    static_cast<detail::PaintWidget*>(this->Widget())->paint = [this](QPainter& painter) {
        if (this->Destroying()) return;
        Painting painting(canvas_, painter);
        Paint();
    };
}

template <class Base>
void TPaintedControl<Base>::Paint()
{
    this->Fire(OnPaint);
}

template <class Base>
bool TPaintedControl<Base>::WidgetEvent(QObject* watched, QEvent* event)
{
    const bool swallowed = Base::WidgetEvent(watched, event);
    if (this->Destroying() || watched != this->Widget()) return swallowed;
    switch (event->type()) {
        case QEvent::Enter:
            MouseEnter();
            break;
        case QEvent::Leave:
            MouseLeave();
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease: {
            auto* me = static_cast<QMouseEvent*>(event);
            const QPoint pos = me->position().toPoint();
            const TShiftState shift = ShiftStateOf(me->modifiers(), me->buttons());
            if (event->type() == QEvent::MouseButtonRelease)
                MouseUp(MouseButtonOf(me->button()), shift, pos.x(), pos.y());
            else
                MouseDown(MouseButtonOf(me->button()), shift, pos.x(), pos.y());
            break;
        }
        case QEvent::FocusIn:
            DoEnter();
            break;
        case QEvent::FocusOut:
            DoExit();
            break;
        case QEvent::KeyPress: {
            if (swallowed) break;
            auto* ke = static_cast<QKeyEvent*>(event);
            unsigned short key = VirtualKeyOf(ke->key());
            if (key == 0) break;
            KeyDown(key, ShiftStateOf(ke->modifiers()));
            if (key == 0) return true;
            break;
        }
        case QEvent::FontChange:
            FontChanged();
            break;
        default:
            break;
    }
    return swallowed;
}

template class TPaintedControl<TControl>;
template class TPaintedControl<TWinControl>;

TCustomControl::TCustomControl(TComponent* owner) : TPaintedControl(owner)
{
    Widget()->setFocusPolicy(Qt::StrongFocus);
}

}  // namespace vcl
