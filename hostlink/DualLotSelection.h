#pragma once
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

class CLotManager;

// The twin machine's lot-side selection, shown modally at lot start while dual lot is active.
// Created once at start-up and kept for the whole run; the tester window hands it the dual-lot
// manager when it builds it. The last choice stays readable after the dialog has closed.
class TfrmDualLotSelection : public vcl::TForm {
public:
    explicit TfrmDualLotSelection(vcl::TComponent* owner);

    vcl::TPanel* pnlSideA;
    vcl::TLabel* lblSideALotID;
    vcl::TButton* btnLotSelectA;
    vcl::TPanel* pnlSideB;
    vcl::TLabel* lblSideBLotID;
    vcl::TButton* btnLotSelectB;

    // Each side with a running lot is lime green and shows its lot ID; the others grey. The
    // choice of this showing starts empty.
    void FormShow(vcl::TObject* Sender) override;
    // Closing without a side button is the cancel.
    void FormClose(vcl::TObject* Sender, vcl::TCloseAction& Action) override;
    void btnLotSelectAClick(vcl::TObject* Sender);
    void btnLotSelectBClick(vcl::TObject* Sender);

    // The dual-lot manager (the tester window's); none before it is built.
    CLotManager* LotManager = nullptr;
    // "A" or "B" while dual lot is active, else empty; the suffix "_SideA" or "_SideB" that
    // names the side's lot.
    AnsiString SelectedSide;
    AnsiString SideSuffix;
    bool Cancelled = false;
    bool Selected = false;

private:
    void Choose(const char* side, const char* suffix);
};

extern TfrmDualLotSelection* frmDualLotSelection;
