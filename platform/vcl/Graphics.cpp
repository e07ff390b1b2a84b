/*
 * Turns the class library's pens, brushes, fonts and bitmaps into Qt drawing calls. TCanvas keeps
 * its own settings and borrows a QPainter between BeginPaint and EndPaint; its shape and text
 * methods put the pen, brush or font on the painter just before drawing, so a setting changed
 * between two calls takes effect in the second. TBitmap sends each new image through setImage,
 * which drops the cached transparent form before OnChange fires, and TPicture passes that event on
 * with itself as the sender. The functions at the end choose black or white text by contrast.
 */
#include "platform/vcl/Graphics.h"

#include "platform/rtl/Files.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Convert.h"
#include "platform/vcl/Internal.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vcl {
namespace {

// bsSolid has no case of its own: it reaches the default, as would a value outside the enum, and
// fills solid.
Qt::BrushStyle QtBrushStyle(TBrushStyle style)
{
    switch (style) {
        case bsClear:
            return Qt::NoBrush;
        case bsHorizontal:
            return Qt::HorPattern;
        case bsVertical:
            return Qt::VerPattern;
        case bsFDiagonal:
            return Qt::FDiagPattern;
        case bsBDiagonal:
            return Qt::BDiagPattern;
        case bsCross:
            return Qt::CrossPattern;
        case bsDiagCross:
            return Qt::DiagCrossPattern;
        default:
            return Qt::SolidPattern;
    }
}

Qt::PenStyle QtPenStyle(TPenStyle style)
{
    switch (style) {
        case psDash:
            return Qt::DashLine;
        case psDot:
            return Qt::DotLine;
        case psDashDot:
            return Qt::DashDotLine;
        case psDashDotDot:
            return Qt::DashDotDotLine;
        case psClear:
            return Qt::NoPen;
        default:
            return Qt::SolidLine;
    }
}

// The class library's rectangles exclude their right and bottom edges.
QRect ToQRect(const TRect& r) { return QRect(r.Left, r.Top, r.Width(), r.Height()); }

}  // namespace

QBrush detail::ToQBrush(const TBrush& brush)
{
    return QBrush(ToQColor(brush.Color()), QtBrushStyle(brush.Style()));
}

QPen detail::ToQPen(const TPen& pen)
{
    QPen p(ToQColor(pen.Color()));
    p.setWidth(pen.Width());
    p.setStyle(QtPenStyle(pen.Style()));
    return p;
}

// --- TBrush, TPen ---

void TBrush::Changed()
{
    // The setters store the value first, so a handler reads the new one. They don't compare it
    // with the old, so setting the same value again fires too.
    if (OnChange) OnChange(this);
}

void TBrush::setColor(TColor color)
{
    color_ = color;
    Changed();
}

void TBrush::setStyle(TBrushStyle style)
{
    style_ = style;
    Changed();
}

void TPen::Changed()
{
    if (OnChange) OnChange(this);
}

void TPen::setColor(TColor color)
{
    color_ = color;
    Changed();
}

void TPen::setWidth(int width)
{
    // Zero and negative widths become 1; a Qt pen of width 0 would be cosmetic, staying one pixel
    // wide under any scaling.
    width_ = std::max(width, 1);
    Changed();
}

void TPen::setStyle(TPenStyle style)
{
    style_ = style;
    Changed();
}

// --- TCanvas ---

TCanvas::TCanvas(const TControl* control) : control_(control) {}
TCanvas::~TCanvas() = default;

void TCanvas::BeginPaint(QPainter* painter) { painter_ = painter; }

// The painter is borrowed, not owned. Clearing the pointer is what turns later drawing calls into
// no-ops.
void TCanvas::EndPaint() { painter_ = nullptr; }

bool TCanvas::PreparePen() const
{
    if (!painter_) return false;
    painter_->setPen(detail::ToQPen(pen_));
    return true;
}

bool TCanvas::PrepareBrush() const
{
    if (!painter_) return false;
    painter_->setBrush(detail::ToQBrush(brush_));
    return true;
}

QFont TCanvas::EffectiveFont() const
{
    // While painting, the painter's font is the base, so the caller of BeginPaint sets the
    // control's font on it first. Outside painting the control's widget font stands in, which lets
    // TextWidth and TextHeight measure at any time.
    QFont f = painter_                         ? painter_->font()
              : control_ && control_->Widget() ? control_->Widget()->font()
                                               : QGuiApplication::font();
    if (font_.Size() > 0) f.setPointSize(font_.Size());
    if (!font_.Name().empty()) f.setFamily(ToQ(font_.Name()));
    // A style explicitly set to 0 still enters here and takes bold or italic away; one that was
    // never set leaves the base font's style alone.
    if (font_.StyleSet()) {
        f.setBold(font_.Style() & fsBold);
        f.setItalic(font_.Style() & fsItalic);
        f.setUnderline(font_.Style() & fsUnderline);
        f.setStrikeOut(font_.Style() & fsStrikeOut);
    }
    return f;
}

