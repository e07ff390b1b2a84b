#include "platform/serial/ModeString.h"

#include "platform/serial/Termios.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace serial {
namespace {

bool Fail(std::string* error, const std::string& why)
{
    if (error) *error = why;
    return false;
}

std::string Lower(std::string s)
{
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string Trim(const std::string& s)
{
    const auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return "";
    const auto e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

std::vector<std::string> Split(const std::string& s, char sep)
{
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    for (;;) {
        const auto at = s.find(sep, start);
        parts.push_back(Trim(s.substr(start, at == std::string::npos ? at : at - start)));
        if (at == std::string::npos) return parts;
        start = at + 1;
    }
}

bool ParseUnsigned(const std::string& s, std::uint32_t& value)
{
    if (s.empty() || s.size() > 9) return false;
    std::uint32_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + static_cast<std::uint32_t>(c - '0');
    }
    value = v;
    return true;
}

bool ParseBaud(const std::string& s, bool shortForms, DCB& dcb, std::string* error)
{
    std::uint32_t v;
    if (!ParseUnsigned(s, v)) return Fail(error, "baud rate \"" + s + "\" is not a number");
    if (shortForms) {
        // The old mode syntax names rates by their first two digits.
        static const std::pair<std::uint32_t, std::uint32_t> kShort[] = {
            {11, 110},  {15, 150},  {30, 300},  {60, 600},  {12, 1200},
            {24, 2400}, {48, 4800}, {96, 9600}, {19, 19200}};
        for (const auto& [abbrev, rate] : kShort)
            if (v == abbrev) v = rate;
    }
    if (!IsSupportedBaudRate(v))
        return Fail(error, "baud rate " + std::to_string(v) + " cannot be set on this system");
    dcb.BaudRate = v;
    return true;
}

bool ParseParity(const std::string& s, DCB& dcb, std::string* error)
{
    static const std::string kLetters = "noems";  // index is the parity constant
    const std::string p = Lower(s);
    const auto at = p.size() == 1 ? kLetters.find(p[0]) : std::string::npos;
    if (at == std::string::npos) return Fail(error, "parity \"" + s + "\" is not n, e, o, m or s");
    dcb.Parity = static_cast<std::uint8_t>(at);
    return true;
}

bool ParseData(const std::string& s, DCB& dcb, std::string* error)
{
    std::uint32_t v;
    if (!ParseUnsigned(s, v) || v > 255)
        return Fail(error, "data bits \"" + s + "\" is not a number");
    dcb.ByteSize = static_cast<std::uint8_t>(v);
    return true;
}

bool ParseStop(const std::string& s, DCB& dcb, std::string* error)
{
    if (s == "1")
        dcb.StopBits = ONESTOPBIT;
    else if (s == "1.5")
        dcb.StopBits = ONE5STOPBITS;
    else if (s == "2")
        dcb.StopBits = TWOSTOPBITS;
    else
        return Fail(error, "stop bits \"" + s + "\" is not 1, 1.5 or 2");
    return true;
}

void SetFlow(DCB& dcb, bool xon, bool hardware)
{
    dcb.fOutX = dcb.fInX = xon;
    dcb.fOutxCtsFlow = dcb.fOutxDsrFlow = hardware;
    dcb.fDtrControl = hardware ? DTR_CONTROL_HANDSHAKE : DTR_CONTROL_ENABLE;
    dcb.fRtsControl = hardware ? RTS_CONTROL_HANDSHAKE : RTS_CONTROL_ENABLE;
}

bool ParsePositional(const std::string& text, DCB& dcb, std::string* error)
{
    const std::vector<std::string> f = Split(text, ',');
    if (f.size() > 5) return Fail(error, "too many fields in \"" + text + "\"");
    if (f[0].empty()) return Fail(error, "no baud rate in \"" + text + "\"");
    if (!ParseBaud(f[0], true, dcb, error)) return false;
    if (f.size() > 1 && !f[1].empty() && !ParseParity(f[1], dcb, error)) return false;
    if (f.size() > 2 && !f[2].empty() && !ParseData(f[2], dcb, error)) return false;
    if (f.size() > 3 && !f[3].empty() && !ParseStop(f[3], dcb, error)) return false;
    const std::string flow = f.size() > 4 ? Lower(f[4]) : "";
    if (!flow.empty() && flow != "x" && flow != "p")
        return Fail(error, "flow control \"" + f[4] + "\" is not x or p");
    SetFlow(dcb, flow == "x", flow == "p");
    return true;
}

bool ParseOnOff(const std::string& key, const std::string& v, bool& out, std::string* error)
{
    if (v == "on")
        out = true;
    else if (v == "off")
        out = false;
    else
        return Fail(error, key + "=" + v + " is not on or off");
    return true;
}

// A modem line's keyword: on, off, hs (handshake) or, for RTS, tg (toggle).
bool ParseLine(const std::string& key, const std::string& value, bool canToggle,
               std::uint8_t& control, std::string* error)
{
    bool on = false;
    if (value == "hs")
        control = DTR_CONTROL_HANDSHAKE;  // = RTS_CONTROL_HANDSHAKE
    else if (canToggle && value == "tg")
        control = RTS_CONTROL_TOGGLE;
    else if (!ParseOnOff(key, value, on, error))
        return false;
    else
        control = on ? DTR_CONTROL_ENABLE : DTR_CONTROL_DISABLE;  // = RTS_CONTROL_...
    return true;
}

bool ParseKeyword(const std::string& key, const std::string& value, DCB& dcb, std::string* error)
{
    if (key == "baud") return ParseBaud(value, false, dcb, error);
    if (key == "parity") return ParseParity(value, dcb, error);
    if (key == "data") return ParseData(value, dcb, error);
    if (key == "stop") return ParseStop(value, dcb, error);
    if (key == "octs") return ParseOnOff(key, value, dcb.fOutxCtsFlow, error);
    if (key == "odsr") return ParseOnOff(key, value, dcb.fOutxDsrFlow, error);
    if (key == "idsr") return ParseOnOff(key, value, dcb.fDsrSensitivity, error);
    if (key == "dtr") return ParseLine(key, value, false, dcb.fDtrControl, error);
    if (key == "rts") return ParseLine(key, value, true, dcb.fRtsControl, error);
    if (key == "xon") {
        bool on = false;
        if (!ParseOnOff(key, value, on, error)) return false;
        dcb.fOutX = dcb.fInX = on;
        return true;
    }
    return Fail(error, "unknown setting \"" + key + "\"");
}

bool ParseKeywords(const std::string& text, DCB& dcb, std::string* error)
{
    std::string spaced = text;
    std::replace(spaced.begin(), spaced.end(), '\t', ' ');
    for (const std::string& word : Split(spaced, ' ')) {
        if (word.empty()) continue;
        const auto eq = word.find('=');
        if (eq == std::string::npos) return Fail(error, "\"" + word + "\" is not key=value");
        if (!ParseKeyword(Lower(word.substr(0, eq)), Lower(word.substr(eq + 1)), dcb, error))
            return false;
    }
    return true;
}

}  // namespace

bool CheckLineFormat(const DCB& dcb, std::string* error)
{
    if (!IsSupportedBaudRate(dcb.BaudRate))
        return Fail(error,
                    "baud rate " + std::to_string(dcb.BaudRate) + " cannot be set on this system");
    if (dcb.ByteSize < 5 || dcb.ByteSize > 8)
        return Fail(error, std::to_string(dcb.ByteSize) +
                               " data bits cannot be set on this system (5 to 8)");
    if (dcb.Parity > SPACEPARITY)
        return Fail(error, "parity " + std::to_string(dcb.Parity) + " is unknown");
    if (dcb.StopBits == ONE5STOPBITS && dcb.ByteSize != 5)
        return Fail(error, "1.5 stop bits can only be set with 5 data bits");
    if (dcb.StopBits == TWOSTOPBITS && dcb.ByteSize == 5)
        return Fail(error, "2 stop bits cannot be set with 5 data bits on this system");
    if (dcb.StopBits > TWOSTOPBITS)
        return Fail(error, "stop bits " + std::to_string(dcb.StopBits) + " is unknown");
    return true;
}

bool BuildCommDCB(const std::string& text, DCB& dcb, std::string* error)
{
    std::string t = Trim(text);
    // An optional "COMn:" in front names the port; the port is chosen elsewhere.
    if (t.size() > 3 && Lower(t.substr(0, 3)) == "com") {
        const auto colon = t.find(':');
        if (colon == std::string::npos)
            return Fail(error, "\"" + text + "\" lacks ':' after the port");
        t = Trim(t.substr(colon + 1));
    }
    if (t.empty()) return Fail(error, "empty line settings");
    DCB parsed = dcb;
    const bool ok = t.find('=') != std::string::npos ? ParseKeywords(t, parsed, error)
                                                     : ParsePositional(t, parsed, error);
    if (!ok || !CheckLineFormat(parsed, error)) return false;
    dcb = parsed;
    return true;
}

}  // namespace serial
