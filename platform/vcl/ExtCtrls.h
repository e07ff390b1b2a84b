#pragma once
#include "platform/vcl/Controls.h"

class QTimer;

namespace vcl {

enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };

// A panel: a parent for other controls that shows its caption in the middle.
class TPanel : public TWinControl {
public:
    explicit TPanel(TComponent* owner);

    TBevelCut BevelOuter() const { return bevelOuter_; }
    void setBevelOuter(TBevelCut bevel);
    TAlignment Alignment() const { return alignment_; }
    void setAlignment(TAlignment alignment);

protected:
    void ApplyCaption() override;

private:
    TBevelCut bevelOuter_ = bvRaised;
    TAlignment alignment_ = taCenter;
};

// A timer on the GUI thread: OnTimer every Interval milliseconds while Enabled (the default)
// and Interval > 0. Setting Enabled or Interval restarts the count. Setting them from another
// thread takes effect on the GUI thread.
class TTimer : public TComponent {
public:
    explicit TTimer(TComponent* owner);
    ~TTimer() override;

    bool Enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    unsigned Interval() const { return interval_; }
    void setInterval(unsigned ms);

    TNotifyEvent OnTimer;

private:
    void Apply();
    QTimer* timer_;
    bool enabled_ = true;
    unsigned interval_ = 1000;
};

}  // namespace vcl
