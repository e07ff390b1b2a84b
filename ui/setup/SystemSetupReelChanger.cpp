// The system setup window's "PC-Automated Reel Changer" and "IXE" pages: the serial port and
// activation of the reel changer and of the tape stations' motor controller. Like the tester
// pages they keep working records that only a choice from a list changes; the links read the
// stored values at the next start, which OK brings about.
#include "core/GlobalVariable.h"
#include "station/Station.h"
#include "ui/setup/SystemSetupForm.h"
#include "ui/setup/SystemSetupPages.h"

#include <string>

namespace {

using F = TfrmSystemSetupForm;

// After the tape stations' items, before the tape length page.
constexpr int kReelChanger = 600;
constexpr int kIXE = 700;

constexpr const char* kArcText =
    "%s, %s, %s, System Setup (PC-Automated Reel Changer): \"%s \", "
    "Before: \"%s\", After: \"%s\"";
// The switch patterns print the two states with %d where the text patterns use %s, so each goes
// only with its own kind of item, Switch or Text.
constexpr const char* kArcSwitch =
    "%s, %s, %s, System Setup (PC-Automated Reel Changer): \"%s \", "
    "Before: \"%d\", After: \"%d\"";
constexpr const char* kIxeText =
    "%s, %s, %s, System Setup (IXE): \"%s \", Before: \"%s\", After: \"%s\"";
// Parity has its own pattern because its line names the device twice: the item "Parity for IXE" is
// written as "Parity for IXE(IXE) ".
constexpr const char* kIxeParity =
    "%s, %s, %s, System Setup (IXE): \"%s(IXE) \", Before: \"%s\", After: \"%s\"";
constexpr const char* kIxeSwitch =
    "%s, %s, %s, System Setup (IXE): \"%s \", Before: \"%d\", After: \"%d\"";

// Null while there is no main station or it has no settings; callers must check. The station keeps
// ownership of the record.
TGlobalVariable* Settings() { return StationMain() ? StationMain()->GlobalVar.get() : nullptr; }

// One device's five boxes, in the order port, baud rate, data bits, parity, stop bits.
struct Boxes {
    // ClickSerialBox and AddDeviceItems pick boxes by position, so two swapped entries would put a
    // choice into the wrong field or audit line.
    vcl::TComboBox* box[5];
};

void AddDeviceItems(std::vector<setupaudit::Item>& items, int order, const char* device,
                    const Boxes& b, const ComPortSetting& stored, const ComPortSetting& w,
                    const AnsiString (&shown)[5], const char* textPattern,
                    const char* parityPattern)
{
    // One index k runs through these names, `differs`, `shown` and the boxes, so all four must
    // keep the same order; 3 is parity.
    const char* const what[] = {"Com Port", "Baud Rate", "Data Bits", "Parity", "Stop Bits"};
    // The records are compared, not the texts. A stored port "COM30" is in no list and shows as
    // "COM1", yet the working record still holds "COM30", so no change is reported.
    const bool differs[] = {stored.Port != w.Port, stored.BaudRate != w.BaudRate,
                            stored.DataBits != w.DataBits, stored.Parity != w.Parity,
                            stored.StopBits != w.StopBits};
    for (int k = 0; k < 5; ++k) {
        // Compared through the working value, written with the texts the box showed.
        setupaudit::Item item =
            setupaudit::Text(order, k == 3 ? parityPattern : textPattern,
                             AnsiString(what[k]) + " for " + device, shown[k], b.box[k]->Text());
        item.compare = setupaudit::Compare::Value;
        // Only a flag is compared, 1 for a changed field and 0 for an unchanged one; the real
        // values appear in the item's texts.
        item.afterValue = differs[k] ? 1 : 0;
        items.push_back(item);
    }
}

}  // namespace

void TfrmSystemSetupForm::AddReelChangerRows(std::vector<vcl::design::Row<F>>& rows)
{
    using namespace vcl;
    const char* const labels[] = {
        "Com Port :", "Baud Rate :", "Data Bits :", "Parity :", "Stop Bits :"};
    // The reel changer's group has always carried the caption "Scanner No.1".
    struct Page {
        const char* page;
        const char* groupName;
        design::Row<F> group;
        // Plain names are enough for the labels, since VCL_ROW_OF builds their rows from a type
        // and a name.
        const char* labelNames[5];
        design::Row<F> boxes[5];
        design::Row<F> check;
        const char* checkCaption;
    };
    // The two pages differ only in names and captions, so the loop below lays both out with the
    // same geometry.
    Page pages[] = {
        {"ctlTabComARC",
         "grpARC",
         VCL_ROW(grpARC).Caption("Scanner No.1"),
         {"lblComPortARC", "lblBaudRateARC", "lblDataBitsARC", "lblParityARC", "lblStopBitsARC"},
         {VCL_ROW(cmbComboComPortARC), VCL_ROW(cmbComboBaudRateARC), VCL_ROW(cmbComboDataBitsARC),
          VCL_ROW(cmbComboParityARC), VCL_ROW(cmbComboStopBitsARC)},
         VCL_ROW(chkARC),
         "Activate ARC"},
        {"ctlTabIXE",
         "grpIXE",
         VCL_ROW(grpIXE).Caption("IXE"),
         {"Label5", "Label6", "Label7", "Label8", "Label9"},
         {VCL_ROW(cmbComboComPortIXE), VCL_ROW(cmbComboBaudRateIXE), VCL_ROW(cmbComboDataBitsIXE),
          VCL_ROW(cmbComboParityIXE), VCL_ROW(cmbComboStopBitsIXE)},
         VCL_ROW(chkActivateIXE),
         "Activate IXE"},
    };
    for (Page& p : pages) {
        const char* group = p.groupName;
        rows.push_back(p.group.In(p.page).Bounds(8, 8, 182, 180));
        for (int k = 0; k < 5; ++k) {
            // Rows stand 30 apart, from 24 for the port to 144 for the stop bits; that last box
            // ends at 168, inside the group's height of 180.
            const int top = 24 + k * 30;
            rows.push_back(VCL_ROW_OF(TLabel, p.labelNames[k])
                               .In(group)
                               .Caption(labels[k])
                               .Bounds(8, top + 4, 70, 18));
            // k is also the SerialBox value that selects the items, so the boxes in the table must
            // stay in that enum's order. All boxes share one click handler, which finds the device
            // from the sender.
            rows.push_back(p.boxes[k]
                               .In(group)
                               .Bounds(80, top, 94, 24)
                               .Init(systemsetup::FillSerialBox(k))
                               .OnClick(&F::SerialDeviceBoxClick));
        }
        // The check box belongs to the page, not the group: the group ends at 188 and the box
        // starts at 196.
        rows.push_back(p.check.In(p.page).Caption(p.checkCaption).Bounds(12, 196, 170, 22));
    }
}

