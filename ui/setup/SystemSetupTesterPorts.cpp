// The system setup window's "PC-Tester (RS)" and "PC-Tester2 (RS)" pages: the serial port,
// activation, tester type and result-only switch of the six serial tester links. OK reopens no
// port: the ports are opened with the saved values at the next start, which OK brings about.
// The types and the result-only switches act on the running links at once.
#include "core/GlobalVariable.h"
#include "links/tester/Tester.h"
#include "model/FlexiBin.h"
#include "platform/rtl/Exceptions.h"
#include "station/Station.h"
#include "ui/setup/SystemSetupForm.h"
#include "ui/setup/SystemSetupPages.h"

#include <string>

namespace {

using F = TfrmSystemSetupForm;

// After the QA sample items, before the tape-reel scanner's station items.
constexpr int kTesterPorts = 400;

// Literal as the audit trail has always read them, one per tester.
constexpr const char* kS[6] = {
    "%s, %s, %s, System Setup (PC-Tester(RS - Test Station No.1)): \"%s \", Before: \"%s\", "
    "After: \"%s\"",
    "%s, %s, %s, System Setup (PC-Tester(RS - Test Station No.2)): \"%s \", Before: \"%s\", "
    "After: \"%s\"",
    "%s, %s, %s, System Setup (PC-Tester(RS - Test Station No.3)): \"%s \", Before: \"%s\", "
    "After: \"%s\"",
    "%s, %s, %s, System Setup (PC-Tester(RS - Test Station No.4)): \"%s \", Before: \"%s\", "
    "After: \"%s\"",
    "%s, %s, %s, System Setup (PC-Tester(RS - Test Station No.5)): \"%s \", Before: \"%s\", "
    "After: \"%s\"",
    "%s, %s, %s, System Setup (PC-Tester(RS - Test Station No.6)): \"%s \", Before: \"%s\", "
    "After: \"%s\"",
};
// The patterns for the two switches, activation and result-only. Their values go in as numbers
// through %d, where the kS patterns take the texts of boxes through %s, so a pattern must go with
// the kind of item it is handed to.
constexpr const char* kD[6] = {
    "%s, %s, %s, System Setup (PC-Tester(RS - Test Station No.1)): \"%s \", Before: \"%d\", "
    "After: \"%d\"",
    "%s, %s, %s, System Setup (PC-Tester(RS - Test Station No.2)): \"%s \", Before: \"%d\", "
    "After: \"%d\"",
    "%s, %s, %s, System Setup (PC-Tester(RS - Test Station No.3)): \"%s \", Before: \"%d\", "
    "After: \"%d\"",
    "%s, %s, %s, System Setup (PC-Tester(RS - Test Station No.4)): \"%s \", Before: \"%d\", "
    "After: \"%d\"",
    "%s, %s, %s, System Setup (PC-Tester(RS - Test Station No.5)): \"%s \", Before: \"%d\", "
    "After: \"%d\"",
    "%s, %s, %s, System Setup (PC-Tester(RS - Test Station No.6)): \"%s \", Before: \"%d\", "
    "After: \"%d\"",
};
// Tester 4's stop bits carry the page's name after the item.
constexpr const char* kT =
    "%s, %s, %s, System Setup (PC-Tester(RS - Test Station No.4)): \"%s(PC-Tester(RS)) \", "
    "Before: \"%s\", After: \"%s\"";

// The position in this list is the type's number. The radio group gets its items in this order,
// and its ItemIndex is stored as the link's TesterType, so type 2 shows as "ZT". Reordering the
// list would change what the numbers already held by the links mean on the page.
constexpr const char* kTypes[] = {"Def", "MC", "ZT", "IS", "Ae", "QM"};

// The index is zero-based, so this names testers 1, 3, 5 and 6. The cases in ResultOnly and
// SetResultOnly must list the same indexes. The page builds no result-only box for testers 2 and
// 4, so code that touches cbActivateTesterForTestResultOnly[i] has to ask here first.
bool HasResultOnly(int i) { return i == 0 || i == 2 || i == 4 || i == 5; }

// Turns a zero-based tester index into its separately named field. The reference is to the setting
// inside g itself, which is how StoreTesterPorts writes through it. The index is not checked and
// must be 0 to 5.
ComPortSetting& Serial(TGlobalVariable& g, int i)
{
    ComPortSetting* const s[] = {&g.ComPortTesterNo1, &g.ComPortTesterNo2, &g.ComPortTesterNo3,
                                 &g.ComPortTesterNo4, &g.ComPortTesterNo5, &g.ComPortTesterNo6};
    return *s[i];
}
const ComPortSetting& Serial(const TGlobalVariable& g, int i)
{
    // The cast picks the overload above, so one table serves both. The result goes back as const,
    // so a caller with a const g still cannot write through it.
    return Serial(const_cast<TGlobalVariable&>(g), i);
}
// The activation flag by tester index, as a reference so that it can be assigned. The index must
// be 0 to 5, as for Serial.
bool& TesterActive(TGlobalVariable& g, int i)
{
    bool* const a[] = {&g.ActivateTesterNo1, &g.ActivateTesterNo2, &g.ActivateTesterNo3,
                       &g.ActivateTesterNo4, &g.ActivateTesterNo5, &g.ActivateTesterNo6};
    return *a[i];
}

// The running link of a tester, null while there is no tester form. LinkType turns that null into
// -1, and StoreTesterPorts tests for it before it sets a type.
TMC300B* Link(int i)
{
    if (!frmTester) return nullptr;
    TMC300B* const l[] = {frmTester->Tester1, frmTester->Tester2, frmTester->Tester3,
                          frmTester->Tester4, frmTester->Tester5, frmTester->Tester6};
    return l[i];
}
// The result-only switches live in this object and not in TGlobalVariable, so without a tester
// form there is nothing to read or set.
CFlexiBin* Flexi() { return frmTester ? frmTester->FlexiBin : nullptr; }

// Reads the running switch. False stands for "off", for a tester that has no such switch and for a
// missing tester form alike, so a caller cannot tell these apart by the result.
bool ResultOnly(int i)
{
    const CFlexiBin* f = Flexi();
    if (!f) return false;
    switch (i) {
        case 0:
            return f->ActivateTester1ForTestResultOnly;
        case 2:
            return f->ActivateTester3ForTestResultOnly;
        case 4:
            return f->ActivateTester5ForTestResultOnly;
        case 5:
            return f->ActivateTester6ForTestResultOnly;
        default:
            return false;
    }
}
// The writing side of ResultOnly, with the same four indexes. For index 1 or 3, or without a
// tester form, it does nothing.
void SetResultOnly(int i, bool on)
{
    CFlexiBin* f = Flexi();
    if (!f) return;
    if (i == 0) f->SetActivateTester1ForTestResultOnly(on);
    if (i == 2) f->SetActivateTester3ForTestResultOnly(on);
    if (i == 4) f->SetActivateTester5ForTestResultOnly(on);
    if (i == 5) f->SetActivateTester6ForTestResultOnly(on);
}

// The type the link holds, or -1 without a tester form.
int LinkType(int i)
{
    // The type is widened to int so that -1 can stand beside the stored numbers. Callers take a
    // negative result as "no link" and leave the type alone.
    const TMC300B* l = Link(i);
    return l ? int(l->TesterType.load()) : -1;
}

// Index 0 gives "Tester Station No.1". The text serves both as the group's caption and as the
// tester's name in the message about two devices on one port.
AnsiString Station(int i) { return "Tester Station No." + std::to_string(i + 1); }

}  // namespace

