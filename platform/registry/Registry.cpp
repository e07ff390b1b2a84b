#include "platform/registry/Registry.h"

#include "platform/registry/StoreTree.h"

#include <algorithm>
#include <cstring>

namespace registry {

using detail::Node;
using detail::Tree;
using detail::WriteLock;

namespace {

// The class library's messages.
[[noreturn]] void GetFailed(const AnsiString& name)
{
    throw ERegistryException("Failed to get data for '" + name + "'");
}

[[noreturn]] void BadType(const AnsiString& name)
{
    throw ERegistryException("Invalid data type for '" + name + "'");
}

[[noreturn]] void SetFailed(const AnsiString& name)
{
    throw ERegistryException("Failed to set data for '" + name + "'");
}

int RootIndex(HKEY key)
{
    if (key == HKEY_CURRENT_USER) return 0;
    if (key == HKEY_LOCAL_MACHINE) return 1;
    return -1;
}

TRegDataType DataType(std::uint32_t type)
{
    switch (type) {
        case REG_SZ:
            return rdString;
        case REG_EXPAND_SZ:
            return rdExpandString;
        case REG_DWORD:
            return rdInteger;
        case REG_BINARY:
            return rdBinary;
        default:
            return rdUnknown;
    }
}

int DataSize(std::uint32_t type, const std::string& data)
{
    if (type == REG_SZ) return int(data.size() + 1);
    if (type == REG_EXPAND_SZ || type == REG_MULTI_SZ) return int(data.size() / 2);
    return int(data.size());
}

bool SplitOpenPath(const AnsiString& key, bool& relative, std::string_view& rest,
                   std::vector<std::string_view>& names)
{
    relative = key.empty() || key[0] != '\\';
    rest = key;
    if (!relative) rest.remove_prefix(1);
    if (!detail::SplitKeyPath(rest, names)) return false;
    if (!rest.empty() && rest.back() == '\\') rest.remove_suffix(1);
    return true;
}

}  // namespace

TRegistry::TRegistry() = default;
TRegistry::TRegistry(std::uint32_t access) : access_(access) {}
TRegistry::~TRegistry() = default;

void TRegistry::setRootKey(HKEY root)
{
    if (root == rootKey_) return;
    rootKey_ = root;
    CloseKey();
}

std::shared_ptr<Node> TRegistry::Base(bool relative) const
{
    if (relative && current_) return current_;
    int root = RootIndex(rootKey_);
    return root < 0 ? nullptr : Tree::Instance().Root(root);
}

bool TRegistry::Open(const AnsiString& key, bool canCreate, std::uint32_t access)
{
    bool relative;
    std::string_view rest;
    std::vector<std::string_view> names;
    if (!SplitOpenPath(key, relative, rest, names)) return false;
    std::shared_ptr<Node> node;
    if (canCreate && !names.empty()) {
        WriteLock lock;
        node = lock.tree().Create(Base(relative), names);
    } else {
        Tree& tree = Tree::Get();
        std::lock_guard lock(tree.mutex);
        node = Tree::Find(Base(relative), names);
    }
    if (!node) return false;
    AnsiString path(rest);
    if (relative && current_ && !currentPath_.empty()) {
        path = path.empty() ? currentPath_ : currentPath_ + "\\" + path;
    }
    current_ = std::move(node);
    currentAccess_ = access;
    currentPath_ = std::move(path);
    return true;
}

bool TRegistry::OpenKey(const AnsiString& key, bool canCreate)
{
    return Open(key, canCreate, access_);
}

bool TRegistry::OpenKeyReadOnly(const AnsiString& key)
{
    if (!Open(key, false, KEY_READ)) return false;
    access_ = KEY_READ;
    return true;
}

void TRegistry::CloseKey()
{
    current_.reset();
    currentAccess_ = 0;
    currentPath_.clear();
}

bool TRegistry::CreateKey(const AnsiString& key)
{
    bool relative;
    std::string_view rest;
    std::vector<std::string_view> names;
    bool made = SplitOpenPath(key, relative, rest, names);
    if (made) {
        WriteLock lock;
        made = lock.tree().Create(Base(relative), names) != nullptr;
    }
    if (!made) throw ERegistryException("Failed to create key " + key);
    return true;
}

bool TRegistry::DeleteKey(const AnsiString& key)
{
    bool relative;
    std::string_view rest;
    std::vector<std::string_view> names;
    if (!SplitOpenPath(key, relative, rest, names) || names.empty()) return false;
    WriteLock lock;
    std::shared_ptr<Node> node = Tree::Find(Base(relative), names);
    if (!node) return false;
    lock.tree().Remove(*node);
    return true;
}

bool TRegistry::KeyExists(const AnsiString& key)
{
    bool relative;
    std::string_view rest;
    std::vector<std::string_view> names;
    if (!SplitOpenPath(key, relative, rest, names)) return false;
    Tree& tree = Tree::Get();
    std::lock_guard lock(tree.mutex);
    return Tree::Find(Base(relative), names) != nullptr;
}

bool TRegistry::HasSubKeys() const
{
    if (!current_) return false;
    std::lock_guard lock(Tree::Get().mutex);
    return !current_->children.empty();
}

void TRegistry::GetKeyNames(std::vector<AnsiString>& names) const
{
    names.clear();
    if (!current_) return;
    std::lock_guard lock(Tree::Get().mutex);
    for (const auto& [fold, child] : current_->children) names.push_back(child->name);
}

bool TRegistry::ValueExists(const AnsiString& name) const
{
    if (!current_) return false;
    std::lock_guard lock(Tree::Get().mutex);
    return current_->values.Find(name) != nullptr;
}

bool TRegistry::DeleteValue(const AnsiString& name)
{
    if (!current_ || !(currentAccess_ & KEY_SET_VALUE)) return false;
    WriteLock lock;
    return !current_->deleted && lock.tree().Erase(*current_, name);
}

void TRegistry::GetValueNames(std::vector<AnsiString>& names) const
{
    names.clear();
    if (!current_) return;
    std::lock_guard lock(Tree::Get().mutex);
    for (const detail::Value* v : current_->ValuesInOrder()) names.push_back(v->name);
}

TRegistry::Got TRegistry::Fetch(const AnsiString& name) const
{
    if (!current_) GetFailed(name);
    Got got;
    std::lock_guard lock(Tree::Get().mutex);
    if (const detail::Value* v = current_->values.Find(name)) {
        got.found = true;
        got.type = v->type;
        got.data = v->data;
    }
    return got;
}

bool TRegistry::GetDataInfo(const AnsiString& name, TRegDataInfo& info) const
{
    info = TRegDataInfo{};
    if (!current_) return false;
    Got got = Fetch(name);
    if (!got.found) return false;
    info.RegData = DataType(got.type);
    info.DataSize = DataSize(got.type, got.data);
    return true;
}

TRegDataType TRegistry::GetDataType(const AnsiString& name) const
{
    TRegDataInfo info;
    return GetDataInfo(name, info) ? info.RegData : rdUnknown;
}

int TRegistry::GetDataSize(const AnsiString& name) const
{
    TRegDataInfo info;
    return GetDataInfo(name, info) ? info.DataSize : -1;
}

void TRegistry::Put(const AnsiString& name, std::uint32_t type, const std::string& data)
{
    if (!current_ || !(currentAccess_ & KEY_SET_VALUE) || name.size() > detail::kMaxValueName) {
        SetFailed(name);
    }
    WriteLock lock;
    if (current_->deleted || !lock.tree().Put(*current_, name, type, data)) SetFailed(name);
}

int TRegistry::ReadInteger(const AnsiString& name) const
{
    Got got = Fetch(name);
    if (!got.found) GetFailed(name);
    if (got.type != REG_DWORD || got.data.size() != 4) BadType(name);
    return int(detail::DwordOf(got.data));
}

void TRegistry::WriteInteger(const AnsiString& name, int value)
{
    Put(name, REG_DWORD, detail::DwordBytes(std::uint32_t(value)));
}

AnsiString TRegistry::ReadString(const AnsiString& name) const
{
    Got got = Fetch(name);
    if (!got.found) return "";
    if (got.type == REG_SZ) return got.data;
    if (got.type == REG_EXPAND_SZ) return detail::Utf16LeToAnsi(got.data, true);
    // As the class library: an empty value of any type reads as an empty string.
    if (got.data.empty()) return "";
    BadType(name);
}

void TRegistry::WriteString(const AnsiString& name, const AnsiString& value)
{
    // A reader stops at the first NUL, so that is all that is kept.
    Put(name, REG_SZ, value.substr(0, value.find('\0')));
}

bool TRegistry::ReadBool(const AnsiString& name) const { return ReadInteger(name) != 0; }

void TRegistry::WriteBool(const AnsiString& name, bool value) { WriteInteger(name, value ? 1 : 0); }

double TRegistry::ReadFloat(const AnsiString& name) const
{
    Got got = Fetch(name);
    if (!got.found) GetFailed(name);
    if (got.type != REG_BINARY || got.data.size() != sizeof(double)) BadType(name);
    double v;
    std::memcpy(&v, got.data.data(), sizeof v);
    return v;
}

void TRegistry::WriteFloat(const AnsiString& name, double value)
{
    Put(name, REG_BINARY, std::string(reinterpret_cast<const char*>(&value), sizeof value));
}

TDateTime TRegistry::ReadDateTime(const AnsiString& name) const { return ReadFloat(name); }

void TRegistry::WriteDateTime(const AnsiString& name, TDateTime value) { WriteFloat(name, value); }

int TRegistry::ReadBinaryData(const AnsiString& name, void* buffer, int bufSize) const
{
    Got got = Fetch(name);
    if (!got.found) return 0;
    TRegDataType t = DataType(got.type);
    if ((t != rdBinary && t != rdUnknown) || got.data.size() > size_t(std::max(bufSize, 0))) {
        BadType(name);
    }
    if (!got.data.empty()) std::memcpy(buffer, got.data.data(), got.data.size());
    return int(got.data.size());
}

void TRegistry::WriteBinaryData(const AnsiString& name, const void* buffer, int bufSize)
{
    if (bufSize < 0 || (bufSize > 0 && !buffer)) SetFailed(name);
    Put(name, REG_BINARY, std::string(static_cast<const char*>(buffer), size_t(bufSize)));
}

}  // namespace registry
