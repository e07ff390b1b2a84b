// The variant system setup's "Backup" page: Backup writes the three settings trees to their
// files in "D:\KAVRONBackup" and Restore reads them back into the trees; Restore reads only its
// three files, each only into its own tree, and a file missing, malformed or naming a key
// outside its tree is refused with nothing changed in any tree.
#include "platform/registry/RegFile.h"
#include "platform/registry/Registry.h"
#include "platform/rtl/Files.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "ui/setup/SystemSetupForm.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Full key paths with the hive spelled out, as the export takes them. The fixture reaches the same
// trees through a root key plus a "\\Software\\..." path; registry key names ignore case, so the
// two spellings meet. ORVO and KAVRON need no setRootKey because a TRegistry starts at
// HKEY_CURRENT_USER.
const char* const kTrees[] = {"HKEY_LOCAL_MACHINE\\SOFTWARE\\Velmarke",
                              "HKEY_CURRENT_USER\\SOFTWARE\\ORVO",
                              "HKEY_CURRENT_USER\\SOFTWARE\\KAVRON"};

const std::string kRestoreQuestion =
    "KAVRON RESTORE | Are you sure want to proceed with KAVRON restore?\nPlease restart KAVRON "
    "and start new lot after restoration done !";

// Each test gets a new fixture object, so the form and the recorded boxes start fresh, but the
// registry trees and the backup folder outlive it. They are therefore wiped both before and after
// a test.
class VariantBackup : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Wiping first keeps keys or files left by an interrupted run out of the exported text and
        // makes the backup folder absent at the start of every test.
        Clear();
        fs::remove_all(Folder());
        TRegistry machine;
        machine.setRootKey(HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(machine.OpenKey("\\Software\\Velmarke\\Kavron", true));
        machine.WriteInteger("MachineType", 2);
        TRegistry orvo;
        ASSERT_TRUE(orvo.OpenKey("\\Software\\ORVO\\Test", true));
        orvo.WriteInteger("ScanRate", 50);
        // The value holds backslashes and quotes because .reg text must escape both:
        // c:\Tester\"quoted" is written as c:\\Tester\\\"quoted\" and has to come back unescaped.
        orvo.WriteString("Path", "c:\\Tester\\\"quoted\"");
        TRegistry kavron;
        ASSERT_TRUE(kavron.OpenKey("\\Software\\KAVRON\\MachineData", true));
        kavron.WriteInteger("BinLimit", 1500);
    }
    void TearDown() override
    {
        Clear();
        fs::remove_all(Folder());
    }
    static void Clear()
    {
        TRegistry user;
        user.DeleteKey("\\Software\\ORVO");
        user.DeleteKey("\\Software\\KAVRON");
        TRegistry machine;
        machine.setRootKey(HKEY_LOCAL_MACHINE);
        machine.DeleteKey("\\Software\\Velmarke");
    }
    static fs::path Folder() { return rtl::NativePath("D:\\KAVRONBackup"); }
    // One string for all three trees, in the fixed order of kTrees, so a single comparison shows a
    // change in any of them.
    static std::string Trees()
    {
        std::string all;
        for (const char* tree : kTrees) all += registry::ExportRegText(tree);
        return all;
    }
    // Presses the button (Restore is hidden: its handler), answering the question with OK; the
    // boxes as "caption | text".
    std::vector<std::string> Press(vcl::TButton* button)
    {
        // Cleared first, so the boxes returned below belong to this press alone and callers can
        // compare their exact number and order.
        dialogs_.clear();
        dialogs_.answer(vcl::IDOK);
        if (button == form_.btnRestore)
            form_.btnRestoreClick(button);
        else
            button->Click();
        std::vector<std::string> out;
        for (const vcl::DialogBox& b : dialogs_.boxes()) out.push_back(b.caption + " | " + b.text);
        return out;
    }
    // Changes in all three trees after a backup.
    static void ChangeTrees()
    {
        // The keys are opened without creating them, so this relies on SetUp's values. The ASSERT
        // macros need a void function, and a failure in one leaves only this helper, not the
        // calling test.
        TRegistry machine;
        machine.setRootKey(HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(machine.OpenKey("\\Software\\Velmarke\\Kavron", false));
        machine.WriteInteger("MachineType", 5);
        TRegistry orvo;
        ASSERT_TRUE(orvo.OpenKey("\\Software\\ORVO\\Test", false));
        orvo.DeleteValue("ScanRate");
        TRegistry kavron;
        ASSERT_TRUE(kavron.OpenKey("\\Software\\KAVRON\\MachineData", false));
        kavron.WriteInteger("BinLimit", 32000);
    }
    static void WriteFile(const char* name, const std::string& bytes)
    {
        // Binary mode keeps "\r\n" and bytes such as \x90 exactly as given. An existing file is
        // replaced; the folder must already exist.
        std::ofstream(Folder() / name, std::ios::binary) << bytes;
    }

    // Declared before the form, so it is constructed earlier and destroyed later, and is there for
    // the form's whole life.
    vcl::ScriptedDialogs dialogs_;
    TfrmSystemSetupForm form_{nullptr};
};

