/*
 * Builds the PLC settings window from a table of control rows, fills it from the PLC objects
 * reached through Links, and refreshes its pages. The constructor creates the controls and two
 * private display blocks; FormShow then fetches the three objects and lets Fill copy their values
 * into the controls. Picking a tab goes through pgCtrlUserSettingsChange, which hands over to that
 * page's show handler. What is typed stays in the controls until the Change button's handler reads
 * it back, so Cancel only has to close. While the code itself ticks boxes it holds filling_ true,
 * because the click handler of the first Kavron box writes to the PLC.
 */
#include "ui/setup/PLCUserSettings.h"

#include "core/GlobalVariable.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Design.h"
#include "platform/vcl/Dialogs.h"
#include "plc/BlockMessage.h"
#include "plc/PCPLC.h"
#include "plc/PLCDataBlock.h"
#include "plc/PLCHYBDB.h"
#include "plc/PLCReadDB53.h"
#include "plc/PLCUserSettings.h"
#include "ui/setup/PLCUserSettingsValues.h"

#include <cstdio>
#include <functional>

TfrmPLCUserSettings* frmPLCUserSettings = nullptr;

namespace {

using F = TfrmPLCUserSettings;
using Row = vcl::design::Row<F>;

AnsiString D(int n) { return std::to_string(n); }

// Pads to two digits, so row 7 is numbered "07". The callers pass row numbers from 0 to 23, which
// the eight-byte buffer holds easily.
AnsiString Two(int n)
{
    char text[8];
    std::snprintf(text, sizeof text, "%02d", n);
    return text;
}

// Pads to five digits, so 42 becomes "00042" and fills the five places of kWordMask. Twelve bytes
// hold the longest int with its sign and the terminator.
AnsiString Five(int n)
{
    char text[12];
    std::snprintf(text, sizeof text, "%05d", n);
    return text;
}

// In a VCL edit mask a 9 is an optional digit, and the last field is the character shown for a
// blank. The mask limits length, not value: 99999 can still be typed, so the range has to be
// checked when Change is pressed.
constexpr const char* kWordMask = "99999;1;0";
// One required digit, which keeps the level edits to a single character.
constexpr const char* kLevelMask = "0;1;0";
constexpr const char* kChangeCaption = "frmPLCUserSettings->Change";
constexpr const char* kConfiguratorCaption = "frmPLCUserSettings->Configurator";
constexpr const char* kActivateHint = "This will also activate reading  of PLC DB53";
constexpr const char* kRefreshHint =
    "Need to move out tab page and re-enter to update display status";

// Rows of 24 (or 20) controls set out in two columns of twelve.
int RowLeft(int n, int x) { return x + (n / 12) * 360; }
// Row and column both follow from n: rows 0 to 11 fill the left column and 12 to 23 the right. For
// n = 13 the left edge moves by 360 and the top is 8 + 1 * 28 = 36. RowLeft and RowTop must agree
// on twelve rows a column, or controls would overlap.
int RowTop(int n) { return 8 + (n % 12) * 28; }

// One byte's rows of a read-only bit page: the address edits and the disabled boxes
// ("edt<prefix>DBXAddress<g>bit<b>", "chk<prefix>DBX<g>bit<b>"); the page's first box tells how
// the page is refreshed.
void ReadOnlyBitRows(std::vector<Row>& rows,
                     std::array<vcl::TEdit*, TfrmPLCUserSettings::BitRows> F::*addresses,
                     std::array<vcl::TCheckBox*, TfrmPLCUserSettings::BitRows> F::*boxes,
                     const AnsiString& prefix, const AnsiString& page, int base, int g)
{
    using namespace vcl;
    // The '#' stands for the bit digit, so byte 1 gives names ending in "1bit0" to "1bit7". The
    // offset of -8 * g in the row calls places bit b in array slot 8 * g + b: byte 1, bit 3 is
    // slot 11.
    const AnsiString tail = D(g) + "bit#";
    rows.push_back(design::MakeOffsetRows(addresses, ("edt" + prefix + "DBXAddress" + tail).c_str(),
                                          0, 7, -8 * g)
                       .In(page)
                       .Enabled(false)
                       .Init([g, base](TEdit& e, int b) {
                           // The initialiser receives the bit digit b, not the array slot, so the
                           // slot is worked out again for the position. The rows outlive this
                           // call, which is why g and base are captured by value. With g = 1 and b
                           // = 3 the text is "DBX", base + 1, then ".3", and the control is the
                           // last one in the left column.
                           const int n = 8 * g + b;
                           e.setText("DBX" + D(base + g) + "." + D(b));
                           e.SetBounds(RowLeft(n, 8), RowTop(n), 120, 22);
                       }));
    rows.push_back(
        design::MakeOffsetRows(boxes, ("chk" + prefix + "DBX" + tail).c_str(), 0, 7, -8 * g)
            .In(page)
            .Caption("")
            .Enabled(false)
            .Init([g](TCheckBox& c, int b) {
                const int n = 8 * g + b;
                c.SetBounds(RowLeft(n, 136), RowTop(n) + 2, 20, 20);
                // One hint serves the whole page, so it is put on slot 0 alone and not repeated on
                // 24 boxes.
                if (n == 0) {
                    c.setHint(kRefreshHint);
                    c.setShowHint(true);
                }
            }));
}

}  // namespace

