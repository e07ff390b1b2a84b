#include "ui/setup/SetupLinks.h"

#include "core/GlobalVariable.h"
#include "core/SealedSecret.h"
#include "core/StringTable.h"
#include "platform/registry/Store.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"
#include "station/Station.h"

#include <map>
#include <vector>

namespace setup {

TGlobalVariable* Settings()
{
    if (StationMain()) return StationMain()->GlobalVar.get();
    return StationGlobalVar();
}

const CStringTable& Messages()
{
    static const CStringTable fallback;
    return StationMain() && StationMain()->StringTable ? *StationMain()->StringTable : fallback;
}

AnsiString SealProblem(const AnsiString& typed, const AnsiString& stored)
{
    if (typed == stored) return {};
    AnsiString probe;
    if (sealed::Seal(typed, probe)) return {};
    return "The SQL Server password cannot be stored: " + sealed::LastError() +
           "\nNothing is saved.";
}

bool CheckStoreWritable(const AnsiString& caption)
{
    const registry::Store::Status status = registry::Store::CurrentStatus();
    if (status.mode == registry::Store::Mode::ReadWrite) return true;
    vcl::Dialogs::MessageBox("Settings cannot be saved: " + status.reason +
                                 ".\r\nNothing is changed; the setup stays open.",
                             caption, vcl::MB_OK | vcl::MB_ICONERROR);
    return false;
}

namespace {

// GUI thread only, like the windows themselves.
std::map<const vcl::TForm*, int>& Openings()
{
    static std::map<const vcl::TForm*, int> openings;
    return openings;
}

bool Allows(int level)
{
    const TGlobalVariable* g = Settings();
    return g && g->PasswordOk && int(g->AccessLevel) >= level;
}

}  // namespace

ModalOpening::ModalOpening(vcl::TForm* form, int level) : form_(form)
{
    if (form_) Openings()[form_] = level;
}

ModalOpening::~ModalOpening()
{
    if (form_) Openings().erase(form_);
}

bool StillAllowed(const vcl::TForm& form)
{
    const auto it = Openings().find(&form);
    if (it != Openings().end()) return Allows(it->second);
    // A child window carries its level as its tag, which the master timer also closes it by.
    return form.FormStyle() != vcl::fsMDIChild || form.Tag() == 0 || Allows(form.Tag());
}

bool CheckStillAllowed(const vcl::TForm& form)
{
    if (StillAllowed(form)) return true;
    vcl::Dialogs::MessageBox(
        "Master password is not valid !\nYour access level no longer allows this setting: "
        "nothing is saved.",
        form.Caption(), vcl::MB_OK | vcl::MB_ICONWARNING);
    return false;
}

void CloseWindowsNotAllowed()
{
    // Only windows still in their ShowModal are held. Closing one runs its handlers, which may
    // show or end others: collect first.
    std::vector<vcl::TForm*> closing;
    for (const auto& [form, level] : Openings())
        if (!Allows(level)) closing.push_back(const_cast<vcl::TForm*>(form));
    for (vcl::TForm* form : closing) form->Close();
}

}  // namespace setup