// Describes the controls of both pages as design rows, one group of rows per tester. The component
// names are put together from a stem and the tester's number, and FindTesterPortControls puts
// together the same names to find them, so a name changed here must change there too.
void TfrmSystemSetupForm::AddTesterPortRows(std::vector<vcl::design::Row<F>>& rows)
{
    using namespace vcl;
    // The group names are the ones the pages have always had (tester 3's is GroupBox1).
    const char* const groups[] = {"grpTesterStationNo1", "grpTesterStationNo2",
                                  "GroupBox1",           "grpTesterStationNo4",
                                  "grpTesterStationNo5", "grpTesterStationNo6"};
    const char* const labels[] = {
        "Com Port :", "Baud Rate :", "Data Bits :", "Parity :", "Stop Bits :"};
    const char* const boxes[] = {"cmbComboComPortTesterNo", "cmbComboBaudRateTesterNo",
                                 "cmbComboDataBitsTesterNo", "cmbComboParityTesterNo",
                                 "cmbComboStopBitsTesterNo"};
    for (int i = 0; i < 6; ++i) {
        const std::string n = std::to_string(i + 1);
        // Testers 1 to 4 share the first page and testers 5 and 6 go to the second. The column
        // starts again with i % 4: tester 4 (i = 3) stands at 8 + 3 * 190 = 578, and tester 5 (i =
        // 4) is back at 8.
        const char* page = i < 4 ? "ctlTabComTester" : "ctlTabComTester2";
        const int left = 8 + (i % 4) * 190;
        rows.push_back(VCL_ROW_OF(TGroupBox, groups[i])
                           .In(page)
                           .Caption(Station(i))
                           .Bounds(left, 8, 182, 300));
        // k stands for the same setting throughout: 0 port, 1 baud rate, 2 data bits, 3 parity, 4
        // stop bits. It picks the label, the box name and the item list here, and
        // TesterShown[i][k] keeps to the same order.
        for (int k = 0; k < 5; ++k) {
            // lblCOM_MC1 to lblCOM_MC5 for tester 1, lblCOM_MC21 to lblCOM_MC25 for tester 2...
            const std::string label =
                "lblCOM_MC" + (i == 0 ? std::string() : n) + std::to_string(k + 1);
            // The rows are 30 apart, from 24 to 144. The last box ends at 144 + 24 = 168, just
            // above the type group at 176.
            const int top = 24 + k * 30;
            rows.push_back(VCL_ROW_OF(TLabel, label.c_str())
                               .In(groups[i])
                               .Caption(labels[k])
                               .Bounds(8, top + 4, 70, 18));
            rows.push_back(VCL_ROW_OF(TComboBox, (boxes[k] + n).c_str())
                               .In(groups[i])
                               .Bounds(80, top, 94, 24)
                               .Init(systemsetup::FillSerialBox(k))
                               .OnClick(&F::TesterSerialBoxClick));
        }
        // The items are added in the order of kTypes, which makes ItemIndex the type number
        // without any conversion.
        rows.push_back(VCL_ROW_OF(TRadioGroup, ("rgTester" + n + "Type").c_str())
                           .In(groups[i])
                           .Caption("Tester Type")
                           .Bounds(8, 176, 166, 110)
                           .Init([](TRadioGroup& g) {
                               for (const char* t : kTypes) g.Items()->Add(t);
                               g.setColumns(5);
                           }));
        // The boxes of testers 5 and 6 are made but hidden. They must exist all the same:
        // FillTesterPorts puts the stored activation into them and StoreTesterPorts reads it back,
        // so OK keeps a value the user cannot see.
        rows.push_back(VCL_ROW_OF(TCheckBox, ("chkActivateTesterNo" + n).c_str())
                           .In(page)
                           .Caption("Activate Tester No." + n)
                           .Bounds(left, 316, 182, 22)
                           .Visible(i < 4));
        // A result-only caption is wider than its station's column: it runs on under the next
        // station's column, which has no such box on the first page; on the second page tester
        // 6's box goes a row lower than tester 5's.
        if (HasResultOnly(i))
            rows.push_back(
                VCL_ROW_OF(TCheckBox, ("cbActivateTester" + n + "ForTestResultOnly").c_str())
                    .In(page)
                    .Caption("Activate Tester No." + n + " for Test Result only")
                    .Bounds(left, i == 5 ? 372 : 344, 370, 22)
                    .OnClick(&F::TesterResultOnlyClick));
    }
}

