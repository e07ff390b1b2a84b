/*
 * Keeps the frames a peer has yet to get in the settings store and clears each one as it is sent.
 * No body is cached in the object: Owe, Forgive and Body go to the key each time, so Send works
 * from what a restart would find. Owe and Forgive leave the disk write to a later flush, while
 * ForgiveNow and Send force it with MakeDurable and warn through TellUnstored when it fails.
 */
#include "platform/net/OwedFrames.h"

#include "platform/registry/Registry.h"
#include "platform/registry/RegistryRecord.h"
#include "platform/registry/Store.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/UITypes.h"

namespace net {

void COwedFrames::Owe(const char* name, const AnsiString& body) const
{
    registry::WithKey(registry::HKEY_LOCAL_MACHINE, key_,
                      [&](TRegistry& reg) { reg.WriteString(name, body); });
}

void COwedFrames::Forgive(const char* name) const
{
    registry::WithKey(registry::HKEY_LOCAL_MACHINE, key_, [&](TRegistry& reg) {
        if (reg.ValueExists(name)) reg.DeleteValue(name);
    });
}

// An empty body reads the same as a missing value, so a frame owed with empty text counts as not
// owed.
bool COwedFrames::IsOwed(const char* name) const { return !Body(name).empty(); }

AnsiString COwedFrames::Body(const char* name) const
{
    AnsiString body;
    registry::WithKey(registry::HKEY_LOCAL_MACHINE, key_, [&](TRegistry& reg) {
        if (reg.ValueExists(name)) body = reg.ReadString(name);
    });
    return body;
}

void COwedFrames::ForgiveNow(const char* name) const
{
    Forgive(name);
    if (!registry::Store::MakeDurable())
        TellUnstored(
            "is no longer owed, but the settings file did not take that: a stop before "
            "the settings file takes it would send it after all");
}

bool COwedFrames::Send(std::initializer_list<const char*> names) const
{
    for (const char* name : names) {
        const AnsiString body = Body(name);
        if (body.empty()) continue;
        // Gone from the program: forgotten on disk before the frame counts as told, so that the
        // peer has it once even if the program dies now.
        bool stored = true;
        const bool out = link_.SendFrameNow(body, "", [&] {
            registry::WithKey(registry::HKEY_LOCAL_MACHINE, key_, [&](TRegistry& reg) {
                // Compared with the text that was sent: if another frame was owed under this name
                // meanwhile, its body differs and it stays owed.
                if (reg.ValueExists(name) && reg.ReadString(name) == body) reg.DeleteValue(name);
            });
            stored = registry::Store::MakeDurable();
        });
        // Told once the frame counts as sent, not between its bytes and that.
        if (!stored)
            TellUnstored(
                "has gone, but the settings file did not take that it went: a stop "
                "before the settings file takes it would send it again");
        // Going on would let a later frame overtake this one, and the peer would be told of the
        // steps out of order.
        if (!out) return false;
    }
    return true;
}

void COwedFrames::TellUnstored(const char* what) const
{
    vcl::Dialogs::MessageBox("The frame owed to " + link_.LinkName + " " + what +
                                 ".\r\nPlease check the settings file's disk.",
                             link_.LinkName + " - Settings File", vcl::MB_OK | vcl::MB_ICONWARNING);
}

}  // namespace net
