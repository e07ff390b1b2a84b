#pragma once
#include "core/PictureControl.h"

// Where a picture button's caption stands relative to its picture.
enum TCaptionLayout { loTop, loLeft, loBottom, loRight };

// The picture button of the forms: a frame of its strip (normal, mouse over, pressed, disabled)
// with a caption beside it, drawn in the control's font, and keyboard focus. A state whose frame
// the strip lacks draws the normal one; a strip of more than four square frames counts as one.
// OnClick fires on the release of a click inside it and on Return while it has the focus; it
// shows a pressed border while pressed and a rounded focus border while focused.
class TwButton : public TPictureControl<vcl::TWinControl> {
public:
    explicit TwButton(vcl::TComponent* owner);

    TCaptionLayout Layout() const { return FLayout; }
    void setLayout(TCaptionLayout layout);

    // Whether Tab reaches the button (on from construction).
    bool TabStop() const { return FTabStop; }
    void setTabStop(bool on);

    // True shows the normal frame, false the disabled one; a disabled button ignores the mouse.
    void setEnabled(bool enabled) override;

    // The frame being drawn (0 normal, 1 mouse over, 2 pressed, 3 disabled).
    int State() const { return FState; }
    // Where the picture's top-left corner and the caption's go at the current size.
    QPoint PicturePos() const;
    QPoint CaptionPos() const;

protected:
    bool WidgetEvent(QObject* watched, QEvent* event) override;
    void Paint(QPainter& painter) override;
    QSize FittedSize() const override;
    void ApplyCaption() override;
    void ApplyFont() override;

private:
    QSize CaptionSize() const;
    void Place(QPoint* picture, QPoint* caption) const;

    int FState = kStateNormal;
    bool FFocused = false;
    bool FTabStop = true;
    TCaptionLayout FLayout = loTop;
};
