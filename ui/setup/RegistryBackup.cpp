#include "ui/setup/RegistryBackup.h"

#include "platform/registry/RegFile.h"
#include "platform/registry/Registry.h"
#include "platform/rtl/Files.h"
#include "platform/vcl/Dialogs.h"

#include <exception>

namespace {

constexpr const char* kCaption = "KAVRON Backup Manager";
constexpr const char* kNoMachineKeyNote =
    "\n\nThe backup holds the SQL Server passwords sealed, not the machine key that opens them "
    "(C:\\ProgramData\\Kavron\\MachineKey.bin): restored on another machine, they must be "
    "entered again in the Module Setup.";

}  // namespace

const std::vector<CRegistryBackup::Tree>& CRegistryBackup::Trees()
{
    static const std::vector<Tree> trees = {
        {"HKEY_LOCAL_MACHINE\\SOFTWARE\\Velmarke", "Velmarke.reg"},
        {"HKEY_CURRENT_USER\\SOFTWARE\\ORVO", "ORVO.reg"},
        {"HKEY_CURRENT_USER\\SOFTWARE\\KAVRON", "KAVRON.reg"},
    };
    return trees;
}

void CRegistryBackup::Run()
{
    if (vcl::Dialogs::MessageBox("Are you sure want to proceed with KAVRON backup ? ", kCaption,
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
    AnsiString failed;
    for (const Tree& tree : Trees()) {
        const AnsiString file = AnsiString(kFolder) + "\\" + tree.file;
        try {
            // The whole file is made before anything on disk changes.
            const std::string bytes = registry::ExportRegText(tree.key);
            rtl::WriteFileAtomic(rtl::FindFileNoCase(file), bytes);
        } catch (const std::exception& e) {
            failed += AnsiString("\n") + tree.key + " -> " + file + " : " + e.what();
        }
    }
    if (!failed.empty()) {
        vcl::Dialogs::MessageBox("Backup not done for:" + failed +
                                     "\nThe earlier backup file of each of these is kept !",
                                 kCaption, vcl::MB_OK | vcl::MB_ICONWARNING);
        return;
    }
    // The sealed passwords travel sealed; their key stays on this machine only.
    vcl::Dialogs::MessageBox(AnsiString("Backup Done") + kNoMachineKeyNote,
                             "KAVRON Registry Backup Manager", vcl::MB_OK);
}
