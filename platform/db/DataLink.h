#pragma once
#include "platform/db/DbTypes.h"

namespace db {

class TDataSet;
class TDataSource;
class TField;

enum class TDataEvent {
    deFieldChange,    // one field of the current row got a value
    deRecordChange,   // the current row's values changed as a whole (edit started, cancelled)
    deDataSetChange,  // the rows changed (open, post, delete, refresh, filter, range)
    deDataSetScroll,  // another row became current
    deLayoutChange,   // the fields changed
    deUpdateRecord,   // a post is about to happen: controls write what they hold
    deUpdateState,    // the dataset's state changed
};
using enum TDataEvent;

// What a data-aware control (or a master-detail link) hears from the dataset behind its data
// source. Override the notifications needed; the link is inactive while the source is
// disabled or its dataset closed.
class TDataLink {
public:
    TDataLink() = default;
    virtual ~TDataLink();
    TDataLink(const TDataLink&) = delete;
    TDataLink& operator=(const TDataLink&) = delete;

    TDataSource* DataSource() const { return source_; }
    void setDataSource(TDataSource* source);
    TDataSet* DataSet() const;
    bool Active() const { return active_; }
    bool Editing() const { return editing_; }
    // Starts an edit when the source allows it (auto-edit); true when the dataset is then in
    // edit or insert state.
    bool Edit();

protected:
    virtual void ActiveChanged() {}
    virtual void EditingChanged() {}
    virtual void DataSetChanged() {}
    virtual void DataSetScrolled(int /*distance*/) {}
    virtual void RecordChanged(TField* /*field: nullptr for the whole row*/) {}
    virtual void LayoutChanged() {}
    virtual void UpdateData() {}

private:
    friend class TDataSource;
    void Notify(TDataEvent event, TField* field, int info);
    void UpdateState();

    TDataSource* source_ = nullptr;
    bool active_ = false;
    bool editing_ = false;
};

}  // namespace db
