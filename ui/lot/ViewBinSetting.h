#pragma once
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/db/DBCtrls.h"
#include "platform/vcl/db/DBGrids.h"
#include "ui/lot/MasterEditing.h"

#include <array>
#include <functional>
#include <memory>

// The sub-chip type editor over "Sub_Type.DB": the sub-types of the product directory's current
// chip type with their BAU number, group, priority, reel type and up to ten tester results.
// Shown modally by the product directory's Bin Set button; created once at start-up.
class TfrmViewBinSetting : public vcl::TForm {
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
    vcl::TButton *btnAdd, *btnEdit, *btnDelete, *btnCancel, *btnOK, *btnClose;

    // The module setup's "MC Result" choice: true when it is its second item ("9999"), so a new
    // sub-type's empty result slots hold 9999 rather than 99.
    std::function<bool()> MCResult9999;

    void FormShow(vcl::TObject* Sender) override;
    void FormActivate(vcl::TObject* Sender) override;
    void FormCloseQuery(vcl::TObject* Sender, bool& CanClose) override;
    void btnEditClick(vcl::TObject* Sender);
    void btnAddClick(vcl::TObject* Sender);
    void btnDeleteClick(vcl::TObject* Sender);
    void btnOKClick(vcl::TObject* Sender);
    void btnCancelClick(vcl::TObject* Sender);
    void btnCloseClick(vcl::TObject* Sender);

    TMasterEditCycle& Cycle() { return *cycle_; }

private:
    void SetLists(bool writable);
    std::unique_ptr<TMasterEditCycle> cycle_;
};

extern TfrmViewBinSetting* frmViewBinSetting;
