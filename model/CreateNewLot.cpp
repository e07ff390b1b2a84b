// The new-lot options form: its controls, its opening, the choices and the scanner count-down of
// the scanned fields.
#include "model/CreateNewLot.h"

#include "core/GlobalVariable.h"
#include "core/StringTable.h"
#include "model/LotManagement.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Design.h"
#include "platform/vcl/Dialogs.h"

#include <cctype>

TfrmCreateNewLot* frmCreateNewLot = nullptr;

namespace {

constexpr char kEnter = '\r';

// Returns the step that sets a new edit's length limit and read-only state. A length of 0 is the
// VCL's setting for no limit, used for the program name and the two long label scans.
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
    // Gives an input row the three handlers that together control typing, pasting and scanning.
    // They sort out the customer and the scanned fields themselves, so each input field can carry
    // all three. The staff ID and time stamp are read-only and go without.
    const auto keys = [](auto row) {
        return row.On(&TControl::OnKeyDown, &F::EditKeyDown)
            .On(&TControl::OnKeyPress, &F::EditKeyPress)
            .On(&TControl::OnContextPopup, &F::EditContextPopup);
    };
    Build(
        *this,
        FormRow("frmCreateNewLot")
            .Caption("Create New Lot Options")
            .BorderStyle(bsDialog)
            .FormStyle(fsStayOnTop)
            .Position(poScreenCenter)
            .ClientSize(670, 560),
        {
            VCL_ROW_OF(TLabel, "lblStaffID").Caption("Staff ID :").Bounds(16, 16, 120, 18),
            VCL_ROW(txtEditLotStStaffID).Bounds(150, 12, 150, 24).Init(EditOf(9, true)),
            VCL_ROW_OF(TLabel, "lblTimeStamp").Caption("Timestamp :").Bounds(16, 44, 120, 18),
            VCL_ROW(txtEditLotStTimeStamp).Bounds(150, 40, 200, 24).Init(EditOf(20, true)),
            VCL_ROW(Label1).Caption("New test program   :").Bounds(16, 76, 130, 18),
            VCL_ROW(rgTestProgram)
                .Bounds(150, 68, 500, 40)
                .Init([](TRadioGroup& g) {
                    g.setColumns(3);
                    for (const char* item :
                         {"Continue Test Program", "New Test Program", "Load From Scanner"})
                        g.Items()->Add(item);
                })
                .OnClick(&F::rgTestProgramClick),
            VCL_ROW(lblRecipeMode).Caption("Mode  :").Bounds(16, 120, 130, 18),
            VCL_ROW(rgRecipeMode)
                .Bounds(150, 112, 500, 40)
                .Init([](TRadioGroup& g) {
                    // Index 0 is production and 1 is SPC/CAL; rgRecipeModeClick and FormShow use
                    // these numbers directly.
                    g.setColumns(3);
                    for (const char* item : {"Production", "SPC/CAL"}) g.Items()->Add(item);
                })
                .OnClick(&F::rgRecipeModeClick),
            VCL_ROW(lblChipType).Caption("1. Chip Type").Bounds(16, 164, 130, 18),
            keys(VCL_ROW(editChiptypeFilter).Bounds(150, 160, 500, 24).Init(EditOf(60, true))),
            VCL_ROW_OF(TLabel, "lblShiftID").Caption("2. Shift ID    :").Bounds(16, 194, 130, 18),
            keys(VCL_ROW(txtShiftID).Bounds(150, 190, 200, 24).Init(EditOf(20))),
            VCL_ROW(lblLotInputQty).Caption("3. Lot Input Quantity   :").Bounds(8, 224, 141, 18),
            keys(VCL_ROW(txtLotInputQty).Bounds(150, 220, 200, 24).Init(EditOf(20))),
            VCL_ROW(lblOperatorID).Caption("4. Operator ID   :").Bounds(16, 254, 130, 18),
            keys(VCL_ROW(txtOperatorID).Bounds(150, 250, 200, 24).Init(EditOf(20))),
            VCL_ROW_OF(TLabel, "lblLotNo").Caption("5. Lot No   :").Bounds(16, 284, 130, 18),
            keys(VCL_ROW(txtEditLotStHeaderLotNo).Bounds(150, 280, 200, 24).Init(EditOf(20))),
            VCL_ROW(lblBasePart).Caption("6. Base Part").Bounds(16, 314, 130, 18).Visible(false),
            keys(
                VCL_ROW(txtEditBasePart).Bounds(150, 310, 500, 24).Visible(false).Init(EditOf(50))),
            VCL_ROW(lblProgramName)
                .Caption("7. Program Name")
                .Bounds(16, 344, 130, 18)
                .Visible(false),
            keys(VCL_ROW(txtEditProgramName)
                     .Bounds(150, 340, 500, 24)
                     .Visible(false)
                     .Init(EditOf(0))),
            VCL_ROW(cbRetapeOption)
                .Caption("** Only tick this if is running Retaping Process")
                .Hint("Alert: Only use for special and dedicated device ( T_ProgramName_Grouping )")
                .ShowHint(true)
                .Bounds(16, 372, 520, 22)
                .Visible(false)
                .On(&TControl::OnMouseDown, &F::cbRetapeOptionMouseDown),
            VCL_ROW(GrpLotTraveller)
                .Caption("Lot Traveller Form")
                .Bounds(16, 398, 634, 52)
                .Visible(false),
            VCL_ROW_OF(TLabel, "lblTravellerGroup")
                .In("GrpLotTraveller")
                .Caption("Group :")
                .Bounds(8, 22, 120, 18),
            keys(VCL_ROW(txtedtLotTravellerGrouping)
                     .In("GrpLotTraveller")
                     .Hint("Scan from Lot Traveller Form.'s Grouping")
                     .ShowHint(true)
                     .Bounds(134, 18, 490, 24)
                     .Init(EditOf(0))),
            VCL_ROW(GrpTapeLabel)
                .Caption("Tape Reel Label")
                .Bounds(16, 454, 634, 52)
                .Visible(false),
            VCL_ROW_OF(TLabel, "lblProductNoLine")
                .In("GrpTapeLabel")
                .Caption("Product No Line :")
                .Bounds(8, 22, 120, 18),
            keys(VCL_ROW(txtedtTapeLabelProductNoLine)
                     .In("GrpTapeLabel")
                     .Hint("Scan from Tape Label Longest Barcode.")
                     .ShowHint(true)
                     .Bounds(134, 18, 490, 24)
                     .Init(EditOf(0))),
            VCL_ROW(btnOK).Caption("OK").Bounds(410, 516, 110, 34).OnClick(&F::btnOKClick),
            VCL_ROW(btnCancel)
                .Caption("Cancel")
                .Bounds(540, 516, 110, 34)
                .OnClick(&F::btnCancelClick),
            VCL_ROW(CountDownTimer)
                .Enabled(false)
                .Init([](TTimer& t) { t.setInterval(100); })
                .On(&TTimer::OnTimer, &F::CountDownTimerTimer),
        });
}

