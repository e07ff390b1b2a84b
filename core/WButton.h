#pragma once
#include "core/PictureControl.h"

// Where a picture button's caption stands relative to its picture.
enum TCaptionLayout { loTop, loLeft, loBottom, loRight };

// The picture button of the forms: a frame of its strip (normal, mouse over, pressed, disabled)
// with a caption beside it, drawn in the control's font, and keyboard focus (TabStop on from
// construction). A state whose frame the strip lacks draws the normal one; a strip of more than
// four square frames counts as one. OnClick fires on the release of a click inside it and on
// Return while it has the focus; it shows a pressed border while pressed and a rounded focus
// border while focused.
class TwButton : public TPictureControl<vcl::TCustomControl> {
public:
    explicit TwButton(vcl::TComponent* owner);

    TCaptionLayout Layout() const { return FLayout; }
    void setLayout(TCaptionLayout layout);

    // True shows the normal frame, false the disabled one; a disabled button ignores the mouse.
    void setEnabled(bool enabled) override;

    // The frame being drawn (0 normal, 1 mouse over, 2 pressed, 3 disabled).
    int State() const { return FState; }
    // Where the picture's top-left corner and the caption's go at the current size.
    vcl::TPoint PicturePos() const;
    vcl::TPoint CaptionPos() const;

protected:
    void Paint() override;
    vcl::TSize FittedSize() const override;
    void ApplyCaption() override;
    void ApplyFont() override;
    void MouseEnter() override { Track(kStateMouseOver); }
    void MouseLeave() override { Track(kStateNormal); }
    void MouseDown(vcl::TMouseButton, vcl::TShiftState, int, int) override { Track(kStatePressed); }
    // A release resets the state only while the button is shown: a click that hid it leaves it
    // as it was.
    void MouseUp(vcl::TMouseButton, vcl::TShiftState, int, int) override
    {
        if (Visible()) Track(kStateNormal);
    }
    void DoEnter() override;
    void DoExit() override;
    void KeyDown(unsigned short& key, vcl::TShiftState shift) override;
    void FontChanged() override;

private:
    vcl::TSize CaptionSize() const;
    void Place(vcl::TPoint* picture, vcl::TPoint* caption) const;
    void Track(int state);

    int FState = kStateNormal;
    bool FFocused = false;
    TCaptionLayout FLayout = loTop;
};
