// The system setup window's "PC-Vision" page: the serial settings and switches of the two vision
// links, their protocol, the taping bottom orientation, the server path and the lot start's mode
// prefix, all in the settings object's Vision group. The links read them at the next start.
#include "core/GlobalVariable.h"
#include "platform/rtl/Files.h"
#include "platform/vcl/Dialogs.h"
#include "station/Station.h"
#include "ui/setup/SystemSetupForm.h"
#include "ui/setup/SystemSetupPages.h"

#include <string>

namespace {

using F = TfrmSystemSetupForm;

// After the CFT page, before the detape page.
constexpr int kVision = 7500;

// The last three slots take the item's name and its old and new values as texts. Used for every
// item here that is not a switch, except the second link's baud rate.
constexpr const char* kA =
    "%s, %s, %s, System Setup (PC-Vision): \"%s \", Before: \"%s\", After: \"%s\"";
// The last two slots are %d, so this format goes only with the items built by Switch; a text item
// passed here would not fit its slots.
constexpr const char* kB =
    "%s, %s, %s, System Setup (PC-Vision): \"%s \", Before: \"%d\", After: \"%d\"";
// Only the second link's baud rate uses this one, which repeats the page name behind the item's
// name.
constexpr const char* kC =
    "%s, %s, %s, System Setup (PC-Vision): \"%s (PC-Vision) \", Before: \"%s\", After: \"%s\"";

// A name's position is the number stored in VisionProvider, so reordering the list would change
// what an already stored setting means. The count of 2 in FillVision has to follow the length of
// this list.
constexpr const char* kProviders[] = {"Vis", "Vit / TTV"};

// Null until the station main object exists; AddVisionItems then adds no items.
TGlobalVariable* Settings() { return StationMain() ? StationMain()->GlobalVar.get() : nullptr; }

// Turns a stored position that the list does not have into "no selection": with 13 entries, 12
// stays 12 and 13 becomes -1. Chosen later reads that -1 as "keep what is stored".
int ItemOf(int index, int count) { return index >= 0 && index < count ? index : -1; }

// What a box or group stands for: its selection, or with none the stored position.
int Chosen(int selected, int stored) { return selected < 0 ? stored : selected; }

// One vision link's values in the settings object.
struct Link {
    // References, not copies: assigning to a member changes the settings object itself, even
    // through a const Link. A Link must therefore not outlive the object it was made from.
    int& port;
    AnsiString& baud;
    AnsiString& dataBits;
    int& parity;
    AnsiString& stopBits;
    bool& active;
};
Link Vision(TGlobalVariable& g, int i)
{
    // Index 0 is the first link, any other index the second. The initialisers follow the member
    // order of Link, and since several members share a type, a swapped pair would still compile.
    if (i == 0)
        return {g.VisionComPort, g.VisionBaudRate, g.VisionDataBits,
                g.VisionParity,  g.VisionStopBits, g.ActivateVision};
    return {g.VisionComPort2, g.VisionBaudRate2, g.VisionDataBits2,
            g.VisionParity2,  g.VisionStopBits2, g.ActivateVision2};
}

}  // namespace

