// The detape, vision, vision TCP, temperature, SECS/GEM and machine structure pages of the
// variant's system setup: shown from the objects that own them, audited, stored by OK into the
// same objects, and the links' own buttons and switches.
#include "core/GlobalVariable.h"
#include "links/scan/CommDetapeScanner.h"
#include "machinelog/MachineDatalog.h"
#include "platform/rtl/Files.h"
#include "platform/vcl/Design.h"
#include "platform/vcl/Dialogs.h"
#include "secsgem/SecsGemClient.h"
#include "temperature/ShinkoCommTC.h"
#include "ui/setup/SetupWindows.h"
#include "ui/setup/SetupLinks.h"
#include "ui/setup/SystemSetupForm.h"
#include "ui/setup/SystemSetupPages.h"
#include "visiontcp/VisionTCPIP.h"

#include <cstdint>
#include <stdexcept>
#include <string>

namespace {

using F = TfrmSystemSetupForm;
using G = TGlobalVariable;
using setupaudit::Item;

// Their place in the audit: after the CFT page; the QM groups stand at 8300 and 8400 between the
// vision TCP page and the SECS/GEM link's last two items.
constexpr int kVisionOrder = 8000;
// The gaps between these numbers leave room for groups that other pages add, so a new group here
// needs a number that does not move it across an existing one.
constexpr int kDetapeOrder = 8100;
constexpr int kSecsGemOrder = 8150;
constexpr int kTemperatureOrder = 8200;
constexpr int kVisionTcpOrder = 8250;
constexpr int kSecsGemLastOrder = 8500;

// The last two slots of each format fix which builder may use it: Text and Shown items get a
// format ending in two %s, Switch and Number items one ending in two %d. A new item has to keep
// that pairing, or a number would land in a string slot.
const char* const kVisionText =
    "%s, %s, %s, System Setup (PC-Vision): \"%s \", Before: \"%s\", After: \"%s\"";
// Used for one item, the baud rate of the second serial link, whose name is then followed by
// "(PC-Vision)": the line reads "Baud Rate for Vision No.2 (PC-Vision) ". The other text items of
// both links take kVisionText.
const char* const kVisionBaud2 =
    "%s, %s, %s, System Setup (PC-Vision): \"%s (PC-Vision) \", Before: \"%s\", After: \"%s\"";
const char* const kVisionSwitch =
    "%s, %s, %s, System Setup (PC-Vision): \"%s \", Before: \"%d\", After: \"%d\"";
const char* const kDetapeText =
    "%s, %s, %s, System Setup (PC-Detape Scanner): \"%s \", Before: \"%s\", After: \"%s\"";
const char* const kDetapeSwitch =
    "%s, %s, %s, System Setup (PC-Detape Scanner): \"%s \", Before: \"%d\", After: \"%d\"";
const char* const kSecsGemText =
    "%s, %s, %s, System Setup (SECSGEM)): \"%s \", Before: \"%s\", After: \"%s\"";
const char* const kSecsGemNumber =
    "%s, %s, %s, System Setup (SECSGEM)): \"%s \", Before: \"%d\", After: \"%d\"";
const char* const kTempText =
    "%s, %s, %s, System Setup (PC-TempController(Tape)): \"%s \", Before: \"%s\", After: \"%s\"";
const char* const kTempNumber =
    "%s, %s, %s, System Setup (PC-TempController(Tape)): \"%s \", Before: \"%d\", After: \"%d\"";
const char* const kVisionTcpText =
    "%s, %s, %s, System Setup (PC-Vision TCP)): \"%s \", Before: \"%s\", After: \"%s\"";
const char* const kVisionTcpNumber =
    "%s, %s, %s, System Setup (PC-Vision TCP)): \"%s \", Before: \"%d\", After: \"%d\"";
// The eight variable names take this format; the address on the same page takes kVisionTcpText.
const char* const kVisionNames =
    "%s, %s, %s, System Setup (PC-Vision TCP): \"%s \", Before: \"%s\", After: \"%s\"";

// The place in this list is the number kept in VisionProvider: 0 is "Vis", 1 is "Vit". Reordering
// the entries would change the meaning of a stored setting, and a third entry also needs the count
// of 2 raised in FillDevicePages.
constexpr const char* kProviders[] = {"Vis", "Vit"};

// A stored index as a box shows it: none when it is outside the list.
int ItemOf(long long index, int count) { return index >= 0 && index < count ? int(index) : -1; }

// What a box stands for: its selection, or with none the index in force (-1 would name no port).
int Chosen(const vcl::TComboBox* box, long long stored)
{
    // With no selection the stored number is handed back, so a value the list cannot show survives
    // OK. A stored port of 20 in a list of 14 is shown as -1 by ItemOf, and this then returns 20:
    // the audit compares 20 with 20, and StoreDevices writes 20 again.
    return box->ItemIndex() < 0 ? int(stored) : box->ItemIndex();
}

// Puts the four part edits together with dots, as typed and without a check. CheckAddress has to
// pass first, which AddDeviceItems sees to before StoreDevices joins the same edits again.
AnsiString Joined(const std::array<vcl::TEdit*, 4>& parts)
{
    return parts[0]->Text() + "." + parts[1]->Text() + "." + parts[2]->Text() + "." +
           parts[3]->Text();
}

// The counterpart of Joined, used when the pages are filled.
void ShowAddress(const AnsiString& address, const std::array<vcl::TEdit*, 4>& parts)
{
    // The loop reads split[0] to split[3] without looking at the size, so it relies on
    // AddressParts giving at least four entries whatever the address text is.
    const std::vector<AnsiString> split = setupaudit::AddressParts(address);
    for (size_t k = 0; k < 4; ++k) parts[k]->setText(split[k]);
}

// The throw leaves AddDeviceItems in the middle, with its item list half filled. That is how OK is
// held back: the checks run while the audit is collected, before StoreDevices changes a setting.
[[noreturn]] void Refuse(const std::string& text) { throw std::runtime_error(text); }

// A whole number in lo..hi, else OK is refused naming the field.
int Checked(const AnsiString& text, const AnsiString& field, int lo, int hi)
{
    // Both ends count as valid. Some callers drop the returned number and call this for the check
    // alone, as the SECS/GEM retry count and the module positions do.
    return setupaudit::ToIntIn(text, field, lo, hi);
}

// Refuses the whole address at the first part that is not a whole number from 0 to 255. A part
// "256" on the vision link gives "'256' is no address part of 0 to 255 (Vision IP)". An empty
// field name would leave the operator without a hint to the page.
void CheckAddress(const std::array<vcl::TEdit*, 4>& parts, const AnsiString& field)
{
    for (vcl::TEdit* p : parts)
        if (!setupaudit::IsDecimalIn(p->Text(), 0, 255))
            Refuse("'" + p->Text() + "' is no address part of 0 to 255 (" + field + ")");
}

// The vision link's eight positions and eight variable names in the page's order.
int TVisionTCPIP::*const kVisionPositions[8] = {&TVisionTCPIP::TopVisionAPosition,
                                                &TVisionTCPIP::TopVisionARejectBinPosition,
                                                &TVisionTCPIP::TopVisionARejectBin2Position,
                                                &TVisionTCPIP::TopVisionBPosition,
                                                &TVisionTCPIP::TopVisionBRejectBinPosition,
                                                &TVisionTCPIP::TopVisionBRejectBin2Position,
                                                &TVisionTCPIP::Vision5SPosition,
                                                &TVisionTCPIP::Vision5SRejectBinPosition};
// Runs in step with kVisionPositions, the names, the captions and the form's edits: one index
// means one position in all of them. Index 3 is the TopVisionB position throughout. An entry moved
// in one table alone would store an edit into another position. The vision column of kMirrors uses
// the same index.
void (TVisionTCPIP::*const kSetVisionPositions[8])(int) = {
    &TVisionTCPIP::SetTopVisionAPosition,
    &TVisionTCPIP::SetTopVisionARejectBinPosition,
    &TVisionTCPIP::SetTopVisionARejectBin2Position,
    &TVisionTCPIP::SetTopVisionBPosition,
    &TVisionTCPIP::SetTopVisionBRejectBinPosition,
    &TVisionTCPIP::SetTopVisionBRejectBin2Position,
    &TVisionTCPIP::Set5SVisionPosition,
    &TVisionTCPIP::Set5SVisionRejectBinPosition};
// Stems of the control names: AddDeviceRows puts "lbl" and "txtEdit" before them, so
// "5SVisionPosition" becomes "txtEdit5SVisionPosition".
const char* const kVisionPositionNames[8] = {
    "TopVisionAPosition", "TopVisionARejectBinPosition", "TopVisionARejectBin2Position",
    "TopVisionBPosition", "TopVisionBRejectBinPosition", "TopVisionBRejectBin2Position",
    "5SVisionPosition",   "5SVisionRejectBinPosition"};
// These captions are more than page text. AddDeviceItems reads them back from the labels as the
// item names of the audit and as the field names in a refusal, so a changed caption changes the
// audit lines too.
const char* const kVisionPositionCaptions[8] = {
    "TopVisionA Position:", "TopVisionA Reject Bin Position: ", "TopVisionA Reject Bin2 Position: ",
    "TopVisionB Position:", "TopVisionB Reject Bin Position:",  "TopVisionB Reject Bin2 Position:",
    "5SVision Position:",   "5S Vision Reject Bin Position:"};
// The second set of tables that share an index: fields, setters, stems, label names and captions
// of the eight variable names. The order differs from the positions' order: index 2 is the 5S
// vision name here, but a reject bin position there.
AnsiString TVisionTCPIP::*const kVisionNameFields[8] = {
    &TVisionTCPIP::TopVisionAVariableName,
    &TVisionTCPIP::TopVisionBVariableName,
    &TVisionTCPIP::Vision5SVariableName,
    &TVisionTCPIP::TopVisionResultVariableName,
    &TVisionTCPIP::TopVisionDefectCodeVariableName,
    &TVisionTCPIP::TopVisionUnitIDVariableName,
    &TVisionTCPIP::Vision5SResultVariableName,
    &TVisionTCPIP::Vision5SDefectCodeVariableName};
void (TVisionTCPIP::*const kSetVisionNames[8])(const AnsiString&) = {
    &TVisionTCPIP::SetTopVisionAVariableName,
    &TVisionTCPIP::SetTopVisionBVariableName,
    &TVisionTCPIP::Set5SVisionVariableName,
    &TVisionTCPIP::SetTopVisionResultVariableName,
    &TVisionTCPIP::SetTopVisionDefectCodeVariableName,
    &TVisionTCPIP::SetTopVisionUnitIDVariableName,
    &TVisionTCPIP::Set5SVisionResultVariableName,
    &TVisionTCPIP::Set5SVisionDefectCodeVariableName};
const char* const kVisionNameStems[8] = {
    "TopVisionAVariableName",      "TopVisionBVariableName",          "5SVisionVariableName",
    "TopVisionResultVariableName", "TopVisionDefectCodeVariableName", "TopVisionUnitIDVariableName",
    "5SVisionResultVariableName",  "5SVisionDefectCodeVariableName"};
// Written out in full because the last label's name does not follow from its stem; "lbl" plus the
// stem would give a different control name.
const char* const kVisionNameLabels[8] = {"lblTopVisionAVariableName",
                                          "lblTopVisionBVariableName",
                                          "lbl5SVisionVariableName",
                                          "lblTopVisionResultVariableName",
                                          "lblTopVisionDefectCodeVariableName",
                                          "lblTopVisionUnitIDVariableName",
                                          "lbl5SVisionResultVariableName",
                                          "lbl5SVisionDefefectCodeVariableName"};
// As with the positions, the label's caption becomes the item name in the audit.
const char* const kVisionNameCaptions[8] = {"TopVisionA Variable Name",
                                            "TopVisionB Variable Name",
                                            "5SVision Variable Name",
                                            "TopVision Result Variable Name",
                                            "TopVision Defect Code Variable Name",
                                            "TopVision UnitID Variable Name",
                                            "5SVision Result Variable Name",
                                            "5SVision Defect Code Variable Name"};

// The machine datalog's positions by entry 4 to 22, in the order of its settings.
std::uint16_t CMachineDatalog::*const kEntries[19] = {
    &CMachineDatalog::TopVisionPosition,
    &CMachineDatalog::TopVisionRejectBinPosition,
    &CMachineDatalog::TopVisionRejectBin2Position,
    &CMachineDatalog::Vision2DOrOSPosition,
    &CMachineDatalog::Vision2DOrOSRejectBinPosition,
    &CMachineDatalog::Tester1Position,
    &CMachineDatalog::Tester2Position,
    &CMachineDatalog::Tester3Position,
    &CMachineDatalog::TransferIn1Position,
    &CMachineDatalog::TransferIn2Position,
    &CMachineDatalog::TransferOutPosition,
    &CMachineDatalog::TransferOut2Position,
    &CMachineDatalog::SorterBinPosition,
    &CMachineDatalog::Vision5SPosition,
    &CMachineDatalog::Vision5SRejectPosition,
    &CMachineDatalog::Tape1Position,
    &CMachineDatalog::Tape2Position,
    &CMachineDatalog::ClearBinPosition,
    &CMachineDatalog::LastPositionInDriveStation};
// Writes one datalog position by its entry number, the setter side of kEntries. Entries 4 to 21 go
// through the table and 22 has its own call; a number outside 4 to 22 changes nothing and reports
// nothing.
void SetEntry(CMachineDatalog& d, int entry, std::uint16_t v)
{
    using C = CMachineDatalog;
    // Same order as kEntries without its last member, so slot 0 is entry 4. Entry 7 takes
    // setters[3], the 2D or OS position, and entry 21 takes setters[17], the clear bin position.
    // An entry added to one list has to be added to the other at the same place.
    void (C::*const setters[18])(std::uint16_t) = {&C::SetTopVisionPosition,
                                                   &C::SetTopVisionRejectBinPosition,
                                                   &C::SetTopVisionRejectBin2Position,
                                                   &C::SetVision2DOrOSPosition,
                                                   &C::SetVision2DOrOSRejectBinPosition,
                                                   &C::SetTester1Position,
                                                   &C::SetTester2Position,
                                                   &C::SetTester3Position,
                                                   &C::SetTransferIn1Position,
                                                   &C::SetTransferIn2Position,
                                                   &C::SetTransferOutPosition,
                                                   &C::SetTransferOut2Position,
                                                   &C::SetSorterBinPosition,
                                                   &C::Set5SVisionPosition,
                                                   &C::Set5SVisionRejectPosition,
                                                   &C::SetTape1Position,
                                                   &C::SetTape2Position,
                                                   &C::SetClearBinPosition};
    // Entry 22 has to be caught before the table is used: 22 - 4 is 18, one past the last of its
    // 18 slots.
    if (entry == 22)
        d.SetLastPositionInDriveStation(v);
    else if (entry >= 4 && entry < 22) {
        const auto set = setters[entry - 4];
        (d.*set)(v);
    }
}

// The page's 36 edits: table, entry, name, whether the operator may edit it (the vision, test
// and 5S-vision edits mirror other pages).
struct PositionRow {
    // The table, 0 to 2, indexes kTables and is the number passed to Links.MachineDatalog. The
    // entry, 4 to 22, is the datalog's position number, from which 4 is taken to index kEntries.
    int table, entry;
    // Has to begin with "txtEdit", because the name of the edit's label is made by cutting off
    // those seven characters.
    const char* name;
    // False makes the edit read-only for the operator. The program can still set its text, which
    // is how StoreDevices copies the mirrored positions into it.
    bool editable;
};
// A row's index is its slot in txtEditPositionDatalog, used alike when the edits are built,
// filled, checked, stored and looked up. The order within one table also gives the order down the
// page. Tables 0 and 1 have ten rows each and table 2 has sixteen.
const PositionRow kPositionRows[36] = {
    {0, 4, "txtEditTopVisionAPositionDatalog", false},
    {0, 5, "txtEditTopVisionARejectBinPositionDatalog", false},
    {0, 6, "txtEditTopVisionARejectBin2PositionDatalog", false},
    {0, 9, "txtEditTestA1PositionDatalog", false},
    {0, 10, "txtEditTestA2PositionDatalog", false},
    {0, 11, "txtEditTestA3PositionDatalog", false},
    {0, 12, "txtEditTransferInAPositionDatalog", true},
    {0, 14, "txtEditTransferOutAPositionDatalog", true},
    {0, 21, "txtEditClearBinAPositionDatalog", true},
    {0, 22, "txtEditLastPositionADatalog", true},
    {1, 4, "txtEditTopVisionBPositionDatalog", false},
    {1, 5, "txtEditTopVisionBRejectBinPositionDatalog", false},
    {1, 6, "txtEditTopVisionBRejectBin2PositionDatalog", false},
    {1, 9, "txtEditTestB1PositionDatalog", false},
    {1, 10, "txtEditTestB2PositionDatalog", false},
    {1, 11, "txtEditTestB3PositionDatalog", false},
    {1, 13, "txtEditTransferInBPositionDatalog", true},
    {1, 15, "txtEditTransferOutBPositionDatalog", true},
    {1, 21, "txtEditClearBinBPositionDatalog", true},
    {1, 22, "txtEditLastPositionBDatalog", true},
    {2, 7, "txtEdit2DorOSPositionDatalog", true},
    {2, 8, "txtEdit2DorOSRejectBinPositionDatalog", true},
    {2, 9, "txtEditTest1PositionDatalog", false},
    {2, 10, "txtEditTest2PositionDatalog", false},
    {2, 11, "txtEditTest3PositionDatalog", false},
    {2, 12, "txtEditTransferIn1PositionDatalog", true},
    {2, 13, "txtEditTransferIn2PositionDatalog", true},
    {2, 14, "txtEditTransferOut1PositionDatalog", true},
    {2, 15, "txtEditTransferOut2PositionDatalog", true},
    {2, 16, "txtEditSorterBinPositionDatalog", true},
    {2, 17, "txtEditVision5SPositionDatalog", false},
    {2, 18, "txtEditVision5SRejectBinPositionDatalog", false},
    {2, 19, "txtEditTape1PositionDatalog", true},
    {2, 20, "txtEditTape2PositionDatalog", true},
    {2, 21, "txtEditClearBinPositionDatalog", true},
    {2, 22, "txtEditLastPositionDatalog", true},
};
// The first text is the group box's control name, to which the rows refer as their parent; the
// second is its caption, which also stands at the front of a refusal.
const char* const kTables[3][2] = {{"grpTableDriveA1Activation", "Table Drive A1 (Main Turner1)"},
                                   {"grpTableDriveB1Activation", "Table Drive B1 (Main Turner 3)"},
                                   {"grpTurretA1Activation", "Turret A1 (Main Turner 2)"}};

// A position edit's label, and the field as a refusal names it: the operator sees the entry's
// label in its table's group, and the same labels stand in each group.
std::string PositionLabel(const PositionRow& r) { return "Position " + std::to_string(r.entry); }
// Table 0 with entry 12 gives "Table Drive A1 (Main Turner1) - Position 12". The table's caption
// is needed because table 2 has a "Position 12" as well.
std::string PositionField(const PositionRow& r)
{
    return std::string(kTables[r.table][1]) + " - " + PositionLabel(r);
}

// The datalog edits that mirror the vision TCP page's positions (vision position index) and the
// tester links' positions (the TCP page's edits, by tester number) at OK.
struct Mirror {
    // A row has one source. A vision of 0 to 7 is an index into the vision position edits, and its
    // tester is 0. A vision of -1 means the source is the tester, counted from 1.
    int table, entry, vision, tester;
};
// The row {1, 9, -1, 3} copies tester 3's position into entry 9 of table 1. Tables 0 and 1 share
// out the six testers: 1, 2 and 5 go to table 0, and 3, 4 and 6 to table 1. Each table and entry
// named here needs a row in kPositionRows, since StoreDevices uses the edit it looks up without a
// null check.
const Mirror kMirrors[] = {{0, 4, 0, 0},   {0, 5, 1, 0},   {0, 6, 2, 0},   {0, 9, -1, 1},
                           {0, 10, -1, 2}, {0, 11, -1, 5}, {1, 4, 3, 0},   {1, 5, 4, 0},
                           {1, 6, 5, 0},   {1, 9, -1, 3},  {1, 10, -1, 4}, {1, 11, -1, 6},
                           {2, 17, 6, 0},  {2, 18, 7, 0}};

// A link group's address row: "IP:" with its four part edits, "Port:" with the port edit, each
// checked when left.
struct AddressRows {
    // Describes one group by member pointers and control names, so that the vision link and the
    // SECS/GEM link get the same layout from one function. In partsPattern the "#" stands for the
    // part number, 1 to 4.
    const char* group;
    vcl::TLabel* F::*ipLabel;
    const char* ipLabelName;
    std::array<vcl::TEdit*, 4> F::*parts;
    const char* partsPattern;
    vcl::TLabel* F::*portLabel;
    const char* portLabelName;
    vcl::TEdit* F::*port;
    const char* portName;
    // Limits how many characters can be typed into the port edit. It is no range check;
    // DeviceEditExit and AddDeviceItems do that.
    int portChars;
};
// The row order and places are the same for both links; what differs comes from the struct. The
// group box itself is added by the caller.
void AddAddressRows(std::vector<vcl::design::Row<F>>& rows, const AddressRows& a)
{
    using namespace vcl;
    using design::MakeMemberRow;
    rows.push_back(MakeMemberRow<TLabel>(a.ipLabel, a.ipLabelName)
                       .In(a.group)
                       .Caption("IP:")
                       .Bounds(8, 28, 40, 18));
    rows.push_back(design::MakeArrayRow(a.parts, a.partsPattern, 1, 4)
                       .In(a.group)
                       .Init([](TEdit& e, int n) {
                           // Steps of 46 with a width of 40 leave a gap of 6 between the parts:
                           // the left edges are 50, 96, 142 and 188. The last part ends at 228,
                           // just before the "Port:" label at 240.
                           e.SetBounds(50 + 46 * (n - 1), 24, 40, 24);
                           // Three characters are enough for 255 but still let 999 in, so the
                           // value is checked when the edit is left.
                           e.setMaxLength(3);
                       })
                       .OnExit(&F::DeviceEditExit));
    rows.push_back(MakeMemberRow<TLabel>(a.portLabel, a.portLabelName)
                       .In(a.group)
                       .Caption("Port:")
                       .Bounds(240, 28, 40, 18));
    rows.push_back(MakeMemberRow<TEdit>(a.port, a.portName)
                       .In(a.group)
                       .Bounds(284, 24, 60, 24)
                       .Init([chars = a.portChars](TEdit& e) { e.setMaxLength(chars); })
                       .OnExit(&F::DeviceEditExit));
}

}  // namespace

