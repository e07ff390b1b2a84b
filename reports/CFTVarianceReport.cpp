// The end-of-lot count report: the ended lot's identity, the report totals, the layouts of the six
// machine types, printing through the lot-start form's print dialog and the saved RTF files.
#include "core/BuildTraits.h"
#include "core/Exception.h"
#include "core/StringTable.h"
#include "model/VisionRejectBin.h"
#include "model/VisionRejectBinSorter.h"
#include "platform/print/RawPrinter.h"
#include "platform/registry/Registry.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Format.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"
#include "model/CFTVarianceCount.h"

#include <string>

namespace {

// In this format "nn" is the minutes, because "mm" is already the month. The lot's start and end
// dates both take this form, so they print alike in the heading.
AnsiString NowText() { return FormatDateTime("dd/mm/yyyy hh:nn", Now()); }

AnsiString Dec(uint32_t v) { return std::to_string(v); }

// A line of the report with the side's input as the divisor of every percentage.
class Lines {
public:
    Lines(const CountSide& s, uint32_t input) : s_(s), input_(input) {}

    // With an input of 200, a count of 5 gives 2.5. The report writers turn away an insertion
    // count of zero before they build any lines, because this divides by the input directly.
    double Pct(int count) const { return double(uint32_t(count)) * 100.0 / double(input_); }
    void Add(const AnsiString& line) { out.push_back(line); }
    // label + "\t:  %-6d\t %2.2f%%" (or the pattern given whole).
    void Counter(const AnsiString& pattern, int count) { Add(Format(pattern, count, Pct(count))); }
    // The label becomes part of the pattern that Format reads, so it must not hold a percent sign
    // of its own. Names that come from outside the label tables are joined on after formatting
    // instead, as VisionBinLines does.
    void Count(const AnsiString& label, int count)
    {
        Counter(label + "\t:  %-6d\t %2.2f%%", count);
    }

