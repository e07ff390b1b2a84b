// A side's file exchange with a host's share (sim/hostshare, reached through its mapped drive's
// network name): closed lot files moved up and kept when the host refuses them, newer test
// programs compared by their packed DOS dates and taken down, the master-data sets found, cached
// and brought into "DB\" only whole, the temporary folder purged by age, the restart marker.
#include "hostlink/HostFileLink.h"

#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/DurableWrite.h"
#include "platform/rtl/Files.h"
#include "sim/hostshare/HostShare.h"
#include "tests/support/KilledAfterWrite.h"
#include "tests/support/ReadOnlyPath.h"

#include <gmock/gmock.h>

#include <chrono>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <csignal>
#include <sys/wait.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;
using hostsharesim::Folder;
using hostsharesim::HostShare;

constexpr const char* kKey = "\\Software\\Velmarke\\Kavron\\Orvonet";

std::string Read(const fs::path& p) { return rtl::ReadWholeFile(p.string()); }

void Write(const fs::path& p, const std::string& bytes)
{
    if (p.has_parent_path()) fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

// Local time as seconds since the epoch.
std::time_t At(int y, int mo, int d, int h, int mi, int s)
{
    std::tm t{};
    t.tm_year = y - 1900;
    t.tm_mon = mo - 1;
    t.tm_mday = d;
    t.tm_hour = h;
    t.tm_min = mi;
    t.tm_sec = s;
    t.tm_isdst = -1;
    return std::mktime(&t);
}

void Date(const fs::path& p, std::time_t when)
{
    fs::last_write_time(
        p, fs::file_time_type::clock::from_sys(std::chrono::system_clock::from_time_t(when)));
}

class HostUploadsTest : public ::testing::Test {
protected:
    HostUploadsTest() : share_(rtl::DriveRoot()) {}

    // A side of the host link, switched on, its folders the share's as the Browse buttons store
    // them (the mapped drive replaced by its network name).
    std::unique_ptr<COrvoNet> Side()
    {
        auto side =
            std::make_unique<COrvoNet>("1", kKey, 0, nullptr, nullptr, nullptr, nullptr, nullptr,
                                       nullptr, nullptr, nullptr, nullptr, nullptr);
        side->ActivateOrvoNet = true;
        side->DatalogPath = rtl::NormaliseFolder(share_.DrivePath(Folder::Datalog));
        side->ProtocolPath = rtl::NormaliseFolder(share_.DrivePath(Folder::Protocol));
        side->ProductDirectoryPath = rtl::NormaliseFolder(share_.DrivePath(Folder::Product));
        side->TestProgramPath = rtl::NormaliseFolder(share_.DrivePath(Folder::TestPrograms));
        side->SaveSettings(true);
        return side;
    }

    HostShare share_;
};

TEST_F(HostUploadsTest, TheSharesFoldersAreStoredByTheirNetworkName)
{
    EXPECT_EQ(Side()->DatalogPath, "\\\\HOST\\PROD\\Datalog\\");
}

// The host's protocol folder turns read-only while a lot runs: the closed protocols stay in
// "Orvonet\" and are reported, the datalogs go; once the folder takes writes again the next
// upload moves them, byte for byte.
TEST_F(HostUploadsTest, FilesTheHostRefusesStayLocalAndGoUpNextTime)
{
    auto side = Side();
    side->FilenameDatalog = "202601011200_LOT3.M";
    side->FilenameProtocol = "202601011200_LOT3.txt";
    for (const char* name :
         {"202601010800_LOT1.M", "202601010900_LOT2.M", "202601011200_LOT3.M",
          "202601010800_LOT1.txt", "202601010900_LOT2.txt", "202601011200_LOT3.txt"})
        Write(fs::path("Orvonet") / name, std::string("content of ") + name + "\r\n");

    kvtest::ScopedReadOnly readOnly(share_.Native(Folder::Protocol).string());
    if (!readOnly.Ok()) GTEST_SKIP() << "no read-only folder on this machine";
    side->UploadDataFiles();
    EXPECT_EQ(side->TransferredFiles,
              (std::vector<AnsiString>{"202601010800_LOT1.M", "202601010900_LOT2.M"}));
    EXPECT_EQ(side->UploadFailures,
              (std::vector<AnsiString>{"202601010800_LOT1.txt", "202601010900_LOT2.txt",
                                       "HistoryProtocol.Log"}));
    EXPECT_EQ(share_.Files(Folder::Datalog),
              (std::vector<std::string>{"202601010800_LOT1.M", "202601010900_LOT2.M",
                                        "HistoryDatalog.Log"}));
    EXPECT_EQ(Read(share_.Native(Folder::Datalog) / "202601010800_LOT1.M"),
              "content of 202601010800_LOT1.M\r\n");
    EXPECT_TRUE(fs::exists("Orvonet.Temp/202601010900_LOT2.M"));
    EXPECT_FALSE(fs::exists("Orvonet/202601010800_LOT1.M"));
    EXPECT_TRUE(fs::exists("Orvonet/202601011200_LOT3.M"));  // the open lot's stays
    EXPECT_TRUE(fs::exists("Orvonet/202601010800_LOT1.txt"));
    // The newest line first, each line the date and time, the kind and the name.
    const std::string history = Read(share_.Native(Folder::Datalog) / "HistoryDatalog.Log");
    EXPECT_NE(history.find(" - Datalog 202601010900_LOT2.M uploaded successfully.\r\n"),
              std::string::npos);
    EXPECT_LT(history.find("LOT2.M uploaded"), history.find("LOT1.M uploaded"));

    readOnly.Undo();
    side->UploadDataFiles();
    EXPECT_EQ(side->TransferredFiles,
              (std::vector<AnsiString>{"202601010800_LOT1.txt", "202601010900_LOT2.txt"}));
    EXPECT_TRUE(side->UploadFailures.empty());
    EXPECT_EQ(Read(share_.Native(Folder::Protocol) / "202601010900_LOT2.txt"),
              "content of 202601010900_LOT2.txt\r\n");
    EXPECT_TRUE(fs::exists("Orvonet/202601011200_LOT3.txt"));
}

// A host folder that is set but not there leaves the files and says so; an unset one is no
// failure; a side switched off moves nothing.
TEST_F(HostUploadsTest, AnUnreachableHostFolderIsReportedAndAnUnsetOneIsNot)
{
    auto side = Side();
    Write("Orvonet/202601010800_LOT1.M", "x");
    Write("Orvonet/202601010800_LOT1.txt", "y");
    side->DatalogPath = "\\\\HOST\\GONE\\Datalog\\";
    side->ProtocolPath.clear();
    side->UploadDataFiles();
    EXPECT_TRUE(side->TransferredFiles.empty());
    EXPECT_EQ(side->UploadFailures, (std::vector<AnsiString>{"\\\\HOST\\GONE\\Datalog\\"}));
    EXPECT_TRUE(fs::exists("Orvonet/202601010800_LOT1.M"));

    side->ActivateOrvoNet = false;
    side->DatalogPath = rtl::NormaliseFolder(share_.DrivePath(Folder::Datalog));
    side->UploadDataFiles();
    EXPECT_TRUE(side->TransferredFiles.empty());
    EXPECT_TRUE(side->UploadFailures.empty());
    EXPECT_TRUE(fs::exists("Orvonet/202601010800_LOT1.M"));
}

std::uintmax_t Inode(const fs::path& p)
{
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? std::uintmax_t(st.st_ino) : 0;
}

// A kill between the host's copy and the local delete, beside a host that takes its files away:
// the next upload finds the host without the file, but the backup copy made once the host had it
// holds its bytes, so it is not sent a second time; the local file goes and the history says so.
TEST_F(HostUploadsTest, AFileAHostTookAwayAfterAKilledUploadIsNotSentAgain)
{
    auto side = Side();
    const std::string bytes = "content of LOT1\r\n";
    Write("Orvonet/202601010800_LOT1.M", bytes);
    const fs::path onHost = share_.Native(Folder::Datalog) / "202601010800_LOT1.M";
    const fs::path history = share_.Native(Folder::Datalog) / "HistoryDatalog.Log";
    side->UploadDataFiles();
    ASSERT_EQ(Read(onHost), bytes);
    // What the kill left: the local file beside its backup copy. The host then took its copy.
    Write("Orvonet/202601010800_LOT1.M", bytes);
    fs::remove(onHost);
    side->UploadDataFiles();
    EXPECT_FALSE(fs::exists(onHost)) << "the host got the file a second time";
    EXPECT_FALSE(fs::exists("Orvonet/202601010800_LOT1.M"));
    EXPECT_EQ(side->TransferredFiles, std::vector<AnsiString>{"202601010800_LOT1.M"});
    const std::string told = Read(history);
    EXPECT_THAT(
        told.substr(0, told.find("\r\n")),
        ::testing::EndsWith(" - Datalog 202601010800_LOT1.M already uploaded, not uploaded again."))
        << told;
    // Other bytes under the name in the backup folder are no copy of this file: it goes up.
    Write("Orvonet/202601010800_LOT1.M", "a new LOT1\r\n");
    side->UploadDataFiles();
    EXPECT_EQ(Read(onHost), "a new LOT1\r\n");
}

// An upload killed right after one of its writes, as the kill sweep's KILLAT does: the writes of
// a file's upload are its mark in "Orvonet.Temp\", the host's copy, the backup copy, the history.
struct UploadKill {
    const char* name;
    const char* writeEnd;  // how the announced write's name ends
    bool hostTakesItsFiles;
    // What the upload after the restart does: the host already has the file (not sent), it
    // cannot be told whether the host had it (told once, kept, sent by the upload after), or
    // the file goes up as any other.
    enum { NotSentAgain, ToldOnce } next;
};

void PrintTo(const UploadKill& kill, std::ostream* os) { *os << kill.name; }

class HostUploadKillTest : public HostUploadsTest,
                           public ::testing::WithParamInterface<UploadKill> {
protected:
    // The upload runs in a child process that kills itself (SIGKILL) at the write.
    void UploadKilledAt(COrvoNet& side, const std::string& writeEnd)
    {
        ASSERT_TRUE(kvtest::KilledAfterWrite([&] { side.UploadDataFiles(); }, writeEnd))
            << "the upload never reached the write ending " << writeEnd;
    }
};

TEST_P(HostUploadKillTest, AKilledUploadSendsNoFileTwiceBlindly)
{
    const UploadKill& kill = GetParam();
    auto side = Side();
    const std::string name = "202601010800_LOT1.M", bytes = "content of LOT1\r\n";
    Write(fs::path("Orvonet") / name, bytes);
    const fs::path onHost = share_.Native(Folder::Datalog) / name;
    const fs::path history = share_.Native(Folder::Datalog) / "HistoryDatalog.Log";
    ASSERT_NO_FATAL_FAILURE(UploadKilledAt(*side, kill.writeEnd));
    const bool hostHadIt = std::string(kill.writeEnd).find(".sending") == std::string::npos;
    if (hostHadIt) {
        ASSERT_EQ(Read(onHost), bytes) << "killed before the host had the file";
    } else {
        ASSERT_FALSE(fs::exists(onHost)) << "killed after the host had the file";
    }
    if (kill.hostTakesItsFiles) fs::remove(onHost);
    const std::uintmax_t held = Inode(onHost);

    side->UploadDataFiles();
    EXPECT_EQ(Inode(onHost), held) << "the host got the file a second time";
    EXPECT_TRUE(side->UploadFailures.empty());
    const std::string told = Read(history);
    const std::string top = told.substr(0, told.find("\r\n"));
    if (kill.next == UploadKill::NotSentAgain) {
        EXPECT_FALSE(fs::exists(fs::path("Orvonet") / name));
        EXPECT_EQ(side->TransferredFiles, std::vector<AnsiString>{name});
        EXPECT_TRUE(side->MaybeSentFiles.empty());
        EXPECT_THAT(top, ::testing::HasSubstr(" not uploaded again.")) << told;
        return;
    }
    // It may have reached the host: kept and told, not sent.
    EXPECT_TRUE(side->TransferredFiles.empty());
    EXPECT_EQ(side->MaybeSentFiles, std::vector<AnsiString>{name});
    EXPECT_EQ(Read(fs::path("Orvonet") / name), bytes);
    EXPECT_THAT(top, ::testing::EndsWith(
                         " - Datalog " + name +
                         " may have reached the host before the program stopped, and the host "
                         "does not hold it: not uploaded again now, the next upload sends it."))
        << told;
    // Told once: the upload after it sends the file, as the history said.
    side->UploadDataFiles();
    EXPECT_TRUE(side->MaybeSentFiles.empty());
    EXPECT_EQ(side->TransferredFiles, std::vector<AnsiString>{name});
    EXPECT_EQ(Read(onHost), bytes);
    EXPECT_FALSE(fs::exists(fs::path("Orvonet") / name));
    EXPECT_FALSE(fs::exists("Orvonet.Temp/" + name + ".sending"));
}

INSTANTIATE_TEST_SUITE_P(
    EachWrite, HostUploadKillTest,
    ::testing::Values(
        // Killed before the host saw a byte: as good as maybe sent, for the station cannot know.
        UploadKill{"Mark_HostKeeps", "_LOT1.M.sending", false, UploadKill::ToldOnce},
        UploadKill{"Mark_HostTakes", "_LOT1.M.sending", true, UploadKill::ToldOnce},
        UploadKill{"HostCopy_HostKeeps", "Datalog/202601010800_LOT1.M", false,
                   UploadKill::NotSentAgain},
        UploadKill{"HostCopy_HostTakes", "Datalog/202601010800_LOT1.M", true, UploadKill::ToldOnce},
        UploadKill{"Backup_HostKeeps", "Orvonet.Temp/202601010800_LOT1.M", false,
                   UploadKill::NotSentAgain},
        UploadKill{"Backup_HostTakes", "Orvonet.Temp/202601010800_LOT1.M", true,
                   UploadKill::NotSentAgain}),
    [](const auto& info) { return std::string(info.param.name); });

// A local file that cannot be deleted after the host took it (the lot folder read-only) is told
// in the history and kept out of the files moved; the next upload finds the host holding the
// same bytes (as a kill between the host copy and the delete leaves it too), sends nothing, says
// so in the history and deletes the local file.
TEST_F(HostUploadsTest, AFileTheHostHoldsAlreadyIsNotSentAgainAndOneNotDeletedIsTold)
{
    auto side = Side();
    Write("Orvonet/202601010800_LOT1.M", "content of LOT1\r\n");
    const fs::path onHost = share_.Native(Folder::Datalog) / "202601010800_LOT1.M";
    const fs::path history = share_.Native(Folder::Datalog) / "HistoryDatalog.Log";
    {
        kvtest::ScopedReadOnly readOnly(fs::absolute("Orvonet").string());
        if (!readOnly.Ok()) GTEST_SKIP() << "no read-only folder on this machine";
        side->UploadDataFiles();
    }
    EXPECT_TRUE(side->TransferredFiles.empty());
    EXPECT_TRUE(side->UploadFailures.empty());
    EXPECT_EQ(side->DeleteFailures, std::vector<AnsiString>{"202601010800_LOT1.M"});
    EXPECT_TRUE(fs::exists("Orvonet/202601010800_LOT1.M"));
    EXPECT_EQ(Read(onHost), "content of LOT1\r\n");
    const std::string first = Read(history);
    EXPECT_NE(first.find(" - Datalog 202601010800_LOT1.M uploaded successfully.\r\n"),
              std::string::npos)
        << first;
    EXPECT_NE(first.find(" - Datalog 202601010800_LOT1.M could not be deleted from Orvonet\\, "
                         "the next upload deletes it.\r\n"),
              std::string::npos)
        << first;

    const std::uintmax_t held = Inode(onHost);
    side->UploadDataFiles();
    EXPECT_EQ(side->TransferredFiles, std::vector<AnsiString>{"202601010800_LOT1.M"});
    EXPECT_TRUE(side->DeleteFailures.empty());
    EXPECT_TRUE(side->UploadFailures.empty());
    EXPECT_FALSE(fs::exists("Orvonet/202601010800_LOT1.M"));
    EXPECT_EQ(Inode(onHost), held) << "the host's copy was replaced by a second one";
    // The newest line first.
    const std::string second = Read(history);
    EXPECT_THAT(second.substr(0, second.find("\r\n")),
                ::testing::EndsWith(
                    " - Datalog 202601010800_LOT1.M already held by the host, not uploaded again."))
        << second;

    // Other bytes under the name are no copy of this file: it goes up over them.
    Write("Orvonet/202601010900_LOT2.M", "content of LOT2\r\n");
    Write(share_.Native(Folder::Datalog) / "202601010900_LOT2.M", "half of LO");
    side->UploadDataFiles();
    EXPECT_EQ(side->TransferredFiles, std::vector<AnsiString>{"202601010900_LOT2.M"});
    EXPECT_EQ(Read(share_.Native(Folder::Datalog) / "202601010900_LOT2.M"), "content of LOT2\r\n");
    EXPECT_NE(Read(history).find(" - Datalog 202601010900_LOT2.M uploaded successfully.\r\n"),
              std::string::npos);
}

// A file's history line is written before its local file goes: stopped while it writes the
// history (the history log a pipe that has no writer yet, where a kill could cut the upload),
// every file already gone from the lot folder has its line on the host.
TEST_F(HostUploadsTest, EachFilesHistoryLineIsWrittenBeforeItsLocalFileGoes)
{
    auto side = Side();
    Write("Orvonet/202601010800_LOT1.M", "one\r\n");
    Write("Orvonet/202601010900_LOT2.M", "two\r\n");
    const fs::path history = share_.Native(Folder::Datalog) / "HistoryDatalog.Log";
    ASSERT_EQ(::mkfifo(history.c_str(), 0600), 0);
    std::thread upload([&] { side->UploadDataFiles(); });
    // The upload opens the history to read it: the pipe then has a reader.
    int writer = -1;
    for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
         writer < 0 && std::chrono::steady_clock::now() < until;)
        writer = ::open(history.c_str(), O_WRONLY | O_NONBLOCK);
    const bool lot1Local = fs::exists("Orvonet/202601010800_LOT1.M");
    const bool lot1OnHost = fs::exists(share_.Native(Folder::Datalog) / "202601010800_LOT1.M");
    if (writer >= 0) ::close(writer);
    upload.join();
    ASSERT_GE(writer, 0) << "the upload never opened its history";
    EXPECT_TRUE(lot1OnHost);
    EXPECT_TRUE(lot1Local) << "LOT1 left the lot folder before its history line was written";
    EXPECT_EQ(side->TransferredFiles,
              (std::vector<AnsiString>{"202601010800_LOT1.M", "202601010900_LOT2.M"}));
    const std::string lines = Read(history);
    EXPECT_NE(lines.find(" - Datalog 202601010800_LOT1.M uploaded successfully."),
              std::string::npos)
        << lines;
    EXPECT_NE(lines.find(" - Datalog 202601010900_LOT2.M uploaded successfully."),
              std::string::npos)
        << lines;
}

