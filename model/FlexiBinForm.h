#pragma once
#include "platform/rtl/Types.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Mask.h"
#include "platform/vcl/StdCtrls.h"

#include <array>
#include <functional>

class CBinSorter;
class CFlexiBin;

// The flexible bin assignment's viewer: which program bin each location bin 1 to 128 has, one
// program bin's entry in the sorter, the latest tester result the assignment mapped, the sorter's
// re-assigned quantity, and the soft PLC's program-bin to location-bin blocks DB183/DB184 read
// back, fifty program bins at a time. It changes nothing in the model or the soft PLC. Created
// once at start-up and hidden until the main window's menu shows it; GUI thread only.
class TfrmFlexiBin : public vcl::TForm {
public:
    static constexpr int LocationBins = 128;
    static constexpr int MapRows = 50;

    explicit TfrmFlexiBin(vcl::TComponent* owner);

    // The tester form's sorter and bin assignment, looked up at every use (the program binds
    // them; unbound or null: every location shows "0000", no program bin is known, no block is
    // read).
    std::function<CBinSorter*()> Sorter;
    std::function<CFlexiBin*()> FlexiBin;

    vcl::TPageControl* PageControl1;
    vcl::TTabSheet* tsLB1to64;
    vcl::TTabSheet* tsLB65to128;
    vcl::TTabSheet* tsPBInfo;
    vcl::TTabSheet* tsPB1to1000;
    // txtMEditSortBin1PB to txtMEditSortBin128PB: the program bin of location bin n at [n - 1].
    std::array<vcl::TMaskEdit*, LocationBins> txtMEditSortBinPB{};
    vcl::TButton* btRefresh;
    vcl::TButton* btRefresh2;
    vcl::TEdit* edEnterPgmBinNo;
    vcl::TButton* btGetPgnBinNoInfo;
    vcl::TEdit* edPgmBinAssignLB;
    vcl::TEdit* edPgmBinBinName;
    vcl::TRadioGroup* rgPgmBinBinType;
    vcl::TEdit* edLatestPgmBin;
    vcl::TEdit* edExtractedLocBin;
    vcl::TEdit* edReAssignBinQty;
    std::array<vcl::TLabel*, MapRows> lblPBtoLBMap{};    // lblPBtoLBMap1 to lblPBtoLBMap50
    std::array<vcl::TMaskEdit*, MapRows> meditLocBin{};  // meditLocBin1 to meditLocBin50
    vcl::TListBox* PgmBinToLocBinMapList;
    vcl::TRadioGroup* grpDBSelect;

    void FormShow(vcl::TObject* Sender) override;
    void btRefreshClick(vcl::TObject* Sender);
    void btGetPgnBinNoInfoClick(vcl::TObject* Sender);
    void PgmBinToLocBinMapListClick(vcl::TObject* Sender);
    void grpDBSelectClick(vcl::TObject* Sender);

    // The assignment's latest result lookup ("0000"), written at every tested unit.
    void ShowLatestLookup(const AnsiString& pgmBin, const AnsiString& locBin);

private:
    CBinSorter* TheSorter() const;
    CFlexiBin* TheFlexiBin() const;
    void ShowReAssignedQty();
};

extern TfrmFlexiBin* frmFlexiBin;
