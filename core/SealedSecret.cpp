#include "core/SealedSecret.h"

#include "platform/rtl/Files.h"

#include <sodium.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <mutex>
#include <vector>

namespace {

constexpr const char* Prefix = "sealed1:";
constexpr const char* KeyFile = "C:\\ProgramData\\Kavron\\MachineKey.bin";

std::mutex keyMutex;

// The machine's key, made and stored on first use; false when it cannot be read or made.
bool MachineKey(unsigned char (&key)[crypto_secretbox_KEYBYTES])
{
    if (sodium_init() < 0) return false;
    std::lock_guard<std::mutex> lock(keyMutex);
    const std::string path = rtl::NativePath(KeyFile);
    if (FileExists(KeyFile)) {
        try {
            const std::string bytes = rtl::ReadWholeFile(KeyFile);
            if (bytes.size() != sizeof key) return false;  // damaged: never replaced silently
            std::memcpy(key, bytes.data(), sizeof key);
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }
    crypto_secretbox_keygen(key);
    try {
        ForceDirectories(ExtractFileDir(KeyFile));
        rtl::WriteFileAtomic(KeyFile, std::string(reinterpret_cast<const char*>(key), sizeof key));
        std::error_code ec;
        std::filesystem::permissions(
            path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
            std::filesystem::perm_options::replace, ec);
    } catch (const std::exception&) {
        sodium_memzero(key, sizeof key);
        return false;
    }
    return true;
}

}  // namespace

namespace sealed {

bool IsSealed(const AnsiString& text) { return text.rfind(Prefix, 0) == 0; }

bool Seal(const AnsiString& clear, AnsiString& text)
{
    unsigned char key[crypto_secretbox_KEYBYTES];
    if (!MachineKey(key)) return false;
    std::vector<unsigned char> box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES +
                                   clear.size());
    randombytes_buf(box.data(), crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(box.data() + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(clear.data()), clear.size(),
                          box.data(), key);
    sodium_memzero(key, sizeof key);
    std::string b64(sodium_base64_ENCODED_LEN(box.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(b64.data(), b64.size(), box.data(), box.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    b64.resize(std::strlen(b64.c_str()));
    text = Prefix + b64;
    return true;
}

bool Unseal(const AnsiString& text, AnsiString& clear)
{
    clear.clear();
    if (!IsSealed(text)) {
        clear = text;
        return true;
    }
    if (sodium_init() < 0) return false;
    const std::string b64 = text.substr(std::strlen(Prefix));
    std::vector<unsigned char> box(b64.size());
    size_t length = 0;
    if (sodium_base642bin(box.data(), box.size(), b64.data(), b64.size(), nullptr, &length, nullptr,
                          sodium_base64_VARIANT_ORIGINAL) != 0)
        return false;
    if (length < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) return false;
    unsigned char key[crypto_secretbox_KEYBYTES];
    if (!MachineKey(key)) return false;
    std::string out(length - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES, '\0');
    const int rc = crypto_secretbox_open_easy(
        reinterpret_cast<unsigned char*>(out.data()), box.data() + crypto_secretbox_NONCEBYTES,
        length - crypto_secretbox_NONCEBYTES, box.data(), key);
    sodium_memzero(key, sizeof key);
    if (rc != 0) return false;
    clear = out;
    return true;
}

}  // namespace sealed