// The packed DOS date and time: year - 1980 in bits 25-31, month 21-24, day 16-20, hour 11-15,
// minute 5-10, seconds / 2 in 0-4.
TEST_F(HostUploadsTest, AFileAgeIsThePackedDosDateAndTime)
{
    Write("a.prg", "a");
    Date("a.prg", At(2026, 3, 5, 10, 20, 31));
    const std::int32_t expected = (46 << 25) | (3 << 21) | (5 << 16) | (10 << 11) | (20 << 5) | 15;
    EXPECT_EQ(COrvoNet::PackedFileAge("a.prg"), expected);
    EXPECT_EQ(COrvoNet::PackedFileAge("missing.prg"), -1);
}

// Tester 1's folder, tester 2's folder: newer on the server (also with no local copy), older on
// the server, two seconds apart and one second apart (the same packed age).
class TestProgramsTest : public HostUploadsTest {
protected:
    TestProgramsTest()
    {
        const std::time_t base = At(2026, 6, 1, 8, 0, 0);
        share_.AddTestProgram(1, "NEWER.PRG", "server newer", base + 3600);
        share_.AddTestProgram(1, "ONLYHOST.PRG", "only host", base);
        share_.AddTestProgram(1, "OLDER.PRG", "server older", base);
        share_.AddTestProgram(1, "SAMEPACK.PRG", "server", base + 1);
        share_.AddTestProgram(2, "SECOND.PRG", "second newer", base + 2);
        Local(1, "NEWER.PRG", "local", base);
        Local(1, "OLDER.PRG", "local newer", base + 60);
        Local(1, "SAMEPACK.PRG", "local", base);
        Local(1, "ONLYLOCAL.PRG", "only here", base + 9999);
        Local(2, "SECOND.PRG", "local", base);
    }
    static fs::path LocalPath(int tester, const std::string& name)
    {
        return fs::path(rtl::NativePath(std::string("C:\\ZU300\\PROGRAM\\") +
                                        (tester == 1 ? "FIRST\\" : "SECOND\\") + name));
    }
    static void Local(int tester, const std::string& name, const std::string& bytes,
                      std::time_t when)
    {
        Write(LocalPath(tester, name), bytes);
        Date(LocalPath(tester, name), when);
    }
};

