// The lot's datalog and protocol files of a host link side: their opening lines, the testers'
// datalog headers, unit records and bin summaries (two testers' pieces paired before they are
// written), the sampling of unit records, the products taken off tape stations, and the summary
// block in its four layouts for the protocol file and the master host.
#include "hostlink/HostFileLink.h"

#include "core/BuildTraits.h"

#include "hostlink/HostTesterLink.h"
#include "model/BinSorter.h"
#include "model/HandlerBinSorter.h"
#include "model/LotInfo.h"
#include "model/OtherRejectBinSorter.h"
#include "model/QMHostLink.h"
#include "model/QuelmMaster.h"
#include "model/TapeStation.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Strings.h"

#include <algorithm>
#include <cstdint>

namespace {

// The tester's unit number that ends a unit record: its last 11 characters once trailing blanks
// and control characters (a closing CR LF) are gone, as a decimal number; 0 when they are none.
int UnitNumberOf(const AnsiString& stripped)
{
    // A record shorter than the 11-character field has no number. An 11-character field without a
    // blank is refused as well, since at most 10 characters may remain after the trim; this also
    // keeps n far inside 64 bits.
    if (stripped.size() < 11) return 0;
    const AnsiString digits = Trim(stripped.substr(stripped.size() - 11));
    if (digits.empty() || digits.size() > 10) return 0;
    std::int64_t n = 0;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        const char c = digits[i];
        // A sign counts only in first place with something after it; a lone "-" falls through to
        // the digit test and gives 0.
        if (i == 0 && (c == '-' || c == '+') && digits.size() > 1) continue;
        if (c < '0' || c > '9') return 0;
        n = n * 10 + (c - '0');
    }
    if (digits[0] == '-') n = -n;
    return n > INT32_MAX || n < INT32_MIN ? 0 : int(n);
}

// The record without its trailing blanks and control characters.
AnsiString StripTail(const AnsiString& text)
{
    std::size_t end = text.size();
    while (end > 0 && static_cast<unsigned char>(text[end - 1]) <= ' ') --end;
    return text.substr(0, end);
}

bool EndsWithLineBreak(const AnsiString& text)
{
    return !text.empty() && (text.back() == '\n' || text.back() == '\r');
}

int IndexOf(const std::vector<AnsiString>& list, const AnsiString& value)
{
    const auto it = std::find(list.begin(), list.end(), value);
    return it == list.end() ? -1 : int(it - list.begin());
}

}  // namespace

// Opens the file on first use, creating it if needed, and appends. A handle that is already open
// is used as it is, so the name matters only while the handle is closed. Only a failed open is
// noted in the lot history; a failed write shows just in the result.
bool COrvoNet::WriteLotFile(CLotFile& file, const AnsiString& name, const AnsiString& text,
                            const char* failure)
{
    if (!OpenDataFile(file, AnsiString(kLotFolder) + name, true)) {
        LotHistory(failure);
        return false;
    }
    return file.Append(text);
}

bool COrvoNet::WriteDatalog(const AnsiString& text)
{
    return WriteLotFile(DatalogHandle, FilenameDatalog, text,
                        " - WriteFileDatalog getfile failed!!");
}

bool COrvoNet::WriteSummary(const AnsiString& text)
{
    return WriteLotFile(ProtocolHandle, FilenameProtocol, text,
                        " - WriteFileSummary getfile failed!!");
}

void COrvoNet::WriteDataFileHeaders(const AnsiString& stamp)
{
    Trace("generate d/p header");
    const AnsiString nl = kCRLF;
    WriteDatalog(MachineID + nl);
    WriteDatalog(stamp + nl);
    WriteDatalog(VersionText + nl);
    WriteDatalog(nl + nl + nl + nl);
    WriteDatalog(LotID + nl);
    WriteDatalog(nl + nl + nl + nl + nl + nl + nl);
    WriteSummary(MachineID + nl);
    WriteSummary(stamp + nl);
    WriteSummary(VersionText + nl);
    if (!ProductDirectoryPath.empty() && DbSource <= 1)
        WriteSummary("*This lot is using local DB files!!");
    WriteSummary(nl + nl);
    WriteSummary("Lot id         : " + LotID + nl);
}

// An interval of 0 is accepted and makes LogDatalog take records without counting or writing them.
void COrvoNet::SetSampleInterval(unsigned n)
{
    if (!ActivateOrvoNet) return;
    SampleInterval = std::int32_t(n);
    SaveSettings(true);
}

// A limit of 0 means no limit on the number of sampled lines.
void COrvoNet::SetSampleLimitSize(unsigned n)
{
    if (!ActivateOrvoNet) return;
    SampleLimitSize = std::int32_t(n);
    SaveSettings(true);
}

