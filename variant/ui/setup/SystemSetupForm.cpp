/*
 * Builds the System Setup window from a list of design rows, loads its controls from the shared
 * settings object, and on OK writes the change audit and stores the values. The constructor
 * creates the controls; FormActivate then fills them and records what each audited box showed in
 * BeforeTexts. Serial ports and schedule hours are held in the working copies PortSettings and
 * PickedScheduleHour, which Store copies into the settings. StoreAll runs in a fixed order: refuse
 * while the machine runs, convert every number by building the audit items, write the audit,
 * store, then make the values durable. The restart that takes the new values is started from
 * FormClose through ExitAfterClose.
 */
#include "ui/setup/SystemSetupForm.h"

#include "core/GlobalVariable.h"
#include "dblink/BinBarcode.h"
#include "links/scan/ProcessBarcode.h"
#include "model/FlexiBin.h"
#include "platform/vcl/Design.h"
#include "platform/vcl/Dialogs.h"
#include "plc/PCPLC.h"
#include "plc/PLCTape.h"
#include "ui/setup/SetupLinks.h"
#include "ui/setup/SetupWindows.h"
#include "ui/setup/SystemSetupPages.h"

#include <cstdint>
#include <deque>
#include <exception>
#include <string>

TfrmSystemSetupForm* frmSystemSetupForm = nullptr;

namespace {

using F = TfrmSystemSetupForm;
using G = TGlobalVariable;
using setupaudit::Item;

// Serves as the window title and as the title of the message boxes, so both change together.
constexpr const char* kCaption = "System Setup";

// The pages in tab order: design name and caption.
const std::pair<const char*, const char*> kPages[23] = {
    {"ctlTabSystemDir", "System Dir"},
    {"ctlTabComTester", "PC-Tester (RS)"},
    {"ctlTabComTester2", "PC-Tester2 (RS)"},
    {"ctlTabTCPClient1", "PC-Tester (TCP Client)"},
    {"ctlTabTCPClient2", "PC-Tester2 (TCP Client)"},
    {"ctlTabTCPServer", "PC-Tester (TCP Settings)"},
    {"ctlTabQMTCPClient", "PC-Tester (QM TCP Client)"},
    {"ctlTabComTapeScanner", "PC-Scanner (TapeReel)"},
    {"ctlTabComDetapeScanner", "PC-Scanner (Detape)"},
    {"ctlTabVision", "PC-Vision (RS)"},
    {"ctlTabVisionTCP", "PC-Vision (TCP Client)"},
    {"ctlTabTemperatureController", "PC-TempControl (TapeReel)"},
    {"ctlTabVelmSECSGEM", "SECS/GEM"},
    {"ctlTabMachineStructure", "MC Structure (Module Position)"},
    {"ctlTabApp1", "MES"},
    {"ctlTabApp2", "IPCOMM"},
    {"ctlTabApp3", "Q Drive"},
    {"ctlTabSoftware", "Software Control"},
    {"ctlTabTapeLenCtrl", "Tape Length Control"},
    {"ctlTabIXE", "IXE"},
    {"ctlHandheldScanner", "Handheld Scanner"},
    {"ctlTabCFT", "CFT"},
    {"ctlTabBackupRestore", "Backup"},
};

// Only the length of this list is used: Store accepts a selected index from 0 to 5 before handing
// it to SetTesterType. The labels on screen come from a second list in the constructor, so a new
// type has to be added to both, at the same position.
constexpr const char* kTesterTypes[] = {"Def", "MC", "ZT", "IS", "Ae", "QM"};

// The settings behind the pages, by device or station index.
ComPortSetting G::*const kPorts[13] = {
    &G::ComPortTesterNo1,  &G::ComPortTesterNo2,  &G::ComPortTesterNo3,  &G::ComPortTesterNo4,
    &G::ComPortTesterNo5,  &G::ComPortTesterNo6,  &G::ComPortScannerNo1, &G::ComPortScannerNo2,
    &G::ComPortScannerNo3, &G::ComPortScannerNo4, &G::ComPortScannerNo5, &G::ComPortScannerNo6,
    &G::ComPortIXE};
// In the six-entry tables slot 0 belongs to station 1 and slot 5 to station 6. They are read with
// the same loop index as the control arrays, so a changed order would tie a station's control to
// another station's setting.
bool G::*const kTesterActive[6] = {&G::ActivateTesterNo1, &G::ActivateTesterNo2,
                                   &G::ActivateTesterNo3, &G::ActivateTesterNo4,
                                   &G::ActivateTesterNo5, &G::ActivateTesterNo6};
bool G::*const kScannerActive[6] = {&G::ActivateScanner1, &G::ActivateScanner2,
                                    &G::ActivateScanner3, &G::ActivateScanner4,
                                    &G::ActivateScanner5, &G::ActivateScanner6};
int G::*const kTapeLimit[6] = {&G::TapeLengthLimitTS1, &G::TapeLengthLimitTS2,
                               &G::TapeLengthLimitTS3, &G::TapeLengthLimitTS4,
                               &G::TapeLengthLimitTS5, &G::TapeLengthLimitTS6};
int G::*const kCTapeLimit[6] = {&G::CTapeLengthLimitTS1, &G::CTapeLengthLimitTS2,
                                &G::CTapeLengthLimitTS3, &G::CTapeLengthLimitTS4,
                                &G::CTapeLengthLimitTS5, &G::CTapeLengthLimitTS6};
int G::*const kSchHour[3] = {&G::AutoErrorHistorySaveSchA, &G::AutoErrorHistorySaveSchB,
                             &G::AutoErrorHistorySaveSchC};
bool G::*const kSchActive[3] = {&G::SchAActivate, &G::SchBActivate, &G::SchCActivate};

// The result-only switches of testers 1, 3, 5 and 6 (none for 2 and 4).
bool CFlexiBin::*const kResultOnly[6] = {
    &CFlexiBin::ActivateTester1ForTestResultOnly, nullptr,
    &CFlexiBin::ActivateTester3ForTestResultOnly, nullptr,
    &CFlexiBin::ActivateTester5ForTestResultOnly, &CFlexiBin::ActivateTester6ForTestResultOnly};
// Matches kResultOnly slot for slot. The null entries of stations 2 and 4 must never be called;
// Store avoids them because its array of check boxes is null at the same two indices.
void (CFlexiBin::*const kSetResultOnly[6])(bool) = {
    &CFlexiBin::SetActivateTester1ForTestResultOnly,
    nullptr,
    &CFlexiBin::SetActivateTester3ForTestResultOnly,
    nullptr,
    &CFlexiBin::SetActivateTester5ForTestResultOnly,
    &CFlexiBin::SetActivateTester6ForTestResultOnly};

// ---- The audit lines' frames ----

// A frame kept for the run: the items hold their patterns as plain pointers.
const char* Keep(std::string pattern)
{
    // A deque leaves its existing elements where they are when one is appended, so pointers from
    // c_str() stay valid. A vector could move its strings while growing, and the pointers already
    // given out would dangle.
    static std::deque<std::string> kept;
    // Equal patterns share one entry. The list therefore stops growing once each distinct text has
    // been asked for, however many times OK builds the audit again.
    for (const std::string& p : kept)
        if (p == pattern) return p.c_str();
    return kept.emplace_back(std::move(pattern)).c_str();
}

// "<stamp>, <staff>, <operator>, System Setup (<caption>): "<item> ", Before: "<b>", After:
// "<a>"": `conv` the conversion of Before and After; `item` what stands between "): " and
// ", Before" where a page's line deviates.
const char* Frame(const std::string& caption, const char* conv, const std::string& item = "")
{
    // Held as a std::string so that the joins below are string concatenations. The caption becomes
    // part of the pattern itself, so a percent sign in it would be read as a conversion.
    const std::string c = conv;
    // Example: caption "IXE" with "%d" and no special item gives the pattern %s, %s, %s, System
    // Setup (IXE): "%s ", Before: "%d", After: "%d". A given `item` replaces the quoted "%s " part
    // as a whole, so it has to bring its own quotes and its own %s.
    return Keep("%s, %s, %s, System Setup (" + caption +
                "): " + (item.empty() ? std::string("\"%s \"") : item) + ", Before: \"" + c +
                "\", After: \"" + c + "\"");
}

const char* TextFrame(const std::string& caption) { return Frame(caption, "%s"); }
const char* NumberFrame(const std::string& caption) { return Frame(caption, "%d"); }

// Gives the text of the selected item, or an empty string when nothing is selected (index -1) or
// the index lies outside the list. It supplies both the Before text taken on activation and the
// After text taken on OK, so the two are comparable.
AnsiString ItemText(const vcl::TRadioGroup* group)
{
    const int i = group->ItemIndex();
    return i >= 0 && i < group->Items()->Count() ? group->Items()->Strings(i) : AnsiString();
}

// A stored index into a radio group: beyond its last item, the last.
void SelectRadio(vcl::TRadioGroup* group, int index)
{
    // With six items a stored 9 selects index 5 and a stored 2 stays 2. A negative index passes
    // through unchanged, and a group without items gets -1 for any index from 0 up.
    const int count = group->Items()->Count();
    group->setItemIndex(index >= count ? count - 1 : index);
}

// A column count of 1 leaves the group's own setting untouched. Callers read the selected index
// back as the stored value, so the order of the items is part of the data and not just of the
// layout.
void AddRadioItems(vcl::TRadioGroup& group, std::initializer_list<const char*> items, int columns)
{
    for (const char* item : items) group.Items()->Add(item);
    if (columns > 1) group.setColumns(columns);
}

}  // namespace

