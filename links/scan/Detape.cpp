/*
 * Holds one detaper's persistent state and its per-lot text files. The setters ignore an unchanged
 * value and save a changed one at once, while the counter is saved on each call. Accepted labels
 * are kept twice: in table_, indexed by running ID, and as lines in the lot's input log, from
 * which RestoreRunningIDTable rebuilds the table after a restart. The lot number comes from the
 * LotNumber callback, so that must be set before a file is written or restored.
 */
#include "links/scan/Detape.h"

#include "core/LogLine.h"
#include "links/scan/ScanLineFramer.h"
#include "platform/registry/RegistryRecord.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Dialogs.h"

#include <sstream>

namespace {

constexpr const char* kFolder = "Detape";

// Load and Save share this list, so the names cannot drift apart. Number ends the key: detaper 2
// uses RegistryKey followed by "\2".
CRegistryRecord Values(CDetape& d)
{
    CRegistryRecord r(AnsiString(CDetape::RegistryKey) + "\\" + IntToStr(d.Number));
    r.Bool("DetapeActivated", d.DetapeActivated)
        .Integer("MinConsecutiveEmptyPocketBetweenSplice", d.MinConsecutiveEmptyPocketBetweenSplice)
        .Integer("MaxConsecutiveEmptyPocketBetweenSplice", d.MaxConsecutiveEmptyPocketBetweenSplice)
        .Integer("DetapeRunningID", d.DetapeRunningID)
        .String("LotStartTime", d.LotStartTime)
        .Integer("DetapeAccumulatedCounter", d.DetapeAccumulatedCounter)
        .Integer("DetapeCurrentCounter", d.DetapeCurrentCounter);
    return r;
}

// A lot number that cannot be a file name gives no file at all.
AnsiString LotFile(const AnsiString& lot, const AnsiString& tail)
{
    try {
        return AnsiString(kFolder) + "\\" + rtl::SafeFileName(lot) + tail;
    } catch (const Exception&) {
        return {};
    }
}

}  // namespace

CDetape::CDetape(int number) : Number(number) {}

CDetape::~CDetape() { SaveToRegistry(); }

bool CDetape::LoadFromRegistry()
{
    const bool ok = Values(*this).Load();
    // Current() indexes table_ without a check, so a stored ID of 201 or more is set to 0 here.
    if (DetapeRunningID >= TableSize) DetapeRunningID = 0;
    return ok;
}

bool CDetape::SaveToRegistry() { return Values(*this).Save(); }

void CDetape::SetLotStartTime(const AnsiString& text)
{
    if (text == LotStartTime) return;
    LotStartTime = text;
    SaveToRegistry();
}

void CDetape::SetMinConsecutiveEmptyPocketBetweenSplice(int16_t value)
{
    if (value == MinConsecutiveEmptyPocketBetweenSplice) return;
    MinConsecutiveEmptyPocketBetweenSplice = value;
    // WriteSpliceWord may be empty, in which case the limit is only kept and saved. The new value
    // is already in the member when the callback runs.
    if (WriteSpliceWord) WriteSpliceWord(300, value);
    SaveToRegistry();
}

void CDetape::SetMaxConsecutiveEmptyPocketBetweenSplice(int16_t value)
{
    if (value == MaxConsecutiveEmptyPocketBetweenSplice) return;
    MaxConsecutiveEmptyPocketBetweenSplice = value;
    if (WriteSpliceWord) WriteSpliceWord(302, value);
    SaveToRegistry();
}

void CDetape::SetDetapeActivated(bool on)
{
    if (on == DetapeActivated) return;
    DetapeActivated = on;
    SaveToRegistry();
}

void CDetape::SetDetapeRunningID(uint16_t value)
{
    // An ID outside the table is ignored, which keeps Current() within bounds.
    if (value == DetapeRunningID || value >= TableSize) return;
    DetapeRunningID = value;
    SaveToRegistry();
}

void CDetape::SetCurrentCounter(uint32_t value)
{
    // When the counter restarts, the old count moves to the accumulated one. With 100 accumulated
    // and 40 current, a value of 3 gives 140 and 3, so GetTotal() goes from 140 to 143.
    if (value < uint32_t(DetapeCurrentCounter)) DetapeAccumulatedCounter += DetapeCurrentCounter;
    DetapeCurrentCounter = int32_t(value);
    SaveToRegistry();
}

// The zeros reach the registry with the next save, at the latest in the destructor.
void CDetape::Clear()
{
    DetapeAccumulatedCounter = 0;
    DetapeCurrentCounter = 0;
    DetapeRunningID = 0;
}