// Defaulted here and not in the header because the unique_ptr members need the complete
// CPLCDataBlock type to delete it, and the header only declares that class.
TfrmPLCUserSettings::~TfrmPLCUserSettings() = default;

// The member pointers to controls are usable only after vcl::Build has run, so the code that
// dereferences them directly stands below that call. Links gets its defaults before the body runs.
TfrmPLCUserSettings::TfrmPLCUserSettings(vcl::TComponent* owner)
    : vcl::TForm(owner), Links(PLCUserSettingsDefaultLinks())
{
    using namespace vcl;
    using design::MakeOffsetRows;
    std::vector<Row> rows = {
        VCL_ROW(pnlBottom).Align(alBottom).Bounds(0, 400, 740, 48).Caption(""),
        VCL_ROW(lblSetLimitPasswordLevel)
            .In("pnlBottom")
            .Caption("Change Limit Password Level")
            .Bounds(12, 16, 176, 16),
        VCL_ROW(meditSetLimitPasswordLevel)
            .In("pnlBottom")
            .Bounds(196, 12, 24, 22)
            .Init([](TMaskEdit& e) { e.setEditMask(kLevelMask); }),
        VCL_ROW(btnCancel)
            .In("pnlBottom")
            .Caption("Cancel")
            .Bounds(520, 10, 90, 28)
            .OnClick(&F::btnCancelClick),
        VCL_ROW(btnChange)
            .In("pnlBottom")
            .Caption("Change")
            .Bounds(624, 10, 90, 28)
            .OnClick(&F::btnChangeClick),
        VCL_ROW(pgCtrlUserSettings)
            .Bounds(0, 0, 740, 400)
            .On(&TPageControl::OnChange, &F::pgCtrlUserSettingsChange),
        VCL_ROW(tabWord).In("pgCtrlUserSettings").Caption("Word Setup (Read / Write)"),
        VCL_ROW(tabBool).In("pgCtrlUserSettings").Caption("Bool Setup (Read / Write)"),
        VCL_ROW(tabKavronWord).In("pgCtrlUserSettings").Caption("Kavron Word (Read Only)"),
        VCL_ROW(tabKavronBool).In("pgCtrlUserSettings").Caption("Kavron Bool (Read Only)"),
        VCL_ROW(tabReadDB53Bool).In("pgCtrlUserSettings").Caption("PLC Bool (Read Only)"),
        VCL_ROW(tabConfigurator).In("pgCtrlUserSettings").Caption("Configurator"),
        VCL_ROW(tabSpecialFeature)
            .In("pgCtrlUserSettings")
            .Caption("Special Feature (**Factory Use)"),

        // Word Setup
        VCL_ROWS(lblWord, "lblWord#", 0, UserRows - 1).In("tabWord").Init([](TLabel& l, int n) {
            l.setCaption(Two(n));
            l.SetBounds(RowLeft(n, 8), RowTop(n) + 4, 20, 16);
        }),
        VCL_ROWS(edtLabelWord, "edtLabelWord#", 0, UserRows - 1)
            .In("tabWord")
            .Enabled(false)
            .Init([](TEdit& e, int n) { e.SetBounds(RowLeft(n, 32), RowTop(n), 230, 22); }),
        VCL_ROWS(meditDBWValue, "meditDBWValue#", 0, UserRows - 1)
            .In("tabWord")
            .Hint("Timer value within timer scale set at right side field")
            .ShowHint(true)
            .Init([](TMaskEdit& e, int n) {
                // The mask admits up to five digits. Fill writes the text through Five, so the
                // value shown has the same width as the mask.
                e.setEditMask(kWordMask);
                e.SetBounds(RowLeft(n, 268), RowTop(n), 60, 22);
            }),

        // Bool Setup
        VCL_ROWS(lblBool, "lblBool#", 0, UserRows - 1).In("tabBool").Init([](TLabel& l, int n) {
            l.setCaption(Two(n));
            l.SetBounds(RowLeft(n, 8), RowTop(n) + 4, 20, 16);
        }),
        VCL_ROWS(edtLabelBool, "edtLabelBool#", 0, UserRows - 1)
            .In("tabBool")
            .Enabled(false)
            .Init([](TEdit& e, int n) { e.SetBounds(RowLeft(n, 32), RowTop(n), 230, 22); }),

        // Kavron Word
        VCL_ROWS(edtKavronDBWAddress, "edtKavronDBWAddress#", 0, HandshakeWordRows - 1)
            .In("tabKavronWord")
            .Enabled(false)
            .Init([](TEdit& e, int n) {
                // A DBW address counts bytes and a word takes two of them, hence the step of 2:
                // row 3 shows the base plus 6.
                e.setText("DB52.DBW" + D(plcuser::HandshakeWordBase + 2 * n));
                e.SetBounds(RowLeft(n, 8), RowTop(n), 120, 22);
            }),
        VCL_ROWS(meditKavronDBWValue, "meditKavronDBWValue#", 0, HandshakeWordRows - 1)
            .In("tabKavronWord")
            .Enabled(false)
            .Init([](TMaskEdit& e, int n) {
                e.setEditMask(kWordMask);
                e.SetBounds(RowLeft(n, 136), RowTop(n), 60, 22);
            }),

        // Configurator
        VCL_ROW(lblConfiguratorPasswordLevel)
            .In("tabConfigurator")
            .Caption("Configurator Password Level")
            .Bounds(16, 20, 172, 16),
        VCL_ROW(meditConfiguratorPasswordLevel)
            .In("tabConfigurator")
            .Bounds(196, 16, 24, 22)
            .Enabled(false)
            .Init([](TMaskEdit& e) { e.setEditMask(kLevelMask); }),
        VCL_ROW(chkAllowChangeDescriptionLabels)
            .In("tabConfigurator")
            .Caption("Change description labels")
            .Hint("Check if want to change timer label description then click change button")
            .ShowHint(true)
            .Enabled(false)
            .Bounds(16, 52, 300, 20),
        VCL_ROW(chkActivatePLCUserSettings)
            .In("tabConfigurator")
            .Caption("Activate PLC user settings")
            .Hint(kActivateHint)
            .ShowHint(true)
            .Bounds(16, 84, 300, 20),
        VCL_ROW(chkActivateReadPLCDB53)
            .In("tabConfigurator")
            .Caption("Activate read PLC DB53")
            .Hint(kActivateHint)
            .ShowHint(true)
            .Bounds(16, 112, 300, 20),
        VCL_ROW(chkActivatePLCHYBDB)
            .In("tabConfigurator")
            .Caption("Activate read PLC HYB DB84, 86, 87 && 88")
            .Hint(kActivateHint)
            .ShowHint(true)
            .Bounds(16, 140, 300, 20),
        VCL_ROW(lblConfiguratorPassword)
            .In("tabConfigurator")
            .Caption("Configurator Password : ")
            .Bounds(16, 188, 148, 16),
        VCL_ROW(edtConfiguratorPasswordEntered)
            .In("tabConfigurator")
            .Bounds(168, 184, 180, 22)
            .On(&TControl::OnKeyUp, &F::edtConfiguratorPasswordEnteredKeyUp)
            .Init([](TEdit& e) { e.setPasswordChar('#'); }),
        VCL_ROW(btnPasswordEnter)
            .In("tabConfigurator")
            .Caption("Enter")
            .Bounds(356, 182, 80, 26)
            .OnClick(&F::btnPasswordEnterClick),

        // Special Feature
        VCL_ROW(pgCtrlSpecialFeature)
            .In("tabSpecialFeature")
            .Align(alClient)
            .On(&TPageControl::OnChange, &F::pgCtrlSpecialFeatureChange),
        VCL_ROW(tabSpecialFeatureForBoolean).In("pgCtrlSpecialFeature").Caption("Boolean"),
        VCL_ROW(tabSpecialFeatureForWord).In("pgCtrlSpecialFeature").Caption("Word"),
        VCL_ROW(StringGridOfSpecialFeatureBool)
            .In("tabSpecialFeatureForBoolean")
            .Align(alClient)
            .Init([](TStringGrid& g) {
                g.setColCount(5);
                // One row more than the 64 features: grid rows count from 0, so the last one is
                // row 64, and the form's initial selection is row 1.
                g.setRowCount(FeatureRows + 1);
            })
            .On(&TStringGrid::OnSelectCell, &F::StringGridOfSpecialFeatureBoolSelectCell)
            .OnDblClick(&F::StringGridOfSpecialFeatureBoolDblClick)
            .On(&TControl::OnKeyPress, &F::StringGridOfSpecialFeatureBoolKeyPress)
            .On(&TControl::OnMouseWheelDown, &F::StringGridMouseWheel)
            .On(&TControl::OnMouseWheelUp, &F::StringGridMouseWheel),
        VCL_ROW(cmbActivation)
            .In("tabSpecialFeatureForBoolean")
            .Bounds(0, 0, 200, 24)
            .Visible(false)
            .Init([](TComboBox& c) {
                // The drop-down-list style admits no typed text, so the choice is one of the two
                // items. Their order gives "No" index 0 and "Yes" index 1.
                c.setStyle(csDropDownList);
                c.Items()->Add("No");
                c.Items()->Add("Yes");
            })
            .On(&TComboBox::OnChange, &F::cmbActivationChange),
        VCL_ROW(StringGridOfSpecialFeatureWord)
            .In("tabSpecialFeatureForWord")
            .Align(alClient)
            .Init([](TStringGrid& g) {
                g.setColCount(3);
                g.setRowCount(FeatureRows + 1);
            })
            .On(&TStringGrid::OnSelectCell, &F::StringGridOfSpecialFeatureWordSelectCell)
            .OnDblClick(&F::StringGridOfSpecialFeatureWordDblClick)
            .On(&TControl::OnKeyPress, &F::StringGridOfSpecialFeatureWordKeyPress)
            .On(&TControl::OnMouseWheelDown, &F::StringGridMouseWheel)
            .On(&TControl::OnMouseWheelUp, &F::StringGridMouseWheel),
    };
    // The bit pages: bit n of each is named by its byte digit and bit digit.
    for (int g = 0; g < 3; ++g) {
        const AnsiString G = D(g);
        rows.push_back(MakeOffsetRows(&F::chkDBX, ("chkDBX" + G + "bit#").c_str(), 0, 7, -8 * g)
                           .In("tabBool")
                           .Caption("")
                           .Init([g](TCheckBox& c, int b) {
                               const int n = 8 * g + b;
                               c.SetBounds(RowLeft(n, 268), RowTop(n) + 2, 20, 20);
                           }));
        ReadOnlyBitRows(rows, &F::edtKavronDBXAddress, &F::chkKavronDBX, "Kavron", "tabKavronBool",
                        plcuser::HandshakeBitBase, g);
        ReadOnlyBitRows(rows, &F::edtDB53DBXAddress, &F::chkDB53DBX, "DB53", "tabReadDB53Bool",
                        plcuser::AcknowledgeBitBase, g);
    }
    vcl::Build(*this,
               vcl::FormRow("frmPLCUserSettings")
                   .Caption("PLC User Settings")
                   .Bounds(180, 120, 748, 480)
                   .BorderStyle(vcl::bsDialog)
                   .Position(vcl::poScreenCenter),
               rows);
    // Only the first box of the family has a click handler, so it is attached to that one control
    // after the build and not to the row that describes all eight bits of the byte.
    chkKavronDBX[0]->OnClick = [this](vcl::TObject* s) { chkKavronDBX0bit0Click(s); };
    pgCtrlUserSettings->setActivePage(tabConfigurator);
    // Both display blocks are created once and reused at each page refresh. The DB52 one serves
    // the Kavron word page as well as the Kavron bit page.
    displayDB52_ = std::make_unique<CPLCDataBlock>(52, 2 * CPLCUserSettings::BlockWords, 0);
    displayDB53_ = std::make_unique<CPLCDataBlock>(53, CPLCReadDB53::MaxWords, 0);
}