// With the check off LogDatalog writes each completed unit, whatever the interval and limit say,
// but still keeps both counters.
void COrvoNet::SetDoSamplingCheck(bool on)
{
    if (!ActivateOrvoNet) return;
    DoSamplingCheck = on;
    SaveSettings(true);
}

// The second of two testers' pieces writes both, the first tester's first; the first waits.
int COrvoNet::PairWithPending(AnsiString& pending, const AnsiString& text, int tester,
                              CLotFile& file)
{
    // The result is 1 both for a piece that is held and for a pair that is written; 0 means the
    // write failed. When tester 1 answers last, its text is still put in front of the held one.
    if (pending.empty()) {
        pending = text;
        return 1;
    }
    const AnsiString both = tester == 1 ? text + pending : pending + text;
    pending.clear();
    return file.Append(both) ? 1 : 0;
}

// Stores the testers' header once: after StoreDatalogHeader is cleared, further headers are
// accepted and dropped. Tester 0 stands for a single source whose header is written at once; the
// pieces of testers 1 and 2 are held until both are there.
bool COrvoNet::LogDatalogHeader(AnsiString header, int tester)
{
    if (!ActivateOrvoNet) return false;
    if (!StoreDatalogHeader) return true;
    if (tester < 0 || tester > 2) return false;
    std::vector<AnsiString> lines = rtl::SplitLines(header);
    // The second tester's header follows the first's in the file, so a leading line that does not
    // begin with "T" is dropped from it.
    if (tester == 2 && !lines.empty() && (lines[0].empty() || lines[0][0] != 'T'))
        lines.erase(lines.begin());
    for (AnsiString& line : lines) {
        if (line.empty() || line[0] != 'T' || line.size() <= 25) continue;
        // Takes the seven characters at offsets 25 to 31 of a "T" line. If they are all blank,
        // eight characters are cut, the field and the one after it, so a 40-character line shrinks
        // to 32.
        const AnsiString field = line.substr(25, 7);
        if (field.find_first_not_of(' ') == AnsiString::npos) line.erase(25, 8);
    }
    AnsiString text;
    for (const AnsiString& line : lines) text += line + kCRLF;
    if (!OpenDataFile(DatalogHandle, AnsiString(kLotFolder) + FilenameDatalog, true)) return false;
    // The flag stays set while only one piece is here, otherwise the second tester's piece would
    // be dropped by the test at the top.
    if (tester != 0 && PendingHeader.empty()) {
        PendingHeader = text;
        return true;
    }
    StoreDatalogHeader = false;
    SaveSettings(false);
    if (tester == 0) return DatalogHandle.Append(text);
    return PairWithPending(PendingHeader, text, tester, DatalogHandle) == 1;
}

// Returns 1 for a record that was written, held for its partner, sampled out or not wanted, and 0
// for a failure or an unknown tester number.
int COrvoNet::LogDatalog(AnsiString record, int tester)
{
    if (!ActivateOrvoNet) return 0;
    if (IsMasterLinkActive() && LotPrerunActive) return 1;
    // Also keeps the modulo further down from dividing by zero.
    if (SampleInterval <= 0) return 1;
    if (!OpenDataFile(DatalogHandle, AnsiString(kLotFolder) + FilenameDatalog, true)) {
        LotHistory(" - LogDataLog getfile failed!!");
        return 0;
    }
    AnsiString line;
    if (tester == 0) {
        line = record;
    } else if (tester == 1 || tester == 2) {
        const AnsiString stripped = StripTail(record);
        // Going through the integer gives both testers the same key for the same unit: " 007" and
        // "+7" both become "7". Records without a readable number share the key "0".
        const AnsiString number = std::to_string(UnitNumberOf(stripped));
        // Records and numbers are parallel lists, one pair for each tester, and must be added to
        // and erased from together. Example: tester 2 sends unit 57 first and it waits in
        // PendingRecords2; when tester 1 sends 57, its part is found there by number and the line
        // becomes tester 1's part followed by tester 2's record.
        auto& mineRecords = tester == 1 ? PendingRecords1 : PendingRecords2;
        auto& mineNumbers = tester == 1 ? PendingNumbers1 : PendingNumbers2;
        auto& otherRecords = tester == 1 ? PendingRecords2 : PendingRecords1;
        auto& otherNumbers = tester == 1 ? PendingNumbers2 : PendingNumbers1;
        // The first tester's part loses its unit number; the second's is kept whole.
        const AnsiString part =
            tester == 1
                ? stripped.substr(0, stripped.size() - std::min<std::size_t>(11, stripped.size()))
                : record;
        // The testers may report units in a different order, so the partner is searched by number
        // and the oldest match is taken.
        const int i = otherRecords.empty() ? -1 : IndexOf(otherNumbers, number);
        if (i < 0) {
            mineRecords.push_back(part);
            mineNumbers.push_back(number);
            return 1;
        }
        line =
            tester == 1 ? part + otherRecords[std::size_t(i)] : otherRecords[std::size_t(i)] + part;
        otherRecords.erase(otherRecords.begin() + i);
        otherNumbers.erase(otherNumbers.begin() + i);
    } else {
        return 0;
    }
    if (!line.empty() && line[0] == ' ') line.erase(0, 1);
    // One unit a line, also for a tester whose records carry no line end of their own.
    if (!EndsWithLineBreak(line)) line += kCRLF;
    // Counts complete units, a pair as one, including those that sampling leaves out.
    ++TestedUnitCount;
    // With an interval of 10 and a limit of 50, units 10, 20 and so on up to 500 are written; unit
    // 510 is left out because 50 lines are already in the file.
    const bool sampledOut = TestedUnitCount % SampleInterval != 0 ||
                            (SampleLimitSize != 0 && LinesDatalog >= SampleLimitSize);
    if (DoSamplingCheck && sampledOut) return SaveSettings(false) ? 1 : 0;
    ++LinesDatalog;
    // Saved with each unit, so that after a restart the sampling goes on from the same count.
    SaveSettings(false);
    return DatalogHandle.Append(line) ? 1 : 0;
}

