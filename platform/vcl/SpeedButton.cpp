#include "platform/vcl/Buttons.h"

#include "platform/vcl/Convert.h"
#include "platform/vcl/Internal.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QToolButton>

namespace vcl {

TSpeedButton::TSpeedButton(TComponent* owner) : TControl(owner, new QToolButton)
{
    glyph_.OnChange = [this](TObject*) { ApplyGlyph(); };
    Button()->setToolButtonStyle(Qt::ToolButtonTextOnly);
    QObject::connect(Button(), &QToolButton::clicked, Widget(), [this] { OperatorClick(); });
    Widget()->resize(23, 22);
    AutoParent();
}

QToolButton* TSpeedButton::Button() const { return static_cast<QToolButton*>(Widget()); }

void TSpeedButton::ApplyCaption()
{
    if (!Button()) return;
    Button()->setText(ToQ(Caption()));
    ApplyGlyph();
}

void TSpeedButton::ApplyGlyph()
{
    if (!Button()) return;
    if (glyph_.Empty()) {
        Button()->setIcon(QIcon());
        Button()->setToolButtonStyle(Qt::ToolButtonTextOnly);
        return;
    }
    Button()->setIcon(QIcon(QPixmap::fromImage(glyph_.Image())));
    Button()->setIconSize(QSize(glyph_.Width(), glyph_.Height()));
    if (Caption().empty()) {
        Button()->setToolButtonStyle(Qt::ToolButtonIconOnly);
    } else {
        Button()->setToolButtonStyle(layout_ == blGlyphTop || layout_ == blGlyphBottom
                                         ? Qt::ToolButtonTextUnderIcon
                                         : Qt::ToolButtonTextBesideIcon);
        Button()->setLayoutDirection(layout_ == blGlyphRight ? Qt::RightToLeft : Qt::LeftToRight);
    }
}

void TSpeedButton::setLayout(TButtonLayout layout)
{
    layout_ = layout;
    ApplyGlyph();
}

void TSpeedButton::setFlat(bool on)
{
    flat_ = on;
    if (Button()) Button()->setAutoRaise(on);
}

std::vector<TSpeedButton*> TSpeedButton::Group() const
{
    std::vector<TSpeedButton*> out;
    TWinControl* parent = Parent();
    if (!parent || groupIndex_ == 0) return out;
    for (int i = 0; i < parent->ControlCount(); ++i) {
        auto* b = dynamic_cast<TSpeedButton*>(parent->Controls(i));
        if (b && b != this && b->groupIndex_ == groupIndex_) out.push_back(b);
    }
    return out;
}

void TSpeedButton::setGroupIndex(int index)
{
    groupIndex_ = index;
    if (index == 0) {
        down_ = false;
    } else if (down_) {
        // Joining a group with a button down: the others give way.
        for (TSpeedButton* b : Group()) {
            b->down_ = false;
            b->ApplyDown();
        }
    }
    ApplyDown();
}

void TSpeedButton::setDown(bool down)
{
    if (groupIndex_ == 0) down = false;
    if (down == down_) return;
    if (down_ && !allowAllUp_) return;
    down_ = down;
    if (down_) {
        for (TSpeedButton* b : Group()) {
            if (b->down_) {
                b->down_ = false;
                b->ApplyDown();
            }
        }
    }
    ApplyDown();
}

void TSpeedButton::setAllowAllUp(bool on)
{
    allowAllUp_ = on;
    for (TSpeedButton* b : Group()) b->allowAllUp_ = on;
}

void TSpeedButton::ApplyDown()
{
    if (!Button()) return;
    Button()->setCheckable(groupIndex_ != 0);
    Button()->setChecked(down_);
}

void TSpeedButton::OperatorClick()
{
    if (Destroying()) return;
    if (groupIndex_ != 0) {
        // Qt has toggled the check already; the group's rules decide.
        ApplyDown();
        setDown(!down_);
    }
    Click();
}

}  // namespace vcl
