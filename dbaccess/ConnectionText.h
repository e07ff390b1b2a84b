#pragma once
// The connection text of ConnectToDatabase, built so that no value can add or change an
// attribute, and the same text with the password masked for the SQL string.
#include <string>
#include <string_view>

namespace quindle {

struct ConnectionText {
    std::string text;    // sent to the driver
    std::string masked;  // the same with the password's value replaced by PasswordMask
    // The field ("driver", "server", "user", "password", "database") whose value cannot be
    // written into a connection text; empty when all could. Nothing is built then.
    std::string refusedField;
};

// The password's place in the masked text: the same whatever the password, so neither its value
// nor its length can be read from it.
inline constexpr std::string_view PasswordMask = "********";

// True when the value can stand in a connection text: it holds no control character (a line
// break or other control byte has no reading that every driver's parser shares).
bool CanExpress(std::string_view value);

// The value as it stands after "=": as it is when it holds none of ";", "{", "}", "=" and has no
// blank at either end; otherwise enclosed in braces with every "}" doubled.
std::string AttributeValue(std::string_view value);

// "Driver={driver};Server=server;Database=database;UID=user;PWD=password", each value written by
// AttributeValue (the driver always in braces, its "}" doubled).
ConnectionText BuildConnectionText(std::string_view driver, std::string_view server,
                                   std::string_view user, std::string_view password,
                                   std::string_view database);

}  // namespace quindle
