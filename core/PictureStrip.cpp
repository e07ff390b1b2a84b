#include "core/PictureStrip.h"

void TPictureStrip::Assign(const vcl::TBitmap& picture, int maxFrames)
{
    FImage.Assign(&picture);
    FFrames.clear();
    if (Empty()) return;
    const int w = FImage.Width();
    const int h = FImage.Height();
    if (w < h || w / h < 2) FNoPic = 1;
    if (w % h != 0) return;  // frames are not square: the count stays as set
    const int count = w / h;
    FNoPic = maxFrames > 0 && count > maxFrames ? 1 : count;
}

void TPictureStrip::setNoPic(int count)
{
    FNoPic = count < 1 ? 1 : count;
    FFrames.clear();
}

const vcl::TBitmap* TPictureStrip::Frame(int index) const
{
    const int fw = FrameWidth();
    if (fw == 0 || index < 0 || index >= FNoPic) return nullptr;
    if (FFrames.empty()) FFrames.resize(size_t(FNoPic));
    std::unique_ptr<vcl::TBitmap>& frame = FFrames[size_t(index)];
    if (!frame) {
        frame = std::make_unique<vcl::TBitmap>();
        frame->AssignSection(&FImage, vcl::Rect(index * fw, 0, (index + 1) * fw, FImage.Height()));
        frame->setTransparent(true);
    }
    return frame.get();
}

void TPictureStrip::DrawFrame(vcl::TCanvas& canvas, int index, int x, int y) const
{
    if (const vcl::TBitmap* frame = Frame(index)) canvas.Draw(x, y, frame);
}

void FallBackToExistingFrame(int& state, int noPic)
{
    if (state >= noPic) state = kStateNormal;
}

bool SetButtonState(int& state, int next)
{
    if (next == state) return false;
    state = next;
    return true;
}
