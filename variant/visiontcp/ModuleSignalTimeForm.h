#pragma once
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Mask.h"
#include "platform/vcl/StdCtrls.h"
#include "visiontcp/ModuleSignalTime.h"

#include <array>
#include <functional>
#include <memory>

class TwButton;

// What the program gives the window before the forms are made: whether a user is logged in and
// the logged-in user's access level.
struct TModuleSignalTimeWiring {
    std::function<bool()> LoggedIn;
    std::function<int()> AccessLevel;
};

// The window "Module Signal Time Measurement": the 24 module signal timers on three pages of
// eight, each with its label and an empty "Time (ms)" box (nothing measures them). A user at
// access level 10 sees each timer's start and end terms, unlocks them with F2 released on the
// "Change Label And Settings" box, and applies them. A child of the main window's document area,
// made at start-up minimised; Close minimises it again. Every activation and resize reloads the
// set-up from the registry.
class TfrmModuleSignalTimeMeasurement : public vcl::TForm {
public:
    static constexpr int kTimers = CModuleSignalTimeMeasurement::kTimers;
    static constexpr int kLevelToEdit = 10;
    static constexpr unsigned short kUnlockKey = vcl::VK_F2;

    explicit TfrmModuleSignalTimeMeasurement(vcl::TComponent* owner);
    ~TfrmModuleSignalTimeMeasurement() override;

    static TModuleSignalTimeWiring& Wiring();
    CModuleSignalTimeMeasurement& Model() { return *model_; }

    vcl::TPanel* pnlTop;
    TwButton* btnClose;
    vcl::TCheckBox* chkAllowChangeLabelAndSettings;
    vcl::TButton* btnApplySettings;
    vcl::TPageControl* ctlPageCtlModuleTimeMeasurement;
    std::array<vcl::TTabSheet*, 3> cltTabModuleSignalTimeMeasurement{};
    std::array<vcl::TGroupBox*, 6> grpModuleSignal{};  // page p input i at 2 (p - 1) + i - 1
    // Timer n at n - 1; terms of input i at [i - 1][n - 1].
    std::array<vcl::TEdit*, kTimers> edtLabel{}, txtCurrentTimer{};
    std::array<std::array<vcl::TComboBox*, kTimers>, 2> cmbPNInput{}, cmbIMQInput{}, cmbIMQBits{};
    std::array<std::array<vcl::TMaskEdit*, kTimers>, 2> meditIMQInputBytes{};

    void ShowSettings();
    void StoreSettings();
    bool Unlocked() const { return unlocked_; }

    void FormActivate(vcl::TObject* Sender) override;
    void FormResize(vcl::TObject* Sender) override;
    void FormClose(vcl::TObject* Sender, vcl::TCloseAction& Action) override;
    void chkAllowChangeLabelAndSettingsKeyUp(vcl::TObject* Sender, unsigned short& Key,
                                             vcl::TShiftState Shift);
    void btnApplySettingsClick(vcl::TObject* Sender);
    void btnCloseClick(vcl::TObject* Sender);

private:
    void Refresh();
    // Whether the logged-in user may edit and apply the terms.
    static bool Editor();
    bool MayApply();
    void SetLocked(bool locked);

    std::unique_ptr<CModuleSignalTimeMeasurement> model_;
    bool unlocked_ = false;
};

extern TfrmModuleSignalTimeMeasurement* frmModuleSignalTimeMeasurement;
