// The detape window's records: the soft PLC's detape reports as output records and taped lists,
// the lot start reset, the lot's detape summary, its copy for the host and its send to the QM
// host, and the purge of old detape files.
#include "core/LogLine.h"
#include "links/scan/DetapeForm.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Dialogs.h"
#include "plc/PCPLC.h"
#include "plc/PLCUserSettings.h"

#include <chrono>
#include <filesystem>

namespace {

const char* const kDetapeFolder = "Detape";

AnsiString N(int n) { return IntToStr(n); }

bool EnsureFolder() { return DirectoryExists(kDetapeFolder) || ForceDirectories(kDetapeFolder); }

// A lot number that cannot name a file gives no name.
AnsiString Safe(const AnsiString& part)
{
    // An empty result is how a refused name is reported; OutputFile and SummaryFile both turn it
    // into an empty path, which their callers must check for.
    try {
        return rtl::SafeFileName(part);
    } catch (const Exception&) {
        return {};
    }
}

AnsiString OutputFile(const AnsiString& lot, int tape, const char* tail)
{
    // Lot "A1" on tape 2 with the tail "_Log.txt" gives Detape\A1_Tape2_Log.txt. The same lot and
    // tape always give the same path, so the summary can find what ProcessDetapeInfo wrote.
    const AnsiString safe = Safe(lot);
    return safe.empty() ? AnsiString()
                        : AnsiString(kDetapeFolder) + "\\" + safe + "_Tape" + N(tape) + tail;
}

// The file's lines, each with its CR LF; false when it cannot be read.
bool ReadRecords(const AnsiString& file, AnsiString& into)
{
    // A file that does not exist yet is first created empty, so a detaper or tape without records
    // adds nothing to the summary instead of failing it. Lines are added to `into` only after the
    // whole file has been read.
    if (file.empty()) return false;
    try {
        if (!FileExists(file)) core::AppendToFile(rtl::NativePath(file), "");
        TStringList lines;
        lines.setText(rtl::ReadWholeFile(file));
        for (int i = 0; i < lines.Count(); ++i) into += lines.Strings(i) + "\r\n";
        return true;
    } catch (const Exception&) {
        return false;
    }
}

}  // namespace

AnsiString TfrmDetape::DetapeTapedFile(int station)
{
    // The name holds the station but no lot, so the same file serves every lot and StartNewLot has
    // to empty it.
    return AnsiString(kDetapeFolder) + "\\DetapeTaped" + N(station) + ".txt";
}

AnsiString TfrmDetape::SummaryFile(const AnsiString& lotStartTime, const AnsiString& lot)
{
    // Both parts are required: a missing start time or lot gives an empty name, and the summary
    // methods return 0 on it.
    const AnsiString time = Safe(lotStartTime), safeLot = Safe(lot);
    if (time.empty() || safeLot.empty()) return {};
    return time + "_Detaper_" + safeLot + ".txt";
}

void TfrmDetape::AppendDetapeTapedRecord(short station, const AnsiString& line)
{
    // Replaces the station's whole file, so callers pass the complete list and not just the new
    // entry. An empty list is stored as a bare CR LF, which loads back as no entries. The station
    // is not range-checked here.
    if (!EnsureFolder()) {
        vcl::Dialogs::MessageBox("Fail to create Detape directory!!", "Detape", vcl::MB_OK);
        return;
    }
    try {
        rtl::WriteFileAtomic(rtl::NativePath(DetapeTapedFile(station)), line + "\r\n");
    } catch (const Exception& e) {
        vcl::Dialogs::MessageBox(e.Message(), "Detape", vcl::MB_OK);
    }
}

