#include "tapemotor/HiwinMotorAndDriverConfiguration.h"

#include "platform/rtl/Files.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Dialogs.h"
#include "tapemotor/RecipeFile.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr const char* kSection = "Setting";
constexpr const char* kTorqueKey = "TorquePercentage";
constexpr const char* kMinimumKey = "MinimumTorqueThresholdLimit";
constexpr const char* kMaximumKey = "MaximumTorqueThresholdLimit";

AnsiString D(int v) { return IntToStr(v); }

// Truncated towards zero, as the drive's values are compared and shown; a value beyond an int
// (no torque or name the drive holds) is taken at the bound.
int Truncate(double v)
{
    if (!(v > -2147483648.0)) return std::isnan(v) ? 0 : INT32_MIN;
    if (v >= 2147483647.0) return INT32_MAX;
    return int(v);
}

}  // namespace

CHiwinMotorAndDriverConfiguration::CHiwinMotorAndDriverConfiguration(IMpiDrive& mpi, int port,
                                                                     vcl::TLabel& status,
                                                                     vcl::TEdit& torqueBox,
                                                                     vcl::TComboBox& connections)
    : mpi_(mpi), connections_(connections), status_(status), torqueBox_(torqueBox), port_(port)
{
    const std::pair<const char*, std::pair<const char*, const char*>> folders[] = {
        {"MachineParameter\\",
         {"Fail to access to MachineParameter directory !", "Machine Parameter Directory"}},
        {"MachineParameter\\Motor\\",
         {"Fail to access to MachineParameter Motor directory !",
          "Machinie Parameter Motor Directory"}},
        {"MachineParameter\\Motor\\Hiwin\\",
         {"Fail to access to MachineParameter Hiwin Motor directory !",
          "Machine Parameter Motor Hiwin Directory"}},
        {kRecipeFolder,
         {"Fail to access to MachineParameter Hiwin Motor directory !",
          "Machine Parameter Motor Hiwin Tape Directory"}},
    };
    for (const auto& [folder, box] : folders)
        if (!CheckOrCreateDirectory(folder)) Warn(box.first, box.second);
    InitLibrary();
    FindUsbHubPort();
}

CHiwinMotorAndDriverConfiguration::~CHiwinMotorAndDriverConfiguration() { ReleaseDCE(); }

bool CHiwinMotorAndDriverConfiguration::CheckOrCreateDirectory(const AnsiString& path)
{
    return DirectoryExists(path) || CreateDir(path);
}

void CHiwinMotorAndDriverConfiguration::InitLibrary()
{
    mpi_.setMFCmode();
    mpi_.disAllErrMsgBox(1);
}

void CHiwinMotorAndDriverConfiguration::ReleaseDCE()
{
    if (!dce_) return;
    mpi_.deleteDCE(dce_, 0);
    dce_ = 0;
}

AnsiString CHiwinMotorAndDriverConfiguration::Message(int code) const
{
    char text[200] = {};
    mpi_.GetErrorStr(code, " ", 0, text, dce_);
    text[sizeof text - 1] = '\0';
    return text;
}

AnsiString CHiwinMotorAndDriverConfiguration::PortCode(int code) const
{
    return "Port (" + D(port_) + "), Error Code (" + D(code) + ")" + Message(code);
}

void CHiwinMotorAndDriverConfiguration::Warn(const AnsiString& text, const char* caption) const
{
    vcl::Dialogs::MessageBox(text, caption, vcl::MB_OK | vcl::MB_ICONWARNING);
}

bool CHiwinMotorAndDriverConfiguration::FindUsbHubPort()
{
    ReleaseDCE();
    dce_ = mpi_.openDCE(kDceFolder, kDceFile);
    hubPortName_[0] = '\0';
    const int code = mpi_.getUsbHubPort(port_, hubPortName_, int(sizeof hubPortName_), dce_);
    hubPortName_[sizeof hubPortName_ - 1] = '\0';
    hubPortFound_ = code == 0;
    if (code == 0) {
        hubPortLine_ = "Device: " + D(port_) + ", Hub Port Name: " + hubPortName_;
        connections_.Items()->Add(hubPortLine_);
    } else if (code != IMpiDrive::kNoUsbDevice) {
        status_.setCaption("Device: " + D(port_) + ", error code: " + D(code) +
                           ", error message: " + Message(code));
    }
    return hubPortFound_;
}

bool CHiwinMotorAndDriverConfiguration::Connect()
{
    if (firstConnection_) {
        if (!SetCommunication()) return false;
        firstConnection_ = false;
        return true;
    }
    return OpenPort();
}

bool CHiwinMotorAndDriverConfiguration::ConnectResult(int code)
{
    switch (code) {
        case 0:
            status_.setCaption("Connected !");
            return true;
        case IMpiDrive::kPortMissing:
            status_.setCaption("Port (" + D(port_) + ") does not exist !");
            return false;
        case IMpiDrive::kPortOccupied:
            status_.setCaption("Port (" + D(port_) + ") occupied by other application !");
            return false;
        default:
            status_.setCaption(PortCode(code));
            return false;
    }
}

bool CHiwinMotorAndDriverConfiguration::SetCommunication()
{
    return ConnectResult(mpi_.setComPar(port_, 0, 5, 0, 0, 0, 0, 0, 100, 200, 6, dce_));
}

bool CHiwinMotorAndDriverConfiguration::OpenPort() { return ConnectResult(mpi_.openPort(dce_)); }