// All rows are collected first and Build creates the controls from them in one go. A row names its
// parent by text in In(), so that text has to match the parent's own name exactly; a # stands for
// the station digit, which lets one row description cover several stations.
TfrmSystemSetupForm::TfrmSystemSetupForm(vcl::TComponent* owner) : vcl::TForm(owner)
{
    using namespace vcl;
    using systemsetup::FillSerialBox;
    std::vector<design::Row<F>> rows;
    setuppages::AddOkCancelPanel(rows);
    rows.push_back(VCL_ROW(ctlTabSystemSetup).Align(alClient));
    // The position in kPages is also the slot in Pages. FormActivate opens slot 0 and the three
    // application tabs are addressed as slots 14 to 16, so inserting a page in the middle shifts
    // those numbers.
    for (size_t i = 0; i < std::size(kPages); ++i)
        rows.push_back(design::MakeSlotRow<TTabSheet>(&F::Pages, i, kPages[i].first)
                           .In("ctlTabSystemSetup")
                           .Caption(kPages[i].second));

    // System Dir.
    const char* const dirLabels[] = {"Tester 1 Test Dir", "Tester 2 Test Dir", "Tester 1 Cal Dir",
                                     "Tester 2 Cal Dir"};
    // The four arrays from here on run in parallel with the labels above: entry i of each belongs
    // to the same line of the page. Reordering one alone would put an edit under a wrong label or
    // a wrong control name.
    TEdit* F::*const dirs[] = {&F::txtEditSystemTesterNo1Dir, &F::txtEditSystemTesterNo2Dir,
                               &F::txtEditSystemTesterNo1DirCal, &F::txtEditSystemTesterNo2DirCal};
    const char* const dirNames[] = {"txtEditSystemTesterNo1Dir", "txtEditSystemTesterNo2Dir",
                                    "txtEditSystemTesterNo1DirCal", "txtEditSystemTesterNo2DirCal"};
    TEdit* F::*const masks[] = {&F::txtEditTesterNo1Mask, &F::txtEditTesterNo2Mask,
                                &F::txtEditTesterNo1MaskCal, &F::txtEditTesterNo2MaskCal};
    const char* const maskNames[] = {"txtEditTesterNo1Mask", "txtEditTesterNo2Mask",
                                     "txtEditTesterNo1MaskCal", "txtEditTesterNo2MaskCal"};
    for (int i = 0; i < 4; ++i) {
        // Lines are 36 pixels apart: the first starts at 16, the fourth at 16 + 36 * 3 = 124. The
        // label sits 4 pixels lower so that its text lines up with the edit beside it.
        const int top = 16 + 36 * i;
        rows.push_back(design::MakeRow<TLabel, F>(("lblSystemDir" + std::to_string(i + 1)).c_str())
                           .In("ctlTabSystemDir")
                           .Caption(dirLabels[i])
                           .Bounds(12, top + 4, 120, 18));
        rows.push_back(design::MakeMemberRow<TEdit>(dirs[i], dirNames[i])
                           .In("ctlTabSystemDir")
                           .Bounds(140, top, 420, 24));
        rows.push_back(design::MakeMemberRow<TEdit>(masks[i], maskNames[i])
                           .In("ctlTabSystemDir")
                           .Bounds(580, top, 60, 24)
                           .Init([](TEdit& e) { e.setMaxLength(4); }));
    }

    // The serial boxes of a device: five rows over its digits.
    auto serialRows = [&](auto portMember, auto baudMember, auto dataMember, auto parityMember,
                          auto stopMember, const char* kind, const char* parent, int first,
                          int last, int offset) {
        // One kind of serial box: the member array that receives the controls, the word used in
        // their names, the kind number given to FillSerialBox, and the vertical position inside
        // the device's group.
        struct Box {
            std::array<TComboBox*, 6> F::*member;
            const char* what;
            int box, top;
        };
        // The rows follow the order port, baud rate, data bits, parity, stop bits. The same order
        // is used in SerialBoxes_, in the audit names and in the frame arrays.
        const Box boxes[] = {{portMember, "ComPort", systemsetup::kPortBox, 20},
                             {baudMember, "BaudRate", systemsetup::kBaudBox, 48},
                             {dataMember, "DataBits", systemsetup::kDataBitsBox, 76},
                             {parityMember, "Parity", systemsetup::kParityBox, 104},
                             {stopMember, "StopBits", systemsetup::kStopBitsBox, 132}};
        for (const Box& b : boxes) {
            // For the testers the first box gives "cmbComboComPortTesterNo#", which becomes
            // cmbComboComPortTesterNo1 for station 1. These names matter beyond the layout,
            // because BeforeTexts is keyed by them.
            const std::string name = std::string("cmbCombo") + b.what + kind + "#";
            rows.push_back(design::MakeOffsetRows(b.member, Keep(name), first, last, offset)
                               .In(parent)
                               .Bounds(90, b.top, 110, 24)
                               .Init(FillSerialBox(b.box))
                               .OnClick(&F::SerialBoxClick));
        }
    };

    // PC-Tester (RS) and PC-Tester2 (RS).
    for (const auto& [page, first, last] :
         {std::tuple{"ctlTabComTester", 1, 4}, std::tuple{"ctlTabComTester2", 5, 6}}) {
        // Two pages share one control array: digits 1 to 4 go on the first page, 5 and 6 on the
        // second. The lambda takes its own copy of `first`, since it is used when the controls are
        // built, after this loop has ended, and a structured binding cannot be captured by name in
        // C++17.
        rows.push_back(
            design::MakeOffsetRows(&F::grpTesterStation, "grpTesterStation#", first, last, 1)
                .In(page)
                .Caption("Tester Station No.#")
                .Init([first = first](TGroupBox& g, int n) {
                    // Places the groups two across, counted from the page's first station. Station
                    // 4 on the first page has n - first = 3, so it lands at x = 8 + 380 = 388 and
                    // y = 8 + 250 = 258; station 5 starts its own page at 8, 8.
                    g.SetBounds(8 + 380 * ((n - first) % 2), 8 + 250 * ((n - first) / 2), 370, 240);
                }));
    }
    serialRows(&F::cmbComboComPortTesterNo, &F::cmbComboBaudRateTesterNo,
               &F::cmbComboDataBitsTesterNo, &F::cmbComboParityTesterNo,
               &F::cmbComboStopBitsTesterNo, "TesterNo", "grpTesterStation#", 1, 6, 1);
    // Stations 5 and 6 have this box too, but hidden. It is still loaded, audited and stored like
    // the others, so their stored activation is carried through an OK.
    rows.push_back(VCL_ROWS(chkActivateTesterNo, "chkActivateTesterNo#", 1, 6)
                       .In("grpTesterStation#")
                       .Caption("Activate Tester#")
                       .Bounds(220, 20, 140, 22)
                       .Init([](TCheckBox& c, int n) { c.setVisible(n <= 4); }));
    // The position of an item is the type number that Links.TesterType reports and
    // Links.SetTesterType receives. New types belong at the end, otherwise existing numbers would
    // select another label.
    rows.push_back(VCL_ROWS(rgTesterType, "rgTester#Type", 1, 6)
                       .In("grpTesterStation#")
                       .Caption("Tester Type")
                       .Bounds(8, 160, 354, 46)
                       .Init([](TRadioGroup& g) {
                           AddRadioItems(g, {"Def", "MC", "ZT", "IS", "Ae", "QM"}, 5);
                       }));
    // Result-only boxes exist for stations 1, 3, 5 and 6. The stations that have one must agree
    // with the non-null entries of kResultOnly and kSetResultOnly, since loading, audit and
    // storing go through those tables with the same index.
    rows.push_back(VCL_ROW(cbActivateTester1ForTestResultOnly)
                       .In("grpTesterStation1")
                       .Caption("Activate Tester1 RS232 Result Only (Ex.Box1)")
                       .Bounds(8, 212, 354, 22));
    rows.push_back(VCL_ROW(cbActivateTester3ForTestResultOnly)
                       .In("grpTesterStation3")
                       .Caption("Activate Tester3 RS232 Result Only (Ex.Box2)")
                       .Bounds(8, 212, 354, 22));
    rows.push_back(VCL_ROW(cbActivateTester5ForTestResultOnly)
                       .In("grpTesterStation5")
                       .Caption("Activate Tester5 RS232 Result Only (Ex.Box3)")
                       .Bounds(8, 212, 354, 22));
    rows.push_back(VCL_ROW(cbActivateTester6ForTestResultOnly)
                       .In("grpTesterStation6")
                       .Caption("Activate Tester6 RS232 Result Only (Ex.Box4)")
                       .Bounds(8, 212, 354, 22));

    // PC-Scanner (TapeReel).
    rows.push_back(VCL_ROWS(grpScanner, "grpScanner#", 1, 6)
                       .In("ctlTabComTapeScanner")
                       .Caption("Scanner No.#")
                       .Init([](TGroupBox& g, int n) {
                           // Three groups in a row: scanner 5 has n - 1 = 4, so column 1 and row
                           // 1, which gives x = 8 + 250 = 258 and y = 8 + 200 = 208.
                           g.SetBounds(8 + 250 * ((n - 1) % 3), 8 + 200 * ((n - 1) / 3), 240, 190);
                       }));
    serialRows(&F::cmbComboComPortScannerNo, &F::cmbComboBaudRateScannerNo,
               &F::cmbComboDataBitsScannerNo, &F::cmbComboParityScannerNo,
               &F::cmbComboStopBitsScannerNo, "ScannerNo", "grpScanner#", 1, 6, 1);
    rows.push_back(VCL_ROWS(chkScanner, "chkScanner#", 1, 6)
                       .In("grpScanner#")
                       .Caption("Activate")
                       .Bounds(90, 160, 120, 22));
    rows.push_back(
        VCL_ROW(grpScannerModel)
            .In("ctlTabComTapeScanner")
            .Caption("Scanner Model ")
            .Bounds(8, 412, 360, 90)
            .Init([](TRadioGroup& g) {
                // The selected index is stored directly as TapeScannerType, 0 to 2 in this order.
                AddRadioItems(g, {"Microscan MS-860", "Microscan QX-870", "HoneyWell VuQuest"}, 1);
            }));
    rows.push_back(
        VCL_ROW(grpAutoSendNoRead)
            .In("ctlTabComTapeScanner")
            .Caption("Barcode Scanner Type")
            .Bounds(380, 412, 360, 90)
            .Init([](TRadioGroup& g) {
                // The second item means that auto send is on: both the audit and Store test for
                // index 1, and FillTapeScanners selects 1 or 0 from the processor's switch.
                // Swapping the two texts would reverse the setting.
                AddRadioItems(
                    g, {"No auto send NOREAD (old models)", "Auto send NOREAD (MS860 only)"}, 1);
            }));

    // MES, IPCOMM, Q Drive.
    TEdit* F::*const apps[] = {&F::txtApp1, &F::txtApp2, &F::txtApp3};
    for (int i = 0; i < 3; ++i) {
        const std::string n = std::to_string(i + 1);
        // Slots 14, 15 and 16 of kPages are ctlTabApp1, ctlTabApp2 and ctlTabApp3, so edit i lands
        // on the page of the same number.
        rows.push_back(design::MakeRow<TLabel, F>(Keep("lblApp" + n))
                           .In(kPages[14 + i].first)
                           .Caption("Target :")
                           .Bounds(12, 20, 60, 18));
        rows.push_back(design::MakeMemberRow<TEdit>(apps[i], Keep("txtApp" + n))
                           .In(kPages[14 + i].first)
                           .Bounds(80, 16, 480, 24));
    }
    rows.push_back(VCL_ROW(btnMES)
                       .In("ctlTabApp1")
                       .Caption("Search")
                       .Bounds(580, 14, 90, 28)
                       .OnClick(&F::btnMESClick));
    rows.push_back(VCL_ROW(btnSearchApp2)
                       .In("ctlTabApp2")
                       .Caption("Search")
                       .Bounds(580, 14, 90, 28)
                       .OnClick(&F::btnSearchApp2Click));
    rows.push_back(VCL_ROW(btnSearchApp3)
                       .In("ctlTabApp3")
                       .Caption("Search")
                       .Bounds(580, 14, 90, 28)
                       .OnClick(&F::btnSearchApp3Click));
    rows.push_back(VCL_ROW(ctlOpenDialog1));

    // Software Control.
    rows.push_back(VCL_ROW(grpScanRate)
                       .In("ctlTabSoftware")
                       .Caption("Tape Stations Scanner")
                       .Bounds(8, 8, 240, 60));
    rows.push_back(VCL_ROW(txtScanRate).In("grpScanRate").Bounds(110, 22, 100, 24));
    rows.push_back(VCL_ROW(grpQASampleValue)
                       .In("ctlTabSoftware")
                       .Caption("QA Tape Sample Quantity")
                       .Bounds(8, 76, 240, 90));
    rows.push_back(VCL_ROW(txtSampleQty).In("grpQASampleValue").Bounds(110, 22, 100, 24));
    rows.push_back(VCL_ROW(cbAutoQASampleEveryReel)
                       .In("grpQASampleValue")
                       .Caption("Auto Activate for Every Reel")
                       .Bounds(12, 56, 220, 22));
    rows.push_back(VCL_ROW(gpScannerIntervalExpire)
                       .In("ctlTabSoftware")
                       .Caption("Scanner Interval Expire")
                       .Bounds(8, 176, 240, 180));
    // These captions are only the starting text. FillTapeScanners appends the expire quantity for
    // stations that are active and have a processor; other labels keep the text they have.
    rows.push_back(VCL_ROWS(lblScanner, "lblScanner#", 1, 6)
                       .In("gpScannerIntervalExpire")
                       .Caption("Scanner #: ")
                       .Init([](TLabel& l, int n) { l.SetBounds(12, 24 * n, 200, 18); }));
    rows.push_back(VCL_ROW(grpAutoErrorHistory)
                       .In("ctlTabSoftware")
                       .Caption("Auto Error Histroy Saving")
                       .Bounds(260, 8, 300, 160));
    TLabel* F::*const schLabels[] = {&F::Label11, &F::Label12, &F::Label13};
    TComboBox* F::*const schCombos[] = {&F::cbAutoErrorHistorySaveSchA,
                                        &F::cbAutoErrorHistorySaveSchB,
                                        &F::cbAutoErrorHistorySaveSchC};
    TCheckBox* F::*const schBoxes[] = {&F::chSchAActivate, &F::chSchBActivate, &F::chSchCActivate};
    void (F::*const schClicks[])(TObject*) = {&F::cbAutoErrorHistorySaveSchAClick,
                                              &F::cbAutoErrorHistorySaveSchBClick,
                                              &F::cbAutoErrorHistorySaveSchCClick};
    for (int i = 0; i < 3; ++i) {
        // Index 1 gives "B", from which the names cbAutoErrorHistorySaveSchB and chSchBActivate
        // are made, while the label is numbered instead: Label12. The arrays above have to stay in
        // the order A, B, C to match.
        const std::string abc(1, char('A' + i));
        const int top = 22 + 30 * i;
        rows.push_back(
            design::MakeMemberRow<TLabel>(schLabels[i], Keep("Label1" + std::to_string(i + 1)))
                .In("grpAutoErrorHistory")
                .Caption(("Schedule " + abc).c_str())
                .Bounds(12, top + 4, 70, 18));
        rows.push_back(
            design::MakeMemberRow<TComboBox>(schCombos[i], Keep("cbAutoErrorHistorySaveSch" + abc))
                .In("grpAutoErrorHistory")
                .Bounds(90, top, 80, 24)
                .Init([](TComboBox& c) {
                    // The 24 items stand for the hours 0 to 23 in order, so an item's index is the
                    // hour itself. FillSchedules selects by the stored hour and SchClick takes the
                    // index back as the hour without a conversion.
                    for (int h = 0; h < 24; ++h) c.Items()->Add(systemsetup::Hour(h));
                })
                .OnClick(schClicks[i]));
        rows.push_back(
            design::MakeMemberRow<TCheckBox>(schBoxes[i], Keep("chSch" + abc + "Activate"))
                .In("grpAutoErrorHistory")
                .Caption("Activate")
                .Bounds(190, top + 2, 90, 22));
    }
    rows.push_back(VCL_ROW(cbAutoErrHistSavingByDaily)
                       .In("grpAutoErrorHistory")
                       .Caption("Enable Auto Error History Saving (Daily)")
                       .Bounds(12, 120, 280, 22)
                       .OnClick(&F::cbAutoErrHistSavingByDailyClick));

    // Tape Length Control.
    rows.push_back(VCL_ROW_OF(TGroupBox, "grpTapeLengthLimit")
                       .In("ctlTabTapeLenCtrl")
                       .Caption("Tape Stations' Tape Length Limit Control")
                       .Bounds(8, 8, 300, 220));
    rows.push_back(VCL_ROW_OF(TGroupBox, "grpCTapeLengthLimit")
                       .In("ctlTabTapeLenCtrl")
                       .Caption("Tape Stations' Cover Tape Length Limit Control")
                       .Bounds(320, 8, 300, 260));
    for (int n = 1; n <= 6; ++n) {
        const std::string d = std::to_string(n);
        // Six lines, 30 pixels apart: station 1 at 24, station 6 at 24 + 150 = 174. The conversion
        // factor below the cover-tape lines starts at 204, so a seventh line would land on it.
        const int top = 24 + 30 * (n - 1);
        // The first label is named lblLimitTS1, the others lblLimit2 to lblLimit6. The slot in
        // lblLimit is n - 1 in each case, so code that goes through the array does not notice the
        // difference in names.
        rows.push_back(design::MakeSlotRow<TLabel>(&F::lblLimit, size_t(n - 1),
                                                   n == 1 ? "lblLimitTS1" : Keep("lblLimit" + d))
                           .In("grpTapeLengthLimit")
                           .Caption(("Length Limit for TS" + d).c_str())
                           .Bounds(12, top + 4, 140, 18));
        rows.push_back(design::MakeSlotRow<TEdit>(&F::txtTapeLengthLimitTS, size_t(n - 1),
                                                  Keep("txtTapeLengthLimitTS" + d))
                           .In("grpTapeLengthLimit")
                           .Bounds(160, top, 100, 24));
        rows.push_back(
            design::MakeSlotRow<TLabel>(&F::lblLimitCTTS, size_t(n - 1), Keep("lblLimitCTTS" + d))
                .In("grpCTapeLengthLimit")
                .Caption(("Length Limit for TS" + d).c_str())
                .Bounds(12, top + 4, 140, 18));
        rows.push_back(design::MakeSlotRow<TEdit>(&F::txtCTapeLengthLimitTS, size_t(n - 1),
                                                  Keep("txtCTapeLengthLimitTS" + d))
                           .In("grpCTapeLengthLimit")
                           .Bounds(160, top, 100, 24));
    }
    rows.push_back(VCL_ROW(lblCTConversion)
                       .In("grpCTapeLengthLimit")
                       .Caption("Conversion Factor")
                       .Bounds(12, 208, 140, 18));
    rows.push_back(VCL_ROW(txtCTConversion).In("grpCTapeLengthLimit").Bounds(160, 204, 100, 24));

    // IXE.
    rows.push_back(
        VCL_ROW_OF(TGroupBox, "grpIXE").In("ctlTabIXE").Caption("IXE").Bounds(8, 8, 240, 190));
    // The position in this table is also the kind number passed to FillSerialBox and sets the
    // height of the box: stop bits is entry 4, at 20 + 28 * 4 = 132. An entry moved here would be
    // filled with another box's choices.
    const std::pair<TComboBox * F::*, const char*> ixe[] = {
        {&F::cmbComboComPortIXE, "cmbComboComPortIXE"},
        {&F::cmbComboBaudRateIXE, "cmbComboBaudRateIXE"},
        {&F::cmbComboDataBitsIXE, "cmbComboDataBitsIXE"},
        {&F::cmbComboParityIXE, "cmbComboParityIXE"},
        {&F::cmbComboStopBitsIXE, "cmbComboStopBitsIXE"}};
    for (int k = 0; k < 5; ++k)
        rows.push_back(design::MakeMemberRow<TComboBox>(ixe[k].first, ixe[k].second)
                           .In("grpIXE")
                           .Bounds(90, 20 + 28 * k, 110, 24)
                           .Init(FillSerialBox(k))
                           .OnClick(&F::SerialBoxClick));
    rows.push_back(
        VCL_ROW(chkActivateIXE).In("grpIXE").Caption("Activate IXE").Bounds(90, 160, 120, 22));

    // CFT.
    systemsetup::AddCFTRows(rows, {"20", "32", "64", "128"});

    // Backup.
    rows.push_back(
        VCL_ROW(lblBackupRestoreInformation)
            .In("ctlTabBackupRestore")
            .Caption("Attention: This will backup KAVRON Registry to \"D:\\KAVRONBackup\"")
            .Bounds(12, 16, 600, 18));
    rows.push_back(VCL_ROW(lblBackupRestoreInformation2)
                       .In("ctlTabBackupRestore")
                       .Caption("Ensure Drive D exist and make sure you have correct settings in "
                                "KAVRON before proceed !!")
                       .Bounds(12, 40, 600, 18));

    // These helpers append to the same list, so their controls are created together with the rest.
    // They have to run before Build; a row added afterwards would have no effect.
    AddTcpRows(rows);
    AddDeviceRows(rows);
    AddBackupRows(rows);

    // The control members receive their objects in this call. Code that touches a control, such as
    // the copying of the box pointers below, therefore has to come after it.
    Build(*this,
          FormRow("frmSystemSetupForm")
              .Caption(kCaption)
              .Bounds(200, 100, 784, 612)
              .Position(poScreenCenter),
          rows);

    // Gathers the boxes into one table by device number: 0 to 5 the testers, 6 to 11 the tape
    // scanners, kIXE the last. PortSettings and kPorts use the same numbers, which lets filling,
    // clicking and auditing treat all devices alike. Only the pointers are copied; the named
    // members refer to the same controls.
    for (int i = 0; i < 6; ++i) {
        TComboBox* const tester[5] = {cmbComboComPortTesterNo[i], cmbComboBaudRateTesterNo[i],
                                      cmbComboDataBitsTesterNo[i], cmbComboParityTesterNo[i],
                                      cmbComboStopBitsTesterNo[i]};
        TComboBox* const scanner[5] = {cmbComboComPortScannerNo[i], cmbComboBaudRateScannerNo[i],
                                       cmbComboDataBitsScannerNo[i], cmbComboParityScannerNo[i],
                                       cmbComboStopBitsScannerNo[i]};
        std::copy(std::begin(tester), std::end(tester), SerialBoxes_[i]);
        std::copy(std::begin(scanner), std::end(scanner), SerialBoxes_[6 + i]);
    }
    TComboBox* const ixeBoxes[5] = {cmbComboComPortIXE, cmbComboBaudRateIXE, cmbComboDataBitsIXE,
                                    cmbComboParityIXE, cmbComboStopBitsIXE};
    std::copy(std::begin(ixeBoxes), std::end(ixeBoxes), SerialBoxes_[kIXE]);
    CreateTcpPages();
}

