#pragma once
#include "core/PictureControl.h"

// A picture that shows one numbered frame of its strip, centred (the main window's login-status
// picture is one). Frames are numbered from 1; the strip's square frames are counted without the
// buttons' cap of four.
class TgImage : public TPictureControl<vcl::TGraphicControl> {
public:
    explicit TgImage(vcl::TComponent* owner);

    // A white and grey border around the control.
    bool Framed() const { return FFramed; }
    void setFramed(bool framed);

    // Shows frame n (1 to NoPic); false, changing nothing, for any other n.
    bool SetImageNo(int n);
    int GetImageNo() const { return FFrameIndex + 1; }

protected:
    void Paint() override;

private:
    int FFrameIndex = 0;
    bool FFramed = false;
};
