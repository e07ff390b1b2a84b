/*
 * Turns the converter's raw frames into checked commands, and parameter texts into lists of ids,
 * pairs or named items. ParseHostFrame finds the command in a fixed table, then reads the items
 * strictly in order, giving a reason at the first one that does not fit. The value it returns is
 * still raw text; the list parsers split such text further. IsItemValue serves the opposite
 * direction, checking values meant for outbound items. Nothing here keeps state between calls.
 */
#include "secsgem/SecsGemFrames.h"

#include <cstdint>
#include <string_view>

namespace secsgem {

namespace {

constexpr char kSTX = '\x02';
constexpr char kETX = '\x03';

struct Known {
    Command command;
    const char* name;
    const char* third;  // the header after TID/U4, nullptr: TID runs to the end
};

// In the order the converter's commands are listed.
constexpr Known kKnown[] = {
    {Command::kPPSelect, "PP-SELECT", "PARAM/A="},
    {Command::kStart, "START", "PARAM/A="},
    {Command::kStop, "STOP", "PARAM/A="},
    {Command::kAbort, "ABORT", "PARAM/A="},
    {Command::kVidQuery, "VID_QUERY", "VID/A="},
    {Command::kVidUpdate, "VID_UPDATE", "VID/A="},
    {Command::kVariableList, "VARIABLE_LIST", nullptr},
    {Command::kRecList, "REC_LIST", nullptr},
    {Command::kDisplayMsg, "DISPLAY_MSG", "MESSAGE/A="},
};

// Accepts digits only, no sign or blank. Ten digits at most keep the sum far inside 64 bits, so
// 4294967296 is computed exactly and then refused against a limit of 0xFFFFFFFF. Leading zeros
// count towards the ten.
bool IsDecimal(std::string_view text, std::uint64_t limit)
{
    if (text.empty() || text.size() > 10) return false;
    std::uint64_t n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + std::uint64_t(c - '0');
    }
    return n <= limit;
}

bool HasControl(std::string_view text)
{
    // Unsigned, so that bytes from 0x80 up pass; as signed chars they would be negative and count
    // as below 0x20.
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7F) return true;
    return false;
}

bool Starts(std::string_view text, size_t at, std::string_view with)
{
    // The size test goes first: compare throws when its start lies beyond the end of the text.
    return text.size() >= at + with.size() && text.compare(at, with.size(), with) == 0;
}

}  // namespace

AnsiString CommandName(Command command)
{
    for (const Known& k : kKnown)
        if (k.command == command) return k.name;
    return "";
}

HostCommand ParseHostFrame(const AnsiString& frame)
{
    HostCommand out;
    if (frame.size() < 2 || frame.front() != kSTX || frame.back() != kETX) {
        out.fault = "not a frame";
        return out;
    }
    const std::string_view body(frame.data() + 1, frame.size() - 2);
    const Known* known = nullptr;
    if (Starts(body, 0, "CMD/A=")) {
        const size_t end = std::min(body.find(' '), body.size());
        const std::string_view name = body.substr(6, end - 6);
        // The whole name must match: "STOPX" is not STOP.
        for (const Known& k : kKnown)
            if (name == k.name) known = &k;
    }
    // No fault is set for an unrecognised command, so an empty fault alone does not mean there is
    // something to carry out.
    if (!known) {
        out.command =
            body.find("ERROR") != std::string_view::npos ? Command::kError : Command::kUnknown;
        return out;
    }
    // Set before the items are checked, so a refused command can still be named in the answer.
    out.command = known->command;
    // CMD/A=<name> MID/A=<mid> TID/U4=<tid>[ <third><value>]
    size_t at = 6 + std::string_view(known->name).size();
    if (!Starts(body, at, " MID/A=")) {
        out.fault = "MID/A is not the second item";
        return out;
    }
    // For START the name ends at 6 + 5 = 11, and the 7 characters of " MID/A=" put the mid at 18.
    at += 7;
    const size_t tid = body.find(" TID/U4=", at);
    if (tid == std::string_view::npos) {
        out.fault = "TID/U4 is missing";
        return out;
    }
    const std::string_view mid = body.substr(at, tid - at);
    // Also catches an item slipped in between: "MID/A=X FOO/A=1 TID/U4=5" would give the mid "X
    // FOO/A=1".
    if (mid.find_first_of(" /=") != std::string_view::npos || HasControl(mid)) {
        out.fault = "MID/A holds a blank, \"/\" or \"=\"";
        return out;
    }
    out.mid = AnsiString(mid);
    at = tid + 8;
    size_t tidEnd = body.size();
    if (known->third) {
        const AnsiString header = AnsiString(" ") + known->third;
        // The first match after the TID ends it; everything behind the header is the value, blanks
        // and further item-like text included.
        tidEnd = body.find(header, at);
        if (tidEnd == std::string_view::npos) {
            out.fault =
                AnsiString(known->third).substr(0, std::string_view(known->third).size() - 1) +
                " is missing";
            return out;
        }
        out.value = AnsiString(body.substr(tidEnd + header.size()));
    }
    const std::string_view tidText = body.substr(at, tidEnd - at);
    // Without a third item the TID runs to the end of the body, so any trailing text fails here.
    // The digits are kept as text: "007" stays "007".
    if (!IsDecimal(tidText, 0xFFFFFFFFu)) {
        out.fault = "TID/U4 is not an unsigned decimal number";
        return out;
    }
    out.tid = AnsiString(tidText);
    if (HasControl(out.value)) {
        out.fault = "a value holds a control character";
        return out;
    }
    return out;
}