    std::vector<AnsiString> out;
    const CountSide& s_;

private:
    uint32_t input_;
};

struct StationSums {
    uint32_t taped = 0, boh = 0, eoh = 0;
};
// These sums feed both the totals row under the stations and the yield lines, so the two places
// agree. The report totals have to be prepared first, since that step corrects the station counts
// read here.
StationSums Sums(const CountSide& s)
{
    StationSums t;
    for (unsigned i = 0; i < 6; ++i) {
        t.taped += uint32_t(s.TapeStationQty[i]);
        t.boh += uint32_t(s.BOHQty[i]);
        t.eoh += uint32_t(s.EOHQty[i]);
    }
    return t;
}

// The literals of the tape-station rows; "%1d" takes the station number.
struct StationLabels {
    const char* taped;
    const char* boh;
    const char* eoh;
};
constexpr StationLabels kPlainStations{
    "Tape Station %1d \t:  ", "\t\tTS %1d BOH : ", "\t\tTS %1d EOH : "};

void StationRows(Lines& l, const CountSide& s, const StationLabels& labels, StationSums sums)
{
    // Each cell is formatted by itself because a label pattern takes the station number only. With
    // 50 units of an input of 200, station 1 starts its row with "Tape Station 1", the count
    // padded to six places, then 25.00%. Stations count from 1 and the arrays from 0, hence i.
    for (int n = 1; n <= 6; ++n) {
        const size_t i = size_t(n - 1);
        l.Add(Format(labels.taped, n) + Format("%-6d", s.TapeStationQty[i]) +
              Format("\t %2.2f%%", l.Pct(s.TapeStationQty[i])) + Format(labels.boh, n) +
              Format(" %-6d", s.BOHQty[i]) + Format("\t %2.2f%%", l.Pct(s.BOHQty[i])) +
              Format(labels.eoh, n) + Format(" %-6d", s.EOHQty[i]) +
              Format("\t %2.2f%%", l.Pct(s.EOHQty[i])));
    }
    l.Add(Format("\t\t\t\t\tTotal BOH : %-6d", int(sums.boh)) +
          Format("\t %2.2f%%", l.Pct(int(sums.boh))) +
          Format("\t\tTotal EOH : %-6d", int(sums.eoh)) +
          Format("\t %2.2f%%", l.Pct(int(sums.eoh))));
}

// Bin rows over positions [from, to) of `bins` (at most the array's 256), four positions a
// line, `skip1`/`skip2` left out; the bin number is p - numberBase.
void BinRows(Lines& l, const std::array<int, 256>& bins, long from, long to, long skip1, long skip2,
             long numberBase, const char* first, const char* later)
{
    to = std::min<long>(to, long(bins.size()));
    // A `to` at or below `from`, even a negative one, lists nothing. Skipped positions leave no
    // gap in the numbering: from 0 with 1 and 2 skipped and a base of -1, the first line holds
    // positions 0 and 3 as bins 1 and 4. Positions 4 to 7 then follow as bins 5 to 8. The `first`
    // pattern goes with the position that opens the line, and the others take `later` with its
    // dividing bar.
    for (long g = from; g < to; g += 4) {
        AnsiString line;
        for (long p = g; p < g + 4; ++p) {
            if (p >= to || p == skip1 || p == skip2) continue;
            const int count = bins[size_t(p)];
            line += Format(p == g ? first : later, int(p - numberBase), count, l.Pct(count));
        }
        l.Add(line);
    }
}

// Works without a sorter and for a bin the sorter does not have; both fall back to the default
// name of that bin number.
AnsiString VisionBinName(CVisionRejectBinSorter* sorter, unsigned k)
{
    CVisionRejectBin* bin = sorter ? sorter->GetBin(k) : nullptr;
    return bin ? bin->BinName : CVisionRejectBin::GetDefaultName(int(k));
}

void VisionBinLines(Lines& l, const CountSide& s, CVisionRejectBinSorter* sorter, unsigned offset)
{
    // The offset moves the name only, not the count: with an offset of 20, k = 1 takes the name of
    // bin 21 but the side's own count at 1. The counts are used from element 1 on. The name is
    // added outside Format, so a percent sign in it prints as it stands.
    for (unsigned k = 1; k <= build::kCountVisionRejectBins; ++k)
        l.Add(VisionBinName(sorter, k + offset) + Format("\t:  %-6d\t %2.2f%%",
                                                         s.VisionRejectBinQty[k],
                                                         l.Pct(s.VisionRejectBinQty[k])));
}

// The literals of one side's lines in a layout, as StationLabels are for the tape stations: the
// single-sorter machines' one side, each side of the twin machine's two reports and of the RV71's
// one report. "" leaves the line out.
struct SideLabels {
    const char* insertion;
    StationLabels stations;
    const char* clearTurret;
    const char* clearClamper;
    const char* qaBin;
    const char* turretRetest;
    const char* turntableRetest;
    const char* binFirst;     // a line's first bin cell
    const char* binLater;     // the cells after it
    // Goes to Counter as it is, so it must take the count and the percentage in that order. The
    // plain labels get that ending from Count.
    const char* totalReject;  // the whole pattern
    const char* osReject;
    const char* visionTop;
    const char* visionLead;
    const char* vision3;
    // RejectRows tests this label and the next for "". The other empty labels of the RV71's side B
    // are never asked for, as its report takes the heading, the stations and the bin cells from
    // side A's labels.
    const char* bin2;
    const char* bin3;
};
constexpr SideLabels kOneSortedLabels{"Insertion\t:  ",
                                      kPlainStations,
                                      "Clear Bin Turret",
                                      "Clear Bin Clamper",
                                      "QA Bin\t",
                                      "Turret Retest",
                                      "TurnTable Retest",
                                      "Bin %3d : %-6d\t%-3.2f%%\t",
                                      "|Bin %3d : %-6d\t%-3.2f%%\t",
                                      "Total Reject\t:  %-6d\t %3.2f%%",
                                      "OS Reject Bin",
                                      "Vision Top",
                                      "Vision Lead",
                                      "Vision 3\t",
                                      "Bin 2 (static)",
                                      "Bin 3 (optical)"};
// Side A keeps the machine's own report's missing blanks.
constexpr SideLabels kTwinLabels[2] = {
    {"Insertion A\t:  ",
     {"Tape Station A%1d \t:  ", "\t\tTS A%1d BOH : ", "\t\tTS A%1d EOH : "},
     "Clear Bin Turret A",
     "Clear Bin Clamper A",
     "QA Bin A\t",
     "Turret RetestA",
     "TurnTable RetestA",
     "Bin A%3d : %-6d\t%-3.2f%%\t",
     "|Bin A%3d : %-6d\t%-3.2f%%\t",
     "Total Reject\t:  %-6d\t %3.2f%%",
     "OS Reject Bin A",
     "Vision Top A",
     "Vision Lead A",
     "Vision 3 A\t",
     "Bin A2 (static)",
     "Bin A3 (optical)"},
    {"Insertion B\t:  ",
     {"Tape Station B%1d \t:  ", "\t\tTS %1d BOH : ", "\t\tTS %1d EOH : "},
     "Clear Bin Turret B",
     "Clear Bin Clamper B",
     "QA Bin B\t",
     "Turret Retest B",
     "TurnTable Retest B",
     "Bin B%3d : %-6d\t%-3.2f%%\t",
     "\t|Bin B%3d : %-6d\t%-3.2f%%\t",
     "Total Reject\t:  %-6d\t %3.2f%%",
     "OS Reject Bin B",
     "Vision Top B",
     "Vision Lead B",
     "Vision 3 B\t",
     "Bin B2 (static)",
     "Bin B3 (optical)"},
};
// The RV71 reports both sides in one: the input, the stations and the bins are shown once.
constexpr SideLabels kRV71Labels[2] = {
    {"Insertion (A+B)\t:  ", kPlainStations, "Clear Bin Turret A", "Clear Bin Clamper A",
     "QA Bin A\t", "Turret Retest A", "TurnTable Retest A", "Bin %3d : %-6d\t%-3.2f%%\t",
     "|Bin %3d : %-6d\t%-3.2f%%\t", "Total Reject A\t:  %-6d\t %3.2f%%", "OS Reject Bin A",
     "Vision Top A", "Vision Lead A", "Vision 3 A\t", "Bin 2 (static)", "Bin 3 (optical)"},
    {"", kPlainStations, "Clear Bin Turret B", "Clear Bin Clamper B", "QA Bin B\t",
     "Turret Retest B", "TurnTable Retest B", "", "", "Total Reject B\t:  %-6d\t %3.2f%%",
     "OS Reject Bin B", "Vision Top B", "Vision Lead B", "Vision 3 B\t", "", ""},
};

// The output counts after the tape stations, in report order.
struct OutputCount {
    // A pointer to a member names which label to use without tying the row to one layout, so the
    // same table serves the single-sorter, twin and RV71 labels.
    const char* SideLabels::*label;
    int (*count)(const CountSide&);
};
// The order matters beyond the printout: the two retest rows must stay last, because a build that
// treats them as rejects lists only the first three rows and leaves these two to TurretRejectRows.
constexpr OutputCount kOutputCounts[] = {
    {&SideLabels::clearTurret, [](const CountSide& s) { return s.ClearBinTurretQty; }},
    {&SideLabels::clearClamper, [](const CountSide& s) { return s.ClearBinClamperQty; }},
    {&SideLabels::qaBin, [](const CountSide& s) { return s.QABinQty; }},
    {&SideLabels::turretRetest, [](const CountSide& s) { return s.TurretRetestQty[0]; }},
    {&SideLabels::turntableRetest, [](const CountSide& s) { return s.TurretRetestQty[1]; }},
};
// The output counts a layout lists after the tape stations: the turret and turntable retests
// stand with the rejects where they are rejects.
constexpr size_t kListedOutputCounts = build::kCountTurretRetestIsReject ? 3 : 5;

// Where the turret and turntable retests are rejects: their lines, before the vision classes.
void TurretRejectRows(Lines& l, const CountSide& s, const SideLabels& t)
{
    // The counterpart of kListedOutputCounts: the retests print either here or among the output
    // counts, never in both, and on the same side of the report as PrepareReportTotals adds them.
    if (!build::kCountTurretRetestIsReject) return;
    l.Count(t.turretRetest, s.TurretRetestQty[0]);
    l.Count(t.turntableRetest, s.TurretRetestQty[1]);
}

// The head down to the output's rule; `identity` is the machine ID line.
void Heading(Lines& l, const AnsiString& identity, const AnsiString& chipType,
             const AnsiString& lot, const SideLabels& t, uint32_t input, const char* output)
{
    l.Add(identity);
    l.Add("CHIP TYPE:  " + chipType + "\t\tLOT:  " + lot);
    l.Add("");
    l.Add("INPUT");
    l.Add(AnsiString(70, '='));
    // This label is plain text with the number joined on, unlike the patterns used further down.
    // The number shown is the same one that divides the percentages.
    l.Add(t.insertion + Dec(input));
    l.Add("");
    l.Add(output);
    l.Add(AnsiString(70, '='));
}

// Total good, its rule and the tape stations.
void GoodRows(Lines& l, const CountSide& s, const SideLabels& t, int good)
{
    // The good total is handed in rather than read from `s`, because the RV71 report shows the sum
    // of both sides here while its station rows come from side A alone.
    l.Counter("Total Good\t:  %-6d\t %3.2f%%", good);
    l.Add(AnsiString(48, '-'));
    StationRows(l, s, t.stations, Sums(s));
}

// A side's reject rows down to its drawer bins 2 and 3.
void RejectRows(Lines& l, const CountSide& s, const SideLabels& t, CVisionRejectBinSorter* sorter,
                unsigned visionBinOffset)
{
    l.Counter(t.totalReject, s.TotalRejectQty);
    l.Add(AnsiString(48, '-'));
    l.Count(t.osReject, s.OSRejectQty);
    l.Count(t.visionTop, s.VisionRejectQty[0]);
    l.Count(t.visionLead, s.VisionRejectQty[1]);
    l.Count(t.vision3, s.VisionRejectQty[2]);
    VisionBinLines(l, s, sorter, visionBinOffset);
    // Positions 1 and 2 of the sort bins are bins 2 and 3. The bin rows skip them, and they are
    // listed here because PrepareReportTotals counts them as rejects.
    if (*t.bin2) l.Count(t.bin2, s.SortBinQty[1]);
    if (*t.bin3) l.Count(t.bin3, s.SortBinQty[2]);
}

// The 29 vision classes in report order: the label's stem, what comes before the "(...)" part
// and the count.
struct VisionClass {
    const char* station;  // "Bottom Vision"
    const char* kind;     // "All Reject"
    int index;
    // Arrays of five and of eight are different types, so each needs its own pointer and a row
    // sets one of the two. A row with neither, the last one, stands for the single orientation
    // count. `index` must stay below the size of the array it goes with, since ClassCount does not
    // check it.
    std::array<int, 5> CountSide::*five;
    std::array<int, 8> CountSide::*eight;
};
const VisionClass kClasses[29] = {
    {"Bottom Vision", "All Reject", 0, &CountSide::BottomVisionQty, nullptr},
    {"Bottom Vision", "Orientation Reject", 1, &CountSide::BottomVisionQty, nullptr},
    {"Bottom Vision", "Mark Reject", 2, &CountSide::BottomVisionQty, nullptr},
    {"Bottom Vision", "Package Reject", 3, &CountSide::BottomVisionQty, nullptr},
    {"Bottom Vision", "Lead Reject", 4, &CountSide::BottomVisionQty, nullptr},
    {"Top Vision", "All Reject", 0, nullptr, &CountSide::TopVisionQty},
    {"Top Vision", "Orientation Reject", 1, nullptr, &CountSide::TopVisionQty},
    {"Top Vision", "Mark Reject", 2, nullptr, &CountSide::TopVisionQty},
    {"Top Vision", "Package Reject", 3, nullptr, &CountSide::TopVisionQty},
    {"Top Vision", "Lead Reject", 4, nullptr, &CountSide::TopVisionQty},
    {"Top Vision", "Incoming Reject", 5, nullptr, &CountSide::TopVisionQty},
    {"Top Vision", "DMC Reject", 6, nullptr, &CountSide::TopVisionQty},
    {"Top Vision", "Foreign Material", 7, nullptr, &CountSide::TopVisionQty},
    {"Side Vision", "All Reject", 0, &CountSide::SideVisionQty, nullptr},
    {"Side Vision", "Orientation Reject", 1, &CountSide::SideVisionQty, nullptr},
    {"Side Vision", "Mark Reject", 2, &CountSide::SideVisionQty, nullptr},
    {"Side Vision", "Package Reject", 3, &CountSide::SideVisionQty, nullptr},
    {"Side Vision", "Lead Reject", 4, &CountSide::SideVisionQty, nullptr},
    {"3D Vision", "All Reject", 0, &CountSide::Vision3DQty, nullptr},
    {"3D Vision", "Orientation Reject", 1, &CountSide::Vision3DQty, nullptr},
    {"3D Vision", "Mark Reject", 2, &CountSide::Vision3DQty, nullptr},
    {"3D Vision", "Package Reject", 3, &CountSide::Vision3DQty, nullptr},
    {"3D Vision", "Lead Reject", 4, &CountSide::Vision3DQty, nullptr},
    {"5S Vision", "All Reject", 0, &CountSide::Vision5SQty, nullptr},
    {"5S Vision", "Orientation Reject", 1, &CountSide::Vision5SQty, nullptr},
    {"5S Vision", "Mark Reject", 2, &CountSide::Vision5SQty, nullptr},
    {"5S Vision", "Package Reject", 3, &CountSide::Vision5SQty, nullptr},
    {"5S Vision", "Lead Reject", 4, &CountSide::Vision5SQty, nullptr},
    {"Orientation Vision", "All Reject", 0, nullptr, nullptr},
};
int ClassCount(const CountSide& s, const VisionClass& c)
{
    if (c.five) return (s.*c.five)[size_t(c.index)];
    if (c.eight) return (s.*c.eight)[size_t(c.index)];
    return s.OrientationVisionQty;
}
AnsiString Plain(const VisionClass& c) { return AnsiString(c.station) + " (" + c.kind + ")"; }

// The twin report's class labels keep the letter where the machine's own report put it, which
// is not everywhere (a few lines carry none on side A).
AnsiString TwinLabel(const VisionClass& c, unsigned side)
{
    const AnsiString letter = side ? " B" : " A";
    const AnsiString station = c.station;
    const AnsiString kind = c.kind;
    // The comparison is against the exact texts in kClasses, so rewording a row there would
    // silently change its label here. For example, side A prints "Top Vision (Mark Reject)" but
    // "Top Vision A (All Reject)", while side B has its letter on every line.
    if (side == 0 && ((station == "Bottom Vision" && kind == "Lead Reject") ||
                      (station == "Top Vision" && kind == "Mark Reject")))
        return Plain(c);
    return station + letter + " (" + kind + ")";
}

// Take an input of 1000, 950 taped, a BOH total of 50, 980 good and 40 rejects. The tape yield is
// (950 - 50) / 1000 = 90.00%, the next line is (980 - 50) / 1000 = 93.00%, the variance is 1000 +
// 50 - (980 + 40) = 30, and its share is 30 / 1050 = 2.86%.
void YieldLines(Lines& l, uint32_t input, StationSums sums, int good, int reject)
{
    // Converted to double before subtracting, because the unsigned sums would wrap to a huge
    // number when BOH is larger than the taped count. This way the yield just turns negative.
    const double tapeNet = double(sums.taped) - double(sums.boh);
    l.Add(AnsiString(95, '_'));
    l.Add("Yield");
    l.Add(AnsiString(24, '-'));
    l.Add("Tape Yield %\t:  " + FormatFloat("##0.00", tapeNet * 100.0 / double(input)) + "%");
    l.Add("Cuum Yield %\t:  " +
          FormatFloat("##0.00", (double(good) - double(sums.boh)) * 100.0 / double(input)) + "%");
    l.Add("");
    l.Add("Variance");
    l.Add(AnsiString(24, '-'));
    // Zero means that the units put in, with those counted in BOH, are all found again as good or
    // reject. A positive number is units not accounted for, and a negative one means more came out
    // than went in: 1000 in and 1005 out gives -5.
    const int variance = int(input + sums.boh - (uint32_t(good) + uint32_t(reject)));
    l.Add("Variance Qty\t:  " + std::to_string(variance));
    const uint32_t divisor = input + sums.boh;
    l.Add("Variance %\t:  " + FormatFloat("##0.00", double(variance) * 100.0 / double(divisor)) +
          "%");
}

void LogCount(const AnsiString& text)
{
    // The exception object is only built, not thrown, so the caller carries on. The file and line
    // passed are those of this helper, whoever calls it, so the text itself has to tell which lot,
    // printer or file is meant.
    EException(0, 0, text, __FILE__, "CCFTVarianceCount", __LINE__);
}

}  // namespace