// Fills the member arrays by component name, so that the other methods can work by tester index.
// The casts are unchecked: each name must belong to a control of that very class in
// AddTesterPortRows. The arrays have to be filled before FillTesterPorts or any other method here
// uses them.
void TfrmSystemSetupForm::FindTesterPortControls()
{
    // This must be the same list, in the same order, as the group names in AddTesterPortRows.
    const char* const groups[] = {"grpTesterStationNo1", "grpTesterStationNo2",
                                  "GroupBox1",           "grpTesterStationNo4",
                                  "grpTesterStationNo5", "grpTesterStationNo6"};
    auto combo = [this](const char* stem, const std::string& n) {
        return static_cast<vcl::TComboBox*>(FindComponent((stem + n).c_str()));
    };
    for (int i = 0; i < 6; ++i) {
        const std::string n = std::to_string(i + 1);
        grpTesterStation[i] = static_cast<vcl::TGroupBox*>(FindComponent(groups[i]));
        cmbComboComPortTester[i] = combo("cmbComboComPortTesterNo", n);
        cmbComboBaudRateTester[i] = combo("cmbComboBaudRateTesterNo", n);
        cmbComboDataBitsTester[i] = combo("cmbComboDataBitsTesterNo", n);
        cmbComboParityTester[i] = combo("cmbComboParityTesterNo", n);
        cmbComboStopBitsTester[i] = combo("cmbComboStopBitsTesterNo", n);
        rgTesterType[i] =
            static_cast<vcl::TRadioGroup*>(FindComponent(("rgTester" + n + "Type").c_str()));
        chkActivateTester[i] =
            static_cast<vcl::TCheckBox*>(FindComponent(("chkActivateTesterNo" + n).c_str()));
        // Entries 1 and 3 get no value here, since those testers have no such box.
        if (HasResultOnly(i))
            cbActivateTesterForTestResultOnly[i] = static_cast<vcl::TCheckBox*>(
                FindComponent(("cbActivateTester" + n + "ForTestResultOnly").c_str()));
    }
}

