/*
 * Runs the file functions against real files, with paths written in the system's form (drive
 * letters, backslashes) or natively. Most tests write a file with WriteFileAtomic, act on it and
 * read it back with ReadWholeFile, so those two carry the rest. Relative names land in the current
 * folder, and drive paths land under DriveRoot. Two tests bring in a second thread or a second
 * process to check what others see during a write or a hold.
 */
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"

#include <gtest/gtest.h>

#include <atomic>
#include <dirent.h>
#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

// Lists names in the order the system returns them, unsorted, and takes a native path. A folder
// that cannot be opened gives an empty list, the same as an empty folder.
std::vector<std::string> Entries(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string n = e->d_name;
            if (n != "." && n != "..") names.push_back(n);
        }
        closedir(d);
    }
    return names;
}

}  // namespace

TEST(Files, FoldersAndExistence)
{
    // Needs a drive root in which this folder has not been made yet.
    EXPECT_FALSE(DirectoryExists("C:\\FILES\\PROGRAM"));
    ASSERT_TRUE(ForceDirectories("C:\\FILES\\PROGRAM"));
    // A folder that already exists counts as success.
    EXPECT_TRUE(ForceDirectories("C:\\FILES\\PROGRAM"));
    EXPECT_TRUE(DirectoryExists("C:\\FILES\\PROGRAM"));
    // Drive C: is the folder C under the drive root, so both spellings reach the same place.
    EXPECT_TRUE(DirectoryExists(rtl::DriveRoot() + "/C/FILES/PROGRAM"));
    EXPECT_FALSE(FileExists("C:\\FILES\\PROGRAM"));
    EXPECT_FALSE(ForceDirectories(""));

    rtl::WriteFileAtomic("C:\\FILES\\PROGRAM\\x.ini", "a=1\r\n");
    EXPECT_TRUE(FileExists("C:\\FILES\\PROGRAM\\x.ini"));
    EXPECT_FALSE(DirectoryExists("C:\\FILES\\PROGRAM\\x.ini"));
    EXPECT_FALSE(RemoveDir("C:\\FILES\\PROGRAM"));  // not empty
    EXPECT_TRUE(CreateDir("C:\\FILES\\Empty"));
    EXPECT_TRUE(RemoveDir("C:\\FILES\\Empty"));
}

TEST(Files, WriteFileAtomicReplacesWholeAndLeavesNoTemporary)
{
    ASSERT_TRUE(ForceDirectories("Out"));
    // The length is given because the text holds a zero byte, at which the constructor without a
    // length would stop.
    const std::string bytes("a\0b\xFF\r\n", 6);
    rtl::WriteFileAtomic("Out\\data.bin", bytes);
    EXPECT_EQ(rtl::ReadWholeFile("Out\\data.bin"), bytes);
    // The new content is one byte shorter than the old, so a write over the old bytes in place
    // would leave the last one behind.
    rtl::WriteFileAtomic("Out\\data.bin", "short");
    EXPECT_EQ(rtl::ReadWholeFile("Out/data.bin"), "short");
    EXPECT_EQ(Entries("Out"), std::vector<std::string>{"data.bin"});

    // The missing folder is not created on the way.
    EXPECT_THROW(rtl::WriteFileAtomic("Missing\\data.bin", "x"), EFCreateError);
    EXPECT_THROW(rtl::ReadWholeFile("Out\\none.bin"), EFOpenError);
}

TEST(Files, ReadersNeverSeeAHalfWrittenFile)
{
    const std::string big(200000, 'a'), small(3000, 'b');
    rtl::WriteFileAtomic("shared.dat", big);
    std::atomic<bool> done{false};
    std::atomic<int> torn{0}, reads{0};
    // The reader catches nothing: if the name were missing for a moment between two versions, the
    // read's exception would end the whole test program.
    std::thread reader([&] {
        while (!done) {
            std::string s = rtl::ReadWholeFile("shared.dat");
            if (s != big && s != small) ++torn;
            ++reads;
        }
    });
    for (int i = 0; i < 40; ++i) rtl::WriteFileAtomic("shared.dat", i % 2 ? big : small);
    while (reads < 10) std::this_thread::yield();
    // Set only after ten reads, so the count of torn reads does not stay 0 merely because nothing
    // was read.
    done = true;
    reader.join();
    EXPECT_EQ(torn, 0);
}

TEST(Files, CopyKeepsBytesAndTimeAndHonoursFailIfExists)
{
    rtl::WriteFileAtomic("src.txt", "source\x80");
    // A time well in the past: a copy that simply got the current time would not match it.
    const TDateTime stamp = EncodeDate(2025, 6, 1) + EncodeTime(10, 20, 30, 0);
    ASSERT_TRUE(FileSetDate("src.txt", stamp));
    EXPECT_EQ(MilliSecondsBetween(FileAge("src.txt"), stamp), 0);

    ASSERT_TRUE(CopyFile("src.txt", "dst.txt", true));
    EXPECT_EQ(rtl::ReadWholeFile("dst.txt"), "source\x80");
    EXPECT_EQ(MilliSecondsBetween(FileAge("dst.txt"), stamp), 0);

    rtl::WriteFileAtomic("dst.txt", "keep");
    EXPECT_FALSE(CopyFile("src.txt", "dst.txt", true));
    EXPECT_EQ(rtl::ReadWholeFile("dst.txt"), "keep");
    EXPECT_TRUE(CopyFile("src.txt", "dst.txt", false));
    EXPECT_EQ(rtl::ReadWholeFile("dst.txt"), "source\x80");

    EXPECT_FALSE(CopyFile("none.txt", "other.txt", false));
    EXPECT_FALSE(FileExists("other.txt"));
    EXPECT_FALSE(CopyFile("src.txt", "no\\folder\\x.txt", false));
    std::vector<std::string> entries = Entries(".");
    // Neither the copies that worked nor the refused ones may leave a temporary file behind.
    for (const std::string& e : entries) EXPECT_EQ(e.find(".tmp"), std::string::npos) << e;
}

