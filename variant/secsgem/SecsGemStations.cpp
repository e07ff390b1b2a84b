// The station hooks the result hand-over thread calls as a unit passes a vision reject, the sort
// or a tape position: each sends event 104 with the unit's ID, bin and result. The frames go
// through the link's send, which carries them to the GUI thread's socket in order.
#include "core/UnitBin.h"
#include "platform/rtl/Strings.h"
#include "secsgem/SecsGemClient.h"

namespace {
// Set numbers handed to the unit record hook. ReportVisionReject also goes by the turret set to
// choose which defect field of the record it reads.
constexpr int kTableDriveA1 = 0, kTableDriveB1 = 1, kTurretA1 = 2;
}

// Without the hook, or when it has no record, the result is a default record, so the callers need
// no test of their own and report the default values.
TSecsGemUnitRecord TSecsGemTHDataClientTCPIP::Record(int set, std::uint16_t position) const
{
    if (!links_.UnitRecord) return {};
    return links_.UnitRecord(set, position).value_or(TSecsGemUnitRecord{});
}

std::uint16_t TSecsGemTHDataClientTCPIP::PickUnitBin(int testDatalogType,
                                                     const std::array<std::uint16_t, 3>& b)
{
    return UnitBinByTestDatalogType(testDatalogType, b);
}

// Chooses one of the three bins in the unit's turret record according to the test datalog type,
// which counts as 5 when its hook is not set.
std::uint16_t TSecsGemTHDataClientTCPIP::GetUnitBinNo(std::uint16_t position) const
{
    const int type = links_.TestDatalogType ? links_.TestDatalogType() : 5;
    return PickUnitBin(type, Record(kTurretA1, position).Bins);
}

// Sends event 104 for a unit at a vision station. Defect code 0 is a pass, sent as "1" and "Pass";
// any other code goes as "0" and "Fail". The pocket is "0" since no tape is involved, and the
// mapped bin number goes out as the bin code.
void TSecsGemTHDataClientTCPIP::ReportVisionReject(const AnsiString& station, int set,
                                                   std::uint16_t position)
{
    const TSecsGemUnitRecord r = Record(set, position);
    const int code = set == kTurretA1 ? r.Vision5SDefect : r.TopVisionDefect;
    const bool pass = code == 0;
    // Without the map every code is out of its range.
    const int bin = links_.VisionSecsGemBinNo ? links_.VisionSecsGemBinNo(code) : 9999;
    const AnsiString description = links_.VisionBinDescription ? links_.VisionBinDescription(code)
                                                               : AnsiString("DefectCodeOutOfRange");
    SendUnitResultEvent(station, r.UnitID, "0", pass ? "1" : "0", pass ? "Pass" : "Fail",
                        IntToStr(bin), description);
}

// Sends event 104 for a sorted or taped unit. Tape 0 means a sort position: the pocket stays "0",
// nothing is added to a tape datalog and neither record flag is set.
void TSecsGemTHDataClientTCPIP::ReportSorted(const AnsiString& station, int tape,
                                             std::uint16_t position)
{
    const TSecsGemUnitRecord r = Record(kTurretA1, position);
    AnsiString pocket = "0";
    if (tape) {
        pocket = IntToStr(links_.TapedCount ? links_.TapedCount(tape) : 0u);
        // The pocket number sent to the host is also the counter of the datalog record, from which
        // ReelEndOf later builds the reel's summary and unit list.
        AppendTapeDatalog(short(tape), pocket, r.UnitID);
    }
    const std::uint16_t bin = GetUnitBinNo(position);
    std::optional<TSecsGemSorterBin> sorted;
    // Bin 0 is not looked up. It then counts as kind 0 and is sent as "X" and "Unknown" with an
    // empty description, which SendUnitResultEvent replaces with its fixed word.
    if (bin != 0 && links_.SorterBin) sorted = links_.SorterBin(bin);
    const int kind = sorted ? sorted->Kind : 0;
    static const char* const kDigit[] = {"X", "1", "0"};
    static const char* const kWord[] = {"Unknown", "Pass", "Fail"};
    // Guards the two tables below, which have entries for kinds 0 to 2 only: kind 2 gives "0" and
    // "Fail", and a kind outside the range gives two empty texts.
    const bool known = kind >= 0 && kind <= 2;
    AnsiString description;
    if (sorted)
        description =
            links_.DunmirFormat && links_.DunmirFormat() ? sorted->WendixBinName : sorted->BinName;
    // The flags are set after the datalog record has been tried and before the event is sent.
    if (tape == 1) Tape1RecordDone = true;
    if (tape == 2) Tape2RecordDone = true;
    SendUnitResultEvent(station, r.UnitID, pocket, known ? kDigit[kind] : "",
                        known ? kWord[kind] : "", IntToStr(unsigned(bin)), description);
}

void TSecsGemTHDataClientTCPIP::ReportTopVisionRejectA1(std::uint16_t position)
{
    ReportVisionReject("TopVisionRejectA1", kTableDriveA1, position);
}

// Reads the same record set as station A1; only the label tells the two apart. The B stations
// share their set in the same way.
void TSecsGemTHDataClientTCPIP::ReportTopVisionRejectA2(std::uint16_t position)
{
    ReportVisionReject("TopVisionRejectA2", kTableDriveA1, position);
}

void TSecsGemTHDataClientTCPIP::ReportTopVisionRejectB1(std::uint16_t position)
{
    ReportVisionReject("TopVisionRejectB1", kTableDriveB1, position);
}

void TSecsGemTHDataClientTCPIP::ReportTopVisionRejectB2(std::uint16_t position)
{
    ReportVisionReject("TopVisionRejectB2", kTableDriveB1, position);
}

void TSecsGemTHDataClientTCPIP::Report5SVisionReject(std::uint16_t position)
{
    ReportVisionReject("5SVisionReject", kTurretA1, position);
}

void TSecsGemTHDataClientTCPIP::ReportSortA1(std::uint16_t position)
{
    ReportSorted("SortA1", 0, position);
}

void TSecsGemTHDataClientTCPIP::ReportTape1(std::uint16_t position)
{
    ReportSorted("Tape1", 1, position);
}

void TSecsGemTHDataClientTCPIP::ReportTape2(std::uint16_t position)
{
    ReportSorted("Tape2", 2, position);
}
