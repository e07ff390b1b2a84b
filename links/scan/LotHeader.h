#pragma once
#include "model/LotID.h"
#include "platform/rtl/DateTime.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

#include <functional>

namespace db {
class TTable;
}
class TGlobalVariable;

// What the lot header dialog reaches beyond its controls; an unbound link does nothing.
struct TLotHeaderLinks {
#define KV_FIELD(...) __VA_ARGS__;
#define KV_HOOK(name, ...) __VA_ARGS__ name;
#include "links/scan/LotHeaderLinks.def"
#undef KV_HOOK
#undef KV_FIELD
};

// The lot header dialog "Lot Start Header Info ": staff ID, time and the lot number of a lot to
// start, the lot number checked against the used lot IDs and the lot-information table. Created
// once at start-up and kept for the whole run; GUI thread. No flow of the program opens it (lots
// start through the new-lot dialog).
class TfrmLotHeader : public vcl::TForm {
public:
    explicit TfrmLotHeader(vcl::TComponent* owner);

    vcl::TEdit* txtEditLotStStaffID;
    vcl::TEdit* txtEditLotStTimeStamp;
    vcl::TEdit* txtEditLotStHeaderLotNo;
    vcl::TButton* btnOK;
    vcl::TButton* btnCancel;

    void FormActivate(vcl::TObject* Sender) override;
    void btnOKClick(vcl::TObject* Sender);
    void btnCancelClick(vcl::TObject* Sender);
    void txtEditLotStHeaderLotNoKeyPress(vcl::TObject* Sender, char& Key);
    void txtEditLotStHeaderLotNoExit(vcl::TObject* Sender);

    TLotHeaderLinks Links;
    // The lot number a scanner or an operator gave, normalised as the Enter key does it.
    static AnsiString NormaliseLotNo(const AnsiString& text);

private:
    bool NewLot() const;
    TDateTime activated_ = 0;
    CLotID register_;
};

extern TfrmLotHeader* frmLotHeader;
