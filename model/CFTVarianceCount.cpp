/*
 * Holds a lot's unit counts and retest totals for two sides, A and B, and keeps the retest totals
 * and carried quantities in the registry so that they outlive the program. Callers set the present
 * counts in Side; a retest call adds such a count to its retest total through a setter that saves
 * it, then zeroes the count. Sorter bins differ: their output is worked out as running total minus
 * retest total. Construction resets the counts, loads the stored values and then puts back the
 * counts kept at the end of a lot, if that lot is still the last one. A side out of range is
 * ignored by the setters and read as 0 by the getters.
 */
#include "model/CFTVarianceCount.h"

#include "core/BuildTraits.h"
#include "core/Exception.h"
#include "platform/registry/Registry.h"
#include "platform/registry/RegistryRecord.h"
#include "platform/rtl/Files.h"
#include "platform/vcl/ComCtrls.h"
#include "plc/RegistryValues.h"

#include <functional>
#include <memory>
#include <type_traits>
#include <string>

namespace {

// These names begin with a backslash because Key() appends them directly to RegistryKey.
const char* const kBinRetestKey = "\\BinRetest";
const char* const kVisionRejectRetestKey = "\\VisionRejectRetest";
const char* const kTopVisionRetestKey = "\\TopVisionRetest";
const char* const kOrientationRetestKey = "\\OrientationVisionRetest";

// Value names of the five vision classes, and of the top vision's eight.
const char* const kClassNames[8] = {"AllReject",     "OrientationReject", "MarkReject",
                                    "PackageReject", "LeadReject",        "IncomingReject",
                                    "DMCReject",     "ForeignMaterial"};

AnsiString Key(const char* sub = "") { return AnsiString(CCFTVarianceCount::RegistryKey) + sub; }
// N("BinA", 7) gives "BinA7". Numbers in value names start at 1 while most arrays here start at 0,
// so callers pass index + 1.
AnsiString N(const char* name, unsigned n) { return AnsiString(name) + std::to_string(n); }

// One registry access: `key` under HKLM, created when missing; a registry failure is swallowed
// and answers false.
bool WithKey(const AnsiString& key, const std::function<void(TRegistry&)>& body)
{
    return plcreg::WithKey(HKEY_LOCAL_MACHINE, key, body);
}

using plcreg::ReadOrCreate;
// A vision class value: missing is written as 0 and the field keeps its value.
void LoadClass(TRegistry& reg, const AnsiString& name, int& field)
{
    plcreg::ReadOrWrite(reg, name, field, 0);
}

// The retest groups of "\BinRetest" other than the bins, by value name stem; A and B suffixed.
struct RetestValue {
    const char* stem;
    // A row sets exactly one of the three member pointers and leaves the others null; Field()
    // relies on that to choose the member.
    int CountSide::*scalar;
    std::array<int, 3> CountSide::*vision;
    std::array<int, 2> CountSide::*turret;
    // Element within the vision or turret array; a scalar row does not use it.
    int index;
};
// The stems and indexes must agree with those written by SetVisionRetest and SetTurretRetest, or a
// saved total would come back in another slot. For example, "VisionLeadRetest" with suffix B is
// Side[1].VisionRetest[1].
const RetestValue kBinRetestValues[] = {
    {"OSRetest", &CountSide::OSRetest, nullptr, nullptr, 0},
    {"CBTurretRetest", &CountSide::CBTurretRetest, nullptr, nullptr, 0},
    {"CBClamperRetest", &CountSide::CBClamperRetest, nullptr, nullptr, 0},
    {"VisionTopRetest", nullptr, &CountSide::VisionRetest, nullptr, 0},
    {"VisionLeadRetest", nullptr, &CountSide::VisionRetest, nullptr, 1},
    {"Vision3Retest", nullptr, &CountSide::VisionRetest, nullptr, 2},
    {"TurretRetest", nullptr, nullptr, &CountSide::TurretRetest, 0},
    {"TurnTableRetest", nullptr, nullptr, &CountSide::TurretRetest, 1},
    {"QARetest", &CountSide::QARetest, nullptr, nullptr, 0},
};
int& Field(CountSide& s, const RetestValue& v)
{
    // A member pointer tests false when null, so the order is scalar, vision, then turret as the
    // remaining case. A row with none set would go through a null member pointer.
    if (v.scalar) return s.*v.scalar;
    if (v.vision) return (s.*v.vision)[size_t(v.index)];
    return (s.*v.turret)[size_t(v.index)];
}

using registry::Missing;
using Rows = registry::Rows<CCFTVarianceCount>;

// The count's setup, which its own save writes, each read when stored and otherwise created from
// the member.
const Rows& SetupRows()
{
    using C = CCFTVarianceCount;
    // Built once, on the first call, and shared afterwards; the rows hold member pointers, not
    // addresses, so they are bound to an object only when LoadRows or SaveRows is given one.
    static const Rows rows = {
        {"ActivateCFT", &C::ActivateCFT, Missing::WriteMember},
        {"PrintReport", &C::PrintReport, Missing::WriteMember},
        {"NoOfBinInR61Report", &C::NoOfBinInR61Report, Missing::WriteMember},
        {"NoOfBinPerTwinRVSorter", &C::NoOfBinPerTwinRVSorter, Missing::WriteMember},
        {"NoOfBinPerR61ABSorter", &C::NoOfBinPerR61ABSorter, Missing::WriteMember},
        {"NoOfBinPerRV71Sorter", &C::NoOfBinPerRV71Sorter, Missing::WriteMember},
    };
    return rows;
}

// The lot's values of the same key, loaded with the setup and saved by their own setters.
const Rows& LotRows()
{
    using C = CCFTVarianceCount;
    // The numbered rows cannot be written as a plain list, so a lambda that runs once builds them.
    static const Rows rows = [] {
        Rows r = {{"LastEndLotNo", &C::LastEndLotNo, Missing::WriteMember},
                  {"StartLotDate", &C::StartLotDate, Missing::WriteMember}};
        auto quantity = [&r](const char* stem, unsigned side, std::array<int, 6> CountSide::*of,
                             unsigned n) {
            // The inner lambda copies side, of and n because it is called long after this loop has
            // ended. It returns the element's address in the object it is handed: for "PrevTS_B3"
            // that is Side[1].PrevTSQty[2].
            r.push_back({N(stem, n),
                         [=](C& c) -> registry::Target { return &(c.Side[side].*of)[n - 1]; },
                         Missing::WriteMember});
        };
        for (unsigned n = 1; n <= C::TapeStations; ++n) {
            quantity("BOH_A", 0, &CountSide::BOHQty, n);
            quantity("BOH_B", 1, &CountSide::BOHQty, n);
            quantity("PrevTS_A", 0, &CountSide::PrevTSQty, n);
            quantity("PrevTS_B", 1, &CountSide::PrevTSQty, n);
        }
        return r;
    }();
    return rows;
}

}  // namespace

