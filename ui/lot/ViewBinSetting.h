#pragma once
#include "platform/vcl/db/DBCtrls.h"
#include "platform/vcl/db/DBGrids.h"
#include "ui/lot/MasterEditorForm.h"

#include <array>
#include <functional>

// The sub-chip type editor over "Sub_Type.DB": the sub-types of the product directory's current
// chip type with their BAU number, group, priority, reel type and up to ten tester results.
// Shown modally by the product directory's Bin Set button; created once at start-up.
class TfrmViewBinSetting : public TMasterEditorForm {
public:
    explicit TfrmViewBinSetting(vcl::TComponent* owner);

    vcl::TDBEdit* txtDBEditSubType;
    vcl::TDBEdit* txtDBEditBauNo;
    vcl::TDBEdit* txtDBEditGroup;
    vcl::TDBComboBox* cmbDBComboBoxPriority;
    vcl::TDBLookupComboBox* cmbDBLookupComboBoxReelType;
    std::array<vcl::TDBLookupComboBox*, 10> cmbDBLookupComboBoxBin{};
    std::array<vcl::TLabel*, 10> lblResult{};
    vcl::TDBGrid* grdDBGridSubType;

#define KV_HOOK(name, ...) __VA_ARGS__ name;
#include "ui/lot/ViewBinSettingHooks.def"
#undef KV_HOOK

    // The lists open with the window and go with the sub-type view.
    void FormShow(vcl::TObject* Sender) override;
    void FormActivate(vcl::TObject* Sender) override;
    void FormCloseQuery(vcl::TObject* Sender, bool& CanClose) override;
    // Edit refuses an empty list; Add asks first and presets the results.
    void btnEditClick(vcl::TObject* Sender) override;
    void btnAddClick(vcl::TObject* Sender) override;

private:
    void SetLists(bool writable);
};

extern TfrmViewBinSetting* frmViewBinSetting;
