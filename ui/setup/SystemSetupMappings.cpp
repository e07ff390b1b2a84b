// What both programs' system setup windows do alike, compiled against each build's header: the
// serial boxes' mappings between combo items and stored codes, the schedules' hours and picks,
// the directories, masks and programs of "System Dir" and the three program pages with their
// "Search" buttons.
#include "ui/setup/SystemSetupForm.h"

#include "core/GlobalVariable.h"
#include "platform/vcl/Dialogs.h"
#include "ui/setup/SystemSetupPages.h"

#include <cstdio>
#include <iterator>

namespace {

// The position in this array is the combo's item index, so the order must match the texts in
// kBauds of SystemSetupSerialBoxes.cpp: item 6 is "9600" there and 9600 here. A rate inserted in
// one table alone would shift each later choice to a wrong rate.
const int kBaudRates[] = {110,   300,   600,   1200,  2400,   4800,   9600,  14400,
                          19200, 38400, 56000, 57600, 115200, 128000, 256000};

}  // namespace

AnsiString systemsetup::Hour(int h)
{
    // Eight bytes hold hours of up to four digits, and snprintf cuts a longer text instead of
    // overrunning; 7 gives "07:00".
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d:00", h);
    return buf;
}

int TfrmSystemSetupForm::BaudRateFromIndex(int index, int current)
{
    if (index == -1) return current;
    if (index >= 0 && index < int(std::size(kBaudRates))) return kBaudRates[index];
    // An index beyond the table, or below -1, falls back to 9600 rather than to `current`.
    return 9600;
}
int TfrmSystemSetupForm::DataBitsFromIndex(int index, int current)
{
    // Item 0 ("7") is stored as 3 and item 1 ("8") as 4; an index out of range also gives 4.
    return index == -1 ? current : index == 0 ? 3 : 4;
}
int TfrmSystemSetupForm::ParityFromIndex(int index, int current)
{
    // Item and code are the same number from 1 to 4; anything else except -1 becomes 0, "No
    // Parity".
    return index == -1 ? current : index >= 1 && index <= 4 ? index : 0;
}
int TfrmSystemSetupForm::StopBitsFromIndex(int index, int current)
{
    // Item 1 ("2") is stored as 2 and item 0 ("1") as 0, so a code of 1 results only when
    // `current` already is 1.
    return index == -1 ? current : index == 1 ? 2 : 0;
}
int TfrmSystemSetupForm::BaudRateItem(int rate)
{
    // The search can skip item 0 because that is also the answer for an unknown rate: both 110 and
    // 12345 show "110".
    for (int i = 1; i < int(std::size(kBaudRates)); ++i)
        if (kBaudRates[i] == rate) return i;
    return 0;
}
int TfrmSystemSetupForm::DataBitsItem(int code) { return code == 4 ? 1 : 0; }
int TfrmSystemSetupForm::ParityItem(int code) { return code >= 1 && code <= 4 ? code : 0; }
// A stored 1 shows the item "1" just as 0 does, but choosing that item stores 0.
int TfrmSystemSetupForm::StopBitsItem(int code) { return code == 2 ? 1 : 0; }
void TfrmSystemSetupForm::SelectBaudRateItem(vcl::TComboBox* c, int rate)
{
    c->setItemIndex(BaudRateItem(rate));
}
void TfrmSystemSetupForm::SelectDataBitsItem(vcl::TComboBox* c, int code)
{
    c->setItemIndex(DataBitsItem(code));
}
void TfrmSystemSetupForm::SelectParityItem(vcl::TComboBox* c, int code)
{
    c->setItemIndex(ParityItem(code));
}
void TfrmSystemSetupForm::SelectStopBitsItem(vcl::TComboBox* c, int code)
{
    c->setItemIndex(StopBitsItem(code));
}
void TfrmSystemSetupForm::SelectItemByText(vcl::TComboBox* c, const AnsiString& text)
{
    // Set before the search, so a text without an exact match leaves the first item selected and
    // not the previous one.
    c->setItemIndex(0);
    for (int i = 0; i < c->Items()->Count(); ++i)
        if (c->Items()->Strings(i) == text) {
            c->setItemIndex(i);
            return;
        }
}
AnsiString TfrmSystemSetupForm::ParityLetter(int index)
{
    // Same order as the parity items, so 2 (even) gives "E"; no selection (-1) gives "N".
    static const char* const letters[] = {"N", "O", "E", "M", "S"};
    return index >= 0 && index <= 4 ? letters[index] : "N";
}