TEST_F(TestProgramsTest, NewerServerProgramsAreFoundPerTesterAndTakenDown)
{
    auto side = Side();
    const AnsiString server = side->TestProgramPath;
    EXPECT_EQ(
        side->CheckNewerTestPrograms(1),
        (std::vector<AnsiString>{server + "FIRST\\NEWER.PRG", server + "FIRST\\ONLYHOST.PRG"}));
    EXPECT_EQ(side->CheckNewerTestPrograms(2),
              (std::vector<AnsiString>{server + "SECOND\\SECOND.PRG"}));
    EXPECT_EQ(side->CheckLocalNewerTestPrograms(),
              (std::vector<AnsiString>{"C:\\ZU300\\PROGRAM\\FIRST\\OLDER.PRG"}));

    side->AllowContinueReel = true;
    side->DownloadTestPrograms();
    EXPECT_EQ(side->TransferredFiles,
              (std::vector<AnsiString>{"C:\\ZU300\\PROGRAM\\FIRST\\NEWER.PRG",
                                       "C:\\ZU300\\PROGRAM\\FIRST\\ONLYHOST.PRG",
                                       "C:\\ZU300\\PROGRAM\\SECOND\\SECOND.PRG"}));
    // What was newer before the download is still listed.
    EXPECT_EQ(side->NewerTestPrograms.size(), 3u);
    EXPECT_EQ(Read(LocalPath(1, "NEWER.PRG")), "server newer");
    EXPECT_EQ(Read(LocalPath(1, "OLDER.PRG")), "local newer");
    EXPECT_EQ(COrvoNet::PackedFileAge("C:\\ZU300\\PROGRAM\\SECOND\\SECOND.PRG"),
              COrvoNet::PackedFileAge(server + "SECOND\\SECOND.PRG"));
    EXPECT_FALSE(side->AllowContinueReel);
    const std::string history = Read(share_.Native(Folder::TestPrograms) / "HistoryTestProg.Log");
    EXPECT_NE(history.find(" - Testprogram C:\\ZU300\\PROGRAM\\SECOND\\SECOND.PRG updated "
                           "successfully.\r\n"),
              std::string::npos);
    EXPECT_TRUE(side->CheckNewerTestPrograms(0).empty());
}

