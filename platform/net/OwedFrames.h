#pragma once
#include "platform/net/TcpClientLink.h"
#include "platform/rtl/Types.h"

#include <initializer_list>
#include <utility>

// The frames a link's peer is owed across a kill: a frame that tells the peer of something the
// station has stored (a lot started, a lot ended) is kept in the settings store, under the link's
// key of HKEY_LOCAL_MACHINE and a name of its own, from the store's flush that stores what it
// tells (or before it) until every byte of it has left the program. It is sent when the step is
// through and, while still owed, each time the link connects (after a restart too); once out it
// is no longer owed, on disk before the frame counts as sent, so a kill at any point sends it
// neither twice nor never (a kill inside the flush that forgets it, after the bytes left, is the
// one window that would send it again).
namespace net {

class COwedFrames {
public:
    COwedFrames(TTcpClientLink& link, AnsiString key) : link_(link), key_(std::move(key)) {}

    // The frame's body (no STX or ETX) owed under `name`, in place of one owed before; stored
    // with the store's next flush.
    void Owe(const char* name, const AnsiString& body) const;
    // The frame under `name` no longer owed (a step that did not go through), stored likewise.
    void Forgive(const char* name) const;
    // As Forgive, stored now (a step that owed the frame with its own flush and then did not go
    // through); a settings file that takes nothing now is told, as a stop before it takes it
    // would send the frame after all.
    void ForgiveNow(const char* name) const;
    bool IsOwed(const char* name) const;
    AnsiString Body(const char* name) const;
    // The frames of `names` still owed, in that order, sent now on the GUI thread while the link
    // is connected; the first that does not leave the program whole stops the round (it and the
    // rest stay owed). True when none is owed any longer. A frame gone whose forgetting the
    // settings file does not take now is told (a stop before it takes it would send it again).
    bool Send(std::initializer_list<const char*> names) const;

private:
    void TellUnstored(const char* what) const;

    TTcpClientLink& link_;
    AnsiString key_;
};

}  // namespace net
