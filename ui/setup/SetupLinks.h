#pragma once
#include "platform/rtl/Types.h"
#include "station/EndLotStore.h"

#include <functional>
#include <utility>

// What the setup dialogs reach of the main window: its settings object and message table, each
// looked up at the call (the dialogs are made before, and tested without, a main window).
class CStringTable;
class TGlobalVariable;
namespace vcl {
class TForm;
}

namespace setup {

// The main window's settings (through the station's settings slot when the main window gives
// no TMainServices); nullptr before it has them.
TGlobalVariable* Settings();
// The main window's message table, else one of the dialogs' own.
const CStringTable& Messages();

// The box text when a password typed into a setup cannot be stored sealed (the machine key
// damaged, unreadable or readable by others); "" when it can, or when it did not change.
AnsiString SealProblem(const AnsiString& typed, const AnsiString& stored);

// A setup whose OK ends the program cannot keep anything in a store that cannot be written: false,
// after a box saying why, when the store is not writable.
bool CheckStoreWritable(const AnsiString& caption);

// A setup's stored values on disk before it says they are saved or sent: a kill after its box
// must not bring back (and send again) the values before them. False, after a box saying so,
// when the settings file takes nothing now (held by another process, its disk full).
bool MakeValuesDurable(const char* step, const AnsiString& caption);

// A setup window's OK that ends in the program's exit, its boxes and sends waiting with the
// message loop running: refused with a box captioned caption inside another step's wait (an end
// lot, a bag's label would be cut short by the exit), else store runs holding the machine as
// `step`, so that a second OK or a lot step pressed in its boxes does not run inside it. True once
// store said the settings saved: the caller closes the window (and so ends the program) after the
// hold.
bool RunHeldSetupOk(const AnsiString& caption, const AnsiString& step,
                    const std::function<bool()>& store);

// End Lot and the settings file (both programs). Before anything is told of the end: false,
// after a box refusing the end, when the settings file takes nothing now (its progress could not
// be kept across a stop, and a stop would lose what the end had told).
// step names the flush ("end lot"; the variant's "LE" kept before it goes out).
bool EndLotStorable(const char* step = "end lot");
// Past the end's point of no return: the end goes on and the operator is told once per end what
// the settings file did not take (station/EndLotStore.h).
using EndLotStoreWarning = station::EndLotStoreWarning;

// The level a modal window is shown for, while it is shown (the main window's command holds one
// around its ShowModal). A user logged off or logged in below it meanwhile (the automatic
// log-off) may not use it any more.
class ModalOpening {
public:
    ModalOpening(vcl::TForm* form, int level);
    // A window shown modally from one that is held (a setup's button): held by the same level,
    // so the master timer closes it with the window beneath; not held when that one is not.
    ModalOpening(vcl::TForm* form, const vcl::TForm& within);
    ~ModalOpening();
    ModalOpening(const ModalOpening&) = delete;
    ModalOpening& operator=(const ModalOpening&) = delete;

private:
    vcl::TForm* form_;
};
// `form` shown modally from `within` (a lot start's or a setup's button), held by its level while
// `within` is held; its modal result.
int ShowModalWithin(vcl::TForm& form, const vcl::TForm& within);
// The level a window that stays up beside the others (shown without a modal loop, not a child
// window) was opened for, kept while it stays shown: the master timer closes it when the user
// no longer has that level, and its buttons ask again.
void NoteShownFor(const vcl::TForm& form, int level);
// Whether the logged-in user may still use the window: a modal one or one shown beside the
// others by the level it was opened for, a child window by its tag; any other: yes.
bool StillAllowed(const vcl::TForm& form);
// The check of a setup window's OK: false, after a box, when the user may no longer use it.
bool CheckStillAllowed(const vcl::TForm& form);
// The same for a window that reaches the settings through links of its own.
bool CheckStillAllowedBy(const vcl::TForm& form, const TGlobalVariable* settings);
// Closes every modal window, and every window shown beside the others, opened for a level the
// logged-in user no longer has.
void CloseWindowsNotAllowed();

}  // namespace setup