// Without a link the customer is 0, so the scan rules for customer 1 stay off.
int TfrmCreateNewLot::Customer() const { return Links.CustomerID ? Links.CustomerID() : 0; }

// Climbs from the control towards the form and stops at the first hidden or disabled one. If that
// is the form itself the control still counts as usable, so the answer does not depend on the form
// being shown. An enabled edit in a hidden GrpTapeLabel stops at the group and gives false.
bool TfrmCreateNewLot::Usable(const vcl::TControl* c) const
{
    // A control counts only as far as its parents let it: an edit in a hidden group is not.
    for (const vcl::TControl* p = c; p; p = p->Parent())
        if (!p->Visible() || !p->Enabled()) return p == this;
    return true;
}

void TfrmCreateNewLot::Warn(const AnsiString& text, const AnsiString& caption)
{
    vcl::Dialogs::MessageBox(text, caption, vcl::MB_OK | vcl::MB_ICONWARNING);
}

// Undoes the lock AcceptScan puts on each accepted field; without it the next opening would start
// with the last lot's scanned fields disabled.
void TfrmCreateNewLot::EnableInputFields()
{
    for (vcl::TEdit* e : {editChiptypeFilter, txtShiftID, txtLotInputQty, txtOperatorID,
                          txtEditLotStHeaderLotNo, txtEditBasePart, txtEditProgramName,
                          txtedtLotTravellerGrouping, txtedtTapeLabelProductNoLine})
        e->setEnabled(true);
}

