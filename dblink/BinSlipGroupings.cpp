// The bin slip's grouping lists: copied from the server folders, read, merged and written into
// the bins of the bin model.
#include "core/Base.h"
#include "dblink/BinSlip.h"
#include "model/BinSorter.h"
#include "model/HighYieldBinSorter.h"
#include "model/OtherRejectBinSorter.h"
#include "model/VisionRejectBinSorter.h"
#include "platform/registry/Registry.h"
#include "platform/registry/RegistryRecord.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/vcl/Dialogs.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

// Adds a backslash only where one is needed. An empty folder gives the bare name, not a path from
// the root of the drive.
AnsiString Join(const AnsiString& folder, const AnsiString& name)
{
    if (folder.empty() || folder.back() == '\\' || folder.back() == '/') return folder + name;
    return folder + "\\" + name;
}

// The file's bytes; false (shown in its box) when it cannot be read.
bool ReadGroupingFile(const AnsiString& path, std::string& text)
{
    try {
        // An empty file is a success with empty text. A missing file and one that fails while
        // being read end in the same message.
        if (FileExists(path)) {
            text = rtl::ReadWholeFile(path);
            return true;
        }
    } catch (const std::exception&) {
    }
    vcl::Dialogs::MessageBox("File not found ! Please try again !\r\nPath: " + path,
                             "Read Text File", vcl::MB_OK | vcl::MB_ICONERROR);
    return false;
}

// The first bin of the range whose caption is the mapped bin.
template <class Sorter>
int BinCaptioned(const Sorter& sorter, CBinSlip::TRange range, const AnsiString& caption)
{
    // Returns 0 for not found, and the callers skip the row on 0, so a bin numbered 0 could not be
    // reported. When bins share a caption, the lowest number wins.
    for (int j = range.First; j <= range.Last; ++j) {
        const auto* bin = sorter.GetBin(unsigned(j));
        if (bin && bin->BinCaption == caption) return j;
    }
    return 0;
}

}  // namespace

namespace {

// One stored text of a row: read when stored, otherwise written from the row.
void LoadRowText(TRegistry& reg, const AnsiString& name, AnsiString& value)
{
    // A stored text replaces the one in memory; a missing one is created from the row, so later
    // loads find it.
    if (reg.ValueExists(name))
        value = reg.ReadString(name);
    else
        reg.WriteString(name, value);
}

// The stored texts of rows 0 .. count - 1 (never beyond the list), each named prefix + i.
template <class Row, std::size_t N>
void RowTexts(std::vector<Row>& rows, int count,
              const std::pair<const char*, AnsiString Row::*> (&fields)[N],
              const std::function<void(const AnsiString&, AnsiString&)>& each)
{
    // The count is raised to at least 0 before the conversion, as a negative one would turn into a
    // huge unsigned number. With 5 rows and a count of 3, rows 0 to 2 are visited; with 3 rows and
    // a count of 5, also rows 0 to 2.
    const std::size_t n = std::min(rows.size(), std::size_t(std::max(count, 0)));
    for (std::size_t i = 0; i < n; ++i)
        for (const auto& [prefix, field] : fields) each(prefix + std::to_string(i), rows[i].*field);
}

// The prefixes are registry value names: row 2's bin number is stored as RejectBinNo_2. After a
// changed prefix the old values are no longer found, and loading would write the rows' texts under
// the new names.
constexpr std::pair<const char*, AnsiString binslip::RejectBinGrouping::*> kRejectFields[] = {
    {"RejectBinNo_", &binslip::RejectBinGrouping::BinNo},
    {"RejectGrouping1_", &binslip::RejectBinGrouping::Grouping1},
    {"RejectGrouping2_", &binslip::RejectBinGrouping::Grouping2},
    {"RejectMappedBin_", &binslip::RejectBinGrouping::MappedBin}};
constexpr std::pair<const char*, AnsiString binslip::OtherBinGrouping::*> kOtherFields[] = {
    {"OtherGrouping_", &binslip::OtherBinGrouping::Grouping},
    {"OtherWording_", &binslip::OtherBinGrouping::Wording},
    {"OtherMappedBin_", &binslip::OtherBinGrouping::MappedBin}};
// The third column is held in memory only.
constexpr std::pair<const char*, AnsiString binslip::TestBinGrouping::*> kTestFields[] = {
    {"TestBinNo_", &binslip::TestBinGrouping::BinNo},
    {"TestGrouping_", &binslip::TestBinGrouping::Grouping},
    {"TestMappedBin_", &binslip::TestBinGrouping::MappedBin}};

}  // namespace

