#include "links/vision/BinDataLogger.h"

#include "platform/registry/Registry.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Threads.h"

#include <dirent.h>

#include <cmath>
#include <fstream>

namespace {

const char* const kDatalog = "Datalog\\";

bool EndsWithEndMark(const AnsiString& path)
{
    std::ifstream in(rtl::NativePath(path), std::ios::binary | std::ios::ate);
    if (!in) return false;
    const std::streamoff size = in.tellg();
    if (size < 5) return false;
    in.seekg(size - 5);
    char tail[5];
    in.read(tail, 5);
    return in && AnsiString(tail, 5) == "*END*";
}

}  // namespace

CBinDataLogger::CBinDataLogger(Texts texts, vcl::TRichEdit* summary)
    : FTexts(std::move(texts)), FSummary(summary)
{
    SampleSize = static_cast<unsigned short>(FTexts.defaultSampleSize);
}

void CBinDataLogger::Start()
{
    if (!DirectoryExists(kDatalog) && !ForceDirectories(kDatalog))
        vcl::Dialogs::MessageBox("Fail to create Datalog directory !!", FTexts.folderCaption,
                                 vcl::MB_OK | vcl::MB_ICONERROR);
    if (!DirectoryExists(FTexts.baseFolder) && !ForceDirectories(FTexts.baseFolder))
        vcl::Dialogs::MessageBox(FTexts.folderFailure, FTexts.folderCaption,
                                 vcl::MB_OK | vcl::MB_ICONERROR);
    LoadSettings();
    {
        // A lot is open when its file has not been ended yet: after a restart the units go on
        // into the same file.
        std::lock_guard<std::mutex> lock(FLock);
        FLotOpen = !FDatalogFileName.empty() && !EndsWithEndMark(DatalogPath());
    }
    FThread = std::thread([this] { Loop(); });
}

void CBinDataLogger::Stop()
{
    *FAlive = false;
    {
        std::lock_guard<rtl::PiMutex> lock(FQueueLock);
        FStop = true;
    }
    FQueueChanged.notify_all();
    if (FThread.joinable()) FThread.join();
}

CBinDataLogger::~CBinDataLogger()
{
    Stop();
    std::lock_guard<std::mutex> lock(FLock);
    CloseLocked();
    SaveLocked();
}

AnsiString CBinDataLogger::StationPath() const
{
    return FTexts.baseFolder + FTexts.stationFolder + "\\";
}

AnsiString CBinDataLogger::DatalogPath() const { return StationPath() + FDatalogFileName; }

AnsiString CBinDataLogger::LotID() const
{
    std::lock_guard<std::mutex> lock(FLock);
    return FLotID;
}

AnsiString CBinDataLogger::DatalogFileName() const
{
    std::lock_guard<std::mutex> lock(FLock);
    return FDatalogFileName;
}

long CBinDataLogger::SamplingCounter() const
{
    std::lock_guard<std::mutex> lock(FLock);
    return FSamplingCounter;
}

bool CBinDataLogger::LotOpen() const
{
    std::lock_guard<std::mutex> lock(FLock);
    return FLotOpen;
}

void CBinDataLogger::SetActivated(bool on)
{
    if (FActivated.exchange(on) != on) SaveSettings();
}

// ---------------------------------------------------------------------------------------------
// Settings