// ---- Rows ----

void TfrmSystemSetupForm::AddDeviceRows(std::vector<vcl::design::Row<F>>& rows)
{
    using namespace vcl;
    using design::MakeArrayRow;
    using design::MakeMemberRow;
    using design::MakeRow;
    using design::MakeSlotRow;
    // The index k of these labels is shared with the box tables below and is passed to
    // FillSerialBox, which fills the box by it. The order port, baud rate, data bits, parity, stop
    // bits therefore has to be the same in each list.
    const char* const serialLabels[] = {
        "Com Port :", "Baud Rate :", "Data Bits :", "Parity :", "Stop Bits :"};

    // PC-Scanner (Detape).
    rows.push_back(
        MakeArrayRow(&F::grpDetapeScanner, "grpDetapeScanner#", 1, 3)
            .In("ctlTabComDetapeScanner")
            .Caption("Detape Scanner No.#")
            .Init([](TGroupBox& g, int n) { g.SetBounds(8 + 200 * (n - 1), 8, 190, 210); }));
    // An array of pointers to members: detape[k] is one kind of box for all three scanners, so
    // five array rows build fifteen boxes.
    std::array<TComboBox*, 3> F::*const detape[5] = {
        &F::cmbDetapeScannerComPort, &F::cmbDetapeScannerBaudRate, &F::cmbDetapeScannerDataBits,
        &F::cmbDetapeScannerParity, &F::cmbDetapeScannerStopBits};
    const char* const detapeNames[5] = {"cmbDetapeScannerComPort#", "cmbDetapeScannerBaudRate#",
                                        "cmbDetapeScannerDataBits#", "cmbDetapeScannerParity#",
                                        "cmbDetapeScannerStopBits#"};
    for (int k = 0; k < 5; ++k) {
        // The label name carries the line number and then the scanner: k = 0 gives the pattern
        // "lblDetapeScanner1_#", which becomes "lblDetapeScanner1_1" to "lblDetapeScanner1_3".
        // These labels have no member on the form, as nothing changes them later.
        rows.push_back(
            MakeRow<TLabel, F>(("lblDetapeScanner" + std::to_string(k + 1) + "_#").c_str())
                .Over(1, 3)
                .In("grpDetapeScanner#")
                .Caption(serialLabels[k])
                .Bounds(8, 28 + 30 * k, 72, 18));
        // The boxes stand 4 higher than their labels so that the texts line up; the fifth line
        // starts at 24 + 30 * 4 = 144, above the switch at 178.
        rows.push_back(MakeArrayRow(detape[k], detapeNames[k], 1, 3)
                           .In("grpDetapeScanner#")
                           .Bounds(84, 24 + 30 * k, 96, 24)
                           .Init(systemsetup::FillSerialBox(k, {"", 14, 13})));
    }
    rows.push_back(MakeArrayRow(&F::chkActivateDetapeScanner, "chkActivateDetapeScanner#", 1, 3)
                       .In("grpDetapeScanner#")
                       .Caption("Activate")
                       .Bounds(84, 178, 96, 22));

    // PC-Vision (RS).
    rows.push_back(MakeMemberRow<TGroupBox>(&F::grpVision1, "grpVision1")
                       .In("ctlTabVision")
                       .Caption("Vision")
                       .Bounds(8, 8, 190, 210));
    // Built for any machine type; FillDevicePages hides it unless the machine has the second
    // serial link.
    rows.push_back(MakeMemberRow<TGroupBox>(&F::grpVision2, "grpVision2")
                       .In("ctlTabVision")
                       .Caption("Vision B")
                       .Bounds(208, 8, 190, 210));
    // The same scheme as for the detape scanners, with two boxes of each kind. Slot 0 is the
    // "Vision" group and slot 1 the "Vision B" group.
    std::array<TComboBox*, 2> F::*const vision[5] = {&F::cmbVisionComPort, &F::cmbVisionBaudRate,
                                                     &F::cmbVisionDataBits, &F::cmbVisionParity,
                                                     &F::cmbVisionStopBits};
    const char* const visionNames[5] = {"cmbVisionComPort#", "cmbVisionBaudRate#",
                                        "cmbVisionDataBits#", "cmbVisionParity#",
                                        "cmbVisionStopBits#"};
    for (int k = 0; k < 5; ++k) {
        rows.push_back(MakeRow<TLabel, F>(("lblVision" + std::to_string(k + 1) + "_#").c_str())
                           .Over(1, 2)
                           .In("grpVision#")
                           .Caption(serialLabels[k])
                           .Bounds(8, 28 + 30 * k, 72, 18));
        rows.push_back(MakeArrayRow(vision[k], visionNames[k], 1, 2)
                           .In("grpVision#")
                           .Bounds(84, 24 + 30 * k, 96, 24)
                           .Init(systemsetup::FillSerialBox(k, {"", 12, 15, true})));
    }
    // These switches are placed on the sheet and not in the group boxes, so hiding the second
    // group does not hide the second switch. FillDevicePages therefore sets its visibility
    // separately.
    rows.push_back(
        MakeArrayRow(&F::chkActivateVision, "chkActivateVision#", 1, 2)
            .In("ctlTabVision")
            .Caption("Activate")
            .Init([](TCheckBox& c, int n) { c.SetBounds(12 + 200 * (n - 1), 224, 120, 22); }));
    rows.push_back(MakeMemberRow<TRadioGroup>(&F::rdVisionProvider, "rdVisionProvider")
                       .In("ctlTabVision")
                       .Caption("Vision Provider")
                       .Bounds(408, 76, 340, 50)
                       .Init([](TRadioGroup& g) {
                           // The buttons are added in the list's order, which makes the selected
                           // index the provider number that is stored.
                           for (const char* p : kProviders) g.Items()->Add(p);
                           g.setColumns(2);
                       }));
    rows.push_back(MakeMemberRow<TGroupBox>(&F::grpServerPath, "grpServerPath")
                       .In("ctlTabVision")
                       .Caption("Server Path")
                       .Bounds(408, 8, 340, 60));
    // Read-only to typing: the path is changed through the Browse and Clear buttons, so a folder
    // chosen there arrives in normalised form.
    rows.push_back(MakeMemberRow<TEdit>(&F::edtServerPath, "edtServerPath")
                       .In("grpServerPath")
                       .Bounds(8, 24, 190, 24)
                       .Init([](TEdit& e) { e.setReadOnly(true); }));
    rows.push_back(MakeMemberRow<TButton>(&F::btnClear, "btnClear")
                       .In("grpServerPath")
                       .Caption("Clear")
                       .Bounds(204, 22, 64, 28)
                       .OnClick(&F::btnClearClick));
    rows.push_back(MakeMemberRow<TButton>(&F::btnBrowse, "btnBrowse")
                       .In("grpServerPath")
                       .Caption("Browse")
                       .Bounds(272, 22, 64, 28)
                       .OnClick(&F::btnBrowseClick));

    // PC-Vision (TCP Client).
    const char* vt = "ctlTabVisionTCP";
    rows.push_back(MakeMemberRow<TGroupBox>(&F::grpTCPVision, "grpTCPVision")
                       .In(vt)
                       .Caption(" Vision (TCPIP) [Optional] ")
                       .Bounds(8, 8, 360, 150));
    // Five characters, so that ports up to 65535 can be typed.
    AddAddressRows(rows,
                   {"grpTCPVision", &F::lblVisionIPAddress, "lblVisionIPAddress",
                    &F::txtEditVisionIPAddress, "txtEditVisionIPAddress#", &F::lblVisionIPPort,
                    "lblVisionIPPort", &F::txtEditVisionIPPort, "txtEditVisionIPPort", 5});
    // The click handler also runs when FillDevicePages changes the tick, not just for the
    // operator's click. That takes the serial visions off in both cases.
    rows.push_back(MakeMemberRow<TCheckBox>(&F::chkActivateVisionTCP, "chkActivateVisionTCP")
                       .In("grpTCPVision")
                       .Caption("Activate Vision")
                       .Bounds(8, 58, 200, 22)
                       .OnClick(&F::chkActivateVisionTCPClick));
    rows.push_back(MakeMemberRow<TCheckBox>(&F::cbActivateVisionDatalogLogOption,
                                            "cbActivateVisionDatalogLogOption")
                       .In("grpTCPVision")
                       .Caption("Activate Vision (Log Option)")
                       .Bounds(8, 84, 220, 22));
    rows.push_back(MakeMemberRow<TButton>(&F::btnVisionConnect, "btnVisionConnect")
                       .In("grpTCPVision")
                       .Caption("Connect")
                       .Bounds(8, 112, 90, 28)
                       .OnClick(&F::btnVisionConnectClick));
    rows.push_back(MakeMemberRow<TButton>(&F::btnVisionDisconnect, "btnVisionDisconnect")
                       .In("grpTCPVision")
                       .Caption("Disconnect")
                       .Bounds(104, 112, 90, 28)
                       .OnClick(&F::btnVisionDisconnectClick));
    // One pass builds one line of the page: a position with its label on the left, and a variable
    // name with its label on the right. The two halves share the height but are otherwise
    // unrelated lists.
    for (size_t i = 0; i < 8; ++i) {
        // The lines run from 170 to 170 + 28 * 7 = 366, below the link's group box, which ends at
        // 158.
        const int top = 170 + 28 * int(i);
        const std::string stem = kVisionPositionNames[i];
        rows.push_back(MakeSlotRow<TLabel>(&F::lblVisionPosition, i, ("lbl" + stem).c_str())
                           .In(vt)
                           .Caption(kVisionPositionCaptions[i])
                           .Bounds(12, top + 4, 220, 18));
        // No exit check is attached here, unlike the address, port and retry edits. A wrong
        // position is found at OK, where AddDeviceItems refuses anything outside 0 to 65535.
        rows.push_back(MakeSlotRow<TEdit>(&F::txtEditVisionPosition, i, ("txtEdit" + stem).c_str())
                           .In(vt)
                           .Bounds(236, top, 60, 24));
        const std::string name = kVisionNameStems[i];
        rows.push_back(MakeSlotRow<TLabel>(&F::lblVisionVariableName, i, kVisionNameLabels[i])
                           .In(vt)
                           .Caption(kVisionNameCaptions[i])
                           .Bounds(380, top + 4, 230, 18));
        rows.push_back(
            MakeSlotRow<TEdit>(&F::txtEditVisionVariableName, i, ("txtEdit" + name).c_str())
                .In(vt)
                .Bounds(612, top, 140, 24));
    }
    rows.push_back(MakeMemberRow<TLabel>(&F::lblVisionTCPClientRetry, "lblVisionTCPClientRetry")
                       .In(vt)
                       .Caption("Number of Reconnection")
                       .Bounds(380, 16, 200, 18));
    // Leaving this edit or the time-out edit below with a number under 1 puts a default back,
    // through DeviceEditExit.
    rows.push_back(
        MakeMemberRow<TEdit>(&F::txtEditVisionTCPClientNumRetry, "txtEditVisionTCPClientNumRetry")
            .In(vt)
            .Bounds(612, 12, 80, 24)
            .OnExit(&F::DeviceEditExit));
    rows.push_back(MakeMemberRow<TLabel>(&F::lblVisionTCPClientMessageTimeout,
                                         "lblVisionTCPClientMessageTimeout")
                       .In(vt)
                       .Caption("TCP Message timeout (ms)")
                       .Bounds(380, 46, 200, 18));
    rows.push_back(MakeMemberRow<TEdit>(&F::txtEditVisionTCPClientMessageTimeout,
                                        "txtEditVisionTCPClientMessageTimeout")
                       .In(vt)
                       .Bounds(612, 42, 80, 24)
                       .OnExit(&F::DeviceEditExit));
    // The group and its check box are both built hidden. The box is still filled, audited and
    // stored with the page, so the link's setting passes through OK unchanged while nobody can see
    // it.
    rows.push_back(MakeMemberRow<TGroupBox>(&F::grpIOptionalItems, "grpIOptionalItems")
                       .In(vt)
                       .Caption(" [*Optional] ")
                       .Bounds(380, 76, 370, 60)
                       .Visible(false));
    rows.push_back(
        MakeMemberRow<TCheckBox>(&F::cbActivateBottomVisionByTCP, "cbActivateBottomVisionByTCP")
            .In("grpIOptionalItems")
            .Caption("Activate Bottom Vision (By TCP)")
            .Bounds(8, 24, 300, 22)
            .Visible(false)
            .On(&TControl::OnMouseDown, &F::cbActivateBottomVisionByTCPMouseDown));

    // PC-TempControl (TapeReel).
    const char* tc = "ctlTabTemperatureController";
    rows.push_back(MakeRow<TGroupBox, F>("grpTapeTempController")
                       .In(tc)
                       .Caption("Tape Temperature Controller")
                       .Bounds(8, 8, 200, 240));
    // Single boxes here and no arrays, as there is one controller; the index k again follows
    // serialLabels.
    TComboBox* F::*const temp[5] = {
        &F::cmbTapeTempControllerComPort, &F::cmbTapeTempControllerBaudRate,
        &F::cmbTapeTempControllerDataBits, &F::cmbTapeTempControllerParity,
        &F::cmbTapeTempControllerStopBits};
    const char* const tempNames[5] = {
        "cmbTapeTempControllerComPort", "cmbTapeTempControllerBaudRate",
        "cmbTapeTempControllerDataBits", "cmbTapeTempControllerParity",
        "cmbTapeTempControllerStopBits"};
    for (int k = 0; k < 5; ++k) {
        rows.push_back(MakeRow<TLabel, F>(("lblTapeTempController" + std::to_string(k + 1)).c_str())
                           .In("grpTapeTempController")
                           .Caption(serialLabels[k])
                           .Bounds(8, 28 + 30 * k, 72, 18));
        rows.push_back(MakeMemberRow<TComboBox>(temp[k], tempNames[k])
                           .In("grpTapeTempController")
                           .Bounds(84, 24 + 30 * k, 100, 24)
                           .Init(systemsetup::FillSerialBox(k, {"", 14, 13})));
    }
    rows.push_back(
        MakeMemberRow<TCheckBox>(&F::chkActivateTapeTempController, "chkActivateTapeTempController")
            .In("grpTapeTempController")
            .Caption("Activate")
            .Bounds(84, 178, 100, 22));
    rows.push_back(MakeRow<TGroupBox, F>("grpTempControllerAction")
                       .In(tc)
                       .Caption(" Temperature Controller Action ")
                       .Bounds(220, 8, 520, 260));
    // One column of the six tapes' values. The member array, the control name pattern and the left
    // edge have to belong together, since they are bound in one row.
    struct TempColumn {
        std::array<TMaskEdit*, 6> F::*member;
        const char* name;
        const char* caption;
        const char* hint;
        int left;
    };
    // The hints tell the operator the rules that AddDeviceItems enforces at OK: the set value
    // between the limits, the low limit under the high limit, and the high limit's ceiling.
    const TempColumn columns[3] = {
        {&F::meditTapeSetValue, "meditTape#SetValue", "SV",
         "Remark: Set Value should fall in between SV Low Limit and SV High Limit", 120},
        {&F::meditTapeLowLimitValue, "meditTape#LowLimitValue", "SV Low Limit",
         "Remark: SV Low Limit should not greater than SV High Limit", 250},
        {&F::meditTapeHighLimitValue, "meditTape#HighLimitValue", "SV High Limit",
         "Remark: SV High Limit should not greater than 4000", 380}};
    // The tape number n counts from 1, so the first label is at 58 and the sixth at 208. The line
    // at 24 is left free for the column captions.
    rows.push_back(MakeRow<TLabel, F>("lblTapeTemp#")
                       .Over(1, 6)
                       .In("grpTempControllerAction")
                       .Caption("Tape#")
                       .Init([](TLabel& l, int n) { l.SetBounds(12, 28 + 30 * n, 90, 18); }));
    for (const TempColumn& c : columns) {
        rows.push_back(MakeRow<TLabel, F>((std::string("lblTemp") + c.caption).c_str())
                           .In("grpTempControllerAction")
                           .Caption(c.caption)
                           .Bounds(c.left, 24, 110, 18));
        rows.push_back(MakeArrayRow(c.member, c.name, 1, 6)
                           .In("grpTempControllerAction")
                           .Hint(c.hint)
                           .ShowHint(true)
                           .Init([left = c.left](TMaskEdit& e, int n) {
                               // Uses the same step as the tape labels, 4 higher, which keeps each
                               // edit on its tape's line: tape 1 at 54, tape 6 at 204.
                               e.SetBounds(left, 24 + 30 * n, 80, 24);
                               // Up to four digits, with "0" as the blank character. A place left
                               // empty reads as 0, so EditText converts to a number even if the
                               // operator clears the edit. FillDevicePages has to hand in four
                               // digits for the same reason.
                               e.setEditMask("9999;1;0");
                           }));
    }
    rows.push_back(MakeMemberRow<TLabel>(&F::lblSVDescription, "lblSVDescription")
                       .In(tc)
                       .Caption("Decimal Point K Type ThermoCouple: Require value is 200.2, just "
                                "key in 2002.")
                       .Bounds(220, 276, 520, 18));

    // SECS/GEM.
    rows.push_back(MakeMemberRow<TGroupBox>(&F::grpSecsGemTCP, "grpSecsGemTCP")
                       .In("ctlTabVelmSECSGEM")
                       .Caption("SECS/GEM (Optional)")
                       .Bounds(8, 8, 500, 330));
    // The port edit of this link takes four characters, one less than the vision link's.
    AddAddressRows(rows, {"grpSecsGemTCP", &F::lblSecsGEMIPAdd, "lblSecsGEMIPAdd",
                          &F::txtEditSecsGemIPAdd, "txtEditSecsGemIPAdd#", &F::lblSecsGEMPort,
                          "lblSecsGEMPort", &F::txtEditSecsGemIPPort, "txtEditSecsGemIPPort", 4});
    struct Box {
        TCheckBox* F::*member;
        const char* name;
        const char* caption;
        bool visible;
    };
    // The order gives the places down the group. The PP-Update box is hidden but is still filled,
    // audited and stored like the others.
    const Box secsBoxes[] = {
        {&F::cbActivateSecsGem, "cbActivateSecsGem", "Activate SECS/GEM", true},
        {&F::cbActivateDatalog, "cbActivateDatalog", "Activate SECS/GEM (Log Option)", true},
        {&F::cbActivatePPUpdate, "cbActivatePPUpdate", "Activate PP-Update", false},
        {&F::cbActivateReelCompletionSummary, "cbActivateReelCompletionSummary",
         "Activate Reel Completion Summary", true},
        {&F::cbActivateSendBinResultDescription, "cbActivateSendBinResultDescription",
         "Activate Send Bin Result Description (For Latest SECSGEM)", true},
        {&F::cbActivateSendColletOrClamperCounter, "cbActivateSendColletOrClamperCounter",
         "Activate Send Collet Or Clamper Counter Status (For Latest SECSGEM)", true}};
    int top = 58;
    for (const Box& b : secsBoxes) {
        rows.push_back(MakeMemberRow<TCheckBox>(b.member, b.name)
                           .In("grpSecsGemTCP")
                           .Caption(b.caption)
                           .Bounds(8, top, 480, 22)
                           .Visible(b.visible));
        // A hidden box takes its line too: the places are 58, 84, 110, 136, 162 and 188, with 110
        // left blank on the page. The last box ends at 210, above the reconnection line at 220.
        top += 26;
    }
    rows.push_back(MakeRow<TLabel, F>("lblSECSGEMTCPClientRetry")
                       .In("grpSecsGemTCP")
                       .Caption("Number of Reconnection")
                       .Bounds(8, 224, 200, 18));
    rows.push_back(
        MakeMemberRow<TEdit>(&F::txtEditSECSGEMTCPClientNumRetry, "txtEditSECSGEMTCPClientNumRetry")
            .In("grpSecsGemTCP")
            .Bounds(212, 220, 80, 24)
            .OnExit(&F::DeviceEditExit));
    rows.push_back(MakeRow<TLabel, F>("lblSECSGEMTCPClientMessageTimeout")
                       .In("grpSecsGemTCP")
                       .Caption("TCP Message timeout (ms)")
                       .Bounds(8, 254, 200, 18));
    rows.push_back(MakeMemberRow<TEdit>(&F::txtEditSECSGEMTCPClientMessageTimeout,
                                        "txtEditSECSGEMTCPClientMessageTimeout")
                       .In("grpSecsGemTCP")
                       .Bounds(212, 250, 80, 24)
                       .OnExit(&F::DeviceEditExit));
    rows.push_back(MakeMemberRow<TButton>(&F::btnSecsGemConnect, "btnSecsGemConnect")
                       .In("grpSecsGemTCP")
                       .Caption("Connect")
                       .Bounds(8, 288, 90, 28)
                       .OnClick(&F::btnSecsGemConnectClick));
    rows.push_back(MakeMemberRow<TButton>(&F::btnSecsGemDisconnect, "btnSecsGemDisconnect")
                       .In("grpSecsGemTCP")
                       .Caption("Disconnect")
                       .Bounds(104, 288, 90, 28)
                       .OnClick(&F::btnSecsGemDisconnectClick));

    // MC Structure (Module Position).
    const char* ms = "ctlTabMachineStructure";
    rows.push_back(MakeRow<TLabel, F>("lblMachineStructureAlert")
                       .In(ms)
                       .Caption("ALERT: This is use by machine manufacturer only !")
                       .Bounds(8, 4, 500, 18));
    // The three groups stand side by side at 8, 258 and 508, in the order of the table numbers.
    for (int t = 0; t < 3; ++t)
        rows.push_back(MakeRow<TGroupBox, F>(kTables[t][0])
                           .In(ms)
                           .Caption(kTables[t][1])
                           .Bounds(8 + 250 * t, 26, 244, 500));
    // Counts the lines already placed in each group. The rows' index i runs on over all three
    // tables, so it cannot serve as the line number.
    int slot[3] = {};
    for (size_t i = 0; i < std::size(kPositionRows); ++i) {
        const PositionRow& r = kPositionRows[i];
        // Reads the table's counter and then raises it. The third row of table 0 gets 20 + 28 * 2
        // = 76; the sixteenth of table 2 gets 440 and ends at 464, inside the group's height of
        // 500. A longer table 2 would soon need a taller group.
        const int y = 20 + 28 * slot[r.table]++;
        std::string label = r.name;
        // Replaces "txtEdit" by "lbl": "txtEditTestA1PositionDatalog" gives
        // "lblTestA1PositionDatalog".
        label = "lbl" + label.substr(7);
        rows.push_back(MakeRow<TLabel, F>(label.c_str())
                           .In(kTables[r.table][0])
                           .Caption((PositionLabel(r) + ":").c_str())
                           .Bounds(8, y + 4, 150, 18));
        // The slot i ties the edit to its row in kPositionRows, on which the later loops depend.
        rows.push_back(MakeSlotRow<TEdit>(&F::txtEditPositionDatalog, i, r.name)
                           .In(kTables[r.table][0])
                           .Bounds(160, y, 70, 24)
                           .Init([editable = r.editable](TEdit& e) { e.setReadOnly(!editable); }));
    }
}

