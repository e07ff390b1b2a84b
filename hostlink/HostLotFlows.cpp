// The lot flows of a host link side: lot start, chip-type re-registration, lot continue and the
// two lot ends, with the testers' requests around them and the lot history "LotInfo.Log".
#include "hostlink/HostFileLink.h"
#include "platform/registry/Store.h"
#include "platform/vcl/Dialogs.h"

#include "hostlink/HostTesterLink.h"
#include "model/BinSorter.h"
#include "model/HandlerBinSorter.h"
#include "model/HighYieldBinSorter.h"
#include "model/LotID.h"
#include "model/LotManagement.h"
#include "model/OtherRejectBinSorter.h"
#include "model/TapeStation.h"
#include "model/VisionRejectBinSorter.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Strings.h"
#include "station/EndLotStore.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <exception>

#include <sys/stat.h>

// One lot flow at a time over both sides: the testers' wait keeps the windows responsive, and a
// lot command reached from there must not run a flow inside the one that waits.
class COrvoNet::FlowGuard {
public:
    explicit FlowGuard(COrvoNet& side) : side_(side), owner_(!flowRunning_)
    {
        if (owner_) {
            flowRunning_ = true;
            side_.LastFlowError.clear();
        } else {
            side_.LastFlowError = kFlowBusyText;
        }
    }
    ~FlowGuard()
    {
        if (owner_) flowRunning_ = false;
    }
    FlowGuard(const FlowGuard&) = delete;
    FlowGuard& operator=(const FlowGuard&) = delete;
    explicit operator bool() const { return owner_; }

private:
    COrvoNet& side_;
    bool owner_;
};

namespace {

void Pause(int ms) { rtl::CurrentClock().SleepFor(std::chrono::milliseconds(ms)); }

bool IsOpen(IHostTesterLink* t) { return t && t->IsPortOpen(); }

// Ends each piece of a summary block owed to the protocol file: no piece holds it.
constexpr char kSummaryPieceEnd = '\x1e';

// The refusal of a lot id that cannot name the lot files, as the lot-number check words it.
constexpr const char* kIllegalLotNo =
    "Please ensure that Lot No does not contain illegal characters";

}  // namespace

void COrvoNet::EmptyPending()
{
    PendingRecords1.clear();
    PendingNumbers1.clear();
    PendingRecords2.clear();
    PendingNumbers2.clear();
    PendingHeader.clear();
    PendingSummary.clear();
}

void COrvoNet::ResetBins(bool freeze, char sorter)
{
    if (TapeStations)
        for (int i = 0; i < 6; ++i)
            if (TapeStations[i]) TapeStations[i]->Clear();
    // Each sorter frozen (lot start only), cleared and named in turn.
    const auto reset = [freeze](auto* sorter, auto&& name) {
        if (!sorter) return;
        if (freeze) sorter->SetAllFrozen(true);
        sorter->ClearAll();
        name(*sorter);
    };
    const auto names = [](auto& s) { s.NameBins(); };
    if (BinSorter && (sorter == 'A' || sorter == 'B')) {
        // The other side's lot runs on: the PLC's clear left its sorter's words, and its bins'
        // counts are the copy a soft PLC started afresh gets them back from. Frozen and cleared,
        // they would hold none of them until the next reference.
        BinSorter->ClearSide(sorter, freeze);
        BinSorter->NameBinsForMachineType(MachineType);
    } else {
        reset(BinSorter, [this](CBinSorter& s) { s.NameBinsForMachineType(MachineType); });
    }
    reset(OtherRejectSorter, names);
    reset(HighYieldSorter, names);
    reset(VisionRejectSorter, names);
    reset(HandlerBinSorter, names);
    TapeChangeUnits = 0;
    TapeChangeLines.clear();
}

void COrvoNet::SelectAndRecordTesters()
{
    if (!ActivateOrvoNet || IsMasterLinkActive()) return;
    for (IHostTesterLink* t : {Tester1, Tester2}) {
        if (!t || t->HostTesterType() != 1) continue;
        t->TestProgramSelect(1);
        t->HandlerRecordOn();
        t->ScreenUpdate();
    }
}

