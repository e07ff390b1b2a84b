#pragma once
#include "platform/db/DataLink.h"

#include <functional>
#include <vector>

namespace db {

// The binding point between a dataset and the controls shown on it.
class TDataSource {
public:
    TDataSource() = default;
    ~TDataSource();
    TDataSource(const TDataSource&) = delete;
    TDataSource& operator=(const TDataSource&) = delete;

    TDataSet* DataSet() const { return dataSet_; }
    void setDataSet(TDataSet* dataSet);
    bool Enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    // Whether typing into a bound control starts an edit by itself.
    bool AutoEdit() const { return autoEdit_; }
    void setAutoEdit(bool autoEdit) { autoEdit_ = autoEdit; }
    // dsInactive while disabled or without an open dataset.
    TDataSetState State() const;
    // With AutoEdit on, puts a browsing dataset into edit.
    void Edit();

    std::function<void(TDataSource* sender, TField* field)> OnDataChange;
    std::function<void(TDataSource* sender)> OnStateChange;
    std::function<void(TDataSource* sender)> OnUpdateData;

private:
    friend class TDataSet;
    friend class TDataLink;
    void DataEvent(TDataEvent event, TField* field, int info);
    void AddLink(TDataLink* link);
    void RemoveLink(TDataLink* link);
    void DataSetGone();

    TDataSet* dataSet_ = nullptr;
    std::vector<TDataLink*> links_;
    bool enabled_ = true;
    bool autoEdit_ = true;
};

}  // namespace db
