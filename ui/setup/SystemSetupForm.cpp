/*
 * Builds the system setup window from design rows, fills it from the live settings at each show
 * and, on OK, stores everything and ends the program. The constructor collects the rows of all
 * pages, builds them and then looks up the controls known only by name. FormShow fills the pages;
 * btnOKClick runs StoreAll under a hold, which converts every field and builds the audit items
 * before it changes a value, then stores, saves, writes the audit lines and flushes. SettingsSaved
 * carries the outcome to FormClose, the one place that ends the program. filling_ tells click
 * handlers that a change comes from filling, not from the user.
 */
#include "ui/setup/SystemSetupForm.h"

#include "core/GlobalVariable.h"
#include "dblink/BinBarcode.h"
#include "platform/registry/RegistryRecord.h"
#include "platform/registry/Registry.h"
#include "platform/vcl/Design.h"
#include "platform/vcl/Dialogs.h"
#include "plc/PCPLC.h"
#include "plc/PLCTape.h"
#include "station/Station.h"
#include "ui/setup/SetupWindows.h"
#include "ui/setup/RegistryBackup.h"
#include "ui/setup/SystemSetupPages.h"
#include "ui/setup/SetupLinks.h"

#include <cstdio>
#include <exception>
#include <utility>

TfrmSystemSetupForm* frmSystemSetupForm = nullptr;
// When set, FormClose calls this in place of the main window's exit command.
std::function<void()> TfrmSystemSetupForm::ExitHook;

namespace {

constexpr const char* kCaption = "System Setup";
// The values under this key are named by the tab captions, so changing a caption in kPages cuts
// that page off from its stored level.
constexpr const char* kLevelKey =
    "\\Software\\Velmarke\\Kavron\\AccessLevel\\PageControlAccessLevel\\SystemSetup";

// The pages in their design order: design name and caption. The pages without a name here have
// members of their own.
const std::pair<const char*, const char*> kPages[] = {
    {nullptr, "System Dir"},
    {"ctlTabComTester", "PC-Tester (RS)"},
    {"ctlTabComTester2", "PC-Tester2 (RS)"},
    {"ctlTabTcpTester", "PC-Tester (TCP Client)"},
    {"ctlTabTcpTester2", "PC-Tester (TCP Server)"},
    {"ctlTabBarcodeInfo", "PC-Tester (UnitID Info)"},
    {"ctlTabComTapeScanner", "PC-Scanner (TapeReel)"},
    {"ctlTabComARC", "PC-Automated Reel Changer"},
    {"ctlTabComDetapeScanner", "PC-Scanner (Detape)"},
    {"ctlTabVision", "PC-Vision"},
    {nullptr, "MES"},
    {nullptr, "IPCOMM"},
    {nullptr, "Q Drive"},
    {nullptr, "Software Control"},
    {nullptr, "Software - Machine Statistics"},
    {nullptr, "Tape Length Control"},
    {"ctlTabIXE", "IXE"},
    {"ctlHandheldScanner", "Handheld Scanner"},
    {nullptr, "CFT"},
};

// The audit walk, page by page; the items of one page keep the order they are given in.
enum Order {
    // Places in the audit trail, with gaps for the pages defined elsewhere: the Detape page's
    // 7700, for instance, falls between the error history and the advanced lifespan counter,
    // whatever the order AuditItems adds them in.
    kScanRate = 100,
    kTapeScanner = 200,
    kQASample = 300,
    kErrorHistory = 1000,
    kAdvancedLifespan = 9000,
};

// The audit patterns of the Software Control page, literal as the audit trail has always read
// them ("Sofware" included).
constexpr const char* kS1 =
    "%s, %s, %s, System Setup (Sofware Control): \"%s \", Before: \"%d\", After: \"%s\"";
// Takes a number on both sides, where the pattern above takes text for the value after, so that
// the scan rate can be reported as the value really stored.
constexpr const char* kS2 =
    "%s, %s, %s, System Setup (Software Control): \"%s \", Before: \"%d\", After: \"%d\"";
constexpr const char* kS3 =
    "%s, %s, %s, System Setup (Software Control - Auto Error History "
    "Saving): \"%s \", Before: \"%s\", After: \"%s\"";
constexpr const char* kS4 =
    "%s, %s, %s, System Setup (Software Control - Auto Error History "
    "Saving): \"%s \", Before: \"%d\", After: \"%d\"";

// Asks the main window alone, without the settings slot that setup::Settings can fall back on. It
// is looked up at each use and is nullptr until the main window has its settings.
TGlobalVariable* Settings() { return StationMain() ? StationMain()->GlobalVar.get() : nullptr; }

// The hour index of the settings object's schedule i (0 to 2).
int& SchHour(TGlobalVariable& g, int i)
{
    // Returns a reference, so filling, audit and storing all reach the hour through one mapping.
    // An i other than 0 or 1 gives schedule C.
    return i == 0   ? g.AutoErrorHistorySaveSchA
           : i == 1 ? g.AutoErrorHistorySaveSchB
                    : g.AutoErrorHistorySaveSchC;
}
// The active flag of the same schedule i, again as a reference for reading and writing.
bool& SchActive(TGlobalVariable& g, int i)
{
    return i == 0 ? g.SchAActivate : i == 1 ? g.SchBActivate : g.SchCActivate;
}

}  // namespace

