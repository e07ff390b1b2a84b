// The bin slip of one bag: its print file made from the summary template and sent raw to the
// slip printer, its reprint record, its database row through the bin slip's link (a row that
// does not go in waits in the lot's re-upload file for the next pass), and the purge of old
// local files. GUI thread only; every database use connects, works and disconnects at once.
#include "core/Base.h"
#include "dblink/BinBarcode.h"
#include "dblink/BinSlip.h"
#include "dbaccess/Quindle.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/DurableWrite.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Dialogs.h"

#include <algorithm>
#include <climits>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr const char* kReprintHeading =
    "LotNo\tGroupingNo\tRejectUnits\tBasePart\tTimeCreated\tMachineID\tHardBin\tQuantity\tBagNo\t"
    "DataMatrix\tQRCode\tPrnFilename\t";
constexpr const char* kReuploadHeading =
    "LotNo\tMachineID\tGroupingNo\tRejectUnits\tBasePart\tTimeCreated\tHardBin\tQuantity\tBagNo\t";
constexpr int kReprintFields = 12;

int Box(const AnsiString& text, const AnsiString& caption, int icon)
{
    return vcl::Dialogs::MessageBox(text, caption, vcl::MB_OK | icon);
}

// A decimal integer, -1 when the text is not one (or does not fit).
int DecimalOrMinusOne(const AnsiString& text)
{
    if (text.empty() || text.size() > 11) return -1;
    size_t i = text[0] == '-' ? 1 : 0;
    if (i == text.size()) return -1;
    long long v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return -1;
        v = v * 10 + (text[i] - '0');
    }
    if (text[0] == '-') v = -v;
    if (v < INT_MIN || v > INT_MAX) return -1;
    return int(v);
}

// Every line ends with "\r\n"; every field, the last included, is followed by a tab.
AnsiString Line(const std::vector<AnsiString>& fields)
{
    AnsiString line;
    for (const AnsiString& f : fields) line += f + "\t";
    return line;
}

std::vector<AnsiString> Lines(const std::string& body)
{
    std::vector<AnsiString> lines;
    size_t at = 0;
    while (at < body.size()) {
        size_t end = body.find('\n', at);
        if (end == std::string::npos) end = body.size();
        AnsiString line = body.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        at = end + 1;
    }
    return lines;
}

std::vector<AnsiString> ReadLines(const AnsiString& path)
{
    try {
        return Lines(rtl::ReadWholeFile(path));
    } catch (const std::exception&) {
        return {};
    }
}

void WriteLines(const AnsiString& path, const std::vector<AnsiString>& lines)
{
    std::string body;
    for (const AnsiString& l : lines) body += l + "\r\n";
    rtl::WriteFileAtomic(path, body);
}

std::vector<AnsiString> Fields(const AnsiString& line, int max)
{
    std::vector<AnsiString> fields;
    CBase().SplitTabSeparated(line, fields, max);
    return fields;
}

AnsiString Field(const std::vector<AnsiString>& fields, size_t i)
{
    return i < fields.size() ? fields[i] : AnsiString();
}

AnsiString ReuploadLine(const CBinSlip::BinSlipSqlInfo& r)
{
    return Line({r.LotNo, r.MachineID, r.GroupingNo, r.RejectUnits, r.BasePart, r.TimeCreated,
                 IntToStr(r.HardBin), IntToStr(r.Quantity), r.BagNo});
}

// A re-upload line's bag: every field but the slip's time (a slip printed again after a restart
// carries a new time for the same bag).
AnsiString BagOfLine(const AnsiString& line)
{
    std::vector<AnsiString> f = Fields(line, kReprintFields);
    if (f.size() > 5) f[5].clear();
    return Line(f);
}

