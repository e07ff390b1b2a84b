#include "core/WButton.h"

#include "platform/vcl/Convert.h"

#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>

#include <algorithm>

TwButton::TwButton(vcl::TComponent* owner) : TPictureControl(owner, 4)
{
    setClickOnMouseUp(true);
    setTabStop(true);
    AutoParent();
}

void TwButton::setLayout(TCaptionLayout layout)
{
    FLayout = layout;
    Changed();
}

void TwButton::setTabStop(bool on)
{
    FTabStop = on;
    if (Widget()) Widget()->setFocusPolicy(on ? Qt::StrongFocus : Qt::NoFocus);
}

void TwButton::setEnabled(bool enabled)
{
    FState = enabled ? kStateNormal : kStateDisabled;
    TPictureControl::setEnabled(enabled);
    Repaint();
}

void TwButton::ApplyCaption() { Changed(); }

void TwButton::ApplyFont()
{
    TPictureControl::ApplyFont();
    Changed();
}

QSize TwButton::CaptionSize() const
{
    const AnsiString caption = Caption();
    if (caption.empty() || !Widget()) return QSize(0, 0);
    const QFontMetrics metrics(Widget()->font());
    return QSize(metrics.horizontalAdvance(vcl::ToQ(caption)), metrics.height());
}

QSize TwButton::FittedSize() const
{
    const QSize text = CaptionSize();
    const int pw = FStrip.FrameWidth();
    const int ph = FStrip.Height();
    if (FLayout == loLeft || FLayout == loRight)
        return QSize(pw + text.width() + 4, std::max(ph, text.height()) + 4);
    return QSize(std::max(pw, text.width()) + 4, ph + text.height() + 4);
}

void TwButton::Place(QPoint* picture, QPoint* caption) const
{
    const QSize text = CaptionSize();
    const int tw = text.width();
    const int th = text.height();
    const int pw = FStrip.FrameWidth();
    const int ph = FStrip.Height();
    const int w = Width();
    const int h = Height();
    const int dx = (w - pw - tw) / 2;
    const int dy = (h - ph - th) / 2;
    switch (FLayout) {
        case loTop:
            *picture = QPoint((w - pw) / 2, dy + th);
            *caption = QPoint((w - tw) / 2, dy);
            break;
        case loLeft:
            *picture = QPoint(dx + tw, (h - ph) / 2);
            *caption = QPoint(dx, (h - th) / 2);
            break;
        case loBottom:
            *picture = QPoint((w - pw) / 2, dy);
            *caption = QPoint((w - tw) / 2, dy + ph);
            break;
        case loRight:
            *picture = QPoint(dx, (h - ph) / 2);
            *caption = QPoint(dx + pw, (h - th) / 2);
            break;
    }
}

QPoint TwButton::PicturePos() const
{
    QPoint picture, caption;
    Place(&picture, &caption);
    return picture;
}

QPoint TwButton::CaptionPos() const
{
    QPoint picture, caption;
    Place(&picture, &caption);
    return caption;
}

bool TwButton::WidgetEvent(QObject* watched, QEvent* event)
{
    const bool swallowed = TPictureControl::WidgetEvent(watched, event);
    if (Destroying() || watched != Widget()) return swallowed;
    switch (event->type()) {
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            FFocused = event->type() == QEvent::FocusIn;
            Repaint();
            break;
        case QEvent::FontChange:  // also a font taken over from a new parent
            if (FAutoResize) Changed();
            break;
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (Enabled() && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
                Click();
                return true;
            }
            break;
        }
        default:
            // A release resets the state only while the button is shown: a click that hid it
            // leaves it as it was.
            if (Enabled() && TrackButtonMouse(*event, FState, Visible())) Repaint();
            break;
    }
    return swallowed;
}

void TwButton::Paint(QPainter& painter)
{
    FallBackToExistingFrame(FState, FStrip.NoPic());
    QPoint picture, caption;
    Place(&picture, &caption);
    FStrip.DrawFrame(painter, FState, picture.x(), picture.y());
    const QSize text = CaptionSize();
    if (!text.isEmpty()) {
        painter.setPen(Widget()->palette().color(QPalette::WindowText));
        painter.drawText(QRect(caption, text), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                         vcl::ToQ(Caption()));
    }

    const int w = Width();
    const int h = Height();
    painter.setBrush(Qt::NoBrush);
    if (FState == kStatePressed) {
        painter.setPen(kBorderGrey);
        const QPoint grey[] = {{0, h - 1}, {0, 0}, {w - 1, 0}};
        painter.drawPolyline(grey, 3);
        painter.setPen(kBorderWhite);
        const QPoint white[] = {{w - 1, 0}, {w - 1, h - 1}, {0, h - 1}};
        painter.drawPolyline(white, 3);
    } else if (FFocused) {
        painter.setPen(kBorderGrey);
        painter.drawRoundedRect(OutlineRect(0, 0, w, h), 10, 10);
    }
}
