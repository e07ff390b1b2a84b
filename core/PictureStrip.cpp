#include "core/PictureStrip.h"

#include <QEvent>
#include <QPainter>

void TPictureStrip::Assign(const QImage& picture, int maxFrames)
{
    FImage = picture;
    if (Empty()) return;
    const int w = FImage.width();
    const int h = FImage.height();
    if (w < h || w / h < 2) FNoPic = 1;
    if (w % h != 0) return;  // frames are not square: the count stays as set
    const int count = w / h;
    FNoPic = maxFrames > 0 && count > maxFrames ? 1 : count;
}

QImage TPictureStrip::Frame(int index) const
{
    const int fw = FrameWidth();
    if (fw == 0 || index < 0 || index >= FNoPic) return {};
    QImage frame =
        FImage.copy(index * fw, 0, fw, FImage.height()).convertToFormat(QImage::Format_ARGB32);
    const QRgb key = FImage.pixel(index * fw, FImage.height() - 1) & RGB_MASK;
    for (int y = 0; y < frame.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(frame.scanLine(y));
        for (int x = 0; x < frame.width(); ++x)
            if ((line[x] & RGB_MASK) == key) line[x] = 0;
    }
    return frame;
}

void TPictureStrip::DrawFrame(QPainter& painter, int index, int x, int y) const
{
    const QImage frame = Frame(index);
    if (!frame.isNull()) painter.drawImage(x, y, frame);
}

void FallBackToExistingFrame(int& state, int noPic)
{
    if (state >= noPic) state = kStateNormal;
}

bool TrackButtonMouse(const QEvent& event, int& state, bool releaseResets)
{
    int next;
    switch (event.type()) {
        case QEvent::Enter:
            next = kStateMouseOver;
            break;
        case QEvent::Leave:
            next = kStateNormal;
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            next = kStatePressed;
            break;
        case QEvent::MouseButtonRelease:
            if (!releaseResets) return false;
            next = kStateNormal;
            break;
        default:
            return false;
    }
    if (next == state) return false;
    state = next;
    return true;
}

void TPictureSurface::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    FPaint(painter);
}
