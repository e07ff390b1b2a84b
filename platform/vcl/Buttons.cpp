#include "platform/vcl/Buttons.h"

#include "platform/vcl/Forms.h"

#include <QApplication>
#include <QPushButton>
#include <QStyle>

namespace vcl {

TBitBtn::TBitBtn(TComponent* owner) : TButton(owner) {}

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
