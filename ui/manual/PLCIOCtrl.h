#pragma once
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

#include <array>
#include <memory>

class CPLCSeqResetButton;
class TGlobalVariable;
class TPCPLC;

// The PLC I/O monitor: up to eight bytes of inputs, outputs or flags shown bit by bit (a bit can
// be forced), up to five PLC variables in hexadecimal, decimal and binary, and a snapshot of the
// process image saved to a ".vpd" file. It also owns the program's error-reset push-button
// sequence, which the worker thread runs. Created once at start-up; closing it minimises it.
class TfrmPLCIOCtrl : public vcl::TForm {
public:
    explicit TfrmPLCIOCtrl(vcl::TComponent* owner);
    ~TfrmPLCIOCtrl() override;

    // The main window's PLC link and settings; bound by the program once both exist.
    TPCPLC* PCPLC = nullptr;
    TGlobalVariable* Global = nullptr;
    static constexpr int ForceLevel = 8;  // the level a forced bit asks at the click
    static constexpr int MaxSnapshotBytes = 65535;

    vcl::TPanel* pnlTop;
    vcl::TButton* btnClose;
    vcl::TPageControl* pgctrlPLC;
    vcl::TTabSheet *tsPLCIOControl, *tsPLCViewer, *tsPLCSnapshot, *tsPLCScope;
    vcl::TTimer *Timer1, *Timer2;
    std::array<vcl::TGroupBox*, 8> grpGroup;
    std::array<vcl::TEdit*, 8> txtGroup;
    std::array<vcl::TCheckBox*, 64> chkGroup;  // group g (0-7), bit b: index 8g + b
    vcl::TButton* btnUpdateBit;
    vcl::TLabel* lblCommInfo;
    std::array<vcl::TEdit*, 5> edtViewer;
    std::array<vcl::TLabel*, 5> lblHexViewer, lblDecViewer, lblBinViewer;
    vcl::TButton* btnUpdateViewer;
    vcl::TLabel* lblViewerInfo;
    vcl::TEdit *edtFileName, *edtISize, *edtQSize, *edtMSize;
    vcl::TButton *btnBrowse, *btnCapture;
    vcl::TSaveDialog* SaveDialog1;

    std::array<int, 8> FGroupArea{};
    std::array<int, 8> FGroupByteAddress{};
    std::array<bool, 8> FGroupActive{};
    std::array<int, 8> FGroupValue{};
    // The error-reset push-button sequence. The worker thread runs it every cycle and may still
    // do so while the forms are being destroyed, so it lives for the whole process, not with the
    // window.
    CPLCSeqResetButton* FResetButton;

    void FormCreate(vcl::TObject* Sender) override;
    void FormClose(vcl::TObject* Sender, vcl::TCloseAction& Action) override;
    void FormResize(vcl::TObject* Sender) override;
    void btnUpdateBitClick(vcl::TObject* Sender);
    void txtGroupChange(vcl::TObject* Sender);
    void Timer1Timer(vcl::TObject* Sender);
    void btnUpdateViewerClick(vcl::TObject* Sender);
    void edtViewerChange(vcl::TObject* Sender);
    void Timer2Timer(vcl::TObject* Sender);
    void btnBrowseClick(vcl::TObject* Sender);
    void btnCaptureClick(vcl::TObject* Sender);
    void btnCloseClick(vcl::TObject* Sender);
    // Forces bit b of group (1 to 8).
    void ToggleGroupBit(int group, int bit);
    void EnableGroupBits(int index, bool enabled);
    // Reads and shows one viewer row (0 to 4); false when nothing was shown.
    bool RefreshViewerRow(int row);

private:
    void BuildDesign();
};

extern TfrmPLCIOCtrl* frmPLCIOCtrl;
