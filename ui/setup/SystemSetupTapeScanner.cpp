// The system setup window's "PC-Scanner (TapeReel)" page: the serial ports and activations of the
// six tape stations' label scanners, their model and the Honeywell model's read time-out and label
// error limit, all used at the next start; and whether the scanners send NOREAD themselves, which
// the running scan processors take at OK. The page opens and closes no port.
#include "core/GlobalVariable.h"
#include "links/scan/BarcodeGUI.h"
#include "links/scan/Scanner.h"
#include "platform/vcl/Dialogs.h"
#include "station/Station.h"
#include "ui/setup/SystemSetupForm.h"
#include "ui/setup/SystemSetupPages.h"

#include <cstdio>
#include <string>

namespace {

using F = TfrmSystemSetupForm;

// The audit walk: the time-out, NOREAD and model items follow the scan rate; the station items
// follow the tester pages; the error limit follows the unit-ID tester page.
constexpr int kTapeScannerTop = 200;
// The page's items are spread over three places in the audit walk, so one order number would not
// do.
constexpr int kTapeStations = 500;
// Lies below the statistics page's 8000, whose items are to follow this one.
constexpr int kTapeBplLimit = 7900;

// Used for the read time-out and the error limit; the caption tells them apart although they stand
// far apart in the walk.
constexpr const char* kA =
    "%s, %s, %s, System Setup (PC-Scanner - TapeReel): \"%s \", Before: "
    "\"%d\", After: \"%d\"";
constexpr const char* kC =
    "%s, %s, %s, System Setup (PC-Scanner - Tape Scanner Selection): \"%s "
    "\", Before: \"%d\", After: \"%d\"";
// Literal as the audit trail has always read them, one per station.
constexpr const char* kB[6] = {
    "%s, %s, %s, System Setup (PC-Scanner - TapeReel1): \"%s \", Before: \"%d\", After: \"%d\"",
    "%s, %s, %s, System Setup (PC-Scanner - TapeReel2): \"%s \", Before: \"%d\", After: \"%d\"",
    "%s, %s, %s, System Setup (PC-Scanner - TapeReel3): \"%s \", Before: \"%d\", After: \"%d\"",
    "%s, %s, %s, System Setup (PC-Scanner - TapeReel4): \"%s \", Before: \"%d\", After: \"%d\"",
    "%s, %s, %s, System Setup (PC-Scanner - TapeReel5): \"%s \", Before: \"%d\", After: \"%d\"",
    "%s, %s, %s, System Setup (PC-Scanner - TapeReel6): \"%s \", Before: \"%d\", After: \"%d\"",
};
// For the serial settings, which are logged as the texts the boxes show.
constexpr const char* kD[6] = {
    "%s, %s, %s, System Setup (PC-Scanner(TapeReel - TapeStation1)): \"%s \", Before: \"%s\", "
    "After: \"%s\"",
    "%s, %s, %s, System Setup (PC-Scanner(TapeReel - TapeStation2)): \"%s \", Before: \"%s\", "
    "After: \"%s\"",
    "%s, %s, %s, System Setup (PC-Scanner(TapeReel - TapeStation3)): \"%s \", Before: \"%s\", "
    "After: \"%s\"",
    "%s, %s, %s, System Setup (PC-Scanner(TapeReel - TapeStation4)): \"%s \", Before: \"%s\", "
    "After: \"%s\"",
    "%s, %s, %s, System Setup (PC-Scanner(TapeReel - TapeStation5)): \"%s \", Before: \"%s\", "
    "After: \"%s\"",
    "%s, %s, %s, System Setup (PC-Scanner(TapeReel - TapeStation6)): \"%s \", Before: \"%s\", "
    "After: \"%s\"",
};
// The parity of scanners 2 to 4 carries the page's name after the item.
constexpr const char* kE[6] = {
    nullptr,
    "%s, %s, %s, System Setup (PC-Scanner(TapeReel - TapeStation2)): "
    "\"%s(PC-Scanner(TapeReel)) \", Before: \"%s\", After: \"%s\"",
    "%s, %s, %s, System Setup (PC-Scanner(TapeReel - TapeStation3)): "
    "\"%s(PC-Scanner(TapeReel)) \", Before: \"%s\", After: \"%s\"",
    "%s, %s, %s, System Setup (PC-Scanner(TapeReel - TapeStation4)): "
    "\"%s(PC-Scanner(TapeReel)) \", Before: \"%s\", After: \"%s\"",
    nullptr,
    nullptr,
};
// For the activations, which are logged as numbers and so need "%d" where kD has "%s".
constexpr const char* kF[6] = {
    "%s, %s, %s, System Setup (PC-Scanner(TapeReel - TapeStation1)): \"%s \", Before: \"%d\", "
    "After: \"%d\"",
    "%s, %s, %s, System Setup (PC-Scanner(TapeReel - TapeStation2)): \"%s \", Before: \"%d\", "
    "After: \"%d\"",
    "%s, %s, %s, System Setup (PC-Scanner(TapeReel - TapeStation3)): \"%s \", Before: \"%d\", "
    "After: \"%d\"",
    "%s, %s, %s, System Setup (PC-Scanner(TapeReel - TapeStation4)): \"%s \", Before: \"%d\", "
    "After: \"%d\"",
    "%s, %s, %s, System Setup (PC-Scanner(TapeReel - TapeStation5)): \"%s \", Before: \"%d\", "
    "After: \"%d\"",
    "%s, %s, %s, System Setup (PC-Scanner(TapeReel - TapeStation6)): \"%s \", Before: \"%d\", "
    "After: \"%d\"",
};

// The position in this list is the k used all over the page: 0 port, 1 baud rate, 2 data bits, 3
// parity, 4 stop bits. The row labels, FillSerialBox, ScannerBox and ScannerShown follow the same
// order, so an entry cannot be moved here alone.
constexpr const char* kStems[] = {"cmbComboComPortScannerNo", "cmbComboBaudRateScannerNo",
                                  "cmbComboDataBitsScannerNo", "cmbComboParityScannerNo",
                                  "cmbComboStopBitsScannerNo"};

// Null when there is no station or it has no settings; callers must check.
TGlobalVariable* Settings() { return StationMain() ? StationMain()->GlobalVar.get() : nullptr; }

// Gives the numbered settings an index: i = 0 is scanner 1, i = 5 is scanner 6. The reference
// leads into g itself, so assigning to it changes the setting. The index is not checked and must
// be 0 to 5.
ComPortSetting& Serial(TGlobalVariable& g, int i)
{
    ComPortSetting* const s[] = {&g.ComPortScannerNo1, &g.ComPortScannerNo2, &g.ComPortScannerNo3,
                                 &g.ComPortScannerNo4, &g.ComPortScannerNo5, &g.ComPortScannerNo6};
    return *s[i];
}
// Same indexing and same range as Serial, for the activation flags.
bool& ScannerActive(TGlobalVariable& g, int i)
{
    bool* const a[] = {&g.ActivateScanner1, &g.ActivateScanner2, &g.ActivateScanner3,
                       &g.ActivateScanner4, &g.ActivateScanner5, &g.ActivateScanner6};
    return *a[i];
}

// The running scan processor of station i (0 to 5); null when the station had none at start-up.
CBarcodeGUI* Processor(int i) { return frmScanner ? frmScanner->Processor(i + 1) : nullptr; }

// A key-up check's number: a text that is no whole number counts as none, so it warns too.
int TypedNumber(const AnsiString& text)
{
    // The value of n is used only when the conversion succeeds, so an empty box and "abc" both
    // count as 0.
    int n = 0;
    return TryStrToInt(Trim(text), n) ? n : 0;
}

}  // namespace

