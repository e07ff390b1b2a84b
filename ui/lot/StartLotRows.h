#pragma once
#include "model/ControlFile.h"
#include "platform/vcl/Design.h"
#include "platform/vcl/StdCtrls.h"

#include <array>
#include <vector>

// The option boxes of the lot start form, one per row of the program's box table, in columns of
// 16 beside the selection; all disabled, they only show the decoded codes. Both programs' forms
// add them after their shared rows (ui/lot/StartLotRows.def).
template <class F>
void AddOptionBoxRows(std::vector<vcl::design::Row<F>>& rows,
                      std::array<vcl::TCheckBox*, controlfile::BoxCount>& boxes)
{
    int k = 0;
    for (const controlfile::BoxRow& row : controlfile::Boxes()) {
        const int at = k++;
        rows.push_back(vcl::design::MakeRow<vcl::TCheckBox, F>(row.name)
                           .Caption(row.caption)
                           .Bounds(580 + (at / 16) * 160, 50 + (at % 16) * 24, 156, 22)
                           .Enabled(false)
                           .Init([&boxes, box = row.box](vcl::TCheckBox& c) { boxes[box] = &c; }));
    }
}
