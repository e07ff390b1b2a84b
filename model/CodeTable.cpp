/*
 * Builds a small dialog that ties two fixed commands to operator-typed code combinations, and uses
 * them to extend a lot's control codes. The constructor creates the fields and then fills them
 * from the registry; activating the form fills them again. OK checks both rows before it writes
 * either. Expansion reads the fields, not the registry, so it sees whatever text they hold at that
 * moment. Loading and saving share one helper that opens the key and turns registry exceptions
 * into false.
 */
#include "model/CodeTable.h"

#include "core/GButton.h"
#include "model/ControlCodes.h"
#include "platform/registry/Registry.h"
#include "platform/vcl/Design.h"
#include "platform/vcl/Dialogs.h"

TfrmCodeTable* frmCodeTable = nullptr;

namespace {

const AnsiString kTooLong =
    "Invalid Control File! \n"
    "  Control File Combination must not exceed more than 5 Control File!";
const AnsiString kBadForm =
    "Invalid Control File! \n"
    " Control File! must begin with '#', First character must be "
    "alphabet, second character must be alphabet or number, \n"
    " Control File cannot more than 3 characters.";

// The top of row n's fields (1 or 2).
int RowTop(int n) { return 4 + 40 * n; }

// Opens the table's key under HKEY_CURRENT_USER, created when missing, and runs body on it;
// false when the key cannot be opened or the registry fails on the way.
template <class Body>
bool WithCodeTableKey(Body body)
{
    // Only registry exceptions become false; any other exception passes through to the caller.
    // Nothing is rolled back, so rows handled before a failure keep their new state.
    try {
        TRegistry reg(KEY_ALL_ACCESS);
        reg.setRootKey(HKEY_CURRENT_USER);
        if (!reg.OpenKey(TfrmCodeTable::RegistryKey, true)) return false;
        body(reg);
        return true;
    } catch (const ERegistryException&) {
        return false;
    }
}

}  // namespace

TfrmCodeTable::TfrmCodeTable(vcl::TComponent* owner) : vcl::TForm(owner)
{
    using namespace vcl;
    using T = TfrmCodeTable;
    const Style heading = Style().FontStyle(fsBold);
    const Style equals = Style().FontHeight(-16);
    Build(*this,
          FormRow("frmCodeTable")
              .Caption("Code Table")
              .ClientSize(554, 237)
              .Position(poScreenCenter)
              .BorderStyle(bsDialog),
          {
              VCL_ROW(CodePanel).Caption("").Align(alClient),
              VCL_ROW(lblNo).In("CodePanel").Like(heading).Caption("No.").Bounds(16, 16, 24, 13),
              VCL_ROW(lblAlias)
                  .In("CodePanel")
                  .Like(heading)
                  .Caption("Command")
                  .Bounds(56, 16, 72, 13),
              VCL_ROW(Label2)
                  .In("CodePanel")
                  .Like(heading)
                  .Caption("Control File Combination")
                  .Bounds(184, 16, 176, 13),
              VCL_ROW(lblNo1).In("CodePanel").Caption("1.").Bounds(16, RowTop(1) + 4, 12, 13),
              VCL_ROW(lblNo2).In("CodePanel").Caption("2.").Bounds(16, RowTop(2) + 4, 12, 13),
              VCL_ROWS(txtC, "txtC#", 1, 2).In("CodePanel").Init([](TEdit& e, int n) {
                  // Row 1 sits at top 44 and row 2 at 84; the labels take small offsets from the
                  // same RowTop.
                  e.SetBounds(56, RowTop(n), 97, 21);
                  // This text is the command that expansion searches for, and it matches the
                  // registry value name ValueName gives: n = 1 is array index 0, "#C1" in both
                  // places.
                  e.setText("#C" + std::to_string(n));
                  e.setReadOnly(true);
              }),
              VCL_ROW(lblEqual1)
                  .In("CodePanel")
                  .Like(equals)
                  .Caption("=")
                  .Bounds(160, RowTop(1) - 2, 12, 20),
              VCL_ROW(Label1)
                  .In("CodePanel")
                  .Like(equals)
                  .Caption("=")
                  .Bounds(160, RowTop(2) - 2, 12, 20),
              VCL_ROWS(txtCombinationMap, "txtCombinationMap#", 1, 2)
                  .In("CodePanel")
                  .Init([](TEdit& e, int n) { e.SetBounds(184, RowTop(n), 350, 21); }),
              VCL_ROW(btnCancel)
                  .In("CodePanel")
                  .Caption("Cancel")
                  .Bounds(352, 176, 90, 40)
                  .OnClick(&T::btnCancelClick),
              VCL_ROW(btnOK)
                  .In("CodePanel")
                  .Caption("OK")
                  .Bounds(448, 176, 90, 40)
                  .OnClick(&T::btnOKClick),
          });
    // Must follow Build, which creates the edits that loading reads and fills.
    LoadCodeTable();
}

bool TfrmCodeTable::LoadCodeTable()
{
    return WithCodeTableKey([this](TRegistry& reg) {
        for (int row = 0; row < Rows; ++row) {
            const AnsiString name = ValueName(row);
            // A stored empty string counts as existing, so it blanks the field.
            if (reg.ValueExists(name))
                txtCombinationMap[row]->setText(reg.ReadString(name));
            else
                reg.WriteString(name, txtCombinationMap[row]->Text());
        }
    });
}

bool TfrmCodeTable::SaveCodeTable()
{
    // Writes the fields unchecked; btnOKClick validates them beforehand. A failure on row 2 leaves
    // row 1's new text stored.
    return WithCodeTableKey([this](TRegistry& reg) {
        for (int row = 0; row < Rows; ++row)
            reg.WriteString(ValueName(row), txtCombinationMap[row]->Text());
    });
}

void TfrmCodeTable::ExpandCommandCodes(AnsiString& controlCodes)
{
    // Row 2 is tested against codes that row 1 may already have extended. With row 1 "#FT#C2" and
    // row 2 "#AR", "#C1" becomes "#C1#FT#C2#AR"; a "#C1" inside row 2's combination is not
    // expanded in turn.
    for (int row = 0; row < Rows; ++row)
        controlcodes::AppendIfCommanded(controlCodes, txtC[row]->Text(),
                                        txtCombinationMap[row]->Text());
}

bool TfrmCodeTable::IsValidCombination(const AnsiString& text)
{
    return controlcodes::IsValidCombination(text);
}

// If this reload fails, rows not yet read keep their unsaved edits.
void TfrmCodeTable::FormActivate(vcl::TObject*) { LoadCodeTable(); }

void TfrmCodeTable::btnOKClick(vcl::TObject*)
{
    for (int row = 0; row < Rows; ++row) {
        const AnsiString text = txtCombinationMap[row]->Text();
        // Length is tested first, so a malformed text of 20 or more characters gets the length
        // message. An empty row fails the form test, so OK needs both rows filled.
        const AnsiString* refusal = text.size() >= MaxCombinationLength ? &kTooLong
                                    : !IsValidCombination(text)         ? &kBadForm
                                                                        : nullptr;
        if (!refusal) continue;
        vcl::Dialogs::MessageBox(*refusal, text, vcl::MB_OK);
        txtCombinationMap[row]->SetFocus();
        return;
    }
    SaveCodeTable();
    Close();
}

void TfrmCodeTable::btnCancelClick(vcl::TObject*) { Close(); }