// Loads each tester into its controls and keeps two things for later: a working copy of the serial
// setting, and the texts the boxes showed at the start. The serial settings and activation come
// from g, while the type and the result-only switch come from the running links.
void TfrmSystemSetupForm::FillTesterPorts(const TGlobalVariable& g)
{
    for (int i = 0; i < 6; ++i) {
        const ComPortSetting& s = Serial(g, i);
        // From here on the page edits this copy. A click changes one field of it, the audit
        // compares it with the stored setting, and StoreTesterPorts writes it back whole. A stored
        // value that no box can show therefore survives OK as long as its box is not clicked.
        TesterSerial[i] = s;
        SelectDataBitsItem(cmbComboDataBitsTester[i], s.DataBits);
        SelectParityItem(cmbComboParityTester[i], s.Parity);
        SelectStopBitsItem(cmbComboStopBitsTester[i], s.StopBits);
        SelectBaudRateItem(cmbComboBaudRateTester[i], s.BaudRate);
        // A stored name that is no item shows item 0, yet the name in force stays the stored one.
        SelectItemByText(cmbComboComPortTester[i], s.Port);
        // Taken only after the boxes have their selection, as these become the "Before" texts in
        // the audit trail.
        TesterShown[i][0] = cmbComboComPortTester[i]->Text();
        TesterShown[i][1] = cmbComboBaudRateTester[i]->Text();
        TesterShown[i][2] = cmbComboDataBitsTester[i]->Text();
        TesterShown[i][3] = cmbComboParityTester[i]->Text();
        TesterShown[i][4] = cmbComboStopBitsTester[i]->Text();
        // The cast is there because TesterActive takes a non-const reference; the flag is only
        // read.
        chkActivateTester[i]->setChecked(TesterActive(const_cast<TGlobalVariable&>(g), i));
        if (HasResultOnly(i)) cbActivateTesterForTestResultOnly[i]->setChecked(ResultOnly(i));
        // A hand-edited type outside the six items shows no selection and is kept by OK.
        const int type = LinkType(i);
        // Type 3 selects "IS". Type 7 gives -1 and an empty shown text; the audit then adds no
        // type item and StoreTesterPorts leaves the link's type as it is.
        rgTesterType[i]->setItemIndex(type >= 0 && type < 6 ? type : -1);
        TesterTypeShown[i] = type >= 0 && type < 6 ? AnsiString(kTypes[type]) : AnsiString();
    }
}

