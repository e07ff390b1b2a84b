/*
 * Keeps the vision bin map in memory, builds the window that edits it and stores it in the
 * registry. At construction the key is given its missing values and read into rows_. FormShow
 * copies the rows into the cells, and OK reads the cells back, stores them as rows and writes the
 * key. The audit must run before the rows are stored, because it compares the cells with the old
 * rows. The lookups answer from rows_ without touching the cells or the registry, and rows_ is
 * reached only under rowsLock_.
 */
#include "visiontcp/VisionBinMapSecsGemQM.h"

#include "core/LogLine.h"
#include "core/StringTable.h"
#include "core/WButton.h"
#include "platform/registry/Registry.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/vcl/Design.h"
#include "platform/vcl/Dialogs.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

TfrmVisionBinMapSecsGemQM* frmVisionBinMapSecsGemQM = nullptr;

TVisionBinMapWiring& TfrmVisionBinMapSecsGemQM::Wiring()
{
    // Made at the first call, so it can be filled before any form exists. Its functions start
    // unbound, which is why each use tests them first.
    static TVisionBinMapWiring wiring;
    return wiring;
}

int VisionHandlerBin(int defectCode)
{
    return frmVisionBinMapSecsGemQM ? frmVisionBinMapSecsGemQM->GetTHBinNo(defectCode)
                                    : TfrmVisionBinMapSecsGemQM::kTHOutOfRange;
}