void TCanvas::PrepareFont() const
{
    if (!painter_) return;
    painter_->setFont(EffectiveFont());
    // Qt draws text with the pen, so the font colour replaces the pen here. Shapes are unaffected,
    // as PreparePen sets theirs again.
    painter_->setPen(detail::ToQColor(font_.Color()));
}

void TCanvas::FillRect(const TRect& rect)
{
    if (painter_ && brush_.Style() != bsClear)
        painter_->fillRect(ToQRect(rect), detail::ToQBrush(brush_));
}

void TCanvas::FrameRect(const TRect& rect)
{
    if (!painter_) return;
    painter_->setPen(detail::ToQColor(brush_.Color()));
    painter_->setBrush(Qt::NoBrush);
    // A one-pixel outline in Qt reaches one pixel past the rectangle's width and height. For
    // Rect(0, 0, 10, 5) the adjusted size is 9 by 4, so the frame covers columns 0 to 9 and rows 0
    // to 4.
    painter_->drawRect(ToQRect(rect).adjusted(0, 0, -1, -1));
}

void TCanvas::Rectangle(const TRect& rect)
{
    if (PreparePen() && PrepareBrush()) painter_->drawRect(ToQRect(rect).adjusted(0, 0, -1, -1));
}

void TCanvas::RoundRect(int left, int top, int right, int bottom, int x3, int y3)
{
    if (PreparePen() && PrepareBrush()) {
        // x3 and y3 are full corner diameters while Qt takes radii; dividing by 2.0 keeps the half
        // of an odd value, so 5 gives 2.5.
        painter_->drawRoundedRect(ToQRect(Rect(left, top, right, bottom)).adjusted(0, 0, -1, -1),
                                  x3 / 2.0, y3 / 2.0);
    }
}

void TCanvas::Ellipse(int left, int top, int right, int bottom)
{
    if (PreparePen() && PrepareBrush()) {
        painter_->drawEllipse(ToQRect(Rect(left, top, right, bottom)).adjusted(0, 0, -1, -1));
    }
}

void TCanvas::LineTo(int x, int y)
{
    if (PreparePen()) painter_->drawLine(penPos_.X, penPos_.Y, x, y);
    // The position advances even when nothing can be drawn, just as MoveTo works without a
    // painter.
    penPos_ = {x, y};
}

void TCanvas::TextOut(int x, int y, const AnsiString& text)
{
    if (!painter_) return;
    PrepareFont();
    // Measured after PrepareFont, so the background box fits the font the text is drawn in.
    const QFontMetrics fm(painter_->font());
    const QString q = ToQ(text);
    if (brush_.Style() != bsClear) {
        painter_->fillRect(QRect(x, y, fm.horizontalAdvance(q), fm.height()),
                           detail::ToQBrush(brush_));
    }
    // y is the top of the text, but drawText expects the baseline: with y 10 and an ascent of 12
    // the baseline is 22.
    painter_->drawText(x, y + fm.ascent(), q);
}

void TCanvas::TextRect(const TRect& rect, int x, int y, const AnsiString& text)
{
    if (!painter_) return;
    painter_->save();
    FillRect(rect);
    // IntersectClip narrows a clip already in place instead of replacing it. The save and restore
    // around it bring back the old clip, and the painter's font and pen with it.
    painter_->setClipRect(ToQRect(rect), Qt::IntersectClip);
    PrepareFont();
    const QFontMetrics fm(painter_->font());
    painter_->drawText(x, y + fm.ascent(), ToQ(text));
    painter_->restore();
}

int TCanvas::TextWidth(const AnsiString& text) const
{
    return QFontMetrics(EffectiveFont()).horizontalAdvance(ToQ(text));
}

int TCanvas::TextHeight(const AnsiString&) const { return QFontMetrics(EffectiveFont()).height(); }

void TCanvas::Draw(int x, int y, const TBitmap* bitmap)
{
    if (painter_ && bitmap && !bitmap->Empty()) painter_->drawImage(x, y, bitmap->DrawnImage());
}