// ---- what the form reaches of the main window ----

CPLCUserSettings* TfrmPLCUserSettings::UserSettings() const
{
    // The hook is asked at each call and the pointer is not kept in the form. An unbound hook
    // gives null, so callers test the result before using it.
    return Links.UserSettings ? Links.UserSettings() : nullptr;
}

CPLCReadDB53* TfrmPLCUserSettings::ReadDB53() const
{
    return Links.ReadDB53 ? Links.ReadDB53() : nullptr;
}

CPLCHYBDB* TfrmPLCUserSettings::HYBDB() const { return Links.HYBDB ? Links.HYBDB() : nullptr; }

// Without a hook the level is 0, which fails the test for level 10 that opens the special-feature
// page.
int TfrmPLCUserSettings::AccessLevel() const { return Links.AccessLevel ? Links.AccessLevel() : 0; }

bool TfrmPLCUserSettings::MachineStopped() const
{
    // A missing hook gives false, so the machine counts as running unless the hook positively says
    // that it has stopped.
    return Links.MachineStopped && Links.MachineStopped();
}

// ---- showing, pages, closing ----

void TfrmPLCUserSettings::FormCreate(vcl::TObject*)
{
    // The factory tab starts hidden and is revealed by F2 in the password edit. Grid rows take the
    // combo's height so that the combo fits a row exactly.
    tabSpecialFeature->setTabVisible(false);
    StringGridOfSpecialFeatureBool->setDefaultRowHeight(cmbActivation->Height());
    StringGridOfSpecialFeatureWord->setDefaultRowHeight(cmbActivation->Height());
    cmbActivation->setVisible(false);
}

