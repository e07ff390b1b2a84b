#pragma once
#include "platform/rtl/Types.h"

// Secrets the program must give back in the clear (a database login's password) are kept in the
// registry sealed: libsodium's secretbox under a key of this machine, so a registry export, a
// backup or a copied store never shows them. The key is made by the first seal, 32 random bytes in
// a file of its own that only this account may read ("C:\ProgramData\Kavron\MachineKey.bin", the
// drive root's C). Thread-safe.
namespace sealed {

// The sealed text ("sealed1:" and base64 of nonce and box); false when no key can be had, the
// text unchanged.
bool Seal(const AnsiString& clear, AnsiString& text);
// The clear secret of a stored text. A text without the sealed form is an older installation's
// clear value and comes back as it stands (the next save seals it). False for a sealed text that
// does not open with this machine's key (another machine's, or damaged): clear is then empty.
bool Unseal(const AnsiString& text, AnsiString& clear);
bool IsSealed(const AnsiString& text);
// Why this thread's last Seal or Unseal failed, for a box ("" after a success). A key file that
// others may read or write, a damaged one or one that cannot be made each say so; an Unseal never
// makes a key.
AnsiString LastError();
// Whether the machine key's file is there (a restored or replaced machine may lack it).
bool KeyPresent();

// What audit lines and edits show in place of a secret.
constexpr const char* Mask = "********";

}  // namespace sealed