// An empty text or a trailing comma leaves an empty entry and returns false; vids then still holds
// the entries read before it.
bool ParseVidList(const AnsiString& text, std::vector<unsigned>& vids)
{
    vids.clear();
    size_t start = 0;
    for (;;) {
        const size_t comma = std::min(text.find(',', start), text.size());
        const std::string_view entry(text.data() + start, comma - start);
        if (!IsDecimal(entry, 0xFFFFFFFFu)) return false;
        vids.push_back(unsigned(std::stoul(AnsiString(entry))));
        if (comma == text.size()) return true;
        start = comma + 1;
    }
}

// Yields at least one item: an empty list gives one empty item, and "A,1;" gives a second, empty
// one. "P,a,b" becomes name "P" and value "a,b".
std::vector<ParameterItem> SplitParameterList(const AnsiString& list)
{
    std::vector<ParameterItem> items;
    size_t start = 0;
    for (;;) {
        const size_t semi = std::min(list.find(';', start), list.size());
        ParameterItem item;
        item.text = list.substr(start, semi - start);
        const size_t comma = item.text.find(',');
        if (comma == std::string::npos) {
            item.value = item.text;
        } else {
            item.name = item.text.substr(0, comma);
            item.value = item.text.substr(comma + 1);
        }
        items.push_back(std::move(item));
        if (semi == list.size()) return items;
        start = semi + 1;
    }
}

bool ParseVidPairs(const AnsiString& text, std::vector<std::pair<int, int>>& pairs)
{
    pairs.clear();
    size_t start = 0;
    for (;;) {
        const size_t semi = std::min(text.find(';', start), text.size());
        const std::string_view pair(text.data() + start, semi - start);
        const size_t comma = pair.find(',');
        if (comma == std::string_view::npos) return false;
        const std::string_view id = pair.substr(0, comma), value = pair.substr(comma + 1);
        // The limit is the largest 32-bit int, so stoi below cannot throw. "2,1,3" fails because
        // its value part is "1,3".
        if (!IsDecimal(id, 0x7FFFFFFF) || !IsDecimal(value, 0x7FFFFFFF)) return false;
        pairs.emplace_back(std::stoi(AnsiString(id)), std::stoi(AnsiString(value)));
        if (semi == text.size()) return true;
        start = semi + 1;
    }
}

// An empty value passes. "LOT 7" passes as the last item only.
bool IsItemValue(const AnsiString& value, bool lastItem)
{
    for (char c : value) {
        if (c == kSTX || c == kETX || c == '\0') return false;
        if (!lastItem && (c == ' ' || c == '/' || c == '=')) return false;
    }
    return true;
}

}  // namespace secsgem
