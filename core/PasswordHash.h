#pragma once
#include "platform/rtl/Types.h"

// Passwords are kept only as salted hashes (Argon2id through libsodium's crypto_pwhash_str, the
// hash text carries its own salt and cost), so a registry export or a copied store never shows
// one in the clear. Thread-safe.
class CPasswordHash {
public:
    // The hash text of password; false when it cannot be made (out of memory), hash unchanged.
    static bool Hash(const AnsiString& password, AnsiString& hash);
    // True when password is the one hash was made from; false for a text that is no hash.
    static bool Verify(const AnsiString& hash, const AnsiString& password);
    // True when text has the form Hash makes (as opposed to a password stored in the clear by an
    // older installation).
    static bool IsHash(const AnsiString& text);
};