// Only describes the controls until Build makes them. Whatever touches a control, such as the
// lookups by name, the first active page and the length limits, has to stay after Build.
TfrmSystemSetupForm::TfrmSystemSetupForm(vcl::TComponent* owner) : vcl::TForm(owner)
{
    using namespace vcl;
    using F = TfrmSystemSetupForm;
    std::vector<design::Row<F>> rows;
    // Picks the form member for a page without a design name by its caption. The last return
    // serves the machine statistics page but also catches a caption not listed above it, so a new
    // nameless page needs its own line here.
    auto OwnPage = [this](const AnsiString& caption) {
        if (caption == "System Dir") return VCL_ROW(ctlTabSystemDir);
        if (caption == "MES") return VCL_ROW(ctlTabApp1);
        if (caption == "IPCOMM") return VCL_ROW(ctlTabApp2);
        if (caption == "Q Drive") return VCL_ROW(ctlTabApp3);
        if (caption == "CFT") return VCL_ROW(ctlTabCFT);
        if (caption == "Tape Length Control") return VCL_ROW(ctlTabTapeLenCtrl);
        if (caption == "Software Control") return VCL_ROW(ctlTabSoftware);
        return VCL_ROW(ctlTabSoftwareMachineStatistics);
    };
    setuppages::AddOkCancelPanel(rows);
    rows.push_back(VCL_ROW(ctlTabSystemSetup).Align(alClient));
    // One row per entry, in the table's order. A named page is made under that name; a nameless
    // one goes through OwnPage and is bound to a form member.
    for (const auto& [name, caption] : kPages) {
        if (name)
            rows.push_back(VCL_ROW_OF(TTabSheet, name).In("ctlTabSystemSetup").Caption(caption));
        else
            rows.push_back(OwnPage(caption).In("ctlTabSystemSetup").Caption(caption));
    }
    // Not in kPages; it is added after the loop and so follows the CFT page.
    rows.push_back(VCL_ROW(ctlTabKAVRONBackup).In("ctlTabSystemSetup").Caption("Backup"));

    // Software Control.
    rows.push_back(VCL_ROW(grpScanRate)
                       .In("ctlTabSoftware")
                       .Caption("Tape Stations Scanner")
                       .Bounds(8, 8, 240, 60));
    rows.push_back(VCL_ROW_OF(TLabel, "lblScanRate")
                       .In("grpScanRate")
                       .Caption("Scan Rate")
                       .Bounds(12, 26, 80, 18));
    rows.push_back(VCL_ROW(txtScanRate).In("grpScanRate").Bounds(110, 22, 100, 24));
    rows.push_back(VCL_ROW(grpQASampleValue)
                       .In("ctlTabSoftware")
                       .Caption("QA Tape Sample Quantity")
                       .Bounds(8, 76, 240, 90));
    rows.push_back(VCL_ROW_OF(TLabel, "lblSampleQty")
                       .In("grpQASampleValue")
                       .Caption("Sample Quantity")
                       .Bounds(12, 26, 94, 18));
    rows.push_back(VCL_ROW(txtSampleQty).In("grpQASampleValue").Bounds(110, 22, 100, 24));
    rows.push_back(VCL_ROW(cbAutoQASampleEveryReel)
                       .In("grpQASampleValue")
                       .Caption("Auto Activate for Every Reel")
                       .Bounds(12, 56, 200, 22));
    rows.push_back(VCL_ROW(grpAutoErrorHistory)
                       .In("ctlTabSoftware")
                       .Caption("Auto Error History Saving")
                       .Bounds(260, 8, 300, 160));
    rows.push_back(
        VCL_ROW(Label11).In("grpAutoErrorHistory").Caption("Schedule A").Bounds(12, 26, 70, 18));
    rows.push_back(
        VCL_ROW(Label12).In("grpAutoErrorHistory").Caption("Schedule B").Bounds(12, 56, 70, 18));
    rows.push_back(
        VCL_ROW(Label13).In("grpAutoErrorHistory").Caption("Schedule C").Bounds(12, 86, 70, 18));
    // Fills in the 24 hours from 0 to 23 in order, so an item's index is the hour itself;
    // FillSchedules and SchClick rely on that. The list style keeps the user from typing a text
    // that is not an hour.
    auto hours = [](TComboBox& c) {
        c.setStyle(csDropDownList);
        for (int h = 0; h < 24; ++h) c.Items()->Add(systemsetup::Hour(h));
    };
    rows.push_back(VCL_ROW(cbAutoErrorHistorySaveSchA)
                       .In("grpAutoErrorHistory")
                       .Bounds(90, 22, 80, 24)
                       .Init(hours)
                       .OnClick(&F::cbAutoErrorHistorySaveSchAClick));
    rows.push_back(VCL_ROW(cbAutoErrorHistorySaveSchB)
                       .In("grpAutoErrorHistory")
                       .Bounds(90, 52, 80, 24)
                       .Init(hours)
                       .OnClick(&F::cbAutoErrorHistorySaveSchBClick));
    rows.push_back(VCL_ROW(cbAutoErrorHistorySaveSchC)
                       .In("grpAutoErrorHistory")
                       .Bounds(90, 82, 80, 24)
                       .Init(hours)
                       .OnClick(&F::cbAutoErrorHistorySaveSchCClick));
    rows.push_back(VCL_ROW(chSchAActivate)
                       .In("grpAutoErrorHistory")
                       .Caption("Activate")
                       .Bounds(190, 24, 90, 22));
    rows.push_back(VCL_ROW(chSchBActivate)
                       .In("grpAutoErrorHistory")
                       .Caption("Activate")
                       .Bounds(190, 54, 90, 22));
    rows.push_back(VCL_ROW(chSchCActivate)
                       .In("grpAutoErrorHistory")
                       .Caption("Activate")
                       .Bounds(190, 84, 90, 22));
    rows.push_back(VCL_ROW(cbAutoErrHistSavingByDaily)
                       .In("grpAutoErrorHistory")
                       .Caption("Enable Auto Error History Saving (Daily)")
                       .Bounds(12, 120, 280, 22)
                       .OnClick(&F::cbAutoErrHistSavingByDailyClick));
    rows.push_back(VCL_ROW(grpLifespanCounter)
                       .In("ctlTabSoftware")
                       .Caption("Lifespan Counter")
                       .Bounds(8, 176, 300, 56));
    rows.push_back(VCL_ROW(cbActivateAdvancedLifespanCounter)
                       .In("grpLifespanCounter")
                       .Caption("Activate Advanced Lifespan Counter")
                       .Bounds(12, 22, 260, 22));

    AddTesterPortRows(rows);
    AddTcpClientRows(rows);
    AddTcpServerRows(rows);
    AddUnitIDRows(rows);
    AddStatisticsRows(rows);
    // Brings the rows of the CFT page along with those of the directory and program pages.
    AddDirectoryRows(rows);
    AddTapeLengthRows(rows);
    AddTapeScannerRows(rows);
    AddReelChangerRows(rows);
    AddDetapeRows(rows);
    AddVisionRows(rows);
    AddHandheldRows(rows);

    // Backup.
    const Style info = Style().AutoSize(false).WordWrap(true);
    rows.push_back(VCL_ROW(lblBackupRestoreInformation)
                       .In("ctlTabKAVRONBackup")
                       .Like(info)
                       .Caption(AnsiString("Attention: This will backup KAVRON Registry to \"") +
                                CRegistryBackup::kFolder + "\".")
                       .Bounds(24, 24, 700, 20));
    rows.push_back(VCL_ROW(lblBackupRestoreInformation2)
                       .In("ctlTabKAVRONBackup")
                       .Like(info)
                       .Caption("Ensure Drive D exist and make sure you have correct settings in "
                                "KAVRON before proceed !!")
                       .Bounds(24, 52, 700, 20));
    rows.push_back(VCL_ROW(lblBackupRestoreInformation3)
                       .In("ctlTabKAVRONBackup")
                       .Like(info)
                       .Caption("Feature support: Win XP / 7 32bit.")
                       .Bounds(24, 80, 700, 20));
    rows.push_back(VCL_ROW(btnBackup)
                       .In("ctlTabKAVRONBackup")
                       .Caption("Backup")
                       .Bounds(24, 116, 120, 33)
                       .OnClick(&F::btnBackupClick));
    // Makes the controls from the collected rows and sets the form's members. The controls the
    // rows only name are taken up by the Find calls that follow.
    Build(*this,
          FormRow("frmSystemSetupForm")
              .Caption(kCaption)
              .Position(poScreenCenter)
              .ClientSize(776, 584)
              .Font("MS Sans Serif", -11),
          rows);
    // These fill pointer arrays by component name. They come before the first show, because the
    // Fill steps use the arrays without looking anything up.
    FindTapeLengthControls();
    FindTesterPortControls();
    FindTcpClientControls();
    FindTapeScannerControls();
    FindDetapeControls();
    ctlTabSystemSetup->setActivePageIndex(0);
    CreateHandheld();
    // The links take addresses of three-digit parts and five-digit ports.
    for (auto& parts : txtEditTesterIPAddress)
        for (vcl::TEdit* part : parts) part->setMaxLength(3);
    for (vcl::TEdit* port : txtEditTesterIPPort) port->setMaxLength(5);
    txtEditServerIPPort->setMaxLength(5);
}

