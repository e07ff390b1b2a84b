#include "platform/vcl/db/DB.h"

#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"

namespace vcl::detail {

void ShowDataError(const std::exception& error)
{
    Dialogs::MessageBox(error.what(), Application->Title(), MB_OK | MB_ICONERROR);
}

bool ConfirmDelete()
{
    return Dialogs::MessageDlg("Delete record?", mtConfirmation, mbOKCancel, 0) != mrCancel;
}

bool IsEditing(const db::TDataSet* dataSet)
{
    return dataSet && (dataSet->State() == db::dsEdit || dataSet->State() == db::dsInsert);
}

}  // namespace vcl::detail
