// The system setup window's "PC-Tester (UnitID Info)" page: the unit-ID tester link's serial
// port, its activation and the three turret positions of its unit-ID register. The page opens
// no port: the main window opens it at its next show when the link is activated.
#include "links/tester/CommUnitIDTester.h"
#include "links/tester/Tester.h"
#include "platform/rtl/Exceptions.h"
#include "ui/setup/SystemSetupForm.h"

#include <string>

namespace {

using F = TfrmSystemSetupForm;

// After the CFT page's items (the vision and detape pages come between), before the
// statistics page's.
constexpr int kUnitID = 7800;

// Literal as the audit trail has always read them: C has no blank before "(UnitID Info)".
constexpr const char* kA =
    "%s, %s, %s, System Setup (PC-Tester (UnitID Info)): \"%s \", "
    "Before: \"%s\", After: \"%s\"";
// For the activation, whose two values are written as numbers.
constexpr const char* kB =
    "%s, %s, %s, System Setup (PC-Tester (UnitID Info)): \"%s \", "
    "Before: \"%d\", After: \"%d\"";
// For the three positions, also written as numbers.
constexpr const char* kC =
    "%s, %s, %s, System Setup (PC-Tester(UnitID Info)): \"%s \", "
    "Before: \"%d\", After: \"%d\"";

// The register's positions.
constexpr int kLastPosition = 40;

// The running link is the page's only store: its values are read from it and written back to it.
// It is null without a tester form, and the methods that fill, audit and store then return at
// once.
TCommUnitIDTester* Link() { return frmTester ? frmTester->CommUnitIDTester1 : nullptr; }

}  // namespace

// Describes the page's controls as design rows. The order of the items in the port and parity
// boxes matters, because the link keeps those two settings as the item's position; the other three
// boxes are kept by their text.
void TfrmSystemSetupForm::AddUnitIDRows(std::vector<vcl::design::Row<F>>& rows)
{
    using namespace vcl;
    const char* page = "ctlTabBarcodeInfo";
    rows.push_back(VCL_ROW(grpUnitIDRsComm1).In(page).Caption("No.1 :  ").Bounds(16, 16, 220, 200));
    const char* const labels[] = {
        "Com Port :", "Baud Rate :", "Data Bits :", "Parity :", "Stop Bits :"};
    // The names run from Label36 to Label40, in the order of the captions above.
    for (int k = 0; k < 5; ++k)
        rows.push_back(VCL_ROW_OF(TLabel, ("Label" + std::to_string(36 + k)).c_str())
                           .In("grpUnitIDRsComm1")
                           .Caption(labels[k])
                           .Bounds(12, 28 + k * 30, 70, 18));
    // Makes an Init function that fills a box with the given texts. The list is captured by copy,
    // since the parameter is gone once items returns and the function runs later. The texts
    // themselves are literals and stay valid.
    auto items = [](std::vector<const char*> texts) {
        return [texts](TComboBox& c) {
            for (const char* t : texts) c.Items()->Add(t);
        };
    };
    rows.push_back(VCL_ROW(cmbUnitIDTesterComPort1)
                       .In("grpUnitIDRsComm1")
                       .Bounds(100, 24, 100, 24)
                       .Init([](TComboBox& c) {
                           // Item 0 reads "1", so the stored position is one less than the number
                           // shown. FillUnitID tests against the same 14, so the two must change
                           // together.
                           for (int p = 1; p <= 14; ++p) c.Items()->Add(std::to_string(p));
                       }));
    rows.push_back(VCL_ROW(cmbUnitIDTesterBaudRate1)
                       .In("grpUnitIDRsComm1")
                       .Bounds(100, 54, 100, 24)
                       .Init(items({"110", "300", "600", "1200", "2400", "4800", "9600", "14400",
                                    "19200", "38400", "56000", "57600", "115200"})));
    rows.push_back(VCL_ROW(cmbUnitIDTesterDataBits1)
                       .In("grpUnitIDRsComm1")
                       .Bounds(100, 84, 100, 24)
                       .Init(items({"7", "8"})));
    // The position is the stored parity, from 0 for "No Parity" to 4 for "Space Parity".
    // FillUnitID accepts 0 to 4 to match.
    rows.push_back(VCL_ROW(cmbUnitIDTesterParity1)
                       .In("grpUnitIDRsComm1")
                       .Bounds(100, 114, 100, 24)
                       .Init(items({"No Parity", "Odd Parity", "Even Parity", "Mark Parity",
                                    "Space Parity"})));
    rows.push_back(VCL_ROW(cmbUnitIDTesterStopBits1)
                       .In("grpUnitIDRsComm1")
                       .Bounds(100, 144, 100, 24)
                       .Init(items({"1", "2"})));
    rows.push_back(
        VCL_ROW(chkActivateUnitIDTester1).In(page).Caption("Activate").Bounds(16, 224, 120, 22));
    struct Pos {
        const char* label;
        const char* caption;
    };
    // The label names are used again to look the labels up. Their captions name the field in the
    // error for a bad position and in the audit trail, so changing a caption changes those texts
    // too.
    const Pos pos[] = {{"lblTopVisionPosition", "Top Vision Position:"},
                       {"lblTestSitePosition", "Test Site Position:"},
                       {"lblLastPositionTableDrive", "Last Position Table Drive:"}};
    for (int k = 0; k < 3; ++k)
        rows.push_back(VCL_ROW_OF(TLabel, pos[k].label)
                           .In(page)
                           .Caption(pos[k].caption)
                           .Bounds(260, 28 + k * 32, 160, 18));
    auto tip = [](TEdit& e) { e.setColor(clInfoBk); };
    rows.push_back(VCL_ROW(txtEditTopVisionPosition).In(page).Bounds(430, 24, 80, 24).Init(tip));
    rows.push_back(VCL_ROW(txtEditTestSitePosition).In(page).Bounds(430, 56, 80, 24).Init(tip));
    rows.push_back(
        VCL_ROW(txtEditLastPositionTableDrive).In(page).Bounds(430, 88, 80, 24).Init(tip));
}

