#pragma once
#include "platform/rtl/Types.h"
#include "platform/vcl/StdCtrls.h"
#include "tapemotor/MpiDrive.h"

// The program's handle on one tape motor's servo drive, on one MPI port (0 or 1): its USB hub
// port, its link, its name (the drive ID, "TP" and the tape station in two digits), its forward
// and reverse torque limits ("Pt402", "Pt403", one percentage for both), its flash, and the
// torque recipe of each recipe name and drive in
// "MachineParameter\Motor\Hiwin\Tape\<recipe>_<drive ID>.rcp". It reports to three controls of
// its window: the status label, the torque box and the connection list.
//
// A recipe is taken only when 45 <= minimum <= torque <= maximum <= 70 (the drive's safe range;
// a recipe may narrow it, never widen it): another one is refused, nothing of it is written to
// the drive or to the members. A recipe name or drive ID that is no file name (rtl::SafeFileName)
// names no recipe.
class CHiwinMotorAndDriverConfiguration {
public:
    static constexpr const char* kRecipeFolder = "MachineParameter\\Motor\\Hiwin\\Tape\\";
    static constexpr const char* kDceFolder = "C:\\Thunder\\dce\\";
    static constexpr const char* kDceFile = "D3.dce";
    static constexpr int kSafeMinimum = 45;
    static constexpr int kSafeMaximum = 70;

    CHiwinMotorAndDriverConfiguration(IMpiDrive& mpi, int port, vcl::TLabel& status,
                                      vcl::TEdit& torqueBox, vcl::TComboBox& connections);
    ~CHiwinMotorAndDriverConfiguration();
    CHiwinMotorAndDriverConfiguration(const CHiwinMotorAndDriverConfiguration&) = delete;
    CHiwinMotorAndDriverConfiguration& operator=(const CHiwinMotorAndDriverConfiguration&) = delete;

    static bool CheckOrCreateDirectory(const AnsiString& path);
    void InitLibrary();
    bool FindUsbHubPort();
    void ReleaseDCE();
    bool Connect();
    bool SetCommunication();
    bool OpenPort();
    void Disconnect();
    bool ReadDriverID();
    bool GetForwardTorque();
    bool GetReverseTorque();
    bool SetForwardTorque(int percent);
    bool SetReverseTorque(int percent);
    bool SaveToFlash();
    // False when the recipe is refused or names no file; the members keep their values then.
    bool LoadRecipe();
    bool SaveRecipe();
    bool ApplyRecipe(const AnsiString& recipe);

    // The recipe file of a recipe name and drive ID; empty when either is no file name.
    static AnsiString RecipePath(const AnsiString& recipe, const AnsiString& driveID);
    // The drive ID packed in "X_name[0]", the first character in the lowest byte.
    static AnsiString DecodeDriverID(double value);

    bool HubPortFound() const { return hubPortFound_; }

    AnsiString RecipeName = "FactoryDefault";
    AnsiString DriverID;
    int TorquePercentage = 50;
    int MinimumTorqueThreshold = kSafeMinimum;
    int MaximumTorqueThreshold = kSafeMaximum;
    double DriverIDValue = 0, ForwardTorque = 0, ReverseTorque = 0;

private:
    AnsiString Message(int code) const;
    AnsiString PortCode(int code) const;
    bool ConnectResult(int code);
    bool ReadVar(const char* name, double& value, const char* caption);
    bool WriteTorque(const char* name, int percent, const char* caption);
    void Warn(const AnsiString& text, const char* caption) const;
    void ShowTorque();

    IMpiDrive& mpi_;
    vcl::TComboBox& connections_;
    vcl::TLabel& status_;
    vcl::TEdit& torqueBox_;
    IMpiDrive::Handle dce_ = 0;
    AnsiString hubPortLine_;
    char hubPortName_[200] = {};
    int port_;
    bool firstConnection_ = true;
    bool hubPortFound_ = false;
};