TEST_F(TestProgramsTest, NothingIsComparedWithTheMasterHostOrWithoutTheLink)
{
    auto side = Side();
    side->ActivateOrvoNet = false;
    EXPECT_TRUE(side->CheckNewerTestPrograms(0).empty());
    EXPECT_TRUE(side->DownloadTestPrograms().empty());
    side->ActivateOrvoNet = true;
    side->TestProgramPath = "\\\\HOST\\GONE\\";
    EXPECT_TRUE(side->CheckNewerTestPrograms(0).empty());
    EXPECT_TRUE(side->CheckLocalNewerTestPrograms().empty());
}

// Copies in "Orvonet.Temp\" older than the purge age go; 29 days 23 hours is not yet 30 days.
TEST_F(HostUploadsTest, TheTemporaryFolderKeepsCopiesYoungerThanThePurgeAge)
{
    rtl::ScopedFakeClock clock(EncodeDate(2026, 7, 1) + EncodeTime(12, 0, 0, 0));
    auto side = Side();
    std::time_t now = At(2026, 7, 1, 12, 0, 0);
    Write("Orvonet.Temp/young.M", "y");
    Date("Orvonet.Temp/young.M", now - (29 * 24 + 23) * 3600);
    Write("Orvonet.Temp/old.M", "o");
    Date("Orvonet.Temp/old.M", now - 30 * 24 * 3600);
    side->EmptyTempFolders();
    EXPECT_TRUE(fs::exists("Orvonet.Temp/young.M"));
    EXPECT_FALSE(fs::exists("Orvonet.Temp/old.M"));
    side->AutoPurgeAfterDays = 0;
    side->EmptyTempFolders();
    EXPECT_FALSE(fs::exists("Orvonet.Temp/young.M"));
}