TfrmSystemSetupForm::~TfrmSystemSetupForm() = default;

// Maps a device number to its port setting and returns a reference, so an assignment to the result
// changes the settings object itself. The number is not checked and must lie within the 13 entries
// of kPorts.
ComPortSetting& TfrmSystemSetupForm::Stored(TGlobalVariable& g, int device) const
{
    return g.*kPorts[device];
}

// ---- Activation ----

void TfrmSystemSetupForm::FormActivate(vcl::TObject*)
{
    // Cleared on each activation so that the mark of an earlier OK cannot make a later Cancel end
    // the program.
    ExitAfterClose = false;
    ctlTabSystemSetup->setActivePage(Pages[0]);
    TGlobalVariable* g = Links.Settings;
    // Without a settings object the controls keep what they show. AuditItems and StoreAll also
    // stop on a missing object, so nothing can be stored from such a window.
    if (!g) return;
    FillSoftware(*g);
    FillDirectories(*g);
    FillTcpClients();
    // Device by device: the serial boxes, then the device's own switches.
    vcl::TCheckBox* const resultOnly[6] = {
        cbActivateTester1ForTestResultOnly, nullptr,
        cbActivateTester3ForTestResultOnly, nullptr,
        cbActivateTester5ForTestResultOnly, cbActivateTester6ForTestResultOnly};
    for (int i = 0; i < 6; ++i) {
        FillSerialDevice(*g, i);
        chkActivateTesterNo[size_t(i)]->setChecked(g->*kTesterActive[i]);
        // Read from the FlexiBin object and not from the settings. Stations 2 and 4 have no such
        // box, and without the link the box stays as it is.
        if (resultOnly[i] && Links.FlexiBin)
            resultOnly[i]->setChecked(Links.FlexiBin->*kResultOnly[i]);
    }
    for (int i = 0; i < 6; ++i) {
        FillSerialDevice(*g, 6 + i);
        chkScanner[size_t(i)]->setChecked(g->*kScannerActive[i]);
    }
    FillSerialDevice(*g, kIXE);
    chkActivateIXE->setChecked(g->ActivateIXE);
    for (int i = 0; i < 6; ++i) {
        txtTapeLengthLimitTS[size_t(i)]->setText(std::to_string(g->*kTapeLimit[i]));
        txtCTapeLengthLimitTS[size_t(i)]->setText(std::to_string(g->*kCTapeLimit[i]));
    }
    txtCTConversion->setText(std::to_string(g->CTConversion));
    for (int n = 1; n <= 6; ++n) {
        vcl::TRadioGroup* type = rgTesterType[size_t(n - 1)];
        if (Links.TesterType) SelectRadio(type, Links.TesterType(n));
        // Taken after SelectRadio, so the Before text is what the operator saw, including the case
        // where a number that was too large had been brought down to the last item.
        BeforeTexts[type->Name()] = ItemText(type);
    }
    FillCFT();
    FillTapeScanners(*g);
    FillSchedules(*g);
    FillTcpPages(*g);
    FillDevicePages(*g);
}

