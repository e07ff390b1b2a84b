/*
 * Edits a 20-row table that gives other-reject bins a host bin number and description, keeps it in
 * the registry and pushes it into the bin model. NGBinInfo is the shared state: construction fills
 * it from the registry, showing the form copies it into the controls, and OK copies the controls
 * back. OK works in a fixed order: validate all rows, apply them to the bins, write audit lines,
 * store the key, then close. The audit step compares the rows as they were before OK with the
 * controls, so the controls must still hold the applied values when it runs.
 */
#include "ui/setup/OtherRejectBinMapQM.h"

#include "core/BuildTraits.h"
#include "core/StringTable.h"
#include "links/tester/Tester.h"
#include "model/OtherRejectBinSorter.h"
#include "platform/registry/Registry.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/vcl/Design.h"
#include "platform/vcl/Dialogs.h"
#include "station/Station.h"
#include "ui/setup/SetupLinks.h"

#include <cctype>
#include <string>
#include <vector>

// Null until assigned; the constructor does not set it.
TfrmOtherRejectBinMapQM* frmOtherRejectBinMapQM = nullptr;

namespace {

using F = TfrmOtherRejectBinMapQM;
using Row = vcl::design::Row<F>;
using vcl::design::MakeOffsetRows;

constexpr const char* kKey = "\\Software\\Velmarke\\Kavron\\QuelmMaster\\NGBinConfiguration";
constexpr int kSideB = 200;  // bin k of side B is other-reject bin k + 200
constexpr int kRowTop = 40;
constexpr int kRowHeight = 26;

AnsiString N(int n) { return std::to_string(n); }
// These three names are the stored value names, for example THBinInfo7 for row 7. Changing one
// leaves mappings already saved under the old name unread.
AnsiString CodeName(int n) { return "THBinInfo" + N(n); }
AnsiString NumberName(int n) { return "QMBinNumber" + N(n); }
AnsiString DescriptionName(int n) { return "QMBinNumberDescription" + N(n); }

// The mask edit's "9999;1;0" text as a number: only digits are ever in it.
int32_t QMNumber(const AnsiString& text)
{
    // Builds the number digit by digit, so leading zeros vanish: "0042" gives 42. Text without
    // digits gives 0.
    int32_t v = 0;
    for (char c : text)
        if (std::isdigit(static_cast<unsigned char>(c))) v = v * 10 + (c - '0');
    return v;
}

AnsiString FourDigits(int32_t n)
{
    // Pads to the four places of the edit mask: 7 becomes "0007". A number with more digits is
    // returned whole, not cut.
    AnsiString s = N(n);
    return s.size() >= 4 ? s : AnsiString(4 - s.size(), '0') + s;
}

AnsiString Quoted(const AnsiString& v) { return "\"" + v + "\""; }

// Display text for Memo1 only. The parser checks just the two letters and the number, so editing
// these lines changes no rule.
const char* const kHelp[] = {
    "For TH Bin, please fill in according to predefine format.",
    "AV10: A= Side, V= Vision, 10 = Bin No",
    "AP90: A= Side, P= Purge Bin, 90 = Bin No",
    "",
    "AV10 = Bottom Vision Reject A, BV10 = Bottom Vision Reject B",
    "AV20 = Top Vision Reject A, BV20 = Top Vision Reject B",
    "AV30 = Side Vision Reject A, BV30 = Side Vision Reject B",
    "AV40 = 3D Vision Reject A, BV40 = 3D Vision Reject B",
    "AV50 = 5S Vision Reject A, BV50 = 5S Vision Reject B",
    "AP90 = Turret Clear Bin A",
    "AP91 = Table Clear Bin A, BP91 = Table Clear Bin B",
    "AV94 = O/S Reject Bin A, BV94 = O/S Reject Bin B",
    "",
};

}  // namespace

