#pragma once
#include "core/Base.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Grids.h"

#include <functional>

class CBinSlip;
namespace vcl {
class TButton;
class TComboBox;
class TLabel;
class TPageControl;
class TPanel;
class TTabSheet;
}  // namespace vcl

// The bin-slip bin mapping window: the rows of the reject and other grouping lists in two grids,
// each row's "Mapped Bin" chosen from a drop-down list laid over its cell. A bin already mapped
// to another row is refused ("Duplicate Bin Map"); the bin that loses a row gets its default
// naming back, the new one the row's texts; every change is an audit line. Created once at
// start-up, after the tester form, and kept for the whole run; editing needs access level 7.
class TfrmBinSlipBinMapping : public vcl::TForm {
public:
    explicit TfrmBinSlipBinMapping(vcl::TComponent* owner);

    // The main window's bin-slip object; bound by the program.
    std::function<CBinSlip*()> BinSlip;
    // The count form's vision-reject bin names, after the other grouping changed.
    std::function<void()> ShowVisionRejectBinNames;

    vcl::TPanel* pnlMultiBinSetup;
    vcl::TLabel* lblBinSlipBinMapping;
    vcl::TButton* btnSave;
    vcl::TComboBox* cmbRejectGroupingBinList;
    vcl::TComboBox* cmbOtherGroupingBinList;
    vcl::TComboBox* cmbTestGroupingBinList;
    vcl::TPageControl* pageCtrlBinSlipBinMapping;
    vcl::TTabSheet* tabSheetRejectGrouping;
    vcl::TTabSheet* tabSheetOtherGrouping;
    vcl::TStringGrid* StringGridOfRejectGroupingBinMapping;
    vcl::TStringGrid* StringGridOfOtherGroupingBinMapping;

    // The start-up's part, once the bin model is handed to the bin slip: the lists initialised
    // when both server files are there, the grids filled and every grouping applied (only while
    // the bin slip is active: otherwise the bins keep their names).
    void FormCreate(vcl::TObject* Sender);
    void FormShow(vcl::TObject* Sender);
    void btnSaveClick(vcl::TObject* Sender);
    // Opens the list over a clicked "Mapped Bin" cell of a data row.
    void GridMouseDown(bool reject, int x, int y);
    // The bin chosen in the open list applied to its row.
    void BinListChange(bool reject);
    void ShowRejectGrouping();
    void ShowOtherGrouping();

private:
    struct Side {
        vcl::TStringGrid* grid;
        vcl::TComboBox* list;
        GridColumnMap map;
        int editRow = 1;
    };
    Side& SideOf(bool reject) { return reject ? reject_ : other_; }
    void FillGrid(bool reject);
    int MachineType() const;
    void ResetList(Side& s);
    bool listQuiet_ = false;
    Side reject_{}, other_{};
};

extern TfrmBinSlipBinMapping* frmBinSlipBinMapping;