void TfrmSystemSetupForm::FillSoftware(TGlobalVariable& g)
{
    // Shows the stored rate as it is, even one below 100; the lower limit is applied only on OK.
    txtScanRate->setText(std::to_string(g.ScanRate));
    txtSampleQty->setText(std::to_string(g.QASampleValue));
    // The soft PLC counts the QA sample from the value in force; a stored value its word cannot
    // hold (an edited registry) is not sent cut down to another quantity.
    if (Links.Tape && g.QASampleValue >= 0 && g.QASampleValue <= kMaxQASampleQty)
        Links.Tape->SetQASampleQty(std::uint16_t(g.QASampleValue));
    cbAutoQASampleEveryReel->setChecked(g.QASampleEveryReel);
}

void TfrmSystemSetupForm::FillSerialDevice(TGlobalVariable& g, int device)
{
    AnsiString shown[5];
    // Fills the five boxes from the stored setting and returns the texts they show in `shown`, in
    // the order of SerialBoxes_.
    systemsetup::FillSerialBoxes(Stored(g, device), SerialBoxes_[device], shown);
    // A stored port that is no item shows "COM1" but stays in force until a port is picked.
    PortSettings[size_t(device)] = Stored(g, device);
    // Keyed by control name, so the names must be unique in the whole form. AddSerialItems looks
    // the texts up by the same names when OK is pressed.
    for (int k = 0; k < 5; ++k) BeforeTexts[SerialBoxes_[device][k]->Name()] = shown[k];
}

