// The Change button of the PLC user settings form and its change audit.
#include "core/GlobalVariable.h"
#include "platform/registry/Registry.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Dialogs.h"
#include "plc/PLCHYBDB.h"
#include "plc/PLCReadDB53.h"
#include "plc/PLCUserSettings.h"
#include "station/Station.h"
#include "ui/setup/PLCUserSettings.h"
#include "ui/setup/PLCUserSettingsValues.h"

#include <cstdio>
#include <exception>

namespace {

constexpr const char* kChangeCaption = "frmPLCUserSettings->Change";

// Four strings are followed by two integers. The code that formats the line has to supply its
// arguments in that order and of those types.
constexpr const char* kFlagPattern =
    "%s, %s, %s, User PLC Settings: \"%s \", Before: \"%d\", After: \"%d\"";

// Item 0's first label alone has a blank between the word and the number.
AnsiString WordPattern(int n)
{
    char number[4];
    std::snprintf(number, sizeof number, "%02d", n);
    const AnsiString nn = number;
    // Six strings come before the two quantities: both labels first, then both numbers. For n = 0
    // the text reads "Label 00 Before" and then "Label00 After"; for n = 7 both read "Label07".
    return "%s, %s, %s, User PLC Settings (WORD Setup): \"%s \", Label" +
           AnsiString(n == 0 ? " " : "") + nn + " Before: \"%s\", Label" + nn +
           " After: \"%s\", Label" + nn + " Qty Before: \"%d\", Label" + nn + " Qty After: \"%d\"";
}

AnsiString BoolPattern(int n)
{
    // Four bytes hold two digits and the terminator with one to spare, enough for rows 0 to 23.
    char number[4];
    std::snprintf(number, sizeof number, "%02d", n);
    const AnsiString nn = number;
    return "%s, %s, %s, User PLC Settings (BOOL Setup): \"%s \", Label" + nn +
           " Before: \"%s\", Label" + nn + " After: \"%s\", Label" + nn +
           " Activation Before: \"%d\", Label" + nn + " Activation After: \"%d\"";
}

// The patterns live as long as the program: an item keeps a pointer to its pattern.
const char* Pattern(bool word, int n)
{
    // Both tables are built on the first call, whichever kind is asked for, and are not changed
    // afterwards. That keeps the pointers from c_str() valid after the function returns; a pattern
    // built on the stack would leave the audit items with dangling pointers.
    static const std::array<AnsiString, TfrmPLCUserSettings::UserRows> words = [] {
        std::array<AnsiString, TfrmPLCUserSettings::UserRows> p;
        for (int i = 0; i < TfrmPLCUserSettings::UserRows; ++i) p[i] = WordPattern(i);
        return p;
    }();
    static const std::array<AnsiString, TfrmPLCUserSettings::UserRows> bools = [] {
        std::array<AnsiString, TfrmPLCUserSettings::UserRows> p;
        for (int i = 0; i < TfrmPLCUserSettings::UserRows; ++i) p[i] = BoolPattern(i);
        return p;
    }();
    // The index is not checked, so n must lie between 0 and UserRows - 1.
    return (word ? words : bools)[size_t(n)].c_str();
}

AnsiString ItemText(int n)
{
    char text[8];
    std::snprintf(text, sizeof text, "%02d: ", n);
    return text;
}

}  // namespace

