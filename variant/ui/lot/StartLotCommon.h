#pragma once
// What the lot start form's files share: its messages, its boxes, the call of a hook that may be
// unbound.
#include "core/StringTable.h"
#include "platform/vcl/Dialogs.h"

#include <utility>

namespace startlot {

inline const CStringTable& Messages()
{
    static const CStringTable table;
    return table;
}

inline void Box(const AnsiString& text, const AnsiString& caption)
{
    vcl::Dialogs::MessageBox(text, caption, vcl::MB_OK);
}

// Calls the hook when it is bound; an unbound hook does nothing.
template <class Fn, class... Args>
void Call(const Fn& fn, Args&&... args)
{
    if (fn) fn(std::forward<Args>(args)...);
}

// The hook's answer, or the given one when it is unbound.
template <class Fn, class... Args>
bool Ask(const Fn& fn, bool unbound, Args&&... args)
{
    return fn ? bool(fn(std::forward<Args>(args)...)) : unbound;
}

}  // namespace startlot