// One handler for all thirty serial boxes. It finds the tester and the setting by comparing Sender
// with the controls, then changes that one field of the working copy. The stored settings stay
// untouched until StoreTesterPorts.
void TfrmSystemSetupForm::TesterSerialBoxClick(vcl::TObject* Sender)
{
    for (int i = 0; i < 6; ++i) {
        ComPortSetting& w = TesterSerial[i];
        if (Sender == cmbComboComPortTester[i]) {
            // The port is kept as the item's text, not as a position. With nothing selected the
            // working port becomes COM4.
            const int index = cmbComboComPortTester[i]->ItemIndex();
            w.Port =
                index < 0 ? AnsiString("COM4") : cmbComboComPortTester[i]->Items()->Strings(index);
        } else if (Sender == cmbComboBaudRateTester[i]) {
            w.BaudRate = BaudRateFromIndex(cmbComboBaudRateTester[i]->ItemIndex(), w.BaudRate);
        } else if (Sender == cmbComboDataBitsTester[i]) {
            w.DataBits = DataBitsFromIndex(cmbComboDataBitsTester[i]->ItemIndex(), w.DataBits);
        } else if (Sender == cmbComboParityTester[i]) {
            w.Parity = ParityFromIndex(cmbComboParityTester[i]->ItemIndex(), w.Parity);
        } else if (Sender == cmbComboStopBitsTester[i]) {
            w.StopBits = StopBitsFromIndex(cmbComboStopBitsTester[i]->ItemIndex(), w.StopBits);
        }
    }
}

