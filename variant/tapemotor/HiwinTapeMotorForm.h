#pragma once
#include "platform/rtl/Types.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "tapemotor/HiwinMotorAndDriverConfiguration.h"

#include <array>
#include <functional>
#include <memory>

class TGlobalVariable;

// What the program gives the tape-motor window before the forms are made: the drive library and
// the settings object (the current lot's chip type, the logged-in user's level).
struct THiwinTapeMotorWiring {
    std::function<IMpiDrive*()> Mpi;
    std::function<TGlobalVariable*()> Globals;
};

// The dialog "Hiwin Motor - Tape Torque Setting" and the owner of the two drives (MPI ports 0
// and 1). By hand: choose a drive's line, connect, choose one of its recipes (applied to the
// drive's working memory), step the torque one point within the recipe's thresholds (each step
// written to the drive, the recipe file and the drive's flash). A line's position picks the drive
// object at that position. Writing to a drive (a recipe choice, a step) needs access level
// kTorqueWriteLevel, asked at the click, as forcing the machine's outputs does. At a reel set-up,
// AutoSetupHiwinDrives gives the drive of a tape station the torque of the chip type of the lot
// whose reel is being set up.
class TfrmHiwinTapeMotorConfiguration : public vcl::TForm {
public:
    static constexpr int kTorqueWriteLevel = 8;

    explicit TfrmHiwinTapeMotorConfiguration(vcl::TComponent* owner);
    ~TfrmHiwinTapeMotorConfiguration() override;

    static THiwinTapeMotorWiring& Wiring();

    vcl::TLabel *lblDriverConnection, *lblConnectionSetup, *lblStatusMessage, *lblDriverID,
        *lblRecipeSelection, *lblTorquePercentage;
    vcl::TComboBox *cmbUsbPortDevice, *cmbRecipeSelection;
    vcl::TButton *btnConnect, *btnDisconnect, *btnTorquePercentageDecrement,
        *btnTorquePercentageIncrement;
    vcl::TEdit* txtTorquePercentage;
    std::array<std::unique_ptr<CHiwinMotorAndDriverConfiguration>, 2> Drives;

    void FindMissingHubPorts();
    void RefreshRecipeList();
    // Tape station 1 to 6; true when its drive got the torque of chipType's recipe. The caller
    // names the chip type: a new lot's reel is set up before the settings take the new lot's
    // chip type, and the previous lot's recipe would give the drive the wrong torque.
    // Leaves both drives disconnected; writes the drives' working memory only.
    bool AutoSetupHiwinDrives(int tape, const AnsiString& chipType);
    // Whether the logged-in user may write a drive's torque.
    bool MayWriteTorque() const;

    void FormShow(vcl::TObject* Sender) override;
    void FormClose(vcl::TObject* Sender, vcl::TCloseAction& Action) override;
    void FormDestroy(vcl::TObject* Sender) override;
    void btnConnectClick(vcl::TObject* Sender);
    void btnDisconnectClick(vcl::TObject* Sender);
    void cmbRecipeSelectionClick(vcl::TObject* Sender);
    void btnTorquePercentageDecrementClick(vcl::TObject* Sender);
    void btnTorquePercentageIncrementClick(vcl::TObject* Sender);

private:
    CHiwinMotorAndDriverConfiguration* Chosen() const;
    bool WriteAllowed() const;
    void StepTorque(int step);
    void Release(CHiwinMotorAndDriverConfiguration& drive);
    bool AutoFail(CHiwinMotorAndDriverConfiguration* release, const AnsiString& text);
    TGlobalVariable* Globals() const;
    // The drive library when the program gives none: no drive on either port.
    std::unique_ptr<IMpiDrive> noLibrary_;
};

extern TfrmHiwinTapeMotorConfiguration* frmHiwinTapeMotorConfiguration;