// The bin count is fixed here from the machine type and bounds the sort-bin loops and checks
// below. It has to be set before the body runs, since ResetLotCounts and LoadSettings loop up to
// it.
CCFTVarianceCount::CCFTVarianceCount(uint8_t machineType, vcl::TRichEdit* reportEditA,
                                     vcl::TRichEdit* reportEditB, vcl::TPrintDialog* printDialog,
                                     CVisionRejectBinSorter* sorter)
    : MachineType(machineType),
      VisionRejectSorter(sorter),
      ReportEditA(reportEditA),
      ReportEditB(reportEditB),
      PrintDialog(printDialog),
      binCount_(machineType == 4 || machineType == 5 ? build::kCountWideSorterBins : 128)
{
    // The reset must come before the load. Run after it, it would set the loaded retest totals to
    // 0 and, through their setters, write those zeros over the stored ones.
    ResetLotCounts();
    LoadSettings();
    LoadTopVisionBinAssignment();
    // ResetSide leaves NextBOHQty alone, so it gets its starting value here.
    for (CountSide& s : Side) s.NextBOHQty.fill(0);
    // Needs LastEndLotNo to tell whether the kept record belongs to the last lot, and the loaded
    // retest totals, which it prefers to those in the record. It therefore follows LoadSettings.
    RestoreEndedLotCounts();
    for (vcl::TRichEdit* edit : {ReportEditA, ReportEditB}) {
        // Either report edit may be null; it is then skipped.
        if (!edit) continue;
        // PlainText off makes the control load and save its content as rich text, with the
        // formatting kept.
        edit->Clear();
        edit->setPlainText(false);
    }
    // The folder is tested first because CreateDir also fails when the folder already exists.
    if (!DirectoryExists(ReportFolder) && !CreateDir(ReportFolder))
        EException(0, 0, "cannot create the count report folder Variance", __FILE__,
                   "CCFTVarianceCount", __LINE__);
}

// The sorter is only let go here, not deleted.
CCFTVarianceCount::~CCFTVarianceCount() { VisionRejectSorter = nullptr; }

// ---------------------------------------------------------------- settings

bool CCFTVarianceCount::LoadSettings()
{
    // The keys are read one after another and the first failure ends the chain: with ok false, the
    // later groups are not opened and their members keep the values they had.
    bool ok = WithKey(Key(), [&](TRegistry& reg) {
        registry::LoadRows(reg, *this, SetupRows());
        registry::LoadRows(reg, *this, LotRows());
    });
    ok = ok && WithKey(Key(kBinRetestKey), [&](TRegistry& reg) {
             // In vision and turret rows scalar is null and so differs from &CountSide::QARetest.
             // Only the QA row is left out when kCountQaRetest is off.
             for (unsigned side = 0; side < Sides; ++side)
                 for (const RetestValue& v : kBinRetestValues)
                     if (build::kCountQaRetest || v.scalar != &CountSide::QARetest)
                         ReadOrCreate(reg, AnsiString(v.stem) + (side ? "B" : "A"),
                                      Field(Side[side], v));
             // Bin n is stored under its number but held at n - 1: "BinA1" is SortBinRetest[0].
             for (unsigned n = 1; n <= binCount_; ++n) {
                 ReadOrCreate(reg, N("BinA", n), Side[0].SortBinRetest[n - 1]);
                 ReadOrCreate(reg, N("BinB", n), Side[1].SortBinRetest[n - 1]);
             }
         });
    // member is a generic parameter because the groups are arrays of different sizes, five classes
    // or eight. count must not exceed the array's size; the names are taken from the start of
    // kClassNames, so the order of that list decides which slot a value belongs to.
    auto classes = [&](const char* key, auto member, size_t count) {
        return WithKey(Key(key), [&](TRegistry& reg) {
            for (unsigned side = 0; side < Sides; ++side)
                for (size_t k = 0; k < count; ++k)
                    LoadClass(reg, AnsiString(kClassNames[k]) + (side ? "B" : "A"),
                              (Side[side].*member)[k]);
        });
    };
    ok = ok && classes("\\BottomVisionRetest", &CountSide::BottomVisionRetest, 5);
    ok = ok && classes("\\SideVisionRetest", &CountSide::SideVisionRetest, 5);
    ok = ok && classes("\\3DVisionRetest", &CountSide::Vision3DRetest, 5);
    ok = ok && classes("\\5SVisionRetest", &CountSide::Vision5SRetest, 5);
    ok = ok && classes(kTopVisionRetestKey, &CountSide::TopVisionRetest, 8);
    // This station has a single class held as a plain int, so the array helper above does not fit
    // it.
    ok = ok && WithKey(Key(kOrientationRetestKey), [&](TRegistry& reg) {
             LoadClass(reg, "AllRejectA", Side[0].OrientationVisionRetest);
             LoadClass(reg, "AllRejectB", Side[1].OrientationVisionRetest);
         });
    // Unlike the sort bins, these arrays are indexed by the bin number itself, 1 to
    // kCountVisionRejectBins, so they need one element more than there are bins.
    ok = ok && WithKey(Key(kVisionRejectRetestKey), [&](TRegistry& reg) {
             for (unsigned side = 0; side < Sides; ++side)
                 for (unsigned n = 1; n <= build::kCountVisionRejectBins; ++n)
                     ReadOrCreate(reg,
                                  N(side ? "VisionRejectRetestBinB" : "VisionRejectRetestBinA", n),
                                  Side[side].VisionRejectBinRetest[n]);
         });
    return ok;
}