// A held file is refused to every other opener that respects the hold, in another process too;
// closing it lets them in.
TEST(Files, AHeldFileIsRefusedToOtherOpenersUntilClosed)
{
    std::FILE* held = rtl::OpenHeld("log.txt");
    ASSERT_NE(held, nullptr);
    ASSERT_GE(std::fputs("line\r\n", held), 0);
    // Flushed before the fork, so that the child does not inherit a buffer with the line still
    // pending.
    std::fflush(held);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child reports through its exit status, 0 when both the open and the copy were
        // refused, since a failed expectation in it would not reach the parent. It leaves by
        // _exit, which skips the exit handlers and buffers copied from the parent.
        std::FILE* other = rtl::OpenHeld("log.txt");
        ::_exit(other == nullptr && !CopyFile("log.txt", "copy.txt", false) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "another process opened it";
    // The hold also works within one process, which a lock owned by the process as a whole would
    // not give.
    EXPECT_EQ(rtl::OpenHeld("log.txt"), nullptr);
    EXPECT_FALSE(CopyFile("log.txt", "copy.txt", false));
    // The refused copy has not left an empty target either.
    EXPECT_FALSE(FileExists("copy.txt"));

    std::fclose(held);
    EXPECT_TRUE(CopyFile("log.txt", "copy.txt", false));
    EXPECT_EQ(rtl::ReadWholeFile("copy.txt"), "line\r\n");
    std::FILE* again = rtl::OpenHeld("log.txt");  // appends after what is there
    ASSERT_NE(again, nullptr);
    std::fputs("next\r\n", again);
    std::fclose(again);
    EXPECT_EQ(rtl::ReadWholeFile("log.txt"), "line\r\nnext\r\n");
}

TEST(Files, DeleteRenameAndAge)
{
    EXPECT_EQ(FileAge("gone.txt"), -1);
    rtl::WriteFileAtomic("a.txt", "A");
    rtl::WriteFileAtomic("b.txt", "B");
    // Both sides are wall time; the system clock is asked directly, so an installed fake clock
    // would not matter.
    EXPECT_LT(SecondsBetween(FileAge("a.txt"), rtl::SystemClock::Instance().Now()), 60);

    EXPECT_FALSE(RenameFile("a.txt", "b.txt"));  // the target exists
    EXPECT_EQ(rtl::ReadWholeFile("b.txt"), "B");
    EXPECT_TRUE(RenameFile("a.txt", "c.txt"));
    EXPECT_FALSE(FileExists("a.txt"));
    EXPECT_EQ(rtl::ReadWholeFile("c.txt"), "A");

    EXPECT_TRUE(DeleteFile("c.txt"));
    EXPECT_FALSE(DeleteFile("c.txt"));
    EXPECT_FALSE(FileExists("c.txt"));
    ASSERT_TRUE(ForceDirectories("folder"));
    // Folders are not files here: they are not deleted, and their age is -1 as for a missing file.
    EXPECT_FALSE(DeleteFile("folder"));
    EXPECT_EQ(FileAge("folder"), -1);
}

TEST(Files, SystemPathShowsPathsInsideTheDriveRootTheSystemsWay)
{
    const std::string root = rtl::DriveRoot();
    // Only absolute paths are recognised as lying inside the drive root, so the expected rows are
    // built from its absolute form.
    const std::string absoluteRoot = std::filesystem::absolute(root).string();
    struct Case {
        std::string native;
        std::string system;
    };
    // A folder of one letter directly under the root is a drive, and unc/host/share is a network
    // path. Any other path comes back unchanged, such as "Archive", whose name is longer than one
    // letter. Dots and double slashes are resolved first: C/./Data/../Logs becomes C:\Logs.
    const Case cases[] = {
        {absoluteRoot + "/C/Data/lot.csv", "C:\\Data\\lot.csv"},
        {absoluteRoot + "/d/x", "D:\\x"},  // the letter as the system writes it
        {absoluteRoot + "/C", "C:\\"},
        {absoluteRoot + "//C/./Data/../Logs/a.log", "C:\\Logs\\a.log"},
        {absoluteRoot + "/unc/host/share/a.txt", "\\\\host\\share\\a.txt"},
        {absoluteRoot + "/unc/host", absoluteRoot + "/unc/host"},  // no share: left alone
        {absoluteRoot + "/Archive/a.txt", absoluteRoot + "/Archive/a.txt"},
        {absoluteRoot, absoluteRoot},
        {"/etc/hosts", "/etc/hosts"},
        {"relative/a.txt", "relative/a.txt"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rtl::SystemPath(c.native), c.system) << c.native;
    }
    // Round trip with NativePath.
    for (const char* p : {"C:\\Data\\lot.csv", "\\\\host\\share\\dir\\f"}) {
        EXPECT_EQ(rtl::SystemPath(std::filesystem::absolute(rtl::NativePath(p)).string()), p);
    }
}
