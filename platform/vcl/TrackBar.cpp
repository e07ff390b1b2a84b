#include "platform/vcl/ComCtrls.h"

#include <QSlider>

#include <algorithm>

namespace vcl {

TTrackBar::TTrackBar(TComponent* owner) : TWinControl(owner, new QSlider(Qt::Horizontal))
{
    Slider()->setRange(0, 10);
    Slider()->setValue(0);
    Slider()->setPageStep(2);
    Slider()->setTickPosition(QSlider::TicksBelow);
    Slider()->setTickInterval(frequency_);
    Widget()->resize(150, 45);
    QObject::connect(Slider(), &QSlider::valueChanged, Widget(), [this] { Fire(OnChange); });
    AutoParent();
}

QSlider* TTrackBar::Slider() const { return static_cast<QSlider*>(Widget()); }

int TTrackBar::Min() const { return Slider() ? Slider()->minimum() : 0; }
int TTrackBar::Max() const { return Slider() ? Slider()->maximum() : 0; }
int TTrackBar::Position() const { return Slider() ? Slider()->value() : 0; }

// Qt moves the value into a new range itself and signals it, which is OnChange.
void TTrackBar::setMin(int value)
{
    if (Slider()) Slider()->setMinimum(value);
}

void TTrackBar::setMax(int value)
{
    if (Slider()) Slider()->setMaximum(value);
}

void TTrackBar::setPosition(int value)
{
    if (Slider()) Slider()->setValue(std::clamp(value, Min(), Max()));
}

void TTrackBar::setFrequency(int frequency)
{
    frequency_ = std::max(frequency, 1);
    if (Slider()) Slider()->setTickInterval(frequency_);
}

int TTrackBar::LineSize() const { return Slider() ? Slider()->singleStep() : 1; }

void TTrackBar::setLineSize(int size)
{
    if (Slider()) Slider()->setSingleStep(std::max(size, 1));
}

int TTrackBar::PageSize() const { return Slider() ? Slider()->pageStep() : 2; }

void TTrackBar::setPageSize(int size)
{
    if (Slider()) Slider()->setPageStep(std::max(size, 1));
}

void TTrackBar::setOrientation(TTrackBarOrientation orientation)
{
    orientation_ = orientation;
    if (!Slider()) return;
    Slider()->setOrientation(orientation == trVertical ? Qt::Vertical : Qt::Horizontal);
    // The class library's vertical track bar has its minimum at the top.
    Slider()->setInvertedAppearance(orientation == trVertical);
}

void TTrackBar::setTickStyle(TTickStyle style)
{
    tickStyle_ = style;
    if (Slider()) {
        Slider()->setTickPosition(style == tsNone ? QSlider::NoTicks : QSlider::TicksBelow);
    }
}

}  // namespace vcl
