// The system setup window's "PC-Scanner (Detape)" page: the serial settings and activations of
// the detape window's three label readers, taken from the readers in memory and handed back to
// them; each reader writes its own key. The ports are opened with them at the next start.
#include "links/scan/CommDetapeScanner.h"
#include "links/scan/DetapeForm.h"
#include "ui/setup/SystemSetupForm.h"
#include "ui/setup/SystemSetupPages.h"

#include <string>

namespace {

using F = TfrmSystemSetupForm;

// After the vision page, before the unit-ID tester page.
constexpr int kDetape = 7700;

// For values shown as text. The switch pattern below takes numbers in the same two places, so each
// item must be given the pattern of its own kind.
constexpr const char* kText =
    "%s, %s, %s, System Setup (PC-Detape Scanner): \"%s \", Before: "
    "\"%s\", After: \"%s\"";
constexpr const char* kSwitch =
    "%s, %s, %s, System Setup (PC-Detape Scanner): \"%s \", Before: "
    "\"%d\", After: \"%d\"";

// The position in this list is the row on the page: AddDetapeRows pairs stem k with label k and
// passes k to FillSerialBox, and FindDetapeControls picks the stems by number. A change of order
// has to be made in all three.
constexpr const char* kStems[] = {"cmbDetapeScannerComPort", "cmbDetapeScannerBaudRate",
                                  "cmbDetapeScannerDataBits", "cmbDetapeScannerParity",
                                  "cmbDetapeScannerStopBits"};

// The reader of group i (0 to 2, not checked here), or nullptr when there is no detape window or
// its slot is empty. Filling, audit and storing each skip a missing reader, so its controls are
// neither filled nor read.
TCommDetapeScanner* Reader(int i)
{
    return frmDetape ? frmDetape->DetapeScanner[size_t(i)].get() : nullptr;
}

// An index as a box shows it: none when it is outside the list.
int ItemOf(long long index, int count) { return index >= 0 && index < count ? int(index) : -1; }

// What a box stands for: its selection, or with none the stored index.
int Chosen(const vcl::TComboBox* box, int stored)
{
    // With 20 stored and nothing selected this gives 20; with item 2 selected it gives 2. Audit
    // and storing both go through it, so they agree on what an untouched box means.
    return box->ItemIndex() < 0 ? stored : box->ItemIndex();
}

}  // namespace

// Describes three groups of five boxes and an activation check box each. The controls get only
// names here, built from a stem and the reader number 1 to 3; FindDetapeControls looks up the same
// names once the form is built.
void TfrmSystemSetupForm::AddDetapeRows(std::vector<vcl::design::Row<F>>& rows)
{
    using namespace vcl;
    const char* page = "ctlTabComDetapeScanner";
    const char* const labels[] = {
        "Com Port :", "Baud Rate :", "Data Bits :", "Parity :", "Stop Bits :"};
    for (int i = 0; i < 3; ++i) {
        const std::string n = std::to_string(i + 1);
        // Used both as the group's own name and as the parent name of its boxes and labels, so the
        // two cannot drift apart.
        const std::string group = "grpDetapeScanner" + n;
        // The first group also holds the row labels.
        const int left = i == 0 ? 8 : 200 + (i - 1) * 130;
        // The first group is wider by its label column: it spans 8 to 192, the others start at 200
        // and 330 and are 124 wide.
        const int width = i == 0 ? 184 : 124;
        const int boxLeft = i == 0 ? 80 : 8;
        rows.push_back(VCL_ROW_OF(TGroupBox, group.c_str())
                           .In(page)
                           .Caption("Detape Scanner No." + n)
                           .Bounds(left, 8, width, 180));
        for (int k = 0; k < 5; ++k) {
            // Rows start at 24, 54, 84, 114 and 144; the last box ends at 168, inside the group's
            // height of 180.
            const int top = 24 + k * 30;
            if (i == 0)
                rows.push_back(
                    VCL_ROW_OF(TLabel, ("lblDetapeScanner" + std::to_string(k + 1)).c_str())
                        .In(group.c_str())
                        .Caption(labels[k])
                        .Bounds(8, top + 4, 70, 18));
            rows.push_back(VCL_ROW_OF(TComboBox, (kStems[k] + n).c_str())
                               .In(group.c_str())
                               .Bounds(boxLeft, top, 96, 24)
                               .Init(systemsetup::FillSerialBox(k, {"", 14, 13})));
        }
        rows.push_back(VCL_ROW_OF(TCheckBox, ("chkActivateDetapeScanner" + n).c_str())
                           .In(page)
                           .Caption("Activate")
                           .Bounds(left + 4, 192, 100, 22));
    }
}

