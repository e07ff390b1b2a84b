#include "platform/vcl/ExtCtrls.h"

#include "platform/vcl/Internal.h"

#include <QPainter>

#include <algorithm>

namespace vcl {

// --- TBevel ---

TBevel::TBevel(TComponent* owner) : TControl(owner, new detail::PaintWidget)
{
    static_cast<detail::PaintWidget*>(Widget())->paint = [this](QPainter& p) { Paint(p); };
    setClickOnMouseUp(true);
    Widget()->resize(50, 50);
    AutoParent();
}

void TBevel::setShape(TBevelShape shape)
{
    shape_ = shape;
    Repaint();
}

void TBevel::setStyle(TBevelStyle style)
{
    style_ = style;
    Repaint();
}

void TBevel::Paint(QPainter& p)
{
    const QColor shadow = detail::ToQColor(clBtnShadow);
    const QColor light = detail::ToQColor(clBtnHighlight);
    const QColor& c1 = style_ == bsLowered ? shadow : light;
    const QColor& c2 = style_ == bsLowered ? light : shadow;
    const QRect r = Widget()->rect();
    switch (shape_) {
        case bsBox:
            detail::Frame3D(p, r, c1, c2);
            break;
        case bsFrame:
            detail::EtchedFrame(p, r, style_ == bsLowered);
            break;
        case bsTopLine:
            p.setPen(c1);
            p.drawLine(r.left(), 0, r.right(), 0);
            p.setPen(c2);
            p.drawLine(r.left(), 1, r.right(), 1);
            break;
        case bsBottomLine:
            p.setPen(c1);
            p.drawLine(r.left(), r.bottom() - 1, r.right(), r.bottom() - 1);
            p.setPen(c2);
            p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
            break;
        case bsLeftLine:
            p.setPen(c1);
            p.drawLine(0, r.top(), 0, r.bottom());
            p.setPen(c2);
            p.drawLine(1, r.top(), 1, r.bottom());
            break;
        case bsRightLine:
            p.setPen(c1);
            p.drawLine(r.right() - 1, r.top(), r.right() - 1, r.bottom());
            p.setPen(c2);
            p.drawLine(r.right(), r.top(), r.right(), r.bottom());
            break;
        case bsSpacer:
            break;
    }
}

// --- TShape ---

TShape::TShape(TComponent* owner) : TControl(owner, new detail::PaintWidget)
{
    static_cast<detail::PaintWidget*>(Widget())->paint = [this](QPainter& p) { Paint(p); };
    brush_.OnChange = [this](TObject*) { Repaint(); };
    pen_.OnChange = [this](TObject*) { Repaint(); };
    setClickOnMouseUp(true);
    Widget()->resize(65, 65);
    AutoParent();
}

void TShape::setShape(TShapeType shape)
{
    shape_ = shape;
    Repaint();
}

void TShape::Paint(QPainter& p)
{
    const int pw = pen_.Style() == psClear ? 0 : pen_.Width();
    int x = pw / 2, y = pw / 2;
    int w = Width() - pw + 1, h = Height() - pw + 1;
    if (pw == 0) {
        --w;
        --h;
    }
    const bool square = shape_ == stSquare || shape_ == stRoundSquare || shape_ == stCircle;
    if (square) {
        const int s = std::min(w, h);
        x += (w - s) / 2;
        y += (h - s) / 2;
        w = h = s;
    }
    p.setRenderHint(QPainter::Antialiasing, shape_ != stRectangle && shape_ != stSquare);
    p.setPen(pw == 0 ? QPen(Qt::NoPen) : detail::ToQPen(pen_));
    p.setBrush(detail::ToQBrush(brush_));
    // Qt's outline covers width + 1 pixels; the class library's right and bottom edges are open.
    const QRect r(x, y, std::max(w - 1, 0), std::max(h - 1, 0));
    switch (shape_) {
        case stRectangle:
        case stSquare:
            p.drawRect(r);
            break;
        case stRoundRect:
        case stRoundSquare: {
            const double radius = std::min(w, h) / 8.0;
            p.drawRoundedRect(r, radius, radius);
            break;
        }
        case stEllipse:
        case stCircle:
            p.drawEllipse(r);
            break;
    }
}

}  // namespace vcl