void TfrmSystemSetupForm::FillTapeScanners(TGlobalVariable& g)
{
    SelectRadio(grpScannerModel, g.TapeScannerType);
    for (int n = 1; n <= 6; ++n) {
        // Stations that are switched off or have no processor are passed over and do not influence
        // the auto-send group. If stations 1 and 4 are active and only station 1 sends
        // automatically, the group ends up showing item 0, from station 4. OK then gives that one
        // choice to every station that has a processor.
        if (!(g.*kScannerActive[n - 1]) || !Links.ScanProcessor) continue;
        const CProcessBarcode* processor = Links.ScanProcessor(n);
        if (!processor) continue;
        lblScanner[size_t(n - 1)]->setCaption("Scanner " + std::to_string(n) + ": " +
                                              std::to_string(processor->ScanExpireQty()));
        // The last such station decides what the group shows.
        grpAutoSendNoRead->setItemIndex(processor->AutoSendNoRead() ? 1 : 0);
        BeforeTexts[grpAutoSendNoRead->Name()] = ItemText(grpAutoSendNoRead);
        BeforeTexts[grpScannerModel->Name()] = ItemText(grpScannerModel);
    }
}

void TfrmSystemSetupForm::FillSchedules(TGlobalVariable& g)
{
    vcl::TComboBox* const combos[3] = {cbAutoErrorHistorySaveSchA, cbAutoErrorHistorySaveSchB,
                                       cbAutoErrorHistorySaveSchC};
    vcl::TCheckBox* const boxes[3] = {chSchAActivate, chSchBActivate, chSchCActivate};
    for (int i = 0; i < 3; ++i) {
        // Keeps the stored number itself and not the combo's selection. An hour for which the
        // combo has no item is thus written back unchanged unless the operator picks another one.
        PickedScheduleHour[size_t(i)] = g.*kSchHour[i];
        combos[i]->setItemIndex(g.*kSchHour[i]);
        BeforeTexts[combos[i]->Name()] = combos[i]->Text();
        // The schedule ticks are set before the daily switch on purpose: the clearing that a
        // change of that switch sets off then has the last word. In the reverse order the stored
        // ticks would come back after it.
        boxes[i]->setChecked(g.*kSchActive[i]);
    }
    // Its change takes the three schedules off, as a click does.
    cbAutoErrHistSavingByDaily->setChecked(g.AutoSaveErrorHistoryByDaily);
}