AnsiString TfrmDetape::LoadDetapeTapedRecord(short station)
{
    if (station < 1 || station > 2) return {};
    if (!EnsureFolder()) {
        vcl::Dialogs::MessageBox("Fail to create Detape directory!!", "Detape", vcl::MB_OK);
        return DetapeTapedRecord[station - 1];
    }
    const AnsiString file = DetapeTapedFile(station);
    try {
        if (!FileExists(file)) core::AppendToFile(rtl::NativePath(file), "");
        TStringList lines;
        lines.setText(rtl::ReadWholeFile(file));
        // Lines are joined without a separator because each entry already ends in "|". They are
        // added to what the list in memory holds, so the list should be empty before loading.
        for (int i = 0; i < lines.Count(); ++i) DetapeTapedRecord[station - 1] += lines.Strings(i);
    } catch (const Exception&) {
        // An unreadable file leaves the list as it was.
    }
    return DetapeTapedRecord[station - 1];
}

void TfrmDetape::ClearDetapeTapedRecord(int station, const AnsiString& reported)
{
    if (station < 1 || station > 2) return;
    // With the list "R1;100|R2;50|" and the report "R1;100|", "R2;50|" stays for the next report.
    // The file is then rewritten from the shortened list, so a restart does not bring reported
    // reels back.
    AnsiString& record = DetapeTapedRecord[station - 1];
    // A list that no longer starts with what was reported (a new lot emptied it since) holds
    // none of the reported reels.
    if (reported.empty() || record.compare(0, reported.size(), reported) != 0) return;
    record.erase(0, reported.size());
    AppendDetapeTapedRecord(short(station), record);
}

void TfrmDetape::AppendOutput(const AnsiString& file, const AnsiString& line, const char* tag)
{
    // Failures here go to the diagnostic log and not to a message box, so a report is handled
    // without waiting for the operator. A missing folder does not stop the attempt to write, which
    // then logs its own failure.
    if (!EnsureFolder()) AddLogLine(tag, "Fail to create Detape Directory !!");
    if (file.empty() || !core::AppendToFile(rtl::NativePath(file), line + "\r\n"))
        AddLogLine(tag, "Fail to write " + (file.empty() ? AnsiString("the lot's file") : file));
}

void TfrmDetape::ProcessDetapeInfo(int detapeID, int runningID, int spliceNo, int tapedQty,
                                   int tape, int abortStatus)
{
    // The checks up to the quantity test run before anything is recorded, so a rejected report
    // leaves the taped list and files untouched. They also guard the indexing: detapeID picks
    // objDetape[0] to [2], runningID the table row and tape one of the two lists.
    if (detapeID == 0) return AddLogLine("DetapeID Error", "Invalid DetapeID = 0 !!");
    if (detapeID > 3 || detapeID < 0)
        return AddLogLine("DetapeID Error", "Invalid DetapeID > 3 !!");
    if (runningID > 200 || runningID < 0)
        return AddLogLine("Detape Running ID Error", "Invalid RunningID > 200 !!");
    if (tape < 1 || tape > 2) return AddLogLine("Detape Tape Error", "Invalid Tape = " + N(tape));
    const auto* table = objDetape[size_t(detapeID - 1)]->Table(detapeID);
    const RunningIDRecord& r = (*table)[size_t(runningID)];
    const AnsiString tag = "Detape" + N(detapeID) + " BPL Data Error";
    if (r.LotID.empty()) return AddLogLine(tag, "Lot ID is NULL value !!");
    if (r.TotalReelQty.empty()) return AddLogLine(tag, "Total Qty is NULL value !!");

    AnsiString product;
    // A label in use gives the product as its text before the first comma: "ABC,12" gives "ABC",
    // and a label without a comma is taken whole. Otherwise the code is put together from the
    // tape's own values, where an unbound link leaves its part empty.
    if (Links.ScannedLabelInUse && Links.ScannedLabelInUse(tape)) {
        const AnsiString label = Links.ScannedLabel ? Links.ScannedLabel(tape) : AnsiString();
        product = label.substr(0, label.find(','));
    } else {
        const auto text = [&](const std::function<AnsiString(int)>& f) {
            return f ? f(tape) : AnsiString();
        };
        product = "X" + text(Links.TapeBauNo) + "Q" + text(Links.TapeQtyTaped) + "G" +
                  text(Links.TapeGroup) + "S000";
    }
    const AnsiString lot = LotNumber();
    const AnsiString output =
        "Output;" + N(tape) + ";" + lot + ";" + product + ";" + r.LotID + ";" + N(tapedQty);
    // Input reel "R7" with 250 taped adds "R7;250|". The list in memory grows first, because the
    // file is rewritten from it in full.
    DetapeTapedRecord[tape - 1] += r.LotID + ";" + N(tapedQty) + "|";
    AppendDetapeTapedRecord(short(tape), DetapeTapedRecord[tape - 1]);
    AddLogLine(N(tape), output);
    const AnsiString log = DateToStr(Now()) + " " + TimeToStr(Now()) + ", Detape: " + N(detapeID) +
                           ", Tape: " + N(tape) + ",TapedQty: " + N(tapedQty) +
                           ", RunningID: " + N(runningID) + ", SpliceNo: " + N(spliceNo) +
                           ", LotNumber: " + lot + ", ProductNo: " + product +
                           ", Input LotID: " + r.LotID + ", Input Qty: " + r.TotalReelQty +
                           ", Abort Status: " + N(abortStatus);
    // Two files per lot and tape: the detailed log, and the plain output records that
    // WriteEndLotDetapeSummary later copies into the summary.
    AppendOutput(OutputFile(lot, tape, "_Log.txt"), log, "DetapeOutputLog");
    AppendOutput(OutputFile(lot, tape, ".txt"), output, "DetapeOutput");
}

