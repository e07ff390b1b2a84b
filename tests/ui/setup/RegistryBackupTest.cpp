// The registry backup of the system setup's Backup page: the three trees as `reg export` files,
// written whole or not at all, and what a refused or failing backup leaves.
#include "platform/registry/RegFile.h"
#include "platform/registry/Registry.h"
#include "platform/rtl/Files.h"
#include "tests/core/SettingsTestSupport.h"
#include "tests/support/ReadOnlyPath.h"
#include "ui/setup/SystemSetupForm.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;

// Caption of the question and of both failure boxes. The box that reports success has another
// caption, so kDone spells that one out.
constexpr const char* kCaption = "KAVRON Backup Manager";

// Reads in binary mode so that line ends and zero bytes arrive unchanged. A file that cannot be
// opened gives an empty string, so a caller must rule out an empty expected text before comparing.
std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A registry file's lines, for readable differences.
std::vector<std::string> Lines(const std::string& regFile)
{
    // Starts with one empty line so that back() is valid before the first line end has been seen.
    std::vector<std::string> lines(1);
    // The text is UTF-16 with the low byte first: the loop skips the two bytes of the byte order
    // mark and then takes two bytes per character. The bound i + 1 < size() keeps a lone last byte
    // from being read past the end.
    for (size_t i = 2; i + 1 < regFile.size(); i += 2) {
        // Only the low byte is kept. A character with a high byte becomes '?', so two different
        // ones can look alike here; the byte comparison in the test tells them apart.
        const char c = regFile[i];
        if (c == '\n')
            lines.emplace_back();
        else if (c != '\r')
            lines.back() += regFile[i + 1] ? '?' : c;
    }
    return lines;
}

// Seeds one small tree under the machine root and two under the user root, then drives the real
// button of the form. The form is a member, so it is built before SetUp() runs.
class Backup : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Runs before the seeding because the form's constructor has already written defaults
        // under the Velmarke key, and these would otherwise end up in the exported tree.
        Clear();
        kvtest::Key machine("\\Software\\Velmarke\\Kavron\\Settings", HKEY_LOCAL_MACHINE);
        machine->WriteInteger("CustomerID", 1);
        machine->WriteString("DefaultOperatorPassword",
                             "$argon2id$v=19$m=65536,t=2,p=1$c2FsdA$aGFzaA");
        kvtest::Key orvo("\\Software\\ORVO\\Test");
        orvo->WriteInteger("ScanRate", 50);
        // Backslashes and quotation marks have to be escaped in a registry file, so this value
        // exercises the escaping in both export and import.
        orvo->WriteString("Path", "c:\\Tester\\\"quoted\"");
        kvtest::Key kavron("\\Software\\KAVRON\\Alias");
        kavron->WriteString("A1", "ZN-1");
    }
    void TearDown() override { Clear(); }
    static void Clear()
    {
        TRegistry user;
        user.DeleteKey("\\Software\\ORVO");
        user.DeleteKey("\\Software\\KAVRON");
        // The first TRegistry works on the current user, its default root. The Velmarke tree lies
        // under the machine root and needs an object of its own.
        TRegistry machine;
        machine.setRootKey(HKEY_LOCAL_MACHINE);
        machine.DeleteKey("\\Software\\Velmarke");
    }
    static fs::path Folder() { return rtl::NativePath("D:\\KAVRONBackup"); }
    // Not called by SetUp(), so a test that leaves it out runs without a drive D.
    static void MakeDriveD() { ForceDirectories(rtl::NativePath("D:\\")); }
    static std::string Golden(const char* name)
    {
        return ReadFile(fs::path(kvtest::SourceDir()) / "tests/ui/setup/golden" / name);
    }
    // Presses Backup, answering the question with `answer`; the boxes as "caption | text".
    std::vector<std::string> Press(int answer = vcl::IDOK)
    {
        // Forgets the boxes of an earlier press, so the returned list holds this press alone: the
        // question first, then the result if there is one.
        dialogs_.clear();
        dialogs_.answer(answer);
        form_.btnBackup->Click();
        std::vector<std::string> out;
        for (const vcl::DialogBox& b : dialogs_.boxes()) out.push_back(b.caption + " | " + b.text);
        return out;
    }
    static std::vector<std::string> Files()
    {
        std::vector<std::string> out;
        // A directory_iterator would throw on a folder that does not exist, and for these tests a
        // missing folder means no files.
        if (!fs::exists(Folder())) return out;
        for (const auto& e : fs::directory_iterator(Folder()))
            out.push_back(e.path().filename().string());
        // Directory order is unspecified; sorting makes the list comparable.
        std::sort(out.begin(), out.end());
        return out;
    }

    // Declared before the form, so the scripted answers exist while the form is built and are
    // destroyed after it.
    vcl::ScriptedDialogs dialogs_;
    TfrmSystemSetupForm form_{nullptr};
};

const std::vector<std::string> kDone = {
    std::string(kCaption) + " | Are you sure want to proceed with KAVRON backup ? ",
    "KAVRON Registry Backup Manager | Backup Done\n\nThe backup holds the SQL Server passwords "
    "sealed, not the machine key that opens them (C:\\ProgramData\\Kavron\\MachineKey.bin): "
    "restored on another machine, they must be entered again in the Module Setup."};