TfrmSystemSetupForm::~TfrmSystemSetupForm() = default;

// ---- Showing ----

void TfrmSystemSetupForm::FormShow(vcl::TObject*)
{
    // Cleared at each show, so that a Cancel after an earlier saved OK does not end the program.
    SettingsSaved = false;
    if (TGlobalVariable* g = Settings()) {
        // Setting a check box can run its click handler. Without this flag, FillSchedules ticking
        // the daily box would clear the three schedule boxes it has just filled.
        filling_ = true;
        FillSoftware(*g);
        FillTcpServer();
        FillTcpClients();  // before the result-only boxes, which win a clash
        FillTesterPorts(*g);
        FillTapeScannerPorts(*g);
        FillReelChangerAndIXE(*g);
        FillDirectories(*g);
        FillTapeLength(*g);
        FillSchedules(*g);
        FillHandheld();
        FillCFT();
        FillVision(*g);
        FillTapeScannerModel(*g);
        FillDetape();
        FillUnitID();
        FillTapeScannerErrorLimit(*g);
        FillStatistics();
        filling_ = false;
    }
    // Done at each show, since the level of the logged-in user may have changed since the last
    // one.
    ApplyPageAccessLevels();
}

// Showing the window also writes to the soft PLC, not only to the boxes. A stored quantity outside
// 0 to 65535 is shown but not sent, because the 16 bit cast would change it: 65536 would arrive as
// 0.
void TfrmSystemSetupForm::FillSoftware(TGlobalVariable& g)
{
    txtScanRate->setText(IntToStr(g.ScanRate));
    txtSampleQty->setText(IntToStr(g.QASampleValue));
    // The soft PLC holds the quantity in force; it is sent again so the two agree.
    if (StationMain() && StationMain()->PLCTape && g.QASampleValue >= 0 && g.QASampleValue <= 65535)
        StationMain()->PLCTape->SetQASampleQty(std::uint16_t(g.QASampleValue));
    cbAutoQASampleEveryReel->setChecked(g.QASampleEveryReel);
    cbActivateAdvancedLifespanCounter->setChecked(g.ActivateAdvancedLifespanCounter);
}

