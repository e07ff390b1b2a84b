#pragma once
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Mask.h"
#include "platform/vcl/StdCtrls.h"
#include "ui/bins/BinDisplayPeers.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace bindisplay {
struct THYBAssignPeers;
}

// The operator's bin screen ("Machine Binning Information"): per page the live count of each
// sorter bin (eight sort pages of 32 bins), the lot yield of each bin (eight yield pages and the
// twin machine's two A+B pages), the high-yield and handler multi-bin pages and the previous
// sorter's list, laid out at creation for the machine type. An MDI child made once at start-up;
// closing it minimises it.
//
// Counts reach it from the worker cycle's display state on its own refresh timer; yields and
// the test result labels by the cycle's synchronised calls (RefreshYieldPages,
// RefreshPLCCounterLabels). Its actions (clear, retest, manual scan) need a logged-in user of
// level 5 and a Yes; clears and retests go to the soft PLC as "US" through the PLC link's
// mailbox, and the bin model learns of a clear only from the next counter read.
//
// Arrays of controls hold the pages in order (index 0 is bins 1-32) or the bins (index
// bin - 1); each control keeps its design name ("cmbBinNo33to64", "txtMEditSortBin17Qty").
class TfrmDisplayBinsQty : public vcl::TForm {
public:
    static constexpr int kPages = 8;  // sort pages, and yield pages, of 32 bins each
    static constexpr int kBins = 256;
    template <class T>
    using PerPage = std::array<T*, kPages>;
    template <class T>
    using PerBin = std::array<T*, kBins>;

    // The program's form: its peers are the main window's and the tester form's objects.
    explicit TfrmDisplayBinsQty(vcl::TComponent* owner);
    // A form on given peers (kept by the caller for the form's life).
    TfrmDisplayBinsQty(vcl::TComponent* owner, IBinDisplayPeers& peers);
    // The peers of a form made without its own: the running program's (the main window's objects
    // and the tester form's bin model, each looked up at the call), set by the composition root
    // (app/bindings) before the forms are made. Unset, such a form reaches nothing.
    static std::function<std::unique_ptr<IBinDisplayPeers>()> ProgramPeers;
    ~TfrmDisplayBinsQty() override;
    const IBinDisplayPeers& Peers() const { return peers_; }

#include "ui/bins/BinDisplayMembers.h"
    vcl::TLabel* lblBinSlipTimerDisplay;
    std::array<vcl::TStaticText*, 6> lblTestBin;  // the six test results beside the tape stations

    // ---- High-yield pages (their behaviour comes with the bin mapping setups) ----
    vcl::TTabSheet* tsHighYieldBin1to20;
    vcl::TTabSheet* tsHighYieldBin21to40;
    std::array<vcl::TMaskEdit*, 40> meHighYieldBinAssignTestBin, meHighYieldBinQty,
        meHighYieldBinYieldPct;
    vcl::TGroupBox* grpHighYieldBinPreRun;
    vcl::TMaskEdit *meHighYieldBinPreRunSettingQty, *meHighYieldBinPreRunInterval,
        *meThresholdPercentage, *meHYBMappingLoopCounterSetting, *meRejectYieldPercentage;
    vcl::TLabel *lblRejectYieldPercentage, *lblPercentage2;
    vcl::TButton* BtnSave;
    vcl::TTabSheet* tsHYB;
    vcl::TTabSheet* tsHYB2;
    std::array<vcl::TMaskEdit*, 32> meAssignTestBin, meHYBqty, meHYBpreRunResultTest,
        meHYBpreRunQty, meHYBpreRunResultPct;
    vcl::TGroupBox *grpHYBPreRunInfo, *grpHYBManual;
    vcl::TMaskEdit *meHYBPreRunSettingQty, *meHYBPreRunCounter;
    vcl::TButton *btnHYBPreRunStart, *btHYBManualAssign, *btHYBSave, *btHYBcancel;
    vcl::TCheckBox* cbPLCHYBMapReady;

    // ---- Previous sorter ----
    vcl::TTabSheet* ctlTabPrevBinSorterInfo;
    vcl::TGroupBox* grpPrevBinSorterInfo;
    vcl::TMemo* memoPrevBinSorterInfo;

    // ---- Handler multi-bin pages (HandlerMultiBinPages.cpp, HandlerMultiBinActions.cpp) ----
    std::array<vcl::TTabSheet*, 2> ctlTabHandlerMultiBin;  // ctlTabHandlerMultiBin1, 2
    std::array<vcl::TGroupBox*, 2> groupBoxHandlerMultiBin;
    vcl::TComboBox *cmbHandlerBinMultiBinNo, *cmbHandlerBinMultiBinNo2;
    vcl::TButton *btnClearHandlerBinMultiBinQty, *btnClearHandlerBinMultiBinQty2;
    vcl::TButton *btnUpdateHandlerBinMultiBin, *btnUpdateHandlerBinMultiBin2;
    vcl::TButton *btnSetManualScanBinForHandlerBinMultiBin,
        *btnSetManualScanBinForHandlerBinMultiBin2;
    vcl::TButton *btnRetestBinForHandlerBinMultiBin, *btnRetestBinForHandlerBinMultiBin2;