bool CCFTVarianceCount::SaveSettings()
{
    // Only the setup rows go out. Lot values under the same key, such as "BOH_A1" or "PrevTS_A1",
    // stay as they were last stored.
    return WithKey(Key(), [&](TRegistry& reg) { registry::SaveRows(reg, *this, SetupRows()); });
}

void CCFTVarianceCount::LoadTopVisionBinAssignment()
{
    // The assignments share the key of the top vision's retest totals and are told apart by value
    // name. The result is not passed on: after a registry failure the fields not yet read keep
    // their values.
    WithKey(Key(kTopVisionRetestKey), [&](TRegistry& reg) {
        for (unsigned side = 0; side < Sides; ++side) {
            for (unsigned n = 1; n <= 8; ++n) {
                const AnsiString name =
                    N(side ? "TopVisionBBinAssignment" : "TopVisionABinAssignment", n);
                int& field = Side[side].TopVisionBinAssignment[n - 1];
                if (reg.ValueExists(name)) {
                    field = reg.ReadInteger(name);
                } else {
                    // A missing assignment becomes 0 in memory as well as in the registry, whereas
                    // LoadClass leaves the field as it is.
                    field = 0;
                    reg.WriteInteger(name, 0);
                }
            }
        }
    });
}

// ---------------------------------------------------------------- counts

#define KV_SIDE_COUNT(Name)                                   \
    void CCFTVarianceCount::Set##Name(unsigned side, int qty) \
    {                                                         \
        if (side < Sides) Side[side].Name = qty;              \
    }                                                         \
    int CCFTVarianceCount::Get##Name(unsigned side) const     \
    {                                                         \
        return side < Sides ? Side[side].Name : 0;            \
    }
// Each use defines a setter and a getter for the CountSide member of that name. These are present
// counts held in memory; the setters write nothing to the registry.
KV_SIDE_COUNT(InsertionQty)
KV_SIDE_COUNT(OSRejectQty)
KV_SIDE_COUNT(ClearBinTurretQty)
KV_SIDE_COUNT(ClearBinClamperQty)
KV_SIDE_COUNT(QABinQty)
#undef KV_SIDE_COUNT

void CCFTVarianceCount::SetVisionRejectQty(unsigned side, uint8_t kind, int qty)
{
    // The check on kind guards the array index; a kind of 3 or more changes nothing.
    if (side < Sides && kind < 3) Side[side].VisionRejectQty[kind] = qty;
}
int CCFTVarianceCount::GetVisionRejectQty(unsigned side, uint8_t kind) const
{
    return side < Sides && kind < 3 ? Side[side].VisionRejectQty[kind] : 0;
}
void CCFTVarianceCount::SetVisionRejectBinQty(unsigned side, unsigned bin, int qty)
{
    // Bin numbers start at 1 and index the array directly, so 0 is refused along with numbers
    // above the last bin.
    if (side < Sides && bin >= 1 && bin <= build::kCountVisionRejectBins)
        Side[side].VisionRejectBinQty[bin] = qty;
}
int CCFTVarianceCount::GetVisionRejectBinQty(unsigned side, unsigned bin) const
{
    return side < Sides && bin >= 1 && bin <= build::kCountVisionRejectBins
               ? Side[side].VisionRejectBinQty[bin]
               : 0;
}
void CCFTVarianceCount::SetTurretRetestQty(unsigned side, uint8_t kind, int qty)
{
    if (side < Sides && kind < 2) Side[side].TurretRetestQty[kind] = qty;
}
int CCFTVarianceCount::GetTurretRetestQty(unsigned side, uint8_t kind) const
{
    return side < Sides && kind < 2 ? Side[side].TurretRetestQty[kind] : 0;
}
void CCFTVarianceCount::SetTapeStationQty(unsigned side, unsigned station, int qty)
{
    if (side < Sides && station < TapeStations) Side[side].TapeStationQty[station] = qty;
}
void CCFTVarianceCount::SetEmptyPocketQty(unsigned side, unsigned station, int qty)
{
    if (side < Sides && station < TapeStations) Side[side].EmptyPocketQty[station] = qty;
}
int CCFTVarianceCount::GetEmptyPocketQty(unsigned side, unsigned station) const
{
    return side < Sides && station < TapeStations ? Side[side].EmptyPocketQty[station] : 0;
}
void CCFTVarianceCount::SetTapeStationEOH(unsigned side, unsigned station, int qty)
{
    if (side >= Sides || station >= TapeStations) return;
    // The quantity is stored twice because ResetSide clears EOHQty but not NextBOHQty: after a
    // reset the figure can still be read from NextBOHQty.
    Side[side].EOHQty[station] = qty;
    Side[side].NextBOHQty[station] = qty;
}
void CCFTVarianceCount::SetHandlerBinQty(unsigned side, unsigned index, int qty)
{
    // The limit is the array's own size, not binCount_, so this range does not change with the
    // machine type.
    if (side < Sides && index < Side[side].HandlerBinQty.size())
        Side[side].HandlerBinQty[index] = qty;
}
int CCFTVarianceCount::GetHandlerBinQty(unsigned side, unsigned index) const
{
    return side < Sides && index < Side[side].HandlerBinQty.size() ? Side[side].HandlerBinQty[index]
                                                                   : 0;
}
int CCFTVarianceCount::GetTapeStationTotal(unsigned side, unsigned station) const
{
    if (side >= Sides || station >= TapeStations) return 0;
    // Units counted now plus those carried over: 120 and 30 give 150. The sum is formed in
    // unsigned arithmetic, where an overflow wraps instead of being undefined as it is for int.
    return int(uint32_t(Side[side].TapeStationQty[station]) +
               uint32_t(Side[side].PrevTSQty[station]));
}
int CCFTVarianceCount::GetTapeStationBOH(unsigned side, unsigned station) const
{
    return side < Sides && station < TapeStations ? Side[side].BOHQty[station] : 0;
}

