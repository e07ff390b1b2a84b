// Settings trees as the program writes them, exported and imported back (the registry backup and
// its restore): whatever names and values a tree holds, its export imports into an empty registry
// as the same tree, so a backup never loses or changes a setting.
#include "platform/registry/RegFile.h"
#include "platform/registry/Registry.h"
#include "tests/fuzz/support/FuzzHome.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

const char* const kRoots[] = {"HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE"};

// Reads bytes off the input front to back; past the end it gives zeros.
struct Input {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
    bool Done() const { return at >= size; }
    std::uint8_t Byte() { return at < size ? data[at++] : 0; }
    std::string Bytes(std::size_t n)
    {
        n = std::min(n, size - std::min(at, size));
        std::string out(reinterpret_cast<const char*>(data + at), n);
        at += n;
        return out;
    }
};

std::string ExportAll()
{
    std::string all;
    for (const char* root : kRoots) all += registry::ExportRegText(root);
    return all;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kvfuzz::EnterHome();
    return 0;
}

// The input is a list of writes: an operation byte (root, kind), a key path (up to 3 parts of up
// to 15 bytes; a part's length byte 0 ends the path), a value name and the value's bytes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kvfuzz::ClearRegistry();
    Input in{data, size};
    for (int writes = 0; writes < 32 && !in.Done(); ++writes) {
        const std::uint8_t op = in.Byte();
        std::string path = "Software";
        for (int part = 0; part < 3; ++part) {
            const std::size_t n = in.Byte() % 16;
            if (n == 0) break;
            std::string name = in.Bytes(n);
            // A key name cannot hold the separator; the registry would read it as two keys.
            for (char& c : name)
                if (c == '\\') c = '_';
            path += "\\" + name;
        }
        const std::string valueName = in.Bytes(in.Byte() % 16);
        const std::string bytes = in.Bytes(in.Byte() % 32);
        try {
            TRegistry reg;
            reg.setRootKey(op & 1 ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER);
            if (!reg.OpenKey(path, true)) continue;
            switch ((op >> 1) % 4) {
                case 0:
                    reg.WriteString(valueName, bytes);
                    break;
                case 1: {
                    std::uint32_t v = 0;
                    std::memcpy(&v, bytes.data(), std::min(bytes.size(), sizeof v));
                    reg.WriteInteger(valueName, int(v));
                    break;
                }
                case 2:
                    reg.WriteBinaryData(valueName, bytes.data(), int(bytes.size()));
                    break;
                default: {
                    double v = 0;
                    std::memcpy(&v, bytes.data(), std::min(bytes.size(), sizeof v));
                    reg.WriteFloat(valueName, v);
                    break;
                }
            }
        } catch (const ERegistryException&) {
            // A name or value the registry refuses is no part of the tree.
        }
    }
    const std::string first = ExportAll();
    std::string files[2];
    for (int i = 0; i < 2; ++i) files[i] = registry::ExportRegText(kRoots[i]);
    kvfuzz::ClearRegistry();
    for (const std::string& file : files) {
        try {
            registry::ImportRegText(file);
        } catch (const ERegistryException& e) {
            kvfuzz::Fail("an exported tree is refused on import", e.what());
        }
    }
    kvfuzz::Check(ExportAll() == first, "a tree exported and imported back differs");
    kvfuzz::ClearRegistry();
    return 0;
}