// ---------------------------------------------------------------- identity and dates

void CCFTVarianceCount::SetEndLotInfo(const AnsiString& machineId, const AnsiString& chipType,
                                      const AnsiString& lotNo)
{
    // Has to run before the report, since the heading and the file names are made from these
    // values. Only the lot number is written to the registry here; the end date is the moment of
    // this call, not the moment of printing.
    SetLastEndLotNo(lotNo);
    MachineId = machineId;
    ChipType = chipType;
    EndLotDate = NowText();
}

namespace {

void SaveText(const char* name, const AnsiString& value)
{
    try {
        TRegistry reg(KEY_ALL_ACCESS);
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        // Passing true creates the key when it is missing. If the key cannot be opened the value
        // is simply not saved, and the setters have already put it in memory by then.
        if (reg.OpenKey(CCFTVarianceCount::RegistryKey, true)) {
            reg.WriteString(name, value);
            reg.CloseKey();
        }
    } catch (const ERegistryException&) {
        // Kept in memory; the next change writes it again.
    }
}

}  // namespace

void CCFTVarianceCount::SetLastEndLotNo(const AnsiString& lotNo)
{
    // An unchanged number returns before the registry is touched. The kept number is also what a
    // reprint uses to find the saved files.
    if (lotNo == LastEndLotNo) return;
    LastEndLotNo = lotNo;
    SaveText("LastEndLotNo", lotNo);
}

