#pragma once
#include "platform/vcl/StdCtrls.h"

namespace vcl {

enum TBitBtnKind {
    bkCustom,
    bkOK,
    bkCancel,
    bkHelp,
    bkYes,
    bkNo,
    bkClose,
    bkAbort,
    bkRetry,
    bkIgnore,
    bkAll
};

// A button with a picture. A Kind other than bkCustom gives the class library's caption,
// modal result, Default/Cancel and a standard icon; a bkClose button closes its form.
class TBitBtn : public TButton {
public:
    explicit TBitBtn(TComponent* owner);

    TBitBtnKind Kind() const { return kind_; }
    void setKind(TBitBtnKind kind);

    void Click() override;

private:
    TBitBtnKind kind_ = bkCustom;
};

}  // namespace vcl