namespace {

using F = TfrmVisionBinMapSecsGemQM;
using Row = vcl::design::Row<F>;
using vcl::design::MakeOffsetRows;
using vcl::design::MakeSlotRow;

constexpr const char* kKey = "\\Software\\Velmarke\\Kavron\\VisionBinMap";
constexpr int kLeftRows = 15;  // codes 0 to 14 on the left, 15 to 25 on the right
// A block is 470 wide (description at 280 plus 190), so the left one ends at 478 and the right one
// at 964, inside the client width of 980.
constexpr int kBlockLeft[2] = {8, 494};
constexpr int kRowTop = 48;
constexpr int kRowHeight = 25;
// Column offsets within a block: code, the four bins, the description.
constexpr int kCodeX = 0, kBinX = 44, kBinWidth = 52, kBinStep = 58, kTextX = 280;

AnsiString N(int n) { return std::to_string(n); }
// Setup, load and save all take their value names from these builders. A changed prefix would
// leave the stored values unread, and setup would write defaults under the new names.
AnsiString SECSGEMName(int n) { return "SECSGEMBinNo" + N(n); }
AnsiString QMName(int n) { return "QMBinNo" + N(n); }
AnsiString THName(int n) { return "THBinNo" + N(n); }
AnsiString PLCName(int n) { return "PLCBinNo" + N(n); }
AnsiString DescriptionName(int n) { return "BinDescription" + N(n); }

// Falls back to an empty-constructed table both when nothing is bound and when the bound function
// gives null. The fallback is static so that the returned reference stays valid.
const CStringTable& Messages()
{
    static const CStringTable fallback;
    const auto& get = TfrmVisionBinMapSecsGemQM::Wiring().Messages;
    const CStringTable* table = get ? get() : nullptr;
    return table ? *table : fallback;
}

int BlockOf(int code) { return code < kLeftRows ? 0 : 1; }
int LeftOf(int code, int x) { return kBlockLeft[BlockOf(code)] + x; }
// Code 17 is in the right block, in row 17 % 15 = 2, so its top is 48 + 25 * 2 = 98. Two blocks of
// 15 rows have room for 30 codes at most.
int TopOf(int code) { return kRowTop + kRowHeight * (code % kLeftRows); }

// A cell shows four digits. A stored number outside 0 to 9999 (only a change to the key from
// outside makes one) shows as the nearest it can hold, so OK stores that and the audit line says
// so.
AnsiString FourDigits(int32_t n)
{
    // The clamp also keeps the text within the buffer: 7 gives "0007", 12345 gives "9999" and -3
    // gives "0000".
    char text[8];
    std::snprintf(text, sizeof text, "%04d", std::clamp<int32_t>(n, 0, 9999));
    return text;
}

// A bin cell's text as a whole number: decimal digits only, which is all its mask admits.
std::optional<int32_t> CellNumber(const AnsiString& text)
{
    // Nine digits at most, so the largest value, 999999999, fits an int32_t and the sum below
    // cannot overflow.
    if (text.empty() || text.size() > 9) return std::nullopt;
    int32_t v = 0;
    for (char c : text) {
        // The cast matters because isdigit is undefined for a negative char. One space or sign
        // fails the whole cell.
        if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
        v = v * 10 + (c - '0');
    }
    return v;
}

AnsiString Column(const char* label, const AnsiString& before, const AnsiString& after)
{
    return AnsiString(label) + " Before: \"" + before + "\", " + label + " After: \"" + after +
           "\"";
}

void Box(const AnsiString& text, const char* caption)
{
    vcl::Dialogs::MessageBox(text, caption, vcl::MB_OK);
}

// The 22 header labels of the two blocks: two lines for each bin column and the code, one for the
// description.
void AddHeaders(std::vector<Row>& rows)
{
    struct Head {
        const char* top;
        const char* bottom;
        int x;
    };
    const Head heads[] = {{"Vision", "Code", kCodeX},
                          {"SecsGem", "Bin ID", kBinX},
                          {"QM", "Bin ID", kBinX + kBinStep},
                          {"TH", "Bin ID", kBinX + 2 * kBinStep},
                          {"PLC", "Bin ID", kBinX + 3 * kBinStep}};
    // Runs on across both blocks, 11 labels each, so the right block starts at slot 11. The total
    // has to match the size of lblHeader.
    size_t slot = 0;
    for (int block = 0; block < 2; ++block) {
        const int left = kBlockLeft[block];
        for (const Head& h : heads) {
            // A bin column's head is centred over its cells and takes half the gap on each side
            // ("SecsGem" is wider than a cell in the station's font); the code's head ends before
            // the first bin column's.
            const bool bin = h.x >= kBinX;
            // The gap is 58 - 52 = 6. The SecsGem head therefore starts at 44 - 3 = 41, where the
            // code's head ends, and reaches 99, where the QM head starts.
            const int gap = kBinStep - kBinWidth;
            const int x = bin ? h.x - gap / 2 : h.x;
            const int width = bin ? kBinStep : kBinX - gap / 2 - h.x;
            // The position test below compares pointers, not texts, so the two lines of a head
            // need different captions to land at 8 and 24.
            for (const char* caption : {h.top, h.bottom}) {
                rows.push_back(MakeSlotRow(&F::lblHeader, slot, "lblHeader" + N(int(slot)))
                                   .Caption(caption)
                                   .Bounds(left + x, caption == h.top ? 8 : 24, width, 16)
                                   .Alignment(bin ? vcl::taCenter : vcl::taLeftJustify));
                ++slot;
            }
        }
        rows.push_back(MakeSlotRow(&F::lblHeader, slot, "lblHeader" + N(int(slot)))
                           .Caption("Bin Description")
                           .Bounds(left + kTextX, 24, 180, 16));
        ++slot;
    }
}

// One column of bin cells, indexed by code. Column 3 starts at 44 + 3 * 58 = 218 and ends at 270,
// ten short of the descriptions. The column numbers passed by the constructor must follow the
// order of the heads in AddHeaders.
Row BinCells(std::array<vcl::TMaskEdit*, F::kCodes> F::*member, const char* pattern, int column)
{
    // The column is captured by value because the row leaves this function before Build uses it.
    return MakeOffsetRows(member, pattern, 0, F::kCodes - 1, 0)
        .Init([column](vcl::TMaskEdit& e, int n) {
            e.SetBounds(LeftOf(n, kBinX + column * kBinStep), TopOf(n), kBinWidth, 21);
            e.setEditMask("9999;1;0");
        });
}

}  // namespace