void COrvoNet::TestersStartSequence(bool resetTesterCounters)
{
    SelectAndRecordTesters();
    Pause(200);
    for (IHostTesterLink* t : {Tester1, Tester2}) {
        if (!IsOpen(t)) continue;
        t->HandlerBinDadudoSummary();
        Pause(300);
        if (ActivateOrvoNet) {
            t->DatalogOff();
            Pause(100);
            t->RecordOff();
            Pause(100);
            t->HandlerRecordOn();
            Pause(100);
        }
        if (resetTesterCounters) t->CountersReset();
        t->ScreenUpdate();
    }
    Pause(200);
    SelectAndRecordTesters();
    if (Tester1 || Tester2) WaitTester(1000, 20);
}

bool COrvoNet::LotStart(AnsiString lotId, bool resetTesterCounters,
                        const std::function<AnsiString()>& clearPlc, char sorter)
{
    FlowGuard guard(*this);
    if (!guard) return false;
    Trace("enter zn.lotstart,close 2files");
    const AnsiString id = Trim(lotId);
    // The lot id names both lot files: one that would leave the lot folder starts no lot.
    try {
        rtl::SafeFileName(id);
    } catch (const rtl::EUnsafePath&) {
        LastFlowError = kIllegalLotNo;
        return false;
    }
    DatalogHandle.Close();
    ProtocolHandle.Close();
    DeleteFailures.clear();
    MaybeSentFiles.clear();
    const auto upload = [this](const AnsiString& path, const AnsiString& name, const char* kind,
                               const char* history) {
        if (path.empty() || !DirectoryExists(rtl::FindFileNoCase(path))) return;
        // A host folder that takes no history line (read-only, gone) must not stop the lot:
        // the file stays local when it was not moved and goes with a later upload.
        const AnsiString word = AnsiString(" - ") + kind + " ";
        const auto tell = [&](const std::vector<AnsiString>& lines) {
            try {
                AppendHistoryLog(path + history, lines);
            } catch (const std::exception&) {
                Trace("history log " + path + history + " not written");
            }
        };
        // Moved already, by this start run before a kill: its backup copy is here and the lot
        // file is not, so nothing is owed and no failure is told to the host.
        if (!FileExists(rtl::FindFileNoCase(AnsiString(kLotFolder) + name)) &&
            FileExists(rtl::FindFileNoCase(AnsiString(kTempFolder) + name)))
            return;
        UploadResult r;
        UploadFile(AnsiString(kLotFolder) + name, path + name, &r, [&](const UploadResult& now) {
            tell(UploadHistory(HistoryStamp(), word, name, now));
        });
        if (r.maybeSent) MaybeSentFiles.push_back(name);
        if (r.held && !r.deleted) {
            DeleteFailures.push_back(name);
            tell({NotDeletedHistory(HistoryStamp(), word, name)});
        }
    };
    upload(DatalogPath, FilenameDatalog, "Datalog", "HistoryDatalog.Log");
    upload(ProtocolPath, FilenameProtocol, "Protocol", "HistoryProtocol.Log");

    // The new lot's files are made before anything of the lot changes, so a lot whose files
    // cannot be made leaves the side as it was.
    const AnsiString stamp = FormatDateTime("yyyymmddhhnn", Now());
    const AnsiString datalogName = stamp + "_" + id + ".M";
    const AnsiString protocolName = stamp + "_" + id + ".txt";
    if (ActivateOrvoNet) {
        Trace("creating " + datalogName + " & " + protocolName);
        if (!DatalogHandle.Open(AnsiString(kLotFolder) + datalogName, true, true)) {
            Trace("create datalog file failed");
            LastFlowError = "OrvoNet: the datalog file " + datalogName + " cannot be created.";
            return false;
        }
        if (!ProtocolHandle.Open(AnsiString(kLotFolder) + protocolName, true, true)) {
            Trace("create protocol file failed");
            DatalogHandle.Close();
            DeleteFile(rtl::FindFileNoCase(AnsiString(kLotFolder) + datalogName));
            LastFlowError = "OrvoNet: the protocol file " + protocolName + " cannot be created.";
            return false;
        }
    }

    if (const AnsiString refused = clearPlc ? clearPlc() : AnsiString(); !refused.empty()) {
        if (ActivateOrvoNet) {
            DatalogHandle.Close();
            ProtocolHandle.Close();
            DeleteFile(rtl::FindFileNoCase(AnsiString(kLotFolder) + datalogName));
            DeleteFile(rtl::FindFileNoCase(AnsiString(kLotFolder) + protocolName));
        }
        LastFlowError = refused;
        return false;
    }

    // The side's lot as it was, for a lot whose record the settings file does not take.
    const AnsiString endedLot = LotID, endedDatalog = FilenameDatalog,
                     endedProtocol = FilenameProtocol;
    const bool wasRunning = AllowMachineToRun, headerOwed = StoreDatalogHeader,
               continueReel = AllowContinueReel, sampling = DoSamplingCheck;
    const std::int32_t endOwed1 = LotEndTester1Owed, endOwed2 = LotEndTester2Owed,
                       endProtocolSize = LotEndProtocolSize;
    const bool endAsked = LotEndTestersAsked;
    const AnsiString summaryOwed = LotEndSummaryOwed;
    const auto testedUnits = TestedUnitCount;
    const auto datalogLines = LinesDatalog;
    ResetBins(true, sorter);
    AllowMachineToRun = true;
    // The start's own sequence tells the testers the new lot: the last lot's end is not owed.
    // Its protocol file is no longer the side's either.
    LotEndTester1Owed = LotEndTester2Owed = 0;
    LotEndTestersAsked = false;
    LotEndProtocolSize = 0;
    LotEndSummaryOwed.clear();
    StoreDatalogHeader = true;
    LotID = id;
    AllowContinueReel = true;
    SetDoSamplingCheck(true);
    TestedUnitCount = 0;
    LinesDatalog = 0;
    if (ActivateOrvoNet) {
        FilenameDatalog = datalogName;
        FilenameProtocol = protocolName;
    }
    // Saved once the whole lot is set, so a restart continues and ends this lot by its own id
    // and counts, active side or not.
    SaveSettings(false);
    // On disk before the lot history says the lot started: a kill after it must find the lot
    // open, to be continued, not a started lot that is neither open nor startable again.
    if (!registry::Store::MakeDurable()) {
        // The settings file takes nothing now (held by another process, its disk full): a lot
        // run on it would be lost by a kill, so it is refused before anything announces it. The
        // side keeps the ended lot; its bins stay cleared as the PLC's counts are (the ended
        // lot's counts are in its summary already).
        LotID = endedLot;
        FilenameDatalog = endedDatalog;
        FilenameProtocol = endedProtocol;
        AllowMachineToRun = wasRunning;
        LotEndTester1Owed = endOwed1;
        LotEndTester2Owed = endOwed2;
        LotEndTestersAsked = endAsked;
        LotEndProtocolSize = endProtocolSize;
        LotEndSummaryOwed = summaryOwed;
        StoreDatalogHeader = headerOwed;
        AllowContinueReel = continueReel;
        SetDoSamplingCheck(sampling);
        TestedUnitCount = testedUnits;
        LinesDatalog = datalogLines;
        SaveSettings(false);
        if (ActivateOrvoNet) {
            DatalogHandle.Close();
            ProtocolHandle.Close();
            DeleteFile(rtl::FindFileNoCase(AnsiString(kLotFolder) + datalogName));
            DeleteFile(rtl::FindFileNoCase(AnsiString(kLotFolder) + protocolName));
        }
        LastFlowError = CLotManagement::NotStoredText(id);
        return false;
    }
    EmptyPending();
    if (ActivateOrvoNet) WriteDataFileHeaders(stamp);
    TestersStartSequence(resetTesterCounters);
    LotHistory(" - LotID " + LotID + " started.");
    Trace("exit zn.lotstart");
    return true;
}