// ---- Clicks ----

void TfrmSystemSetupForm::SerialBoxClick(vcl::TObject* Sender)
{
    // One handler serves all 65 serial boxes, five for each of 13 devices.
    TGlobalVariable* g = Links.Settings;
    if (!g) return;
    // The sender is offered to one device after another, and the first for which ClickSerialBox
    // returns true ends the search. The working copy in PortSettings is handed over along with the
    // stored setting; Store later copies the working one into the settings.
    for (int d = 0; d < 13; ++d)
        if (systemsetup::ClickSerialBox(Sender, SerialBoxes_[d], Stored(*g, d),
                                        PortSettings[size_t(d)], 0))
            return;
}

void TfrmSystemSetupForm::SchClick(int i, vcl::TComboBox* combo)
{
    // A combo without a selection reports -1, which would not be an hour, so it counts as 0.
    PickedScheduleHour[size_t(i)] = combo->ItemIndex() < 0 ? 0 : combo->ItemIndex();
}

void TfrmSystemSetupForm::cbAutoErrHistSavingByDailyClick(vcl::TObject*)
{
    // Runs for any click on the daily switch, whether it was ticked or cleared: in both cases the
    // three schedules end up off and have to be ticked again if they are wanted.
    chSchAActivate->setChecked(false);
    chSchBActivate->setChecked(false);
    chSchCActivate->setChecked(false);
}

// ---- The change audit ----

std::vector<Item> TfrmSystemSetupForm::AuditItems() const
{
    // Builds one item per audited value, including values that have not changed. The current
    // values are read from the live settings and links, so this has to run before Store overwrites
    // them. A text that cannot be converted leaves by an exception, which StoreAll catches while
    // nothing has been written yet.
    std::vector<Item> items;
    TGlobalVariable* g = Links.Settings;
    if (!g) return items;
    AddSoftwareItems(items, *g);
    AddTesterItems(items, *g);
    AddTapeScannerItems(items, *g);
    AddTapeLengthItems(items, *g);
    AddScheduleItems(items, *g);
    AddTcpItems(items, *g);
    AddDeviceItems(items, *g);
    AddCFTItems(items);
    return items;
}

void TfrmSystemSetupForm::AddSoftwareItems(std::vector<Item>& items, TGlobalVariable& g) const
{
    // The scan rate's line says what OK stores: below 100 it stores 100.
    const int rate = setupaudit::ToInt(txtScanRate->Text(), "Tape Reel Scan Rate");
    // Typing 80 gives the item text "Tape Reel Scan Rate Must > 100" with "100" as After, while
    // the number passed last is still the typed 80. Exactly 100 is not below the limit and gets
    // the ordinary text.
    const bool floor = rate < 100;
    // The pattern is written out because Before uses %d and After uses %s; Frame puts the same
    // conversion in both places.
    items.push_back(setupaudit::Shown(
        0, "%s, %s, %s, System Setup (Sofware Control): \"%s \", Before: \"%d\", After: \"%s\"",
        floor ? "Tape Reel Scan Rate Must > 100" : "Tape Reel Scan Rate",
        std::to_string(g.ScanRate), floor ? AnsiString("100") : txtScanRate->Text(), g.ScanRate,
        rate));
    // One choice for every station's processor; a station without one has no line.
    const bool autoSend = grpAutoSendNoRead->ItemIndex() == 1;
    for (int n = 1; n <= 6; ++n) {
        const CProcessBarcode* p = Links.ScanProcessor ? Links.ScanProcessor(n) : nullptr;
        if (!p) continue;
        // The value in force comes from the station's processor, not from the settings object, so
        // stations can differ in their Before although they all get the same After.
        items.push_back(
            setupaudit::Switch(0, NumberFrame("PC-Scanner - TapeReel" + std::to_string(n)),
                               grpAutoSendNoRead->Caption(), p->AutoSendNoRead(), autoSend));
    }
    items.push_back(setupaudit::Number(0, NumberFrame("PC-Scanner - Tape Scanner Selection"),
                                       grpScannerModel->Caption(), g.TapeScannerType,
                                       grpScannerModel->ItemIndex()));
    // The soft PLC counts the sample in one word: a quantity it cannot hold is no quantity.
    items.push_back(setupaudit::Number(
        0, NumberFrame("Software Control"), grpQASampleValue->Caption(), g.QASampleValue,
        setupaudit::ToIntIn(txtSampleQty->Text(), grpQASampleValue->Caption(), 0,
                            kMaxQASampleQty)));
    items.push_back(setupaudit::Switch(0, NumberFrame("Software Control"),
                                       cbAutoQASampleEveryReel->Caption(), g.QASampleEveryReel,
                                       cbAutoQASampleEveryReel->Checked()));
}

namespace {

// The five serial items of one device: `names` + what follows each item's text (the station),
// `frames` the five lines' frames.
void AddSerialItems(std::vector<Item>& items, const std::string& suffix,
                    const char* const (&frames)[5], const ComPortSetting& stored,
                    const ComPortSetting& working, vcl::TComboBox* const (&boxes)[5],
                    const std::map<AnsiString, AnsiString>& before)
{
    const char* const names[5] = {"Com Port", "Baud Rate", "Data Bits", "Parity", "Stop Bits"};
    // Change is judged on the settings, not on the texts. A stored port that has no item in the
    // list is shown as another port, yet it equals the working copy and so does not count as
    // changed until one is picked.
    const bool differs[5] = {stored.Port != working.Port, stored.BaudRate != working.BaudRate,
                             stored.DataBits != working.DataBits, stored.Parity != working.Parity,
                             stored.StopBits != working.StopBits};
    for (int k = 0; k < 5; ++k) {
        // A box with no recorded text gets an empty Before.
        const auto shown = before.find(boxes[k]->Name());
        items.push_back(systemsetup::SerialBoxItem(
            frames[k], names[k] + suffix, shown == before.end() ? AnsiString() : shown->second,
            boxes[k]->Text(), differs[k]));
    }
}

}  // namespace