TfrmVisionBinMapSecsGemQM::TfrmVisionBinMapSecsGemQM(vcl::TComponent* owner)
    : vcl::TForm(owner), RegistryKey(kKey)
{
    using namespace vcl;
    std::vector<Row> rows;
    AddHeaders(rows);
    rows.push_back(MakeOffsetRows(&F::lblVisionCode, "lblVisionCode#", 0, kCodes - 1, 0)
                       .Caption("#")
                       .Init([](TLabel& l, int n) {
                           l.SetBounds(LeftOf(n, kCodeX + 8), TopOf(n) + 3, 30, 16);
                       }));
    rows.push_back(BinCells(&F::meSECSGEMVisionBinNo, "meSECSGEMVisionBinNo#", 0));
    rows.push_back(BinCells(&F::meQMVisionBinNo, "meQMVisionBinNo#", 1));
    rows.push_back(BinCells(&F::meTHVisionBinNo, "meTHVisionBinNo#", 2));
    rows.push_back(BinCells(&F::mePLCVisionBinNo, "mePLCVisionBinNo#", 3));
    rows.push_back(
        MakeOffsetRows(&F::editVisionBinDescription, "editVisionBinDescription#", 0, kCodes - 1, 0)
            .Init([](TEdit& e, int n) {
                e.SetBounds(LeftOf(n, kTextX), TopOf(n), 190, 21);
                e.setMaxLength(25);
            }));
    rows.push_back(
        VCL_ROW(btnCancel).Caption("Cancel").Bounds(768, 428, 96, 33).OnClick(&F::btnCancelClick));
    rows.push_back(VCL_ROW(btnOK).Caption("OK").Bounds(876, 428, 96, 33).OnClick(&F::btnOKClick));
    // The rows above only describe the controls; Build turns them into controls and sets the array
    // members. BorderIcons(0) leaves out the close box, so OK and Cancel are the buttons that end
    // an edit.
    Build(*this,
          FormRow("frmVisionBinMapSecsGemQM")
              .Caption("Vision Bin Map (SECSGEM / QM)")
              .BorderStyle(bsSingle)
              .BorderIcons(0)
              .FormStyle(fsStayOnTop)
              .Position(poMainFormCenter)
              .ClientSize(980, 472),
          rows);
    LoadMap();
}

TfrmVisionBinMapSecsGemQM::~TfrmVisionBinMapSecsGemQM() = default;

// These must stay equal to what SetupRegistry writes for missing values, or a start without a key
// would map differently from a first start with one.
TfrmVisionBinMapSecsGemQM::Rows TfrmVisionBinMapSecsGemQM::DefaultRows()
{
    Rows rows;
    for (int n = 0; n < kCodes; ++n) rows[size_t(n)] = {n, n, n, n, DescriptionName(n)};
    return rows;
}

// Returning a copy keeps the lock short: callers do their registry and window work after it is
// released.
TfrmVisionBinMapSecsGemQM::Rows TfrmVisionBinMapSecsGemQM::VisionBinMap() const
{
    std::lock_guard<std::mutex> hold(rowsLock_);
    return rows_;
}

void TfrmVisionBinMapSecsGemQM::StoreRows(const Rows& rows)
{
    std::lock_guard<std::mutex> hold(rowsLock_);
    rows_ = rows;
}

// ---- Registry ----

void TfrmVisionBinMapSecsGemQM::LoadMap()
{
    try {
        // Only a failure to reach or make the key gets out of here. A later one is caught inside
        // SetupRegistry, and the load below is still tried.
        SetupRegistry();
    } catch (const std::exception&) {
        // Without its key the map cannot be kept; the station still starts, mapping by defaults.
        Box(Messages().GetMsgRegistryNotSetUp(), "Vision Bin Map SECSGEM QM - Regsitry Setup");
        // Without this the rows would stay as constructed, with every code mapped to bin 0.
        StoreRows(DefaultRows());
        return;
    }
    LoadFromRegistry();
}

void TfrmVisionBinMapSecsGemQM::SetupRegistry()
{
    TRegistry reg(KEY_ALL_ACCESS);
    reg.setRootKey(HKEY_LOCAL_MACHINE);
    if (!reg.KeyExists(RegistryKey)) reg.CreateKey(RegistryKey);  // raises when it cannot
    try {
        if (!reg.OpenKey(RegistryKey, true)) throw std::runtime_error("key not opened");
        for (int n = 0; n < kCodes; ++n) {
            for (const AnsiString& name : {SECSGEMName(n), QMName(n), THName(n), PLCName(n)})
                if (!reg.ValueExists(name)) reg.WriteInteger(name, n);
            if (!reg.ValueExists(DescriptionName(n)))
                reg.WriteString(DescriptionName(n), DescriptionName(n));
        }
    } catch (const std::exception&) {
        // Values written before the failure stay in the key, and the next start adds only those
        // still missing.
        Box(Messages().GetMsgRegistryNotSetUp(), "Vision Bin Map SECSGEM QM - Regsitry Setup");
    }
}