    // Modules A1 to A5 of the handler's multi-bins, each shown with its first four bins: a
    // module caption, and per bin a caption and a counter edit, made at construction inside the
    // page's group box and named after "Multi Bin A" + m and "-Bin " + k without blanks and
    // dashes (lblMultiBinA3, lblMultiBinA3Bin2, meditMultiBinA3Bin2). Every later access finds
    // the control again by that name; a failed look-up is written to the daily multi-bin log.
    struct structBinLabel {
        AnsiString ComponentName, DefaultText, CurrentText;
        int32_t HandlerBinNo = 0;
    };
    struct structBinMaskEdit {
        AnsiString ComponentName;
        uint16_t HandlerBinNo = 0;
    };
    struct structMultiBin {
        AnsiString ModuleLabelName, ModuleText;
        int16_t PageIndex = 0;
        std::array<structBinLabel, 4> BinLabels;
        std::array<structBinMaskEdit, 4> BinMaskEdits;
    };
    std::array<structMultiBin, 5> MultiBins;
    int32_t FirstMultiBinPageIndex = -1;
    AnsiString DefaultNaming;
    AnsiString MultiBinLogFolder, MultiBinCounterLogFolder, MultiBinGUILogFolder;

    static int HandlerBinNoOf(int module, int bin) { return 10 * module + bin + 22; }
    void InitMultiBinLogFolders();
    void InitMultiBinModules();
    bool CreateHandlerMultiBinPages();
    // Captions from the handler bin model, counters, visibility of the activated bins, and both
    // drop-down lists (the activated bins' captions, then "ALL").
    void RebuildHandlerMultiBinPages();
    // The actual names into the day's "_GUI_Actual_Naming.RTF".
    bool SaveActualNaming();
    void SetBinMaskEditValue(const AnsiString& name, int value);
    AnsiString BinMaskEditNameOf(int bin) const;
    AnsiString BinLabelNameOf(int bin) const;
    AnsiString GetBinLabelText(const AnsiString& name);
    // The bin whose caption is the text (the lower module, then the lower bin); 0 when none.
    int BinNoOfLabelText(const AnsiString& text) const;
    void ResetBinMaskEditColor(int bin);
    // A line of the day's "MachineLog\MultiBinCounter\" log.
    void AddMultiBinLogLine(const AnsiString& text);
    void SetModuleLabelText(const AnsiString& name, const AnsiString& text);
    void SetBinLabelText(const AnsiString& name, const AnsiString& text);
    bool IsBinLabelVisible(const AnsiString& name);
    void SetBinLabelVisible(const AnsiString& name, bool on);
    void SetBinMaskEditColor(const AnsiString& name, vcl::TColor colour);
    bool IsBinMaskEditVisible(const AnsiString& name);
    void SetBinMaskEditVisible(const AnsiString& name, bool on);
    void ShowHandlerMultiBin(int bin, bool visible);

    // ---- Handler multi-bin actions ----
    void HandlerMultiBinEditDblClick(vcl::TObject* Sender);
    void btnClearHandlerBinMultiBinQtyClick(vcl::TObject* Sender);
    void btnClearHandlerBinMultiBinQty2Click(vcl::TObject* Sender);
    void btnRetestBinForHandlerBinMultiBinClick(vcl::TObject* Sender);
    void btnRetestBinForHandlerBinMultiBin2Click(vcl::TObject* Sender);
    void btnSetManualScanBinForHandlerBinMultiBinClick(vcl::TObject* Sender);
    void btnSetManualScanBinForHandlerBinMultiBin2Click(vcl::TObject* Sender);
    void btnUpdateHandlerBinMultiBinClick(vcl::TObject*) {}
    void btnUpdateHandlerBinMultiBin2Click(vcl::TObject*) {}

    // Copies the cycle's counts into the count edits (200 ms).
    vcl::TTimer* tmrBinRefresh;

    // ---- Form events ----
    void FormCreate(vcl::TObject* Sender) override;
    void FormShow(vcl::TObject* Sender) override;
    void FormActivate(vcl::TObject* Sender) override;
    void FormResize(vcl::TObject* Sender) override;
    void FormClose(vcl::TObject* Sender, vcl::TCloseAction& Action) override;