// Finds the edit of one datalog position by table and entry, for the mirrored positions at OK. The
// search is needed because the entries of a table have gaps, so the slot cannot be worked out from
// the numbers.
vcl::TEdit* TfrmSystemSetupForm::PositionEdit(int table, int entry) const
{
    for (size_t i = 0; i < std::size(kPositionRows); ++i)
        if (kPositionRows[i].table == table && kPositionRows[i].entry == entry)
            return txtEditPositionDatalog[i];
    // Reached for a pair that has no edit on the page, such as entry 13 of table 0.
    return nullptr;
}

// ---- Activation ----

void TfrmSystemSetupForm::FillDevicePages(TGlobalVariable& g)
{
    // Serial vision.
    const bool twin = Links.MachineType && Links.MachineType() == 1;
    // Machine type 1 has two serial vision links and names the first "Vision A"; another type, or
    // a missing machine type link, shows one. The hidden second link is still filled, audited and
    // stored below, so its settings stay as they were.
    grpVision1->setCaption(twin ? "Vision A" : "Vision");
    grpVision2->setVisible(twin);
    chkActivateVision[1]->setVisible(twin);
    // The 2 is the number of entries in kProviders. A stored number outside 0 and 1 shows no
    // selection, and OK then leaves it alone.
    rdVisionProvider->setItemIndex(ItemOf(g.VisionProvider, 2));
    // Keeps the text shown at filling time under the control's name, for the "Before" part of the
    // audit line. With no selection there is no item to read, so the empty text is kept and
    // Strings is not called with -1.
    BeforeTexts[rdVisionProvider->Name()] =
        rdVisionProvider->ItemIndex() < 0
            ? AnsiString()
            : rdVisionProvider->Items()->Strings(rdVisionProvider->ItemIndex());
    edtServerPath->setText(g.VisionUploadPath);
    // Filled by position below, so the order of the fields matters. AddDeviceItems has a local
    // struct of the same name with the data bits before the parity; an initialiser copied from one
    // to the other would not fit.
    struct Serial {
        int port;
        AnsiString baud;
        int parity;
        AnsiString dataBits, stopBits;
        bool active;
    };
    const Serial visions[2] = {{g.VisionComPort, g.VisionBaudRate, g.VisionParity, g.VisionDataBits,
                                g.VisionStopBits, g.ActivateVision},
                               {g.VisionComPort2, g.VisionBaudRate2, g.VisionParity2,
                                g.VisionDataBits2, g.VisionStopBits2, g.ActivateVision2}};
    for (size_t i = 0; i < 2; ++i) {
        // This page's port list counts 13 entries, against 14 on the detape and temperature pages.
        // A stored port of 13 would show no selection here.
        cmbVisionComPort[i]->setItemIndex(ItemOf(visions[i].port, 13));
        // Has to follow the selection, since it records the text the box shows after it. Port and
        // parity need this because they are stored as list indexes; the baud rate, data bits and
        // stop bits are stored as text and can be compared directly.
        BeforeTexts[cmbVisionComPort[i]->Name()] = cmbVisionComPort[i]->Text();
        cmbVisionBaudRate[i]->setText(visions[i].baud);
        cmbVisionParity[i]->setItemIndex(ItemOf(visions[i].parity, 5));
        BeforeTexts[cmbVisionParity[i]->Name()] = cmbVisionParity[i]->Text();
        cmbVisionDataBits[i]->setText(visions[i].dataBits);
        cmbVisionStopBits[i]->setText(visions[i].stopBits);
        chkActivateVision[i]->setChecked(visions[i].active);
    }

    // Detape scanners.
    for (size_t i = 0; i < 3; ++i) {
        // Scanners are numbered from 1 in the links and from 0 in the form's arrays.
        const TCommDetapeScanner* r =
            Links.DetapeScanner ? Links.DetapeScanner(int(i) + 1) : nullptr;
        // A scanner that is not there leaves its boxes as they were built. AddDeviceItems and
        // StoreDevices skip it by the same test, so those boxes are neither audited nor stored.
        if (!r) continue;
        cmbDetapeScannerComPort[i]->setItemIndex(ItemOf(r->ComPort, 14));
        BeforeTexts[cmbDetapeScannerComPort[i]->Name()] = cmbDetapeScannerComPort[i]->Text();
        cmbDetapeScannerBaudRate[i]->setText(r->BaudRate);
        cmbDetapeScannerParity[i]->setItemIndex(ItemOf(r->Parity, 5));
        BeforeTexts[cmbDetapeScannerParity[i]->Name()] = cmbDetapeScannerParity[i]->Text();
        cmbDetapeScannerDataBits[i]->setText(r->DataBits);
        cmbDetapeScannerStopBits[i]->setText(r->StopBits);
        chkActivateDetapeScanner[i]->setChecked(r->Activated);
    }

    // SECS/GEM.
    if (TSecsGemTHDataClientTCPIP* s = Links.SecsGemLink ? Links.SecsGemLink() : nullptr) {
        ShowAddress(s->GetIPAddress(), txtEditSecsGemIPAdd);
        txtEditSecsGemIPPort->setText(std::to_string(int(s->Link.IPPort)));
        cbActivateSecsGem->setChecked(s->Activate.load());
        cbActivatePPUpdate->setChecked(s->ActivatePPUpdate);
        cbActivateDatalog->setChecked(s->ActivateDatalog.load());
        // The retry count and the time-out are static members: they belong to the link's class and
        // not to one object. The vision link has a pair of its own, shown further down.
        txtEditSECSGEMTCPClientNumRetry->setText(
            std::to_string(TSecsGemTHDataClientTCPIP::NumberOfRetry.load()));
        txtEditSECSGEMTCPClientMessageTimeout->setText(
            std::to_string(TSecsGemTHDataClientTCPIP::TCPMessageTimeout.load()));
        cbActivateReelCompletionSummary->setChecked(s->ActivateReelCompletionSummary);
        cbActivateSendBinResultDescription->setChecked(s->ActivateSendBinResultDescription);
        cbActivateSendColletOrClamperCounter->setChecked(s->ActivateSendColletOrClamperCounter);
    }

    // Temperature controller.
    if (const TShinkoCommTC* t = Links.TempController ? Links.TempController() : nullptr) {
        cmbTapeTempControllerComPort->setItemIndex(ItemOf(t->ComPort, 14));
        BeforeTexts[cmbTapeTempControllerComPort->Name()] = cmbTapeTempControllerComPort->Text();
        cmbTapeTempControllerBaudRate->setText(t->BaudRate);
        cmbTapeTempControllerParity->setItemIndex(ItemOf(t->Parity, 5));
        BeforeTexts[cmbTapeTempControllerParity->Name()] = cmbTapeTempControllerParity->Text();
        cmbTapeTempControllerDataBits->setText(t->DataBits);
        cmbTapeTempControllerStopBits->setText(t->StopBits);
        chkActivateTapeTempController->setChecked(t->Activate);
        // Pads to the four digits of the edit mask: 85 becomes "0085". Unpadded, the text would
        // fill the mask from the left and the blank places on the right would count as 0, turning
        // 85 into 8500. A negative or longer number is passed on as it is.
        auto four = [](int v) {
            const std::string s = std::to_string(v);
            return v >= 0 && s.size() < 4 ? std::string(4 - s.size(), '0') + s : s;
        };
        for (size_t n = 0; n < 6; ++n) meditTapeSetValue[n]->setText(four(t->SetValue[n]));
        for (size_t n = 0; n < 6; ++n)
            meditTapeLowLimitValue[n]->setText(four(t->LowLimitValue[n]));
        for (size_t n = 0; n < 6; ++n)
            meditTapeHighLimitValue[n]->setText(four(t->HighLimitValue[n]));
    }

    // Vision TCP; its switch's change takes the serial visions off, as a click does.
    if (TVisionTCPIP* v = Links.VisionLink ? Links.VisionLink() : nullptr) {
        // The whole block stands after the serial vision block because of the switch set in it.
        ShowAddress(v->GetIPAddress(), txtEditVisionIPAddress);
        txtEditVisionIPPort->setText(std::to_string(int(v->Link.IPPort)));
        for (size_t i = 0; i < 8; ++i) {
            txtEditVisionPosition[i]->setText(std::to_string(v->*kVisionPositions[i]));
            txtEditVisionVariableName[i]->setText(v->*kVisionNameFields[i]);
        }
        // Static like the SECS/GEM pair, but of the vision link's class, so changing one link's
        // retry count does not touch the other's.
        txtEditVisionTCPClientNumRetry->setText(std::to_string(TVisionTCPIP::NumberOfRetry.load()));
        txtEditVisionTCPClientMessageTimeout->setText(
            std::to_string(TVisionTCPIP::TCPMessageTimeout.load()));
        // The serial boxes have to be filled before this line; filled after it, they would be
        // ticked again from their stored switches. If a serial link is stored as active and this
        // tick takes it off, the audit sees the change from the stored value to the unticked box.
        chkActivateVisionTCP->setChecked(v->ConnectVision());
        cbActivateVisionDatalogLogOption->setChecked(v->ActivateVisionDatalogLogOption());
        cbActivateBottomVisionByTCP->setChecked(v->ActivateBottomVisionStation);
    }

    // Module positions.
    for (size_t i = 0; i < std::size(kPositionRows); ++i) {
        const PositionRow& r = kPositionRows[i];
        // Entry 4 is the first member in kEntries and 22 the last, hence the subtraction. A table
        // without a datalog leaves its edits as built; the later checks and the store pass over
        // that table too.
        if (CMachineDatalog* d = Links.MachineDatalog ? Links.MachineDatalog(r.table) : nullptr)
            txtEditPositionDatalog[i]->setText(std::to_string(d->*kEntries[r.entry - 4]));
    }
}

