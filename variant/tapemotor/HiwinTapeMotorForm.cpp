#include "tapemotor/HiwinTapeMotorForm.h"

#include "core/GlobalVariable.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Design.h"
#include "platform/vcl/Dialogs.h"
#include "tapemotor/FakeMpiDrive.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

TfrmHiwinTapeMotorConfiguration* frmHiwinTapeMotorConfiguration = nullptr;

namespace {

constexpr const char* kConnection = "Hiwin Servo Drive - Connection";
constexpr const char* kTorqueParameter = "Servo Drive - Torque Parameter";
constexpr vcl::TColor kInfoBackground = vcl::clSystemColor | 24;

void Warn(const AnsiString& text, const char* caption)
{
    vcl::Dialogs::MessageBox(text, caption, vcl::MB_OK | vcl::MB_ICONWARNING);
}

}  // namespace

THiwinTapeMotorWiring& TfrmHiwinTapeMotorConfiguration::Wiring()
{
    static THiwinTapeMotorWiring wiring;
    return wiring;
}

TfrmHiwinTapeMotorConfiguration::TfrmHiwinTapeMotorConfiguration(vcl::TComponent* owner)
    : vcl::TForm(owner)
{
    using namespace vcl;
    using F = TfrmHiwinTapeMotorConfiguration;
    Build(*this,
          FormRow("frmHiwinTapeMotorConfiguration")
              .Caption("Hiwin Motor - Tape Torque Setting")
              .BorderStyle(bsDialog)
              .Bounds(0, 0, 420, 330),
          {
              VCL_ROW(lblDriverConnection)
                  .Caption("1. Select Driver Connection : ")
                  .Bounds(16, 16, 380, 16),
              VCL_ROW(cmbUsbPortDevice).Bounds(16, 36, 380, 24).Init([](TComboBox& c) {
                  c.setStyle(csDropDownList);
              }),
              VCL_ROW(lblConnectionSetup).Caption("2. Connection").Bounds(16, 72, 200, 16),
              VCL_ROW(btnConnect)
                  .Caption("Connect")
                  .Bounds(16, 92, 100, 28)
                  .OnClick(&F::btnConnectClick),
              VCL_ROW(btnDisconnect)
                  .Caption("Disconnect")
                  .Bounds(16, 92, 100, 28)
                  .Visible(false)
                  .OnClick(&F::btnDisconnectClick),
              VCL_ROW(lblStatusMessage).Caption("Status: NA").Bounds(128, 92, 270, 16),
              VCL_ROW(lblDriverID).Caption("Driver ID: NA").Bounds(128, 110, 270, 16),
              VCL_ROW(lblRecipeSelection).Caption("3. Select Recipe : ").Bounds(16, 136, 200, 16),
              VCL_ROW(cmbRecipeSelection)
                  .Bounds(16, 156, 380, 24)
                  .Enabled(false)
                  .Init([](TComboBox& c) { c.setStyle(csDropDownList); })
                  .On(&TComboBox::OnSelect, &F::cmbRecipeSelectionClick),
              VCL_ROW(lblTorquePercentage)
                  .Caption("4. Torque Percentage Setting")
                  .Bounds(16, 196, 240, 16),
              VCL_ROW(btnTorquePercentageDecrement)
                  .Caption("-")
                  .Bounds(16, 216, 40, 28)
                  .Enabled(false)
                  .OnClick(&F::btnTorquePercentageDecrementClick),
              VCL_ROW(txtTorquePercentage)
                  .Bounds(64, 220, 80, 20)
                  .Color(kInfoBackground)
                  .Init([](TEdit& e) {
                      e.setText("500");
                      e.setReadOnly(true);
                  }),
              VCL_ROW(btnTorquePercentageIncrement)
                  .Caption("+")
                  .Bounds(152, 216, 40, 28)
                  .Enabled(false)
                  .OnClick(&F::btnTorquePercentageIncrementClick),
          });
    cmbUsbPortDevice->Clear();
    cmbUsbPortDevice->setItemIndex(-1);
    cmbRecipeSelection->Clear();
    cmbRecipeSelection->setItemIndex(-1);
    IMpiDrive* mpi = Wiring().Mpi ? Wiring().Mpi() : nullptr;
    if (!mpi) {
        auto none = std::make_unique<FakeMpiDrive>();
        none->Unplug(0);
        none->Unplug(1);
        noLibrary_ = std::move(none);
        mpi = noLibrary_.get();
    }
    for (int port = 0; port < 2; ++port)
        Drives[size_t(port)] = std::make_unique<CHiwinMotorAndDriverConfiguration>(
            *mpi, port, *lblStatusMessage, *txtTorquePercentage, *cmbUsbPortDevice);
    DoCreate();
}

