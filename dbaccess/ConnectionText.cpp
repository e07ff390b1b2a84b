#include "dbaccess/ConnectionText.h"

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

}  // namespace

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

ConnectionText BuildConnectionText(std::string_view driver, std::string_view server,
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
            return out;
        }
    }
    const std::string head = "Driver=" + Braced(driver) + ";Server=" + AttributeValue(server) +
                             ";Database=" + AttributeValue(database) +
                             ";UID=" + AttributeValue(user) + ";PWD=";
    out.text = head + AttributeValue(password);
    out.masked = head + std::string(PasswordMask);
    return out;
}

}  // namespace quindle