// Visits the stored fields of all three lists under one opened key, so that loading and saving
// agree on names and row counts. The callback gets the text by reference and may replace it. The
// result is that of WithKey.
bool CBinSlip::GroupingRows(
    const std::function<void(TRegistry&, const AnsiString&, AnsiString&)>& each)
{
    return registry::WithKey(HKEY_LOCAL_MACHINE, RegistryKey, [&](TRegistry& reg) {
        const auto one = [&](const AnsiString& name, AnsiString& value) { each(reg, name, value); };
        RowTexts(reject_, RejectGroupingSize, kRejectFields, one);
        RowTexts(other_, OtherGroupingSize, kOtherFields, one);
        RowTexts(test_, TestGroupingSize, kTestFields, one);
    });
}

// Fills rows that are already in memory and adds none, so the lists have to be read from their
// files first.
bool CBinSlip::LoadGroupingRows() { return GroupingRows(LoadRowText); }

// Overwrites the values of the rows in memory. Values stored for higher row numbers by a longer
// list stay in the registry; the saved list size keeps them from being read.
bool CBinSlip::SaveGroupingRows()
{
    return GroupingRows([](TRegistry& reg, const AnsiString& name, AnsiString& value) {
        reg.WriteString(name, value);
    });
}

// A default file name marks a list that has no local copy yet; such a list is left as it is.
// CopyServerFileToLocal sets the other names, and ReadGroupingList puts the default back when a
// copy cannot be read.
void CBinSlip::LoadCurrentLists()
{
    // A list whose file name is no longer the default has a local copy: read it, then let the
    // stored rows (with their mapped bins) stand over it.
    if (RejectGroupingFilename != CSqlServerManager::RejectGroupingFile)
        reject_ = ReadRejectGroupingFile(Join(LocalFolder, RejectGroupingFilename));
    if (OtherGroupingFilename != CSqlServerManager::OtherGroupingFile)
        other_ = ReadOtherGroupingFile(Join(LocalFolder, OtherGroupingFilename));
    if (TestGroupingFilename != CSqlServerManager::TestGroupingFile)
        test_ = ReadTestGroupingFile(Join(LocalFolder, TestGroupingFilename));
    // Has to come last: the parsed files hold no mapped bins, and the stored rows bring them back.
    LoadGroupingRows();
}

void CBinSlip::Log(const AnsiString& text)
{
    // Callers log in the middle of loading or merging, so a folder or file that cannot be written
    // must not stop them.
    try {
        ForceDirectories(LogFolder);
        CBase().AppendDailyLog(LogFolder, text);
    } catch (const std::exception&) {
    }
}

// The result is always false, so that a caller can report and leave in one statement.
bool CBinSlip::Fail(const AnsiString& text, const AnsiString& caption)
{
    vcl::Dialogs::MessageBox(text, caption, vcl::MB_OK);
    Log(text);
    return false;
}