// A text that holds all three marks is dropped by LogSummary and reported as logged; one or two of
// them are not enough.
bool COrvoNet::SummaryPieceSkipped(const AnsiString& summary)
{
    return summary.find("R001") != AnsiString::npos && summary.find("R002") != AnsiString::npos &&
           summary.find("R003") != AnsiString::npos;
}

int COrvoNet::LogSummary(AnsiString summary, int tester)
{
    if (!ActivateOrvoNet) return 0;
    if (SummaryPieceSkipped(summary)) return 1;
    if (!OpenDataFile(ProtocolHandle, AnsiString(kLotFolder) + FilenameProtocol, true)) {
        LotHistory(" - LogSummary getfile failed!!");
        return 0;
    }
    if (tester != 0 && tester != 1 && tester != 2) return 0;
    // A first piece that is only held also gives 1, which is why the test below also asks whether
    // the protocol file has grown.
    const int logged = tester == 0
                           ? (ProtocolHandle.Append(summary) ? 1 : 0)
                           : PairWithPending(PendingSummary, summary, tester, ProtocolHandle);
    // The lot end's testers have answered once their summaries are in the file.
    if (logged == 1 && LotEndTestersAsked && ProtocolFileSize() > LotEndProtocolSize)
        ForgetTestersLotEnd();
    return logged;
}

// Puts another product on a tape station, numbered from 1. Side "A" may change only stations 1 and
// 2, side "B" only 3 and 4; any other side text may change all six.
int COrvoNet::ChangeTapeStation(AnsiString side, unsigned station, AnsiString productNumber,
                                AnsiString productGroup)
{
    if (station == 0 || station > 6 || !TapeStations) return 0;
    if (side == "A" && station != 1 && station != 2) return 0;
    if (side == "B" && station != 3 && station != 4) return 0;
    CTapeStation* t = TapeStations[station - 1];
    if (!t) return 0;
    // The same product again is a success that leaves the station's count alone.
    if (t->ProductNumber == productNumber && t->ProductGroup == productGroup) return 1;
    // The units must be noted before Clear wipes the count. A station with 1200 units leaves a
    // line with 1200 and adds 1200 to TapeChangeUnits, and SummaryBlock uses both, so the lot
    // total does not drop when a product is taken off.
    if (ActivateOrvoNet && t->GetTotal() != 0) {
        TapeChangeLines.push_back(
            Format("%8d Units         Sort: %.30s", int(t->GetTotal()), t->GetProductText()) +
            kCRLF);
        TapeChangeUnits += std::int32_t(t->GetTotal());
    }
    if (!t->Clear()) return 0;
    return t->SetProduct(productNumber, productGroup, "0") ? 1 : 0;
}

// ---- The summary block ----

COrvoNet::SummaryLayout COrvoNet::LayoutForSide(const AnsiString& side)
{
    if (side == "A") return SummaryLayout::SideA;
    if (side == "B") return SummaryLayout::SideB;
    // This layout has empty ranges, so its block shows only what was taken off tape stations
    // earlier.
    return SummaryLayout::NoSide;
}