bool COrvoNet::ChipTypeReRegistration(bool resetTesterCounters,
                                      const std::function<AnsiString()>& clearPlc)
{
    FlowGuard guard(*this);
    if (!guard) return false;
    Trace("enter zn.lotChiptypeReRegistration");
    if (const AnsiString refused = clearPlc ? clearPlc() : AnsiString(); !refused.empty()) {
        LastFlowError = refused;
        return false;
    }
    // Re-registration clears all five sorters, then names all five.
    ClearAndNameAll();
    TapeChangeUnits = 0;
    TapeChangeLines.clear();
    AllowMachineToRun = true;
    // As at a lot start: its sequence tells the testers, and no lot end is owed them any longer.
    LotEndTester1Owed = LotEndTester2Owed = 0;
    StoreDatalogHeader = true;
    AllowContinueReel = true;
    TestedUnitCount = 0;
    LinesDatalog = 0;
    SetDoSamplingCheck(true);
    SaveSettings(false);
    EmptyPending();
    TestersStartSequence(resetTesterCounters);
    Trace("exit zn.lotChipTypeReRegistration");
    return true;
}

bool COrvoNet::LotContinue()
{
    FlowGuard guard(*this);
    if (!guard) return false;
    if (ActivateOrvoNet) {
        Trace("enter zn.lotcontinue");
        Trace("lotid= " + LotID);
        SelectAndRecordTesters();
        PendingRecords1.clear();
        PendingNumbers1.clear();
        PendingRecords2.clear();
        PendingNumbers2.clear();
        const auto present = [](const AnsiString& name) {
            return !name.empty() && FileExists(rtl::FindFileNoCase(AnsiString(kLotFolder) + name));
        };
        if (!present(FilenameDatalog) || !present(FilenameProtocol)) {
            Trace("original file not found: " + FilenameDatalog + " & " + FilenameProtocol);
            const AnsiString stamp = FormatDateTime("yyyymmddhhnn", Now());
            Trace("generate new file: " + FilenameDatalog + " & " + FilenameProtocol);
            WriteDataFileHeaders(stamp);
            StoreDatalogHeader = true;
            SaveSettings(false);
        }
        // A lot that never had files cannot be continued: no name makes a file.
        if (FilenameDatalog.empty() ||
            !OpenDataFile(DatalogHandle, AnsiString(kLotFolder) + FilenameDatalog, true)) {
            Trace("zn.lotcontinue getfile datalog failed");
            LastFlowError = "OrvoNet: the datalog file of lot " + LotID + " cannot be opened.";
            return false;
        }
        if (FilenameProtocol.empty() ||
            !OpenDataFile(ProtocolHandle, AnsiString(kLotFolder) + FilenameProtocol, true)) {
            Trace("zn.lotcontinue getfile protocol failed");
            LastFlowError = "OrvoNet: the protocol file of lot " + LotID + " cannot be opened.";
            return false;
        }
    }
    for (IHostTesterLink* t : {Tester1, Tester2}) {
        if (!IsOpen(t)) continue;
        t->HandlerBinDadudoSummary();
        if (ActivateOrvoNet) {
            t->DatalogOff();
            t->RecordOff();
            t->HandlerRecordOn();
        }
        t->ScreenUpdate();
    }
    if (Tester1 || Tester2) WaitTester(1000, 10);
    // A start killed once its record was on disk and before its history line left the lot the
    // side's without "started.": the line is written once, before the lot is continued.
    TellLotStartedOnce();
    LotHistory(" - LotID " + LotID + " continued.");
    Trace("exit zn.lotcontinue");
    return true;
}