// Each placeholder's every occurrence by its value, in one pass from the start: what a value
// brings in is never replaced again. At one place the names are tried in their order.
std::string FillPlaceholders(const std::string& body, const AnsiString* names,
                             const AnsiString* values, int count)
{
    std::string out;
    out.reserve(body.size());
    size_t at = 0;
    while (at < body.size()) {
        int hit = -1;
        for (int i = 0; i < count && hit < 0; ++i)
            if (!names[i].empty() && body.compare(at, names[i].size(), names[i]) == 0) hit = i;
        if (hit < 0) {
            out.push_back(body[at++]);
            continue;
        }
        out += CBinBarcode::EscapeField(values[hit]);
        at += names[hit].size();
    }
    return out;
}

}  // namespace

AnsiString CBinSlip::LocalSub(const AnsiString& sub) const
{
    return CBase().JoinPath(LocalFolder, sub);
}

void CBinSlip::ClearPlaceholderValues()
{
    for (AnsiString& v : PrnTemplateInfo) v.clear();
}

AnsiString CBinSlip::BuildBinSlipBarcodeText() const
{
    const auto& v = PrnTemplateInfo;
    return "BS." + v[0] + v[1] + ";" + v[3] + ";" + v[7] + ";" + v[8];
}

bool CBinSlip::MakeAndPrint(const AnsiString& folder, const AnsiString& fileName,
                            const std::function<void()>& delivered)
{
    BinSlipSummaryFileName.clear();
    lastSlipReachedPrinter_ = false;
    CBase base;
    bool copied = false;
    AnsiString path;
    try {
        copied = base.CopyBinSlipSummaryTemplate(LocalFolder, folder, fileName, path);
    } catch (const std::exception&) {
        // a print file name that is not a plain file name: nothing is written
    }
    if (!copied) {
        Box("Unable to copy the bin slip summary template !\nPlease check the file read-write "
            "permission in the related folder !",
            "Bin Slip Feature - Copy File", vcl::MB_ICONERROR);
        return false;
    }
    BinSlipSummaryFileName = path;
    SaveSettings(true);
    bool printed = false;
    try {
        rtl::WriteFileAtomic(path, FillPlaceholders(rtl::ReadWholeFile(path), PrnTemplate.data(),
                                                    PrnTemplateInfo.data(), Placeholders));
        printed =
            base.PrintRawFile(BinSlipBarcodePrinterName, path, &lastSlipReachedPrinter_, delivered);
    } catch (const std::exception&) {
    }
    if (!printed) {
        Box("Unable to print bin slip summary !\nPlease make sure the printer is online and ready "
            "before start to print !",
            "Bin Slip Feature - Print Bin Slip Summary", vcl::MB_ICONERROR);
        return false;
    }
    return true;
}

bool CBinSlip::PrintBinSlipSummary(const AnsiString& printFileName,
                                   const std::function<void()>& delivered)
{
    if (!MakeAndPrint(BinSlipPrnDirectory, printFileName, delivered)) return false;
    // The registry keeps the newest print file's path.
    BinSlipSummaryFileName.clear();
    return true;
}

bool CBinSlip::TestPrintBinSlip()
{
    auto& v = PrnTemplateInfo;
    v[0] = "D22154ES.30";
    v[1] = "7RG5UVB4@120";
    v[2] = "REJECT UNITS";
    v[3] = "DWA-MKR";
    v[4] = FormatDateTime("yyyy-mm-dd hh:nn", Now());
    v[5] = "MACHINE 1";
    v[6] = "128";
    v[7] = "51200";
    v[8] = "988";
    v[9] = BuildBinSlipBarcodeText();
    return MakeAndPrint(TestPrintPrnDirectory, "TestPrintBinSlip.prn");
}

void CBinSlip::AddBinSlipLabel(const AnsiString& printFileName)
{
    const auto& v = PrnTemplateInfo;
    // The data-matrix column holds the machine ID.
    SlipLabels.push_back(
        {v[0], v[1], v[2], v[3], v[10], v[5], v[6], v[7], v[8], v[5], v[9], printFileName});
}

void CBinSlip::AddBinSlipLabelFields(const std::vector<AnsiString>& f)
{
    SlipLabels.push_back({Field(f, 0), Field(f, 1), Field(f, 2), Field(f, 3), Field(f, 4),
                          Field(f, 5), Field(f, 6), Field(f, 7), Field(f, 8), Field(f, 9),
                          Field(f, 10), Field(f, 11)});
}