// Builds the summary as separate pieces without changing any counter. The layout picks the ranges,
// each sorter then adds to the total and makes its own lines, and the block is put together at the
// end because the total stands above the lines it sums up.
std::vector<AnsiString> COrvoNet::SummaryBlock(SummaryLayout layout, bool lotIdLine,
                                               bool handlerGroup, const AnsiString& extra) const
{
    const AnsiString nl = kCRLF;
    const bool report = IsMasterLinkActive() && MasterLink->ActivateQMBinSummaryReport;
    const bool drawer = layout == SummaryLayout::DuplicateDrawer;
    // With the report on, retested units are taken out: a bin with 120 units of which 20 are in
    // RetestAccumulatedCounter counts as 100. The drawer layout shows the plain totals.
    const auto count = [report, drawer](const auto& bin) {
        return bin.GetTotal() - (report && !drawer ? bin.RetestAccumulatedCounter : 0);
    };
    struct Range {
        // The default is an empty range, so a layout that leaves a group unset skips its loop.
        unsigned first = 1, last = 0;
    };
    const unsigned binCount = BinSorter ? BinSorter->GetBinCount() : 0;
    Range bins, rejects, stations;
    int input = 0;
    const auto inputOf = [this](int side) { return LotInfo ? LotInfo->GetLotInputQty(side) : 0; };
    // Each side has its own half: bins 1 to 64 or 65 to 128, rejects 1 to 200 or 201 to 400,
    // stations 1 and 2 or 3 and 4. Stations 5 and 6 appear only in the layouts that cover the
    // whole machine.
    switch (layout) {
        case SummaryLayout::Single:
            bins = {1, binCount};
            rejects = {1, 400};
            stations = {1, 6};
            input = inputOf(0) + inputOf(1);
            break;
        case SummaryLayout::SideA:
            bins = {1, 64};
            rejects = {1, 200};
            stations = {1, 2};
            input = inputOf(0);
            break;
        case SummaryLayout::SideB:
            bins = {65, 128};
            rejects = {201, 400};
            stations = {3, 4};
            input = inputOf(1);
            break;
        case SummaryLayout::DuplicateDrawer:
            bins = {1, 64};
            stations = {1, 6};
            break;
        case SummaryLayout::NoSide:
            break;
    }
    const bool handlers = handlerGroup && report && HandlerBinSorter &&
                          HandlerBinSorter->Activated && layout == SummaryLayout::Single;

    // Starts with the units of products already taken off, which the stations no longer count.
    std::int64_t total = TapeChangeUnits;
    std::vector<AnsiString> binLines, rejectLines, handlerLines, stationLines;
    if (BinSorter && drawer) {
        total += BinSorter->GetTotalCount();
        for (unsigned n = bins.first; n <= bins.last && n <= binCount; ++n) {
            const CBin* bin = BinSorter->GetBin(n);
            // Bin n and bin n + 64 share one line under the lower bin's kind and name: 40 units in
            // bin 3 and 5 in bin 67 give a line for bin 3 with 45.
            const CBin* twin = BinSorter->GetBin(n + 64);
            const int sum = bin->GetTotal() + (twin ? twin->GetTotal() : 0);
            if (sum == 0) continue;
            binLines.push_back(Format(build::kSummaryBinLine, int(n),
                                      AnsiString(bin->BinType == 1 ? "Pass" : "Fail"), sum,
                                      bin->BinName) +
                               nl);
        }
    } else if (BinSorter) {
        // Side B's bins are shown as the side's own 1 to 64, by the kind and name of that bin.
        const unsigned shown = layout == SummaryLayout::SideB ? 64 : 0;
        for (unsigned n = bins.first; n <= bins.last; ++n) {
            const CBin* bin = BinSorter->GetBin(n);
            if (!bin) continue;
            total += count(*bin);
            // Tests the plain total, so a bin whose units were all retested still gets a line,
            // with 0 units.
            if (bin->GetTotal() == 0) continue;
            // On side B bin 70 is printed as bin 6 with the kind and name of bin 6, but with the
            // units of bin 70.
            const CBin* label = BinSorter->GetBin(n - shown);
            binLines.push_back(Format(build::kSummaryBinLine, int(n - shown),
                                      AnsiString(label->BinType == 1 ? "Pass" : "Fail"),
                                      count(*bin), label->BinName) +
                               nl);
        }
    }
    const auto qmName = [](const auto& bin) {
        return bin.QMBinNumberDescription.empty() ? bin.BinName : bin.QMBinNumberDescription;
    };
    if (report && OtherRejectSorter && !drawer)
        for (unsigned n = rejects.first; n <= rejects.last; ++n) {
            const COtherRejectBin* bin = OtherRejectSorter->GetBin(n);
            if (!bin) continue;
            total += count(*bin);
            // A bin without a QMBinNumber has already been added to the total but gets no line, so
            // the lines may sum to less than "Total units".
            if (bin->GetTotal() == 0 || bin->QMBinNumber == 0) continue;
            rejectLines.push_back(Format(build::kSummaryBinLine, int(bin->QMBinNumber),
                                         AnsiString("Fail"), count(*bin), qmName(*bin)) +
                                  nl);
        }
    if (handlers)
        for (unsigned n = 1; n <= HandlerBinSorter->GetBinCount(); ++n) {
            const CHandlerBin* bin = HandlerBinSorter->GetBin(n);
            if (!bin) continue;
            total += count(*bin);
            // Unlike the groups above, a handler bin with nothing left after the retest deduction
            // is left out.
            if (bin->GetTotal() == 0 || bin->QMBinNumber == 0 || count(*bin) <= 0) continue;
            handlerLines.push_back(Format("Bin%4d %.4s   %6d Units         %s",
                                          int(bin->QMBinNumber), AnsiString("Fail"), count(*bin),
                                          qmName(*bin)) +
                                   nl);
        }
    if (TapeStations)
        for (unsigned s = stations.first; s <= stations.last; ++s) {
            // Stations are numbered from 1, the array from 0.
            const CTapeStation* t = TapeStations[s - 1];
            if (!t) continue;
            total += t->GetTotal();
            if (t->GetTotal() == 0) continue;
            stationLines.push_back(
                Format("%8d Units         Sort: %.30s", int(t->GetTotal()), t->GetProductText()) +
                nl);
        }

    std::vector<AnsiString> block;
    if (lotIdLine) block.push_back("Lot id         : " + LotID + nl);
    if (report && !drawer)
        block.push_back("Input units    : " + std::to_string(unsigned(input)) + nl);
    block.push_back("Total units    : " + std::to_string(std::uint32_t(total)) + nl);
    block.push_back(nl);
    // The order of the groups is part of the layout: sorter bins, other rejects, handler bins,
    // then the extra text, the earlier products and last the stations' present ones.
    for (auto* group : {&binLines, &rejectLines, &handlerLines})
        block.insert(block.end(), group->begin(), group->end());
    if (!extra.empty()) block.push_back(extra);
    for (int i = 0; i < 3; ++i) block.push_back(nl);
    block.insert(block.end(), TapeChangeLines.begin(), TapeChangeLines.end());
    block.insert(block.end(), stationLines.begin(), stationLines.end());
    for (int i = 0; i < 4; ++i) block.push_back(nl);
    return block;
}

