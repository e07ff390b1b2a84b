#pragma once
#include "platform/db/DataLink.h"
#include "platform/db/DbTypes.h"
#include "platform/db/Field.h"

#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace db {

namespace detail {
class FilterExpression;
}

// A position in a dataset that survives refreshes while its row exists.
struct TBookmark {
    int64_t id = 0;
    bool valid = false;
};

using TDataSetNotifyEvent = std::function<void(TDataSet* dataSet)>;
using TFilterRecordEvent = std::function<void(TDataSet* dataSet, bool& accept)>;

// The rows of a table or a query result with a current row, fields, filters and the state
// machine of the class library's datasets (browse, edit, insert), including the behaviour the
// system relies on: Edit on an empty dataset starts a new row; Delete on an empty dataset
// raises; Delete of a row being inserted drops it; moving to another row posts a changed row
// and drops an unchanged new one; a refused post keeps the row in edit with its values.
class TDataSet {
public:
    TDataSet();
    virtual ~TDataSet();
    TDataSet(const TDataSet&) = delete;
    TDataSet& operator=(const TDataSet&) = delete;

    void Open();
    void Close();
    bool Active() const { return state_ != dsInactive; }
    void setActive(bool active);
    TDataSetState State() const { return state_; }

    void First();
    void Last();
    void Next();
    void Prior();
    int MoveBy(int distance);
    bool Eof() const;
    bool Bof() const;
    bool IsEmpty() const;
    int RecordCount() const;
    int RecNo() const;  // 1-based; 0 without rows
    void setRecNo(int recNo);
    TBookmark GetBookmark() const;
    void GotoBookmark(const TBookmark& bookmark);
    bool BookmarkValid(const TBookmark& bookmark) const;

    int FieldCount() const { return int(fields_.size()); }
    TField* Fields(int index) const;
    TField* FieldByName(std::string_view name) const;  // raises "Field 'x' not found"
    TField* FindField(std::string_view name) const;    // nullptr when missing

    virtual void Edit();
    virtual void Insert();
    virtual void Append();
    virtual void Post();
    virtual void Cancel();
    virtual void Delete();
    // Posts a changed row being edited or inserted, and drops an unchanged one.
    void CheckBrowseMode();
    bool Modified() const { return modified_; }
    bool CanModify() const { return Active() && DoCanModify(); }
    // Re-reads the rows, keeping the current row when it still exists.
    void Refresh();

    // Searches from the first row for the row whose fields ("A" or "A;B;C") hold the values:
    // exact and with case by default; `loCaseInsensitive` and `loPartialKey` (a text value
    // matches the beginning of the field) on request. Found: the row becomes current.
    bool Locate(const AnsiString& keyFields, const Variant& keyValue, TLocateOptions options = {});
    bool Locate(const AnsiString& keyFields, const std::vector<Variant>& keyValues,
                TLocateOptions options = {});

    const AnsiString& Filter() const { return filterText_; }
    // Raises on a malformed text, keeping the old one. Typed text goes in through QuotedStr, so
    // it is matched as itself; a trailing '*' in it stays a prefix match.
    void setFilter(const AnsiString& text);
    bool Filtered() const { return filtered_; }
    void setFiltered(bool filtered);
    TFilterOptions FilterOptions() const { return filterOptions_; }
    void setFilterOptions(TFilterOptions options);
    // The rows passing Filter (and OnFilterRecord), whether or not Filtered is on.
    bool FindFirst();
    bool FindLast();
    bool FindNext();
    bool FindPrior();

    // What a grid shows, read without moving the current row: the rows passing the filter, the
    // row being inserted at its place and the row being edited with its unposted values.
    int DisplayRowCount() const;
    // The current row's place among them; -1 without rows.
    int DisplayRow() const;
    // A field's value in a row shown (null outside the rows or fields).
    Variant DisplayValue(int row, int field) const;
    // The same as the field's AsString reads it ("" outside the rows or fields).
    AnsiString DisplayText(int row, int field) const;
    // Makes a row shown current, posting a changed row and dropping an unchanged new one
    // first, as moving does; the row being inserted stays as it is.
    void setDisplayRow(int row);

    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return disableCount_ > 0; }

    TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    TDataSetNotifyEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
    TDataSetNotifyEvent BeforePost, AfterPost, BeforeCancel, AfterCancel;
    TDataSetNotifyEvent BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
    TDataSetNotifyEvent OnNewRecord, AfterRefresh;
    TFilterRecordEvent OnFilterRecord;

    // For fields.
    Variant GetFieldValue(int index) const;
    // The same without a copy; valid until the row or the dataset's state changes.
    const Variant& FieldValueRef(int index) const;
    void SetFieldValue(int index, const Variant& held);