void CBinSlip::WriteReprintFile(const AnsiString& fileName)
{
    if (SlipLabels.empty()) return;
    const AnsiString folder = LocalSub(BinSlipReprintDirectory);
    ForceDirectories(folder);
    std::vector<AnsiString> lines{kReprintHeading};
    for (const BinSlipLabel& l : SlipLabels)
        lines.push_back(
            Line({l.LotNo, l.GroupingNo, l.RejectUnits, l.BasePart, l.TimeCreated, l.MachineID,
                  l.HardBin, l.Quantity, l.BagNo, l.DataMatrix, l.QRCode, l.PrnFilename}));
    WriteLines(CBase().JoinPath(folder, rtl::SafeFileName(fileName)), lines);
    BinSlipReprintFilename = fileName;
    SaveSettings(true);
}

void CBinSlip::LoadReprintFile()
{
    const AnsiString folder = LocalSub(BinSlipReprintDirectory);
    ForceDirectories(folder);
    AnsiString path;
    try {
        path = CBase().JoinPath(folder, rtl::SafeFileName(BinSlipReprintFilename));
    } catch (const std::exception&) {
        return;  // a stored name that is not a plain file name reads nothing
    }
    if (!FileExists(path)) rtl::WriteFileAtomic(path, "");
    const std::vector<AnsiString> lines = ReadLines(path);
    if (lines.size() <= 1) return;
    SlipLabels.clear();
    for (size_t i = 1; i < lines.size(); ++i)
        AddBinSlipLabelFields(Fields(lines[i], kReprintFields));
}

AnsiString CBinSlip::ReprintPrnPath(const AnsiString& prnFilename) const
{
    try {
        return CBase().JoinPath(LocalSub(BinSlipPrnDirectory), rtl::SafeFileName(prnFilename));
    } catch (const std::exception&) {
        return "";
    }
}

CBinSlip::BinSlipSqlInfo CBinSlip::GetSqlInfo() const
{
    const auto& v = PrnTemplateInfo;
    BinSlipSqlInfo r;
    r.LotNo = v[0];
    r.MachineID = v[5];
    r.GroupingNo = v[1];
    r.RejectUnits = v[2];
    r.BasePart = v[3];
    r.TimeCreated = v[10];
    r.BagNo = v[8];
    r.HardBin = DecimalOrMinusOne(v[6]);
    r.Quantity = DecimalOrMinusOne(v[7]);
    return r;
}

void CBinSlip::ToDllRecord(const BinSlipSqlInfo& info, BinSlipDllRecord& record)
{
    record.LotNo = info.LotNo.c_str();
    record.MachineID = info.MachineID.c_str();
    record.GroupingNo = info.GroupingNo.c_str();
    record.RejectUnits = info.RejectUnits.c_str();
    record.BasePart = info.BasePart.c_str();
    record.TimeCreated = info.TimeCreated.c_str();
    record.HardBin = info.HardBin;
    record.Quantity = info.Quantity;
    record.BagNo = info.BagNo.c_str();
}

int CBinSlip::ConnectSqlServer()
{
    const int result = sql_.ConnectWithLogin(sql_.Login());
    if (result != 0) {
        // The link's SQL text masks the password; an unset login says so in its status text.
        Log("Fail To Connect Sql Server. Error Code: " + IntToStr(result) +
            "\nSql Query: " + sql_.GetSqlText() +
            (result == CSqlServerManager::NoLogin ? "\n" + sql_.GetStatusText() : AnsiString()));
    }
    return result;
}

int CBinSlip::UploadBinSlipRecord(const BinSlipDllRecord& record)
{
    const int result = sql_.InsertBinSlipRecord(CSqlServerManager::BinSlipTable, record);
    if (result == 200) {
        // The server keeps each slip's row: a row sent again is a second row.
        rtl::durable::Sent("database", "BinSlipInfo " +
                                           std::string(record.LotNo ? record.LotNo : "") + " bag " +
                                           std::string(record.BagNo ? record.BagNo : ""));
        Log("Sql Query: " + sql_.GetSqlText() + "  Status: 200");
    } else {
        Log("Fail To Insert New Data To Sql Server. Error Code: " + IntToStr(result) +
            "\nSql Query: " + sql_.GetSqlText());
    }
    return result;
}

