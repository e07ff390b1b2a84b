// The SECS/GEM client's reading of a host frame and of its variable lists: any bytes give a
// command or a refusal, never a crash, and a command taken as sound is exactly the frame the
// converter composes from its items, so nothing of it was guessed or dropped.
#include "secsgem/SecsGemFrames.h"
#include "tests/fuzz/support/FuzzHome.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes = kvfuzz::Text(data, size);
    const std::string frame = "\x02" + bytes + "\x03";
    const secsgem::HostCommand c = secsgem::ParseHostFrame(frame);
    const AnsiString name = secsgem::CommandName(c.command);
    if (!name.empty() && c.fault.empty()) {
        kvfuzz::Check(c.mid.find_first_of(" /=") == std::string::npos, "a MID with a blank");
        kvfuzz::Check(!c.tid.empty() && c.tid.find_first_not_of("0123456789") == std::string::npos,
                      "a TID that is not a number", c.tid);
        std::string again = "CMD/A=" + name + " MID/A=" + c.mid + " TID/U4=" + c.tid;
        switch (c.command) {
            case secsgem::Command::kVidQuery:
            case secsgem::Command::kVidUpdate:
                again += " VID/A=" + c.value;
                break;
            case secsgem::Command::kDisplayMsg:
                again += " MESSAGE/A=" + c.value;
                break;
            case secsgem::Command::kVariableList:
            case secsgem::Command::kRecList:
                break;
            default:
                again += " PARAM/A=" + c.value;
        }
        kvfuzz::Check(again == bytes, "a sound command is not the frame it came from", bytes);
    }
    if (name.empty()) kvfuzz::Check(c.tid.empty() && c.mid.empty(), "items of no command");
    std::vector<unsigned> vids;
    if (secsgem::ParseVidList(bytes, vids)) kvfuzz::Check(!vids.empty(), "an empty id list");
    std::vector<std::pair<int, int>> pairs;
    if (secsgem::ParseVidPairs(bytes, pairs)) {
        for (const auto& [vid, value] : pairs)
            kvfuzz::Check(vid >= 0 && value >= 0, "a negative pair");
    }
    kvfuzz::Check(secsgem::IsItemValue(bytes, true) ==
                      (bytes.find_first_of(std::string("\x02\x03\0", 3)) == std::string::npos),
                  "the last item's check");
    return 0;
}