void TfrmPLCUserSettings::SetConfiguratorControlsEnabled(bool enabled)
{
    // The list names its element type because the controls are of different classes; without it
    // the compiler could not deduce a common pointer type for the loop.
    for (vcl::TControl* c : std::initializer_list<vcl::TControl*>{
             meditConfiguratorPasswordLevel, chkAllowChangeDescriptionLabels,
             chkActivatePLCUserSettings, chkActivateReadPLCDB53, chkActivatePLCHYBDB})
        c->setEnabled(enabled);
}

// The change handler is called directly, so the page is refreshed whether or not the setter raises
// OnChange itself.
void TfrmPLCUserSettings::ShowPage(vcl::TTabSheet* page)
{
    pgCtrlUserSettings->setActivePage(page);
    pgCtrlUserSettingsChange(pgCtrlUserSettings);
}

void TfrmPLCUserSettings::pgCtrlUserSettingsChange(vcl::TObject*)
{
    // The Configurator page has no branch because its controls are filled once, when the window
    // opens. The word and bool handlers only switch label editing on or off, so values typed there
    // survive a change of tab, while the read-only pages fetch their contents again at each visit.
    vcl::TTabSheet* page = pgCtrlUserSettings->ActivePage();
    if (page == tabWord)
        tabWordShow(page);
    else if (page == tabBool)
        tabBoolShow(page);
    else if (page == tabKavronWord)
        tabKavronWordShow(page);
    else if (page == tabKavronBool)
        tabKavronBoolShow(page);
    else if (page == tabReadDB53Bool)
        tabReadDB53BoolShow(page);
    else if (page == tabSpecialFeature)
        pgCtrlSpecialFeatureChange(pgCtrlSpecialFeature);
}

