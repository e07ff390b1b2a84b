/*
 * Builds the window that edits the timer set-up, three pages of eight timers each, and moves
 * values between its controls and the model it owns. Refresh reloads the model from the registry,
 * shows or hides the editing controls by the login, and fills the controls. Editing starts locked,
 * a key released on the check box unlocks it, and Apply stores the controls through the model's
 * setters and locks again. The login and access level come from the shared Wiring callbacks, which
 * are asked anew at each refresh and twice during an Apply.
 */
#include "visiontcp/ModuleSignalTimeForm.h"

#include "core/WButton.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Design.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/UITypes.h"

#include <cstdio>

TfrmModuleSignalTimeMeasurement* frmModuleSignalTimeMeasurement = nullptr;

// One static object serves every instance of the form. It is made on the first call, so callbacks
// can be set before a form exists; until both are set, Editor answers false.
TModuleSignalTimeWiring& TfrmModuleSignalTimeMeasurement::Wiring()
{
    static TModuleSignalTimeWiring wiring;
    return wiring;
}

namespace {

constexpr int kPerPage = 8;

// The owner frees the control, so the returned pointer must not be deleted. The parent only
// decides where it is shown, which is why the bounds count from the page or group box.
template <class T>
T* Make(vcl::TComponent* owner, vcl::TWinControl* parent, const AnsiString& name, int left, int top,
        int width, int height)
{
    auto* c = new T(owner);
    c->setName(name);
    c->setParent(parent);
    c->SetBounds(left, top, width, height);
    return c;
}

// The list starts disabled, in step with the read-only edits, until SetLocked(false). Item order
// matters because the item's index is the number the model stores: the empty first item is 0, so
// "N" in {"", "P", "N"} is 2.
vcl::TComboBox* List(vcl::TComponent* owner, vcl::TWinControl* parent, const AnsiString& name,
                     int left, int top, std::initializer_list<const char*> items)
{
    auto* c = Make<vcl::TComboBox>(owner, parent, name, left, top, 40, 21);
    c->setStyle(vcl::csDropDownList);
    for (const char* item : items) c->Items()->Add(item);
    c->setEnabled(false);
    return c;
}

}  // namespace

