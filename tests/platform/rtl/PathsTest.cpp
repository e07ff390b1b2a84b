/*
 * Checks how paths in the system's form are mapped to native ones, taken apart, matched without
 * case and brought to one stored form. Most checks only compare texts, but FindFileNoCase and the
 * mapped drives depend on what is on disk, so their tests first create folders, files or links.
 * Expected native paths are built from DriveRoot, which the test environment places in the test's
 * home folder.
 */
#include "platform/rtl/Files.h"

#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

TEST(NativePath, MapsTheSystemsPaths)
{
    const std::string root = rtl::DriveRoot();
    EXPECT_EQ(root, kvtest::Home() + "/drives");
    struct Case {
        const char* system;
        std::string native;
    };
    const Case cases[] = {
        {"AppLog\\AppLog-20261218.log", "AppLog/AppLog-20261218.log"},
        {"C:\\ZU300\\PROGRAM\\x", root + "/C/ZU300/PROGRAM/x"},
        {"c:\\zu300\\", root + "/C/zu300/"},
        {"D:", root + "/D"},
        {"D:x.txt", root + "/D/x.txt"},
        {"\\\\host\\share\\a", root + "/unc/host/share/a"},
        {"\\Windows\\x", root + "/C/Windows/x"},
        {"a\\\\b//c", "a/b/c"},
        {".\\debug.cmd", "./debug.cmd"},
        {"/tmp/already/native", "/tmp/already/native"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(rtl::NativePath(c.system), c.native) << c.system;
}

TEST(NativePath, DefaultDriveRootIsInTheHome)
{
    // Copied into a string because the pointer from getenv may not outlive the unsetenv. The
    // variable has to be set, as a string cannot be built from a null pointer.
    const std::string saved = std::getenv("KAVRON_DRIVE_ROOT");
    unsetenv("KAVRON_DRIVE_ROOT");
    const std::string mapped = rtl::NativePath("C:\\a\\b");
    // Put back before the check, since later tests in this process read the same variable.
    setenv("KAVRON_DRIVE_ROOT", saved.c_str(), 1);
    EXPECT_EQ(mapped, "drives/C/a/b");
}

TEST(SafeFileName, RefusesWhatWouldLeaveTheFolder)
{
    // Refused are separators, the drive colon, the names "." and "..", and control characters
    // including 0x7F. The literal with 0x01 is split because the "b" after it would otherwise be
    // read as another hexadecimal digit.
    for (const char* bad : {"../x", "a\\b", "c:x", "a/b", "..", ".", "",
                            "a\x01"
                            "b",
                            "a\nb", "\x7F", "x\t"}) {
        EXPECT_THROW(rtl::SafeFileName(bad), rtl::EUnsafePath) << bad;
    }
    // Dots are refused only when they are the whole name, and bytes above 0x7F are allowed.
    for (const char* good : {"LOT-123_A.1", "a..b", "Lot 7", "caf\xE9", "..x"}) {
        EXPECT_EQ(rtl::SafeFileName(good), good);
    }
}

TEST(SafeFileName, MessageNamesTheRefusedText)
{
    // Caught as std::runtime_error to show that general handlers also receive this error.
    try {
        rtl::SafeFileName("../x");
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("\"../x\""), std::string::npos) << e.what();
    }
    try {
        rtl::SafeFileName("a\x01");
        FAIL();
    } catch (const rtl::EUnsafePath& e) {
        // The control character appears in the message as the four visible characters \x01, not as
        // the raw byte.
        EXPECT_NE(e.Message().find("a\\x01"), std::string::npos) << e.what();
    }
}

TEST(FindFileNoCase, MatchesEachPartWithoutCase)
{
    ASSERT_TRUE(ForceDirectories("AppLog\\Sub"));
    rtl::WriteFileAtomic("AppLog\\Sub\\File.TXT", "x");
    // Each part that exists takes its spelling from the disk.
    EXPECT_EQ(rtl::FindFileNoCase("applog\\SUB\\file.txt"), "AppLog/Sub/File.TXT");
    EXPECT_EQ(rtl::FindFileNoCase("AppLog\\Sub\\File.TXT"), "AppLog/Sub/File.TXT");
    // A new file in an existing folder lands in that folder.
    EXPECT_EQ(rtl::FindFileNoCase("APPLOG\\new.log"), "AppLog/new.log");
    // From the first part not found, the rest stays as given: "applog" is corrected, "nope" and
    // "x" are kept.
    EXPECT_EQ(rtl::FindFileNoCase("applog\\nope\\x"), "AppLog/nope/x");
    EXPECT_EQ(rtl::FindFileNoCase("nothing\\at\\all"), "nothing/at/all");
    EXPECT_EQ(rtl::FindFileNoCase("applog\\sub\\"), "AppLog/Sub/");

    ASSERT_TRUE(ForceDirectories("C:\\ZU300\\Program"));
    EXPECT_EQ(rtl::FindFileNoCase("c:\\zu300\\PROGRAM"), rtl::DriveRoot() + "/C/ZU300/Program");
}

TEST(FileNames, ExtractAndChange)
{
    struct Case {
        const char* path;
        const char* folder;
        const char* dir;
        const char* name;
        const char* ext;
    };
    // The folder keeps its final delimiter and the directory drops it, except in C:\, where
    // dropping it would change the meaning. The extension starts at the last dot of the name
    // alone, so "dir.d\file" has none and "b.tar.gz" has ".gz".
    const Case cases[] = {
        {"C:\\a\\b.txt", "C:\\a\\", "C:\\a", "b.txt", ".txt"},
        {"b.txt", "", "", "b.txt", ".txt"},
        {"C:\\b", "C:\\", "C:\\", "b", ""},
        {"C:b.log", "C:", "C:", "b.log", ".log"},
        {"dir.d\\file", "dir.d\\", "dir.d", "file", ""},
        {"a/b.tar.gz", "a/", "a", "b.tar.gz", ".gz"},
        {"\\\\host\\share\\x.RTF", "\\\\host\\share\\", "\\\\host\\share", "x.RTF", ".RTF"},
        {"AppLog\\", "AppLog\\", "AppLog", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ExtractFilePath(c.path), c.folder) << c.path;
        EXPECT_EQ(ExtractFileDir(c.path), c.dir) << c.path;
        EXPECT_EQ(ExtractFileName(c.path), c.name) << c.path;
        EXPECT_EQ(ExtractFileExt(c.path), c.ext) << c.path;
    }
    EXPECT_EQ(ChangeFileExt("x\\a.log", ".bak"), "x\\a.bak");
    EXPECT_EQ(ChangeFileExt("x.d\\a", ".bak"), "x.d\\a.bak");
    EXPECT_EQ(ChangeFileExt("a.log", ""), "a");
}

TEST(NormaliseFolder, GivesOneFullFolderWithOneFinalDelimiter)
{
    const std::string home = kvtest::Home();
    ForceDirectories(home + "/drives/C/Data");
    struct Case {
        const char* folder;
        std::string stored;
    };
    const Case cases[] = {
        {"D:\\Reports", "D:\\Reports\\"},
        {"D:\\Reports\\", "D:\\Reports\\"},
        {"  D:\\Reports\\\\\t", "D:\\Reports\\"},
        {"D:/Reports/Day", "D:\\Reports\\Day\\"},
        {"D:\\a\\.\\b\\..\\c", "D:\\a\\c\\"},
        {"D:\\..\\..", "D:\\"},
        {"D:", "D:\\"},
        {"D:x", "D:\\x\\"},
        {"\\Data", "C:\\Data\\"},
        {"\\\\srv\\day", "\\\\srv\\day\\"},
        {"\\\\srv\\day\\..\\..\\up\\", "\\\\srv\\day\\up\\"},
        {"drives\\C\\Data", "C:\\Data\\"},
        {"Reports", home + "/Reports\\"},
        {"", ""},
        {" \t ", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(rtl::NormaliseFolder(c.folder), c.stored) << c.folder;
}

TEST(NormaliseFolder, AMappedDriveIsStoredUnderItsNetworkPath)
{
    const std::string root = rtl::DriveRoot();
    ForceDirectories("\\\\srv\\share\\sub");
    ForceDirectories(root + "/E");
    // A relative link target is resolved from the folder holding the link, here the drive root;
    // the next link names its target in full. Both must be recognised.
    std::filesystem::create_directory_symlink("unc/srv/share", root + "/M");
    std::filesystem::create_directory_symlink(root + "/unc/srv/share/sub", root + "/S");
    // A share that is away still names its network path; a link elsewhere is no mapping.
    std::filesystem::create_directory_symlink("unc/gone/away", root + "/G");
    std::filesystem::create_directory_symlink("E", root + "/L");

    EXPECT_EQ(rtl::MappedDriveShare('m'), "\\\\srv\\share");
    EXPECT_EQ(rtl::MappedDriveShare('S'), "\\\\srv\\share\\sub");
    EXPECT_EQ(rtl::MappedDriveShare('G'), "\\\\gone\\away");
    // E is a plain folder, L links to a plain folder, Q does not exist and 1 is no drive letter;
    // none of them names a share.
    for (char drive : {'E', 'L', 'Q', '1'}) EXPECT_EQ(rtl::MappedDriveShare(drive), "") << drive;

    EXPECT_EQ(rtl::NormaliseFolder("M:\\Reports"), "\\\\srv\\share\\Reports\\");
    EXPECT_EQ(rtl::NormaliseFolder("m:"), "\\\\srv\\share\\");
    // ".." stops at the root of S: before the share is put in, so x lands below sub and not beside
    // it.
    EXPECT_EQ(rtl::NormaliseFolder("S:\\..\\x"), "\\\\srv\\share\\sub\\x\\");
    EXPECT_EQ(rtl::NormaliseFolder("E:\\Reports"), "E:\\Reports\\");
    // The same folder picked through a dialog, as its native path.
    EXPECT_EQ(rtl::NormaliseFolder(root + "/M/Up"), "\\\\srv\\share\\Up\\");
}