// Lays out one group box per station with five serial boxes in it, then the choices below them,
// and last a group on the Software Control page. The names are a stem plus the station number from
// 1 and are looked up again in FindTapeScannerControls, so both places must build them alike.
void TfrmSystemSetupForm::AddTapeScannerRows(std::vector<vcl::design::Row<F>>& rows)
{
    using namespace vcl;
    const char* page = "ctlTabComTapeScanner";
    const char* const labels[] = {
        "Com Port :", "Baud Rate :", "Data Bits :", "Parity :", "Stop Bits :"};
    for (int i = 0; i < 6; ++i) {
        const std::string n = std::to_string(i + 1);
        const std::string group = "grpScannerNo" + n;
        // The first group also holds the row labels.
        const int left = i == 0 ? 8 : 168 + (i - 1) * 88;
        // The first group is wider, 8 to 164, to hold the labels. The others start at 168 in steps
        // of 88 and are 84 wide, so station 6 starts at 168 + 4 * 88 = 520 and ends at 604.
        const int width = i == 0 ? 156 : 84;
        const int boxLeft = i == 0 ? 72 : 4;
        rows.push_back(VCL_ROW_OF(TGroupBox, group.c_str())
                           .In(page)
                           .Caption("Scanner No." + n)
                           .Bounds(left, 8, width, 180));
        for (int k = 0; k < 5; ++k) {
            const int top = 24 + k * 30;
            if (i == 0)
                rows.push_back(VCL_ROW_OF(TLabel, ("lblCOM_BC" + std::to_string(k + 1)).c_str())
                                   .In(group.c_str())
                                   .Caption(labels[k])
                                   .Bounds(6, top + 4, 64, 18));
            // For station 3 and k = 1 the name is "cmbComboBaudRateScannerNo3". All thirty boxes
            // share one handler, which finds the station from the sender.
            rows.push_back(VCL_ROW_OF(TComboBox, (kStems[k] + n).c_str())
                               .In(group.c_str())
                               .Bounds(boxLeft, top, 78, 24)
                               .Init(systemsetup::FillSerialBox(k))
                               .OnClick(&F::TapeScannerSerialBoxClick));
        }
        rows.push_back(VCL_ROW_OF(TCheckBox, ("chkScanner" + n).c_str())
                           .In(page)
                           .Caption("Activate")
                           .Bounds(left + 4, 192, 76, 22));
    }
    // The scanner type and model items are wider than the room right of the scanners: the
    // choices take a row of their own under them.
    rows.push_back(VCL_ROW(grpAutoSendNoRead)
                       .In(page)
                       .Caption("Barcode Scanner Type")
                       .Bounds(8, 224, 240, 84)
                       .Init([](TRadioGroup& g) {
                           // The order carries the meaning: index 1 is read as "the scanners send
                           // NOREAD themselves" by the audit and by StoreAutoSendNoRead.
                           g.Items()->Add("No auto send NOREAD (old models)");
                           g.Items()->Add("Auto send NOREAD (MS860 only)");
                           // Stays as the choice shown when no active station has a running
                           // processor to take it from.
                           g.setItemIndex(0);
                       }));
    rows.push_back(VCL_ROW(grpScannerModel)
                       .In(page)
                       .Caption(" Scanner Model ")
                       .Bounds(256, 224, 240, 100)
                       .Init([](TRadioGroup& g) {
                           // The index of an item is the number stored as TapeScannerType, so
                           // items may be added at the end but not reordered. Index 2 is also what
                           // makes the time-out group visible.
                           g.Items()->Add("Microscan MS 860");
                           g.Items()->Add("Microscan QX 870");
                           g.Items()->Add("HoneyWell VuQuest 3310g");
                           g.setItemIndex(0);
                       })
                       .OnClick(&F::grpScannerModelClick));
    // Hidden until grpScannerModelClick finds the third model selected. Its two edits are read by
    // the audit whichever model is chosen, so they have to hold valid numbers while hidden too.
    rows.push_back(VCL_ROW(grpScannerReadTimeout)
                       .In(page)
                       .Caption(" * Optional Setting ")
                       .Bounds(504, 224, 154, 130)
                       .Visible(false));
    rows.push_back(VCL_ROW(lblScannerReadTimeout)
                       .In("grpScannerReadTimeout")
                       .Caption("Scanner Timeout (sec) :")
                       .Bounds(8, 22, 140, 18));
    // Four optional digits with 0 as the blank, so 0 to 9999 seconds can be typed. The key-up
    // handler warns about a zero.
    rows.push_back(VCL_ROW(meTapeScannerReadTimeout)
                       .In("grpScannerReadTimeout")
                       .Bounds(8, 42, 60, 24)
                       .Init([](TMaskEdit& e) { e.setEditMask("9999;1;0"); })
                       .On(&TControl::OnKeyUp, &F::meTapeScannerReadTimeoutKeyUp));
    rows.push_back(VCL_ROW(lblMaxErrorCountAllowableUponTapeBplError)
                       .In("grpScannerReadTimeout")
                       .Like(Style().AutoSize(false).WordWrap(true))
                       .Caption("Max error count allowable for tape bpl error")
                       .Hint("Maximum error count allowable upon tape label error, tape will auto "
                             "abort once reach the interval set !")
                       .ShowHint(true)
                       .Bounds(8, 70, 140, 30));
    // One optional digit, so a limit of 0 to 9 can be typed.
    rows.push_back(VCL_ROW(meMaxErrorCountAllowableUponTapeBplError)
                       .In("grpScannerReadTimeout")
                       .Bounds(8, 100, 30, 24)
                       .Init([](TMaskEdit& e) { e.setEditMask("9;1;0"); })
                       .On(&TControl::OnKeyUp, &F::meMaxErrorCountAllowableUponTapeBplErrorKeyUp));

    // Software Control: what each station's scanner allows before a scan expires.
    rows.push_back(VCL_ROW(gpScannerIntervalExpire)
                       .In("ctlTabSoftware")
                       .Caption("Scanner Interval Expire")
                       .Bounds(572, 8, 190, 176));
    // Plain labels with nothing to edit; FillTapeScannerModel adds the quantity to the caption for
    // stations that have one.
    for (int i = 0; i < 6; ++i) {
        const std::string n = std::to_string(i + 1);
        rows.push_back(VCL_ROW_OF(TLabel, ("lblScanner" + n).c_str())
                           .In("gpScannerIntervalExpire")
                           .Caption("Scanner " + n + ":")
                           .Bounds(12, 24 + i * 24, 170, 18));
    }
}

