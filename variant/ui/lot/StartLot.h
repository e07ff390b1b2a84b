#pragma once
#include "model/ControlFile.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TPCPLC;
class TGlobalVariable;
class CPLCTape;
class CPLCUserSettings;
class CQuelmMaster;
class CBinBarcode;
class CBinSorter;
class COtherRejectBinSorter;
class CFlexiBin;
class IQMHostLink;
namespace vcl {
class TDBGrid;
class TPrintDialog;
}  // namespace vcl

// What the form reaches of other windows and objects; the program binds them, an unbound hook
// does nothing or answers its default (variant/ui/lot/StartLotFormLinks.def).
struct TStartLotFormLinks {
#define KV_FIELD(...) __VA_ARGS__;
#define KV_HOOK(name, ...) __VA_ARGS__ name;
#include "ui/lot/StartLotFormLinks.def"
#undef KV_HOOK
#undef KV_FIELD
};

// The lot start form "Start Lot" of the variant program: the running lot's selection and the
// options its control codes switch on (the boxes, the PLC link's flags, the E-code of the tape
// block, the tester links' SETVAR table), the buttons of the lot flows, the tape stations of a
// station change and the host file link's bin summary. Made once at start-up; showing it holds
// the machine. GUI thread only (the machine thread reads EndLotInProgress and
// SecsGemAbortInProgress through synchronised calls).
class TfrmStartLot : public vcl::TForm {
public:
    explicit TfrmStartLot(vcl::TComponent* owner);
    ~TfrmStartLot() override;

#include "ui/lot/StartLotMembers.h"
    vcl::TButton* btnSecsGemNewLot;
    vcl::TCheckBox* cbRetrieveTHBinSummary;

    TStartLotFormLinks Links;

    // The form's state the lot paths share.
    int StartLotMode = 0;  // 1 tape-station change, 2 new lot, 3 continue lot
    bool TapeStationEditMode = false;
    int CloseWithoutConfirm = 0;
    bool EndLotInProgress = false;
    bool SecsGemAbortInProgress = false;
    // Tape-station slots 1 to 8 (index 0 unused); leader and trailer of stations 1 to 6.
    std::array<AnsiString, 9> TapeBauNo{}, TapeGroup{}, TapeQty{};
    std::array<int, 9> TapeSize{};
    std::array<std::array<int16_t, 10>, 9> TapeMCResultBin{};
    std::array<int, 7> TapeLeader{}, TapeTrailer{};
    std::array<bool, 10> TapeStationChanged{};  // 1 to 9
    AnsiString LotNo, LotStaffID, LotTimeStamp;
    // The last parse: its options (the parse flags among them) and the three option tags.
    const controlfile::Options& Parsed() const { return parsed_; }
    AnsiString TestModeTag, SplitTestTag, XteTag;
    // The latest "TH Bin Summary" window and its text; each check of the box makes a new window
    // owned by the one before, all released with the form's close.
    vcl::TForm* BinSummaryWindow = nullptr;
    vcl::TRichEdit* BinSummaryEdit = nullptr;

    void FormActivate(vcl::TObject* Sender) override;
    void FormShow(vcl::TObject* Sender) override;
    void FormClose(vcl::TObject* Sender, vcl::TCloseAction& Action) override;
    void btnCloseClick(vcl::TObject* Sender);
    void btnCancelClick(vcl::TObject* Sender);
    void btnContinueLotClick(vcl::TObject* Sender);
    void btnNewLotClick(vcl::TObject* Sender);
    void btnEndLotClick(vcl::TObject* Sender);
    void btnOKClick(vcl::TObject* Sender);
    void grdDBGridChipTypeDblClick(vcl::TObject* Sender);
    void lblTapeDblClick(int station);
    void cbRetrieveTHBinSummaryClick(vcl::TObject* Sender);

    // Turns the control codes (expanded by the active aliases, then the code table's commands)
    // into the lot's options: the boxes, the settings' tester activations and the flexible bin
    // switches (with "#C1"/"#C2"), the host-file-link sides' testers, the package, the tags, the
    // yield alert, the PLC link's flags in one step, the E-code into DB51.DBW16 and, with the
    // testers' table on, the SETVAR and datalog modes and which tester links stay connected.
    void ParseControlFile(const AnsiString& codes);
    void RefreshLotButtons();
    void RestoreLastLotSelection();
    void DisableLotButtons();
    void ClearTapeStation(int station);
    void ShowTapeStationStates();

    // ---- End of a lot (EndLotModule.cpp, EndLotTemplates.cpp) ----
    // 1 when the lot was ended; 0 when the operator refused, a step failed or the QM host took
    // the lot as a combined lot. The SECS/GEM form also clears both end-lot flags at its end.
    int RunEndLotModule(bool noConfirm);
    int RunSecsGemEndLot(bool noConfirm);
    // The per-lot datalog files of the TCP links closed.
    void CloseLotDatalogs();
    // Made at the first report: the report's text for the print dialog's job.
    vcl::TRichEdit* TRichEditGenericReport = nullptr;
    vcl::TPrintDialog* PrintDialog1 = nullptr;

private:
    int RunEndLot(bool noConfirm, bool secsGem);
    bool SettleLotOverQMLink(bool secsGem);
    bool SettleLotOverTesterLink(bool secsGem);
    bool SendTHBinSummary();
    void EndSide1Prerun();
    void CloseLot(bool secsGem);
    void EndVisionLot(const AnsiString& lot, const AnsiString& tcpCaption);
    void WriteTemplateReports();
    void PrintTemplateReport(const AnsiString& file);
    bool endLotRunning_ = false;
    void LoadRunningLotSelection();
    void LockSelection();  // the six edits read-only, both grids disabled
    // Slot 1 to 8 emptied; stations 1 to 6 take their leader and trailer from the settings.
    void ResetStationSlot(int station);
    void LookUpPreviousChipType(bool refreshButtons);
    controlfile::Machine MachineInfo() const;
    bool LotOpen() const { return Links.LotOpen && Links.LotOpen(); }
    bool QMMaster() const { return Links.QMMasterActivated && Links.QMMasterActivated(); }
    controlfile::Options parsed_;
    std::unique_ptr<vcl::TForm> summaryRoot_;  // the first summary window, owner of the rest
};

extern TfrmStartLot* frmStartLot;
