#pragma once
#include <QColor>
#include <QImage>
#include <QRect>
#include <QWidget>

#include <functional>

class QEvent;
class QPainter;

// The picture strip of the picture controls: one bitmap of up to four frames of equal width side
// by side (for buttons: normal, mouse over, pressed, disabled). A frame is drawn with the colour
// of its bottom-left pixel left out, so what lies under the control shows through there.
class TPictureStrip {
public:
    // The strip itself (the main window takes one button's strip this way).
    const QImage& Picture() const { return FImage; }

    // Takes a copy of picture and counts its frames when they are square: a strip of 100 x 25
    // gives 4. A strip narrower than two frames gives 1; one whose width is not a whole number of
    // square frames keeps the count (the one a form stored); a count above maxFrames (0: no cap)
    // gives 1. An empty picture keeps the count.
    void Assign(const QImage& picture, int maxFrames);

    int NoPic() const { return FNoPic; }
    // A count below 1 is taken as 1: there is always one frame to draw.
    void setNoPic(int count) { FNoPic = count < 1 ? 1 : count; }

    bool Empty() const { return FImage.isNull(); }
    int FrameWidth() const { return Empty() ? 0 : FImage.width() / FNoPic; }
    int Height() const { return Empty() ? 0 : FImage.height(); }

    // Frame index (0-based) with its top-left corner at (x, y). A frame that lies outside the
    // strip (an index at or beyond NoPic) draws nothing.
    void DrawFrame(QPainter& painter, int index, int x, int y) const;
    // The frame as drawn: the left-out colour made transparent. Null for a frame outside.
    QImage Frame(int index) const;

private:
    QImage FImage;
    int FNoPic = 1;
};

// The states of a picture button, which are also the frames it draws.
constexpr int kStateNormal = 0;
constexpr int kStateMouseOver = 1;
constexpr int kStatePressed = 2;
constexpr int kStateDisabled = 3;

// A state whose frame the strip lacks falls back to normal: the state itself is reset.
void FallBackToExistingFrame(int& state, int noPic);

// The mouse's effect on a picture button's state (enter, leave, press, release); true when the
// state changed and the button must repaint. releaseResets false leaves a release alone.
bool TrackButtonMouse(const QEvent& event, int& state, bool releaseResets = true);

// The widget the picture controls paint on: no background of its own, painted by the control.
class TPictureSurface : public QWidget {
public:
    explicit TPictureSurface(std::function<void(QPainter&)> paint) : FPaint(std::move(paint)) {}

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<void(QPainter&)> FPaint;
};

// The pens of the pressed, focus and frame borders.
inline const QColor kBorderGrey{128, 128, 128};
inline const QColor kBorderWhite{255, 255, 255};

// The rectangle QPainter outlines where the class library's Rectangle (x1, y1, x2, y2) does: the
// right and bottom edges excluded.
inline QRect OutlineRect(int x1, int y1, int x2, int y2)
{
    return QRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1);
}