// Fills the control arrays by name, index 0 being station 1. It must run after the rows have
// become components and before the fill methods, which use the pointers without a check. The casts
// rely on each name having been created with that type.
void TfrmSystemSetupForm::FindTapeScannerControls()
{
    auto combo = [this](const char* stem, const std::string& n) {
        return static_cast<vcl::TComboBox*>(FindComponent((stem + n).c_str()));
    };
    for (int i = 0; i < 6; ++i) {
        const std::string n = std::to_string(i + 1);
        grpScanner[i] = static_cast<vcl::TGroupBox*>(FindComponent(("grpScannerNo" + n).c_str()));
        cmbComboComPortScanner[i] = combo(kStems[0], n);
        cmbComboBaudRateScanner[i] = combo(kStems[1], n);
        cmbComboDataBitsScanner[i] = combo(kStems[2], n);
        cmbComboParityScanner[i] = combo(kStems[3], n);
        cmbComboStopBitsScanner[i] = combo(kStems[4], n);
        chkScanner[i] = static_cast<vcl::TCheckBox*>(FindComponent(("chkScanner" + n).c_str()));
        // The same five boxes once more, by station and k, so that code can hand over a station's
        // whole row where the named arrays would need five arguments.
        for (int k = 0; k < 5; ++k) ScannerBox[i][k] = combo(kStems[k], n);
        lblScanner[i] = static_cast<vcl::TLabel*>(FindComponent(("lblScanner" + n).c_str()));
    }
}