// Runs on a change of recipe mode, so entries made under one mode are not carried into the other.
// Focus returns to the shift ID, which neither mode disables.
void TfrmCreateNewLot::ClearInputFields()
{
    for (vcl::TEdit* e : {editChiptypeFilter, txtShiftID, txtLotInputQty, txtOperatorID,
                          txtEditLotStHeaderLotNo, txtEditBasePart, txtEditProgramName,
                          txtedtLotTravellerGrouping, txtedtTapeLabelProductNoLine})
        e->setText("");
    txtShiftID->SetFocus();
}

// Resets what the last lot left in the form, then shows the fields that the customer, machine and
// lot management call for. A new member that holds state for one lot needs its reset here too.
void TfrmCreateNewLot::FormShow(vcl::TObject*)
{
    SpcCalMode = false;
    registered_.clear();
    EnableInputFields();
    // One reading of the clock serves both texts, so the shown time and the stamp agree. In the
    // stamp mm is the month and nn the minutes: 14:07:09 ends it with 140709.
    CreationTime = Now();
    txtEditLotStTimeStamp->setText(FormatDateTime("dd/mm/yyyy hh:mm:ss ampm", CreationTime));
    CreationStamp = FormatDateTime("yyyymmddhhnnss", CreationTime);
    TGlobalVariable* g = Links.Settings;
    txtEditLotStStaffID->setText(g ? g->StaffID : AnsiString());
    const int customer = Customer();
    rgTestProgram->setItemIndex(1);
    rgTestProgram->setVisible(customer != 1);
    Label1->setVisible(customer != 1);
    editChiptypeFilter->setReadOnly(false);
    LoadFromScanner = DeviceFilterApplied = false;
    for (vcl::TEdit* e :
         {txtEditLotStHeaderLotNo, editChiptypeFilter, txtShiftID, txtOperatorID, txtLotInputQty})
        e->setText("");
    rgRecipeMode->setItemIndex(0);

    const CLotManagement* lots = Links.LotManagement;
    const bool lotMgmt = lots && lots->ActivateLotManagement;
    const bool spcDue = Links.SpcLotDue && Links.SpcLotDue();
    TravellerShown = false;
    if (customer != 1) {
        lblChipType->setCaption("1. Chip Type");
        GrpLotTraveller->setVisible(false);
        GrpTapeLabel->setVisible(false);
    } else {
        lblChipType->setCaption("1. Device Name");
        const int capability = Links.MachineCapability ? Links.MachineCapability() : -1;
        const int answer = Links.MachineModeAnswer ? Links.MachineModeAnswer() : 0;
        // Also guarantees that g is set: tapeGroups writes through g without a check of its own
        // and is called only where this is true.
        const bool scanner = g && g->TapeScannerType == 2 && g->ActivateScanner1;
        // Shows and empties the tape fields. The traveller group is held back when an SPC lot is
        // due, unless the caller asks for it in any case, as the branch for capability 2 does.
        const auto tapeGroups = [&](bool travellerAlways) {
            GrpLotTraveller->setVisible(travellerAlways || !spcDue);
            GrpTapeLabel->setVisible(true);
            // Remembered because SPC/CAL may hide the group later; rgRecipeModeClick then knows
            // whether production has to bring it back.
            TravellerShown = GrpLotTraveller->Visible();
            txtedtLotTravellerGrouping->setText("");
            txtedtTapeLabelProductNoLine->setText("");
            cbRetapeOption->setChecked(false);
            cbRetapeOption->setVisible(lotMgmt && lots->ActivateRetapeOrTestNTapeOption);
            // The last lot's traveller and label data are emptied in the form and the settings and
            // saved so, and cannot be taken for this lot's.
            TapeProductNo.clear();
            g->LotTravellerGrouping.clear();
            g->TapeLabelProductNoLine.clear();
            g->TapeLabelProductNo.clear();
            g->SaveLotInformationSettings();
        };
        if (capability == 1 && scanner) {
            tapeGroups(false);
        } else if (capability == 2 && answer == vcl::mrYes) {
            GrpLotTraveller->setVisible(false);
            GrpTapeLabel->setVisible(false);
            cbRetapeOption->setVisible(false);
            cbRetapeOption->setChecked(false);
        } else if (capability == 2 && answer == vcl::mrNo && scanner) {
            tapeGroups(true);
        }
    }
    txtShiftID->SetFocus();
    const bool vision = g && (g->ActivateVision || g->ActivateVision2);
    lblBasePart->setVisible(vision || lotMgmt);
    txtEditBasePart->setVisible(vision || lotMgmt);
    txtEditBasePart->setText("");
    const bool program = lotMgmt || (Links.ProgramNameFeature && Links.ProgramNameFeature());
    lblProgramName->setVisible(program);
    txtEditProgramName->setVisible(program);
    txtEditProgramName->setText("");
    lblRecipeMode->setVisible(lotMgmt);
    rgRecipeMode->setVisible(lotMgmt);
    if (lotMgmt) rgRecipeMode->setItemIndex(spcDue ? 1 : 0);
}

