#pragma once
#include "links/scan/ReelSetupSteps.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

#include <array>
#include <cstdint>
#include <functional>

namespace db {
class TQuery;
}
class TGlobalVariable;
class TfrmStartLot;
class TfrmScanner;
class CFlexiBin;
class CPLCUserSettings;
class TPCPLC;
class ILabelInfo;

// The lot start's chosen sub-type: product number, grouping, reel quantity texts and its taping.
struct TReelSelection {
    AnsiString ProductNo, Grouping, ReelQtyText;
    TReelData Taping;
};

// What the dialog reaches beyond its controls; an unbound hook does nothing or answers empty.
struct TBarcodeFormLinks {
#define KV_FIELD(...) __VA_ARGS__;
#define KV_HOOK(name, ...) __VA_ARGS__ name;
#include "ui/lot/BarcodeFormLinks.def"
#undef KV_HOOK
#undef KV_FIELD
};

// The variant's reel setup dialog "Tape Reel Setup": while a lot starts the operator picks a tape
// station, its fixed reader reads the new reel's label (or the lot start's chosen values stand),
// the label is checked against the master data and the station armed with it. A good label is
// kept as the station's reel label data for the SECS/GEM host and, with the master host's
// "ForceNewTapeReelScan", marked in DB52 as scanned. Made once at start-up; GUI thread only.
class TfrmBarcode : public vcl::TForm {
public:
    explicit TfrmBarcode(vcl::TComponent* owner);

    vcl::TRadioGroup* rgTapeSelection;
    vcl::TEdit* txtEditBauNo;
    vcl::TEdit* txtEditGroup;
    vcl::TEdit* txtEditQty;
    vcl::TButton* btnCancel;
    vcl::TButton* btnOK;
    vcl::TButton* btnAbortReel;

    void FormShow(vcl::TObject* Sender) override;
    void FormClose(vcl::TObject* Sender, vcl::TCloseAction& Action) override;
    void btnCancelClick(vcl::TObject* Sender);
    void rgTapeSelectionClick(vcl::TObject* Sender);
    void btnOKClick(vcl::TObject* Sender);
    void btnAbortReelClick(vcl::TObject* Sender);

    TBarcodeFormLinks Links;
    std::uint32_t SelectedTapeStation = 0;
    // The taping data the lookups fill (at showing: the lot start's chosen sub-type's).
    TReelData Selected;
    int ScanResultWaitMs = 10000;

    // The reel label data of a good label, as kept for the station and the SECS/GEM host.
    static AnsiString MicroscanLabelData(const ILabelInfo& label);
    static AnsiString HoneyWellLabelData(const ILabelInfo& label);

private:
    bool ScanReelLabel(int station, bool honeywell);
    bool LocateSubTypeByLabel(bool honeywell);
    bool LoadLotDataByLabel(bool honeywell);
    bool SetupTapeMotorTorque(int station);
    void ActivateTapeStation(int station, bool honeywell);
    void KeepReelLabel(int station, const AnsiString& data);
    bool HoneyWell() const;
};

extern TfrmBarcode* frmBarcode;