// ---------------------------------------------------------------- sorter bins

int CCFTVarianceCount::UpdateSortBinVariance(unsigned side, unsigned index, int total)
{
    // index starts at 0, so bin 1 is index 0. An index at or above binCount_ answers 0 and stores
    // nothing, even where the array itself is longer.
    if (side >= Sides || index >= binCount_) return 0;
    CountSide& s = Side[side];
    // total is the bin's running count, retested units included. With 500 in total and 120 already
    // retested, the output is 380; a total below the retest figure gives a negative output.
    s.SortBinQty[index] = int(uint32_t(total) - uint32_t(s.SortBinRetest[index]));
    return s.SortBinQty[index];
}

int CCFTVarianceCount::GetSortBinOutput(unsigned side, unsigned index) const
{
    return side < Sides && index < binCount_ ? Side[side].SortBinQty[index] : 0;
}

int CCFTVarianceCount::GetSortBinRetest(unsigned side, unsigned index) const
{
    return side < Sides && index < binCount_ ? Side[side].SortBinRetest[index] : 0;
}

void CCFTVarianceCount::RetestSorterBin(unsigned side, unsigned index)
{
    if (side >= Sides || index >= binCount_) return;
    CountSide& s = Side[side];
    // Adds the bin's present output to its retest total: 120 and 380 give 500. SortBinQty is not
    // cleared here; the next UpdateSortBinVariance with a total of 500 brings it to 0. That update
    // has to run between two retests of one bin, or the same 380 units are added twice.
    s.SortBinRetest[index] = int(uint32_t(s.SortBinRetest[index]) + uint32_t(s.SortBinQty[index]));
    const int total = s.SortBinRetest[index];
    // Only this bin's value is written, under its number (index + 1). The total in memory is
    // already changed and stays so if the registry fails.
    WithKey(Key(kBinRetestKey),
            [&](TRegistry& reg) { reg.WriteInteger(N(side ? "BinB" : "BinA", index + 1), total); });
}

bool CCFTVarianceCount::SaveBinRetests()
{
    // Writes the bins of both sides in one go. ResetSide zeroes these totals in memory only, so
    // this call is what carries such a reset into the registry.
    return WithKey(Key(kBinRetestKey), [&](TRegistry& reg) {
        for (unsigned n = 1; n <= binCount_; ++n) {
            reg.WriteInteger(N("BinA", n), Side[0].SortBinRetest[n - 1]);
            reg.WriteInteger(N("BinB", n), Side[1].SortBinRetest[n - 1]);
        }
    });
}

// ---------------------------------------------------------------- retest totals

namespace {

// Adds through unsigned so that an overflow wraps rather than being undefined behaviour for int.
int Sum(int a, int b) { return int(uint32_t(a) + uint32_t(b)); }

}  // namespace

void CCFTVarianceCount::RetestRejectCategory(uint8_t kind, unsigned side)
{
    if (side >= Sides) return;
    CountSide& s = Side[side];
    // In these cases the new total is formed and saved first and the count zeroed afterwards; the
    // other way round would add 0. With a total of 20 and 7 rejects, the total becomes 27 and the
    // count 0, so a second call adds nothing.
    switch (kind) {
        case 0:
            SetOSRetest(side, Sum(GetOSRetest(side), s.OSRejectQty));
            s.OSRejectQty = 0;
            break;
        case 1:
            SetCBTurretRetest(side, Sum(GetCBTurretRetest(side), s.ClearBinTurretQty));
            s.ClearBinTurretQty = 0;
            break;
        case 2:
            SetCBClamperRetest(side, Sum(GetCBClamperRetest(side), s.ClearBinClamperQty));
            s.ClearBinClamperQty = 0;
            break;
        case 3:
            // The variant program has no QA bin retest.
            if (!build::kCountQaRetest) break;
            SetQARetest(side, Sum(GetQARetest(side), s.QABinQty));
            s.QABinQty = 0;
            break;
        default:
            break;
    }
}

void CCFTVarianceCount::RetestVisionReject(int8_t kind, unsigned side)
{
    // kind is signed, so negative values are turned away before the casts below, where -1 would
    // become 255.
    if (side >= Sides || kind < 0 || kind > 2) return;
    CountSide& s = Side[side];
    SetVisionRetest(side, uint8_t(kind),
                    Sum(GetVisionRetest(side, uint8_t(kind)), s.VisionRejectQty[size_t(kind)]));
    s.VisionRejectQty[size_t(kind)] = 0;
}

void CCFTVarianceCount::RetestVisionRejectBin(unsigned bin, unsigned side)
{
    if (side >= Sides || bin < 1 || bin > build::kCountVisionRejectBins) return;
    CountSide& s = Side[side];
    // The setter saves the total only when it changes; with a count of 0 nothing is written.
    SetVisionRejectBinRetest(side, bin,
                             Sum(GetVisionRejectBinRetest(side, bin), s.VisionRejectBinQty[bin]));
    s.VisionRejectBinQty[bin] = 0;
}

void CCFTVarianceCount::RetestTurretBin(int8_t kind, unsigned side)
{
    // Kind 0 is stored as "TurretRetest" and kind 1 as "TurnTableRetest"; other kinds are ignored.
    if (side >= Sides || kind < 0 || kind > 1) return;
    CountSide& s = Side[side];
    SetTurretRetest(side, uint8_t(kind),
                    Sum(GetTurretRetest(side, uint8_t(kind)), s.TurretRetestQty[size_t(kind)]));
    s.TurretRetestQty[size_t(kind)] = 0;
}