void CCFTVarianceCount::SetStartLotDate(const AnsiString& date)
{
    if (date == StartLotDate) return;
    StartLotDate = date;
    SaveText("StartLotDate", date);
}

// ---------------------------------------------------------------- the run

void CCFTVarianceCount::PrepareReportTotals()
{
    // Works on the counts in place and adds to the totals, so it must run once per lot: a second
    // run would take the empty pockets and retests off again and double the totals. The stations
    // are corrected first because the good total below adds them up. For a station with 500
    // counted, 20 empty pockets and 100 from before, 580 remains.
    for (CountSide& s : Side) {
        for (unsigned i = 0; i < TapeStations; ++i)
            s.TapeStationQty[i] = int(uint32_t(s.TapeStationQty[i]) -
                                      uint32_t(s.EmptyPocketQty[i]) + uint32_t(s.PrevTSQty[i]));
        // Every retest quantity comes off the insertion count, so units that went through again do
        // not raise the input: 1030 insertions with 30 retests leave 1000. The result is the input
        // the report shows and divides by. The sums are unsigned so that an overflow wraps instead
        // of being undefined.
        uint32_t retests = 0;
        for (unsigned i = 0; i < binCount_; ++i) retests += uint32_t(s.SortBinRetest[i]);
        retests += uint32_t(s.OSRetest) + uint32_t(s.CBTurretRetest) + uint32_t(s.CBClamperRetest) +
                   uint32_t(s.QARetest) + uint32_t(s.OrientationVisionRetest);
        for (int v : s.VisionRetest) retests += uint32_t(v);
        for (unsigned b = 1; b <= build::kCountVisionRejectBins; ++b)
            retests += uint32_t(s.VisionRejectBinRetest[b]);
        for (int v : s.TurretRetest) retests += uint32_t(v);
        for (int v : s.BottomVisionRetest) retests += uint32_t(v);
        for (int v : s.TopVisionRetest) retests += uint32_t(v);
        for (int v : s.SideVisionRetest) retests += uint32_t(v);
        for (int v : s.Vision3DRetest) retests += uint32_t(v);
        for (int v : s.Vision5SRetest) retests += uint32_t(v);
        s.InsertionQty = int(uint32_t(s.InsertionQty) - retests);

        // The turret and turntable retests go into the good total or the reject total according to
        // the build, and never into both; otherwise the variance would be off by their number.
        const uint32_t turret = uint32_t(s.TurretRetestQty[0]) + uint32_t(s.TurretRetestQty[1]);
        uint32_t good = uint32_t(s.ClearBinTurretQty) + uint32_t(s.ClearBinClamperQty) +
                        uint32_t(s.QABinQty) + uint32_t(s.SortBinQty[0]);
        if (!build::kCountTurretRetestIsReject) good += turret;
        for (int v : s.TapeStationQty) good += uint32_t(v);
        // Starts at 3 because position 0 was added above and positions 1 and 2, the bins 2 and 3,
        // belong to the rejects.
        for (unsigned i = 3; i < binCount_; ++i) good += uint32_t(s.SortBinQty[i]);
        s.TotalGoodQty = int(uint32_t(s.TotalGoodQty) + good);

        uint32_t reject = uint32_t(s.OSRejectQty) + uint32_t(s.SortBinQty[1]) +
                          uint32_t(s.SortBinQty[2]) + uint32_t(s.OrientationVisionQty);
        for (int v : s.VisionRejectQty) reject += uint32_t(v);
        for (unsigned b = 1; b <= build::kCountVisionRejectBins; ++b)
            reject += uint32_t(s.VisionRejectBinQty[b]);
        if (build::kCountTurretRetestIsReject) reject += turret;
        for (int v : s.BottomVisionQty) reject += uint32_t(v);
        for (int v : s.TopVisionQty) reject += uint32_t(v);
        for (int v : s.SideVisionQty) reject += uint32_t(v);
        for (int v : s.Vision3DQty) reject += uint32_t(v);
        for (int v : s.Vision5SQty) reject += uint32_t(v);
        s.TotalRejectQty = int(uint32_t(s.TotalRejectQty) + reject);
    }
    // Drawer B's bins 2 and 3 are rejects as drawer A's are: bins 66 and 67 on the 64 + 64
    // machine, 130 and 131 on the 128 + 128 one.
    if (MachineType == 2 || MachineType == 5) {
        // The loop above counted these two positions as good, so they are moved, not just added.
        // With 4 and 1 units in them, a good total of 900 becomes 895 and the rejects rise by 5.
        // Good plus reject stays the same, and so does the variance. Positions are one below bin
        // numbers: 65 is bin 66.
        CountSide& a = Side[0];
        const unsigned first = MachineType == 2 ? 65 : 129;
        const uint32_t moved = uint32_t(a.SortBinQty[first]) + uint32_t(a.SortBinQty[first + 1]);
        a.TotalGoodQty = int(uint32_t(a.TotalGoodQty) - moved);
        a.TotalRejectQty = int(uint32_t(a.TotalRejectQty) + moved);
    }
}