void TfrmSystemSetupForm::FillReelChangerAndIXE(const TGlobalVariable& g)
{
    // The working record starts as a copy of the stored one, so an untouched page yields no
    // differences and a new fill drops choices that were not stored.
    ARCSerial = g.ComPortARC;
    systemsetup::FillSerialBoxes(g.ComPortARC,
                                 {cmbComboComPortARC, cmbComboBaudRateARC, cmbComboDataBitsARC,
                                  cmbComboParityARC, cmbComboStopBitsARC},
                                 ARCShown);
    chkARC->setChecked(g.ActivateARC);
    IXESerial = g.ComPortIXE;
    systemsetup::FillSerialBoxes(g.ComPortIXE,
                                 {cmbComboComPortIXE, cmbComboBaudRateIXE, cmbComboDataBitsIXE,
                                  cmbComboParityIXE, cmbComboStopBitsIXE},
                                 IXEShown);
    chkActivateIXE->setChecked(g.ActivateIXE);
}

void TfrmSystemSetupForm::SerialDeviceBoxClick(vcl::TObject* Sender)
{
    TGlobalVariable* g = Settings();
    // While `filling_` is set, clicks change nothing. Otherwise a fill could replace a stored port
    // that is in no list with the first item shown in its place.
    if (!g || filling_) return;
    const Boxes arc{{cmbComboComPortARC, cmbComboBaudRateARC, cmbComboDataBitsARC,
                     cmbComboParityARC, cmbComboStopBitsARC}};
    const Boxes ixe{{cmbComboComPortIXE, cmbComboBaudRateIXE, cmbComboDataBitsIXE,
                     cmbComboParityIXE, cmbComboStopBitsIXE}};
    // With no item chosen the reel changer takes "COM3", the IXE "COM4".
    if (!systemsetup::ClickSerialBox(Sender, arc.box, g->ComPortARC, ARCSerial, 2))
        systemsetup::ClickSerialBox(Sender, ixe.box, g->ComPortIXE, IXESerial, 3);
}

// Has to run before StoreReelChangerAndIXE: once the working records are copied into the settings,
// both sides are equal and no change can be found.
void TfrmSystemSetupForm::AddReelChangerItems(std::vector<setupaudit::Item>& items) const
{
    TGlobalVariable* g = Settings();
    if (!g) return;
    // The text pattern is passed twice because the reel changer's parity line is worded like its
    // other lines.
    AddDeviceItems(items, kReelChanger, "ARC",
                   {{cmbComboComPortARC, cmbComboBaudRateARC, cmbComboDataBitsARC,
                     cmbComboParityARC, cmbComboStopBitsARC}},
                   g->ComPortARC, ARCSerial, ARCShown, kArcText, kArcText);
    // The switches have no working copy; the stored state is compared directly with the check box.
    items.push_back(setupaudit::Switch(kReelChanger, kArcSwitch, chkARC->Caption(), g->ActivateARC,
                                       chkARC->Checked()));
    AddDeviceItems(items, kIXE, "IXE",
                   {{cmbComboComPortIXE, cmbComboBaudRateIXE, cmbComboDataBitsIXE,
                     cmbComboParityIXE, cmbComboStopBitsIXE}},
                   g->ComPortIXE, IXESerial, IXEShown, kIxeText, kIxeParity);
    items.push_back(setupaudit::Switch(kIXE, kIxeSwitch, chkActivateIXE->Caption(), g->ActivateIXE,
                                       chkActivateIXE->Checked()));
}

void TfrmSystemSetupForm::StoreReelChangerAndIXE(TGlobalVariable& g)
{
    // The whole record is copied, so fields without a new choice go back with the values they had
    // at the fill. FillReelChangerAndIXE must therefore have run first, or the stored port
    // settings would be overwritten with records never loaded.
    g.ComPortARC = ARCSerial;
    g.ActivateARC = chkARC->Checked();
    g.ComPortIXE = IXESerial;
    g.ActivateIXE = chkActivateIXE->Checked();
}