// ---- master-data sets ----

class DbFoldersTest : public HostUploadsTest {
protected:
    const std::time_t when_ = At(2026, 5, 1, 9, 0, 0);
    static std::string InDb(const std::string& name) { return Read(fs::path("DB") / name); }
};

// Sub-folder A is complete, B lacks "SUB_TYPE.VAL": only A is offered, cached under "DB\A\".
TEST_F(DbFoldersTest, CompleteSubFoldersOfTheProductDirectoryAreOfferedAndCached)
{
    ASSERT_EQ(share_.WriteMasterDataSet("A", "CHIP-A", when_), "");
    ASSERT_EQ(share_.WriteMasterDataSet("B", "CHIP-B", when_, {"SUB_TYPE.VAL"}), "");
    auto side = Side();
    side->DetectDbSource();
    EXPECT_EQ(side->DbSource, 3);
    EXPECT_EQ(side->DbFolders, std::vector<AnsiString>{"A"});
    EXPECT_EQ(Read("DB/A/CHIP_TYPE.VAL"), "CHIP_TYPE.VAL of CHIP-A\n");
    EXPECT_FALSE(fs::exists("DB/B"));
    // The product directory itself complete, no sub-folders: source 2; none of it: local.
    fs::remove_all(share_.Native(Folder::Product) / "A");
    ASSERT_EQ(share_.WriteMasterDataSet("", "CHIP-P", when_), "");
    side->DetectDbSource();
    EXPECT_EQ(side->DbSource, 2);
    side->ProductDirectoryPath.clear();
    side->DetectDbSource();
    EXPECT_EQ(side->DbSource, 1);  // "DB\A\" from the cache
    EXPECT_EQ(side->DbFolders, std::vector<AnsiString>{"A"});
}

