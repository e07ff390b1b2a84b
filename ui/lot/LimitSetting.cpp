/*
 * Builds the alert limit window in code, keeps its settings in the registry and works out from the
 * counts passed in whether a watched bin's yield has passed its limit. A setting can live in three
 * places: the registry, the fields and the controls. LoadSettings and ShowStored bring stored
 * values to the screen; OK audits the differences, takes the controls into the fields and then
 * saves. CheckAlert measures an entry from its own baseline, and a new bin number, another
 * denominator or a falling reel count clears BaselineTaken so that the next call starts afresh.
 */
#include "ui/lot/LimitSetting.h"

#include "core/StringTable.h"
#include "platform/registry/Registry.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Design.h"
#include "platform/vcl/Dialogs.h"
#include "station/Station.h"
#include "ui/setup/SetupLinks.h"

#include <cstdio>
#include <vector>

TfrmLimitSetting* frmLimitSetting = nullptr;

namespace {

constexpr const char* kCaption = "Alert Limit";
const char* const kDescriptions[] = {"Kelvin Test", "Static Test", "Optical Test",
                                     "Bin 4",       "Bin 5",       "Bin 6"};

// Gives "A" for 0 up to "F" for 5. The letter is part of both the control names and the registry
// value names, so changing it would cut the window off from settings already stored.
AnsiString Letter(int i) { return AnsiString(1, char('A' + i)); }

// Text from operators goes into audit lines on one line.
AnsiString OneLine(AnsiString text)
{
    // Each line-break character becomes one blank, so a CR LF pair leaves two and the length does
    // not change.
    for (char& c : text)
        if (c == '\r' || c == '\n') c = ' ';
    return text;
}

// Two decimals serve both the audit text and the comparison in AuditChanges. A limit of 5.1 held
// as a float comes back from the registry slightly off, yet both sides read "5.10" and no false
// change is logged.
AnsiString Fixed2(double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

// The window's text may be empty or no number; it then counts as 0 instead of raising in the
// middle of a yield refresh.
int TapedQty(const AnsiString& text)
{
    int v = 0;
    return TryStrToInt(Trim(text), v) ? v : 0;
}

}  // namespace

TfrmLimitSetting::TfrmLimitSetting(vcl::TComponent* owner) : vcl::TForm(owner)
{
    using namespace vcl;
    using F = TfrmLimitSetting;
    std::vector<design::Row<F>> rows = {
        VCL_ROW_OF(TPanel, "pnlClient").Align(alClient),
        VCL_ROW_OF(TLabel, "lblSetting")
            .In("pnlClient")
            .Caption("Setting (Numerator)")
            .Bounds(60, 8, 200, 18),
        VCL_ROW_OF(TLabel, "lblOnline").In("pnlClient").Caption("Online").Bounds(400, 8, 100, 18),
    };
    // One row of controls per entry, 30 pixels apart from y = 32, so the sixth sits at 182, above
    // the minimum quantity at 216. The names built here must match those looked up after Build.
    for (int i = 0; i < Entries; ++i) {
        const AnsiString l = Letter(i);
        const int y = 32 + i * 30;
        rows.push_back(VCL_ROW_OF(TCheckBox, ("cbBin" + l).c_str())
                           .In("pnlClient")
                           .Caption("Bin")
                           .Bounds(8, y, 50, 22));
        rows.push_back(
            VCL_ROW_OF(TMaskEdit, ("meBinNo" + l).c_str())
                .In("pnlClient")
                .Bounds(60, y, 30, 22)
                .Hint("Set the bin no require for yield calculation (<71 else no changes)")
                .ShowHint(true)
                .Init([](TMaskEdit& e) {
                    e.setEditMask("99;1;0");
                    e.setMaxLength(2);
                }));
        rows.push_back(VCL_ROW_OF(TEdit, ("editBin" + l + "Description").c_str())
                           .In("pnlClient")
                           .Bounds(96, y, 140, 22)
                           .Init([](TEdit& e) { e.setMaxLength(15); }));
        rows.push_back(VCL_ROW_OF(TMaskEdit, ("meBin" + l + "Limit").c_str())
                           .In("pnlClient")
                           .Bounds(244, y, 44, 22)
                           .Hint("Set the maximum limit for bin yield before trigger ALERT")
                           .ShowHint(true)
                           .Init([](TMaskEdit& e) {
                               e.setEditMask("99.9;1;0");
                               e.setMaxLength(4);
                           }));
        rows.push_back(VCL_ROW_OF(TLabel, ("lblPercent" + l).c_str())
                           .In("pnlClient")
                           .Caption("%")
                           .Bounds(292, y + 2, 14, 18));
        rows.push_back(VCL_ROW_OF(TStaticText, ("stBin" + l + "Yield").c_str())
                           .In("pnlClient")
                           .Caption("NA")
                           .Bounds(320, y, 200, 22));
    }
    rows.push_back(
        VCL_ROW(lblMinimumQty).In("pnlClient").Caption("Minimum Qty").Bounds(8, 220, 90, 18));
    rows.push_back(
        VCL_ROW(meNumerMinQty)
            .In("pnlClient")
            .Bounds(100, 216, 40, 22)
            .Hint("Set the minimum numerator qty to activate ALERT (>10 else default to 10)")
            .ShowHint(true)
            .Init([](TMaskEdit& e) {
                e.setEditMask("999;1;0");
                e.setMaxLength(3);
            }));
    rows.push_back(VCL_ROW(rgDenomCounter)
                       .In("pnlClient")
                       .Caption("vs Counter (Denominator)")
                       .Bounds(8, 248, 420, 44)
                       .Hint("Set the yield calculation denominator. If Tape")
                       .ShowHint(true)
                       .Init([](TRadioGroup& g) {
                           // The order of the items is the meaning of the stored DenomCounter:
                           // CheckAlert switches on 0, 1 and 2, so a reordered list would change
                           // what existing settings select.
                           g.setColumns(3);
                           for (const char* item : {"Total Tested", "Tape Reel", "Tape Total"})
                               g.Items()->Add(item);
                       })
                       .OnClick(&F::rgDenomCounterClick));
    rows.push_back(VCL_ROW(btnOK)
                       .In("pnlClient")
                       .Caption("OK")
                       .Bounds(340, 300, 90, 30)
                       .OnClick(&F::btnOKClick));
    rows.push_back(VCL_ROW(btnCancel)
                       .In("pnlClient")
                       .Caption("Cancel")
                       .Bounds(436, 300, 90, 30)
                       .OnClick(&F::btnCancelClick));
    Build(*this,
          FormRow("frmLimitSetting")
              .Caption(kCaption)
              .FormStyle(fsStayOnTop)
              .Position(poMainFormCenter)
              .BorderStyle(bsSingle)
              .BorderIcons(0)
              .ClientSize(540, 340),
          rows);
    // The lookup needs the controls to exist, so it follows Build; the methods below use these
    // pointers without testing them.
    for (int i = 0; i < Entries; ++i) {
        const AnsiString l = Letter(i);
        stAlertEntry& e = Entry[size_t(i)];
        e.cbSelect = find<TCheckBox>("cbBin" + l);
        e.meBinNo = find<TMaskEdit>("meBinNo" + l);
        e.editDescription = find<TEdit>("editBin" + l + "Description");
        e.meLimit = find<TMaskEdit>("meBin" + l + "Limit");
        e.stYield = find<TStaticText>("stBin" + l + "Yield");
    }
    key_ = "Software\\KAVRON\\Alert";
    // Defaults have to come before loading. LoadSettings opens the key with creation allowed, so
    // run first it would leave an empty key, and CreateDefaultSettings would then take that as
    // already set up and write nothing.
    CreateDefaultSettings();
    LoadSettings();
    ShowStored();
    for (stAlertEntry& e : Entry) {
        e.Yield = 0;
        e.stYield->setCaption("NA");
    }
    ResetAlertBaselines();
}

// Writes the fields into the masked edits, padded so that each mask position is filled: a minimum
// of 10 shows as "010", bin 3 as "03" and a limit of 5 as "05.0". The tick, description and
// denominator are set by LoadSettings itself.
void TfrmLimitSetting::ShowStored()
{
    meNumerMinQty->setText(FormatFloat("000", minCount_));
    for (stAlertEntry& e : Entry) {
        e.meBinNo->setText(FormatFloat("00", e.BinNo));
        e.meLimit->setText(FormatFloat("00.0", e.Limit));
    }
}

// Makes the next CheckAlert start every entry from the counts it is given. The zeros are only
// placeholders, since that call overwrites them while BaselineTaken is false.
void TfrmLimitSetting::ResetAlertBaselines()
{
    for (stAlertEntry& e : Entry) {
        e.BaselineTaken = false;
        e.BaselineCount = 0;
        e.BaselineDenominator = 0;
    }
}

void TfrmLimitSetting::CreateDefaultSettings()
{
    try {
        TRegistry reg;
        reg.setRootKey(HKEY_CURRENT_USER);
        // An existing key is left alone, whatever it holds, so an operator's settings survive each
        // start of the program.
        if (reg.KeyExists(key_)) return;
        if (!reg.OpenKey(key_, true)) throw std::runtime_error("key");
        reg.WriteInteger("DenomCounter", 1);
        reg.WriteInteger("NumerMinQty", 10);
        for (int i = 0; i < Entries; ++i) {
            const AnsiString l = Letter(i);
            reg.WriteBool("Bin" + l + "Select", false);
            // The entries start out watching bins 1 to 6, all unticked, so none can alert until
            // someone selects it.
            reg.WriteInteger("BinNo" + l, i + 1);
            reg.WriteString("Bin" + l + "Description", kDescriptions[i]);
            reg.WriteFloat("Bin" + l + "Limit", 0.0);
        }
        reg.CloseKey();
    } catch (const std::exception&) {
        vcl::Dialogs::MessageBox(CStringTable::LoadStr(141), "Alert Limit - Regsitry Setup",
                                 vcl::MB_OK);
    }
}

// Reads the stored settings into fields and controls, one after another. A value that cannot be
// read stops the reading there with a message box; what was read before it stays in effect and the
// rest keeps its earlier value.
void TfrmLimitSetting::LoadSettings()
{
    try {
        TRegistry reg;
        reg.setRootKey(HKEY_CURRENT_USER);
        if (!reg.OpenKey(key_, true)) throw std::runtime_error("key");
        const int denom = reg.ReadInteger("DenomCounter");
        // A stored choice above 2 is taken as 2, so 5 selects "Tape Total". A negative one selects
        // nothing and ends the load, because there is no item to take a name from.
        const int index = denom > 2 ? 2 : denom;
        // denomChoice_ is set before the radio group, so if the assignment raises a click,
        // rgDenomCounterClick finds no change and keeps the baselines.
        denomChoice_ = index < 0 ? -1 : index;
        rgDenomCounter->setItemIndex(denomChoice_);
        if (index < 0) throw std::runtime_error("no denominator");
        // Kept as the "Before" text for the audit, since by the time OK is pressed the group may
        // already show another item.
        denominatorName_ = (*rgDenomCounter->Items())[index];
        minCount_ = reg.ReadInteger("NumerMinQty");
        for (int i = 0; i < Entries; ++i) {
            const AnsiString l = Letter(i);
            stAlertEntry& e = Entry[size_t(i)];
            e.cbSelect->setChecked(reg.ReadBool("Bin" + l + "Select"));
            e.BinNo = reg.ReadInteger("BinNo" + l);
            if (!reg.ValueExists("Bin" + l + "Description")) throw std::runtime_error("missing");
            e.editDescription->setText(reg.ReadString("Bin" + l + "Description"));
            e.Limit = float(reg.ReadFloat("Bin" + l + "Limit"));
        }
        reg.CloseKey();
    } catch (const std::exception&) {
        vcl::Dialogs::MessageBox(CStringTable::LoadStr(704), "Alert Limit - Get Registry",
                                 vcl::MB_OK);
    }
}

// The minimum, bin numbers and limits are saved from the fields, the ticks, descriptions and
// denominator from the controls. The caller therefore has to bring the fields up to date first, as
// btnOKClick does.
void TfrmLimitSetting::SaveSettings()
{
    try {
        TRegistry reg;
        reg.setRootKey(HKEY_CURRENT_USER);
        if (!reg.OpenKey(key_, true)) throw std::runtime_error("key");
        reg.WriteInteger("DenomCounter", rgDenomCounter->ItemIndex());
        reg.WriteInteger("NumerMinQty", minCount_);
        for (int i = 0; i < Entries; ++i) {
            const AnsiString l = Letter(i);
            const stAlertEntry& e = Entry[size_t(i)];
            reg.WriteBool("Bin" + l + "Select", e.cbSelect->Checked());
            reg.WriteInteger("BinNo" + l, e.BinNo);
            reg.WriteString("Bin" + l + "Description", e.editDescription->Text());
            reg.WriteFloat("Bin" + l + "Limit", double(e.Limit));
        }
        reg.CloseKey();
    } catch (const std::exception&) {
        vcl::Dialogs::MessageBox(CStringTable::LoadStr(1623), "Alert Limit - Save Registry",
                                 vcl::MB_OK);
    }
}

// Updates each entry's yield and its shown text in turn and stops at the first one that alerts.
// Entries after it are not updated in that call but keep their baselines, so their counts are not
// lost for the next one.
bool TfrmLimitSetting::CheckAlert(const int32_t* binCounts, int32_t totalTested,
                                  const int32_t* tapeStationCounts,
                                  const std::array<AnsiString, 6>& taped, AnsiString& message)
{
    if (!AlertActive) return false;
    int64_t tapeTotal = 0;
    int64_t tapeReel = 0;
    for (size_t t = 0; t < 6; ++t) {
        tapeTotal += tapeStationCounts[t];
        tapeReel += TapedQty(taped[t]);
    }
    // Set before any entry is checked, so after a false result the text may hold just this
    // opening; only the return value tells whether there is an alert.
    message = "Alert for Bin No.";
    float denominator = 0;
    // The control itself is read, so a click on another denominator counts from the next call.
    // With no item selected no yield can be worked out.
    switch (rgDenomCounter->ItemIndex()) {
        case 0:
            denominator = float(totalTested);
            break;
        case 1:
            // The reel count falls when it starts again, for example from 3000 to 5. Old baselines
            // would then give a negative denominator, so all are taken anew. The comparison needs
            // the previous call's value, which is why denominator_ is replaced only below.
            if (float(tapeReel) < denominator_)
                for (stAlertEntry& e : Entry) e.BaselineTaken = false;
            denominator = float(tapeReel);
            break;
        case 2:
            denominator = float(tapeTotal);
            break;
        default:
            return false;
    }
    denominator_ = denominator;
    for (stAlertEntry& e : Entry) {
        // Only bins 1 to 64 are counted; an entry watching any other number counts nothing.
        const float count = e.BinNo >= 1 && e.BinNo <= 64 ? float(binCounts[e.BinNo - 1]) : 0.0f;
        // The first call after a reset measures from itself, so it shows 0.0% and the units
        // counted earlier have no influence.
        if (!e.BaselineTaken) {
            e.BaselineDenominator = denominator_;
            e.BaselineCount = count;
            e.BaselineTaken = true;
        }
        const float since = count - e.BaselineCount;
        float denomSince = denominator_ - e.BaselineDenominator;
        // Keeps the division defined while the denominator has not moved; 3 units in the bin then
        // show as 3 / 1, or 300.0%.
        if (denomSince == 0) denomSince = 1;
        // With a baseline of 5 in 1000 and now 25 in 1200, this gives 20 / 200, or 10.0%.
        e.Yield = since / denomSince * 100.0f;
        e.stYield->setCaption(FormatFloat("#0.0", e.Yield) + "%   ( " +
                              FormatFloat("####00", since) + " / " +
                              FormatFloat("####00", denomSince) + " )");
        // An alert needs a ticked entry, at least the minimum count since the baseline and a yield
        // strictly above the limit: 5.0% against a limit of 5.0 stays quiet. Unticked entries
        // still get their yield shown above.
        if (!e.cbSelect->Checked() || since < float(minCount_) || !(e.Yield > e.Limit)) continue;
        // Starting again from here keeps the same units from raising the alert at every refresh;
        // the entry has to collect the minimum count anew before it can alert again.
        e.BaselineDenominator = denominator_;
        e.BaselineCount = count;
        message += std::to_string(e.BinNo) + " [" + e.editDescription->Text() + "] yield " +
                   FormatFloat("#0.0", e.Yield) + "% > " + FormatFloat("#0.0", e.Limit) +
                   "% limit !";
        return true;
    }
    return false;
}

// Compares what the window shows with what the registry holds, not with the fields, and leaves
// both unchanged.
void TfrmLimitSetting::AuditChanges()
{
    struct Side {
        int active;
        int bin;
        AnsiString description;
        double limit;
    };
    // Everything is read and converted first, so a field that does not convert stops the OK
    // before any line reaches the audit trail.
    const int shownMin = StrToInt(Trim(meNumerMinQty->Text()));
    std::array<Side, Entries> shown{}, stored{};
    for (int i = 0; i < Entries; ++i) {
        const stAlertEntry& e = Entry[size_t(i)];
        shown[size_t(i)] = {e.cbSelect->Checked() ? 1 : 0, StrToInt(Trim(e.meBinNo->Text())),
                            e.editDescription->Text(), StrToFloat(Trim(e.meLimit->Text()))};
    }
    TRegistry reg;
    reg.setRootKey(HKEY_CURRENT_USER);
    if (!reg.OpenKey(key_, true))
        throw std::runtime_error("The alert limits' key cannot be opened");
    const int storedMin = reg.ReadInteger("NumerMinQty");
    const int storedDenom = reg.ReadInteger("DenomCounter");
    for (int i = 0; i < Entries; ++i) {
        const AnsiString l = Letter(i);
        if (!reg.ValueExists("Bin" + l + "Description"))
            throw std::runtime_error("Bin" + l + "Description is missing");
        stored[size_t(i)] = {
            reg.ReadBool("Bin" + l + "Select") ? 1 : 0, reg.ReadInteger("BinNo" + l),
            reg.ReadString("Bin" + l + "Description"), reg.ReadFloat("Bin" + l + "Limit")};
    }
    reg.CloseKey();

    const TDateTime now = Now();
    const AnsiString staff = StationStaffID();
    const AnsiString op = StationOperator();
    const AnsiString head = DateToStr(now) + ", " + TimeToStr(now) + ", " + OneLine(staff) + ", " +
                            OneLine(op) + ", Alert Limit: \"";
    auto add = [](const AnsiString& line) {
        // Without an audit trail the lines are dropped and the OK still goes through.
        if (StationAuditTrail()) StationAuditTrail()->AddLogLine(line);
    };
    auto q = [](const AnsiString& v) { return "\"" + v + "\""; };
    if (shownMin != storedMin)
        add(head + lblMinimumQty->Caption() + " )\", Before: " + q(std::to_string(storedMin)) +
            ", After: " + q(std::to_string(shownMin)));
    const int denom = rgDenomCounter->ItemIndex();
    if (denom != storedDenom) {
        const AnsiString after = denom >= 0 && denom < rgDenomCounter->Items()->Count()
                                     ? (*rgDenomCounter->Items())[denom]
                                     : AnsiString();
        add(head + rgDenomCounter->Caption() + " )\", Before: " + q(denominatorName_) +
            ", After: " + q(after));
    }
    // One text per side makes the comparison, so a change in any of the four parts logs the whole
    // entry with its before and after values.
    auto keyText = [](const Side& s) {
        return std::to_string(s.active) + ", " + std::to_string(s.bin) + ", " + s.description +
               ", " + Fixed2(s.limit);
    };
    for (int i = 0; i < Entries; ++i) {
        const Side& b = stored[size_t(i)];
        const Side& a = shown[size_t(i)];
        if (keyText(b) == keyText(a)) continue;
        const AnsiString l = Letter(i);
        // The entry label "Bin No.n: " ends in a blank and the line format adds one.
        add(head + "Bin No." + std::to_string(i + 1) + ":  \", Activation Before: " +
            q(std::to_string(b.active)) + ", Activation After: " + q(std::to_string(a.active)) +
            ", Bin" + l + "No Before: " + q(std::to_string(b.bin)) + ", Bin" + l +
            "No After: " + q(std::to_string(a.bin)) + ", Bin" + l +
            "Description Before: " + q(OneLine(b.description)) + ", Bin" + l +
            "Description After: " + q(OneLine(a.description)) + ", Bin" + l + "Limit Before: " +
            q(Fixed2(b.limit)) + ", Bin" + l + "Limit After: " + q(Fixed2(a.limit)));
    }
}

void TfrmLimitSetting::FormShow(vcl::TObject*)
{
    // Reloading discards whatever was typed or ticked before an earlier Cancel. ShowStored has to
    // follow, because loading puts bin numbers and limits only into the fields.
    LoadSettings();
    ShowStored();
    // With the focus here, Enter straight after opening closes the window without saving.
    btnCancel->SetFocus();
}

void TfrmLimitSetting::btnOKClick(vcl::TObject*)
{
    // Left open by a user of the Alert item's level: the one pressing OK now may be another.
    if (!setup::CheckStillAllowed(*this)) {
        Close();
        return;
    }
    int minCount = 0;
    std::array<int, Entries> bins{};
    std::array<double, Entries> limits{};
    try {
        // Has to run before SaveSettings: it reads the old values from the registry, and after the
        // save it would find no differences.
        AuditChanges();
        minCount = StrToInt(Trim(meNumerMinQty->Text()));
        for (int i = 0; i < Entries; ++i) {
            // Converted into local copies first, so a bad entry shows its error and leaves the
            // window open with no field changed.
            bins[size_t(i)] = StrToInt(Trim(Entry[size_t(i)].meBinNo->Text()));
            limits[size_t(i)] = StrToFloat(Trim(Entry[size_t(i)].meLimit->Text()));
        }
    } catch (const std::exception& e) {
        vcl::Dialogs::MessageBox(e.what(), kCaption, vcl::MB_OK | vcl::MB_ICONERROR);
        return;
    }
    // The minimum never goes below 10 here: an entry of 5 becomes 10, while 25 is kept.
    minCount_ = minCount < 10 ? 10 : minCount;
    for (int i = 0; i < Entries; ++i) {
        stAlertEntry& e = Entry[size_t(i)];
        // A number above 64 is passed over and the entry keeps its bin. A new number needs a new
        // baseline, since the old one holds another bin's count: bin 3 at 500 against bin 7 at 20
        // would read as -480.
        if (bins[size_t(i)] <= 64 && bins[size_t(i)] != e.BinNo) {
            e.BinNo = bins[size_t(i)];
            e.BaselineTaken = false;
        }
        e.Limit = float(limits[size_t(i)]);
    }
    SaveSettings();
    Close();
}

void TfrmLimitSetting::btnCancelClick(vcl::TObject*) { Close(); }

void TfrmLimitSetting::rgDenomCounterClick(vcl::TObject*)
{
    // A click on the item already chosen must not throw away the progress towards an alert. A real
    // change must, as a baseline taken in tested units means nothing against a reel count.
    if (rgDenomCounter->ItemIndex() == denomChoice_) return;
    for (stAlertEntry& e : Entry) e.BaselineTaken = false;
    denomChoice_ = rgDenomCounter->ItemIndex();
}
