#include "platform/vcl/ExtCtrls.h"

#include "platform/vcl/Internal.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

namespace vcl {

TSplitter::TSplitter(TComponent* owner) : TControl(owner, new detail::PaintWidget)
{
    static_cast<detail::PaintWidget*>(Widget())->paint = [this](QPainter& p) { Paint(p); };
    Widget()->resize(3, 100);
    Widget()->setCursor(Qt::SplitHCursor);
    setAlign(alLeft);
    AutoParent();
}

void TSplitter::setBeveled(bool on)
{
    beveled_ = on;
    Repaint();
}

void TSplitter::Paint(QPainter& p)
{
    if (!beveled_) return;
    const QRect r = Widget()->rect();
    p.setPen(detail::ToQColor(clBtnHighlight));
    p.drawLine(r.topLeft(), Vertical() ? r.bottomLeft() : r.topRight());
    p.setPen(detail::ToQColor(clBtnShadow));
    p.drawLine(Vertical() ? r.topRight() : r.bottomLeft(), r.bottomRight());
}

TControl* TSplitter::ResizeControl() const
{
    TWinControl* parent = Parent();
    const TAlign align = Align();
    if (!parent || (align != alLeft && align != alRight && align != alTop && align != alBottom))
        return nullptr;
    // The control aligned as the splitter is, whose edge meets the splitter's on the side it
    // was aligned from.
    for (int i = 0; i < parent->ControlCount(); ++i) {
        TControl* c = parent->Controls(i);
        if (c == this || !c->Visible() || c->Align() != align) continue;
        bool meets = false;
        switch (align) {
            case alLeft:
                meets = c->Left() + c->Width() == Left();
                break;
            case alRight:
                meets = c->Left() == Left() + Width();
                break;
            case alTop:
                meets = c->Top() + c->Height() == Top();
                break;
            default:
                meets = c->Top() == Top() + Height();
                break;
        }
        if (meets) return c;
    }
    return nullptr;
}

bool TSplitter::StillBeside(const TControl* control) const
{
    const TWinControl* parent = Parent();
    if (!parent) return false;
    for (int i = 0; i < parent->ControlCount(); ++i) {
        if (parent->Controls(i) == control) return true;
    }
    return false;
}

bool TSplitter::WidgetEvent(QObject* watched, QEvent* event)
{
    if (watched == Widget() && !Destroying()) {
        auto axis = [this](QMouseEvent* me) {
            const QPointF g = me->globalPosition();
            return int(Vertical() ? g.x() : g.y());
        };
        switch (event->type()) {
            case QEvent::MouseButtonPress: {
                auto* me = static_cast<QMouseEvent*>(event);
                if (me->button() != Qt::LeftButton) break;
                dragging_ = ResizeControl();
                if (!dragging_) break;
                dragStart_ = axis(me);
                startSize_ = Vertical() ? dragging_->Width() : dragging_->Height();
                moved_ = false;
                break;
            }
            case QEvent::MouseMove: {
                auto* me = static_cast<QMouseEvent*>(event);
                if (!dragging_ || !(me->buttons() & Qt::LeftButton)) break;
                if (!StillBeside(dragging_)) {
                    dragging_ = nullptr;  // freed or moved away while dragged
                    break;
                }
                // The control before the splitter grows with the drag, the one after it shrinks.
                const int delta = axis(me) - dragStart_;
                const bool before = Align() == alLeft || Align() == alTop;
                int newSize = std::max(before ? startSize_ + delta : startSize_ - delta, minSize_);
                bool accept = true;
                if (OnCanResize) OnCanResize(this, newSize, accept);
                if (!accept || Destroying()) break;
                const bool vertical = Vertical();
                const int oldSize = vertical ? dragging_->Width() : dragging_->Height();
                if (newSize == oldSize) break;
                // Both are aligned: the parent moves the splitter along.
                if (vertical)
                    dragging_->setWidth(newSize);
                else
                    dragging_->setHeight(newSize);
                moved_ = true;
                break;
            }
            case QEvent::MouseButtonRelease: {
                auto* me = static_cast<QMouseEvent*>(event);
                if (me->button() != Qt::LeftButton || !dragging_) break;
                dragging_ = nullptr;
                if (moved_) Fire(OnMoved);
                moved_ = false;
                break;
            }
            case QEvent::Resize:
                Widget()->setCursor(Vertical() ? Qt::SplitHCursor : Qt::SplitVCursor);
                break;
            default:
                break;
        }
    }
    return TControl::WidgetEvent(watched, event);
}

}  // namespace vcl
