#pragma once
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Mask.h"
#include "platform/vcl/StdCtrls.h"

#include <array>
#include <functional>
#include <vector>

class CBinSorter;
class CPLCHYBDB;
class CPLCReadDB53;
class CPLCUserSettings;
class TGlobalVariable;
class TPCPLC;

// What the bin display reaches beyond its controls; an unbound hook answers empty or does
// nothing, a missing object skips what needs it.
struct TDisplayBinsQtyLinks {
#define KV_FIELD(...) __VA_ARGS__;
#define KV_HOOK(name, ...) __VA_ARGS__ name;
#include "ui/bins/DisplayBinsQtyLinks.def"
#undef KV_HOOK
#undef KV_FIELD
};

// The variant program's production screen "Machine Binning Information": the counts of the 128
// sorter bins on four pages, their lot yields on four more (and the twin machine's two A+B
// pages), the high-yield container map while the high-yield block is in use and the previous
// lot's bins with trolley exchange. An MDI child made once at start-up; closing it minimises it.
//
// Counts and the retest-limit colour come from the worker's display copy on the form's own
// timer; the yields from the worker's synchronised call (RefreshYieldPages). Clearing, retest and
// manual scans need a logged-in user of level 5 and a Yes; a clear or retest reaches the soft PLC
// as "US" with the bin, a retest first the vision PC while its link is in use. The model learns
// of a clear only from the next counter read. GUI thread only.
class TfrmDisplayBinsQty : public vcl::TForm {
public:
    static constexpr int kPages = 4;  // sort pages, and yield pages, of 32 bins each
    static constexpr int kBins = 128;
    template <class T>
    using PerPage = std::array<T*, kPages>;
    template <class T>
    using PerBin = std::array<T*, kBins>;

    explicit TfrmDisplayBinsQty(vcl::TComponent* owner);
    ~TfrmDisplayBinsQty() override;

    TDisplayBinsQtyLinks Links;
    // The machine type the form's creation lays its pages out for, set by the composition root
    // before the forms are made (the links are bound only after); unset, type 0.
    static std::function<int()> CreationMachineType;

    // ---- Previous sorter (trolley exchange) ----
    vcl::TTabSheet* ctlTabPrevBinsorterInfo;
    vcl::TMemo* MemoPrevBinInfo;

#include "ui/bins/BinDisplayMembers.h"

    // ---- High-yield page "HYB" ----
    vcl::TTabSheet* tsHYB;
    std::array<vcl::TMaskEdit*, 16> meAssignTestBin;
    vcl::TMaskEdit* meHYBPreRunSettingQty;
    vcl::TButton *btnHYBPreRunStart, *btHYBManualAssign, *btHYBSave, *btHYBcancel;
    vcl::TCheckBox* cbPLCHYBMapReady;
    // The map being typed in by hand: word 0 and containers 1 to 32; zeroed at creation,
    // filled from DB88 by Manual Assign.
    std::array<int, 33> HYBPendingMap{};

    // Paints the worker's counts and colours into the count edits (200 ms).
    vcl::TTimer* tmrBinRefresh;

    void FormCreate(vcl::TObject* Sender) override;
    void FormShow(vcl::TObject* Sender) override;
    void FormActivate(vcl::TObject* Sender) override;
    void FormClose(vcl::TObject* Sender, vcl::TCloseAction& Action) override;

    void btnCloseClick(vcl::TObject* Sender);
    void btnExecuteClick(vcl::TObject* Sender);
    void btnUpdateBinNoClick(vcl::TObject* Sender);
    // The page buttons, page 0 (bins 1-32) to 3 (bins 97-128).
    void ClearBinPage(int page);
    void RetestBinPage(int page);
    void SetManualScanBinPage(int page);

    // A double click on bin n's count edit (a single click on bin 23's): asks, clears it in the
    // soft PLC and, once the soft PLC took the clear, flags it for a manual scan.
    void ClearSortBin(unsigned bin);
    // The count edit's tool-tip: the bin's brightness group and type, with the Dunmir option its
    // host bin names (sorter A's twin for edits 65 to 128 of machine types 1 and 2).
    void ShowBinHint(unsigned bin);
    // The count edit back to its normal colour after a retest.
    void MarkBinForRetest(unsigned bin);
    // DB3 into the yield pages, then the alert check; true with its text when a limit passed.
    bool RefreshYieldPages(AnsiString& alertMessage);
    // A new lot: the container map, the pre-run flag and the page's fields cleared.
    void ResetHighYieldMap();
    // The assignment edits red where their bin differs from the soft PLC's map; reset: none.
    void ColourHYBAssignEdits(bool reset);
    // The worker's refresh when the sorter counts moved, and "Enable": DB84, DB86 and DB87 read
    // again (the container scans take their counts from it), the edits coloured.
    void RefreshHighYieldBinPages();
    // The "HYB" page's pre-run, manual map, Save and Cancel, and the assignment edits' exits.
    void btnHYBPreRunStartClick(vcl::TObject* Sender);
    void btHYBManualAssignClick(vcl::TObject* Sender);
    void btHYBSaveClick(vcl::TObject* Sender);
    void btHYBcancelClick(vcl::TObject* Sender);
    void meAssignTestBinExit(int n);
    // The worker's counts and colours into the edits; only changes are written.
    void RefreshBinCounts();

    // The bin as the operator knows it: "A7", "B6" (bin 70 on machine types 1 and 2), or "7".
    static AnsiString SorterLabel(int machineType, unsigned bin);
    static unsigned FirstBin(int page) { return unsigned(1 + 32 * page); }

private:
    void BuildDesign();
    int MachineType() const;
    bool CheckLevel5(const AnsiString& caption);
    // The press's question: Yes counts only from one who still holds level 5 when it returns
    // (the level asked last by CheckLevel5, whose caption its refusal takes).
    bool Confirm(const AnsiString& question);
    void Box(const AnsiString& text, const AnsiString& caption, int flags = 0);
    void History(const AnsiString& text);
    AnsiString levelCaption_;  // the caption of the press's level, for Confirm's refusal
    // The colour the worker's copy last showed, per edit: only its changes are painted, so a
    // retest's reset is not painted over.
    std::array<vcl::TColor, kBins> paintedColour_{};
};

extern TfrmDisplayBinsQty* frmDisplayBinsQty;
