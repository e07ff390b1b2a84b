#pragma once
#include <atomic>
#include <type_traits>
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

// The same for a value other threads read without a lock.
template <class T, class Save>
bool StoreIfChanged(std::atomic<T>& field, const std::type_identity_t<T>& value, Save&& save)
{
    if (field.load() == value) return false;
    field.store(value);
    std::forward<Save>(save)();
    return true;
}

}  // namespace rtl