// ---- The change audit ----

void TfrmSystemSetupForm::AddDeviceItems(std::vector<Item>& items, TGlobalVariable& g) const
{
    using setupaudit::Shown;
    using setupaudit::Switch;
    using setupaudit::Text;
    // Serial vision.
    struct Serial {
        // Here the data bits stand before the parity, which is the order the audit lists them in.
        // The struct in FillDevicePages has them the other way round.
        int port;
        AnsiString baud, dataBits;
        int parity;
        AnsiString stopBits;
        bool active;
    };
    const Serial visions[2] = {{g.VisionComPort, g.VisionBaudRate, g.VisionDataBits, g.VisionParity,
                                g.VisionStopBits, g.ActivateVision},
                               {g.VisionComPort2, g.VisionBaudRate2, g.VisionDataBits2,
                                g.VisionParity2, g.VisionStopBits2, g.ActivateVision2}};
    // Both links are audited on any machine type, also when the second one is hidden. Its controls
    // then still hold what was filled in, so they show no change of their own.
    for (size_t i = 0; i < 2; ++i) {
        const Serial& v = visions[i];
        const std::string n = " for Vision No." + std::to_string(i + 1);
        // Carries the texts for the line as well as the two index numbers. Chosen makes a box
        // without a selection count as the stored index, so it does not look like a change to -1.
        items.push_back(Shown(kVisionOrder, kVisionText, "Com Port" + n,
                              BeforeText(cmbVisionComPort[i]), cmbVisionComPort[i]->Text(), v.port,
                              Chosen(cmbVisionComPort[i], v.port)));
        // The second link's baud rate has its own line format; its other items share the first
        // link's.
        items.push_back(Text(kVisionOrder, i == 0 ? kVisionText : kVisionBaud2, "Baud Rate" + n,
                             v.baud, cmbVisionBaudRate[i]->Text()));
        items.push_back(Text(kVisionOrder, kVisionText, "Data Bits" + n, v.dataBits,
                             cmbVisionDataBits[i]->Text()));
        items.push_back(Shown(kVisionOrder, kVisionText, "Parity" + n,
                              BeforeText(cmbVisionParity[i]), cmbVisionParity[i]->Text(), v.parity,
                              Chosen(cmbVisionParity[i], v.parity)));
        items.push_back(Text(kVisionOrder, kVisionText, "Stop Bits" + n, v.stopBits,
                             cmbVisionStopBits[i]->Text()));
        items.push_back(Switch(kVisionOrder, kVisionSwitch, chkActivateVision[i]->Caption(),
                               v.active, chkActivateVision[i]->Checked()));
    }
    const int provider = rdVisionProvider->ItemIndex();
    // With no provider selected, the stored number stands on both sides, matching StoreDevices,
    // which keeps it in that case.
    items.push_back(
        Shown(kVisionOrder, kVisionText, rdVisionProvider->Caption(), BeforeText(rdVisionProvider),
              provider < 0 ? AnsiString() : rdVisionProvider->Items()->Strings(provider),
              g.VisionProvider, provider < 0 ? g.VisionProvider : provider));
    items.push_back(Text(kVisionOrder, kVisionText, grpServerPath->Caption(), g.VisionUploadPath,
                         edtServerPath->Text()));

    // Detape scanners.
    for (size_t i = 0; i < 3; ++i) {
        const TCommDetapeScanner* r =
            Links.DetapeScanner ? Links.DetapeScanner(int(i) + 1) : nullptr;
        // Nothing to compare with and nothing that would be stored, so there is no item.
        if (!r) continue;
        const std::string n = " for Detape Scanner No." + std::to_string(i + 1);
        items.push_back(Shown(kDetapeOrder, kDetapeText, "Com Port" + n,
                              BeforeText(cmbDetapeScannerComPort[i]),
                              cmbDetapeScannerComPort[i]->Text(), r->ComPort,
                              Chosen(cmbDetapeScannerComPort[i], r->ComPort)));
        items.push_back(Text(kDetapeOrder, kDetapeText, "Baud Rate" + n, r->BaudRate,
                             cmbDetapeScannerBaudRate[i]->Text()));
        items.push_back(Text(kDetapeOrder, kDetapeText, "Data Bits" + n, r->DataBits,
                             cmbDetapeScannerDataBits[i]->Text()));
        items.push_back(Shown(kDetapeOrder, kDetapeText, "Parity" + n,
                              BeforeText(cmbDetapeScannerParity[i]),
                              cmbDetapeScannerParity[i]->Text(), r->Parity,
                              Chosen(cmbDetapeScannerParity[i], r->Parity)));
        items.push_back(Text(kDetapeOrder, kDetapeText, "Stop Bits" + n, r->StopBits,
                             cmbDetapeScannerStopBits[i]->Text()));
        items.push_back(Switch(kDetapeOrder, kDetapeSwitch, chkActivateDetapeScanner[i]->Caption(),
                               r->Activated, chkActivateDetapeScanner[i]->Checked()));
    }

    // SECS/GEM: its retry and time-out have no line, but are checked with the others.
    if (TSecsGemTHDataClientTCPIP* s = Links.SecsGemLink ? Links.SecsGemLink() : nullptr) {
        // Stands before the address is joined into an item, so a bad part refuses OK instead of
        // showing up in an audit line.
        CheckAddress(txtEditSecsGemIPAdd, "SECS/GEM IP");
        items.push_back(Text(kSecsGemOrder, kSecsGemText, lblSecsGEMIPAdd->Caption(),
                             s->GetIPAddress(), Joined(txtEditSecsGemIPAdd)));
        // The checked number goes straight into the item. StoreDevices converts the same edit
        // again later and relies on it having passed here.
        items.push_back(setupaudit::Number(kSecsGemOrder, kSecsGemNumber, lblSecsGEMPort->Caption(),
                                           int(s->Link.IPPort),
                                           Checked(txtEditSecsGemIPPort->Text(), "SECS/GEM Port",
                                                   setupaudit::kPortMin, setupaudit::kPortMax)));
        // Called for the refusal alone; the number is dropped. Without these two calls a zero or
        // unreadable text would reach the conversions in StoreDevices, which give no field name.
        Checked(txtEditSECSGEMTCPClientNumRetry->Text(), "SECS/GEM Number of Reconnection", 1,
                INT32_MAX);
        Checked(txtEditSECSGEMTCPClientMessageTimeout->Text(), "SECS/GEM TCP Message timeout (ms)",
                1, INT32_MAX);
        // The order of the array is the order in which the items are added. Pairing each box with
        // its value in force keeps caption, old state and new state together.
        const std::pair<vcl::TCheckBox*, bool> first[] = {
            {cbActivateSecsGem, s->Activate.load()},
            {cbActivatePPUpdate, s->ActivatePPUpdate},
            {cbActivateDatalog, s->ActivateDatalog.load()},
            {cbActivateReelCompletionSummary, s->ActivateReelCompletionSummary}};
        for (const auto& [box, inForce] : first)
            items.push_back(
                Switch(kSecsGemOrder, kSecsGemNumber, box->Caption(), inForce, box->Checked()));
        // This switch and the next carry the later order number, which takes them out of the
        // link's main group and behind the groups numbered in between.
        items.push_back(Switch(
            kSecsGemLastOrder, kSecsGemNumber, cbActivateSendBinResultDescription->Caption(),
            s->ActivateSendBinResultDescription, cbActivateSendBinResultDescription->Checked()));
        items.push_back(Switch(kSecsGemLastOrder, kSecsGemNumber,
                               cbActivateSendColletOrClamperCounter->Caption(),
                               s->ActivateSendColletOrClamperCounter,
                               cbActivateSendColletOrClamperCounter->Checked()));
    }

    // Temperature controller: the limits are checked before anything is stored or sent.
    if (const TShinkoCommTC* t = Links.TempController ? Links.TempController() : nullptr) {
        items.push_back(Shown(kTemperatureOrder, kTempText, "Com Port for Tape TempController",
                              BeforeText(cmbTapeTempControllerComPort),
                              cmbTapeTempControllerComPort->Text(), t->ComPort,
                              Chosen(cmbTapeTempControllerComPort, t->ComPort)));
        items.push_back(Text(kTemperatureOrder, kTempText, "Baud Rate for Tape TempController",
                             t->BaudRate, cmbTapeTempControllerBaudRate->Text()));
        items.push_back(Text(kTemperatureOrder, kTempText, "Data Bits for Tape TempController",
                             t->DataBits, cmbTapeTempControllerDataBits->Text()));
        items.push_back(Shown(kTemperatureOrder, kTempText, "Parity for Tape TempController",
                              BeforeText(cmbTapeTempControllerParity),
                              cmbTapeTempControllerParity->Text(), t->Parity,
                              Chosen(cmbTapeTempControllerParity, t->Parity)));
        items.push_back(Text(kTemperatureOrder, kTempText, "Stop Bits for Tape TempController",
                             t->StopBits, cmbTapeTempControllerStopBits->Text()));
        items.push_back(Switch(kTemperatureOrder, kTempNumber,
                               chkActivateTapeTempController->Caption(), t->Activate,
                               chkActivateTapeTempController->Checked()));
        // The converted numbers serve both the audit items and the limit checks below, so both
        // judge the same values. Items for all six tapes are added before the first limit is
        // tested.
        int sv[6], high[6], low[6];
        for (size_t n = 0; n < 6; ++n) {
            const std::string tape = "Tape" + std::to_string(n + 1);
            // EditText is read because it has the mask applied, with "0" in the blank places. The
            // tape's name goes along so that a failed conversion can name the edit.
            sv[n] = setupaudit::ToInt(meditTapeSetValue[n]->EditText(), tape + " SV");
            high[n] =
                setupaudit::ToInt(meditTapeHighLimitValue[n]->EditText(), tape + " SV High Limit");
            low[n] =
                setupaudit::ToInt(meditTapeLowLimitValue[n]->EditText(), tape + " SV Low Limit");
        }
        // Three separate loops give the audit order: the six set values, then the six high limits,
        // then the six low limits.
        for (size_t n = 0; n < 6; ++n)
            items.push_back(setupaudit::Number(kTemperatureOrder, kTempNumber,
                                               "Tape" + std::to_string(n + 1) + " SV",
                                               t->SetValue[n], sv[n]));
        for (size_t n = 0; n < 6; ++n)
            items.push_back(setupaudit::Number(kTemperatureOrder, kTempNumber,
                                               "Tape" + std::to_string(n + 1) + " SV High Limit",
                                               t->HighLimitValue[n], high[n]));
        for (size_t n = 0; n < 6; ++n)
            items.push_back(setupaudit::Number(kTemperatureOrder, kTempNumber,
                                               "Tape" + std::to_string(n + 1) + " SV Low Limit",
                                               t->LowLimitValue[n], low[n]));
        // A controller given a set value outside its limits would heat the tape to it.
        for (size_t n = 0; n < 6; ++n) {
            // The tests build on each other: the high limit against the ceiling, the low limit
            // against the high one, then the set value between them. They cover all six tapes,
            // whether the controller is activated or not.
            const std::string tape = "Tape" + std::to_string(n + 1);
            // The numbers are tenths of a degree, as the page's note says that 200.2 is keyed in
            // as 2002; the 4000 in the message is thus 400.0.
            if (high[n] > kHighestTemperature)
                Refuse(tape + ": SV High Limit should not greater than 4000");
            // Equal limits are refused as well, so the high limit has to be at least 1 above the
            // low one: 1500 with 1500 does not pass, 1499 with 1500 does.
            if (low[n] >= high[n])
                Refuse(tape + ": SV Low Limit should not greater than SV High Limit");
            // The limits themselves are allowed as set values. With limits of 1000 and 2000, a set
            // value of 2000 passes and 2002 is refused.
            if (sv[n] < low[n] || sv[n] > high[n])
                Refuse(tape + ": Set Value should fall in between SV Low Limit and SV High Limit");
        }
    }

    // Vision TCP: the address, port and switch, the variable names, then the rest.
    if (TVisionTCPIP* v = Links.VisionLink ? Links.VisionLink() : nullptr) {
        // The same order of work as for the SECS/GEM link: check the four parts, then join them
        // for the item.
        CheckAddress(txtEditVisionIPAddress, "Vision IP");
        items.push_back(Text(kVisionTcpOrder, kVisionTcpText, lblVisionIPAddress->Caption(),
                             v->GetIPAddress(), Joined(txtEditVisionIPAddress)));
        items.push_back(setupaudit::Number(kVisionTcpOrder, kVisionTcpNumber,
                                           lblVisionIPPort->Caption(), int(v->Link.IPPort),
                                           Checked(txtEditVisionIPPort->Text(), "Vision Port",
                                                   setupaudit::kPortMin, setupaudit::kPortMax)));
        items.push_back(Switch(kVisionTcpOrder, kVisionTcpNumber, chkActivateVisionTCP->Caption(),
                               v->ConnectVision(), chkActivateVisionTCP->Checked()));
        // The captions of the labels name the items, so the eight lines differ by what the page
        // shows next to each edit.
        for (size_t i = 0; i < 8; ++i)
            items.push_back(Text(kVisionTcpOrder, kVisionNames, lblVisionVariableName[i]->Caption(),
                                 v->*kVisionNameFields[i], txtEditVisionVariableName[i]->Text()));
        // Unlike those of the SECS/GEM link, this link's retry count and time-out get audit items,
        // so the number that Checked returns is used here.
        items.push_back(setupaudit::Number(
            kVisionTcpOrder, kVisionTcpNumber, lblVisionTCPClientRetry->Caption(),
            TVisionTCPIP::NumberOfRetry.load(),
            Checked(txtEditVisionTCPClientNumRetry->Text(), lblVisionTCPClientRetry->Caption(), 1,
                    INT32_MAX)));
        items.push_back(setupaudit::Number(
            kVisionTcpOrder, kVisionTcpNumber, lblVisionTCPClientMessageTimeout->Caption(),
            TVisionTCPIP::TCPMessageTimeout.load(),
            Checked(txtEditVisionTCPClientMessageTimeout->Text(),
                    lblVisionTCPClientMessageTimeout->Caption(), 1, INT32_MAX)));
        // The link keeps these positions as int, but the upper end is 65535: StoreDevices copies
        // them into the machine datalog, whose positions have 16 bits. A larger number would be
        // cut there.
        for (size_t i = 0; i < 8; ++i)
            items.push_back(setupaudit::Number(kVisionTcpOrder, kVisionTcpNumber,
                                               lblVisionPosition[i]->Caption(),
                                               v->*kVisionPositions[i],
                                               Checked(txtEditVisionPosition[i]->Text(),
                                                       lblVisionPosition[i]->Caption(), 0, 65535)));
        items.push_back(Switch(
            kVisionTcpOrder, kVisionTcpNumber, cbActivateVisionDatalogLogOption->Caption(),
            v->ActivateVisionDatalogLogOption(), cbActivateVisionDatalogLogOption->Checked()));
        // The value in force is the link's own, which the box's mouse handler brings up to date
        // when it has sent a new state. A later OK then finds no difference to log for it.
        items.push_back(
            Switch(kVisionTcpOrder, kVisionTcpNumber, cbActivateBottomVisionByTCP->Caption(),
                   v->ActivateBottomVisionStation, cbActivateBottomVisionByTCP->Checked()));
    }

    // Module positions have no line; each is a 16-bit position and the last one a record.
    if (!Links.MachineDatalog) return;
    for (size_t i = 0; i < std::size(kPositionRows); ++i) {
        const PositionRow& r = kPositionRows[i];
        // StoreDevices skips a table without a datalog in the same way, so the edits left unfilled
        // for it cannot hold up OK.
        if (!Links.MachineDatalog(r.table)) continue;
        // Entry 22 has its own upper end because it is bounded by what the datalog can hold, not
        // by the 16 bits. A mirrored edit is checked with the text it shows now; the text it gets
        // from its source at OK was checked on the source's page.
        Checked(txtEditPositionDatalog[i]->Text(), PositionField(r), 0,
                r.entry == 22 ? CMachineDatalog::kHighestPosition : 65535);
    }
    // The tester positions these edits mirror were checked with the TCP page.
}

