#include "platform/vcl/ScrollBox.h"

#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

namespace vcl {

// Watches the controls on a scroll box: where they are decides how far it scrolls.
class ScrollTracker : public QObject {
public:
    explicit ScrollTracker(TScrollBox* box) : box_(box) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::Show:
            case QEvent::Hide:
                if (!box_->Destroying()) box_->UpdateRange();
                break;
            default:
                break;
        }
        return false;
    }

private:
    TScrollBox* box_;
};

int TControlScrollBar::Position() const { return bar_->value(); }

void TControlScrollBar::setPosition(int position)
{
    bar_->setValue(std::clamp(position, bar_->minimum(), bar_->maximum()));
}

int TControlScrollBar::Range() const { return bar_->maximum() + bar_->pageStep(); }

bool TControlScrollBar::IsScrollBarVisible() const { return bar_->maximum() > bar_->minimum(); }

TScrollBox::TScrollBox(TComponent* owner)
    : TWinControl(owner, new QScrollArea),
      content_(new QWidget),
      tracker_(std::make_unique<ScrollTracker>(this)),
      horz_(static_cast<QScrollArea*>(Widget())->horizontalScrollBar()),
      vert_(static_cast<QScrollArea*>(Widget())->verticalScrollBar())
{
    Area()->setWidgetResizable(true);
    Area()->setWidget(content_);
    Widget()->resize(185, 41);
    AutoParent();
}

TScrollBox::~TScrollBox()
{
    // The controls go first (with their widgets on the contents); nothing is tracked after.
    MarkDestroying();
}

QScrollArea* TScrollBox::Area() const { return static_cast<QScrollArea*>(Widget()); }

void TScrollBox::InsertChildWidget(TControl* child)
{
    TWinControl::InsertChildWidget(child);
    if (child->Widget()) child->Widget()->installEventFilter(tracker_.get());
    UpdateRange();
}

void TScrollBox::RemoveChildWidget(TControl* child)
{
    if (child->Widget()) child->Widget()->removeEventFilter(tracker_.get());
    TWinControl::RemoveChildWidget(child);
    if (!Destroying()) UpdateRange();
}

void TScrollBox::UpdateRange()
{
    int right = 0, bottom = 0;
    if (autoScroll_) {
        for (int i = 0; i < ControlCount(); ++i) {
            const TControl* c = Controls(i);
            if (!c->Visible()) continue;
            right = std::max(right, c->Left() + c->Width());
            bottom = std::max(bottom, c->Top() + c->Height());
        }
    }
    content_->setMinimumSize(right, bottom);
}

void TScrollBox::setAutoScroll(bool on)
{
    autoScroll_ = on;
    const Qt::ScrollBarPolicy policy = on ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    Area()->setHorizontalScrollBarPolicy(policy);
    Area()->setVerticalScrollBarPolicy(policy);
    UpdateRange();
}

void TScrollBox::setBorderStyle(TFormBorderStyle style)
{
    borderStyle_ = style == bsNone ? bsNone : bsSingle;
    Area()->setFrameStyle(borderStyle_ == bsNone ? int(QFrame::NoFrame)
                                                 : int(QFrame::StyledPanel | QFrame::Sunken));
}

void TScrollBox::ScrollInView(TControl* control)
{
    if (control && control->Parent() == this && control->Widget()) {
        Area()->ensureWidgetVisible(control->Widget(), 0, 0);
    }
}

}  // namespace vcl