// Reached from the keyboard as well as the button: MoveFocusAfter calls it when no field is left,
// EditKeyPress after a typed lot number.
void TfrmCreateNewLot::btnOKClick(vcl::TObject*)
{
    confirmation_.Run(*this, [this] {
        // Stored before the checks start, because rgRecipeModeClick puts the mode back to this
        // index while they run.
        confirmedProgram_ = rgTestProgram->ItemIndex();
        confirmedRecipeMode_ = rgRecipeMode->ItemIndex();
        ConfirmNewLot(short(Customer()));
    });
}

void TfrmCreateNewLot::btnCancelClick(vcl::TObject*)
{
    // Inside OK's boxes the checks decide: a Cancel there would give back the number they go on
    // to make the lot with.
    if (!confirmation_.Running()) CloseCancelled();
}

void TfrmCreateNewLot::rgRecipeModeClick(vcl::TObject*)
{
    // Inside OK's boxes the mode stays the one checked: its change would clear the lot number
    // the checks accepted.
    if (confirmation_.Running()) {
        // The comparison ends the recursion: setting the index runs this handler again, and the
        // second pass finds both equal and returns.
        if (rgRecipeMode->ItemIndex() != confirmedRecipeMode_)
            rgRecipeMode->setItemIndex(confirmedRecipeMode_);
        return;
    }
    ClearInputFields();
    // Production cannot stay selected while an SPC lot is due: a click on index 0 is turned into
    // 1, and the nested run sets up the fields.
    if (Links.SpcLotDue && Links.SpcLotDue() && rgRecipeMode->ItemIndex() != 1) {
        rgRecipeMode->setItemIndex(1);
        return;  // the setter ran this handling for "SPC/CAL" already
    }
    const CLotManagement* lots = Links.LotManagement;
    // Chip type, shift ID, lot number and program name are left out, so this switch does not close
    // them in either mode.
    const auto fields = [&](bool on) {
        for (vcl::TControl* c :
             std::initializer_list<vcl::TControl*>{txtLotInputQty, lblLotInputQty, txtOperatorID,
                                                   lblOperatorID, txtEditBasePart, lblBasePart})
            c->setEnabled(on);
        for (vcl::TEdit* e : {txtLotInputQty, txtOperatorID, txtEditBasePart})
            e->setColor(on ? vcl::clWindow : vcl::clBtnFace);
    };
    const auto scanEdit = [](vcl::TEdit* e, bool on) {
        e->setEnabled(on);
        e->setColor(on ? vcl::clWindow : vcl::clBtnFace);
    };
    if (rgRecipeMode->ItemIndex() == 0) {
        SpcCalMode = false;
        fields(true);
        if (cbRetapeOption->Visible()) cbRetapeOption->setEnabled(true);
        // Tests TravellerShown and not Visible(), since SPC/CAL may have hidden the group and
        // Visible() would then keep it hidden.
        if (TravellerShown) {
            GrpLotTraveller->setVisible(true);
            scanEdit(txtedtLotTravellerGrouping, true);
        }
        if (GrpTapeLabel->Visible()) scanEdit(txtedtTapeLabelProductNoLine, true);
        return;
    }
    SpcCalMode = true;
    // With this option on, SPC/CAL keeps the quantity, operator, base part and tape label open and
    // hides the traveller group. Otherwise those fields are greyed, and the traveller group stays
    // in view with its edit closed.
    if (lots && lots->ActivateTestNTapeUsingSorterLotTraveler) {
        fields(true);
        if (cbRetapeOption->Visible()) cbRetapeOption->setEnabled(false);
        if (TravellerShown) GrpLotTraveller->setVisible(false);
        if (GrpTapeLabel->Visible()) scanEdit(txtedtTapeLabelProductNoLine, true);
    } else {
        fields(false);
        cbRetapeOption->setEnabled(false);
        if (GrpLotTraveller->Visible()) scanEdit(txtedtLotTravellerGrouping, false);
        if (GrpTapeLabel->Visible()) scanEdit(txtedtTapeLabelProductNoLine, false);
    }
}