TfrmModuleSignalTimeMeasurement::TfrmModuleSignalTimeMeasurement(vcl::TComponent* owner)
    : vcl::TForm(owner), model_(std::make_unique<CModuleSignalTimeMeasurement>())
{
    using namespace vcl;
    using F = TfrmModuleSignalTimeMeasurement;
    // The check box and the Apply button start invisible; Refresh shows them once the login allows
    // editing.
    Build(*this,
          FormRow("frmModuleSignalTimeMeasurement")
              .Caption("Module Signal Time Measurement")
              .ClientSize(1016, 347)
              .FormStyle(fsMDIChild)
              .WindowState(wsMinimized)
              .Font("MS Sans Serif", -11),
          {
              VCL_ROW(pnlTop).Caption("").Align(alTop).Bounds(0, 0, 1016, 40),
              VCL_ROW(btnClose)
                  .In("pnlTop")
                  .Caption("Close Form")
                  .Bounds(8, 5, 100, 30)
                  .OnClick(&F::btnCloseClick),
              VCL_ROW(chkAllowChangeLabelAndSettings)
                  .In("pnlTop")
                  .Caption("Change Label And Settings")
                  .Hint("Check if want to change label description and settings then click Apply "
                        "Settings")
                  .Bounds(130, 12, 180, 17)
                  .Visible(false),
              VCL_ROW(btnApplySettings)
                  .In("pnlTop")
                  .Caption("Apply Settings")
                  .Bounds(320, 7, 100, 25)
                  .Visible(false)
                  .OnClick(&F::btnApplySettingsClick),
              VCL_ROW(ctlPageCtlModuleTimeMeasurement).Align(alClient).Bounds(0, 40, 1016, 307),
          });
    chkAllowChangeLabelAndSettings->OnKeyUp = [this](TObject* s, unsigned short& key,
                                                     TShiftState shift) {
        chkAllowChangeLabelAndSettingsKeyUp(s, key, shift);
    };
    for (int p = 1; p <= 3; ++p) {
        const AnsiString pg = IntToStr(p);
        auto* page = new TTabSheet(this);
        page->setName("cltTabModuleSignalTimeMeasurement" + pg);
        page->setPageControl(ctlPageCtlModuleTimeMeasurement);
        page->setCaption("Signal Time Measurement " + pg);
        cltTabModuleSignalTimeMeasurement[size_t(p - 1)] = page;
        Make<TLabel>(this, page, "lblDescription" + pg, 8, 8, 170, 16)->setCaption("Description");
        Make<TLabel>(this, page, "lblTime" + pg, 184, 8, 70, 16)->setCaption("Time (ms)");
        Make<TLabel>(this, page, "lblInfo" + pg, 8, 260, 300, 16)
            ->setCaption("P=Rising Edge; N=Falling Edge");
        for (int i = 1; i <= 2; ++i) {
            auto* group =
                Make<TGroupBox>(this, page, "grpModuleSignal" + pg + "Input" + IntToStr(i),
                                i == 1 ? 270 : 640, 0, 360, 252);
            group->setCaption(i == 1 ? "   P/N          Input 1: Start"
                                     : "   P/N          Input 2: End");
            group->setVisible(false);
            // Two groups per page, stored flat: page 3, input 1 lands at index 4. The rows below
            // find their group by the same formula, so both places must change together.
            grpModuleSignal[size_t(2 * (p - 1) + i - 1)] = group;
        }
        for (int k = 0; k < kPerPage; ++k) {
            // Timers run on across the pages: page 2, row k = 3 gives timer 12, kept at array
            // index 11, with its label at top 28 + 28 * 3 = 112.
            const int n = kPerPage * (p - 1) + k + 1;
            const AnsiString t = IntToStr(n);
            const int top = 28 + 28 * k;
            auto* label = Make<TEdit>(this, page, "edtLabel" + t, 8, top, 170, 21);
            label->setText("TimerLabel");
            label->setReadOnly(true);
            label->setMaxLength(25);
            label->setColor(clBtnFace);
            edtLabel[size_t(n - 1)] = label;
            auto* time = Make<TEdit>(this, page, "txtCurrentTimer" + t, 184, top, 70, 21);
            time->setReadOnly(true);
            txtCurrentTimer[size_t(n - 1)] = time;
            for (int i = 1; i <= 2; ++i) {
                const AnsiString in = IntToStr(i);
                TGroupBox* group = grpModuleSignal[size_t(2 * (p - 1) + i - 1)];
                const int y = top - 4;
                cmbPNInput[size_t(i - 1)][size_t(n - 1)] =
                    List(this, group, "cmbPNInput" + in + "Selection" + t, 8, y, {"", "P", "N"});
                cmbIMQInput[size_t(i - 1)][size_t(n - 1)] = List(
                    this, group, "cmbIMQInput" + in + "Selection" + t, 52, y, {"", "I", "Q", "M"});
                auto* bytes =
                    Make<TMaskEdit>(this, group, "meditIMQInput" + in + "Bytes" + t, 96, y, 50, 21);
                // The mask takes up to four digits and fills blanks with "0", so the largest byte
                // number that can be entered is 9999, well within 16 bits.
                bytes->setEditMask("9999;1;0");
                bytes->setMaxLength(4);
                bytes->setReadOnly(true);
                meditIMQInputBytes[size_t(i - 1)][size_t(n - 1)] = bytes;
                Make<TLabel>(this, group, "lblDot" + in + "_" + t, 150, y + 4, 6, 16)
                    ->setCaption(".");
                // The item index is one more than the bit it shows: bit "0" is index 1 and bit "7"
                // is index 8, leaving 0 for none.
                cmbIMQBits[size_t(i - 1)][size_t(n - 1)] =
                    List(this, group, "cmbIMQInput" + in + "Bits" + t, 158, y,
                         {"", "0", "1", "2", "3", "4", "5", "6", "7"});
            }
        }
    }
    ctlPageCtlModuleTimeMeasurement->setActivePageIndex(0);
}

TfrmModuleSignalTimeMeasurement::~TfrmModuleSignalTimeMeasurement()
{
    // Clears the global pointer only if it still points to this form, so destroying another
    // instance leaves it alone. The model goes with the form, and its destructor writes the
    // settings to the registry once more.
    if (frmModuleSignalTimeMeasurement == this) frmModuleSignalTimeMeasurement = nullptr;
}