// Keeps the stored hour and the text shown beside the boxes: the audit compares the hours and
// prints the texts.
void TfrmSystemSetupForm::FillSchedules(TGlobalVariable& g)
{
    const auto combos = Schedules();
    vcl::TCheckBox* const active[] = {chSchAActivate, chSchBActivate, chSchCActivate};
    for (int i = 0; i < 3; ++i) {
        const int h = SchHour(g, i);
        // Taken over even when it is no hour. A stored 30 shows no selection, but SchIndex stays
        // 30, so an OK without a click on the box writes 30 back and the audit sees no change.
        SchIndex[i] = h;
        combos[size_t(i)]->setItemIndex(h >= 0 && h < 24 ? h : -1);
        SchText[i] = combos[size_t(i)]->Text();
        active[i]->setChecked(SchActive(g, i));
    }
    // Set after the three active boxes; filling_ keeps its click handler from clearing them.
    cbAutoErrHistSavingByDaily->setChecked(g.AutoSaveErrorHistoryByDaily);
}

// Schedules A, B and C at 0, 1 and 2, the same order as the label and check box arrays and the
// index of SchHour and SchActive.
std::vector<vcl::TComboBox*> TfrmSystemSetupForm::Schedules() const
{
    return {cbAutoErrorHistorySaveSchA, cbAutoErrorHistorySaveSchB, cbAutoErrorHistorySaveSchC};
}