int CCFTVarianceCount::GetOSRetest(unsigned side) const
{
    return side < Sides ? Side[side].OSRetest : 0;
}
int CCFTVarianceCount::GetCBTurretRetest(unsigned side) const
{
    return side < Sides ? Side[side].CBTurretRetest : 0;
}
int CCFTVarianceCount::GetCBClamperRetest(unsigned side) const
{
    return side < Sides ? Side[side].CBClamperRetest : 0;
}
int CCFTVarianceCount::GetQARetest(unsigned side) const
{
    return side < Sides ? Side[side].QARetest : 0;
}
int CCFTVarianceCount::GetVisionRetest(unsigned side, uint8_t kind) const
{
    return side < Sides && kind < 3 ? Side[side].VisionRetest[kind] : 0;
}
int CCFTVarianceCount::GetVisionRejectBinRetest(unsigned side, unsigned bin) const
{
    return side < Sides && bin <= build::kCountVisionRejectBins
               ? Side[side].VisionRejectBinRetest[bin]
               : 0;
}
int CCFTVarianceCount::GetTurretRetest(unsigned side, uint8_t kind) const
{
    return side < Sides && kind < 2 ? Side[side].TurretRetest[kind] : 0;
}

namespace {

// Stores one total and, when it changed, writes `write`'s group under `key`.
void SaveChanged(int& slot, int value, const AnsiString& key,
                 const std::function<void(TRegistry&)>& write)
{
    // An unchanged total costs no registry access. ResetSide depends on this, since it calls the
    // setters for dozens of totals that are often 0 already.
    if (slot == value) return;
    // The slot is set before the write because the callbacks read their values back from Side;
    // written in the other order, the old total would be stored.
    slot = value;
    WithKey(key, write);
}

}  // namespace

#define KV_RETEST_PAIR(Setter, member, stem)                                            \
    void CCFTVarianceCount::Setter(unsigned side, int value)                            \
    {                                                                                   \
        if (side >= Sides) return;                                                      \
        SaveChanged(Side[side].member, value, Key(kBinRetestKey), [&](TRegistry& reg) { \
            reg.WriteInteger(stem "A", Side[0].member);                                 \
            reg.WriteInteger(stem "B", Side[1].member);                                 \
        });                                                                             \
    }
// The stem must be a string literal, as the macro joins it with "A" and "B" at compile time. A
// change on one side writes the values of both sides.
KV_RETEST_PAIR(SetOSRetest, OSRetest, "OSRetest")
KV_RETEST_PAIR(SetCBTurretRetest, CBTurretRetest, "CBTurretRetest")
KV_RETEST_PAIR(SetCBClamperRetest, CBClamperRetest, "CBClamperRetest")
#undef KV_RETEST_PAIR

void CCFTVarianceCount::SetQARetest(unsigned side, int value)
{
    // A build without the QA retest neither changes the field nor opens the key.
    if (side >= Sides || !build::kCountQaRetest) return;
    // The key is opened on every call with a valid side, also when nothing changes.
    WithKey(Key(kBinRetestKey), [&](TRegistry& reg) {
        if (Side[side].QARetest == value) return;
        Side[side].QARetest = value;
        reg.WriteInteger("QARetestA", Side[0].QARetest);
        reg.WriteInteger("QARetestB", Side[1].QARetest);
    });
    Side[side].QARetest = value;  // kept in memory when the registry failed
}

void CCFTVarianceCount::SetVisionRetest(unsigned side, uint8_t kind, int value)
{
    if (side >= Sides || kind >= 3) return;
    SaveChanged(Side[side].VisionRetest[kind], value, Key(kBinRetestKey), [&](TRegistry& reg) {
        // Indexed by kind; the order has to match the index column of kBinRetestValues, which
        // reads these values back.
        static const char* const stems[3] = {"VisionTopRetest", "VisionLeadRetest",
                                             "Vision3Retest"};
        for (unsigned s = 0; s < Sides; ++s)
            for (size_t k = 0; k < 3; ++k)
                reg.WriteInteger(AnsiString(stems[k]) + (s ? "B" : "A"), Side[s].VisionRetest[k]);
    });
}

void CCFTVarianceCount::SetVisionRejectBinRetest(unsigned side, unsigned bin, int value)
{
    if (side >= Sides || bin < 1 || bin > build::kCountVisionRejectBins) return;
    SaveChanged(Side[side].VisionRejectBinRetest[bin], value, Key(kVisionRejectRetestKey),
                [&](TRegistry& reg) {
                    // One changed bin rewrites the group for both sides; the names are those
                    // LoadSettings reads.
                    for (unsigned s = 0; s < Sides; ++s)
                        for (unsigned n = 1; n <= build::kCountVisionRejectBins; ++n)
                            reg.WriteInteger(
                                N(s ? "VisionRejectRetestBinB" : "VisionRejectRetestBinA", n),
                                Side[s].VisionRejectBinRetest[n]);
                });
}

void CCFTVarianceCount::SetTurretRetest(unsigned side, uint8_t kind, int value)
{
    if (side >= Sides || kind >= 2) return;
    SaveChanged(Side[side].TurretRetest[kind], value, Key(kBinRetestKey), [&](TRegistry& reg) {
        reg.WriteInteger("TurretRetestA", Side[0].TurretRetest[0]);
        reg.WriteInteger("TurretRetestB", Side[1].TurretRetest[0]);
        reg.WriteInteger("TurnTableRetestA", Side[0].TurretRetest[1]);
        reg.WriteInteger("TurnTableRetestB", Side[1].TurretRetest[1]);
    });
}