void TfrmSystemSetupForm::cbAutoErrorHistorySaveSchAClick(vcl::TObject*)
{
    SchClick(0, cbAutoErrorHistorySaveSchA);
}
void TfrmSystemSetupForm::cbAutoErrorHistorySaveSchBClick(vcl::TObject*)
{
    SchClick(1, cbAutoErrorHistorySaveSchB);
}
void TfrmSystemSetupForm::cbAutoErrorHistorySaveSchCClick(vcl::TObject*)
{
    SchClick(2, cbAutoErrorHistorySaveSchC);
}

void TfrmSystemSetupForm::FillDirectories(const TGlobalVariable& g)
{
    txtEditSystemTesterNo1Dir->setText(g.TesterNo1TestDir);
    txtEditSystemTesterNo2Dir->setText(g.TesterNo2TestDir);
    txtEditSystemTesterNo1DirCal->setText(g.TesterNo1CalDir);
    txtEditSystemTesterNo2DirCal->setText(g.TesterNo2CalDir);
    txtEditTesterNo1Mask->setText(g.TesterFileMask);
    txtEditTesterNo2Mask->setText(g.TesterFileMask2);
    txtEditTesterNo1MaskCal->setText(g.TesterFileMask);
    txtEditTesterNo2MaskCal->setText(g.TesterFileMask2);
    txtApp1->setText(g.Application1);
    txtApp2->setText(g.Application2);
    txtApp3->setText(g.Application3);
}

void TfrmSystemSetupForm::StoreDirectories(TGlobalVariable& g)
{
    g.TesterNo1TestDir = txtEditSystemTesterNo1Dir->Text();
    g.TesterNo2TestDir = txtEditSystemTesterNo2Dir->Text();
    g.TesterNo1CalDir = txtEditSystemTesterNo1DirCal->Text();
    g.TesterNo2CalDir = txtEditSystemTesterNo2DirCal->Text();
    // The masks are read from this pair alone; the two MaskCal boxes only show the same values at
    // the fill.
    g.TesterFileMask = txtEditTesterNo1Mask->Text();
    g.TesterFileMask2 = txtEditTesterNo2Mask->Text();
    g.Application1 = txtApp1->Text();
    g.Application2 = txtApp2->Text();
    g.Application3 = txtApp3->Text();
}

// The chosen program is in force at once (the Run menu starts it); the registry gets it with
// the next OK.
void TfrmSystemSetupForm::SearchProgram(AnsiString& setting, vcl::TEdit* box)
{
    // Preset on each call, so the dialog does not start with the program picked last.
    ctlOpenDialog1->setFileName("*.exe");
    // Cancelling leaves both the setting and the box as they were.
    if (!ctlOpenDialog1->Execute()) return;
    setting = ctlOpenDialog1->FileName();
    // The box must follow the setting, or the next StoreDirectories would write the old path back
    // over the choice.
    box->setText(setting);
}

void TfrmSystemSetupForm::btnMESClick(vcl::TObject*)
{
    // Without a settings record the click does nothing and no dialog opens.
    if (TGlobalVariable* g = SetupSettings()) SearchProgram(g->Application1, txtApp1);
}
void TfrmSystemSetupForm::btnSearchApp2Click(vcl::TObject*)
{
    if (TGlobalVariable* g = SetupSettings()) SearchProgram(g->Application2, txtApp2);
}
void TfrmSystemSetupForm::btnSearchApp3Click(vcl::TObject*)
{
    if (TGlobalVariable* g = SetupSettings()) SearchProgram(g->Application3, txtApp3);
}
