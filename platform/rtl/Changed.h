#pragma once
#include <utility>

namespace rtl {

// The setter rule of the settings objects: a different value is stored and saved; an equal one
// writes nothing. True when it changed.
template <class T, class Save>
bool StoreIfChanged(T& field, const T& value, Save&& save)
{
    if (field == value) return false;
    field = value;
    std::forward<Save>(save)();
    return true;
}

}  // namespace rtl