// Builds the controls from the row table, then prepares the key and loads it, so NGBinInfo is
// filled before the form is first shown. A registry failure ends in a message box and construction
// still completes.
TfrmOtherRejectBinMapQM::TfrmOtherRejectBinMapQM(vcl::TComponent* owner)
    : vcl::TForm(owner), RegistryKey(kKey)
{
    using namespace vcl;
    // Row 1 sits at 40 and row 20 at 40 + 26 * 19 = 534, which with a height of 21 ends at 555,
    // inside the client height of 574. More rows or a larger row height need a taller form.
    auto top = [](int n) { return kRowTop + kRowHeight * (n - 1); };
    std::vector<Row> rows = {
        VCL_ROW(lblBinID).Caption("TH Bin").Bounds(48, 16, 60, 16),
        VCL_ROW(Label6).Caption("QM Bin").Bounds(128, 16, 60, 16),
        VCL_ROW(Label4).Caption("Bin Description").Bounds(200, 16, 120, 16),
        MakeOffsetRows(&F::lblBinList, "lblBinList#", 1, kRows, 1)
            .Caption("#")
            .Init([top](TLabel& l, int n) { l.SetBounds(16, top(n) + 3, 24, 16); }),
        MakeOffsetRows(&F::editTHBinInfo, "editTHBinInfo#", 1, kRows, 1)
            .Hint("Must fill in according to format, example AV10")
            .ShowHint(true)
            .Init([top](TEdit& e, int n) {
                e.SetBounds(48, top(n), 64, 21);
                // Two letters plus up to three digits, the same characters that CodeNumber reads.
                e.setMaxLength(5);
            }),
        MakeOffsetRows(&F::meQMBinNo, "meQMBinNo#", 1, kRows, 1).Init([top](TMaskEdit& e, int n) {
            e.SetBounds(128, top(n), 56, 21);
            e.setEditMask("9999;1;0");
        }),
        MakeOffsetRows(&F::editBinDescription, "editBinDescription#", 1, kRows, 1)
            .Init([top](TEdit& e, int n) {
                e.SetBounds(200, top(n), 330, 21);
                e.setMaxLength(50);
            }),
        VCL_ROW(Memo1).Bounds(552, 40, 256, 320).Color(clBtnFace).Init([](TMemo& m) {
            m.Lines()->Clear();
            for (const char* line : kHelp) m.Lines()->Add(line);
        }),
        VCL_ROW(btnCancel).Caption("Cancel").Bounds(600, 520, 96, 33).OnClick(&F::btnCancelClick),
        VCL_ROW(btnOK).Caption("OK").Bounds(712, 520, 96, 33).OnClick(&F::btnOKClick),
    };
    Build(*this,
          FormRow("frmOtherRejectBinMapQM")
              .Caption(build::kNgBinMapCaption)
              .BorderStyle(bsSingle)
              .BorderIcons(0)
              .FormStyle(fsStayOnTop)
              .Position(poMainFormCenter)
              .ClientSize(819, 574),
          rows);
    // The order matters: loading throws on a missing number value, and the setup step is what
    // creates those on a first run.
    SetupRegistry();
    LoadFromRegistry();
}

COtherRejectBinSorter* TfrmOtherRejectBinMapQM::Bins() const
{
    // An assigned Sorter wins over the tester form's bins. The result is null when there is
    // neither, and callers must cope with that.
    if (Sorter) return Sorter;
    return frmTester ? frmTester->OtherRejectBinSorter : nullptr;
}

// ---- Registry ----

void TfrmOtherRejectBinMapQM::SetupRegistry()
{
    try {
        TRegistry reg(KEY_ALL_ACCESS);
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        if (!reg.KeyExists(RegistryKey)) reg.CreateKey(RegistryKey);
        if (!reg.OpenKey(RegistryKey, true)) throw std::runtime_error("key not opened");
        for (int n = 1; n <= kRows; ++n) {
            // Only missing values are written, so a mapping saved earlier survives each start.
            if (!reg.ValueExists(CodeName(n))) reg.WriteString(CodeName(n), "");
            if (!reg.ValueExists(NumberName(n))) reg.WriteInteger(NumberName(n), 0);
            if (!reg.ValueExists(DescriptionName(n))) reg.WriteString(DescriptionName(n), "");
        }
    } catch (const std::exception&) {
        vcl::Dialogs::MessageBox(setup::Messages().GetMsgRegistryNotSetUp(),
                                 "TH NG Bin Configuration - Regsitry Setup", vcl::MB_OK);
    }
}