void CCFTVarianceCount::GenerateVarianceReport(bool clearStationCounts, bool& printed,
                                               CVisionRejectBinSorter* sorter)
{
    for (vcl::TRichEdit* edit : {ReportEditA, ReportEditB})
        if (edit) edit->Lines()->Clear();
    VisionRejectSorter = sorter;
    // Done before the report is written, so it prints EOH as zero, and the carry-over at the end
    // gives the next lot a BOH of zero too.
    if (clearStationCounts) {
        for (CountSide& s : Side) {
            s.EOHQty.fill(0);
            s.NextBOHQty.fill(0);
        }
    }
    // Must come before the writers: they decide by the insertion count with the retests taken off
    // whether there is anything to report.
    PrepareReportTotals();
    // A report that fails is told, and the lot is closed all the same: left standing, its
    // retest totals would be taken off the next lot's input as well.
    AnsiString failure;
    try {
        // A type at or above the build's number of report types becomes -1 and reaches the default
        // branch even if it has a case below. That is logged, not thrown, and the lot is still
        // closed.
        switch (MachineType < build::kCountReportTypes ? MachineType : -1) {
            case 0:
                WriteR61Report(printed, sorter);
                break;
            case 1:
                WriteTwinRVReport(printed, sorter);
                break;
            case 2:
                WriteR61ABReport(printed, sorter);
                break;
            case 3:
                GenerateRV71Report(printed, sorter);
                break;
            case 4:
                WriteRP85Report(printed, sorter);
                break;
            case 5:
                WriteRP85DuplicateABReport(printed, sorter);
                break;
            default:
                LogCount("no count report for machine type " + std::to_string(MachineType));
                break;
        }
    } catch (const std::exception& e) {
        failure = e.what();
    } catch (const EException& e) {
        failure = e.Message();
    }
    ResetLotCounts();
    // The lot's report has run: what was kept of it for a restart goes with its counts.
    ForgetEndedLotCounts();
    // Runs after the reset, so that what is stored is the state the next lot starts from.
    SaveBinRetests();
    for (unsigned side = 0; side < Sides; ++side) {
        for (unsigned station = 0; station < TapeStations; ++station) {
            // The next lot's BOH replaces this lot's only now, because the report above still had
            // to print the old values. The saving follows for the same reason: before this step it
            // would store the ended lot's figures.
            Side[side].BOHQty[station] = Side[side].NextBOHQty[station];
            SavePrevTS(side, station);
        }
    }
    SaveBOH();
    // The moment this lot is closed becomes the start of the next one. Setting it earlier would
    // put the new date in the heading of the report just written.
    SetStartLotDate(NowText());
    // The operator is told last: the message box waits for an answer, and by then the counts are
    // reset and saved, so the lot does not stay open behind it.
    if (!failure.empty()) {
        LogCount("count report of lot " + LastEndLotNo + ": " + failure);
        vcl::Application->MessageBox(
            "The count report of lot " + LastEndLotNo + " could not be written: " + failure,
            "CFT Variance", vcl::MB_OK | vcl::MB_ICONERROR);
    }
}