TEST_F(VariantBackup, ABackupRestoresTheThreeTreesAsTheyWere)
{
    ForceDirectories(rtl::NativePath("D:\\"));
    EXPECT_FALSE(form_.btnRestore->Visible());
    EXPECT_EQ(form_.btnBackup->Caption(), "Backup");
    EXPECT_EQ(Press(form_.btnBackup),
              (std::vector<std::string>{
                  "KAVRON BACKUP | Are you sure want to proceed with KAVRON backup ? ",
                  "KAVRON Registry Backup Manager | Backup Done"}));
    for (const char* name : {"Velmarke.reg", "ORVO.reg", "KAVRON.reg"})
        EXPECT_TRUE(fs::exists(Folder() / name)) << name;
    // Without these changes the checks below would pass even if Restore did nothing.
    ChangeTrees();
    EXPECT_EQ(
        Press(form_.btnRestore),
        (std::vector<std::string>{kRestoreQuestion, "KAVRON Restore Manager | Restore Done"}));
    // Every value as it was backed up: the changed ones, the deleted one and the untouched one.
    TRegistry machine;
    machine.setRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(machine.OpenKey("\\Software\\Velmarke\\Kavron", false));
    EXPECT_EQ(machine.ReadInteger("MachineType"), 2);
    TRegistry orvo;
    ASSERT_TRUE(orvo.OpenKey("\\Software\\ORVO\\Test", false));
    EXPECT_EQ(orvo.ReadInteger("ScanRate"), 50);
    EXPECT_EQ(orvo.ReadString("Path"), "c:\\Tester\\\"quoted\"");
    TRegistry kavron;
    ASSERT_TRUE(kavron.OpenKey("\\Software\\KAVRON\\MachineData", false));
    EXPECT_EQ(kavron.ReadInteger("BinLimit"), 1500);
}