void TfrmSystemSetupForm::ApplyPageAccessLevels()
{
    setuppages::ApplyPageLevels(*ctlTabSystemSetup, kLevelKey);
}

// ---- Software Control handlers ----

void TfrmSystemSetupForm::SchClick(int i, vcl::TComboBox* combo)
{
    // From here on SchIndex, not the box, is what gets audited and stored. A click that leaves
    // nothing selected counts as hour 0.
    SchIndex[i] = combo->ItemIndex() < 0 ? 0 : combo->ItemIndex();
}

void TfrmSystemSetupForm::cbAutoErrHistSavingByDailyClick(vcl::TObject*)
{
    // The daily saving replaces the schedules; filling the box from the settings does not.
    if (filling_) return;
    // Runs on a click in either direction, so turning the daily saving off clears the schedules as
    // well.
    chSchAActivate->setChecked(false);
    chSchBActivate->setChecked(false);
    chSchCActivate->setChecked(false);
}

// ---- Audit ----

TfrmSystemSetupForm::SoftwareValues TfrmSystemSetupForm::ReadSoftware() const
{
    // Converts the two typed numbers without changing anything, so that StoreAll can stop on a bad
    // entry while the settings are still as they were. AuditItems calls it again and gets the same
    // values from the same boxes.
    SoftwareValues v{};
    v.scanRate = setupaudit::ToInt(txtScanRate->Text(), "Scan Rate");
    v.sampleQty = setupaudit::ToInt(txtSampleQty->Text(), grpQASampleValue->Caption());
    // The limit is that of the 16 bit quantity StoreSoftware sends to the soft PLC: without it, a
    // typed 65537 would be stored as such but sent as 1.
    if (v.sampleQty < 0 || v.sampleQty > 65535)
        throw EConvertError(grpQASampleValue->Caption() + " must be 0 to 65535");
    return v;
}

