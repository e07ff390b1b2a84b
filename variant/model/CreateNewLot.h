#pragma once
#include "model/HostLotIdRules.h"
#include "model/LotID.h"
#include "platform/rtl/DateTime.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ModalConfirmation.h"
#include "platform/vcl/StdCtrls.h"

#include <functional>

class TGlobalVariable;

// What the variant's new-lot dialog reaches beyond itself; bound by the program once every form
// exists (BindLotDialogs), by a test with what it watches. Unbound: no settings (nothing handed
// over, no new lot pending), no host rules, no dual lot, no chip-type filter.
struct TCreateNewLotLinks {
    TGlobalVariable* Settings = nullptr;
    std::function<THostLotIdRules()> HostLotIdRules;
    // The dual lot runs a lot on a side: every new lot keeps the running test program.
    std::function<bool()> DualLotRunning;
    // Filters the lot start's chip-type table to a chip type (no case; a trailing "*" for any
    // ending); an empty text removes the filter.
    std::function<void(const AnsiString&)> FilterChipTypes;
};

// The variant's "Create New Lot Options": the test-program choice, the chip-type filter, the lot
// number, shift, operator and lot input quantity. OK checks the staff ID and the lot number,
// registers the number (offering the next free revision "_A" to "_Z" when it is used), looks it
// up in the lot table and sets the modal result the lot start reads: Cancel, Ignore (continue
// program), OK (new program), Yes (load from scanner). Created once at start-up and kept for the
// whole run; GUI thread only.
class TfrmCreateNewLot : public vcl::TForm {
public:
    explicit TfrmCreateNewLot(vcl::TComponent* owner);

    vcl::TRadioGroup* rgTestProgram;
    vcl::TEdit* editChiptypeFilter;
    vcl::TEdit* txtEditLotStHeaderLotNo;
    vcl::TBitBtn* btnOK;
    vcl::TBitBtn* btnCancel;
    vcl::TEdit* txtEditLotStStaffID;
    vcl::TEdit* txtEditLotStTimeStamp;
    vcl::TEdit* txtShiftID;
    vcl::TEdit* txtOperatorID;
    vcl::TEdit* txtLotInputQty;

    TCreateNewLotLinks Links;

    void FormActivate(vcl::TObject* Sender) override;
    void btnOKClick(vcl::TObject* Sender);
    void btnCancelClick(vcl::TObject* Sender);
    void rgTestProgramClick(vcl::TObject* Sender);
    void txtEditLotStHeaderLotNoKeyPress(vcl::TObject* Sender, char& Key);
    void txtEditLotStHeaderLotNoExit(vcl::TObject* Sender);

    // The host file link's lot-ID rules, each refusal shown; and the characters a lot ID may have.
    bool CheckLotIdSetting(const AnsiString& lotNo);
    static bool CheckLotIdCharacters(const AnsiString& lotNo);

    TDateTime CreationTime = 0;
    bool LoadFromScanner = false;
    bool ChipTypeFilterApplied = false;
    CLotID LotIdRegister;

    // What the lot start takes over after a confirmed lot.
    AnsiString NewLotStaffID, NewLotTimeStamp, NewLotNo;

private:
    // Steps of OK; false when the processing ends there (the result, if any, is set).
    bool RegisterLotNo();
    bool NotInLotTable(const AnsiString& lot);
    void HandOver();
    void Refuse(const AnsiString& text, const AnsiString& caption, unsigned icon = 0);
    void Confirm();
    vcl::ModalConfirmation confirmation_;
    // The choice OK's checks run with: an item picked inside their boxes is put back.
    int confirmedProgram_ = 1;
};

extern TfrmCreateNewLot* frmCreateNewLot;