// ---- OK ----

void TfrmSystemSetupForm::StoreDevices(TGlobalVariable& g)
{
    // Serial vision: in memory; the main window's close saves the group.
    int* const ports[2] = {&g.VisionComPort, &g.VisionComPort2};
    // These arrays of pointers let one loop write both links, though the settings are separate
    // variables. Slot 0 is the first link and slot 1 the second in each of them.
    AnsiString* const bauds[2] = {&g.VisionBaudRate, &g.VisionBaudRate2};
    int* const parities[2] = {&g.VisionParity, &g.VisionParity2};
    AnsiString* const dataBits[2] = {&g.VisionDataBits, &g.VisionDataBits2};
    AnsiString* const stopBits[2] = {&g.VisionStopBits, &g.VisionStopBits2};
    bool* const actives[2] = {&g.ActivateVision, &g.ActivateVision2};
    // Runs for both links on any machine type. The texts are taken as they stand, while port and
    // parity go through Chosen, so an index the list could not show is kept.
    for (size_t i = 0; i < 2; ++i) {
        *ports[i] = Chosen(cmbVisionComPort[i], *ports[i]);
        *bauds[i] = cmbVisionBaudRate[i]->Text();
        *parities[i] = Chosen(cmbVisionParity[i], *parities[i]);
        *dataBits[i] = cmbVisionDataBits[i]->Text();
        *stopBits[i] = cmbVisionStopBits[i]->Text();
        *actives[i] = chkActivateVision[i]->Checked();
    }
    // With no button selected, the provider in force stays, and -1 does not get into the settings.
    if (rdVisionProvider->ItemIndex() >= 0) g.VisionProvider = rdVisionProvider->ItemIndex();
    g.VisionUploadPath = edtServerPath->Text();

    // Detape scanners: the setters store, each scanner writes its key.
    for (size_t i = 0; i < 3; ++i) {
        TCommDetapeScanner* r = Links.DetapeScanner ? Links.DetapeScanner(int(i) + 1) : nullptr;
        if (!r) continue;
        // The setter takes an unsigned number, so a missing selection must not reach it as -1.
        // Chosen gives the stored port instead.
        r->SetDetapeScannerComPort(unsigned(Chosen(cmbDetapeScannerComPort[i], r->ComPort)));
        r->SetDetapeScannerBaudRate(cmbDetapeScannerBaudRate[i]->Text());
        r->SetDetapeScannerParity(unsigned(Chosen(cmbDetapeScannerParity[i], r->Parity)));
        r->SetDetapeScannerDataBits(cmbDetapeScannerDataBits[i]->Text());
        r->SetDetapeScannerStopBits(cmbDetapeScannerStopBits[i]->Text());
        r->SetActivated(chkActivateDetapeScanner[i]->Checked());
    }
    // A second pass, so the settings of all three scanners have been set before the first key is
    // written.
    for (int n = 1; n <= 3; ++n)
        if (TCommDetapeScanner* r = Links.DetapeScanner ? Links.DetapeScanner(n) : nullptr)
            r->SaveToRegistry();

    // SECS/GEM: not reconnected here; the next start or Connect uses the new address.
    if (TSecsGemTHDataClientTCPIP* s = Links.SecsGemLink ? Links.SecsGemLink() : nullptr) {
        // The conversions in this block pass an empty field name, as the same edits went through
        // the checks in AddDeviceItems. StoreDevices may run only after that method has returned
        // without a refusal.
        s->SetIPAddress(Joined(txtEditSecsGemIPAdd));
        s->SetIPPort(setupaudit::ToInt(txtEditSecsGemIPPort->Text(), ""));
        s->SetActivate(cbActivateSecsGem->Checked());
        s->SetActivatePPUpdate(cbActivatePPUpdate->Checked());
        s->SetActivateDatalog(cbActivateDatalog->Checked());
        s->SetNumberOfRetry(setupaudit::ToInt(txtEditSECSGEMTCPClientNumRetry->Text(), ""));
        s->SetTCPMessageTimeout(
            setupaudit::ToInt(txtEditSECSGEMTCPClientMessageTimeout->Text(), ""));
        s->SetActivateReelCompletionSummary(cbActivateReelCompletionSummary->Checked());
        s->SetActivateSendBinResultDescription(cbActivateSendBinResultDescription->Checked());
        s->SetActivateSendColletOrClamperCounter(cbActivateSendColletOrClamperCounter->Checked());
        // Comes after the setters so that the key gets the new values in one go.
        s->SaveToRegistry();
    }

    // Vision TCP.
    if (TVisionTCPIP* v = Links.VisionLink ? Links.VisionLink() : nullptr) {
        v->SetIPAddress(Joined(txtEditVisionIPAddress));
        v->SetIPPort(setupaudit::ToInt(txtEditVisionIPPort->Text(), ""));
        for (size_t i = 0; i < 8; ++i) {
            // The index i joins an edit with its setter, so it depends on the setter tables having
            // the order of the form's edits.
            const auto setPosition = kSetVisionPositions[i];
            const auto setName = kSetVisionNames[i];
            (v->*setPosition)(setupaudit::ToInt(txtEditVisionPosition[i]->Text(), ""));
            (v->*setName)(txtEditVisionVariableName[i]->Text());
        }
        v->SetNumberOfRetry(setupaudit::ToInt(txtEditVisionTCPClientNumRetry->Text(), ""));
        v->SetTCPMessageTimeout(
            setupaudit::ToInt(txtEditVisionTCPClientMessageTimeout->Text(), ""));
        v->SetConnectVision(chkActivateVisionTCP->Checked());
        v->SetActivateVisionDatalogLogOption(cbActivateVisionDatalogLogOption->Checked());
        v->SetActivateBottomVisionStation(cbActivateBottomVisionByTCP->Checked());
        // The link is saved but not connected or disconnected here; the buttons on the page do
        // that.
        v->SaveToRegistry();
    }

    // Temperature controller: stored and saved; sent only while activated, and only for the
    // activated tape stations (the values were checked against their limits before).
    if (TShinkoCommTC* t = Links.TempController ? Links.TempController() : nullptr) {
        t->SetComPort(unsigned(Chosen(cmbTapeTempControllerComPort, t->ComPort)));
        t->SetBaudRate(cmbTapeTempControllerBaudRate->Text());
        t->SetParity(unsigned(Chosen(cmbTapeTempControllerParity, t->Parity)));
        t->SetDataBits(cmbTapeTempControllerDataBits->Text());
        t->SetStopBits(cmbTapeTempControllerStopBits->Text());
        // The switch is set before it is tested at the end of the block, so the new state decides
        // about sending. Turning the controller off in this OK stores the values and sends
        // nothing.
        t->SetActivated(chkActivateTapeTempController->Checked());
        // The controller counts tapes from 1 and the edits from 0, hence n - 1 on the form's side.
        for (int n = 1; n <= 6; ++n)
            t->SetTapeValue(n, setupaudit::ToInt(meditTapeSetValue[size_t(n - 1)]->EditText(), ""));
        for (int n = 1; n <= 6; ++n)
            t->SetTapeLowLimitValue(
                n, setupaudit::ToInt(meditTapeLowLimitValue[size_t(n - 1)]->EditText(), ""));
        for (int n = 1; n <= 6; ++n)
            t->SetTapeHighLimitValue(
                n, setupaudit::ToInt(meditTapeHighLimitValue[size_t(n - 1)]->EditText(), ""));
        // Saved before the send, so the key already holds the new values whatever comes of the
        // sending.
        t->SaveToRegistry();
        // A missing send link means the values are just stored.
        if (t->Activate && Links.SendTemperatureLimits) Links.SendTemperatureLimits();
    }

    // Module positions: first the edits that mirror the vision and tester positions.
    const bool visionShown = Links.VisionLink && Links.VisionLink();
    // Has to run before the tables are stored, because the loop after it reads the edits and not
    // the sources. The other way round, a changed vision position would reach the datalog one OK
    // later.
    for (const Mirror& m : kMirrors) {
        // Used without a null check, on the strength of each kMirrors row having an edit.
        vcl::TEdit* to = PositionEdit(m.table, m.entry);
        // This test has to come first. The vision rows have tester 0, and the branch after it
        // would index the testers with 0 - 1.
        if (m.vision >= 0) {
            // Without the vision link its position edits were not filled, so the datalog edit
            // keeps the position it was shown with.
            if (!visionShown) continue;
            to->setText(std::to_string(
                setupaudit::ToInt(txtEditVisionPosition[size_t(m.vision)]->Text(), "")));
        } else if (!Links.TcpTesters[size_t(m.tester - 1)]) {
            // The same rule for a tester that has no TCP link: the stored datalog position stays.
            continue;
        } else if (const vcl::TEdit* from = txtEditTesterPosition[size_t(m.tester - 1)]) {
            // Copied as text; the conversion follows when the table is stored.
            to->setText(from->Text());
        }
    }
    for (int table = 0; table < 3; ++table) {
        CMachineDatalog* d = Links.MachineDatalog ? Links.MachineDatalog(table) : nullptr;
        // A table without its datalog has nowhere to store to, so its edits are left out.
        if (!d) continue;
        for (size_t i = 0; i < std::size(kPositionRows); ++i) {
            const PositionRow& r = kPositionRows[i];
            // The rows of all tables are in one list, so each pass picks out its own.
            if (r.table != table) continue;
            // The cast to 16 bits loses nothing because AddDeviceItems held the numbers to 0 to
            // 65535 at most; unchecked, 65536 would become 0.
            SetEntry(*d, r.entry,
                     std::uint16_t(setupaudit::ToInt(txtEditPositionDatalog[i]->Text(), "")));
        }
        // Once for each table, after its last position is set, so the saved settings belong to one
        // state of the page.
        d->SaveSettings();
    }
}

