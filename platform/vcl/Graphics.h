#pragma once
#include "platform/vcl/Classes.h"
#include "platform/vcl/UITypes.h"

#include <memory>
#include <optional>
#include <stdexcept>

class QFont;
class QImage;
class QPainter;

// Pens, brushes, canvases and pictures.
//
// A canvas draws only while its control paints (a grid's OnDrawCell, for example); outside that
// its drawing calls do nothing, while its brush, pen and font settings are kept. Pictures load
// Windows bitmaps (.bmp) and PNG files; a file that cannot be read raises EFOpenError, one that
// is not a picture of a known kind raises EInvalidGraphic, and the picture is left as it was.
namespace vcl {

struct TPoint {
    int X = 0;
    int Y = 0;
    bool operator==(const TPoint&) const = default;
};

struct TSize {
    int cx = 0;
    int cy = 0;
    bool operator==(const TSize&) const = default;
};

struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool operator==(const TRect&) const = default;
};

inline TRect Rect(int left, int top, int right, int bottom) { return {left, top, right, bottom}; }

class EInvalidGraphic : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum TBrushStyle {
    bsSolid,
    bsClear,
    bsHorizontal,
    bsVertical,
    bsFDiagonal,
    bsBDiagonal,
    bsCross,
    bsDiagCross
};
enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear };

// OnChange fires whenever a property is set, so the control using it repaints.
class TBrush : public TObject {
public:
    TColor Color() const { return color_; }
    void setColor(TColor color);
    TBrushStyle Style() const { return style_; }
    void setStyle(TBrushStyle style);

    TNotifyEvent OnChange;

private:
    void Changed();
    TColor color_ = clWhite;
    TBrushStyle style_ = bsSolid;
};

class TPen : public TObject {
public:
    TColor Color() const { return color_; }
    void setColor(TColor color);
    // At least 1.
    int Width() const { return width_; }
    void setWidth(int width);
    TPenStyle Style() const { return style_; }
    void setStyle(TPenStyle style);

    TNotifyEvent OnChange;

private:
    void Changed();
    TColor color_ = clBlack;
    int width_ = 1;
    TPenStyle style_ = psSolid;
};

// The font a canvas writes with; what is not set (name, size, style) stays the control's.
class TCanvasFont : public TObject {
public:
    TColor Color() const { return color_; }
    void setColor(TColor color) { color_ = color; }
    // Points; 0 keeps the control's size.
    int Size() const { return size_; }
    void setSize(int points) { size_ = points; }
    AnsiString Name() const { return name_; }
    void setName(const AnsiString& name) { name_ = name; }
    unsigned Style() const { return style_.value_or(0); }  // fsBold | fsItalic | ... (Controls.h)
    void setStyle(unsigned style) { style_ = style; }
    bool StyleSet() const { return style_.has_value(); }

private:
    TColor color_ = clWindowText;
    int size_ = 0;
    AnsiString name_;
    std::optional<unsigned> style_;
};

class TBitmap;
class TControl;

class TCanvas : public TObject {
public:
    // control: whose font the canvas writes and measures with (none: the application's).
    explicit TCanvas(const TControl* control = nullptr);
    ~TCanvas() override;

    TBrush* Brush() { return &brush_; }
    TPen* Pen() { return &pen_; }
    TCanvasFont* Font() { return &font_; }
    TPoint PenPos() const { return penPos_; }

    void FillRect(const TRect& rect);
    void FrameRect(const TRect& rect);
    void Rectangle(const TRect& rect);
    void Rectangle(int left, int top, int right, int bottom)
    {
        Rectangle(Rect(left, top, right, bottom));
    }
    void RoundRect(int left, int top, int right, int bottom, int x3, int y3);
    void Ellipse(int left, int top, int right, int bottom);
    void MoveTo(int x, int y) { penPos_ = {x, y}; }
    void LineTo(int x, int y);
    void TextOut(int x, int y, const AnsiString& text);
    // Text at (x, y) clipped to rect, the rect filled with the brush first.
    void TextRect(const TRect& rect, int x, int y, const AnsiString& text);
    int TextWidth(const AnsiString& text) const;
    int TextHeight(const AnsiString& text) const;
    // A Transparent bitmap leaves its transparent colour undrawn.
    void Draw(int x, int y, const TBitmap* bitmap);
    void StretchDraw(const TRect& rect, const TBitmap* bitmap);

    // The layer's painting code: draw on painter until EndPaint.
    void BeginPaint(QPainter* painter);
    void EndPaint();
    QPainter* Painter() const { return painter_; }

private:
    bool PreparePen() const;
    bool PrepareBrush() const;
    void PrepareFont() const;
    QFont EffectiveFont() const;
    const TControl* control_;
    QPainter* painter_ = nullptr;
    TBrush brush_;
    TPen pen_;
    TCanvasFont font_;
    TPoint penPos_;
};

// The contrast ratio of two colours by their relative luminance (1 for the same colour, 21 for
// black on white), as readability guidelines measure text on its background.
double ContrastRatio(TColor a, TColor b);
// Black or white, whichever reads better on the background: for text whose colour the design
// leaves to the background it is drawn on.
TColor ReadableTextColor(TColor background);

class TBitmap : public TObject {
public:
    TBitmap();
    ~TBitmap() override;

    // A .bmp or .png file (by its content; the extension only where the content says nothing).
    void LoadFromFile(const AnsiString& fileName);
    void Assign(const TBitmap* other);
    // Takes the part of source inside rect (clipped to source; empty when nothing is left).
    void AssignSection(const TBitmap* source, const TRect& rect);
    bool Empty() const;
    int Width() const;
    int Height() const;
    // Reads the colour of a pixel (clNone outside the picture).
    TColor Pixel(int x, int y) const;

    // Drawn transparent, the pixels of TransparentColor are left out; that colour is the
    // bottom-left pixel's, as the class library's automatic mode takes it. A picture with
    // transparency of its own (PNG) keeps it either way.
    bool Transparent() const { return transparent_; }
    void setTransparent(bool on);
    TColor TransparentColor() const { return Pixel(0, Height() - 1); }

    const QImage& Image() const { return *image_; }
    // The image as drawn: with the transparent colour taken out when Transparent.
    const QImage& DrawnImage() const;
    void setImage(const QImage& image);

    TNotifyEvent OnChange;

private:
    void Changed();
    std::unique_ptr<QImage> image_;
    mutable std::unique_ptr<QImage> drawn_;  // the transparent form, made on first use
    bool transparent_ = false;
};

// A picture: the bitmap of an image control or a speed button's glyph.
class TPicture : public TObject {
public:
    TPicture();
    ~TPicture() override;

    TBitmap* Bitmap() { return &bitmap_; }
    const TBitmap* Bitmap() const { return &bitmap_; }
    void LoadFromFile(const AnsiString& fileName) { bitmap_.LoadFromFile(fileName); }
    void Assign(const TPicture* other) { bitmap_.Assign(other ? &other->bitmap_ : nullptr); }
    bool Empty() const { return bitmap_.Empty(); }
    int Width() const { return bitmap_.Width(); }
    int Height() const { return bitmap_.Height(); }

    TNotifyEvent OnChange;

private:
    TBitmap bitmap_;
};

}  // namespace vcl