namespace {

// K is deduced from the member, so one function serves the groups of five and the group of eight,
// and a kind beyond the group's size is refused. The value names are built as in LoadSettings:
// class 2 of side B is "MarkRejectB".
template <size_t K>
void SaveClassGroup(std::array<CountSide, 2>& sides, std::array<int, K> CountSide::*member,
                    unsigned side, uint8_t kind, int value, const char* key)
{
    if (side >= 2 || kind >= K) return;
    SaveChanged((sides[side].*member)[kind], value, Key(key), [&](TRegistry& reg) {
        for (unsigned s = 0; s < 2; ++s)
            for (size_t k = 0; k < K; ++k)
                reg.WriteInteger(AnsiString(kClassNames[k]) + (s ? "B" : "A"),
                                 (sides[s].*member)[k]);
    });
}

}  // namespace

void CCFTVarianceCount::SetBottomVisionRetest(unsigned side, uint8_t kind, int value)
{
    SaveClassGroup(Side, &CountSide::BottomVisionRetest, side, kind, value, "\\BottomVisionRetest");
}
void CCFTVarianceCount::SetTopVisionRetest(unsigned side, uint8_t kind, int value)
{
    SaveClassGroup(Side, &CountSide::TopVisionRetest, side, kind, value, kTopVisionRetestKey);
}
void CCFTVarianceCount::SetSideVisionRetest(unsigned side, uint8_t kind, int value)
{
    SaveClassGroup(Side, &CountSide::SideVisionRetest, side, kind, value, "\\SideVisionRetest");
}
void CCFTVarianceCount::Set3DVisionRetest(unsigned side, uint8_t kind, int value)
{
    SaveClassGroup(Side, &CountSide::Vision3DRetest, side, kind, value, "\\3DVisionRetest");
}
void CCFTVarianceCount::Set5SVisionRetest(unsigned side, uint8_t kind, int value)
{
    SaveClassGroup(Side, &CountSide::Vision5SRetest, side, kind, value, "\\5SVisionRetest");
}
void CCFTVarianceCount::SetOrientationVisionRetest(unsigned side, uint8_t kind, int value)
{
    // There is one class only, so any kind but 0 is ignored.
    if (side >= Sides || kind != 0) return;
    SaveChanged(Side[side].OrientationVisionRetest, value, Key(kOrientationRetestKey),
                [&](TRegistry& reg) {
                    reg.WriteInteger("AllRejectA", Side[0].OrientationVisionRetest);
                    reg.WriteInteger("AllRejectB", Side[1].OrientationVisionRetest);
                });
}

// ---------------------------------------------------------------- carry-over

bool CCFTVarianceCount::AddCarriedTapeStationQty(unsigned side, unsigned station, int qty)
{
    if (side >= Sides || station >= TapeStations) return false;
    // Adds to what is already carried: 30 and then 12 give 42. The sum stays in memory even when
    // the save fails and false is returned, so after a false only SavePrevTS should be repeated;
    // calling this again would add qty once more.
    Side[side].PrevTSQty[station] = Sum(Side[side].PrevTSQty[station], qty);
    return SavePrevTS(side, station);
}

bool CCFTVarianceCount::SavePrevTS(unsigned side, unsigned station)
{
    if (side >= Sides || station >= TapeStations) return false;
    return WithKey(Key(), [&](TRegistry& reg) {
        // Station 0 of side B is "PrevTS_B1", the name under which LotRows loads it again.
        reg.WriteInteger(N(side ? "PrevTS_B" : "PrevTS_A", station + 1),
                         Side[side].PrevTSQty[station]);
    });
}

bool CCFTVarianceCount::SaveBOH()
{
    // Writes BOHQty as it stands; NextBOHQty is not stored by this call.
    return WithKey(Key(), [&](TRegistry& reg) {
        for (unsigned n = 1; n <= TapeStations; ++n) {
            reg.WriteInteger(N("BOH_A", n), Side[0].BOHQty[n - 1]);
            reg.WriteInteger(N("BOH_B", n), Side[1].BOHQty[n - 1]);
        }
    });
}

// ---------------------------------------------------------------- the ended lot's counts

namespace {

const char* const kEndedLotKey = "\\EndedLot";
// The counts' record: a layout number, the size of one side, then side A and side B.
constexpr std::int32_t kEndedLotLayout = 1;
// The record is written and read as raw bytes. A member such as a string or vector in CountSide
// would store pointers that mean nothing in the next run.
static_assert(std::is_trivially_copyable_v<CountSide>, "the counts are kept as they are held");

// Both leading numbers are compared on reading, so a record from a different layout is refused.
// The size check notices an added or removed field but not two ints that changed places;
// kEndedLotLayout has to be raised for such a change.
struct EndedLotCounts {
    std::int32_t layout = kEndedLotLayout;
    std::int32_t sideSize = std::int32_t(sizeof(CountSide));
    std::array<CountSide, CCFTVarianceCount::Sides> side{};
};

}  // namespace

// LastEndLotNo, MachineId, ChipType and EndLotDate must already hold the ended lot's values,
// because they are stored beside the counts and the lot number is what RestoreEndedLotCounts
// matches.
bool CCFTVarianceCount::KeepEndedLotCounts()
{
    auto kept = std::make_unique<EndedLotCounts>();
    kept->side = Side;
    return WithKey(Key(kEndedLotKey), [&](TRegistry& reg) {
        reg.WriteBinaryData("Counts", kept.get(), int(sizeof(EndedLotCounts)));
        reg.WriteString("MachineID", MachineId);
        reg.WriteString("ChipType", ChipType);
        reg.WriteString("EndLotDate", EndLotDate);
        // Written last: the lot number says the record is whole.
        reg.WriteString("LotNo", LastEndLotNo);
    });
}