bool CBinDataLogger::LoadSettings()
{
    std::lock_guard<std::mutex> lock(FLock);
    try {
        TRegistry reg;
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        if (!reg.OpenKey(FTexts.registryKey, true)) return false;
        const auto b = [&](const AnsiString& name, bool value) {
            if (reg.ValueExists(name)) return reg.ReadBool(name);
            reg.WriteBool(name, value);
            return value;
        };
        const auto i = [&](const AnsiString& name, long value) {
            if (reg.ValueExists(name)) return long(reg.ReadInteger(name));
            reg.WriteInteger(name, int(value));
            return value;
        };
        const auto s = [&](const AnsiString& name, const AnsiString& value) {
            if (reg.ValueExists(name)) return reg.ReadString(name);
            reg.WriteString(name, value);
            return value;
        };
        FActivated = b(FTexts.activatedName, FActivated);
        RecordPurge = short(i("RecordPurge", RecordPurge));
        FSamplingCounter = i("SamplingCounter", FSamplingCounter);
        SampleSize = static_cast<unsigned short>(i("SampleSize", SampleSize));
        FLotID = s("LotID", FLotID);
        FDatalogFileName = s("DatalogFileName", FDatalogFileName);
        ServerUploadPath = s(FTexts.uploadPathName, ServerUploadPath);
        BitsResultDisplay = short(i(FTexts.bitsName, BitsResultDisplay));
        ExtraSettings(false, reg);
        reg.CloseKey();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool CBinDataLogger::SaveLocked()
{
    try {
        TRegistry reg;
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        if (!reg.OpenKey(FTexts.registryKey, true)) return false;
        reg.WriteBool(FTexts.activatedName, FActivated);
        reg.WriteInteger("RecordPurge", RecordPurge);
        reg.WriteInteger("SamplingCounter", int(FSamplingCounter));
        reg.WriteInteger("SampleSize", SampleSize);
        reg.WriteString("LotID", FLotID);
        reg.WriteString("DatalogFileName", FDatalogFileName);
        reg.WriteString(FTexts.uploadPathName, ServerUploadPath);
        reg.WriteInteger(FTexts.bitsName, BitsResultDisplay);
        ExtraSettings(true, reg);
        reg.CloseKey();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool CBinDataLogger::SaveSettings()
{
    std::lock_guard<std::mutex> lock(FLock);
    return SaveLocked();
}

// ---------------------------------------------------------------------------------------------
// Folders and files

bool CBinDataLogger::EnsureFolders()
{
    const struct {
        AnsiString dir, failure;
    } folders[] = {{kDatalog, "Fail to create Datalog directory !!"},
                   {FTexts.baseFolder, FTexts.folderFailure},
                   {StationPath(), FTexts.folderFailure}};
    for (const auto& f : folders) {
        if (DirectoryExists(f.dir) || ForceDirectories(f.dir)) continue;
        vcl::Dialogs::MessageBox(f.failure, FTexts.folderCaption, vcl::MB_OK | vcl::MB_ICONERROR);
        return false;
    }
    return true;
}

void CBinDataLogger::PurgeOldFiles()
{
    if (FTexts.baseFolder.empty() || !DirectoryExists(FTexts.baseFolder)) return;
    const AnsiString folder = StationPath();
    DIR* dir = ::opendir(rtl::NativePath(folder).c_str());
    if (!dir) return;
    std::vector<AnsiString> old;
    const TDateTime now = Now();
    while (const dirent* e = ::readdir(dir)) {
        const AnsiString name = e->d_name;
        if (name.size() < 4 || UpperCase(name.substr(name.size() - 4)) != ".TXT") continue;
        const TDateTime age = FileAge(folder + name);
        if (age < 0) continue;
        if (std::floor(now - age) >= RecordPurge) old.push_back(folder + name);
    }
    ::closedir(dir);
    for (const AnsiString& path : old) DeleteFile(path);
}

bool CBinDataLogger::OpenLocked()
{
    if (FFile) return true;
    // Held while open: no other program opens the datalog until CloseFile or the lot's end.
    FFile = rtl::OpenHeld(DatalogPath());
    return FFile != nullptr;
}

bool CBinDataLogger::AppendLocked(const AnsiString& text)
{
    if (!OpenLocked()) return false;
    const bool ok = std::fwrite(text.data(), 1, text.size(), FFile) == text.size();
    return std::fflush(FFile) == 0 && ok;
}

void CBinDataLogger::CloseLocked()
{
    if (FFile) std::fclose(FFile);
    FFile = nullptr;
}

void CBinDataLogger::CloseFile()
{
    Flush();
    std::lock_guard<std::mutex> lock(FLock);
    CloseLocked();
}

bool CBinDataLogger::WriteText(const AnsiString& text)
{
    std::lock_guard<std::mutex> lock(FLock);
    if (FDatalogFileName.empty()) return false;
    return AppendLocked(text);
}

bool CBinDataLogger::IsBeyondSample() const
{
    return SampleSize != 0 && long(SampleSize) < FSamplingCounter;
}

// ---------------------------------------------------------------------------------------------
// Lot

bool CBinDataLogger::BeginLot(const AnsiString& lotNumber, TDateTime startTime,
                              const AnsiString& header)
{
    try {
        rtl::SafeFileName(lotNumber);
    } catch (const std::exception&) {
        vcl::Dialogs::MessageBox("The lot number \"" + lotNumber +
                                     "\" cannot name a datalog file. No datalog is written.",
                                 FTexts.folderCaption, vcl::MB_OK | vcl::MB_ICONERROR);
        return false;
    }
    if (!EnsureFolders()) return false;
    PurgeOldFiles();
    Flush();
    std::lock_guard<std::mutex> lock(FLock);
    CloseLocked();
    FSamplingCounter = 0;
    FLotID = lotNumber;
    FDatalogFileName = lotNumber + "_" + FormatDateTime("yyyymmddhhnnss", startTime) + ".txt";
    FLotOpen = true;
    SaveLocked();
    return AppendLocked(header);
}

bool CBinDataLogger::EndLot()
{
    Flush();
    {
        std::lock_guard<std::mutex> lock(FLock);
        if (!FDatalogFileName.empty()) AppendLocked("*END*");
        FLotOpen = false;
        CloseLocked();
    }
    const bool uploaded = UploadDatalog();
    SaveSettings();
    return uploaded;
}

bool CBinDataLogger::UploadDatalog()
{
    if (!EnsureFolders()) return false;
    AnsiString from, to;
    {
        std::lock_guard<std::mutex> lock(FLock);
        if (ServerUploadPath.empty() || FDatalogFileName.empty()) return true;
        from = DatalogPath();
        to = ServerUploadPath + FDatalogFileName;
    }
    // The copy lands under a temporary name and is renamed: the server never sees half a file.
    const bool ok = CopyFile(from, to, false);
    if (!ok)
        vcl::Dialogs::MessageBox(FTexts.uploadFailure, FTexts.uploadCaption,
                                 vcl::MB_OK | vcl::MB_ICONERROR);
    AddUploadHistory(ok);
    return ok;
}

void CBinDataLogger::AddUploadHistory(bool success)
{
    if (!DirectoryExists(kDatalog) && !ForceDirectories(kDatalog))
        vcl::Dialogs::MessageBox("Fail to create Datalog directory !!", FTexts.folderCaption,
                                 vcl::MB_OK | vcl::MB_ICONERROR);
    if (!DirectoryExists(FTexts.baseFolder) && !ForceDirectories(FTexts.baseFolder))
        vcl::Dialogs::MessageBox(FTexts.folderFailure, FTexts.folderCaption,
                                 vcl::MB_OK | vcl::MB_ICONERROR);
    const TDateTime now = Now();
    const AnsiString line = DateToStr(now) + " " + TimeToStr(now) +
                            "@# : " + (success ? "Success" : "Fail") + " to upload current (" +
                            DatalogFileName() + FTexts.historyWhat;
    std::ofstream out(rtl::NativePath(FTexts.baseFolder + "UploadHistory.log"),
                      std::ios::binary | std::ios::app);
    if (out) out << line << "\r\n";
}

// ---------------------------------------------------------------------------------------------
// Units

bool CBinDataLogger::PostUnit(int a, int b, const AnsiString& extra)
{
    const TDateTime stamp = Now();
    {
        std::lock_guard<rtl::PiMutex> lock(FQueueLock);
        if (FStop || FQueue.size() >= MaxQueuedUnits) {
            ++FUnitsRefused;
            return false;
        }
        FQueue.push_back({stamp, a, b, extra});
        ++FPosted;
    }
    FQueueChanged.notify_all();
    return true;
}

void CBinDataLogger::Flush()
{
    std::unique_lock<rtl::PiMutex> lock(FQueueLock);
    const std::uint64_t target = FPosted;
    FQueueChanged.wait(lock, [&] { return FDone >= target || FStop; });
}

void CBinDataLogger::Loop()
{
    std::unique_lock<rtl::PiMutex> lock(FQueueLock);
    for (;;) {
        FQueueChanged.wait(lock, [&] { return FStop || !FQueue.empty(); });
        if (FQueue.empty()) return;  // stopping, everything written
        Unit unit = std::move(FQueue.front());
        FQueue.pop_front();
        lock.unlock();
        Write(unit);
        lock.lock();
        ++FDone;
        FQueueChanged.notify_all();
    }
}

void CBinDataLogger::Write(const Unit& unit)
{
    AnsiString line;
    {
        std::lock_guard<std::mutex> lock(FLock);
        if (!FLotOpen) {
            ++FUnitsWithoutLot;
            line = UnitLine(unit.stamp, 0, unit.a, unit.b, unit.extra);
        } else {
            ++FSamplingCounter;
            SaveLocked();
            line = UnitLine(unit.stamp, FSamplingCounter, unit.a, unit.b, unit.extra);
            if (!IsBeyondSample()) AppendLocked(line + "\r\n");
        }
    }
    PostSummary(SummaryLine(unit.stamp, line));
}

void CBinDataLogger::PostSummary(AnsiString line)
{
    if (!FSummary) return;
    {
        std::lock_guard<std::mutex> lock(FSummaryLock);
        FSummaryPending.push_back(std::move(line));
        // Only the lines the window keeps are worth carrying.
        if (FSummaryPending.size() > std::size_t(SummaryLines + 1))
            FSummaryPending.erase(FSummaryPending.begin());
    }
    vcl::QueueOnce("binlogger-" + FTexts.registryKey, [this, alive = FAlive] {
        if (*alive) DrainSummary();
    });
}

void CBinDataLogger::DrainSummary()
{
    std::vector<AnsiString> lines;
    {
        std::lock_guard<std::mutex> lock(FSummaryLock);
        lines.swap(FSummaryPending);
    }
    vcl::TStrings& shown = *FSummary->Lines();
    for (const AnsiString& line : lines) {
        while (shown.Count() > SummaryLines) shown.Delete(shown.Count() - 1);
        shown.Insert(0, line);
    }
}

// ---------------------------------------------------------------------------------------------
// Test-bin logger

namespace {

CBinDataLogger::Texts TestTexts(short testerNo)
{
    CBinDataLogger::Texts t;
    t.baseFolder = "Datalog\\TestDatalog\\";
    t.stationFolder = "Test" + IntToStr(testerNo);
    t.registryKey = "\\Software\\Velmarke\\Kavron\\TestBinDataLogger\\Test" + IntToStr(testerNo);
    t.activatedName = "ActivateTestBinDataLogger";
    t.uploadPathName = "TestDatalogServerUploadPath";
    t.bitsName = "TestBitsResultDisplay";
    t.folderCaption = "Test Datalog";
    t.folderFailure = "Fail to create Test Datalog directory !!";
    t.uploadCaption = "Test Bin Summary Logger";
    t.uploadFailure =
        "Fail to upload Test Bin Datalog Report to Server Path !\r\nPlease check network path is "
        "accessible or folder is allow to write in before TH upload process !";
    t.historyWhat = ") Test Bin Summary Report to Server Path !";
    t.defaultSampleSize = 1000;
    return t;
}

CBinDataLogger::Texts VisionTexts(short visionNo)
{
    CBinDataLogger::Texts t;
    t.baseFolder = "Datalog\\VisionDatalog\\";
    t.stationFolder = "Vision" + IntToStr(visionNo);
    t.registryKey =
        "\\Software\\Velmarke\\Kavron\\VisionBinDataLogger\\Vision" + IntToStr(visionNo);
    t.activatedName = "ActivateVisionBinDataLogger";
    t.uploadPathName = "VisionDatalogServerUploadPath";
    t.bitsName = "VisionBitsResultDisplay";
    t.folderCaption = "Vision Datalog";
    t.folderFailure = "Fail to create Vision Datalog directory !!";
    t.uploadCaption = "Vision Bin Summary Logger";
    t.uploadFailure =
        "Fail to upload Vision Bin Datalog Report to Server Path !\r\nPlease check network path is "
        "accessible or folder is allow to write in before TH upload process !";
    t.historyWhat = ") Vision Bin Summary Report to Server Path !";
    t.defaultSampleSize = 0;
    return t;
}

const char* const kStamp = "yyyy-mm-dd hh:nn:ss.zzz";

}  // namespace

CTestBinDataLogger::CTestBinDataLogger(short testerNo, vcl::TRichEdit* summary)
    : CBinDataLogger(TestTexts(testerNo), summary), TesterNo(testerNo)
{
    Start();
}

CTestBinDataLogger::~CTestBinDataLogger() { Stop(); }

bool CTestBinDataLogger::StartLot(const AnsiString& machineId, const AnsiString& lotNumber,
                                  TDateTime startTime, const AnsiString& basePart,
                                  const AnsiString& programName)
{
    const AnsiString header =
        "Machine ID: " + machineId + "\r\nLot Number: " + lotNumber +
        "\r\nPart Number: " + programName + "\r\nDevice: " + basePart +
        "\r\nStart Time: " + FormatDateTime("dd/mm/yyyy hh:nn:ss AM/PM", startTime) + "\r\nTest " +
        IntToStr(TesterNo) + " Bin Result List: \r\n";
    return BeginLot(lotNumber, startTime, header);
}

bool CTestBinDataLogger::LogUnit(std::int32_t unitId, std::int16_t binResult,
                                 const AnsiString& extra)
{
    return PostUnit(int(unitId), int(binResult), extra);
}

void CTestBinDataLogger::SetSampleSize(unsigned short size) { StoreAndSave(SampleSize, size); }

void CTestBinDataLogger::SetBitsResultDisplay(short display)
{
    StoreAndSave(BitsResultDisplay, display);
}

AnsiString CTestBinDataLogger::FormatSignalBits(unsigned value, bool sixteen)
{
    AnsiString bits;
    for (int bit = sixteen ? 15 : 7; bit >= 0; --bit) bits.push_back(value >> bit & 1 ? '1' : '0');
    return bits;
}

AnsiString CTestBinDataLogger::UnitLine(TDateTime stamp, long counter, int a, int b,
                                        const AnsiString& extra) const
{
    return FormatDateTime(kStamp, stamp) + ", No: " + IntToStr(counter) +
           ", UnitID: " + IntToStr(std::int32_t(a)) +
           ", Tester Signal Received: " + FormatSignalBits(unsigned(b) & 0xFFFF, false) +
           ", Test Bin Result: " + IntToStr(std::int16_t(b)) + extra;
}

AnsiString CTestBinDataLogger::SummaryLine(TDateTime stamp, const AnsiString& unitLine) const
{
    return DateToStr(stamp) + " " + TimeToStr(stamp) + " | Test" + IntToStr(TesterNo) +
           " Data: " + unitLine;
}

// ---------------------------------------------------------------------------------------------
// Vision-bin logger

CVisionBinDataLogger::CVisionBinDataLogger(short visionNo, vcl::TRichEdit* summary)
    : CBinDataLogger(VisionTexts(visionNo), summary), VisionNo(visionNo)
{
    Start();
}

CVisionBinDataLogger::~CVisionBinDataLogger()
{
    Stop();
    SaveSettings();  // with the vision's own values, while they exist
}

void CVisionBinDataLogger::ExtraSettings(bool write, registry::TRegistry& reg)
{
    AnsiString* const values[] = {&VisionStation, &Criteria1VariableName, &Criteria2VariableName,
                                  &Criteria3VariableName};
    const char* const names[] = {"VisionStation", "Criteria1VariableName", "Criteria2VariableName",
                                 "Criteria3VariableName"};
    for (int i = 0; i < 4; ++i) {
        if (write || !reg.ValueExists(names[i]))
            reg.WriteString(names[i], *values[i]);
        else
            *values[i] = reg.ReadString(names[i]);
    }
}

bool CVisionBinDataLogger::StartLot(const AnsiString& machineId, const AnsiString& lotNumber,
                                    const AnsiString& basePart, const AnsiString& programName)
{
    AnsiString station;
    {
        std::lock_guard<std::mutex> lock(FLock);
        station = VisionStation;
    }
    const AnsiString header =
        "Machine ID: " + machineId + "\r\nLot Number: " + lotNumber +
        "\r\nPart Number: " + programName + "\r\nBase Part: " + basePart +
        "\r\nStart Time: " + FormatDateTime("dd/mm/yyyy hh:nn:ss AM/PM", Now()) +
        "\r\nVision ID: " + IntToStr(VisionNo) + "\r\nStation Name: " + station +
        "\r\nBin Result List: \r\n";
    return BeginLot(lotNumber, Now(), header);
}

bool CVisionBinDataLogger::LogUnit(std::int16_t finalResult, std::int16_t criteria1Result,
                                   const AnsiString& extra)
{
    return PostUnit(finalResult, criteria1Result, extra);
}

void CVisionBinDataLogger::SetVisionStation(const AnsiString& name)
{
    StoreAndSave(VisionStation, name);
}

AnsiString CVisionBinDataLogger::UnitLine(TDateTime stamp, long counter, int a, int b,
                                          const AnsiString& extra) const
{
    AnsiString line = FormatDateTime(kStamp, stamp) + " | Vision ID: " + IntToStr(VisionNo) +
                      ", Station Name: " + VisionStation + ", No: " + IntToStr(counter) +
                      ", Final Result: " + (a == 1 ? "Pass" : "Fail");
    if (!Criteria1VariableName.empty())
        line += ", " + Criteria1VariableName + " Result: " + (b == 1 ? "Fail" : "Pass");
    return line + extra;
}

AnsiString CVisionBinDataLogger::SummaryLine(TDateTime, const AnsiString& unitLine) const
{
    return unitLine;
}