void TfrmSystemSetupForm::AddTesterItems(std::vector<Item>& items, TGlobalVariable& g) const
{
    vcl::TCheckBox* const resultOnly[6] = {
        cbActivateTester1ForTestResultOnly, nullptr,
        cbActivateTester3ForTestResultOnly, nullptr,
        cbActivateTester5ForTestResultOnly, cbActivateTester6ForTestResultOnly};
    for (int i = 0; i < 6; ++i) {
        const std::string n = std::to_string(i + 1);
        const std::string caption = "PC-Tester(RS - Test Station No." + n + ")";
        const char* s = TextFrame(caption);
        // The index follows the serial order, 0 for the port up to 4 for the stop bits. The
        // exceptions below therefore concern the stop bits of station 4 (i = 3) and the parity of
        // station 5 (i = 4).
        const char* frames[5] = {s, s, s, s, s};
        // Two lines of these pages have always been written in a frame of their own.
        if (i == 3) frames[4] = Frame(caption, "%s", "\"%s(PC-Tester(RS)) \"");
        if (i == 4) frames[3] = Frame(caption, "%s", "%s \"");
        AddSerialItems(items, " for Tester Station No." + n, frames, Stored(g, i),
                       PortSettings[size_t(i)], SerialBoxes_[i], BeforeTexts);
        vcl::TCheckBox* active = chkActivateTesterNo[size_t(i)];
        items.push_back(setupaudit::Switch(0, NumberFrame(caption), active->Caption(),
                                           g.*kTesterActive[i], active->Checked()));
        if (resultOnly[i] && Links.FlexiBin)
            items.push_back(setupaudit::Switch(0, NumberFrame(caption), resultOnly[i]->Caption(),
                                               Links.FlexiBin->*kResultOnly[i],
                                               resultOnly[i]->Checked()));
        vcl::TRadioGroup* type = rgTesterType[size_t(i)];
        // Without the link the type in force is unknown and becomes -1. The station then gets no
        // line for its type, as there would be no true Before to report.
        const int inForce = Links.TesterType ? Links.TesterType(i + 1) : -1;
        if (inForce < 0) continue;
        items.push_back(setupaudit::Shown(0, s, type->Caption(), BeforeText(type), ItemText(type),
                                          inForce, type->ItemIndex()));
    }
}

void TfrmSystemSetupForm::AddTapeScannerItems(std::vector<Item>& items, TGlobalVariable& g) const
{
    for (int i = 0; i < 6; ++i) {
        const std::string n = std::to_string(i + 1);
        const std::string caption = "PC-Scanner(TapeReel - TapeStation" + n + ")";
        const char* s = TextFrame(caption);
        const char* frames[5] = {s, s, s, s, s};
        // Index 3 is the parity line, and i from 1 to 3 means tape stations 2, 3 and 4.
        if (i >= 1 && i <= 3) frames[3] = Frame(caption, "%s", "\"%s(PC-Scanner(TapeReel)) \"");
        // The scanners follow the six testers in the device numbering, hence 6 + i: tape station 1
        // is device 6 and tape station 6 is device 11.
        AddSerialItems(items, " for Tape Reel No." + n, frames, Stored(g, 6 + i),
                       PortSettings[size_t(6 + i)], SerialBoxes_[6 + i], BeforeTexts);
        items.push_back(setupaudit::Switch(0, NumberFrame(caption),
                                           chkScanner[size_t(i)]->Caption(), g.*kScannerActive[i],
                                           chkScanner[size_t(i)]->Checked()));
    }
    const char* s = TextFrame("IXE");
    const char* frames[5] = {s, s, s, Frame("IXE", "%s", "\"%s(IXE) \""), s};
    AddSerialItems(items, " for IXE", frames, g.ComPortIXE, PortSettings[kIXE], SerialBoxes_[kIXE],
                   BeforeTexts);
    items.push_back(setupaudit::Switch(0, NumberFrame("IXE"), chkActivateIXE->Caption(),
                                       g.ActivateIXE, chkActivateIXE->Checked()));
}

void TfrmSystemSetupForm::AddTapeLengthItems(std::vector<Item>& items, TGlobalVariable& g) const
{
    const char* d = NumberFrame("Tape Length Control");
    // Converts the field and adds its item in one step. Store converts the same texts again with
    // an empty name; it can do so because a text that fails here ends the OK in StoreAll before
    // Store is reached.
    auto limit = [&](const vcl::TLabel* label, const vcl::TEdit* edit, int inForce) {
        items.push_back(setupaudit::Number(0, d, label->Caption(), inForce,
                                           setupaudit::ToInt(edit->Text(), label->Caption())));
    };
    for (int i = 0; i < 6; ++i)
        limit(lblLimit[size_t(i)], txtTapeLengthLimitTS[size_t(i)], g.*kTapeLimit[i]);
    // The cover-tape rows carry the carrier-tape row's text of their station.
    for (int i = 0; i < 6; ++i)
        limit(lblLimit[size_t(i)], txtCTapeLengthLimitTS[size_t(i)], g.*kCTapeLimit[i]);
    limit(lblCTConversion, txtCTConversion, g.CTConversion);
}

void TfrmSystemSetupForm::AddScheduleItems(std::vector<Item>& items, TGlobalVariable& g) const
{
    const char* caption = "Software Control - Auto Error History Saving";
    const vcl::TLabel* const labels[3] = {Label11, Label12, Label13};
    const vcl::TComboBox* const combos[3] = {cbAutoErrorHistorySaveSchA, cbAutoErrorHistorySaveSchB,
                                             cbAutoErrorHistorySaveSchC};
    const vcl::TCheckBox* const boxes[3] = {chSchAActivate, chSchBActivate, chSchCActivate};
    for (int i = 0; i < 3; ++i) {
        // The texts come from the combo, before and now, while the two numbers are the stored hour
        // and PickedScheduleHour, the value Store will write.
        items.push_back(setupaudit::Shown(0, TextFrame(caption), labels[i]->Caption(),
                                          BeforeText(combos[i]), combos[i]->Text(), g.*kSchHour[i],
                                          PickedScheduleHour[size_t(i)]));
    }
    // A second loop, so that the three hour items come first and the three switch items after
    // them.
    for (int i = 0; i < 3; ++i)
        items.push_back(setupaudit::Switch(0, NumberFrame(caption), boxes[i]->Caption(),
                                           g.*kSchActive[i], boxes[i]->Checked()));
}

// ---- CFT ----

CCFTVarianceCount* TfrmSystemSetupForm::CFTEngine() const { return Links.CountEngine; }

bool TfrmSystemSetupForm::HasBinCountChoice() const
{
    // A missing link counts as type 0, so the choice is offered in that case as well.
    const int type = Links.MachineType ? Links.MachineType() : 0;
    return type == 0 || type == 2 || type == 3;
}

int TfrmSystemSetupForm::ReportBinCountFromIndex(int index)
{
    // Indices 0, 1 and 2 give 20, 32 and 64. Any other index gives 128, including -1 for no
    // selection. The order must match the four texts passed to AddCFTRows.
    const int counts[] = {20, 32, 64};
    return index >= 0 && index < 3 ? counts[index] : 128;
}

int TfrmSystemSetupForm::IndexFromReportBinCount(int count)
{
    // The reverse of ReportBinCountFromIndex for the four known counts. Any other count selects
    // the last entry: 100 gives index 3, which reads back as 128.
    return count == 20 ? 0 : count == 32 ? 1 : count == 64 ? 2 : 3;
}

AnsiString TfrmSystemSetupForm::BeforeText(const vcl::TComponent* control) const
{
    // An empty result can mean either that the control showed nothing or that no text was recorded
    // for it; callers do not tell the two apart.
    const auto shown = BeforeTexts.find(control->Name());
    return shown == BeforeTexts.end() ? AnsiString() : shown->second;
}

int TfrmSystemSetupForm::AuditSetupChanges(const std::vector<Item>& items)
{
    return setuppages::WriteAuditLines(items);
}

// ---- OK ----

bool TfrmSystemSetupForm::MachineRunning() const
{
    // Without the link the machine's state is unknown: nothing is applied either.
    return !Links.Plc || !Links.Plc->MachineStopped.load();
}

