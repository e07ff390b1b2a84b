#pragma once
#include "platform/rtl/Types.h"

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace registry {

// A root key is its own type, so that a root given where access rights are asked for (the
// constructor's argument) does not compile instead of opening the other root without a word.
enum class HKEY : std::uint32_t {};
inline constexpr HKEY HKEY_CURRENT_USER{0x80000001u};
inline constexpr HKEY HKEY_LOCAL_MACHINE{0x80000002u};

// Access rights as the system passes them; a key opened without KEY_SET_VALUE refuses writes.
inline constexpr std::uint32_t KEY_QUERY_VALUE = 0x0001;
inline constexpr std::uint32_t KEY_SET_VALUE = 0x0002;
inline constexpr std::uint32_t KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr std::uint32_t KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr std::uint32_t KEY_READ = 0x20019;
inline constexpr std::uint32_t KEY_WRITE = 0x20006;
inline constexpr std::uint32_t KEY_ALL_ACCESS = 0xF003F;

// Value types. The store keeps any type a .reg file brings; TRegistry writes the first three.
inline constexpr std::uint32_t REG_NONE = 0;
inline constexpr std::uint32_t REG_SZ = 1;
inline constexpr std::uint32_t REG_EXPAND_SZ = 2;
inline constexpr std::uint32_t REG_BINARY = 3;
inline constexpr std::uint32_t REG_DWORD = 4;
inline constexpr std::uint32_t REG_MULTI_SZ = 7;
inline constexpr std::uint32_t REG_QWORD = 11;

enum TRegDataType { rdUnknown, rdString, rdExpandString, rdInteger, rdBinary };

struct TRegDataInfo {
    TRegDataType RegData = rdUnknown;
    int DataSize = 0;
};

class ERegistryException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace detail {
struct Node;
}

// Access to the process-wide registry store with the class library's behaviour: a key path
// beginning with "\" is taken from the root, any other from the open key (or the root when none
// is open). Key and value names match without regard to case and keep the case first written.
// Reading a missing integer, bool, float or date-time, reading any value as another type, or
// reading with no key open raises ERegistryException; a missing string reads as "".
// One TRegistry belongs to one thread at a time; the store behind it is shared and thread-safe.
class TRegistry {
public:
    TRegistry();  // root HKEY_CURRENT_USER, KEY_ALL_ACCESS
    explicit TRegistry(std::uint32_t access);
    ~TRegistry();
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;

    HKEY RootKey() const { return rootKey_; }
    void setRootKey(HKEY root);  // closes the open key when the root changes
    std::uint32_t Access() const { return access_; }
    void setAccess(std::uint32_t access) { access_ = access; }
    AnsiString CurrentPath() const { return currentPath_; }

    bool OpenKey(const AnsiString& key, bool canCreate);
    // Opens for reading and, as the class library does, leaves Access at KEY_READ.
    bool OpenKeyReadOnly(const AnsiString& key);
    void CloseKey();
    bool CreateKey(const AnsiString& key);  // raises when the key cannot be made
    bool DeleteKey(const AnsiString& key);  // with everything below it
    bool KeyExists(const AnsiString& key);
    bool HasSubKeys() const;
    void GetKeyNames(std::vector<AnsiString>& names) const;
    template <class Strings>
    void GetKeyNames(Strings* strings) const
    {
        Fill(strings, &TRegistry::GetKeyNames);
    }

    bool ValueExists(const AnsiString& name) const;
    bool DeleteValue(const AnsiString& name);
    void GetValueNames(std::vector<AnsiString>& names) const;  // in the order they were made
    template <class Strings>
    void GetValueNames(Strings* strings) const
    {
        Fill(strings, &TRegistry::GetValueNames);
    }
    TRegDataType GetDataType(const AnsiString& name) const;
    int GetDataSize(const AnsiString& name) const;  // -1 when missing; a string counts its NUL
    bool GetDataInfo(const AnsiString& name, TRegDataInfo& info) const;

    int ReadInteger(const AnsiString& name) const;
    void WriteInteger(const AnsiString& name, int value);
    AnsiString ReadString(const AnsiString& name) const;
    void WriteString(const AnsiString& name, const AnsiString& value);
    bool ReadBool(const AnsiString& name) const;         // non-zero is true
    void WriteBool(const AnsiString& name, bool value);  // DWORD 0 or 1
    double ReadFloat(const AnsiString& name) const;      // 8-byte REG_BINARY
    void WriteFloat(const AnsiString& name, double value);
    TDateTime ReadDateTime(const AnsiString& name) const;
    void WriteDateTime(const AnsiString& name, TDateTime value);
    // Copies the value into buffer and returns its size; 0 when missing; raises when the value
    // is not binary or is larger than bufSize.
    int ReadBinaryData(const AnsiString& name, void* buffer, int bufSize) const;
    void WriteBinaryData(const AnsiString& name, const void* buffer, int bufSize);

private:
    struct Got {
        bool found = false;
        std::uint32_t type = 0;
        std::string data;
    };
    template <class Strings>
    void Fill(Strings* strings, void (TRegistry::*get)(std::vector<AnsiString>&) const) const
    {
        std::vector<AnsiString> names;
        (this->*get)(names);
        strings->Clear();
        for (const AnsiString& n : names) strings->Add(n);
    }
    std::shared_ptr<detail::Node> Base(bool relative) const;
    Got Fetch(const AnsiString& name) const;  // raises with no key open
    Got FetchBinary(const AnsiString& name) const;
    void Put(const AnsiString& name, std::uint32_t type, const std::string& data);
    bool Open(const AnsiString& key, bool canCreate, std::uint32_t access);

    HKEY rootKey_ = HKEY_CURRENT_USER;
    std::uint32_t access_ = KEY_ALL_ACCESS;
    std::shared_ptr<detail::Node> current_;
    std::uint32_t currentAccess_ = 0;
    AnsiString currentPath_;
};

}  // namespace registry

// The system's code names these as the platform headers declare them: without a namespace.
using registry::ERegistryException;
using registry::HKEY;
using registry::HKEY_CURRENT_USER;
using registry::HKEY_LOCAL_MACHINE;
using registry::KEY_ALL_ACCESS;
using registry::KEY_READ;
using registry::KEY_WRITE;
using registry::rdBinary;
using registry::rdExpandString;
using registry::rdInteger;
using registry::rdString;
using registry::rdUnknown;
using registry::TRegDataInfo;
using registry::TRegDataType;
using registry::TRegistry;
