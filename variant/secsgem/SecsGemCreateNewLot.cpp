#include "secsgem/SecsGemCreateNewLot.h"

#include "model/LotID.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Design.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/UITypes.h"
#include "secsgem/SecsGemClient.h"

#include <initializer_list>
#include <iterator>
#include <vector>

TfrmSecsGEMCreateNewLot* frmSecsGEMCreateNewLot = nullptr;

namespace {

const char* const kCaption = "SECSGEM - Offline Create New Lot";

// The fields top to bottom: label, edit, tab order, maximum length (0 none) and the parameter
// name the edit's text is sent with.
struct Field {
    vcl::TLabel* TfrmSecsGEMCreateNewLot::*label;
    const char* labelName;
    const char* caption;
    vcl::TEdit* TfrmSecsGEMCreateNewLot::*edit;
    const char* editName;
    int tabOrder;
    int maxLength;
    const char* parameter;
};

#define KV_NEWLOT_FIELD(name, caption, tab, max, parameter)                       \
    Field                                                                         \
    {                                                                             \
        &TfrmSecsGEMCreateNewLot::lbl##name, "lbl" #name, caption,                \
            &TfrmSecsGEMCreateNewLot::txt##name, "txt" #name, tab, max, parameter \
    }
const Field kFields[] = {
    KV_NEWLOT_FIELD(PPID, "PPID", 7, 0, "PPID,"),
    KV_NEWLOT_FIELD(LotID, "LotID", 0, 0, "LOTID,"),
    KV_NEWLOT_FIELD(OperatorID, "OperatorID", 1, 0, "OPID,"),
    KV_NEWLOT_FIELD(LotQty, "Lot Qty", 15, 0, "LOTQTY,"),
    KV_NEWLOT_FIELD(DeviceGroup, "Device", 4, 0, "DEVICE,"),
    KV_NEWLOT_FIELD(ProfileName, "Profile", 5, 0, "PROFILE,"),
    KV_NEWLOT_FIELD(FamilyName, "Family", 6, 0, "FAMILY,"),
    KV_NEWLOT_FIELD(SubFamilyName, "Sub Family", 8, 0, "SUBFAMILY,"),
    KV_NEWLOT_FIELD(OperationCode, "Operation Code", 9, 0, "OPERATION,"),
    KV_NEWLOT_FIELD(EPACode, "EPA", 10, 20, "EPA,"),
    KV_NEWLOT_FIELD(ProductNo, "Product No", 11, 20, "PRODUCT,"),
    KV_NEWLOT_FIELD(FacilityName, "Facility", 12, 0, "FACILITY,"),
    KV_NEWLOT_FIELD(ChipTypeName, "ChipType Name", 13, 20, "CHIPTYPE,"),
    KV_NEWLOT_FIELD(OperationName, "Operation Name", 14, 20, "OPNAME,"),
};
#undef KV_NEWLOT_FIELD

// The edit's text trimmed of blanks at both ends and in upper case.
void Rewrite(std::initializer_list<vcl::TEdit*> edits)
{
    for (vcl::TEdit* e : edits) e->setText(UpperCase(Trim(e->Text())));
}

}  // namespace

TfrmSecsGEMCreateNewLot::TfrmSecsGEMCreateNewLot(vcl::TComponent* owner) : vcl::TForm(owner)
{
    using namespace vcl;
    using T = TfrmSecsGEMCreateNewLot;
    const Style label = Style().AutoSize(false);
    std::vector<design::Row<T>> rows;
    // Two columns of seven fields, 40 pixels apart.
    for (size_t i = 0; i < std::size(kFields); ++i) {
        const Field& f = kFields[i];
        const int x = i < 7 ? 24 : 320, y = 20 + 40 * int(i % 7);
        rows.push_back(design::MakeMemberRow<TLabel>(f.label, f.labelName)
                           .Like(label)
                           .Caption(f.caption)
                           .Bounds(x, y + 4, 104, 16));
        rows.push_back(design::MakeMemberRow<TEdit>(f.edit, f.editName)
                           .Bounds(x + 112, y, 160, 24)
                           .TabOrder(f.tabOrder)
                           .Init([max = f.maxLength](TEdit& e) {
                               if (max) e.setMaxLength(max);
                           }));
    }
    rows.push_back(
        VCL_ROW(btnOK).Caption("OK").Bounds(392, 340, 97, 33).TabOrder(2).OnClick(&T::btnOKClick));
    rows.push_back(VCL_ROW(btnCancel)
                       .Caption("Cancel")
                       .Bounds(500, 340, 97, 33)
                       .TabOrder(3)
                       .OnClick(&T::btnCancelClick));
    Build(*this,
          FormRow("frmSecsGEMCreateNewLot")
              .Caption("SECSGEM - Create New Lot")
              .ClientSize(615, 395)
              .BorderStyle(bsDialog)
              .BorderIcons(0)
              .Position(poScreenCenter)
              .Font("MS Sans Serif", -11),
          rows);
}

std::function<TSecsGemTHDataClientTCPIP*()>& TfrmSecsGEMCreateNewLot::LinkObject()
{
    static std::function<TSecsGemTHDataClientTCPIP*()> link;
    return link;
}

bool TfrmSecsGEMCreateNewLot::IsValidLotID(const AnsiString& text)
{
    return CLotID::HasOnlyValidChars(text);
}

