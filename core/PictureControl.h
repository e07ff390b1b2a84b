#pragma once
#include "core/PictureStrip.h"
#include "platform/vcl/Controls.h"

// What the picture controls share over their painted base (vcl::TGraphicControl for the
// focus-less ones, vcl::TCustomControl for the focusable button): the strip, its frame count and
// automatic sizing. Each control paints itself in Paint.
template <class Base>
class TPictureControl : public Base {
public:
    int NoPic() const { return FStrip.NoPic(); }
    // Stores the count (below 1 taken as 1) and repaints.
    void setNoPic(int count)
    {
        FStrip.setNoPic(count);
        Changed();
    }
    const vcl::TBitmap& Picture() const { return FStrip.Picture(); }
    // Takes a copy; square frames are counted, see TPictureStrip::Assign.
    void setPicture(const vcl::TBitmap& picture)
    {
        FStrip.Assign(picture, FMaxFrames);
        Changed();
    }
    bool AutoResize() const { return FAutoResize; }
    void setAutoResize(bool on)
    {
        FAutoResize = on;
        Changed();
    }

protected:
    // maxFrames: a counted frame number above it gives 1 (0: no cap).
    TPictureControl(vcl::TComponent* owner, int maxFrames) : Base(owner), FMaxFrames(maxFrames) {}

    // With AutoResize, the size that fits; the default fits one frame.
    virtual vcl::TSize FittedSize() const { return {FStrip.FrameWidth(), FStrip.Height()}; }

    // After a change that can move or resize what is drawn.
    void Changed()
    {
        if (FAutoResize) {
            const vcl::TSize s = FittedSize();
            this->SetBounds(this->Left(), this->Top(), s.cx, s.cy);
        }
        this->Repaint();
    }

    // Draws the frame centred, as the focus-less controls place it.
    void DrawCentred(int index)
    {
        FStrip.DrawFrame(*this->Canvas(), index, (this->Width() - FStrip.FrameWidth()) / 2,
                         (this->Height() - FStrip.Height()) / 2);
    }

    // A white and a grey outline, the first inset by one pixel: shape(canvas, x1, y1, x2, y2)
    // draws one outline (a Rectangle, RoundRect or Ellipse).
    template <class Shape>
    void DrawBorder(vcl::TColor inner, vcl::TColor outer, Shape shape)
    {
        vcl::TCanvas& canvas = *this->Canvas();
        canvas.Brush()->setStyle(vcl::bsClear);
        canvas.Pen()->setColor(inner);
        shape(canvas, 1, 1, this->Width(), this->Height());
        canvas.Pen()->setColor(outer);
        shape(canvas, 0, 0, this->Width() - 1, this->Height() - 1);
    }

    TPictureStrip FStrip;
    bool FAutoResize = false;

private:
    int FMaxFrames;
};