// Pairs each stored value with what the form shows. The switches take their earlier state from the
// objects, the words and bits from the registry. Item numbers are fixed by kind: 1 to 3 for
// switches, 4 to 27 for words and 28 to 51 for bits.
std::vector<setupaudit::Item> TfrmPLCUserSettings::AuditItems()
{
    using namespace setupaudit;
    std::vector<Item> items;
    CPLCUserSettings* us = UserSettings();
    CPLCReadDB53* db53 = ReadDB53();
    CPLCHYBDB* hyb = HYBDB();
    // An object that is absent counts as switched off, so this function can run without all three.
    items.push_back(Switch(1, kFlagPattern, chkActivatePLCUserSettings->Caption(),
                           us && us->Activated, chkActivatePLCUserSettings->Checked()));
    items.push_back(Switch(2, kFlagPattern, chkActivateReadPLCDB53->Caption(),
                           db53 && db53->Activated, chkActivateReadPLCDB53->Checked()));
    items.push_back(Switch(3, kFlagPattern, chkActivatePLCHYBDB->Caption(), hyb && hyb->Activated,
                           chkActivatePLCHYBDB->Checked()));

    // A missing or mistyped stored value raises here, before the first line is written.
    TRegistry reg;
    reg.setRootKey(HKEY_LOCAL_MACHINE);
    reg.OpenKey(CPLCUserSettings::RegistryKey, true);
    for (int n = 0; n < UserRows; ++n) {
        const AnsiString N = std::to_string(n);
        // The name passed along identifies the edit by row, for example "meditDBWValue5".
        // btnChangeClick has already run CheckedValues on the same texts before it comes here.
        const int value = setupaudit::ToInt(meditDBWValue[n]->Text(), "meditDBWValue" + N);
        items.push_back(Labelled(4 + n, Pattern(true, n), ItemText(n),
                                 reg.ReadString("LabelWord" + N), edtLabelWord[n]->Text(),
                                 reg.ReadInteger("DBW[ref+" + N + "]"), value));
    }
    for (int n = 0; n < UserRows; ++n) {
        const AnsiString N = std::to_string(n);
        // Value names carry the byte and then the bit: n = 13 gives "DBX[ref+1][5]".
        const AnsiString bit =
            "DBX[ref+" + std::to_string(n / 8) + "][" + std::to_string(n % 8) + "]";
        items.push_back(Labelled(28 + n, Pattern(false, n), ItemText(n),
                                 reg.ReadString("LabelBool" + N), edtLabelBool[n]->Text(),
                                 reg.ReadInteger(bit), chkDBX[n]->Checked() ? 1 : 0));
    }
    reg.CloseKey();
    return items;
}

void TfrmPLCUserSettings::WriteAuditLines(const std::vector<setupaudit::Item>& items)
{
    // The stamp is taken once before the loop, so the lines of one change carry the same time and
    // can be recognised as belonging together.
    const AnsiString stamp = setupaudit::Stamp();
    for (const setupaudit::Item& item : setupaudit::Sorted(items)) {
        // Items whose stored and shown states agree produce no line, so pressing Change without
        // altering anything leaves no entries.
        if (!setupaudit::Differs(item)) continue;
        const AnsiString staff = Links.StaffID ? Links.StaffID() : AnsiString();
        const AnsiString op = Links.OperatorName ? Links.OperatorName() : AnsiString();
        if (StationAuditTrail())
            StationAuditTrail()->AddLogLine(setupaudit::Line(item, stamp, staff, op));
    }
}

// Stops at the first refused value and names it. The output arguments may be partly filled by
// then, so the caller must discard them when the result is false.
bool TfrmPLCUserSettings::CheckedValues(std::array<int, UserRows>& words, int& limitLevel,
                                        int& configuratorLevel)
{
    for (int n = 0; n < UserRows; ++n) {
        if (plcuser::ParseWord(meditDBWValue[n]->Text(), words[n])) continue;
        char number[4];
        std::snprintf(number, sizeof number, "%02d", n);
        vcl::Dialogs::MessageBox("User word " + AnsiString(number) + " value \"" +
                                     Trim(meditDBWValue[n]->Text()) +
                                     "\" is not valid ! Enter a number from 0 to 65535.",
                                 kChangeCaption, vcl::MB_OK | vcl::MB_ICONWARNING);
        return false;
    }
    // ParseWord serves the 16-bit user words as well, so the limit of 9 is tested separately. The
    // || chain looks at each level only after its own parse has succeeded.
    if (!plcuser::ParseWord(meditSetLimitPasswordLevel->Text(), limitLevel) || limitLevel > 9 ||
        !plcuser::ParseWord(meditConfiguratorPasswordLevel->Text(), configuratorLevel) ||
        configuratorLevel > 9) {
        vcl::Dialogs::MessageBox("Password level is not valid ! Enter one digit from 0 to 9.",
                                 kChangeCaption, vcl::MB_OK | vcl::MB_ICONWARNING);
        return false;
    }
    return true;
}

