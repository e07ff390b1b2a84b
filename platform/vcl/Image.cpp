#include "platform/vcl/ExtCtrls.h"

#include "platform/vcl/Internal.h"

#include <QBitmap>
#include <QImage>
#include <QPainter>

namespace vcl {

TImage::TImage(TComponent* owner) : TControl(owner, new detail::PaintWidget)
{
    static_cast<detail::PaintWidget*>(Widget())->paint = [this](QPainter& p) { Paint(p); };
    picture_.OnChange = [this](TObject*) { PictureChanged(); };
    setClickOnMouseUp(true);
    Widget()->resize(105, 105);
    AutoParent();
}

TImage::~TImage() = default;

void TImage::setStretch(bool on)
{
    stretch_ = on;
    Repaint();
}

void TImage::setProportional(bool on)
{
    proportional_ = on;
    Repaint();
}

void TImage::setCenter(bool on)
{
    center_ = on;
    Repaint();
}

void TImage::setTransparent(bool on)
{
    transparent_ = on;
    PictureChanged();
}

void TImage::PictureChanged()
{
    masked_.reset();
    const QImage& image = picture_.Bitmap()->Image();
    if (transparent_ && !image.isNull() && !image.hasAlphaChannel()) {
        // The class library's automatic transparent colour: the bottom-left pixel's.
        const QRgb key = image.pixel(0, image.height() - 1);
        masked_ = std::make_unique<QImage>(detail::WithoutColour(image, key));
    }
    Repaint();
}

TRect TImage::DestRect() const
{
    const int pw = picture_.Width(), ph = picture_.Height();
    if (pw <= 0 || ph <= 0) return {};
    int w = pw, h = ph;
    const int cw = Width(), ch = Height();
    if (stretch_ || (proportional_ && (pw > cw || ph > ch))) {
        if (proportional_) {
            // Scaled to fit, keeping the picture's aspect.
            if (double(cw) / pw < double(ch) / ph) {
                w = cw;
                h = int(double(ph) * cw / pw);
            } else {
                h = ch;
                w = int(double(pw) * ch / ph);
            }
        } else {
            w = cw;
            h = ch;
        }
    }
    int x = 0, y = 0;
    if (center_) {
        x = (cw - w) / 2;
        y = (ch - h) / 2;
    }
    return Rect(x, y, x + w, y + h);
}

void TImage::Paint(QPainter& p)
{
    if (picture_.Empty()) return;
    const QImage& image = masked_ ? *masked_ : picture_.Bitmap()->Image();
    const TRect r = DestRect();
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p.drawImage(QRect(r.Left, r.Top, r.Width(), r.Height()), image);
}

}  // namespace vcl
