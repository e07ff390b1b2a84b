#include "core/GImage.h"

#include <QPainter>

TgImage::TgImage(vcl::TComponent* owner) : TPictureControl(owner, 0)
{
    setClickOnMouseUp(true);
    AutoParent();
}

void TgImage::setFramed(bool framed)
{
    FFramed = framed;
    Repaint();
}

bool TgImage::SetImageNo(int n)
{
    if (n < 1 || n > FStrip.NoPic()) return false;
    FFrameIndex = n - 1;
    Repaint();
    return true;
}

void TgImage::Paint(QPainter& painter)
{
    // A frame number beyond a later, smaller NoPic draws nothing rather than what lies past the
    // strip.
    DrawCentred(painter, FFrameIndex);
    if (!FFramed) return;
    const int w = Width();
    const int h = Height();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(kBorderWhite);
    painter.drawRect(OutlineRect(1, 1, w, h));
    painter.setPen(kBorderGrey);
    painter.drawRect(OutlineRect(0, 0, w - 1, h - 1));
}