bool COrvoNet::RunLotEnd(SummaryLayout layout, bool handlerGroup, const AnsiString& ended)
{
    FlowGuard guard(*this);
    if (!guard) return false;
    // A side that never started a lot (a fresh station's first New Lot ends the lot before it)
    // has no block to write and nobody to tell; the side still may not run until a start.
    if (Trim(LotID).empty()) {
        AllowMachineToRun = false;
        Trace("exit zn.lotend, no lot");
        return true;
    }
    // Its steps' flushes the file does not take are told once for the end.
    station::EndLotStoreWarning storeWarning(LotID);
    // A restart that completes the end has named no testers since (no lot start or continue):
    // the lot's own, as its start stored them, else they would never be told the lot's end.
    if (!Tester1 && TesterLink && Tester1No) SetTester1(TesterLink(Tester1No), Tester1No);
    if (!Tester2 && TesterLink && Tester2No) SetTester2(TesterLink(Tester2No), Tester2No);
    SelectAndRecordTesters();
    QueryBinDefinitions();
    AllowMachineToRun = false;
    // The testers are owed their messages from the same flush as the close: a restart after a
    // kill between the two finds the lot closed, and only this tells it whom to tell.
    const bool tell = ActivateOrvoNet && !IsMasterLinkActive();
    LotEndTester1Owed = tell ? Tester1No : 0;
    LotEndTester2Owed = tell ? Tester2No : 0;
    LotEndTestersAsked = false;
    LotEndProtocolSize = 0;
    // So is the summary block, as the close counts it: a restart has no such counts to make it.
    OweSummary(layout, handlerGroup);
    SaveSettings(false);
    // On disk before the host's datalog and the lot history say the lot ended: a kill after them
    // must not reopen it, to be ended and told a second time. The end cannot be undone here (the
    // testers or the QM host were told), so one the file does not take is told first.
    station::CheckEndStepStored(registry::Store::MakeDurable("host lot closed"), LotID,
                                "its close on the host link");
    if (ActivateOrvoNet) {
        Trace("zn.lotend, orvonet section");
        WriteOwedSummary();
        // The testers' bin-quantity summaries that come meanwhile follow the block.
        if (tell) TellTestersLotEnd();
    }
    LotHistory(" - LotID " + LotID + ended);
    Trace("exit zn.lotend");
    return true;
}