void TfrmPLCUserSettings::FormShow(vcl::TObject*)
{
    LockSpecialFeatureGrids();
    CPLCUserSettings* us = UserSettings();
    CPLCReadDB53* db53 = ReadDB53();
    CPLCHYBDB* hyb = HYBDB();
    // All three objects are needed, since Fill takes references. If one is missing, the controls
    // keep the contents they had before.
    if (!us || !db53 || !hyb) {
        vcl::Dialogs::MessageBox("Fail to load PLC User settings! Pls get vendor support.",
                                 kChangeCaption, vcl::MB_OK | vcl::MB_ICONERROR);
        return;
    }
    try {
        Fill(*us, *db53, *hyb);
    } catch (...) {
        // An exception inside Fill can leave the flag set. The form lives on after this opening,
        // so without the reset the first Kavron box would go on ignoring clicks.
        filling_ = false;
        vcl::Dialogs::MessageBox("Fail to load PLC User settings! Pls get vendor support.",
                                 kChangeCaption, vcl::MB_OK | vcl::MB_ICONERROR);
    }
}

// Copies the objects' current state into the controls at each opening, which also discards
// whatever an earlier Cancel left behind. The caller catches what this throws and resets filling_.
void TfrmPLCUserSettings::Fill(CPLCUserSettings& us, CPLCReadDB53& db53, CPLCHYBDB& hyb)
{
    ShowPage(tabWord);
    chkActivatePLCUserSettings->setChecked(us.Activated);
    chkActivateReadPLCDB53->setChecked(db53.Activated);
    chkActivatePLCHYBDB->setChecked(hyb.Activated);
    meditSetLimitPasswordLevel->setText(D(us.SetLimitPasswordLevel));
    meditConfiguratorPasswordLevel->setText(D(us.ConfiguratorPasswordLevel));
    filling_ = true;
    for (int n = 0; n < UserRows; ++n) {
        edtLabelWord[n]->setText(us.UserWordLabels[n]);
        // The mask keeps the low 16 bits, so a value of -1 would show as 65535, and Five then
        // gives exactly five digits.
        meditDBWValue[n]->setText(Five(us.GetLabelWord(n) & 0xFFFF));
        edtLabelBool[n]->setText(us.UserBoolLabels[n]);
        // The slot splits into a byte number and a one-bit mask: n = 13 is byte 1 with mask 1 <<
        // 5, or 0x20.
        chkDBX[n]->setChecked(us.GetLabelBool(n / 8, std::uint8_t(1u << (n % 8))));
    }
    filling_ = false;
}