    // ---- Layouts of the 256-bin machine types, run by FormCreate ----
    void SetupSingleSorter256Pages();
    void SetupDualDrawer256Pages();

    // ---- Buttons ----
    void btnCloseClick(vcl::TObject* Sender);
    void btnExecuteClick(vcl::TObject* Sender);
    void btnUpdateBinNoClick(vcl::TObject* Sender);
    // The page buttons, page 0 (bins 1-32) to 7 (bins 225-256).
    void ClearBinPage(int page);
    void RetestBinPage(int page);
    void SetManualScanBinPage(int page);

    // ---- Per bin ----
    // Clears bin n after confirmation and marks it for a manual scan (a double click on its
    // count edit; bin 23's edit reacts to a single click).
    void ClearSortBin(unsigned bin);
    // The count edit's tool-tip: the model's name of the bin (of sorter A's twin for sorter B on
    // machine types 1 and 2).
    void ShowBinHint(unsigned bin);
    void MarkBinForRetest(unsigned bin);

    // ---- Refreshes ----
    // DB3 into the yield pages; true with the text when the alert check reports an alert.
    bool RefreshYieldPages(AnsiString& alertMessage);
    // The six test result labels from DB53 words 40 to 45 ("NA" while the reader is off).
    void RefreshPLCCounterLabels();
    // Copies the cycle's counts into the count edits; only changed texts are written.
    void RefreshBinCounts();
    // The high-yield pre-run box: enabled from level 8 while the high-yield block is activated.
    void UpdateHYBPreRunAccess();
    // The level of the " HYB PreRun " group and its Save.
    static constexpr int kPreRunLevel = 8;

    // ---- High-yield result mapping (HighYieldMapping.cpp) ----
    // While the high-yield block is activated and not in manual-assign mode, the program decides
    // which test bin each can takes: after the pre-run quantity (and then every interval) a pass
    // maps the busiest eligible sorter bins (5 up to the sorter's last, good or undefined, not
    // yet used) into DB88, one bin per module of cans (SINGLE) or per can in the test-result
    // order (MULTI); once a pass has run out of bins, a threshold selection may take the bins
    // that grew since the last pass. Called by the worker's synchronised refresh and "Enable".
    void RefreshHighYieldBinResultMapping();
    void MapHighYieldBinResults();
    void FinishHYBMappingPass();
    bool IsHYBMappingComplete() const;
    // The lot start: pre-run running again (unless manual assign), no can assigned, DB88 zeroed.
    void ResetHighYieldBinMapping();
    // "HYB_TEST_RESULT_1" to "HYB_TEST_RESULT_10": the can of each MULTI result index.
    void BuildHYBTestResultOrder();
    // The working copies of the persisted pre-run values (form activation).
    void LoadHYBWorkingValues();
    // ---- The result-mapping page (HighYieldPages.cpp) ----
    // Masks, read-only cans and the page's handlers (construction).
    void SetupHighYieldPages();
    // The pre-run group from the block's settings and the cans' test bins from DB88 (form
    // activation).
    void ShowHYBPreRunSettings();
    // "Save": the pre-run group into the block after an OK, each value as far as the first that
    // is no number; a new pre-run quantity restarts the countdown.
    void BtnSaveMouseUp();
    // A double click on can n's quantity: "UH" n after a Yes, from level 5, not with bin slips.
    void ClearHighYieldBinCan(int can);
    // The tool-tip of can n's test bin (cans 1 to 10): the can's name.
    void ShowHighYieldCanHint(int can);

    // ---- The manual-assign pages (HighYieldPages.cpp) ----
    void SetupHighYieldAssignPages();
    // Form activation in manual-assign mode: the map and the pre-run quantity shown, DB88 word
    // 0 and the pre-run bit sent, a running PLC pre-run restored.
    void ShowHYBManualAssignPages();
    // DB84, DB86 and DB87 into the pages (the worker's synchronised refresh, "Enable").
    void RefreshHighYieldBinPages();
    // The cans' quantities red where a can's test bin is about to change while it holds units;
    // reset: none red.
    void ColourHYBAssignEdits(bool reset);
    void btnHYBPreRunStartClick(vcl::TObject* Sender);
    void btHYBManualAssignClick(vcl::TObject* Sender);
    void btHYBSaveClick(vcl::TObject* Sender);
    void btHYBcancelClick(vcl::TObject* Sender);
    void meHYBPreRunSettingQtyExit(vcl::TObject* Sender);
    // Leaving meAssignTestBin<n>: its word of the pending map.
    void meAssignTestBinExit(int n);
    // The map being typed in: word 0 unused, words 1 to 32 the cans' test bins.
    std::array<int, 33> HYBPendingMap{};

