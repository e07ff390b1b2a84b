#include "core/SealedSecret.h"

#include "platform/rtl/Files.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

constexpr const char* Prefix = "sealed1:";
constexpr const char* KeyFile = "C:\\ProgramData\\Kavron\\MachineKey.bin";

std::mutex keyMutex;
thread_local AnsiString lastError;

// The key file written whole under its final name only, readable by this account alone from its
// creation on: a temporary file made 0600, flushed, then linked to the name (which fails with
// EEXIST when another process made the key first). 0, or the errno of the failure.
int WriteKey(const std::string& path, const unsigned char* key, size_t size)
{
    const std::string temp = path + "." + std::to_string(::getpid()) + ".tmp";
    const int fd =
        ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return errno;
    int error = 0;
    if (::fchmod(fd, 0600) != 0 || ::write(fd, key, size) != ssize_t(size) || ::fsync(fd) != 0)
        error = errno ? errno : EIO;
    if (::close(fd) != 0 && !error) error = errno;
    if (!error && ::link(temp.c_str(), path.c_str()) != 0) error = errno;
    ::unlink(temp.c_str());
    return error;
}

bool MachineKeyLocked(unsigned char (&key)[crypto_secretbox_KEYBYTES], bool create);

// The machine's key; made and stored on first use when `create` is on (a seal), never made to
// open a sealed text (a new key would not open it, and would leave every stored value sealed
// under the lost key unreadable). False with the reason in `lastError` when it cannot be had.
bool MachineKey(unsigned char (&key)[crypto_secretbox_KEYBYTES], bool create)
{
    if (sodium_init() < 0) {
        lastError = "The sealing library cannot be started.";
        return false;
    }
    std::lock_guard<std::mutex> lock(keyMutex);
    return MachineKeyLocked(key, create);
}

bool MachineKeyLocked(unsigned char (&key)[crypto_secretbox_KEYBYTES], bool create)
{
    const std::string path = rtl::NativePath(KeyFile);
    const AnsiString named = AnsiString("The machine key \"") + KeyFile + "\"";
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) {
        // A key others may read or replace is no secret: refused, never repaired quietly.
        if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
            char mode[8];
            std::snprintf(mode, sizeof mode, "%04o", unsigned(st.st_mode & 07777));
            lastError = named + " may be read or written by other users (mode " + mode +
                        "): it is not used. Make it readable by this account only (mode 0600).";
            return false;
        }
        try {
            const std::string bytes = rtl::ReadWholeFile(KeyFile);
            if (bytes.size() != sizeof key) {
                // Damaged: never replaced silently.
                lastError = named + " is damaged (" + std::to_string(bytes.size()) +
                            " bytes, not " + std::to_string(sizeof key) + ").";
                return false;
            }
            std::memcpy(key, bytes.data(), sizeof key);
            return true;
        } catch (const std::exception& e) {
            lastError = named + " cannot be read. " + e.what();
            return false;
        }
    }
    if (!create) {
        lastError = named + " is missing.";
        return false;
    }
    crypto_secretbox_keygen(key);
    ForceDirectories(ExtractFileDir(KeyFile));
    const int error = WriteKey(path, key, sizeof key);
    if (error == EEXIST) {
        // Another process made it meanwhile: its key is the machine's.
        sodium_memzero(key, sizeof key);
        return MachineKeyLocked(key, false);
    }
    if (error != 0) {
        sodium_memzero(key, sizeof key);
        lastError = named + " cannot be made: " + std::strerror(error) + ".";
        return false;
    }
    return true;
}

}  // namespace

namespace sealed {

bool IsSealed(const AnsiString& text) { return text.rfind(Prefix, 0) == 0; }

AnsiString LastError() { return lastError; }

bool KeyPresent() { return FileExists(KeyFile); }

bool Seal(const AnsiString& clear, AnsiString& text)
{
    lastError.clear();
    unsigned char key[crypto_secretbox_KEYBYTES];
    if (!MachineKey(key, true)) return false;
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
    lastError.clear();
    if (!IsSealed(text)) {
        clear = text;
        return true;
    }
    if (sodium_init() < 0) {
        lastError = "The sealing library cannot be started.";
        return false;
    }
    const std::string b64 = text.substr(std::strlen(Prefix));
    std::vector<unsigned char> box(b64.size());
    size_t length = 0;
    if (sodium_base642bin(box.data(), box.size(), b64.data(), b64.size(), nullptr, &length, nullptr,
                          sodium_base64_VARIANT_ORIGINAL) != 0 ||
        length < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) {
        lastError = "The sealed value is damaged.";
        return false;
    }
    unsigned char key[crypto_secretbox_KEYBYTES];
    if (!MachineKey(key, false)) return false;
    std::string out(length - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES, '\0');
    const int rc = crypto_secretbox_open_easy(
        reinterpret_cast<unsigned char*>(out.data()), box.data() + crypto_secretbox_NONCEBYTES,
        length - crypto_secretbox_NONCEBYTES, box.data(), key);
    sodium_memzero(key, sizeof key);
    if (rc != 0) {
        lastError =
            "The sealed value does not open with this machine's key (sealed on another "
            "machine, under a replaced key, or damaged).";
        return false;
    }
    clear = out;
    return true;
}

}  // namespace sealed
