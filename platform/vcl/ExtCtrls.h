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

// --- Shapes, bevels, pictures, radio groups, splitters ---
#include "platform/vcl/Graphics.h"

#include <algorithm>
#include <memory>

class QButtonGroup;
class QGridLayout;
class QGroupBox;

namespace vcl {

enum TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };
enum TBevelStyle { bsLowered, bsRaised };

// A sunken or raised box, frame or line. Draws only; a mouse release fires OnClick.
class TBevel : public TControl {
public:
    explicit TBevel(TComponent* owner);

    TBevelShape Shape() const { return shape_; }
    void setShape(TBevelShape shape);
    TBevelStyle Style() const { return style_; }
    void setStyle(TBevelStyle style);

private:
    void Paint(QPainter& painter);
    TBevelShape shape_ = bsBox;
    TBevelStyle style_ = bsLowered;
};

enum TShapeType { stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle };

// A filled figure: the Brush fills it, the Pen draws its outline; setting either repaints it.
// Square and circle kinds take the smaller side and sit in the middle.
class TShape : public TControl {
public:
    explicit TShape(TComponent* owner);

    TShapeType Shape() const { return shape_; }
    void setShape(TShapeType shape);
    TBrush* Brush() { return &brush_; }
    TPen* Pen() { return &pen_; }

private:
    void Paint(QPainter& painter);
    TShapeType shape_ = stRectangle;
    TBrush brush_;
    TPen pen_;
};

// A picture. Stretch scales it to the control; Proportional keeps its aspect while scaling
// (and alone shrinks a picture larger than the control, never enlarging one); Center puts it in
// the middle, otherwise it sits at the top left. Transparent leaves the pixels of the bitmap's
// bottom-left colour undrawn (a PNG's own transparency always holds). A mouse release fires
// OnClick.
class TImage : public TControl {
public:
    explicit TImage(TComponent* owner);
    ~TImage() override;

    TPicture* Picture() { return &picture_; }
    bool Stretch() const { return stretch_; }
    void setStretch(bool on);
    bool Proportional() const { return proportional_; }
    void setProportional(bool on);
    bool Center() const { return center_; }
    void setCenter(bool on);
    bool Transparent() const { return transparent_; }
    void setTransparent(bool on);

    // Where the picture lands in the control, as painted now (empty when there is none).
    TRect DestRect() const;

private:
    void Paint(QPainter& painter);
    void PictureChanged();
    TPicture picture_;
    std::unique_ptr<QImage> masked_;  // the picture with its transparent colour taken out
    bool stretch_ = false;
    bool proportional_ = false;
    bool center_ = false;
    bool transparent_ = false;
};

// A group box of radio buttons, one per item, laid out in Columns (filled column by column).
// ItemIndex set from code fires OnClick when it selects another button, as an operator's choice
// does; -1 unchecks all and fires nothing. Changing Items keeps ItemIndex (held below Count) and
// fires nothing.
class TRadioGroup : public TWinControl {
public:
    explicit TRadioGroup(TComponent* owner);
    ~TRadioGroup() override;

    TStrings* Items() const { return items_.get(); }
    int ItemIndex() const { return itemIndex_; }
    void setItemIndex(int index);
    // At least 1.
    int Columns() const { return columns_; }
    void setColumns(int columns);
    // The radio button of an item (nullptr when out of range), for tests and the inspector.
    QWidget* Buttons(int index) const;

protected:
    void ApplyCaption() override;

private:
    friend class RadioItems;
    QGroupBox* Group() const;
    void Rebuild();
    void ButtonToggled(int index, bool on);
    std::unique_ptr<TStrings> items_;
    QButtonGroup* group_ = nullptr;
    QGridLayout* layout_ = nullptr;
    int itemIndex_ = -1;
    int columns_ = 1;
    bool quiet_ = false;
};

using TCanResizeEvent = std::function<void(TObject* Sender, int& NewSize, bool& Accept)>;

// A bar the operator drags to resize the control beside it. Its Align (alLeft until set) names the
// control: the one aligned the same way whose edge meets the splitter's on the side it is aligned
// from (for alLeft, the alLeft control whose right edge is the splitter's left). An alLeft or
// alRight splitter moves sideways, an alTop or alBottom one vertically; one aligned otherwise
// resizes nothing. The neighbour is never made smaller than MinSize. OnCanResize may change or
// refuse each new size; OnMoved fires once when a drag that resized ends.
class TSplitter : public TControl {
public:
    explicit TSplitter(TComponent* owner);

    int MinSize() const { return minSize_; }
    void setMinSize(int size) { minSize_ = std::max(size, 1); }
    bool Beveled() const { return beveled_; }
    void setBeveled(bool on);

    // The control it resizes now (nullptr when none touches it).
    TControl* ResizeControl() const;

    TNotifyEvent OnMoved;
    TCanResizeEvent OnCanResize;

protected:
    bool WidgetEvent(QObject* watched, QEvent* event) override;

private:
    bool Vertical() const { return Align() == alLeft || Align() == alRight; }
    bool StillBeside(const TControl* control) const;
    void Paint(QPainter& painter);
    TControl* dragging_ = nullptr;
    int dragStart_ = 0;  // global mouse position along the drag axis
    int startSize_ = 0;
    bool moved_ = false;
    int minSize_ = 30;
    bool beveled_ = false;
};

}  // namespace vcl
