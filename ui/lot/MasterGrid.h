#pragma once
#include "platform/rtl/Types.h"

#include <vector>

namespace vcl {
class TDBGrid;
}

// One column of a master-data grid: its field, width in pixels (0: the field's own) and title.
struct TMasterColumn {
    const char* field;
    int width;
    AnsiString title;
};

// Replaces the grid's columns by these, in order.
void SetMasterColumns(vcl::TDBGrid& grid, const std::vector<TMasterColumn>& columns);