protected:
    struct Record {
        int64_t id = 0;  // the storage row id; negative for rows not yet stored
        std::vector<Variant> values;
    };
    struct FieldSpec {
        AnsiString name;
        TFieldType type = ftString;
        int size = 0;
        bool required = false;
    };

    // Fills the fields (SetFieldSpecs) and the rows (Records()).
    virtual void DoOpen() = 0;
    virtual void DoClose() {}
    virtual void DoRefresh() = 0;
    virtual bool DoCanModify() const { return false; }
    // Values of a new row before OnNewRecord (a detail's link fields).
    virtual void DoInitRecord(std::vector<Variant>& /*values*/) {}
    // Stores the row (inserting: a new row meant for records index `recordIndex`), updates
    // Records() and returns the posted row's id. Raises to refuse.
    virtual int64_t DoPost(const std::vector<Variant>& values, bool inserting, int64_t id,
                           size_t recordIndex);
    virtual void DoDelete(int64_t id, size_t recordIndex);

    void SetFieldSpecs(const std::vector<FieldSpec>& specs);
    std::vector<Record>& Records()
    {
        ViewChanged();
        return records_;
    }
    const std::vector<Record>& Records() const { return records_; }
    // After Records() changed: filter again, make the row with `keepId` current (or the row at
    // `fallback` in the filtered order) and tell the controls.
    void Resync(int64_t keepId, int fallback);
    const Record* CurrentRecord() const;
    int CurrentViewIndex() const { return int(cur_); }
    void DataEvent(TDataEvent event, TField* field = nullptr, int info = 0);
    void CheckActive() const;
    std::vector<int> FieldIndexes(const AnsiString& names) const;  // "A;B", raises
    bool MatchesKey(const Record& r, const std::vector<int>& fields,
                    const std::vector<Variant>& values, TLocateOptions options) const;

private:
    friend class TDataSource;
    void BuildView();
    bool PassesFilter(const Record& r);
    void ScrollTo(long index, bool bof, bool eof, bool wholeChange);
    void SetState(TDataSetState state);
    void Fire(const TDataSetNotifyEvent& event)
    {
        if (event) event(this);
    }
    bool Find(bool forward, bool fromEnd);
    long ViewIndexOf(int64_t id) const;
    void DropEdit();
    void InsertRow(bool append);
    struct LocateIndex;
    // The view position Locate finds, through an index of the key fields when one can stand in
    // for the scan: -1 when no row matches, nullopt when the scan must decide.
    std::optional<long> LocateIndexed(const std::vector<int>& fields,
                                      const std::vector<Variant>& values, TLocateOptions options);
    // The rows or the view changed: what was derived from them is stale.
    void ViewChanged();

    struct FoldedHash {
        using is_transparent = void;
        size_t operator()(std::string_view name) const;
    };
    struct SameName {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const;
    };

    std::vector<std::unique_ptr<TField>> fields_;
    std::unordered_map<AnsiString, TField*, FoldedHash, SameName> fieldsByName_;
    std::vector<std::unique_ptr<LocateIndex>> locateIndexes_;  // dropped when the view changes
    std::vector<Record> records_;
    std::vector<size_t> view_;  // indexes into records_ of the rows that pass the filter
    long cur_ = -1;             // index into view_
    bool bof_ = true;
    bool eof_ = true;
    TDataSetState state_ = dsInactive;
    std::vector<Variant> buffer_;  // the row being edited or inserted
    bool modified_ = false;
    long insertView_ = -1;  // where the new row shows, in view_ positions
    int64_t editId_ = 0;
    AnsiString filterText_;
    std::unique_ptr<detail::FilterExpression> filter_;
    bool filtered_ = false;
    TFilterOptions filterOptions_;
    int disableCount_ = 0;
    bool changedWhileDisabled_ = false;
    const Record* probe_ = nullptr;  // the row OnFilterRecord is judging
    std::vector<TDataSource*> sources_;
};

}  // namespace db