// The host still writes one file of the chosen set: the set does not arrive whole and "DB\"
// keeps the set it had, file for file; the host's own files stay where they are. Once the host
// is done, the set replaces "DB\"'s and the lot cannot be continued on the old data.
TEST_F(DbFoldersTest, AHalfCopiedSetLeavesDbAsItWas)
{
    ASSERT_EQ(share_.WriteMasterDataSet("NEW", "CHIP-NEW", when_ + 3600), "");
    auto side = Side();
    side->DetectDbSource();
    ASSERT_EQ(side->DbSource, 3);
    for (const std::string& name : hostsharesim::MasterDataFiles())
        Write(fs::path("DB") / name, "old " + name);
    side->AllowContinueReel = true;
    {
        auto held = share_.Hold(Folder::Product, "NEW/SUB_TYPE.PX");
        EXPECT_FALSE(side->SelectDbFolder("NEW"));
        for (const std::string& name : hostsharesim::MasterDataFiles())
            EXPECT_EQ(InDb(name), "old " + name);
        EXPECT_TRUE(side->AllowContinueReel);
        EXPECT_EQ(share_.Files(Folder::Product, "NEW").size(), 6u);
        EXPECT_TRUE(share_.Files(Folder::Product).empty());  // nothing written into the host's
    }
    EXPECT_FALSE(fs::exists("DB/.incoming"));
    EXPECT_TRUE(side->SelectDbFolder("NEW"));
    EXPECT_EQ(InDb("SUB_TYPE.VAL"), "SUB_TYPE.VAL of CHIP-NEW\n");
    EXPECT_EQ(Read("DB/CHIP_TYPE.DB"), Read(share_.Native(Folder::Product) / "NEW/CHIP_TYPE.DB"));
    EXPECT_FALSE(side->AllowContinueReel);
    EXPECT_EQ(side->LastUsedDBFolder, "NEW");
    // Already current: nothing is copied and the gate keeps its value.
    side->AllowContinueReel = true;
    EXPECT_TRUE(side->SelectDbFolder("NEW"));
    EXPECT_TRUE(side->AllowContinueReel);
    // No choice: "DB\" alone, whose set is complete.
    EXPECT_TRUE(side->SelectDbFolder(""));
    EXPECT_EQ(side->DbSource, 0);
}

