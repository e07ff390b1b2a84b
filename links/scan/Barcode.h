#pragma once
#include "links/scan/ReelSetupSteps.h"
#include "platform/rtl/Clock.h"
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
class TfrmScanner;
class CFlexiBin;
class CLotManagement;

// The three texts of a station the dialog hands on: product number, grouping, reel quantity.
struct TReelLabelTexts {
    AnsiString BauNo, Group, Qty;
};

// The start-lot window's sub-type preselection: the texts and the picked row's reel data.
struct TReelSetupSelection {
    TReelLabelTexts Texts;
    TReelData Reel;
};

// What the dialog reaches beyond its controls. The start-lot window binds it before each
// showing; an unbound call does nothing and answers empty.
struct TReelSetupLinks {
    TGlobalVariable* Settings = nullptr;
    TfrmScanner* Scanner = nullptr;
    db::TQuery* StartLotQuery = nullptr;  // the master-data module's start-lot query
    CFlexiBin* FlexiBin = nullptr;
    CLotManagement* LotManagement = nullptr;

    // The sub-type preselection of the start-lot window, and its emptying.
    std::function<TReelSetupSelection()> Preselection;
    std::function<void()> ClearPreselection;
    // The new lot's test-program choice is "Load From Scanner", and its recipe mode.
    std::function<bool()> LoadFromScanner;
    std::function<AnsiString()> RecipeMode;
    // The chosen side while dual lot is active ("A", "B"), else empty.
    std::function<AnsiString()> DualLotSide;
    // The start-lot window's chip type edit.
    std::function<AnsiString()> ChipType;
    // Load-from-label mode: the chip type, the four program edits and the control file.
    std::function<void(const char* field, const AnsiString& value)> SetLotField;
    // Station n takes the texts and the current reel data; its label turns lime.
    std::function<void(int station, const TReelLabelTexts&, const TReelData&)> StoreStation;
    std::function<void(int station)> SetReelChanged;
    std::function<void(unsigned station)> ClearTapeStation;
    // The host file link's online log.
    std::function<void(const AnsiString&)> OnlineLog;
};

// The tape reel setup dialog "Tape Reel Setup": the operator picks a tape station, the station's
// fixed reader scans the first reel's label, the label is checked against the master data and
// the station is armed with it (and the reel changer told of the new reel). Created once at
// start-up and kept for the whole run; GUI thread only.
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
    void rgTapeSelectionClick(vcl::TObject* Sender);
    void btnOKClick(vcl::TObject* Sender);
    void btnCancelClick(vcl::TObject* Sender);
    void btnAbortReelClick(vcl::TObject* Sender);

    int SelectedStation() const { return selected_; }
    // The reel data the checks read from the matching sub-type row (at showing: the
    // preselection's), handed to the station at its activation.
    TReelData CurrentReel;
    TReelSetupLinks Links;
    // How long a scan may take before the operator is asked to rescan.
    int ScanResultWaitMs = 10000;
    // The pause before the reel changer's new-reel frame.
    rtl::Clock* Clock = &rtl::SystemClock::Instance();

    bool ScanReelLabelMicroscan(int station) { return ScanReelLabel(station, false); }
    bool ScanReelLabelHoneywell(int station) { return ScanReelLabel(station, true); }
    bool CheckReelInfoMicroscan();
    bool CheckReelInfoHoneywell();
    bool LoadLotDataMicroscan() { return LoadLotData(false); }
    bool LoadLotDataHoneywell() { return LoadLotData(true); }
    void ActivateStationMicroscan(int station) { ActivateStation(station, false); }
    void ActivateStationHoneywell(int station) { ActivateStation(station, true); }
    bool SendArcNewReel();

private:
    bool ScanReelLabel(int station, bool honeywell);
    bool LoadLotData(bool honeywell);
    bool ReadReelRow(bool flexiAlways);
    void ActivateStation(int station, bool honeywell);
    bool Honeywell() const;

    int selected_ = 0;
    // The last good label read, kept for arming the station.
    AnsiString lotID_, batchNo_, dateCode_, labelProduct_, labelQty_, labelGroup_;
};

extern TfrmBarcode* frmBarcode;
