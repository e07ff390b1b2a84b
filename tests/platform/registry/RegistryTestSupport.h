#pragma once
// Helpers shared by the registry tests.

#include "platform/registry/Registry.h"
#include "platform/registry/Store.h"
#include "platform/rtl/Encoding.h"

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

namespace kvtest {

// Every registry test works below this key, in both roots, and starts with it gone.
inline constexpr const char* kTestKey = "\\Software\\KvTest";

inline void ClearTestKeys()
{
    for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
        TRegistry reg;
        reg.setRootKey(root);
        reg.DeleteKey(kTestKey);
    }
}

// Points the store at another file for the scope (reopening it), then back at the home's file.
class ScopedStoreFile {
public:
    explicit ScopedStoreFile(const std::string& file)
    {
        if (const char* old = std::getenv("KAVRON_REGISTRY")) old_ = old;
        setenv("KAVRON_REGISTRY", file.c_str(), 1);
        registry::Store::ResetForTests();
    }
    ~ScopedStoreFile()
    {
        registry::Store::ResetForTests();
        if (old_) {
            setenv("KAVRON_REGISTRY", old_->c_str(), 1);
        } else {
            unsetenv("KAVRON_REGISTRY");
        }
    }
    ScopedStoreFile(const ScopedStoreFile&) = delete;
    ScopedStoreFile& operator=(const ScopedStoreFile&) = delete;

private:
    std::optional<std::string> old_;
};

// The message an operation raised, or "" when it raised nothing.
inline std::string Raised(const std::function<void()>& op)
{
    try {
        op();
    } catch (const ERegistryException& e) {
        return e.what();
    }
    return "";
}

// Windows-1252 text as the bytes of a Version 5 registry file (UTF-16LE with its mark).
inline std::string Utf16File(const std::string& text)
{
    std::string out = "\xFF\xFE";
    for (char16_t c : rtl::Cp1252ToUtf16(text)) {
        out += char(c & 0xFF);
        out += char(c >> 8);
    }
    return out;
}

}  // namespace kvtest