// Copies the named list into the local folder under a name of its own and records that name in the
// setting of its list. The later reading step works from that local copy, not from the server.
bool CBinSlip::CopyServerFileToLocal(const AnsiString& serverFolder, const AnsiString& fileName)
{
    ForceDirectories(LocalFolder);
    if (serverFolder.empty() || !DirectoryExists(serverFolder)) return false;
    std::error_code ec;
    for (const fs::directory_entry& entry :
         fs::directory_iterator(rtl::NativePath(serverFolder), ec)) {
        const std::string name = entry.path().filename().string();
        // Exact name, letter case too: a file differing only in case is not the grouping.
        if (name != fileName || entry.path().extension() != ".txt") continue;
        if (!DirectoryExists(LocalFolder)) {
            vcl::Dialogs::MessageBox(
                "Local directory not found !\r\nPath: " + LocalFolder + "\r\nPlease try again !",
                "Copy Server File", vcl::MB_OK | vcl::MB_ICONERROR);
            return false;
        }
        // The time stamp before the name, down to the second, keeps earlier copies from being
        // overwritten. In this format nn is the minutes; mm is the month.
        const AnsiString local = FormatDateTime("yyyymmdd_hhnnss_", Now()) + fileName;
        const bool copied =
            CBase().CopyFileAndStamp(Join(serverFolder, fileName), Join(LocalFolder, local));
        // Logged before the result is tested, so a failed copy leaves its line too.
        Log("Copying server file (" + fileName + ") to local directory (" + local +
            "). Status : " + (copied ? "SUCCESS" : "FAIL"));
        if (!copied) return false;
        // The reject and other lists have fixed names on the server. The test list's name changes
        // with the lot, so whatever is neither of the two is taken for it.
        if (fileName == CSqlServerManager::RejectGroupingFile)
            RejectGroupingFilename = local;
        else if (fileName == CSqlServerManager::OtherGroupingFile)
            OtherGroupingFilename = local;
        else
            TestGroupingFilename = local;
        // Follows the new name at once, so that the settings saved point to the copy just made.
        SaveSettings(true);
    }
    return true;
}

// One list read from its local copy: a copy that cannot be read gives no rows and sends the
// list's file name back to its default, so the next start does not try that copy again.
template <class Row>
std::vector<Row> CBinSlip::ReadGroupingList(const AnsiString& path, AnsiString& fileName,
                                            const char* defaultName, int& size,
                                            std::vector<Row> (*parse)(const std::string&))
{
    std::string text;
    if (!ReadGroupingFile(path, text)) {
        fileName = defaultName;
        return {};
    }
    std::vector<Row> rows = parse(text);
    // The size includes the heading: a file with a heading and 20 bins gives 21. GroupingRows uses
    // it as the number of rows to load or save.
    size = int(rows.size());
    SaveSettings(true);
    return rows;
}

std::vector<binslip::RejectBinGrouping> CBinSlip::ReadRejectGroupingFile(const AnsiString& path)
{
    return ReadGroupingList(path, RejectGroupingFilename, CSqlServerManager::RejectGroupingFile,
                            RejectGroupingSize, &binslip::ParseRejectGrouping);
}

std::vector<binslip::OtherBinGrouping> CBinSlip::ReadOtherGroupingFile(const AnsiString& path)
{
    return ReadGroupingList(path, OtherGroupingFilename, CSqlServerManager::OtherGroupingFile,
                            OtherGroupingSize, &binslip::ParseOtherGrouping);
}

std::vector<binslip::TestBinGrouping> CBinSlip::ReadTestGroupingFile(const AnsiString& path)
{
    return ReadGroupingList(path, TestGroupingFilename, CSqlServerManager::TestGroupingFile,
                            TestGroupingSize, &binslip::ParseTestGrouping);
}

// The log lines are collected first and written after reject_ has been replaced, so the merge
// itself does no file work.
bool CBinSlip::MergeRejectGrouping()
{
    std::vector<AnsiString> lines;
    reject_ = binslip::MergeRejectGrouping(reject_, std::move(incomingReject_), lines);
    // The list was moved from, which leaves its contents unspecified; clearing gives it a known
    // state.
    incomingReject_.clear();
    for (const AnsiString& line : lines) Log(line);
    return true;
}

bool CBinSlip::MergeOtherGrouping()
{
    std::vector<AnsiString> lines;
    other_ = binslip::MergeOtherGrouping(other_, std::move(incomingOther_), lines);
    incomingOther_.clear();
    for (const AnsiString& line : lines) Log(line);
    return true;
}

