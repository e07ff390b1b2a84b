#pragma once
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/vcl/Classes.h"

#include <exception>

// The table engine's data source as a component a form owns and names, so that a form's data
// sources sit in its design table beside the controls shown on them. Data-aware controls take
// any db::TDataSource.
namespace vcl {

class TDataSource : public TComponent, public db::TDataSource {
public:
    explicit TDataSource(TComponent* owner) : TComponent(owner) {}
};

namespace detail {

// A data error raised by the operator's action on a control (a refused post, a value that does
// not convert), shown as the class library's application shows an exception.
void ShowDataError(const std::exception& error);

// Runs an operator's action on the data; an error is shown instead of escaping into Qt's event
// loop. False when it raised.
template <class F>
bool Guarded(F&& action)
{
    try {
        action();
        return true;
    } catch (const std::exception& e) {
        ShowDataError(e);
        return false;
    }
}

// The class library's question before a row is deleted: "Delete record?" (OK, Cancel).
bool ConfirmDelete();

// The dataset holds a row being edited or inserted.
bool IsEditing(const db::TDataSet* dataSet);

}  // namespace detail

}  // namespace vcl