void TfrmPLCUserSettings::tabWordShow(vcl::TObject*)
{
    // The box sits on the Configurator page and has no handler of its own, so ticking it takes
    // effect the next time this page is shown.
    for (vcl::TEdit* e : edtLabelWord) e->setEnabled(chkAllowChangeDescriptionLabels->Checked());
}

void TfrmPLCUserSettings::tabBoolShow(vcl::TObject*)
{
    for (vcl::TEdit* e : edtLabelBool) e->setEnabled(chkAllowChangeDescriptionLabels->Checked());
}

// Fills bytes only if the read succeeds. On failure the vector is empty, the user has already been
// told and the result is false, so callers need only fall back to other values.
bool TfrmPLCUserSettings::ReadDisplayBlock(CPLCDataBlock& block, std::vector<std::uint8_t>& bytes,
                                           const char* text, const char* caption)
{
    bytes.clear();
    if (!block.Read()) {
        plcmsg::ShowFailure(text, caption);
        return false;
    }
    // MaxByteIndex is the last valid index and not a count, hence the <= in the loop.
    for (int i = 0; i <= block.MaxByteIndex; ++i) bytes.push_back(block.GetDataByte(i));
    return true;
}

// The soft PLC's DB52 is read into the form's own copy: the object's image belongs to the
// hand-over thread, which may hold set values there that it has not written yet.
void TfrmPLCUserSettings::tabKavronWordShow(vcl::TObject*)
{
    CPLCUserSettings* us = UserSettings();
    if (!us) return;
    std::vector<std::uint8_t> bytes;
    // Stays false if the object is switched off, the read fails, or the decoder does not report a
    // full set. In each of these cases the object's own copies replace the whole array, so the
    // page does not mix words from the two sources.
    bool complete = false;
    std::array<int, HandshakeWordRows> words{};
    if (us->Activated &&
        ReadDisplayBlock(*displayDB52_, bytes, "Unable to read user PLC settings DB52!!",
                         "CPLCUserSettings - ReadCounter"))
        words = plcuser::DecodeWords(bytes, plcuser::HandshakeWordBase, complete);
    if (!complete)
        for (int n = 0; n < HandshakeWordRows; ++n) words[n] = us->GetHandshakeWord(n);
    for (int n = 0; n < HandshakeWordRows; ++n)
        meditKavronDBWValue[n]->setText(Five(words[n] & 0xFFFF));
}

