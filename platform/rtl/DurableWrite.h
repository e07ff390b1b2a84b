#pragma once
#include <string>

// Every write the station counts on surviving a power cut (the settings store flushed, a file
// written whole or appended to, a mailbox command the soft PLC took) and every frame handed to a
// peer that records or counts what it is told (the QM host, the SECS/GEM converter, a printer, the
// bin slip database) is announced here, so that a test program can stop dead at any one of them,
// as a kill would, and show what the restart does with what was on disk and what each peer had
// been told at that point. The tester's result exchange and the PLC's cyclic exchange are not
// announced: they record nothing a restart could repeat. The release programs set no observer: the
// announcement is one load of a null pointer.
namespace rtl::durable {

using Observer = void (*)(const std::string& what);

// What each write is told to; null (the default) tells nothing.
void SetObserver(Observer observer);

// `what` names the write: "store flush [<step>]", "file <path>", "table row <statement>",
// "mailbox <command>", "frame <peer> <first bytes>".
void Written(const std::string& what);

// A frame handed to a peer, announced as "frame <peer> <first bytes>" once it is sent: the first
// 32 bytes, control bytes written as <ESC>, <CR>, <LF>, <STX>, <ETX> or <xNN>, so that the name
// is one line. peer is one word ("tester1", "qmhost", "printer", "secsgem").
void Sent(const std::string& peer, const std::string& bytes);

}  // namespace rtl::durable