// Adds the page's controls to the form's row list; the values come later from FillVision. The five
// serial settings keep one order throughout: port, baud rate, data bits, parity, stop bits.
// FillVision, AddVisionItems and StoreVision index their box tables by the same order.
void TfrmSystemSetupForm::AddVisionRows(std::vector<vcl::design::Row<F>>& rows)
{
    using namespace vcl;
    const char* page = "ctlTabVision";
    const char* const labels[] = {
        "Com Port :", "Baud Rate :", "Data Bits :", "Parity :", "Stop Bits :"};
    const char* const labelNames[2][5] = {
        {"lblVisionComPort1", "lblVisionBaudRate1", "lblDataBits1", "lblParity1", "lblStopBits1"},
        {"lblVisionComPort2", "lblVisionBaudRate2", "lblDataBits2", "lblParity2", "lblStopBits2"}};
    rows.push_back(VCL_ROW(grpVision1).In(page).Caption("Vision").Bounds(8, 8, 184, 180));
    rows.push_back(VCL_ROW(grpVision2).In(page).Caption("Vision B").Bounds(200, 8, 184, 180));
    // Has to match the order of labels and labelNames, since the loop below pairs the three by k.
    design::Row<F> boxes[2][5] = {
        {VCL_ROW(cmbVisionComPort1), VCL_ROW(cmbVisionBaudRate1), VCL_ROW(cmbVisionDataBits1),
         VCL_ROW(cmbVisionParity1), VCL_ROW(cmbVisionStopBits1)},
        {VCL_ROW(cmbVisionComPort2), VCL_ROW(cmbVisionBaudRate2), VCL_ROW(cmbVisionDataBits2),
         VCL_ROW(cmbVisionParity2), VCL_ROW(cmbVisionStopBits2)}};
    for (int i = 0; i < 2; ++i) {
        const char* group = i == 0 ? "grpVision1" : "grpVision2";
        for (int k = 0; k < 5; ++k) {
            // Rows are 30 apart: the last one, k = 4, starts at 144 and its box ends at 168,
            // inside the group's height of 180.
            const int top = 24 + k * 30;
            rows.push_back(VCL_ROW_OF(TLabel, labelNames[i][k])
                               .In(group)
                               .Caption(labels[k])
                               .Bounds(8, top + 4, 70, 18));
            // k tells FillSerialBox which of the five settings the box is for, so the box order
            // above also decides which list each box gets.
            rows.push_back(boxes[i][k]
                               .In(group)
                               .Bounds(80, top, 96, 24)
                               .Init(systemsetup::FillSerialBox(k, {"", 12, 15, true})));
        }
    }
    rows.push_back(
        VCL_ROW(chkActivateVision1).In(page).Caption("Activate").Bounds(12, 196, 170, 22));
    rows.push_back(VCL_ROW(chkActivateBottomVision)
                       .In(page)
                       .Caption("Taping Bottom Orientation")
                       .Bounds(12, 222, 180, 22));
    // Placed on the page and not inside grpVision2, so hiding the group does not hide this switch;
    // FillVision hides both.
    rows.push_back(
        VCL_ROW(chkActivateVision2).In(page).Caption("Activate").Bounds(204, 196, 170, 22));
    rows.push_back(VCL_ROW(grpServerPath).In(page).Caption("Server Path").Bounds(392, 8, 376, 60));
    rows.push_back(
        VCL_ROW(edtServerPath).In("grpServerPath").Bounds(8, 24, 216, 24).Init([](TEdit& e) {
            // The path cannot be typed; the user changes it only through Clear and Browse.
            e.setReadOnly(true);
        }));
    rows.push_back(VCL_ROW(btnClear)
                       .In("grpServerPath")
                       .Caption("Clear")
                       .Bounds(232, 22, 64, 28)
                       .OnClick(&F::btnClearClick));
    rows.push_back(VCL_ROW(btnBrowse)
                       .In("grpServerPath")
                       .Caption("Browse")
                       .Bounds(302, 22, 64, 28)
                       .OnClick(&F::btnBrowseClick));
    rows.push_back(VCL_ROW(rdVisionProvider)
                       .In(page)
                       .Caption("Vision Provider")
                       .Bounds(392, 76, 376, 50)
                       .Init([](TRadioGroup& g) {
                           for (const char* p : kProviders) g.Items()->Add(p);
                           g.setColumns(2);
                           // A starting selection only; FillVision replaces it with the stored
                           // provider, or with none.
                           g.setItemIndex(0);
                       }));
    // The prefix switch's caption is wider than the right column: it takes a row of its own
    // under the left column's switches.
    rows.push_back(VCL_ROW(chkActivateToSendSortOrTapeModePrefixToVision)
                       .In(page)
                       .Caption("Activate To Send Sort Or Tape Mode Prefix To Vision (S / T) (* "
                                "Optional)")
                       .Hint("Only applicable for TTV Visiion !")
                       .ShowHint(true)
                       .Bounds(12, 252, 420, 22));
}

