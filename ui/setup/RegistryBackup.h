#pragma once
#include "platform/rtl/Types.h"

#include <vector>

// The registry backup of the system setup's "Backup" page: the three settings trees, each to its
// file in "D:\KAVRONBackup", written by the store's own exporter in the format of Windows'
// `reg export` (so the same files import on either kind of machine). Each file is written to a
// temporary and renamed over the old one, so a tree whose export fails keeps its last backup; a
// tree that cannot be saved (missing, or its file not writable) is named in a box instead of
// "Backup Done". An existing backup file is found without regard to case ("Orvo.reg" is the
// file of "ORVO.reg"). Passwords in the trees are salted hashes and secrets sealed, so the files
// hold nothing in the clear. The primary program restores with `kavron-regedit import` of the
// files (README); the variant's window has a Restore of its own.
class CRegistryBackup {
public:
    struct Tree {
        const char* key;   // as reg.exe names it: "HKEY_LOCAL_MACHINE\SOFTWARE\Velmarke"
        const char* file;  // in the folder: "Velmarke.reg"
    };
    static const std::vector<Tree>& Trees();
    static constexpr const char* kFolder = "D:\\KAVRONBackup";

    // The whole action behind the Backup button: the question, the folder, the three exports and
    // the closing box, `done` when all three were saved; `question` captions the first box (the
    // variant's window asks under a caption of its own). Run is the primary program's, whose box
    // adds where the sealed passwords' key stays. GUI thread.
    static void Run();
    static void Backup(const AnsiString& done, const char* question = kQuestionCaption);
    static constexpr const char* kQuestionCaption = "KAVRON Backup Manager";

    // The Restore button (the variant program's): the question, then the three files of the
    // folder back into their trees. Only those three files are read, and each only into the tree
    // it was exported from: a file missing, unreadable, malformed or naming a key outside its
    // tree is named in a box and nothing at all is imported. GUI thread.
    static void Restore();
};