// Carries out a tick or untick of the retaping box, including the state of the box itself. Ticking
// asks for the traveller group next; unticking empties that field and sends the operator to the
// tape label line.
void TfrmCreateNewLot::Retape(bool tick)
{
    if (tick)
        Warn("Please confirm this selection only use for Retaping process !",
             "Create New Lot - Lot Traveller Info");
    else
        txtedtLotTravellerGrouping->setText("");
    cbRetapeOption->setChecked(tick);
    GrpLotTraveller->setVisible(true);
    (tick ? txtedtLotTravellerGrouping : txtedtTapeLabelProductNoLine)->SetFocus();
    if (Links.HistoryLine) {
        // Date and time come from one reading, so a line written at midnight cannot pair the old
        // date with the new time.
        const TDateTime now = Now();
        Links.HistoryLine(DateToStr(now) + " " + TimeToStr(now) + "@# : 1676 : Kavron : User " +
                          (tick ? "clicked" : "un-tick") +
                          " Retaping process checkbox activation in New Lot action !");
    }
}

void TfrmCreateNewLot::cbRetapeOptionMouseDown(vcl::TObject*, vcl::TMouseButton, vcl::TShiftState,
                                               int, int)
{
    Retape(!cbRetapeOption->Checked());
}

// ---- Scanner count-down ----

bool TfrmCreateNewLot::IsScannedEdit(const vcl::TEdit* e) const
{
    // For customer 1 these five fields come under the scanner's time limit and the refusal of
    // pasting. A null pointer matches none of them, so callers may pass the result of a failed
    // dynamic_cast.
    return e == txtEditLotStHeaderLotNo || e == txtEditBasePart || e == txtEditProgramName ||
           e == txtedtLotTravellerGrouping || e == txtedtTapeLabelProductNoLine;
}

// Sets the count-down up without starting it. The edit is remembered because the timer has no
// sender field to go by and reaches it only through ScanEdit.
void TfrmCreateNewLot::PrepareScanCountdown(vcl::TEdit* edit, int milliseconds)
{
    ScanEdit = edit;
    ScanTimeLeftMs = milliseconds;
    ScanCountdownRunning = false;
    CountDownTimer->setInterval(100);
    CountDownTimer->setEnabled(false);
}