// Loads the serial settings into both the boxes and a working copy. From here on the user's
// choices go to ScannerSerial, and the stored settings keep their values until
// StoreTapeScannerPorts.
void TfrmSystemSetupForm::FillTapeScannerPorts(const TGlobalVariable& g)
{
    // The const is cast away only because Serial and ScannerActive return references that can be
    // written to. Nothing is written through them in this method.
    TGlobalVariable& s = const_cast<TGlobalVariable&>(g);
    for (int i = 0; i < 6; ++i) {
        ScannerSerial[i] = Serial(s, i);
        // Also passes ScannerShown, whose texts serve as the "Before" in the audit.
        systemsetup::FillSerialBoxes(Serial(s, i), ScannerBox[i], ScannerShown[i]);
        chkScanner[i]->setChecked(ScannerActive(s, i));
    }
}

void TfrmSystemSetupForm::FillTapeScannerModel(const TGlobalVariable& g)
{
    TGlobalVariable& s = const_cast<TGlobalVariable&>(g);
    // A hand-edited model outside the three items shows none and is kept only until OK.
    grpScannerModel->setItemIndex(
        g.TapeScannerType >= 0 && g.TapeScannerType < 3 ? g.TapeScannerType : -1);
    // Sets the time-out group's visibility for the model just loaded, without relying on the index
    // change to raise a click. A model outside the list gives -1 and hides the group.
    grpScannerModelClick(nullptr);
    char digits[16];
    // The mask has four positions, so the number is padded to fill them: 30 becomes "0030" and
    // does not read as digits in the leftmost places.
    std::snprintf(digits, sizeof digits, "%04u", unsigned(g.TapeScannerReadTimeout));
    ShowMasked(meTapeScannerReadTimeout, digits, int(g.TapeScannerReadTimeout));
    for (int i = 0; i < 6; ++i) {
        // The plain caption is set first, so a station skipped by the next test does not keep a
        // quantity from an earlier fill.
        lblScanner[i]->setCaption("Scanner " + std::to_string(i + 1) + ":");
        CBarcodeGUI* p = Processor(i);
        // Needs both the stored activation and a running processor. The setting takes effect at
        // the next start, so one can be there without the other.
        if (!ScannerActive(s, i) || !p) continue;
        // The last station with a processor decides what the group shows.
        grpAutoSendNoRead->setItemIndex(p->AutoSendNoRead() ? 1 : 0);
        lblScanner[i]->setCaption("Scanner " + std::to_string(i + 1) + ": " +
                                  std::to_string(p->ScanExpireQty()));
    }
}

