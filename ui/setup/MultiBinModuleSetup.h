#pragma once
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Grids.h"
#include "platform/vcl/StdCtrls.h"

#include <array>
#include <functional>

class CHandlerBinSorter;

// The multi-bin module setup ("Multi Bin Module Setup"): one grid row per displayed handler
// multi-bin (modules 1 to 5, bins 1 to 4: handler bins 33 to 36 ... 73 to 76). Each change is
// applied at once to the handler bin model, which saves it; results also go to the soft PLC's
// DB11. Every change is audited (audit trail and the change log, newest line first). Columns may
// be dragged: each is found by its header text. Created once at start-up, shown modally from the
// Edit menu.
class TfrmMultiBinModuleSetup : public vcl::TForm {
public:
    static constexpr int kColumns = 9;
    static constexpr int kNoResult = 1000;  // an empty multiple-result slot
    static constexpr int kResults = 15;
    enum Column {
        colNo,
        colActivated,
        colModuleNo,
        colBinNo,
        colBinName,
        colBinResult,
        colIsGoodBin,
        colUseSimiliar,
        colMultipleBinResult
    };

    explicit TfrmMultiBinModuleSetup(vcl::TComponent* owner);

    vcl::TPanel* pnlMultiBinSetup;
    vcl::TLabel* lblMultiBinType;
    vcl::TComboBox *cmbMultiBinTypeActivation, *cmbMultiBinTypeIsGoodBin,
        *cmbMultiBinTypeUseSimiliarResultWithPreviousBin;
    vcl::TStringGrid* StringGridOfMultiBinTypeModuleSetup;

    void FormCreate(vcl::TObject* Sender) override;
    void StringGridOfMultiBinTypeModuleSetupSelectCell(vcl::TObject* Sender, int ACol, int ARow,
                                                       bool& CanSelect);
    void StringGridOfMultiBinTypeModuleSetupDblClick(vcl::TObject* Sender);
    void StringGridOfMultiBinTypeModuleSetupKeyDown(vcl::TObject* Sender, unsigned short& Key,
                                                    vcl::TShiftState Shift);
    void StringGridOfMultiBinTypeModuleSetupColumnMoved(vcl::TObject* Sender, int FromIndex,
                                                        int ToIndex);
    void StringGridOfMultiBinTypeModuleSetupMouseWheelDown(vcl::TObject* Sender,
                                                           vcl::TShiftState Shift,
                                                           const vcl::TPoint& MousePos,
                                                           bool& Handled);
    void StringGridOfMultiBinTypeModuleSetupMouseWheelUp(vcl::TObject* Sender,
                                                         vcl::TShiftState Shift,
                                                         const vcl::TPoint& MousePos,
                                                         bool& Handled);
    void cmbMultiBinTypeActivationChange(vcl::TObject* Sender);
    void cmbMultiBinTypeIsGoodBinChange(vcl::TObject* Sender);
    void cmbMultiBinTypeUseSimiliarResultWithPreviousBinChange(vcl::TObject* Sender);

    // Every handler bin's module name to the machine data, for the report variables.
    void PublishModuleNames();

    // The column positions found from the header row, by header text.
    struct ColumnMapping {
        std::array<int, kColumns> Position;
        std::array<AnsiString, kColumns> Header;
    };
    ColumnMapping Columns;
    int Col(Column c) const { return Columns.Position[size_t(c)]; }

    // What the form reaches of the bin display above it: its multi-bin pages rebuilt and their
    // actual naming written. Bound by the composition root; unbound, nothing happens.
    struct TBinDisplayLinks {
#define KV_HOOK(name, ...) __VA_ARGS__ name;
#include "ui/setup/MultiBinSetupLinks.def"
#undef KV_HOOK
    };
    static TBinDisplayLinks BinDisplay;

    // The tester form's handler bins unless a test gives others.
    CHandlerBinSorter* Sorter = nullptr;

    // The change log, relative to the working directory.
    static constexpr const char* kChangesLog =
        "MachineParameter\\BinModule\\Datalog\\ChangesLog.txt";

private:
    CHandlerBinSorter* Bins() const;
    void ReadColumnMapping();
    void ClearSetupGrid();
    void FillSetupGrid();
    int HandlerBinNoOfRow(int row) const;
    bool AllowedCell(int col, int row) const;
    bool IsDuplicateBinName(int row, const AnsiString& name) const;
    void CommitBinName(int row);
    void CommitBinResult(int row);
    void CommitMultipleBinResult(int row);
    // The values of the text, or -1 with errorText_ set.
    int ParseMultipleBinResults(const AnsiString& text, int editedRow,
                                std::array<int, kResults>& values);
    AnsiString MultipleBinResultText(int bin) const;
    void ListChanged(vcl::TComboBox& list, Column column);
    void PlaceList(vcl::TComboBox& list, int col, int row);
    void HideLists();
    void AuditIntChange(const AnsiString& item, int before, int after);
    void AuditTextChange(const AnsiString& item, const AnsiString& before, const AnsiString& after);
    void AppendChangesLog(const AnsiString& line);
    void CreateBinModuleFolders();
    void ErrorBox(const AnsiString& text, const AnsiString& caption);
    int MenuLevel() const;

    int lastCol_ = 0, lastRow_ = 0;
    int savedCol_ = -1, savedRow_ = -1;
    int emptyRow_ = 1;
    AnsiString errorText_;
};

extern TfrmMultiBinModuleSetup* frmMultiBinModuleSetup;
