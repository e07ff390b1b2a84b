#include "platform/vcl/ComCtrls.h"

#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Strings.h"

#include <QBoxLayout>
#include <QEvent>
#include <QKeyEvent>
#include <QToolButton>

#include <algorithm>

namespace vcl {
namespace {

class ArrowKeyFilter : public QObject {
public:
    explicit ArrowKeyFilter(TUpDown* upDown) : upDown_(upDown) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || !upDown_->ArrowKeys()) return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Up && key != Qt::Key_Down) return false;
        upDown_->ClickButton(key == Qt::Key_Up ? btNext : btPrev);
        return true;
    }

private:
    TUpDown* upDown_;
};

}  // namespace

TUpDown::TUpDown(TComponent* owner)
    : TWinControl(owner, new QWidget), keys_(std::make_unique<ArrowKeyFilter>(this))
{
    up_ = new QToolButton(Widget());
    down_ = new QToolButton(Widget());
    up_->setAutoRepeat(true);
    down_->setAutoRepeat(true);
    auto* layout = new QBoxLayout(QBoxLayout::TopToBottom, Widget());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(up_);
    layout->addWidget(down_);
    setOrientation(udVertical);
    QObject::connect(up_, &QToolButton::clicked, Widget(), [this] { ClickButton(btNext); });
    QObject::connect(down_, &QToolButton::clicked, Widget(), [this] { ClickButton(btPrev); });
    Widget()->resize(17, 24);
    AutoParent();
}

TUpDown::~TUpDown()
{
    if (associateWidget_) associateWidget_->removeEventFilter(keys_.get());
}

void TUpDown::setOrientation(TUDOrientation orientation)
{
    orientation_ = orientation;
    auto* layout = static_cast<QBoxLayout*>(Widget()->layout());
    const bool vertical = orientation == udVertical;
    // Horizontal: the "up" (next) arrow on the right, as there.
    layout->setDirection(vertical ? QBoxLayout::TopToBottom : QBoxLayout::RightToLeft);
    up_->setArrowType(vertical ? Qt::UpArrow : Qt::RightArrow);
    down_->setArrowType(vertical ? Qt::DownArrow : Qt::LeftArrow);
}

void TUpDown::setMin(int value)
{
    min_ = value;
    if (max_ < min_) max_ = min_;
    position_ = std::clamp(position_, min_, max_);
    UpdateAssociate();
}

void TUpDown::setMax(int value)
{
    max_ = value;
    if (min_ > max_) min_ = max_;
    position_ = std::clamp(position_, min_, max_);
    UpdateAssociate();
}

TWinControl* TUpDown::Associate() const
{
    return associateWidget_ && !associate_->Destroying() ? associate_ : nullptr;
}

int TUpDown::Position() const
{
    // The associate's text is the position, as the operator may have typed it.
    if (TWinControl* edit = Associate()) {
        AnsiString text = edit->Text();
        text.erase(std::remove(text.begin(), text.end(), rtl::FormatSettings.ThousandSeparator),
                   text.end());
        int value = 0;
        if (TryStrToInt(Trim(text), value)) return std::clamp(value, min_, max_);
    }
    return position_;
}

void TUpDown::setPosition(int value)
{
    position_ = std::clamp(value, min_, max_);
    UpdateAssociate();
}

void TUpDown::setThousands(bool on)
{
    thousands_ = on;
    UpdateAssociate();
}

AnsiString TUpDown::PositionText() const
{
    AnsiString digits = IntToStr(position_ < 0 ? -static_cast<long long>(position_) : position_);
    if (thousands_) {
        for (int i = int(digits.size()) - 3; i > 0; i -= 3) {
            digits.insert(size_t(i), 1, rtl::FormatSettings.ThousandSeparator);
        }
    }
    return position_ < 0 ? "-" + digits : digits;
}

void TUpDown::UpdateAssociate()
{
    if (TWinControl* edit = Associate()) {
        const AnsiString text = PositionText();
        if (edit->Text() != text) edit->setText(text);
    }
}

void TUpDown::setAssociate(TWinControl* edit)
{
    if (edit == this) return;
    if (associateWidget_) associateWidget_->removeEventFilter(keys_.get());
    associate_ = edit;
    associateWidget_ = edit ? edit->Widget() : nullptr;
    if (!edit) return;
    edit->Widget()->installEventFilter(keys_.get());
    // The up-down takes the right end of the edit, as the platform's aligned up-down does.
    if (edit->Parent() && edit->Parent() != Parent()) setParent(edit->Parent());
    const int width = Width();
    edit->setWidth(std::max(edit->Width() - width, 0));
    SetBounds(edit->Left() + edit->Width(), edit->Top(), width, edit->Height());
    UpdateAssociate();
}

void TUpDown::ClickButton(TUDBtnType button)
{
    if (Destroying() || !Enabled()) return;
    const int from = Position();
    const bool upward = button == btNext;
    long long next = static_cast<long long>(from) + (upward ? increment_ : -increment_);
    if (next > max_) next = wrap_ ? min_ : max_;
    if (next < min_) next = wrap_ ? max_ : min_;
    bool allow = true;
    if (OnChanging) OnChanging(this, allow);
    if (OnChangingEx && !Destroying()) {
        OnChangingEx(this, allow, static_cast<short>(next), upward ? updUp : updDown);
    }
    if (Destroying()) return;
    if (allow) {
        position_ = int(next);
        UpdateAssociate();
    } else {
        position_ = from;
    }
    if (OnClick && !Destroying()) OnClick(this, button);
}

}  // namespace vcl