// Shows the running link's values and keeps the texts of the port and parity boxes for the audit's
// "Before". Without a link the controls stay as they are.
void TfrmSystemSetupForm::FillUnitID()
{
    TCommUnitIDTester* link = Link();
    if (!link) return;
    // A stored position of 3 selects the item "4". One of 14 or more has no item and shows no
    // selection, which the audit and StoreUnitID both take as "keep the stored one".
    cmbUnitIDTesterComPort1->setItemIndex(link->ComPort < 14 ? int(link->ComPort) : -1);
    // Read back after the selection is set; it is empty when the stored position has no item.
    UnitIDPortShown = cmbUnitIDTesterComPort1->Text();
    // The link holds the baud rate, data bits and stop bits as text, so they go into the boxes
    // without a conversion to a position.
    cmbUnitIDTesterBaudRate1->setText(link->BaudRate);
    cmbUnitIDTesterParity1->setItemIndex(link->Parity <= 4 ? int(link->Parity) : -1);
    UnitIDParityShown = cmbUnitIDTesterParity1->Text();
    cmbUnitIDTesterDataBits1->setText(link->DataBits);
    cmbUnitIDTesterStopBits1->setText(link->StopBits);
    chkActivateUnitIDTester1->setChecked(link->Activated.load());
    txtEditTopVisionPosition->setText(IntToStr(link->TopVisionPosition.load()));
    txtEditTestSitePosition->setText(IntToStr(link->TestPosition.load()));
    txtEditLastPositionTableDrive->setText(IntToStr(link->LastPositionInDriveStation.load()));
}

// Turns the three edit boxes into checked numbers, or throws. The audit and StoreUnitID both read
// the boxes through here, so the same limits hold for what is recorded and what is stored.
TfrmSystemSetupForm::UnitIDPositions TfrmSystemSetupForm::ReadUnitIDPositions() const
{
    auto read = [this](vcl::TEdit* e, const char* label) {
        // The caption names the field to the user: 41 in the first box gives "Top Vision Position:
        // must be 0 to 40". If the label is not found, its component name stands in.
        auto* l = static_cast<vcl::TLabel*>(FindComponent(label));
        const AnsiString field = l ? l->Caption() : AnsiString(label);
        const int v = setupaudit::ToInt(e->Text(), field);
        // A position outside the register would make the link read or write past it.
        if (v < 0 || v > kLastPosition)
            throw EConvertError(field + " must be 0 to " + std::to_string(kLastPosition));
        return v;
    };
    // The values in a braced list are read from left to right, so when several boxes are wrong the
    // error names the top one.
    return {read(txtEditTopVisionPosition, "lblTopVisionPosition"),
            read(txtEditTestSitePosition, "lblTestSitePosition"),
            read(txtEditLastPositionTableDrive, "lblLastPositionTableDrive")};
}