// ---- The pages' own controls ----

void TfrmSystemSetupForm::btnClearClick(vcl::TObject*) { edtServerPath->setText(""); }

// Puts the chosen folder into the read-only path box. The setting itself changes at OK.
void TfrmSystemSetupForm::btnBrowseClick(vcl::TObject*)
{
    AnsiString folder;
    // If the dialog is cancelled, the path shown stays as it was.
    if (vcl::Dialogs::SelectDirectory("Select a folder", folder))
        edtServerPath->setText(rtl::NormaliseFolder(folder));
}

// Keeps the TCP link and the serial links from being ticked together from this side. It does not
// look at the new state of the switch, so turning the TCP link off also leaves both serial boxes
// unticked, to be ticked again by hand.
void TfrmSystemSetupForm::chkActivateVisionTCPClick(vcl::TObject*)
{
    chkActivateVision[0]->setChecked(false);
    chkActivateVision[1]->setChecked(false);
}

// Connects the link as it is stored. The address and port edits are not read here, so newly typed
// values take effect after OK has stored them.
void TfrmSystemSetupForm::btnVisionConnectClick(vcl::TObject*)
{
    // The level is checked again at the click, since it can have been lost after the window was
    // opened.
    if (!setup::CheckStillAllowedBy(*this, Links.Settings)) return;
    // Looks at the tick on the page and not at the link's stored switch, so a tick not yet stored
    // by OK is enough.
    if (!chkActivateVisionTCP->Checked()) {
        vcl::Dialogs::MessageBox("Please activate Vision TCP", "Vision TCP Connection", vcl::MB_OK);
        return;
    }
    if (TVisionTCPIP* v = Links.VisionLink ? Links.VisionLink() : nullptr) v->Connect();
}