void CCFTVarianceCount::RestoreEndedLotCounts()
{
    // No lot has ended yet, so there is no number a kept record could match.
    if (LastEndLotNo.empty()) return;
    try {
        // Opened for reading only and not through WithKey, which would create the key when it is
        // missing.
        TRegistry reg(KEY_READ);
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        // The record counts only when it has a lot number, that number is the last ended lot's,
        // and the data has exactly the expected size. The size is checked before the bytes are
        // read into the fixed structure.
        if (!reg.OpenKeyReadOnly(Key(kEndedLotKey)) || !reg.ValueExists("LotNo") ||
            reg.ReadString("LotNo") != LastEndLotNo ||
            reg.GetDataSize("Counts") != int(sizeof(EndedLotCounts)))
            return;
        auto kept = std::make_unique<EndedLotCounts>();
        reg.ReadBinaryData("Counts", kept.get(), int(sizeof(EndedLotCounts)));
        if (kept->layout != kEndedLotLayout || kept->sideSize != int(sizeof(CountSide))) return;
        for (unsigned side = 0; side < Sides; ++side) {
            CountSide& s = kept->side[side];
            const CountSide& stored = Side[side];
            // From here the values loaded at start replace those in the record. A retest after the
            // lot's end updates the registry but not the record: if the record says 10 and the
            // registry 15, 15 is right. What remains from the record are the plain counts, such as
            // InsertionQty or SortBinQty. A new CountSide field with a registry value of its own
            // belongs in this list too.
            s.SortBinRetest = stored.SortBinRetest;
            s.OSRetest = stored.OSRetest;
            s.CBTurretRetest = stored.CBTurretRetest;
            s.CBClamperRetest = stored.CBClamperRetest;
            s.QARetest = stored.QARetest;
            s.VisionRetest = stored.VisionRetest;
            s.VisionRejectBinRetest = stored.VisionRejectBinRetest;
            s.TurretRetest = stored.TurretRetest;
            s.BottomVisionRetest = stored.BottomVisionRetest;
            s.TopVisionRetest = stored.TopVisionRetest;
            s.SideVisionRetest = stored.SideVisionRetest;
            s.Vision3DRetest = stored.Vision3DRetest;
            s.Vision5SRetest = stored.Vision5SRetest;
            s.OrientationVisionRetest = stored.OrientationVisionRetest;
            s.PrevTSQty = stored.PrevTSQty;
            s.BOHQty = stored.BOHQty;
            // Not a registry value: this keeps the 0 the constructor has just set instead of the
            // record's figure.
            s.NextBOHQty = stored.NextBOHQty;
            s.TopVisionBinAssignment = stored.TopVisionBinAssignment;
        }
        // Side is replaced in one step after the checks and the merge, so a refused record leaves
        // it untouched.
        Side = kept->side;
        MachineId = reg.ReadString("MachineID");
        ChipType = reg.ReadString("ChipType");
        EndLotDate = reg.ReadString("EndLotDate");
    } catch (const ERegistryException&) {
        // Nothing kept that can be read: the lot counts stay as the program's start made them.
    }
}

void CCFTVarianceCount::ForgetEndedLotCounts()
{
    try {
        TRegistry reg(KEY_ALL_ACCESS);
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        // DeleteKey is called only for a key that exists. Once it is gone, RestoreEndedLotCounts
        // finds nothing to open and the counts stay reset at the next start. A registry failure is
        // ignored.
        if (reg.KeyExists(Key(kEndedLotKey))) reg.DeleteKey(Key(kEndedLotKey));
    } catch (const ERegistryException&) {
    }
}

// ---------------------------------------------------------------- reset

void CCFTVarianceCount::ResetLotCounts()
{
    for (unsigned side = 0; side < Sides; ++side) ResetSide(side);
}

void CCFTVarianceCount::ResetSide(unsigned side)
{
    // side must be below Sides, as it is used as an index straight away.
    CountSide& s = Side[side];
    s.InsertionQty = s.OSRejectQty = s.ClearBinTurretQty = s.ClearBinClamperQty = s.QABinQty = 0;
    // Retest totals go through their setters so that the registry follows the reset; only those
    // not already 0 cause a write, apart from QARetest, whose setter opens the key regardless.
    SetOSRetest(side, 0);
    SetCBTurretRetest(side, 0);
    SetCBClamperRetest(side, 0);
    if (build::kCountQaRetest) SetQARetest(side, 0);
    s.TotalGoodQty = s.TotalRejectQty = 0;
    for (uint8_t kind = 0; kind < 3; ++kind) {
        s.VisionRejectQty[kind] = 0;
        SetVisionRetest(side, kind, 0);
    }
    for (unsigned bin = 1; bin <= build::kCountVisionRejectBins; ++bin) {
        s.VisionRejectBinQty[bin] = 0;
        SetVisionRejectBinRetest(side, bin, 0);
    }
    s.TapeStationQty.fill(0);
    // PrevTSQty and BOHQty are zeroed in memory only. Their stored values change when SavePrevTS
    // and SaveBOH are called, and until then a restart would load the old ones.
    s.PrevTSQty.fill(0);
    s.EmptyPocketQty.fill(0);
    s.BOHQty.fill(0);
    s.EOHQty.fill(0);
    // Covers the bins in use, and again in memory only; SaveBinRetests writes the zeros.
    for (unsigned i = 0; i < binCount_; ++i) s.SortBinQty[i] = s.SortBinRetest[i] = 0;
    for (uint8_t kind = 0; kind < 2; ++kind) {
        s.TurretRetestQty[kind] = 0;
        SetTurretRetest(side, kind, 0);
    }
    s.BottomVisionQty.fill(0);
    s.TopVisionQty.fill(0);
    s.SideVisionQty.fill(0);
    s.Vision3DQty.fill(0);
    s.Vision5SQty.fill(0);
    s.OrientationVisionQty = 0;
    for (uint8_t k = 0; k < 5; ++k) {
        SetBottomVisionRetest(side, k, 0);
        SetSideVisionRetest(side, k, 0);
        Set3DVisionRetest(side, k, 0);
        Set5SVisionRetest(side, k, 0);
    }
    // The top vision has eight classes and so needs a loop of its own beside the one for the
    // groups of five.
    for (uint8_t k = 0; k < 8; ++k) SetTopVisionRetest(side, k, 0);
    SetOrientationVisionRetest(side, 0, 0);
}

