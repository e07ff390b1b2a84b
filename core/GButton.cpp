#include "core/GButton.h"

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

void TgButton::Track(int state)
{
    if (Enabled() && SetButtonState(FState, state)) Repaint();
}

void TgButton::Paint()
{
    FallBackToExistingFrame(FState, FStrip.NoPic());
    DrawCentred(FState);
    if (FState != kStatePressed || FPressState == psNone) return;

    const int corner = std::min(Width(), Height()) / 4;
    DrawBorder(kBorderWhite, kBorderGrey,
               [this, corner](vcl::TCanvas& c, int x1, int y1, int x2, int y2) {
                   if (FPressState == psRectangle)
                       c.Rectangle(x1, y1, x2, y2);
                   else if (FPressState == psRoundRect)
                       c.RoundRect(x1, y1, x2, y2, corner, corner);
                   else
                       c.Ellipse(x1, y1, x2, y2);
               });
}