void TfrmCreateNewLot::StartScanCountdown()
{
    ScanCountdownRunning = true;
    CountDownTimer->setEnabled(true);
}

// AcceptScan asks to keep the text; a timeout, a refused paste or an empty Enter empties the field
// and puts the focus back for another scan.
void TfrmCreateNewLot::StopScanCountdown(bool keepText, bool warn)
{
    if (!keepText && ScanEdit) {
        ScanEdit->setText("");
        ScanEdit->SetFocus();
    }
    ScanCountdownRunning = false;
    // Has to precede the warning: the message box runs its own message loop, in which a timer
    // still enabled would tick on and open further warnings.
    CountDownTimer->setEnabled(false);
    if (warn) Warn("Please use Lot Traveler Scanner to scan the barcode info !", "Input Option");
}

void TfrmCreateNewLot::CountDownTimerTimer(vcl::TObject*)
{
    // Counts ticks and not the clock. With the default 2000 ms and an interval of 100 the
    // twentieth tick reaches 0 and the field is emptied.
    ScanTimeLeftMs -= int(CountDownTimer->Interval());
    if (ScanTimeLeftMs <= 0) StopScanCountdown(false, true);
}

void TfrmCreateNewLot::EditKeyDown(vcl::TObject* Sender, unsigned short& Key,
                                   vcl::TShiftState Shift)
{
    auto* edit = dynamic_cast<vcl::TEdit*>(Sender);
    if (Customer() != 1 || !IsScannedEdit(edit)) return;
    // Shift+Insert pastes as Ctrl+V does, and is refused the same way.
    if (Key == vcl::VK_INSERT && (Shift & vcl::ssShift)) {
        Key = 0;
        StopScanCountdown(false, true);
        return;
    }
    // Later keys do not restart the limit, so the whole barcode with its Enter has to arrive
    // within the time begun by the first key.
    if (ScanCountdownRunning) return;
    PrepareScanCountdown(edit, Links.ScannerTimeOutMs ? Links.ScannerTimeOutMs() : 2000);
    StartScanCountdown();
}

void TfrmCreateNewLot::EditContextPopup(vcl::TObject* Sender, const vcl::TPoint&, bool& Handled)
{
    // Marking the event handled suppresses the edit's standard menu, which would offer Paste by
    // mouse.
    if (Customer() == 1 && IsScannedEdit(dynamic_cast<vcl::TEdit*>(Sender))) Handled = true;
}

void TfrmCreateNewLot::MoveFocusAfter(vcl::TEdit* edit)
{
    // The next field of the entry order that the operator can use; none presses OK.
    const vcl::TEdit* order[] = {editChiptypeFilter,
                                 txtShiftID,
                                 txtLotInputQty,
                                 txtOperatorID,
                                 txtEditLotStHeaderLotNo,
                                 txtEditBasePart,
                                 txtEditProgramName,
                                 txtedtLotTravellerGrouping,
                                 txtedtTapeLabelProductNoLine};
    bool after = false;
    for (const vcl::TEdit* e : order) {
        // The edit itself is noted only after this test, so the search begins with the one behind
        // it. Accepted scans are disabled and hence skipped. With base part and program name
        // hidden and the traveller group shown, the lot number leads straight to the traveller
        // edit.
        if (after && Usable(e)) {
            const_cast<vcl::TEdit*>(e)->SetFocus();
            return;
        }
        if (e == edit) after = true;
    }
    btnOKClick(this);
}

// Stops the count-down first, so the timer cannot empty a text already accepted, then locks the
// field against further keys.
void TfrmCreateNewLot::AcceptScan(vcl::TEdit* edit)
{
    StopScanCountdown(true, false);
    edit->setEnabled(false);
    // A failed quantity check on the label line ends here: this method neither moves the focus nor
    // presses OK.
    if (edit == txtedtTapeLabelProductNoLine && Links.PartialReelRemoval &&
        Links.PartialReelRemoval() && !CheckTapeLabelQuantities())
        return;
    MoveFocusAfter(edit);
}

