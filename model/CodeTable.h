#pragma once
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

#include <array>

class TgButton;

// The code table: the lot control-file commands "#C1" and "#C2", each standing for a combination
// of control codes the user keeps here (HKEY_CURRENT_USER RegistryKey, string values "#C1" and
// "#C2"). Created once at start-up, hidden, and kept for the whole run; the combinations are
// loaded at construction, so the lot start's expansion works without the dialog ever opening.
// The table in memory is the text of its fields: a cancelled edit stays in them (and is what a
// lot started meanwhile expands with) until the dialog is next activated.
class TfrmCodeTable : public vcl::TForm {
public:
    static constexpr const char* RegistryKey = "Software\\KAVRON\\CodeTable";
    static constexpr int Rows = 2;
    // A combination this long or longer is refused: at most five codes of three characters.
    static constexpr size_t MaxCombinationLength = 20;

    explicit TfrmCodeTable(vcl::TComponent* owner);

    // ---- Components, in the order of the design ----
    vcl::TPanel* CodePanel;
    vcl::TLabel* lblNo;
    vcl::TLabel* lblAlias;
    vcl::TLabel* Label2;
    vcl::TLabel* lblNo1;
    vcl::TLabel* lblNo2;
    std::array<vcl::TEdit*, Rows> txtC;  // txtC1, txtC2: the commands, read-only
    vcl::TLabel* lblEqual1;
    vcl::TLabel* Label1;
    std::array<vcl::TEdit*, Rows> txtCombinationMap;  // txtCombinationMap1, txtCombinationMap2
    TgButton* btnCancel;
    TgButton* btnOK;

    // Row by row: a stored value fills the field, a missing one is written from the field. A
    // registry failure stops the walk and answers false, without a message.
    bool LoadCodeTable();
    // Writes both rows, row 1 first; false on a registry failure, without a message.
    bool SaveCodeTable();
    // Row 1, then row 2: when the codes hold the row's command, its combination is appended.
    void ExpandCommandCodes(AnsiString& controlCodes);
    static bool IsValidCombination(const AnsiString& text);

    void FormActivate(vcl::TObject* Sender) override;
    // Both rows must pass (length, then form); the first that fails says why in a box captioned
    // with its text, takes the focus and keeps the dialog open with nothing saved.
    void btnOKClick(vcl::TObject* Sender);
    void btnCancelClick(vcl::TObject* Sender);

private:
    static AnsiString ValueName(int row) { return "#C" + std::to_string(row + 1); }
};

extern TfrmCodeTable* frmCodeTable;