// Shows the settings in the controls and keeps the texts then visible for port, parity and
// provider. AddVisionItems writes those kept texts as the "Before" values, so this has to run
// before it.
void TfrmSystemSetupForm::FillVision(const TGlobalVariable& g)
{
    // Link holds non-const references, hence the cast; this method only reads through them.
    TGlobalVariable& s = const_cast<TGlobalVariable&>(g);
    // The second link's controls show only on machine type 1. On other types, or with no station
    // main object, they are hidden but still filled, because StoreVision reads them in every case.
    const bool twin = StationMain() && StationMain()->MachineType == 1;
    grpVision1->setCaption(twin ? "Vision A" : "Vision");
    grpVision2->setVisible(twin);
    chkActivateVision2->setVisible(twin);
    rdVisionProvider->setItemIndex(ItemOf(g.VisionProvider, 2));
    // With no provider selected there is no item to name, so the kept text is empty and the list
    // is not asked for position -1.
    VisionProviderShown = rdVisionProvider->ItemIndex() < 0
                              ? AnsiString()
                              : rdVisionProvider->Items()->Strings(rdVisionProvider->ItemIndex());
    edtServerPath->setText(g.VisionUploadPath);
    chkActivateToSendSortOrTapeModePrefixToVision->setChecked(
        g.ActivateToSendSortOrTapeModePrefixToVision);
    vcl::TComboBox* const boxes[2][5] = {{cmbVisionComPort1, cmbVisionBaudRate1, cmbVisionDataBits1,
                                          cmbVisionParity1, cmbVisionStopBits1},
                                         {cmbVisionComPort2, cmbVisionBaudRate2, cmbVisionDataBits2,
                                          cmbVisionParity2, cmbVisionStopBits2}};
    for (int i = 0; i < 2; ++i) {
        const Link v = Vision(s, i);
        // Positions 0 to 12 are accepted. The selection is set before Text is read below, so the
        // kept text belongs to the stored port and not to an earlier one.
        boxes[i][0]->setItemIndex(ItemOf(v.port, 13));
        VisionPortShown[i] = boxes[i][0]->Text();
        boxes[i][1]->setText(v.baud);
        boxes[i][3]->setItemIndex(ItemOf(v.parity, 5));
        VisionParityShown[i] = boxes[i][3]->Text();
        boxes[i][2]->setText(v.dataBits);
        boxes[i][4]->setText(v.stopBits);
        (i == 0 ? chkActivateVision1 : chkActivateVision2)->setChecked(v.active);
        // There is one bottom orientation setting for both links, handled along with the first.
        if (i == 0) chkActivateBottomVision->setChecked(g.ActivateBottomVision);
    }
}

// Empties the box only; the stored path changes when StoreVision runs.
void TfrmSystemSetupForm::btnClearClick(vcl::TObject*) { edtServerPath->setText(""); }

void TfrmSystemSetupForm::btnBrowseClick(vcl::TObject*)
{
    // Starts empty, so the present path is not handed to the dialog. When SelectDirectory returns
    // false, the box keeps its text.
    AnsiString folder;
    // One final "\", also for a drive's root.
    if (vcl::Dialogs::SelectDirectory("Select a folder", folder))
        edtServerPath->setText(rtl::NormaliseFolder(folder));
}