TEST_F(Backup, WritesTheThreeTreesAsRegExportFilesThatImportBack)
{
    MakeDriveD();
    EXPECT_EQ(Press(), kDone);
    EXPECT_EQ(Files(), (std::vector<std::string>{"KAVRON.reg", "ORVO.reg", "Velmarke.reg"}));
    for (const char* name : {"Velmarke.reg", "ORVO.reg", "KAVRON.reg"}) {
        SCOPED_TRACE(name);
        const std::string want = Golden(name);
        // A missing golden file would read as empty and could match a missing backup, so this
        // stops the test first.
        ASSERT_FALSE(want.empty());
        EXPECT_EQ(Lines(ReadFile(Folder() / name)), Lines(want));
        EXPECT_TRUE(ReadFile(Folder() / name) == want) << "the bytes differ";
    }
    // Restoring the files gives the same trees back.
    const std::string before = registry::ExportRegText("HKEY_LOCAL_MACHINE\\SOFTWARE\\Velmarke") +
                               registry::ExportRegText("HKEY_CURRENT_USER\\SOFTWARE\\ORVO") +
                               registry::ExportRegText("HKEY_CURRENT_USER\\SOFTWARE\\KAVRON");
    // With the trees gone, the import has to create them again; otherwise the comparison would
    // pass on the values still there.
    Clear();
    for (const char* name : {"Velmarke.reg", "ORVO.reg", "KAVRON.reg"})
        registry::ImportRegFile((Folder() / name).string());
    EXPECT_EQ(registry::ExportRegText("HKEY_LOCAL_MACHINE\\SOFTWARE\\Velmarke") +
                  registry::ExportRegText("HKEY_CURRENT_USER\\SOFTWARE\\ORVO") +
                  registry::ExportRegText("HKEY_CURRENT_USER\\SOFTWARE\\KAVRON"),
              before);
}

TEST_F(Backup, ARefusedQuestionOrAMissingDriveWritesNothing)
{
    // Drive D does not exist yet. One box alone shows that Cancel ends the work before the folder
    // is tried.
    EXPECT_EQ(Press(vcl::IDCANCEL),
              std::vector<std::string>{std::string(kCaption) +
                                       " | Are you sure want to proceed with KAVRON backup ? "});
    MakeDriveD();
    EXPECT_EQ(Files(), std::vector<std::string>{});
    // With the drive root gone, the accepted question is followed by the folder failure, which
    // makes two boxes.
    fs::remove_all(rtl::NativePath("D:\\"));
    const std::vector<std::string> boxes = Press();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1], std::string(kCaption) +
                            " | Fail to create KAVRONBackup directory.\nEnsure Drive D exist in "
                            "your computer / access permission has been given to create folder !!");
    EXPECT_FALSE(fs::exists(Folder()));
}

TEST_F(Backup, AFailingTreeIsNamedAndKeepsItsLastBackup)
{
    MakeDriveD();
    ASSERT_EQ(Press(), kDone);
    const std::string oldKavron = ReadFile(Folder() / "KAVRON.reg");
    const std::string oldOrvo = ReadFile(Folder() / "ORVO.reg");
    {
        kvtest::Key orvo("\\Software\\ORVO\\Test");
        // Changes 50 to 60 so that a newly written ORVO.reg differs from the old copy.
        orvo->WriteInteger("ScanRate", 60);
    }
    TRegistry user;
    // A tree that does not exist cannot be exported, which makes KAVRON the one that fails.
    user.DeleteKey("\\Software\\KAVRON");
    const std::vector<std::string> boxes = Press();
    ASSERT_EQ(boxes.size(), 2u);
    // rfind(text, 0) == 0 tests for a prefix. The reason that follows the file name is left open.
    EXPECT_EQ(boxes[1].rfind(std::string(kCaption) + " | Backup not done for:\n"
                                                     "HKEY_CURRENT_USER\\SOFTWARE\\KAVRON -> "
                                                     "D:\\KAVRONBackup\\KAVRON.reg : ",
                             0),
              0u)
        << boxes[1];
    EXPECT_EQ(ReadFile(Folder() / "KAVRON.reg"), oldKavron);
    EXPECT_NE(ReadFile(Folder() / "ORVO.reg"), oldOrvo) << "the other trees are saved";

    // A folder that cannot be written: every file stays as it was.
    const std::string orvoNow = ReadFile(Folder() / "ORVO.reg");
    kvtest::ScopedReadOnly locked(Folder().string());
    if (!locked.Ok()) GTEST_SKIP() << "no way to make a read-only folder here";
    {
        kvtest::Key orvo("\\Software\\ORVO\\Test");
        // The file now holds 60, so a write that got through would show as 70 in the comparison
        // below.
        orvo->WriteInteger("ScanRate", 70);
    }
    const std::vector<std::string> again = Press();
    ASSERT_EQ(again.size(), 2u);
    EXPECT_NE(again[1].find("ORVO.reg"), std::string::npos);
    EXPECT_NE(again[1].find("Velmarke.reg"), std::string::npos);
    EXPECT_EQ(ReadFile(Folder() / "ORVO.reg"), orvoNow);
}

TEST_F(Backup, AnOldFileInAnotherLetterCaseIsTheOneReplaced)
{
    MakeDriveD();
    fs::create_directories(Folder());
    // The temporary stream closes at the end of the statement, so the old file is complete before
    // the backup runs.
    std::ofstream(Folder() / "Orvo.reg") << "old";
    ASSERT_EQ(Press(), kDone);
    // The new content goes into the file under its old spelling: no second ORVO.reg appears beside
    // Orvo.reg.
    EXPECT_EQ(Files(), (std::vector<std::string>{"KAVRON.reg", "Orvo.reg", "Velmarke.reg"}));
    EXPECT_EQ(ReadFile(Folder() / "Orvo.reg"), Golden("ORVO.reg"));
}

}  // namespace