// Shared by the Kavron and DB53 bit pages, which differ in block, first byte, messages and
// fallback. The copy function gets a byte number and a one-bit mask and is called only if the
// block did not give a complete set.
void TfrmPLCUserSettings::ShowBits(bool activated, CPLCDataBlock& block, int base, const char* text,
                                   const char* caption,
                                   const std::function<bool(int, std::uint8_t)>& copy,
                                   std::array<vcl::TCheckBox*, BitRows>& boxes)
{
    std::vector<std::uint8_t> bytes;
    bool complete = false;
    std::array<bool, BitRows> bits{};
    if (activated && ReadDisplayBlock(block, bytes, text, caption))
        bits = plcuser::DecodeBits(bytes, base, complete);
    if (!complete)
        for (int n = 0; n < BitRows; ++n) bits[n] = copy(n / 8, std::uint8_t(1u << (n % 8)));
    // Setting Checked in code can raise OnClick as a user's click does. Without the flag,
    // refreshing the Kavron page could run chkKavronDBX0bit0Click and send DB52 to the PLC.
    filling_ = true;
    for (int n = 0; n < BitRows; ++n) boxes[n]->setChecked(bits[n]);
    filling_ = false;
}

void TfrmPLCUserSettings::tabKavronBoolShow(vcl::TObject*)
{
    CPLCUserSettings* us = UserSettings();
    if (!us) return;
    // The lambda holds the pointer just checked for null and is used only during this call, so it
    // does not outlive the object lookup.
    ShowBits(
        us->Activated, *displayDB52_, plcuser::HandshakeBitBase,
        "Unable to read user PLC settings DB52!!", "CPLCUserSettings - ReadCounter",
        [us](int g, std::uint8_t m) { return us->GetHandshakeBit(g, m); }, chkKavronDBX);
}

