#include "core/GImage.h"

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

void TgImage::Paint()
{
    // A frame number beyond a later, smaller NoPic draws nothing rather than what lies past the
    // strip.
    DrawCentred(FFrameIndex);
    if (!FFramed) return;
    DrawBorder(kBorderWhite, kBorderGrey, [](vcl::TCanvas& c, int x1, int y1, int x2, int y2) {
        c.Rectangle(x1, y1, x2, y2);
    });
}