AnsiString CDetape::InputRecordFile(const AnsiString& lot, int detaper)
{
    return LotFile(lot, "_Detape" + IntToStr(detaper) + ".txt");
}

AnsiString CDetape::InputLogFile(const AnsiString& lot, int detaper)
{
    return LotFile(lot, "_Detape" + IntToStr(detaper) + "_Log.txt");
}

// A folder that cannot be created is only logged; the append is still tried and its result decides
// the return value. An empty file name means LotFile refused the lot number.
bool CDetape::AppendLine(const AnsiString& file, const AnsiString& line, const char* tag)
{
    if (!DirectoryExists(kFolder) && !ForceDirectories(kFolder) && AddLogLine)
        AddLogLine(tag, "Fail to create Detape directory !");
    if (file.empty()) {
        if (AddLogLine) AddLogLine(tag, "The lot number cannot name a detape file !");
        return false;
    }
    return core::AppendToFile(rtl::NativePath(file), line + "\r\n");
}

bool CDetape::WriteDetapeInputRecord(int16_t detaper, const AnsiString& lotID,
                                     const AnsiString& grouping, const AnsiString& detapedQty,
                                     const AnsiString& totalReelQty)
{
    const AnsiString lot = LotNumber ? LotNumber() : AnsiString();
    // The fields are joined by semicolons, for example "Input;2;LOT7;G1;950;1000" for detaper 2.
    return AppendLine(InputRecordFile(lot, detaper),
                      "Input;" + IntToStr(detaper) + ";" + lotID + ";" + grouping + ";" +
                          detapedQty + ";" + totalReelQty,
                      "DetapeInput");
}

bool CDetape::AppendDetapeInputLog(int16_t detaper, uint16_t runningID, const AnsiString& label)
{
    const AnsiString lot = LotNumber ? LotNumber() : AnsiString();
    // This "ID,label" form is what RestoreRunningIDTable parses, so the two must change together.
    return AppendLine(InputLogFile(lot, detaper), IntToStr(runningID) + "," + label,
                      "DetapeInputLog");
}

std::array<AnsiString, 6> CDetape::SplitLabel(const AnsiString& label)
{
    return SplitDetapeLabel(label);
}

std::array<RunningIDRecord, CDetape::TableSize>* CDetape::Table(int detaper)
{
    // An object holds just its own table: the one for detaper 2 returns null for 1 and 3.
    return detaper == Number ? &table_ : nullptr;
}

void CDetape::StoreRunningIDRecord(int16_t detaper, int runningID, const AnsiString& label)
{
    if (detaper < 1 || detaper > 3 || detaper != Number) return;
    // The table holds running IDs 0 to 200; a log line naming another is not kept.
    if (runningID < 0 || runningID >= TableSize) return;
    const auto f = SplitLabel(label);
    // The initialisers follow the member order of RunningIDRecord, so f[3] is Grouping.
    table_[size_t(runningID)] = {label, f[0], f[1], f[2], f[3], f[4], f[5]};
}

void CDetape::RestoreRunningIDTable(int16_t detaper)
{
    if (!DirectoryExists(kFolder) && !ForceDirectories(kFolder))
        vcl::Dialogs::MessageBox("Fail to create Detape directory!!", "Detape", vcl::MB_OK);
    const AnsiString file = InputLogFile(LotNumber ? LotNumber() : AnsiString(), detaper);
    if (file.empty()) return;
    std::string bytes;
    try {
        // A lot without a log gets an empty one, which then restores no rows.
        if (!FileExists(file)) core::AppendToFile(rtl::NativePath(file), "");
        bytes = rtl::ReadWholeFile(file);
    } catch (const Exception&) {
        return;
    }
    std::istringstream in(bytes);
    for (std::string line; std::getline(in, line);) {
        // Lines are written with CR LF but split at LF, so the CR would otherwise end up in the
        // label.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // The cut is at the first comma, so a label may hold commas itself: "5,A,B|" is ID 5 with
        // label "A,B|". If an ID occurs twice, the later line wins.
        const std::size_t comma = line.find(',');
        if (comma == std::string::npos) {
            // A line without a comma goes to row 0 whole, as does the label of a line whose ID is
            // not a number.
            StoreRunningIDRecord(detaper, 0, line);
            continue;
        }
        StoreRunningIDRecord(detaper, StrToIntDef(line.substr(0, comma), 0),
                             line.substr(comma + 1));
    }
}
