#pragma once
#include "platform/vcl/Graphics.h"

#include <memory>
#include <vector>

// The picture strip of the picture controls: one bitmap of up to four frames of equal width side
// by side (for buttons: normal, mouse over, pressed, disabled). A frame is drawn with the colour
// of its bottom-left pixel left out, so what lies under the control shows through there.
class TPictureStrip {
public:
    // The strip itself (the main window takes one button's strip this way).
    const vcl::TBitmap& Picture() const { return FImage; }

    // Takes a copy of picture and counts its frames when they are square: a strip of 100 x 25
    // gives 4. A strip narrower than two frames gives 1; one whose width is not a whole number of
    // square frames keeps the count (the one a form stored); a count above maxFrames (0: no cap)
    // gives 1. An empty picture keeps the count.
    void Assign(const vcl::TBitmap& picture, int maxFrames);

    int NoPic() const { return FNoPic; }
    // A count below 1 is taken as 1: there is always one frame to draw.
    void setNoPic(int count);

    bool Empty() const { return FImage.Empty(); }
    int FrameWidth() const { return Empty() ? 0 : FImage.Width() / FNoPic; }
    int Height() const { return Empty() ? 0 : FImage.Height(); }

    // Frame index (0-based) with its top-left corner at (x, y). A frame that lies outside the
    // strip (an index at or beyond NoPic) draws nothing.
    void DrawFrame(vcl::TCanvas& canvas, int index, int x, int y) const;
    // The frame as drawn (transparent in its bottom-left colour); nullptr for a frame outside.
    const vcl::TBitmap* Frame(int index) const;

private:
    vcl::TBitmap FImage;
    int FNoPic = 1;
    // Cut from the strip on first use, dropped when the strip or the count changes.
    mutable std::vector<std::unique_ptr<vcl::TBitmap>> FFrames;
};

// The states of a picture button, which are also the frames it draws.
constexpr int kStateNormal = 0;
constexpr int kStateMouseOver = 1;
constexpr int kStatePressed = 2;
constexpr int kStateDisabled = 3;

// A state whose frame the strip lacks falls back to normal: the state itself is reset.
void FallBackToExistingFrame(int& state, int noPic);

// Moves a picture button to the state the mouse gives it (over on enter, normal on leave and
// release, pressed on a press); true when it changed and the button must repaint.
bool SetButtonState(int& state, int next);

// The pens of the pressed, focus and frame borders.
constexpr vcl::TColor kBorderGrey = vcl::clGray;
constexpr vcl::TColor kBorderWhite = vcl::clWhite;