void TfrmPLCUserSettings::tabReadDB53BoolShow(vcl::TObject*)
{
    CPLCReadDB53* db53 = ReadDB53();
    if (!db53) return;
    ShowBits(
        db53->Activated, *displayDB53_, plcuser::AcknowledgeBitBase,
        "Unable to read user timers DB53!!", "CPLCReadDB53 - ReadCounter",
        [db53](int g, std::uint8_t m) { return db53->GetHandshakeBit(g, m); }, chkDB53DBX);
}

// The box is disabled, so only a refresh would change it, and a refresh must not send DB52:
// the hand-over thread owns that bit.
void TfrmPLCUserSettings::chkKavronDBX0bit0Click(vcl::TObject*)
{
    if (filling_) return;
    CPLCUserSettings* us = UserSettings();
    if (!us) return;
    // The bit goes to the soft PLC at once: the one ticking it must still hold the level.
    if (!Links.CheckStillAllowed || !Links.CheckStillAllowed(*this)) {
        // The box has already changed when its click handler runs, so a refusal has to turn it
        // back. The flag stops that second change from entering this handler again. An unbound
        // permission hook counts as a refusal.
        filling_ = true;
        chkKavronDBX[0]->setChecked(!chkKavronDBX[0]->Checked());
        filling_ = false;
        return;
    }
    us->SetHandshakeBit(db52::PreRunLotActive, chkKavronDBX[0]->Checked());
    us->WriteUserSettings();
}

void TfrmPLCUserSettings::btnPasswordEnterClick(vcl::TObject*)
{
    const AnsiString entered = edtConfiguratorPasswordEntered->Text();
    // The edit is emptied before any test, so the entry does not stay in the window on any of the
    // three ways out.
    edtConfiguratorPasswordEntered->setText("");
    CPLCUserSettings* us = UserSettings();
    // A machine without a password is told apart from a wrong entry, because no input could
    // succeed there. Both cases disable the configurator controls, even if an earlier entry had
    // enabled them.
    if (!us || !us->HasConfiguratorPassword()) {
        SetConfiguratorControlsEnabled(false);
        vcl::Dialogs::MessageBox(
            "No configurator password is set on this machine. It is set by the installation.",
            kConfiguratorCaption, vcl::MB_OK | vcl::MB_ICONWARNING);
        return;
    }
    if (us->CheckConfiguratorPassword(entered)) {
        SetConfiguratorControlsEnabled(true);
        return;
    }
    SetConfiguratorControlsEnabled(false);
    vcl::Dialogs::MessageBox("Password entered is in correct!", kConfiguratorCaption,
                             vcl::MB_OK | vcl::MB_ICONWARNING);
}

void TfrmPLCUserSettings::edtConfiguratorPasswordEnteredKeyUp(vcl::TObject*, unsigned short& Key,
                                                              vcl::TShiftState)
{
    // Only F2 released in the password edit, at level 10 or higher, goes further; at level 9 the
    // key does nothing. The tab is made visible before its grid is filled, and FormClose hides it
    // again.
    if (Key != vcl::VK_F2 || AccessLevel() < 10) return;
    tabSpecialFeature->setTabVisible(true);
    pgCtrlSpecialFeature->setActivePage(tabSpecialFeatureForBoolean);
    FillSpecialFeatureBoolGrid();
}

// Nothing needs undoing: the next FormShow loads the controls again from the objects.
void TfrmPLCUserSettings::btnCancelClick(vcl::TObject*) { Close(); }

void TfrmPLCUserSettings::FormClose(vcl::TObject*, vcl::TCloseAction&)
{
    edtConfiguratorPasswordEntered->setText("");
    chkAllowChangeDescriptionLabels->setChecked(false);
    // The form is reused, so what one user opened is reset here and not by destruction. The active
    // page moves to the Configurator before the special-feature tab is hidden, so the tab being
    // hidden is not the one on display.
    pgCtrlUserSettings->setActivePage(tabConfigurator);
    pgCtrlSpecialFeature->setActivePage(tabSpecialFeatureForBoolean);
    tabSpecialFeature->setTabVisible(false);
    cmbActivation->setVisible(false);
}