void CBinSlip::DisconnectSqlServer() { sql_.DisconnectDatabase(); }

int CBinSlip::StoreOnce(const BinSlipSqlInfo& info)
{
    BinSlipDllRecord record{};
    ToDllRecord(info, record);
    // A kill after the server took a row and before its line left the re-upload file leaves the
    // line: the server is asked first, so that sending it again stores nothing twice.
    const int found = sql_.FindBinSlipRecord(CSqlServerManager::BinSlipTable, record);
    if (found == 200) {
        Log("Sql Data Already Stored, Not Inserted Again: " + ReuploadLine(info));
        return 200;
    }
    if (found != 103) {
        Log("Fail To Look Up Sql Data. Error Code: " + IntToStr(found) +
            "\nSql Query: " + sql_.GetSqlText());
        return found;
    }
    return UploadBinSlipRecord(record);
}

int CBinSlip::InsertAndTell(const BinSlipSqlInfo& info)
{
    const int connected = ConnectSqlServer();
    const int inserted = connected == 0 ? StoreOnce(info) : connected;
    DisconnectSqlServer();
    if (inserted == 200) return inserted;
    if (connected != 0)
        Box("Fail To Connect To Sql Server.", "Connect Sql Server", vcl::MB_ICONWARNING);
    else
        Box("Fail To Insert Data Into Sql Server.", "Insert New Records", vcl::MB_ICONWARNING);
    return inserted;
}

int CBinSlip::SaveBinSlipToDatabase(const BinSlipSqlInfo& info)
{
    const int inserted = InsertAndTell(info);
    if (inserted != 200) QueueRecord(info);
    return inserted;
}

AnsiString CBinSlip::ReuploadPath() const
{
    return CBase().JoinPath(LocalSub(BinSlipReuploadDirectory),
                            rtl::SafeFileName(BinSlipReuploadFilename));
}

bool CBinSlip::QueueRecord(const BinSlipSqlInfo& info)
{
    const AnsiString bag = BagOfLine(ReuploadLine(info));
    try {
        const std::vector<AnsiString> lines = ReadLines(ReuploadPath());
        for (size_t i = 1; i < lines.size(); ++i)
            if (BagOfLine(lines[i]) == bag) return true;  // queued before a restart
    } catch (const std::exception&) {
        // a file name that is no plain name: WriteReuploadFile says so below
    }
    for (const BinSlipSqlInfo& p : PendingRecords)
        if (BagOfLine(ReuploadLine(p)) == bag) return true;
    PendingRecords.push_back(info);
    try {
        WriteReuploadFile(BinSlipReuploadFilename);
        return true;
    } catch (const std::exception&) {
        Log("Fail To Write Reupload File : " + BinSlipReuploadFilename);
        return false;
    }
}

CBinSlip::BinSlipSqlInfo CBinSlip::QueuedRecord(const BinSlipSqlInfo& info, bool* queued) const
{
    const AnsiString bag = BagOfLine(ReuploadLine(info));
    if (queued) *queued = true;
    try {
        const std::vector<AnsiString> lines = ReadLines(ReuploadPath());
        for (size_t i = 1; i < lines.size(); ++i)
            if (BagOfLine(lines[i]) == bag) return RecordOfFields(Fields(lines[i], kReprintFields));
    } catch (const std::exception&) {
        // a file name that is no plain name holds nothing
    }
    for (const BinSlipSqlInfo& p : PendingRecords)
        if (BagOfLine(ReuploadLine(p)) == bag) return p;
    if (queued) *queued = false;
    return info;
}