bool TfrmOtherRejectBinMapQM::LoadFromRegistry()
{
    try {
        TRegistry reg(KEY_ALL_ACCESS);
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        if (!reg.OpenKey(RegistryKey, true)) throw std::runtime_error("key not opened");
        // A missing value reads as empty text, but one of another type throws and ends the whole
        // load.
        auto text = [&reg](const AnsiString& name) {
            if (!reg.ValueExists(name)) return AnsiString();
            if (reg.GetDataType(name) != rdString) throw std::runtime_error("not a string");
            return reg.ReadString(name);
        };
        for (int n = 1; n <= kRows; ++n) {
            // NGBinInfo is indexed by row number from 1, while the control arrays start at 0;
            // hence the n - 1 wherever both are used.
            stNGBinInfo& row = NGBinInfo[size_t(n)];
            row.THBinInfo = text(CodeName(n));
            // Stricter than for the strings: a missing number also fails the load. Rows read
            // before the failure keep their loaded values, and later ones stay as they were.
            if (!reg.ValueExists(NumberName(n)) || reg.GetDataType(NumberName(n)) != rdInteger)
                throw std::runtime_error("no number");
            row.QMBinNumber = reg.ReadInteger(NumberName(n));
            row.QMBinNumberDescription = text(DescriptionName(n));
        }
        return true;
    } catch (const std::exception&) {
        vcl::Dialogs::MessageBox(setup::Messages().GetMsgRegistryGetFailed(),
                                 "TH NG Bin Configuration - Get Registry", vcl::MB_OK);
        return false;
    }
}