void TfrmModuleSignalTimeMeasurement::Refresh()
{
    // The load comes first so that ShowSettings fills the controls from fresh values. Text typed
    // but not applied is therefore replaced on each activation or resize. A failed load shows its
    // box, and the window goes on with the values the model has.
    model_->LoadRegistry();
    // Only the visibility follows the login here; the locked state is left as it is. The labels
    // sit on the page outside the groups, so they can be read at any level.
    const bool editor = Editor();
    for (auto* group : grpModuleSignal) group->setVisible(editor);
    chkAllowChangeLabelAndSettings->setVisible(editor);
    btnApplySettings->setVisible(editor);
    ShowSettings();
}

void TfrmModuleSignalTimeMeasurement::FormActivate(vcl::TObject*) { Refresh(); }

void TfrmModuleSignalTimeMeasurement::FormResize(vcl::TObject*) { Refresh(); }

void TfrmModuleSignalTimeMeasurement::ShowSettings()
{
    for (int n = 1; n <= kTimers; ++n)
        edtLabel[size_t(n - 1)]->setText(model_->GetModuleTimeSignalDescription(std::uint16_t(n)));
    // A stored selection that no item has shows as no selection.
    const auto pick = [](vcl::TComboBox* list, int index) {
        // The bits list has 9 items, so a stored 8 selects "7" while 9 or 65535 selects nothing.
        // Without the test, a number from the registry could go past the end of the list.
        list->setItemIndex(index < list->Items()->Count() ? index : -1);
    };
    for (int i = 1; i <= 2; ++i)
        for (int n = 1; n <= kTimers; ++n)
            pick(cmbPNInput[size_t(i - 1)][size_t(n - 1)],
                 model_->GetPNInputSelection(std::uint16_t(i), std::uint16_t(n)));
    for (int i = 1; i <= 2; ++i)
        for (int n = 1; n <= kTimers; ++n)
            pick(cmbIMQInput[size_t(i - 1)][size_t(n - 1)],
                 model_->GetIMQInputSelection(std::uint16_t(i), std::uint16_t(n)));
    for (int i = 1; i <= 2; ++i)
        for (int n = 1; n <= kTimers; ++n) {
            char text[8];
            // Padding to four digits fills each place of the mask: 12 shows as "0012". A 16-bit
            // number has at most five digits, so the text always fits the buffer.
            std::snprintf(text, sizeof text, "%04u",
                          unsigned(model_->GetIMQInputBytes(std::uint16_t(i), std::uint16_t(n))));
            meditIMQInputBytes[size_t(i - 1)][size_t(n - 1)]->setText(text);
        }
    for (int i = 1; i <= 2; ++i)
        for (int n = 1; n <= kTimers; ++n)
            pick(cmbIMQBits[size_t(i - 1)][size_t(n - 1)],
                 model_->GetIMQInputBits(std::uint16_t(i), std::uint16_t(n)));
}

void TfrmModuleSignalTimeMeasurement::StoreSettings()
{
    // The setters save only what differs from the model, so untouched controls cost no registry
    // access, while each changed one writes the whole set. Nothing is held back for a later
    // commit: the first changed label is already in the registry when the next is read.
    for (int n = 1; n <= kTimers; ++n)
        model_->SetModuleTimeSignalDescription(std::uint16_t(n), edtLabel[size_t(n - 1)]->Text());
    // No selection passes the list's empty index, -1, as a 16-bit number.
    for (int i = 1; i <= 2; ++i)
        for (int n = 1; n <= kTimers; ++n)
            model_->SetPNInputSelection(
                std::uint16_t(i), std::uint16_t(n),
                std::uint16_t(cmbPNInput[size_t(i - 1)][size_t(n - 1)]->ItemIndex()));
    for (int i = 1; i <= 2; ++i)
        for (int n = 1; n <= kTimers; ++n)
            model_->SetIMQInputSelection(
                std::uint16_t(i), std::uint16_t(n),
                std::uint16_t(cmbIMQInput[size_t(i - 1)][size_t(n - 1)]->ItemIndex()));
    for (int i = 1; i <= 2; ++i)
        for (int n = 1; n <= kTimers; ++n) {
            // Four digit places, blanks shown as "0": a number whatever was typed.
            const AnsiString text = meditIMQInputBytes[size_t(i - 1)][size_t(n - 1)]->Text();
            unsigned value = 0;
            // Skips anything that is not a digit, so blanks or an empty text cannot fail the
            // conversion: "0012" gives 12 and no digits at all give 0.
            for (char c : text)
                if (c >= '0' && c <= '9') value = value * 10 + unsigned(c - '0');
            model_->SetIMQInputBytes(std::uint16_t(i), std::uint16_t(n), std::uint16_t(value));
        }
    for (int i = 1; i <= 2; ++i)
        for (int n = 1; n <= kTimers; ++n)
            model_->SetIMQInputBits(
                std::uint16_t(i), std::uint16_t(n),
                std::uint16_t(cmbIMQBits[size_t(i - 1)][size_t(n - 1)]->ItemIndex()));
}