void TfrmSecsGEMCreateNewLot::Box(const AnsiString& text, int icon)
{
    vcl::Dialogs::MessageBox(text, kCaption, vcl::MB_OK | icon);
}

bool TfrmSecsGEMCreateNewLot::Present(vcl::TEdit* edit, const char* text)
{
    if (!edit->Text().empty()) return true;
    Box(text, 0);
    return false;
}

void TfrmSecsGEMCreateNewLot::btnOKClick(vcl::TObject*)
{
    if (!Present(txtPPID, "Make sure PPID is not empty !!")) return;
    Rewrite({txtPPID});
    if (!Present(txtLotID, "Make sure LotID is not empty !!")) return;
    if (!IsValidLotID(txtLotID->Text())) {
        Box("Make sure LotID is valid !!", 0);
        return;
    }
    Rewrite({txtLotID});
    if (!Present(txtOperatorID, "Make sure OperatorID is not empty !!")) return;
    Rewrite({txtOperatorID, txtLotQty, txtDeviceGroup, txtProfileName, txtFamilyName,
             txtSubFamilyName, txtOperationCode, txtEPACode});
    if (!Present(txtProductNo, "Make sure Product No is not empty !!")) return;
    Rewrite({txtProductNo, txtFacilityName, txtChipTypeName, txtOperationName});

    // The entries are joined by ";" here and by "|" for the QM host: one holding either would
    // send an item the operator never typed in a field of its own. A control character (a
    // scanner's or a pasted one) would end the host's frame inside the field or reach the host
    // whole, as the host's own recipe select is refused for.
    for (const Field& f : kFields) {
        const AnsiString& text = (this->*f.edit)->Text();
        if (text.find_first_of(";|") != std::string::npos) {
            Box(AnsiString("Make sure ") + f.caption + " holds no \";\" or \"|\" !!", 0);
            return;
        }
        for (const char c : text) {
            const auto u = static_cast<unsigned char>(c);
            if (u < 0x20 || u == 0x7f) {
                Box(AnsiString("Make sure ") + f.caption + " holds no control character !!", 0);
                return;
            }
        }
    }
    AnsiString list;
    for (const Field& f : kFields)
        list += (list.empty() ? "" : ";") + (f.parameter + (this->*f.edit)->Text());

    TSecsGemTHDataClientTCPIP* link = LinkObject() ? LinkObject()() : nullptr;
    const TSecsGemLinks* hooks = link ? &link->Links() : nullptr;
    const auto refuse = [&](int code, const AnsiString& refusal = AnsiString()) {
        const AnsiString text = TSecsGemTHDataClientTCPIP::NewLotErrorText(code, false, refusal);
        Box(text, vcl::MB_ICONERROR);
        if (hooks && hooks->SendNewLotError) hooks->SendNewLotError(IntToStr(code), text);
    };
    // As the host's recipe select: the entries make the ordered lot's record, and the link's,
    // which the running lot's events carry, becomes it only once the lot has started. A lot
    // still open refuses before the QM host is asked, whose acceptance would replace the
    // product database under the running lot.
    TSecsGemLotRecord ordered = link ? link->LotRecord() : TSecsGemLotRecord{};
    const AnsiString joined = TSecsGemTHDataClientTCPIP::ApplyParameterList(ordered, list);
    if (hooks && hooks->LotOpen && hooks->LotOpen()) {
        refuse(TSecsGemTHDataClientTCPIP::kLotOpenCode);
        return;
    }
    const AnsiString runningChipType = link ? link->CurrentChipType() : AnsiString();
    if (!hooks || !hooks->RequestNewLot || !hooks->RequestNewLot(joined)) {
        if (link) link->SetChipType(runningChipType);
        Box("Unable to trigger Start New Lot by QM !!\r\nPlease check QM Diagnostic for more "
            "information !!",
            vcl::MB_ICONERROR);
        return;
    }
    if (hooks->CloseMasterDataTables) hooks->CloseMasterDataTables();
    const int code = link->StartOrderedLot(ordered, runningChipType, [&](const AnsiString& chip) {
        return hooks->SecsGemOfflineNewLot
                   ? hooks->SecsGemOfflineNewLot(chip, ordered.LotID, ordered.ProductNo, "")
                   : 99;
    });
    if (code >= 1) {
        refuse(code, TSecsGemTHDataClientTCPIP::RefusalOf(*hooks));
        return;
    }
    if (hooks->DunmirFormat && hooks->DunmirFormat()) {
        if (!hooks->RequestDunmirInfo || !hooks->RequestDunmirInfo()) {
            link->ForgiveStartingLot();
            if (hooks->SendNewLotError)
                hooks->SendNewLotError("99",
                                       "Unable to process Dunmir Info due to wrong format !!");
            Box("Unable to process Dunmir info due to wrong format !!", 0);
            return;
        }
    } else if (hooks->IssueTcpDadudoCommand) {
        hooks->IssueTcpDadudoCommand("mainform->btnStepperRef");
    }
    // Owed since the lot was stored: it goes once, now or when the QM link is next up.
    if (hooks->SendNewLotResult) hooks->SendNewLotResult();
    link->ClearTapeLabelData();
    if (hooks->SetLotActive) hooks->SetLotActive(true);
    setModalResult(vcl::mrOk);
}

void TfrmSecsGEMCreateNewLot::btnCancelClick(vcl::TObject*) { setModalResult(vcl::mrCancel); }