bool TfrmOtherRejectBinMapQM::SaveToRegistry()
{
    try {
        TRegistry reg(KEY_ALL_ACCESS);
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        if (!reg.OpenKey(RegistryKey, true)) return false;
        for (int n = 1; n <= kRows; ++n) {
            // Every row is written, cleared ones included, so an emptied row overwrites its old
            // values with empty text and 0.
            const stNGBinInfo& row = NGBinInfo[size_t(n)];
            reg.WriteString(CodeName(n), row.THBinInfo);
            reg.WriteInteger(NumberName(n), row.QMBinNumber);
            reg.WriteString(DescriptionName(n), row.QMBinNumberDescription);
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// ---- Codes ----

int TfrmOtherRejectBinMapQM::CodeNumber(const AnsiString& code)
{
    // Skips the two letters and takes at most three characters: "AV10" gives "10". A code of two
    // characters or fewer has no number.
    const AnsiString digits = code.size() > 2 ? code.substr(2, 3) : AnsiString();
    if (digits.empty()) return 0;
    // One leading sign is accepted, so the result can be negative; a sign alone counts as no
    // number.
    size_t i = digits[0] == '-' || digits[0] == '+' ? 1 : 0;
    if (i == digits.size()) return 0;
    for (size_t j = i; j < digits.size(); ++j)
        if (!std::isdigit(static_cast<unsigned char>(digits[j]))) return 0;
    // At most three characters, all checked, reach this call, so it can neither throw nor
    // overflow.
    return std::stoi(digits);
}

int TfrmOtherRejectBinMapQM::CodeBin(const AnsiString& code)
{
    // Letters are matched in upper case only, so "av10" is no code. V and P lead to the same bin
    // number; only the side letter changes it.
    if (code.size() < 2 || (code[0] != 'A' && code[0] != 'B') || (code[1] != 'V' && code[1] != 'P'))
        return 0;
    const int k = CodeNumber(code);
    // Tested before the side offset is added; otherwise "BV00" would name bin 200 instead of being
    // rejected.
    if (k == 0) return 0;
    // "AV10" gives bin 10 and "BV10" gives 210.
    return code[0] == 'A' ? k : k + kSideB;
}

void TfrmOtherRejectBinMapQM::ApplyToBin(int bin, int32_t number, const AnsiString& description)
{
    // Does nothing without a bin model, for a bin number below 1, or when the model has no such
    // bin. The lower limit is tested before the cast, which would turn a negative number into a
    // huge one.
    COtherRejectBinSorter* bins = Bins();
    COtherRejectBin* b = bins && bin >= 1 ? bins->GetBin(unsigned(bin)) : nullptr;
    if (!b) return;
    b->SetQMBinNumber(number);
    b->SetQMBinNumberDescription(description);
}

// ---- Events ----

void TfrmOtherRejectBinMapQM::FormShow(vcl::TObject*)
{
    // Refills the controls on each show, which discards whatever was typed before an earlier
    // Cancel.
    for (int n = 1; n <= kRows; ++n) {
        const stNGBinInfo& row = NGBinInfo[size_t(n)];
        const size_t i = size_t(n - 1);
        editTHBinInfo[i]->setText(row.THBinInfo);
        meQMBinNo[i]->setText(FourDigits(row.QMBinNumber));
        editBinDescription[i]->setText(row.QMBinNumberDescription);
    }
}

void TfrmOtherRejectBinMapQM::btnOKClick(vcl::TObject*)
{
    COtherRejectBinSorter* bins = Bins();
    // Every row is checked before any is applied: a bad code in a later row would otherwise leave
    // the rows above it in the bins (which save themselves at once) with no audit line and the
    // key still holding the old rows. A code whose bin the model lacks (side A above 400, side B
    // above 200, a negative number) is a bad code: no bin that does not exist may be touched.
    for (int n = 1; n <= kRows; ++n) {
        const AnsiString code = editTHBinInfo[size_t(n - 1)]->Text();
        // An empty code is valid: it means the row is to be cleared.
        if (code.empty()) continue;
        const int bin = CodeBin(code);
        // Without a bin model only the form of the code can be checked; the rows are then still
        // stored, though no bin changes.
        if (bin <= 0 || (bins && !bins->GetBin(unsigned(bin)))) {
            vcl::Dialogs::MessageBox(
                "Please key in the correct TH BinInfo" + N(n) + " according to predefine format !!",
                "TH BinInfo" + N(n) + " Input", vcl::MB_OK);
            return;
        }
    }
    // A full copy, taken before the loop overwrites the rows, since the audit lines need the old
    // values.
    const Rows before = NGBinInfo;
    for (int n = 1; n <= kRows; ++n) {
        const size_t i = size_t(n - 1);
        stNGBinInfo& row = NGBinInfo[size_t(n)];
        const AnsiString code = editTHBinInfo[i]->Text();
        if (code.empty()) {
            // The controls are blanked as well, because the audit step reads them: a number left
            // beside an empty code would be logged as the new value.
            editTHBinInfo[i]->setText("");
            editBinDescription[i]->setText("");
            meQMBinNo[i]->setText(FourDigits(0));
            // Taken from the stored row, as the cell is already empty. It must come before the
            // reset on the next line, or the bins to clear would be unknown.
            const int k = CodeNumber(row.THBinInfo);
            row = stNGBinInfo{};
            // Both sides, whatever side the code the cell held before named.
            if (k != 0) {
                ApplyToBin(k, 0, "");
                ApplyToBin(k + kSideB, 0, "");
            }
            continue;
        }
        row.THBinInfo = code;
        row.QMBinNumber = QMNumber(meQMBinNo[i]->Text());
        row.QMBinNumberDescription = editBinDescription[i]->Text();
        ApplyToBin(CodeBin(code), row.QMBinNumber, row.QMBinNumberDescription);
    }
    // Must follow the loop, which has by now blanked the controls of cleared rows.
    LogMappingChanges(before);
    SaveToRegistry();
    // Closed only once the mapping is on disk: a restart would bring back the one before it.
    if (!setup::MakeValuesDurable("ng bin map", build::kNgBinMapCaption)) return;
    Close();
}

// NGBinInfo, the bins and the key stay untouched, as only OK copies the controls into them.
void TfrmOtherRejectBinMapQM::btnCancelClick(vcl::TObject*) { Close(); }

void TfrmOtherRejectBinMapQM::LogMappingChanges(const Rows& before)
{
    // Read once, so all lines of one OK share the same stamp.
    const TDateTime now = Now();
    const AnsiString stamp = DateToStr(now) + ", " + TimeToStr(now);
    const AnsiString staff = StationStaffID();
    const AnsiString name = StationOperator();
    for (int n = 1; n <= kRows; ++n) {
        const size_t i = size_t(n - 1);
        const stNGBinInfo& old = before[size_t(n)];
        // Built from the controls in the same way as OK fills a row. A cleared row reads as empty
        // text, 0 and empty text, so one that was already blank counts as unchanged.
        const stNGBinInfo now{editTHBinInfo[i]->Text(), QMNumber(meQMBinNo[i]->Text()),
                              editBinDescription[i]->Text()};
        if (old == now) continue;
        const AnsiString line = stamp + ", " + staff + ", " + name + ", NG Bin Mapping " + N(n) +
                                ": BinInfo(TH) Before: " + Quoted(old.THBinInfo) +
                                ", BinInfo(TH) After: " + Quoted(now.THBinInfo) +
                                ", BinNo(QM) Before: " + Quoted(N(old.QMBinNumber)) +
                                ", BinNo(QM) After: " + Quoted(N(now.QMBinNumber)) +
                                ", Bin Description Before: " + Quoted(old.QMBinNumberDescription) +
                                ", Bin Description After: " + Quoted(now.QMBinNumberDescription);
        // The trail is looked up for each line, and without one the line is dropped while the
        // mapping still takes effect.
        if (IAuditTrail* audit = StationAuditTrail()) audit->AddLogLine(line);
    }
}
