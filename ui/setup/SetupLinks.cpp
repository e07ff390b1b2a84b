/*
 * Gives the setup windows their shared access to settings, messages and the store, and enforces
 * access levels while windows are open. Two tables record the level a window was opened for:
 * Openings for the lifetime of a ModalOpening, ShownOpenings for windows noted by NoteShownFor.
 * StillAllowed and CheckStillAllowed compare that level with the login in force, and
 * CloseWindowsNotAllowed closes what no longer passes. The tables have no lock, so these calls
 * belong on the GUI thread.
 */
#include "ui/setup/SetupLinks.h"

#include "core/GlobalVariable.h"
#include "core/SealedSecret.h"
#include "core/StringTable.h"
#include "platform/registry/Store.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"
#include "station/MotionHold.h"
#include "station/Station.h"

#include <map>
#include <utility>
#include <vector>

namespace setup {

// The main window's settings win whenever there is a main window, even if its pointer is null;
// StationGlobalVar serves when there is none. Callers must expect null.
TGlobalVariable* Settings()
{
    if (StationMain()) return StationMain()->GlobalVar.get();
    return StationGlobalVar();
}

const CStringTable& Messages()
{
    // Static because a reference is returned: it has to outlive the call when there is no main
    // window or it has no table yet.
    static const CStringTable fallback;
    return StationMain() && StationMain()->StringTable ? *StationMain()->StringTable : fallback;
}

AnsiString SealProblem(const AnsiString& typed, const AnsiString& stored)
{
    // An unchanged password needs no new seal, so a sealing failure does not block an OK that
    // leaves it alone.
    if (typed == stored) return {};
    AnsiString probe;
    // A trial run: the sealed text in probe is dropped, and the result just tells whether sealing
    // works before anything is saved. An empty return means no problem.
    if (sealed::Seal(typed, probe)) return {};
    return "The SQL Server password cannot be stored: " + sealed::LastError() +
           "\nNothing is saved.";
}

bool CheckStoreWritable(const AnsiString& caption)
{
    const registry::Store::Status status = registry::Store::CurrentStatus();
    // Any mode other than ReadWrite refuses, with the store's own reason in the box.
    if (status.mode == registry::Store::Mode::ReadWrite) return true;
    vcl::Dialogs::MessageBox("Settings cannot be saved: " + status.reason +
                                 ".\r\nNothing is changed; the setup stays open.",
                             caption, vcl::MB_OK | vcl::MB_ICONERROR);
    return false;
}

bool MakeValuesDurable(const char* step, const AnsiString& caption)
{
    if (registry::Store::MakeDurable(step)) return true;
    vcl::Dialogs::MessageBox(
        "The values could not be stored in the settings file, so a restart would bring back the "
        "values before them.\r\nPlease check the settings file's disk, then save them again.",
        caption, vcl::MB_OK | vcl::MB_ICONERROR);
    return false;
}

bool EndLotStorable(const char* step)
{
    if (registry::Store::MakeDurable(step)) return true;
    vcl::Dialogs::MessageBox(
        "The settings file takes nothing now, so the end of the lot could not be kept across a "
        "stop: the lot is not ended.\r\nPlease check the settings file's disk, then end the lot "
        "again.",
        "End Lot - Settings File", vcl::MB_OK | vcl::MB_ICONERROR);
    return false;
}

namespace {

// GUI thread only, like the windows themselves.
std::map<const vcl::TForm*, int>& Openings()
{
    static std::map<const vcl::TForm*, int> openings;
    return openings;
}

// Windows shown beside the others, by the level they were last opened for.
std::map<const vcl::TForm*, int>& ShownOpenings()
{
    static std::map<const vcl::TForm*, int> shown;
    return shown;
}

bool Allows(const TGlobalVariable* g, int level)
{
    // Missing settings or no passed login refuse whatever the level. Otherwise a higher level
    // includes the lower ones: a window opened for 5 stays allowed at 5 or 8, not at 4.
    return g && g->PasswordOk && int(g->AccessLevel) >= level;
}

bool Allows(int level) { return Allows(Settings(), level); }

bool StillAllowedBy(const vcl::TForm& form, const TGlobalVariable* g)
{
    // The first record that applies decides: the modal opening, then the noted level while the
    // window is visible, then an MDI child's tag. A window with none of these is allowed.
    const auto it = Openings().find(&form);
    if (it != Openings().end()) return Allows(g, it->second);
    const auto shown = ShownOpenings().find(&form);
    if (shown != ShownOpenings().end() && form.Visible()) return Allows(g, shown->second);
    // A child window carries its level as its tag, which the master timer also closes it by.
    return form.FormStyle() != vcl::fsMDIChild || form.Tag() == 0 || Allows(g, form.Tag());
}

}  // namespace

ModalOpening::ModalOpening(vcl::TForm* form, int level) : form_(form)
{
    if (form_) Openings()[form_] = level;
}

// A dialog opened from a held window takes over that window's level. If the outer window is not
// held there is no level to take, and form_ stays null so that the destructor removes nothing.
ModalOpening::ModalOpening(vcl::TForm* form, const vcl::TForm& within) : form_(nullptr)
{
    const auto it = Openings().find(&within);
    if (!form || it == Openings().end()) return;
    form_ = form;
    Openings()[form_] = it->second;
}

ModalOpening::~ModalOpening()
{
    if (form_) Openings().erase(form_);
}

int ShowModalWithin(vcl::TForm& form, const vcl::TForm& within)
{
    // Must be a named local: the entry has to last until ShowModal returns, or the dialog would go
    // unchecked while it is open.
    const ModalOpening held(&form, within);
    return form.ShowModal();
}

// Noting the same window again replaces its earlier level.
void NoteShownFor(const vcl::TForm& form, int level) { ShownOpenings()[&form] = level; }

bool StillAllowed(const vcl::TForm& form) { return StillAllowedBy(form, Settings()); }

bool CheckStillAllowed(const vcl::TForm& form) { return CheckStillAllowedBy(form, Settings()); }

// Takes the settings as a parameter so that a caller can have the form judged against an object
// other than the one Settings() returns.
bool CheckStillAllowedBy(const vcl::TForm& form, const TGlobalVariable* settings)
{
    if (StillAllowedBy(form, settings)) return true;
    vcl::Dialogs::MessageBox(
        "Master password is not valid !\nYour access level no longer allows this setting: "
        "nothing is saved.",
        form.Caption(), vcl::MB_OK | vcl::MB_ICONWARNING);
    return false;
}

void CloseWindowsNotAllowed()
{
    // Only windows still in their ShowModal, or still shown beside the others, are held. Closing
    // one runs its handlers, which may show or end others: collect first.
    std::vector<vcl::TForm*> closing;
    // The keys are const because the checks just look windows up; Close needs the cast.
    for (const auto& [form, level] : Openings())
        if (!Allows(level)) closing.push_back(const_cast<vcl::TForm*>(form));
    // The windows shown beside the others are reached through the screen's list, so that one
    // freed meanwhile is only forgotten.
    std::map<const vcl::TForm*, int> live;
    for (int i = 0; vcl::Screen && i < vcl::Screen->FormCount(); ++i) {
        vcl::TForm* form = vcl::Screen->Forms(i);
        const auto it = ShownOpenings().find(form);
        if (it == ShownOpenings().end()) continue;
        // Kept even when the window is hidden, so its level is still known if it is shown again.
        live.insert(*it);
        // A window in its ShowModal is left to the loop over Openings, which goes by the level of
        // that opening.
        if (form->Visible() && !form->Modal() && !Allows(it->second)) closing.push_back(form);
    }
    ShownOpenings() = std::move(live);
    for (vcl::TForm* form : closing) form->Close();
}

bool RunHeldSetupOk(const AnsiString& caption, const AnsiString& step,
                    const std::function<bool()>& store)
{
    if (station::RefuseMotion(caption)) return false;
    // Declared after the refusal and before the store call, so the hold object exists for the
    // whole of store(), also when that throws. A false result can come from the refusal or from
    // store itself.
    const station::MotionHold motion(step);
    return store();
}

}  // namespace setup
