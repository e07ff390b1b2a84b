#pragma once
#include "core/PictureControl.h"

// The border a picture-only button draws while pressed.
enum TPressState { psNone, psRectangle, psRoundRect, psEllipse };

// A picture-only button without focus. It draws one frame of its strip, centred: normal, mouse
// over, pressed or disabled; a state whose frame the strip lacks draws the normal one. A strip of
// more than four square frames counts as one. OnClick fires on the release of a click inside it.
class TgButton : public TPictureControl<vcl::TGraphicControl> {
public:
    explicit TgButton(vcl::TComponent* owner);

    TPressState PressState() const { return FPressState; }
    void setPressState(TPressState state);

    // True shows the normal frame, false the disabled one; a disabled button ignores the mouse.
    void setEnabled(bool enabled) override;

    // The frame being drawn (0 normal, 1 mouse over, 2 pressed, 3 disabled).
    int State() const { return FState; }

protected:
    void Paint() override;
    void MouseEnter() override { Track(kStateMouseOver); }
    void MouseLeave() override { Track(kStateNormal); }
    void MouseDown(vcl::TMouseButton, vcl::TShiftState, int, int) override { Track(kStatePressed); }
    void MouseUp(vcl::TMouseButton, vcl::TShiftState, int, int) override { Track(kStateNormal); }

private:
    void Track(int state);

    int FState = kStateNormal;
    TPressState FPressState = psNone;
};