    uint32_t HYBPreRunCountdown = 0;    // tested total at which the next pass is due
    uint32_t HYBPreRunIntervalQty = 0;  // HYBPreRunInterval
    uint32_t HYBThresholdQty = 0;       // MinimumThreshold
    int16_t HYBUpdateCountdown = 0;     // passes left of HYBMappingLoopCounterSetting
    std::map<AnsiString, int> HYBTestResultOrder;

    // ---- Previous sorter's list ----
    void AddPrevBinSorterBinLine(const AnsiString& name, unsigned quantity, bool plainName);
    void AddPrevBinSorterNamedLine(const AnsiString& name, unsigned quantity);
    // With "ActivateBucketDrawer" on, writes the list to "Previous Sorter Info/<lot>.rtf" in one
    // step. A lot number that is no safe file name raises rtl::EUnsafePath, a failed write
    // EFCreateError; neither leaves a partial file.
    void SavePrevBinSorterInfo();

    // The bin as the operator knows it: "A7", "B6" (bin 70 on machine types 1 and 2), or "7".
    static AnsiString SorterLabel(int machineType, unsigned bin);
    // The page's first bin (1, 33, ... 225).
    static unsigned FirstBin(int page) { return unsigned(1 + 32 * page); }

private:
    std::unique_ptr<IBinDisplayPeers> ownPeers_;  // the program's; before peers_, which names it
    IBinDisplayPeers& peers_;
    // The last total of a successful yield read, for the bin-slip wait.
    int32_t lastYieldTotal_ = 0;

    void Construct();
    void BuildDesign();
    void ApplyTwinLayout(int machineType);
    // Message 1004 in a box with the caption; false when the user may not act.
    bool CheckLevel5(const AnsiString& caption);
    // The press's question: Yes counts only from one who still holds level 5 when it returns
    // (the level asked last by CheckLevel5, whose caption its refusal takes).
    bool Confirm(const AnsiString& question);
    void Box(const AnsiString& text, const AnsiString& caption, int flags = 0);
    void History(const AnsiString& text);
    AnsiString levelCaption_;  // the caption of the press's level, for Confirm's refusal
    bool PageOnSideB(int page) const;
    bool HandlerBinsActivated() const;
    // High-yield mapping steps (HighYieldMapping.cpp).
    int HYBIndexCount() const;  // P, limited to the cans the mode can reach
    uint32_t HYBCount(unsigned bin) const;
    bool HYBEligible(unsigned bin) const;
    unsigned HighestCountHYBBin() const;
    bool PassesHYBThreshold(unsigned bin) const;
    void AssignHYB(const AnsiString& mode, unsigned bin, int can, int nextIndex);
    void MarkHYBUsed(unsigned bin);
    void SetHYBBit(bool preRun, bool value);  // and DB52 out
    void EndHYBPreRun();
    void HYBMessage(const AnsiString& text, bool raiseOperatorBit);
    void ShowHYBAssignments();
    void ShowHYBMap();
    unsigned SorterBinCount() const;
    // The manual-assign pages' state, kept in their buttons.
    bool HYBPreRunRunning() const;
    bool HYBManualAssignOpen() const;
    void ShowHYBAssignEdits();
    void SetHYBAssignEditable(bool on);
    // The blocks and links the shared assignment steps work on.
    bindisplay::THYBAssignPeers HYBAssignPeers() const;
    // DB53 read again; "PLC HYB map ready" into its check box.
    bool RefreshHYBMapReady();
    bool HYBPreRunBit() const;
    // Handler multi-bin steps (HandlerMultiBinPages.cpp, HandlerMultiBinActions.cpp).
    enum class MultiBinRecord { Module, BinLabel, BinMaskEdit };
    // The four-step look-up of a run-time control by name; nullptr after its log line.
    vcl::TControl* FindMultiBinControl(MultiBinRecord kind, const AnsiString& name,
                                       const char* const texts[4]);
    vcl::TGroupBox* GetMultiBinGroupBox(vcl::TTabSheet* page, int relativeIndex) const;
    int ModulesOnPage(int pageIndex) const;
    int CreateMultiBinModuleLabel(int module, int column);
    int CreateMultiBinBinControls(int module, int bin, int column);
    void FillHandlerMultiBinCombos();
    void WriteNamingFile(const AnsiString& suffix, const AnsiString& text);
    // Clear, retest and manual scan of a page's selected bin; page 0 or 1.
    void ClearHandlerMultiBinPage(int page);
    void RetestHandlerMultiBinPage(int page);
    void SetManualScanHandlerMultiBinPage(int page);
    // The clear code of "UM": module x 100 + bin.
    int MultiBinClearCode(int bin) const;
};

extern TfrmDisplayBinsQty* frmDisplayBinsQty;