// Lists the changeable values with their state before and after, changed or not; WriteAuditLines
// later drops the equal ones. The "before" side is read from the live settings, so this must run
// before the first Store step. Without settings the list is empty. A field that does not convert
// throws, and StoreAll shows the message.
std::vector<setupaudit::Item> TfrmSystemSetupForm::AuditItems() const
{
    using namespace setupaudit;
    std::vector<Item> items;
    TGlobalVariable* g = Settings();
    if (!g) return items;
    const SoftwareValues v = ReadSoftware();

    // The scan rate is compared as typed; what is stored is never below 100.
    {
        // With 150 stored and 80 typed, the item compares 150 with 80, carries the "Must > 100"
        // caption and reads After: "100", the value StoreSoftware will store. A typed 100 is
        // accepted as it is.
        Item scan =
            Number(kScanRate, kS1,
                   v.scanRate < 100 ? "Tape Reel Scan Rate Must > 100" : "Tape Reel Scan Rate",
                   g->ScanRate, v.scanRate);
        scan.after = v.scanRate < 100 ? AnsiString("100") : txtScanRate->Text();
        items.push_back(scan);
    }
    items.push_back(
        Number(kQASample, kS2, grpQASampleValue->Caption(), g->QASampleValue, v.sampleQty));
    items.push_back(Switch(kQASample, kS2, cbAutoQASampleEveryReel->Caption(), g->QASampleEveryReel,
                           cbAutoQASampleEveryReel->Checked()));

    AddTesterPortItems(items);
    AddTapeScannerItems(items);
    AddReelChangerItems(items);
    AddTapeLengthItems(items);
    AddTcpClientItems(items);
    AddTcpServerItems(items);
    // The texts before come from SchText, remembered at filling, because the boxes may have been
    // changed since.
    const auto combos = Schedules();
    vcl::TLabel* const labels[] = {Label11, Label12, Label13};
    for (int i = 0; i < 3; ++i) {
        Item sch = setupaudit::Text(kErrorHistory, kS3, labels[i]->Caption(), SchText[i],
                                    combos[size_t(i)]->Text());
        // The hour is what counts; the texts only tell the reader.
        sch.compare = Compare::Value;
        sch.beforeValue = SchHour(*g, i);
        sch.afterValue = SchIndex[i];
        items.push_back(sch);
    }
    // All three boxes carry the caption "Activate", so their lines can be told apart only by the
    // order A, B, C in which they are added here.
    vcl::TCheckBox* const active[] = {chSchAActivate, chSchBActivate, chSchCActivate};
    for (int i = 0; i < 3; ++i)
        items.push_back(Switch(kErrorHistory, kS4, active[i]->Caption(), SchActive(*g, i),
                               active[i]->Checked()));

    AddHandheldItems(items);
    AddCFTItems(items);
    AddVisionItems(items);
    AddDetapeItems(items);
    AddUnitIDItems(items);
    items.push_back(Switch(kAdvancedLifespan, kS2, cbActivateAdvancedLifespanCounter->Caption(),
                           g->ActivateAdvancedLifespanCounter,
                           cbActivateAdvancedLifespanCounter->Checked()));
    return items;
}

// Shows a stored number in a masked box and remembers both. The text is read back from the box,
// since the mask may give it another form than the one passed in.
void TfrmSystemSetupForm::ShowMasked(vcl::TMaskEdit* edit, const AnsiString& text, int stored)
{
    edit->setText(text);
    maskedShown_[edit] = {edit->Text(), stored};
}

// A box still showing the text ShowMasked left there gives back the stored number, not a
// conversion of the text. A number the mask cannot show in full therefore survives an OK that did
// not touch it; only an edited text is converted.
int TfrmSystemSetupForm::ReadMasked(const vcl::TMaskEdit* edit, const AnsiString& field) const
{
    const auto shown = maskedShown_.find(edit);
    if (shown != maskedShown_.end() && edit->Text() == shown->second.text)
        return shown->second.stored;
    return setupaudit::ToInt(Trim(edit->Text()), field);
}

// Returns how many lines were written. The items need no filtering beforehand, as unchanged ones
// are dropped on the way.
int TfrmSystemSetupForm::AuditChanges(const std::vector<setupaudit::Item>& items)
{
    return setuppages::WriteAuditLines(
        items, [](const setupaudit::Item& item, const AnsiString& staff, const AnsiString& op) {
            // Only items with a side pattern get a second line, in the machine log;
            // WriteAuditLines calls this for changed items alone.
            if (item.sidePattern && StationMain())
                StationMain()->WriteRtfLog("MachineLog\\SPCFeature\\",
                                           setupaudit::SideLine(item, staff, op));
        });
}