void TfrmCreateNewLot::EditKeyPress(vcl::TObject* Sender, char& Key)
{
    auto* edit = dynamic_cast<vcl::TEdit*>(Sender);
    if (!edit) return;
    const int customer = Customer();
    const bool scanned = customer == 1 && IsScannedEdit(edit);
    // These are the characters that Ctrl+X, Ctrl+C and Ctrl+V deliver to a key press.
    if (scanned && (Key == 24 || Key == 3 || Key == 22)) {
        Key = 0;
        StopScanCountdown(false, true);
        return;
    }
    // Only digits, Enter and backspace (8) pass for customer 1. One wrong character empties the
    // whole field: after 12, an "a" leaves nothing. The cast is needed because isdigit is
    // undefined for a negative char.
    if (edit == txtLotInputQty && Key != kEnter && Key != 8 && customer == 1 &&
        !std::isdigit(static_cast<unsigned char>(Key))) {
        Key = 0;
        Warn("Please key in numeric data only !", "Create New Lot - Lot Input Qty");
        edit->setText("");
        edit->SetFocus();
        return;
    }
    if (Key != kEnter) return;
    Key = 0;
    const AnsiString text = edit->Text();
    if (scanned) {
        struct Empty {
            const vcl::TEdit* edit;
            const char* text;
            const char* caption;
        };
        // Has a row for each edit of IsScannedEdit; a field added there without a row here would
        // be refused without a message.
        const Empty empties[] = {
            {txtEditLotStHeaderLotNo, "LotNo input field is empty !",
             "Create New Lot - LotNo Input"},
            {txtEditBasePart, "Base Part input field is empty !",
             "Create New Lot - Base Part Input"},
            {txtEditProgramName, "Program Name input field is empty !",
             "Create New Lot - Program Name Input"},
            {txtedtLotTravellerGrouping, "Lot Traveler Group input field is empty !",
             "Create New Lot - Lot Traveler Group Input"},
            {txtedtTapeLabelProductNoLine, "ProductNo Line input field is empty !",
             "Create New Lot - ProductNo Line Input"},
        };
        if (text.empty()) {
            StopScanCountdown(false, false);
            for (const Empty& e : empties)
                if (e.edit == edit) Warn(e.text, e.caption);
            return;
        }
        if (ScanCountdownRunning) AcceptScan(edit);
        return;
    }
    if (edit == txtLotInputQty) {
        if (text.empty()) {
            Warn("LotInput Qty input field is empty !", "LotInput Qty Input Field");
            return;
        }
        // StrToIntDef gives 0 for a text that is no number, so "abc" and "0" are refused alike.
        // Customers other than 1 can type letters up to this point.
        if (StrToIntDef(Trim(text), 0) == 0) {
            Warn("Please key in number format only in this input field !",
                 "LotInput Qty Input Field");
            edit->setText("");
            return;
        }
    } else if (edit == txtOperatorID && text.empty()) {
        Warn("OperatorID input field is empty !", "Create New Lot - Operator ID");
        return;
    } else if (edit == txtEditLotStHeaderLotNo) {
        // Customer 0: a scanned traveller's prefixes are cut away, then OK is pressed.
        const AnsiString lot = lotid::EnteredLotNo(
            text, Links.HostLotIdRules ? Links.HostLotIdRules() : THostLotIdRules{});
        edit->setText(lot);
        // The remaining fields of the entry order are passed over. If nothing is left after the
        // cutting, the form waits for another entry.
        if (!lot.empty()) btnOKClick(this);
        return;
    }
    // Reached by a valid quantity, a filled operator ID and fields without a check of their own,
    // such as the shift ID.
    MoveFocusAfter(edit);
}