void TfrmDetape::StartNewLot()
{
    for (int16_t d = 1; d <= 3; ++d) ClearDetapeReelInPLC(d);
    for (int d = 1; d <= 3; ++d) {
        CDetape& state = *objDetape[size_t(d - 1)];
        // The rows are blanked in place and the table keeps its size, so running IDs stay valid as
        // indexes.
        for (RunningIDRecord& r : *state.Table(d)) r = {"", "", "", "", "", "0", "0"};
        state.Clear();
    }
    // One stamp is taken for all three detapers, since the summary's name and header read it from
    // objDetape[0] alone.
    const AnsiString stamp = FormatDateTime("yyyymmddhhnnss", Now());
    for (auto& state : objDetape) {
        state->SetLotStartTime(stamp);
        state->SaveToRegistry();
    }
    for (short t = 1; t <= 2; ++t) {
        // Memory and file are emptied together; a list left on disk would be loaded into the new
        // lot after a restart.
        DetapeTapedRecord[t - 1].clear();
        AppendDetapeTapedRecord(t, "");
    }
    if (Links.UserSettings) {
        // All three bits are changed first and then handed over with a single write.
        for (int d = 1; d <= 3; ++d)
            Links.UserSettings->SetHandshakeBit(db52::DetaperReelLoaded(d), false);
        Links.UserSettings->WriteUserSettings();
    }
    for (vcl::TGroupBox* g : grpDetape) {
        g->setColor(vcl::clBtnFace);
        g->Repaint();
    }
}

