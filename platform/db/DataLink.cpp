#include "platform/db/DataLink.h"

#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"

namespace db {

TDataLink::~TDataLink()
{
    if (source_) source_->RemoveLink(this);
}

void TDataLink::setDataSource(TDataSource* source)
{
    if (source_ == source) return;
    if (source_) source_->RemoveLink(this);
    source_ = source;
    if (source_) source_->AddLink(this);
    UpdateState();
}

TDataSet* TDataLink::DataSet() const { return source_ ? source_->DataSet() : nullptr; }

bool TDataLink::Edit()
{
    if (source_ && active_) source_->Edit();
    return editing_;
}

void TDataLink::UpdateState()
{
    bool active = source_ && source_->State() != dsInactive;
    if (active != active_) {
        active_ = active;
        ActiveChanged();
    }
    bool editing = active_ && (source_->State() == dsEdit || source_->State() == dsInsert);
    if (editing != editing_) {
        editing_ = editing;
        EditingChanged();
    }
}

void TDataLink::Notify(TDataEvent event, TField* field, int info)
{
    if (event == deUpdateState) {
        UpdateState();
        return;
    }
    if (!active_) return;
    switch (event) {
        case deFieldChange:
            RecordChanged(field);
            break;
        case deRecordChange:
            RecordChanged(nullptr);
            break;
        case deDataSetChange:
            DataSetChanged();
            break;
        case deDataSetScroll:
            DataSetScrolled(info);
            break;
        case deLayoutChange:
            LayoutChanged();
            break;
        case deUpdateRecord:
            UpdateData();
            break;
        case deUpdateState:
            break;
    }
}

}  // namespace db