// Checks, copies and reads both files before it merges either, so a failure on the way leaves
// reject_ and other_ with their previous rows. The caption of the message tells which step failed.
// Bins are not renamed here; callers clear and apply the groupings afterwards.
bool CBinSlip::InitialiseGroupings()
{
    const AnsiString rejectServer =
        Join(RejectServerFilePath, CSqlServerManager::RejectGroupingFile);
    const AnsiString otherServer = Join(OtherServerFilePath, CSqlServerManager::OtherGroupingFile);
    const char* exists = "Bin Slip - File Existence Check";
    const char* copy = "Bin Slip - File Copy Check";
    const char* data = "Bin Slip - Data Check";
    if (!FileExists(rejectServer))
        return Fail("Reject Grouping - File Not Exist !\nPath: " + rejectServer, exists);
    if (!FileExists(otherServer))
        return Fail("Other Grouping - File Not Exist !\nPath: " + otherServer, exists);
    if (!CopyServerFileToLocal(RejectServerFilePath, CSqlServerManager::RejectGroupingFile))
        return Fail("Reject Grouping - File Copy Fail !\nPath: " + rejectServer, copy);
    if (!CopyServerFileToLocal(OtherServerFilePath, CSqlServerManager::OtherGroupingFile))
        return Fail("Other Grouping - File Copy Fail !\nPath: " + otherServer, copy);
    const AnsiString rejectLocal = Join(LocalFolder, RejectGroupingFilename);
    incomingReject_ = ReadRejectGroupingFile(rejectLocal);
    // Empty covers both a copy that could not be read and a file without a usable line. A file
    // with just a heading passes, as it gives one row.
    if (incomingReject_.empty())
        return Fail("Reject Grouping - Record Not Found Or Empty !\nPath: " + rejectLocal, data);
    const AnsiString otherLocal = Join(LocalFolder, OtherGroupingFilename);
    incomingOther_ = ReadOtherGroupingFile(otherLocal);
    if (incomingOther_.empty())
        return Fail("Other Grouping - Record Not Found Or Empty !\nPath: " + otherLocal, data);
    MergeRejectGrouping();
    MergeOtherGrouping();
    // Row 0 is the heading, so the last reject bin is the size less one, and the test bins start
    // right behind it: 21 rows give a reject range up to 20 and a test range from 21. The upper
    // end of the test range stays as it was.
    rejectRange_.Last = int(reject_.size()) - 1;
    testRange_.First = rejectRange_.Last + 1;
    // Comes after the merge, so that the carried-over mapped bins are stored with the new rows.
    SaveGroupingRows();
    return true;
}

// Replaces the test rows without a merge, so they start without mapped bins. Unlike the other two
// lists, the old rows are already gone when the new ones turn out to be empty.
bool CBinSlip::InitialiseTestGrouping(const AnsiString& serverFileName)
{
    Log(" << INITIAL TEST GROUPING DATA >> ");
    const AnsiString server = Join(TestServerFilePath, serverFileName);
    // The name comes from the lot number: one holding a path never reaches outside the folder.
    bool plain = true;
    // SafeFileName reports an unacceptable name by throwing; that is turned into a flag so the
    // operator gets the same message as for a missing file.
    try {
        rtl::SafeFileName(serverFileName);
    } catch (const std::exception&) {
        plain = false;
    }
    // The name is tested first, so the file system is not asked about one that was refused.
    if (!plain || !FileExists(server))
        return Fail("Test Grouping - File Not Exist !\nPath: " + server,
                    "Bin Slip - File Existence Check");
    if (!CopyServerFileToLocal(TestServerFilePath, serverFileName))
        return Fail("Test Grouping - File Copy Fail !\nPath: " + server,
                    "Bin Slip - File Copy Check");
    const AnsiString local = Join(LocalFolder, TestGroupingFilename);
    test_ = ReadTestGroupingFile(local);
    if (test_.empty())
        return Fail("Test Grouping - Record Not Found Or Empty !\nPath: " + local,
                    "Bin Slip - Data Check");
    SaveGroupingRows();
    Log(" << END OF INITIAL TEST GROUPING DATA >> ");
    return true;
}

// Loads the lists and names the bins for a new lot. When loading fails, InitialiseGroupings has
// already told the cause; this second message says what follows from it, and the bins keep the
// names they have.
bool CBinSlip::StartLotGroupings(int machineType)
{
    if (!InitialiseGroupings())
        return Fail(
            "Fail To Initialise Reject & Other Grouping Data !\r\nUse Previous Grouping Data.",
            "Bin Slip - Initialise Grouping Data");
    ClearRejectGrouping(machineType);
    ApplyRejectGrouping(machineType);
    ClearOtherGrouping();
    ApplyOtherGrouping();
    return true;
}

