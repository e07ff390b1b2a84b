#pragma once
#include "platform/rtl/Types.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

#include <functional>

class TSecsGemTHDataClientTCPIP;

// "SECSGEM - Create New Lot": the operator's new lot for the SECS/GEM host when the host does
// not order it. The operator types the recipe select's parameters; OK applies them to the link's
// lot record, asks the QM host for the lot, has the lot-start form start it and reports the
// outcome to the QM host (nothing goes to the SECS/GEM host). Made at the start, shown modally by
// the lot-start form; the edits keep their texts between showings, and OK closes the dialog only
// once the lot is started and reported. GUI thread only.
class TfrmSecsGEMCreateNewLot : public vcl::TForm {
public:
    explicit TfrmSecsGEMCreateNewLot(vcl::TComponent* owner);

    // The SECS/GEM link object whose lot record and hooks the dialog uses (the log window's),
    // set by the program before the forms are made; none: OK cannot ask the QM host.
    static std::function<TSecsGemTHDataClientTCPIP*()>& LinkObject();

    vcl::TLabel *lblPPID, *lblLotID, *lblOperatorID, *lblLotQty, *lblDeviceGroup, *lblProfileName,
        *lblFamilyName, *lblSubFamilyName, *lblOperationCode, *lblEPACode, *lblProductNo,
        *lblFacilityName, *lblChipTypeName, *lblOperationName;
    vcl::TEdit *txtPPID, *txtLotID, *txtOperatorID, *txtLotQty, *txtDeviceGroup, *txtProfileName,
        *txtFamilyName, *txtSubFamilyName, *txtOperationCode, *txtEPACode, *txtProductNo,
        *txtFacilityName, *txtChipTypeName, *txtOperationName;
    vcl::TBitBtn *btnOK, *btnCancel;

    void btnOKClick(vcl::TObject* Sender);
    void btnCancelClick(vcl::TObject* Sender);
    // The operator dialogs' lot-ID check: digits, letters (upper-cased first), "." and "-".
    bool IsValidLotID(const AnsiString& text);

private:
    // False (the box shown) when the edit is empty as typed.
    bool Present(vcl::TEdit* edit, const char* text);
    void Box(const AnsiString& text, int icon);
};

extern TfrmSecsGEMCreateNewLot* frmSecsGEMCreateNewLot;
