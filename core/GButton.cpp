#include "core/GButton.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>

TgButton::TgButton(vcl::TComponent* owner) : TPictureControl(owner, 4)
{
    setClickOnMouseUp(true);
    AutoParent();
}

void TgButton::setPressState(TPressState state)
{
    FPressState = state;
    Repaint();
}

void TgButton::setEnabled(bool enabled)
{
    FState = enabled ? kStateNormal : kStateDisabled;
    TPictureControl::setEnabled(enabled);
    Repaint();
}

bool TgButton::WidgetEvent(QObject* watched, QEvent* event)
{
    const bool swallowed = TPictureControl::WidgetEvent(watched, event);
    if (Enabled() && !Destroying() && TrackButtonMouse(*event, FState)) Repaint();
    return swallowed;
}

void TgButton::Paint(QPainter& painter)
{
    FallBackToExistingFrame(FState, FStrip.NoPic());
    DrawCentred(painter, FState);
    if (FState != kStatePressed || FPressState == psNone) return;

    const int w = Width();
    const int h = Height();
    const double radius = (std::min(w, h) / 4) / 2.0;
    painter.setBrush(Qt::NoBrush);
    auto outline = [&](const QColor& colour, const QRect& r) {
        painter.setPen(colour);
        if (FPressState == psRectangle)
            painter.drawRect(r);
        else if (FPressState == psRoundRect)
            painter.drawRoundedRect(r, radius, radius);
        else
            painter.drawEllipse(r);
    };
    outline(kBorderWhite, OutlineRect(1, 1, w, h));
    outline(kBorderGrey, OutlineRect(0, 0, w - 1, h - 1));
}