// Gives the bins of the reject range their default naming back, both ends included. It goes before
// ApplyRejectGrouping, which only writes to mapped bins and would leave old texts on the others.
void CBinSlip::ClearRejectGrouping(int machineType)
{
    if (!sorters_.Sorter) return;
    for (int j = rejectRange_.First; j <= rejectRange_.Last; ++j)
        sorters_.Sorter->ResetBinNaming(j, machineType);
}

void CBinSlip::ApplyRejectGrouping(int machineType)
{
    if (!sorters_.Sorter) return;
    for (std::size_t i = 1; i < reject_.size(); ++i) {
        const binslip::RejectBinGrouping& row = reject_[i];
        // The mapped bin decides the target, not the row's own bin number: a row for bin 4 mapped
        // to the caption of bin 9 puts its texts on bin 9. If two rows name the same bin, the
        // later one overwrites the earlier.
        const int j = BinCaptioned(*sorters_.Sorter, rejectRange_, row.MappedBin);
        if (j == 0) continue;
        sorters_.Sorter->SetBinGrouping(j, machineType, 0, row.Grouping1);
        sorters_.Sorter->SetBinGrouping(j, machineType, 1, row.Grouping2);
    }
}

// The two sorters are tested separately, so one that is absent does not keep the other from being
// reset.
void CBinSlip::ClearOtherGrouping()
{
    if (sorters_.VisionReject)
        for (int j = visionRejectRange_.First; j <= visionRejectRange_.Last; ++j)
            sorters_.VisionReject->ResetBinNaming(j);
    if (sorters_.OtherReject)
        for (int j = otherRejectRange_.First; j <= otherRejectRange_.Last; ++j)
            sorters_.OtherReject->ResetBinNaming(j);
}

namespace {

// Each other row into the first bin of the range captioned as its mapped bin.
template <class Sorter>
void ApplyOther(Sorter* sorter, CBinSlip::TRange range,
                const std::vector<binslip::OtherBinGrouping>& rows)
{
    if (!sorter) return;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        // A caption from the other sorter is not found here and the row is skipped; the second
        // call with that sorter picks it up.
        const int j = BinCaptioned(*sorter, range, rows[i].MappedBin);
        if (j == 0) continue;
        sorter->SetBinGrouping(j, 0, rows[i].Grouping);
        sorter->SetBinGrouping(j, 1, rows[i].Wording);
    }
}

}  // namespace

// Both calls get the full list, because a row does not say which of the two sorters its mapped bin
// belongs to.
void CBinSlip::ApplyOtherGrouping()
{
    ApplyOther(sorters_.VisionReject, visionRejectRange_, other_);
    ApplyOther(sorters_.OtherReject, otherRejectRange_, other_);
}

void CBinSlip::ClearTestMappedBins()
{
    for (binslip::TestBinGrouping& row : test_) row.MappedBin.clear();
    SaveGroupingRows();
}

// Fills the mapped bins by number instead of by choice: the test bin number is the number of the
// sorter bin, whose caption is copied into the row. ApplyTestGrouping does not depend on this,
// since it goes by the number as well.
void CBinSlip::MapTestGroupingToSorterBins()
{
    for (std::size_t i = 1; i < test_.size(); ++i) {
        binslip::TestBinGrouping& row = test_[i];
        const int n = binslip::BinNumber(row.BinNo);
        // Text that is no number and a number inside the reject range are both logged as not
        // valid, and the next row is tried.
        if (n == -1 || n < testRange_.First) {
            Log("Test Grouping (BIN " + row.BinNo + ") Mapped Bin - Test Bin No Not Valid");
            continue;
        }
        // The first number beyond the range ends the loop, so the rows after it are neither mapped
        // nor logged. With a range of 21 to 32, rows 5, 25, 40 and 26 give one not valid, one
        // mapped and one skipped, and 26 is not reached.
        if (n > testRange_.Last) {
            Log("Test Grouping (BIN " + row.BinNo + ") Mapped Bin - Test Bin No Skipped");
            break;
        }
        if (const CBin* bin = sorters_.Sorter ? sorters_.Sorter->GetBin(unsigned(n)) : nullptr)
            row.MappedBin = bin->BinCaption;
    }
    SaveGroupingRows();
}