bool COrvoNet::HistoryHolds(const AnsiString& line)
{
    TStringList log;
    const std::string native = rtl::FindFileNoCase(kLotInfoLog);
    if (FileExists(native)) log.LoadFromFile(native);
    for (int i = 0; i < log.Count(); ++i) {
        const AnsiString& told = log.Strings(i);
        if (told.size() >= line.size() &&
            told.compare(told.size() - line.size(), line.size(), line) == 0)
            return true;
    }
    return false;
}

void COrvoNet::TellTestersLotEnd()
{
    const bool owed = LotEndTester1Owed || LotEndTester2Owed;
    // Asked before a kill, and their summaries already in the file (grown past its size when
    // they were asked; one cut or missing took none): nothing is owed any more.
    if (owed && LotEndTestersAsked && ProtocolFileSize() > LotEndProtocolSize) {
        ForgetTestersLotEnd();
        return;
    }
    for (IHostTesterLink* t : {Tester1, Tester2}) {
        if (!IsOpen(t)) continue;
        t->HandlerBinQtySummary();
        t->RecordOff();
        t->DatalogOff();
    }
    // Asked, on disk at once with the file's size, before the answers are awaited: a kill while
    // they come asks again only while the file has not taken them.
    if (owed) {
        LotEndTestersAsked = true;
        LotEndProtocolSize = std::int32_t(std::max<std::int64_t>(ProtocolFileSize(), 0));
        SaveSettings(false);
        station::CheckEndStepStored(registry::Store::MakeDurable("host lot testers told"), LotID,
                                    "its testers told on the host link");
    }
    // Forgotten by the summary that reaches the file (LogSummary), while or after they are awaited.
    if (Tester1 || Tester2) WaitTester(1000, 20);
}

void COrvoNet::ForgetTestersLotEnd()
{
    LotEndTester1Owed = LotEndTester2Owed = 0;
    LotEndTestersAsked = false;
    LotEndProtocolSize = 0;
    SaveSettings(false);
    station::CheckEndStepStored(registry::Store::MakeDurable("host lot testers answered"), LotID,
                                "its testers' summaries on the host link");
}

std::int64_t COrvoNet::ProtocolFileSize() const
{
    struct stat st {};
    const std::string native = rtl::FindFileNoCase(AnsiString(kLotFolder) + FilenameProtocol);
    if (FilenameProtocol.empty() || ::stat(native.c_str(), &st) != 0) return -1;
    return std::int64_t(st.st_size);
}

void COrvoNet::OweSummary(SummaryLayout layout, bool handlerGroup)
{
    LotEndSummaryOwed.clear();
    if (!ActivateOrvoNet) return;
    for (const AnsiString& piece : SummaryBlock(layout, false, handlerGroup))
        LotEndSummaryOwed += piece + kSummaryPieceEnd;
}

