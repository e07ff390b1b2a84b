#pragma once
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Mask.h"
#include "platform/vcl/StdCtrls.h"

#include <array>
#include <cstdint>

// The yield alert limits: up to six watched sorter bins, each with its yield since a baseline as
// a share of a chosen denominator, an alert when a ticked entry's yield exceeds its limit, the
// settings in HKEY_CURRENT_USER "Software\KAVRON\Alert" and a change audit on OK. Shown
// non-modally by the main window's "&Alert"; created once at start-up. CheckAlert runs on the GUI
// thread from the bin display's yield refresh.
class TfrmLimitSetting : public vcl::TForm {
public:
    static constexpr int Entries = 6;

    struct stAlertEntry {
        vcl::TCheckBox* cbSelect = nullptr;
        vcl::TMaskEdit* meBinNo = nullptr;
        vcl::TEdit* editDescription = nullptr;
        vcl::TMaskEdit* meLimit = nullptr;
        vcl::TStaticText* stYield = nullptr;
        int32_t BinNo = 0;
        float Limit = 0;
        float Yield = 0;
        float BaselineCount = 0;
        float BaselineDenominator = 0;
        bool BaselineTaken = false;
    };

    explicit TfrmLimitSetting(vcl::TComponent* owner);

    std::array<stAlertEntry, Entries> Entry{};
    vcl::TRadioGroup* rgDenomCounter;
    vcl::TMaskEdit* meNumerMinQty;
    vcl::TLabel* lblMinimumQty;
    vcl::TButton* btnOK;
    vcl::TButton* btnCancel;

    // The lot start sets it from the control codes ("#AL"); off at creation.
    bool AlertActive = false;

    // binCounts: sorter bins 1 to 64 (bin 1 first); tapeStationCounts: stations 1 to 6; taped:
    // the main window's taped-quantity texts of stations 1 to 6. True, with the alert text in
    // `message`, when this call raised an alert (the alerting entry is baselined again at once,
    // so the caller must post the text).
    bool CheckAlert(const int32_t* binCounts, int32_t totalTested, const int32_t* tapeStationCounts,
                    const std::array<AnsiString, 6>& taped, AnsiString& message);
    void ResetAlertBaselines();
    void CreateDefaultSettings();
    void LoadSettings();
    void SaveSettings();
    // One audit-trail line per item whose shown value differs from the stored one. Every field
    // and stored value is read first: one that does not convert raises before any line is
    // written.
    void AuditChanges();

    int MinimumCount() const { return minCount_; }
    float CurrentDenominator() const { return denominator_; }

    void FormShow(vcl::TObject* Sender) override;
    void btnOKClick(vcl::TObject* Sender);
    void btnCancelClick(vcl::TObject* Sender);
    void rgDenomCounterClick(vcl::TObject* Sender);

private:
    void ShowStored();
    AnsiString key_;
    AnsiString denominatorName_;
    int denomChoice_ = -1;
    int32_t minCount_ = 10;
    float denominator_ = 0;
};

extern TfrmLimitSetting* frmLimitSetting;