// Resets the sorter bins behind the reject range. The range starts where InitialiseGroupings put
// it, so a longer reject list moves the first bin reset here.
void CBinSlip::ResetTestRangeBinNaming(int machineType)
{
    if (!sorters_.Sorter) return;
    for (int j = testRange_.First; j <= testRange_.Last; ++j)
        sorters_.Sorter->ResetBinNaming(j, machineType);
}

void CBinSlip::ApplyTestGrouping(int machineType)
{
    if (!sorters_.Sorter) return;
    for (std::size_t i = 1; i < test_.size(); ++i) {
        const int n = binslip::BinNumber(test_[i].BinNo);
        // Unlike MapTestGroupingToSorterBins, this passes over a number beyond the range and goes
        // on, so the order of the rows does not matter.
        if (n < testRange_.First || n > testRange_.Last) continue;
        sorters_.Sorter->SetBinGrouping(n, machineType, 0, test_[i].Grouping);
        // A test row has one grouping text; the second is blanked so that none is left from an
        // earlier naming.
        sorters_.Sorter->SetBinGrouping(n, machineType, 1, AnsiString());
    }
}

void CBinSlip::ClearHighYieldBinGrouping()
{
    if (!sorters_.HighYield) return;
    for (int c = highYieldRange_.First; c <= highYieldRange_.Last; ++c)
        sorters_.HighYield->ResetBinNaming(c);
}

// Copies the texts from the sorter bin assigned to each high-yield bin rather than from the test
// rows. ApplyTestGrouping therefore has to run first, or the sorter bins would pass on their
// former texts.
void CBinSlip::ApplyTestGroupingToHighYieldBins()
{
    if (!sorters_.HighYield || !sorters_.Sorter) return;
    for (int c = highYieldRange_.First; c <= highYieldRange_.Last; ++c) {
        const CHighYieldBin* can = sorters_.HighYield->GetBin(unsigned(c));
        if (!can) continue;
        // Zero or less, or a number beyond the test range, leaves the high-yield bin as it is. So
        // does a sorter bin that is missing or not marked for this assignment.
        const int n = can->AssignedTestBinNumber;
        if (n <= 0 || n > testRange_.Last) continue;
        const CBin* bin = sorters_.Sorter->GetBin(unsigned(n));
        if (!bin || !bin->IsUseForHYBAssignment) continue;
        sorters_.HighYield->SetBinGrouping(c, 0, bin->GetBinGrouping(0));
        sorters_.HighYield->SetBinGrouping(c, 1, bin->GetBinGrouping(1));
    }
}

namespace {

// An index outside the list gives "0", which differs from the empty text of a row that has no
// mapped bin.
template <class Row>
AnsiString MappedBin(const std::vector<Row>& rows, int index)
{
    return index >= 0 && std::size_t(index) < rows.size() ? rows[std::size_t(index)].MappedBin
                                                          : AnsiString("0");
}

// True only when the value really changed. An index outside the list and an unchanged bin both
// give false, which spares the setters a registry write.
template <class Row>
bool SetMapped(std::vector<Row>& rows, int index, const AnsiString& bin)
{
    if (index < 0 || std::size_t(index) >= rows.size()) return false;
    if (rows[std::size_t(index)].MappedBin == bin) return false;
    rows[std::size_t(index)].MappedBin = bin;
    return true;
}

}  // namespace

AnsiString CBinSlip::GetRejectMappedBin(int index) const { return MappedBin(reject_, index); }
AnsiString CBinSlip::GetOtherMappedBin(int index) const { return MappedBin(other_, index); }
// One changed row saves the stored rows of all three lists, as SaveGroupingRows has no narrower
// form.
void CBinSlip::SetRejectMappedBin(int index, const AnsiString& bin)
{
    if (SetMapped(reject_, index, bin)) SaveGroupingRows();
}
void CBinSlip::SetOtherMappedBin(int index, const AnsiString& bin)
{
    if (SetMapped(other_, index, bin)) SaveGroupingRows();
}