// ---------------------------------------------------------------- vision reject classes

namespace {

// A station's class counts and retest totals with their number of classes.
struct ClassSlot {
    // Both pointers are set or both are null, so testing one is enough. They point into the sides
    // passed to SlotOf and are good only as long as those exist.
    int* count;
    int* retest;
};

ClassSlot SlotOf(std::array<CountSide, 2>& sides, unsigned station, unsigned side, unsigned cls)
{
    if (side >= 2) return {nullptr, nullptr};
    CountSide& s = sides[side];
    // Checks cls against the size of the station's own array: class 6 exists for the top vision
    // with its eight classes but not for a station with five. Only the counts are checked, so both
    // arrays of a pair must have the same length.
    auto in = [cls](auto& counts, auto& retests) -> ClassSlot {
        if (cls >= counts.size()) return {nullptr, nullptr};
        return {&counts[cls], &retests[cls]};
    };
    switch (station) {
        case CCFTVarianceCount::kBottomVision:
            return in(s.BottomVisionQty, s.BottomVisionRetest);
        case CCFTVarianceCount::kTopVision:
            return in(s.TopVisionQty, s.TopVisionRetest);
        case CCFTVarianceCount::kSideVision:
            return in(s.SideVisionQty, s.SideVisionRetest);
        case CCFTVarianceCount::k3DVision:
            return in(s.Vision3DQty, s.Vision3DRetest);
        case CCFTVarianceCount::k5SVision:
            return in(s.Vision5SQty, s.Vision5SRetest);
        case CCFTVarianceCount::kOrientationVision:
            if (cls != 0) return {nullptr, nullptr};
            return {&s.OrientationVisionQty, &s.OrientationVisionRetest};
    }
    // An unknown station gets the same null answer as a bad side or class.
    return {nullptr, nullptr};
}

}  // namespace

void CCFTVarianceCount::SetClassRejectQty(unsigned station, unsigned side, unsigned cls, int qty)
{
    // A station, side or class that does not exist gives a null count, and the quantity is
    // dropped.
    if (int* count = SlotOf(Side, station, side, cls).count) *count = qty;
}

int CCFTVarianceCount::GetClassRejectQty(unsigned station, unsigned side, unsigned cls) const
{
    // SlotOf hands out writable pointers and so takes a non-const array; the cast is for that
    // alone, as the value is only read here.
    const ClassSlot slot =
        SlotOf(const_cast<std::array<CountSide, Sides>&>(Side), station, side, cls);
    return slot.count ? *slot.count : 0;
}

int CCFTVarianceCount::GetClassRetest(unsigned station, unsigned side, unsigned cls) const
{
    const ClassSlot slot =
        SlotOf(const_cast<std::array<CountSide, Sides>&>(Side), station, side, cls);
    return slot.retest ? *slot.retest : 0;
}

void CCFTVarianceCount::RetestClass(unsigned station, unsigned side, unsigned cls)
{
    const ClassSlot slot = SlotOf(Side, station, side, cls);
    // One test covers a wrong station, side and class.
    if (!slot.count) return;
    // The total is worked out here but stored by the station's setter. Writing it through
    // slot.retest would make the setter see an equal value and skip the registry.
    const int total = Sum(*slot.retest, *slot.count);
    const uint8_t k = uint8_t(cls);
    switch (station) {
        case kBottomVision:
            SetBottomVisionRetest(side, k, total);
            break;
        case kTopVision:
            SetTopVisionRetest(side, k, total);
            break;
        case kSideVision:
            SetSideVisionRetest(side, k, total);
            break;
        case k3DVision:
            Set3DVisionRetest(side, k, total);
            break;
        case k5SVision:
            Set5SVisionRetest(side, k, total);
            break;
        case kOrientationVision:
            SetOrientationVisionRetest(side, k, total);
            break;
    }
    *slot.count = 0;
}

// This and the similar functions below take the category first and the side second, while
// RetestClass takes the side before the class; both are integers, so the compiler would not notice
// a swap.
void CCFTVarianceCount::RetestBottomVisionReject(uint8_t category, unsigned side)
{
    RetestClass(kBottomVision, side, category);
}
void CCFTVarianceCount::RetestTopVisionReject(uint8_t category, unsigned side)
{
    RetestClass(kTopVision, side, category);
}
void CCFTVarianceCount::RetestSideVisionReject(uint8_t category, unsigned side)
{
    RetestClass(kSideVision, side, category);
}
void CCFTVarianceCount::Retest3DVisionReject(uint8_t category, unsigned side)
{
    RetestClass(k3DVision, side, category);
}
void CCFTVarianceCount::Retest5SVisionReject(uint8_t category, unsigned side)
{
    RetestClass(k5SVision, side, category);
}
void CCFTVarianceCount::RetestOrientationVisionReject(int8_t category, unsigned side)
{
    // category is signed here, and a negative one is ignored like any other value but 0.
    if (category == 0) RetestClass(kOrientationVision, side, 0);
}

int CCFTVarianceCount::GetTopVisionBinAssignment(unsigned side, uint8_t category) const
{
    return side < Sides && category < 8 ? Side[side].TopVisionBinAssignment[category] : 0;
}

void CCFTVarianceCount::SetTopVisionBinAssignment(unsigned side, uint8_t category, int value)
{
    if (side >= Sides || category >= 8) return;
    int& field = Side[side].TopVisionBinAssignment[category];
    if (field == value) return;
    // Set before the write, since the callback stores the assignments of both sides from Side.
    // Category 0 of side B goes to "TopVisionBBinAssignment1".
    field = value;
    WithKey(Key(kTopVisionRetestKey), [&](TRegistry& reg) {
        for (unsigned s = 0; s < Sides; ++s)
            for (unsigned n = 1; n <= 8; ++n)
                reg.WriteInteger(N(s ? "TopVisionBBinAssignment" : "TopVisionABinAssignment", n),
                                 Side[s].TopVisionBinAssignment[n - 1]);
    });
}