// Fills the control arrays that the other Detape steps index by reader. It must run after Build
// has made the controls, and the casts are unchecked, so names and types have to match the rows of
// AddDetapeRows.
void TfrmSystemSetupForm::FindDetapeControls()
{
    auto combo = [this](const char* stem, const std::string& n) {
        return static_cast<vcl::TComboBox*>(FindComponent((stem + n).c_str()));
    };
    for (int i = 0; i < 3; ++i) {
        const std::string n = std::to_string(i + 1);
        grpDetapeScanner[i] =
            static_cast<vcl::TGroupBox*>(FindComponent(("grpDetapeScanner" + n).c_str()));
        cmbDetapeScannerComPort[i] = combo(kStems[0], n);
        cmbDetapeScannerBaudRate[i] = combo(kStems[1], n);
        cmbDetapeScannerDataBits[i] = combo(kStems[2], n);
        cmbDetapeScannerParity[i] = combo(kStems[3], n);
        cmbDetapeScannerStopBits[i] = combo(kStems[4], n);
        chkActivateDetapeScanner[i] =
            static_cast<vcl::TCheckBox*>(FindComponent(("chkActivateDetapeScanner" + n).c_str()));
    }
}

// Copies each reader's values in memory into its controls. The port and parity texts are
// remembered as shown, because the readers hold only indexes for them and the audit needs readable
// words for the value before.
void TfrmSystemSetupForm::FillDetape()
{
    for (int i = 0; i < 3; ++i) {
        const TCommDetapeScanner* r = Reader(i);
        if (!r) continue;
        // The list is taken as 14 entries: a stored 13 selects the last one, a stored 14 selects
        // nothing and is later kept by Chosen.
        cmbDetapeScannerComPort[i]->setItemIndex(ItemOf(r->ComPort, 14));
        DetapePortShown[i] = cmbDetapeScannerComPort[i]->Text();
        // Baud rate, data bits and stop bits are held by the reader as text, so they go into the
        // box and back without an index.
        cmbDetapeScannerBaudRate[i]->setText(r->BaudRate);
        cmbDetapeScannerParity[i]->setItemIndex(ItemOf(r->Parity, 5));
        DetapeParityShown[i] = cmbDetapeScannerParity[i]->Text();
        cmbDetapeScannerDataBits[i]->setText(r->DataBits);
        cmbDetapeScannerStopBits[i]->setText(r->StopBits);
        chkActivateDetapeScanner[i]->setChecked(r->Activated);
    }
}

// Pairs what each reader holds now with what its controls show. It has to run before StoreDetape,
// which overwrites the reader's values and with them the "before" side.
void TfrmSystemSetupForm::AddDetapeItems(std::vector<setupaudit::Item>& items) const
{
    using namespace setupaudit;
    for (int i = 0; i < 3; ++i) {
        const TCommDetapeScanner* r = Reader(i);
        if (!r) continue;
        const AnsiString n = " for Detape Scanner No." + std::to_string(i + 1);
        Item port = setupaudit::Text(kDetape, kText, "Com Port" + n, DetapePortShown[i],
                                     cmbDetapeScannerComPort[i]->Text());
        // Compared by index, while the texts are only for the line's reader. A stored port 20
        // outside the list gives 20 on both sides, so a box left without a selection does not
        // count as a change.
        port.compare = Compare::Value;
        port.beforeValue = r->ComPort;
        port.afterValue = Chosen(cmbDetapeScannerComPort[i], r->ComPort);
        items.push_back(port);
        items.push_back(setupaudit::Text(kDetape, kText, "Baud Rate" + n, r->BaudRate,
                                         cmbDetapeScannerBaudRate[i]->Text()));
        items.push_back(setupaudit::Text(kDetape, kText, "Data Bits" + n, r->DataBits,
                                         cmbDetapeScannerDataBits[i]->Text()));
        Item parity = setupaudit::Text(kDetape, kText, "Parity" + n, DetapeParityShown[i],
                                       cmbDetapeScannerParity[i]->Text());
        // The same rule as for the port: an unselected parity box stands for the stored index on
        // both sides.
        parity.compare = Compare::Value;
        parity.beforeValue = int(r->Parity);
        parity.afterValue = Chosen(cmbDetapeScannerParity[i], int(r->Parity));
        items.push_back(parity);
        items.push_back(setupaudit::Text(kDetape, kText, "Stop Bits" + n, r->StopBits,
                                         cmbDetapeScannerStopBits[i]->Text()));
        items.push_back(Switch(kDetape, kSwitch, chkActivateDetapeScanner[i]->Caption(),
                               r->Activated, chkActivateDetapeScanner[i]->Checked()));
    }
}

// Works in two passes: all readers take their new values in memory first, then each one writes its
// key.
void TfrmSystemSetupForm::StoreDetape()
{
    for (int i = 0; i < 3; ++i) {
        TCommDetapeScanner* r = Reader(i);
        if (!r) continue;
        // A box with no selection keeps the stored index: -1 would name no port.
        r->SetDetapeScannerComPort(unsigned(Chosen(cmbDetapeScannerComPort[i], r->ComPort)));
        r->SetDetapeScannerBaudRate(cmbDetapeScannerBaudRate[i]->Text());
        r->SetDetapeScannerParity(unsigned(Chosen(cmbDetapeScannerParity[i], int(r->Parity))));
        r->SetDetapeScannerDataBits(cmbDetapeScannerDataBits[i]->Text());
        r->SetDetapeScannerStopBits(cmbDetapeScannerStopBits[i]->Text());
        r->SetActivated(chkActivateDetapeScanner[i]->Checked());
    }
    // Not reported: the readers keep the new values in memory and the next start loads what the
    // keys hold.
    for (int i = 0; i < 3; ++i)
        if (TCommDetapeScanner* r = Reader(i)) r->SaveToRegistry();
}
