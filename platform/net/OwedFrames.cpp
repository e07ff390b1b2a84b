#include "platform/net/OwedFrames.h"

#include "platform/registry/Registry.h"
#include "platform/registry/RegistryRecord.h"
#include "platform/registry/Store.h"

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

bool COwedFrames::IsOwed(const char* name) const { return !Body(name).empty(); }

AnsiString COwedFrames::Body(const char* name) const
{
    AnsiString body;
    registry::WithKey(registry::HKEY_LOCAL_MACHINE, key_, [&](TRegistry& reg) {
        if (reg.ValueExists(name)) body = reg.ReadString(name);
    });
    return body;
}

bool COwedFrames::Send(std::initializer_list<const char*> names) const
{
    for (const char* name : names) {
        const AnsiString body = Body(name);
        if (body.empty()) continue;
        // Gone from the program: forgotten on disk before the frame counts as told, so that the
        // peer has it once even if the program dies now.
        const bool out = link_.SendFrameNow(body, "", [&] {
            registry::WithKey(registry::HKEY_LOCAL_MACHINE, key_, [&](TRegistry& reg) {
                if (reg.ValueExists(name) && reg.ReadString(name) == body) reg.DeleteValue(name);
            });
            registry::Store::MakeDurable();
        });
        if (!out) return false;
    }
    return true;
}

}  // namespace net
