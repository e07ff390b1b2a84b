#include "platform/vcl/StdCtrls.h"

#include "platform/vcl/Convert.h"
#include "platform/vcl/Internal.h"

#include <QLabel>

namespace vcl {

TStaticText::TStaticText(TComponent* owner) : TWinControl(owner, new QLabel)
{
    Label()->setTextFormat(Qt::PlainText);
    Label()->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setClickOnMouseUp(true);
    Widget()->resize(65, 17);
    AutoParent();
}

QLabel* TStaticText::Label() const { return static_cast<QLabel*>(Widget()); }

void TStaticText::ApplyCaption()
{
    if (!Label()) return;
    Label()->setText(ToQ(showAccelChar_ ? detail::StripAccelerator(Caption()) : Caption()));
    Fit();
}

void TStaticText::ApplyFont()
{
    TWinControl::ApplyFont();
    Fit();
}

void TStaticText::Fit()
{
    if (autoSize_ && Label()) Label()->adjustSize();
}

void TStaticText::setAlignment(TAlignment alignment)
{
    alignment_ = alignment;
    const Qt::Alignment h = alignment == taRightJustify ? Qt::AlignRight
                            : alignment == taCenter     ? Qt::AlignHCenter
                                                        : Qt::AlignLeft;
    if (Label()) Label()->setAlignment(h | Qt::AlignTop);
}

void TStaticText::setBorderStyle(TStaticBorderStyle style)
{
    borderStyle_ = style;
    if (!Label()) return;
    Label()->setFrameStyle(style == sbsSingle   ? int(QFrame::Box | QFrame::Plain)
                           : style == sbsSunken ? int(QFrame::Panel | QFrame::Sunken)
                                                : int(QFrame::NoFrame));
    Fit();
}

void TStaticText::setAutoSize(bool on)
{
    autoSize_ = on;
    Fit();
}

void TStaticText::setShowAccelChar(bool on)
{
    showAccelChar_ = on;
    ApplyCaption();
}

}  // namespace vcl