bool TfrmVisionBinMapSecsGemQM::LoadFromRegistry()
{
    // Starts from the current rows, so fields not reached keep what they held. If THBinNo5 fails,
    // rows 0 to 4 and the first two bins of row 5 come from the key.
    Rows rows = VisionBinMap();
    bool read = true;
    try {
        TRegistry reg(KEY_ALL_ACCESS);
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        // A refused open is raised as an exception so that it shares the path of a failed read.
        if (!reg.OpenKey(RegistryKey, true)) throw std::runtime_error("key not opened");
        for (int n = 0; n < kCodes; ++n) {
            stVisionBinMapRow& row = rows[size_t(n)];
            row.SECSGEMBinNo = reg.ReadInteger(SECSGEMName(n));
            row.QMBinNo = reg.ReadInteger(QMName(n));
            row.THBinNo = reg.ReadInteger(THName(n));
            row.PLCBinNo = reg.ReadInteger(PLCName(n));
            // A missing string would read as empty: it counts as a failed read too.
            if (reg.GetDataType(DescriptionName(n)) != rdString)
                throw std::runtime_error("no description");
            row.BinDescription = reg.ReadString(DescriptionName(n));
        }
    } catch (const std::exception&) {
        read = false;
    }
    // What was read before a failure is kept.
    StoreRows(rows);
    // The box comes after the rows are stored and the lock released, so lookups on another thread
    // do not wait for the user to answer it.
    if (!read)
        Box(Messages().GetMsgRegistryGetFailed(), "Vision Bin Map SECSGEM QM - Get Registry");
    return read;
}

