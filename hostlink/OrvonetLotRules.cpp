// The lot-number rules of the module window: kept under "\Software\Velmarke\Kavron\LotSetting\",
// shown and edited on its "Lot ID Setting" page, read by the new-lot dialog from the controls.
#include "hostlink/Orvonet.h"

#include "model/HostLotIdRules.h"
#include "platform/registry/Registry.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Dialogs.h"

#include <stdexcept>

namespace {

constexpr const char* kLotSettingKey = "\\Software\\Velmarke\\Kavron\\LotSetting\\";

// The field's text as a number, for the registry: " 12 " gives 12, while blank text or "abc" gives
// 10. The sign is not checked here.
int LengthOf(const vcl::TEdit* edit)
{
    int n = 0;
    return TryStrToInt(Trim(edit->Text()), n) ? n : 10;
}

}  // namespace

// Read straight from the controls, so an edit counts before it is saved. MaxLength is passed on as
// text, unparsed. Item 1 of each radio group means allowed; item 0, or no choice (-1), means not
// allowed.
THostLotIdRules TfrmOrvonet::LotIdRules() const
{
    THostLotIdRules r;
    r.Activate = cbActivateLotSetting->Checked();
    r.Header = edtLotHeader->Text();
    r.MaxLength = edtLotNoMaxLength->Text();
    r.AllowDot = grpAllowDot->ItemIndex() == 1;
    r.AllowDash = grpAllowDash->ItemIndex() == 1;
    return r;
}

// Each value found in the registry goes into its control; a missing one is written from what the
// control shows, so a first run seeds the key. If the key cannot be opened, the controls keep
// their values.
void TfrmOrvonet::LoadLotRules()
{
    try {
        TRegistry reg;
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        if (!reg.OpenKey(kLotSettingKey, true)) return;
        if (reg.ValueExists("Activate"))
            cbActivateLotSetting->setChecked(reg.ReadInteger("Activate") != 0);
        else
            reg.WriteInteger("Activate", cbActivateLotSetting->Checked() ? 1 : 0);
        if (reg.ValueExists("Length"))
            edtLotNoMaxLength->setText(IntToStr(reg.ReadInteger("Length")));
        else
            reg.WriteInteger("Length", LengthOf(edtLotNoMaxLength));
        if (reg.ValueExists("Header"))
            edtLotHeader->setText(reg.ReadString("Header"));
        else
            reg.WriteString("Header", edtLotHeader->Text());
        for (auto [name, group] :
             {std::pair{"Dot", grpAllowDot}, std::pair{"Dash", grpAllowDash}}) {
            if (reg.ValueExists(name))
                group->setItemIndex(reg.ReadBool(name) ? 1 : 0);
            else
                reg.WriteBool(name, group->ItemIndex() == 1);
        }
        reg.CloseKey();
    } catch (const std::exception&) {
        // A store that fails leaves the rules as the page shows them.
    }
}

// The trimming happens even with the rules off, when nothing else is checked. With them on, the
// first failed check ends the run.
bool TfrmOrvonet::ValidateLotRules()
{
    edtLotNoMaxLength->setText(Trim(edtLotNoMaxLength->Text()));
    edtLotHeader->setText(Trim(edtLotHeader->Text()));
    if (!cbActivateLotSetting->Checked()) return true;
    const auto fail = [](const char* text, vcl::TEdit* field) {
        vcl::Dialogs::MessageDlg(text, vcl::mtError, vcl::TMsgDlgButtons{vcl::mbOK}, 0);
        field->SetFocus();
        return false;
    };
    const AnsiString length = edtLotNoMaxLength->Text();
    const AnsiString header = edtLotHeader->Text();
    int n = 0;
    if (length.empty()) return fail("Lot No Maximum Length cannot be blank !", edtLotNoMaxLength);
    // Fills n, which the header check below compares with.
    if (!TryStrToInt(length, n) || n <= 0)
        return fail("Lot No Maximum Length must be positive integer only and > 0 !",
                    edtLotNoMaxLength);
    if (header.empty()) return fail("Lot Header cannot be empty!", edtLotHeader);
    // Equal lengths pass: with a maximum of 8, a header of 8 characters is accepted and one of 9
    // refused.
    if (int(header.size()) > n)
        return fail("Lot Header number of character cannot be more than Lot No Maximum Length !",
                    edtLotHeader);
    // Upper-cased only once every check has passed, so a refused header keeps its typed case.
    edtLotHeader->setText(UpperCase(header));
    return true;
}

// Stores the controls without checking them. With the rules off, ValidateLotRules lets an
// unreadable length through, and it is stored as 10.
void TfrmOrvonet::SaveLotRules()
{
    try {
        TRegistry reg;
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        if (!reg.OpenKey(kLotSettingKey, true)) return;
        reg.WriteInteger("Length", LengthOf(edtLotNoMaxLength));
        reg.WriteString("Header", edtLotHeader->Text());
        reg.WriteBool("Dot", grpAllowDot->ItemIndex() == 1);
        reg.WriteBool("Dash", grpAllowDash->ItemIndex() == 1);
        // Written last, so if an earlier write throws, the stored switch keeps its old value.
        reg.WriteInteger("Activate", cbActivateLotSetting->Checked() ? 1 : 0);
        reg.CloseKey();
    } catch (const std::exception&) {
        // Swallowed: the page keeps what was typed.
    }
}
