#include "core/WButton.h"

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

// Also a font taken over from a new parent.
void TwButton::FontChanged()
{
    if (FAutoResize) Changed();
}

void TwButton::Track(int state)
{
    if (Enabled() && SetButtonState(FState, state)) Repaint();
}

void TwButton::DoEnter()
{
    FFocused = true;
    Repaint();
}

void TwButton::DoExit()
{
    FFocused = false;
    Repaint();
}

void TwButton::KeyDown(unsigned short& key, vcl::TShiftState)
{
    if (Enabled() && key == vcl::VK_RETURN) {
        Click();
        key = 0;
    }
}

vcl::TSize TwButton::CaptionSize() const
{
    const AnsiString caption = Caption();
    if (caption.empty()) return {0, 0};
    return {Canvas()->TextWidth(caption), Canvas()->TextHeight(caption)};
}

vcl::TSize TwButton::FittedSize() const
{
    const vcl::TSize text = CaptionSize();
    const int pw = FStrip.FrameWidth();
    const int ph = FStrip.Height();
    if (FLayout == loLeft || FLayout == loRight)
        return {pw + text.cx + 4, std::max(ph, text.cy) + 4};
    return {std::max(pw, text.cx) + 4, ph + text.cy + 4};
}

void TwButton::Place(vcl::TPoint* picture, vcl::TPoint* caption) const
{
    const vcl::TSize text = CaptionSize();
    const int tw = text.cx;
    const int th = text.cy;
    const int pw = FStrip.FrameWidth();
    const int ph = FStrip.Height();
    const int w = Width();
    const int h = Height();
    const int dx = (w - pw - tw) / 2;
    const int dy = (h - ph - th) / 2;
    switch (FLayout) {
        case loTop:
            *picture = {(w - pw) / 2, dy + th};
            *caption = {(w - tw) / 2, dy};
            break;
        case loLeft:
            *picture = {dx + tw, (h - ph) / 2};
            *caption = {dx, (h - th) / 2};
            break;
        case loBottom:
            *picture = {(w - pw) / 2, dy};
            *caption = {(w - tw) / 2, dy + ph};
            break;
        case loRight:
            *picture = {dx, (h - ph) / 2};
            *caption = {dx + pw, (h - th) / 2};
            break;
    }
}

vcl::TPoint TwButton::PicturePos() const
{
    vcl::TPoint picture, caption;
    Place(&picture, &caption);
    return picture;
}

vcl::TPoint TwButton::CaptionPos() const
{
    vcl::TPoint picture, caption;
    Place(&picture, &caption);
    return caption;
}

void TwButton::Paint()
{
    FallBackToExistingFrame(FState, FStrip.NoPic());
    vcl::TPoint picture, caption;
    Place(&picture, &caption);
    vcl::TCanvas& canvas = *Canvas();
    FStrip.DrawFrame(canvas, FState, picture.X, picture.Y);
    canvas.Brush()->setStyle(vcl::bsClear);
    if (!Caption().empty()) {
        canvas.Font()->setColor(Font()->Color());
        canvas.TextOut(caption.X, caption.Y, Caption());
    }

    const int w = Width();
    const int h = Height();
    if (FState == kStatePressed) {
        canvas.Pen()->setColor(kBorderGrey);
        canvas.MoveTo(0, h - 1);
        canvas.LineTo(0, 0);
        canvas.LineTo(w - 1, 0);
        canvas.Pen()->setColor(kBorderWhite);
        canvas.LineTo(w - 1, h - 1);
        canvas.LineTo(0, h - 1);
    } else if (FFocused) {
        canvas.Pen()->setColor(kBorderGrey);
        canvas.RoundRect(0, 0, w, h, 20, 20);
    }
}
