/*
 * Turns the host's raw frames into values the reception can act on. PayloadOf strips the framing,
 * CodeOf matches what is left against one constant table, and SplitFields, ReadCode and
 * ReadReelAck then pull out fields and numbers. The other checks judge a text before it is used as
 * a lot order, a file name or an outgoing payload. Nothing is kept between calls, and input that
 * cannot be read gives a fallback value or a flag.
 */
#include "qmhost/QMFrames.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <iterator>

namespace qmhost {

namespace {

struct Entry {
    Code code;
    const char* text;
};

// CodeOf returns the first row that matches, so a text that begins another one has to stand after
// the longer text.
constexpr Entry kCodes[] = {
    {Code::HostAlarmOn, "RAL01"},     {Code::HostAlarmOff, "RAL00"},
    {Code::Dadudo, "DADUDO;"},        {Code::Dunmir, "DUNMIR;"},
    {Code::NewLotReply, "HLNP;"},     {Code::DetapeAck, "DDAR;"},
    {Code::DetapeTapeAck, "DTCR;"},   {Code::DetapeAbortAck, "DTAR;"},
    {Code::TapeCompleteAck, "TCR;"},  {Code::TapeAbortAck, "TAR;"},
    {Code::LotProtocol, "LPROTOCOL"}, {Code::DetapeProtocol, "LDTPROTOCOL"},
    {Code::PreRunBegin, "LPB;"},      {Code::PreRunEnd, "LPE"},
    {Code::LotNewProcess, "LNP;"},    {Code::AbortLotReply, "LA;"},
    {Code::EndLotReply, "LE;"},       {Code::CombineLotReply, "LM;"},
    {Code::RemoteFullBinMap, "RMF;"}, {Code::RemoteSingleBinMap, "RMS;"},
    {Code::Error, "ERROR"},
};

}  // namespace

const char* CodeText(Code code)
{
    for (const Entry& e : kCodes)
        if (e.code == code) return e.text;
    return "";
}

Code CodeOf(const AnsiString& payload)
{
    for (const Entry& e : kCodes)
        if (payload.rfind(e.text, 0) == 0) return e.code;
    return Code::Unknown;
}

AnsiString PayloadOf(const AnsiString& frame)
{
    size_t from = 0, to = frame.size();
    if (to > 0 && frame[0] == '\x02') from = 1;
    // For an empty frame from and to are both 0; the comparison then keeps frame[to - 1] from
    // being read.
    if (to > from && frame[to - 1] == '\x03') --to;
    return frame.substr(from, to - from);
}

std::vector<AnsiString> SplitFields(const AnsiString& payload, size_t n)
{
    std::vector<AnsiString> fields;
    AnsiString rest = payload;
    for (size_t i = 0; i < n; ++i) {
        const size_t semi = rest.find(';');
        // "LE;00" split into 3 fields gives "LE", "00" and "00": rest is not shortened here, so
        // the last text repeats.
        if (semi == AnsiString::npos) {
            fields.push_back(rest);
            continue;
        }
        fields.push_back(rest.substr(0, semi));
        rest = rest.substr(semi + 1);
    }
    return fields;
}

int ReadCode(const AnsiString& text, int otherwise)
{
    if (text.empty()) return otherwise;
    size_t i = (text[0] == '-' || text[0] == '+') ? 1 : 0;
    if (i == text.size()) return otherwise;
    for (size_t k = i; k < text.size(); ++k)
        if (text[k] < '0' || text[k] > '9') return otherwise;
    errno = 0;
    const long long v = std::strtoll(text.c_str(), nullptr, 10);
    if (errno != 0 || v < INT_MIN || v > INT_MAX) return otherwise;
    return int(v);
}

ReelAck ReadReelAck(const AnsiString& data, int maxStation)
{
    ReelAck a;
    const size_t semi = data.find(';');
    // Without a ";" this is the whole text, and the code stays empty, which is no acknowledgement.
    // "02" equals no number's text, so it leaves the station at 0.
    const AnsiString station = data.substr(0, semi);
    a.code = semi == AnsiString::npos ? AnsiString() : data.substr(semi + 1);
    for (int n = 1; n <= maxStation; ++n)
        if (station == std::to_string(n)) a.station = n;
    a.acknowledged = a.code == "00";
    return a;
}

int CheckLotNewProcess(const AnsiString& payload)
{
    if (payload.size() < 4) return 21;
    const size_t semi = payload.find(';');
    if (semi == AnsiString::npos) return 22;
    // A bare "LNP;" ends here: size 4, semi 3, so 4 >= 4 gives 23.
    if (semi + 1 >= payload.size()) return 23;
    return 0;
}

bool IsSafeHostName(const AnsiString& text)
{
    if (text.empty() || text == "." || text == "..") return false;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f || c == '/' || c == '\\' || c == ':' || c == ';' || c == '|' ||
            c == '*' || c == '?' || c == '"' || c == '<' || c == '>')
            return false;
    }
    return true;
}

bool HoldsForeignControl(const AnsiString& payload)
{
    for (const char c : payload) {
        // Where char is signed, a byte above 0x7f would be negative and pass for a control
        // character without this cast.
        const auto u = static_cast<unsigned char>(c);
        if ((u < 0x20 && c != '\r' && c != '\n' && c != '\t') || u == 0x7f) return true;
    }
    return false;
}

}  // namespace qmhost