void CBinSlip::DropQueuedRecord(const BinSlipSqlInfo& info)
{
    const AnsiString bag = BagOfLine(ReuploadLine(info));
    PendingRecords.erase(std::remove_if(PendingRecords.begin(), PendingRecords.end(),
                                        [&bag](const BinSlipSqlInfo& p) {
                                            return BagOfLine(ReuploadLine(p)) == bag;
                                        }),
                         PendingRecords.end());
    try {
        const AnsiString path = ReuploadPath();
        std::vector<AnsiString> lines = ReadLines(path);
        if (lines.empty()) return;
        const auto kept =
            std::remove_if(lines.begin() + 1, lines.end(),
                           [&bag](const AnsiString& l) { return BagOfLine(l) == bag; });
        if (kept == lines.end()) return;
        lines.erase(kept, lines.end());
        if (lines.size() <= 1)
            DeleteFile(path);
        else
            WriteLines(path, lines);
    } catch (const std::exception&) {
        // the row stays in the file: the next pass sends it again
        Log("Fail To Write Reupload File : " + BinSlipReuploadFilename);
    }
}

int CBinSlip::SendQueuedRecord(const BinSlipSqlInfo& info)
{
    // The bag's row as queued (a slip printed again after a restart carries a later time): the
    // line the file holds is the one stored, so a pass after a kill finds it on the server.
    const BinSlipSqlInfo row = QueuedRecord(info);
    const int inserted = InsertAndTell(row);
    if (inserted == 200) DropQueuedRecord(row);
    return inserted;
}

void CBinSlip::WriteReuploadFile(const AnsiString& fileName)
{
    if (PendingRecords.empty()) return;
    const AnsiString folder = LocalSub(BinSlipReuploadDirectory);
    ForceDirectories(folder);
    const AnsiString path = CBase().JoinPath(folder, rtl::SafeFileName(fileName));
    // What the file already holds stays (rows written before a restart are no longer in the
    // list); each pending row is added unless the file holds it already.
    std::vector<AnsiString> onDisk = ReadLines(path);
    if (!onDisk.empty()) onDisk.erase(onDisk.begin());
    std::vector<AnsiString> lines{kReuploadHeading};
    lines.insert(lines.end(), onDisk.begin(), onDisk.end());
    for (const BinSlipSqlInfo& r : PendingRecords) {
        const AnsiString line = ReuploadLine(r);
        const auto found = std::find(onDisk.begin(), onDisk.end(), line);
        if (found != onDisk.end())
            onDisk.erase(found);
        else
            lines.push_back(line);
    }
    WriteLines(path, lines);
    BinSlipReuploadFilename = fileName;
    SaveSettings(true);
}

CBinSlip::BinSlipSqlInfo CBinSlip::RecordOfFields(const std::vector<AnsiString>& f)
{
    BinSlipSqlInfo r;
    r.LotNo = Field(f, 0);
    r.MachineID = Field(f, 1);
    r.GroupingNo = Field(f, 2);
    r.RejectUnits = Field(f, 3);
    r.BasePart = Field(f, 4);
    r.TimeCreated = Field(f, 5);
    r.HardBin = DecimalOrMinusOne(Field(f, 6));
    r.Quantity = DecimalOrMinusOne(Field(f, 7));
    r.BagNo = Field(f, 8);
    return r;
}

bool CBinSlip::ReuploadRecordFields(const std::vector<AnsiString>& f)
{
    const BinSlipSqlInfo r = RecordOfFields(f);
    const bool stored = ConnectSqlServer() == 0 && StoreOnce(r) == 200;
    DisconnectSqlServer();
    if (stored) {
        // A row sent from its file is no longer pending: a later failure does not write it again.
        const AnsiString line = ReuploadLine(r);
        const auto found =
            std::find_if(PendingRecords.begin(), PendingRecords.end(),
                         [&line](const BinSlipSqlInfo& p) { return ReuploadLine(p) == line; });
        if (found != PendingRecords.end()) PendingRecords.erase(found);
    }
    return stored;
}

