#include "ui/lot/AliasMapping.h"

#include "core/StringTable.h"
#include "platform/registry/Registry.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Design.h"
#include "platform/vcl/Dialogs.h"

TfrmAliasMapping* frmAliasMapping = nullptr;

const std::array<const char*, 34> TfrmAliasMapping::MapCodes = {
    "#AL", "#B0", "#B1", "#B2", "#B3", "#B4", "#B5", "#B6", "#B7", "#BR", "#BS", "#M1",
    "#M2", "#OC", "#OE", "#OS", "#P1", "#P2", "#P3", "#P4", "#PA", "#R0", "#R1", "#R2",
    "#R3", "#RP", "#SA", "#SS", "#T1", "#T2", "#T3", "#T4", "#TA", "#XO"};

namespace {

AnsiString Num(int n) { return std::to_string(n); }

}  // namespace

TfrmAliasMapping::TfrmAliasMapping(vcl::TComponent* owner) : vcl::TForm(owner)
{
    using namespace vcl;
    using F = TfrmAliasMapping;
    auto y = [](int n) { return 40 + (n - 1) * 30; };
    Build(*this,
          FormRow("frmAliasMapping")
              .Caption("Alias Mapping")
              .Position(poScreenCenter)
              .BorderStyle(bsDialog)
              .ClientSize(420, 400),
          {
              VCL_ROW_OF(TLabel, "lblNo").Caption("No.").Bounds(16, 12, 30, 18),
              VCL_ROW_OF(TLabel, "lblAlias").Caption("Alias").Bounds(56, 12, 60, 18),
              VCL_ROW_OF(TLabel, "lblMapTo").Caption("Map To").Bounds(160, 12, 60, 18),
              VCL_ROW_OF(TLabel, "lblControlFile").Caption("Control File").Bounds(160, 0, 80, 12),
              VCL_ROW_OF(TLabel, "lblMustStart")
                  .Caption("(must start with '#')")
                  .Bounds(56, 350, 160, 18),
              VCL_ROWS(lblRow, "lblRow#", 1, 10).Init([y](TLabel& l, int n) {
                  l.setCaption(Num(n) + ".");
                  l.SetBounds(16, y(n) + 4, 30, 18);
              }),
              VCL_ROWS(edtAlias, "edtAlias#", 1, 10).Init([y](TEdit& e, int n) {
                  e.SetBounds(56, y(n), 70, 24);
                  if (n == 1) {
                      e.setHint("#C1 is reserved for the code table");
                      e.setShowHint(true);
                  }
              }),
              VCL_ROWS(cbMap, "cbMap#", 1, 10).Init([y](TComboBox& c, int n) {
                  c.SetBounds(160, y(n), 80, 24);
                  c.setStyle(csDropDownList);
                  for (const char* code : MapCodes) c.Items()->Add(code);
              }),
              VCL_ROWS(chkActivateAlias, "chkActivateAlias#", 1, 10).Init([y](TCheckBox& c, int n) {
                  c.setCaption("Activate");
                  c.SetBounds(260, y(n), 90, 24);
              }),
              VCL_ROW(btnOK).Caption("OK").Bounds(220, 360, 90, 30).OnClick(&F::btnOKClick),
              VCL_ROW(btnCancel)
                  .Caption("Cancel")
                  .Bounds(316, 360, 90, 30)
                  .OnClick(&F::btnCancelClick),
          });
    edtAlias[0]->setText("#V1");
    cbMap[0]->setItemIndex(8);
    chkActivateAlias[0]->setChecked(true);
    KeepShown();
    key_ = "Software\\KAVRON\\Alias";
    LoadAliases();
}

void TfrmAliasMapping::KeepShown()
{
    for (int i = 0; i < Rows; ++i)
        stored_[size_t(i)] = {edtAlias[size_t(i)]->Text(), cbMap[size_t(i)]->ItemIndex(),
                              chkActivateAlias[size_t(i)]->Checked()};
}