void TfrmSystemSetupForm::btnOKClick(vcl::TObject*)
{
    // Checked again at the moment of OK, before anything is read from the controls. If the check
    // fails the window closes with nothing stored, and ExitAfterClose stays false, so the program
    // goes on running.
    if (!setup::CheckStillAllowedBy(*this, Links.Settings)) {
        Close();
        return;
    }
    // A false result from StoreAll leaves the window open with the entries in place, so that the
    // operator can correct a number or wait for the machine to stop and press OK again.
    if (!setup::RunHeldSetupOk(kCaption, "system setup", [this] { return StoreAll(); })) return;
    // Saved only now, once the hold is lifted: a close pressed in its last box does not end the
    // program under the OK.
    ExitAfterClose = true;
    // FormClose reads ExitAfterClose during this call, so the flag has to be set before it.
    Close();
}

bool TfrmSystemSetupForm::StoreAll()
{
    TGlobalVariable* g = Links.Settings;
    if (!g) return false;
    // Comes before the conversion and the audit, so a refused OK leaves no audit lines.
    if (MachineRunning()) {
        vcl::Dialogs::MessageBox("Not allow to click OK while machine is running !!", kCaption,
                                 vcl::MB_OK | vcl::MB_ICONWARNING);
        return false;
    }
    std::vector<Item> items;
    try {
        // Every number is converted before the first line or value is written.
        items = AuditItems();
    } catch (const std::exception& e) {
        vcl::Dialogs::MessageBox(e.what(), kCaption, vcl::MB_OK | vcl::MB_ICONERROR);
        return false;
    }
    // Uses items built before Store ran, so their Before values are still the old ones even though
    // the settings change directly afterwards.
    AuditSetupChanges(items);
    // From here on the settings in memory carry the new values. If making them durable fails next,
    // the window stays open without the saved message, and OK can be pressed again.
    Store(*g);
    // Said saved, and the program closed for the restart that takes them, only once the values
    // are on disk: that restart would bring back the values before them.
    if (!setup::MakeValuesDurable("system setup", kCaption)) return false;
    vcl::Dialogs::MessageBox(
        "Note: Setting saved !\nKAVRON will be close for setting to be taken "
        "effect.\nAfter re-launch KAVRON, please perform stepper and servo "
        "reference",
        kCaption, vcl::MB_OK | vcl::MB_ICONWARNING);
    return true;
}

void TfrmSystemSetupForm::Store(TGlobalVariable& g)
{
    StoreDirectories(g);
    // Converted already by the audit.
    g.ScanRate = setupaudit::ToInt(txtScanRate->Text(), "Tape Reel Scan Rate");
    // A typed 80 is stored as 100, and the field is corrected too, so the window shows what was
    // really stored.
    if (g.ScanRate < 100) {
        g.ScanRate = 100;
        txtScanRate->setText("100");
    }
    const bool autoSend = grpAutoSendNoRead->ItemIndex() == 1;
    for (int n = 1; n <= 6; ++n)
        if (CProcessBarcode* p = Links.ScanProcessor ? Links.ScanProcessor(n) : nullptr) {
            // Each processor keeps this switch itself, so it is set first and then saved station
            // by station, whether or not the station is activated.
            p->SetAutoSendNOREAD(autoSend);
            p->SaveScanSettings();
        }
    g.QASampleValue =
        setupaudit::ToIntIn(txtSampleQty->Text(), grpQASampleValue->Caption(), 0, kMaxQASampleQty);
    // The range check on the line above keeps the quantity within what the soft PLC's word can
    // hold, so the cast does not change it. The PLC gets the new quantity at once, without waiting
    // for the restart.
    if (Links.Tape) Links.Tape->SetQASampleQty(std::uint16_t(g.QASampleValue));
    g.QASampleEveryReel = cbAutoQASampleEveryReel->Checked();
    vcl::TCheckBox* const resultOnly[6] = {
        cbActivateTester1ForTestResultOnly, nullptr,
        cbActivateTester3ForTestResultOnly, nullptr,
        cbActivateTester5ForTestResultOnly, cbActivateTester6ForTestResultOnly};
    for (int i = 0; i < 6; ++i) {
        // Copies the working port settings into the settings object, to be written by
        // SaveComPortSettings further down.
        Stored(g, i) = PortSettings[size_t(i)];
        g.*kTesterActive[i] = chkActivateTesterNo[size_t(i)]->Checked();
        // With station 3 both activated and ticked for results only, the tick is taken away first
        // and the setter then receives false. This test also protects the call through
        // kSetResultOnly, which has null entries at the same stations that have no box.
        if (resultOnly[i]) {
            // An activated tester never stays for results only.
            if (g.*kTesterActive[i] && resultOnly[i]->Checked()) resultOnly[i]->setChecked(false);
            if (Links.FlexiBin) (Links.FlexiBin->*kSetResultOnly[i])(resultOnly[i]->Checked());
        }
        // With no selection the index is -1 and the type in force is left alone; otherwise
        // stations are passed as 1 to 6 and types as 0 to 5.
        const int type = rgTesterType[size_t(i)]->ItemIndex();
        if (type >= 0 && type < int(std::size(kTesterTypes)) && Links.SetTesterType)
            Links.SetTesterType(i + 1, type);
    }
    for (int i = 0; i < 6; ++i) {
        Stored(g, 6 + i) = PortSettings[size_t(6 + i)];
        g.*kScannerActive[i] = chkScanner[size_t(i)]->Checked();
    }
    g.ComPortIXE = PortSettings[kIXE];
    g.ActivateIXE = chkActivateIXE->Checked();
    for (int i = 0; i < 6; ++i)
        g.*kTapeLimit[i] = setupaudit::ToInt(txtTapeLengthLimitTS[size_t(i)]->Text(), "");
    for (int i = 0; i < 6; ++i)
        g.*kCTapeLimit[i] = setupaudit::ToInt(txtCTapeLengthLimitTS[size_t(i)]->Text(), "");
    g.CTConversion = setupaudit::ToInt(txtCTConversion->Text(), "");
    vcl::TCheckBox* const schBoxes[3] = {chSchAActivate, chSchBActivate, chSchCActivate};
    for (int i = 0; i < 3; ++i) {
        // Takes the picked hour and not the combo's index, which could be -1.
        g.*kSchHour[i] = PickedScheduleHour[size_t(i)];
        g.*kSchActive[i] = schBoxes[i]->Checked();
    }
    g.AutoSaveErrorHistoryByDaily = cbAutoErrHistSavingByDaily->Checked();
    StoreTcpLinks(g);
    // Each saver tells its own failure.
    g.SaveSystemDirSettings();
    // The savers run after the fields above have been assigned. A new field has to be set before
    // the saver that writes it, or its value would miss this OK.
    g.SaveActivationSettings();
    g.SaveComPortSettings();
    g.SaveAppSettings();
    g.SaveTestSettings();
    StoreHandheld();
    StoreCFT();
    StoreDevices(g);
    // A group without a selection reports -1, which is not stored; the previous scanner model then
    // stays.
    if (grpScannerModel->ItemIndex() >= 0) g.TapeScannerType = grpScannerModel->ItemIndex();
    g.SaveTapeSettings();
}

// Nothing needs undoing: the working copies and the controls loaded by FormActivate are filled
// afresh from the settings on the next activation, and ExitAfterClose is still false.
void TfrmSystemSetupForm::btnCancelClick(vcl::TObject*) { Close(); }

void TfrmSystemSetupForm::FormClose(vcl::TObject*, vcl::TCloseAction&)
{
    // Runs for every way of closing, but ends the program only after a completed OK. Without the
    // ExitProgram link the window just closes, and the restart is left to the operator.
    if (ExitAfterClose && Links.ExitProgram) Links.ExitProgram();
}