void CCFTVarianceCount::RunEndOfLotReport(bool clearStationCounts, CVisionRejectBinSorter* sorter)
{
    // Starts as true because a report that is skipped, or a print dialog that is cancelled, leaves
    // the flag alone. The printer message then appears only after a job that really failed, not
    // after a choice of the operator.
    bool printed = true;
    GenerateVarianceReport(clearStationCounts, printed, sorter);
    if (PrintReport && !printed)
        vcl::Application->MessageBox(CStringTable::LoadStr(1347), "CFT Variance - Printer",
                                     vcl::MB_OK);
}

// ---------------------------------------------------------------- layouts

AnsiString CCFTVarianceCount::ReportPath(const AnsiString& suffix) const
{
    // The lot number comes from the operator or the host: it names one file in the folder and
    // nothing else.
    return AnsiString(ReportFolder) + rtl::SafeFileName(LastEndLotNo + suffix + ".rtf");
}

// Serves machine types 0, 2, 4 and 5, which all arrive through WriteR61Report and differ only
// where MachineType is tested. It reads side 0 alone; a second drawer lies in the upper positions
// of that side's bins.
std::vector<AnsiString> CCFTVarianceCount::OneSortedReport(CVisionRejectBinSorter* sorter) const
{
    const CountSide& s = Side[0];
    const uint32_t input = uint32_t(s.InsertionQty);
    Lines l(s, input);
    // A copy, because some machine types change a few labels below and the shared table has to
    // stay as it is.
    SideLabels t = kOneSortedLabels;
    if (MachineType == 5) {
        t.bin2 = "Bin 2 ";
        t.bin3 = "Bin 3 ";
    }
    if (build::kCountTurretRetestIsReject && MachineType == 0) {
        t.turretRetest = "Turret RetestA";
        t.turntableRetest = "TurnTable RetestA";
    }
    if (MachineType == 4) l.Add("Machine Type:  RP85");
    if (MachineType == 5) l.Add("Machine Type: RP85 Duplicate Drawer AB");
    Heading(l,
            AnsiString(MachineType == 2 ? "Machine ID(R61AB):  " : "Machine ID:  ") + MachineId +
                "\t\tSOT DATE:  " + StartLotDate + "\tEOT DATE:  " + EndLotDate,
            ChipType, LastEndLotNo, t, input, "OUTPUT");
    GoodRows(l, s, t, s.TotalGoodQty);
    for (size_t i = 0; i < kListedOutputCounts; ++i)
        l.Count(t.*kOutputCounts[i].label, kOutputCounts[i].count(s));
    l.Add("");
    if (MachineType == 2 || MachineType == 5) {
        const long drawer = MachineType == 2 ? 64 : 128;
        // The positions are taken as signed: a setting below one drawer lists no drawer A bins
        // instead of running the bound round to a huge number.
        const long n = MachineType == 2 ? NoOfBinPerR61ABSorter : BinsInType5Report;
        // The setting counts the bins of both drawers, with a full first drawer assumed. On type
        // 2, a setting of 128 lists positions 0 to 63 and 64 to 127; a setting of 96 lists 0 to 31
        // and 64 to 95, so both drawers show the same 32 bins.
        BinRows(l, s.SortBinQty, 0, n - drawer, 1, 2, -1, "Bin A%3d : %-6d\t%-3.2f%%\t",
                "|Bin A%3d : %-6d\t%-3.2f%%\t");
        l.Add("");
        // The base restarts the numbering for the second drawer: on type 2, position 64 less 63 is
        // bin B 1. Its second and third bins are left out, as they are in drawer A.
        BinRows(l, s.SortBinQty, drawer, n, drawer + 1, drawer + 2, drawer - 1,
                "Bin B%3d : %-6d\t%-3.2f%%\t", "|Bin B%3d : %-6d\t%-3.2f%%\t");
    } else {
        BinRows(l, s.SortBinQty, 0, NoOfBinInR61Report, 1, 2, -1, t.binFirst, t.binLater);
    }
    l.Add("");
    RejectRows(l, s, t, sorter, 0);
    if (MachineType == 2) {
        // These are drawer B's second and third bins, skipped in the rows above. They stand with
        // the rejects because PrepareReportTotals moved them there.
        l.Count("Bin 66 (static)", s.SortBinQty[65]);
        l.Count("Bin 67 (optical)", s.SortBinQty[66]);
    }
    TurretRejectRows(l, s, t);
    for (const VisionClass& c : kClasses) l.Count(Plain(c), ClassCount(s, c));
    YieldLines(l, input, Sums(s), s.TotalGoodQty, s.TotalRejectQty);
    // The vector is a member of a local object, which a plain return would copy; the explicit move
    // hands the lines over instead.
    return std::move(l.out);
}

