#pragma once
#include "platform/db/DbTypes.h"

#include <string>
#include <string_view>
#include <vector>

// Reading a Paradox data table (".DB") whole, for the copy-in import. The bytes come from
// outside (the host, the server), so the file's structure is checked against its size before
// pxlib sees it: the header's sizes, the field list, and the chain of data blocks walked with
// bounds and loop detection. pxlib itself trusts these and can loop forever or read out of
// bounds on a damaged or crafted file. Password-protected tables are refused: the program holds
// no password for them.
//
// Text arrives in the program's code page (Windows-1252) whatever the file's: a character that
// code page lacks becomes "?" and is reported in `notices` (record and field), not refused.
namespace db::detail {

struct ParadoxField {
    AnsiString name;
    int type = 0;
    int length = 0;
    TFieldType fieldType = ftUnknown;  // ftUnknown: not imported (memo, blob, BCD, bytes, graphic)
};

struct ParadoxTable {
    std::vector<ParadoxField> fields;
    int keyFields = 0;
    std::vector<std::vector<Variant>> rows;
    // What was read with a loss ("record 3, field 'Name': ..."); at most a few, then a count.
    std::vector<std::string> notices;
};

// The table in `bytes` (a whole file); raises EDatabaseError saying what is wrong with it. Any
// bytes at all return or raise, within time proportional to their size.
ParadoxTable ParseParadoxTable(std::string_view bytes);

// The table in the file at `path` (a native path): reads the part its header describes and
// parses it as ParseParadoxTable does; EDatabaseError when it cannot be read or is damaged.
ParadoxTable ReadParadoxFile(const std::string& path);

}  // namespace db::detail
