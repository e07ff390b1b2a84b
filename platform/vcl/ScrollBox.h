#pragma once
#include "platform/vcl/Forms.h"

#include <memory>

class QScrollArea;
class QScrollBar;

namespace vcl {

// One scroll bar of a scroll box: Position is how far the contents are scrolled, Range how far
// they reach.
class TControlScrollBar {
public:
    int Position() const;
    void setPosition(int position);
    int Range() const;
    // Shown now (the contents reach beyond the box along it).
    bool IsScrollBarVisible() const;

private:
    friend class TScrollBox;
    explicit TControlScrollBar(QScrollBar* bar) : bar_(bar) {}
    QScrollBar* bar_;
};

// A box whose controls may reach beyond it: with AutoScroll (the default) scroll bars appear as
// soon as a control lies outside the visible part, and follow the controls as they move, grow or
// hide. Positions of the controls on it are within its scrolled contents.
class TScrollBox : public TWinControl {
public:
    explicit TScrollBox(TComponent* owner);
    ~TScrollBox() override;

    QWidget* ClientWidget() const override { return content_; }

    bool AutoScroll() const { return autoScroll_; }
    void setAutoScroll(bool on);
    // bsNone or bsSingle (the default).
    TFormBorderStyle BorderStyle() const { return borderStyle_; }
    void setBorderStyle(TFormBorderStyle style);
    TControlScrollBar* HorzScrollBar() { return &horz_; }
    TControlScrollBar* VertScrollBar() { return &vert_; }
    // Scrolls so that the control (on this box) is visible.
    void ScrollInView(TControl* control);

    QScrollArea* Area() const;

protected:
    void InsertChildWidget(TControl* child) override;
    void RemoveChildWidget(TControl* child) override;

private:
    friend class ScrollTracker;
    void UpdateRange();
    QWidget* content_;
    std::unique_ptr<QObject> tracker_;
    TControlScrollBar horz_;
    TControlScrollBar vert_;
    TFormBorderStyle borderStyle_ = bsSingle;
    bool autoScroll_ = true;
};

}  // namespace vcl