// Adds an audit item for each setting of the page, pairing the stored value with the control's.
// The old values are read from the settings object, so this must run before StoreVision;
// afterwards old and new would be the same.
void TfrmSystemSetupForm::AddVisionItems(std::vector<setupaudit::Item>& items) const
{
    using namespace setupaudit;
    TGlobalVariable* g = Settings();
    if (!g) return;
    vcl::TComboBox* const boxes[2][5] = {{cmbVisionComPort1, cmbVisionBaudRate1, cmbVisionDataBits1,
                                          cmbVisionParity1, cmbVisionStopBits1},
                                         {cmbVisionComPort2, cmbVisionBaudRate2, cmbVisionDataBits2,
                                          cmbVisionParity2, cmbVisionStopBits2}};
    // A box compared by its position, written with the text it showed after FormShow.
    auto byPosition = [&](const AnsiString& item, const AnsiString& shown, vcl::TComboBox* box,
                          int stored) {
        Item it = setupaudit::Text(kVision, kA, item, shown, box->Text());
        // Compares the numbers below and not the two texts, which serve only for the written line.
        it.compare = Compare::Value;
        it.beforeValue = stored;
        // With no selection the new value equals the old one, so no change is seen. A stored port
        // of 20 leaves the box unselected, and Chosen(-1, 20) gives 20 on both sides.
        it.afterValue = Chosen(box->ItemIndex(), stored);
        items.push_back(it);
    };
    for (int i = 0; i < 2; ++i) {
        const Link v = Vision(*g, i);
        // Link numbers count from 1 in the text: i = 0 gives "Com Port for Vision No.1".
        const AnsiString n = " for Vision No." + std::to_string(i + 1);
        byPosition("Com Port" + n, VisionPortShown[i], boxes[i][0], v.port);
        items.push_back(setupaudit::Text(kVision, i == 0 ? kA : kC, "Baud Rate" + n, v.baud,
                                         boxes[i][1]->Text()));
        items.push_back(
            setupaudit::Text(kVision, kA, "Data Bits" + n, v.dataBits, boxes[i][2]->Text()));
        byPosition("Parity" + n, VisionParityShown[i], boxes[i][3], v.parity);
        items.push_back(
            setupaudit::Text(kVision, kA, "Stop Bits" + n, v.stopBits, boxes[i][4]->Text()));
        vcl::TCheckBox* active = i == 0 ? chkActivateVision1 : chkActivateVision2;
        items.push_back(Switch(kVision, kB, active->Caption(), v.active, active->Checked()));
        if (i == 0)
            items.push_back(Switch(kVision, kB, chkActivateBottomVision->Caption(),
                                   g->ActivateBottomVision, chkActivateBottomVision->Checked()));
    }
    const int provider = rdVisionProvider->ItemIndex();
    Item p = setupaudit::Text(
        kVision, kA, rdVisionProvider->Caption(), VisionProviderShown,
        provider < 0 ? AnsiString() : rdVisionProvider->Items()->Strings(provider));
    // Compared by position like the port and parity boxes, so a stored provider outside the list
    // does not count as a change while nothing is selected.
    p.compare = Compare::Value;
    p.beforeValue = g->VisionProvider;
    p.afterValue = Chosen(provider, g->VisionProvider);
    items.push_back(p);
    items.push_back(setupaudit::Text(kVision, kA, grpServerPath->Caption(), g->VisionUploadPath,
                                     edtServerPath->Text()));
    // The item's name is the control's caption, here and for the other switches, so rewording a
    // caption also changes the audit text.
    items.push_back(Switch(kVision, kB, chkActivateToSendSortOrTapeModePrefixToVision->Caption(),
                           g->ActivateToSendSortOrTapeModePrefixToVision,
                           chkActivateToSendSortOrTapeModePrefixToVision->Checked()));
}

// Copies the controls into the settings object, for both links even when the second is hidden.
// FillVision must have run first, or the controls' starting values would replace the stored ones.
void TfrmSystemSetupForm::StoreVision(TGlobalVariable& g)
{
    vcl::TComboBox* const boxes[2][5] = {{cmbVisionComPort1, cmbVisionBaudRate1, cmbVisionDataBits1,
                                          cmbVisionParity1, cmbVisionStopBits1},
                                         {cmbVisionComPort2, cmbVisionBaudRate2, cmbVisionDataBits2,
                                          cmbVisionParity2, cmbVisionStopBits2}};
    for (int i = 0; i < 2; ++i) {
        const Link v = Vision(g, i);
        // A box with no selection keeps the stored position: -1 would name no port.
        v.port = Chosen(boxes[i][0]->ItemIndex(), v.port);
        // Baud rate, data bits and stop bits are stored as the box's text, so they need no
        // fallback to a stored position.
        v.baud = boxes[i][1]->Text();
        v.parity = Chosen(boxes[i][3]->ItemIndex(), v.parity);
        v.dataBits = boxes[i][2]->Text();
        v.stopBits = boxes[i][4]->Text();
        v.active = (i == 0 ? chkActivateVision1 : chkActivateVision2)->Checked();
        if (i == 0) g.ActivateBottomVision = chkActivateBottomVision->Checked();
    }
    // A stored provider of 5 selects no button and stays 5; picking the second button stores 1.
    g.VisionProvider = Chosen(rdVisionProvider->ItemIndex(), g.VisionProvider);
    g.VisionUploadPath = edtServerPath->Text();
    g.ActivateToSendSortOrTapeModePrefixToVision =
        chkActivateToSendSortOrTapeModePrefixToVision->Checked();
}
