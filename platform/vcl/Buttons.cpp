#include "platform/vcl/Buttons.h"

#include "platform/vcl/Forms.h"

#include <algorithm>

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QPushButton>
#include <QStyle>

namespace vcl {

TBitBtn::TBitBtn(TComponent* owner) : TButton(owner)
{
    glyph_.OnChange = [this](TObject*) { ApplyGlyph(); };
    if (QPushButton* button = Button()) {
        QObject::connect(button, &QPushButton::pressed, button, [this] { ApplyGlyph(true); });
        QObject::connect(button, &QPushButton::released, button, [this] { ApplyGlyph(false); });
    }
}

void TBitBtn::setNumGlyphs(int n)
{
    numGlyphs_ = std::clamp(n, 1, 4);
    ApplyGlyph();
}

void TBitBtn::ApplyGlyph(bool pressed)
{
    QPushButton* button = Button();
    if (!button || (kind_ != bkCustom && glyph_.Empty())) return;
    if (glyph_.Empty()) {
        button->setIcon(QIcon());
        return;
    }
    const QImage& strip = glyph_.DrawnImage();
    const int w = strip.width() / numGlyphs_;
    // Picture i, or the up one where the glyph has no picture i.
    const auto part = [&](int i) {
        return QPixmap::fromImage(strip.copy(i < numGlyphs_ ? i * w : 0, 0, w, strip.height()));
    };
    QIcon icon;
    icon.addPixmap(part(pressed ? 2 : 0), QIcon::Normal);
    icon.addPixmap(part(pressed ? 2 : 0), QIcon::Active);  // focused
    icon.addPixmap(part(1), QIcon::Disabled);
    icon.addPixmap(part(3), QIcon::Normal, QIcon::On);
    icon.addPixmap(part(3), QIcon::Active, QIcon::On);
    button->setIcon(icon);
    button->setIconSize(QSize(w, strip.height()));
}

void TBitBtn::setKind(TBitBtnKind kind)
{
    kind_ = kind;
    struct KindInfo {
        const char* caption;
        TModalResult result;
        bool isDefault;
        bool isCancel;
        QStyle::StandardPixmap icon;
    };
    static const KindInfo kinds[] = {
        {"", mrNone, false, false, QStyle::SP_CustomBase},
        {"OK", mrOk, true, false, QStyle::SP_DialogOkButton},
        {"Cancel", mrCancel, false, true, QStyle::SP_DialogCancelButton},
        {"&Help", mrNone, false, false, QStyle::SP_DialogHelpButton},
        {"&Yes", mrYes, true, false, QStyle::SP_DialogYesButton},
        {"&No", mrNo, false, true, QStyle::SP_DialogNoButton},
        {"&Close", mrNone, false, false, QStyle::SP_DialogCloseButton},
        {"Abort", mrAbort, false, false, QStyle::SP_BrowserStop},
        {"&Retry", mrRetry, false, false, QStyle::SP_BrowserReload},
        {"&Ignore", mrIgnore, false, false, QStyle::SP_DialogDiscardButton},
        {"&All", mrAll, false, false, QStyle::SP_DialogYesToAllButton},
    };
    if (kind == bkCustom) return;
    const KindInfo& k = kinds[kind];
    setCaption(k.caption);
    setModalResult(k.result);
    setDefault(k.isDefault);
    setCancel(k.isCancel);
    if (Button()) Button()->setIcon(Button()->style()->standardIcon(k.icon));
}

void TBitBtn::Click()
{
    TButton::Click();
    if (kind_ == bkClose && !Destroying()) {
        if (TForm* form = ParentForm()) form->Close();
    }
}

}  // namespace vcl
