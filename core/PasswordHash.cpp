#include "core/PasswordHash.h"

#include <sodium.h>

#include <cstring>

namespace {

// The interactive limits: about a tenth of a second and 64 MiB per hash, which a login or a
// configurator check can afford and a guessing attack cannot.
constexpr unsigned long long OpsLimit = crypto_pwhash_OPSLIMIT_INTERACTIVE;
constexpr size_t MemLimit = crypto_pwhash_MEMLIMIT_INTERACTIVE;

bool Ready() { return sodium_init() >= 0; }

}  // namespace

bool CPasswordHash::Hash(const AnsiString& password, AnsiString& hash)
{
    if (!Ready()) return false;
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, password.data(), password.size(), OpsLimit, MemLimit) != 0)
        return false;
    hash.assign(out, strnlen(out, sizeof out));
    return true;
}

bool CPasswordHash::Verify(const AnsiString& hash, const AnsiString& password)
{
    if (!Ready() || !IsHash(hash)) return false;
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

bool CPasswordHash::IsHash(const AnsiString& text)
{
    if (!Ready() || text.size() >= crypto_pwhash_STRBYTES) return false;
    if (text.find('\0') != AnsiString::npos) return false;
    if (text.compare(0, std::strlen(crypto_pwhash_STRPREFIX), crypto_pwhash_STRPREFIX) != 0)
        return false;
    // -1 is "not a hash of this algorithm"; 0 and 1 are hashes (current or older cost).
    return crypto_pwhash_str_needs_rehash(text.c_str(), OpsLimit, MemLimit) != -1;
}