std::vector<AnsiString> CCFTVarianceCount::TwinSideReport(unsigned side,
                                                          CVisionRejectBinSorter* sorter) const
{
    const CountSide& s = Side[side];
    const uint32_t input = uint32_t(s.InsertionQty);
    Lines l(s, input);
    const SideLabels& t = kTwinLabels[side == 1 ? 1 : 0];
    Heading(l,
            "Machine ID:  " + MachineId + "\t\tSOT DATE:  " + StartLotDate +
                "\t\tEOT DATE:  " + EndLotDate,
            ChipType, LastEndLotNo, t, input, "OUTPUT");
    GoodRows(l, s, t, s.TotalGoodQty);
    for (size_t i = 0; i < kListedOutputCounts; ++i)
        l.Count(t.*kOutputCounts[i].label, kOutputCounts[i].count(s));
    l.Add("");
    // Taken as unsigned as the setting is; at most the 256 entries of the array.
    const long n = long(std::min<uint32_t>(uint32_t(NoOfBinPerTwinRVSorter), MaxBins));
    BinRows(l, s.SortBinQty, 0, n, 1, 2, -1, t.binFirst, t.binLater);
    l.Add("");
    // Side B's vision-reject bins carry on the sorter's numbering after side A's twenty, so its
    // first name is that of bin 21.
    RejectRows(l, s, t, sorter, side == 1 ? 20 : 0);
    TurretRejectRows(l, s, t);
    // The four 5S classes left out on side A are still part of its reject total, so the listed
    // lines can add up to less than that total.
    for (const VisionClass& c : kClasses) {
        // Side A lists only the 5S vision's lead rejects.
        if (side != 1 && AnsiString(c.station) == "5S Vision" && c.index != 4) continue;
        l.Count(TwinLabel(c, side), ClassCount(s, c));
    }
    YieldLines(l, input, Sums(s), s.TotalGoodQty, s.TotalRejectQty);
    return std::move(l.out);
}

std::vector<AnsiString> CCFTVarianceCount::RV71Report(CVisionRejectBinSorter* sorter) const
{
    const CountSide& a = Side[0];
    const CountSide& bs = Side[1];
    const uint32_t input = uint32_t(a.InsertionQty) + uint32_t(bs.InsertionQty);
    // The divisor is the input of both sides together, so side B's percentages below are shares of
    // A + B as well, not of side B's own input.
    Lines l(a, input);
    l.Add("Machine Type:  RV71");
    Heading(l,
            "Machine ID:  " + MachineId + "\t\tSOT DATE:  " + StartLotDate +
                "\tEOT DATE:  " + EndLotDate,
            ChipType, LastEndLotNo, kRV71Labels[0], input, "OUTPUT (A+B)");
    const int good = int(uint32_t(a.TotalGoodQty) + uint32_t(bs.TotalGoodQty));
    GoodRows(l, a, kRV71Labels[0], good);
    for (size_t i = 0; i < kListedOutputCounts; ++i) {
        const OutputCount& c = kOutputCounts[i];
        // The sides alternate within each count, A then B, and side B's line depends on the build.
        // Leaving it out changes the listing only: side B's share is in the good total either way.
        for (unsigned side = 0; side < Sides; ++side)
            if (side == 0 || build::kCountRV71SideBOutputs)
                l.Count(kRV71Labels[side].*c.label, c.count(Side[side]));
    }
    l.Add("");
    BinRows(l, a.SortBinQty, 0, NoOfBinInR61Report, 1, 2, -1, kRV71Labels[0].binFirst,
            kRV71Labels[0].binLater);
    l.Add("");
    for (unsigned side = 0; side < Sides; ++side) {
        const CountSide& s = Side[side];
        RejectRows(l, s, kRV71Labels[side], sorter, side ? 20 : 0);
        TurretRejectRows(l, s, kRV71Labels[side]);
        const char* x = side ? " B" : " A";
        for (const VisionClass& c : kClasses) l.Count(Plain(c) + x, ClassCount(s, c));
        if (side == 0) l.Add("");
    }
    const int reject = int(uint32_t(a.TotalRejectQty) + uint32_t(bs.TotalRejectQty));
    // Good and reject are the sums of both sides, but the station sums come from side A, matching
    // the station rows printed above.
    YieldLines(l, input, Sums(a), good, reject);
    return std::move(l.out);
}

void CCFTVarianceCount::WriteR61Report(bool& printed, CVisionRejectBinSorter* sorter)
{
    // With nothing put in after retests, no report is shown, printed or saved, and `printed` keeps
    // the caller's value. This also keeps the percentages from dividing by zero.
    if (Side[0].InsertionQty == 0) return;
    PrintAndSave({{ReportEditA, OneSortedReport(sorter), ""}}, printed);
}

void CCFTVarianceCount::WriteR61ABReport(bool& printed, CVisionRejectBinSorter* sorter)
{
    // The same writer as for the single drawer: OneSortedReport looks at MachineType to lay out
    // the two drawers, so no other choice is needed here.
    WriteR61Report(printed, sorter);
}

void CCFTVarianceCount::WriteRP85Report(bool& printed, CVisionRejectBinSorter* sorter)
{
    WriteR61Report(printed, sorter);
}