void TfrmSystemSetupForm::btnVisionDisconnectClick(vcl::TObject*)
{
    if (!setup::CheckStillAllowedBy(*this, Links.Settings)) return;
    // Disconnecting also asks for the tick. With the box unticked the operator gets the message
    // and the link stays as it is.
    if (!chkActivateVisionTCP->Checked()) {
        vcl::Dialogs::MessageBox("Please activate Vision TCP", "Vision TCP Connection", vcl::MB_OK);
        return;
    }
    if (TVisionTCPIP* v = Links.VisionLink ? Links.VisionLink() : nullptr) v->Disconnect();
}

// The same three steps as for the vision link: the level, the tick on the page, then the link if
// it is there. The link's stored address is used, not the text in the edits.
void TfrmSystemSetupForm::btnSecsGemConnectClick(vcl::TObject*)
{
    if (!setup::CheckStillAllowedBy(*this, Links.Settings)) return;
    if (!cbActivateSecsGem->Checked()) {
        vcl::Dialogs::MessageBox("Please activate SECSGEM first !", "SECSGEM TCP Connection",
                                 vcl::MB_OK);
        return;
    }
    if (TSecsGemTHDataClientTCPIP* s = Links.SecsGemLink ? Links.SecsGemLink() : nullptr)
        s->Connect();
}