void TfrmSystemSetupForm::FillTapeScannerErrorLimit(const TGlobalVariable& g)
{
    ShowMasked(meMaxErrorCountAllowableUponTapeBplError,
               IntToStr(g.MaxErrorCountAllowableUponTapeBplError),
               int(g.MaxErrorCountAllowableUponTapeBplError));
}

void TfrmSystemSetupForm::TapeScannerSerialBoxClick(vcl::TObject* Sender)
{
    TGlobalVariable* g = Settings();
    // Choices set while the form is being filled are not the user's and must not go into the
    // working copy.
    if (!g || filling_) return;
    // No item chosen takes the stored value, not the working one; the port, "COM3".
    for (int i = 0; i < 6; ++i)
        if (systemsetup::ClickSerialBox(Sender, ScannerBox[i], Serial(*g, i), ScannerSerial[i], 2))
            return;
}

void TfrmSystemSetupForm::grpScannerModelClick(vcl::TObject*)
{
    // Index 2 is the Honeywell model. The other models hide the group, but its edits keep their
    // contents.
    grpScannerReadTimeout->setVisible(grpScannerModel->ItemIndex() == 2);
}

void TfrmSystemSetupForm::meTapeScannerReadTimeoutKeyUp(vcl::TObject*, unsigned short&,
                                                        vcl::TShiftState)
{
    // A reminder and no more: the text is not corrected and the focus is not held. "0030" reads as
    // 30 and passes, "0000" reads as 0 and warns. It runs at each key released, so it can appear
    // while a number is still being typed.
    if (TypedNumber(meTapeScannerReadTimeout->Text()) <= 0)
        vcl::Dialogs::MessageBox("Please enter time value greater than 0 seconds",
                                 "Scanner Timeout", vcl::MB_OK);
}

void TfrmSystemSetupForm::meMaxErrorCountAllowableUponTapeBplErrorKeyUp(vcl::TObject*,
                                                                        unsigned short&,
                                                                        vcl::TShiftState)
{
    // Works like the time-out's check: a zero or an empty box brings the warning, and the text
    // stays as typed.
    if (TypedNumber(meMaxErrorCountAllowableUponTapeBplError->Text()) <= 0)
        vcl::Dialogs::MessageBox("Please enter the value greater than 0 !",
                                 "Maximum Error Count Allowable Upon Tape Bpl Error",
                                 vcl::MB_OK | vcl::MB_ICONWARNING);
}

// Converts and checks the two numbers, and throws with the label's caption in the message when one
// is out of range. Both ends count as valid, so 0 and 65535 pass and 65536 is refused.
TfrmSystemSetupForm::TapeScannerLimits TfrmSystemSetupForm::ReadTapeScannerLimits() const
{
    TapeScannerLimits v{};
    v.timeout = ReadMasked(meTapeScannerReadTimeout, lblScannerReadTimeout->Caption());
    v.errorLimit = ReadMasked(meMaxErrorCountAllowableUponTapeBplError,
                              lblMaxErrorCountAllowableUponTapeBplError->Caption());
    // The settings keep both in 16 bits; the masks only let four and one digits in.
    if (v.timeout < 0 || v.timeout > 65535)
        throw EConvertError(lblScannerReadTimeout->Caption() + " must be 0 to 65535");
    if (v.errorLimit < 0 || v.errorLimit > 65535)
        throw EConvertError(lblMaxErrorCountAllowableUponTapeBplError->Caption() +
                            " must be 0 to 65535");
    return v;
}

