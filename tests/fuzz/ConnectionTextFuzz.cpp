// The database library's two guards of caller text: the connection text, whose five values come
// from settings an installer typed, and the table-name check. Every value that can be written at
// all reads back whole and alone under its own keyword by ODBC's grammar (so none can add or
// change an attribute), the masked text differs only in the password, and a table name passes
// only when it is dot-separated parts of letters, digits and underscores.
#include "dbaccess/ConnectionText.h"
#include "dbaccess/TableName.h"
#include "tests/fuzz/support/FuzzHome.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

using Attributes = std::vector<std::pair<std::string, std::string>>;

// ODBC's connection-string grammar: keyword=value pairs separated by ";", a value either plain
// (up to the next ";") or in braces, where "}}" stands for "}". False when the text is malformed.
bool Parse(const std::string& text, Attributes& out, std::size_t& lastValueAt)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t eq = text.find('=', i);
        if (eq == std::string::npos) return false;
        std::string key = text.substr(i, eq - i), value;
        i = eq + 1;
        lastValueAt = i;
        if (i < text.size() && text[i] == '{') {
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
    const quindle::ConnectionText ct = quindle::BuildConnectionText(v[0], v[1], v[2], v[3], v[4]);
    const char* names[] = {"driver", "server", "user", "password", "database"};
    std::string refused;
    for (int f = 0; f < 5 && refused.empty(); ++f) {
        if (HasControl(v[static_cast<std::size_t>(f)])) refused = names[f];
    }
    kvfuzz::Check(ct.refusedField == refused, "only a value with a control character is refused",
                  ct.refusedField);
    if (!refused.empty()) {
        kvfuzz::Check(ct.text.empty() && ct.masked.empty(), "a refused login builds no text");
        return 0;
    }
    Attributes read;
    std::size_t passwordAt = 0;
    kvfuzz::Check(Parse(ct.text, read, passwordAt), "the connection text is well formed", ct.text);
    const Attributes expected = {
        {"Driver", v[0]}, {"Server", v[1]}, {"Database", v[4]}, {"UID", v[2]}, {"PWD", v[3]}};
    kvfuzz::Check(read == expected, "each value reads back whole under its own keyword", ct.text);
    kvfuzz::Check(ct.masked == ct.text.substr(0, passwordAt) + std::string(quindle::PasswordMask),
                  "the masked text differs only in the password", ct.masked);
    return 0;
}
