#include "platform/rtl/Files.h"

#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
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
    const std::string saved = std::getenv("KAVRON_DRIVE_ROOT");
    unsetenv("KAVRON_DRIVE_ROOT");
    const std::string mapped = rtl::NativePath("C:\\a\\b");
    setenv("KAVRON_DRIVE_ROOT", saved.c_str(), 1);
    EXPECT_EQ(mapped, "drives/C/a/b");
}

TEST(SafeFileName, RefusesWhatWouldLeaveTheFolder)
{
    for (const char* bad : {"../x", "a\\b", "c:x", "a/b", "..", ".", "",
                            "a\x01"
                            "b",
                            "a\nb", "\x7F", "x\t"}) {
        EXPECT_THROW(rtl::SafeFileName(bad), rtl::EUnsafePath) << bad;
    }
    for (const char* good : {"LOT-123_A.1", "a..b", "Lot 7", "caf\xE9", "..x"}) {
        EXPECT_EQ(rtl::SafeFileName(good), good);
    }
}

TEST(SafeFileName, MessageNamesTheRefusedText)
{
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
        EXPECT_NE(e.Message().find("a\\x01"), std::string::npos) << e.what();
    }
}

TEST(FindFileNoCase, MatchesEachPartWithoutCase)
{
    ASSERT_TRUE(ForceDirectories("AppLog\\Sub"));
    rtl::WriteFileAtomic("AppLog\\Sub\\File.TXT", "x");
    EXPECT_EQ(rtl::FindFileNoCase("applog\\SUB\\file.txt"), "AppLog/Sub/File.TXT");
    EXPECT_EQ(rtl::FindFileNoCase("AppLog\\Sub\\File.TXT"), "AppLog/Sub/File.TXT");
    // A new file in an existing folder lands in that folder.
    EXPECT_EQ(rtl::FindFileNoCase("APPLOG\\new.log"), "AppLog/new.log");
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
