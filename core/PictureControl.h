#pragma once
#include "core/PictureStrip.h"
#include "platform/vcl/Controls.h"

#include <QPainter>

// What the picture controls share over their class-library base (vcl::TControl for the
// focus-less ones, vcl::TWinControl for the focusable button): the strip, its frame count and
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
    const QImage& Picture() const { return FStrip.Picture(); }
    // Takes a copy; square frames are counted, see TPictureStrip::Assign.
    void setPicture(const QImage& picture)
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
    TPictureControl(vcl::TComponent* owner, int maxFrames)
        : Base(owner, new TPictureSurface([this](QPainter& p) { Paint(p); })), FMaxFrames(maxFrames)
    {
    }

    virtual void Paint(QPainter& painter) = 0;

    // With AutoResize, the size that fits; the default fits one frame.
    virtual QSize FittedSize() const { return QSize(FStrip.FrameWidth(), FStrip.Height()); }

    // After a change that can move or resize what is drawn.
    void Changed()
    {
        if (FAutoResize) {
            const QSize s = FittedSize();
            this->SetBounds(this->Left(), this->Top(), s.width(), s.height());
        }
        this->Repaint();
    }

    // Draws the frame centred, as the focus-less controls place it.
    void DrawCentred(QPainter& painter, int index) const
    {
        FStrip.DrawFrame(painter, index, (this->Width() - FStrip.FrameWidth()) / 2,
                         (this->Height() - FStrip.Height()) / 2);
    }

    TPictureStrip FStrip;
    bool FAutoResize = false;

private:
    int FMaxFrames;
};
