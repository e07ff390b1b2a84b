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
    if (!parent) return nullptr;
    const bool vertical = Vertical();
    TControl* after = nullptr;
    for (int i = 0; i < parent->ControlCount(); ++i) {
        TControl* c = parent->Controls(i);
        if (c == this || !c->Visible()) continue;
        // It must lie beside the splitter, overlapping it across the drag axis.
        const bool beside = vertical
                                ? c->Top() < Top() + Height() && Top() < c->Top() + c->Height()
                                : c->Left() < Left() + Width() && Left() < c->Left() + c->Width();
        if (!beside) continue;
        const int before = vertical ? c->Left() + c->Width() : c->Top() + c->Height();
        const int start = vertical ? Left() : Top();
        if (before == start) return c;
        const int next = vertical ? c->Left() : c->Top();
        if (!after && next == start + (vertical ? Width() : Height())) after = c;
    }
    return after;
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
                const bool vertical = Vertical();
                draggedBefore_ =
                    (vertical ? dragging_->Left() : dragging_->Top()) < (vertical ? Left() : Top());
                dragStart_ = axis(me);
                startSize_ = vertical ? dragging_->Width() : dragging_->Height();
                startPos_ = vertical ? Left() : Top();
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
                const int delta = axis(me) - dragStart_;
                int newSize = draggedBefore_ ? startSize_ + delta : startSize_ - delta;
                newSize = std::max(newSize, minSize_);
                bool accept = true;
                if (OnCanResize) OnCanResize(this, newSize, accept);
                if (!accept || Destroying()) break;
                const bool vertical = Vertical();
                const int oldSize = vertical ? dragging_->Width() : dragging_->Height();
                if (newSize == oldSize) break;
                const int shift = draggedBefore_ ? newSize - startSize_ : startSize_ - newSize;
                if (vertical) {
                    if (!draggedBefore_) {
                        dragging_->SetBounds(startPos_ + Width() + shift, dragging_->Top(), newSize,
                                             dragging_->Height());
                    } else {
                        dragging_->setWidth(newSize);
                    }
                    setLeft(startPos_ + shift);
                } else {
                    if (!draggedBefore_) {
                        dragging_->SetBounds(dragging_->Left(), startPos_ + Height() + shift,
                                             dragging_->Width(), newSize);
                    } else {
                        dragging_->setHeight(newSize);
                    }
                    setTop(startPos_ + shift);
                }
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
