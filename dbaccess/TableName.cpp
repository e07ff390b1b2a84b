/*
 * Walks the name once, tracking whether the current part is still empty, so "", ".a", "a..b" and
 * "a." are refused and "dbo.Bins_1" passes.
 */
#include "dbaccess/TableName.h"

namespace quindle {

bool IsPlainIdentifier(std::string_view name)
{
    bool partEmpty = true;
    for (char c : name) {
        if (c == '.') {
            if (partEmpty) return false;
            partEmpty = true;
        } else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                   c == '_') {
            partEmpty = false;
        } else {
            return false;
        }
    }
    return !partEmpty;
}

}  // namespace quindle