void TfrmModuleSignalTimeMeasurement::SetLocked(bool locked)
{
    // The flag and the controls change together here. Edits use read-only, so their text stays
    // readable while locked, whereas lists have to be disabled.
    unlocked_ = !locked;
    for (auto* e : edtLabel) e->setReadOnly(locked);
    for (auto& row : meditIMQInputBytes)
        for (auto* e : row) e->setReadOnly(locked);
    // The braces need pointers of one type, so the three list arrays must keep the same
    // dimensions.
    for (auto* lists : {&cmbPNInput, &cmbIMQInput, &cmbIMQBits})
        for (auto& row : *lists)
            for (auto* c : row) c->setEnabled(!locked);
}

void TfrmModuleSignalTimeMeasurement::chkAllowChangeLabelAndSettingsKeyUp(vcl::TObject*,
                                                                          unsigned short& Key,
                                                                          vcl::TShiftState)
{
    // The key alone unlocks; the tick in the box is not looked at. The box must have the focus,
    // and it is visible only when the last refresh found an editor.
    if (Key == kUnlockKey) SetLocked(false);
}

bool TfrmModuleSignalTimeMeasurement::Editor()
{
    const auto& w = Wiring();
    // Each callback is tested before it is called, and the level is asked only after a login is
    // confirmed. A callback that is not set counts as a refusal.
    return w.LoggedIn && w.LoggedIn() && w.AccessLevel && w.AccessLevel() >= kLevelToEdit;
}

// The window has no level of its own, so nothing closes it when the login changes: the one
// pressing Apply, and the one answering its box, needs level 10. A refusal hides the terms.
bool TfrmModuleSignalTimeMeasurement::MayApply()
{
    if (Editor()) return true;
    vcl::Dialogs::MessageBox("Access denied !!", "Module Signal Time - Change Label And Settings",
                             vcl::MB_OK | vcl::MB_ICONWARNING);
    // Locks before the refresh, as Refresh does not touch the lock. The refresh then reloads the
    // registry values over the refused edits and, with Editor now false, hides the groups, the
    // check box and the button.
    SetLocked(true);
    chkAllowChangeLabelAndSettings->setChecked(false);
    Refresh();
    return false;
}

void TfrmModuleSignalTimeMeasurement::btnApplySettingsClick(vcl::TObject*)
{
    if (!MayApply()) return;
    // Any answer but Yes leaves the typed values on the screen and the controls unlocked, so the
    // editing can go on.
    if (vcl::Dialogs::MessageBox("Proceed to do changes label and settings ?",
                                 "Module Signal Time - Change Label And Settings",
                                 vcl::MB_YESNO | vcl::MB_ICONQUESTION) != vcl::IDYES)
        return;
    // The login can change while the question is open. This second test has to stand before
    // StoreSettings, whose setters write to the registry at once.
    if (!MayApply()) return;
    StoreSettings();
    // Writes the full set even when no setter found a change, including the data values, which
    // have no control in this window.
    model_->SaveRegistry();
    SetLocked(true);
    chkAllowChangeLabelAndSettings->setChecked(false);
}

void TfrmModuleSignalTimeMeasurement::btnCloseClick(vcl::TObject*)
{
    // Goes back to the first page before closing, because the form is kept and would otherwise
    // come up again on the page last used.
    ctlPageCtlModuleTimeMeasurement->setActivePageIndex(0);
    Close();
}

void TfrmModuleSignalTimeMeasurement::FormClose(vcl::TObject*, vcl::TCloseAction& Action)
{
    // Close only minimizes the window, so the form, its model and the global pointer stay valid.
    // The lock is not changed either.
    Action = vcl::caMinimize;
}