// True means the OK is refused, after a box. Without a main window or its PLC the machine counts
// as running, because nothing then confirms that it has stopped.
bool TfrmSystemSetupForm::RefusedWhileRunning() const
{
    const bool running =
        !StationMain() || !StationMain()->PCPLC || !StationMain()->PCPLC->MachineStopped.load();
    if (running)
        vcl::Dialogs::MessageBox("Not allow to clik OK while machine is running !!", kCaption,
                                 vcl::MB_OK | vcl::MB_ICONWARNING);
    return running;
}

// The last step of StoreAll. False leaves the window open and the program running, since
// SettingsSaved is then never set.
bool TfrmSystemSetupForm::EndWithSettingsSaved()
{
    // Said saved, and the program closed for the restart that takes them, only once the values
    // are on disk: that restart would bring back the values before them.
    if (!setup::MakeValuesDurable("system setup", kCaption)) return false;
    vcl::Dialogs::MessageBox(
        "Note : Setting Saved!!\nKAVRON will be close for setting to be taken "
        "effect.\nAfter re-launch KAVRON, please perform stepper and servo "
        "reference",
        kCaption, vcl::MB_OK | vcl::MB_ICONWARNING);
    return true;
}

// ---- OK, Cancel, Close ----

void TfrmSystemSetupForm::StoreSoftware(TGlobalVariable& g, const SoftwareValues& v)
{
    // Shows the raised value in the box, so that the screen matches what is stored if a later step
    // fails and the window stays open.
    if (v.scanRate < 100) txtScanRate->setText("100");
    g.ScanRate = v.scanRate < 100 ? 100 : v.scanRate;
    g.QASampleValue = v.sampleQty;
    // The cast loses nothing: ReadSoftware has already refused a quantity outside 0 to 65535.
    if (StationMain() && StationMain()->PLCTape)
        StationMain()->PLCTape->SetQASampleQty(std::uint16_t(v.sampleQty));
    g.QASampleEveryReel = cbAutoQASampleEveryReel->Checked();
    g.ActivateAdvancedLifespanCounter = cbActivateAdvancedLifespanCounter->Checked();
    vcl::TCheckBox* const active[] = {chSchAActivate, chSchBActivate, chSchCActivate};
    for (int i = 0; i < 3; ++i) {
        // Takes the hour from SchIndex and not from the box, so an hour the list cannot show is
        // written back unchanged.
        SchHour(g, i) = SchIndex[i];
        SchActive(g, i) = active[i]->Checked();
    }
    g.AutoSaveErrorHistoryByDaily = cbAutoErrHistSavingByDaily->Checked();
}

// Saves the groups one after the other and stops at the first reported failure. Groups saved
// before that stay saved: when SaveAppSettings fails, the port settings are already stored and
// SaveTestSettings is not tried.
bool TfrmSystemSetupForm::SaveGroups(TGlobalVariable& g)
{
    // Each saver shows its own box naming its group; the first that fails stops the OK before
    // the program ends, so what is not stored is still on the screen.
    if (!g.SaveSystemDirSettings()) return false;
    g.SaveActivationSettings();
    return g.SaveComPortSettings() && g.SaveAppSettings() && g.SaveTestSettings();
}

void TfrmSystemSetupForm::btnOKClick(vcl::TObject*)
{
    // The window may have been open while its user was logged off. It then closes with
    // SettingsSaved still false, so nothing is stored and the program goes on.
    if (!setup::CheckStillAllowed(*this)) {
        Close();
        return;
    }
    TGlobalVariable* g = Settings();
    if (!g) return;
    // False covers both a refusal because another step is waiting and a StoreAll that stopped; in
    // either case the window stays open with its entries.
    if (!setup::RunHeldSetupOk(kCaption, "system setup", [this, g] { return StoreAll(*g); }))
        return;
    // Saved only now, once the hold is lifted: a close pressed in its last box does not end the
    // program under the OK.
    SettingsSaved = true;
    // Must come after SettingsSaved is set, because FormClose reads it to decide whether the
    // program ends.
    Close();
}