// Throws an exception that names both devices at the first port found twice, and otherwise just
// returns. It judges the boxes and working copies, not the stored values. AddTesterPortItems calls
// it before adding any item, so a clash leaves the list without entries from these pages.
void TfrmSystemSetupForm::CheckTesterPorts(const TGlobalVariable&) const
{
    // What OK would leave opened at the next start: each tester's working port when the tester
    // is activated or kept for results only, and every other page's activated device as its
    // boxes now stand.
    struct Device {
        AnsiString name, port;
    };
    std::vector<Device> open;
    for (int i = 0; i < 6; ++i) {
        // HasResultOnly must come first in the condition, because testers 2 and 4 have no box to
        // ask.
        const bool opens = chkActivateTester[i]->Checked() ||
                           (HasResultOnly(i) && cbActivateTesterForTestResultOnly[i]->Checked());
        if (opens) open.push_back({Station(i), TesterSerial[i].Port});
    }
    // Each entry pairs a device's working setting with its activation box. The entries must stay
    // in step with names below, as the two lists are joined by index.
    const std::pair<const ComPortSetting*, bool> others[] = {
        {&ScannerSerial[0], chkScanner[0]->Checked()},
        {&ScannerSerial[1], chkScanner[1]->Checked()},
        {&ScannerSerial[2], chkScanner[2]->Checked()},
        {&ScannerSerial[3], chkScanner[3]->Checked()},
        {&ScannerSerial[4], chkScanner[4]->Checked()},
        {&ScannerSerial[5], chkScanner[5]->Checked()},
        {&IXESerial, chkActivateIXE->Checked()},
        {&ARCSerial, chkARC->Checked()}};
    const char* const names[] = {"Tape Reel Scanner No.1",
                                 "Tape Reel Scanner No.2",
                                 "Tape Reel Scanner No.3",
                                 "Tape Reel Scanner No.4",
                                 "Tape Reel Scanner No.5",
                                 "Tape Reel Scanner No.6",
                                 "IXE",
                                 "Automated Reel Changer"};
    for (size_t k = 0; k < std::size(others); ++k)
        if (others[k].second) open.push_back({names[k], others[k].first->Port});
    // These arrive already filtered to the active devices, with the port as a "COMn" name like the
    // testers' own, so they can be compared directly.
    for (const auto& [name, port] : OtherPagesPorts()) open.push_back({name, port});
    // Each pair is compared once, as b starts after a. Blanks at the ends and letter case do not
    // count: "com3 " and "COM3" clash. A device without a port name is passed over and so never
    // clashes with another one.
    for (size_t a = 0; a < open.size(); ++a) {
        if (Trim(open[a].port).empty()) continue;
        for (size_t b = a + 1; b < open.size(); ++b)
            if (SameText(Trim(open[a].port), Trim(open[b].port)))
                throw Exception(std::string(open[a].name + " and " + open[b].name +
                                            " are both set to " + Trim(open[a].port)));
    }
}

// Lists the active devices of the other pages with their port names, for CheckTesterPorts. It
// reads the boxes as they now stand, so a change not yet confirmed already counts.
std::vector<std::pair<AnsiString, AnsiString>> TfrmSystemSetupForm::OtherPagesPorts() const
{
    // These devices keep their port as a list position: the port opened is position + 1.
    std::vector<std::pair<AnsiString, AnsiString>> out;
    // Position 2 gives "COM3". A box with no selection has position -1 and is left out, since it
    // names no port to clash over.
    auto add = [&out](const AnsiString& name, bool active, int position) {
        if (active && position >= 0) out.emplace_back(name, "COM" + std::to_string(position + 1));
    };
    add("Vision No.1", chkActivateVision1->Checked(), cmbVisionComPort1->ItemIndex());
    add("Vision No.2", chkActivateVision2->Checked(), cmbVisionComPort2->ItemIndex());
    for (int i = 0; i < 3; ++i)
        add("Detape Scanner No." + std::to_string(i + 1), chkActivateDetapeScanner[i]->Checked(),
            cmbDetapeScannerComPort[i]->ItemIndex());
    add("UnitID Tester No.1", chkActivateUnitIDTester1->Checked(),
        cmbUnitIDTesterComPort1->ItemIndex());
    add("Handheld Scanner", chkHandheld->Checked(), cmbComPort->ItemIndex());
    return out;
}

