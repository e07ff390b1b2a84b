#pragma once
#include "core/GlobalVariable.h"
#include "core/SettingsRows.h"
#include "core/StringTable.h"
#include "platform/registry/Registry.h"
#include "platform/vcl/Dialogs.h"

// The two forms a settings group's loader and saver take, shared by both builds' settings
// objects: how the registry object is opened, what a failure does and which box it shows.
namespace settings {

using Message = AnsiString (CStringTable::*)() const;

// A failure box: the message table entry and the caption it is shown under.
struct Box {
    Message Text;
    const char* Caption;
};

inline void Show(const CStringTable& messages, const Box& box)
{
    vcl::Dialogs::MessageBox((messages.*box.Text)(), box.Caption, vcl::MB_OK);
}

inline void Open(TRegistry& reg, const AnsiString& key)
{
    if (!reg.OpenKey(key, true)) throw ERegistryException("Failed to open key " + key);
}

// The older form: a registry object with the class library's defaults; everything the body does
// (opening the key with creation allowed, then the values in order) is one guarded block, and
// the first registry failure ends it with the group's box and false. Members treated before the
// failure keep their new values, values written before it stay written.
template <class Body>
bool FirstForm(const CStringTable& messages, const Box& failure, Body body)
{
    TRegistry reg;
    try {
        body(reg);
        reg.CloseKey();
        return true;
    } catch (const ERegistryException&) {
        reg.CloseKey();
        Show(messages, failure);
        return false;
    }
}

// The newer form: full access, the root chosen, the key opened (creating it) before the guarded
// block without testing the result; every value of a load is read or created. A failure returns
// false, after the saver's box when saverCaption is given.
template <class Body>
bool SecondForm(const CStringTable& messages, HKEY root, const AnsiString& key,
                const char* saverCaption, Body body)
{
    TRegistry reg(KEY_ALL_ACCESS);
    reg.setRootKey(root);
    reg.OpenKey(key, true);
    try {
        body(reg);
    } catch (const ERegistryException&) {
        reg.CloseKey();
        if (saverCaption) {
            Show(messages, Box{&CStringTable::GetMsgRegistrySaveFailed, saverCaption});
        }
        return false;
    }
    reg.CloseKey();
    return true;
}

inline bool LoadFirst(TGlobalVariable& g, const CStringTable& messages, const AnsiString& key,
                      const Rows& rows, const Box& failure)
{
    return FirstForm(messages, failure, [&](TRegistry& reg) {
        Open(reg, key);
        settings::LoadRows(reg, g, rows);
    });
}

inline bool SaveFirst(const TGlobalVariable& g, const CStringTable& messages, const AnsiString& key,
                      const Rows& rows, const Box& failure)
{
    return FirstForm(messages, failure, [&](TRegistry& reg) {
        Open(reg, key);
        settings::SaveRows(reg, g, rows);
    });
}

inline bool LoadSecond(TGlobalVariable& g, const CStringTable& messages, HKEY root,
                       const AnsiString& key, const Rows& rows)
{
    return SecondForm(messages, root, key, nullptr,
                      [&](TRegistry& reg) { settings::LoadRows(reg, g, rows); });
}

inline bool SaveSecond(const TGlobalVariable& g, const CStringTable& messages, HKEY root,
                       const AnsiString& key, const Rows& rows, const char* caption)
{
    return SecondForm(messages, root, key, caption,
                      [&](TRegistry& reg) { settings::SaveRows(reg, g, rows); });
}

// The older groups that lay out their own key: a missing key is created with its first values
// and closed again before the load opens it.
inline bool LoadWithNewKey(TGlobalVariable& g, const CStringTable& messages, const AnsiString& key,
                           const Rows& newKey, const Rows& rows, const Box& failure)
{
    return FirstForm(messages, failure, [&](TRegistry& reg) {
        if (!reg.KeyExists(key)) {
            reg.CreateKey(key);
            Open(reg, key);
            settings::WriteValues(reg, g, newKey);
            reg.CloseKey();
        }
        Open(reg, key);
        settings::LoadRows(reg, g, rows);
    });
}

}  // namespace settings
