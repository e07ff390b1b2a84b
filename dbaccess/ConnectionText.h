#pragma once
// The connection text of ConnectToDatabase, built so that no value can add or change an
// attribute, and the same text with the password masked for the SQL string.
//
// Two parsers read the text: unixODBC's driver manager (ODBC's grammar: a value plain up to the
// next ";" or in braces with "}}" for "}"; it takes the last DRIVER, DSN and its own keywords),
// and then the driver, each with rules of its own. A value is written so that both read it alike
// and whole; a value they cannot both read so is refused, and nothing is sent.
#include <string>
#include <string_view>

namespace quindle {

// How the driver behind a driver name reads its connection text.
enum class Reader {
    Odbc,     // ODBC's grammar, as the driver manager reads it: Microsoft's driver (libmsodbcsql)
    FreeTDS,  // a braced value ends at the first "};" (or at the text's end, brace and all);
              // "}}" is no escape; a plain value runs to the next ";"; the last of a keyword wins
    PostgreSQL,  // psqlodbc: ODBC's grammar, but only the password loses its braces (a plain
                 // password is read with "+" as a blank and "%xx" as a byte); the user, database
                 // and server keep them
    SQLite,      // SQLite's driver: no braces at all, every value runs to the next ";" and the
                 // first of a keyword wins
    Unknown,     // a library none of the above: only what every reader above takes alike goes
                 // (a value plain up to the next ";", a password without "+" or "%", a braced
                 // driver name without "}" or ";"); anything else is refused
};

// The reader of a driver library, by its file name (libtdsodbc.so, psqlodbca.so, ...): the name
// of the real file, links resolved, since the name an entry gives may be any.
Reader ReaderOfLibrary(std::string_view libraryPath);

enum class Refusal {
    None,
    Control,     // a control character: no reading that every parser shares
    NotCarried,  // a value this driver's reader cannot carry whole (see Reader)
};

struct ConnectionText {
    std::string text;    // sent to the driver
    std::string masked;  // the same with the password's value replaced by PasswordMask
    // The field ("driver", "server", "user", "password", "database") whose value cannot be
    // written into a connection text, and why; empty when all could. Nothing is built then.
    std::string refusedField;
    Refusal refusal = Refusal::None;
};

// The password's place in the masked text: the same whatever the password, so neither its value
// nor its length can be read from it.
inline constexpr std::string_view PasswordMask = "********";

// True when the value can stand in a connection text: it holds no control character (a line
// break or other control byte has no reading that every driver's parser shares).
bool CanExpress(std::string_view value);

// The value as it stands after "=" by ODBC's grammar: as it is when it holds none of ";", "{",
// "}", "=" and has no blank at either end; otherwise enclosed in braces with every "}" doubled.
std::string AttributeValue(std::string_view value);

// "Driver={driver};Server=server;Database=database;UID=user;PWD=password;", each value written
// as the reader and the driver manager both read it whole; the text ends with ";", so that no
// reader keeps a closing brace of the last value.
ConnectionText BuildConnectionText(Reader reader, std::string_view driver, std::string_view server,
                                   std::string_view user, std::string_view password,
                                   std::string_view database);

// The status message of a refused connection text: names the field, never its value.
std::string RefusalMessage(const ConnectionText& text);

}  // namespace quindle
