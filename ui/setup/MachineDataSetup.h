#pragma once
#include "core/BuildTraits.h"
#include "platform/rtl/Types.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Design.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Mask.h"
#include "platform/vcl/StdCtrls.h"
#include "ui/setup/SetupAudit.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

class CPLCTape;
class CRetest;
class TGlobalVariable;
class TPCPLC;

// The machine data setup window: clamps, the tape stations' reel data, the tube limit and the
// tester bin of each of 24 tubes, the bin-sorter and high-yield container limits, which tape
// stations are in use, the retest feature, the QA sampling size, QA tape-sample requests and the
// feeder options at the end of a lot. Created once at start-up and kept for the whole run
// (closing only minimises it); its creation already loads its registry group and hands the
// machine data to the soft PLC. OK stores; Save & Send checks every field, writes the change
// audit, sends the shown page's data and stores. GUI thread only.
class TfrmMachineDataSetup : public vcl::TForm {
public:
    explicit TfrmMachineDataSetup(vcl::TComponent* owner);
    ~TfrmMachineDataSetup() override;

    static constexpr int kTubes = build::kTubes;
#include "ui/setup/MachineDataMembers.h"

public:
    // "Bin Sorter": the high-yield container limit.
    vcl::TGroupBox* grpHighYieldBinLimit;
    vcl::TMaskEdit* meHighYieldBinLimit;

    // ---- Handlers ----
    void FormCreate(vcl::TObject* sender) override;
    void FormActivate(vcl::TObject* sender) override;
    void FormResize(vcl::TObject* sender) override;
    void FormClose(vcl::TObject* sender, vcl::TCloseAction& action) override;
    void ctlMachineSetupChange(vcl::TObject* sender);
    void ctlTabActivateShow(vcl::TObject* sender);
    void btnOKClick(vcl::TObject* sender);
    void btnSaveAndSendClick(vcl::TObject* sender);
    void btnCancelClick(vcl::TObject* sender);
    void chkTSClick(int station);

    // ---- Operations ----
    bool ApplyTapeStationActivation();
    bool SendHighYieldBinLimit();

    // The window's own tag and the Tube/Bin page's: the lowest levels that may use them.
    static constexpr int kWindowLevel = 5;
    static constexpr int kTubeBinLevel = 8;
    // The tube edits open only to a user at the Tube/Bin page's level (FormResize).
    static constexpr bool kTubeEditsLocked = true;
    static constexpr const char* kSorterCaption = "Machine Data Setup - Sorter Bin Limit";

private:
    bool HighYieldActivated() const;
    bool LoggedInAtLeast(int level) const;
    bool SaveBinSorterPage(bool& stopped, bool& limitStored);
};

extern TfrmMachineDataSetup* frmMachineDataSetup;