TEST_F(DbFoldersTest, AnIncompleteOrUnsafeChoiceCopiesNothing)
{
    ASSERT_EQ(share_.WriteMasterDataSet("A", "CHIP-A", when_), "");
    auto side = Side();
    side->DetectDbSource();
    side->AllowContinueReel = true;
    EXPECT_FALSE(side->SelectDbFolder("..\\Datalog"));
    EXPECT_FALSE(side->SelectDbFolder("MISSING"));
    EXPECT_FALSE(fs::exists("DB/CHIP_TYPE.DB"));
    EXPECT_TRUE(side->AllowContinueReel);
}

// ---- the restart marker ----

// A marker the station cannot remove is reported; the side is built all the same.
TEST_F(HostUploadsTest, AnUndeletableRestartMarkerDoesNotStopTheSide)
{
    Side();  // stores the product directory
    share_.PlaceRestartMarker();
    {
        kvtest::ScopedReadOnly readOnly(share_.Native(Folder::Product).string());
        if (!readOnly.Ok()) GTEST_SKIP() << "no read-only folder on this machine";
        auto side =
            std::make_unique<COrvoNet>("1", kKey, 0, nullptr, nullptr, nullptr, nullptr, nullptr,
                                       nullptr, nullptr, nullptr, nullptr, nullptr);
        EXPECT_TRUE(side->RestartMarkerStuck);
        EXPECT_TRUE(side->IsRestartRequested());
    }
    auto side = std::make_unique<COrvoNet>("1", kKey, 0, nullptr, nullptr, nullptr, nullptr,
                                           nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_FALSE(side->RestartMarkerStuck);
    EXPECT_FALSE(share_.RestartMarkerPresent());
}

}  // namespace
