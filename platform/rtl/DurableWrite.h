#pragma once
#include <string>

// Every write the station counts on surviving a power cut (the settings store flushed, a file
// written whole or appended to, a mailbox command the soft PLC took) is announced here, so that a
// test program can stop dead at any one of them, as a kill would, and show what the restart does
// with what was on disk at that point. The release programs set no observer: the announcement is
// one load of a null pointer.
namespace rtl::durable {

using Observer = void (*)(const std::string& what);

// What each write is told to; null (the default) tells nothing.
void SetObserver(Observer observer);

// `what` names the write: "store flush [<step>]", "file <path>", "table row <statement>",
// "mailbox <command>".
void Written(const std::string& what);

}  // namespace rtl::durable