bool TfrmAliasMapping::LoadAliases()
{
    bool ok = true;
    try {
        TRegistry reg;
        reg.setRootKey(HKEY_CURRENT_USER);
        if (!reg.OpenKey(key_, true)) return false;
        for (int n = 1; n <= Rows; ++n) {
            const size_t i = size_t(n - 1);
            const AnsiString alias = "Alias" + Num(n), map = "MapControl" + Num(n),
                             active = "ActivateAlias" + Num(n);
            if (reg.ValueExists(alias))
                edtAlias[i]->setText(reg.ReadString(alias));
            else
                reg.WriteString(alias, edtAlias[i]->Text());
            if (reg.ValueExists(map)) {
                const int position = reg.ReadInteger(map);
                cbMap[i]->setItemIndex(position >= 0 && position < int(MapCodes.size()) ? position
                                                                                        : -1);
            } else {
                reg.WriteInteger(map, cbMap[i]->ItemIndex());
            }
            if (reg.ValueExists(active))
                chkActivateAlias[i]->setChecked(reg.ReadBool(active));
            else
                reg.WriteBool(active, chkActivateAlias[i]->Checked());
        }
        reg.CloseKey();
    } catch (const std::exception&) {
        ok = false;
    }
    KeepShown();
    return ok;
}

bool TfrmAliasMapping::SaveAliases()
{
    try {
        TRegistry reg;
        reg.setRootKey(HKEY_CURRENT_USER);
        if (!reg.OpenKey(key_, true)) return false;
        for (int n = 1; n <= Rows; ++n) {
            const size_t i = size_t(n - 1);
            reg.WriteString("Alias" + Num(n), edtAlias[i]->Text());
            reg.WriteInteger("MapControl" + Num(n), cbMap[i]->ItemIndex());
            reg.WriteBool("ActivateAlias" + Num(n), chkActivateAlias[i]->Checked());
        }
        reg.CloseKey();
    } catch (const std::exception&) {
        return false;
    }
    KeepShown();
    return true;
}

bool TfrmAliasMapping::CheckAliasCharacters(const AnsiString& alias)
{
    if (alias.size() < 3) return false;
    const AnsiString up = UpperCase(alias);
    auto letter = [](char c) { return c >= 'A' && c <= 'Z'; };
    return letter(up[1]) && (letter(up[2]) || (up[2] >= '0' && up[2] <= '9'));
}

void TfrmAliasMapping::ExpandAliases(AnsiString& codes) const
{
    for (const Stored& row : stored_) {
        if (!row.active || row.alias.empty() || codes.find(row.alias) == AnsiString::npos) continue;
        if (row.map >= 0 && row.map < int(MapCodes.size())) codes += MapCodes[size_t(row.map)];
    }
}

void TfrmAliasMapping::FormActivate(vcl::TObject*) { LoadAliases(); }

bool TfrmAliasMapping::CheckRow(int row)
{
    vcl::TEdit& box = *edtAlias[size_t(row)];
    const bool active = chkActivateAlias[size_t(row)]->Checked();
    int message = 0;
    if (box.Text().empty()) {
        if (!active) return true;
        message = 144;
    } else {
        const AnsiString alias = Trim(box.Text());
        box.setText(alias);
        if (alias.empty())  // only blanks: never stored
            message = active ? 144 : 143;
        else if (alias[0] != '#')
            message = 143;
        else if (!CheckAliasCharacters(alias))
            message = 807;
        else if (alias.size() > 3)
            message = 142;
    }
    if (message == 0) return true;
    vcl::Dialogs::MessageBox(CStringTable::LoadStr(message), "Alias No. " + Num(row + 1),
                             vcl::MB_OK);
    box.SetFocus();
    return false;
}

void TfrmAliasMapping::btnOKClick(vcl::TObject*)
{
    for (int row = 0; row < Rows; ++row)
        if (!CheckRow(row)) return;
    // A save that fails is told, and the window stays so the operator can try again or cancel.
    if (!SaveAliases()) {
        vcl::Dialogs::MessageBox(CStringTable::LoadStr(1623), "Alias Mapping - Save Registry",
                                 vcl::MB_OK | vcl::MB_ICONERROR);
        return;
    }
    setModalResult(vcl::mrOk);
}

void TfrmAliasMapping::btnCancelClick(vcl::TObject*) { setModalResult(vcl::mrCancel); }
