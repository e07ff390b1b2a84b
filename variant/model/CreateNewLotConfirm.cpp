// OK of the variant's new-lot options form: the staff ID and lot number checked, the number
// registered (or revised to its next free "_A" to "_Z" form), looked up in the lot table, handed
// over, and the result the lot start reads.
#include "core/GlobalVariable.h"
#include "core/StringTable.h"
#include "model/CreateNewLot.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Dialogs.h"

namespace {

const CStringTable& Messages()
{
    static const CStringTable table;
    return table;
}

}  // namespace

void TfrmCreateNewLot::Refuse(const AnsiString& text, const AnsiString& caption, unsigned icon)
{
    vcl::Dialogs::MessageBox(text, caption, int(vcl::MB_OK | icon));
}

// Only while a new lot is being started: a used number may be revised, then it is registered.
bool TfrmCreateNewLot::RegisterLotNo()
{
    const CStringTable& m = Messages();
    vcl::TEdit* edit = txtEditLotStHeaderLotNo;
    if (!LotIdRegister.IsFree(edit->Text())) {
        const int answer =
            vcl::Dialogs::MessageBox(m.GetMsgRepeatLotNoRevise(), "Lot Header",
                                     vcl::MB_YESNO | vcl::MB_ICONWARNING | vcl::MB_DEFBUTTON2);
        if (answer != vcl::IDYES) {
            edit->setText("");
            return false;
        }
        const AnsiString revised = LotIdRegister.NextFreeId(edit->Text());
        if (revised.empty()) {
            Refuse(m.GetMsgLotNoReviseFailed(), "Lot Header - LotNo");
            return false;
        }
        edit->setText(revised);
    }
    try {
        // Marked as starting until the lot is the station's: a kill before then leaves the
        // number to the next lot start to give back.
        if (!LotIdRegister.CreateStarting(edit->Text())) {
            Refuse(m.GetMsgLotNoRegisterFailed(), "Lot Header - LotNo");
            return false;
        }
    } catch (const CLotID::EInvalidLotID&) {
        // A number that cannot name its register file names nothing else either.
        Refuse(m.GetMsgInvalidLotID(), "Lot Header - LotID");
        return false;
    } catch (const CLotID::ELotIDNotAvailable&) {
        Refuse(m.GetMsgLotIDNotAvailable(), "Lot Header - LotID");
    } catch (const CLotID::ESystemResourcesError&) {
        Refuse(m.GetMsgLotRegisterResourceProblem(), "Lot Header - Resources");
    }
    return true;
}

bool TfrmCreateNewLot::NotInLotTable(const AnsiString& lot)
{
    const CStringTable& m = Messages();
    const lotid::LotTableAnswer inTable = lotid::FindInLotTable(lot);
    if (inTable == lotid::LotTableAnswer::Absent) return true;
    if (inTable == lotid::LotTableAnswer::NotOpen)
        Refuse(m.GetMsgTableNotActive(), "Create New Lot - TableError");
    else
        Refuse(m.GetMsgLotNoInDatabase(), "Create New Lot - LotNo");
    confirmation_.Decide(*this, vcl::mrCancel);
    return false;
}

void TfrmCreateNewLot::HandOver()
{
    NewLotStaffID = txtEditLotStStaffID->Text();
    NewLotTimeStamp = txtEditLotStTimeStamp->Text();
    NewLotNo = txtEditLotStHeaderLotNo->Text();
    if (TGlobalVariable* g = Links.Settings) {
        g->OperatorID = txtOperatorID->Text();
        g->ShiftID = txtShiftID->Text();
        g->LotInputQuantity = txtLotInputQty->Text();
    }
}

void TfrmCreateNewLot::btnOKClick(vcl::TObject*)
{
    confirmation_.Run(*this, [this] {
        confirmedProgram_ = rgTestProgram->ItemIndex();
        Confirm();
    });
}

void TfrmCreateNewLot::Confirm()
{
    const CStringTable& m = Messages();
    vcl::TEdit* edit = txtEditLotStHeaderLotNo;
    edit->setText(UpperCase(Trim(edit->Text())));
    if (Trim(txtEditLotStStaffID->Text()).empty()) {
        Refuse(m.GetMsgStaffIDBlank(), "Create New Lot - StaffID");
        confirmation_.Decide(*this, vcl::mrCancel);
        return;
    }
    if (edit->Text().empty()) {
        Refuse(m.GetMsgLotNoBlank(), "Create New Lot - LotID");
        confirmation_.Decide(*this, vcl::mrCancel);
        return;
    }
    if (!CheckLotIdCharacters(edit->Text())) {
        Refuse("LotID contain invalid character !\r\nPlease key in valid LotID !",
               "Create New Lot - LotID", vcl::MB_ICONWARNING);
        edit->setText("");
        confirmation_.Decide(*this, vcl::mrCancel);
        return;
    }
    const THostLotIdRules rules = Links.HostLotIdRules ? Links.HostLotIdRules() : THostLotIdRules{};
    if (rules.Activate && !CheckLotIdSetting(edit->Text())) return;
    if (Links.Settings && Links.Settings->NewLotStarting && !RegisterLotNo()) return;
    if (!NotInLotTable(edit->Text())) return;
    HandOver();
    switch (rgTestProgram->ItemIndex()) {
        case 0:
            confirmation_.Decide(*this, vcl::mrIgnore);
            break;
        case 1: {
            const AnsiString filter = editChiptypeFilter->Text();
            if (Links.FilterChipTypes) Links.FilterChipTypes(filter);
            ChipTypeFilterApplied = !filter.empty();
            confirmation_.Decide(*this, vcl::mrOk);
            break;
        }
        case 2:
            LoadFromScanner = true;
            confirmation_.Decide(*this, vcl::mrYes);
            break;
        default:
            break;  // no choice made: the dialog stays open
    }
}