void CCFTVarianceCount::WriteRP85DuplicateABReport(bool& printed, CVisionRejectBinSorter* sorter)
{
    WriteR61Report(printed, sorter);
}

void CCFTVarianceCount::WriteTwinRVReport(bool& printed, CVisionRejectBinSorter* sorter)
{
    // A side without input is left out, and both may be. The two reports go on in one call so that
    // the operator sees one print dialog for the pair, while the suffixes keep their files apart.
    std::vector<Report> reports;
    if (Side[0].InsertionQty != 0)
        reports.push_back({ReportEditA, TwinSideReport(0, sorter), "_A"});
    if (Side[1].InsertionQty != 0)
        reports.push_back({ReportEditB, TwinSideReport(1, sorter), "_B"});
    if (!reports.empty()) PrintAndSave(std::move(reports), printed);
}

void CCFTVarianceCount::GenerateRV71Report(bool& printed, CVisionRejectBinSorter* sorter)
{
    // One side with input is enough, since the report divides by the sum of both.
    if (Side[0].InsertionQty == 0 && Side[1].InsertionQty == 0) return;
    PrintAndSave({{ReportEditA, RV71Report(sorter), ""}}, printed);
}

// ---------------------------------------------------------------- print and save

void CCFTVarianceCount::PrintAndSave(std::vector<Report> reports, bool& printed)
{
    // The file names are checked before anything is shown or printed: a lot number that cannot
    // name a file gets no report at all rather than a printout without its file.
    std::vector<AnsiString> paths;
    // Paths keep the order of the reports, so the same index finds both below. An unusable name
    // throws here, and GenerateVarianceReport catches that, closes the lot and tells the operator.
    for (const Report& r : reports) paths.push_back(ReportPath(r.suffix));
    std::vector<std::pair<vcl::TRichEdit*, AnsiString>> jobs;
    for (Report& r : reports) {
        // The text to print and to save is taken from the edit control, so a report without one is
        // neither printed nor saved. Lines are added to what the control holds;
        // GenerateVarianceReport empties it beforehand.
        if (!r.edit) continue;
        for (const AnsiString& line : r.lines) r.edit->Lines()->Add(line);
        jobs.emplace_back(r.edit, LastEndLotNo + r.suffix);
    }
    // Saving comes after printing and does not depend on it, so a refused job or a cancelled
    // dialog still leaves the file for a later reprint.
    if (PrintReport) PrintReports(jobs, printed);
    for (size_t i = 0; i < reports.size(); ++i)
        if (reports[i].edit) reports[i].edit->Lines()->SaveToFile(paths[i]);
}

void CCFTVarianceCount::PrintReports(
    const std::vector<std::pair<vcl::TRichEdit*, AnsiString>>& jobs, bool& printed)
{
    // Nothing to print, no dialog or a cancelled one all leave `printed` untouched, so the
    // caller's starting value stands.
    if (jobs.empty() || !PrintDialog || !PrintDialog->Execute()) return;
    const AnsiString printer = PrintDialog->PrinterName();
    // The empty raw document only proves that the printer takes a job; `printed` is decided
    // by the report jobs themselves.
    const print::SendResult probe = print::RawPrinter::Send(printer, RawDocName, "");
    if (!probe) {
        // A failed probe is logged in either case, but it counts as a failed printout only when
        // the printer had been opened.
        if (probe.opened) printed = false;
        LogCount("printer " + printer + " refused the count report: " + probe.error);
        return;
    }
    bool all = true;
    for (const auto& [edit, title] : jobs) {
        // Sends the control's plain text, not its RTF, since the job goes to the printer raw. The
        // form feed at the end pushes out the last page, so the next job starts on a new one.
        const print::SendResult job =
            print::RawPrinter::Send(printer, title, edit->Text() + "\r\n\f");
        // A failed job does not stop the ones after it, but one failure is enough to make
        // `printed` false for the whole set.
        if (!job) {
            all = false;
            LogCount("count report " + title + " not printed on " + printer + ": " + job.error);
        }
    }
    printed = all;
}

bool CCFTVarianceCount::ReprintVarianceReport(bool& printed)
{
    // Works from the saved files alone, as the counts are reset once a lot is closed. Only the
    // twin machine has two files; the RV71's combined report has no suffix.
    if (LastEndLotNo.empty()) return false;
    const bool twin = MachineType == 1;
    const std::vector<std::pair<vcl::TRichEdit*, AnsiString>> sides =
        twin ? std::vector<std::pair<vcl::TRichEdit*, AnsiString>>{{ReportEditA, "_A"},
                                                                   {ReportEditB, "_B"}}
             : std::vector<std::pair<vcl::TRichEdit*, AnsiString>>{{ReportEditA, ""}};
    bool any = false;
    for (const auto& [edit, suffix] : sides) {
        AnsiString path;
        try {
            path = ReportPath(suffix);
        } catch (const rtl::EUnsafePath&) {
            return false;  // no such report was ever saved
        }
        // A missing file skips that side only, because a twin side without input never got one;
        // the other side is still reprinted.
        if (!FileExists(path) || !edit) continue;
        try {
            edit->Lines()->LoadFromFile(path);
        } catch (const ::Exception& e) {
            LogCount("count report " + path + " cannot be read: " + e.Message());
            continue;  // as good as missing: the caller says it is not available
        }
        // Set once a file is loaded, before printing: the return value tells that a report was
        // available, and `printed` tells how the job went. A failure on one side can be
        // overwritten by the next, as each side is its own call.
        any = true;
        // Each side is printed by itself, so a twin lot brings up the print dialog once per file.
        // The PrintReport setting is not asked, as a reprint is a direct request.
        PrintReports({{edit, LastEndLotNo + suffix}}, printed);
    }
    return any;
}