int TfrmDetape::WriteEndLotDetapeSummary()
{
    // Returns 1 when the summary was written and 0 on any failure. It must run before StartNewLot,
    // which replaces the start time and empties the taped lists.
    if (!EnsureFolder()) {
        vcl::Dialogs::MessageBox("Fail to create Detape directory!!", "Detape", vcl::MB_OK);
        return 0;
    }
    const AnsiString lot = LotNumber();
    const AnsiString name = SummaryFile(objDetape[0]->LotStartTime, lot);
    if (name.empty()) return 0;
    int total = 0;
    for (const auto& state : objDetape) total += state->GetTotal();
    uint32_t taping = 0;
    for (int t = 1; t <= 2; ++t) taping += Links.TapeStationTotal ? Links.TapeStationTotal(t) : 0;
    AnsiString text = "LotStartTime;" + objDetape[0]->LotStartTime + "\r\nLotID;" + lot +
                      "\r\nTotalQuantity;" + N(total) + "\r\nTapingQuantity;" + IntToStr(taping) +
                      "\r\n\r\n\r\n";
    // The sections keep a fixed order: input records of detapers 1 to 3, then output records of
    // tapes 1 and 2. One unreadable file ends the method before DetapeLotSummary or the summary
    // file is changed.
    for (int d = 1; d <= 3; ++d)
        if (!ReadRecords(CDetape::InputRecordFile(lot, d), text)) return 0;
    text += "\r\n\r\n";
    for (int t = 1; t <= 2; ++t)
        if (!ReadRecords(OutputFile(lot, t, ".txt"), text)) return 0;
    // Kept before the write, so the text is available to CopyDetapeSummaryToOrvonet even if the
    // file cannot be written.
    DetapeLotSummary = text;
    try {
        rtl::WriteFileAtomic(rtl::NativePath(AnsiString(kDetapeFolder) + "\\" + name),
                             text + "\r\n");
    } catch (const Exception&) {
        return 0;
    }
    return 1;
}

int TfrmDetape::CopyDetapeSummaryToOrvonet()
{
    if (!EnsureFolder()) {
        vcl::Dialogs::MessageBox("Fail to create Detape directory!!", "Detape", vcl::MB_OK);
        return 0;
    }
    // The name is rebuilt from the current start time and lot, so the copy matches the summary
    // only while neither has changed since WriteEndLotDetapeSummary filled DetapeLotSummary.
    const AnsiString name = SummaryFile(objDetape[0]->LotStartTime, LotNumber());
    if (name.empty()) return 0;
    try {
        ForceDirectories("Orvonet");
        rtl::WriteFileAtomic(rtl::NativePath("Orvonet\\" + name), DetapeLotSummary);
    } catch (const Exception&) {
        return 0;
    }
    return 1;
}

std::vector<AnsiString> TfrmDetape::QMPieces(const AnsiString& text)
{
    // 4095 characters go as one piece, 5000 as 4096 and 904, and 8192 as exactly two with no empty
    // piece after them. Empty text would give one empty piece, but SendToQMHost stops before that.
    if (text.size() <= 4095) return {text};
    std::vector<AnsiString> pieces;
    for (std::size_t at = 0; at < text.size(); at += 4096) pieces.push_back(text.substr(at, 4096));
    return pieces;
}

bool TfrmDetape::SendToQMHost(const AnsiString& text)
{
    // Tester 1's link is shared with the hand-over thread's results: the summary goes through
    // its serialised sender, which neither purges its queues (a result in flight is kept) nor
    // lets another frame between the pieces.
    return Links.SendToTester1 && !text.empty() && Links.SendToTester1(QMPieces(text));
}

void TfrmDetape::PurgeDetapeFiles()
{
    if (!DirectoryExists(kDetapeFolder)) return;
    const AnsiString daysText = Links.PurgeDaysText ? Links.PurgeDaysText() : AnsiString();
    int days = 30;
    // A setting that is not a number falls back to 30; the value is set again because the failed
    // conversion may have changed it.
    if (!TryStrToInt(daysText, days)) days = 30;
    namespace fs = std::filesystem;
    // Errors come back in `ec` instead of being thrown, so a folder that cannot be listed simply
    // ends the purge.
    std::error_code ec;
    const TDateTime now = Now();
    for (fs::directory_iterator it(rtl::NativePath(kDetapeFolder), ec), end; !ec && it != end;
         it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        const AnsiString path = AnsiString(kDetapeFolder) + "\\" + it->path().filename().string();
        const TDateTime age = FileAge(path);
        if (age < 0) continue;
        // A TDateTime difference counts days and the cast drops the fraction: with a limit of 30,
        // a file 29.9 days old stays and one of 30.0 days goes. Names are not looked at, so logs,
        // summaries and taped lists age out alike.
        if (int(now - age) >= days) DeleteFile(path);
    }
}