void CHiwinMotorAndDriverConfiguration::Disconnect()
{
    mpi_.closePort(dce_);
    status_.setCaption("");
    torqueBox_.setText("");
}

AnsiString CHiwinMotorAndDriverConfiguration::DecodeDriverID(double value)
{
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08X", static_cast<unsigned>(Truncate(value)));
    AnsiString id;
    for (int pair = 3; pair >= 0; --pair) {
        const int c = int(std::strtol(std::string(hex + 2 * pair, 2).c_str(), nullptr, 16));
        id += c == 0 ? '0' : char(c);
    }
    return id;
}

bool CHiwinMotorAndDriverConfiguration::ReadDriverID()
{
    const int code = mpi_.GetVarN("X_name[0]", &DriverIDValue, 0, dce_);
    if (code != 0) {
        status_.setCaption("Error code: " + D(code) + ", error message: " + Message(code));
        DriverID = "";
        return false;
    }
    DriverID = DecodeDriverID(DriverIDValue);
    return true;
}

bool CHiwinMotorAndDriverConfiguration::ReadVar(const char* name, double& value,
                                                const char* caption)
{
    const int code = mpi_.GetVarN(name, &value, 0, dce_);
    if (code == 0) return true;
    Warn("Device: " + D(port_) + ", error code: " + D(code) + ", error message: " + Message(code),
         caption);
    return false;
}

bool CHiwinMotorAndDriverConfiguration::GetForwardTorque()
{
    return ReadVar("Pt402", ForwardTorque, "Get - Forward Torque Percentage");
}

bool CHiwinMotorAndDriverConfiguration::GetReverseTorque()
{
    return ReadVar("Pt403", ReverseTorque, "Get - Reverse Torque Percentage");
}

bool CHiwinMotorAndDriverConfiguration::WriteTorque(const char* name, int percent,
                                                    const char* caption)
{
    const int code = mpi_.SetVarN(name, double(percent), 0, dce_);
    if (code != 0) {
        Warn("Device: " + D(port_) + ", error code: " + D(code) +
                 ", error message: " + Message(code),
             caption);
        return false;
    }
    TorquePercentage = percent;
    ShowTorque();
    SaveRecipe();
    return true;
}

bool CHiwinMotorAndDriverConfiguration::SetForwardTorque(int percent)
{
    return WriteTorque("Pt402", percent, "Set - Forward Torque Percentage");
}

bool CHiwinMotorAndDriverConfiguration::SetReverseTorque(int percent)
{
    return WriteTorque("Pt403", percent, "Set - Reverse Torque Percentage");
}

bool CHiwinMotorAndDriverConfiguration::SaveToFlash()
{
    const int code = mpi_.SendRAMtoFlash(0, dce_);
    if (code == 0) return true;
    Warn(PortCode(code), "Set - Save to Flash Memory");
    return false;
}

void CHiwinMotorAndDriverConfiguration::ShowTorque() { torqueBox_.setText(D(TorquePercentage)); }

AnsiString CHiwinMotorAndDriverConfiguration::RecipePath(const AnsiString& recipe,
                                                         const AnsiString& driveID)
{
    try {
        return AnsiString(kRecipeFolder) + rtl::SafeFileName(recipe + "_" + driveID + ".rcp");
    } catch (const rtl::EUnsafePath&) {
        return "";
    }
}

bool CHiwinMotorAndDriverConfiguration::LoadRecipe()
{
    const AnsiString path = RecipePath(RecipeName, DriverID);
    if (path.empty()) return false;
    const CRecipeFile file(path);
    const auto torque = file.ReadInteger(kSection, kTorqueKey);
    const auto minimum = file.ReadInteger(kSection, kMinimumKey);
    const auto maximum = file.ReadInteger(kSection, kMaximumKey);
    const int t = torque.value_or(TorquePercentage);
    const int lo = minimum.value_or(MinimumTorqueThreshold);
    const int hi = maximum.value_or(MaximumTorqueThreshold);
    if (!(kSafeMinimum <= lo && lo <= t && t <= hi && hi <= kSafeMaximum)) return false;
    TorquePercentage = t;
    MinimumTorqueThreshold = lo;
    MaximumTorqueThreshold = hi;
    if (!torque || !minimum || !maximum) SaveRecipe();
    return true;
}

bool CHiwinMotorAndDriverConfiguration::SaveRecipe()
{
    const AnsiString path = RecipePath(RecipeName, DriverID);
    if (path.empty()) return false;
    return CRecipeFile(path).WriteIntegers(kSection, {{kTorqueKey, TorquePercentage},
                                                      {kMinimumKey, MinimumTorqueThreshold},
                                                      {kMaximumKey, MaximumTorqueThreshold}});
}

bool CHiwinMotorAndDriverConfiguration::ApplyRecipe(const AnsiString& recipe)
{
    if (!recipe.empty()) RecipeName = recipe;
    if (!LoadRecipe()) {
        const AnsiString text = "Recipe (" + RecipeName + ") refused: the torque must lie within " +
                                D(kSafeMinimum) + " to " + D(kSafeMaximum) + " % !";
        status_.setCaption(text);
        Warn(text, "Hiwin Servo Drive - Torque Recipe");
        return false;
    }
    if (!GetForwardTorque()) return false;
    if (Truncate(ForwardTorque) != TorquePercentage && !SetForwardTorque(TorquePercentage))
        return false;
    ShowTorque();
    if (!GetReverseTorque()) return false;
    if (Truncate(ReverseTorque) != TorquePercentage && !SetReverseTorque(TorquePercentage))
        return false;
    ShowTorque();
    return true;
}
