// The database library's guards of caller text: the connection text, whose five values come from
// settings an installer typed, the table-name check, and the check of an insert's date text. The
// driver's name picks how its driver reads the text (a library path, as the driver list would give
// it: "libtdsodbc.so", "psqlodbca.so", "libsqlite3odbc.so", "libmsodbcsql-18.so" for ODBC's
// grammar, anything else only what all of them read alike). Every value that is written at all
// reads back whole and alone under its own keyword both by the driver manager and by that driver's
// reader (so none can add or change an attribute); a value is refused only for a control character
// or for what that reader cannot carry; the masked text differs only in the password; and a table
// name passes only when it is dot-separated parts of letters, digits and underscores.
#include "dbaccess/ConnectionText.h"
#include "dbaccess/Statements.h"
#include "dbaccess/TableName.h"
#include "tests/fuzz/support/FuzzHome.h"

#include <cstddef>
#include <cstdint>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace {

using Attributes = std::vector<std::pair<std::string, std::string>>;

// The driver manager's reading, ODBC's grammar: keyword=value pairs separated by ";", a value
// either plain (up to the next ";") or in braces, where "}}" stands for "}". False when the text
// is malformed. With raw, a braced value is kept as written (braces, doubled "}" and all), as
// psqlodbc keeps a user, database or server.
bool Parse(const std::string& text, Attributes& out, std::size_t& lastValueAt, bool raw = false)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t eq = text.find('=', i);
        if (eq == std::string::npos) return false;
        std::string key = text.substr(i, eq - i), value;
        i = eq + 1;
        lastValueAt = i;
        if (i < text.size() && text[i] == '{') {
            const std::size_t from = i;
            ++i;
            for (;;) {
                if (i >= text.size()) return false;
                if (text[i] == '}') {
                    if (i + 1 < text.size() && text[i + 1] == '}') {
                        value += '}';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += text[i++];
            }
            if (i < text.size() && text[i] != ';') return false;
            if (raw) value = text.substr(from, i - from);
        } else {
            const std::size_t semi = text.find(';', i);
            value = text.substr(i, semi == std::string::npos ? std::string::npos : semi - i);
            i = semi == std::string::npos ? text.size() : semi;
        }
        out.emplace_back(std::move(key), std::move(value));
        if (i < text.size()) ++i;  // the ";"
    }
    return true;
}

// FreeTDS's reading: a braced value ends at the first "}" that a ";" follows, or at the end of
// the text (its closing brace kept); "}}" is no escape; a plain value runs to the next ";".
Attributes ParseFreeTds(const std::string& text)
{
    Attributes out;
    std::size_t p = 0;
    while (p < text.size()) {
        while (p < text.size() && text[p] == ';') ++p;
        const std::size_t eq = text.find('=', p);
        if (eq == std::string::npos) break;
        while (p < eq && text[p] == ' ') ++p;
        std::string key = text.substr(p, eq - p);
        p = eq + 1;
        std::size_t end;
        bool braced = false;
        if (p < text.size() && text[p] == '{') {
            braced = true;
            ++p;
            end = p;
            for (;;) {
                end = text.find('}', end);
                if (end == std::string::npos || (end + 1 < text.size() && text[end + 1] == ';'))
                    break;
                ++end;
            }
        } else {
            end = text.find(';', p);
        }
        if (end == std::string::npos) end = text.size();
        out.emplace_back(std::move(key), text.substr(p, end - p));
        p = end;
        if (p >= text.size()) break;
        if (braced && text[p] == '}') ++p;
        ++p;
    }
    return out;
}

// SQLite's driver: no braces, every value runs to the next ";".
Attributes ParseSqlite(const std::string& text)
{
    Attributes out;
    std::size_t p = 0;
    while (p < text.size()) {
        while (p < text.size() && text[p] == ';') ++p;
        const std::size_t eq = text.find('=', p);
        if (eq == std::string::npos) break;
        std::size_t end = text.find(';', eq + 1);
        if (end == std::string::npos) end = text.size();
        out.emplace_back(text.substr(p, eq - p), text.substr(eq + 1, end - eq - 1));
        p = end;
    }
    return out;
}

