#include "platform/db/DataSource.h"

#include "platform/db/DataSet.h"

#include <algorithm>

namespace db {

TDataSource::~TDataSource()
{
    setDataSet(nullptr);
    for (TDataLink* l : std::vector<TDataLink*>(links_)) l->setDataSource(nullptr);
}

void TDataSource::setDataSet(TDataSet* dataSet)
{
    if (dataSet_ == dataSet) return;
    if (dataSet_) {
        auto& v = dataSet_->sources_;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
        // The links let go of the old dataset's fields before they see the new one, also when
        // both are open.
        dataSet_ = nullptr;
        DataEvent(deUpdateState, nullptr, 0);
    }
    dataSet_ = dataSet;
    if (dataSet_) dataSet_->sources_.push_back(this);
    DataEvent(deUpdateState, nullptr, 0);
}

void TDataSource::DataSetGone()
{
    dataSet_ = nullptr;
    DataEvent(deUpdateState, nullptr, 0);
}

void TDataSource::setEnabled(bool enabled)
{
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    DataEvent(deUpdateState, nullptr, 0);
}

TDataSetState TDataSource::State() const
{
    return enabled_ && dataSet_ ? dataSet_->State() : dsInactive;
}

void TDataSource::Edit()
{
    if (autoEdit_ && State() == dsBrowse) dataSet_->Edit();
}

void TDataSource::AddLink(TDataLink* link) { links_.push_back(link); }

void TDataSource::RemoveLink(TDataLink* link)
{
    links_.erase(std::remove(links_.begin(), links_.end(), link), links_.end());
}

void TDataSource::DataEvent(TDataEvent event, TField* field, int info)
{
    // A disabled source passes on only its own state change.
    if (!enabled_ && event != deUpdateState) return;
    for (TDataLink* l : std::vector<TDataLink*>(links_)) {
        if (std::find(links_.begin(), links_.end(), l) != links_.end())
            l->Notify(event, field, info);
    }
    switch (event) {
        case deUpdateState:
            if (OnStateChange) OnStateChange(this);
            break;
        case deUpdateRecord:
            if (OnUpdateData) OnUpdateData(this);
            break;
        case deFieldChange:
        case deRecordChange:
        case deDataSetChange:
        case deDataSetScroll:
        case deLayoutChange:
            if (OnDataChange) OnDataChange(this, event == deFieldChange ? field : nullptr);
            break;
    }
}

}  // namespace db