void TfrmSystemSetupForm::btnSecsGemDisconnectClick(vcl::TObject*)
{
    if (!setup::CheckStillAllowedBy(*this, Links.Settings)) return;
    // As with the vision link, the box has to be ticked for a disconnect too.
    if (!cbActivateSecsGem->Checked()) {
        vcl::Dialogs::MessageBox("Please activate SECSGEM first !", "SECSGEM TCP Connection",
                                 vcl::MB_OK);
        return;
    }
    if (TSecsGemTHDataClientTCPIP* s = Links.SecsGemLink ? Links.SecsGemLink() : nullptr)
        s->Disconnect();
}

// One handler for the address, port, retry and time-out edits of both links. Sender tells which
// edit was left, so the others are not judged. A bad value is replaced at once by a default;
// AddDeviceItems checks the same ranges again at OK, when an edit may have been changed by other
// means.
void TfrmSystemSetupForm::DeviceEditExit(vcl::TObject* Sender)
{
    // The list holds the addresses of the two arrays of edits, so the loops work on the form's
    // edits themselves and copy no array.
    for (const auto* parts : {&txtEditVisionIPAddress, &txtEditSecsGemIPAdd})
        for (vcl::TEdit* e : *parts)
            if (Sender == e && !setupaudit::IsDecimalIn(e->Text(), 0, 255)) {
                vcl::Dialogs::MessageBox("Please insert value between 0 to 255", "Invalid IP",
                                         vcl::MB_OK);
                // The default goes into the one part that was wrong: with "300" in the third part,
                // that part becomes "127" and the other three stay.
                e->setText("127");
            }
    for (vcl::TEdit* e : {txtEditVisionIPPort, txtEditSecsGemIPPort})
        if (Sender == e &&
            !setupaudit::IsDecimalIn(e->Text(), setupaudit::kPortMin, setupaudit::kPortMax)) {
            vcl::Dialogs::MessageBox(setupaudit::kPortRangeBox, "Invalid Port", vcl::MB_OK);
            // Four digits, so the default fits the SECS/GEM port edit as well, which takes no more
            // than that.
            e->setText("8890");
        }
    // The second text is the title of the message box; the message itself is the same for all four
    // edits.
    const std::pair<vcl::TEdit*, const char*> counts[] = {
        {txtEditVisionTCPClientNumRetry, "Invalid Retry Number"},
        {txtEditVisionTCPClientMessageTimeout, "Invalid TCP Message Timeout value"},
        {txtEditSECSGEMTCPClientNumRetry, "Invalid Retry Number"},
        {txtEditSECSGEMTCPClientMessageTimeout, "Invalid TCP Message Timeout value"}};
    // The lower end is 1, so a retry count or time-out of 0 is refused like a text that is no
    // number.
    for (const auto& [e, caption] : counts)
        if (Sender == e && !setupaudit::IsDecimalIn(e->Text(), 1, INT32_MAX)) {
            vcl::Dialogs::MessageBox("Please insert value above 0", caption, vcl::MB_OK);
            // The list mixes counts and times, so the default depends on the edit: 10 tries, or
            // 120000 ms, which is two minutes.
            const bool retry =
                e == txtEditVisionTCPClientNumRetry || e == txtEditSECSGEMTCPClientNumRetry;
            e->setText(retry ? "10" : "120000");
        }
}

// Unlike the page's other switches, this one acts at once and does not wait for OK. The vision PC
// is told first; box, audit line and stored setting follow if the sending worked.
void TfrmSystemSetupForm::cbActivateBottomVisionByTCPMouseDown(vcl::TObject*, vcl::TMouseButton,
                                                               vcl::TShiftState, int, int)
{
    TVisionTCPIP* v = Links.VisionLink ? Links.VisionLink() : nullptr;
    // The opposite of what the box shows is the state being asked for.
    const bool on = !cbActivateBottomVisionByTCP->Checked();
    // A missing link is handled like a failed send. Either way the method returns before it
    // changes anything, so the box and the stored setting still agree with what the vision PC was
    // last told.
    if (!v || !v->SendBottomVision(on)) {
        vcl::Dialogs::MessageBox(
            std::string("Unable to send Bottom Station Turn ") + (on ? "On" : "Off") +
                " activation to Vision !\r\nPlease check Vision TCP connection between TH and "
                "Vision !",
            "System Setup - Bottom Vision Activation", vcl::MB_OK | vcl::MB_ICONWARNING);
        return;
    }
    cbActivateBottomVisionByTCP->setChecked(on);
    // Has to be written before the link takes the new state: the "Before" value is read from
    // ActivateBottomVisionStation, which by then would equal the new one, and the line would show
    // no change.
    setuppages::WriteAuditLines({setupaudit::Switch(kVisionTcpOrder, kVisionTcpNumber,
                                                    cbActivateBottomVisionByTCP->Caption(),
                                                    v->ActivateBottomVisionStation, on)});
    if (!on) v->SendBottomVision(false);
    // The vision PC has the new state now: the link keeps it, so its key and the next OK's
    // audit agree with what the vision PC was told.
    v->SetActivateBottomVisionStation(on);
    // Saved right away, since the window may be closed without OK although the vision PC has
    // already switched.
    v->SaveToRegistry();
}