// Adds the pages' before and after values to the audit: for each tester five serial boxes, the
// activation, the result-only switch where there is one, and the type. It has to run before
// StoreTesterPorts, which overwrites the values read here as "Before".
void TfrmSystemSetupForm::AddTesterPortItems(std::vector<setupaudit::Item>& items) const
{
    using namespace setupaudit;
    // Without the main station form or its settings there is nothing to compare with, so neither
    // the port check nor any item is made.
    TGlobalVariable* g = StationMain() ? StationMain()->GlobalVar.get() : nullptr;
    if (!g) return;
    CheckTesterPorts(*g);
    for (int i = 0; i < 6; ++i) {
        const ComPortSetting& stored = Serial(*g, i);
        const ComPortSetting& w = TesterSerial[i];
        const std::string n = std::to_string(i + 1);
        // A box is compared through its working value and written with the texts it showed.
        auto box = [&](int k, const char* what, vcl::TComboBox* combo, const char* pattern,
                       bool differs) {
            items.push_back(systemsetup::SerialBoxItem(
                pattern, what + (" for Tester Station No." + n), TesterShown[i][k], combo->Text(),
                differs, kTesterPorts));
        };
        // The last argument decides whether the setting changed; the texts are only for the
        // record. If the stored port is not in the list, the box shows item 0, but stored.Port and
        // w.Port stay equal until the box is clicked, so no change is reported.
        box(0, "Com Port", cmbComboComPortTester[i], kS[i], stored.Port != w.Port);
        box(1, "Baud Rate", cmbComboBaudRateTester[i], kS[i], stored.BaudRate != w.BaudRate);
        box(2, "Data Bits", cmbComboDataBitsTester[i], kS[i], stored.DataBits != w.DataBits);
        box(3, "Parity", cmbComboParityTester[i], kS[i], stored.Parity != w.Parity);
        // Tester 4 (i = 3) needs its own pattern here. It takes the same number of texts as kS, so
        // the item is built in the same way.
        box(4, "Stop Bits", cmbComboStopBitsTester[i], i == 3 ? kT : kS[i],
            stored.StopBits != w.StopBits);
        const bool active = chkActivateTester[i]->Checked();
        items.push_back(Switch(kTesterPorts, kD[i], chkActivateTester[i]->Caption(),
                               TesterActive(*g, i), active));
        if (HasResultOnly(i)) {
            // What OK stores: an activated tester never stays for results only.
            vcl::TCheckBox* box = cbActivateTesterForTestResultOnly[i];
            // With the switch on before and both boxes now checked, this gives Before 1 and After
            // 0, which is the outcome StoreTesterPorts brings about.
            items.push_back(Switch(kTesterPorts, kD[i], box->Caption(), ResultOnly(i),
                                   box->Checked() && !active));
        }
        const int type = LinkType(i);
        const int chosen = rgTesterType[i]->ItemIndex();
        // Type -1 means there is no link to change, and chosen -1 means that no type is selected.
        // StoreTesterPorts leaves the type alone in both cases, so no item is due.
        if (type >= 0 && chosen >= 0) {
            Item t = setupaudit::Text(kTesterPorts, kS[i], rgTesterType[i]->Caption(),
                                      TesterTypeShown[i], kTypes[chosen]);
            // The numbers decide whether the type changed, while the texts are what is written:
            // from type 1 to 3 reads "MC" before and "IS" after.
            t.compare = Compare::Value;
            t.beforeValue = type;
            t.afterValue = chosen;
            items.push_back(t);
        }
    }
}

// Writes the working settings and the activation to g, and the result-only switch and the type
// straight to the running links. The check for shared ports is not repeated here; it belongs to
// AddTesterPortItems.
void TfrmSystemSetupForm::StoreTesterPorts(TGlobalVariable& g)
{
    for (int i = 0; i < 6; ++i) {
        Serial(g, i) = TesterSerial[i];
        // This must come before the result-only step, which reads the new activation back through
        // TesterActive.
        TesterActive(g, i) = chkActivateTester[i]->Checked();
        if (HasResultOnly(i)) {
            vcl::TCheckBox* box = cbActivateTesterForTestResultOnly[i];
            // Activation wins over results-only. The box is cleared as well as the switch, so that
            // the page shows what was stored.
            if (TesterActive(g, i) && box->Checked()) box->setChecked(false);
            SetResultOnly(i, box->Checked());
        }
        // With no selection the link keeps its type, which is how a type outside the six items
        // passes through OK unchanged.
        const int chosen = rgTesterType[i]->ItemIndex();
        if (TMC300B* link = Link(i); link && chosen >= 0 && chosen < 6)
            link->TesterType = static_cast<unsigned char>(chosen);
    }
}