// Works on a copy, so lookups are not held up by the registry. A failure part-way leaves the
// earlier values new and the later ones old in the key; the rows in memory are untouched.
bool TfrmVisionBinMapSecsGemQM::SaveToRegistry()
{
    const Rows rows = VisionBinMap();
    try {
        TRegistry reg(KEY_ALL_ACCESS);
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        if (!reg.OpenKey(RegistryKey, true)) return false;
        for (int n = 0; n < kCodes; ++n) {
            const stVisionBinMapRow& row = rows[size_t(n)];
            reg.WriteInteger(SECSGEMName(n), row.SECSGEMBinNo);
            reg.WriteInteger(QMName(n), row.QMBinNo);
            reg.WriteInteger(THName(n), row.THBinNo);
            reg.WriteInteger(PLCName(n), row.PLCBinNo);
            reg.WriteString(DescriptionName(n), row.BinDescription);
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// ---- Window ----

void TfrmVisionBinMapSecsGemQM::FormShow(vcl::TObject*)
{
    // Refilled at each showing, which discards whatever a cancelled edit left in the cells.
    const Rows rows = VisionBinMap();
    for (size_t n = 0; n < size_t(kCodes); ++n) {
        meSECSGEMVisionBinNo[n]->setText(FourDigits(rows[n].SECSGEMBinNo));
        meQMVisionBinNo[n]->setText(FourDigits(rows[n].QMBinNo));
        meTHVisionBinNo[n]->setText(FourDigits(rows[n].THBinNo));
        mePLCVisionBinNo[n]->setText(FourDigits(rows[n].PLCBinNo));
        editVisionBinDescription[n]->setText(rows[n].BinDescription);
    }
}

std::optional<stVisionBinMapRow> TfrmVisionBinMapSecsGemQM::CellsOf(int n) const
{
    const size_t i = size_t(n);
    const auto secsgem = CellNumber(meSECSGEMVisionBinNo[i]->Text());
    const auto qm = CellNumber(meQMVisionBinNo[i]->Text());
    const auto th = CellNumber(meTHVisionBinNo[i]->Text());
    const auto plc = CellNumber(mePLCVisionBinNo[i]->Text());
    // One unreadable bin cell voids the whole row. The result does not say which cell it was, so
    // LogMappingChanges looks for it again.
    if (!secsgem || !qm || !th || !plc) return std::nullopt;
    return stVisionBinMapRow{*secsgem, *qm, *th, *plc, editVisionBinDescription[i]->Text()};
}

void TfrmVisionBinMapSecsGemQM::btnOKClick(vcl::TObject*)
{
    // On a bad cell the window stays open, with the rows and the key unchanged.
    if (!LogMappingChanges()) return;
    Rows rows;
    // Each result can be dereferenced untested because LogMappingChanges has just read all 26 rows
    // successfully.
    for (int n = 0; n < kCodes; ++n) rows[size_t(n)] = *CellsOf(n);
    // Stored before the save, so the lookups use the new map whatever the registry does.
    StoreRows(rows);
    SaveToRegistry();
    Close();
}

void TfrmVisionBinMapSecsGemQM::btnCancelClick(vcl::TObject*) { Close(); }

bool TfrmVisionBinMapSecsGemQM::LogMappingChanges()
{
    const TDateTime time = Time();
    const TDateTime date = Date();
    const AnsiString stamp = DateToStr(date) + ", " + TimeToStr(time);
    const TVisionBinMapWiring& w = Wiring();
    const Rows rows = VisionBinMap();
    for (int n = 0; n < kCodes; ++n) {
        const stVisionBinMapRow& before = rows[size_t(n)];
        const std::optional<stVisionBinMapRow> after = CellsOf(n);
        if (!after) {
            AnsiString text;
            // Finds the first bad cell in column order, to quote its text in the box.
            for (const auto* cell : {meSECSGEMVisionBinNo[size_t(n)], meQMVisionBinNo[size_t(n)],
                                     meTHVisionBinNo[size_t(n)], mePLCVisionBinNo[size_t(n)]})
                if (!CellNumber(cell->Text())) {
                    text = cell->Text();
                    break;
                }
            Box("'" + text + "' is not a valid integer value", "Error");
            return false;
        }
        // Numbers hold no comma, so comparing the fields is comparing the rows' texts.
        if (before == *after) continue;
        // An unbound or empty name still leaves its commas, so the later parts of the line keep
        // their places.
        const AnsiString staff = w.StaffID ? w.StaffID() : AnsiString();
        const AnsiString name = w.OperatorName ? w.OperatorName() : AnsiString();
        // All five columns are written even if one changed. TH bin 3 changed to 7 reads: BinID
        // (TH) Before: "3", BinID (TH) After: "7".
        const AnsiString line =
            stamp + ", " + staff + ", " + name + ", Vision Bin Mapping " + N(n) + ": " +
            Column("BinID (SecsGem)", N(before.SECSGEMBinNo), N(after->SECSGEMBinNo)) + ", " +
            Column("BinID (QM)", N(before.QMBinNo), N(after->QMBinNo)) + ", " +
            Column("BinID (TH)", N(before.THBinNo), N(after->THBinNo)) + ", " +
            Column("BinID (PLC)", N(before.PLCBinNo), N(after->PLCBinNo)) + ", " +
            Column("Bin Description", before.BinDescription, after->BinDescription);
        // A description put into the key from outside may hold a line break.
        if (w.AddAuditLine) w.AddAuditLine(core::OneLine(line));
    }
    return true;
}

// ---- Lookups ----

template <class T>
T TfrmVisionBinMapSecsGemQM::Field(int32_t defectCode, T stVisionBinMapRow::*field,
                                   T outOfRange) const
{
    // Tested before the cast, since a negative code would become a huge index.
    if (defectCode < 0 || defectCode >= kCodes) return outOfRange;
    std::lock_guard<std::mutex> hold(rowsLock_);
    // The value is copied out before the lock is released, which matters for the description
    // string.
    return rows_[size_t(defectCode)].*field;
}

int32_t TfrmVisionBinMapSecsGemQM::GetTHBinNo(int32_t defectCode) const
{
    return Field(defectCode, &stVisionBinMapRow::THBinNo, kTHOutOfRange);
}

int32_t TfrmVisionBinMapSecsGemQM::GetSECSGEMBinNo(int32_t defectCode) const
{
    return Field(defectCode, &stVisionBinMapRow::SECSGEMBinNo, kSECSGEMOutOfRange);
}

int32_t TfrmVisionBinMapSecsGemQM::GetQMBinNo(int32_t defectCode) const
{
    return Field(defectCode, &stVisionBinMapRow::QMBinNo, kQMOutOfRange);
}

AnsiString TfrmVisionBinMapSecsGemQM::GetBinDescription(int32_t defectCode) const
{
    // The explicit AnsiString is needed: with a plain character pointer the two arguments would
    // give different types for T.
    return Field(defectCode, &stVisionBinMapRow::BinDescription,
                 AnsiString(kDescriptionOutOfRange));
}
