// The machine data setup window's field checks and its change audit: every field Save & Send
// (or OK) reads is checked before anything is audited, sent or stored; the audit compares the
// 38 items with the values in force (the settings object, the window's registry group) and
// writes one line per item that this Save & Send stores and that differs.
#include "core/GlobalVariable.h"
#include "core/StringTable.h"
#include "platform/registry/Registry.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Dialogs.h"
#include "station/Station.h"
#include "ui/setup/MachineDataFields.h"
#include "ui/setup/MachineDataSetup.h"
#include "ui/setup/MachineDataSettings.h"

namespace {

using mdsettings::Messages;

// The largest value a 16-bit PLC word holds. It is both the limit FitsWord tests and the upper
// bound CheckFields sets for fields with no narrower range of their own.
constexpr int kWordMax = 65535;

// AuditItems picks one of these five formats per item and WriteAuditLines passes the item to
// setupaudit::Line, so the number, order and type of the placeholders must stay alike in all five.
constexpr const char* kFeeder =
    "%s, %s, %s, Machine Data Setup (Feeder): \"%s \", Before: \"%d\", After: \"%d\"";
constexpr const char* kActivate =
    "%s, %s, %s, Machine Data Setup (Activate Tape Stations): "
    "\"%s \", Before: \"%d\", After: \"%d\"";
constexpr const char* kBinSorter =
    "%s, %s, %s, Machine Data Setup (Bin Sorter): \"%s \", Before: \"%d\", After: \"%d\"";
// Worded as kTubeBin but for a second space before "(Tube/Bin)", so swapping one for the other
// changes the text of the trail.
constexpr const char* kTubeLimitLine =
    "%s, %s, %s, Machine Data Setup  (Tube/Bin): \"%s \", Before: \"%d\", After: \"%d\"";
constexpr const char* kTubeBin =
    "%s, %s, %s, Machine Data Setup (Tube/Bin): \"%s \", Before: \"%d\", After: \"%d\"";

}  // namespace

// Returns the value, or shows one box and returns nothing. An accepted 0 is still a value, so
// callers test whether there is a result, not the number. With a range of 1 to 2000, "2500" and
// "-3" get the too-large box, while "0" gets the must-be-positive box.
std::optional<int> TfrmMachineDataSetup::CheckField(const AnsiString& text, int lo, int hi,
                                                    const AnsiString& caption,
                                                    vcl::TWinControl* focus)
{
    const mdfields::Checked c = mdfields::Check(text, lo, hi);
    if (c.verdict == mdfields::Verdict::Ok) return c.value;
    // A negative number counts as above the limit, as the limit's own box says.
    const bool tooLarge = c.verdict == mdfields::Verdict::AboveMax ||
                          (c.verdict == mdfields::Verdict::BelowMin && c.value < 0);
    if (tooLarge) {
        // The caption is compared by its text: only the exact general caption that CheckFields
        // passes gets the longer title, while a caption such as the sorter's is shown as it is.
        Box(Messages().GetMsgValueTooLarge(IntToStr(hi)),
            caption == "Machine Data Setup" ? AnsiString("Machine Data Setup - KeyIn Value")
                                            : caption);
    } else {
        Box(Messages().GetMsgValueMustBePositive(), caption);
    }
    // Callers that pass no edit, as CheckFields does for the tape-station fields, leave the focus
    // where it was.
    if (focus && focus->Visible()) focus->SetFocus();
    return std::nullopt;
}

// Called before a value is narrowed for the soft PLC: 65535 passes, while 65536 would turn into 0
// in the uint16_t cast of SendTubeLimit. A negative value gets the same box, which names the upper
// bound.
bool TfrmMachineDataSetup::FitsWord(long long value, const AnsiString& caption)
{
    if (value >= 0 && value <= kWordMax) return true;
    Box(Messages().GetMsgValueTooLarge(IntToStr(kWordMax)), caption);
    return false;
}

// Covers the fields of all pages, not just the shown one, and stops at the first refusal, so a
// press shows one box at most. AuditItems and SaveBinSorterPage dereference the numbers they read
// without testing them, so a field they use must be checked here first.
bool TfrmMachineDataSetup::CheckFields()
{
    const AnsiString general = "Machine Data Setup";
    const AnsiString sorter = kSorterCaption;
    if (!CheckField(txtMEDefaultLeader->Text(), 0, kWordMax, general, txtMEDefaultLeader))
        return false;
    if (!CheckField(txtMEDefaultTrailer->Text(), 0, kWordMax, general, txtMEDefaultTrailer))
        return false;
    if (!CheckField(meBinLimit->EditText(), 1, 32000, sorter, meBinLimit)) return false;
    // The high-yield limit is checked only while that sorter is activated. Otherwise its edit is
    // hidden and may show 0, which the minimum of 1 would refuse, blocking OK and Save & Send.
    if (!CheckOwnFields()) return false;
    if (!CheckField(meTubeLimit->EditText(), 1, 2000, general, meTubeLimit)) return false;
    for (vcl::TMaskEdit* e : meTubeBinNo)
        if (!CheckField(e->EditText(), 0, kWordMax, general, e)) return false;
    for (size_t s = 0; s < kStations; ++s) {
        for (vcl::TMaskEdit* e :
             {txtMEditTapeSizeSet[s], txtMEditTapeLeaderSet[s], txtMEditTapeTrailerSet[s]})
            if (!CheckField(e->Text(), 0, kWordMax, general)) return false;
        for (vcl::TMaskEdit* e : txtMETapeMCResult[s])
            if (!CheckField(e->Text(), 0, kWordMax, general)) return false;
    }
    if (!CheckField(editRetestQty->Text(), 0, kWordMax, general, editRetestQty)) return false;
    return true;
}