// Compares the boxes with the link's present values, so it must run before StoreUnitID changes
// them. The positions are read before any item is added: a bad one throws and leaves the list as
// it was.
void TfrmSystemSetupForm::AddUnitIDItems(std::vector<setupaudit::Item>& items) const
{
    using namespace setupaudit;
    TCommUnitIDTester* link = Link();
    if (!link) return;
    const UnitIDPositions p = ReadUnitIDPositions();
    // The boxes with an index are compared by it (no selection keeps the stored one) and
    // written with the texts.
    auto indexed = [&](const char* item, vcl::TComboBox* box, const AnsiString& shown,
                       unsigned stored) {
        Item i = setupaudit::Text(kUnitID, kA, item, shown, box->Text());
        // The numbers decide whether there is a change. A stored port position of 20 shows no
        // selection, so both sides are 20 and no change is reported, even though the box is empty.
        i.compare = Compare::Value;
        i.beforeValue = stored;
        i.afterValue = box->ItemIndex() < 0 ? stored : unsigned(box->ItemIndex());
        items.push_back(i);
    };
    indexed("Com Port for UnitID Tester No.1", cmbUnitIDTesterComPort1, UnitIDPortShown,
            link->ComPort);
    // Kept as text by the link, so the stored text itself is the "Before" and no remembered one is
    // needed.
    items.push_back(setupaudit::Text(kUnitID, kA, "Baud Rate for UnitID Tester No.1",
                                     link->BaudRate, cmbUnitIDTesterBaudRate1->Text()));
    items.push_back(setupaudit::Text(kUnitID, kA, "Data Bits for UnitID Tester No.1",
                                     link->DataBits, cmbUnitIDTesterDataBits1->Text()));
    indexed("Parity for UnitID Tester No.1", cmbUnitIDTesterParity1, UnitIDParityShown,
            link->Parity);
    items.push_back(setupaudit::Text(kUnitID, kA, "Stop Bits for UnitID Tester No.1",
                                     link->StopBits, cmbUnitIDTesterStopBits1->Text()));
    items.push_back(Switch(kUnitID, kB, chkActivateUnitIDTester1->Caption(), link->Activated.load(),
                           chkActivateUnitIDTester1->Checked()));
    auto label = [this](const char* name) {
        // The item is named after the label on the page; a label that is not found gives an empty
        // name.
        auto* l = static_cast<vcl::TLabel*>(FindComponent(name));
        return l ? l->Caption() : AnsiString();
    };
    // The new values come from p, already checked, and not from the edit boxes again.
    items.push_back(
        Number(kUnitID, kC, label("lblTopVisionPosition"), link->TopVisionPosition.load(), p.top));
    items.push_back(
        Number(kUnitID, kC, label("lblTestSitePosition"), link->TestPosition.load(), p.test));
    items.push_back(Number(kUnitID, kC, label("lblLastPositionTableDrive"),
                           link->LastPositionInDriveStation.load(), p.last));
}

// Hands the page's values to the running link and has it save them. Nothing is set until all three
// positions have been read, so an error there leaves the link unchanged.
void TfrmSystemSetupForm::StoreUnitID()
{
    TCommUnitIDTester* link = Link();
    if (!link) return;
    // Checked by the audit, which refuses the OK on a position outside the register.
    const UnitIDPositions p = ReadUnitIDPositions();
    // A box with no selection keeps the stored index: -1 would name no port.
    if (cmbUnitIDTesterComPort1->ItemIndex() >= 0)
        link->SetComPort(unsigned(cmbUnitIDTesterComPort1->ItemIndex()));
    link->SetBaudRate(cmbUnitIDTesterBaudRate1->Text());
    // As with the port, a stored parity above 4 shows no selection and is kept.
    if (cmbUnitIDTesterParity1->ItemIndex() >= 0)
        link->SetParity(unsigned(cmbUnitIDTesterParity1->ItemIndex()));
    link->SetDataBits(cmbUnitIDTesterDataBits1->Text());
    link->SetStopBits(cmbUnitIDTesterStopBits1->Text());
    link->SetActivated(chkActivateUnitIDTester1->Checked());
    // The casts lose nothing, as each position is known to be 0 to 40 by now.
    link->SetTopVisionPosition(static_cast<unsigned short>(p.top));
    link->SetTestPosition(static_cast<unsigned short>(p.test));
    link->SetLastPositionInDriveStation(static_cast<unsigned short>(p.last));
    // Saving comes last so that it follows every change made above.
    link->Save();
}