bool Holds(const std::string& s, char c) { return s.find(c) != std::string::npos; }

// What each reader cannot carry, by the field: the reasons a value may be refused for.
bool Uncarriable(quindle::Reader reader, int field, const std::string& v)
{
    const bool plainFails = Holds(v, ';') || (!v.empty() && v.front() == '{');
    switch (reader) {
        case quindle::Reader::Odbc:
            return false;
        case quindle::Reader::FreeTDS:
            return field == 0 ? Holds(v, '}') : plainFails && Holds(v, '}');
        case quindle::Reader::PostgreSQL:
            return field != 0 && field != 3 && plainFails;
        case quindle::Reader::SQLite:
            return field == 0 ? Holds(v, '}') || Holds(v, ';') : plainFails;
        case quindle::Reader::Unknown:
            if (field == 0) return Holds(v, '}') || Holds(v, ';');
            return plainFails || (field == 3 && (Holds(v, '+') || Holds(v, '%')));
    }
    return true;
}

bool Plain(const std::string& name)
{
    if (name.empty() || name.front() == '.' || name.back() == '.') return false;
    if (name.find("..") != std::string::npos) return false;
    for (unsigned char c : name) {
        const bool letter = (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
        if (!letter && !(c >= '0' && c <= '9') && c != '_' && c != '.') return false;
    }
    return true;
}

// The date texts every dialect reads alike, by a pattern of their own.
bool DateAlike(const std::string& text)
{
    if (text.empty()) return true;
    static const std::regex shape(
        "([0-9]{2})/([0-9]{2})/([0-9]{4})( ([0-9]{2}):([0-9]{2})(:([0-9]{2}))?( ([AaPp][Mm]))?)?");
    std::smatch m;
    if (!std::regex_match(text, m, shape)) return false;
    const int day = std::stoi(m[1]), month = std::stoi(m[2]), year = std::stoi(m[3]);
    if (year < 1753) return false;
    if (month < 1 || month > 12 || day < 1) return false;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    const int days[] = {31, leap ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (day > days[month - 1]) return false;
    if (!m[4].matched) return true;
    const int hour = std::stoi(m[5]), minute = std::stoi(m[6]);
    const int second = m[8].matched ? std::stoi(m[8]) : 0;
    if (minute > 59 || second > 59) return false;
    return m[10].matched ? hour >= 1 && hour <= 12 : hour <= 23;
}

bool HasControl(const std::string& s)
{
    for (unsigned char c : s) {
        if (c < 0x20 || c == 0x7f) return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kvfuzz::EnterHome();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input = kvfuzz::Text(data, size);
    kvfuzz::Check(quindle::IsPlainIdentifier(input) == Plain(input),
                  "a table name passes exactly when it is a plain identifier", input);
    kvfuzz::Check(quindle::DateReadAlike(input) == DateAlike(input),
                  "a date text passes exactly when every dialect reads it alike", input);

    // Five values separated by NUL bytes (which no C text can hold).
    std::vector<std::string> v(5);
    std::size_t field = 0;
    for (char c : input) {
        if (c == '\0' && field < 4) {
            ++field;
        } else {
            v[field] += c;
        }
    }
    const quindle::Reader reader = quindle::ReaderOfLibrary(v[0]);
    const quindle::ConnectionText ct =
        quindle::BuildConnectionText(reader, v[0], v[1], v[2], v[3], v[4]);
    const char* names[] = {"driver", "server", "user", "password", "database"};
    std::string refused;
    for (int f = 0; f < 5 && refused.empty(); ++f) {
        if (HasControl(v[static_cast<std::size_t>(f)])) refused = names[f];
    }
    if (!refused.empty()) {
        kvfuzz::Check(ct.refusedField == refused && ct.refusal == quindle::Refusal::Control,
                      "a control character is refused first, naming its field", ct.refusedField);
        kvfuzz::Check(ct.text.empty() && ct.masked.empty(), "a refused login builds no text");
        return 0;
    }
    if (!ct.refusedField.empty()) {
        int f = 0;
        while (f < 5 && ct.refusedField != names[f]) ++f;
        kvfuzz::Check(f < 5 && ct.refusal == quindle::Refusal::NotCarried &&
                          Uncarriable(reader, f, v[static_cast<std::size_t>(f)]),
                      "a value is refused only for what its driver cannot carry", ct.refusedField);
        for (int g = 0; g < f; ++g) {
            kvfuzz::Check(!Uncarriable(reader, g, v[static_cast<std::size_t>(g)]),
                          "the first field that cannot be carried is the one named", names[g]);
        }
        kvfuzz::Check(ct.text.empty() && ct.masked.empty(), "a refused login builds no text");
        return 0;
    }
    for (int f = 0; f < 5; ++f) {
        kvfuzz::Check(!Uncarriable(reader, f, v[static_cast<std::size_t>(f)]),
                      "a value the driver cannot carry is refused", names[f]);
    }
    kvfuzz::Check(!ct.text.empty() && ct.text.back() == ';', "the text ends with \";\"", ct.text);
    const Attributes expected = {
        {"Driver", v[0]}, {"Server", v[1]}, {"Database", v[4]}, {"UID", v[2]}, {"PWD", v[3]}};
    Attributes read;
    std::size_t passwordAt = 0;
    kvfuzz::Check(Parse(ct.text, read, passwordAt), "the connection text is well formed", ct.text);
    kvfuzz::Check(read == expected, "the driver manager reads each value whole under its keyword",
                  ct.text);
    switch (reader) {
        case quindle::Reader::Odbc:
            break;
        case quindle::Reader::FreeTDS: {
            const Attributes tds = ParseFreeTds(ct.text);
            kvfuzz::Check(tds == expected, "FreeTDS reads each value whole under its keyword",
                          ct.text);
            break;
        }
        case quindle::Reader::PostgreSQL: {
            // psqlodbc splits by ODBC's grammar and decodes only the password's braces.
            Attributes pg;
            std::size_t at = 0;
            Parse(ct.text, pg, at, true);
            kvfuzz::Check(pg.size() == 5 && pg[4].second.size() >= 2 &&
                              pg[4].second.front() == '{' && pg[4].second.back() == '}',
                          "psqlodbc's password is braced", ct.text);
            if (pg.size() == 5) {
                pg[0].second = v[0];  // not used by psqlodbc
                pg[4].second = read[4].second;
            }
            kvfuzz::Check(pg == expected, "psqlodbc reads each value whole under its keyword",
                          ct.text);
            break;
        }
        case quindle::Reader::SQLite: {
            // It keeps the driver's braces, but does not use the driver's name.
            Attributes lite = ParseSqlite(ct.text);
            if (!lite.empty()) lite[0].second = v[0];
            kvfuzz::Check(lite == expected, "SQLite's driver reads each value whole", ct.text);
            break;
        }
        case quindle::Reader::Unknown: {
            // Every known reader takes each value whole, the driver's name aside, which only the
            // driver manager uses.
            Attributes lite = ParseSqlite(ct.text);
            Attributes tds = ParseFreeTds(ct.text);
            Attributes pg;
            std::size_t at = 0;
            Parse(ct.text, pg, at, true);
            for (Attributes* a : {&lite, &tds, &pg}) {
                if (!a->empty()) (*a)[0].second = v[0];
            }
            kvfuzz::Check(lite == expected && tds == expected && pg == expected,
                          "every known reader reads an unknown driver's values alike", ct.text);
            break;
        }
    }
    kvfuzz::Check(
        ct.masked == ct.text.substr(0, passwordAt) + std::string(quindle::PasswordMask) + ";",
        "the masked text differs only in the password", ct.masked);
    return 0;
}