bool CBinSlip::ReuploadFile(const AnsiString& fileName)
{
    const AnsiString folder = LocalSub(BinSlipReuploadDirectory);
    AnsiString path;
    try {
        path = CBase().JoinPath(folder, rtl::SafeFileName(fileName));
    } catch (const std::exception&) {
        return false;
    }
    if (!FileExists(path)) return false;
    const std::vector<AnsiString> lines = ReadLines(path);
    // A file holding no record has nothing left to send.
    if (lines.size() <= 1) {
        DeleteFile(path);
        return true;
    }
    // Each line leaves the file as soon as the server has its row, so that a kill inside the
    // pass leaves only the lines still to send (and the one in hand, which the server is asked
    // about before it is sent again).
    bool all = true;
    std::vector<AnsiString> left = lines;
    size_t at = 1;
    for (size_t i = 1; i < lines.size(); ++i) {
        if (!ReuploadRecordFields(Fields(lines[i], kReprintFields))) {
            all = false;
            ++at;
            continue;
        }
        left.erase(left.begin() + std::ptrdiff_t(at));
        try {
            if (left.size() <= 1)
                DeleteFile(path);
            else
                WriteLines(path, left);
        } catch (const std::exception&) {
            // the line stays: the next pass finds its row on the server and drops it then
        }
    }
    return all;
}

void CBinSlip::ReuploadPendingRecords()
{
    const AnsiString folder = LocalSub(BinSlipReuploadDirectory);
    if (!DirectoryExists(folder)) return;
    std::vector<AnsiString> names;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(rtl::NativePath(folder), ec))
        if (e.is_regular_file() && e.path().extension() == ".txt")
            names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    for (const AnsiString& name : names) {
        if (ReuploadFile(name))
            Log("Reupload Sql Data. File : " + name);
        else
            Box("Fail To Reupload Data Into Sql Server.", "Reupload Sql Data", vcl::MB_ICONWARNING);
    }
}

void CBinSlip::PurgeOldRecords()
{
    // 0 days would take the lot's own reprint file and grouping copies: nothing is purged.
    if (RecordsPurgeDay <= 0) return;
    CBase base;
    for (const AnsiString& folder :
         {LocalFolder, LocalSub(BinSlipPrnDirectory), LocalSub(BinSlipReprintDirectory)}) {
        try {
            ForceDirectories(LogFolder);
            base.AutoDeleteOldFiles(folder, RecordsPurgeDay, LogFolder);
        } catch (const std::exception&) {
            // a log line that cannot be written never stops the end of the lot
        }
    }
}

void CBinSlip::ResetForNewLot(int machineType)
{
    TestGroupingFilename = CSqlServerManager::TestGroupingFile;
    BinSlipReprintFilename = "BinSlipReprint.txt";
    BinSlipReuploadFilename = "BinSlipReupload.txt";
    BinSlipTimerCounter = 0;
    TestGroupingSize = 0;
    TimerOnOff = false;
    ClearTestMappedBins();
    ResetTestRangeBinNaming(machineType);
    ClearPlaceholderValues();
}

void CBinSlip::StartNewLot(int machineType, const AnsiString& lotNo, const AnsiString& timeStamp)
{
    ResetForNewLot(machineType);
    SetBinSlipTimerCounter(0);
    SetTimerOnOff(true);
    ClearRejectGrouping(machineType);
    ApplyRejectGrouping(machineType);
    ClearOtherGrouping();
    ApplyOtherGrouping();
    SlipLabels.clear();
    PendingRecords.clear();
    const AnsiString name = lotNo + "_" + timeStamp + ".txt";
    SetBinSlipReprintFilename(name);
    SetBinSlipReuploadFilename(name);
    SaveSettings(true);
}

void CBinSlip::EndLot()
{
    PurgeOldRecords();
    SetBinSlipTimerCounter(0);
    SetTimerOnOff(false);
    ReuploadPendingRecords();
}

bool CBinSlip::LoadTestGrouping(const AnsiString& fileName)
{
    return InitialiseTestGrouping(fileName);
}

void CBinSlip::ApplyLoadedTestGrouping(int machineType)
{
    // The mapped bins come from the captions before the test bins get their default labels.
    ClearTestMappedBins();
    MapTestGroupingToSorterBins();
    ResetTestRangeBinNaming(machineType);
    ApplyTestGrouping(machineType);
    ClearHighYieldBinGrouping();
    ApplyTestGroupingToHighYieldBins();
}
