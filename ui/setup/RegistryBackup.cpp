/*
 * Saves three registry trees as text files in one folder and loads them back. Backup treats the
 * trees independently: a failure is noted and the next tree still gets its turn. Restore works in
 * two passes, reading and checking the files first and importing after that, so one bad file stops
 * it before the registry is touched. Both walk the same table from Trees, which pairs a key with
 * its file.
 */
#include "ui/setup/RegistryBackup.h"

#include "platform/registry/RegFile.h"
#include "platform/registry/Registry.h"
#include "platform/rtl/Files.h"
#include "platform/vcl/Dialogs.h"

#include <exception>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr const char* kCaption = "KAVRON Backup Manager";
constexpr const char* kNoMachineKeyNote =
    "\n\nThe backup holds the SQL Server passwords sealed, not the machine key that opens them "
    "(C:\\ProgramData\\Kavron\\MachineKey.bin): restored on another machine, they must be "
    "entered again in the Module Setup.";

}  // namespace

const std::vector<CRegistryBackup::Tree>& CRegistryBackup::Trees()
{
    // Backup and Restore both take their pairs from here, so a changed file name also changes what
    // Restore looks for: files saved under the earlier name would no longer be found.
    static const std::vector<Tree> trees = {
        {"HKEY_LOCAL_MACHINE\\SOFTWARE\\Velmarke", "Velmarke.reg"},
        {"HKEY_CURRENT_USER\\SOFTWARE\\ORVO", "ORVO.reg"},
        {"HKEY_CURRENT_USER\\SOFTWARE\\KAVRON", "KAVRON.reg"},
    };
    return trees;
}

void CRegistryBackup::Run()
{
    // The sealed passwords travel sealed; their key stays on this machine only.
    Backup(AnsiString("Backup Done") + kNoMachineKeyNote);
}

void CRegistryBackup::Backup(const AnsiString& done, const char* question)
{
    // Closing the box or choosing Cancel gives something other than IDOK and ends the action
    // before the folder is looked for or created.
    if (vcl::Dialogs::MessageBox("Are you sure want to proceed with KAVRON backup ? ", question,
                                 vcl::MB_OKCANCEL) != vcl::IDOK)
        return;
    const std::string folder = rtl::FindFileNoCase(kFolder);
    if (!DirectoryExists(folder) && !CreateDir(folder)) {
        vcl::Dialogs::MessageBox(
            "Fail to create KAVRONBackup directory.\nEnsure Drive D exist in your computer / "
            "access permission has been given to create folder !!",
            kCaption, vcl::MB_OK | vcl::MB_ICONERROR);
        return;
    }
    // Serves as both the failure flag and the text of the closing box: one line per failed tree,
    // with its key, file and reason.
    AnsiString failed;
    for (const Tree& tree : Trees()) {
        const AnsiString file = AnsiString(kFolder) + "\\" + tree.file;
        // The try sits inside the loop so that an exception from one tree does not keep the later
        // ones from being saved.
        try {
            // The whole file is made before anything on disk changes.
            const std::string bytes = registry::ExportRegText(tree.key);
            rtl::WriteFileAtomic(rtl::FindFileNoCase(file), bytes);
        } catch (const std::exception& e) {
            failed += AnsiString("\n") + tree.key + " -> " + file + " : " + e.what();
        }
    }
    // With one failure out of three the box names that tree and the "done" text is withheld,
    // though the other two files are already the new ones.
    if (!failed.empty()) {
        vcl::Dialogs::MessageBox("Backup not done for:" + failed +
                                     "\nThe earlier backup file of each of these is kept !",
                                 kCaption, vcl::MB_OK | vcl::MB_ICONWARNING);
        return;
    }
    vcl::Dialogs::MessageBox(done, "KAVRON Registry Backup Manager", vcl::MB_OK);
}

void CRegistryBackup::Restore()
{
    if (vcl::Dialogs::MessageBox(
            "Are you sure want to proceed with KAVRON restore?\nPlease restart "
            "KAVRON and start new lot after restoration done !",
            "KAVRON RESTORE", vcl::MB_OKCANCEL) != vcl::IDOK)
        return;
    const std::string folder = rtl::FindFileNoCase(kFolder);
    if (!DirectoryExists(folder)) {
        vcl::Dialogs::MessageBox(
            "KAVRON backup folder not exists.\nPlease backup KAVRON first before continue !!",
            "VIRIREZ Restore Manager", vcl::MB_OK | vcl::MB_ICONERROR);
        return;
    }
    // Every file read and checked before any tree changes, so a bad file leaves all three as
    // they are rather than a restore of one tree beside two of the running machine.
    std::vector<std::string> files;
    AnsiString failed;
    for (const Tree& tree : Trees()) {
        const AnsiString file = AnsiString(kFolder) + "\\" + tree.file;
        try {
            std::string bytes = rtl::ReadWholeFile(rtl::FindFileNoCase(file));
            registry::CheckRegTextUnder(bytes, tree.key);
            // Reached when both the read and the check passed. After a failure the list is shorter
            // than Trees() and its positions no longer match, which does no harm because the
            // import below is then skipped.
            files.push_back(std::move(bytes));
        } catch (const std::exception& e) {
            failed += AnsiString("\n") + file + " : " + e.what();
        }
    }
    if (!failed.empty()) {
        vcl::Dialogs::MessageBox("Restore not done, nothing was changed:" + failed,
                                 "KAVRON Restore Manager", vcl::MB_OK | vcl::MB_ICONERROR);
        return;
    }
    // No failure means one entry per tree in table order, so files[i] belongs to Trees()[i]; the
    // pairing depends on both loops walking the same table.
    for (size_t i = 0; i < files.size(); ++i)
        registry::ImportRegTextUnder(files[i], Trees()[i].key);
    vcl::Dialogs::MessageBox("Restore Done", "KAVRON Restore Manager", vcl::MB_OK);
}