// Must run after CheckFields and before anything is sent or stored, since the "before" values are
// read live. Items are added whether or not they differ, which keeps the order numbers fixed: with
// six stations and 24 tubes, 1 to 12 are the settings, 13 the bin limit, 14 the tube limit and 15
// to 38 the tube bins.
std::vector<TfrmMachineDataSetup::AuditEntry> TfrmMachineDataSetup::AuditItems() const
{
    using setupaudit::Number;
    using setupaudit::Switch;
    std::vector<AuditEntry> out;
    const TGlobalVariable* g = Settings();
    if (!g) return out;
    // Relies on CheckFields having accepted the text; dereferencing an empty result is undefined
    // behaviour.
    const auto number = [](const AnsiString& text) { return *mdfields::ReadNumber(text); };
    int order = 0;
    const auto add = [&](AuditGroup group, setupaudit::Item item) {
        out.push_back({group, std::move(item)});
    };
    add(AuditAlways, Switch(++order, kFeeder, chkLotEndClearFeeder->Caption(),
                            g->LotEndClearFeedingOption, chkLotEndClearFeeder->Checked()));
    add(AuditAlways,
        Switch(++order, kFeeder, chkAutomatedEndLotWithClearFeed->Caption(),
               g->AutomatedEndLotWithClearFeed, chkAutomatedEndLotWithClearFeed->Checked()));
    add(AuditAlways, Switch(++order, kFeeder, chkLotEndTriggerSLEndLot->Caption(),
                            g->LotEndTriggerSLEndLot, chkLotEndTriggerSLEndLot->Checked()));
    for (size_t s = 0; s < kStations; ++s)
        add(AuditAlways, Switch(++order, kActivate, chkTS[s]->Caption(),
                                g->*mdsettings::kActivated[s], chkTS[s]->Checked()));
    add(AuditAlways, Switch(++order, kActivate, chkTapeConEmptyPocket->Caption(),
                            g->UseTapeConsecutiveEmptyPocket, chkTapeConEmptyPocket->Checked()));
    add(AuditAlways, Number(++order, kActivate, lblDefaultLeader->Caption(), g->DefaultLeader,
                            number(txtMEDefaultLeader->Text())));
    add(AuditAlways, Number(++order, kActivate, lblDefaultTrailer->Caption(), g->DefaultTrailer,
                            number(txtMEDefaultTrailer->Text())));

    // The registry group as it stands; a value missing or of another type counts as differing
    // from whatever is shown, so the change is not lost from the trail.
    TRegistry reg;
    const bool open = reg.OpenKey(RegistryKey, true);
    const auto stored = [&](const AnsiString& name) -> long long {
        try {
            if (open && reg.ValueExists(name)) return reg.ReadInteger(name);
        } catch (const std::exception&) {
        }
        // No accepted field can be negative, so -1 cannot equal a shown value.
        return -1;
    };
    // The group tag ties the item to its page: a bin limit typed while another page is shown is
    // listed here but gets no line, as that press does not store it.
    add(AuditBinLimit, Number(++order, kBinSorter, lblSetting->Caption(), stored("BinLimit"),
                              number(meBinLimit->EditText())));
    add(AuditTubeLimit, Number(++order, kTubeLimitLine, lblTubeLimit->Caption(),
                               stored("TubeLimit"), number(meTubeLimit->EditText())));
    // The registry names count from 1, so t = 0 reads "Tube1BinNo".
    for (size_t t = 0; t < kTubes; ++t)
        add(AuditTubeBins, Number(++order, kTubeBin, lblTube[t]->Caption(),
                                  stored("Tube" + IntToStr(int(t) + 1) + "BinNo"),
                                  number(meTubeBinNo[t]->EditText())));
    reg.CloseKey();
    return out;
}

// The flags say which groups this press stored. When the high-yield limit is refused after the bin
// limit was stored, only binLimit is set, and a changed bin limit is the one line written.
void TfrmMachineDataSetup::WriteAuditLines(const std::vector<AuditEntry>& entries, bool pages,
                                           bool binLimit, bool tubeLimit, bool tubeBins) const
{
    if (!StationAuditTrail()) return;
    // The user panel of either program's main window (the variant's gives no TMainServices).
    const AnsiString staff = StationStaffID();
    const AnsiString op = StationOperator();
    // Taken once before the loop, so the lines of one press share the same stamp.
    const AnsiString stamp = setupaudit::Stamp();
    for (const AuditEntry& e : entries) {
        const bool stored =
            (e.group == AuditAlways && pages) || (e.group == AuditBinLimit && binLimit) ||
            (e.group == AuditTubeLimit && tubeLimit) || (e.group == AuditTubeBins && tubeBins);
        if (stored && setupaudit::Differs(e.item))
            StationAuditTrail()->AddLogLine(setupaudit::Line(e.item, stamp, staff, op));
    }
}