// Builds the before and after of the whole page without storing anything. It needs the old
// settings still in place, so it has to run ahead of the store methods. Without settings it adds
// nothing.
void TfrmSystemSetupForm::AddTapeScannerItems(std::vector<setupaudit::Item>& items) const
{
    using namespace setupaudit;
    TGlobalVariable* g = Settings();
    if (!g) return;
    // Read before the first item is added, so a refused number leaves the list as it came in.
    const TapeScannerLimits v = ReadTapeScannerLimits();
    items.push_back(Number(kTapeScannerTop, kA, lblScannerReadTimeout->Caption(),
                           g->TapeScannerReadTimeout, v.timeout));
    // Index 0 and "nothing selected" both count as no automatic NOREAD. StoreAutoSendNoRead uses
    // the same test, so what is logged is what the processors get.
    const bool choice = grpAutoSendNoRead->ItemIndex() == 1;
    for (int i = 0; i < 6; ++i)
        if (const CBarcodeGUI* p = Processor(i))
            items.push_back(Switch(kTapeScannerTop, kB[i], grpAutoSendNoRead->Caption(),
                                   p->AutoSendNoRead(), choice));
    // No model selected keeps the stored one.
    const int model =
        grpScannerModel->ItemIndex() < 0 ? g->TapeScannerType : grpScannerModel->ItemIndex();
    // With nothing selected, before and after are the same number and no change of model shows up.
    items.push_back(
        Number(kTapeScannerTop, kC, grpScannerModel->Caption(), g->TapeScannerType, model));

    for (int i = 0; i < 6; ++i) {
        // Compares the stored settings with the working copy and not with the boxes' texts,
        // because the copy is what StoreTapeScannerPorts will write.
        const ComPortSetting& stored = Serial(*g, i);
        const ComPortSetting& w = ScannerSerial[i];
        const std::string n = std::to_string(i + 1);
        // A box is compared through its working value and written with the texts it showed.
        auto box = [&](int k, const char* what, vcl::TComboBox* combo, const char* pattern,
                       bool differs) {
            // For station 3 the first item is named "Com Port for Tape Reel No.3".
            Item item = setupaudit::Text(kTapeStations, pattern, what + (" for Tape Reel No." + n),
                                         ScannerShown[i][k], combo->Text());
            // Comparing by value turns the item into a yes or no: afterValue is 1 when the working
            // value differs and 0 when it does not. The two texts are there for the log line only,
            // so a box that merely shows its value differently is not a change.
            item.compare = Compare::Value;
            item.afterValue = differs ? 1 : 0;
            items.push_back(item);
        };
        box(0, "Com Port", cmbComboComPortScanner[i], kD[i], stored.Port != w.Port);
        box(1, "Baud Rate", cmbComboBaudRateScanner[i], kD[i], stored.BaudRate != w.BaudRate);
        box(2, "Data Bits", cmbComboDataBitsScanner[i], kD[i], stored.DataBits != w.DataBits);
        // Scanner 1 has no entry in kE and falls back to kD[0], while scanner 3 takes kE[2]. The
        // test is needed because three of the six entries are null.
        box(3, "Parity", cmbComboParityScanner[i], kE[i] ? kE[i] : kD[i],
            stored.Parity != w.Parity);
        box(4, "Stop Bits", cmbComboStopBitsScanner[i], kD[i], stored.StopBits != w.StopBits);
        items.push_back(Switch(kTapeStations, kF[i], chkScanner[i]->Caption(), ScannerActive(*g, i),
                               chkScanner[i]->Checked()));
    }

    // Added last, but its place in the audit comes from its order number.
    items.push_back(Number(kTapeBplLimit, kA, lblMaxErrorCountAllowableUponTapeBplError->Caption(),
                           g->MaxErrorCountAllowableUponTapeBplError, v.errorLimit));
}

// Hands the choice to the scan processors that are running now. Stations without one are passed
// over, and there is no copy of the choice in the settings for them.
void TfrmSystemSetupForm::StoreAutoSendNoRead()
{
    const bool choice = grpAutoSendNoRead->ItemIndex() == 1;
    for (int i = 0; i < 6; ++i)
        if (CBarcodeGUI* p = Processor(i)) {
            // Set before the save below, so that the settings written are those with the new
            // choice.
            p->SetAutoSendNOREAD(choice);
            // Not reported: the running processor keeps the choice until the program ends.
            p->SaveScanSettings();
        }
}

// Writes the page's working values into the settings; the open ports are not touched.
// FillTapeScannerPorts must have run before, since the whole working copy is written back.
void TfrmSystemSetupForm::StoreTapeScannerPorts(TGlobalVariable& g)
{
    for (int i = 0; i < 6; ++i) {
        // The whole structure is copied. Values the user did not change are the ones loaded from
        // the same setting, so they come back as they were.
        Serial(g, i) = ScannerSerial[i];
        ScannerActive(g, i) = chkScanner[i]->Checked();
    }
}