// Each refusal names the file; no tree changes, also not the trees whose files are sound.
TEST_F(VariantBackup, ARestoreRefusesAnyFileThatIsNotItsTreesBackup)
{
    ForceDirectories(rtl::NativePath("D:\\"));
    ASSERT_EQ(Press(form_.btnBackup).size(), 2u);
    const std::string unicodeHeader = "\xFF\xFE";
    struct Case {
        const char* name;
        const char* file;
        std::string bytes;  // empty: the file is removed
        const char* reason;
    } cases[] = {
        {"Missing", "KAVRON.reg", "", "D:\\KAVRONBackup\\KAVRON.reg : "},
        {"OutsideItsTree", "ORVO.reg",
         "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\SOFTWARE\\ORVO\\Test]\r\n\"ScanRate\"=dword:00000001"
         "\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Velmarke\\Kavron]\r\n\"MachineType\"=dword:"
         "00000005"
         "\r\n",
         "D:\\KAVRONBackup\\ORVO.reg : The registry file names a key outside "
         "HKEY_CURRENT_USER\\SOFTWARE\\ORVO"},
        {"ABesideKeyOfTheSamePrefix", "KAVRON.reg",
         "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\SOFTWARE\\KAVRONX]\r\n\"A\"=dword:00000001\r\n",
         "D:\\KAVRONBackup\\KAVRON.reg : The registry file names a key outside "
         "HKEY_CURRENT_USER\\SOFTWARE\\KAVRON"},
        {"DeletingAnotherTree", "Velmarke.reg",
         "REGEDIT4\r\n\r\n[-HKEY_CURRENT_USER\\SOFTWARE]\r\n",
         "D:\\KAVRONBackup\\Velmarke.reg : The registry file names a key outside "
         "HKEY_LOCAL_MACHINE\\SOFTWARE\\Velmarke"},
        {"Malformed", "ORVO.reg", "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\SOFTWARE\\ORVO\r\n",
         "D:\\KAVRONBackup\\ORVO.reg : registry file, line 3: "},
        {"NoRegistryFile", "Velmarke.reg", "MZ\x90", "D:\\KAVRONBackup\\Velmarke.reg : "},
    };
    const std::vector<std::string> sound = {"Velmarke.reg", "ORVO.reg", "KAVRON.reg"};
    std::vector<std::string> saved;
    for (const std::string& name : sound) {
        std::ifstream in(Folder() / name, std::ios::binary);
        saved.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ChangeTrees();
    // Taken after the changes, so the live trees differ from the sound files: a wrongly applied
    // Velmarke.reg would turn MachineType from 5 back to 2 and show up in the comparison.
    const std::string changed = Trees();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All three files are rewritten for each case, so the one spoiled or removed by the
        // previous case is sound again and exactly one is bad.
        for (size_t i = 0; i < sound.size(); ++i) WriteFile(sound[i].c_str(), saved[i]);
        if (c.bytes.empty())
            fs::remove(Folder() / c.file);
        else
            WriteFile(c.file, c.bytes);
        const std::vector<std::string> boxes = Press(form_.btnRestore);
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_EQ(boxes[0], kRestoreQuestion);
        const std::string head =
            "KAVRON Restore Manager | Restore not done, nothing was changed:\n";
        // rfind with position 0 can match only at the start, so this is a "starts with" test.
        EXPECT_EQ(boxes[1].rfind(head + c.reason, 0), 0u) << boxes[1];
        // The search begins after the head, which ends in a newline of its own; any later newline
        // would mean a further line.
        EXPECT_EQ(boxes[1].find('\n', head.size()), std::string::npos)
            << "only the bad file is named: " << boxes[1];
        EXPECT_EQ(Trees(), changed);
    }
}

TEST_F(VariantBackup, ARestoreWithoutTheFolderOrACancelledOneChangesNothing)
{
    const std::string before = Trees();
    // SetUp removed the folder and no backup has run yet, so the question is answered with OK and
    // the missing folder is reported next.
    EXPECT_EQ(Press(form_.btnRestore),
              (std::vector<std::string>{
                  kRestoreQuestion,
                  "VIRIREZ Restore Manager | KAVRON backup folder not exists.\nPlease backup "
                  "KAVRON first before continue !!"}));
    ForceDirectories(rtl::NativePath("D:\\"));
    ASSERT_EQ(Press(form_.btnBackup).size(), 2u);
    ChangeTrees();
    const std::string changed = Trees();
    dialogs_.clear();
    dialogs_.answer(vcl::IDCANCEL);
    // Called directly because Press always answers OK. The single box expected below is the
    // question itself, so cancelling shows nothing more.
    form_.btnRestoreClick(nullptr);
    EXPECT_EQ(dialogs_.boxes().size(), 1u);
    EXPECT_EQ(Trees(), changed);
    // Proves that ChangeTrees really altered the trees; otherwise the equality above could not
    // tell a cancelled restore from a completed one.
    EXPECT_NE(Trees(), before);
}

}  // namespace