// The steps run in a fixed order: permission, confirmation, permission again, objects, values,
// audit, change. Each early return comes before WriteAuditLines, so a Change stopped on the way
// leaves neither audit lines nor altered settings.
void TfrmPLCUserSettings::btnChangeClick(vcl::TObject*)
{
    if (!Links.CheckStillAllowed || !Links.CheckStillAllowed(*this)) {
        Close();
        return;
    }
    if (vcl::Dialogs::MessageBox("Proceed to do changes on PLC User Settings?", kChangeCaption,
                                 vcl::MB_YESNO | vcl::MB_ICONQUESTION) != vcl::IDYES)
        return;
    // The automatic log-off or another login may come while the box waits: the one answering it
    // needs the level too.
    if (!Links.CheckStillAllowed(*this)) {
        Close();
        return;
    }
    CPLCUserSettings* us = UserSettings();
    // ApplyChange dereferences all three objects without testing them and relies on this check.
    if (!us || !ReadDB53() || !HYBDB()) {
        vcl::Dialogs::MessageBox("Fail to change PLC User settings! Pls get vendor support.",
                                 kChangeCaption, vcl::MB_OK | vcl::MB_ICONERROR);
        return;
    }
    // Every value is checked before the audit: a refused one writes no line and applies nothing.
    std::array<int, UserRows> words{};
    int limitLevel = 0, configuratorLevel = 0;
    if (!CheckedValues(words, limitLevel, configuratorLevel)) return;
    std::vector<setupaudit::Item> items;
    try {
        items = AuditItems();
    } catch (const std::exception& e) {
        vcl::Dialogs::MessageBox(e.what(), kChangeCaption, vcl::MB_OK | vcl::MB_ICONERROR);
        return;
    } catch (...) {
        vcl::Dialogs::MessageBox("Fail to change PLC User settings! Pls get vendor support.",
                                 kChangeCaption, vcl::MB_OK | vcl::MB_ICONERROR);
        return;
    }
    // The lines are written before the change, from items already collected. Collecting them after
    // ApplyChange would fail, since it overwrites the Activated flags that serve as the switches'
    // earlier state.
    WriteAuditLines(items);
    ApplyChange(words, limitLevel, configuratorLevel);
}

void TfrmPLCUserSettings::ApplyChange(const std::array<int, UserRows>& words, int limitLevel,
                                      int configuratorLevel)
{
    CPLCUserSettings& us = *UserSettings();
    CPLCReadDB53& db53 = *ReadDB53();
    CPLCHYBDB& hyb = *HYBDB();

    // Switching on, each only in that direction.
    if (!us.Activated && chkActivatePLCUserSettings->Checked()) us.Activate();
    if (!db53.Activated && chkActivateReadPLCDB53->Checked()) db53.Activate();
    if (!hyb.Activated && chkActivatePLCHYBDB->Checked()) hyb.Activate();
    // Runs while hyb.Activated is still true; the flag is cleared only in the block below, after
    // DB88 has been written and saved. A box that was already off skips all this.
    if (hyb.Activated && !chkActivatePLCHYBDB->Checked()) {
        // High-yield bins off: the pre-run bit and the container map are cleared, the map in
        // one DB88 write and one save.
        hyb.PreRunActive = false;
        us.SetHandshakeBit(db52::HighYieldPreRunActive, false);
        us.WriteUserSettings();
        for (int i = 1; i <= 32; ++i) hyb.SetDB88Word(i, 0);
        hyb.WriteDB88();
        hyb.SaveSettings();
    }

    try {
        // The flags now follow the boxes in both directions. For the user settings and DB53 this
        // assignment is all that switching off involves.
        us.Activated = chkActivatePLCUserSettings->Checked();
        db53.Activated = chkActivateReadPLCDB53->Checked();
        hyb.Activated = chkActivatePLCHYBDB->Checked();
        us.SetLimitPasswordLevel = limitLevel;
        us.ConfiguratorPasswordLevel = configuratorLevel;
        for (int n = 0; n < UserRows; ++n) us.UserWordLabels[n] = edtLabelWord[n]->Text();
        // The numbers are the ones CheckedValues parsed, so the edits are not read again and each
        // value is already within 0 to 65535.
        for (int n = 0; n < UserRows; ++n) us.SetLabelWord(n, words[n]);
        for (int n = 0; n < UserRows; ++n) us.UserBoolLabels[n] = edtLabelBool[n]->Text();
        for (int n = 0; n < UserRows; ++n)
            us.SetLabelBool(n / 8, std::uint8_t(1u << (n % 8)), chkDBX[n]->Checked());
        // One write follows after all words and bits have been set, instead of one for each row.
        us.WriteUserSettings();
    } catch (...) {
        vcl::Dialogs::MessageBox("Fail to change PLC User settings! Pls get vendor support.",
                                 kChangeCaption, vcl::MB_OK | vcl::MB_ICONERROR);
    }
    // User word 08 also feeds the good-bin range through an optional hook. The cast to 16 bits
    // loses nothing, as the value was checked to be at most 65535.
    if (Links.SetGoodBinRangeFrom) Links.SetGoodBinRangeFrom(std::uint16_t(words[8]));
    us.SaveSettings();
    db53.SaveSettings();
    hyb.SaveSettings();
    Close();
}