// Runs inside the hold of btnOKClick and returns true only once the settings are on disk. The
// order matters: refusals and conversions first, then values into the settings, then the savers,
// then the audit lines and the flush. Each false leaves the window open.
bool TfrmSystemSetupForm::StoreAll(TGlobalVariable& g)
{
    if (RefusedWhileRunning()) return false;
    SoftwareValues v{};
    TapeScannerLimits tape{};
    std::vector<setupaudit::Item> items;
    try {
        // Every field is converted before the first line or value is written.
        v = ReadSoftware();
        tape = ReadTapeScannerLimits();
        items = AuditItems();
    } catch (const std::exception& e) {
        vcl::Dialogs::MessageBox(e.what(), kCaption, vcl::MB_OK | vcl::MB_ICONERROR);
        return false;
    }
    // Asked before the first Store step, so that a store that cannot be written leaves the
    // settings in memory as they were.
    if (!setup::CheckStoreWritable(kCaption)) return false;
    StoreDirectories(g);
    StoreSoftware(g, v);
    StoreAutoSendNoRead();
    StoreTesterPorts(g);
    StoreTapeScannerPorts(g);
    StoreReelChangerAndIXE(g);
    StoreTapeLength(g);
    StoreTcpClients();
    StoreTcpServer();
    // The savers are given no values, so what they write has to be in the settings object already;
    // that is why the Store steps above come first.
    if (!SaveGroups(g)) return false;
    StoreHandheld();
    // The CFT engine saves its own settings in this step, as the detape readers do in StoreDetape;
    // neither waits for a saver of the settings object.
    StoreCFT();
    StoreVision(g);
    if (!g.SaveVisionSettings()) return false;
    StoreDetape();
    // With no model selected the index is -1, and the stored scanner type is kept.
    if (grpScannerModel->ItemIndex() >= 0) g.TapeScannerType = grpScannerModel->ItemIndex();
    g.TapeScannerReadTimeout = std::uint16_t(tape.timeout);
    if (!g.SaveTapeSettings() || !g.SaveTapeScannerTimeout()) return false;
    StoreUnitID();
    // Read and converted at the top together with the timeout, so a bad entry here has already
    // stopped the OK before anything was stored.
    g.MaxErrorCountAllowableUponTapeBplError = std::uint16_t(tape.errorLimit);
    if (!g.SaveTapeBplErrorLimit() || !g.SaveAdvancedLifespanFeature()) return false;
    // The lines are written once every value is stored: a saver that fails (its box names its
    // group) leaves no line for a value it did not store.
    AuditChanges(items);
    return EndWithSettingsSaved();
}

// Goes through FormClose like the OK does, but with SettingsSaved false, so the program keeps
// running.
void TfrmSystemSetupForm::btnCancelClick(vcl::TObject*) { Close(); }

void TfrmSystemSetupForm::FormClose(vcl::TObject*, vcl::TCloseAction&)
{
    // A close by Cancel, by the window's own button or after a refused OK ends here; only a
    // completed OK goes on to the exit.
    if (!SettingsSaved) return;
    if (ExitHook)
        ExitHook();
    else if (StationMain())
        StationMain()->mnuExitClick(nullptr);
}

void TfrmSystemSetupForm::btnBackupClick(vcl::TObject*)
{
    // The backup carries the machine's whole settings out: only for the level still held.
    if (!setup::CheckStillAllowed(*this)) return;
    CRegistryBackup::Run();
}

// Turns the group's item into a bin count. Item 3 and no selection (-1) both fall to the default
// of 128.
int TfrmSystemSetupForm::ReportBinCountFromIndex(int index)
{
    switch (index) {
        case 0:
            return 20;
        case 1:
            return 32;
        case 2:
            return 64;
        case 4:
            return 256;
        default:
            return 128;
    }
}
// The inverse for the five listed counts: 64 gives item 2, and ReportBinCountFromIndex(2) gives 64
// again. A count not in the list shows as item 3, so 100 appears as 128 and is stored as 128 by an
// OK while the group is visible.
int TfrmSystemSetupForm::IndexFromReportBinCount(int count)
{
    switch (count) {
        case 20:
            return 0;
        case 32:
            return 1;
        case 64:
            return 2;
        case 256:
            return 4;
        default:
            return 3;
    }
}
