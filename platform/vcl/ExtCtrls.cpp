#include "platform/vcl/ExtCtrls.h"

#include "platform/vcl/Convert.h"
#include "platform/vcl/Internal.h"

#include <QCoreApplication>
#include <QFrame>
#include <QPainter>
#include <QThread>
#include <QTimer>

namespace vcl {
namespace {

class PanelFrame : public QFrame {
public:
    QString caption;
    Qt::Alignment alignment = Qt::AlignCenter;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QFrame::paintEvent(event);
        if (caption.isEmpty()) return;
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(contentsRect().adjusted(2, 0, -2, 0), int(alignment | Qt::AlignVCenter),
                         caption);
    }
};

}  // namespace

TPanel::TPanel(TComponent* owner) : TWinControl(owner, new PanelFrame)
{
    setBevelOuter(bvRaised);
    setClickOnMouseUp(true);
    Widget()->resize(185, 41);
    AutoParent();
}

void TPanel::setBevelOuter(TBevelCut bevel)
{
    bevelOuter_ = bevel;
    auto* frame = static_cast<QFrame*>(Widget());
    switch (bevel) {
        case bvNone:
        case bvSpace:
            frame->setFrameStyle(QFrame::NoFrame);
            break;
        case bvLowered:
            frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            break;
        case bvRaised:
            frame->setFrameStyle(QFrame::Panel | QFrame::Raised);
            break;
    }
}

void TPanel::setAlignment(TAlignment alignment)
{
    alignment_ = alignment;
    auto* frame = static_cast<PanelFrame*>(Widget());
    frame->alignment = alignment == taLeftJustify    ? Qt::AlignLeft
                       : alignment == taRightJustify ? Qt::AlignRight
                                                     : Qt::AlignHCenter;
    frame->update();
}

void TPanel::ApplyCaption()
{
    auto* frame = static_cast<PanelFrame*>(Widget());
    frame->caption = ToQ(detail::StripAccelerator(Caption()));
    frame->update();
}

// --- TTimer ---

TTimer::TTimer(TComponent* owner) : TComponent(owner), timer_(new QTimer)
{
    if (QCoreApplication* app = QCoreApplication::instance()) {
        if (timer_->thread() != app->thread()) timer_->moveToThread(app->thread());
    }
    QObject::connect(timer_, &QTimer::timeout, timer_, [this] {
        if (OnTimer && !Destroying() && !detail::FreeingForms) OnTimer(this);
    });
    Apply();
}

TTimer::~TTimer()
{
    if (timer_->thread() == QThread::currentThread()) {
        delete timer_;
    } else {
        QObject::disconnect(timer_, nullptr, nullptr, nullptr);
        QMetaObject::invokeMethod(timer_, "deleteLater", Qt::QueuedConnection);
    }
}

void TTimer::setEnabled(bool enabled)
{
    enabled_ = enabled;
    Apply();
}

void TTimer::setInterval(unsigned ms)
{
    interval_ = ms;
    Apply();
}

void TTimer::Apply()
{
    const bool run = enabled_ && interval_ > 0;
    const int interval = int(interval_);
    QTimer* timer = timer_;
    auto apply = [timer, run, interval] {
        if (run) {
            timer->start(interval);
        } else {
            timer->stop();
        }
    };
    if (timer_->thread() == QThread::currentThread()) {
        apply();
    } else {
        QMetaObject::invokeMethod(timer_, apply, Qt::QueuedConnection);
    }
}

}  // namespace vcl
