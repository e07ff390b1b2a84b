#include "dbaccess/ConnectionText.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace quindle {

namespace {

bool NeedsBraces(std::string_view value)
{
    if (value.find_first_of(";{}=") != std::string_view::npos) return true;
    return !value.empty() && (value.front() == ' ' || value.back() == ' ');
}

std::string Braced(std::string_view value)
{
    std::string out = "{";
    for (char c : value) {
        out += c;
        if (c == '}') out += '}';
    }
    out += '}';
    return out;
}

bool Holds(std::string_view value, char c) { return value.find(c) != std::string_view::npos; }

// A value that every reader takes as it stands: up to the next ";", and not the opening brace
// that makes the driver manager read a braced value.
bool PlainEverywhere(std::string_view value)
{
    return !Holds(value, ';') && (value.empty() || value.front() != '{');
}

// The value as the reader and the driver manager both read it whole; nothing when none exists.
std::optional<std::string> Written(Reader reader, std::string_view field, std::string_view value)
{
    switch (reader) {
        case Reader::Odbc:
            return AttributeValue(value);
        case Reader::FreeTDS:
            if (PlainEverywhere(value)) return std::string(value);
            // In braces the driver manager ends the value at a single "}" and FreeTDS only at
            // "};": the two agree only when the value holds no "}".
            if (Holds(value, '}')) return std::nullopt;
            return "{" + std::string(value) + "}";
        case Reader::PostgreSQL:
            // Always braced: a plain password would be read with "+" as a blank and "%xx" as a
            // byte.
            if (field == "password") return Braced(value);
            if (PlainEverywhere(value)) return std::string(value);
            return std::nullopt;
        case Reader::SQLite:
            if (PlainEverywhere(value)) return std::string(value);
            return std::nullopt;
        case Reader::Unknown:
            // Braces mean something else to each reader, and psqlodbc decodes a plain
            // password's "+" and "%xx": only a plain value that none of them reads otherwise.
            if (!PlainEverywhere(value)) return std::nullopt;
            if (field == "password" && value.find_first_of("+%") != std::string_view::npos) {
                return std::nullopt;
            }
            return std::string(value);
    }
    return std::nullopt;
}

// The driver's name, always braced: the driver manager reads it to find the library.
std::optional<std::string> WrittenDriver(Reader reader, std::string_view driver)
{
    switch (reader) {
        case Reader::Odbc:
        case Reader::PostgreSQL:
            return Braced(driver);
        case Reader::FreeTDS:
            if (Holds(driver, '}')) return std::nullopt;
            return "{" + std::string(driver) + "}";
        case Reader::SQLite:
        case Reader::Unknown:
            if (Holds(driver, '}') || Holds(driver, ';')) return std::nullopt;
            return "{" + std::string(driver) + "}";
    }
    return std::nullopt;
}

}  // namespace

Reader ReaderOfLibrary(std::string_view libraryPath)
{
    const std::size_t slash = libraryPath.rfind('/');
    std::string name(slash == std::string_view::npos ? libraryPath : libraryPath.substr(slash + 1));
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const auto has = [&name](std::string_view part) {
        return name.find(part) != std::string::npos;
    };
    if (has("tdsodbc")) return Reader::FreeTDS;
    if (has("psqlodbc")) return Reader::PostgreSQL;
    if (has("sqlite") && has("odbc")) return Reader::SQLite;
    if (has("msodbcsql")) return Reader::Odbc;
    return Reader::Unknown;
}

bool CanExpress(std::string_view value)
{
    for (unsigned char c : value) {
        if (c < 0x20 || c == 0x7f) return false;
    }
    return true;
}

std::string AttributeValue(std::string_view value)
{
    return NeedsBraces(value) ? Braced(value) : std::string(value);
}

ConnectionText BuildConnectionText(Reader reader, std::string_view driver, std::string_view server,
                                   std::string_view user, std::string_view password,
                                   std::string_view database)
{
    ConnectionText out;
    const std::pair<const char*, std::string_view> fields[] = {{"driver", driver},
                                                               {"server", server},
                                                               {"user", user},
                                                               {"password", password},
                                                               {"database", database}};
    for (const auto& [name, value] : fields) {
        if (!CanExpress(value)) {
            out.refusedField = name;
            out.refusal = Refusal::Control;
            return out;
        }
    }
    std::optional<std::string> written[5];
    written[0] = WrittenDriver(reader, driver);
    for (std::size_t f = 1; f < 5; ++f) {
        written[f] = Written(reader, fields[f].first, fields[f].second);
    }
    for (std::size_t f = 0; f < 5; ++f) {
        if (!written[f]) {
            out.refusedField = fields[f].first;
            out.refusal = Refusal::NotCarried;
            return out;
        }
    }
    const std::string head = "Driver=" + *written[0] + ";Server=" + *written[1] +
                             ";Database=" + *written[4] + ";UID=" + *written[2] + ";PWD=";
    out.text = head + *written[3] + ";";
    out.masked = head + std::string(PasswordMask) + ";";
    return out;
}

std::string RefusalMessage(const ConnectionText& text)
{
    if (text.refusal == Refusal::Control) {
        return "The " + text.refusedField +
               " holds a control character, which a connection text cannot carry; nothing was "
               "sent.";
    }
    return "The " + text.refusedField +
           " holds characters that this driver cannot read whole from a connection text; "
           "nothing was sent.";
}

}  // namespace quindle
