// The variant's new-lot options form: its controls, its activation, the test-program choice and
// the lot-number edit's Enter and exit handling.
#include "model/CreateNewLot.h"

#include "core/GlobalVariable.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Design.h"
#include "platform/vcl/Dialogs.h"

// Builds the new-lot dialog once and readies it again at each activation. Activation stamps the
// creation time, takes the lot number and staff ID from the linked settings and selects the second
// test-program choice. Leaving the lot-number edit normalises and checks its text; Enter there
// passes the text through the host's lot-ID rules and then goes the way of the OK button, whose
// checks set the modal result. The links may be unbound, so each use here tests them first and
// falls back to blank text or default rules.
TfrmCreateNewLot* frmCreateNewLot = nullptr;

namespace {

constexpr char kEnter = '\r';
constexpr const char* kInvalidCharacter =
    "LotID contain invalid character !\r\nPlease key in valid LotID !";

// Gives a control row its Init step. The returned closure holds both values by copy, because it is
// called after this function has returned.
auto EditOf(int length, bool readOnly = false)
{
    return [length, readOnly](vcl::TEdit& e) {
        e.setMaxLength(length);
        e.setReadOnly(readOnly);
    };
}

}  // namespace

TfrmCreateNewLot::TfrmCreateNewLot(vcl::TComponent* owner) : vcl::TForm(owner)
{
    using namespace vcl;
    using F = TfrmCreateNewLot;
    // A caption sits 4 pixels below the top of its edit, such as 100 against 96, and ends at 16 +
    // 150 = 166, just short of the edits at 170.
    const auto label = [](const char* name, const char* caption, int top) {
        return VCL_ROW_OF(TLabel, name).Caption(caption).Bounds(16, top, 150, 18);
    };
    Build(*this,
          FormRow("frmCreateNewLot")
              .Caption("Create New Lot Options")
              .BorderStyle(bsDialog)
              .BorderIcons(0)
              .Position(poScreenCenter)
              .ClientSize(720, 400),
          {
              label("Label1", "1. New test program ?", 20),
              // Three columns, each as wide as its choice in the station's font.
              VCL_ROW(rgTestProgram)
                  .Bounds(170, 8, 530, 44)
                  .Init([](TRadioGroup& g) {
                      g.setColumns(3);
                      // The order is fixed by Confirm, which switches on the index: 0 gives
                      // mrIgnore, 1 mrOk and 2 mrYes. A reordered or inserted item would start the
                      // lot with another program choice.
                      for (const char* item :
                           {"Continue Test Program", "New Test Program", "Load From Scanner"})
                          g.Items()->Add(item);
                      // Starting at 0 makes the first activation's move to 1 a real change of
                      // selection.
                      g.setItemIndex(0);
                  })
                  .OnClick(&F::rgTestProgramClick),
              label("Label2", "2. Filter Chip Type list ?", 66),
              VCL_ROW(editChiptypeFilter)
                  .Hint("Use to filter chiptype list, * as wildcard is possible")
                  .ShowHint(true)
                  .Bounds(170, 62, 530, 24)
                  .Init([](TEdit& e) { e.setReadOnly(true); }),
              label("Label3", "3. Lot No", 100),
              VCL_ROW(txtEditLotStHeaderLotNo)
                  .Hint("Production lot number, must be unique")
                  .ShowHint(true)
                  .Bounds(170, 96, 200, 24)
                  .Init(EditOf(20))
                  .OnExit(&F::txtEditLotStHeaderLotNoExit)
                  .On(&TControl::OnKeyPress, &F::txtEditLotStHeaderLotNoKeyPress),
              VCL_ROW(btnOK).Caption("OK").Bounds(460, 340, 110, 40).OnClick(&F::btnOKClick),
              VCL_ROW(btnCancel)
                  .Caption("Cancel")
                  .Bounds(590, 340, 110, 40)
                  .OnClick(&F::btnCancelClick),
              label("Label7", "Staff ID :", 250),
              VCL_ROW(txtEditLotStStaffID)
                  .Hint("Log in staff ID")
                  .ShowHint(true)
                  .Bounds(170, 246, 150, 24)
                  .Init(EditOf(9, true)),
              label("Label8", "Timestamp :", 284),
              VCL_ROW(txtEditLotStTimeStamp)
                  .Hint("Date and time of creation of new lot")
                  .ShowHint(true)
                  .Bounds(170, 280, 200, 24)
                  .Init(EditOf(20, true)),
              label("Label4", "4. Shift ID", 134),
              VCL_ROW(txtShiftID).Bounds(170, 130, 200, 24).Init(EditOf(20)),
              label("Label5", "5. Operator ID", 168),
              VCL_ROW(txtOperatorID).Bounds(170, 164, 200, 24).Init(EditOf(20)),
              label("Label6", "6. Lot Input Quantity", 202),
              VCL_ROW(txtLotInputQty).Bounds(170, 198, 200, 24).Init(EditOf(20)),
          });
}