void COrvoNet::WriteOwedSummary(bool resumed)
{
    if (LotEndSummaryOwed.empty()) return;
    std::vector<AnsiString> pieces;
    for (std::size_t at = 0; at < LotEndSummaryOwed.size();) {
        const std::size_t end = LotEndSummaryOwed.find(kSummaryPieceEnd, at);
        const std::size_t stop = end == AnsiString::npos ? LotEndSummaryOwed.size() : end;
        pieces.push_back(LotEndSummaryOwed.substr(at, stop - at));
        at = stop + 1;
    }
    // A kill while the block went out left its first pieces at the file's end: only the rest
    // is written again.
    for (std::size_t i = resumed ? PiecesAtProtocolEnd(pieces) : 0; i < pieces.size(); ++i) {
        if (LogSummary(pieces[i], 0) == 1) continue;
        // Still owed: the block goes on from where the file stopped once it can be written (the
        // lot's end told again at the next start).
        LotHistory(" - LotID " + LotID + " summary block not written!!");
        vcl::Dialogs::MessageBox("The summary block of lot " + LotID +
                                     " could not be written to the protocol file " +
                                     FilenameProtocol +
                                     ".\r\nIt is written at the next start once the file "
                                     "can be written.",
                                 "OrvoNet - End Lot", vcl::MB_OK | vcl::MB_ICONWARNING);
        return;
    }
    // No longer owed, and on disk at once: a kill after the end's next step (its "ended." line,
    // the testers told) must not write the block a second time.
    LotEndSummaryOwed.clear();
    SaveSettings(false);
    station::CheckEndStepStored(registry::Store::MakeDurable("host lot summary written"), LotID,
                                "its summary block on the host link");
}

std::size_t COrvoNet::PiecesAtProtocolEnd(const std::vector<AnsiString>& pieces) const
{
    const std::string native = rtl::FindFileNoCase(AnsiString(kLotFolder) + FilenameProtocol);
    if (!FileExists(native)) return 0;
    std::string file;
    try {
        file = rtl::ReadWholeFile(native);
    } catch (const std::exception&) {
        return 0;
    }
    // The pieces as they reached the file, the skipped ones left out.
    std::vector<std::size_t> ends;
    AnsiString written;
    for (const AnsiString& piece : pieces) {
        if (!SummaryPieceSkipped(piece)) written += piece;
        ends.push_back(written.size());
    }
    for (std::size_t k = pieces.size(); k > 0; --k) {
        const std::size_t n = ends[k - 1];
        if (n > 0 && n <= file.size() && file.compare(file.size() - n, n, written, 0, n) == 0)
            return k;
    }
    return 0;
}

void COrvoNet::TellLotEndedOnce(const AnsiString& side)
{
    if (Trim(LotID).empty()) return;
    station::EndLotStoreWarning storeWarning(LotID);
    WriteOwedSummary(true);
    if (LotEndTester1Owed || LotEndTester2Owed) {
        // The ended lot's testers again, as its end had them: no lot start since has named any.
        if (!Tester1 && TesterLink) SetTester1(TesterLink(LotEndTester1Owed), LotEndTester1Owed);
        if (!Tester2 && TesterLink) SetTester2(TesterLink(LotEndTester2Owed), LotEndTester2Owed);
        TellTestersLotEnd();
    }
    const AnsiString line = " - LotID " + LotID +
                            (side.empty() ? AnsiString(" ended.") : " (Side " + side + ") ended.");
    if (!HistoryHolds(line)) LotHistory(line);
}

void COrvoNet::TellLotStartedOnce()
{
    // A start-up that continues without a lot has no start to tell.
    if (Trim(LotID).empty()) return;
    const AnsiString line = " - LotID " + LotID + " started.";
    if (!HistoryHolds(line)) LotHistory(line);
    // Such a start also left its number marked as starting, which the next start would give
    // back: the lot is the station's, so its start is finished. A dual lot's side holds the
    // number with its side's suffix ("LOT8_SideB"); the mark names the number alone.
    AnsiString number = Trim(LotID);
    for (const char* suffix : {"_SIDEA", "_SIDEB"})
        if (const size_t n = std::strlen(suffix);
            number.size() > n && UpperCase(number.substr(number.size() - n)) == suffix)
            number = number.substr(0, number.size() - n);
    if (CLotID ids; ids.StartingMarkNames(LotID) || ids.StartingMarkNames(number))
        ids.StartFinished();
}

bool COrvoNet::LotEnd()
{
    Trace("enter zn.lotend");
    return RunLotEnd(SummaryLayout::Single, true, " ended.");
}

bool COrvoNet::LotEndForSide(AnsiString side)
{
    Trace("enter zn.lotend - activeside");
    return RunLotEnd(LayoutForSide(side), false, " (Side " + side + ") ended.");
}