void TCanvas::StretchDraw(const TRect& rect, const TBitmap* bitmap)
{
    if (painter_ && bitmap && !bitmap->Empty())
        painter_->drawImage(ToQRect(rect), bitmap->DrawnImage());
}

// --- TBitmap ---

TBitmap::TBitmap() : image_(std::make_unique<QImage>()) {}
TBitmap::~TBitmap() = default;

void TBitmap::LoadFromFile(const AnsiString& fileName)
{
    const std::string bytes = rtl::ReadWholeFile(fileName);
    // Decoding goes into a local image, so a failure throws before the current picture is touched.
    QImage image;
    const auto* data = reinterpret_cast<const uchar*>(bytes.data());
    // loadFromData is given an int length, so the size is capped before the cast to keep it from
    // turning negative.
    const int size = int(std::min<size_t>(bytes.size(), size_t(INT32_MAX)));
    if (!image.loadFromData(data, size)) {
        const AnsiString ext = LowerCase(ExtractFileExt(fileName));
        const char* format = ext == ".bmp" ? "BMP" : ext == ".png" ? "PNG" : nullptr;
        if (!format || !image.loadFromData(data, size, format)) {
            throw EInvalidGraphic("\"" + fileName + "\" is not a valid bitmap or PNG picture");
        }
    }
    setImage(image);
}

void TBitmap::Assign(const TBitmap* other) { setImage(other ? other->Image() : QImage()); }

void TBitmap::AssignSection(const TBitmap* source, const TRect& rect)
{
    const QRect part = source ? QRect(rect.Left, rect.Top, rect.Width(), rect.Height())
                                    .intersected(source->Image().rect())
                              : QRect();
    // copy makes a separate image before setImage replaces anything, so a bitmap can take a
    // section of itself.
    setImage(part.isEmpty() ? QImage() : source->Image().copy(part));
}

void TBitmap::setTransparent(bool on)
{
    if (on == transparent_) return;
    transparent_ = on;
    Changed();
}

const QImage& TBitmap::DrawnImage() const
{
    // An image with an alpha channel is returned untouched, whatever transparent_ says; a null one
    // has no corner pixel to read.
    if (!transparent_ || image_->isNull() || image_->hasAlphaChannel()) return *image_;
    if (!drawn_) {
        const QRgb key = image_->pixel(0, image_->height() - 1);
        drawn_ = std::make_unique<QImage>(detail::WithoutColour(*image_, key));
    }
    return *drawn_;
}

void TBitmap::Changed()
{
    // The cached form must go before the handler runs, or a handler that draws at once would get
    // the old picture.
    drawn_.reset();
    if (OnChange) OnChange(this);
}

bool TBitmap::Empty() const { return image_->isNull(); }
int TBitmap::Width() const { return image_->width(); }
int TBitmap::Height() const { return image_->height(); }

TColor TBitmap::Pixel(int x, int y) const
{
    if (!image_->valid(x, y)) return clNone;
    const QRgb rgb = image_->pixel(x, y);
    // Red sits in the lowest byte: red 255, green 128, blue 0 gives 255 + 32768 = 33023.
    return TColor(qRed(rgb) | (qGreen(rgb) << 8) | (qBlue(rgb) << 16));
}

void TBitmap::setImage(const QImage& image)
{
    *image_ = image;
    Changed();
}

// --- TPicture ---

TPicture::TPicture()
{
    // OnChange is looked up when the event fires, so a handler assigned to the picture later is
    // still called.
    bitmap_.OnChange = [this](TObject*) {
        if (OnChange) OnChange(this);
    };
}

TPicture::~TPicture() = default;

double ContrastRatio(TColor a, TColor b)
{
    const auto luminance = [](TColor c) {
        const QColor q = detail::ToQColor(c);
        const auto linear = [](int v) {
            const double s = v / 255.0;
            // Undoes the sRGB curve, as luminance is a weighted sum of linear light and not of the
            // stored channel values.
            return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(q.red()) + 0.7152 * linear(q.green()) + 0.0722 * linear(q.blue());
    };
    const double la = luminance(a), lb = luminance(b);
    // Larger over smaller makes the order of the arguments irrelevant. The 0.05 keeps the divisor
    // above zero: white on black gives 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TColor ReadableTextColor(TColor background)
{
    // A tie goes to black. On a grey of 128 the luminance is about 0.216, so black scores about
    // 5.3 and white about 3.9, and black is chosen.
    return ContrastRatio(clBlack, background) >= ContrastRatio(clWhite, background) ? clBlack
                                                                                    : clWhite;
}

}  // namespace vcl