void TfrmCreateNewLot::FormActivate(vcl::TObject*)
{
    // Taken once and then formatted, so field and text agree. HandOver passes on this text, so a
    // lot carries the time the dialog was activated, not the time OK was pressed.
    CreationTime = Now();
    txtEditLotStTimeStamp->setText(FormatDateTime("dd/mm/yyyy hh:mm:ss ampm", CreationTime));
    const TGlobalVariable* g = Links.Settings;
    txtEditLotStHeaderLotNo->setText(g ? g->StartLotNo : AnsiString());
    // The edit is read-only, so a blank ID cannot be filled in here, and Confirm answers a blank
    // one with Cancel.
    txtEditLotStStaffID->setText(g ? g->StaffID : AnsiString());
    // Runs the choice's click handling when it changes the selection, as an operator's click.
    rgTestProgram->setItemIndex(1);
    // The filter is typed only after the operator has chosen in the radio group.
    editChiptypeFilter->setReadOnly(true);
    // The form outlives each lot and Confirm only ever sets this flag to true, so an earlier
    // scanner choice would otherwise carry over to the next lot.
    LoadFromScanner = false;
    ChipTypeFilterApplied = false;
}

void TfrmCreateNewLot::btnCancelClick(vcl::TObject*)
{
    // Inside OK's boxes the checks decide: a Cancel there would be overwritten by the lot they
    // go on to make.
    if (!confirmation_.Running()) setModalResult(vcl::mrCancel);
}

bool TfrmCreateNewLot::CheckLotIdCharacters(const AnsiString& lotNo)
{
    return CLotID::HasOnlyValidChars(lotNo);
}

bool TfrmCreateNewLot::CheckLotIdSetting(const AnsiString& lotNo)
{
    // Fetches the rules anew, apart from the copy in which Confirm has just tested Activate.
    return lotid::CheckAgainstHostRules(
        Links.HostLotIdRules ? Links.HostLotIdRules() : THostLotIdRules{}, lotNo);
}

void TfrmCreateNewLot::txtEditLotStHeaderLotNoKeyPress(vcl::TObject*, char& Key)
{
    if (Key != kEnter) return;
    const AnsiString lot =
        lotid::EnteredLotNo(txtEditLotStHeaderLotNo->Text(),
                            Links.HostLotIdRules ? Links.HostLotIdRules() : THostLotIdRules{});
    txtEditLotStHeaderLotNo->setText(lot);
    // An empty result stays in the dialog; passed to OK, it would be refused as blank and end in
    // Cancel.
    if (!lot.empty()) btnOKClick(this);
}

void TfrmCreateNewLot::txtEditLotStHeaderLotNoExit(vcl::TObject*)
{
    vcl::TEdit* edit = txtEditLotStHeaderLotNo;
    // Stored before the check, so what is tested is what stays in the edit: " ab12 " becomes
    // "AB12". Confirm repeats this step, since Enter can reach it while the edit still has the
    // focus.
    edit->setText(UpperCase(Trim(edit->Text())));
    if (CheckLotIdCharacters(edit->Text())) return;
    vcl::Dialogs::MessageBox(kInvalidCharacter, "LotID Input", vcl::MB_OK | vcl::MB_ICONWARNING);
    edit->setText("");
}
