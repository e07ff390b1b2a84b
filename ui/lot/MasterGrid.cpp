/*
 * Rebuilds a grid's columns from a list; clearing first lets a caller repeat the call on each
 * showing without piling up columns.
 */
#include "ui/lot/MasterGrid.h"

#include "platform/vcl/db/DBGrids.h"

void SetMasterColumns(vcl::TDBGrid& grid, const std::vector<TMasterColumn>& columns)
{
    grid.Columns()->Clear();
    for (const TMasterColumn& c : columns) {
        vcl::TColumn* column = grid.Columns()->Add();
        column->setFieldName(c.field);
        if (c.width > 0) column->setWidth(c.width);
        column->Title()->setCaption(c.title.empty() ? AnsiString(c.field) : c.title);
    }
}