TfrmHiwinTapeMotorConfiguration::~TfrmHiwinTapeMotorConfiguration()
{
    for (auto& drive : Drives) drive.reset();
}

TGlobalVariable* TfrmHiwinTapeMotorConfiguration::Globals() const
{
    return Wiring().Globals ? Wiring().Globals() : nullptr;
}

bool TfrmHiwinTapeMotorConfiguration::MayWriteTorque() const
{
    const TGlobalVariable* g = Globals();
    return g && g->PasswordOk && g->AccessLevel >= kTorqueWriteLevel;
}

bool TfrmHiwinTapeMotorConfiguration::WriteAllowed() const
{
    if (MayWriteTorque()) return true;
    Warn("Setting the torque limit needs access level " + IntToStr(kTorqueWriteLevel) + " !",
         kTorqueParameter);
    return false;
}

CHiwinMotorAndDriverConfiguration* TfrmHiwinTapeMotorConfiguration::Chosen() const
{
    const int line = cmbUsbPortDevice->ItemIndex();
    return line >= 0 && line < int(Drives.size()) ? Drives[size_t(line)].get() : nullptr;
}

void TfrmHiwinTapeMotorConfiguration::FindMissingHubPorts()
{
    for (auto& drive : Drives)
        if (drive && !drive->HubPortFound()) drive->FindUsbHubPort();
}

void TfrmHiwinTapeMotorConfiguration::FormShow(vcl::TObject*) { FindMissingHubPorts(); }

void TfrmHiwinTapeMotorConfiguration::FormClose(vcl::TObject*, vcl::TCloseAction&)
{
    if (btnDisconnect->Visible()) btnDisconnectClick(btnDisconnect);
}

void TfrmHiwinTapeMotorConfiguration::FormDestroy(vcl::TObject*)
{
    for (auto& drive : Drives) drive.reset();
}

void TfrmHiwinTapeMotorConfiguration::btnConnectClick(vcl::TObject*)
{
    CHiwinMotorAndDriverConfiguration* drive = Chosen();
    if (!drive) {
        Warn("Please select a valid connection !", kConnection);
        return;
    }
    if (!drive->Connect()) {
        Warn("Fail to connect to select Hiwin Motor Connection !", kConnection);
        return;
    }
    btnConnect->setVisible(false);
    btnDisconnect->setVisible(true);
    cmbRecipeSelection->setEnabled(true);
    if (!drive->ReadDriverID()) {
        Warn("Fail to retrieve device name !", kConnection);
        return;
    }
    lblDriverID->setCaption(drive->DriverID);
    RefreshRecipeList();
}

void TfrmHiwinTapeMotorConfiguration::RefreshRecipeList()
{
    cmbRecipeSelection->Clear();
    cmbRecipeSelection->setItemIndex(-1);
    const CHiwinMotorAndDriverConfiguration* drive = Chosen();
    if (!drive) return;
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator
             it(rtl::FindFileNoCase(CHiwinMotorAndDriverConfiguration::kRecipeFolder), error),
         end;
         !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.size() > 4 && UpperCase(name.substr(name.size() - 4)) == ".RCP")
            names.push_back(name);
    }
    // The file system's order differs between systems; sorted, the list is the same everywhere.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const auto bar = name.find('_');
        if (bar == std::string::npos) continue;
        if (name.compare(bar + 1, 4, drive->DriverID) == 0 && drive->DriverID.size() == 4)
            cmbRecipeSelection->Items()->Add(name.substr(0, bar));
    }
    cmbRecipeSelection->setItemIndex(-1);
}

void TfrmHiwinTapeMotorConfiguration::cmbRecipeSelectionClick(vcl::TObject*)
{
    CHiwinMotorAndDriverConfiguration* drive = Chosen();
    const int line = cmbRecipeSelection->ItemIndex();
    if (!drive || line < 0 || !WriteAllowed()) return;
    if (!drive->ApplyRecipe(cmbRecipeSelection->Items()->Get(line))) return;
    btnConnect->setVisible(false);
    btnDisconnect->setVisible(true);
    btnTorquePercentageDecrement->setEnabled(true);
    btnTorquePercentageIncrement->setEnabled(true);
}