AnsiString COrvoNet::Joined(const std::vector<AnsiString>& pieces)
{
    AnsiString text;
    for (const AnsiString& piece : pieces) text += piece;
    return text;
}

// Leaves the handler bins out; only SendMasterHostSummary asks for them.
AnsiString COrvoNet::ProtocolSummaryText() const
{
    return Joined(SummaryBlock(SummaryLayout::Single, true, false));
}

// Uses MasterLink without a test, so callers must have checked it first. A link that is not an
// IHostTesterLink gives a null cast and the result false.
bool COrvoNet::SendToMasterHost(const AnsiString& block)
{
    auto* link = dynamic_cast<IHostTesterLink*>(MasterLink->Link);
    return link && link->SendHandlerData(block, "D1", "D2", true);
}

bool COrvoNet::SendMasterHostSummary()
{
    if (!IsMasterLinkActive() || !MasterLink->Link) return false;
    return SendToMasterHost(Joined(SummaryBlock(SummaryLayout::Single, true, true)));
}

bool COrvoNet::SendMasterHostSummaryDuplicateDrawer()
{
    if (!IsMasterLinkActive() || !MasterLink->Link) return false;
    return SendToMasterHost(Joined(SummaryBlock(SummaryLayout::DuplicateDrawer, true, false)));
}

// Any side other than "A" or "B" still sends a block, the one without bins and stations.
bool COrvoNet::SendMasterHostSummaryForSide(AnsiString side)
{
    if (!IsMasterLinkActive() || !MasterLink->Link) return false;
    return SendToMasterHost(Joined(SummaryBlock(LayoutForSide(side), true, false)));
}

bool COrvoNet::SendMasterHostProtocolSummary()
{
    if (!IsMasterLinkActive() || !MasterLink->Link) return false;
    return SendToMasterHost(ProtocolSummaryText());
}
