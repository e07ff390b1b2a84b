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
#include <functional>
#include <optional>
#include <vector>

class CPLCTape;
class CRetest;
class TGlobalVariable;
class TPCPLC;

// What the window reaches of other windows and objects; the program binds them before the
// forms are made (variant/ui/setup/MachineDataSetupLinks.def).
struct TMachineDataSetupLinks {
#define KV_HOOK(name, ...) __VA_ARGS__ name;
#include "ui/setup/MachineDataSetupLinks.def"
#undef KV_HOOK
};

// The machine data setup window "Machine Setup" of the variant program: the primary's pages with
// 16 tubes and no high-yield container limit. Made once at start-up and kept for the program's
// life; its making reloads the tape-station activation, loads its registry group and hands the
// tube limit, the bin limit, the tube bins and the station activation to the soft PLC. Save &
// Send checks every field, sends the shown page's data, stores, writes the change audit of what
// it stored and reports; OK and Cancel leave the window minimised on the page shown. GUI thread
// only.
class TfrmMachineDataSetup : public vcl::TForm {
public:
    explicit TfrmMachineDataSetup(vcl::TComponent* owner);
    ~TfrmMachineDataSetup() override;

    static constexpr int kTubes = build::kTubes;  // 16
#include "ui/setup/MachineDataMembers.h"

public:
    // The links every window of this class uses: made before the first window.
    static TMachineDataSetupLinks& Wiring();

    void FormCreate(vcl::TObject* sender) override;
    void FormActivate(vcl::TObject* sender) override;
    void ctlMachineSetupChange(vcl::TObject* sender);
    void ctlTabActivateShow(vcl::TObject* sender);
    void btnOKClick(vcl::TObject* sender);
    void btnSaveAndSendClick(vcl::TObject* sender);
    void btnCancelClick(vcl::TObject* sender);
    void chkTSClick(int station);

    bool ApplyTapeStationActivation();

    static constexpr int kWindowLevel = 5;
    static constexpr int kTubeBinLevel = 0;
    static constexpr bool kTubeEditsLocked = false;
    static constexpr const char* kSorterCaption = "Machine Data Setup";

private:
    bool SaveBinSorterPage(bool& limitStored);
};

extern TfrmMachineDataSetup* frmMachineDataSetup;