void TfrmHiwinTapeMotorConfiguration::StepTorque(int step)
{
    CHiwinMotorAndDriverConfiguration* drive = Chosen();
    if (!drive || !WriteAllowed()) return;
    if (step < 0 && drive->MinimumTorqueThreshold >= drive->TorquePercentage) {
        Warn("Minimum torque threshold limit reach ! ", kTorqueParameter);
        return;
    }
    if (step > 0 && drive->TorquePercentage >= drive->MaximumTorqueThreshold) {
        Warn("Maximum torque threshold limit reach ! ", kTorqueParameter);
        return;
    }
    drive->TorquePercentage += step;
    if (!drive->SetForwardTorque(drive->TorquePercentage)) {
        Warn("Fail to set Forward Torque Percentage Value ! ",
             "Hiwin Servo Drive - Forward Torque Parameter");
        return;
    }
    if (!drive->SetReverseTorque(drive->TorquePercentage)) {
        Warn("Fail to set Reverse Torque Percentage Value ! ",
             "Hiwin Servo Drive - Reverse Torque Parameter");
        return;
    }
    txtTorquePercentage->setText(IntToStr(drive->TorquePercentage));
    drive->SaveRecipe();
    if (!drive->SaveToFlash())
        Warn("Fail to save to flash memory in driver ! ", "Drive - Flash Memory");
}

void TfrmHiwinTapeMotorConfiguration::btnTorquePercentageDecrementClick(vcl::TObject*)
{
    StepTorque(-1);
}

void TfrmHiwinTapeMotorConfiguration::btnTorquePercentageIncrementClick(vcl::TObject*)
{
    StepTorque(+1);
}

void TfrmHiwinTapeMotorConfiguration::btnDisconnectClick(vcl::TObject*)
{
    if (CHiwinMotorAndDriverConfiguration* drive = Chosen()) {
        drive->Disconnect();
        drive->DriverID = "";
    }
    lblDriverID->setCaption("");
    cmbUsbPortDevice->setItemIndex(-1);
    cmbRecipeSelection->Clear();
    cmbRecipeSelection->setEnabled(false);
    btnConnect->setVisible(true);
    btnDisconnect->setVisible(false);
    btnTorquePercentageDecrement->setEnabled(false);
    btnTorquePercentageIncrement->setEnabled(false);
}

void TfrmHiwinTapeMotorConfiguration::Release(CHiwinMotorAndDriverConfiguration& drive)
{
    drive.Disconnect();
    drive.DriverID = "";
}

bool TfrmHiwinTapeMotorConfiguration::AutoFail(CHiwinMotorAndDriverConfiguration* release,
                                               const AnsiString& text)
{
    if (release) Release(*release);
    vcl::Dialogs::MessageBox(text, kConnection, vcl::MB_OK | vcl::MB_ICONERROR);
    return false;
}

bool TfrmHiwinTapeMotorConfiguration::AutoSetupHiwinDrives(int tape, const AnsiString& chip)
{
    FindMissingHubPorts();
    for (auto& owned : Drives) {
        CHiwinMotorAndDriverConfiguration* drive = owned.get();
        if (!drive) continue;
        if (!drive->Connect())
            return AutoFail(nullptr, "Fail to connect to Hiwin Motor Connection !");
        if (!drive->ReadDriverID()) return AutoFail(drive, "Fail to retrieve Hiwin Driver ID !");
        const AnsiString id = drive->DriverID;
        if (id.size() != 4) return AutoFail(drive, "Please setup the DriverID format as (TPXX) !");
        const auto digit = [](char c) { return c >= '0' && c <= '9'; };
        const int number = digit(id[2]) && digit(id[3]) ? (id[2] - '0') * 10 + (id[3] - '0') : 99;
        if (number == 99)
            return AutoFail(drive,
                            "Detected DriverID number is 99 ! Please setup the DriverID "
                            "format as (TPXX) !");
        if (number != tape) {
            Release(*drive);
            continue;
        }
        const AnsiString path = CHiwinMotorAndDriverConfiguration::RecipePath(chip, id);
        if (Trim(chip).empty() || path.empty() || !FileExists(path))
            return AutoFail(drive, "Fail to retrieve current device recipe file !");
        if (!drive->ApplyRecipe(chip))
            return AutoFail(drive, "Fail to setup torque setting parameter to Hiwin Driver !");
        Release(*drive);
        return true;
    }
    return AutoFail(nullptr,
                    "Fail to connect to any Hiwin Driver !\nPlease check the USB "
                    "connection from PC to Hiwin Driver !");
}
